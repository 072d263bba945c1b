/*
 * Implements the employee account page on TFExtratoConta. The constructor passes its captions and
 * the debit-first totals order, adds the grid columns, runs FormCreate and then drops any saved
 * grid order. The overrides supply the SQL, the messages, the employee picker, the employee
 * posting and the report. Before each print, prepararRelatorio builds an in-memory header row
 * ("qrrelatorio") from the employee's address and fetches every posting row.
 */
#include "statements/upesqcontafuncionarios.h"

#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/ulancfuncionarios.h"
#include "registries/upesqcli.h"
#include "statements/uextratocontasregras.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

TFpesqcontafuncionarios::TFpesqcontafuncionarios(QWidget *parent)
    : TFExtratoConta(QStringLiteral("Funcionário"), QStringLiteral("Laçamento"),
                     OrdemTotais::DebitosPrimeiro, parent)
{
    setObjectName(QStringLiteral("Fpesqcontafuncionarios"));
    setWindowTitle(QStringLiteral("Conta Corrente Funcionário"));
    Edit1 = edNome;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    colunas();
    FormCreate();
    // The first search is always in the date order.
    OrdemGrid.clear();
    semRecibos();
    MenuItem4->setVisible(false);
}

TFpesqcontafuncionarios::~TFpesqcontafuncionarios()
{
    // frReport1 belongs to the base class and outlives m_cabecalho, which is destroyed right after
    // this body. Clearing the data sources first leaves the report holding no pointer to the freed
    // header.
    frReport1->clearDataSources();
}

void TFpesqcontafuncionarios::colunas()
{
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral(" "), 24, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 300);
    DBGrid1->addColumn(QStringLiteral("TIPO2"), QStringLiteral(" "), 24, 2);
    // A single signed VALOR column replaces the separate credit and debit columns of the client
    // page.
    DBGrid1->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 95, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALR"), QStringLiteral("Subtotal Real"), 105, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALO"), QStringLiteral("Subtotal Ouro"), 105, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("Bruto"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 90);
}

QString TFpesqcontafuncionarios::MontaSqlBase() const
{
    return MontaSqlContaFuncionario();
}

QString TFpesqcontafuncionarios::mensagemNaoLocalizado() const
{
    return QStringLiteral("Cliente não localizado !");
}

QString TFpesqcontafuncionarios::mensagemExtratoSemConta() const
{
    return QStringLiteral("Para emitir extrato e obrigatório escolher um Funcionário.");
}

QString TFpesqcontafuncionarios::basePDF() const
{
    // The employee's code stays out of the name, as the system always named it.
    return BasePDFExtrato(PastaPDF, QStringLiteral("CONTA_FUNCIONARIO_"), QString());
}

void TFpesqcontafuncionarios::escolherConta()
{
    // Only a confirmed pick fills the code and name and moves on to the start date. A cancelled
    // search leaves both fields as they were.
    if (PesquisarPessoa(QStringLiteral("F"))) {
        ecod->setText(PesqCliCodigo);
        Edit1->setText(PesqCliNome);
        dtinicio->setFocus();
    }
}

bool TFpesqcontafuncionarios::checarPesquisa()
{
    // The dates may stay blank; a typed one must be a date.
    return checarContaPeriodo(QStringLiteral("Funcionário não selecionado !"), true);
}

void TFpesqcontafuncionarios::BitBtn1Click()
{
    // Unlike the client posting, no person type is passed here.
    lancarParaPessoa<TFlancfuncionarios>(QStringLiteral("actL003"),
                                         QStringLiteral("Lancamento de Funcionarios"));
}

void TFpesqcontafuncionarios::prepararRelatorio()
{
    CabecalhoFuncionario c;
    c.codigo = ecod->text().trimmed();
    c.nome = Edit1->text();
    // If the code has no row in pessoas, the address fields stay empty and the header still
    // prints.
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("select endereco, bairro, cidade, estado from "
                                             "pessoas where codpessoa = ? and codempresa = ?"),
                              {c.codigo, CodEmpresa});
    if (q.next()) {
        c.endereco = q.value(0).toString();
        c.bairro = q.value(1).toString();
        c.cidade = q.value(2).toString();
        c.estado = q.value(3).toString();
    }
    c.inicio = dtinicio->date();
    c.fim = dtfinal->date();
    c.usuario = NomeUsuario;
    // In memory only: the header row is never written to TEMP_REL.
    auto cabecalho = std::make_unique<TableDataSource>(QStringLiteral("qrrelatorio"),
                                                       CamposTempRel());
    cabecalho->addRow(LinhaCabecalhoFuncionario(c));
    // The source is registered with the report before ownership moves into m_cabecalho. The raw
    // pointer stays valid because moving a unique_ptr does not move the object.
    frReport1->addDataSource(cabecalho.get());
    m_cabecalho = std::move(cabecalho);
    sqlconta->fetchAll(); // the running columns of every row, before the report walks them
}

void TFpesqcontafuncionarios::inicioRelatorio(Report &relatorio)
{
    // Only the totals variables are declared here. The name, period and address reach the layout
    // through the "qrrelatorio" data source.
    relatorio.addVariables(QStringLiteral("Extrato Funcionário"),
                           {"SAnteriorR", "CreditosR", "DebitosR", "SAtualR", "SAnteriorO",
                            "CreditosO", "DebitosO", "SAtualO"});
}
