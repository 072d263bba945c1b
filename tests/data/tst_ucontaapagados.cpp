/*
 * Checks ExcluirLancamentoConta, which moves a posting from conta into conta_apagados, takes a
 * cross-linked transfer partner along, stamps who deleted it and when, and writes one audit row,
 * or leaves every table as it was and shows a warning when a step fails. The helpers lancar,
 * contar and ids seed and read the tables through DM->Con. Every test builds its own TestDatabase,
 * and most also build a TestEnvironment that fixes the clock and collects messages. init resets
 * the global company and user before each test. The last test checks DM->ContaRestritaUsuario
 * against pessoabloqusuario rows.
 */
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QtTest>

// Deleting postings into their archive, and the restricted-account test.
class TestUcontaapagados : public QObject
{
    Q_OBJECT

private:
    // Inserts one conta row for company '1' with fixed weights, dates, time, user '2' and subtotal
    // 77.5, so the archive checks can compare every column against known numbers. The history text
    // is "TRANSF " followed by the id. When a debit or credit link is omitted, the typed null is
    // bound, so the column is SQL NULL and not an empty string.
    static void lancar(const QString &id, const QString &conta, const QString &tipo1, double valor,
                       const QString &debito = QString(), const QString &credito = QString())
    {
        // A QVariant of string type with no value, which binds as NULL in a string column.
        const QVariant nulo{QMetaType(QMetaType::QString)};
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, data, codigo, tipo1, tipo2, tipo3, "
                    "tipo4, valor, mil, bruto, fino, teor, historico, codusuario, horario, "
                    "datadigitacao, subtotal, debito_idconta, credito_idconta, cotacao) "
                    "values ('1', ?, ?, ?, ?, 'O', 'C', 'C', ?, 312.5, 10.25, 9.5, 92.68, ?, "
                    "'2', ?, ?, 77.5, ?, ?, 5.1)",
                    {id, QDate(2026, 11, 30), conta, tipo1, valor, QStringLiteral("TRANSF ") + id,
                     QTime(16, 20, 1), QDate(2026, 12, 1), debito.isNull() ? nulo : debito,
                     credito.isNull() ? nulo : credito});
    }
    // The table name is concatenated into the SQL, so only the fixed names used in these tests are
    // passed in.
    static int contar(const QString &tabela)
    {
        return ValorSql(DM->Con, "select count(*) from " + tabela).toInt();
    }
    static QStringList ids(const QString &tabela)
    {
        QStringList lista;
        // Casting to integer gives numeric order, so "9" would come before "10"; a plain text sort
        // would put it after.
        QSqlQuery query = ExecutarSql(DM->Con, "select idconta from " + tabela +
                                                   " order by cast(idconta as integer)");
        while (query.next())
            lista << query.value(0).toString();
        return lista;
    }

private slots:
    // QtTest calls this before every test function. CodUsuario "3" is what the archive must record
    // as the deleting user. Clearing NomeUsuario keeps warning texts free of a name prefix unless
    // a test sets one.
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "3";
        NomeUsuario.clear();
    }

    // A transfer is two cross-linked postings: either side takes the other with it.
    void transferGoesWholeIntoArchive_data()
    {
        QTest::addColumn<QString>("excluir");
        // Row 10 carries credito_idconta 11 and row 11 carries debito_idconta 10, so the pair is
        // found from either end.
        QTest::newRow("debit side") << "10";
        QTest::newRow("credit side") << "11";
    }
    void transferGoesWholeIntoArchive()
    {
        QFETCH(QString, excluir);
        TestDatabase db;
        TestEnvironment env;
        // The fixed clock makes DATAAPAGOU and HORARIOAPAGOU predictable: 2026-12-13 at 10:02:03.
        env.clock = QDateTime(QDate(2026, 12, 13), QTime(10, 2, 3));
        lancar("10", "100", "D", 250.75, QString(), "11");
        lancar("11", "200", "C", 250.75, "10", QString());
        // This unlinked posting to the same account must survive, which shows that only the pair
        // is removed.
        lancar("12", "100", "C", 5.0);

        QVERIFY(ExcluirLancamentoConta(excluir));

        QCOMPARE(ids("conta"), QStringList{"12"});
        QCOMPARE(ids("conta_apagados"), (QStringList{"10", "11"}));
        QSqlQuery query = ExecutarSql(DM->Con, "select * from conta_apagados "
                                               "order by idconta");
        for (const QString &id : {QString("10"), QString("11")}) {
            QVERIFY(query.next());
            QCOMPARE(query.value("IDCONTA").toString(), id);
            QCOMPARE(query.value("CODEMPRESA").toString(), QString("1"));
            QCOMPARE(query.value("CODIGO").toString(), id == "10" ? "100" : "200");
            QCOMPARE(query.value("TIPO1").toString(), id == "10" ? "D" : "C");
            QCOMPARE(query.value("TIPO2").toString(), QString("O"));
            QCOMPARE(query.value("VALOR").toDouble(), 250.75);
            QCOMPARE(query.value("MIL").toDouble(), 312.5);
            QCOMPARE(query.value("BRUTO").toDouble(), 10.25);
            QCOMPARE(query.value("FINO").toDouble(), 9.5);
            QCOMPARE(query.value("TEOR").toDouble(), 92.68);
            QCOMPARE(query.value("HISTORICO").toString(), "TRANSF " + id);
            QCOMPARE(query.value("CODUSUARIO").toString(), QString("2"));
            QCOMPARE(query.value("DATA").toDate(), QDate(2026, 11, 30));
            QCOMPARE(query.value("HORARIO").toTime(), QTime(16, 20, 1));
            QCOMPARE(query.value("DATADIGITACAO").toDate(), QDate(2026, 12, 1));
            // The posting was written with subtotal 77.5, yet the archive holds 0.0, so SUBTOTAL
            // is not carried over.
            QCOMPARE(query.value("SUBTOTAL").toDouble(), 0.0);
            // The deleting user comes from CodUsuario, set in init, and not from the posting's own
            // user '2'.
            QCOMPARE(query.value("CODUSUARIOAPAGOU").toString(), QString("3"));
            QCOMPARE(query.value("DATAAPAGOU").toDate(), QDate(2026, 12, 13));
            QCOMPARE(query.value("HORARIOAPAGOU").toTime(), QTime(10, 2, 3));
        }

        // A single audit row is written for the whole pair, and it names the id that was passed
        // in, whichever side that was.
        QSqlQuery audit = ExecutarSql(DM->Con, "select * from auditoria");
        QVERIFY(audit.next());
        QCOMPARE(TextoCampo(audit.value("CONTEUDO")), QString("Exclusão de registro de conta"));
        QCOMPARE(audit.value("TABELA").toString(), QString("CONTA"));
        QCOMPARE(audit.value("OPERACAO").toString(), QString("EXCLUSAO"));
        QCOMPARE(audit.value("IDCONTA").toString(), excluir);
        QVERIFY(audit.isNull("CODOPS"));
        QVERIFY(!audit.next());
        QVERIFY(env.messages.isEmpty());
    }

    void pairAlreadyDeleted()
    {
        TestDatabase db;
        TestEnvironment env;
        // Row 10 points at 11, which does not exist. The deletion still succeeds and archives only
        // row 10.
        lancar("10", "100", "D", 1.0, QString(), "11");
        QVERIFY(ExcluirLancamentoConta("10"));
        QCOMPARE(contar("conta"), 0);
        QCOMPARE(ids("conta_apagados"), QStringList{"10"});
        QCOMPARE(contar("auditoria"), 1);
    }

    // The pair's archive row collides with one already there: the first side was archived
    // and the deletes had not run yet. Everything goes back; the caller learns it failed.
    void failureHalfWayChangesNothing()
    {
        TestDatabase db;
        TestEnvironment env;
        NomeUsuario = "ANA";
        lancar("10", "100", "D", 1.0, QString(), "11");
        lancar("11", "200", "C", 1.0, "10", QString());
        // An archive row with id 11 already exists. It collides with the partner's archive row.
        ExecutarSql(DM->Con, "insert into conta_apagados (codempresa, idconta, historico) "
                             "values ('1', '11', 'ANTIGO')");

        // The function returns false instead of throwing. The conta rows, the old archive row and
        // the audit table all stay as they were.
        QVERIFY(!ExcluirLancamentoConta("10"));

        QCOMPARE(ids("conta"), (QStringList{"10", "11"}));
        QCOMPARE(ids("conta_apagados"), QStringList{"11"});
        QCOMPARE(ValorSql(DM->Con, "select historico from conta_apagados").toString(),
                 QString("ANTIGO"));
        QCOMPARE(contar("auditoria"), 0);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QString("Erro salvando dados"));
        // The warning text begins with NomeUsuario followed by a comma and a newline.
        QVERIFY(env.messages[0].text.startsWith("ANA,\n"));
        QCOMPARE(int(env.messages[0].box), int(Environment::Box::Warning));
        // Nothing is left open: once the collision is gone the deletion goes through.
        QVERIFY(!DM->trans.isActive());
        ExecutarSql(DM->Con, "delete from conta_apagados");
        QVERIFY(ExcluirLancamentoConta("10"));
        QCOMPARE(contar("conta"), 0);
        QCOMPARE(ids("conta_apagados"), (QStringList{"10", "11"}));
    }

    // Called inside a save that is still open, the deletion's audit row waits for that save:
    // written once it commits, never when it rolls back.
    void auditWaitsForTheEnclosingSave_data()
    {
        QTest::addColumn<bool>("outerCommits");
        QTest::newRow("outer save commits") << true;
        QTest::newRow("outer save rolls back") << false;
    }
    void auditWaitsForTheEnclosingSave()
    {
        QFETCH(bool, outerCommits);
        TestDatabase db;
        TestEnvironment env;
        lancar("10", "100", "D", 1.0);
        lancar("20", "100", "C", 2.0);
        try {
            // The deletion runs inside this open save and joins it, so its audit row stays
            // unwritten until the outer commit.
            SaveTransaction outer;
            ExecutarSql(DM->Con, "update conta set valor = 3 where idconta = '20'");
            QVERIFY(ExcluirLancamentoConta("10"));
            QCOMPARE(contar("auditoria"), 0);
            // The exception leaves the scope without commit. The outer save then rolls back the
            // update and the deletion, as the checks below expect.
            if (!outerCommits)
                throw DatabaseError("falhou depois da exclusão");
            outer.commit();
        } catch (const DatabaseError &) {
        }
        QCOMPARE(ids("conta"), outerCommits ? QStringList{"20"} : (QStringList{"10", "20"}));
        QCOMPARE(contar("auditoria"), outerCommits ? 1 : 0);
        QCOMPARE(contar("conta_apagados"), outerCommits ? 1 : 0);
        QVERIFY(env.messages.isEmpty());
    }

    // A lost connection that cannot be handled here is raised (for the reconnect screen),
    // not swallowed as a failed save.
    void lostConnectionIsRaised()
    {
        TestDatabase db;
        TestEnvironment env;
        lancar("10", "100", "D", 1.0);
        // This global hook runs before the commit. Here it raises a lost-connection error, which
        // the function lets through.
        AntesDoCommitParaTestes = [] {
            throw DatabaseError("-Error reading data from the connection");
        };
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ExcluirLancamentoConta("10"));
        // The hook is global, so it is cleared at once to keep it from firing in later tests.
        AntesDoCommitParaTestes = nullptr;
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(ids("conta"), QStringList{"10"});
        QCOMPARE(contar("auditoria"), 0);
    }

    void missingPostingFails()
    {
        TestDatabase db;
        TestEnvironment env;
        lancar("12", "100", "C", 5.0);
        // Moving the posting to company '2' hides it from the current company '1'. The lookup
        // finds nothing, and the deletion fails with the usual warning.
        ExecutarSql(DM->Con, "update conta set codempresa = '2'");
        QVERIFY(!ExcluirLancamentoConta("12"));
        QCOMPARE(contar("conta"), 1);
        QCOMPARE(contar("conta_apagados"), 0);
        QCOMPARE(contar("auditoria"), 0);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QString("Erro salvando dados"));
    }

    void restrictedAccount_data()
    {
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<bool>("restrita");
        // The result is true only when the row's company, user and code all match the current
        // company '1', the current user '3' and the queried account '100'. Changing any one of the
        // three gives false.
        QTest::newRow("listed for this user") << "1"
                                              << "3"
                                              << "100" << true;
        QTest::newRow("listed for another user only") << "1"
                                                      << "9"
                                                      << "100" << false;
        QTest::newRow("listed in another company") << "2"
                                                   << "3"
                                                   << "100" << false;
        QTest::newRow("another account listed") << "1"
                                                << "3"
                                                << "101" << false;
    }
    void restrictedAccount()
    {
        QFETCH(QString, empresa);
        QFETCH(QString, usuario);
        QFETCH(QString, conta);
        QFETCH(bool, restrita);
        TestDatabase db;
        ExecutarSql(DM->Con,
                    "insert into pessoabloqusuario (codempresa, codpessoa, codusuario) "
                    "values (?, ?, ?)",
                    {empresa, conta, usuario});
        // The account code is stored in the codpessoa column of pessoabloqusuario.
        QCOMPARE(DM->ContaRestritaUsuario("100"), restrita);
    }
};

QTEST_GUILESS_MAIN(TestUcontaapagados)
#include "tst_ucontaapagados.moc"
