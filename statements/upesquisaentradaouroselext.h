#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class RadioGroup;

// "Modelo Extrato": the model of the gold-entries statement and what to do with it. Each
// button closes the dialog leaving its action in Tag: "&Imprimir" 1, "Editar" 2 (ADMIN
// only), "Exportar PDF" 3, "&Sair" 0.
class TFpesquisaentradaouroselext : public QDialog
{
    Q_OBJECT

public:
    explicit TFpesquisaentradaouroselext(QWidget *parent = nullptr);

    enum Acao { Sair = 0, Imprimir = 1, Editar = 2, ExportarPDF = 3 };

    RadioGroup *rdestilo = nullptr; // "Normal", "Saldo Entregue"
    QCheckBox *chkWhatsApp = nullptr;
    QPushButton *bimprimir = nullptr;
    QPushButton *beditar = nullptr;
    QPushButton *bexportar = nullptr;
    QPushButton *bsair = nullptr;
    int Tag = Sair;

private:
    void escolher(int acao);
};
