/*
 * Summary page that lists, for a date range, one line per person with a money balance and a
 * fine-gold balance, plus debit, credit and balance totals for both. The constructor defines the
 * in-memory dataset's columns, builds the filter and totals panels and presets the range to the
 * current month. BuscaConta runs the query, writes its two SQL texts beside the executable,
 * reloads the dataset, applies any sort the user chose, and fills the six totals from the query
 * result. Clicking a grid title cycles that column through ascending and descending, then back to
 * the query's own order. The report button prints only when rows are present.
 */
#include "statements/uapuracaocontas.h"

#include "data/udmbuscaregistro.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "statements/uresumoconsulta.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

namespace
{
const QString FormatoValor = QStringLiteral("#,##0.00");
// Two sections split by ';'. The first is used for positive amounts and the second for negative
// ones, and both carry the KG prefix.
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");

// Replaces an earlier copy; a file that cannot be written stops nothing.
void gravarTexto(const QString &nome, const QString &texto)
{
    // The file sits in the executable's folder. QSaveFile writes to a temporary file and replaces
    // the earlier copy only on commit. If open fails, nothing is written and no error is raised.
    QSaveFile f(QDir(PastaExecutavel()).filePath(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(texto.toUtf8());
        f.commit();
    }
}
} // namespace

TFapuracaocontas::TFapuracaocontas(QWidget *parent)
    : TFResumoPadrao(QStringLiteral("sqlconta"), parent)
{
    setObjectName(QStringLiteral("Fapuracaocontas"));
    setWindowTitle(QStringLiteral("Apuração de Contas"));
    MemoryDataset *d = dados();
    d->addField(QStringLiteral("CODEMPRESA"), FieldType::String, 12);
    d->addField(QStringLiteral("CODPESSOA"), FieldType::String, 12);
    d->addField(QStringLiteral("NOME"), FieldType::String, 100);
    d->addField(QStringLiteral("SALDOFINO"), FieldType::Float);
    d->addField(QStringLiteral("SALDOREAL"), FieldType::Float);
    CriarIndicesOrdenacao(d);
    buildLayout();
    // When the system date is not set, today's date is used. On the 15th of a 30-day month, for
    // example, the range becomes the 1st to the 30th.
    const QDate hoje = DataSistema.isValid() ? DataSistema : QDate::currentDate();
    datacaixa->setDate(QDate(hoje.year(), hoje.month(), 1));
    datafinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void TFapuracaocontas::buildLayout()
{
    datacaixa = new DateEdit;
    datacaixa->setObjectName(QStringLiteral("datacaixa"));
    datafinal = new DateEdit;
    datafinal->setObjectName(QStringLiteral("datafinal"));
    BitBtn1 = botao(QStringLiteral("Pesquisar"), QStringLiteral("BitBtn1"), "edit-find.png");
    Button1 = botao(QStringLiteral("Extrato"), QStringLiteral("Button1"), "document-print.png");
    BitBtn5 = botao(QStringLiteral("Sair"), QStringLiteral("BitBtn5"), "system-log-out.png");

    auto *filtro = new QGridLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    filtro->addWidget(new QLabel(QStringLiteral("Data Inicial:")), 0, 0);
    filtro->addWidget(new QLabel(QStringLiteral("Data Final:")), 0, 1);
    filtro->addWidget(datacaixa, 1, 0);
    filtro->addWidget(datafinal, 1, 1);
    filtro->addWidget(BitBtn1, 1, 2);
    filtro->addWidget(Button1, 1, 3);
    filtro->addWidget(BitBtn5, 1, 4);
    filtro->setColumnStretch(5, 1);

    debitoreal = total(QStringLiteral("debitoreal"), FormatoValor);
    creditoreal = total(QStringLiteral("creditoreal"), FormatoValor);
    saldoreal = total(QStringLiteral("saldoreal"), FormatoValor);
    debitomil = total(QStringLiteral("debitomil"), FormatoFino);
    creditomil = total(QStringLiteral("creditomil"), FormatoFino);
    saldomil = total(QStringLiteral("saldomil"), FormatoFino);
    montarTotais({debitoreal, creditoreal, saldoreal}, {debitomil, creditomil, saldomil});

    DBGrid1->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 70, 1);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 500);
    DBGrid1->addColumn(QStringLiteral("SALDOREAL"), QStringLiteral("Saldor Real"), 150, 1);
    DBGrid1->addColumn(QStringLiteral("SALDOFINO"), QStringLiteral("Saldo Ouro"), 150, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFapuracaocontas::BuscaConta);
    connect(Button1, &QPushButton::clicked, this, &TFapuracaocontas::Button1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &DataGrid::titleClicked, this, &TFapuracaocontas::DBGrid1TitleClick);
    clicarComEnter({BitBtn1, Button1});
    // Enter in the final date moves focus to Pesquisar and keeps the navigation from moving on by
    // itself.
    navegacao->onEnter(datafinal, [this] {
        BitBtn1->setFocus();
        return EnterNavigation::Stay;
    });
}

void TFapuracaocontas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus returns to the start date each time the page is shown.
    datacaixa->setFocus();
}

void TFapuracaocontas::BuscaConta()
{
    // When either date is rejected, nothing is searched and the grid and totals keep their
    // previous contents.
    if (!DateEdit::checkInputs({datacaixa, datafinal}))
        return;
    // A blank field is passed as a null QDate, not as the date it last held.
    const QDate inicio = datacaixa->isBlank() ? QDate() : datacaixa->date();
    const QDate fim = datafinal->isBlank() ? QDate() : datafinal->date();
    const ConsultaApuracao r = ConsultaApuracaoContas(inicio, fim, CodEmpresa);
    // Both files are overwritten on every search.
    gravarTexto(QStringLiteral("SqlApuracaoContas.txt"), r.sqlLinhas);
    gravarTexto(QStringLiteral("SqlApuracaoContas2.txt"), r.sqlSaldo);
    MemoryDataset *d = dados();
    // Closing and reopening empties the rows of the previous search before the new ones are
    // appended.
    d->close();
    d->open();
    QList<QVariantList> linhas;
    linhas.reserve(r.linhas.size());
    for (const SaldoApuracao &s : r.linhas)
        linhas.append({s.codEmpresa, s.codPessoa, s.nome, s.saldoFino, s.saldoReal});
    d->appendRecords(linhas); // the grid follows once
    FormataCamposValor(d);
    // The new rows come in query order, so the sort the user chose is applied again.
    if (!m_direcao.isEmpty())
        DBGrid1->sortBy(m_campoOrdem, m_direcao);
    if (d->rowCount() > 0)
        d->setCurrentRow(0);
    // The totals come from the query result, not from summing the grid's rows.
    debitoreal->setValue(r.totais.debitoReal);
    creditoreal->setValue(r.totais.creditoReal);
    saldoreal->setValue(r.totais.saldoReal);
    debitomil->setValue(r.totais.debitoFino);
    creditomil->setValue(r.totais.creditoFino);
    saldomil->setValue(r.totais.saldoFino);
}

void TFapuracaocontas::DBGrid1TitleClick(int coluna)
{
    // A click before any search does nothing.
    if (!dados()->isOpen())
        return;
    const QString campo = DBGrid1->column(coluna).fieldName;
    if (campo.isEmpty())
        return;
    // For a new column, or after the order was reset, the first click sorts ascending. The field
    // name is compared without regard to case.
    if (campo.compare(m_campoOrdem, Qt::CaseInsensitive) != 0 || m_direcao.isEmpty()) {
        m_direcao = QStringLiteral("ASC");
    } else if (m_direcao == QLatin1String("ASC")) {
        m_direcao = QStringLiteral("DESC");
    } else {
        // Third click on the same column. The sort and the remembered state are cleared, and a
        // fresh search restores the query's order. For example, NOME goes ASC, then DESC, then
        // back to query order.
        DBGrid1->sortBy(campo, QString());
        m_direcao.clear();
        m_campoOrdem.clear();
        BuscaConta();
        return;
    }
    m_campoOrdem = campo;
    DBGrid1->sortBy(campo, m_direcao);
}

void TFapuracaocontas::Button1Click()
{
    if (!temDados())
        return;
    // The second argument is true only when the user name is exactly "ADMIN".
    imprimir(QStringLiteral("apuracaodecontas.lrf"), NomeUsuario == QLatin1String("ADMIN"),
             false, false, QString());
}

void TFapuracaocontas::valorRelatorio(const QString &nome, QVariant &valor)
{
    // Only NomeRel is supplied; any other report variable keeps the value it arrived with.
    if (nome.compare(QLatin1String("NomeRel"), Qt::CaseInsensitive) == 0)
        valor = QStringLiteral("Apuração de Contas");
}
