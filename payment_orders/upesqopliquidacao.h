#pragma once

#include "payment_orders/uopliquidacao.h"

#include <QDialog>
#include <QStringList>

class DateEdit;
class EnterNavigation;
class QComboBox;
class QLineEdit;
class QPushButton;
class TFrmPesqOP;

// "Ordem de Liquidação Financeira": the party of a new liquidation of the gathered orders.
// The caller gives the orders, their total and sender, runs NovaLiquidacao and shows it
// modally; Accepted means saved, with the code in CodigoLiquidacaoGravada.
class TFrmPesqOPLiquidacao : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPesqOPLiquidacao(QWidget *parent = nullptr);

    QComboBox *edNome = nullptr;
    QLineEdit *edCpfCnpj = nullptr;
    QLineEdit *edRgIe = nullptr;
    QLineEdit *edNotaFiscal = nullptr;
    QLineEdit *edTotal = nullptr;
    DateEdit *edData = nullptr;
    QPushButton *bGravar = nullptr;
    QPushButton *Bsair = nullptr;

    QStringList CodigosLiquidacao;
    double TotalLiquidacao = 0;
    QString RemetenteLiquidacao;
    QString CodigoLiquidacaoGravada;
    // Parallel to the items of edNome: the n-th name's CPF/CNPJ and RG/IE.
    QStringList CpfCnpjFavorecidos;
    QStringList RgIeFavorecidos;

    // The names of earlier liquidations and the new record; the sender's first earlier
    // party proposed.
    void NovaLiquidacao();
    void CarregaFavorecidos();
    void Gravar();

private:
    void buildLayout();
    void nomeEscolhido(int indice);

    EnterNavigation *m_navegacao = nullptr;
    QList<FavorecidoLiquidacao> m_anteriores;
    QTime m_hora;
};

// "Liq.Financeira" of the order list: the marked orders neither cancelled nor taken go to a
// new liquidation; once saved the list is read again and the liquidation's receipt printed.
void GerarLiquidacaoOPS(TFrmPesqOP *lista);
