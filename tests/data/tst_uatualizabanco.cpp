/*
 * Tests the database upgrade (AtualizarBanco, TAtualizaBanco and ComoConverterTipo) against
 * databases built as older versions left them. layoutAt derives an old layout from the current
 * declared one, using the tables of levels below. OldDatabase creates an empty file, installs its
 * own TDM as the global DM and creates that layout in it, restoring the previous DM when it goes.
 * A test fills the old database, takes a snapshot of its values, runs the upgrade, then compares
 * the catalogue with newCatalogue's and the values with the snapshot. Other tests replay part of a
 * step before the upgrade, to show a restart finishes it.
 */
#include "data/catalogue.h"
#include "data/criarbanco.h"
#include "data/schema.h"
#include "data/transacaodireta.h"
#include "data/uatualizabanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QTest>
#include <ibase.h>
#include <memory>
#include <tuple>

// A list that should be empty, shown in full when it is not.
#define VERIFY_EMPTY(list)                                                                         \
    do {                                                                                           \
        const QStringList found_ = (list);                                                         \
        QVERIFY2(found_.isEmpty(), qPrintable(found_.join(QLatin1Char('\n'))));                    \
    } while (false)

namespace
{

// ---- An old database: the declared layout less what the ladder brings, at a given level.

struct Added {
    // The version that brings the item; layoutAt leaves it out while the version is below this, so
    // at version 13 a level-14 item is absent and at 14 it is there.
    int level;
    // The table's name; in addedTriggers this holds the trigger's own name, which layoutAt
    // compares with each trigger's name.
    const char *table;
    // Null for tables and triggers, where only the name is compared.
    const char *column;
};

// Not in an old database whatever its version: only the every-start step brings them.
constexpr int Never = 1000;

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
    {Never, "OPS_APAGADOS", "GEROULIQUIDACAO"},
};

// Tables missing while the version is below their level; Never keeps them out at every version,
// since only the every-start step makes them.
const Added addedTables[] = {{14, "OPS_BANCO", nullptr},
                             {14, "OPS_COMPRAOURO", nullptr},
                             {14, "OPS_CIDADES", nullptr},
                             {27, "OPS_LIQUIDACAO", nullptr},
                             {27, "OPS_LIQUIDACAO_OPS", nullptr},
                             {Never, "WBOTCONTATO", nullptr},
                             {Never, "WBOTMENSAGEMAENVIAR", nullptr},
                             {Never, "TOTAIS_SALDO", nullptr},
                             {Never, "TOTAIS_DELTA", nullptr},
                             {Never, "TOTAIS_PARCIAL", nullptr},
                             {Never, "TOTAIS_TRECHO", nullptr},
                             {Never, "TOTAIS_CONTROLE", nullptr}};
// Triggers missing while the version is below their level; the middle field is the trigger's name,
// not its table's.
const Added addedTriggers[] = {{14, "OPS_AIU0", nullptr},
                               {27, "OPS_BIU0", nullptr},
                               {Never, "WBOTMENSAGEMAENVIAR_BI0", nullptr},
                               {Never, "CONTA_TOTAIS_AIUD0", nullptr}};
// Removed from the old layout at every version, whatever its level.
const char *const laterSequences[] = {"GEN_WBOTMENSAGEMAENVIAR_ID"};

// Shared by olderTypes and droppedColumns: in the first the column has `type` while below `level`;
// in the second the column exists with `type` while below `level` and the ladder then drops it.
struct Older {
    // Compared with `version < level`: at the level itself the current type holds.
    int level; // the column has this type while the version is below the level
    const char *table;
    const char *column;
    // A type as the catalogue writes it, copied into SchemaColumn::type as it stands.
    const char *type;
};

// Earliest first: the first that applies wins.
const Older olderTypes[] = {
    {11, "OPS", "DOCUMENTO", "VARCHAR(15)"},
    {12, "OPS_APAGADOS", "DOCUMENTO", "VARCHAR(15)"},
    {29, "OPS", "DOCUMENTO", "VARCHAR(20)"},
    {29, "OPS_APAGADOS", "DOCUMENTO", "VARCHAR(20)"},
    {29, "OPS_HISTORICO", "DOCUMENTO", "VARCHAR(60)"},
    {30, "PARAMETROS", "PRECOMILPADRAO", "NUMERIC(18,4)"},
    {30, "PARAMETROS", "PRECOMILCLIENTEOURO", "NUMERIC(18,4)"},
    // No level changes these.
    {Never, "USUARIO", "SENHA", "VARCHAR(50)"},
    {Never, "AUDITORIA", "CONTEUDO", "VARCHAR(8000)"},
};

// Columns that came as DOUBLE PRECISION, from the level that brought them; every other
// floating-point column of an old database is FLOAT.
const Added doubleColumns[] = {
    {9, "OPS", "TAXA"},         {12, "OPS_APAGADOS", "TAXA"}, {29, "CONTA", "VALOR"},
    {31, "CONTA", "SUBTOTALR"}, {31, "CONTA", "SUBTOTALO"},
};

// Columns the ladder drops, present while the version is below the level.
const Older droppedColumns[] = {
    {4, "USUARIO", "EDITACODIGOEMPRESA", "VARCHAR(1)"},
    {11, "OPS", "TICKET", "VARCHAR(20)"},
    {11, "OPS", "CODBANCO", "VARCHAR(12)"},
    {12, "OPS_APAGADOS", "TICKET", "VARCHAR(20)"},
    {12, "OPS_APAGADOS", "CODBANCO", "VARCHAR(12)"},
};

// Names are compared without case, since these literals are upper case and the schema's names need
// not be.
bool named(const char *name, const QString &text)
{
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The layout of a database that reached `version`.
Schema layoutAt(int version, bool withConfiguracoes)
{
    // Starts from the current declared layout and takes away or alters what a database at
    // `version` would not yet have; the declared version and everything else the filters below
    // leave alone is kept.
    Schema s = CurrentSchema();
    QList<SchemaTable> tables;
    for (SchemaTable t : s.tables) {
        // With VersionRow::NoTable the old database has no CONFIGURACOES at all, so the upgrade
        // must make it.
        bool absent = !withConfiguracoes && named("CONFIGURACOES", t.name);
        for (const Added &a : addedTables)
            absent = absent || (named(a.table, t.name) && version < a.level);
        if (absent)
            continue;
        // Columns are rebuilt in their declared order, so a dropped column appended below ends up
        // last.
        QList<SchemaColumn> columns;
        // Taken by value: its type may be changed before it is kept.
        for (SchemaColumn c : t.columns) {
            bool skip = false;
            for (const Added &a : addedColumns)
                skip = skip ||
                       (named(a.table, t.name) && named(a.column, c.name) && version < a.level);
            if (skip)
                continue;
            // Entries are in level order and the loop stops at the first that applies:
            // OPS.DOCUMENTO at version 5 takes VARCHAR(15) from level 11, at version 20 skips that
            // entry and takes VARCHAR(20) from level 29, and at 29 keeps its current type.
            bool older = false;
            for (const Older &o : olderTypes)
                if (named(o.table, t.name) && named(o.column, c.name) && version < o.level) {
                    c.type = QString::fromLatin1(o.type);
                    older = true;
                    break;
                }
            // A column given an older type keeps it; any other DOUBLE PRECISION column becomes
            // FLOAT unless doubleColumns lists it at or above its level, so CONTA.VALOR is FLOAT
            // at version 28 and DOUBLE PRECISION at 29.
            if (!older && c.type == QLatin1String("DOUBLE PRECISION")) {
                bool isDouble = false;
                for (const Added &d : doubleColumns)
                    isDouble = isDouble || (named(d.table, t.name) && named(d.column, c.name) &&
                                            version >= d.level);
                if (!isDouble)
                    c.type = QStringLiteral("FLOAT");
            }
            columns << c;
        }
        // Columns the ladder later drops are added back at the end of the table, nullable and
        // without default, while the version is below the level: OPS.TICKET exists at versions 1
        // and 10, not at 11.
        for (const Older &d : droppedColumns)
            if (named(d.table, t.name) && version < d.level)
                columns << SchemaColumn{QString::fromLatin1(d.column), QString::fromLatin1(d.type),
                                        false, QString()};
        t.columns = columns;
        tables << t;
    }
    s.tables = tables;
    // Only the lists' unique indexes are as old as their tables.
    QList<SchemaIndex> indexes;
    // s.tables was replaced above, so an index on a table the old layout lacks is dropped here
    // too.
    for (const SchemaIndex &i : s.indexes)
        if (i.unique && s.table(i.table))
            indexes << i;
    s.indexes = indexes;
    // removeAll takes out every copy of the name, and does nothing when it is absent.
    for (const char *sequence : laterSequences)
        s.sequences.removeAll(QString::fromLatin1(sequence));
    QList<SchemaTrigger> triggers;
    for (const SchemaTrigger &t : s.triggers) {
        bool absent = false;
        // A trigger is dropped while any matching entry is below its level.
        for (const Added &a : addedTriggers)
            absent = absent || (named(a.table, t.name) && version < a.level);
        if (!absent)
            triggers << t;
    }
    s.triggers = triggers;
    return s;
}

// The CREATE DATABASE statement runs with zero database and transaction handles; the call attaches
// the handle to the new file, which is then detached so TDM can open it by its path. The page
// size, character set and collation are fixed here.
void createEmptyDatabase(const QString &path)
{
    // QFile::encodeName gives the path in the form the file system takes.
    const QByteArray sql = "CREATE DATABASE '" + QFile::encodeName(path) +
                           "' PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252 COLLATION WIN_PTBR";
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        QFAIL("cannot create the old database");
    isc_detach_database(status, &db);
}

// NoTable: no CONFIGURACOES table; NoRow: the table without the version row; Row: the table with a
// row holding the version.
enum class VersionRow { NoTable, NoRow, Row };

// An old database in a throwaway program folder, opened as DM.
class OldDatabase
{
public:
    // The layout is computed in the initializer, before the body creates the file and tables from
    // it; the previous DM is kept before the new TDM replaces it, and only then does Conectar run,
    // so every ExecutarSql through DM->Con below goes to the old database.
    OldDatabase(int version, VersionRow row)
        : m_layout(layoutAt(version, row != VersionRow::NoTable))
    {
        // The same file name is rebuilt by location(), which callers use to reconnect.
        const QString path = m_folder.file(QStringLiteral("Dados.FDB"));
        createEmptyDatabase(path);
        m_dm = std::make_unique<TDM>();
        m_previous = DM;
        DM = m_dm.get();
        m_dm->Conectar(DatabaseLocation::embeddedFile(path));
        // Each statement of the old layout runs in turn; one that fails stops the test through
        // ExecutarSql.
        for (const QString &statement : m_layout.creationStatements())
            ExecutarSql(DM->Con, statement);
        // Only VersionRow::Row stores a version; with NoRow the table is there but empty.
        if (row == VersionRow::Row)
            ExecutarSql(
                DM->Con,
                QStringLiteral("insert into CONFIGURACOES (CODIGO, VERSAODB) values (?, ?)"),
                {CodigoVersaoBanco, version});
    }
    // The TDM is released before the previous DM is put back, so the global never points at a
    // destroyed object.
    ~OldDatabase()
    {
        m_dm.reset();
        DM = m_previous;
    }
    // Tests write the program's files into this folder and check afterwards which of them remain.
    const ProgramFolder &folder() const { return m_folder; }
    const Schema &layout() const { return m_layout; }
    // A fresh location for the same file, used to reconnect after Desconectar.
    DatabaseLocation location() const
    {
        return DatabaseLocation::embeddedFile(m_folder.file(QStringLiteral("Dados.FDB")));
    }

private:
    // Declared first, so it exists before the constructor body uses it and is destroyed after
    // every other member.
    ProgramFolder m_folder;
    Schema m_layout;
    std::unique_ptr<TDM> m_dm;
    // The DM in force before this database; restored by the destructor.
    TDM *m_previous = nullptr;
};

// ---- Checks

QString describe(const SchemaColumn &c)
{
    // Gives "NAME TYPE[ NOT NULL][ DEFAULT value]", for example "VALOR DOUBLE PRECISION" for a
    // nullable column without default.
    return QStringLiteral("%1 %2%3%4")
        .arg(c.name, c.type, c.notNull ? QStringLiteral(" NOT NULL") : QString(),
             c.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + c.defaultValue);
}

// What differs between two catalogues: tables with their columns in order, keys, indexes,
// triggers with their bodies, sequences.
QStringList differences(const Schema &expected, const Schema &found)
{
    // Each entry is one readable difference; an empty list means the catalogues match.
    QStringList d;
    for (const SchemaTable &t : expected.tables) {
        const SchemaTable *f = found.table(t.name);
        // A missing table is reported once; its columns and keys are not compared.
        if (!f) {
            d << QStringLiteral("missing table ") + t.name;
            continue;
        }
        // Upper-cased descriptions, so only case in names or defaults does not count as a
        // difference.
        QStringList want, have;
        for (const SchemaColumn &c : t.columns)
            want << describe(c).toUpper();
        for (const SchemaColumn &c : f->columns)
            have << describe(c).toUpper();
        // Compared as ordered lists: a column in another position counts as a difference, as it
        // would for CONTA.VALOR left at the end of its table.
        if (want != have)
            d << t.name + QStringLiteral(": want ") + want.join(QStringLiteral(", ")) +
                     QStringLiteral("; have ") + have.join(QStringLiteral(", "));
        // Relies on SchemaTable::primaryKey's own equality, column order included.
        if (t.primaryKey != f->primaryKey)
            d << t.name + QStringLiteral(": primary key");
        // Keys are reduced to name, columns and referenced table, then sorted, so their order in
        // the catalogue does not matter.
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
    // Tables only in `found` are reported too, so an upgrade that leaves a temporary table fails.
    for (const SchemaTable &f : found.tables)
        if (!expected.table(f.name))
            d << QStringLiteral("extra table ") + f.name;
    // Indexes and triggers are compared as sorted sets of strings, each joining every field
    // compared; a mismatch lists what was found.
    QStringList idxWant, idxHave, trWant, trHave;
    // Unique and descending flags take part as 0 or 1, so a change of either counts.
    for (const auto &i : expected.indexes)
        idxWant << i.name + i.table + i.columns.join(QLatin1Char(',')) + i.expression +
                       QString::number(i.unique) + QString::number(i.descending);
    for (const auto &i : found.indexes)
        idxHave << i.name + i.table + i.columns.join(QLatin1Char(',')) + i.expression +
                       QString::number(i.unique) + QString::number(i.descending);
    // Triggers compare with their bodies: the same name with other text is a difference.
    for (const auto &t : expected.triggers)
        trWant << t.name + QLatin1Char(' ') + t.table + QLatin1Char(' ') + t.body;
    for (const auto &t : found.triggers)
        trHave << t.name + QLatin1Char(' ') + t.table + QLatin1Char(' ') + t.body;
    idxWant.sort();
    idxHave.sort();
    trWant.sort();
    trHave.sort();
    if (idxWant != idxHave)
        d << QStringLiteral("indexes: ") + idxHave.join(QLatin1Char(' '));
    if (trWant != trHave)
        d << QStringLiteral("triggers: ") + trHave.join(QLatin1Char(' '));
    // Sequences as sorted name lists.
    QStringList seqWant = expected.sequences, seqHave = found.sequences;
    seqWant.sort();
    seqHave.sort();
    if (seqWant != seqHave)
        d << QStringLiteral("sequences: ") + seqHave.join(QLatin1Char(' '));
    return d;
}

// The catalogue of a database made new by the program.
const Schema &newCatalogue()
{
    // Built once, the first time it is asked for; the TestDatabase lives only while its catalogue
    // is read, and the copy is reused by every test.
    static const Schema catalogue = [] {
        TestDatabase db;
        // Read through DM, which the TestDatabase above is expected to point at its new database.
        return LerCatalogo(DM->Con);
    }();
    // A reference to the static, valid for the whole run.
    return catalogue;
}

// Zero-based position of the column in the table, or -1 when either the table or the column is
// missing; names compare with case.
int columnIndex(const Schema &s, const QString &table, const QString &column)
{
    const SchemaTable *t = s.table(table);
    // A null table ends the loop at once and falls through to -1.
    for (int i = 0; t && i < t->columns.size(); ++i)
        if (t->columns[i].name == column)
            return i;
    return -1;
}

// The first value of a query as text, through TextoCampo.
QString text(const QString &sql)
{
    return TextoCampo(ValorSql(DM->Con, sql));
}

// The version stored in CONFIGURACOES; with no row or a null value toInt gives 0.
int storedVersion()
{
    return ValorSql(DM->Con, QStringLiteral("select VERSAODB from CONFIGURACOES where CODIGO = ?"),
                    {CodigoVersaoBanco})
        .toInt();
}

// A short form of ExecutarSql on the current DM.
void exec(const QString &sql, const QVariantList &values = {})
{
    ExecutarSql(DM->Con, sql, values);
}

// Changes of the layout since the database was opened: every ALTER raises a table's format.
int formatSum()
{
    // Taking the sum over user tables: equal sums before and after a call show it altered no
    // table.
    return ValorSql(DM->Con, QStringLiteral("select sum(rdb$format) from rdb$relations "
                                            "where coalesce(rdb$system_flag, 0) = 0"))
        .toInt();
}

// ---- Values of every kind in every column of an old database

// A value for a column of the old layout: texts fill the column to its size, with accents;
// the second row leaves every column that allows it empty.
QVariant sampleValue(const QString &table, const SchemaColumn &c, int row, bool key)
{
    // Types are compared in upper case and exactly, so "NUMERIC(15,2)" matches the NUMERIC prefix
    // while other names fall through to the bytes below.
    const QString type = c.type.toUpper();
    // Key columns get the row number, as text for character keys, so the two rows of a table never
    // share a key.
    if (key)
        return type.contains(QLatin1String("CHAR")) ? QVariant(QString::number(row))
                                                    : QVariant(row);
    // Row 2 tests that empty values survive; NOT NULL columns get the row-1 value instead.
    if (row == 2 && !c.notNull)
        return QVariant();
    // For a text column the phrase repeats past the size and is cut to it, so every character
    // place is used: a VARCHAR(15) of OPS in row 1 holds "OPS Ação nº 1 d".
    if (const int length = c.textLength()) {
        QString t;
        while (t.size() < length)
            t += QStringLiteral("%1 Ação nº %2 de São João; ").arg(table).arg(row);
        return t.left(length);
    }
    if (type == QLatin1String("FLOAT"))
        return 1234.56; // stored as the nearest single-precision number
    // 7/64 as its fraction, so a double holds it exactly and any loss in a conversion shows.
    if (type == QLatin1String("DOUBLE PRECISION"))
        return 98765432.109375;
    // Four decimals: a NUMERIC with fewer is rounded when stored, and the snapshot taken after
    // filling compares with that stored value.
    if (type.startsWith(QLatin1String("NUMERIC")))
        return 3125.6781;
    // Integer columns of every width take the same small number.
    if (type == QLatin1String("INTEGER") || type == QLatin1String("SMALLINT") ||
        type == QLatin1String("BIGINT"))
        return 42;
    // A leap day, so a date conversion that loses it shows.
    if (type == QLatin1String("DATE"))
        return QDate(2020, 2, 29);
    if (type == QLatin1String("TIME"))
        return QTime(13, 45, 10);
    if (type == QLatin1String("TIMESTAMP"))
        return QDateTime(QDate(2020, 2, 29), QTime(13, 45, 10));
    // 18 characters times 600 gives 10800 characters, longer than any VARCHAR here.
    if (type == QLatin1String("BLOB SUB_TYPE TEXT"))
        return QStringLiteral("Observação longa. ").repeated(600);
    // Any other type takes all 256 byte values, in order.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

// Two rows in every table of the layout that references no other.
void fillEveryColumn(const Schema &layout)
{
    // Tables with foreign keys would need rows in the tables they reference, so they stay empty;
    // CONFIGURACOES keeps only the version row OldDatabase wrote.
    for (const SchemaTable &t : layout.tables) {
        if (!t.foreignKeys.isEmpty() || t.name == QLatin1String("CONFIGURACOES"))
            continue;
        // One "?" per column, so the insert names every column of the old layout and the values
        // bind in the same order.
        QStringList names, marks;
        for (const SchemaColumn &c : t.columns) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        // Row 1 fills every column; row 2 differs in its key and leaves the nullable columns
        // empty.
        for (int row = 1; row <= 2; ++row) {
            QVariantList values;
            for (const SchemaColumn &c : t.columns)
                values << sampleValue(t.name, c, row, t.primaryKey.contains(c.name));
            exec(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(t.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 values);
        }
    }
}

// Any null becomes "<null>", so a value that turns null is seen as lost.
QString normalized(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    switch (v.typeId()) {
    // Every numeric kind becomes a double written with 17 significant digits, enough to tell any
    // two doubles apart; a FLOAT, an INTEGER and a DOUBLE PRECISION holding the same number
    // compare equal, so a widened column still matches.
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toDouble(), 'g', 17);
    // Dates and times use QVariant's own text, so the same value in either snapshot gives the same
    // text.
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return v.toString();
    // Texts and bytes go through TextoCampo.
    default:
        return TextoCampo(v);
    }
}

// Every value of the layout's tables, as "TABLE key COLUMN" -> text; a table without a key
// gives its rows as wholes.
QMap<QString, QString> snapshot(const Schema &layout, const QStringList &skipColumns = {})
{
    // Keys are "TABLE key COLUMN" for keyed tables; QMap keeps them sorted, so the lost list comes
    // out in order.
    QMap<QString, QString> values;
    for (const SchemaTable &t : layout.tables) {
        if (t.name == QLatin1String("CONFIGURACOES"))
            continue; // the upgrade's own row
        // Only the old layout's columns are read, less those the ladder drops on purpose, so the
        // same query runs before and after the upgrade.
        QStringList names;
        for (const SchemaColumn &c : t.columns)
            if (!skipColumns.contains(t.name + QLatin1Char('.') + c.name))
                names << c.name;
        // One query per table of the layout.
        QSqlQuery q = ExecutarSql(
            DM->Con, QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), t.name));
        while (q.next()) {
            QStringList key, whole;
            for (int i = 0; i < names.size(); ++i) {
                // Key parts are taken in the order of the selected columns, joined with "|".
                if (t.primaryKey.contains(names[i]))
                    key << normalized(q.value(i));
                whole << normalized(q.value(i));
            }
            // A table without a key gives each row as one whole entry with an empty value; a
            // changed row then shows as one entry missing.
            if (key.isEmpty()) {
                values[t.name + QLatin1Char(' ') + whole.join(QLatin1Char('|'))] = QString();
                continue;
            }
            // Otherwise one entry per column, so a single changed value is reported alone.
            for (int i = 0; i < names.size(); ++i)
                values[QStringList{t.name, key.join(QLatin1Char('|')), names[i]}.join(
                    QLatin1Char(' '))] = whole[i];
        }
    }
    return values;
}

// What `before` holds that `after` lost or changed.
QStringList lostValues(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    // Only the keys of `before` are checked; new columns and rows in `after` are ignored.
    QStringList lost;
    for (auto i = before.cbegin(); i != before.cend(); ++i)
        if (!after.contains(i.key()) || after.value(i.key()) != i.value())
            lost << i.key().left(120) + QStringLiteral(": ") + i.value().left(40) +
                        QStringLiteral(" -> ") + after.value(i.key(), "<none>").left(40);
    return lost;
}

// Each of these a FLOAT stores exactly, so after the move to DOUBLE PRECISION they compare with
// ==.
const double amounts[] = {1234.5, -0.25, 8765432.0, 0.0}; // exact in an old FLOAT column

// The number the next transaction will take (asking it starts none).
qint64 nextTransaction()
{
    // Reads through the attachment handle of DM->Con, outside any transaction.
    isc_db_handle handle = HandleDoBanco(DM->Con);
    // The request lists one item; the reply starts with that item's code, then a two-byte length,
    // then the value.
    const char item[] = {char(isc_info_next_transaction)};
    char buffer[32] = {};
    ISC_STATUS_ARRAY status = {};
    // -1 when the call fails or the reply begins with another item.
    if (isc_database_info(status, &handle, sizeof item, item, sizeof buffer, buffer) ||
        buffer[0] != char(isc_info_next_transaction))
        return -1;
    // isc_vax_integer reads the length and the value in the server's little-endian byte order.
    const short size = short(isc_vax_integer(buffer + 1, 2));
    return isc_vax_integer(buffer + 3, size);
}

// Four postings with IDCONTA "1" to "4" carry the amounts in order, and a fifth, "5", has no
// VALOR, so the move must also keep a null.
void insertPostings()
{
    for (int i = 0; i < 4; ++i)
        exec(QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA, VALOR) values ('1', ?, ?)"),
             {QString::number(i + 1), amounts[i]});
    exec(QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA) values ('1', '5')"));
}

// Ordered by IDCONTA as a number; expects the four amounts in order, then the null of the fifth
// posting, then nothing more.
void checkPostings()
{
    // Rows 1 to 5 come back in the order insertPostings wrote them.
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

// Each test builds its own database, old or new, and runs the upgrade on it, except the conversion
// check, which only calls ComoConverterTipo.
class TestAtualizaBanco : public QObject
{
    Q_OBJECT

private slots:
    // Makes the reference catalogue before any test replaces DM with an old database.
    void initTestCase() { newCatalogue(); }

    // Each row gives a column's old and wanted types and how ComoConverterTipo must treat them: in
    // place, by copying, not at all, or nothing to do.
    void conversionKeepsEveryValue_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<ConversaoTipo>("how");
        auto row = [](const char *from, const char *to, ConversaoTipo how) {
            QTest::addRow("%s -> %s", from, to)
                << QString::fromLatin1(from) << QString::fromLatin1(to) << how;
        };
        row("VARCHAR(50)", "VARCHAR(128)", ConversaoTipo::NoLugar);
        row("VARCHAR(60)", "VARCHAR(60)", ConversaoTipo::Nenhuma);
        // Narrowing a text, shrinking a scale, moving between integers and texts, or from DATE to
        // TIMESTAMP, are all expected to be refused.
        row("VARCHAR(80)", "VARCHAR(60)", ConversaoTipo::Impossivel);
        row("CHAR(5)", "VARCHAR(12)", ConversaoTipo::NoLugar);
        row("VARCHAR(8000)", "BLOB SUB_TYPE TEXT", ConversaoTipo::PorCopia);
        // FLOAT to DOUBLE PRECISION and INTEGER to DOUBLE PRECISION change in place, while NUMERIC
        // to DOUBLE PRECISION needs a copy.
        row("FLOAT", "DOUBLE PRECISION", ConversaoTipo::NoLugar);
        row("INTEGER", "DOUBLE PRECISION", ConversaoTipo::NoLugar);
        row("NUMERIC(18,4)", "DOUBLE PRECISION", ConversaoTipo::PorCopia);
        row("DOUBLE PRECISION", "FLOAT", ConversaoTipo::Impossivel);
        row("DOUBLE PRECISION", "NUMERIC(18,2)", ConversaoTipo::Impossivel);
        row("NUMERIC(15,2)", "NUMERIC(18,2)", ConversaoTipo::NoLugar);
        row("NUMERIC(18,4)", "NUMERIC(18,2)", ConversaoTipo::Impossivel);
        row("SMALLINT", "INTEGER", ConversaoTipo::NoLugar);
        row("BIGINT", "INTEGER", ConversaoTipo::Impossivel);
        row("VARCHAR(12)", "INTEGER", ConversaoTipo::Impossivel);
        row("BLOB SUB_TYPE TEXT", "VARCHAR(8000)", ConversaoTipo::Impossivel);
        row("DATE", "TIMESTAMP", ConversaoTipo::Impossivel);
    }

    // Compares ComoConverterTipo's answer for each row with the expected ConversaoTipo.
    void conversionKeepsEveryValue()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(ConversaoTipo, how);
        QCOMPARE(ComoConverterTipo(from, to), how);
    }

    // A database as older versions left it (FLOAT amounts, short documents and passwords,
    // text audits, no liquidation or chat-bot tables), with a value in every column: after
    // the upgrade its catalogue is a new database's, column by column, and every value is
    // still there.
    void oldDatabaseReachesCurrentLayoutKeepingValues_data()
    {
        // The first two rows have no version to read: no CONFIGURACOES, or the table without the
        // version row.
        QTest::addColumn<VersionRow>("row");
        QTest::addColumn<int>("version");
        QTest::newRow("sem CONFIGURACOES") << VersionRow::NoTable << 1;
        QTest::newRow("sem a linha 000001") << VersionRow::NoRow << 1;
        QTest::newRow("versão 1") << VersionRow::Row << 1;
        // Levels 11, 28 and 30 start the ladder at different points and take only the rest.
        QTest::newRow("versão 11") << VersionRow::Row << 11;
        QTest::newRow("versão 28") << VersionRow::Row << 28;
        QTest::newRow("versão 30") << VersionRow::Row << 30;
    }

    // Builds the old database, fills it, takes a snapshot, upgrades it, then checks the catalogue,
    // the version and the values, and that a second start changes nothing.
    void oldDatabaseReachesCurrentLayoutKeepingValues()
    {
        QFETCH(VersionRow, row);
        QFETCH(int, version);
        // Replaces DM for the whole test and restores it at the end of the scope.
        OldDatabase db(version, row);
        fillEveryColumn(db.layout());
        // Two settings files in the program folder; after the upgrade GridPesqOP.ini remains only
        // from version 29 on, GridConta.ini at every version.
        db.folder().write(QStringLiteral("GridPesqOP.ini"), "[x]\n");
        db.folder().write(QStringLiteral("GridConta.ini"), "[x]\n");
        // Columns the ladder drops on purpose.
        QStringList dropped;
        for (const Older &d : droppedColumns)
            dropped << QStringLiteral("%1.%2").arg(QLatin1String(d.table), QLatin1String(d.column));
        // Taken after filling, so values rounded by the old column types are what must survive.
        const QMap<QString, QString> before = snapshot(db.layout(), dropped);

        // An empty list: nothing left that needs a hand.
        QCOMPARE(AtualizarBanco(), QStringList());

        const Schema catalogue = LerCatalogo(DM->Con);
        // The whole catalogue, column order included, must be a new database's.
        VERIFY_EMPTY(differences(newCatalogue(), catalogue));
        QCOMPARE(storedVersion(), CurrentSchema().version);
        // The same query as before the upgrade, over the old layout's columns, so new columns do
        // not count.
        VERIFY_EMPTY(lostValues(before, snapshot(db.layout(), dropped)));

        // What the levels and the last step give the rows that were there.
        if (version < 27)
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from OPS where "
                                                      "GEROULIQUIDACAO = 'N'"))
                         .toInt(),
                     2);
        // OPS_APAGADOS.GEROULIQUIDACAO is Never in addedColumns, so both filled rows receive 'N'
        // whatever the version.
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from OPS_APAGADOS where "
                                                  "GEROULIQUIDACAO = 'N'"))
                     .toInt(),
                 2);
        QCOMPARE(QFile::exists(db.folder().file(QStringLiteral("GridPesqOP.ini"))), version >= 29);
        QVERIFY(QFile::exists(db.folder().file(QStringLiteral("GridConta.ini"))));
        // OPS_BANCO is added at level 14, so below 15 it is empty before the upgrade fills it from
        // the orders.
        if (version < 15) {
            // The lists are filled from the orders once.
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from OPS_BANCO b "
                                                      "join OPS o on o.BANCO = b.BANCO"))
                         .toInt(),
                     1);
        }
        // MOSTRAAVULSOFECHAMENTO is added at level 21; both PARAMETROS rows must end with 'S'.
        if (version < 21) {
            QCOMPARE(text(QStringLiteral("select list(MOSTRAAVULSOFECHAMENTO) from PARAMETROS")),
                     QStringLiteral("S,S"));
        }

        // A second start finds nothing to do.
        const int format = formatSum();
        // Runs again on the upgraded database: the format sum shows whether any ALTER ran.
        QCOMPARE(AtualizarBanco(), QStringList());
        QCOMPARE(formatSum(), format);
        VERIFY_EMPTY(differences(newCatalogue(), LerCatalogo(DM->Con)));
    }

    // A failure between the steps that move the amounts into their new column, then a
    // restart: every amount is still there.
    void amountsSurviveRestartAfterFailure_data()
    {
        // How many of the seven replayed steps ran before the failure.
        QTest::addColumn<int>("stepsDone");
        QTest::newRow("coluna temporária criada, vazia") << 1;
        QTest::newRow("valores copiados") << 2;
        QTest::newRow("VALOR apagado") << 3;
        QTest::newRow("VALOR recriado, vazio") << 4;
        QTest::newRow("VALOR preenchido") << 5;
        QTest::newRow("VALOR na posição 9") << 6;
        QTest::newRow("temporária apagada, versão não gravada") << 7;
    }

    // Replays the first `stepsDone` steps of moving CONTA.VALOR from FLOAT into DOUBLE PRECISION
    // on a version-28 database, then lets the upgrade run from that state.
    void amountsSurviveRestartAfterFailure()
    {
        QFETCH(int, stepsDone);
        OldDatabase db(28, VersionRow::Row);
        insertPostings();
        // Copy into VALORNEW, drop and add VALOR, copy back, put it at position 9, drop VALORNEW:
        // each prefix leaves a different half-done state.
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

        // Its returned list is not checked here; the values, the catalogue and the version are.
        AtualizarBanco();

        checkPostings();
        const Schema catalogue = LerCatalogo(DM->Con);
        // Zero-based 8 is position 9, where the last step places VALOR.
        QCOMPARE(columnIndex(catalogue, "CONTA", "VALOR"), 8);
        QCOMPARE(columnIndex(catalogue, "CONTA", "VALORNEW"), -1);
        VERIFY_EMPTY(differences(newCatalogue(), catalogue));
        QCOMPARE(storedVersion(), 30);
    }

    // Only three of the four states are replayed: after the first, third and fourth steps.
    void pricesSurviveRestartAfterFailure_data()
    {
        QTest::addColumn<int>("stepsDone");
        QTest::newRow("temporária vazia") << 1;
        QTest::newRow("preço apagado") << 3;
        QTest::newRow("preço recriado, vazio") << 4;
    }

    // Replays part of moving the two PARAMETROS prices into DOUBLE PRECISION on a version-29
    // database, then upgrades.
    void pricesSurviveRestartAfterFailure()
    {
        QFETCH(int, stepsDone);
        OldDatabase db(29, VersionRow::Row);
        // Values with four decimals, kept exactly by the old NUMERIC(18,4) columns.
        exec(QStringLiteral("insert into PARAMETROS (CODEMPRESA, PRECOMILPADRAO, "
                            "PRECOMILCLIENTEOURO) values ('1', 312.5678, 300.1234)"));
        const QStringList steps = {
            QStringLiteral("ALTER TABLE PARAMETROS ADD PRECOMILPADRAONEW DOUBLE PRECISION"),
            QStringLiteral("update PARAMETROS SET PRECOMILPADRAONEW = PRECOMILPADRAO"),
            QStringLiteral("ALTER TABLE PARAMETROS DROP PRECOMILPADRAO"),
            QStringLiteral("ALTER TABLE PARAMETROS ADD PRECOMILPADRAO DOUBLE PRECISION")};
        // Only PRECOMILPADRAO's steps are replayed; PRECOMILCLIENTEOURO is still untouched when
        // the upgrade starts.
        for (int i = 0; i < stepsDone; ++i)
            exec(steps[i]);

        AtualizarBanco();

        QSqlQuery p = ExecutarSql(
            DM->Con, QStringLiteral("select PRECOMILPADRAO, PRECOMILCLIENTEOURO from PARAMETROS"));
        QVERIFY(p.next());
        QCOMPARE(p.value(0).toDouble(), 312.5678);
        QCOMPARE(p.value(1).toDouble(), 300.1234);
        const Schema catalogue = LerCatalogo(DM->Con);
        // Both prices end at their declared places, 8 and 9, zero-based.
        QCOMPARE(columnIndex(catalogue, "PARAMETROS", "PRECOMILPADRAO"), 8);
        QCOMPARE(columnIndex(catalogue, "PARAMETROS", "PRECOMILCLIENTEOURO"), 9);
        VERIFY_EMPTY(differences(newCatalogue(), catalogue));
    }

    // The last step's own type change (audit texts into a text blob) stopped by a failure:
    // the next start finishes it and no text is lost.
    void auditTextsSurviveRestartAfterFailure_data()
    {
        QTest::addColumn<int>("stepsDone");
        QTest::newRow("temporária criada, vazia") << 1;
        QTest::newRow("textos copiados") << 2;
        QTest::newRow("CONTEUDO apagado") << 3;
        QTest::newRow("CONTEUDO recriado, vazio") << 4;
    }

    // Replays part of changing AUDITORIA.CONTEUDO into a text blob on a version-30 database; the
    // text is 22 characters times 300, 6600 characters, inside VARCHAR(8000).
    void auditTextsSurviveRestartAfterFailure()
    {
        QFETCH(int, stepsDone);
        OldDatabase db(30, VersionRow::Row);
        const QString longText = QStringLiteral("Alteração de cliente; ").repeated(300);
        exec(QStringLiteral("insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, CONTEUDO) "
                            "values ('1', '1', ?)"),
             {longText});
        const QStringList steps = {
            QStringLiteral("ALTER TABLE AUDITORIA ADD CONTEUDONEW BLOB SUB_TYPE TEXT"),
            QStringLiteral("update AUDITORIA SET CONTEUDONEW = CONTEUDO"),
            QStringLiteral("ALTER TABLE AUDITORIA DROP CONTEUDO"),
            QStringLiteral("ALTER TABLE AUDITORIA ADD CONTEUDO BLOB SUB_TYPE TEXT")};
        for (int i = 0; i < stepsDone; ++i)
            exec(steps[i]);

        // The move must finish without leaving anything reported.
        QCOMPARE(AtualizarBanco(), QStringList());

        QCOMPARE(text(QStringLiteral("select CONTEUDO from AUDITORIA")), longText);
        VERIFY_EMPTY(differences(newCatalogue(), LerCatalogo(DM->Con)));
    }

    // What cannot change without losing data stays as it is, and is reported.
    void unmendableDifferencesAreLeftAndListed()
    {
        // Makes two differences the upgrade cannot mend without loss, then checks they are
        // reported, their data kept, and the rest mended.
        OldDatabase db(30, VersionRow::Row);
        // "ESTAÇÃO-" is 8 characters; 9 of them make 72, cut to 70, longer than the 60 the
        // declared layout wants.
        const QString name = QStringLiteral("ESTAÇÃO-").repeated(9).left(70);
        // Wider than declared and then filled with a 70-character value, so narrowing back would
        // cut it.
        exec(QStringLiteral("ALTER TABLE AUDITORIA ALTER COLUMN TERMINAL TYPE VARCHAR(80)"));
        // NOME is made nullable and a row is stored without it, so making it mandatory again would
        // fail.
        exec(QStringLiteral("ALTER TABLE OPS_LIQUIDACAO ALTER NOME DROP NOT NULL"));
        exec(QStringLiteral("insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, TERMINAL) "
                            "values ('1', '1', ?)"),
             {name});
        exec(QStringLiteral("insert into OPS_LIQUIDACAO (CODOPLIQUIDACAO, CODEMPRESA, REMETENTE, "
                            "CODUSUARIO) values ('1', '1', 'LOJA', '1')"));

        // The reports are sorted so the comparison does not depend on the order they were found.
        QStringList pendencias = AtualizarBanco();

        pendencias.sort();
        QCOMPARE(
            pendencias,
            QStringList({QStringLiteral("AUDITORIA.TERMINAL: VARCHAR(80) em vez de VARCHAR(60)"),
                         QStringLiteral("OPS_LIQUIDACAO.NOME: obrigatória, com linhas sem "
                                        "valor")}));
        // The long terminal name and the empty NOME are still there.
        QCOMPARE(text(QStringLiteral("select TERMINAL from AUDITORIA")), name);
        QVERIFY(ValorSql(DM->Con, QStringLiteral("select NOME from OPS_LIQUIDACAO")).isNull());
        // Everything else was mended.
        const Schema catalogue = LerCatalogo(DM->Con);
        // SENHA is VARCHAR(50) in the old layout and CONTA.MIL FLOAT, since doubleColumns does not
        // list it; both were changed.
        QCOMPARE(catalogue.table("USUARIO")->column("SENHA")->type, QStringLiteral("VARCHAR(128)"));
        QCOMPARE(catalogue.table("CONTA")->column("MIL")->type, QStringLiteral("DOUBLE PRECISION"));
    }

    // The lists of level 14 made already by a start that failed later in the level.
    void listTablesAlreadyThere()
    {
        // A version-13 database where OPS_BANCO was already created and filled, as by a start that
        // stopped later in level 14.
        OldDatabase db(13, VersionRow::Row);
        exec(CurrentSchema().table(QStringLiteral("OPS_BANCO"))->createStatement());
        exec(QStringLiteral("insert into OPS_BANCO (BANCO) values ('BANCO B')"));

        // Level 14 must go past the existing table without making it again or losing its row.
        AtualizarBanco();

        VERIFY_EMPTY(differences(newCatalogue(), LerCatalogo(DM->Con)));
        // OPS is empty here, so filling from the orders adds nothing: only the row stored above
        // remains.
        QCOMPARE(text(QStringLiteral("select list(BANCO) from OPS_BANCO")),
                 QStringLiteral("BANCO B"));
    }

    // Level 28 stores its number only when it added its column; level 29 still runs.
    void level28ColumnAlreadyThere()
    {
        // A version-27 database where the level-28 column already exists with a value.
        OldDatabase db(27, VersionRow::Row);
        exec(QStringLiteral("ALTER TABLE PARAMETROS ADD CONTALANCOUROSEMTEOR VARCHAR(1)"));
        exec(QStringLiteral("insert into PARAMETROS (CODEMPRESA, CONTALANCOUROSEMTEOR) "
                            "values ('1', 'S')"));
        insertPostings();

        AtualizarBanco();

        // The stored 'S' is not overwritten.
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select CONTALANCOUROSEMTEOR from PARAMETROS")),
                 QVariant(QStringLiteral("S")));
        // Level 29 and above still run: the version ends at 30 and the postings' amounts are kept.
        QCOMPARE(storedVersion(), 30);
        checkPostings();
    }

    // A database made new is at the current level and matches the declared layout: the
    // every-start steps change nothing.
    void newDatabaseChangesNothing()
    {
        // A database the program just made, with its own DM.
        TestDatabase db;
        const Schema before = LerCatalogo(DM->Con);
        const int format = formatSum();
        QCOMPARE(AtualizarBanco(), QStringList());
        QCOMPARE(formatSum(), format);
        VERIFY_EMPTY(differences(before, LerCatalogo(DM->Con)));
        QCOMPARE(storedVersion(), CurrentSchema().version);
        // Still a single row in CONFIGURACOES after the upgrade.
        QCOMPARE(db.count(QStringLiteral("CONFIGURACOES")), 1);
    }

    // Every transaction costs a database with synchronous writes a flushed write: checking an
    // up-to-date database at a start takes a few, not one per read.
    void upToDateDatabaseIsCheckedInFewTransactions()
    {
        // The first upgrade brings the database to date; only the second, on an up-to-date
        // database, is counted.
        TestDatabase db;
        QCOMPARE(AtualizarBanco(), QStringList());
        // Asking the next transaction number starts none, so only the upgrade's own transactions
        // make the difference.
        const qint64 antes = nextTransaction();
        QCOMPARE(AtualizarBanco(), QStringList());
        const qint64 usadas = nextTransaction() - antes;
        // More than 12 transactions for a database with nothing to do fails, showing the count.
        QVERIFY2(usadas <= 12, qPrintable(QString::number(usadas)));
    }

    // Hidden accounts stored twice before the unique index: one row stays, the lowest key,
    // and the index is made.
    void repeatedHiddenAccountsLeaveOneRow()
    {
        // The unique index is dropped so repeated rows can be stored, as they were before it
        // existed.
        TestDatabase db;
        exec(QStringLiteral("drop index UNQ_PESSOABLOQUSUARIO"));
        const QString insert = QStringLiteral(
            "insert into PESSOABLOQUSUARIO (CODPESSOABLOQUSUARIO, CODEMPRESA, CODUSUARIO, "
            "CODPESSOA) values (?, '1', ?, ?)");
        // User 5 with person 11 is stored three times, keys "10", "9" and "12"; the pairs (6, 11)
        // and (5, 12) once each.
        for (const auto &[chave, usuario, pessoa] :
             QList<std::tuple<QString, QString, QString>>{{"10", "5", "11"},
                                                          {"9", "5", "11"},
                                                          {"12", "5", "11"},
                                                          {"13", "6", "11"},
                                                          {"14", "5", "12"}})
            exec(insert, {chave, usuario, pessoa});

        // The upgrade removes the repeats and makes the index again.
        QCOMPARE(AtualizarBanco(), QStringList());

        QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select CODPESSOABLOQUSUARIO from "
                                                          "PESSOABLOQUSUARIO order by "
                                                          "CODUSUARIO, CODPESSOA"));
        QStringList chaves;
        while (q.next())
            chaves << q.value(0).toString();
        // Ordered by user, then person: (5, 11) keeps "9", its lowest key, then (5, 12) gives "14"
        // and (6, 11) gives "13".
        QCOMPARE(chaves, (QStringList{"9", "14", "13"}));
        // A second (6, 11) row is refused: the unique index is back.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, exec(insert, {"15", "6", "11"}));
    }

    // The page cache reaches the header of an old database, and the engine uses it once the
    // database is opened again; a value a shop set itself is kept.
    void pageCacheReachesExistingDatabase_data()
    {
        // 0 leaves the header as the server sets it; 5000 is a value written beforehand.
        QTest::addColumn<int>("inHeader");
        QTest::addColumn<int>("expected");
        // With nothing in the header the upgrade is expected to write PaginasCacheBanco.
        QTest::newRow("padrão do servidor") << 0 << PaginasCacheBanco;
        QTest::newRow("ajustado pela loja") << 5000 << 5000;
    }

    // Writes the header's page cache with the database closed, upgrades, reopens, and checks both
    // the header and the engine's buffers.
    void pageCacheReachesExistingDatabase()
    {
        QFETCH(int, inHeader);
        QFETCH(int, expected);
        OldDatabase db(30, VersionRow::Row);
        // As gfix does it, with the database closed.
        DM->Desconectar();
        // With 0 nothing is written, so the header keeps its 0.
        if (inHeader)
            GravarPaginasCache(db.location(), inHeader);
        DM->Conectar(db.location());
        // The header before the upgrade: 0 or the value just written.
        QCOMPARE(LerPaginasCache(db.location()), inHeader);

        // Its returned list is not checked here.
        AtualizarBanco();

        // The engine reads the header only when the database is opened, so it is closed and opened
        // again before checking.
        DM->Desconectar();
        DM->Conectar(db.location());
        QCOMPARE(LerPaginasCache(db.location()), expected);
        // MON$PAGE_BUFFERS shows the engine uses the value from the header.
        QCOMPARE(
            ValorSql(DM->Con, QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE")).toInt(),
            expected);
    }

    // Calls TAtualizaBanco's own operations on a new database: adding an existing or a new column,
    // reading a version, asking for tables and columns.
    void operationsOnExistingObjects()
    {
        TestDatabase db;
        // Built on the current connection; its calls run there directly.
        TAtualizaBanco a(DM->Con);
        // A row before the column changes, to show what a default does to existing rows.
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
        // The existing row received the default before the column became NOT NULL.
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select OUTRO from PARAMETROS")),
                 QVariant(QStringLiteral("X")));
        const Schema catalogue = LerCatalogo(DM->Con);
        const SchemaColumn *outro = catalogue.table(QStringLiteral("PARAMETROS"))->column("OUTRO");
        QVERIFY(outro && outro->notNull);
        // A code with no row in CONFIGURACOES reads as version 1.
        QCOMPARE(a.LerVersaoBanco(QStringLiteral("999999")), 1);
        // The lower-case name is found, so the lookup ignores case.
        QVERIFY(a.TabelaExiste(QStringLiteral("conta")));
        QVERIFY(!a.TabelaExiste(QStringLiteral("CONTA2")));
        // CONTA already exists, so the call adds nothing: the next line finds no X column.
        a.CriarTabela(QStringLiteral("CONTA"), QStringLiteral("X"), QStringLiteral("INTEGER"),
                      true);
        QVERIFY(!a.CampoExiste(QStringLiteral("CONTA"), QStringLiteral("X")));
    }
};

// A test main without a GUI application.
QTEST_GUILESS_MAIN(TestAtualizaBanco)
#include "tst_uatualizabanco.moc"
