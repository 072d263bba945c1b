/*
 * Tests how the application handles errors and the ends of the program: which error texts count as
 * a lost connection, when an end is written to the log, how a failed save is rolled back, logged
 * and shown, how the reconnect window opens once and then reconnects or quits, and how a
 * termination signal ends an open save. Most cases throw inside runAsEvent so the exception
 * reaches the application's handler rather than the test. TestDatabase gives an embedded database
 * behind DM, and TestEnvironment answers dialogs and records messages. ConectadoBanco is set by
 * each case before throwing, because the handler reads it to decide whether a loss opens a window.
 */
#include "app/uaplicacao.h"
#include "app/ureconectarrede.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/processendlog.h"
#include "platform/env/terminationsignals.h"
#include "support/runasevent.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <functional>

namespace
{


// Raises a DatabaseError by querying a table that does not exist; it is a separate function so the
// logged stack can be checked to start inside the work that failed.
void failingQuery()
{
    ExecutarSql(DM->Con, QStringLiteral("select * from TABELA_QUE_NAO_EXISTE"));
}

// One lost-connection text shared by the cases below; the recognisesLostConnection rows list the
// same text as lost, so every throw of it goes down the reconnect path.
const QString lost = QStringLiteral("Error writing data to the connection.\n-send_packet/send");

} // namespace

class TestAplicacao : public QObject
{
    Q_OBJECT

private slots:
    // The rows show that matching ignores letter case and accepts both older and current server
    // wordings, while "network request" alone, a key violation, a file I/O error and a program
    // message are not losses; the misspelt reading row is kept as it stands.
    void recognisesLostConnection_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("lost");
        QTest::newRow("texto antigo")
            << "-UNABLE TO COMPLETE NETWORK REQUEST TO HOST \"srv\"." << true;
        QTest::newRow("texto antigo, minúsculas")
            << "Statement failed\n-unable to complete network request to host \"srv\"." << true;
        QTest::newRow("leitura, texto antigo") << "-ERROR READING DATA FROM THE CONECTION" << true;
        QTest::newRow("conexão recusada")
            << "Unable to complete network request to host \"127.0.0.1\".\n"
               "-Failed to establish a connection."
            << true;
        QTest::newRow("escrita") << "Error writing data to the connection.\n-send_packet/send"
                                 << true;
        QTest::newRow("leitura") << "error reading data from the connection." << true;
        QTest::newRow("conexão perdida") << "connection lost to database" << true;
        QTest::newRow("servidor desligando") << "Connection shutdown" << true;
        QTest::newRow("chave duplicada")
            << "violation of PRIMARY or UNIQUE KEY constraint \"PK_CONTA\" on table \"CONTA\""
            << false;
        QTest::newRow("configuração")
            << "TIBConnection : I/O error during \"open\" operation for file \"/x/Dados.FDB\""
            << false;
        QTest::newRow("rede sem texto de conexão") << "network request" << false;
        QTest::newRow("erro do programa") << "Erro: Conta não encontrada" << false;
    }

    void recognisesLostConnection()
    {
        QFETCH(QString, message);
        QFETCH(bool, lost);
        QCOMPARE(ConexaoPerdida(message), lost);
    }

    // An end that is not the program's own leaves a line in the log saying how; its own
    // ends (a code 0, the main window closed by the user) leave none.
    void endsThatAreNotTheProgramsOwnAreLogged_data()
    {
        // Each fim value picks an end: "codigo N" calls FimDoPrograma(N), "ultima" closes the last
        // window while the main one is hidden, "principal" marks the exit as the program's own
        // first, and "sinal" sets the ending flag before the close.
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("linha"); // empty: nothing is written
        QTest::newRow("exit code 3")
            << "codigo 3" << "Programa encerrado com o código de saída 3";
        QTest::newRow("exit code 0") << "codigo 0" << "";
        QTest::newRow("last visible window closed, main window hidden")
            << "ultima"
            << "Programa encerrado: a última janela visível foi fechada, com janelas ocultas: "
               "Principal";
        QTest::newRow("main window closed by the user") << "principal" << "";
        QTest::newRow("termination signal first") << "sinal" << "";
    }
    // VigiarFimDoPrograma starts watching for ends; principal is never shown, so it is the hidden
    // window whose title appears in the logged line.
    void endsThatAreNotTheProgramsOwnAreLogged()
    {
        QFETCH(QString, fim);
        QFETCH(QString, linha);
        TestDatabase db;
        TestEnvironment env;
        VigiarFimDoPrograma();
        QWidget principal;
        principal.setWindowTitle(QStringLiteral("Principal"));
        // The exit code is the text after the seven-character prefix, e.g. "codigo 3" gives 3, and
        // FimDoPrograma must hand the same code back.
        if (fim.startsWith(QLatin1String("codigo "))) {
            QCOMPARE(FimDoPrograma(fim.mid(7).toInt()), fim.mid(7).toInt());
        } else {
            if (fim == QLatin1String("principal"))
                MarcarSaidaPropria();
            if (fim == QLatin1String("sinal"))
                Environment::setEnding(true);
            emit qApp->lastWindowClosed();
            Environment::setEnding(false);
            FimDoPrograma(0);
        }
        // Nothing more after the end.
        FimDoPrograma(4);
        emit qApp->lastWindowClosed();
        const QString log = QString::fromUtf8(db.folder().read(QStringLiteral("LogErro.txt")));
        QCOMPARE(log.count(QStringLiteral("Programa encerrado")), linha.isEmpty() ? 0 : 1);
        if (!linha.isEmpty())
            QVERIFY2(log.contains(QLatin1Char('\n') + linha + QStringLiteral("\n\n")),
                     qPrintable(log));
        // Closes the end log so the next row starts without a watcher left from this one.
        ProcessEndLog::close();
    }

    // A failed save is never silent: rolled back, logged with where it came from, shown.
    void otherErrorRollsBackLogsAndWarns()
    {
        // The insert runs in a transaction started on DM->trans and the failing query then throws;
        // the handler must roll back (no EMPRESA row), end the transaction, show exactly one
        // "Erro" message and write the table name to the log.
        TestDatabase db;
        TestEnvironment env;
        ConectadoBanco = true;
        runAsEvent([] {
            DM->trans.start();
            ExecutarSql(DM->Con, QStringLiteral("insert into EMPRESA (CODEMPRESA) values ('9')"));
            failingQuery();
        });
        QCOMPARE(db.count(QStringLiteral("EMPRESA")), 0);
        QVERIFY(!DM->trans.isActive());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Erro"));
        QVERIFY(env.messages[0].text.contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")));

        QFile log(db.folder().file(QStringLiteral("LogErro.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")));
        // The stack is the one where the error was raised (inside the handler's work, which
        // had ended when the error reached the application), at most 20 frames.
        QVERIFY2(text.contains(QStringLiteral("otherErrorRollsBackLogsAndWarns()::")),
                 qPrintable(text));
        // Frames are counted by their "\n  #" prefix: more than 5 and at most 20, and no frame
        // labelled #20 may appear.
        const auto frames = text.count(QStringLiteral("\n  #"));
        QVERIFY2(frames > 5 && frames <= 20, qPrintable(QString::number(frames)));
        QVERIFY(!text.contains(QStringLiteral("#20 ")));
    }

    void lostConnectionWaitsOnceAndReconnects()
    {
        TestDatabase db;
        TestEnvironment env;
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into EMPRESA (CODEMPRESA, FANTASIA) values ('1', 'A')"));
        // The company is opened while FANTASIA is 'A' and then changed to 'B' behind it, so
        // reading 'B' after the reconnect proves its row was read again.
        DM->AbrirEmpresa(QStringLiteral("1"));
        ExecutarSql(DM->Con, QStringLiteral("update EMPRESA set FANTASIA = 'B'"));
        ConectadoBanco = true;
        int windows = 0;
        // Inside the open window the handler checks that it is the global freconectarrede and
        // ConectadoBanco is false, then reports another loss that must open nothing; the inner
        // lambda keeps a failing QVERIFY's return inside it so the dialog still returns Accepted.
        env.dialogHandler = [&](QDialog *d) {
            ++windows;
            [&] {
                QVERIFY(qobject_cast<Tfreconectarrede *>(d));
                QCOMPARE(freconectarrede, d);
                QVERIFY(!ConectadoBanco);
                // Further lost connections and other errors while waiting open nothing.
                TratarExcecaoRede(lost);
            }();
            return int(QDialog::Accepted);
        };

        runAsEvent([] { throw DatabaseError(lost, -902); });

        QCOMPARE(windows, 1);
        QVERIFY(ConectadoBanco);
        // After reconnecting, the global window pointer is cleared, so a later loss can open a new
        // window.
        QVERIFY(!freconectarrede);
        QVERIFY(env.messages.isEmpty());
        // The three connections are open again, and the company's row was read again.
        for (const QSqlDatabase *c : {&DM->Con, &DM->ConAuditoria, &DM->ConSequencia})
            QCOMPARE(ValorSql(*c, QStringLiteral("select 1 from rdb$database")).toInt(), 1);
        QCOMPARE(DM->qrempresas.asString(QStringLiteral("FANTASIA")), QStringLiteral("B"));

        // A later loss opens the window again.
        runAsEvent([] { throw DatabaseError(lost, -902); });
        QCOMPARE(windows, 2);
        QVERIFY(ConectadoBanco);
    }

    void lostConnectionBeforeConnectingIsIgnored()
    {
        TestDatabase db;
        TestEnvironment env;
        // With ConectadoBanco false a loss opens no window and shows no message.
        ConectadoBanco = false;
        int windows = 0;
        env.dialogHandler = [&](QDialog *) { return ++windows; };
        runAsEvent([] { throw DatabaseError(lost, -902); });
        QCOMPARE(windows, 0);
        QVERIFY(env.messages.isEmpty());
    }

    void sairEndsWithoutReconnecting()
    {
        TestDatabase db;
        TestEnvironment env;
        ConectadoBanco = true;
        DM->trans.start();
        // Clicks Sair inside the dialog and returns the dialog's result as exec would.
        env.dialogHandler = [](QDialog *d) {
            auto *w = qobject_cast<Tfreconectarrede *>(d);
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1")),
                              Qt::LeftButton);
            return w->result();
        };
        runAsEvent([] { throw DatabaseError(lost, -902); });
        // Sair leaves ConectadoBanco false but does not roll back or disconnect, so the
        // transaction is still active and the test rolls it back itself.
        QVERIFY(!ConectadoBanco);
        QVERIFY(DM->trans.isActive()); // not disconnected
        DM->trans.rollback();
    }

    // A termination signal while a save waits on a dialog: the save is undone, the
    // connections close, the dialog's loop ends, and what the save does next fails quietly.
    void terminationSignalEndsAnOpenSave()
    {
        TestDatabase db;
        TestEnvironment env;
        ConectadoBanco = true;
        // Installs the signal handling and routes each received signal to EncerrarPorSinal; the
        // connection is undone at the end so later cases do not react to signals.
        TerminationSignals::instance().install();
        const QMetaObject::Connection wired =
            connect(&TerminationSignals::instance(), &TerminationSignals::received, this,
                    [](int sinal) { EncerrarPorSinal(sinal); });
        {
            SaveTransaction save;
            ExecutarSql(DM->Con, QStringLiteral("insert into EMPRESA (CODEMPRESA, FANTASIA) "
                                                "values ('1', 'A')"));
            // The zero timer raises SIGTERM once the loop runs; the 30 s timer exits with 1 as a
            // guard, so exec returning 0 means the signal ended the loop.
            QEventLoop dialogo; // a modal dialog inside the save runs one like it
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            QTimer::singleShot(30000, &dialogo, [&dialogo] { dialogo.exit(1); });
            QCOMPARE(dialogo.exec(), 0);
            // After the signal the ending flag is set, the transaction is gone and all three
            // connections are closed; the save's next statement must throw, and further losses or
            // other errors open no window, show nothing and write no log.
            QVERIFY(Environment::ending());
            QVERIFY(!DM->trans.isActive());
            QVERIFY(!DM->Con.isOpen() && !DM->ConAuditoria.isOpen() &&
                    !DM->ConSequencia.isOpen());
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     ExecutarSql(DM->Con, QStringLiteral("update EMPRESA set "
                                                                         "FANTASIA = 'B'")));
            runAsEvent([] { throw DatabaseError(lost, -902); });
            runAsEvent([] { throw std::runtime_error("outro erro"); });
            QVERIFY(!freconectarrede);
            QVERIFY(env.messages.isEmpty());
            QVERIFY(!QFile::exists(db.folder().file(QStringLiteral("LogErro.txt"))));
        }
        // Restores signal routing and the ending flag, then reconnects to the embedded file; an
        // EMPRESA count of 0 shows the insert made inside the save was undone.
        disconnect(wired);
        Environment::setEnding(false);
        DM->Conectar(DatabaseLocation::embeddedFile(db.path()));
        QCOMPARE(db.count(QStringLiteral("EMPRESA")), 0);
    }

    void windowClosesOnlyWhenBothAnswer_data()
    {
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("network");
        QTest::newRow("os dois respondem") << true << true;
        QTest::newRow("rede sem servidor") << false << true;
        QTest::newRow("servidor sem rede") << true << false;
        QTest::newRow("nenhum") << false << false;
    }

    // ProgramFolder gives a folder without the animation file; one Timer1Timer tick must run both
    // checks, so asked is 2 in every row, even when the server check fails first.
    void windowClosesOnlyWhenBothAnswer()
    {
        QFETCH(bool, host);
        QFETCH(bool, network);
        ProgramFolder folder; // no loading.gif
        Tfreconectarrede w;
        int asked = 0;
        w.ServidorResponde = [&] { return ++asked, host; };
        w.RedeAtiva = [&] { return ++asked, network; };
        w.show();
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 1000);
        w.Timer1Timer();
        QCOMPARE(asked, 2);
        // Window and timer stay active unless both checks answer; SairSistema stays false because
        // closing on answers is not a quit.
        QCOMPARE(w.isVisible(), !(host && network));
        QCOMPARE(w.Timer1->isActive(), !(host && network));
        QVERIFY(!w.SairSistema);
        // Esc does not close it.
        if (w.isVisible()) {
            // Escape must not close a waiting window.
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.isVisible());
        }
    }

    // Pins the window size, the message text with its line breaks and the button caption, then
    // checks the layout once the window is shown.
    void windowTexts()
    {
        Tfreconectarrede w;
        QCOMPARE(w.size(), QSize(479, 279));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblmsg"))->text(),
                 QStringLiteral("FALHA NA CONEXÃO DE REDE, \nVERIFIQUE SUA PLACA DE REDE, \n"
                                "CABO DE DADOS OU SINAL WIFI.. \n\nAGUARDE RECONEXÃO "
                                "AUTOMÁTICA!"));
        QCOMPARE(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(),
                 QStringLiteral("Sair"));

        // The message has room for all its lines (accents included) between the animation and
        // the button, which keeps a gap from the text.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto *label = w.findChild<QLabel *>(QStringLiteral("lblmsg"));
        const auto *gif = w.findChild<QLabel *>(QStringLiteral("GIFViewer1"));
        const auto *sair = w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
        // texto is the wrapped message's box inside the label; it must fit the label height, the
        // label must sit below the animation, and label top plus texto bottom must leave at least
        // 3 px before the button, which stays inside Panel1.
        const QRect texto = label->fontMetrics().boundingRect(
            label->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, label->text());
        QVERIFY2(
            texto.top() >= 0 && texto.bottom() <= label->height(),
            qPrintable(QStringLiteral("text %1 in %2").arg(texto.height()).arg(label->height())));
        QVERIFY(label->geometry().top() >= gif->geometry().bottom());
        QVERIFY(sair->geometry().top() - label->geometry().top() - texto.bottom() >= 3);
        QVERIFY(sair->geometry().bottom() <
                w.findChild<QWidget *>(QStringLiteral("Panel1"))->height());
    }

    void networkTestForLocalDatabase_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("banco local") << QString();
        QTest::newRow("loopback") << "127.0.0.1";
        QTest::newRow("localhost") << "localhost";
    }

    void networkTestForLocalDatabase()
    {
        QFETCH(QString, host);
        // HostBanco is a global; it is cleared afterwards so later cases see no host.
        HostBanco = host;
        QVERIFY(Tfreconectarrede::AlgumaRedeAtiva());
        HostBanco.clear();
    }
};

int main(int argc, char **argv)
{
    // The tests run under TAplicacao, the program's own application type, whose error handling the
    // runAsEvent cases exercise.
    TAplicacao app(argc, argv);
    TestAplicacao test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uaplicacao.moc"
