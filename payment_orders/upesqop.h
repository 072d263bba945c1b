#pragma once

#include "data/condicaosql.h"
#include "payment_orders/uopregras.h"
#include "payment_orders/uordemgrade.h"
#include "platform/dataset/field.h"

#include <QWidget>

class DataGrid;
class DateEdit;
class EnterNavigation;
class MemoryDataset;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class Report;

// "ORDENS DE PAGAMENTO": the list of the company's payment orders, a page of the work area.
// Filters (dates, marks, state, kind), a locate box chosen by the sort field, title clicks
// that sort, the mark of each order (a click in the first column or Space) written at once,
// the totals, and the commands over the marked orders: Confirmar, Fechar, Cancelar and, for
// ADMIN, "AJustar OPS Fechadas"; "Apagar" (or Delete on the grid) deletes the current order.
//
// Other units build on the list. What they read: TbOp_temp (the orders shown, with the
// calculated columns CALCTIPOPAGAMENTO, IMGSITUACAO, CALCDOCPAGAMENTO, CALCPIXTIPO and
// CALCDOCPAGAMENTOREL), DBGrid1, the hidden lists EditCompraOuro, editBanco and editcidade;
// after a change to orders they call AbrirNovamente() (the list as last asked, on the same
// order) or AtualizaTotaisOP(). Their entries are the empty virtuals below, each already
// called by its button or key; a unit fills in the body here (or overrides it):
//   IncluirOP()     "Incluir" and Insert: the order sheet for a new order, modal through
//                   Environment::execDialog; after a save, AbrirNovamente() and
//                   ImprimeTicketOP(true, false, false).
//   EditarOP()      "Editar": the sheet on the current order (states 2 and 3 refused).
//   CopiarOP()      a double click on a row outside the first two columns: the sheet as a
//                   new order filled from the current one.
//   LiqFinanceira() "Liq.Financeira": the liquidation of the marked orders.
//   ExtratoOPS()    "Extrato OPS": the report chooser with this form as FormRelatorio; the
//                   report unit adds a `Report *frReport1` member here, with a
//                   DatasetSource over TbOp_temp.
//   GerarPlanilha() "Gerar Planilha": the export form, modal, with prefix "Ops_", DBGrid1
//                   and TbOp_temp, freed afterwards.
class TFrmPesqOP : public QWidget, public OrdemGrade
{
    Q_OBJECT

public:
    explicit TFrmPesqOP(QWidget *parent = nullptr);
    ~TFrmPesqOP() override;

    // Components, named as the system names them.
    DateEdit *datainicial = nullptr;
    DateEdit *datafinal = nullptr;
    QPushButton *Button5 = nullptr; // "T": the parameter dates
    QPushButton *Button4 = nullptr; // "H": today
    QComboBox *cbmarcadas = nullptr;
    QComboBox *cbsituacao = nullptr;
    QComboBox *cbtipoPagamento = nullptr;
    QLineEdit *elocTexto = nullptr;
    DateEdit *elocData = nullptr;
    QComboBox *eLocLista = nullptr;
    QPushButton *bFocoFiltro = nullptr;
    QPushButton *BFILTRAR = nullptr;
    QPushButton *bGerarPlanilha = nullptr;
    QPushButton *bExtratoOps = nullptr;
    QPushButton *bLiqFinanceira = nullptr;
    QPushButton *bSair = nullptr;
    QPushButton *bIncluir = nullptr;
    QPushButton *bApagar = nullptr;
    QPushButton *bEditar = nullptr;
    QPushButton *bConfirmar = nullptr;
    QPushButton *bCancelar = nullptr;
    QPushButton *bFechar = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QAction *MarcarTodas = nullptr;
    QAction *DesmarcarTodas = nullptr;
    QAction *ImprimirRecibo = nullptr;
    QAction *EnviarWhatsAppRecibo = nullptr;
    QAction *EditarLayoutRecibo = nullptr;
    QAction *AjustarOPSFechadas = nullptr;
    QComboBox *EditCompraOuro = nullptr; // hidden lists of the known values
    QComboBox *editBanco = nullptr;
    QComboBox *editcidade = nullptr;
    QLineEdit *Edit1 = nullptr; // Marcado
    QLineEdit *Edit2 = nullptr; // Não Marcado
    QLineEdit *Edit3 = nullptr; // Total Geral
    QLineEdit *Edit4 = nullptr; // Aberto
    QLineEdit *Edit5 = nullptr; // Confirmado
    QLineEdit *Edit6 = nullptr; // Fechado
    QLineEdit *Edit7 = nullptr; // Taxa

    MemoryDataset *TbOp_temp = nullptr;
    Report *frReport1 = nullptr; // the order report; its data are set by the report chooser

    // The sort field's type (direction, field and position: OrdemGrade).
    FieldType TipoCampoOrdem = FieldType::Unknown;

    // "Filtrar": the filters and the dates, the locate text, the sort, the totals.
    void Filtrar();
    // Enter in a locate box: every order of the company whose sort field starts with the
    // text (or falls on the date), the other filters left aside.
    void PesquisaRapida();
    // Esc in a locate box: the box cleared, every order of the company.
    void LimparPesquisa();
    // The list as last asked, on the same order when it is still there.
    void AbrirNovamente();
    void AtualizaTotaisOP();
    // The current order's mark, written at once.
    void MarcaDesmarcaOP();
    void MarcarTodasOP(bool marcar);
    void Confirmar();
    void Fechar();
    void Reajustar();
    void Cancelar();
    void Apagar();
    // The current order's receipt: ask first, open the layout, or send it as a PDF.
    void ImprimeTicketOP(bool modal, bool editaLayout, bool enviaPdf);
    // The code of the current order; empty when there is none.
    QString CodOpsAtual() const;

    // Entries of the units that build on the list (see above); they do nothing yet.
    virtual void IncluirOP();
    virtual void EditarOP();
    virtual void CopiarOP();
    virtual void LiqFinanceira();
    virtual void ExtratoOPS();
    virtual void GerarPlanilha();

    bool passoEmAndamento() const { return m_passoEmAndamento; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void criarCampos();
    void lerOrdenacao();
    void aoMostrar();
    void escolherLocalizador();
    void datasPadrao();
    void datasParametro();
    void tituloClicado(int position);
    void aplicarOrdem();
    // Opens the list on the statement; writes it to "sqlops.txt" when asked. Throws.
    void abrir(const CondicaoSql &consulta, bool gravarSql = false);
    OrdemOP ordemDaLinha(int row) const;
    bool linhaParaFicha() const;
    void executarComando(ComandoOP comando);
    void gravarConfiguracao();

    EnterNavigation *m_navegacao = nullptr;
    QStringList m_colunasOps; // columns of OPS: the fields a search may name
    FiltroOP m_filtro;        // the state, kind and mark filters as chosen
    CondicaoSql m_ultimaConsulta;
    bool m_mostrado = false;
    bool m_passoEmAndamento = false;
};
