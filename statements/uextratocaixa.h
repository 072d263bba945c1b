#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class RadioGroup;
class TFpesqConta;

// "Extrato de Caixa": the options of the cash statement, then printing, layout editing
// ("Editar", ADMIN only) or the PDF sent by WhatsApp.
class TFextratocaixa : public QDialog
{
    Q_OBJECT

public:
    explicit TFextratocaixa(QWidget *parent = nullptr);

    RadioGroup *rdprecomil = nullptr; // "Sim", "Não"
    RadioGroup *rdestilo = nullptr;   // "Normal", "Extendido"
    QPushButton *BREIMPRIMIR = nullptr;
    QPushButton *beditar = nullptr;
    QPushButton *BSAIR = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    TFpesqConta *FormConta = nullptr; // the cash book that opened it, not owned

    // The routine of "&Imprimir" and, in editing mode, of "Editar".
    void BREIMPRIMIRClick(bool editar);

private:
    void buildLayout();
};
