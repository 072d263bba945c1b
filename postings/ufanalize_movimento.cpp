/*
 * A report dialog that lists the gold analyses of a period, filtered by mining site and client,
 * shows their totals and feeds the report hooks of TFRelatorioAnalise. The constructor builds the
 * widgets and registers a second dataset, qrticketsApagados, as a report source. The first show
 * sets the dates, fills the two filter boxes and picks the price column for the mode. "Pesquisar"
 * validates, opens qrtickets and the deleted list, then fills the totals. The report hooks read
 * the filter widgets, the total boxes and both datasets as they stand at printing time.
 */
#include "postings/ufanalize_movimento.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/screenfit.h"
#include "postings/uanlizecotacao.h"
#include "postings/uticketimp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace
{

// Position of the PRECOMIL entry in the column table of buildLayout (DATA is 0). FormShow rewrites
// the column at this index, so the table and this number must change together.
const int ColunaPreco = 4;

// Fills a filter box with the general entry first, then each value of the column in query order,
// with no de-duplication. The box is cleared and given the general entry before the query runs, so
// if ExecutarSql throws, the box holds only that entry and the caller reports the error.
void preencheLista(QComboBox *combo, const QString &tabela, const QString &coluna)
{
    combo->clear();
    combo->addItem(FiltroGeralAnalise);
    // Table and column are the program's own names.
    QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("SELECT %1 FROM %2").arg(coluna, tabela));
    while (q.next()) {
        const QString texto = q.value(0).toString();
        // Values made only of spaces are never offered as a choice.
        if (!texto.trimmed().isEmpty())
            combo->addItem(texto);
    }
    combo->setCurrentIndex(0);
}

} // namespace

// The report file and its name go to the base class. The deleted-analyses dataset is added as a
// report source so the report's second page can bind to it.
TFanalize_movimento::TFanalize_movimento(QWidget *parent)
    : TFRelatorioAnalise(parent, QStringLiteral("relanalisemovimento.lrf"),
                         QStringLiteral("MOVIMENTO_ANALISE"))
{
    setObjectName(QStringLiteral("Fanalize_movimento"));
    setWindowTitle(QStringLiteral("Movimento de Análise de ouro queimado"));
    qrticketsApagados = new MemoryDataset(this);
    qrticketsApagados->setObjectName(QStringLiteral("qrticketsApagados"));
    adicionaFonte(qrticketsApagados);
    buildLayout();
    connect(BitBtn2, &QPushButton::clicked, this, &TFanalize_movimento::BitBtn2Click);
    connect(breimpresssao, &QPushButton::clicked, this,
            &TFanalize_movimento::breimpresssaoClick);
    connect(bCotacao, &QPushButton::clicked, this, &TFanalize_movimento::bCotacaoClick);
    resize(ScreenFit::boundedSize(this, QSize(1250, 600)));
}

void TFanalize_movimento::buildLayout()
{
    // The date edits, the grid, the search and exit buttons and qrtickets are used here and below
    // but are not created in this file.
    criaComuns(QStringLiteral("Pesquisar"), QStringLiteral("&Sair"));
    auto combo = [this](const char *nome) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->setMinimumWidth(160);
        return c;
    };
    cbgarimpo = combo("cbgarimpo");
    cbnome = combo("cbnome");
    auto botao = [this](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    breimpresssao = botao("breimpresssao", QStringLiteral("Re-Imprimir"));
    bCotacao = botao("bCotacao", QStringLiteral("Cotação"));
    // The total boxes are read-only and are only written by mostraTotais, so they keep their last
    // values until the next search.
    auto total = [this](const char *nome, const QString &mascara) {
        auto *e = new AmountEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDisplayFormat(mascara);
        e->setReadOnly(true);
        return e;
    };
    const QString peso = QStringLiteral("KG ,0.00;-KG ,0.00");
    efinomedio = total("efinomedio", peso);
    eteormedio = total("eteormedio", QStringLiteral("% ,0.00;-% ,0.00"));
    epesototal = total("epesototal", peso);
    etotalfino = total("etotalfino", peso);
    etotalpago = total("etotalpago", QStringLiteral("#,##0.00"));

    // Field, heading and width of each grid column. The entry at ColunaPreco is replaced on the
    // first show to match the quotation mode.
    const struct {
        const char *campo;
        const char *titulo;
        int largura;
    } colunas[] = {{"DATA", "DATA", 80},          {"PESOREAL", "Peso Real", 80},
                   {"PRECOGRAMA", "Preço Grama", 90}, {"TOTALPAGO", "Total Pago", 100},
                   {"PRECOMIL", "Preço Mil", 80},   {"TEOR", "Teor", 60},
                   {"PESOFINO", "Peso Fino", 80},   {"CLIENTE", "Cliente", 240},
                   {"GARIMPO", "Garimpo", 240},     {"USUARIO", "Usuário", 100}};
    for (const auto &c : colunas)
        DBGrid1->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);

    QGridLayout *filtro = montaFiltro({{QStringLiteral("Garimpo"), cbgarimpo},
                                       {QStringLiteral("Cliente"), cbnome}});

    auto *totais = new QHBoxLayout;
    auto caixa = [&](const QString &texto, QWidget *w) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(w);
        totais->addWidget(l);
        totais->addWidget(w);
    };
    caixa(QStringLiteral("Fino Médio:"), efinomedio);
    caixa(QStringLiteral("Teor Médio:"), eteormedio);
    caixa(QStringLiteral("Peso Total:"), epesototal);
    caixa(QStringLiteral("Total de Fino:"), etotalfino);
    caixa(QStringLiteral("Total Pago:"), etotalpago);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(breimpresssao);
    botoes->addWidget(bCotacao);
    botoes->addStretch(1);
    botoes->addWidget(BitBtn3);

    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(filtro);
    tudo->addWidget(DBGrid1, 1);
    tudo->addLayout(totais);
    tudo->addLayout(botoes);
}

// The parameter is read on each call, so a change of UTILIZACOTACAOANALIZE takes effect at the
// next search or report. Only an exact "S" turns the mode on.
bool TFanalize_movimento::modoCotacao() const
{
    return DM->qrParametros.asString(QStringLiteral("UTILIZACOTACAOANALIZE")) ==
           QLatin1String("S");
}

void TFanalize_movimento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs once per dialog, so showing the dialog again does not reset the dates, the
    // filters or the price column.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TFanalize_movimento::FormShow()
{
    edtInicial->setDate(DataLancamento);
    edtFinal->setDate(DataLancamento);
    // A failure to fill the lists is only shown to the user. The button and the price column are
    // still set up below.
    try {
        preencheLista(cbgarimpo, QStringLiteral("ANALIZEOURO_GARIMPOS"), QStringLiteral("GARIMPO"));
        preencheLista(cbnome, QStringLiteral("ANALIZEOURO_CLIENTES"), QStringLiteral("CLIENTE"));
    } catch (const DatabaseError &erro) {
        Aviso(erro.message(), QStringLiteral("Erro"));
    }
    const bool cotacao = modoCotacao();
    bCotacao->setVisible(cotacao);
    // The column is copied, edited and written back. With UTILIZACOTACAOANALIZE = "S" it shows
    // PRECOFINO headed "Preço Fino", otherwise PRECOMIL.
    GridColumn preco = DBGrid1->column(ColunaPreco);
    preco.fieldName = cotacao ? QStringLiteral("PRECOFINO") : QStringLiteral("PRECOMIL");
    preco.title = cotacao ? QStringLiteral("Preço Fino") : QStringLiteral("Preço Mil");
    DBGrid1->setColumn(ColunaPreco, preco);
}

FiltroMovimentoAnalise TFanalize_movimento::filtro() const
{
    FiltroMovimentoAnalise f;
    f.codEmpresa = CodEmpresa;
    f.dataIni = edtInicial->date();
    f.dataFin = edtFinal->date();
    // The box text is passed on as it stands, general entry included. The SQL builders decide what
    // it means.
    f.garimpo = cbgarimpo->currentText();
    f.cliente = cbnome->currentText();
    f.mostraAvulsoFechamento =
        DM->qrParametros.asString(QStringLiteral("MOSTRAAVULSOFECHAMENTO"));
    return f;
}

void TFanalize_movimento::BitBtn2Click()
{
    // Both dates must pass the edit's own input check before the emptiness check below. The first
    // invalid date gets the focus.
    if (!DateEdit::checkInputs({edtInicial, edtFinal}))
        return;
    for (DateEdit *data : {edtInicial, edtFinal}) {
        if (!data->date().isValid()) {
            Aviso(QStringLiteral("Data não informada !"), QStringLiteral("Atenção"));
            data->setFocus();
            return;
        }
    }
    const FiltroMovimentoAnalise f = filtro();
    // In quotation mode, any date of the filter that lacks a fine price stops the search, and the
    // message lists those dates. Only the values of the parameter pairs are passed, in list order,
    // so they must match the placeholders of the text.
    if (modoCotacao()) {
        const CondicaoSql semCotacao = SqlAnaliseSemCotacao(f);
        QList<QDate> datas;
        try {
            QSqlQuery q = ExecutarSql(DM->Con, semCotacao.texto, [&] {
                QVariantList valores;
                for (const auto &p : semCotacao.parametros)
                    valores << p.second;
                return valores;
            }());
            while (q.next())
                datas << q.value(0).toDate();
        } catch (const DatabaseError &erro) {
            Aviso(erro.message(), QStringLiteral("Erro"));
            return;
        }
        if (!datas.isEmpty()) {
            Aviso(MensagemSemCotacao(datas), QStringLiteral("Atenção"));
            return;
        }
    }
    const CondicaoSql lista = SqlMovimentoAnalise(f);
    // When the main list fails to open, the totals and the deleted list are not touched.
    if (!abreLista(qrtickets, lista.texto, lista.parametros))
        return;
    mostraTotais();
    FiltroAnaliseApagada apagadas;
    apagadas.codEmpresa = f.codEmpresa;
    apagadas.dataIni = f.dataIni;
    apagadas.dataFin = f.dataFin;
    const CondicaoSql sqlApagadas = SqlAnalisesApagadas(apagadas);
    // The result is ignored: a failure here still leaves the main list and its totals on screen.
    abreLista(qrticketsApagados, sqlApagadas.texto, sqlApagadas.parametros);
    // The first row is selected when there is one, so reprinting works at once. An empty list
    // leaves no current row.
    qrtickets->setCurrentRow(qrtickets->isEmpty() ? -1 : 0);
}

// Gathers five numbers from each listed row and lets TotaisMovimentoAnalise compute the totals for
// the mode. When that returns nothing, the boxes keep their previous values.
void TFanalize_movimento::mostraTotais()
{
    QList<LinhaTotalAnalise> linhas;
    const int n = qrtickets->recordCount();
    for (int i = 0; i < n; ++i) {
        auto v = [&](const char *campo) {
            return qrtickets->value(i, QString::fromLatin1(campo)).toDouble();
        };
        linhas << LinhaTotalAnalise{v("PESOREAL"), v("TOTALPAGO"), v("PESOFINO"), v("TEOR"),
                                    v("PRECOFINO")};
    }
    const auto totais = TotaisMovimentoAnalise(linhas, modoCotacao());
    if (!totais)
        return;
    efinomedio->setValue(totais->finoMedio);
    eteormedio->setValue(totais->teorMedio);
    epesototal->setValue(totais->pesoTotal);
    etotalfino->setValue(totais->totalFino);
    etotalpago->setValue(totais->totalPago);
}

void TFanalize_movimento::breimpresssaoClick()
{
    // Needs an open, non-empty list with a current row. The IDANALIZE of that row, trimmed,
    // identifies the ticket to print.
    if (!qrtickets->isOpen() || qrtickets->isEmpty() || qrtickets->currentRow() < 0)
        return;
    ImprimeTicketAnalise(true, false, false,
                         qrtickets->fieldValue(QStringLiteral("IDANALIZE")).toString().trimmed(),
                         false);
    DBGrid1->setFocus();
}

void TFanalize_movimento::bCotacaoClick()
{
    // The quotation dialog is modal and owned by this stack frame. Its two settings are fixed
    // before it runs.
    Tfanlizecotacao cotacao(this);
    cotacao.cotacaoanalise = false;
    cotacao.Tag = 0;
    Environment::instance().execDialog(&cotacao);
}

QStringList TFanalize_movimento::variaveisLocais() const
{
    // The report variables this form supplies. valorRelatorio answers each of these names and also
    // NomeRel.
    return {QStringLiteral("DataIniLanc"), QStringLiteral("DataFinlanc"),
            QStringLiteral("Cliente"),     QStringLiteral("Garimpo"),
            QStringLiteral("FinoMedio"),   QStringLiteral("TeorMedio"),
            QStringLiteral("TotalFino"),   QStringLiteral("PesoTotal"),
            QStringLiteral("TotalPago"),   QStringLiteral("UtlCotacao")};
}

void TFanalize_movimento::comecoRelatorio(Report &relatorio)
{
    // The deleted analyses of the period, when there are any.
    QList<ReportPage> &paginas = relatorio.layout().pages;
    // Page index 1 is the deleted-analyses page. It is shown only when that list is open and has
    // rows; a layout with one page is left alone.
    if (paginas.size() > 1)
        paginas[1].visible = qrticketsApagados->isOpen() && !qrticketsApagados->isEmpty();
}

void TFanalize_movimento::valorRelatorio(const QString &nome, QVariant &valor)
{
    // Names match case-insensitively. An unknown name leaves valor untouched for the base class or
    // the report.
    auto e = [&](const char *n) { return nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    const QString numero = QStringLiteral(" ,#0.00");
    // Totals are formatted from the boxes, not recomputed. Cliente and Garimpo print the box text,
    // so the general entry prints as it is.
    if (e("NomeRel"))
        valor = QStringLiteral("Relatório de analise");
    else if (e("DataIniLanc"))
        valor = edtInicial->text();
    else if (e("DataFinlanc"))
        valor = edtFinal->text();
    else if (e("Cliente"))
        valor = cbnome->currentText();
    else if (e("Garimpo"))
        valor = cbgarimpo->currentText();
    else if (e("UtlCotacao"))
        valor = DM->qrParametros.asString(QStringLiteral("UTILIZACOTACAOANALIZE"));
    else if (e("FinoMedio"))
        valor = FormatFloat(numero, efinomedio->value());
    else if (e("TotalFino"))
        valor = FormatFloat(numero, etotalfino->value());
    else if (e("PesoTotal"))
        valor = FormatFloat(numero, epesototal->value());
    else if (e("TotalPago"))
        valor = FormatFloat(numero, etotalpago->value());
    else if (e("TeorMedio"))
        valor = FormatFloat(QStringLiteral("% ,#0.00"), eteormedio->value());
}

void TFanalize_movimento::entraObjeto(ReportObject &objeto)
{
    // Two headings and two field memos follow the mode, as the grid does. With "S", Memo22 becomes
    // [qrtickets."PRECOFINO"] and Memo68 becomes [qrticketsApagados."PRECOFINO"].
    const bool cotacao = modoCotacao();
    const QString campo = cotacao ? QStringLiteral("PRECOFINO") : QStringLiteral("PRECOMIL");
    if (objeto.name == QLatin1String("Memo21") || objeto.name == QLatin1String("Memo59"))
        objeto.text = cotacao ? QStringLiteral("Preço Fino") : QStringLiteral("Preço Mil");
    else if (objeto.name == QLatin1String("Memo22"))
        objeto.text = QStringLiteral("[qrtickets.\"%1\"]").arg(campo);
    else if (objeto.name == QLatin1String("Memo68"))
        objeto.text = QStringLiteral("[qrticketsApagados.\"%1\"]").arg(campo);
}
