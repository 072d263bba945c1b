/*
 * Lists the archived analyses of a date range, optionally of one deleting user, and shows who
 * deleted the selected row and when. The constructor builds the layout and wires BitBtn2 and F2 to
 * buscatickets, and the dataset's row changes to mostraLinha. The first show runs FormShow once:
 * it fills the user combo, sets both dates to today and searches. buscatickets builds the query
 * from filtro() and, once the list opens, fills the deletion fields from the current row. The
 * report hooks give the local variables, their values and the price column, which depends on the
 * UTILIZACOTACAOANALIZE parameter.
 */
#include "postings/uanalizedeletado.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/gridtools.h"
#include "platform/widgets/screenfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTime>
#include <QVBoxLayout>

TFanalizedeletado::TFanalizedeletado(QWidget *parent)
    : TFRelatorioAnalise(parent, QStringLiteral("relanalisemovimentodel.lrf"),
                         QStringLiteral("MOVIMENTO_ANALISE_APAGADO"))
{
    setObjectName(QStringLiteral("Fanalizedeletado"));
    setWindowTitle(QStringLiteral("Analises Apagadas"));
    buildLayout();
    GridTools::enable(DBGrid1, GridTools::Find | GridTools::Filter | GridTools::QuickFilter |
                                   GridTools::Columns);
    connect(BitBtn2, &QPushButton::clicked, this, &TFanalizedeletado::buscatickets);
    connect(qrtickets, &MemoryDataset::currentRowChanged, this, &TFanalizedeletado::mostraLinha);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &TFanalizedeletado::buscatickets);
    // F4 closes the dialog as rejected; F2 and BitBtn2 run the same search.
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this,
            &QDialog::reject);
    // Asks for 1250 by 600, held within what ScreenFit allows for this screen.
    resize(ScreenFit::boundedSize(this, QSize(1250, 600)));
}

void TFanalizedeletado::buildLayout()
{
    // The captions name F2 and F4, the same keys the constructor binds.
    criaComuns(QStringLiteral("Pesquisar - F2"), QStringLiteral("&Sair - F4"));
    RxDBLookupCombo1 = new QComboBox(this);
    RxDBLookupCombo1->setObjectName(QStringLiteral("RxDBLookupCombo1"));
    RxDBLookupCombo1->setMinimumWidth(160);

    // Each entry is a dataset field, its column caption and its width; the grid shows the columns
    // in this order.
    const struct {
        const char *campo;
        const char *titulo;
        int largura;
    } colunas[] = {{"DATA", "Data", 80},          {"PESOREAL", "P. Real", 80},
                   {"PRECOGRAMA", "Preço Grama", 90}, {"TOTALPAGO", "Total Pago", 100},
                   {"PRECOMIL", "Preço Mil", 80},   {"TEOR", "Teor", 60},
                   {"PESOFINO", "Peso Fino", 80},   {"CLIENTE", "Cliente", 240},
                   {"GARIMPO", "Garimpo", 240},     {"USUARIO", "Usuário", 100}};
    for (const auto &c : colunas)
        DBGrid1->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);

    // Read-only fields for the deletion details; only mostraLinha writes them.
    auto leitura = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    edUsuarioApagou = leitura("edUsuarioApagou");
    edDataApagou = leitura("edDataApagou");
    edHorarioApagou = leitura("edHorarioApagou");
    edHorario = leitura("edHorario");

    QGridLayout *filtro = montaFiltro({{QStringLiteral("Usuário Apagou"), RxDBLookupCombo1}});
    // columnCount() is the number of columns already in use, so BitBtn3 goes on row 1 just after
    // the last one.
    filtro->addWidget(BitBtn3, 1, filtro->columnCount());

    auto *informacoes = new QGroupBox(QStringLiteral("Informações Deleção:"), this);
    informacoes->setObjectName(QStringLiteral("GroupBox1"));
    auto *linha = new QHBoxLayout(informacoes);
    // Each label becomes its field's buddy, and each field gets stretch 1, so the four share the
    // row's spare width equally.
    auto info = [&](const QString &texto, QLineEdit *e) {
        auto *l = new QLabel(texto, informacoes);
        l->setBuddy(e);
        linha->addWidget(l);
        linha->addWidget(e, 1);
    };
    info(QStringLiteral("Usuário"), edUsuarioApagou);
    info(QStringLiteral("Data"), edDataApagou);
    info(QStringLiteral("Horário"), edHorarioApagou);
    info(QStringLiteral("Horário Lançamento"), edHorario);

    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(filtro);
    // Stretch 1 gives the grid all the spare height; the filter and the details keep their natural
    // size.
    tudo->addWidget(DBGrid1, 1);
    tudo->addWidget(informacoes);
}

void TFanalizedeletado::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent also runs on later shows, such as a restore; the flag runs FormShow only on the
    // first, so the filter and dates typed since are not reset.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TFanalizedeletado::FormShow()
{
    RxDBLookupCombo1->clear();
    // The first item's data is an empty string, and filtro() passes that on as codUsuarioApagou.
    RxDBLookupCombo1->addItem(QStringLiteral("Nenhum"), QString());
    try {
        QSqlQuery q = ExecutarSql(
            DM->Con,
            QStringLiteral("select codusuario, usuario from usuario where codempresa = ?"),
            {CodEmpresa});
        while (q.next())
            RxDBLookupCombo1->addItem(q.value(1).toString(), q.value(0).toString());
    } catch (const DatabaseError &erro) {
        Aviso(erro.message(), QStringLiteral("Erro"));
    }
    RxDBLookupCombo1->setCurrentIndex(0);
    const QDate hoje = Environment::instance().today();
    edtInicial->setDate(hoje);
    edtFinal->setDate(hoje);
    buscatickets();
}

FiltroAnaliseApagada TFanalizedeletado::filtro() const
{
    FiltroAnaliseApagada f;
    f.codEmpresa = CodEmpresa;
    f.dataIni = edtInicial->date();
    f.dataFin = edtFinal->date();
    f.codUsuarioApagou = RxDBLookupCombo1->currentData().toString();
    return f;
}

void TFanalizedeletado::buscatickets()
{
    // A date that does not parse stops the search before any query runs.
    if (!DateEdit::checkInputs({edtInicial, edtFinal}))
        return;
    const CondicaoSql sql = SqlAnalisesApagadas(filtro());
    // The deletion fields are refreshed only when abreLista reports success; on failure they keep
    // their old text.
    if (abreLista(qrtickets, sql.texto, sql.parametros))
        mostraLinha(qrtickets->currentRow());
}

void TFanalizedeletado::mostraLinha(int linha)
{
    auto texto = [&](const char *campo) {
        // A negative row, meaning no current row, gives null values, so all four fields are
        // cleared.
        return linha < 0 ? QVariant() : qrtickets->value(linha, QString::fromLatin1(campo));
    };
    auto hora = [](const QVariant &v) {
        // A null time gives an empty field; any other value is written as HH:mm:ss.
        return v.isNull() ? QString() : v.toTime().toString(QStringLiteral("HH:mm:ss"));
    };
    edUsuarioApagou->setText(texto("USUARIOAPAGOU").toString());
    const QVariant data = texto("DATAAPAGOU");
    edDataApagou->setText(data.isNull() ? QString() : FormataData(data.toDate()));
    edHorarioApagou->setText(hora(texto("HORARIOAPAGOU")));
    edHorario->setText(hora(texto("HORARIO")));
}

QStringList TFanalizedeletado::variaveisLocais() const
{
    // The report asks valorRelatorio for each of these names.
    return {QStringLiteral("DataIniLanc"), QStringLiteral("DataFinlanc"),
            QStringLiteral("UsuarioApagou")};
}

void TFanalizedeletado::valorRelatorio(const QString &nome, QVariant &valor)
{
    // Names are compared without regard to letter case; an unknown name leaves valor untouched.
    auto e = [&](const char *n) { return nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (e("NomeRel"))
        valor = QStringLiteral("Relatório de analise Apagados");
    else if (e("DataIniLanc"))
        valor = edtInicial->text();
    else if (e("DataFinlanc"))
        valor = edtFinal->text();
    else if (e("UsuarioApagou"))
        valor = RxDBLookupCombo1->currentText();
}

void TFanalizedeletado::entraObjeto(ReportObject &objeto)
{
    // The parameter is read for every report object, so a change takes effect on the next print.
    const bool cotacao = DM->qrParametros.asString(QStringLiteral("UTILIZACOTACAOANALIZE")) ==
                         QLatin1String("S");
    // Memo21 is the column caption and Memo22 its field expression; with "S", Memo22 becomes
    // [qrtickets."PRECOFINO"], otherwise [qrtickets."PRECOMIL"].
    if (objeto.name == QLatin1String("Memo21"))
        objeto.text = cotacao ? QStringLiteral("Preço Fino") : QStringLiteral("Preço Mil");
    else if (objeto.name == QLatin1String("Memo22"))
        objeto.text = QStringLiteral("[qrtickets.\"%1\"]")
                          .arg(cotacao ? QStringLiteral("PRECOFINO") : QStringLiteral("PRECOMIL"));
}
