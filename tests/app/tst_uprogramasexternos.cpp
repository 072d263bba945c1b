/*
 * Tests the functions that start the companion programs: the connection text handed to the backup
 * program, the programs started at startup, the manual backup action and the update search. Each
 * test creates a TestDatabase and a TestEnvironment. The environment records every requested start
 * as a program path plus arguments, along with any messages shown, and it can be told whether a
 * start succeeds. The startup switches are global strings that are set before the call and reset
 * to "N" right after it. The backup tests write a file under the backup program's name in the test
 * folder so that the presence check finds it.
 */
#include "app/uprogramasexternos.h"
#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestProgramasExternos : public QObject
{
    Q_OBJECT

private slots:
    // The expected text is a '#'-separated list of KEY=value pairs led by BDPARANS. An empty host
    // still writes "HOST=", and ARQU is added only when an archive path is given.
    void connectionText_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("arquivo local, porta padrão")
            << QString() << 3050 << QString()
            << "BDPARANS#PROT=Firebird#BASE=/dados/Dados.FDB#HOST=#USER=sysdba#PASS=seg#red#"
               "PORT=3050#";
        QTest::newRow("servidor, porta própria, arquivo de backup")
            << "10.0.0.5" << 3051 << "/prog/backup/bkp"
            << "BDPARANS#PROT=Firebird#BASE=/dados/Dados.FDB#HOST=10.0.0.5#USER=sysdba#"
               "PASS=seg#red#PORT=3051#ARQU=/prog/backup/bkp#";
        // A port of 0 counts as absent and is written as 3050.
        QTest::newRow("porta ausente") << "srv" << 0 << QString()
                                       << "BDPARANS#PROT=Firebird#BASE=/dados/Dados.FDB#HOST=srv#"
                                          "USER=sysdba#PASS=seg#red#PORT=3050#";
    }

    void connectionText()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, archive);
        QFETCH(QString, expected);
        // Only the host and port come from the row. The database, user and password are fixed so
        // the expected texts can spell them out.
        DatabaseLocation l;
        l.host = host;
        l.port = port;
        l.database = QStringLiteral("/dados/Dados.FDB");
        l.user = QStringLiteral("sysdba");
        l.password = QStringLiteral("seg#red"); // passed as it is
        QCOMPARE(TextoConexaoBackup(l, archive), expected);
    }

    // Each row gives the two switches as "S" or "N" and whether the backup executable exists, then
    // the start lines expected in order. When both switches are on, the bot comes before the
    // backup. Each line is the path relative to the program folder followed by the arguments, cut
    // at the first '#'.
    void startUpStarts_data()
    {
        QTest::addColumn<QString>("bot");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<bool>("backupPresent");
        QTest::addColumn<QStringList>("programs");
        const QString botLine = QStringLiteral("wbot/QuorviaChatBot.exe INICIAR");
        const QString backupLine =
            QStringLiteral("QuorviaBackUp.exe INICARDEF INICIAREXEC BDPARANS");
        QTest::newRow("nenhum") << "N"
                                << "N" << true << QStringList();
        QTest::newRow("robô") << "S"
                              << "N" << true << QStringList{botLine};
        QTest::newRow("backup") << "N"
                                << "S" << true << QStringList{backupLine};
        // The backup switch alone is not enough. Without the executable in the folder nothing
        // starts, and no message is shown either, as checked below.
        QTest::newRow("backup ausente") << "N"
                                        << "S" << false << QStringList();
        QTest::newRow("os dois") << "S"
                                 << "S" << true << QStringList{botLine, backupLine};
    }

    void startUpStarts()
    {
        QFETCH(QString, bot);
        QFETCH(QString, backup);
        QFETCH(bool, backupPresent);
        QFETCH(QStringList, programs);
        TestDatabase db;
        TestEnvironment env;
        // Only the backup program's file is ever written. The bot's file is not, yet the bot still
        // starts in its rows.
        if (backupPresent)
            db.folder().write(QStringLiteral("QuorviaBackUp.exe"), "x");
        IniciaBotWhatsApp = bot;
        IniciaBackup = backup;

        IniciarProgramasExternos();
        // Both globals are reset before any check, because a failing QCOMPARE returns early and
        // would otherwise leave them on for the next row.
        IniciaBotWhatsApp = IniciaBackup = QStringLiteral("N");

        QStringList started;
        for (const auto &s : env.starts) {
            QVERIFY(s.program.startsWith(PastaSistema));
            // The command line is rebuilt from the recorded start: the program path minus the
            // program folder prefix, a space, then the arguments joined by spaces.
            const QString line = s.program.mid(PastaSistema.size()) + QLatin1Char(' ') +
                                 s.arguments.join(QLatin1Char(' '));
            // The line is cut at its first '#', so the backup's connection-text argument compares
            // as just "BDPARANS". That argument is checked in full on the next line.
            started << line.section(QLatin1Char('#'), 0, 0);
            // Only the backup start carries three arguments. Its last one must equal the
            // connection text for the live connection's location, with no archive.
            if (s.arguments.size() == 3)
                QCOMPARE(s.arguments[2], TextoConexaoBackup(DM->location()));
        }
        QCOMPARE(started, programs);
        QVERIFY(env.messages.isEmpty());
    }

    void backupAction_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("com o programa") << true;
        QTest::newRow("sem o programa") << false;
    }

    // The backup runs with the test database's folder as the current directory. The previous
    // directory is restored before any check that could return early.
    void backupAction()
    {
        QFETCH(bool, present);
        TestDatabase db;
        TestEnvironment env;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(db.folder().path());
        if (present) {
            db.folder().write(QStringLiteral("QuorviaBackUp.exe"), "x");
            // When the program is present, a stale parameters file that others can read is written
            // first. This checks that the action replaces its contents and narrows its
            // permissions.
            db.folder().write(QStringLiteral("Parametros_execbkp.txt"), "old contents\n");
            QFile::setPermissions(db.folder().file(QStringLiteral("Parametros_execbkp.txt")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        }

        ExecutarBackup();
        QDir::setCurrent(previous);

        // The backup folder is created in both rows, even when the program is missing.
        QVERIFY(QDir(db.folder().file(QStringLiteral("backup"))).exists());
        const QString params = db.folder().file(QStringLiteral("Parametros_execbkp.txt"));
        const QString text =
            TextoConexaoBackup(DM->location(), db.folder().file(QStringLiteral("backup/bkp")));
        QVERIFY(env.messages.isEmpty());
        // Without the executable nothing starts, no parameters file is written and no message is
        // shown.
        if (!present) {
            QVERIFY(env.starts.isEmpty());
            QVERIFY(!QFile::exists(params));
            return;
        }
        QCOMPARE(env.starts.size(), 1);
        QCOMPARE(env.starts[0].program, db.folder().file(QStringLiteral("QuorviaBackUp.exe")));
        // The program gets EXECBKP plus the connection text whose archive is "bkp" inside the
        // backup folder.
        QCOMPARE(env.starts[0].arguments, (QStringList{QStringLiteral("EXECBKP"), text}));
        QFile f(params);
        // Owner-only, also when an earlier file was readable by others.
        QCOMPARE(f.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The parameters file repeats the same two arguments, one per line, followed by one empty
        // line.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("EXECBKP\n") + text + QStringLiteral("\n\n"));
    }

    void launcher_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::newRow("iniciado") << true;
        QTest::newRow("falha ao iniciar") << false;
    }

    // The launcher is started with the single argument "S" whether or not the start succeeds. A
    // failed start surfaces as std::runtime_error; a successful one throws nothing.
    void launcher()
    {
        QFETCH(bool, starts);
        TestDatabase db;
        TestEnvironment env;
        env.startResult = starts;
        bool failed = false;
        try {
            ProcurarAtualizacoes();
        } catch (const std::runtime_error &) {
            failed = true;
        }
        QCOMPARE(failed, !starts);
        QCOMPARE(env.starts.size(), 1);
        QCOMPARE(env.starts[0].program, db.folder().file(QStringLiteral("Veltrano.exe")));
        QCOMPARE(env.starts[0].arguments, QStringList{QStringLiteral("S")});
    }
};

QTEST_GUILESS_MAIN(TestProgramasExternos)
#include "tst_uprogramasexternos.moc"
