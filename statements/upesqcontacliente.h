#pragma once

#include "statements/uextratopessoa.h"

#include <QList>

class AmountEdit;
class QLineEdit;
class QPushButton;
class RadioGroup;

// "Conta Corrente Cliente": one client's postings in money and gold for a period, with
// the previous balance, a running balance per row, credits, debits, balances and the
// client's average fineness; the client posting, receipts, deletion and the client
// statement report ("Extrato"). Opened as a page by the action "actP003".
class TFpesqcontacliente : public TFExtratoPessoa
{
    Q_OBJECT

public:
    explicit TFpesqcontacliente(QWidget *parent = nullptr);

    RadioGroup *rdtipo = nullptr;  // "Todos", "Credito", "Debito"
    RadioGroup *rdmoeda = nullptr; // "Todos", "Real", "Ouro"
    QPushButton *blanccliente = nullptr;
    QPushButton *BitBtn5 = nullptr; // "Sair"
    AmountEdit *saldoareal = nullptr, *debitoreal = nullptr, *creditoreal = nullptr,
               *saldoreal = nullptr;
    AmountEdit *saldoaouro = nullptr, *debitoouro = nullptr, *creditoouro = nullptr,
               *saldoouro = nullptr;
    AmountEdit *saldoperiodoreal = nullptr, *saldoperiodoouro = nullptr;
    AmountEdit *mediafino = nullptr;
    QLabel *lbRegs = nullptr;

    // The print options the statement dialog sets (indexes of its radio groups).
    int OpcaoTotais = 0;   // "Todos", "Real", "Ouro"
    int OpcaoSubTotal = 0; // "Real", "Fino"
    int OpcaoPrecoMil = 0; // "Sim", "Não"

    double MediaFinoCliente() const { return m_mediaFino; }

    // Checks the typed client code, or picks a client when it is blank or not found.
    void ChecaClienteConta();
    void blancclienteClick();
    void bextratoClick() override;
    // Prints the statement with the dialog's options: preview, layout editing or PDF.
    bool imprimirExtratoCliente(bool editar, bool pdf, const QString &arquivoPDF);

protected:
    QString MontaSqlBase() const override;
    QString secaoConfiguracao() const override { return QStringLiteral("PesqContaCliente"); }
    QString arquivoGrid() const override { return QStringLiteral("GridPesqContaCliente.ini"); }
    QString tipoPessoa() const override { return QStringLiteral("C"); }
    void ecodSaiu() override { ChecaClienteConta(); }
    bool checarPesquisa() override;
    FiltroExtrato filtroPesquisa() const override;
    void mostrarTotais() override;
    void depoisDaPesquisa() override;
    QStringList sqlsDaPesquisa() const override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;
    void entrarObjetoRelatorio(ReportObject &objeto) override;

private:
    void buildLayout();
    void ligarTeclas();
    bool subtotalEmReal() const;

    double m_mediaFino = 0;
};

// The base SELECT of the client statement (CONTA a, the client's and the user's names
// joined), without WHERE.
QString MontaSqlContaCliente();

// The one page instance.
inline TFpesqcontacliente *Fpesqcontacliente = nullptr;
