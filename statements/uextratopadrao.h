#pragma once

#include "platform/widgets/enternavigation.h"
#include "statements/uextratoregras.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class DataGrid;
class DatasetSource;
class DateEdit;
class MemoryDataset;
class AmountEdit;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class Report;
class ReportObject;

// The statement form: one account's (or the cash's) postings of a period in a grid, with
// the previous balance, a running balance per row, the totals of the period, title-click
// sorting, locating, deleting a posting, receipts, and the statement printed as a report.
// A statement adds its filter fields and totals panel in its constructor, answers the
// hooks below, and calls FormCreate() last:
//
//     TFpesqcontacliente::TFpesqcontacliente(QWidget *parent) : TFExtratoPadrao(parent)
//     {
//         buildLayout();          // ecod, dtinicio, ... into painelFiltro and painelTotais
//         FormCreate();
//     }
//
// Reads run outside any transaction. A search error is thrown as "Erro: " + its text.
class TFExtratoPadrao : public QWidget
{
    Q_OBJECT

public:
    explicit TFExtratoPadrao(QWidget *parent = nullptr);
    ~TFExtratoPadrao() override;

    // Components, named as the system names them.
    MemoryDataset *sqlconta = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QLabel *lblFiltro = nullptr;
    QLabel *lbLocalizar = nullptr;
    QLineEdit *elocTexto = nullptr;
    QLineEdit *elocData = nullptr; // mask "##/##/####"
    QPushButton *bpesquisar = nullptr;
    QPushButton *bextrato = nullptr;
    QAction *MenuItem2 = nullptr;           // "Imprimir Recibo"
    QAction *MenuItem3 = nullptr;           // "Enviar WhatsApp Recibo"
    QAction *mitemeditarlayrecibo = nullptr; // "Editar Layout Recibo", ADMIN only
    QAction *MenuItem1 = nullptr;           // "Apagar"
    QAction *MenuItem4 = nullptr;           // "Configurar Colunas"
    Report *frReport1 = nullptr;
    EnterNavigation *navegacao = nullptr;

    // Sort state, the form's own.
    QString OrdemGrid;
    QString CampoOrdemGrid = QStringLiteral("DATA");
    int ColunaOrdemGrid = -1;

    // Figures of the last search.
    const TotaisExtrato &totais() const { return Totais; }

    // Runs the search; false when a check refused it (nothing was queried). With
    // `RestauraTitulos` every title goes black and the next search uses the date order.
    bool buscaconta(bool RestauraTitulos);
    // A title click on the grid column at `coluna` (visible position).
    void DBGrid1TitleClick(int coluna);
    void elocTextoChange();
    void elocDataChange();
    void MenuItem1Click(); // deletes the selected posting
    void MenuItem2Click();
    void MenuItem3Click();
    void mitemeditarlayreciboClick();
    void MenuItem4Click();

    // Opening steps: grid layout, period and sort state from the settings, the query's
    // structure. Called once by the statement's constructor, after its widgets exist.
    void FormCreate();
    // Writes the period, the sort state and the grid layout (closing the form does it).
    void FormClose();

    bool usaSubtotal() const;

protected:
    // ---- Hooks: where the statements depart from one another.
    // The base SELECT over CONTA a, without WHERE; the rows' conditions come from
    // filtroPesquisa() through CondicaoExtrato.
    virtual QString MontaSqlBase() const = 0;
    virtual QString secaoConfiguracao() const = 0;  // of ConfLocais.ini; empty: none kept
    virtual QString arquivoGrid() const = 0;        // grid layout file; empty: none kept
    // The date fields kept in the settings under their object names.
    virtual QList<DateEdit *> datasPeriodo() const = 0;
    // Checks in order; shows the warning, puts the focus and answers false to stop.
    virtual bool checarPesquisa() = 0;
    virtual FiltroExtrato filtroPesquisa() const = 0;
    virtual RegraTipo4 regraTipo4() const { return RegraTipo4::VazioComoC; }
    virtual ConvencaoSinal convencaoSinal() const { return ConvencaoSinal::SemSinal; }
    // The running-balance columns (money, fine) the walk writes; empty: none written.
    virtual QStringList colunasSaldo() const
    {
        return {QStringLiteral("SUBTOTALR"), QStringLiteral("SUBTOTALO")};
    }
    // Single-account statements refuse an account hidden from the user.
    virtual bool testaContaRestrita() const { return true; }
    // Statements without the locate boxes and the filter label.
    virtual bool temLocalizador() const { return true; }
    // The previous balances (money, fine); by default the signed sums before the start.
    virtual std::pair<double, double> saldoAnterior(const FiltroExtrato &filtro);
    // The period's totals; by default one grouped read under the walk's rules.
    virtual TotaisExtrato totaisPeriodo(const FiltroExtrato &filtro, double anteriorR,
                                        double anteriorO);
    // The SQL order of the rows; by default the sort state's, checked against the columns.
    virtual QString ordemPesquisa() const;
    // What a title click does; by default the three states of ClicarTitulo.
    virtual PassoOrdem passoTitulo(const EstadoOrdem &atual, const QString &campo,
                                   int coluna) const;
    // Fills the totals panel from totais().
    virtual void mostrarTotais() = 0;
    // After the rows are open: further figures of the form.
    virtual void depoisDaPesquisa() {}
    // Statements a search runs besides its rows and sums, prepared while the screen is
    // filled.
    virtual QStringList sqlsDaPesquisa() const { return {}; }
    // After every search that passed the checks, also after an error.
    virtual void fimPesquisa() {}
    virtual void bextratoClick() = 0;
    // The receipt of one posting: print, send by WhatsApp, or edit its layout.
    virtual void imprimirRecibo(const QString &idConta, bool whatsapp, bool editar);
    // Report events: the form's variables and memos.
    virtual void inicioRelatorio(Report &relatorio);
    virtual void valorRelatorio(const QString &nome, QVariant &valor);
    virtual void entrarObjetoRelatorio(ReportObject &objeto);

    // The signed sums before the period (SaldoAssinado), read with the period's groups in
    // one read of the stored totals when they can answer both; gruposPeriodo() then gives
    // those without reading again.
    SomaValores somasAnteriores(const FiltroExtrato &filtro);
    // Whether saldoAnterior reads somasAnteriores: the search then starts those sums beside
    // its rows (SomaPeriodoAoLado).
    virtual bool anteriorPelasSomas() const { return true; }
    // The period's groups of this search: those read with the previous balance, else read now.
    QList<GrupoLancamentos> gruposPeriodo(const FiltroExtrato &filtro);

    // Prints the statement's report: preview, designer (`editar`) or PDF (`arquivoPDF`, or
    // the engine asks for a name when empty with `pdf`); the report is cleared afterwards.
    bool imprimirRelatorio(const QString &layout, bool editar, bool pdf, const QString &arquivoPDF);
    // The rows as the report's sub-totals read them, every row fetched.
    QList<LinhaExtrato> linhasRelatorio();
    // The report's total variables from Totais (see VariavelTotais); false for other names.
    bool valorTotais(const QString &nome, QVariant &valor, const QString &sufixoR,
                     const QString &sufixoO) const;
    // "SubTotal" + `sufixoR` or `sufixoO`: the current row's sub-total of Subtotais, blank
    // for a row that does not count; false for other names.
    bool valorSubtotal(const QString &nome, QVariant &valor, const QString &sufixoR,
                       const QString &sufixoO) const;

    // Panels the statement fills.
    QWidget *painelFiltro = nullptr;
    QWidget *painelTotais = nullptr;
    QString SqlBaseConta;
    TotaisExtrato Totais;
    SaldoCorrente Caminhada;
    QList<SubtotalLinha> Subtotais; // of the report, by row

    // The running-balance columns of the grid (hidden without running balances).
    bool colunaSaldo(const QString &campo) const;
    void mostrarLocalizador();
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The field that takes the focus when the form shows.
    virtual QWidget *primeiroCampo() const { return nullptr; }

    // Key handlers for navegacao: the focus to `campo`; a click on `botao`; the search, with
    // the focus on "Pesquisar" first.
    static EnterNavigation::Handler focar(QWidget *campo);
    static EnterNavigation::Handler clicar(QPushButton *botao);
    EnterNavigation::Handler pesquisarAoTeclar();

private:
    void buildLayout();
    void pesquisar(bool RestauraTitulos);
    QString idSelecionado() const;
    DatasetSource *m_fonte = nullptr;
    std::optional<QList<GrupoLancamentos>> m_gruposPeriodo; // read with the previous balance
    std::unique_ptr<SomaPeriodoAoLado> m_somasAoLado;       // started by the search
    bool m_criado = false;
    bool m_fechado = false;
};

// A read-only total of a statement's panel, right-aligned, under `formato`.
AmountEdit *CampoTotal(const QString &nome, const QString &formato = QStringLiteral("#,##0.00"),
                       int largura = 110);
// One row of the totals panel, under `formato`: "saldoa", "debito", "credito" and "saldo"
// followed by `sufixo` ("real", "ouro", "bruto", "fino").
void CamposTotaisLinha(const QString &sufixo, const QString &formato, AmountEdit *&anterior,
                       AmountEdit *&debito, AmountEdit *&credito, AmountEdit *&saldo);
// A button of a statement's filter panel, with its icon.
QPushButton *BotaoExtrato(const QString &nome, const QString &icone, const QString &texto);
// A filter field's caption, the field its buddy.
QLabel *RotuloCampo(const QString &texto, QWidget *campo);
// The totals panel's grid on `painel`: `titulos` over the columns from 1, and two rows of
// fields with their captions in column 0.
QGridLayout *GradeTotais(QWidget *painel, const QStringList &titulos, const QString &rotulo1,
                         const QList<AmountEdit *> &linha1, const QString &rotulo2,
                         const QList<AmountEdit *> &linha2);

// Icons of the posting kinds in the grids: 'C' and 'D' of TIPO1, 'R' and 'O' of TIPO2.
void IconesTiposLancamento(DataGrid *grid);
// The credit icon, or the debit one.
QIcon IconeCreditoDebito(bool credito);
