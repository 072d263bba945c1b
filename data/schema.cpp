/*
 * Describes the whole database as data (tables with their columns, keys and foreign keys,
 * sequences, indexes, dropped indexes and triggers) and renders each part as a DDL statement.
 * Small helpers build columns and column groups; table() flattens the groups in order and makes
 * key columns mandatory; one function per table returns its definition. buildSchema assembles
 * everything into one Schema, which CurrentSchema builds on its first call and then shares.
 * creationStatements emits the DDL in an order in which each statement only refers to objects
 * created earlier.
 */
#include "data/schema.h"

#include "data/utotaislancamentos.h"

#include <QRegularExpression>

namespace
{

// Column types as the catalogue reader reports them.
const QString Date = QStringLiteral("DATE");
const QString Time = QStringLiteral("TIME");
const QString Timestamp = QStringLiteral("TIMESTAMP");
const QString Integer = QStringLiteral("INTEGER");
// Amounts, weights, prices and purities: doubles, as the program computes them.
const QString Double = QStringLiteral("DOUBLE PRECISION");
// Fixed-point types, used for the stored subtotals and a few prices; every other amount is a
// Double.
const QString Numeric18_2 = QStringLiteral("NUMERIC(18,2)");
const QString Numeric18_4 = QStringLiteral("NUMERIC(18,4)");
const QString Numeric15_2 = QStringLiteral("NUMERIC(15,2)");
// Blob types: TextBlob for free text such as the audit content, BinaryBlob for logos, photos and
// files.
const QString TextBlob = QStringLiteral("BLOB SUB_TYPE TEXT");
const QString BinaryBlob = QStringLiteral("BLOB SUB_TYPE BINARY");

// For example, V(12) gives "VARCHAR(12)".
QString V(int length)
{
    return QStringLiteral("VARCHAR(%1)").arg(length);
}

// A nullable column without a default.
SchemaColumn col(const char *name, const QString &type)
{
    return SchemaColumn{QString::fromLatin1(name), type, false, QString()};
}

// The default is copied verbatim into the DDL, so a text value brings its own quotes ("'N'"),
// while an expression such as current_timestamp does not.
SchemaColumn colDefault(const char *name, const QString &type, const char *defaultValue)
{
    return SchemaColumn{QString::fromLatin1(name), type, false, QString::fromLatin1(defaultValue)};
}

// The default of "" adds no DEFAULT clause, because definition() skips an empty default.
SchemaColumn colNotNull(const char *name, const QString &type, const char *defaultValue = "")
{
    return SchemaColumn{QString::fromLatin1(name), type, true, QString::fromLatin1(defaultValue)};
}

// Several columns of one type, in order.
QList<SchemaColumn> cols(std::initializer_list<const char *> names, const QString &type)
{
    QList<SchemaColumn> list;
    for (const char *n : names)
        list << col(n, type);
    return list;
}

// The groups are flattened in order, and that order is the column order of CREATE TABLE. An empty
// primaryKey gives a table with no key constraint.
SchemaTable table(const char *name, QList<QList<SchemaColumn>> groups, QStringList primaryKey = {})
{
    SchemaTable t;
    t.name = QString::fromLatin1(name);
    for (const auto &g : groups)
        t.columns << g;
    t.primaryKey = primaryKey;
    // Key columns are mandatory.
    for (auto &c : t.columns)
        if (primaryKey.contains(c.name))
            c.notNull = true;
    return t;
}

// Wraps one column as a group so that it can stand in table()'s list of groups.
QList<SchemaColumn> one(const SchemaColumn &c)
{
    return {c};
}

// ---- The ledger, persons and system tables

SchemaTable conta()
{
    // The ledger's postings, keyed by company and posting id.
    return table("CONTA",
                 {cols({"CODEMPRESA", "IDCONTA"}, V(12)), one(col("DATA", Date)),
                  one(col("CODIGO", V(12))), cols({"TIPO1", "TIPO2", "TIPO3", "TIPO4"}, V(1)),
                  cols({"VALOR", "MIL", "BRUTO", "FINO", "TEOR"}, Double),
                  one(col("HISTORICO", V(100))), one(col("CODUSUARIO", V(20))),
                  one(col("HORARIO", Time)), one(col("DATADIGITACAO", Date)),
                  cols({"SUBTOTAL", "SUBTOTALF", "SUBTOTALGERALR", "SUBTOTALGERALF"}, Numeric18_2),
                  cols({"DEBITO_IDCONTA", "CREDITO_IDCONTA"}, V(12)), one(col("COTACAO", Double)),
                  one(col("CODOPS", V(12))), cols({"SUBTOTALR", "SUBTOTALO"}, Double)},
                 {"CODEMPRESA", "IDCONTA"});
}

SchemaTable contaApagados()
{
    // Deleted postings, with the same key as CONTA plus the user, date and time of the deletion;
    // CONTA_APAGADOS_BI0 fills the date and time when an insert leaves them null.
    return table("CONTA_APAGADOS",
                 {cols({"CODEMPRESA", "IDCONTA"}, V(12)), one(col("DATA", Date)),
                  one(col("CODIGO", V(12))), cols({"TIPO1", "TIPO2", "TIPO3", "TIPO4"}, V(1)),
                  cols({"VALOR", "MIL", "BRUTO", "FINO", "TEOR"}, Double),
                  one(col("HISTORICO", V(100))), one(col("CODUSUARIO", V(20))),
                  one(col("HORARIO", Time)), one(col("CODUSUARIOAPAGOU", V(12))),
                  one(col("DATAAPAGOU", Date)), one(col("HORARIOAPAGOU", Time)),
                  one(col("DATADIGITACAO", Date)),
                  cols({"SUBTOTAL", "SUBTOTALF", "SUBTOTALGERALR", "SUBTOTALGERALF"}, Numeric18_2)},
                 {"CODEMPRESA", "IDCONTA"});
}

// Stored ledger totals (data/utotaislancamentos.h). The key columns keep CONTA's types, so
// a condition over CONTA selects the same rows of the totals. No primary key: the key
// columns may be null, and only the fold writes the saldo rows.
QList<SchemaColumn> chaveTotais()
{
    QList<SchemaColumn> c = cols({"CODEMPRESA", "CODIGO"}, V(12));
    c << cols({"TIPO1", "TIPO2", "TIPO3", "TIPO4"}, V(1));
    return c;
}

QList<SchemaColumn> somasTotais()
{
    // The sums, as doubles like CONTA's, and LINHAS, the count of postings, to which the CONTA
    // trigger adds 1 or -1.
    QList<SchemaColumn> c = cols({"VALOR", "FINO", "BRUTO"}, Double);
    c << col("LINHAS", QStringLiteral("BIGINT"));
    return c;
}

SchemaTable totaisSaldo()
{
    // The sums of every posting dated before ATE, a stretch start (DiasDosTrechos).
    return table("TOTAIS_SALDO", {chaveTotais(), one(colNotNull("ATE", Date)), somasTotais()});
}

SchemaTable totaisDelta()
{
    // What a change of CONTA added or took away, by the start of the posting's stretch of
    // the month (MES, named when the stretch was the month).
    return table("TOTAIS_DELTA", {chaveTotais(), one(col("MES", Date)), somasTotais()});
}

SchemaTable totaisParcial()
{
    // Deltas merged into the saldo rows from the stretch start ATE on, summed by key and MES:
    // they still count for the stretch starts after MES and before ATE.
    return table("TOTAIS_PARCIAL", {chaveTotais(), cols({"MES", "ATE"}, Date), somasTotais()});
}

SchemaTable totaisTrecho()
{
    // The stretch starts whose saldo rows are kept.
    return table("TOTAIS_TRECHO", {one(colNotNull("ATE", Date))}, {"ATE"});
}

SchemaTable totaisControle()
{
    // Row 1 once the totals are filled: the months kept whole, and the fold's lock. Row 2
    // while a check waits for that lock (PEDIDO, when it asked). Row 3 while the totals are
    // filled or not yet checked after a fill.
    return table("TOTAIS_CONTROLE",
                 {one(col("ID", Integer)), cols({"INICIO", "FIM"}, Date),
                  one(colNotNull("TRAVA", Integer, "0")), one(col("PEDIDO", Timestamp))},
                 {"ID"});
}

// Adds a delta row for the posting's old values (taken away) and for its new values.
// Posting 0 never counts; an update that changes no summed or key column adds nothing.
SchemaTrigger contaTotaisTrigger()
{
    // The key texts are compared as OCTETS, so only byte-identical values count as unchanged,
    // whatever the character set's comparison would say.
    const QString octets = QStringLiteral("CAST(%1.%2 AS VARCHAR(12) CHARACTER SET OCTETS)");
    QStringList iguais;
    // IS NOT DISTINCT FROM treats two nulls as equal, so a column that stays null counts as
    // unchanged.
    for (const char *c : {"CODEMPRESA", "IDCONTA", "CODIGO", "TIPO1", "TIPO2", "TIPO3", "TIPO4"})
        iguais << octets.arg(QStringLiteral("NEW"), QLatin1String(c)) +
                      QStringLiteral(" IS NOT DISTINCT FROM ") +
                      octets.arg(QStringLiteral("OLD"), QLatin1String(c));
    for (const char *c : {"DATA", "VALOR", "FINO", "BRUTO"})
        iguais << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(QLatin1String(c));
    // MES: the stretch start on or before DATA (InicioDoTrecho).
    QString dia = QStringLiteral("1");
    for (const int d : DiasDosTrechos)
        if (d > 1)
            dia = QStringLiteral("IIF(EXTRACT(DAY FROM %1.DATA) >= ") + QString::number(d) +
                  QStringLiteral(", ") + QString::number(d) + QStringLiteral(", ") + dia +
                  QLatin1Char(')');
    // Sets MES to DATA moved back to the chosen day: DATEADD(DAY, 11 - 15, DATA) moves the 15th to
    // the 11th. %1 is OLD or NEW, %2 the sign of the sums and %3 the LINHAS delta. A null sum
    // counts as 0. An update of VALOR from 100 to 120 therefore inserts -100 with LINHAS -1 and
    // +120 with LINHAS 1.
    const QString insere =
        QStringLiteral(
            "    INSERT INTO TOTAIS_DELTA (CODEMPRESA, CODIGO, TIPO1, TIPO2, TIPO3, TIPO4, MES, VALOR,"
            " FINO, BRUTO, LINHAS)\n"
            "    VALUES (%1.CODEMPRESA, %1.CODIGO, %1.TIPO1, %1.TIPO2, %1.TIPO3, %1.TIPO4,"
            " DATEADD(DAY, ") +
        dia +
        QStringLiteral(" - EXTRACT(DAY FROM %1.DATA), %1.DATA), %2COALESCE(%1.VALOR, 0),"
                       " %2COALESCE(%1.FINO, 0), %2COALESCE(%1.BRUTO, 0), %3);\n");
    // The trigger first leaves any update that changes no compared column. It then takes the old
    // row away on update or delete and adds the new row on insert or update. A side whose IDCONTA
    // is '0' is skipped, so an update into or out of posting 0 writes only the other side.
    return SchemaTrigger{
        QStringLiteral("CONTA_TOTAIS_AIUD0"), QStringLiteral("CONTA"),
        QStringLiteral("ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0"),
        QStringLiteral("AS\nBEGIN\n  IF (UPDATING AND ") +
            iguais.join(QStringLiteral("\n    AND ")) +
            QStringLiteral(") THEN\n    EXIT;\n"
                           "  IF ((UPDATING OR DELETING) AND OLD.IDCONTA <> '0') THEN\n") +
            insere.arg(QStringLiteral("OLD"), QStringLiteral("-"), QStringLiteral("-1")) +
            QStringLiteral("  IF ((INSERTING OR UPDATING) AND NEW.IDCONTA <> '0') THEN\n") +
            insere.arg(QStringLiteral("NEW"), QString(), QStringLiteral("1")) + QStringLiteral("END")};
}

SchemaTable pessoas()
{
    // People and accounts, keyed by company and person code.
    return table(
        "PESSOAS",
        {cols({"CODEMPRESA", "CODPESSOA"}, V(12)),
         one(col("TIPO", V(1))),
         cols({"NOME", "RAZAO"}, V(100)),
         cols({"CPF_CNPJ", "RG_IE"}, V(20)),
         cols({"FISJUR", "STATUS", "TIPO2"}, V(1)),
         cols({"FONE", "FAX", "CELULAR", "FONE2", "FONEP", "FONEM", "FONEC", "FONETRAB"}, V(15)),
         one(col("ENDERECO", V(100))),
         cols({"BAIRRO", "CIDADE"}, V(60)),
         one(col("ESTADO", V(2))),
         one(col("CEP", V(9))),
         one(col("ENDERECO2", V(40))),
         one(col("BAIRRO2", V(20))),
         one(col("CIDADE2", V(30))),
         one(col("ESTADO2", V(2))),
         one(col("CEP2", V(9))),
         one(col("DT_CAD", Date)),
         one(col("OBS", V(1000))),
         cols({"RENDAMENSAL", "LIMITE", "DESC_AUTOMATICO", "CREDITO1", "CREDITO2"}, Double),
         cols({"BLOQUEIADEBITOS", "BLOQUEIALIMITE", "SOMENTEAVISTA"}, V(1)),
         cols({"DTNASC", "DATAADM"}, Date),
         one(col("CONJUGUE", V(40))),
         one(col("SEXO", V(1))),
         one(col("PROF", V(30))),
         one(col("CIVIL", V(1))),
         one(col("TRABALHO", V(50))),
         one(col("ENDTRAB", V(40))),
         cols({"OPERADOR", "ORGAOEXP", "UFORGAOEXP"}, V(10)),
         one(col("CONTATO", V(30))),
         one(col("EMAIL", V(40))),
         cols({"SITE", "MSN"}, V(30)),
         cols({"PAI", "MAE"}, V(50)),
         one(col("TIPOIMOVEL", V(1))),
         cols({"TEMPORESIDENCIA", "LOCALNASCIMENTO"}, V(15)),
         one(col("RESP_COBRANCA", V(20))),
         cols({"CODUSUARIO", "FORNECEDOR_CODPESSOA"}, V(12))},
        {"CODEMPRESA", "CODPESSOA"});
}

SchemaTable empresa()
{
    // DATA_ULTIMAALTERACAO gets the current timestamp when an insert leaves it out; updates do not
    // change it.
    return table("EMPRESA",
                 {one(col("CODEMPRESA", V(12))), cols({"FANTASIA", "RAZAO"}, V(100)),
                  cols({"CNPJ", "IE"}, V(20)), one(col("ENDERECO", V(100))),
                  one(col("NUMERO", V(20))), cols({"BAIRRO", "CIDADE"}, V(100)),
                  one(col("UF", V(2))), one(col("CEP", V(20))),
                  cols({"FONE1", "FONE2", "FONE3", "FONE4"}, V(20)), one(col("EMAIL", V(50))),
                  one(col("RESPONSAVEL", V(100))), one(col("USB", V(15))),
                  one(col("LOGO", BinaryBlob)), one(col("ESLOGAN", V(50))),
                  one(colDefault("DATA_ULTIMAALTERACAO", Timestamp, "current_timestamp"))},
                 {"CODEMPRESA"});
}

SchemaTable parametros()
{
    // One row per company, the only key column.
    return table(
        "PARAMETROS",
        {cols({"CODEMPRESA", "CODCONTACAIXA"}, V(12)),
         cols({"DATAINICIALOPS", "DATAFINALOPS"}, Date), one(col("MOSTRAOURO_CAIXA_DH", V(1))),
         cols({"CONTA_CLIENTE_EXCLUIDA", "CONTA_REMESSSA_OURO"}, V(100)),
         one(col("MILMINIMOCLIENTEOURO", Numeric18_2)),
         cols({"PRECOMILPADRAO", "PRECOMILCLIENTEOURO"}, Double),
         cols({"ATUALIZAPRECOMILPADRAO", "ATUALIZAPRECOMILCLIENTEOURO", "DATADOSISTEMA_OPS"}, V(1)),
         cols({"PARAMETRO1", "PARAMETRO2"}, V(12)), cols({"TEORMINIMO", "TEORMAXIMO"}, Double),
         one(col("CONTA_FECHAMEMENTO", V(12))), one(col("PRECO_FECHAMENTO", Numeric18_4)),
         cols({"CONTA_TRANSITO", "CONTA_COMPRA_OURO", "CONTA_COFRE", "CONTA_ANALIZE",
               "CONTA_RETENCAO", "CONTA_TICKET"},
              V(12)),
         one(col("DATAMILPADRAO", Date)),
         cols({"EDITATEORANALIZE", "UTILIZACOTACAOANALIZE", "OPS_USACONTADEBITO",
               "MOSTRAAVULSOFECHAMENTO", "IMPTICKETOPS", "IMPTICKETCONTA",
               "EDITAGRAMAFUNDIDOANALIZE", "USASUBTOTALPESQUISA", "CONTALANCOUROSEMTEOR"},
              V(1))},
        {"CODEMPRESA"});
}

SchemaTable usuario()
{
    // SENHA holds a password hash with its scheme, costs and salt (up to 128 characters).
    return table("USUARIO",
                 {cols({"CODEMPRESA", "CODUSUARIO"}, V(12)), one(col("USUARIO", V(20))),
                  one(col("SENHA", V(128))), one(col("ATIVO", V(1))),
                  one(col("DT_ULTIMO_ACESSO", Date)), cols({"AUDITORIA", "PRIMEIROACESSO"}, V(1))},
                 {"CODEMPRESA", "CODUSUARIO"});
}

SchemaTable usuarioAcessos()
{
    // MENU is part of the key, so a user has one row per menu.
    return table("USUARIO_ACESSOS",
                 {cols({"CODEMPRESA", "CODUSUARIO"}, V(12)), one(col("MENU", V(20))),
                  one(col("NOME_MENU", V(60))), one(col("ACESSO", V(1))),
                  one(col("GRUPO", Integer)), one(col("VALOR", Double))},
                 {"CODEMPRESA", "CODUSUARIO", "MENU"});
}

SchemaTable pessoaBloqUsuario()
{
    // The key comes from PESSOABLOQUSUARIO_BI0 when an insert brings none; UNQ_PESSOABLOQUSUARIO
    // keeps each user, person and company triple to one row.
    return table("PESSOABLOQUSUARIO",
                 {cols({"CODPESSOABLOQUSUARIO", "CODEMPRESA", "CODPESSOA", "CODUSUARIO"}, V(12))},
                 {"CODPESSOABLOQUSUARIO"});
}

SchemaTable auditoria()
{
    // CONTEUDO is a text blob; the key pairs the audit code with the company.
    return table("AUDITORIA",
                 {cols({"CODAUDITORIA", "CODEMPRESA", "CODOPS", "CODUSUARIO"}, V(12)),
                  one(col("CONTEUDO", TextBlob)), one(col("DATA", Date)), one(col("HORARIO", Time)),
                  one(col("IDCONTA", V(12))), one(col("OPERACAO", V(20))),
                  one(col("TABELA", V(30))), one(col("TERMINAL", V(60)))},
                 {"CODAUDITORIA", "CODEMPRESA"});
}

SchemaTable sequencias()
{
    // CAMPO is not part of the key, so a company keeps one PROXIMO per table.
    return table("SEQUENCIAS",
                 {one(col("CODEMPRESA", V(12))), cols({"TABELA", "CAMPO"}, V(20)),
                  one(col("PROXIMO", V(12)))},
                 {"CODEMPRESA", "TABELA"});
}

SchemaTable configuracoes()
{
    // SEGREDOSENHADIA: the random secret of the built-in user's password of the day (hex).
    // DATAESTATISTICAS: the day of the last complete refresh of the index statistics.
    return table("CONFIGURACOES",
                 {one(col("CODIGO", V(12))), one(col("VERSAODB", Integer)),
                  one(col("SEGREDOSENHADIA", V(64))), one(col("DATAESTATISTICAS", Date))},
                 {"CODIGO"});
}

SchemaTable tempRel()
{
    // No key. TEXTO1 through TEXTO17, each a VARCHAR(100), follow DATA2 in that order.
    SchemaTable t =
        table("TEMP_REL", {one(col("NOME", V(100))), one(col("CODIGO", V(12))),
                           one(col("DESCRICAO", V(100))), cols({"DATA1", "DATA2"}, Date)});
    for (int i = 1; i <= 17; ++i)
        t.columns << SchemaColumn{QStringLiteral("TEXTO%1").arg(i), V(100), false, QString()};
    return t;
}

// ---- Payment orders, gold analyses and the message queue

// The columns that OPS and its archive share, in the archive's order.
QList<QList<SchemaColumn>> opsArchiveColumns()
{
    return {
        cols({"CODEMPRESA", "CODOPS"}, V(12)),
        one(col("FAVORECIDO", V(60))),
        cols({"VALOR", "TAXA"}, Double),
        one(col("CONTA", V(15))),
        one(col("AGENCIA", V(10))),
        one(col("BANCO", V(15))),
        one(col("CIDADE", V(60))),
        one(col("ESTADO", V(2))),
        cols({"REMETENTE", "COMPRAOURO"}, V(60)),
        one(col("EMISSAO", Timestamp)),
        one(col("DATADIGITACAO", Date)),
        one(col("DOCUMENTO", V(200))),
        one(col("OBSER1", V(100))),
        one(col("CPFCNPJFAVORECIDO", V(22))),
        one(col("SEL", V(1))),
        cols({"CODUSUARIO", "DEBITO_IDCONTA", "CREDITO_IDCONTA", "DEBITO_CODIGO", "CREDITO_CODIGO"},
             V(12)),
        one(col("ENDERECO", V(60))),
        cols({"SITUACAO", "TIPOPAGAMENTO"}, Integer),
        cols({"FINO", "MIL"}, Double),
        one(col("BAIRRO", V(60))),
        one(colDefault("GEROULIQUIDACAO", V(1), "'N'"))};
}

SchemaTable ops()
{
    // OPS orders its columns differently from opsArchiveColumns. Only here is GEROULIQUIDACAO NOT
    // NULL, and only here are the PIX columns; OPS_BIU0 also puts 'N' into a blank
    // GEROULIQUIDACAO.
    return table("OPS",
                 {cols({"CODEMPRESA", "CODOPS"}, V(12)),
                  one(col("FAVORECIDO", V(60))),
                  one(col("CPFCNPJFAVORECIDO", V(22))),
                  cols({"VALOR", "TAXA"}, Double),
                  one(col("CONTA", V(15))),
                  one(col("AGENCIA", V(10))),
                  one(col("BANCO", V(15))),
                  cols({"ENDERECO", "BAIRRO", "CIDADE"}, V(60)),
                  one(col("ESTADO", V(2))),
                  cols({"REMETENTE", "COMPRAOURO"}, V(60)),
                  one(col("EMISSAO", Timestamp)),
                  one(col("DATADIGITACAO", Date)),
                  one(col("DOCUMENTO", V(200))),
                  one(col("OBSER1", V(100))),
                  one(col("SEL", V(1))),
                  cols({"CODUSUARIO", "DEBITO_IDCONTA", "CREDITO_IDCONTA", "DEBITO_CODIGO",
                        "CREDITO_CODIGO"},
                       V(12)),
                  cols({"SITUACAO", "TIPOPAGAMENTO"}, Integer),
                  cols({"FINO", "MIL"}, Double),
                  one(colNotNull("GEROULIQUIDACAO", V(1), "'N'")),
                  one(col("PIXTIPO", Integer)),
                  one(col("PIXCHAVE", V(200)))},
                 {"CODEMPRESA", "CODOPS"});
}

SchemaTable opsApagados()
{
    // The archive has no key; HORAAPAGOU, a DATE, and HORARIOAPAGOU are filled by OPS_APAGADOS_BI0
    // when they are left null.
    auto groups = opsArchiveColumns();
    groups << one(col("CODUSUARIOAPAGOU", V(12))) << one(col("HORAAPAGOU", Date))
           << one(col("HORARIOAPAGOU", Time));
    return table("OPS_APAGADOS", groups);
}

SchemaTable opsHistorico()
{
    return table(
        "OPS_HISTORICO",
        {cols({"CODEMPRESA", "CODHISTORICO", "CODOPS"}, V(12)), one(col("DOCUMENTO", V(200)))},
        {"CODEMPRESA", "CODHISTORICO"});
}

SchemaTable opsLiquidacao()
{
    // A settlement's date and time default to when the row is inserted, SITUACAO to 1 and TOTAL to
    // 0.00.
    return table("OPS_LIQUIDACAO",
                 {cols({"CODOPLIQUIDACAO", "CODEMPRESA"}, V(12)), one(colNotNull("NOME", V(120))),
                  one(colNotNull("REMETENTE", V(120))), cols({"CPFCNPJ", "RGIE"}, V(20)),
                  one(colNotNull("DATA", Date, "current_date")),
                  one(colNotNull("HORA", Time, "current_time")),
                  one(colNotNull("CODUSUARIO", V(12))), one(col("NOTAFISCAL", V(30))),
                  one(colNotNull("SITUACAO", Integer, "1")),
                  one(colNotNull("TOTAL", Numeric15_2, "0.00"))},
                 {"CODOPLIQUIDACAO", "CODEMPRESA"});
}

SchemaTable opsLiquidacaoOps()
{
    // No primary key. The two foreign keys tie each row to its settlement and to its order, and
    // they are created only after every table exists.
    SchemaTable t = table("OPS_LIQUIDACAO_OPS",
                          {one(colNotNull("CODOPLIQUIDACAO", V(12))),
                           one(colNotNull("CODOPS", V(12))), one(colNotNull("CODEMPRESA", V(12)))});
    t.foreignKeys << SchemaForeignKey{QStringLiteral("FK_OPS_LIQUIDACAO_OPS_1"),
                                      {"CODOPLIQUIDACAO", "CODEMPRESA"},
                                      QStringLiteral("OPS_LIQUIDACAO"),
                                      {"CODOPLIQUIDACAO", "CODEMPRESA"}}
                  << SchemaForeignKey{QStringLiteral("FK_OPS_LIQUIDACAO_OPS_2"),
                                      {"CODEMPRESA", "CODOPS"},
                                      QStringLiteral("OPS"),
                                      {"CODEMPRESA", "CODOPS"}};
    return t;
}

QList<QList<SchemaColumn>> analizeOuroColumns()
{
    // The columns shared by ANALIZEOURO and its archive.
    return {cols({"CODEMPRESA", "IDANALIZE"}, V(12)),
            one(col("DATA", Date)),
            one(col("HORARIO", Time)),
            cols({"PESOREAL", "PESOSECO", "PESOMOLHADO", "PRECOGRAMA", "TOTALPAGO", "PRECOMIL"},
                 Double),
            cols({"CLIENTE", "GARIMPO"}, V(100)),
            one(col("CODUSUARIO", V(12))),
            cols({"TEOR", "PESOFINO", "PRECOFINO", "PRECOFECHAMENTO"}, Double),
            one(col("FUNDIDO", V(1)))};
}

SchemaTable analizeOuro()
{
    // IDANALIZE is filled from GEN_ANALIZEOURO_ID when an insert leaves it blank, per company.
    return table("ANALIZEOURO", analizeOuroColumns(), {"CODEMPRESA", "IDANALIZE"});
}

SchemaTable analizeOuroApagados()
{
    // The archive has no key and adds the deleter, date and time, which ANALIZEOURO_APAGADOS_BI0
    // fills when they are null.
    auto groups = analizeOuroColumns();
    groups << one(col("CODUSUARIOAPAGOU", V(12))) << one(col("DATAAPAGOU", Date))
           << one(col("HORARIOAPAGOU", Time));
    return table("ANALIZEOURO_APAGADOS", groups);
}

SchemaTable analizeOuroCotacoes()
{
    return table(
        "ANALIZEOURO_COTACOES",
        {cols({"IDCOTACAO", "CODEMPRESA"}, V(12)), cols({"PRECOMIL", "PRECOGRAMA"}, Double)},
        {"IDCOTACAO", "CODEMPRESA"});
}

SchemaTable wbotContato()
{
    return table("WBOTCONTATO",
                 {one(col("ID", Integer)), cols({"NOME_AGENDA", "NOME"}, V(100)),
                  one(col("TELEFONE", V(30))), one(col("FOTO", BinaryBlob)),
                  one(col("BOT_BLOQUEADO", V(1)))},
                 {"ID"});
}

SchemaTable wbotMensagemAEnviar()
{
    // A null ID is taken from GEN_WBOTMENSAGEMAENVIAR_ID, skipping IDs already in use.
    return table("WBOTMENSAGEMAENVIAR",
                 {one(col("ID", Integer)), one(col("ARQUIVO", BinaryBlob)),
                  one(col("ARQUIVONOME", V(255))), one(col("ENVIADA", V(1))),
                  one(col("MENSAGEM", TextBlob)), one(col("TELEFONE", V(30))),
                  one(col("WBOTCONTATO_ID", Integer))},
                 {"ID"});
}

// ---- Database-side rules

// A text key holding an integer, taken from a sequence when the insert brings none,
// skipping numbers already used by rows that were given their key by the program.
SchemaTrigger textKeyTrigger(const char *name, const char *tableName, const char *keyColumn,
                             const char *sequence, const char *sameCompany)
{
    // A null or blank key takes the next number; if the sequence gives 7 and a row keyed '7'
    // already exists, the trigger takes 8, and so on. sameCompany, when given, limits that check
    // to the new row's company.
    const QString t = QString::fromLatin1(tableName), k = QString::fromLatin1(keyColumn);
    return SchemaTrigger{
        QString::fromLatin1(name), t, QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
        QStringLiteral("AS\n"
                       "BEGIN\n"
                       "  IF (NEW.%2 IS NULL OR TRIM(NEW.%2) = '') THEN\n"
                       "  BEGIN\n"
                       "    NEW.%2 = CAST(NEXT VALUE FOR %3 AS VARCHAR(12));\n"
                       "    WHILE (EXISTS(SELECT 1 FROM %1 X WHERE X.%2 = NEW.%2%4)) DO\n"
                       "      NEW.%2 = CAST(NEXT VALUE FOR %3 AS VARCHAR(12));\n"
                       "  END\n"
                       "END")
            .arg(t, k, QString::fromLatin1(sequence), QString::fromLatin1(sameCompany))};
}

// Adds a non-blank value of an order to its lookup list once; the list never makes an
// order's save fail.
QString listInsert(const char *list, const char *listColumn, const char *orderColumn)
{
    // The value is trimmed before it is checked and stored. WHEN ANY swallows any error of the
    // insert, such as a unique-index violation when two saves add the same value.
    return QStringLiteral("  IF (TRIM(COALESCE(NEW.%3, '')) <> '') THEN\n"
                          "    IF (NOT EXISTS(SELECT 1 FROM %1 WHERE %2 = TRIM(NEW.%3))) THEN\n"
                          "    BEGIN\n"
                          "      INSERT INTO %1 (%2) VALUES (TRIM(NEW.%3));\n"
                          "      WHEN ANY DO BEGIN END\n"
                          "    END\n")
        .arg(QString::fromLatin1(list), QString::fromLatin1(listColumn),
             QString::fromLatin1(orderColumn));
}

// The deletion date and time of an archive row, when the writer leaves them out.
SchemaTrigger deletionStampTrigger(const char *name, const char *tableName, const char *dateColumn,
                                   const char *timeColumn)
{
    // Only null columns are filled, so a writer's own date and time are kept.
    return SchemaTrigger{
        QString::fromLatin1(name), QString::fromLatin1(tableName),
        QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
        QStringLiteral("AS\n"
                       "BEGIN\n"
                       "  IF (NEW.%1 IS NULL) THEN NEW.%1 = CURRENT_DATE;\n"
                       "  IF (NEW.%2 IS NULL) THEN NEW.%2 = CURRENT_TIME;\n"
                       "END")
            .arg(QString::fromLatin1(dateColumn), QString::fromLatin1(timeColumn))};
}

Schema buildSchema()
{
    Schema s;
    s.version = 30;
    s.tables = {conta(),
                contaApagados(),
                pessoas(),
                empresa(),
                parametros(),
                usuario(),
                usuarioAcessos(),
                pessoaBloqUsuario(),
                auditoria(),
                sequencias(),
                configuracoes(),
                tempRel(),
                ops(),
                opsApagados(),
                opsHistorico(),
                table("OPS_BANCO", {one(colNotNull("BANCO", V(30)))}),
                table("OPS_COMPRAOURO", {one(colNotNull("COMPRAOURO", V(60)))}),
                table("OPS_CIDADES", {one(col("CIDADE", V(60)))}),
                opsLiquidacao(),
                opsLiquidacaoOps(),
                analizeOuro(),
                analizeOuroApagados(),
                analizeOuroCotacoes(),
                table("ANALIZEOURO_GARIMPOS", {one(col("GARIMPO", V(100)))}),
                table("ANALIZEOURO_CLIENTES", {one(col("CLIENTE", V(100)))}),
                wbotContato(),
                wbotMensagemAEnviar(),
                totaisSaldo(),
                totaisDelta(),
                totaisParcial(),
                totaisTrecho(),
                totaisControle()};

    // The sequences the key triggers draw from; creationStatements creates them before any
    // trigger.
    s.sequences = {QStringLiteral("GEN_ANALIZEOURO_ID"), QStringLiteral("GEN_PESSOABLOQUSUARIO_ID"),
                   QStringLiteral("GEN_WBOTMENSAGEMAENVIAR_ID")};

    // The company code is always "1": it never leads an index.
    auto index = [](const char *name, const char *t, QStringList columns, bool unique = false) {
        // Indexes built with this lambda are never descending and have no expression;
        // IDX_AUDITORIA_CODIGO below sets those members itself.
        return SchemaIndex{QString::fromLatin1(name), QString::fromLatin1(t), columns, unique};
    };
    s.indexes = {index("IDX_CONTA_CODIGO_DATA", "CONTA", {"CODIGO", "DATA"}),
                 index("IDX_CONTA_DATA", "CONTA", {"DATA"}),
                 index("IDX_CONTA_DATADIGITACAO", "CONTA", {"DATADIGITACAO"}),
                 index("IDX_CONTA_CODOPS", "CONTA", {"CODOPS"}),
                 index("IDX_PESSOAS_NOME", "PESSOAS", {"NOME"}),
                 // The registries name each row's user by its code alone.
                 index("IDX_USUARIO_CODUSUARIO", "USUARIO", {"CODUSUARIO"}),
                 // The sums at one stretch start for every account, or for one account.
                 index("IDX_TOTAIS_SALDO_ATE", "TOTAIS_SALDO", {"ATE"}),
                 index("IDX_TOTAIS_SALDO_CODIGO", "TOTAIS_SALDO", {"CODIGO", "ATE"}),
                 // A sum of one account adds only that account's waiting deltas.
                 index("IDX_TOTAIS_DELTA_CODIGO", "TOTAIS_DELTA", {"CODIGO", "MES"}),
                 // The partial deltas that still count for a stretch start: by account, or
                 // for every account those merged from a later one (none for the sums of
                 // these days) or dated before it.
                 index("IDX_TOTAIS_PARCIAL_CODIGO", "TOTAIS_PARCIAL", {"CODIGO", "MES"}),
                 index("IDX_TOTAIS_PARCIAL_ATE", "TOTAIS_PARCIAL", {"ATE"}),
                 index("IDX_TOTAIS_PARCIAL_MES", "TOTAIS_PARCIAL", {"MES"}),
                 index("IDX_OPS_EMISSAO", "OPS", {"EMISSAO"}),
                 index("IDX_ANALIZEOURO_DATA", "ANALIZEOURO", {"DATA"}),
                 index("IDX_AUDITORIA_DATA", "AUDITORIA", {"DATA"}),
                 // The audit viewer lists the trail newest first, the text code read as a
                 // number: the first screen comes from the index, not a sort of the trail.
                 SchemaIndex{QStringLiteral("IDX_AUDITORIA_CODIGO"), QStringLiteral("AUDITORIA"),
                             {}, false, true, QStringLiteral("CAST(CODAUDITORIA AS BIGINT)")},
                 index("UNQ_OPS_BANCO", "OPS_BANCO", {"BANCO"}, true),
                 index("UNQ_OPS_COMPRAOURO", "OPS_COMPRAOURO", {"COMPRAOURO"}, true),
                 index("UNQ_OPS_CIDADES", "OPS_CIDADES", {"CIDADE"}, true),
                 // An account is hidden from a user once.
                 index("UNQ_PESSOABLOQUSUARIO", "PESSOABLOQUSUARIO",
                       {"CODUSUARIO", "CODPESSOA", "CODEMPRESA"}, true)};
    // The fold read one stretch start's deltas along it; it reads an account's now, and every
    // posting paid for it.
    s.droppedIndexes = {QStringLiteral("IDX_TOTAIS_DELTA_DOBRA")};

    // Each trigger's header and body end up in SchemaTrigger::createStatement; every sequence a
    // trigger names is in s.sequences.
    s.triggers = {
        textKeyTrigger("ANALIZEOURO_BI0", "ANALIZEOURO", "IDANALIZE", "GEN_ANALIZEOURO_ID",
                       " AND X.CODEMPRESA = NEW.CODEMPRESA"),
        textKeyTrigger("PESSOABLOQUSUARIO_BI0", "PESSOABLOQUSUARIO", "CODPESSOABLOQUSUARIO",
                       "GEN_PESSOABLOQUSUARIO_ID", ""),
        SchemaTrigger{QStringLiteral("WBOTMENSAGEMAENVIAR_BI0"),
                      QStringLiteral("WBOTMENSAGEMAENVIAR"),
                      QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
                      QStringLiteral("AS\n"
                                     "BEGIN\n"
                                     "  IF (NEW.ID IS NULL) THEN\n"
                                     "  BEGIN\n"
                                     "    NEW.ID = NEXT VALUE FOR GEN_WBOTMENSAGEMAENVIAR_ID;\n"
                                     "    WHILE (EXISTS(SELECT 1 FROM WBOTMENSAGEMAENVIAR X"
                                     " WHERE X.ID = NEW.ID)) DO\n"
                                     "      NEW.ID = NEXT VALUE FOR GEN_WBOTMENSAGEMAENVIAR_ID;\n"
                                     "  END\n"
                                     "END")},
        SchemaTrigger{QStringLiteral("OPS_BIU0"), QStringLiteral("OPS"),
                      QStringLiteral("ACTIVE BEFORE INSERT OR UPDATE POSITION 0"),
                      QStringLiteral("AS\n"
                                     "BEGIN\n"
                                     "  IF (NEW.GEROULIQUIDACAO IS NULL OR"
                                     " TRIM(NEW.GEROULIQUIDACAO) = '') THEN\n"
                                     "    NEW.GEROULIQUIDACAO = 'N';\n"
                                     "END")},
        SchemaTrigger{QStringLiteral("OPS_AIU0"), QStringLiteral("OPS"),
                      QStringLiteral("ACTIVE AFTER INSERT OR UPDATE POSITION 0"),
                      QStringLiteral("AS\nBEGIN\n") + listInsert("OPS_BANCO", "BANCO", "BANCO") +
                          listInsert("OPS_COMPRAOURO", "COMPRAOURO", "COMPRAOURO") +
                          listInsert("OPS_CIDADES", "CIDADE", "CIDADE") + QStringLiteral("END")},
        contaTotaisTrigger(),
        deletionStampTrigger("CONTA_APAGADOS_BI0", "CONTA_APAGADOS", "DATAAPAGOU", "HORARIOAPAGOU"),
        deletionStampTrigger("OPS_APAGADOS_BI0", "OPS_APAGADOS", "HORAAPAGOU", "HORARIOAPAGOU"),
        deletionStampTrigger("ANALIZEOURO_APAGADOS_BI0", "ANALIZEOURO_APAGADOS", "DATAAPAGOU",
                             "HORARIOAPAGOU")};
    return s;
}

} // namespace

QString SchemaColumn::definition() const
{
    // For example, colNotNull("SITUACAO", Integer, "1") gives "SITUACAO INTEGER DEFAULT 1 NOT
    // NULL", with DEFAULT placed before NOT NULL.
    QString d = name + QLatin1Char(' ') + type;
    if (!defaultValue.isEmpty())
        d += QStringLiteral(" DEFAULT ") + defaultValue;
    if (notNull)
        d += QStringLiteral(" NOT NULL");
    return d;
}

int SchemaColumn::textLength() const
{
    // "VARCHAR(12)" and "char(3)" give 12 and 3, in any letter case and after trimming;
    // "NUMERIC(18,2)", blobs and other types give 0.
    static const QRegularExpression texto(QStringLiteral("^(?:VAR)?CHAR\\((\\d+)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = texto.match(type.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

const SchemaColumn *SchemaTable::column(const QString &columnName) const
{
    // Names match in any letter case; the pointer points into columns and holds only while the
    // table is unchanged.
    for (const auto &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString SchemaTable::createStatement() const
{
    QStringList parts;
    for (const auto &c : columns)
        parts << QStringLiteral("  ") + c.definition();
    // The constraint is named by primaryKeyName(), and the key columns are joined with commas and
    // no spaces.
    if (!primaryKey.isEmpty())
        parts << QStringLiteral("  CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(primaryKeyName(), primaryKey.join(QLatin1Char(',')));
    return QStringLiteral("CREATE TABLE %1 (\n%2)").arg(name, parts.join(QStringLiteral(",\n")));
}

QString SchemaTable::foreignKeyStatement(const SchemaForeignKey &key) const
{
    // The columns and the referenced columns are paired by position: CODEMPRESA,CODOPS references
    // OPS (CODEMPRESA,CODOPS).
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%5)")
        .arg(name, key.name, key.columns.join(QLatin1Char(',')), key.referencedTable,
             key.referencedColumns.join(QLatin1Char(',')));
}

QString SchemaIndex::createStatement() const
{
    const QString tipo = QString(unique ? QStringLiteral("UNIQUE ") : QString()) +
                         (descending ? QStringLiteral("DESCENDING ") : QString());
    // An expression replaces the column list. IDX_AUDITORIA_CODIGO gives "CREATE DESCENDING INDEX
    // IDX_AUDITORIA_CODIGO ON AUDITORIA COMPUTED BY (CAST(CODAUDITORIA AS BIGINT))".
    const QString chave = expression.isEmpty()
                              ? QStringLiteral("(%1)").arg(columns.join(QLatin1Char(',')))
                              : QStringLiteral("COMPUTED BY (%1)").arg(expression);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 %4").arg(tipo, name, table, chave);
}

QString SchemaTrigger::createStatement() const
{
    // The header, such as "ACTIVE BEFORE INSERT POSITION 0", goes between the table and the body.
    return QStringLiteral("CREATE TRIGGER %1 FOR %2 %3\n%4").arg(name, table, header, body);
}

const SchemaTable *Schema::table(const QString &name) const
{
    // Names match in any letter case; the result is null when no table has the name.
    for (const auto &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Sequences come first because triggers use them, tables before the foreign keys that join two of
// them, and indexes and triggers last because they name tables and columns.
QStringList Schema::creationStatements() const
{
    QStringList list;
    for (const auto &s : sequences)
        list << QStringLiteral("CREATE SEQUENCE ") + s;
    for (const auto &t : tables)
        list << t.createStatement();
    for (const auto &t : tables)
        for (const auto &fk : t.foreignKeys)
            list << t.foreignKeyStatement(fk);
    for (const auto &i : indexes)
        list << i.createStatement();
    for (const auto &tr : triggers)
        list << tr.createStatement();
    return list;
}

const Schema &CurrentSchema()
{
    // The schema is built on the first call only; the language runs this initialisation once even
    // when first calls overlap, and later calls share the same object.
    static const Schema schema = buildSchema();
    return schema;
}
