/*
 * The audit viewer page. The constructor makes three in-memory datasets: the trail, the deleted
 * posting and the deleted payment order. It builds the widgets, loads the user list and sets both
 * dates to today. Filtrar copies the filter widgets into a FiltroAuditoria, turns it into a bound
 * statement with SqlAuditoria and opens the trail through abrir, the shared open-or-warn step.
 * Each current row of the trail goes to mostrarLinha, which shows its CONTEUDO text. For a
 * deletion, EscolherPainelApagado picks which of the two deleted-record datasets to open in the
 * tab panel below the trail.
 */
#include "registries/uauditoria.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/enternavigation.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

TFauditoria::TFauditoria(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fauditoria"));
    setWindowTitle(QStringLiteral("Auditoria do sistema"));
    tauditoria = new MemoryDataset(this);
    tauditoria->setObjectName(QStringLiteral("tauditoria"));
    sqlconta_apagada = new MemoryDataset(this);
    sqlconta_apagada->setObjectName(QStringLiteral("sqlconta_apagada"));
    tbop = new MemoryDataset(this);
    tbop->setObjectName(QStringLiteral("tbop"));
    // The three datasets must exist before this call, because buildLayout hands them to the grids
    // with setDataset.
    buildLayout();

    // The buttons are only created inside buildLayout, so these connections have to come after it.
    connect(Button1, &QPushButton::clicked, this, &TFauditoria::Filtrar);
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    // Every move of the trail's current row refreshes the memo and the deleted-record panel.
    connect(tauditoria, &MemoryDataset::currentRowChanged, this, &TFauditoria::mostrarLinha);
    // The two buttons are registered with keepEnter. Enter in the content box runs Filtrar and
    // returns Stay.
    auto *navegacao = new EnterNavigation(this);
    navegacao->keepEnter(Button1);
    navegacao->keepEnter(BitBtn5);
    navegacao->onEnter(edconteudo, [this] {
        Filtrar();
        return EnterNavigation::Stay;
    });

    // Both dates start on the environment's today, so the first Filtrar lists one day only. For
    // example, with today's date in data1 and data2, only that day's rows come back until a date
    // is changed.
    carregarUsuarios();
    const QDate hoje = Environment::instance().today();
    data1->setDate(hoje);
    data2->setDate(hoje);
}

void TFauditoria::buildLayout()
{
    auto combo = [this](const char *nome, const QStringList &itens) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(itens);
        return c;
    };
    // Each time edit starts at 00:00:00, which SqlAuditoria treats as no limit, so the hour range
    // adds no condition until the user sets it.
    auto hora = [this](const char *nome) {
        auto *h = new QTimeEdit(this);
        h->setObjectName(QString::fromLatin1(nome));
        h->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        h->setTime(QTime(0, 0, 0));
        return h;
    };
    data1 = new DateEdit(this);
    data1->setObjectName(QStringLiteral("data1"));
    data2 = new DateEdit(this);
    data2->setObjectName(QStringLiteral("data2"));
    hora1 = hora("hora1");
    hora2 = hora("hora2");
    CBUSUARIO = combo("CBUSUARIO", {});
    // The first item, FiltroTodos, adds no table condition. Any other item is bound as shown and
    // compared with a.tabela.
    CBTABELAS = combo("CBTABELAS",
                      {FiltroTodos, QStringLiteral("GERAL"), QStringLiteral("USUARIO"),
                       QStringLiteral("USUARIO_ACESSOS"), QStringLiteral("CLIENTE"),
                       QStringLiteral("FUNCIONARIO"), QStringLiteral("DESPESA"),
                       QStringLiteral("CONTA"), QStringLiteral("OPS"),
                       QStringLiteral("PARAMETROS")});
    // As with the tables, FiltroTodos turns the condition off. Each other text is bound unchanged,
    // including its blanks.
    CBOPERACAO = combo("CBOPERACAO",
                       {FiltroTodos, QStringLiteral("ACESSO"), QStringLiteral("ALTERACAO "),
                        QStringLiteral("EXCLUSAO"), QStringLiteral("INCLUSAO"),
                        QStringLiteral("DATA_LANCAMENTO")});
    edconteudo = new QLineEdit(this);
    edconteudo->setObjectName(QStringLiteral("edconteudo"));
    Button1 = new QPushButton(QStringLiteral("Filtrar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BitBtn5 = new QPushButton(QStringLiteral("Sair"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));

    // The filter strip is one grid: labels in row 0 and their fields in row 1, across eight
    // columns. The content box, in column 5, takes the spare width.
    auto *filtros = new QGroupBox(this);
    filtros->setObjectName(QStringLiteral("Panel1"));
    auto *grade = new QGridLayout(filtros);
    // Each label is placed above its field in row 0, with the field as its buddy.
    auto rotulo = [&](int coluna, const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto, filtros);
        l->setBuddy(campo);
        grade->addWidget(l, 0, coluna);
    };
    auto par = [](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b);
        return h;
    };
    rotulo(0, QStringLiteral("Período"), data1);
    grade->addLayout(par(data1, data2), 1, 0);
    rotulo(1, QStringLiteral("Horário"), hora1);
    grade->addLayout(par(hora1, hora2), 1, 1);
    rotulo(2, QStringLiteral("Usuários"), CBUSUARIO);
    grade->addWidget(CBUSUARIO, 1, 2);
    rotulo(3, QStringLiteral("Tabelas"), CBTABELAS);
    grade->addWidget(CBTABELAS, 1, 3);
    rotulo(4, QStringLiteral("Operação"), CBOPERACAO);
    grade->addWidget(CBOPERACAO, 1, 4);
    rotulo(5, QStringLiteral("Conteúdo"), edconteudo);
    grade->addWidget(edconteudo, 1, 5);
    grade->addWidget(Button1, 1, 6);
    grade->addWidget(BitBtn5, 1, 7);
    grade->setColumnStretch(5, 1);
    // The minimum width fits "00/00/00000" in the widget's own font, so a full date never gets
    // clipped.
    for (QWidget *d : {static_cast<QWidget *>(data1), static_cast<QWidget *>(data2)})
        d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")));

    // The column names are the names of the trail's fields: the auditoria columns plus the joined
    // `usuario`.
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 110);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 110);
    DBGrid1->addColumn(QStringLiteral("HORARIO"), QStringLiteral("Horário"), 110);
    DBGrid1->addColumn(QStringLiteral("TABELA"), QStringLiteral("Tabela"), 180);
    // Wide enough for its longest value, "DATA_LANCAMENTO".
    DBGrid1->addColumn(QStringLiteral("OPERACAO"), QStringLiteral("Operação"), 140);
    DBGrid1->addColumn(QStringLiteral("TERMINAL"), QStringLiteral("Terminal"), 130);
    DBGrid1->setDataset(tauditoria);

    auto *conteudo = new QWidget(this);
    auto *colunaConteudo = new QVBoxLayout(conteudo);
    colunaConteudo->setContentsMargins(0, 0, 0, 0);
    // The memo is read-only. It only mirrors CONTEUDO of the current trail row, as filled by
    // mostrarLinha.
    DBMemo1 = new QPlainTextEdit(conteudo);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    auto *rotuloConteudo = new QLabel(QStringLiteral("Conteúdo alterado"), conteudo);
    rotuloConteudo->setObjectName(QStringLiteral("Label7"));
    colunaConteudo->addWidget(rotuloConteudo);
    colunaConteudo->addWidget(DBMemo1, 1);

    // Each field name here is a column alias returned by SqlContaApagada, such as DEBITO, CREDITO
    // and NOME.
    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    const struct {
        const char *campo;
        const char *titulo;
        int largura;
    } colunasConta[] = {{"TIPO1", " ", 20},         {"DATA", "Data", 110},
                        {"CODIGO", "Código", 60},    {"NOME", "Destino", 160},
                        {"HISTORICO", "Histórico", 200}, {"CREDITO", "Credito", 110},
                        {"DEBITO", "Debito", 110},   {"MIL", "Mil", 110},
                        {"BRUTO", "Bruto", 110},     {"TEOR", "Teor", 70},
                        {"FINO", "Fino", 110},       {"USUARIO", "Usuário", 150},
                        {"IDCONTA", "IDCONTA", 70}};
    for (const auto &c : colunasConta)
        DBGrid2->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    DBGrid2->setDataset(sqlconta_apagada);

    // Each field name here is a column of SqlOpApagada. The fourth value is passed to addColumn as
    // its alignment argument.
    DBGrid3 = new DataGrid(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    const struct {
        const char *campo;
        const char *titulo;
        int largura;
        int alinhamento;
    } colunasOp[] = {{"CODOPS", "ID", 64, 2},
                     {"EMISSAO", "Emissão", 80, 0},
                     {"CONTA", "Conta", 80, 0},
                     {"VALOR", "Valor", 88, 0},
                     {"FAVORECIDO", "Favorecido", 120, 0},
                     {"REMETENTE", "Remetente", 120, 0},
                     {"AGENCIA", "Agencia", 80, 0},
                     {"BANCO", "Banco", 80, 0},
                     {"CPFCNPJFAVORECIDO", "CPF/CNPJ", 96, 0},
                     {"COMPRAOURO", "Compra de Ouro", 120, 0},
                     {"CIDADE", "Cidade", 100, 0},
                     {"ESTADO", "UF", 40, 0},
                     {"OBSER1", "Observação", 160, 0},
                     {"CODEMPRESA", "Filial", 32, 0}};
    for (const auto &c : colunasOp)
        DBGrid3->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura,
                           c.alinhamento);
    DBGrid3->setDataset(tbop);

    // The grids themselves are the tab pages. tsContaApagada and tsOpApagada are the same widgets,
    // which mostrarLinha uses to pick the tab. The panel stays hidden until a deletion row is
    // shown.
    pgdeletados = new QTabWidget(this);
    pgdeletados->setObjectName(QStringLiteral("pgdeletados"));
    tsContaApagada = DBGrid2;
    tsOpApagada = DBGrid3;
    pgdeletados->addTab(tsContaApagada, QStringLiteral("Conta Apagada"));
    pgdeletados->addTab(tsOpApagada, QStringLiteral("OP Apagada"));
    pgdeletados->setVisible(false);

    auto *divisao = new QSplitter(Qt::Vertical, this);
    divisao->addWidget(DBGrid1);
    divisao->addWidget(conteudo);
    divisao->addWidget(pgdeletados);
    // The trail gets three parts of the height, the memo one and the deleted-record panel two.
    divisao->setStretchFactor(0, 3);
    divisao->setStretchFactor(1, 1);
    divisao->setStretchFactor(2, 2);

    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(filtros);
    coluna->addWidget(divisao, 1);
}

// Starts with FiltroTodos. Then it adds one item per user, with only the name (column 1), because
// the filter compares b.usuario by name.
void TFauditoria::carregarUsuarios()
{
    CBUSUARIO->clear();
    CBUSUARIO->addItem(FiltroTodos);
    try {
        QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select codusuario,usuario from usuario"));
        while (q.next())
            CBUSUARIO->addItem(q.value(1).toString());
    } catch (const DatabaseError &erro) {
        // If the read fails, a warning is shown and the list keeps FiltroTodos plus any names read
        // before the error.
        Aviso(erro.message(), QStringLiteral("Erro"));
    }
    CBUSUARIO->setCurrentIndex(0);
}

// This is a plain snapshot of the widgets with no checks. Filtrar validates the dates before it
// calls this.
FiltroAuditoria TFauditoria::filtro() const
{
    FiltroAuditoria f;
    f.data1 = data1->date();
    f.data2 = data2->date();
    f.hora1 = hora1->time();
    f.hora2 = hora2->time();
    f.usuario = CBUSUARIO->currentText();
    f.tabela = CBTABELAS->currentText();
    f.operacao = CBOPERACAO->currentText();
    f.conteudo = edconteudo->text();
    return f;
}

// The dataset is closed first. A failed open therefore leaves it closed and its grid empty, rather
// than still showing the rows of the last query. On failure it shows lastError and returns false.
bool TFauditoria::abrir(MemoryDataset *dataset, const QString &sql,
                        const ParametrosSql &parametros)
{
    dataset->close();
    if (dataset->open(DM->Con, sql, parametros))
        return true;
    Aviso(dataset->lastError(), QStringLiteral("Erro"));
    return false;
}

void TFauditoria::Filtrar()
{
    // Invalid date text stops here, before any query runs.
    if (!DateEdit::checkInputs({data1, data2}))
        return;
    const CondicaoSql sql = SqlAuditoria(filtro());
    // The memo and the panel are cleared before the query, so an old deletion is never shown
    // beside new rows.
    DBMemo1->clear();
    pgdeletados->setVisible(false);
    // The row current after opening is shown explicitly. If the result is empty, currentRow is
    // negative and mostrarLinha clears the panel.
    if (abrir(tauditoria, sql.texto, sql.parametros))
        mostrarLinha(tauditoria->currentRow());
}

void TFauditoria::mostrarLinha(int linha)
{
    // A negative row means no row is selected: an empty or closed trail.
    if (linha < 0) {
        DBMemo1->clear();
        pgdeletados->setVisible(false);
        return;
    }
    // TextoCampo supplies the memo's text for the CONTEUDO field.
    DBMemo1->setPlainText(TextoCampo(tauditoria->value(linha, QStringLiteral("CONTEUDO"))));
    const QString empresa = tauditoria->value(linha, QStringLiteral("CODEMPRESA")).toString();
    const QString idConta = tauditoria->value(linha, QStringLiteral("IDCONTA")).toString();
    const QString codOps = tauditoria->value(linha, QStringLiteral("CODOPS")).toString();
    // Only an EXCLUSAO row opens a panel. For example, OPERACAO "EXCLUSAO" with CODOPS "15" and
    // IDCONTA "7" opens the order, because a payment order is checked first.
    switch (EscolherPainelApagado(tauditoria->value(linha, QStringLiteral("OPERACAO")).toString(),
                                  idConta, codOps)) {
    case PainelApagado::Nenhum:
        pgdeletados->setVisible(false);
        break;
    case PainelApagado::Conta:
        // The parameter names are lower case here and upper case in the order case, to match each
        // statement's own placeholders.
        if (abrir(sqlconta_apagada, SqlContaApagada(),
                  {{QStringLiteral(":idconta"), idConta},
                   {QStringLiteral(":codempresa"), empresa}})) {
            // The value fields are formatted before the panel is made visible.
            FormataCamposValor(sqlconta_apagada);
            pgdeletados->setCurrentWidget(tsContaApagada);
            pgdeletados->setVisible(true);
        }
        break;
    case PainelApagado::Op:
        if (abrir(tbop, SqlOpApagada(),
                  {{QStringLiteral(":CODOPS"), codOps}, {QStringLiteral(":CODEMPRESA"), empresa}})) {
            FormataCamposValor(tbop);
            pgdeletados->setCurrentWidget(tsOpApagada);
            pgdeletados->setVisible(true);
        }
        break;
    }
}
