/*
 * Brings the attached database up to the layout the program declares, once per start:
 * AtualizarBanco builds a TAtualizaBanco on DM->Con, runs the schema upgrade and then the
 * preparation of the ledger totals, and hands back the notes it gathered. The upgrade first
 * applies numbered levels, each guarded by the version stored in CONFIGURACOES.VERSAODB, and then
 * reconciles the catalogue with CurrentSchema: sequences, tables, columns, types, positions,
 * indexes and triggers. The existence tests answer from a catalogue snapshot held in m_catalogo
 * until any write goes through Escrever, which drops it so that later tests query the system
 * tables. Changes that cannot be made safely are not thrown but written as text into m_pendencias.
 */
#include "data/uatualizabanco.h"

#include "data/catalogue.h"
#include "data/criarbanco.h"
#include "data/schema.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"

#include <QFile>
#include <QRegularExpression>
#include <utility>

namespace
{

// A column type split into its base name and its optional numbers; -1 marks a number the text did
// not give.
struct Tipo {
    QString base;
    int tamanho = -1; // length or precision
    int escala = -1;
};

// Parses "numeric(15, 2)" into base NUMERIC, tamanho 15, escala 2, and "varchar(12)" into VARCHAR,
// 12, -1. A text the pattern rejects, such as one with a digit or a dot in its name, becomes a
// base of the whole trimmed, upper-cased text with no numbers.
Tipo lerTipo(const QString &texto)
{
    // The lazy name with the spaces around it lets two-word bases like "double precision" and
    // "BLOB SUB_TYPE TEXT" match whole, without the trailing blanks.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([A-Za-z_ ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return Tipo{texto.trimmed().toUpper()};
    // simplified() collapses inner runs of spaces, so "DOUBLE   PRECISION" compares equal to the
    // single-spaced form.
    Tipo t{m.captured(1).toUpper().simplified()};
    if (m.capturedLength(2))
        t.tamanho = m.captured(2).toInt();
    if (m.capturedLength(3))
        t.escala = m.captured(3).toInt();
    return t;
}

// The temporary column that carries a column's values while its type changes.
QString colunaTemporaria(const QString &campo)
{
    // "VALOR" gives "VALORNEW"; ConciliarEsquema looks for a column named this way to find a type
    // change a failure interrupted.
    return campo + QStringLiteral("NEW");
}

// Looks the column up in CurrentSchema, not in the database, and throws DatabaseError when the
// table or the column is not declared, so the returned reference always points into the declared
// layout.
const SchemaColumn &declaredColumn(const QString &tabela, const QString &campo)
{
    const SchemaTable *t = CurrentSchema().table(tabela);
    const SchemaColumn *c = t ? t->column(campo) : nullptr;
    if (!c)
        throw DatabaseError(QStringLiteral("Coluna %1.%2 não declarada.").arg(tabela, campo));
    return *c;
}

} // namespace

// Decides how a column's current type reaches the declared one. VARCHAR(10) to VARCHAR(20) is
// NoLugar, VARCHAR(20) to VARCHAR(10) is Impossivel, NUMERIC(15,2) to NUMERIC(18,4) is NoLugar
// (scale 4 >= 2, integer digits 14 >= 13), and NUMERIC(15,2) to DOUBLE PRECISION is PorCopia.
ConversaoTipo ComoConverterTipo(const QString &atual, const QString &declarado)
{
    const Tipo de = lerTipo(atual), para = lerTipo(declarado);
    // Compared after upper-casing, so "varchar(12)" against "VARCHAR(12)" needs nothing; a
    // difference only in a missing number, -1 against a value, is still a change.
    if (de.base == para.base && de.tamanho == para.tamanho && de.escala == para.escala)
        return ConversaoTipo::Nenhuma;
    auto eh = [](const Tipo &t, std::initializer_list<const char *> bases) {
        for (const char *b : bases)
            if (t.base == QLatin1String(b))
                return true;
        return false;
    };
    const bool deTexto = eh(de, {"CHAR", "VARCHAR"});
    // CHAR widens into VARCHAR as well; the new length must be at least the old one, so no stored
    // value is cut.
    if (deTexto && para.base == QLatin1String("VARCHAR"))
        return para.tamanho >= de.tamanho ? ConversaoTipo::NoLugar : ConversaoTipo::Impossivel;
    if (deTexto && para.base == QLatin1String("BLOB SUB_TYPE TEXT"))
        return ConversaoTipo::PorCopia;

    static const QStringList inteiros = {QStringLiteral("SMALLINT"), QStringLiteral("INTEGER"),
                                         QStringLiteral("BIGINT")};
    // The list is ordered by width: SMALLINT to BIGINT (index 0 to 2) is NoLugar, BIGINT to
    // INTEGER is Impossivel.
    if (inteiros.contains(de.base) && inteiros.contains(para.base))
        return inteiros.indexOf(para.base) >= inteiros.indexOf(de.base) ? ConversaoTipo::NoLugar
                                                                        : ConversaoTipo::Impossivel;
    const bool deExato = eh(de, {"NUMERIC", "DECIMAL"});
    // Only these sources of DOUBLE PRECISION reach a result here; any other base falls through to
    // the tests below.
    if (para.base == QLatin1String("DOUBLE PRECISION")) {
        if (eh(de, {"FLOAT", "SMALLINT", "INTEGER"}))
            return ConversaoTipo::NoLugar;
        // The server refuses these in place; amounts are doubles everywhere else.
        if (deExato || de.base == QLatin1String("BIGINT"))
            return ConversaoTipo::PorCopia;
    }
    // An exact number widens in place only when neither its scale nor its count of integer digits
    // shrinks.
    if (deExato && eh(para, {"NUMERIC", "DECIMAL"}) && para.escala >= de.escala &&
        para.tamanho - para.escala >= de.tamanho - de.escala)
        return ConversaoTipo::NoLugar;
    // Everything not matched above, such as any change into CHAR or out of a BLOB, is left for the
    // caller to report rather than alter.
    return ConversaoTipo::Impossivel;
}

// The server path asks rdb$relations with the name upper-cased, the form in which the system
// tables keep unquoted names; a valid value means a row was found.
bool TAtualizaBanco::TabelaExiste(const QString &tabela) const
{
    if (const Schema *c = Catalogo())
        return c->table(tabela) != nullptr;
    return ValorSql(m_db, QStringLiteral("SELECT 1 FROM rdb$relations WHERE rdb$relation_name = ?"),
                    {tabela.toUpper()})
        .isValid();
}

bool TAtualizaBanco::CampoExiste(const QString &tabela, const QString &campo) const
{
    return PosicaoCampo(tabela, campo) >= 0;
}

// Zero-based index from the snapshot; from the server, rdb$field_position with a null taken as 0.
// Both answer -1 when the column is absent.
int TAtualizaBanco::PosicaoCampo(const QString &tabela, const QString &campo) const
{
    if (const Schema *c = Catalogo()) {
        // The catalogue lists a table's columns in their positions.
        const SchemaTable *t = c->table(tabela);
        for (qsizetype i = 0; t && i < t->columns.size(); ++i)
            if (t->columns[i].name.compare(campo, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    const QVariant p =
        ValorSql(m_db,
                 QStringLiteral("SELECT coalesce(rdb$field_position, 0) "
                                "FROM rdb$relation_fields "
                                "WHERE rdb$relation_name = ? AND rdb$field_name = ?"),
                 {tabela.toUpper(), campo.toUpper()});
    return p.isValid() ? p.toInt() : -1;
}

// Null from the first write after a read of the catalogue until the next read, which is what sends
// each existence test to the server.
const Schema *TAtualizaBanco::Catalogo() const
{
    return m_catalogo ? &*m_catalogo : nullptr;
}

// Does nothing on an empty argument or an existing table. With chavePrimaria the single column is
// NOT NULL and gets a key named after the table: CONFIGURACOES gets PK_CONFIGURACOES on CODIGO.
void TAtualizaBanco::CriarTabela(const QString &tabela, const QString &campo, const QString &tipo,
                                 bool chavePrimaria)
{
    if (tabela.isEmpty() || campo.isEmpty() || tipo.isEmpty() || TabelaExiste(tabela))
        return;
    if (chavePrimaria) {
        ExecutarComando(
            QStringLiteral("create table %1 ( %2 %3 NOT NULL );").arg(tabela, campo, tipo));
        ExecutarComando(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT PK_%1 PRIMARY KEY (%2)")
                            .arg(tabela, campo));
    } else {
        ExecutarComando(QStringLiteral("create table %1 ( %2 %3 );").arg(tabela, campo, tipo));
    }
}

void TAtualizaBanco::ApagarTabela(const QString &tabela)
{
    if (!tabela.isEmpty() && TabelaExiste(tabela))
        ExecutarComando(QStringLiteral("drop table %1;").arg(tabela));
}

// True only when the column was added by this call; an existing column and a DatabaseError in any
// of the steps both give false.
bool TAtualizaBanco::CriarCampo(const QString &tabela, const QString &campo, const QString &tipo,
                                bool obrigatorio, const QString &padrao)
{
    try {
        if (CampoExiste(tabela, campo))
            return false;
        ExecutarComando(QStringLiteral("ALTER TABLE %1 ADD %2 %3;").arg(tabela, campo, tipo));
        // The default is written into the rows before NOT NULL is asked for, so a table with rows
        // can take the constraint.
        if (!padrao.trimmed().isEmpty())
            DefinirPadraoCampo(tabela, campo, padrao);
        if (obrigatorio)
            DefinirCampoObrigatorio(tabela, campo);
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

void TAtualizaBanco::ApagarCampo(const QString &tabela, const QString &campo)
{
    if (CampoExiste(tabela, campo))
        ExecutarComando(QStringLiteral("ALTER TABLE %1 drop %2 ;").arg(tabela, campo));
}

// The default is SQL text placed as it stands, such as 'S' or current_timestamp, and the UPDATE
// writes it into every row, those that already held a value included.
void TAtualizaBanco::DefinirPadraoCampo(const QString &tabela, const QString &campo,
                                        const QString &padrao)
{
    ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2  SET DEFAULT %3")
                        .arg(tabela, campo, padrao));
    ExecutarComando(QStringLiteral("UPDATE %1 set %2 = %3").arg(tabela, campo, padrao));
}

// The server checks the existing rows when the constraint is set, so any row still null makes the
// statement fail with a DatabaseError.
void TAtualizaBanco::DefinirCampoObrigatorio(const QString &tabela, const QString &campo,
                                             const QString &padrao)
{
    if (!padrao.trimmed().isEmpty())
        DefinirPadraoCampo(tabela, campo, padrao);
    // The server keeps its system tables to itself: the data-definition form checks the rows.
    ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(tabela, campo));
}

void TAtualizaBanco::ExecutarComando(const QString &sql)
{
    Escrever(sql);
}

// Every write of the class goes through here, so dropping the snapshot here covers all of them.
void TAtualizaBanco::Escrever(const QString &sql, const QVariantList &valores)
{
    // What the catalogue said may no longer hold: the existence tests ask the server again.
    m_catalogo.reset();
    ExecutarSql(m_db, sql, valores);
}

// A database without the row or with an empty value counts as version 1, the oldest level.
int TAtualizaBanco::LerVersaoBanco(const QString &codigo) const
{
    const QVariant v =
        ValorSql(m_db, QStringLiteral("select VERSAODB FROM CONFIGURACOES WHERE CODIGO = :CODIGO"),
                 {codigo});
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return 1;
    return v.toInt();
}

// The values follow the order of the placeholders in each statement: VERSAODB then CODIGO for the
// update, CODIGO then VERSAODB for the insert.
void TAtualizaBanco::GravarVersaoBanco(int versao, const QString &codigo)
{
    const bool temLinha =
        ValorSql(m_db, QStringLiteral("select 1 FROM CONFIGURACOES WHERE CODIGO = :CODIGO"),
                 {codigo})
            .isValid();
    if (temLinha)
        Escrever(QStringLiteral("update CONFIGURACOES set VERSAODB = :VERSAODB "
                                "WHERE CODIGO = :CODIGO"),
                 {versao, codigo});
    else
        Escrever(QStringLiteral("INSERT INTO configuracoes (CODIGO,VERSAODB) "
                                "VALUES (:CODIGO,:VERSAODB)"),
                 {CodigoVersaoBanco, versao});
}

// Name, type, NOT NULL and default come from the declared layout. False when the column already
// existed or could not be made; in that case no index is touched.
bool TAtualizaBanco::AdicionarCampo(const QString &tabela, const QString &campo)
{
    const SchemaColumn &c = declaredColumn(tabela, campo);
    if (!CriarCampo(tabela, c.name, c.type, c.notNull, c.defaultValue))
        return false;
    // The declared indexes that the new column completes.
    for (const SchemaIndex &i : CurrentSchema().indexes) {
        // Only indexes of this table that hold the new column and are not yet in the database.
        if (i.table.compare(tabela, Qt::CaseInsensitive) != 0 ||
            !i.columns.contains(c.name, Qt::CaseInsensitive) || IndiceExiste(i.name))
            continue;
        // An index on (CODEMPRESA, CODOPS) is made when the second of its two columns is added,
        // not the first.
        bool completo = true;
        for (const QString &coluna : i.columns)
            completo = completo && CampoExiste(i.table, coluna);
        if (completo)
            ExecutarComando(i.createStatement());
    }
    return true;
}

bool TAtualizaBanco::IndiceExiste(const QString &indice) const
{
    if (const Schema *c = Catalogo()) {
        for (const SchemaIndex &i : c->indexes)
            if (i.name.compare(indice, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return ValorSql(m_db, QStringLiteral("SELECT 1 FROM rdb$indices WHERE rdb$index_name = ?"),
                    {indice.toUpper()})
        .isValid();
}

// Throws for an undeclared table; otherwise creates the table when missing and then each of its
// declared indexes that the database lacks, so a second call only fills gaps.
void TAtualizaBanco::CriarTabelaDeclarada(const QString &tabela)
{
    const SchemaTable *t = CurrentSchema().table(tabela);
    if (!t)
        throw DatabaseError(QStringLiteral("Tabela %1 não declarada.").arg(tabela));
    if (!TabelaExiste(t->name))
        ExecutarComando(t->createStatement());
    for (const SchemaIndex &i : CurrentSchema().indexes)
        if (i.table == t->name && !IndiceExiste(i.name))
            ExecutarComando(i.createStatement());
}

// Finds the trigger by its exact declared name and creates it only when the database has none of
// that name; an existing trigger is never compared or replaced here. Throws when no declared
// trigger has the name.
void TAtualizaBanco::CriarGatilhoDeclarado(const QString &gatilho)
{
    for (const SchemaTrigger &t : CurrentSchema().triggers) {
        if (t.name != gatilho)
            continue;
        bool existe = false;
        if (const Schema *c = Catalogo()) {
            for (const SchemaTrigger &g : c->triggers)
                existe = existe || g.name.compare(t.name, Qt::CaseInsensitive) == 0;
        } else {
            // This query passes the name as declared, without upper-casing it.
            existe = ValorSql(m_db,
                              QStringLiteral("SELECT 1 FROM rdb$triggers WHERE rdb$trigger_name = ?"),
                              {t.name})
                         .isValid();
        }
        if (!existe)
            ExecutarComando(t.createStatement());
        return;
    }
    throw DatabaseError(QStringLiteral("Gatilho %1 não declarado.").arg(gatilho));
}

// The type as text, from the snapshot or rebuilt by TipoCatalogo from rdb$fields; empty when the
// column is missing. ComoConverterTipo reads either form.
QString TAtualizaBanco::TipoCampo(const QString &tabela, const QString &campo) const
{
    if (const Schema *c = Catalogo()) {
        const SchemaTable *t = c->table(tabela);
        const SchemaColumn *f = t ? t->column(campo) : nullptr;
        return f ? f->type : QString();
    }
    QSqlQuery q = ExecutarSql(
        m_db,
        QStringLiteral("select f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                       "coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$field_scale, 0), "
                       "coalesce(f.rdb$character_length, 0) "
                       "from rdb$relation_fields rf "
                       "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "where rf.rdb$relation_name = ? and rf.rdb$field_name = ?"),
        {tabela.toUpper(), campo.toUpper()});
    if (!q.next())
        return {};
    return TipoCatalogo(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                        q.value(3).toInt(), q.value(4).toInt());
}

// Retypes a column through a temporary one: make the temporary with the declared type, copy, drop
// the old column, add it back as declared, copy back, set the position, drop the temporary. Each
// step commits on its own, so after a stop the columns that exist tell the next call where to go
// on. posicao is one-based; 0 leaves the position as the server puts it.
void TAtualizaBanco::TrocarTipoCampo(const QString &tabela, const QString &campo,
                                     const QString &temporario, int posicao)
{
    const SchemaColumn &c = declaredColumn(tabela, campo);
    // Nothing to carry over and the type already matches: at most the position is corrected.
    // PosicaoCampo is zero-based, hence posicao - 1.
    if (!CampoExiste(tabela, temporario) &&
        ComoConverterTipo(TipoCampo(tabela, campo), c.type) == ConversaoTipo::Nenhuma) {
        if (posicao > 0 && PosicaoCampo(tabela, campo) != posicao - 1)
            ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
                                .arg(tabela, campo)
                                .arg(posicao));
        return;
    }
    // A plain column-to-column UPDATE over every row; the server converts each value to the
    // target's type.
    auto copiar = [&](const QString &para, const QString &de) {
        ExecutarComando(QStringLiteral("update %1 SET %2 = %3").arg(tabela, para, de));
    };

    // No temporary yet: a fresh start, or a column that never existed, which is then just created
    // below.
    if (!CampoExiste(tabela, temporario)) {
        if (CampoExiste(tabela, campo)) {
            // The temporary gets only the type, no default or NOT NULL, so it accepts every value
            // the old column held.
            if (!CriarCampo(tabela, temporario, c.type))
                throw DatabaseError(
                    QStringLiteral("Não foi possível criar %1.%2.").arg(tabela, temporario));
            copiar(temporario, campo);
            ApagarCampo(tabela, campo);
        }
    } else if (CampoExiste(tabela, campo) &&
               PosicaoCampo(tabela, campo) < PosicaoCampo(tabela, temporario)) {
        // The old column is still there (the run before stopped before dropping it): the
        // temporary copy may be incomplete, so it is made again. A column added back comes
        // after the temporary one until it is moved, and it is moved only once filled.
        copiar(temporario, campo);
        ApagarCampo(tabela, campo);
    }
    // When the column was already added back by an earlier run, CriarCampo finds it and does
    // nothing.
    CriarCampo(tabela, campo, c.type, c.notNull, c.defaultValue);
    // The temporary is dropped last: while it exists, its values are the only full copy, and its
    // presence is what marks the change as unfinished.
    if (CampoExiste(tabela, temporario)) {
        copiar(campo, temporario);
        if (posicao > 0)
            ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
                                .arg(tabela, campo)
                                .arg(posicao));
        ApagarCampo(tabela, temporario);
    } else if (posicao > 0) {
        ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
                            .arg(tabela, campo)
                            .arg(posicao));
    }
}

// The child table is dropped before the one its key refers to; both are then rebuilt column by
// column from the declared layout.
void TAtualizaBanco::Nivel27()
{
    // Liquidations start again from their current layout; any earlier data is discarded.
    ApagarTabela(QStringLiteral("ops_liquidacao_ops"));
    ApagarTabela(QStringLiteral("ops_liquidacao"));

    const QString liq = QStringLiteral("OPS_LIQUIDACAO");
    // Made without a key: the key needs CODEMPRESA too, which only exists after the loop below.
    CriarTabela(liq, QStringLiteral("CODOPLIQUIDACAO"), QStringLiteral("VARCHAR(12)"), false);
    // A primary key column must be NOT NULL before the constraint is added.
    DefinirCampoObrigatorio(liq, QStringLiteral("CODOPLIQUIDACAO"));
    for (const char *campo : {"CODEMPRESA", "NOME", "REMETENTE", "CPFCNPJ", "RGIE", "DATA", "HORA",
                              "CODUSUARIO", "NOTAFISCAL", "SITUACAO", "TOTAL"})
        AdicionarCampo(liq, QString::fromLatin1(campo));
    AdicionarCampo(QStringLiteral("OPS"), QStringLiteral("GEROULIQUIDACAO"));
    CriarGatilhoDeclarado(QStringLiteral("OPS_BIU0"));
    // The composite key is added once both of its columns exist.
    ExecutarComando(QStringLiteral("ALTER TABLE OPS_LIQUIDACAO ADD CONSTRAINT PK_OPS_LIQUIDACAO "
                                   "PRIMARY KEY (CODOPLIQUIDACAO,CODEMPRESA)"));

    const QString liqOps = QStringLiteral("OPS_LIQUIDACAO_OPS");
    CriarTabela(liqOps, QStringLiteral("CODOPLIQUIDACAO"), QStringLiteral("VARCHAR(12)"), false);
    DefinirCampoObrigatorio(liqOps, QStringLiteral("CODOPLIQUIDACAO"));
    AdicionarCampo(liqOps, QStringLiteral("CODOPS"));
    AdicionarCampo(liqOps, QStringLiteral("CODEMPRESA"));
    // Foreign keys come last, after both tables and every referenced column exist.
    ExecutarComando(QStringLiteral(
        "ALTER TABLE OPS_LIQUIDACAO_OPS ADD CONSTRAINT FK_OPS_LIQUIDACAO_OPS_1 FOREIGN KEY "
        "(CODOPLIQUIDACAO,CODEMPRESA) REFERENCES OPS_LIQUIDACAO(CODOPLIQUIDACAO,CODEMPRESA)"));
    ExecutarComando(QStringLiteral(
        "ALTER TABLE OPS_LIQUIDACAO_OPS ADD CONSTRAINT FK_OPS_LIQUIDACAO_OPS_2 FOREIGN KEY "
        "(CODEMPRESA,CODOPS) REFERENCES OPS(CODEMPRESA,CODOPS)"));
}

// Removes the saved grid layouts under PastaSistema, when present, so those screens open with
// their built-in design.
void TAtualizaBanco::Nivel29()
{
    // The order list and the payee search start again from their design.
    for (const char *arquivo : {"GridPesqOPFavorecidos.ini", "GridPesqOPFavorecidosOri.ini",
                                "GridPesqOP.ini", "GridPesqOPOri.ini"}) {
        const QString caminho = PastaSistema + QString::fromLatin1(arquivo);
        if (QFile::exists(caminho))
            QFile::remove(caminho);
    }
    // DOCUMENTO keeps its place in these three tables; CONTA.VALOR is put back at position 9.
    for (const char *tabela : {"OPS", "OPS_APAGADOS", "OPS_HISTORICO"})
        TrocarTipoCampo(QString::fromLatin1(tabela), QStringLiteral("DOCUMENTO"),
                        QStringLiteral("DOCNEW"), 0);
    TrocarTipoCampo(QStringLiteral("CONTA"), QStringLiteral("VALOR"), QStringLiteral("VALORNEW"),
                    9);
    AdicionarCampo(QStringLiteral("OPS"), QStringLiteral("PIXTIPO"));
    AdicionarCampo(QStringLiteral("OPS"), QStringLiteral("PIXCHAVE"));
}

// Each retyped column is put back at its one-based place in PARAMETROS.
void TAtualizaBanco::Nivel30()
{
    const QString par = QStringLiteral("PARAMETROS");
    TrocarTipoCampo(par, QStringLiteral("PRECOMILPADRAO"), QStringLiteral("PRECOMILPADRAONEW"), 9);
    TrocarTipoCampo(par, QStringLiteral("PRECOMILCLIENTEOURO"),
                    QStringLiteral("PRECOMILCLIENTEOURONEW"), 10);
}

// The schema comes first: the totals preparation reads tables and a trigger the upgrade may
// create.
void TAtualizaBanco::AtualizarBanco(const AcompanharTotais &acompanharTotais)
{
    AtualizarEsquema();
    // The totals' fill and check run their own transactions.
    PrepararTotais(acompanharTotais);
}

void TAtualizaBanco::AtualizarEsquema()
{
    // One read of the catalogue answers every existence test until something is written; on
    // a database already at the layout nothing is, and the start asks nothing more.
    m_catalogo = LerCatalogo(m_db, false);
    // Each write commits as it completes: later statements use what earlier ones made.
    CriarTabela(QStringLiteral("CONFIGURACOES"), QStringLiteral("CODIGO"),
                QStringLiteral("VARCHAR(12)"), true);
    // Only a column created now gets version 1 recorded; an existing one keeps its stored value.
    if (CriarCampo(QStringLiteral("CONFIGURACOES"), QStringLiteral("VERSAODB"),
                   QStringLiteral("integer")))
        GravarVersaoBanco(1, CodigoVersaoBanco);
    // The secret of the password of the day came after the numbered levels.
    CriarCampo(QStringLiteral("CONFIGURACOES"), QStringLiteral("SEGREDOSENHADIA"),
               QStringLiteral("VARCHAR(64)"));

    // Read after the column is ensured, so a new database starts at 1 and runs every level below.
    const int v = LerVersaoBanco(CodigoVersaoBanco);
    const QString conta = QStringLiteral("CONTA"), ops = QStringLiteral("OPS"),
                  apagados = QStringLiteral("OPS_APAGADOS"), par = QStringLiteral("PARAMETROS"),
                  pessoas = QStringLiteral("PESSOAS");
    // Each name is added from its declared definition; already existing ones are skipped by
    // AdicionarCampo.
    auto adicionar = [this](const QString &tabela, std::initializer_list<const char *> campos) {
        for (const char *c : campos)
            AdicionarCampo(tabela, QString::fromLatin1(c));
    };
    auto gravar = [this](int versao) { GravarVersaoBanco(versao, CodigoVersaoBanco); };

    // Each level runs when the stored version is below it and then records its number. A run
    // stopped midway repeats from the first unrecorded level; the steps skip what already exists,
    // so repeating one is harmless. With v = 24 the levels 25, 27, 28, 29 and 30 run.
    if (v < 2) {
        adicionar(pessoas, {"CODUSUARIO"});
        gravar(2);
    }
    // Levels 3, 10 and part of 12 retyped columns by writing the system tables, which the
    // server no longer allows; the layout they aimed at is the declared one.
    if (v < 3)
        gravar(3);
    if (v < 4) {
        ApagarCampo(QStringLiteral("usuario"), QStringLiteral("editacodigoempresa"));
        gravar(4);
    }
    if (v < 5) {
        adicionar(par, {"DATAMILPADRAO"});
        gravar(5);
    }
    // The column is added with its declared type only; the version is recorded before the default
    // and the fill of every row with current_timestamp.
    if (v < 6) {
        const QString empresa = QStringLiteral("EMPRESA");
        const QString campo = QStringLiteral("DATA_ULTIMAALTERACAO");
        CriarCampo(empresa, campo, declaredColumn(empresa, campo).type);
        gravar(6);
        ExecutarComando(QStringLiteral("ALTER TABLE EMPRESA ALTER COLUMN DATA_ULTIMAALTERACAO "
                                       "SET DEFAULT current_timestamp;"));
        ExecutarComando(QStringLiteral("update empresa set DATA_ULTIMAALTERACAO = "
                                       "current_timestamp;"));
    }
    if (v < 7) {
        adicionar(par, {"EDITATEORANALIZE", "UTILIZACOTACAOANALIZE"});
        gravar(7);
    }
    if (v < 8) {
        adicionar(conta, {"DEBITO_IDCONTA", "CREDITO_IDCONTA"});
        gravar(8);
    }
    if (v < 9) {
        adicionar(ops,
                  {"TAXA", "DEBITO_IDCONTA", "CREDITO_IDCONTA", "DEBITO_CODIGO", "CREDITO_CODIGO"});
        gravar(9);
    }
    if (v < 10)
        gravar(10);
    if (v < 11) {
        // The documents change type keeping their values, at the declared size so that none
        // is cut.
        TrocarTipoCampo(ops, QStringLiteral("DOCUMENTO"), QStringLiteral("DOCNEW"), 0);
        for (const char *c : {"TICKET", "CODBANCO"})
            ApagarCampo(ops, QString::fromLatin1(c));
        adicionar(ops, {"ENDERECO", "SITUACAO", "TIPOPAGAMENTO"});
        gravar(11);
    }
    // The column adds come before the retype, so the table has its new columns whether or not
    // DOCUMENTO needed a change.
    if (v < 12) {
        adicionar(apagados, {"TAXA", "DEBITO_CODIGO", "CREDITO_CODIGO"});
        TrocarTipoCampo(apagados, QStringLiteral("DOCUMENTO"), QStringLiteral("DOCNEW"), 0);
        for (const char *c : {"TICKET", "CODBANCO"})
            ApagarCampo(apagados, QString::fromLatin1(c));
        adicionar(apagados, {"SITUACAO", "TIPOPAGAMENTO", "ENDERECO"});
        gravar(12);
    }
    if (v < 13) {
        adicionar(conta, {"COTACAO"});
        gravar(13);
    }
    if (v < 14) {
        // Each list is made only when missing, so that a second run does not fail on it.
        for (const char *t : {"OPS_BANCO", "OPS_COMPRAOURO", "OPS_CIDADES"})
            CriarTabelaDeclarada(QString::fromLatin1(t));
        CriarGatilhoDeclarado(QStringLiteral("OPS_AIU0"));
        gravar(14);
    }
    if (v < 15) {
        // Touches every order once, so that the database fills the three lists.
        ExecutarComando(QStringLiteral(
            "UPDATE OPS SET COMPRAOURO = COMPRAOURO, BANCO = BANCO, CIDADE = CIDADE"));
        gravar(15);
    }
    if (v < 16) {
        adicionar(par, {"OPS_USACONTADEBITO"});
        gravar(16);
    }
    if (v < 17) {
        adicionar(ops, {"FINO", "MIL"});
        gravar(17);
    }
    if (v < 18) {
        adicionar(conta, {"CODOPS"});
        gravar(18);
    }
    if (v < 19) {
        adicionar(ops, {"BAIRRO"});
        gravar(19);
    }
    if (v < 20) {
        adicionar(apagados, {"BAIRRO"});
        gravar(20);
    }
    if (v < 21) {
        adicionar(par, {"MOSTRAAVULSOFECHAMENTO"});
        ExecutarComando(QStringLiteral("update PARAMETROS SET MOSTRAAVULSOFECHAMENTO = 'S'"));
        gravar(21);
    }
    if (v < 22) {
        adicionar(par, {"IMPTICKETOPS", "IMPTICKETCONTA"});
        gravar(22);
    }
    if (v < 23) {
        adicionar(pessoas, {"FORNECEDOR_CODPESSOA"});
        gravar(23);
    }
    if (v < 24) {
        adicionar(par, {"EDITAGRAMAFUNDIDOANALIZE"});
        gravar(24);
    }
    if (v < 25) {
        adicionar(par, {"USASUBTOTALPESQUISA"});
        ExecutarComando(QStringLiteral("update PARAMETROS SET USASUBTOTALPESQUISA = 'S'"));
        gravar(25);
    }
    // There is no level 26: a database at 25 or 26 goes straight to 27.
    if (v < 27) {
        Nivel27();
        gravar(27);
    }
    if (v < 28) {
        // When the column already existed, 28 is not written here; with v below 28 the levels 29
        // and 30 still run and record their numbers.
        if (AdicionarCampo(par, QStringLiteral("CONTALANCOUROSEMTEOR"))) {
            ExecutarComando(QStringLiteral("update PARAMETROS SET CONTALANCOUROSEMTEOR = 'N'"));
            gravar(28);
        }
    }
    if (v < 29) {
        Nivel29();
        gravar(29);
    }
    if (v < 30) {
        Nivel30();
        gravar(30);
    }
    // Runs at every start and stores nothing.
    adicionar(conta, {"SUBTOTALR", "SUBTOTALO"});

    // The notes start empty here; the steps below and PrepararTotais add to them.
    m_pendencias.clear();
    AjustarCachePaginas();
    // Runs only until the index UNQ_PESSOABLOQUSUARIO exists, and before the reconciliation that
    // creates declared indexes.
    RemoverContasRestritasRepetidas();
    ConciliarEsquema();
}

// Nothing happens without TOTAIS_CONTROLE. Any DatabaseError becomes a note, so the program still
// starts with totals left to prepare.
void TAtualizaBanco::PrepararTotais(const AcompanharTotais &acompanhar)
{
    if (!TabelaExiste(QStringLiteral("TOTAIS_CONTROLE")))
        return;
    try {
        // Deltas keyed by another stretch of the month would be folded into the wrong saldo
        // rows: the trigger is made anew and the totals filled again.
        for (const SchemaTrigger &t : CurrentSchema().triggers) {
            if (t.name != QLatin1String("CONTA_TOTAIS_AIUD0"))
                continue;
            // The body as a text in the row (a blob read apart costs round trips), unless it
            // is too long for one.
            QSqlQuery q = ExecutarSql(
                m_db, QStringLiteral("SELECT char_length(rdb$trigger_source), "
                                     "cast(substring(rdb$trigger_source from 1 for 8000) as "
                                     "varchar(8000)) FROM rdb$triggers WHERE "
                                     "rdb$trigger_name = ?"),
                {t.name});
            // A trigger absent from the database has no body to compare.
            if (!q.next())
                continue;
            QString fonte = q.value(1).toString();
            // A length above 8000 means the cast cut the text, so the whole source is read again
            // as a blob.
            if (q.value(0).toInt() > 8000)
                fonte = TextoCampo(ValorSql(m_db,
                                            QStringLiteral("SELECT rdb$trigger_source FROM "
                                                           "rdb$triggers WHERE "
                                                           "rdb$trigger_name = ?"),
                                            {t.name}));
            // Bodies are compared trimmed, so only surrounding blanks may differ without a
            // rewrite.
            if (fonte.trimmed() == t.body.trimmed())
                continue;
            ExecutarComando(QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 %3\n%4")
                                .arg(t.name, t.table, t.header, t.body));
            // Emptying the control table is what has the totals filled again from the start.
            ExecutarComando(QStringLiteral("DELETE FROM TOTAIS_CONTROLE"));
        }
        // Filled and checked: nothing more, and no connection of its own. (Totals kept for the
        // last year only, before the stretch starts of the whole ledger were listed, have no
        // stretch starts: they are filled again over the whole ledger.)
        // Read with the stretch starts, which the first sum after the log-in plans from.
        if (TotaisPreenchidosComTrechos(m_db))
            return;
        // The leading :: calls the free function of the same name, not this member.
        const ResultadoPreparacao r =
            ::PrepararTotais(DM->location(), Environment::instance().today(), acompanhar);
        const bool preenchendo = r.andamento.etapa == AndamentoTotais::Etapa::Preenchendo;
        // With total 12 and feitos 4 this gives " (mês 5 de 12)"; feitos + 1 is capped at total so
        // a stop after the last one shows "12 de 12". Empty when total is 0.
        const QString onde = r.andamento.total > 0
                                 ? QStringLiteral(" (%1 %2 de %3)")
                                       .arg(preenchendo ? QStringLiteral("mês")
                                                        : QStringLiteral("trecho"))
                                       .arg(std::min(r.andamento.feitos + 1, r.andamento.total))
                                       .arg(r.andamento.total)
                                 : QString();
        // Pronta and Ocupada add no note.
        switch (r.fim) {
        case ResultadoPreparacao::Fim::Pronta:
        case ResultadoPreparacao::Fim::Ocupada:
            break;
        case ResultadoPreparacao::Fim::Feita:
            // One note per corrected line.
            for (const LinhaCorrigida &l : r.corrigidas)
                m_pendencias << QStringLiteral("Totais dos lançamentos corrigidos: ") +
                                    DescreverLinhaCorrigida(l);
            break;
        case ResultadoPreparacao::Fim::Interrompida:
            m_pendencias << (preenchendo
                                 ? QStringLiteral("Preenchimento dos totais dos lançamentos "
                                                  "interrompido%1: os meses já calculados ficam "
                                                  "gravados e a próxima abertura do programa "
                                                  "continua de onde parou.")
                                       .arg(onde)
                                 : QStringLiteral("Verificação dos totais dos lançamentos "
                                                  "interrompida%1: os totais estão preenchidos e "
                                                  "a próxima abertura do programa verifica de "
                                                  "novo.")
                                       .arg(onde));
            break;
        case ResultadoPreparacao::Fim::Falhou:
            // The error text follows the colon at the end of either message.
            m_pendencias << (preenchendo
                                 ? QStringLiteral("Totais dos lançamentos não preenchidos%1: ")
                                       .arg(onde)
                                 : QStringLiteral("Verificação dos totais dos lançamentos não "
                                                  "concluída%1 (os totais estão preenchidos; a "
                                                  "próxima abertura do programa verifica de "
                                                  "novo): ")
                                       .arg(onde)) +
                                r.erro;
            break;
        }
    } catch (const DatabaseError &e) {
        // Covers failures of the trigger check and the fill alike.
        m_pendencias << QStringLiteral("Totais dos lançamentos não preenchidos: ") + e.message();
    }
}

// Keeps one row per (CODEMPRESA, CODUSUARIO, CODPESSOA), nulls counting as equal, and that row is
// the lowest key: "9" stays over "10" because its text is shorter, though "10" sorts first as
// text; at equal length "12" stays over "15".
void TAtualizaBanco::RemoverContasRestritasRepetidas()
{
    if (!TabelaExiste(QStringLiteral("PESSOABLOQUSUARIO")) ||
        IndiceExiste(QStringLiteral("UNQ_PESSOABLOQUSUARIO")))
        return;
    // Keys are texts holding integers: the shorter one is the lower.
    ExecutarComando(QStringLiteral(
        "delete from PESSOABLOQUSUARIO a where exists (select 1 from PESSOABLOQUSUARIO b "
        "where b.CODEMPRESA is not distinct from a.CODEMPRESA "
        "and b.CODUSUARIO is not distinct from a.CODUSUARIO "
        "and b.CODPESSOA is not distinct from a.CODPESSOA "
        "and (char_length(b.CODPESSOABLOQUSUARIO) < char_length(a.CODPESSOABLOQUSUARIO) "
        "or (char_length(b.CODPESSOABLOQUSUARIO) = char_length(a.CODPESSOABLOQUSUARIO) "
        "and b.CODPESSOABLOQUSUARIO < a.CODPESSOABLOQUSUARIO)))"));
}

// ---- Every start: the catalogue against the declared layout

void TAtualizaBanco::ConciliarEsquema()
{
    // Order: sequences, resumed type changes, tables and columns, keys of new tables, dropped then
    // declared indexes, triggers. Each step only adds or changes what differs, so a database
    // already at the layout gets no write.
    const Schema &declarado = CurrentSchema();
    // A numbered level wrote and dropped the snapshot: it is read once more.
    if (!m_catalogo)
        m_catalogo = LerCatalogo(m_db, false);
    // A copy: the writes below drop m_catalogo, but this pass keeps comparing against the state it
    // started from.
    Schema catalogo = *m_catalogo;

    for (const QString &sequencia : declarado.sequences)
        if (!catalogo.sequences.contains(sequencia, Qt::CaseInsensitive))
            ExecutarComando(QStringLiteral("CREATE SEQUENCE ") + sequencia);

    // A type change that a failure interrupted is finished first: its values are only in
    // the temporary column, which the comparison below would not see.
    bool retomou = false;
    for (const SchemaTable &t : declarado.tables) {
        const SchemaTable *atual = catalogo.table(t.name);
        // i + 1 is the declared one-based position the column is put back at.
        for (int i = 0; atual && i < t.columns.size(); ++i) {
            const QString temporario = colunaTemporaria(t.columns[i].name);
            // Only a temporary that the layout does not itself declare as a column.
            if (atual->column(temporario) && !t.column(temporario)) {
                TrocarTipoCampo(t.name, t.columns[i].name, temporario, i + 1);
                retomou = true;
            }
        }
    }
    // Resuming changed columns, so both the copy and the snapshot are read again before the
    // comparison.
    if (retomou)
        m_catalogo = catalogo = LerCatalogo(m_db, false);

    QList<const SchemaTable *> criadas;
    // Existing tables are reconciled column by column; missing ones are created whole from their
    // declaration.
    for (const SchemaTable &t : declarado.tables) {
        if (const SchemaTable *atual = catalogo.table(t.name)) {
            ConciliarTabela(t, *atual);
        } else {
            ExecutarComando(t.createStatement());
            criadas << &t;
        }
    }
    // Keys of tables made now; an existing table's missing key could fail on its rows.
    for (const SchemaTable *t : criadas)
        for (const SchemaForeignKey &fk : t->foreignKeys)
            if (TabelaExiste(fk.referencedTable))
                ExecutarComando(t->foreignKeyStatement(fk));

    // Indexes the layout lists as removed, dropped only when the database still has them.
    for (const QString &indice : declarado.droppedIndexes) {
        if (!IndiceExiste(indice))
            continue;
        // In use by another workstation: dropped at a later start.
        try {
            ExecutarComando(QStringLiteral("DROP INDEX ") + indice);
        } catch (const DatabaseError &erro) {
            m_pendencias << QStringLiteral("%1: %2").arg(indice, erro.message());
        }
    }
    // An index is made only when its table and every one of its columns exist; otherwise it waits
    // for a later start.
    for (const SchemaIndex &i : declarado.indexes) {
        bool completo = TabelaExiste(i.table);
        for (const QString &coluna : i.columns)
            completo = completo && CampoExiste(i.table, coluna);
        if (!completo || IndiceExiste(i.name))
            continue;
        // An index on an expression fails on a row the expression cannot read; a missing
        // index costs only speed.
        try {
            ExecutarComando(i.createStatement());
        } catch (const DatabaseError &erro) {
            m_pendencias << QStringLiteral("%1: %2").arg(i.name, erro.message());
        }
    }
    // Triggers only on existing tables; CriarGatilhoDeclarado creates just the missing ones.
    for (const SchemaTrigger &t : declarado.triggers)
        if (TabelaExiste(t.table))
            CriarGatilhoDeclarado(t.name);
}

// A missing primary key is only noted, never added; the columns are reconciled in declared order
// and their positions last.
void TAtualizaBanco::ConciliarTabela(const SchemaTable &declarada, const SchemaTable &atual)
{
    if (atual.primaryKey.isEmpty() && !declarada.primaryKey.isEmpty())
        m_pendencias << QStringLiteral("%1: sem chave primária").arg(declarada.name);
    for (int i = 0; i < declarada.columns.size(); ++i)
        ConciliarColuna(declarada, atual, i);
    ConciliarPosicoes(declarada);
}

// f comes from the snapshot taken at the start of ConciliarEsquema.
void TAtualizaBanco::ConciliarColuna(const SchemaTable &declarada, const SchemaTable &atual,
                                     int indice)
{
    const SchemaColumn &c = declarada.columns[indice];
    const QString &t = declarada.name;
    const SchemaColumn *f = atual.column(c.name);
    // A missing column is added with its type, then its default written into every row, then NOT
    // NULL.
    if (!f) {
        ExecutarComando(QStringLiteral("ALTER TABLE %1 ADD %2 %3;").arg(t, c.name, c.type));
        if (!c.defaultValue.isEmpty())
            DefinirPadraoCampo(t, c.name, c.defaultValue);
        if (c.notNull) {
            // An empty table takes NOT NULL even without a default; a table with rows and no
            // default gets a note instead.
            if (c.defaultValue.isEmpty() &&
                ValorSql(m_db, QStringLiteral("select first 1 1 from ") + t).isValid())
                m_pendencias << QStringLiteral("%1.%2: obrigatória, sem padrão, tabela com linhas")
                                    .arg(t, c.name);
            else
                DefinirCampoObrigatorio(t, c.name);
        }
        return;
    }

    // A column in the primary key or in any foreign key of the current table is never retyped or
    // made nullable here, only noted.
    bool chave = atual.primaryKey.contains(c.name, Qt::CaseInsensitive);
    for (const SchemaForeignKey &fk : atual.foreignKeys)
        chave = chave || fk.columns.contains(c.name, Qt::CaseInsensitive);
    switch (ComoConverterTipo(f->type, c.type)) {
    case ConversaoTipo::Nenhuma:
        break;
    case ConversaoTipo::NoLugar:
        if (chave) {
            m_pendencias << QStringLiteral("%1.%2: %3 em vez de %4 (coluna de chave)")
                                .arg(t, c.name, f->type, c.type);
            break;
        }
        ExecutarComando(
            QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(t, c.name, c.type));
        break;
    case ConversaoTipo::PorCopia:
        if (chave) {
            m_pendencias << QStringLiteral("%1.%2: %3 em vez de %4 (coluna de chave)")
                                .arg(t, c.name, f->type, c.type);
            break;
        }
        // The column comes back with its declared default and NOT NULL.
        TrocarTipoCampo(t, c.name, colunaTemporaria(c.name), indice + 1);
        return;
    case ConversaoTipo::Impossivel:
        m_pendencias << QStringLiteral("%1.%2: %3 em vez de %4").arg(t, c.name, f->type, c.type);
        break;
    }

    // Changes only the column's default; unlike DefinirPadraoCampo, no row is rewritten.
    if (f->defaultValue.trimmed() != c.defaultValue.trimmed()) {
        if (c.defaultValue.isEmpty())
            ExecutarComando(
                QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(t, c.name));
        else
            ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3")
                                .arg(t, c.name, c.defaultValue));
    }
    if (c.notNull && !f->notNull) {
        // Only the rows without a value get the default.
        if (!c.defaultValue.isEmpty())
            ExecutarComando(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
                                .arg(t, c.name, c.defaultValue));
        // Rows still null, because there is no default or the default is null, block the
        // constraint and become a note.
        if (ValorSql(m_db,
                     QStringLiteral("select first 1 1 from %1 where %2 is null").arg(t, c.name))
                .isValid())
            m_pendencias
                << QStringLiteral("%1.%2: obrigatória, com linhas sem valor").arg(t, c.name);
        else
            DefinirCampoObrigatorio(t, c.name);
    } else if (!c.notNull && f->notNull && !chave) {
        // Loosening is done on any non-key column, with no check on the rows.
        ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER %2 DROP NOT NULL").arg(t, c.name));
    }
}

// Compares the declared columns in the database's order with their declared order, ignoring
// columns the layout does not name. Declared A, B, C held as A, C, X, B gives A, C, B: every
// declared column is then set to its place, A 1, B 2, C 3.
void TAtualizaBanco::ConciliarPosicoes(const SchemaTable &declarada)
{
    // The declared columns in the order the database holds them; others go after them.
    QStringList ordem;
    // After any write the snapshot is gone, so the order is read from the server and includes
    // columns just added.
    if (const SchemaTable *atual = Catalogo() ? Catalogo()->table(declarada.name) : nullptr) {
        for (const SchemaColumn &c : atual->columns)
            if (declarada.column(c.name))
                ordem << c.name.toUpper();
    } else {
        QSqlQuery q = ExecutarSql(m_db,
                                  QStringLiteral("select trim(rdb$field_name) from "
                                                 "rdb$relation_fields where rdb$relation_name = ? "
                                                 "order by rdb$field_position"),
                                  {declarada.name.toUpper()});
        while (q.next())
            if (declarada.column(q.value(0).toString()))
                ordem << q.value(0).toString().toUpper();
    }
    QStringList esperada;
    for (const SchemaColumn &c : declarada.columns)
        esperada << c.name.toUpper();
    // Equal order: no statement, so a table already in order costs nothing.
    if (ordem == esperada)
        return;
    for (int i = 0; i < declarada.columns.size(); ++i)
        ExecutarComando(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3")
                            .arg(declarada.name, declarada.columns[i].name)
                            .arg(i + 1));
}

// Builds a location from the connection's own settings; the port stays at DatabaseLocation's value
// when the connection has none.
void TAtualizaBanco::AjustarCachePaginas()
{
    DatabaseLocation local;
    local.host = m_db.hostName();
    local.port = m_db.port() > 0 ? m_db.port() : local.port;
    local.database = m_db.databaseName();
    local.user = m_db.userName();
    local.password = m_db.password();
    try {
        // Read on the connection's own attachment; writing it takes one of its own.
        if (LerPaginasCache(m_db) == 0)
            GravarPaginasCache(local, PaginasCacheBanco);
    } catch (const DatabaseError &e) {
        m_pendencias << QStringLiteral("Cache de páginas não gravado: ") + e.message();
    }
}

// DatabaseErrors of the numbered levels pass through to the caller; everything noted comes back as
// the list, empty when nothing is pending.
QStringList AtualizarBanco(const AcompanharTotais &acompanharTotais)
{
    TAtualizaBanco atualizacao(DM->Con);
    atualizacao.AtualizarBanco(acompanharTotais);
    return atualizacao.Pendencias();
}
