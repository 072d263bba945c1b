/*
 * Implements the client account page on top of TFExtratoPessoa. The constructor builds the
 * widgets, binds the keys and then runs FormCreate. The overridden hooks give the page its base
 * SELECT, its filter (type and currency radio groups), its totals display and the average-fineness
 * figure computed after each search. The report hooks then adapt the statement layout to the print
 * options that the statement dialog stores in OpcaoTotais, OpcaoSubTotal and OpcaoPrecoMil. The
 * global Fpesqcontacliente points at the live page and is reset when it is destroyed.
 */
#include "statements/upesqcontacliente.h"

#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/radiogroup.h"
#include "postings/ulancclientes.h"
#include "registries/upesqcli.h"
#include "statements/uextratocliente.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Display format shared by every gold (fino) total on this page: the fino row of totals and the
// period fino balance.
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");
// Used only by the average-fineness field mediafino.
const QString FormatoMedia = QStringLiteral("% ,0.00;-% ,0.00");

// All the client's gold postings, whatever the period, type or currency chosen.
CondicaoSql CondicaoMediaFino(const QString &conta)
{
    CondicaoSql c;
    // Gold (tipo2 'O') client-account (tipo3 'C') postings of one code in the current company,
    // with no date, type or currency filter; the named parameters are bound through c.parametros.
    c.texto = QStringLiteral("a.tipo2 = 'O' and a.tipo3 = 'C' and a.codigo = :conta and "
                             "a.codempresa = :codempresa");
    // CodEmpresa is read when the condition is built, so each call binds the company current at
    // that moment.
    c.parametros = {{QStringLiteral(":conta"), conta}, {QStringLiteral(":codempresa"), CodEmpresa}};
    return c;
}

} // namespace

// buildLayout must come before ligarTeclas, because the key bindings refer to blanccliente and the
// other widgets it creates.
TFpesqcontacliente::TFpesqcontacliente(QWidget *parent) : TFExtratoPessoa(parent)
{
    setObjectName(QStringLiteral("Fpesqcontacliente"));
    setWindowTitle(QStringLiteral("Conta Corrente Cliente"));
    buildLayout();
    ligarTeclas();
    FormCreate();
    Fpesqcontacliente = this;
    // Clearing the global when the page is destroyed keeps it from pointing at a deleted widget.
    connect(this, &QObject::destroyed, [] { Fpesqcontacliente = nullptr; });
}

void TFpesqcontacliente::buildLayout()
{
    // filtroPesquisa maps these item indexes through Tipo1DaEscolha and Tipo2DaEscolha, so
    // reordering the items changes the filter.
    rdtipo = new RadioGroup(QStringLiteral("Tipo"), {"Todos", "Credito", "Debito"});
    rdtipo->setObjectName(QStringLiteral("rdtipo"));
    rdmoeda = new RadioGroup(QStringLiteral("Moeda"), {"Todos", "Real", "Ouro"});
    rdmoeda->setObjectName(QStringLiteral("rdmoeda"));
    blanccliente = BotaoExtrato(QStringLiteral("blanccliente"),
                                QStringLiteral(":/icons/16/document-new.png"),
                                QStringLiteral("Lançamento"));
    BitBtn5 = BotaoExtrato(QStringLiteral("BitBtn5"), QStringLiteral(":/icons/16/system-log-out.png"),
                           QStringLiteral("Sair"));

    // The radio groups and the button row are placed to the right of the base filter grid, in
    // columns 4 to 6, each spanning both rows.
    QGridLayout *filtro = gradeFiltro(QStringLiteral("Cliente"), QStringLiteral("Data inicial"));
    filtro->addWidget(rdtipo, 0, 4, 2, 1);
    filtro->addWidget(rdmoeda, 0, 5, 2, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bpesquisar, bextrato, blanccliente, BitBtn5})
        botoes->addWidget(b);
    filtro->addLayout(botoes, 0, 6, 2, 1);

    // Creates the four fields of one currency row and hands them back through the pointers, in the
    // order: previous balance, debits, credits, balance.
    CamposTotaisLinha(QStringLiteral("real"), QStringLiteral("#,##0.00"), saldoareal, debitoreal, creditoreal,
                      saldoreal);
    CamposTotaisLinha(QStringLiteral("ouro"), FormatoFino, saldoaouro, debitoouro, creditoouro,
                      saldoouro);
    saldoperiodoreal = CampoTotal(QStringLiteral("saldoperiodoreal"));
    saldoperiodoouro = CampoTotal(QStringLiteral("saldoperiodoouro"), FormatoFino);
    mediafino = CampoTotal(QStringLiteral("mediafino"), FormatoMedia);
    lbRegs = new QLabel(QStringLiteral("Regs: 0"));
    lbRegs->setObjectName(QStringLiteral("lbRegs"));

    // Each list of five edits lines up with the five labels, column by column. The
    // average-fineness field and the record counter go in columns 6 and 7, beside this grid.
    QGridLayout *t = GradeTotais(
        painelTotais, {"Saldo anterior:", "Debitos:", "Creditos:", "Saldo:", "Saldo Período:"},
        QStringLiteral("Real:"),
        {saldoareal, debitoreal, creditoreal, saldoreal, saldoperiodoreal},
        QStringLiteral("Fino:"),
        {saldoaouro, debitoouro, creditoouro, saldoouro, saldoperiodoouro});
    t->addWidget(new QLabel(QStringLiteral("M. Fino:")), 1, 6, Qt::AlignRight);
    t->addWidget(mediafino, 1, 7);
    t->addWidget(lbRegs, 2, 7, Qt::AlignRight);

    // The field names must match the aliases of MontaSqlContaCliente: DEBITO and CREDITO are
    // computed there, and USUARIO comes from the user join.
    DBGrid1->addColumn(QStringLiteral("TIPO1"), QStringLiteral("?"), 24, 2);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    DBGrid1->addColumn(QStringLiteral("HISTORICO"), QStringLiteral("Histórico"), 300);
    DBGrid1->addColumn(QStringLiteral("TIPO2"), QStringLiteral("?"), 24, 2);
    DBGrid1->addColumn(QStringLiteral("CREDITO"), QStringLiteral("Crédito"), 95, 1);
    DBGrid1->addColumn(QStringLiteral("DEBITO"), QStringLiteral("Débito"), 95, 1);
    DBGrid1->addColumn(QStringLiteral("FINO"), QStringLiteral("Fino"), 80, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALR"), QStringLiteral("Sub-Total Real"), 105, 1);
    DBGrid1->addColumn(QStringLiteral("SUBTOTALO"), QStringLiteral("Sub-Total Fino"), 105, 1);
    DBGrid1->addColumn(QStringLiteral("TEOR"), QStringLiteral("Teor"), 60, 1);
    DBGrid1->addColumn(QStringLiteral("BRUTO"), QStringLiteral("Bruto"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("MIL"), QStringLiteral("Mil"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 90);
    DBGrid1->addColumn(QStringLiteral("DATADIGITACAO"), QStringLiteral("Data Dig."), 80);
    DBGrid1->addColumn(QStringLiteral("IDCONTA"), QStringLiteral("Id.Lanc"), 70, 1);

    connect(blanccliente, &QPushButton::clicked, this, &TFpesqcontacliente::blancclienteClick);
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
}

void TFpesqcontacliente::ligarTeclas()
{
    navegacao->onEnter(blanccliente, clicar(blanccliente));
    for (QPushButton *b : {bpesquisar, bextrato, blanccliente})
        navegacao->onEscape(b, focar(ecod));
    // Returning Stay leaves focus where the client check or the client picker put it, instead of
    // letting the navigation move it.
    navegacao->onEnter(ecod, [this] {
        ChecaClienteConta();
        return EnterNavigation::Stay;
    });
    // Escape on the code field closes the page, and Escape on the other fields walks back toward
    // the code field. Enter runs ecod, then dtinicio, then dtfinal, and Enter on dtfinal starts
    // the search.
    navegacao->closeOnEscape(ecod);
    navegacao->onEnter(dtinicio, focar(dtfinal));
    navegacao->onEscape(dtinicio, focar(ecod));
    navegacao->onEnter(dtfinal, pesquisarAoTeclar());
    navegacao->onEscape(dtfinal, focar(dtinicio));
    navegacao->onEnter(elocTexto, focar(bpesquisar));
    navegacao->onEscape(elocTexto, focar(dtfinal));
}

void TFpesqcontacliente::ChecaClienteConta()
{
    checarOuEscolherPessoa();
}

QString TFpesqcontacliente::MontaSqlBase() const
{
    return MontaSqlContaCliente();
}

// Derives DEBITO and CREDITO from TIPO1. For example, TIPO1 'D' with VALOR 150 gives DEBITO 150
// and CREDITO 0, and a null VALOR gives 0 in both. A blank or null TIPO4 reads as 'C', and
// DATADIGITACAO falls back to DATA. The LEFT JOINs keep postings that have no matching person or
// user, leaving NOME or USUARIO null. There is no WHERE, so callers append their own conditions.
QString MontaSqlContaCliente()
{
    // Names come from joins: a sub-select per row costs a look-up per posting.
    return QStringList{
        QStringLiteral(" SELECT A.CODEMPRESA,A.IDCONTA,A.DATA,"),
        QStringLiteral(" COALESCE(A.HISTORICO,'HISTÓRICO PADRÃO') AS HISTORICO,"),
        QStringLiteral(" A.CODIGO,A.TIPO1,A.TIPO2,A.TIPO3,A.VALOR,A.FINO,A.BRUTO,"),
        QStringLiteral(" (CASE WHEN (A.TIPO4 = '') then 'C'"),
        QStringLiteral(" WHEN (A.TIPO4 IS NULL) then 'C' else A.TIPO4 end) as TIPO4,"),
        QStringLiteral(" CASE WHEN A.TIPO1 = 'D' THEN COALESCE(A.VALOR,0) ELSE 0 END AS DEBITO,"),
        QStringLiteral(" CASE WHEN A.TIPO1 = 'C' THEN COALESCE(A.VALOR,0) ELSE 0 END AS CREDITO,"),
        QStringLiteral(" COALESCE(A.MIL,0) AS MIL,COALESCE(A.TEOR,0) AS TEOR,"),
        QStringLiteral(" F.NOME AS NOME,"),
        QStringLiteral(" G.USUARIO AS USUARIO,"),
        QStringLiteral(" A.HORARIO,COALESCE(A.DATADIGITACAO,A.DATA) AS DATADIGITACAO, A.CODUSUARIO,"),
        QStringLiteral(" A.SUBTOTALR, A.SUBTOTALO"),
        QStringLiteral(" FROM CONTA A"),
        QStringLiteral(" LEFT JOIN PESSOAS F ON F.CODPESSOA = A.CODIGO AND F.CODEMPRESA = "
                       "A.CODEMPRESA"),
        QStringLiteral(" LEFT JOIN USUARIO G ON G.CODUSUARIO = A.CODUSUARIO AND G.CODEMPRESA = "
                       "A.CODEMPRESA"),
    }
        .join(QLatin1Char('\n'));
}

bool TFpesqcontacliente::checarPesquisa()
{
    return checarContaPeriodo(QStringLiteral("Cliente não selecionado para a pesquisa !"));
}

FiltroExtrato TFpesqcontacliente::filtroPesquisa() const
{
    // Starts from the base person filter (client, period, company) and narrows it by the Tipo and
    // Moeda choices.
    FiltroExtrato f = filtroPessoa();
    f.tipo1 = Tipo1DaEscolha(rdtipo->itemIndex());
    f.tipo2 = Tipo2DaEscolha(rdmoeda->itemIndex());
    return f;
}

void TFpesqcontacliente::mostrarTotais()
{
    // This is a placeholder: depoisDaPesquisa replaces it with the real row count from
    // Totais.linhas.
    lbRegs->setText(QStringLiteral("Regs: 0.00"));
    saldoareal->setValue(Totais.anteriorR);
    saldoaouro->setValue(Totais.anteriorO);
    creditoreal->setValue(Totais.creditoR);
    creditoouro->setValue(Totais.creditoO);
    debitoreal->setValue(Totais.debitoR);
    debitoouro->setValue(Totais.debitoO);
    saldoperiodoreal->setValue(Totais.periodoR());
    saldoperiodoouro->setValue(Totais.periodoO());
    saldoreal->setValue(Totais.atualR());
    saldoouro->setValue(Totais.atualO());
}

QStringList TFpesqcontacliente::sqlsDaPesquisa() const
{
    // Only the text of the condition is needed here, so it is built with an empty code. The
    // parameters are bound only in depoisDaPesquisa.
    return TFExtratoPessoa::sqlsDaPesquisa()
           << SqlSomaLancamentos(CondicaoMediaFino(QString()).texto);
}

// The average fineness covers every gold posting of the typed client, ignoring the period and
// radio filters. SomaLancamentos sums the postings, SaldoAssinado signs the sum and MediaFino
// turns it into a percentage. Any std::exception shows 0 instead of stopping the page.
void TFpesqcontacliente::depoisDaPesquisa()
{
    m_mediaFino = 0;
    try {
        m_mediaFino =
            MediaFino(SaldoAssinado(SomaLancamentos(CondicaoMediaFino(ecod->text().trimmed()))));
    } catch (const std::exception &) {
        m_mediaFino = 0;
    }
    mediafino->setValue(m_mediaFino);
    lbRegs->setText(QStringLiteral("Regs: ") + QString::number(Totais.linhas));
}

void TFpesqcontacliente::blancclienteClick()
{
    // Opens the client posting form under the right "actL002" for the typed client, with person
    // type "C".
    lancarParaPessoa<TFlancClientes>(QStringLiteral("actL002"),
                                     QStringLiteral("Lancamento de Clientes"), QStringLiteral("C"));
}

void TFpesqcontacliente::bextratoClick()
{
    // A statement needs a chosen client and a search that is still open with at least one row.
    if (!checarExtrato(QStringLiteral("Para emitir extrato e obrigatório escolher um cliente"),
                       sqlconta->isOpen() && sqlconta->rowCount() > 0))
        return;
    TFextratocliente dialogo(this);
    // Gives the dialog this page, so that its chosen options and the printing through
    // imprimirExtratoCliente act on these rows and totals.
    dialogo.FormConta = this;
    Environment::instance().execDialog(&dialogo);
}

bool TFpesqcontacliente::imprimirExtratoCliente(bool editar, bool pdf, const QString &arquivoPDF)
{
    return imprimirRelatorio(QStringLiteral("extratocliente9.lrf"), editar, pdf, arquivoPDF);
}

bool TFpesqcontacliente::subtotalEmReal() const
{
    if (OpcaoTotais == 1)
        return true;
    if (OpcaoTotais == 2)
        return false;
    return OpcaoSubTotal == 0;
}

void TFpesqcontacliente::inicioRelatorio(Report &relatorio)
{
    relatorio.addVariables(QStringLiteral("Extrato Cliente"),
                           {"NomeRel", "CodConta", "NomeConta", "DataIniLanc", "DataFinlanc",
                            "SAnteriorR", "CreditosR", "DebitosR", "SAtualR", "SAnteriorO",
                            "CreditosO", "DebitosO", "SAtualO", "MediaFino", "SubTotalR",
                            "SubTotalO"});
    // The running sub-totals of every row, from the previous balances, before any prints:
    // asking twice, or preparing again, gives the same figures.
    Subtotais = SubtotaisRelatorio(linhasRelatorio(), Totais.anteriorR, Totais.anteriorO);

    // Objects missing from the layout are skipped, so a layout without some memo still prints.
    const auto mostrar = [&](const QStringList &nomes, bool visivel) {
        for (const QString &nome : nomes) {
            if (ReportObject *o = relatorio.findObject(nome))
                o->visible = visivel;
        }
    };
    // The price-per-mil memos show only when OpcaoPrecoMil is "Sim" (0). The first group hides for
    // gold-only totals and the second group hides for real-only totals.
    mostrar({"Memo7", "Memo14"}, OpcaoPrecoMil == 0);
    mostrar({"Memo18", "Memo34", "Memo40", "Memo46", "Memo52"}, OpcaoTotais != 2);
    mostrar({"Memo35", "Memo42", "Memo47", "Memo53", "Memo29", "Memo56", "Memo55"},
            OpcaoTotais != 1);
}

void TFpesqcontacliente::entrarObjetoRelatorio(ReportObject &objeto)
{
    // Memo19, Memo28 and Memo24 switch together between the real and fino variables and captions,
    // so the sub-total column, its title and its opening balance always agree.
    const bool real = subtotalEmReal();
    if (objeto.name == QLatin1String("Memo19"))
        objeto.text = real ? QStringLiteral("[SubTotalR]") : QStringLiteral("[SubTotalO]");
    else if (objeto.name == QLatin1String("Memo28"))
        objeto.text = real ? QStringLiteral("Sub-Total Real") : QStringLiteral("Sub-Total Fino");
    else if (objeto.name == QLatin1String("Memo24"))
        objeto.text = real ? QStringLiteral("[SAnteriorR]") : QStringLiteral("[SAnteriorO]");
}

void TFpesqcontacliente::valorRelatorio(const QString &nome, QVariant &valor)
{
    // The shared handlers are tried in turn, and the first one that recognises the name fills the
    // value. Only MediaFino is left to this page.
    if (valorCabecalho(nome, valor, QStringLiteral("Extrato de Cliente")) ||
        valorTotais(nome, valor, QStringLiteral("R"), QStringLiteral("O")) ||
        valorSubtotal(nome, valor, QStringLiteral("R"), QStringLiteral("O")))
        return;
    if (NomeIgual(nome, "MediaFino"))
        valor = m_mediaFino;
}
