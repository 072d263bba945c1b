/*
 * Implements the person registry form, one instance per person type. The constructor describes the
 * PESSOAS table, its list columns and a computed active label to the registry base class, then
 * builds the edit pages. The base class drives each record through the hooks here: depoisInserir
 * fills defaults, validar and antesGravar check and normalize before saving, codigoNovo supplies
 * the code, and depoisExcluir refreshes the list. Signals from the record buffer keep the supplier
 * combo and the personal-data tab in step with the current record.
 */
#include "registries/upessoa.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/fieldbinder.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace
{
const QString kAtencao = QStringLiteral("Atenção");

// Every column of PESSOAS the registry reads and writes.
const QStringList &colunasPessoa()
{
    // Joined into the select list and also given as Tabela.colunas, so a field the form binds must
    // appear here to be read.
    static const QStringList colunas = {"BAIRRO",
                                        "BAIRRO2",
                                        "BLOQUEIADEBITOS",
                                        "BLOQUEIALIMITE",
                                        "CELULAR",
                                        "CEP",
                                        "CEP2",
                                        "CIDADE",
                                        "CIDADE2",
                                        "CIVIL",
                                        "CODEMPRESA",
                                        "CODPESSOA",
                                        "CODUSUARIO",
                                        "CONJUGUE",
                                        "CONTATO",
                                        "CPF_CNPJ",
                                        "CREDITO1",
                                        "CREDITO2",
                                        "DATAADM",
                                        "DESC_AUTOMATICO",
                                        "DT_CAD",
                                        "DTNASC",
                                        "EMAIL",
                                        "ENDERECO",
                                        "ENDERECO2",
                                        "ENDTRAB",
                                        "ESTADO",
                                        "ESTADO2",
                                        "FAX",
                                        "FISJUR",
                                        "FONE",
                                        "FONE2",
                                        "FONEC",
                                        "FONEM",
                                        "FONEP",
                                        "FONETRAB",
                                        "LIMITE",
                                        "LOCALNASCIMENTO",
                                        "MAE",
                                        "MSN",
                                        "NOME",
                                        "OBS",
                                        "OPERADOR",
                                        "ORGAOEXP",
                                        "PAI",
                                        "PROF",
                                        "RAZAO",
                                        "RENDAMENSAL",
                                        "RESP_COBRANCA",
                                        "RG_IE",
                                        "SEXO",
                                        "SITE",
                                        "SOMENTEAVISTA",
                                        "STATUS",
                                        "TEMPORESIDENCIA",
                                        "TIPO",
                                        "TIPO2",
                                        "TIPOIMOVEL",
                                        "TRABALHO",
                                        "UFORGAOEXP",
                                        "FORNECEDOR_CODPESSOA"};
    return colunas;
}

} // namespace

TFPessoa::TFPessoa(const QString &tipoCad, QAction *acao, QWidget *parent)
    : TFCadastroPadrao(parent), PAction(acao)
{
    setObjectName(QStringLiteral("FPessoa"));
    // Any other type code, such as 'D', gets the generic title.
    setWindowTitle(tipoCad == QLatin1String("C")   ? QStringLiteral("Cadastro de Clientes")
                   : tipoCad == QLatin1String("F") ? QStringLiteral("Cadastro de Funcionários")
                   : tipoCad == QLatin1String("O") ? QStringLiteral("Cadastro de Fornecedores")
                                                   : QStringLiteral("Cadastro de Pessoas"));
    Tabela.tabela = QStringLiteral("PESSOAS");
    Tabela.campoCodigo = QStringLiteral("CODPESSOA");
    // The user's name comes from a subquery on USUARIO, so the form shows it though it is neither
    // a PESSOAS column nor in the column list.
    Tabela.select = QStringLiteral("SELECT %1, (SELECT USUARIO FROM USUARIO WHERE CODUSUARIO = "
                                   "pessoas.codusuario) AS USUARIO FROM PESSOAS")
                        .arg(colunasPessoa().join(QStringLiteral(", ")));
    // The list is limited to the logged company and to the form's type, both bound as parameters.
    Tabela.where = QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA AND TIPO = :TIPO");
    Tabela.parametros = {{QStringLiteral(":CODEMPRESA"), CodEmpresa},
                         {QStringLiteral(":TIPO"), tipoCad}};
    Tabela.colunas = colunasPessoa();
    Tabela.tabelaAuditoria = QStringLiteral("PESSOA");
    // Editing starts in NOME; inserting starts in CODPESSOA, so a code can be typed or left blank
    // for codigoNovo. The list opens ordered by NOME.
    Tabela.campoFocoEdicao = QStringLiteral("NOME");
    Tabela.campoFocoInclusao = QStringLiteral("CODPESSOA");
    Tabela.campoOrdemInicial = QStringLiteral("NOME");
    Tabela.colunasLista = {QStringLiteral("CODEMPRESA"), QStringLiteral("CODPESSOA"),
                           QStringLiteral("NOME"), QStringLiteral("RAZAO"),
                           QStringLiteral("STATUS")};
    // STATUSDESCRICAO is an extra dataset field, 30 characters wide, computed for each row below
    // instead of being read from the database.
    CriarCampos({QStringLiteral("STATUSDESCRICAO")}, {30});
    Dataset->setCalcFunction(
        QStringLiteral("STATUSDESCRICAO"), [](const MemoryDataset::FieldReader &registro) {
            // STATUS '2' shows as Sim; any other value, empty included, shows as Não.
            return registro(QStringLiteral("STATUS")).toString() == QLatin1String("2")
                       ? QStringLiteral("Sim")
                       : QStringLiteral("Não");
        });
    DBGrid1->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 70, 1);
    // The grid headers follow the form's labels: NOME appears as Fantasia and RAZAO as Nome.
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Fantasia"), 280);
    DBGrid1->addColumn(QStringLiteral("RAZAO"), QStringLiteral("Nome"), 280);
    DBGrid1->addColumn(QStringLiteral("STATUSDESCRICAO"), QStringLiteral("Ativo"), 80);
    buildFields();
    // TipoCad is read later by aoMostrar, pgclientesChanging and depoisInserir; the SQL parameter
    // above took the argument directly.
    TipoCad = tipoCad;
    // The menu action that opened the form is hidden while it is open, and closeEvent shows it
    // again.
    if (PAction)
        PAction->setVisible(false);
}

TFPessoa::~TFPessoa() = default;

QLineEdit *TFPessoa::novoEdit(const QString &campo, QWidget *pai)
{
    // Dates typed are date fields: an impossible one is refused on leaving, as everywhere.
    QLineEdit *e = nullptr;
    // Only DATAADM and DTNASC get a DateEdit; every other field gets a plain edit, both bound
    // through Campos.
    if (campo == QLatin1String("DATAADM") || campo == QLatin1String("DTNASC")) {
        auto *data = new DateEdit(pai);
        Campos->bind(data, campo);
        e = data;
    } else {
        e = new QLineEdit(pai);
        Campos->bind(e, campo);
    }
    // Each edit gets the object name 'ed' plus its field and is kept in m_edits under the field
    // name. Callers such as the DBEdit1 line may rename it afterwards.
    e->setObjectName(QStringLiteral("ed") + campo);
    m_edits.insert(campo, e);
    return e;
}

void TFPessoa::buildFields()
{
    auto *raiz = new QVBoxLayout(areaCampos());
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *topo = new QHBoxLayout;
    // Code and Fantasia sit above the tabs, so they stay visible on every page.
    DBEdit1 = novoEdit(QStringLiteral("CODPESSOA"), areaCampos());
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaximumWidth(110);
    DBEdit2 = novoEdit(QStringLiteral("NOME"), areaCampos());
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBCheckBox1 = new QCheckBox(QStringLiteral("Ativo"), areaCampos());
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // Checked writes STATUS '2' and unchecked writes '1', the same codes the list's Ativo column
    // reads.
    Campos->bind(DBCheckBox1, QStringLiteral("STATUS"), QStringLiteral("2"), QStringLiteral("1"));
    ligarCampoCodigo(DBEdit1);
    topo->addWidget(rotulado(QStringLiteral("Código"), DBEdit1));
    topo->addWidget(rotulado(QStringLiteral("Fantasia"), DBEdit2), 1);
    topo->addWidget(DBCheckBox1, 0, Qt::AlignBottom);
    raiz->addLayout(topo);

    pgclientes = new QTabWidget(areaCampos());
    pgclientes->setObjectName(QStringLiteral("pgclientes"));
    raiz->addWidget(pgclientes, 1);

    // Builds a titled group of radio buttons bound to one field. Button i has id i and stands for
    // codigos[i]. For FISJUR, Fisica is id 0 with code '2', and Juridica is id 1 with code '1'.
    const auto radios = [this](const QString &titulo, const QString &nome, const QString &campo,
                               const QStringList &textos, const QStringList &codigos,
                               QWidget *pai) {
        auto *caixa = new QGroupBox(titulo, pai);
        caixa->setObjectName(nome);
        auto *l = new QHBoxLayout(caixa);
        auto *grupo = new QButtonGroup(caixa);
        grupo->setObjectName(nome + QStringLiteral("Grupo"));
        for (int i = 0; i < textos.size(); ++i) {
            auto *r = new QRadioButton(textos[i], caixa);
            r->setObjectName(nome + QString::number(i));
            grupo->addButton(r, i);
            l->addWidget(r);
        }
        Campos->bind(grupo, campo, codigos);
        return std::make_pair(caixa, grupo);
    };
    // Lays widgets across a grid row, each spanning spans[i] columns (1 when missing), with a
    // label unless its label text is empty. Row 0 with spans {4,1,1} puts RAZAO over columns 0 to
    // 3, CPF_CNPJ at 4 and RG_IE at 5: the same six columns as row 1.
    const auto linha = [](QGridLayout *g, int row, const QList<QPair<QString, QWidget *>> &cs,
                          const QList<int> &spans = {}) {
        int col = 0;
        for (int i = 0; i < cs.size(); ++i) {
            const int span = spans.value(i, 1);
            g->addWidget(cs[i].first.isEmpty() ? cs[i].second : rotulado(cs[i].first, cs[i].second),
                         row, col, 1, span);
            col += span;
        }
    };

    // Principal
    pgcad = new QWidget;
    pgcad->setObjectName(QStringLiteral("pgcad"));
    auto *g = new QGridLayout(pgcad);
    auto e = [this](const char *c, QWidget *p) { return novoEdit(QString::fromLatin1(c), p); };
    // Six rows, in the order Enter walks the fields: the page keeps to a small screen.
    linha(g, 0,
          {{QStringLiteral("Nome"), e("RAZAO", pgcad)},
           {QStringLiteral("CPF / CNPJ"), e("CPF_CNPJ", pgcad)},
           {QStringLiteral("RG / IE"), e("RG_IE", pgcad)}},
          {4, 1, 1});
    linha(g, 1,
          {{QStringLiteral("Orgão Expe.:"), e("ORGAOEXP", pgcad)},
           {QStringLiteral("UF"), e("UFORGAOEXP", pgcad)},
           {QStringLiteral("Fone 1"), e("FONE", pgcad)},
           {QStringLiteral("Fone 2"), e("FONE2", pgcad)},
           {QStringLiteral("Fax"), e("FAX", pgcad)},
           {QStringLiteral("Celular"), e("CELULAR", pgcad)}});
    linha(g, 2,
          {{QStringLiteral("Contato"), e("CONTATO", pgcad)},
           {QStringLiteral("Endereço"), e("ENDERECO", pgcad)}},
          {2, 4});
    linha(g, 3,
          {{QStringLiteral("Bairro"), e("BAIRRO", pgcad)},
           {QStringLiteral("Cidade"), e("CIDADE", pgcad)},
           {QStringLiteral("UF"), e("ESTADO", pgcad)},
           {QStringLiteral("Cep"), e("CEP", pgcad)}},
          {2, 2, 1, 1});
    linha(g, 4,
          {{QStringLiteral("E-mail"), e("EMAIL", pgcad)},
           {QStringLiteral("Home Page"), e("SITE", pgcad)},
           {QStringLiteral("MSN"), e("MSN", pgcad)}},
          {2, 2, 2});
    auto [fisjur, grupoFisJur] =
        radios(QStringLiteral("Fisica / Juridica"), QStringLiteral("rgfisjur"),
               QStringLiteral("FISJUR"), {QStringLiteral("Fisica"), QStringLiteral("Juridica")},
               {QStringLiteral("2"), QStringLiteral("1")}, pgcad);
    rgfisjur = grupoFisJur;
    // Registration date and user are set by depoisInserir and antesGravar, so they are read-only
    // and skipped by focus.
    QLineEdit *dtCad = e("DT_CAD", pgcad);
    QLineEdit *usuario = e("USUARIO", pgcad);
    for (QLineEdit *ro : {dtCad, usuario}) {
        ro->setReadOnly(true);
        ro->setFocusPolicy(Qt::NoFocus);
    }
    lkFornecedor = new QComboBox(pgcad);
    lkFornecedor->setObjectName(QStringLiteral("lkFornecedor"));
    lblFornecedor = new QLabel(QStringLiteral("Conta Fornecedor"), pgcad);
    lblFornecedor->setObjectName(QStringLiteral("lblFornecedor"));
    auto *fornecedor = new QWidget(pgcad);
    auto *colunaFornecedor = new QVBoxLayout(fornecedor);
    colunaFornecedor->setContentsMargins(0, 0, 0, 0);
    colunaFornecedor->setSpacing(1);
    colunaFornecedor->addWidget(lblFornecedor);
    colunaFornecedor->addWidget(lkFornecedor);
    linha(g, 5,
          {{QString(), fisjur},
           {QStringLiteral("Data cadastro:"), dtCad},
           {QStringLiteral("Usuário cadastro:"), usuario},
           {QString(), fornecedor}},
          {2, 1, 1, 2});
    // Row 6 is empty and takes the spare height, keeping the six rows at the top.
    g->setRowStretch(6, 1);
    pgclientes->addTab(pgcad, QStringLiteral("Principal"));
    connect(rgfisjur, &QButtonGroup::idClicked, this, &TFPessoa::FisJurClick);
    // activated fires only for a user's choice, so the index set programmatically below does not
    // write back into the record.
    connect(lkFornecedor, &QComboBox::activated, this, [this](int i) {
        Registro->setValue(QStringLiteral("FORNECEDOR_CODPESSOA"), lkFornecedor->itemData(i));
    });
    // On each record change the combo follows FORNECEDOR_CODPESSOA. A null code sets -1 (blank),
    // and a code not among the loaded suppliers gets -1 from findData, so it is blank too. The
    // personal-data tab is then shown or hidden for the record's FISJUR.
    connect(Registro, &RecordBuffer::recordChanged, this, [this] {
        const QVariant cod = Registro->value(QStringLiteral("FORNECEDOR_CODPESSOA"));
        lkFornecedor->setCurrentIndex(cod.isNull() ? -1 : lkFornecedor->findData(cod.toString()));
        mostrarDadosImportantes();
    });

    // Dados Importantes
    Pgdados_f = new QWidget;
    Pgdados_f->setObjectName(QStringLiteral("Pgdados_f"));
    auto *d = new QGridLayout(Pgdados_f);
    linha(d, 0,
          {{QStringLiteral("Renda Mensal"), e("RENDAMENSAL", Pgdados_f)},
           {QStringLiteral("Cônjuge"), e("CONJUGUE", Pgdados_f)},
           {QStringLiteral("Profissão"), e("PROF", Pgdados_f)}});
    linha(d, 1,
          {{QStringLiteral("Local Trabalho"), e("TRABALHO", Pgdados_f)},
           {QStringLiteral("Endereço de Trabalho"), e("ENDTRAB", Pgdados_f)},
           {QStringLiteral("Fone Trab."), e("FONETRAB", Pgdados_f)}});
    linha(d, 2,
          {{QStringLiteral("Admissão"), e("DATAADM", Pgdados_f)},
           {QStringLiteral("Naturalidade"), e("LOCALNASCIMENTO", Pgdados_f)},
           {QStringLiteral("Data Nascimento"), e("DTNASC", Pgdados_f)}});
    linha(d, 3,
          {{QStringLiteral("Nome do Pai"), e("PAI", Pgdados_f)},
           {QStringLiteral("Fone"), e("FONEP", Pgdados_f)}},
          {2, 1});
    linha(d, 4,
          {{QStringLiteral("Nome da Mãe"), e("MAE", Pgdados_f)},
           {QStringLiteral("Fone"), e("FONEM", Pgdados_f)}},
          {2, 1});
    auto civil =
        radios(QStringLiteral("Estado Civil"), QStringLiteral("rgcivil"), QStringLiteral("CIVIL"),
               {QStringLiteral("Casado(a)"), QStringLiteral("Solteiro(a)"),
                QStringLiteral("Divorciado(a)"), QStringLiteral("Viuvo(a)")},
               {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
               Pgdados_f);
    auto sexo = radios(QStringLiteral("Sexo"), QStringLiteral("rgsexo"), QStringLiteral("SEXO"),
                       {QStringLiteral("Masculino"), QStringLiteral("Feminino")},
                       {QStringLiteral("1"), QStringLiteral("2")}, Pgdados_f);
    // Civil status spans the first two columns and sex takes the third.
    d->addWidget(civil.first, 5, 0, 1, 2);
    d->addWidget(sexo.first, 5, 2);
    d->setRowStretch(6, 1);
    pgclientes->addTab(Pgdados_f, QStringLiteral("Dados Importantes"));

    // Confidencial
    tabconf = new QWidget;
    tabconf->setObjectName(QStringLiteral("tabconf"));
    auto *c = new QGridLayout(tabconf);
    auto moeda = radios(QStringLiteral("Moeda Base:"), QStringLiteral("rgmoeda"),
                        QStringLiteral("TIPO2"), {QStringLiteral("Real"), QStringLiteral("Ouro")},
                        {QStringLiteral("2"), QStringLiteral("1")}, tabconf);
    auto bloqueia =
        radios(QStringLiteral("Bloqueia Limite:"), QStringLiteral("rgbloqueia"),
               QStringLiteral("BLOQUEIALIMITE"), {QStringLiteral("Sim"), QStringLiteral("Não")},
               {QStringLiteral("2"), QStringLiteral("1")}, tabconf);
    QLineEdit *limite = e("LIMITE", tabconf);
    // LIMITE is shown but cannot be edited here.
    limite->setEnabled(false);
    c->addWidget(moeda.first, 0, 0);
    c->addWidget(bloqueia.first, 0, 1);
    c->addWidget(rotulado(QStringLiteral("Limite"), limite), 1, 0);
    c->setRowStretch(2, 1);
    c->setColumnStretch(2, 1);
    pgclientes->addTab(tabconf, QStringLiteral("Confidencial"));

    // Observações
    pgobs = new QWidget;
    pgobs->setObjectName(QStringLiteral("pgobs"));
    auto *o = new QVBoxLayout(pgobs);
    DBMemo1 = new QPlainTextEdit(pgobs);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    Campos->bind(DBMemo1, QStringLiteral("OBS"));
    o->addWidget(DBMemo1);
    pgclientes->addTab(pgobs, QStringLiteral("Observações"));
    // currentChanged comes after the tab has already changed, so pgclientesChanging can only
    // switch back, not refuse.
    connect(pgclientes, &QTabWidget::currentChanged, this, &TFPessoa::pgclientesChanging);

    // The filter on Fantasia lets eventFilter copy it into Nome when the field loses the focus.
    DBEdit2->installEventFilter(this);
}

// Acts only while the record is being edited, and only when Nome is blank after trimming and
// Fantasia is not, so a Nome already typed is never overwritten. The event always goes on to the
// base class.
bool TFPessoa::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving Fantasia: an empty Nome takes its text.
    if (watched == DBEdit2 && event->type() == QEvent::FocusOut && Registro->editing() &&
        Registro->value(QStringLiteral("RAZAO")).toString().trimmed().isEmpty() &&
        !DBEdit2->text().isEmpty())
        Registro->setValue(QStringLiteral("RAZAO"), DBEdit2->text());
    return TFCadastroPadrao::eventFilter(watched, event);
}

void TFPessoa::carregarFornecedores()
{
    // Cleared first, so each showing reloads the list instead of appending to it.
    lkFornecedor->clear();
    // Every supplier of every company, active or not.
    QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select codpessoa,nome from pessoas where "
                                                      "tipo = 'O' order by nome"));
    // The name is shown, and the code is kept as item data for findData and the activated handler.
    while (q.next())
        lkFornecedor->addItem(TextoCampo(q.value(1)), q.value(0).toString());
}

void TFPessoa::aoMostrar()
{
    const bool cliente = TipoCad == QLatin1String("C");
    // Only clients use the supplier link. For other types nothing is read, and the combo and its
    // label are hidden.
    if (cliente) {
        try {
            carregarFornecedores();
        } catch (const DatabaseError &e) {
            Aviso(e.message(), QStringLiteral("Erro"));
        }
    }
    lkFornecedor->setVisible(cliente);
    lblFornecedor->setVisible(cliente);
}

void TFPessoa::pgclientesChanging(int pagina)
{
    // A client's Confidencial tab needs LiberaConfidencialCliente; for other types the tab opens
    // freely.
    if (pgclientes->widget(pagina) == tabconf && TipoCad == QLatin1String("C") &&
        !LiberaConfidencialCliente) {
        Aviso(QStringLiteral("Usuário sem permissão,\rDados confidenciais do cliente"), kAtencao);
        // Switching to the main page fires currentChanged again with its index, and that call
        // records m_paginaAnterior.
        pgclientes->setCurrentWidget(pgcad);
        return;
    }
    m_paginaAnterior = pagina;
}

void TFPessoa::FisJurClick(int id)
{
    // Nothing is written while the dataset is closed.
    if (!Dataset->isOpen())
        return;
    const QString cpf = Registro->value(QStringLiteral("CPF_CNPJ")).toString();
    // Each click on Fisica or Juridica strips the punctuation from the current document number.
    Registro->setValue(QStringLiteral("CPF_CNPJ"), RemovePontuacaoDocumento(cpf));
    // Id 0 (Fisica) is stored as '2' and id 1 (Juridica) as '1', matching the codes bound to the
    // group.
    Registro->setValue(QStringLiteral("FISJUR"),
                       id == 0 ? QStringLiteral("2") : QStringLiteral("1"));
    mostrarDadosImportantes();
}

void TFPessoa::mostrarDadosImportantes()
{
    // A legal person ('1') has no personal data; a natural one ('2') or none yet has.
    const bool juridica = Registro->value(QStringLiteral("FISJUR")).toString() == u'1';
    // The tab is found by its widget, so this works whatever index it holds.
    pgclientes->setTabVisible(pgclientes->indexOf(Pgdados_f), !juridica);
}

void TFPessoa::depoisInserir()
{
    // A new person starts active, of the form's type, dated with the system date, credited to the
    // logged user and company, and as a natural person. The last line then shows the personal-data
    // tab.
    Registro->setValue(QStringLiteral("STATUS"), QStringLiteral("2"));
    Registro->setValue(QStringLiteral("TIPO"), TipoCad);
    Registro->setValue(QStringLiteral("DT_CAD"), DataSistema);
    Registro->setValue(QStringLiteral("CODUSUARIO"), CodUsuario);
    Registro->setValue(QStringLiteral("USUARIO"), NomeUsuario);
    Registro->setValue(QStringLiteral("CODEMPRESA"), CodEmpresa);
    Registro->setValue(QStringLiteral("FISJUR"), QStringLiteral("2"));
    mostrarDadosImportantes();
}

bool TFPessoa::validar()
{
    // Only Fantasia is required, and its text is read from the edit, not from the record.
    if (!EstaVazio(DBEdit2->text()))
        return true;
    Aviso(QStringLiteral("Nome e um campo obrigatorio pra cliente"), kAtencao);
    DBEdit2->setFocus();
    return false;
}

void TFPessoa::antesGravar()
{
    // The user is filled in only when the record has none, so an existing record keeps the user
    // who registered it.
    if (Registro->value(QStringLiteral("CODUSUARIO")).toString().isEmpty()) {
        Registro->setValue(QStringLiteral("CODUSUARIO"), CodUsuario);
        Registro->setValue(QStringLiteral("USUARIO"), NomeUsuario);
    }
    // Tax numbers are kept as digits, whatever punctuation was typed.
    const QString cpf = Registro->value(QStringLiteral("CPF_CNPJ")).toString();
    // Written only when the digits-only text differs, so a number that is already clean does not
    // change the record.
    if (RemovePontuacaoDocumento(cpf) != cpf)
        Registro->setValue(QStringLiteral("CPF_CNPJ"), RemovePontuacaoDocumento(cpf));
}

QString TFPessoa::codigoNovo()
{
    const QString digitado = DBEdit1->text().trimmed();
    // A typed code is kept after trimming; a blank one takes the next code of the PESSOAS
    // sequence.
    return digitado.isEmpty() ? ProximoCodigo(QStringLiteral("PESSOAS")) : digitado;
}

void TFPessoa::depoisExcluir()
{
    // After a delete the list is reopened, the form leaves the record view, and the list's filter
    // is applied again, in that order.
    AbrirLista();
    SairCadastro();
    reaplicarFiltro();
}

void TFPessoa::closeEvent(QCloseEvent *event)
{
    // Undoes the hiding done in the constructor and also enables the action, before the base class
    // handles the close.
    if (PAction) {
        PAction->setVisible(true);
        PAction->setEnabled(true);
    }
    TFCadastroPadrao::closeEvent(event);
}
