// The networked mode against a real Firebird server started on 127.0.0.1 for this test:
// the server stops under live connections, the reconnect screen waits, the server comes back,
// the three connections are reopened and a posting goes through. The server has a
// configuration, security database and lock folder of its own, so a Firebird service of the
// machine (which holds its security database) does not get in the way.
#include "app/uaplicacao.h"
#include "app/ureconectarrede.h"
#include "data/uauditoria.h"
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulancamentoconta.h"
#include "platform/dataset/recordbuffer.h"
#include "registries/udespesa.h"
#include "support/firebirdserver.h"
#include "support/programfolder.h"
#include "support/runasevent.h"
#include "support/tcpproxy.h"
#include "support/testenvironment.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>


class TestReconexaoServidor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString falta = ServerDatabase::unavailable(); !falta.isEmpty())
            QSKIP(qPrintable(falta));
        QVERIFY2(m_banco.start(), qPrintable(m_banco.error()));
    }

    void reconnectsWhenTheServerComesBack()
    {
        ProgramFolder folder;
        TestEnvironment env;
        TDM dm;
        TDM *previous = DM;
        DM = &dm;
        dm.Conectar(m_banco.location());
        ExecutarSql(DM->Con, QStringLiteral("insert into EMPRESA (CODEMPRESA, FANTASIA) values "
                                            "('1', 'OURO')"));
        ExecutarSql(DM->Con, QStringLiteral("insert into PARAMETROS (CODEMPRESA, CODCONTACAIXA) "
                                            "values ('1', '100')"));
        dm.AbrirEmpresa(QStringLiteral("1"));
        HostBanco = m_banco.location().host;
        ConectadoBanco = true;

        m_banco.server().stop();

        int windows = 0, unanswered = 0;
        env.dialogHandler = [&](QDialog *d) {
            auto *w = qobject_cast<Tfreconectarrede *>(d);
            ++windows;
            if (!w)
                return 0;
            // While the server is down the window keeps waiting; then the server comes back.
            const auto ping = w->ServidorResponde;
            w->ServidorResponde = [&, ping] {
                const bool answered = ping();
                if (!answered && ++unanswered == 2)
                    m_banco.server().start();
                return answered;
            };
            QTimer::singleShot(60000, w, [w] { w->SpeedButton1Click(); });
            return w->exec();
        };

        QString seen;
        runAsEvent([&] {
            try {
                ExecutarSql(DM->Con, QStringLiteral("select count(*) from CONTA"));
            } catch (const DatabaseError &e) {
                seen = e.message();
                throw;
            }
        });

        qInfo("The stopped server was reported as: %s", qPrintable(seen));
        QVERIFY2(ConexaoPerdida(seen), qPrintable(seen));
        QCOMPARE(windows, 1);
        QVERIFY(unanswered >= 2);
        QVERIFY(ConectadoBanco);
        QVERIFY(env.messages.isEmpty());

        // The three connections work again, on the same server and database.
        QCOMPARE(DM->location().host, m_banco.location().host);
        QCOMPARE(DM->location().database, m_banco.location().database);
        QCOMPARE(DM->qrParametros.asString(QStringLiteral("CODCONTACAIXA")), QStringLiteral("100"));
        {
            SaveTransaction save;
            ExecutarSql(DM->Con, QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA, CODIGO, "
                                                "TIPO1, TIPO2, VALOR) values "
                                                "('1', '1', '100', 'C', 'R', 150.25)"));
            save.commit();
        }
        ExecutarSql(DM->ConAuditoria,
                    QStringLiteral("insert into AUDITORIA (CODAUDITORIA, CODEMPRESA, TABELA) "
                                   "values ('1', '1', 'CONTA')"));
        ExecutarSql(DM->ConSequencia,
                    QStringLiteral("insert into SEQUENCIAS (CODEMPRESA, TABELA, CAMPO, PROXIMO) "
                                   "values ('1', 'CONTA', 'IDCONTA', '1')"));
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select sum(VALOR) from CONTA")).toDouble(),
                 150.25);
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from AUDITORIA")).toInt(), 1);

        DM = previous;
    }

    // The connection breaks at the commit of a save, through a relay between program and
    // server: either the commit never reaches the server, or the server commits and its
    // answer is lost. After the reconnect screen the save reports what really happened, and
    // its audit row exists exactly when it committed.
    void lostCommitReportsTheTrueOutcome_data()
    {
        QTest::addColumn<QString>("save");
        QTest::addColumn<int>("quebra");
        QTest::addColumn<bool>("gravado");
        const int antes = int(TcpProxy::Break::BeforeRequest);
        const int depois = int(TcpProxy::Break::AfterAnswer);
        for (const char *save : {"posting", "posting of one row", "posting deletion", "registry"}) {
            QTest::addRow("%s, commit never arrived", save) << save << antes << false;
            QTest::addRow("%s, committed, answer lost", save) << save << depois << true;
        }
    }
    void lostCommitReportsTheTrueOutcome()
    {
        QFETCH(QString, save);
        QFETCH(int, quebra);
        QFETCH(bool, gravado);
        TcpProxy relay{quint16(m_banco.location().port)};
        QVERIFY(relay.isListening());
        DatabaseLocation viaRelay = m_banco.location();
        viaRelay.port = relay.port();

        ProgramFolder folder;
        TestEnvironment env;
        TDM dm;
        TDM *previous = DM;
        DM = &dm;
        dm.Conectar(viaRelay);
        for (const char *tabela : {"CONTA", "CONTA_APAGADOS", "AUDITORIA", "PESSOAS", "SEQUENCIAS"})
            ExecutarSql(DM->Con, QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("3");
        DataSistema = QDate(2026, 12, 13);
        HostBanco = m_banco.location().host;
        ConectadoBanco = true;
        int janelas = 0;
        env.dialogHandler = [&](QDialog *d) {
            auto *w = qobject_cast<Tfreconectarrede *>(d);
            if (!w)
                return 0;
            ++janelas;
            QTimer::singleShot(60000, w, [w] { w->SpeedButton1Click(); });
            return w->exec();
        };
        AntesDoCommitParaTestes = [&] { relay.breakNext(TcpProxy::Break(quebra)); };

        QString erro;
        QString operacao;
        if (save == "posting") {
            operacao = QStringLiteral("INCLUSAO");
            try {
                GravarConferindo(
                    [&](SaveTransaction &s) {
                        ExecutarSql(DM->Con, QStringLiteral("insert into CONTA (CODEMPRESA, "
                                                            "IDCONTA, CODIGO, TIPO1, TIPO2, VALOR) "
                                                            "values ('1', '41', '100', 'C', 'R', "
                                                            "150.25)"));
                        s.afterCommit([] {
                            GravarAuditoria(QStringLiteral("Lançamento"), QStringLiteral("CONTA"),
                                            QStringLiteral("INCLUSAO"), QString(),
                                            QStringLiteral("41"));
                        });
                    },
                    [] {
                        return LinhaGravada(QStringLiteral("CONTA"),
                                            {{QStringLiteral("CODEMPRESA"), QStringLiteral("1")},
                                             {QStringLiteral("IDCONTA"), QStringLiteral("41")}});
                    });
            } catch (const DatabaseError &e) {
                erro = e.message();
            }
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from CONTA")).toInt(),
                     gravado ? 1 : 0);
        } else if (save == "posting of one row") {
            // It commits with its insert: the break falls on that statement. A first save
            // prepares it, so that the break meets the insert itself.
            operacao = QStringLiteral("INCLUSAO");
            AntesDoCommitParaTestes = nullptr;
            const auto linha = [](const char *id) {
                LancamentoConta l;
                l.idConta = QLatin1String(id);
                l.codigo = QStringLiteral("100");
                l.tipo1 = QStringLiteral("C");
                l.tipo2 = QStringLiteral("R");
                l.valor = 150.25;
                return l;
            };
            GravarLancamentosConta({linha("43")}, QStringLiteral("IDCONTA = 43"));
            ExecutarSql(DM->Con, QStringLiteral("delete from CONTA"));
            ExecutarSql(DM->Con, QStringLiteral("delete from AUDITORIA"));
            AntesDoCommitParaTestes = [&] { relay.breakNext(TcpProxy::Break(quebra)); };
            try {
                GravarLancamentosConta({linha("44")}, QStringLiteral("IDCONTA = 44"));
            } catch (const DatabaseError &e) {
                erro = e.message();
            }
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from CONTA where "
                                                      "IDCONTA = '44'"))
                         .toInt(),
                     gravado ? 1 : 0);
        } else if (save == "posting deletion") {
            operacao = QStringLiteral("EXCLUSAO");
            AntesDoCommitParaTestes = nullptr;
            ExecutarSql(DM->Con, QStringLiteral("insert into CONTA (CODEMPRESA, IDCONTA, CODIGO, "
                                                "TIPO1, TIPO2, VALOR) values ('1', '42', '100', "
                                                "'D', 'R', 10)"));
            AntesDoCommitParaTestes = [&] { relay.breakNext(TcpProxy::Break(quebra)); };
            QCOMPARE(ExcluirLancamentoConta(QStringLiteral("42")), gravado);
            if (!gravado)
                erro = env.messages.value(0).text;
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from CONTA")).toInt(),
                     gravado ? 0 : 1);
            QCOMPARE(
                ValorSql(DM->Con, QStringLiteral("select count(*) from CONTA_APAGADOS")).toInt(),
                gravado ? 1 : 0);
        } else {
            operacao = QStringLiteral("INCLUSAO");
            TFDespesa f;
            f.show();
            QTest::keyClick(f.epesquisa, Qt::Key_F3);
            f.DBEdit2->setFocus();
            QTest::keyClicks(f.DBEdit2, QStringLiteral("Energia"));
            QTest::keyClick(f.DBEdit2, Qt::Key_F4);
            if (!gravado)
                erro = env.messages.value(0).text;
            QCOMPARE(f.Registro->editing(), !gravado);
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from PESSOAS where "
                                                      "NOME = 'Energia'"))
                         .toInt(),
                     gravado ? 1 : 0);
        }
        AntesDoCommitParaTestes = nullptr;

        QCOMPARE(relay.breaks(), 1);
        QCOMPARE(janelas, 1);
        QVERIFY(ConectadoBanco);
        if (gravado)
            QVERIFY2(erro.isEmpty() && env.messages.isEmpty(), qPrintable(erro));
        else
            QVERIFY2(erro.contains(QStringLiteral("NÃO foram gravados")), qPrintable(erro));
        QCOMPARE(ValorSql(DM->Con,
                          QStringLiteral("select count(*) from AUDITORIA where OPERACAO = ?"),
                          {operacao})
                     .toInt(),
                 gravado ? 1 : 0);
        DM = previous;
    }

private:
    ServerDatabase m_banco; // the server stops when the test ends
};

int main(int argc, char **argv)
{
    TAplicacao app(argc, argv);
    TestReconexaoServidor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reconexaoservidor.moc"
