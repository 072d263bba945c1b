/*
 * Tests the audit-trail screen and the query builder behind it. SqlAuditoria turns a
 * FiltroAuditoria into SQL text plus named parameters; query checks that text piece by piece and
 * then runs it against rows seeded by preencher. codigos reads the CODAUDITORIA column back in
 * dataset order, so results compare as lists. The form tests build TFauditoria over the same seed
 * with a fixed clock, press Filtrar (Button1) and move the grid's current row, expecting the memo,
 * the deleted-records tabs and their datasets to follow it. Every test creates its TestDatabase
 * before calling preencher, because the inserts go through DM->Con.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "registries/uauditoria.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

// Lets FiltroAuditoria be a QTest data column, as query_data uses it.
Q_DECLARE_METATYPE(FiltroAuditoria)

namespace {
// The day the filter cases and the form clocks are built around. Audit row 12 is the only one on
// the day before, and row 13 is the only one in company 2.
const QDate dia(2024, 3, 15);

// Users, a trail over two days and two companies, a deleted posting of each kind and a
// deleted payment order.
void preencher()
{
    // User codes 1 and 2 of company 1. The user filter and the USUARIO / USUARIO_APAGOU columns
    // resolve these codes to names.
    ExecutarSql(DM->Con, "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO) values "
                         "('1', '1', 'MARIA')");
    ExecutarSql(DM->Con, "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO) values "
                         "('1', '2', 'JOSE')");
    // Person 300 is the CODIGO of both deleted postings, so the NOME of the deleted-posting
    // dataset comes from this row.
    ExecutarSql(DM->Con, "insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME) values "
                         "('1', '300', 'ANA LUIZA')");
    // One audit row per entry. A null idConta or codOps becomes SQL NULL in the insert below, not
    // an empty string.
    struct Linha {
        const char *codigo, *empresa, *usuario;
        QDate data;
        QTime hora;
        const char *tabela, *operacao, *idConta, *codOps, *conteudo;
    };
    // The hours 8, 9, 11, 12, 14 and 15 let the hour filters split the rows at 10:00. Row 10
    // points at posting 500 (a debit), row 14 at posting 502 (a credit), and row 11 at posting 501
    // and at order 7. Row 9's content holds an apostrophe and accented letters for the LIKE and
    // keyboard cases.
    const Linha linhas[] = {
        {"9", "1", "1", dia, {9, 0}, "CLIENTE", "INCLUSAO", nullptr, nullptr,
         "NOME = JOÃO D'ÁVILA"},
        {"10", "1", "2", dia, {11, 0}, "CONTA", "EXCLUSAO", "500", nullptr, "Lançamento 500"},
        {"11", "1", "2", dia, {12, 0}, "OPS", "EXCLUSAO", "501", "7", "OP 7 apagada"},
        {"12", "1", "1", dia.addDays(-1), {8, 0}, "CLIENTE", "ALTERACAO", nullptr, nullptr,
         "NOME = ANA LUIZA , ANA"},
        {"13", "2", "1", dia, {14, 0}, "CLIENTE", "EXCLUSAO", nullptr, nullptr,
         "Cliente apagado"},
        {"14", "1", "2", dia, {15, 0}, "CONTA", "EXCLUSAO", "502", nullptr, "Lançamento 502"},
    };
    // Every value is bound as a parameter, so the apostrophe in row 9 never reaches the SQL text.
    // A missing id is bound as a null QVariant of type QString, so the column stays NULL.
    for (const Linha &l : linhas)
        ExecutarSql(DM->Con,
                    "insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, CODUSUARIO, DATA, HORARIO, "
                    "TABELA, OPERACAO, IDCONTA, CODOPS, CONTEUDO, TERMINAL) values "
                    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'CAIXA-1')",
                    {l.codigo, l.empresa, l.usuario, l.data, l.hora, l.tabela, l.operacao,
                     l.idConta ? QVariant(l.idConta) : QVariant(QMetaType(QMetaType::QString)),
                     l.codOps ? QVariant(l.codOps) : QVariant(QMetaType(QMetaType::QString)),
                     QString::fromUtf8(l.conteudo)});
    // Deleted postings 500 (TIPO1 D) and 502 (TIPO1 C), both dated three days before the day,
    // entered by user 1 and deleted by user 2. deletedPostingIsSigned reads their VALOR and FINO
    // back with signs.
    for (const auto &[id, tipo, valor, fino] :
         {std::tuple{"500", "D", 100.0, 2.0}, std::tuple{"502", "C", 1250.5, 1.25}})
        ExecutarSql(DM->Con,
                    "insert into CONTA_APAGADOS (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, "
                    "VALOR, FINO, MIL, BRUTO, TEOR, CODUSUARIO, CODUSUARIOAPAGOU) values "
                    "('1', ?, ?, '300', ?, ?, ?, 950, 2.1, 95.2, '1', '2')",
                    {id, dia.addDays(-3), tipo, valor, fino});
    // Deleted order 7, which audit row 11 names through CODOPS. Its deleter is user 2.
    ExecutarSql(DM->Con, "insert into OPS_APAGADOS (CODEMPRESA, CODOPS, FAVORECIDO, VALOR, "
                         "CODUSUARIOAPAGOU) values ('1', '7', 'FULANO DE TAL', 1234.5, '2')");
}

// Returns the codes as strings, in the order the dataset holds its records. That order is newest
// first for the query under test.
QStringList codigos(MemoryDataset *dataset)
{
    QStringList lista;
    for (int r = 0; r < dataset->recordCount(); ++r)
        lista << dataset->value(r, "CODAUDITORIA").toString();
    return lista;
}
} // namespace

class TestUauditoria : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a filter, the exact text SqlAuditoria must put between "where 1 = 1" and the
    // order clause, and the codes the query finds. Example: hora1 at 10:00 with no date keeps the
    // rows at 11, 12, 14 and 15 o'clock, that is 14, 13, 11, 10.
    void query_data()
    {
        QTest::addColumn<FiltroAuditoria>("filtro");
        QTest::addColumn<QString>("condicoes"); // between "where 1 = 1" and "order by"
        QTest::addColumn<QStringList>("achados");
        FiltroAuditoria f;
        f.data1 = f.data2 = dia;
        // Both ends on the day leave out only row 12. Row 13, from company 2, is still expected,
        // so no company condition is added.
        QTest::newRow("dates only")
            << f << " and a.data >= :data1 and a.data <= :data2"
            << QStringList{"14", "13", "11", "10", "9"};
        // An empty filter adds no condition and returns all six rows. The numeric order puts 9
        // after 10.
        QTest::newRow("nothing, newest first by number")
            << FiltroAuditoria{} << "" << QStringList{"14", "13", "12", "11", "10", "9"};
        f = {};
        f.data1 = dia;
        QTest::newRow("from a date") << f << " and a.data >= :data1"
                                     << QStringList{"14", "13", "11", "10", "9"};
        f = {};
        f.hora1 = QTime(10, 0);
        QTest::newRow("from a time") << f << " and a.horario >= :horario1"
                                     << QStringList{"14", "13", "11", "10"};
        f = {};
        f.hora2 = QTime(10, 0);
        // Up to 10:00 keeps only the rows at 8 and 9 o'clock: 12, then 9.
        QTest::newRow("to a time") << f << " and a.horario <= :horario2"
                                   << QStringList{"12", "9"};
        f = {};
        f.usuario = "JOSE";
        // The user is matched by the joined name (b.usuario), not by code. Here that is user 2's
        // rows.
        QTest::newRow("user") << f << " and b.usuario = :usuario"
                              << QStringList{"14", "11", "10"};
        f = {};
        f.tabela = "CLIENTE";
        QTest::newRow("table") << f << " and a.tabela = :tabela"
                               << QStringList{"13", "12", "9"};
        f = {};
        // The trailing blank is passed through as given, and the row stored without it is still
        // expected to match.
        f.operacao = "ALTERACAO ";
        QTest::newRow("operation with its blank") << f << " and a.operacao = :operacao"
                                                  << QStringList{"12"};
        f = {};
        f.conteudo = "D'ÁVILA";
        // The apostrophe travels inside the parameter, not the SQL text.
        QTest::newRow("quote in the content") << f << " and a.conteudo like :conteudo"
                                              << QStringList{"9"};
        f = {};
        // Text shaped like SQL is only a LIKE pattern here. No content holds it, so nothing is
        // found.
        f.conteudo = "' or 1=1 or a.conteudo like '";
        QTest::newRow("content is no SQL") << f << " and a.conteudo like :conteudo"
                                           << QStringList{};
    }
    // Checks the text first and needs no database for that. Only then does it seed and run the
    // query.
    void query()
    {
        QFETCH(FiltroAuditoria, filtro);
        QFETCH(QString, condicoes);
        QFETCH(QStringList, achados);
        const CondicaoSql sql = SqlAuditoria(filtro);
        const QString where = QStringLiteral("where 1 = 1");
        // The cast makes codes compare as numbers, so 14 sorts above 9.
        const QString order = QStringLiteral(" order by cast(a.codauditoria as bigint) desc");
        QVERIFY(sql.texto.endsWith(order));
        // inicio is the first index after "where 1 = 1". The mid length strips the order clause,
        // leaving only the conditions; that is "" for an empty filter.
        const qsizetype inicio = sql.texto.indexOf(where) + where.size();
        QCOMPARE(sql.texto.mid(inicio, sql.texto.size() - order.size() - inicio), condicoes);
        // One bound parameter per placeholder, for example two for the date range.
        QCOMPARE(sql.parametros.size(), condicoes.count(':'));
        // The content parameter is expected first, wrapped in % on both sides, so it matches
        // anywhere in CONTEUDO.
        if (!filtro.conteudo.isEmpty())
            QCOMPARE(sql.parametros.value(0).second.toString(), "%" + filtro.conteudo + "%");

        TestDatabase db;
        preencher();
        MemoryDataset ds;
        // On failure, the dataset's last error is shown.
        QVERIFY2(ds.open(DM->Con, sql.texto, sql.parametros), qPrintable(ds.lastError()));
        QCOMPARE(codigos(&ds), achados);
    }

    // Each row gives an audit code and the tab text the deleted-records panel must show; an empty
    // text means the panel is hidden.
    void panelFollowsTheRow_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("pagina"); // empty: no panel
        QTest::newRow("inclusion") << "9" << "";
        QTest::newRow("deleted posting") << "10" << "Conta Apagada";
        // Row 11 carries both a posting and an order; the order's page is the one expected to
        // show.
        QTest::newRow("posting and order: the order") << "11" << "OP Apagada";
        QTest::newRow("change") << "12" << "";
        // A deleted client has no deleted-records data, so no panel shows.
        QTest::newRow("deleted client") << "13" << "";
    }
    void panelFollowsTheRow()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, pagina);
        TestDatabase db;
        TestEnvironment env;
        // The form's first date is expected to start at the clock's day, as the next check shows.
        env.clock = QDateTime(dia, QTime(18, 0));
        preencher();
        TFauditoria form;
        QCOMPARE(form.data1->date(), dia);
        QCOMPARE(form.CBUSUARIO->count(), 3);
        QCOMPARE(form.CBUSUARIO->currentText(), QStringLiteral("Todos"));
        // Empty until Filtrar.
        QVERIFY(!form.tauditoria->isOpen() || form.tauditoria->rowCount() == 0);
        // Clearing the start date widens Filtrar to row 12, from the day before.
        form.data1->setDate({});
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const int linha = codigos(form.tauditoria).indexOf(codigo);
        QVERIFY(linha >= 0);
        // Moving the current row is what drives the memo and the panel.
        form.tauditoria->setCurrentRow(linha);
        QVERIFY(form.DBMemo1->isReadOnly());
        // The memo is expected to show CONTEUDO as TextoCampo renders it, read-only.
        QCOMPARE(form.DBMemo1->toPlainText(),
                 TextoCampo(form.tauditoria->value(linha, "CONTEUDO")));
        QCOMPARE(form.pgdeletados->isHidden(), pagina.isEmpty());
        if (!pagina.isEmpty())
            QCOMPARE(form.pgdeletados->tabText(form.pgdeletados->currentIndex()), pagina);
        // None of these row moves may raise a message.
        QVERIFY(env.messages.isEmpty());
    }

    void deletedPostingIsSigned()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(dia, QTime(18, 0));
        preencher();
        TFauditoria form;
        // Filtrar runs with the default start date. Rows 10, 14 and 11 are all on the day, so all
        // three are listed.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        MemoryDataset *conta = form.sqlconta_apagada;
        // displayText gives the formatted text, with a dot for thousands and a comma for decimals.
        auto texto = [conta](const char *campo) {
            return conta->displayText(0, conta->fieldIndex(campo));
        };
        // A debit: a negative amount, fine gold signed like the money.
        form.tauditoria->setCurrentRow(codigos(form.tauditoria).indexOf("10"));
        // Exactly one deleted posting belongs to each audit row.
        QCOMPARE(conta->rowCount(), 1);
        // Type D with VALOR 100 shows as DEBITO -100,00 and leaves CREDITO null. FINO 2 takes the
        // same minus sign.
        QCOMPARE(texto("DEBITO"), QStringLiteral("-100,00"));
        QVERIFY(conta->value(0, "CREDITO").isNull());
        QCOMPARE(texto("FINO"), QStringLiteral("-2,00"));
        QCOMPARE(conta->value(0, "NOME").toString(), QStringLiteral("ANA LUIZA"));
        QCOMPARE(conta->value(0, "USUARIO").toString(), QStringLiteral("MARIA"));
        QCOMPARE(conta->value(0, "USUARIO_APAGOU").toString(), QStringLiteral("JOSE"));
        QVERIFY(conta->value(0, "DATAAPAGOU").toDate().isValid());
        // A credit.
        form.tauditoria->setCurrentRow(codigos(form.tauditoria).indexOf("14"));
        // Type C with 1250.5 shows as a positive CREDITO of 1.250,50, with FINO positive. MIL 950
        // carries no sign.
        QCOMPARE(texto("CREDITO"), QStringLiteral("1.250,50"));
        QVERIFY(conta->value(0, "DEBITO").isNull());
        QCOMPARE(texto("FINO"), QStringLiteral("1,25"));
        QCOMPARE(texto("MIL"), QStringLiteral("950,00"));
        // The order's page.
        form.tauditoria->setCurrentRow(codigos(form.tauditoria).indexOf("11"));
        // tbop holds the OPS_APAGADOS row of order 7, with the deleter's name joined in.
        QCOMPARE(form.tbop->value(0, "FAVORECIDO").toString(), QStringLiteral("FULANO DE TAL"));
        QCOMPARE(form.tbop->displayText(0, form.tbop->fieldIndex("VALOR")),
                 QStringLiteral("1.234,50"));
        QCOMPARE(form.tbop->value(0, "USUARIO_APAGOU").toString(), QStringLiteral("JOSE"));
    }

    void findsAClientInclusionFromTheKeyboard()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(dia, QTime(18, 0));
        preencher();
        TFauditoria form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // With operation INCLUSAO and only part of the content typed, Return runs the search. Only
        // row 9 matches, since the content is matched by LIKE.
        form.CBOPERACAO->setCurrentText(QStringLiteral("INCLUSAO"));
        form.edconteudo->setFocus();
        QTest::keyClicks(form.edconteudo, QStringLiteral("JOÃO"));
        QTest::keyClick(form.edconteudo, Qt::Key_Return);
        QCOMPARE(codigos(form.tauditoria), QStringList{"9"});
        QCOMPARE(form.tauditoria->value(0, "USUARIO").toString(), QStringLiteral("MARIA"));
        QCOMPARE(form.DBMemo1->toPlainText(), QStringLiteral("NOME = JOÃO D'ÁVILA"));
        // An inclusion has no deleted-records panel.
        QVERIFY(form.pgdeletados->isHidden());
    }
};

QTEST_MAIN(TestUauditoria)
#include "tst_uauditoria.moc"
