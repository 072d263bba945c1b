/*
 * Exercises the data module behind the global DM. It checks three connections (Con, ConAuditoria,
 * ConSequencia), and that audit and sequence writes survive a rolled-back save. It checks nested
 * SaveTransactions, where an inner save joins the outer one and an unfinished inner save makes the
 * outer commit throw, and afterCommit work that runs only after the outermost commit.
 * GravarConferindo, after a lost connection, calls the RecuperarConexao hook and then a
 * LinhaGravada check to learn whether the data reached the server. The tests set the global hooks
 * RecuperarConexao and AntesDoCommitParaTestes and reset them to nullptr afterwards. Also covered:
 * DatabaseError message formats, the company's cached rows, DatabaseLocation read from settings,
 * and the index-statistics refresh.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/ini/inifile.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QSqlError>
#include <QTcpServer>
#include <QtTest>

// The data module: connections, transactions, the company's rows and database errors.
class TestUdm : public QObject
{
    Q_OBJECT

    static void insertPerson(const QSqlDatabase &db, const QString &code, const QVariant &name)
    {
        // The name is a QVariant so that tests can pass text the server refuses, such as
        // characters outside WIN1252 or text that is too long.
        ExecutarSql(db, "insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME) values ('1', ?, ?)",
                    {code, name});
    }

private slots:
    void threeSeparateConnections()
    {
        TestDatabase db;
        QVERIFY(DM->Conectado());
        const QString sql = "select current_connection from rdb$database";
        const int con = ValorSql(DM->Con, sql).toInt();
        const int audit = ValorSql(DM->ConAuditoria, sql).toInt();
        const int seq = ValorSql(DM->ConSequencia, sql).toInt();
        // Each attachment reports its own current_connection, so three different numbers show
        // three separate server connections.
        QVERIFY(con != audit && audit != seq && con != seq);
    }

    void auditAndCodeSurviveRolledBackSave()
    {
        TestDatabase db;
        {
            SaveTransaction save;
            insertPerson(DM->Con, "1", "A");
            // This write goes through ConAuditoria, outside the save on Con, so it is kept when
            // the save is dropped.
            ExecutarSql(DM->ConAuditoria, "insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, "
                                          "CONTEUDO) values ('1', '1', 'Inclusão')");
            ExecutarSql(DM->ConSequencia, "insert into SEQUENCIAS (CODEMPRESA, TABELA, CAMPO, "
                                          "PROXIMO) values ('1', 'PESSOAS', 'CODPESSOA', '1')");
            // No commit: the save fails.
        }
        // The save left scope without commit, so the person insert on Con is undone while the
        // other two rows remain.
        QCOMPARE(db.count("PESSOAS"), 0);
        QCOMPARE(db.count("AUDITORIA"), 1);
        QCOMPARE(db.count("SEQUENCIAS"), 1);
        QCOMPARE(TextoCampo(ValorSql(DM->Con, "select CONTEUDO from AUDITORIA")),
                 QStringLiteral("Inclusão"));
    }

    // A save of three statements whose last one fails leaves nothing behind.
    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("thirdCode");
        QTest::addColumn<QString>("thirdName");
        QTest::addColumn<QString>("messagePart");
        // The third insert reuses code "1", which the first insert already took inside the same
        // transaction.
        QTest::newRow("duplicate key") << "1"
                                       << "C"
                                       << "violation of PRIMARY or UNIQUE KEY";
        // For text outside WIN1252, the message must quote the offending character.
        QTest::newRow("text outside WIN1252") << "3" << QStringLiteral("Zhāng 張") << "張";
        QTest::newRow("text too long") << "3" << QString(101, 'x') << "string truncation";
    }
    void failedSaveLeavesNothing()
    {
        QFETCH(QString, thirdCode);
        QFETCH(QString, thirdName);
        QFETCH(QString, messagePart);
        TestDatabase db;
        try {
            SaveTransaction save;
            insertPerson(DM->Con, "1", "A");
            ExecutarSql(DM->Con, "update PESSOAS set NOME = 'B' where CODPESSOA = '1'");
            insertPerson(DM->Con, thirdCode, thirdName);
            // The third statement throws before this point in every row. QFAIL catches the case
            // where it does not.
            save.commit();
            QFAIL("the save did not fail");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        }
        QCOMPARE(db.count("PESSOAS"), 0);
        // No transaction is left open after the failure.
        QVERIFY(!DM->trans.isActive());
        // The connection goes on working.
        insertPerson(DM->Con, "9", "Z");
        QCOMPARE(db.count("PESSOAS"), 1);
    }

    void committedSaveIsSeenByOthersOnlyAfterCommit()
    {
        TestDatabase db;
        SaveTransaction save;
        insertPerson(DM->Con, "1", "A");
        insertPerson(DM->Con, "2", "B");
        // ConAuditoria is a separate connection, so it cannot see rows that Con has not yet
        // committed.
        QCOMPARE(ValorSql(DM->ConAuditoria, "select count(*) from PESSOAS").toInt(), 0);
        save.commit();
        QCOMPARE(ValorSql(DM->ConAuditoria, "select count(*) from PESSOAS").toInt(), 2);
    }

    void nestedSaves_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<int>("rows");
        QTest::newRow("inner commits: outer commits all") << true << 2;
        QTest::newRow("inner fails: nothing stays") << false << 0;
    }
    void nestedSaves()
    {
        QFETCH(bool, innerCommits);
        QFETCH(int, rows);
        TestDatabase db;
        bool outerFailed = false;
        try {
            SaveTransaction outer;
            insertPerson(DM->Con, "1", "A");
            try {
                SaveTransaction inner;
                insertPerson(DM->Con, "2", "B");
                if (!innerCommits)
                    throw DatabaseError("falhou");
                inner.commit();
                // Joined: nothing is committed before the outer save ends.
                QCOMPARE(ValorSql(DM->ConAuditoria, "select count(*) from PESSOAS").toInt(), 0);
            } catch (const DatabaseError &) {
                // The caller swallows the inner error; the outer commit must still refuse.
            }
            // When the inner save was dropped without commit, this call throws, even though the
            // inner error was caught.
            outer.commit();
        } catch (const DatabaseError &) {
            outerFailed = true;
        }
        QCOMPARE(outerFailed, !innerCommits);
        // Either both rows stay (2) or neither does (0). A failed inner save takes the outer
        // insert with it.
        QCOMPARE(db.count("PESSOAS"), rows);
    }

    // Work queued on a save runs once the outermost save committed, in the order queued,
    // and never for a save that rolled back, however deep it was queued.
    void workRunsOnlyAfterTheOutermostCommit_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("ran");
        // Work runs in the order it was queued, across nesting levels: outer 1, then inner, then
        // outer 2.
        QTest::newRow("both commit") << true << true << QStringList{"outer 1", "inner", "outer 2"};
        QTest::newRow("inner fails") << false << true << QStringList{};
        QTest::newRow("outer fails after the inner") << true << false << QStringList{};
    }
    void workRunsOnlyAfterTheOutermostCommit()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, ran);
        TestDatabase db;
        QStringList seen;
        // Each piece of work records whether the save's rows were committed when it ran.
        const auto work = [&](const QString &name) {
            // The name is captured by value because the outer lambda's parameter is gone when the
            // work runs. seen is captured by reference so the test can read it.
            return [&seen, name] {
                // Counting through ConAuditoria sees only committed rows, so 2 means both inserts
                // were committed before the work ran.
                const int visible =
                    ValorSql(DM->ConAuditoria, "select count(*) from PESSOAS").toInt();
                seen << (visible == 2 ? name : name + " before the commit");
            };
        };
        try {
            SaveTransaction outer;
            insertPerson(DM->Con, "1", "A");
            outer.afterCommit(work("outer 1"));
            try {
                SaveTransaction inner;
                insertPerson(DM->Con, "2", "B");
                inner.afterCommit(work("inner"));
                if (!innerCommits)
                    throw DatabaseError("falhou");
                inner.commit();
            } catch (const DatabaseError &) {
            }
            // This work is queued after the inner save failed. It is still dropped, because the
            // outer commit then throws.
            outer.afterCommit(work("outer 2"));
            if (!outerCommits)
                throw DatabaseError("falhou");
            outer.commit();
        } catch (const DatabaseError &) {
        }
        QCOMPARE(seen, ran);
        // A later save does not run what an undone one queued.
        SaveTransaction later;
        later.commit();
        QCOMPARE(seen, ran);
    }

    // The save has happened when its after-commit work fails: the failure is shown, the rest
    // of the work still runs, and nothing is thrown at the caller.
    void workFailingAfterCommitIsShown()
    {
        TestDatabase db;
        TestEnvironment env;
        bool secondRan = false;
        SaveTransaction save;
        insertPerson(DM->Con, "1", "A");
        // The first piece of work throws after the rows are committed. The commit is not undone,
        // the second piece still runs, and the error becomes one message instead of an exception.
        save.afterCommit([] { throw DatabaseError("auditoria fora do ar"); });
        save.afterCommit([&] { secondRan = true; });
        save.commit();
        QVERIFY(secondRan);
        QCOMPARE(db.count("PESSOAS"), 1);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Erro salvando dados"));
        QVERIFY(env.messages[0].text.startsWith("Os dados foram gravados"));
        QVERIFY(env.messages[0].text.endsWith("auditoria fora do ar"));
    }

    // A save whose connection drops: once the connection is back, the outcome is checked
    // and reported; the queued work runs only when the save committed. The real server's
    // version of this is in tests/app/tst_reconexaoservidor.cpp; here the drop is staged.
    void lostConnectionOutcome_data()
    {
        QTest::addColumn<QString>("drop"); // where the staged error is raised
        QTest::addColumn<bool>("connectionBack");
        QTest::addColumn<QString>("error"); // empty: reported as saved
        QTest::addColumn<int>("rows");
        const QString lost = "-Error reading data from the connection";
        const QString notSaved = "Os dados NÃO foram gravados";
        const QString unknown = "não foi possível saber se os dados foram gravados";
        QTest::newRow("during a statement") << "statement" << true << notSaved << 0;
        QTest::newRow("commit not done") << "commit" << true << notSaved << 0;
        QTest::newRow("commit done, answer lost") << "committed" << true << QString() << 1;
        QTest::newRow("commit lost, no reconnection") << "committed" << false << unknown << 1;
        QTest::newRow("other error") << "other" << true << "violation" << 0;
    }
    void lostConnectionOutcome()
    {
        QFETCH(QString, drop);
        QFETCH(bool, connectionBack);
        QFETCH(QString, error);
        QFETCH(int, rows);
        TestDatabase db;
        TestEnvironment env;
        int recoveries = 0;
        // Counts recovery attempts and reconnects for real. It returns connectionBack to stage
        // whether the connection came back.
        RecuperarConexao = [&] {
            ++recoveries;
            DM->Reconectar();
            return connectionBack;
        };
        const auto lost = [] {
            throw DatabaseError("Unable to commit transaction\n"
                                "-Error reading data from the connection");
        };
        // "commit": the hook throws before the commit is sent, so the server never receives it and
        // no row exists.
        if (drop == "commit")
            AntesDoCommitParaTestes = lost;
        // "committed": the hook commits on the server and then throws, so the row exists while the
        // caller sees a lost connection. The LinhaGravada check then finds the row and reports it
        // as saved.
        if (drop == "committed")
            AntesDoCommitParaTestes = [lost] {
                DM->trans.commit();
                lost();
            };
        int ran = 0;
        QString thrown;
        try {
            GravarConferindo(
                [&](SaveTransaction &save) {
                    insertPerson(DM->Con, "1", "A");
                    // "other" repeats the primary key. The error is a constraint violation and not
                    // a lost connection, so no recovery is tried and the violation reaches the
                    // caller.
                    if (drop == "other")
                        insertPerson(DM->Con, "1", "B");
                    if (drop == "statement")
                        lost();
                    save.afterCommit([&] { ++ran; });
                },
                [] {
                    // After a reconnection, this check decides the outcome: the row with this key
                    // exists or it does not.
                    return LinhaGravada("PESSOAS", {{"CODEMPRESA", "1"}, {"CODPESSOA", "1"}});
                });
        } catch (const DatabaseError &e) {
            thrown = e.message();
        }
        RecuperarConexao = nullptr;
        AntesDoCommitParaTestes = nullptr;
        QVERIFY2(error.isEmpty() ? thrown.isEmpty() : thrown.contains(error), qPrintable(thrown));
        // Every staged drop calls the recovery hook exactly once. A plain statement error never
        // calls it.
        QCOMPARE(recoveries, drop == "other" ? 0 : 1);
        QCOMPARE(db.count("PESSOAS"), rows);
        // Queued work runs only when the outcome is "saved". In the "no reconnection" row the data
        // did reach the server (rows 1), but the outcome is unknown, so the work does not run.
        QCOMPARE(ran, error.isEmpty() ? 1 : 0);
        QVERIFY(!DM->trans.isActive());
    }

    // A save of one statement starts no transaction: its statement commits as it ends. When
    // the connection drops under that statement, the outcome is checked as for a commit.
    void saveOfOneStatement_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("error"); // empty: reported as saved
        QTest::addColumn<int>("rows");
        QTest::newRow("saved") << "" << QString() << 1;
        // A is inserted before the save, so B with the same code is refused and only A stays.
        QTest::newRow("statement refused") << "other"
                                           << "violation" << 1; // A alone
        QTest::newRow("never sent") << "before"
                                    << "Os dados NÃO foram gravados" << 0;
        QTest::newRow("committed, answer lost") << "after" << QString() << 1;
    }
    void saveOfOneStatement()
    {
        QFETCH(QString, drop);
        QFETCH(QString, error);
        QFETCH(int, rows);
        TestDatabase db;
        TestEnvironment env;
        if (drop == "other")
            insertPerson(DM->Con, "1", "A");
        // The reconnection always succeeds here, so every drop leads to the outcome check.
        RecuperarConexao = [] {
            DM->Reconectar();
            return true;
        };
        const auto lost = [] { throw DatabaseError("Error reading data from the connection"); };
        // "before": the hook fires before the single statement is sent, so nothing reaches the
        // server and the check finds no row.
        if (drop == "before")
            AntesDoCommitParaTestes = lost;
        int ran = 0;
        int seenByOthers = -1;
        QString thrown;
        try {
            GravarConferindo(
                [&](SaveTransaction &save) {
                    save.afterCommit([&] { ++ran; });
                    // Inside a one-statement save no transaction is open, even after afterCommit
                    // has queued work.
                    QVERIFY(!DM->trans.isActive());
                    insertPerson(DM->Con, "1", "B");
                    // Another connection already sees the row right after the insert. This shows
                    // the statement committed on its own.
                    seenByOthers =
                        ValorSql(DM->ConAuditoria, "select count(*) from PESSOAS").toInt();
                    if (drop == "after")
                        lost();
                },
                [] {
                    // The check also requires NOME 'B', so in the "other" row the existing A row
                    // is not taken as proof that B was saved.
                    return LinhaGravada("PESSOAS",
                                        {{"CODEMPRESA", "1"}, {"CODPESSOA", "1"}, {"NOME", "B"}});
                },
                ComandosDaGravacao::Um);
        } catch (const DatabaseError &e) {
            thrown = e.message();
        }
        RecuperarConexao = nullptr;
        AntesDoCommitParaTestes = nullptr;
        QVERIFY2(error.isEmpty() ? thrown.isEmpty() : thrown.contains(error), qPrintable(thrown));
        QCOMPARE(ran, error.isEmpty() ? 1 : 0);
        if (error.isEmpty())
            QCOMPARE(seenByOthers, 1);
        // B exists exactly when the save was reported as saved.
        QCOMPARE(ValorSql(DM->Con, "select count(*) from PESSOAS where NOME = 'B'").toInt(),
                 error.isEmpty() ? 1 : 0);
        QCOMPARE(db.count("PESSOAS"), rows);
        QVERIFY(!DM->trans.isActive());
    }

    // Inside an open save it only joins: the outer save commits, and its work waits for that.
    void outcomeCheckedSaveJoinsAnOpenOne()
    {
        TestDatabase db;
        bool checked = false, ran = false;
        SaveTransaction outer;
        GravarConferindo([](SaveTransaction &) { insertPerson(DM->Con, "1", "A"); },
                         [&] { return checked = true; });
        GravarConferindo([&](SaveTransaction &save) { save.afterCommit([&] { ran = true; }); },
                         [&] { return checked = true; });
        // The work waits for the outer commit, and ConAuditoria sees no row until then.
        QVERIFY(!ran);
        QCOMPARE(ValorSql(DM->ConAuditoria, "select count(*) from PESSOAS").toInt(), 0);
        outer.commit();
        QVERIFY(ran);
        QVERIFY(!checked);
        QCOMPARE(db.count("PESSOAS"), 1);
    }

    // What the check compares: values as the program wrote them, whatever the column's type.
    void rowCheckedAsWritten_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<bool>("same");
        QTest::newRow("text") << "NOME" << QVariant("Ana Luz") << true;
        QTest::newRow("other text") << "NOME" << QVariant("Ana") << false;
        QTest::newRow("case matters") << "NOME" << QVariant("ANA LUZ") << false;
        // EMAIL is not inserted, so it is NULL, and a NULL column matches empty text.
        QTest::newRow("null as empty") << "EMAIL" << QVariant("") << true;
        QTest::newRow("null is not text") << "EMAIL" << QVariant("a@b") << false;
        QTest::newRow("amount") << "LIMITE" << QVariant(3500.5) << true;
        // 3500.05 is not the stored 3500.5, so numbers are compared as numbers and not loosely.
        QTest::newRow("other amount") << "LIMITE" << QVariant(3500.05) << false;
        QTest::newRow("date") << "DTNASC" << QVariant(QDate(1980, 3, 1)) << true;
        // Day and month swapped give a different date; the date was written as the string
        // '1980-03-01'.
        QTest::newRow("other date") << "DTNASC" << QVariant(QDate(1980, 1, 3)) << false;
        // A 900-character memo is compared in full.
        QTest::newRow("memo") << "OBS" << QVariant(QString(900, QLatin1Char('x'))) << true;
    }
    void rowCheckedAsWritten()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, written);
        QFETCH(bool, same);
        TestDatabase db;
        ExecutarSql(DM->Con,
                    "insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME, STATUS, LIMITE, DTNASC, "
                    "OBS) values ('1', '7', 'Ana Luz', '2', 3500.5, '1980-03-01', ?)",
                    {QString(900, QLatin1Char('x'))});
        const ColunasValores key{{"CODEMPRESA", "1"}, {"CODPESSOA", "7"}};
        QCOMPARE(LinhaGravada("PESSOAS", key, {{column, written}}), same);
        // With only the key and no columns to compare, the check just asks whether the row exists.
        QVERIFY(LinhaGravada("PESSOAS", key));
        QVERIFY(!LinhaGravada("PESSOAS", {{"CODEMPRESA", "1"}, {"CODPESSOA", "8"}}));
    }

    void accentedTextRoundTrip()
    {
        TestDatabase db;
        // Every character here is in WIN1252, so each one must come back unchanged from a plain
        // column and from the audit content read through TextoCampo.
        const QString name = QStringLiteral("João Açaí Ñandú € ‰ „aspas“ ÿ");
        insertPerson(DM->Con, "1", name);
        QCOMPARE(ValorSql(DM->Con, "select NOME from PESSOAS").toString(), name);
        ExecutarSql(DM->Con,
                    "insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, CONTEUDO) "
                    "values ('1', '1', ?)",
                    {name});
        QCOMPARE(TextoCampo(ValorSql(DM->Con, "select CONTEUDO from AUDITORIA")), name);
    }

    // Outside WIN1252: refused with a clear message, whether the program checks it first or
    // the server finds it.
    void textOutsideCharacterSet()
    {
        TestDatabase db;
        const QString name = QStringLiteral("Ação ✓");
        try {
            // ExecutarSql refuses the text before it reaches the server. Its message quotes the
            // bad character and says nothing was saved.
            insertPerson(DM->Con, "1", name);
            QFAIL("stored a text outside WIN1252");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("✓") && e.message().contains("Nada foi gravado"),
                     qPrintable(e.message()));
        }
        // A raw QSqlQuery skips that check, so the server rejects the text and fromSqlError turns
        // its error into the same kind of message.
        QSqlQuery q(DM->Con);
        q.prepare("insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME) values ('1', '2', ?)");
        q.addBindValue(name);
        QVERIFY(!q.exec());
        const DatabaseError e = DatabaseError::fromSqlError(q.lastError());
        QVERIFY2(e.message().startsWith("Texto com caractere que o banco de dados não aceita"),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains("\n-Cannot transliterate character"));
        QCOMPARE(db.count("PESSOAS"), 0);
    }

    void serverLinesJoinedAsFirebirdPrintsThem()
    {
        TestDatabase db;
        insertPerson(DM->Con, "1", "A");
        try {
            insertPerson(DM->Con, "1", "B");
            QFAIL("duplicate accepted");
        } catch (const DatabaseError &e) {
            // The server's code for a duplicate key is -803. Each server line in the message
            // starts with "-", and the lines are joined by newlines.
            QCOMPARE(e.sqlCode(), -803);
            QVERIFY2(e.message().startsWith("-violation of PRIMARY or UNIQUE KEY constraint "
                                            "\"PK_PESSOAS\" on table \"PESSOAS\"\n-Problematic "
                                            "key value is"),
                     qPrintable(e.message()));
        }
    }

    // The server's lines each start with "-", wherever the driver put them, so a lost
    // connection is recognised by its text.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("message");
        QTest::newRow("one line") << "Dynamic SQL Error"
                                  << "-Dynamic SQL Error";
        QTest::newRow("lost connection first")
            << "Unable to complete network request to host \"srv\". - Error reading data from "
               "the connection."
            << "-Unable to complete network request to host \"srv\".\n-Error reading data from "
               "the connection.";
        QTest::newRow("lost connection later")
            << "Error writing data to the connection. - Unable to complete network request to "
               "host \"srv\"."
            << "-Error writing data to the connection.\n-Unable to complete network request to "
               "host \"srv\".";
    }
    void errorTexts()
    {
        QFETCH(QString, databaseText);
        QFETCH(QString, message);
        // The driver joins server lines with " - ". The native code "-902" is given as text and
        // must be parsed to the integer -902.
        const QSqlError error("Unable to execute query", databaseText, QSqlError::StatementError,
                              "-902");
        const DatabaseError e = DatabaseError::fromSqlError(error);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.sqlCode(), -902);
        // The lost-connection text must be found whatever its case, so the check compares in upper
        // case.
        if (databaseText.contains("network"))
            QVERIFY(e.message().toUpper().contains("-UNABLE TO COMPLETE NETWORK REQUEST TO HOST"));
        // connectionFailed puts "TIBConnection : " before the same converted message.
        QCOMPARE(DatabaseError::connectionFailed(error).message(), "TIBConnection : " + message);
    }

    // A database that cannot be opened: "TIBConnection : " and the server's lines; a
    // missing embedded file is not created.
    void connectionFailures_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing file") << false << "\n-No such file or directory";
        QTest::newRow("server not answering") << true << "Unable to complete network request";
    }
    void connectionFailures()
    {
        QFETCH(bool, server);
        QFETCH(QString, line);
        ProgramFolder folder;
        DatabaseLocation location = DatabaseLocation::embeddedFile(folder.file("Dados.FDB"));
        if (server) {
            // The server is destroyed at the end of this block, which frees the port, so the
            // connection attempt finds nothing listening there.
            QTcpServer closed; // a port that nothing listens on once closed
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            location.host = "127.0.0.1";
            location.port = closed.serverPort();
        }
        TDM dm;
        try {
            dm.Conectar(location);
            QFAIL("connected");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().startsWith("TIBConnection : -"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(line), qPrintable(e.message()));
            QVERIFY(e.message().toUpper().contains("TIBCONNECTION"));
        }
        // After a failed connection, none of the three connections is left open.
        QVERIFY(!dm.Conectado());
        QVERIFY(!dm.Con.isOpen() && !dm.ConAuditoria.isOpen() && !dm.ConSequencia.isOpen());
        // A failed embedded connection must not create the database file.
        QVERIFY(!QFile::exists(folder.file("Dados.FDB")));
    }

    void companyRowsReadByNameAndReloaded()
    {
        TestDatabase db;
        ExecutarSql(DM->Con,
                    "insert into PARAMETROS (CODEMPRESA, IMPTICKETCONTA, PRECOMILPADRAO, "
                    "DATAMILPADRAO, MILMINIMOCLIENTEOURO) values ('1', 'S', ?, ?, ?)",
                    {312.4567, QDate(2026, 3, 1), 250.25});
        ExecutarSql(DM->Con,
                    "insert into PARAMETROS (CODEMPRESA, IMPTICKETCONTA) values ('2', 'N')");
        ExecutarSql(DM->Con, "insert into EMPRESA (CODEMPRESA, FANTASIA, LOGO) values ('1', ?, ?)",
                    {QStringLiteral("Ouro Fino Ltda"), QByteArray("\x89PNG\0\1", 6)});
        DM->AbrirEmpresa("1");
        // Column names are looked up without regard to case.
        QCOMPARE(DM->qrParametros.asString("impticketconta"), QStringLiteral("S"));
        QCOMPARE(DM->qrParametros.asFloat("PRECOMILPADRAO"), 312.4567);
        QCOMPARE(DM->qrParametros.asFloat("MILMINIMOCLIENTEOURO"), 250.25);
        QCOMPARE(DM->qrParametros.asDate("DATAMILPADRAO"), QDate(2026, 3, 1));
        // A NULL column reads as empty text through asString.
        QVERIFY(DM->qrParametros.isNull("CONTA_COFRE"));
        QCOMPARE(DM->qrParametros.asString("CONTA_COFRE"), QString());
        // TEORMINIMO was never written, so it is NULL, and asFloat reads it as 0.0.
        QCOMPARE(DM->qrParametros.asFloat("TEORMINIMO"), 0.0);
        QCOMPARE(DM->qrempresas.asString("FANTASIA"), QStringLiteral("Ouro Fino Ltda"));
        QCOMPARE(DM->qrempresas.asBytes("LOGO"), QByteArray("\x89PNG\0\1", 6));
        // Asking for a column the row does not have throws instead of returning an empty value.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DM->qrParametros.value("NAOEXISTE"));

        ExecutarSql(DM->Con, "update PARAMETROS set IMPTICKETCONTA = 'N' where CODEMPRESA = '1'");
        // The rows are cached when the company is opened, so a later update is not seen until
        // refresh.
        QCOMPARE(DM->qrParametros.asString("IMPTICKETCONTA"), QStringLiteral("S"));
        DM->Reconectar();
        QVERIFY(DM->Conectado());
        // A reconnection keeps the rows; a refresh reads the change.
        QCOMPARE(DM->qrParametros.asString("IMPTICKETCONTA"), QStringLiteral("S"));
        DM->qrParametros.refresh();
        QCOMPARE(DM->qrParametros.asString("IMPTICKETCONTA"), QStringLiteral("N"));
        QCOMPARE(DM->qrParametros.asFloat("PRECOMILPADRAO"), 312.4567);
    }

    void companyWithoutRow()
    {
        TestDatabase db;
        DM->AbrirEmpresa("1");
        QVERIFY(DM->qrParametros.isOpen());
        // With no PARAMETROS row the query is still open but empty, and reading a column gives
        // empty text instead of throwing.
        QVERIFY(DM->qrParametros.isEmpty());
        QCOMPARE(DM->qrParametros.asString("CODEMPRESA"), QString());
        ExecutarSql(DM->Con, "insert into PARAMETROS (CODEMPRESA) values ('1')");
        DM->qrParametros.refresh();
        QVERIFY(!DM->qrParametros.isEmpty());
        QCOMPARE(DM->qrParametros.asString("CODEMPRESA"), QStringLiteral("1"));
    }

    void reconnectionKeepsTheDatabase()
    {
        TestDatabase db;
        const QString sql = "select mon$database_name from mon$database";
        const QString before = ValorSql(DM->Con, sql).toString();
        DM->Reconectar();
        // After Reconectar, all three connections must point at the database the test opened.
        QCOMPARE(ValorSql(DM->Con, sql).toString(), before);
        QCOMPARE(ValorSql(DM->ConAuditoria, sql).toString(), before);
        QCOMPARE(ValorSql(DM->ConSequencia, sql).toString(), before);
    }

    void locationFromSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("iscUser");
        QTest::addColumn<QString>("connection"); // %1: the program folder
        QTest::addColumn<QString>("user");
        // With no settings, the location is the embedded file Dados.FDB in the program folder, and
        // the user is empty.
        QTest::newRow("no settings") << ""
                                     << ""
                                     << "%1Dados.FDB"
                                     << "";
        // An IP made only of spaces counts as no host, so BASE is used as a local path.
        QTest::newRow("empty IP") << "[BASEDADOS]\nIP=  \nBASE=/d/loja.fdb\n"
                                  << ""
                                  << "/d/loja.fdb"
                                  << "";
        // When no PORTA is given, the port defaults to 3050, and the connection string is
        // host/port:path.
        QTest::newRow("server") << "[BASEDADOS]\nIP=10.0.0.5\nBASE=/srv/loja.fdb\n"
                                << ""
                                << "10.0.0.5/3050:/srv/loja.fdb"
                                << "";
        // USUARIO from the file wins over the ISC_USER environment variable.
        QTest::newRow("server port and user")
            << "[BASEDADOS]\nIP=srv\nPORTA=3051\nBASE=c:\\d\\x.fdb\nUSUARIO=caixa\n"
            << "outro"
            << "srv/3051:c:\\d\\x.fdb"
            << "caixa";
        // A PORTA that is not a number falls back to 3050. With no USUARIO in the file, the user
        // comes from ISC_USER.
        QTest::newRow("user from environment") << "[BASEDADOS]\nIP=srv\nPORTA=abc\nBASE=x\n"
                                               << "loja"
                                               << "srv/3050:x"
                                               << "loja";
    }
    void locationFromSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, iscUser);
        QFETCH(QString, connection);
        QFETCH(QString, user);
        ProgramFolder folder;
        folder.write("ConfLocais.ini", ini.toUtf8());
        // ISC_USER is saved and put back afterwards so the value set here does not reach later
        // rows.
        const QByteArray previous = qgetenv("ISC_USER");
        qputenv("ISC_USER", iscUser.toUtf8());
        const DatabaseLocation l =
            DatabaseLocation::fromSettings(IniFile(folder.file("ConfLocais.ini")));
        qputenv("ISC_USER", previous);
        if (connection.contains(QLatin1String("%1")))
            connection = connection.arg(folder.path());
        QCOMPARE(l.connectionString(), connection);
        QCOMPARE(l.user, user);
    }

    void indexStatisticsRefreshed()
    {
        TestDatabase db;
        // Codes cycle every 30 rows and days every 28. A pair repeats only after lcm(30, 28) = 420
        // rows, so all 300 (code, date) pairs are distinct.
        for (int i = 0; i < 300; ++i)
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, CODIGO, DATA) "
                        "values ('1', ?, ?, ?)",
                        {QString::number(i), QString::number(i % 30), QDate(2025, 1, 1 + i % 28)});
        const QString sql = "select rdb$statistics from rdb$indices "
                            "where rdb$index_name = 'IDX_CONTA_CODIGO_DATA'";
        // Before the refresh, the index statistics still read 0.
        QCOMPARE(ValorSql(DM->Con, sql).toDouble(), 0.0);
        QVERIFY(DM->AtualizarEstatisticasIndices());
        // 300 distinct (account, date) pairs: selectivity 1/300.
        QVERIFY(qAbs(ValorSql(DM->Con, sql).toDouble() - 1.0 / 300) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestUdm)
#include "tst_udm.moc"
