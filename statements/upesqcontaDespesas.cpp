/*
 * Statement of a single expense account built on TFExtratoConta, which takes the captions and the
 * credits-first order of totals. The overrides supply its SQL, the IDCONTA row order, the
 * messages, the PDF base name, the account picker and the expense posting. For the report,
 * prepararRelatorio loads every row and inicioRelatorio builds the running sub-totals.
 * valorRelatorio then tries the header, then the sub-totals, and leaves all other names to
 * TFExtratoConta.
 */
#include "statements/upesqcontaDespesas.h"

#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/ulancdespesas.h"
#include "registries/upesqpcontas.h"
#include "statements/uextratocontasregras.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

TFpesqcontaDespesas::TFpesqcontaDespesas(QWidget *parent)
    : TFExtratoConta(QStringLiteral("Conta:"), QStringLiteral("Lançamento"),
                     OrdemTotais::CreditosPrimeiro, parent)
{
    setObjectName(QStringLiteral("FpesqcontaDespesas"));
    setWindowTitle(QStringLiteral("Pesquisa Lancamentos de Plano de Contas"));
    colunas();
    FormCreate();
    // The sort field is kept from the last time, but no order is applied at opening.
    OrdemGrid.clear();
    semRecibos();
    for (QAction *a : {MenuItem1, MenuItem4})
        a->setVisible(false);
}

void TFpesqcontaDespesas::colunas()
{
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 23, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 100);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 200);
    DBGrid1->addColumn(QStringLiteral("TIPO2"), QStringLiteral(" "), 23, 2);
    DBGrid1->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("Bruto"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 110, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 160);
}

QString TFpesqcontaDespesas::MontaSqlBase() const
{
    return MontaSqlContaDespesa();
}

// Rows come in posting id order, not by date.
QString TFpesqcontaDespesas::ordemPesquisa() const
{
    return OrdemIdConta;
}

PassoOrdem TFpesqcontaDespesas::passoTitulo(const EstadoOrdem &atual, const QString &campo,
                                            int coluna) const
{
    // No running columns here: the titles always sort the rows in memory.
    return ClicarTitulo(atual, campo, coluna, false);
}

QString TFpesqcontaDespesas::mensagemNaoLocalizado() const
{
    return QStringLiteral("Conta não localizada !");
}

QString TFpesqcontaDespesas::mensagemExtratoSemConta() const
{
    return QStringLiteral("Para emitir extrato e obrigatório escolher um cliente");
}

// The base name joins PastaPDF, the "CONTA_DESPESA_" prefix and the account code as typed in ecod.
QString TFpesqcontaDespesas::basePDF() const
{
    return BasePDFExtrato(PastaPDF, QStringLiteral("CONTA_DESPESA_"), ecod->text());
}

// When the chart-of-accounts search is cancelled, the code and name fields keep their values and
// focus stays where it was.
void TFpesqcontaDespesas::escolherConta()
{
    if (PesquisarPlanoContas()) {
        ecod->setText(PesqCodigo);
        edNome->setText(PesqNome);
        dtinicio->setFocus();
    }
}

// checarContaPeriodo does the account and period check, with this warning for a missing account.
bool TFpesqcontaDespesas::checarPesquisa()
{
    return checarContaPeriodo(QStringLiteral("Cliente não selecionado para a pesquisa !"));
}

// Runs through action "actL004", the same action as the "Despesas" button on the cash page, with
// TFlancDespesas as the form.
void TFpesqcontaDespesas::BitBtn1Click()
{
    lancarParaPessoa<TFlancDespesas>(QStringLiteral("actL004"),
                                     QStringLiteral("Lancamento de Despesas"), QStringLiteral("C"));
}

void TFpesqcontaDespesas::prepararRelatorio()
{
    // Loads every row before the report reads them, so the sub-totals cover the whole result.
    sqlconta->fetchAll();
}

void TFpesqcontaDespesas::inicioRelatorio(Report &relatorio)
{
    relatorio.addVariables(QStringLiteral("Extrato de Conta"),
                           {"NomeRel", "CodConta", "NomeConta", "DataIniLanc", "DataFinlanc",
                            "SAnteriorR", "CreditosR", "DebitosR", "SAtualR", "SAnteriorO",
                            "CreditosO", "DebitosO", "SAtualO", "SubTotalR", "SubTotalO"});
    // Every row's running sub-totals, before anything prints: a layout that shows them
    // twice, or a second preparation, prints the same figures.
    Subtotais = SubtotaisRelatorio(linhasRelatorio(), Totais.anteriorR, Totais.anteriorO,
                                   RegraTipo4::SomenteC);
}

void TFpesqcontaDespesas::valorRelatorio(const QString &nome, QVariant &valor)
{
    // The first handler that recognises the name sets the value. Only names that neither the
    // header nor the sub-totals handle reach TFExtratoConta.
    if (!valorCabecalho(nome, valor, QStringLiteral("Extrato de Conta")) &&
        !valorSubtotal(nome, valor, QStringLiteral("R"), QStringLiteral("O")))
        TFExtratoConta::valorRelatorio(nome, valor);
}
