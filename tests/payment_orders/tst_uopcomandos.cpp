// Two workstations writing the same payment order at the same instant, on a Firebird server of
// this test's own on 127.0.0.1: the other station holds the order's row, changed but not yet
// committed, when this one's command reaches it; this one waits, loses, and says so in
// Portuguese above the server's own text, with nothing of its command written.
#include "data/criarbanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "payment_orders/uopcomandos.h"
#include "payment_orders/uopregras.h"
#include "support/firebirdserver.h"
#include "support/testenvironment.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// One value per command under test. The last three go through ExcluirOP, GravarMarcasOP and
// GravarMarcaOP rather than ExecutarComandoOP.
enum class Passo { Confirmar, Fechar, Reajustar, Cancelar, Excluir, Marcas, Marca };

} // namespace

// Registers Passo so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Passo)

class TestUopcomandos : public QObject
{
    Q_OBJECT

    ServerDatabase m_banco; // the server stops when the test ends
    // Incremented once per data row, so each row gets its own database file.
    int m_bancos = 0;

private slots:
    // Skips the whole test case when ServerDatabase reports what it lacks; a server that fails to
    // start fails the test case with its error.
    void initTestCase()
    {
        if (const QString falta = ServerDatabase::unavailable(); !falta.isEmpty())
            QSKIP(qPrintable(falta));
        QVERIFY2(m_banco.start(), qPrintable(m_banco.error()));
    }

    // Globals read by the order commands, reset before each row. DataSistema is three days after
    // DataLancamento.
    void init()
    {
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("3");
        DataLancamento = QDate(2026, 12, 10);
        DataSistema = QDate(2026, 12, 13);
    }

    void commandLosingTheRaceSaysSoAndWritesNothing_data()
    {
        QTest::addColumn<Passo>("passo");
        QTest::addColumn<int>("situacao"); // of order 7 when both stations read it
        QTest::addColumn<double>("fino");
        QTest::addColumn<QString>("outra");  // the other station's change of order 7
        QTest::addColumn<QString>("depois"); // what order 7 holds afterwards
        // Each row's "depois" is the starting state with only the other station's change applied,
        // written as "situacao fino sel".
        QTest::newRow("confirm") << Passo::Confirmar << 0 << 4.0
                                 << "update ops set situacao = 1 where codops = '7'"
                                 << "1 4 0";
        QTest::newRow("close") << Passo::Fechar << 1 << 4.0
                               << "update ops set situacao = 2 where codops = '7'"
                               << "2 4 0";
        QTest::newRow("readjust") << Passo::Reajustar << 2 << 0.0
                                  << "update ops set fino = 3 where codops = '7'"
                                  << "2 3 0";
        QTest::newRow("cancel") << Passo::Cancelar << 0 << 4.0
                                << "update ops set situacao = 1 where codops = '7'"
                                << "1 4 0";
        QTest::newRow("delete") << Passo::Excluir << 0 << 4.0
                                << "update ops set situacao = 1 where codops = '7'"
                                << "1 4 0";
        QTest::newRow("marks") << Passo::Marcas << 0 << 4.0
                               << "update ops set sel = '2' where codops = '7'"
                               << "0 4 2";
        QTest::newRow("one mark") << Passo::Marca << 0 << 4.0
                                  << "update ops set sel = '2' where codops = '7'"
                                  << "0 4 2";
    }
    void commandLosingTheRaceSaysSoAndWritesNothing()
    {
        QFETCH(Passo, passo);
        QFETCH(int, situacao);
        QFETCH(double, fino);
        QFETCH(QString, outra);
        QFETCH(QString, depois);
        TestEnvironment env;
        DatabaseLocation local = m_banco.location();
        // A fresh file (ops1.fdb, ops2.fdb, …) beside the server's database, so rows never see one
        // another's orders or side records.
        local.database = QFileInfo(local.database).path() +
                         QStringLiteral("/ops%1.fdb").arg(++m_bancos);
        TDM dm;
        TDM *anterior = DM;
        DM = &dm;
        // DM points at this row's module; the guard disconnects it and restores the previous one
        // even when a QVERIFY returns early.
        const auto restaurar = qScopeGuard([&] {
            dm.Desconectar();
            DM = anterior;
        });
        CriarBanco(local);
        dm.Conectar(local);
        ExecutarSql(DM->Con,
                    "insert into ops (codempresa, codops, situacao, sel, debito_codigo, valor, "
                    "taxa, mil, fino, emissao, favorecido, remetente, codusuario) values "
                    "('1', '7', ?, '0', '50', 1000, 10, 250, ?, '2026-12-10 09:30:00', 'ANA', "
                    "'JOAO', '3')",
                    {situacao, fino});
        // Read before the other station acts, so both stations start from the same state of order
        // 7.
        const OrdemOP lida = *LerOrdemOP(QStringLiteral("7"));

        // The other station changes the order and holds it uncommitted a moment.
        std::atomic<bool> segurando{false};
        QString erroOutra;
        // The other station uses its own named connection in its own thread. It opens a
        // transaction, runs its update and keeps the row locked, uncommitted.
        std::thread estacao([&] {
            {
                QSqlDatabase b = local.connection(QStringLiteral("outraEstacao"));
                if (!b.open() || !b.transaction()) {
                    erroOutra = b.lastError().text();
                } else {
                    QSqlQuery q(b);
                    if (!q.exec(outra))
                        erroOutra = q.lastError().text();
                }
                // Set even when opening or the update failed, so the wait loop below always ends;
                // the error is reported after the join.
                segurando = true;
                // The row stays locked for 1.5 s. This station's command reaches it, waits, and
                // conflicts when the other side commits.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                b.commit();
                b.close();
            }
            // Removed only after the inner scope has destroyed the QSqlDatabase handle, since Qt
            // warns when removing a connection that is still in use.
            QSqlDatabase::removeDatabase(QStringLiteral("outraEstacao"));
        });
        // Polls every 10 ms until the other station holds the row, so the command always arrives
        // second.
        while (!segurando)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        QString erro;
        try {
            switch (passo) {
            case Passo::Confirmar:
                ExecutarComandoOP(ComandoOP::Confirmar, {lida});
                break;
            case Passo::Fechar:
                ExecutarComandoOP(ComandoOP::Fechar, {lida});
                break;
            case Passo::Reajustar:
                ExecutarComandoOP(ComandoOP::Reajustar, {lida});
                break;
            case Passo::Cancelar:
                ExecutarComandoOP(ComandoOP::Cancelar, {lida});
                break;
            case Passo::Excluir:
                ExcluirOP(QStringLiteral("7"));
                break;
            case Passo::Marcas:
                GravarMarcasOP({QStringLiteral("7")}, true);
                break;
            case Passo::Marca:
                GravarMarcaOP(QStringLiteral("7"), true);
                break;
            }
        } catch (const DatabaseError &e) {
            // Only DatabaseError is caught; any other exception ends the test.
            erro = e.message();
        }
        // Joined before any check, so the thread never outlives the connection's removal.
        estacao.join();
        QVERIFY2(erroOutra.isEmpty(), qPrintable(erroOutra));

        const QStringList linhas = erro.split(QLatin1Char('\n'));
        QCOMPARE(linhas.value(0), QStringLiteral("Erro: Outra estação alterou a OP 7 no mesmo "
                                                 "instante; nada foi gravado."));
        // The server's own text follows, as it was.
        QVERIFY2(erro.contains(QLatin1String("update conflicts with concurrent update")),
                 qPrintable(erro));
        // The server's text starts on the second line, with a '-' as its first character.
        QVERIFY2(linhas.value(1).startsWith(QLatin1Char('-')), qPrintable(erro));

        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select situacao, fino, sel from ops where codops = '7'");
        QVERIFY(q.next());
        QCOMPARE(QStringLiteral("%1 %2 %3")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toString()),
                 depois);
        // The losing command left nothing behind: no account, deleted-order or audit row.
        QCOMPARE(ValorSql(DM->Con, "select count(*) from conta").toInt(), 0);
        QCOMPARE(ValorSql(DM->Con, "select count(*) from ops_apagados").toInt(), 0);
        QCOMPARE(ValorSql(DM->Con, "select count(*) from auditoria").toInt(), 0);
        // The command's transaction on DM is not left open after the failure.
        QVERIFY(!DM->trans.isActive());
    }
};

// No widgets are involved, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestUopcomandos)
#include "tst_uopcomandos.moc"
