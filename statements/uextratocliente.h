#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class RadioGroup;
class TFpesqcontacliente;

// "Extrado conta cliente": the options of the client statement report, then printing,
// layout editing ("Editar", ADMIN only) or the PDF, optionally sent by WhatsApp.
class TFextratocliente : public QDialog
{
    Q_OBJECT

public:
    explicit TFextratocliente(QWidget *parent = nullptr);

    RadioGroup *rdtotais = nullptr;   // "Todos", "Real", "Ouro"
    RadioGroup *rdsubtotal = nullptr; // "Real", "Fino"
    RadioGroup *rdprecomil = nullptr; // "Sim", "Não"
    QPushButton *BREIMPRIMIR = nullptr;
    QPushButton *beditar = nullptr;
    QPushButton *bExportPDF = nullptr;
    QPushButton *BSAIR = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    TFpesqcontacliente *FormConta = nullptr; // the statement that opened it, not owned

    enum class Modo { Imprimir, Editar, ExportarPDF };
    // The routine of "&Imprimir", "Editar" and "Exportar PDF".
    void BREIMPRIMIRClick(Modo modo);

private:
    void buildLayout();
};
