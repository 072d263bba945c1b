#pragma once

#include "statements/ucaixaregras.h"
#include "statements/uextratopadrao.h"

#include <QElapsedTimer>
#include <QList>

class QPushButton;

// "Caixa Dinheiro": every posting of the shop that counts in the cash for a period, over
// all accounts, with the previous balance, credits, debits and the balance in money and
// fine gold; the client, employee and expense postings, receipts, deletion, and the cash
// statement ("Imprimir"). Opened as a page by the action "actP002".
class TFpesqConta : public TFExtratoPadrao
{
    Q_OBJECT

public:
    explicit TFpesqConta(QWidget *parent = nullptr);

    DateEdit *datacaixa = nullptr;
    DateEdit *datafinal = nullptr;
    QPushButton *BitBtn5 = nullptr; // "Sair"
    // Bound to the main window's client, employee and expense postings.
    QPushButton *blancclientes = nullptr;
    QPushButton *blancfuncionarios = nullptr;
    QPushButton *blancdespesas = nullptr;
    QLabel *Label6 = nullptr;   // "Tempo" of the last search, hh:mm:ss
    QLabel *lblteste = nullptr; // "Não" while searching, "Sim" once the totals are in
    AmountEdit *saldoareal = nullptr, *debitoreal = nullptr, *creditoreal = nullptr,
               *saldoreal = nullptr;
    AmountEdit *saldoaouro = nullptr, *debitoouro = nullptr, *creditoouro = nullptr,
               *saldoouro = nullptr;

    // Print options the statement dialog sets (indexes of its radio groups).
    int OpcaoPrecoMil = 0; // "Sim", "Não"
    int OpcaoEstilo = 0;   // "Normal", "Extendido"

    void bextratoClick() override;
    // False, after the warning, when the search left nothing to print.
    bool checarImpressao();
    // Prints the cash statement in the numeric order of the posting ids: preview, layout
    // editing or PDF. False when there is nothing to print or nothing was printed.
    bool imprimirExtratoCaixa(bool editar, bool pdf, const QString &arquivoPDF);
    // Shows the posting buttons as the main window's actions are now.
    void atualizarBotoesLancamento();

protected:
    QString MontaSqlBase() const override { return MontaSqlCaixa(); }
    QString secaoConfiguracao() const override { return QStringLiteral("PesqConta"); }
    QString arquivoGrid() const override { return QStringLiteral("GridPesqConta.ini"); }
    QList<DateEdit *> datasPeriodo() const override { return {datacaixa, datafinal}; }
    bool checarPesquisa() override;
    FiltroExtrato filtroPesquisa() const override;
    RegraTipo4 regraTipo4() const override { return RegraTipo4::SomenteC; }
    QStringList colunasSaldo() const override { return {}; }
    bool testaContaRestrita() const override { return false; }
    QString ordemPesquisa() const override { return OrdemData; }
    PassoOrdem passoTitulo(const EstadoOrdem &atual, const QString &campo,
                           int coluna) const override;
    void mostrarTotais() override;
    void fimPesquisa() override;
    void inicioRelatorio(Report &relatorio) override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;
    QWidget *primeiroCampo() const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void ligarTeclas();

    ParametrosCaixa m_parametros;
    QElapsedTimer m_tempo;
    // The in-memory order chosen before a search stays on the new rows.
    QString m_camposOrdem, m_indiceOrdem;
    bool m_mostrado = false;
};

// The one page instance.
inline TFpesqConta *FpesqConta = nullptr;
