#include "data/catalogue.h"
#include "data/schema.h"
#include "data/uatualizabanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QTest>
#include <ibase.h>
#include <memory>

namespace
{

// ---- An old database: the declared layout less what the ladder brings, at a given level.

struct Added {
    int level;
    const char *table;
    const char *column;
};

// Columns the ladder adds, with the level that adds them.
const Added addedColumns[] = {
    {2, "PESSOAS", "CODUSUARIO"},
    {5, "PARAMETROS", "DATAMILPADRAO"},
    {6, "EMPRESA", "DATA_ULTIMAALTERACAO"},
    {7, "PARAMETROS", "EDITATEORANALIZE"},
    {7, "PARAMETROS", "UTILIZACOTACAOANALIZE"},
    {8, "CONTA", "DEBITO_IDCONTA"},
    {8, "CONTA", "CREDITO_IDCONTA"},
    {9, "OPS", "TAXA"},
    {9, "OPS", "DEBITO_IDCONTA"},
    {9, "OPS", "CREDITO_IDCONTA"},
    {9, "OPS", "DEBITO_CODIGO"},
    {9, "OPS", "CREDITO_CODIGO"},
    {11, "OPS", "ENDERECO"},
    {11, "OPS", "SITUACAO"},
    {11, "OPS", "TIPOPAGAMENTO"},
    {12, "OPS_APAGADOS", "TAXA"},
    {12, "OPS_APAGADOS", "DEBITO_CODIGO"},
    {12, "OPS_APAGADOS", "CREDITO_CODIGO"},
    {12, "OPS_APAGADOS", "SITUACAO"},
    {12, "OPS_APAGADOS", "TIPOPAGAMENTO"},
    {12, "OPS_APAGADOS", "ENDERECO"},
    {13, "CONTA", "COTACAO"},
    {16, "PARAMETROS", "OPS_USACONTADEBITO"},
    {17, "OPS", "FINO"},
    {17, "OPS", "MIL"},
    {18, "CONTA", "CODOPS"},
    {19, "OPS", "BAIRRO"},
    {20, "OPS_APAGADOS", "BAIRRO"},
    {21, "PARAMETROS", "MOSTRAAVULSOFECHAMENTO"},
    {22, "PARAMETROS", "IMPTICKETOPS"},
    {22, "PARAMETROS", "IMPTICKETCONTA"},
    {23, "PESSOAS", "FORNECEDOR_CODPESSOA"},
    {24, "PARAMETROS", "EDITAGRAMAFUNDIDOANALIZE"},
    {25, "PARAMETROS", "USASUBTOTALPESQUISA"},
    {27, "OPS", "GEROULIQUIDACAO"},
    {28, "PARAMETROS", "CONTALANCOUROSEMTEOR"},
    {29, "OPS", "PIXTIPO"},
    {29, "OPS", "PIXCHAVE"},
    {31, "CONTA", "SUBTOTALR"},
    {31, "CONTA", "SUBTOTALO"},
};

const Added addedTables[] = {{14, "OPS_BANCO", nullptr},
                             {14, "OPS_COMPRAOURO", nullptr},
                             {14, "OPS_CIDADES", nullptr},
                             {27, "OPS_LIQUIDACAO", nullptr},
                             {27, "OPS_LIQUIDACAO_OPS", nullptr}};
const Added addedTriggers[] = {{14, "OPS_AIU0", nullptr}, {27, "OPS_BIU0", nullptr}};

struct Older {
    int level; // the column has this type while the version is below the level
    const char *table;
    const char *column;
    const char *type;
};

// Earliest first: the first that applies wins.
const Older olderTypes[] = {
    {11, "OPS", "DOCUMENTO", "VARCHAR(15)"},
    {12, "OPS_APAGADOS", "DOCUMENTO", "VARCHAR(15)"},
    {29, "OPS", "DOCUMENTO", "VARCHAR(20)"},
    {29, "OPS_APAGADOS", "DOCUMENTO", "VARCHAR(20)"},
    {29, "OPS_HISTORICO", "DOCUMENTO", "VARCHAR(60)"},
    {29, "CONTA", "VALOR", "NUMERIC(15,2)"},
    {30, "PARAMETROS", "PRECOMILPADRAO", "NUMERIC(18,4)"},
    {30, "PARAMETROS", "PRECOMILCLIENTEOURO", "NUMERIC(18,4)"},
};

// Columns the ladder drops, present while the version is below the level.
const Older droppedColumns[] = {
    {4, "USUARIO", "EDITACODIGOEMPRESA", "VARCHAR(1)"},
    {11, "OPS", "TICKET", "VARCHAR(20)"},
    {11, "OPS", "CODBANCO", "VARCHAR(12)"},
    {12, "OPS_APAGADOS", "TICKET", "VARCHAR(20)"},
    {12, "OPS_APAGADOS", "CODBANCO", "VARCHAR(12)"},
};

bool named(const char *name, const QString &text)
{
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The layout of a database that reached `version`.
Schema layoutAt(int version, bool withConfiguracoes)
{
    Schema s = CurrentSchema();
    QList<SchemaTable> tables;
    for (SchemaTable t : s.tables) {
        bool absent = !withConfiguracoes && named("CONFIGURACOES", t.name);
        for (const Added &a : addedTables)
            absent = absent || (named(a.table, t.name) && version < a.level);
        if (absent)
            continue;
        QList<SchemaColumn> columns;
        for (SchemaColumn c : t.columns) {
            bool skip = false;
            for (const Added &a : addedColumns)
                skip = skip ||
                       (named(a.table, t.name) && named(a.column, c.name) && version < a.level);
            if (skip)
                continue;
            for (const Older &o : olderTypes)
                if (named(o.table, t.name) && named(o.column, c.name) && version < o.level) {
                    c.type = QString::fromLatin1(o.type);
                    break;
                }
            columns << c;
        }
        for (const Older &d : droppedColumns)
            if (named(d.table, t.name) && version < d.level)
                columns << SchemaColumn{QString::fromLatin1(d.column), QString::fromLatin1(d.type),
                                        false, QString()};
        t.columns = columns;
        tables << t;
    }
    s.tables = tables;
    QList<SchemaIndex> indexes;
    for (const SchemaIndex &i : s.indexes) {
        const SchemaTable *t = s.table(i.table);
        bool complete = t != nullptr;
        for (const QString &c : i.columns)
            complete = complete && t->column(c);
        if (complete)
            indexes << i;
    }
    s.indexes = indexes;
    QList<SchemaTrigger> triggers;
    for (const SchemaTrigger &t : s.triggers) {
        bool absent = false;
        for (const Added &a : addedTriggers)
            absent = absent || (named(a.table, t.name) && version < a.level);
        if (!absent)
            triggers << t;
    }
    s.triggers = triggers;
    return s;
}

void createEmptyDatabase(const QString &path)
{
    const QByteArray sql = "CREATE DATABASE '" + QFile::encodeName(path) +
                           "' PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252 COLLATION WIN_PTBR";
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        QFAIL("cannot create the old database");
    isc_detach_database(status, &db);
}

enum class VersionRow { NoTable, NoRow, Row };

// An old database in a throwaway program folder, opened as DM.
class OldDatabase
{
public:
    OldDatabase(int version, VersionRow row)
    {
        const QString path = m_folder.file(QStringLiteral("Dados.FDB"));
        createEmptyDatabase(path);
        m_dm = std::make_unique<TDM>();
        m_previous = DM;
        DM = m_dm.get();
        m_dm->Conectar(DatabaseLocation::embeddedFile(path));
        for (const QString &statement :
             layoutAt(version, row != VersionRow::NoTable).creationStatements())
            ExecutarSql(DM->Con, statement);
        if (row == VersionRow::Row)
            ExecutarSql(
                DM->Con,
                QStringLiteral("insert into CONFIGURACOES (CODIGO, VERSAODB) values (?, ?)"),
                {CodigoVersaoBanco, version});
    }
    ~OldDatabase()
    {
        m_dm.reset();
        DM = m_previous;
    }
    const ProgramFolder &folder() const { return m_folder; }

private:
    ProgramFolder m_folder;
    std::unique_ptr<TDM> m_dm;
    TDM *m_previous = nullptr;
};

// ---- Checks

QString describe(const SchemaColumn &c)
{
    return QStringLiteral("%1 %2%3%4")
        .arg(c.name, c.type, c.notNull ? QStringLiteral(" NOT NULL") : QString(),
             c.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + c.defaultValue);
}

// What differs between the declared layout and the database's catalogue.
QStringList differences(const Schema &declared, const Schema &found)
{
    QStringList d;
    for (const SchemaTable &t : declared.tables) {
        const SchemaTable *f = found.table(t.name);
        if (!f) {
            d << QStringLiteral("missing table ") + t.name;
            continue;
        }
        QStringList want, have;
        for (const SchemaColumn &c : t.columns)
            want << describe(c).toUpper();
        for (const SchemaColumn &c : f->columns)
            have << describe(c).toUpper();
        want.sort();
        have.sort();
        if (want != have)
            d << t.name + QStringLiteral(": want ") + want.join(QStringLiteral(", ")) +
                     QStringLiteral("; have ") + have.join(QStringLiteral(", "));
        if (t.primaryKey != f->primaryKey)
            d << t.name + QStringLiteral(": primary key");
        QStringList fkWant, fkHave;
        for (const auto &k : t.foreignKeys)
            fkWant << k.name + k.columns.join(QLatin1Char(',')) + k.referencedTable;
        for (const auto &k : f->foreignKeys)
            fkHave << k.name + k.columns.join(QLatin1Char(',')) + k.referencedTable;
        fkWant.sort();
        fkHave.sort();
        if (fkWant != fkHave)
            d << t.name + QStringLiteral(": foreign keys ") + fkHave.join(QLatin1Char(' '));
    }
    for (const SchemaTable &f : found.tables)
        if (!declared.table(f.name))
            d << QStringLiteral("extra table ") + f.name;
    QStringList idxWant, idxHave, trWant, trHave;
    for (const auto &i : declared.indexes)
        idxWant << i.name + i.table + i.columns.join(QLatin1Char(',')) + QString::number(i.unique);
    for (const auto &i : found.indexes)
        idxHave << i.name + i.table + i.columns.join(QLatin1Char(',')) + QString::number(i.unique);
    for (const auto &t : declared.triggers)
        trWant << t.name;
    for (const auto &t : found.triggers)
        trHave << t.name;
    idxWant.sort();
    idxHave.sort();
    trWant.sort();
    trHave.sort();
    if (idxWant != idxHave)
        d << QStringLiteral("indexes: ") + idxHave.join(QLatin1Char(' '));
    if (trWant != trHave)
        d << QStringLiteral("triggers: ") + trHave.join(QLatin1Char(' '));
    return d;
}

int columnIndex(const Schema &s, const QString &table, const QString &column)
{
    const SchemaTable *t = s.table(table);
    for (int i = 0; t && i < t->columns.size(); ++i)
        if (t->columns[i].name == column)
            return i;
    return -1;
}

QString text(const QString &sql)
{
    return TextoCampo(ValorSql(DM->Con, sql));
}

int storedVersion()
{
    return ValorSql(DM->Con, QStringLiteral("select VERSAODB from CONFIGURACOES where CODIGO = ?"),
                    {CodigoVersaoBanco})
        .toInt();
}

void exec(const QString &sql, const QVariantList &values = {})
{
    ExecutarSql(DM->Con, sql, values);
}

const double amounts[] = {1234.56, -0.01, 98765432.10, 0.0};

void insertPostings()
{
    for (int i = 0; i < 4; ++i)
        exec(QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA, VALOR) values ('1', ?, ?)"),
             {QString::number(i + 1), amounts[i]});
    exec(QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA) values ('1', '5')"));
}

void checkPostings()
{
    QSqlQuery q = ExecutarSql(
        DM->Con, QStringLiteral("select VALOR from CONTA order by cast(IDCONTA as integer)"));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), amounts[i]);
    }
    QVERIFY(q.next());
    QVERIFY(q.value(0).isNull());
    QVERIFY(!q.next());
}

} // namespace

class TestAtualizaBanco : public QObject
{
    Q_OBJECT

private slots:
    void oldDatabaseReachesCurrentLayoutKeepingValues_data()
    {
        QTest::addColumn<VersionRow>("row");
        QTest::newRow("sem CONFIGURACOES") << VersionRow::NoTable;
        QTest::newRow("sem a linha 000001") << VersionRow::NoRow;
        QTest::newRow("versão 1") << VersionRow::Row;
    }

    void oldDatabaseReachesCurrentLayoutKeepingValues()
    {
        QFETCH(VersionRow, row);
        OldDatabase db(1, row);
        insertPostings();
        exec(QStringLiteral("insert into PARAMETROS (CODEMPRESA, PRECOMILPADRAO, "
                            "PRECOMILCLIENTEOURO) values ('1', 312.5678, 300.1234)"));
        exec(QStringLiteral("insert into EMPRESA (CODEMPRESA, FANTASIA) values ('1', 'OURO')"));
        exec(QStringLiteral("insert into OPS (CODEMPRESA, CODOPS, BANCO, COMPRAOURO, CIDADE) "
                            "values ('1', '1', 'BANCO A', 'LOJA', 'BELÉM')"));
        exec(QStringLiteral("insert into OPS (CODEMPRESA, CODOPS, BANCO) values ('1', '2', "
                            "'BANCO A')"));
        exec(QStringLiteral("insert into OPS_HISTORICO (CODEMPRESA, CODHISTORICO, CODOPS, "
                            "DOCUMENTO) values ('1', '1', '1', 'NF 123/2020 - FORNECEDOR')"));
        db.folder().write(QStringLiteral("GridPesqOP.ini"), "[x]\n");
        db.folder().write(QStringLiteral("GridConta.ini"), "[x]\n");

        AtualizarBanco();

        const Schema catalogue = LerCatalogo(DM->Con);
        QCOMPARE(differences(CurrentSchema(), catalogue), QStringList());
        QCOMPARE(columnIndex(catalogue, "CONTA", "VALOR"), 8);
        QCOMPARE(columnIndex(catalogue, "PARAMETROS", "PRECOMILPADRAO"), 8);
        QCOMPARE(columnIndex(catalogue, "PARAMETROS", "PRECOMILCLIENTEOURO"), 9);
        QCOMPARE(storedVersion(), CurrentSchema().version);

        checkPostings();
        QSqlQuery p = ExecutarSql(
            DM->Con,
            QStringLiteral("select PRECOMILPADRAO, PRECOMILCLIENTEOURO, MOSTRAAVULSOFECHAMENTO, "
                           "USASUBTOTALPESQUISA, CONTALANCOUROSEMTEOR from PARAMETROS"));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toDouble(), 312.5678);
        QCOMPARE(p.value(1).toDouble(), 300.1234);
        QCOMPARE(p.value(2).toString(), QStringLiteral("S"));
        QCOMPARE(p.value(3).toString(), QStringLiteral("S"));
        QCOMPARE(p.value(4).toString(), QStringLiteral("N"));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select DOCUMENTO from OPS_HISTORICO")),
                 QVariant(QStringLiteral("NF 123/2020 - FORNECEDOR")));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from OPS "
                                                  "where GEROULIQUIDACAO = 'N'"))
                     .toInt(),
                 2);
        QVERIFY(!ValorSql(DM->Con, QStringLiteral("select DATA_ULTIMAALTERACAO from EMPRESA"))
                     .isNull());
        // The lists are filled from the orders once, without repeats.
        QCOMPARE(text(QStringLiteral("select list(BANCO) from OPS_BANCO")),
                 QStringLiteral("BANCO A"));
        QCOMPARE(text(QStringLiteral("select list(COMPRAOURO) from OPS_COMPRAOURO")),
                 QStringLiteral("LOJA"));
        QCOMPARE(text(QStringLiteral("select list(CIDADE) from OPS_CIDADES")),
                 QStringLiteral("BELÉM"));
        QVERIFY(!QFile::exists(db.folder().file(QStringLiteral("GridPesqOP.ini"))));
        QVERIFY(QFile::exists(db.folder().file(QStringLiteral("GridConta.ini"))));

        // A second start finds nothing to do.
        AtualizarBanco();
        QCOMPARE(differences(CurrentSchema(), LerCatalogo(DM->Con)), QStringList());
        checkPostings();
    }

    // A failure between the steps that move the amounts into their new column, then a
    // restart: every amount is still there.
    void amountsSurviveRestartAfterFailure_data()
    {
        QTest::addColumn<int>("stepsDone");
        QTest::newRow("coluna temporária criada, vazia") << 1;
        QTest::newRow("valores copiados") << 2;
        QTest::newRow("VALOR apagado") << 3;
        QTest::newRow("VALOR recriado, vazio") << 4;
        QTest::newRow("VALOR preenchido") << 5;
        QTest::newRow("VALOR na posição 9") << 6;
        QTest::newRow("temporária apagada, versão não gravada") << 7;
    }

    void amountsSurviveRestartAfterFailure()
    {
        QFETCH(int, stepsDone);
        OldDatabase db(28, VersionRow::Row);
        insertPostings();
        const QStringList steps = {
            QStringLiteral("ALTER TABLE CONTA ADD VALORNEW DOUBLE PRECISION"),
            QStringLiteral("update CONTA SET VALORNEW = VALOR"),
            QStringLiteral("ALTER TABLE CONTA DROP VALOR"),
            QStringLiteral("ALTER TABLE CONTA ADD VALOR DOUBLE PRECISION"),
            QStringLiteral("update CONTA SET VALOR = VALORNEW"),
            QStringLiteral("ALTER TABLE CONTA ALTER COLUMN VALOR POSITION 9"),
            QStringLiteral("ALTER TABLE CONTA DROP VALORNEW")};
        for (int i = 0; i < stepsDone; ++i)
            exec(steps[i]);

        AtualizarBanco();

        checkPostings();
        const Schema catalogue = LerCatalogo(DM->Con);
        QCOMPARE(columnIndex(catalogue, "CONTA", "VALOR"), 8);
        QCOMPARE(columnIndex(catalogue, "CONTA", "VALORNEW"), -1);
        QCOMPARE(differences(CurrentSchema(), catalogue), QStringList());
        QCOMPARE(storedVersion(), 30);
    }

    void pricesSurviveRestartAfterFailure_data()
    {
        QTest::addColumn<int>("stepsDone");
        QTest::newRow("temporária vazia") << 1;
        QTest::newRow("preço apagado") << 3;
        QTest::newRow("preço recriado, vazio") << 4;
    }

    void pricesSurviveRestartAfterFailure()
    {
        QFETCH(int, stepsDone);
        OldDatabase db(29, VersionRow::Row);
        exec(QStringLiteral("insert into PARAMETROS (CODEMPRESA, PRECOMILPADRAO, "
                            "PRECOMILCLIENTEOURO) values ('1', 312.5678, 300.1234)"));
        const QStringList steps = {
            QStringLiteral("ALTER TABLE PARAMETROS ADD PRECOMILPADRAONEW DOUBLE PRECISION"),
            QStringLiteral("update PARAMETROS SET PRECOMILPADRAONEW = PRECOMILPADRAO"),
            QStringLiteral("ALTER TABLE PARAMETROS DROP PRECOMILPADRAO"),
            QStringLiteral("ALTER TABLE PARAMETROS ADD PRECOMILPADRAO DOUBLE PRECISION")};
        for (int i = 0; i < stepsDone; ++i)
            exec(steps[i]);

        AtualizarBanco();

        QSqlQuery p = ExecutarSql(
            DM->Con, QStringLiteral("select PRECOMILPADRAO, PRECOMILCLIENTEOURO from PARAMETROS"));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toDouble(), 312.5678);
        QCOMPARE(p.value(1).toDouble(), 300.1234);
        const Schema catalogue = LerCatalogo(DM->Con);
        QCOMPARE(columnIndex(catalogue, "PARAMETROS", "PRECOMILPADRAO"), 8);
        QCOMPARE(columnIndex(catalogue, "PARAMETROS", "PRECOMILCLIENTEOURO"), 9);
        QCOMPARE(differences(CurrentSchema(), catalogue), QStringList());
    }

    // The lists of level 14 made already by a start that failed later in the level.
    void listTablesAlreadyThere()
    {
        OldDatabase db(13, VersionRow::Row);
        exec(CurrentSchema().table(QStringLiteral("OPS_BANCO"))->createStatement());
        exec(QStringLiteral("insert into OPS_BANCO (BANCO) values ('BANCO B')"));

        AtualizarBanco();

        QCOMPARE(differences(CurrentSchema(), LerCatalogo(DM->Con)), QStringList());
        QCOMPARE(text(QStringLiteral("select list(BANCO) from OPS_BANCO")),
                 QStringLiteral("BANCO B"));
    }

    // Level 28 stores its number only when it added its column; level 29 still runs.
    void level28ColumnAlreadyThere()
    {
        OldDatabase db(27, VersionRow::Row);
        exec(QStringLiteral("ALTER TABLE PARAMETROS ADD CONTALANCOUROSEMTEOR VARCHAR(1)"));
        exec(QStringLiteral("insert into PARAMETROS (CODEMPRESA, CONTALANCOUROSEMTEOR) "
                            "values ('1', 'S')"));
        insertPostings();

        AtualizarBanco();

        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select CONTALANCOUROSEMTEOR from PARAMETROS")),
                 QVariant(QStringLiteral("S")));
        QCOMPARE(storedVersion(), 30);
        checkPostings();
    }

    // A database made new is at the current level: only the every-start level runs, and it
    // finds its columns there.
    void newDatabaseChangesNothing()
    {
        TestDatabase db;
        const Schema before = LerCatalogo(DM->Con);
        AtualizarBanco();
        QCOMPARE(differences(before, LerCatalogo(DM->Con)), QStringList());
        QCOMPARE(storedVersion(), CurrentSchema().version);
        QCOMPARE(db.count(QStringLiteral("CONFIGURACOES")), 1);
    }

    void operationsOnExistingObjects()
    {
        TestDatabase db;
        TAtualizaBanco a(DM->Con);
        exec(QStringLiteral(
            "insert into PARAMETROS (CODEMPRESA, IMPTICKETCONTA) values ('1', 'S')"));
        // An existing column: nothing runs, no default is given to the rows.
        QVERIFY(!a.CriarCampo(QStringLiteral("PARAMETROS"), QStringLiteral("IMPTICKETCONTA"),
                              QStringLiteral("varchar(1)"), true, QStringLiteral("'N'")));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select IMPTICKETCONTA from PARAMETROS")),
                 QVariant(QStringLiteral("S")));
        // With a default the rows are filled first and the column becomes mandatory.
        QVERIFY(a.CriarCampo(QStringLiteral("PARAMETROS"), QStringLiteral("OUTRO"),
                             QStringLiteral("varchar(1)"), true, QStringLiteral("'X'")));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select OUTRO from PARAMETROS")),
                 QVariant(QStringLiteral("X")));
        const SchemaColumn *outro =
            LerCatalogo(DM->Con).table(QStringLiteral("PARAMETROS"))->column("OUTRO");
        QVERIFY(outro && outro->notNull);
        QCOMPARE(a.LerVersaoBanco(QStringLiteral("999999")), 1);
        QVERIFY(a.TabelaExiste(QStringLiteral("conta")));
        QVERIFY(!a.TabelaExiste(QStringLiteral("CONTA2")));
        a.CriarTabela(QStringLiteral("CONTA"), QStringLiteral("X"), QStringLiteral("INTEGER"),
                      true);
        QVERIFY(!a.CampoExiste(QStringLiteral("CONTA"), QStringLiteral("X")));
    }
};

QTEST_GUILESS_MAIN(TestAtualizaBanco)
#include "tst_uatualizabanco.moc"
