#pragma once

#include <QDialog>

struct CotacaoMedia;
class AmountEdit;
class QPushButton;

// "Cotação média": the figures of the average closing quote; only the new average can be
// typed over. The average computed is shown through the dialog's mask, as the other figures,
// until the clerk types, pastes or clicks into it. Answers through Tag: 1 "&Gravar", 0
// "&Cancelar".
class TFcotacaomedia : public QDialog
{
    Q_OBJECT

public:
    explicit TFcotacaomedia(QWidget *parent = nullptr);

    int Tag = 0;

    AmountEdit *esaldoanterior;
    AmountEdit *ecotacaoanterior;
    AmountEdit *equantidadeanterior;
    AmountEdit *esaldoatual;
    AmountEdit *ecotacaoatual;
    AmountEdit *equantidadeatual;
    AmountEdit *esaldo;
    AmountEdit *eqtd;
    AmountEdit *emedia;
    QPushButton *BGRAVAR;
    QPushButton *BCANCELAR;

    void preencher(const CotacaoMedia &m);
    void BGRAVARClick();
    void BCANCELARClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
};
