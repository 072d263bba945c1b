/*
 * Builds and runs the company-parameters dialog. buildLayout makes each field and binds it to a
 * column through Campos, so the widgets, the RecordBuffer Registro and the MemoryDataset Dados
 * share one row. Carregar reads the company's PARAMETROS row into Dados and puts Registro in edit,
 * or in append when there is no row. Gravar runs the checks from uparametrosregras, then writes
 * the new row's non-null columns or the changed columns in one transaction, audits them and
 * refreshes DM->qrParametros. The constructor must build the layout before it wires the buttons
 * and loads the row, because both need the widgets and the account-button table that buildLayout
 * fills.
 */
#include "registries/uparametros.h"

#include "data/alteracaoregistro.h"
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/fieldbinder.h"
#include "platform/widgets/screenfit.h"
#include "registries/uparametrosregras.h"
#include "registries/upesqpcontas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace
{
const QString Tabela = QStringLiteral("PARAMETROS");
} // namespace

TFparametros::TFparametros(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fparametros"));
    setWindowTitle(QStringLiteral("Parametros do Sistema"));
    // No border icons: the form is left through "Sair" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The binder sits on the buffer, which sits on the dataset, so they are made in that order.
    // buildLayout needs Campos to exist already.
    Dados = new MemoryDataset(this);
    Registro = new RecordBuffer(Dados, this);
    Campos = new FieldBinder(Registro, this);
    buildLayout();

    // Made after buildLayout because findChildren only finds buttons that already exist; each of
    // them is handed to keepEnter.
    m_navegacao = new EnterNavigation(this);
    for (QPushButton *botao : findChildren<QPushButton *>())
        m_navegacao->keepEnter(botao);
    connect(Button1, &QPushButton::clicked, this, &TFparametros::Gravar);
    connect(Button3, &QPushButton::clicked, this, &TFparametros::Sair);
    connect(BitBtn1, &QPushButton::clicked, this, &TFparametros::LimparContasApagadas);
    // One connection per "...." button. The lambda keeps the button's column key, so EscolherConta
    // knows which account field to fill. m_botoesConta is filled inside buildLayout, so this loop
    // must come after it.
    for (auto i = m_botoesConta.cbegin(); i != m_botoesConta.cend(); ++i)
        connect(i.value(), &QPushButton::clicked, this,
                [this, coluna = i.key()] { EscolherConta(coluna); });
    // Loading comes after every field is bound, so Campos->load can show the row in all of them.
    // The fit to contents comes last, once the widgets hold their text.
    Carregar();
    ScreenFit::fixToContents(this);
}

// Makes a line edit bound to `coluna` and named "DB" plus the column, e.g. "DBCONTA_COFRE".
// campo() finds it again through the binder by column.
QLineEdit *TFparametros::edit(const QString &coluna)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("DB") + coluna);
    Campos->bind(e, coluna);
    return e;
}

// The check box writes `marcado` or `desmarcado` to the column: "S"/"N" for the switches, and
// "2"/"1" for the date and quote options.
QCheckBox *TFparametros::check(const QString &rotulo, const QString &coluna, const QString &marcado,
                               const QString &desmarcado)
{
    auto *c = new QCheckBox(rotulo, this);
    c->setObjectName(QStringLiteral("DB") + coluna);
    Campos->bind(c, coluna, marcado, desmarcado);
    return c;
}

// Builds one account row: a digits-only edit of up to 12 characters and a "...." button named "BT"
// plus the column. The edit is made with the dialog as parent and then moved into the row widget,
// so the row's layout holds it. The button is stored under the exact column name, which is why
// botaoConta upper-cases its argument.
QWidget *TFparametros::linhaConta(const QString &coluna)
{
    auto *linha = new QWidget(this);
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *conta = edit(coluna);
    conta->setParent(linha);
    conta->setMaxLength(12);
    // Readers put these codes into their SQL as numbers.
    conta->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), conta));
    conta->setMaximumWidth(110);
    auto *botao = new QPushButton(QStringLiteral("...."), linha);
    botao->setObjectName(QStringLiteral("BT") + coluna);
    botao->setMaximumWidth(40);
    m_botoesConta.insert(coluna, botao);
    layout->addWidget(conta);
    layout->addWidget(botao);
    layout->addStretch(1);
    return linha;
}

void TFparametros::buildLayout()
{
    const auto rotulo = [this](const QString &texto) { return new QLabel(texto, this); };

    // Accounts and code lists
    auto *contas = new QGridLayout;
    const QList<QPair<QString, QString>> linhasConta = {
        {QStringLiteral("Conta Saida de ouro:"), QStringLiteral("CODCONTACAIXA")},
        {QStringLiteral("Conta de Fechamento"), QStringLiteral("CONTA_FECHAMEMENTO")},
        {QStringLiteral("Conta de Transito"), QStringLiteral("CONTA_TRANSITO")},
        {QStringLiteral("Conta Dif. Analize"), QStringLiteral("CONTA_ANALIZE")},
        {QStringLiteral("Conta Cofre"), QStringLiteral("CONTA_COFRE")},
        {QStringLiteral("Conta Ticket"), QStringLiteral("CONTA_TICKET")}};
    // Both loops share the row counter. The six account rows take rows 0 to 5, the two code lists
    // take rows 6 and 7, and the stretch goes to row 8.
    int linha = 0;
    for (const auto &[texto, coluna] : linhasConta) {
        contas->addWidget(rotulo(texto), linha, 0);
        contas->addWidget(linhaConta(coluna), linha++, 1);
    }
    for (const auto &[texto, coluna] :
         {QPair<QString, QString>{QStringLiteral("Conta Cliente Ignorada:"),
                                  QStringLiteral("CONTA_CLIENTE_EXCLUIDA")},
          QPair<QString, QString>{QStringLiteral("Conta Remessa de Ouro:"),
                                  QStringLiteral("CONTA_REMESSSA_OURO")}}) {
        // Lists are free text of up to 100 characters; their format is checked only on save, by
        // ConferirCampoParametro.
        QLineEdit *lista = edit(coluna);
        lista->setMaxLength(100);
        lista->setMinimumWidth(220);
        contas->addWidget(rotulo(texto), linha, 0);
        contas->addWidget(lista, linha++, 1);
    }
    contas->setRowStretch(linha, 1);

    // Payment-order dates, prices and purity indices
    auto *datas = new QGroupBox(QStringLiteral("Data Padrão Filtro OPS:"), this);
    m_dataInicial = new DateEdit(datas);
    m_dataInicial->setObjectName(QStringLiteral("DBDATAINICIALOPS"));
    m_dataFinal = new DateEdit(datas);
    m_dataFinal->setObjectName(QStringLiteral("DBDATAFINALOPS"));
    Campos->bind(m_dataInicial, QStringLiteral("DATAINICIALOPS"));
    Campos->bind(m_dataFinal, QStringLiteral("DATAFINALOPS"));
    auto *gradeDatas = new QGridLayout(datas);
    gradeDatas->addWidget(new QLabel(QStringLiteral("Data Inicial"), datas), 0, 0);
    gradeDatas->addWidget(new QLabel(QStringLiteral("Data Final"), datas), 0, 1);
    gradeDatas->addWidget(m_dataInicial, 1, 0);
    gradeDatas->addWidget(m_dataFinal, 1, 1);
    QCheckBox *dataSistema =
        check(QStringLiteral("Data do sistema ?"), QStringLiteral("DATADOSISTEMA_OPS"),
              QStringLiteral("2"), QStringLiteral("1"));
    // Moved into the group box so it sits with the two dates in their grid, spanning both columns.
    dataSistema->setParent(datas);
    gradeDatas->addWidget(dataSistema, 2, 0, 1, 2);

    const auto valor = [this](const QString &coluna) {
        auto *e = new AmountEdit(this);
        e->setObjectName(QStringLiteral("DB") + coluna);
        e->setFixedWidth(110);
        Campos->bind(e, coluna);
        return e;
    };
    auto *precos = new QGridLayout;
    precos->addWidget(rotulo(QStringLiteral("Mil minimo para cliente ouro:")), 0, 0);
    precos->addWidget(valor(QStringLiteral("MILMINIMOCLIENTEOURO")), 0, 1);
    precos->addWidget(rotulo(QStringLiteral("Mil Padrão Cliente Ouro:")), 1, 0);
    precos->addWidget(valor(QStringLiteral("PRECOMILCLIENTEOURO")), 1, 1);
    precos->addWidget(check(QStringLiteral("Atualiza cotação ?"),
                            QStringLiteral("ATUALIZAPRECOMILCLIENTEOURO"), QStringLiteral("2"),
                            QStringLiteral("1")),
                      1, 2);
    precos->addWidget(rotulo(QStringLiteral("Preco mil padrão analise:")), 2, 0);
    precos->addWidget(valor(QStringLiteral("PRECOMILPADRAO")), 2, 1);
    precos->addWidget(check(QStringLiteral("Atualiza cotação ?"),
                            QStringLiteral("ATUALIZAPRECOMILPADRAO"), QStringLiteral("2"),
                            QStringLiteral("1")),
                      2, 2);

    auto *indices = new QGroupBox(QStringLiteral("Indices para calculo de teor"), this);
    auto *gradeIndices = new QGridLayout(indices);
    // The second value of each pair is only shown, as placeholder and tooltip. It is never written
    // to the row, so an empty field stays empty when saved.
    const QList<QPair<QString, QString>> linhasIndice = {
        {QStringLiteral("Parametro 1"), QStringLiteral("2307,454")},
        {QStringLiteral("Parametro 2"), QStringLiteral("2088,143")}};
    for (int i = 0; i < linhasIndice.size(); ++i) {
        // The column name comes from the position: i = 0 gives PARAMETRO1 and i = 1 gives
        // PARAMETRO2, matching the entries checked in CamposConferidosParametros.
        QLineEdit *indice = edit(QStringLiteral("PARAMETRO%1").arg(i + 1));
        indice->setParent(indices);
        indice->setMaxLength(12);
        indice->setMaximumWidth(120);
        indice->setToolTip(QStringLiteral("Padrão = ") + linhasIndice.at(i).second);
        indice->setPlaceholderText(linhasIndice.at(i).second);
        gradeIndices->addWidget(new QLabel(linhasIndice.at(i).first, indices), i, 0);
        gradeIndices->addWidget(indice, i, 1);
    }

    auto *meio = new QVBoxLayout;
    meio->addWidget(datas);
    meio->addLayout(precos);
    meio->addWidget(indices);
    meio->addStretch(1);

    // Switches read by other forms
    auto *chaves = new QVBoxLayout;
    const QList<QPair<QString, QString>> linhasChave = {
        {QStringLiteral("Mostra ouro em caixa dinheiro ?"), QStringLiteral("MOSTRAOURO_CAIXA_DH")},
        {QStringLiteral("Análize edita teor ouro avulso?"), QStringLiteral("EDITATEORANALIZE")},
        {QStringLiteral("Análize utiliza cotacação de fechamento ?"),
         QStringLiteral("UTILIZACOTACAOANALIZE")},
        {QStringLiteral("OP Usa conta débito?"), QStringLiteral("OPS_USACONTADEBITO")},
        {QStringLiteral("Mostra ouro avulso fechamento ?"),
         QStringLiteral("MOSTRAAVULSOFECHAMENTO")},
        {QStringLiteral("Imprime ticket OP?"), QStringLiteral("IMPTICKETOPS")},
        {QStringLiteral("Imprime ticket Conta?"), QStringLiteral("IMPTICKETCONTA")},
        {QStringLiteral("Análize edita grama ouro fundido?"),
         QStringLiteral("EDITAGRAMAFUNDIDOANALIZE")},
        {QStringLiteral("Usa Sub-Total Pessquisa? (Somento Clientes)"),
         QStringLiteral("USASUBTOTALPESQUISA")},
        {QStringLiteral("Lança ouro sem teor? (Contas)"), QStringLiteral("CONTALANCOUROSEMTEOR")}};
    for (const auto &[texto, coluna] : linhasChave)
        chaves->addWidget(check(texto, coluna, QStringLiteral("S"), QStringLiteral("N")));
    chaves->addStretch(1);

    Button1 = new QPushButton(QStringLiteral("Gravar Alterações"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BitBtn1 = new QPushButton(QStringLiteral("Limpar Contas Apagadas"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Button3 = new QPushButton(QStringLiteral("Sair"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(Button1);
    botoes->addWidget(BitBtn1);
    botoes->addStretch(1);
    botoes->addWidget(Button3);

    auto *colunas = new QHBoxLayout;
    colunas->addLayout(contas);
    colunas->addSpacing(16);
    colunas->addLayout(meio);
    colunas->addSpacing(16);
    colunas->addLayout(chaves);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(colunas, 1);
    layout->addLayout(botoes);
}

QWidget *TFparametros::campo(const QString &coluna) const
{
    return Campos->widget(coluna);
}

// The lookup upper-cases the name, so "conta_cofre" finds the button stored under "CONTA_COFRE".
// An unknown column gives nullptr.
QPushButton *TFparametros::botaoConta(const QString &coluna) const
{
    return m_botoesConta.value(coluna.toUpper());
}

// Drops any pending edit before it closes the dataset, then reads the row with the company code
// bound as a parameter and fetches it all into memory. With no row it appends a new one and sets
// only CODEMPRESA, so Gravar later inserts. Otherwise row 0 goes into edit, so Gravar updates.
// Campos->load then copies the buffer into the widgets.
void TFparametros::Carregar()
{
    Registro->cancel();
    Dados->close();
    Dados->open(ExecutarSql(
        DM->Con, QStringLiteral("select * from PARAMETROS where CODEMPRESA = ?"), {CodEmpresa}));
    Dados->fetchAll();
    if (Dados->isEmpty()) {
        Registro->append();
        Registro->setValue(QStringLiteral("CODEMPRESA"), CodEmpresa);
    } else {
        Dados->setCurrentRow(0);
        Registro->edit();
    }
    Campos->load();
}

// Checks the listed fields in list order against the buffer's current values. It warns about the
// first bad one, focuses its widget and stops there; the date check runs only when all of them
// pass.
bool TFparametros::conferir()
{
    for (const CampoParametro &c : CamposConferidosParametros()) {
        const QString mensagem = ConferirCampoParametro(c, Registro->value(c.coluna).toString());
        if (mensagem.isEmpty())
            continue;
        Aviso(mensagem, QStringLiteral("Atenção"));
        if (QWidget *w = campo(c.coluna))
            w->setFocus();
        return false;
    }
    return DateEdit::checkInputs({m_dataInicial, m_dataFinal});
}

void TFparametros::Gravar()
{
    if (!Registro->editing() || !conferir())
        return;
    const bool inserindo = Registro->inserting();
    const QStringList campos = Registro->fieldNames();
    QStringList colunas;
    // A new row sends only its non-null columns, so columns left null stay out of the insert. An
    // existing row sends only the columns that differ from the loaded values.
    if (inserindo) {
        for (const QString &c : campos)
            if (!Registro->value(c).isNull())
                colunas << c;
    } else {
        colunas = ColunasAlteradas(campos, Registro->values(), Registro->oldValues());
    }
    if (colunas.isEmpty())
        return; // nothing changed: nothing to write or audit

    // Each audit entry takes the new and the old value of a column; on insert the old value is a
    // null QVariant.
    AlteracaoRegistro alteracao;
    QVariantList valores;
    for (const QString &c : std::as_const(colunas)) {
        valores << Registro->value(c);
        alteracao.campo(c, Registro->value(c), inserindo ? QVariant() : Registro->oldValue(c));
    }
    const QString operacao = inserindo ? QStringLiteral("INCLUSAO") : QStringLiteral("ALTERACAO");
    try {
        SaveTransaction gravacao;
        // One "?" per column. For columns CODEMPRESA and CONTA_COFRE the insert becomes "insert
        // into PARAMETROS (CODEMPRESA,CONTA_COFRE) values (?,?)". For an update of A and B,
        // joining with " = ?, " gives "set A = ?, B = ? where CODEMPRESA = ?".
        if (inserindo) {
            QStringList marcas;
            for (int i = 0; i < colunas.size(); ++i)
                marcas << QStringLiteral("?");
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into PARAMETROS (%1) values (%2)")
                            .arg(colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                        valores);
        } else {
            // Column names come from the table itself (select *), never from typing.
            const QSqlQuery q =
                ExecutarSql(DM->Con,
                            QStringLiteral("update PARAMETROS set %1 = ? where CODEMPRESA = ?")
                                .arg(colunas.join(QStringLiteral(" = ?, "))),
                            valores << Registro->oldValue(QStringLiteral("CODEMPRESA")));
            // The key bound last is the CODEMPRESA as loaded. When no row matches, the throw skips
            // the commit and the warning below is shown.
            if (q.numRowsAffected() == 0)
                throw DatabaseError(QStringLiteral("Os parâmetros da empresa não estão mais no "
                                                   "banco de dados. Saia e abra o formulário "
                                                   "de novo."));
        }
        gravacao.commit();
    } catch (const DatabaseError &e) {
        // Rolled back: the typed values stay for another try.
        Aviso(e.message(), QStringLiteral("Erro salvando dados"));
        return;
    }
    // Posting makes the saved values the buffer's old values, so the next Gravar compares against
    // what is now stored. A row that was just inserted is updated from then on.
    Registro->post();
    Registro->edit(); // the form stays editing, from the saved values
    // The audit and the refresh happen only after a commit; a failed save returns before them.
    GravarAuditoriaAlteracao(alteracao, Tabela, operacao);
    DM->qrParametros.refresh();
}

// Calls the base reject directly, because this class's own reject does nothing. Cancelling first
// discards unsaved edits.
void TFparametros::Sair()
{
    Registro->cancel();
    QDialog::reject();
}

void TFparametros::LimparContasApagadas()
{
    // Nothing brings the archive back, so it asks first.
    if (!Confirma(QStringLiteral("Apagar definitivamente todos os lançamentos excluídos "
                                 "guardados (de todas as empresas) ?\nEles não poderão ser "
                                 "consultados nem recuperados."),
                  QStringLiteral("Atenção")))
        return;
    try {
        SaveTransaction gravacao;
        // No where clause: every row of CONTA_APAGADOS is deleted, for all companies, as the
        // question warns.
        ExecutarSql(DM->Con, QStringLiteral("delete from CONTA_APAGADOS"));
        gravacao.commit();
    } catch (const DatabaseError &e) {
        Aviso(e.message(), QStringLiteral("Erro salvando dados"));
    }
}

// The picked code is written to the buffer only when the picker reports a choice; a cancelled pick
// leaves the column as it was.
void TFparametros::EscolherConta(const QString &coluna)
{
    if (PesquisarPlanoContas())
        Registro->setValue(coluna, PesqCodigo);
}
