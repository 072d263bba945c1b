// The round trips to the server that the start, the log-in and a client posting's save pay,
// counted by a relay between the program and a Firebird server started on 127.0.0.1 for this
// test. On a shop's network each round trip costs a couple of milliseconds, so their number
// must not grow again; the relay counts them exactly (a round trip begins each time the
// program sends after the server's answer), whatever the machine's speed.
#include "app/uinicializacao.h"
#include "app/uprincipal.h"
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulancamentoconta.h"
#include "data/usenhas.h"
#include "data/usequencia.h"
#include "data/utotaislancamentos.h"
#include "platform/sql/firebirddriver.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/dateedit.h"
#include "registries/usenha.h"
#include "statements/upesqcontacliente.h"
#include "support/firebirdserver.h"
#include "support/programfolder.h"
#include "support/tcpproxy.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// What a shop's network may cost at most, in round trips.
constexpr int AteJanelaLogin = 30;     // from the start to the log-in window
// From the log-in to the main window: the user's row (with the dates the log-in checks), the
// company's two rows, the secret of the password of the day or the user's rights, and the
// last access written (its transaction started).
constexpr int LoginAteJanela = 6;
constexpr int GravacaoLancamento = 3;  // a client posting's save, its audit row included
// The first save after the log-in: the writing connections prepared their statements as they
// attached; the insert is still to prepare, and the transactions of the writes to start.
constexpr int PrimeiraGravacaoLancamento = 6;
constexpr int PesquisaExtrato = 8;     // a client statement searched again

DatabaseLocation PeloRetransmissor(const DatabaseLocation &servidor, const TcpProxy &relay)
{
    DatabaseLocation l = servidor;
    l.port = relay.port();
    return l;
}

// A workstation through a relay of its own: connected, its writing connections attaching,
// company 1, user 1, today, and one client. The previous data module comes back at the end.
struct EstacaoPeloRetransmissor {
    EstacaoPeloRetransmissor(const DatabaseLocation &servidor, const QString &cliente,
                             const QString &nome)
        : relay(quint16(servidor.port)), anterior(DM)
    {
        DM = &dm;
        dm.Conectar(PeloRetransmissor(servidor, relay));
        dm.AbrirEscritores();
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("1");
        DataSistema = DataLancamento = QDate::currentDate();
        ExecutarSql(DM->Con, QStringLiteral("update or insert into PESSOAS (CODEMPRESA, "
                                            "CODPESSOA, TIPO, NOME, STATUS) values ('1', ?, "
                                            "'C', ?, '2') matching (CODEMPRESA, CODPESSOA)"),
                    {cliente, nome});
    }
    ~EstacaoPeloRetransmissor() { DM = anterior; }

    TcpProxy relay;
    TestEnvironment env;
    TDM dm;
    TDM *anterior;
};

// A money posting of `codigo`'s, as the client posting form fills it.
LancamentoConta Lancamento(const QString &codigo, const QDate &data, const QString &tipo1,
                           double valor)
{
    LancamentoConta l;
    l.codigo = codigo;
    l.data = data;
    l.tipo1 = tipo1;
    l.tipo2 = QStringLiteral("R");
    l.tipo3 = QStringLiteral("C");
    l.tipo4 = QStringLiteral("C");
    l.valor = valor;
    l.historico = QStringLiteral("DEPOSITO");
    return l;
}

} // namespace

class TestIdasEVoltasServidor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString falta = ServerDatabase::unavailable(); !falta.isEmpty())
            QSKIP(qPrintable(falta));
        QVERIFY2(m_banco.start(), qPrintable(m_banco.error()));
    }

    // The real start-up: the settings, the connection, the check of the layout and the log-in
    // window; then the log-in, from the moment the user confirms it up to the main window.
    // The first start of a database made now writes what it lacks (the built-in user, the
    // company's parameters): the second counts.
    void theStartAndTheLogInStayWithinTheirRoundTrips()
    {
        TcpProxy relay(quint16(m_banco.location().port));
        const DatabaseLocation local = PeloRetransmissor(m_banco.location(), relay);
        ProgramFolder folder;
        folder.write(QStringLiteral("ConfLocais.ini"),
                     QStringLiteral("[BASEDADOS]\nIP=%1\nPORTA=%2\nBASE=%3\nUSUARIO=%4\n"
                                    "SENHA=%5\nCOPIARLAYOUTS=N\n")
                         .arg(local.host)
                         .arg(local.port)
                         .arg(local.database, local.user, local.password)
                         .toUtf8());
        TestEnvironment env;
        TDM dm;
        TDM *anterior = DM;
        DM = &dm;
        dm.Conectar(local);
        ExecutarSql(DM->Con, QStringLiteral("update or insert into EMPRESA (CODEMPRESA, "
                                            "FANTASIA, CNPJ) values ('1', 'OURO', "
                                            "'12.345.678/0001-90') matching (CODEMPRESA)"));
        const QString senha = SenhaDoDiaBanco(Environment::instance().today());
        dm.Desconectar();

        int inicio = 0, ateLogin = -1, login = 0;
        env.dialogHandler = [&](QDialog *d) -> int {
            auto *janela = qobject_cast<TFsenha *>(d);
            if (!janela)
                return 0;
            ateLogin = relay.roundTrips() - inicio;
            QTest::qWait(200); // the user types: the log-in's statements are prepared meanwhile
            login = relay.roundTrips();
            janela->cbusuario->setEditText(QStringLiteral("ADMIN"));
            janela->esenha->setText(senha);
            janela->btAcessar->click();
            return janela->result();
        };
        for (int vez = 0; vez < 2; ++vez) {
            dm.Desconectar(); // a program starts with nothing open
            TFprincipal principal;
            Fprincipal = &principal;
            inicio = relay.roundTrips();
            TInicializacao inicializacao(&principal, {});
            const bool entrou = inicializacao.Executar();
            login = relay.roundTrips() - login;
            Fprincipal = nullptr;
            QVERIFY2(entrou, qPrintable(env.messages.isEmpty() ? QString()
                                                                : env.messages.last().text));
        }
        qInfo("start to the log-in window: %d round trips; log-in to the main window: %d",
              ateLogin, login);
        QVERIFY2(ateLogin <= AteJanelaLogin, qPrintable(QString::number(ateLogin)));
        QVERIFY2(login <= LoginAteJanela, qPrintable(QString::number(login)));
        DM = anterior;
    }

    // A client posting's save as the form makes it: its code, the row in one save, the audit
    // row after the commit. The first save of a connection prepares its statements; the next
    // ones run them again.
    void aPostingSaveStaysWithinItsRoundTrips()
    {
        EstacaoPeloRetransmissor estacao(m_banco.location(), QStringLiteral("500"),
                                         QStringLiteral("MARIA"));
        QVERIFY(FirebirdDriver::attachNow(DM->ConAuditoria));
        QVERIFY(FirebirdDriver::attachNow(DM->ConSequencia));
        // A shop's database holds the counters already.
        for (const QString tabela : {QStringLiteral("CONTA"), QStringLiteral("AUDITORIA")})
            ExecutarSql(DM->Con,
                        QStringLiteral("merge into SEQUENCIAS s using (select coalesce(max(cast("
                                       "%2 as bigint)), 0) as ULTIMO from %1 where CODEMPRESA "
                                       "= '1') n on s.CODEMPRESA = '1' and s.TABELA = '%1' when "
                                       "not matched then insert (CODEMPRESA, TABELA, CAMPO, "
                                       "PROXIMO) values ('1', '%1', '%2', n.ULTIMO)")
                            .arg(tabela, CampoChaveSequencia(tabela)));

        QList<int> idas;
        for (int vez = 0; vez < 3; ++vez) {
            LancamentoConta l =
                Lancamento(QStringLiteral("500"), QDate::currentDate(), QStringLiteral("C"), 150);
            l.mil = 300;
            l.fino = 0.5;
            const int antes = estacao.relay.roundTrips();
            l.idConta = ProximoCodigo(QStringLiteral("CONTA"));
            GravarLancamentosConta({l}, QStringLiteral("IDCONTA = ") + l.idConta, {});
            idas << estacao.relay.roundTrips() - antes;
        }
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select count(*) from AUDITORIA where "
                                                  "TABELA = 'CONTA'"))
                     .toInt(),
                 3);
        qInfo("a posting's save: %d round trips the first time, then %d", idas.first(),
              idas.last());
        QVERIFY2(idas.last() <= GravacaoLancamento, qPrintable(QString::number(idas.last())));
        QVERIFY2(idas.first() <= PrimeiraGravacaoLancamento,
                 qPrintable(QString::number(idas.first())));
    }

    // A client statement of a year searched again: its statements kept, its sums read from
    // the stored totals in one snapshot, its first rows.
    void aStatementSearchedAgainStaysWithinItsRoundTrips()
    {
        EstacaoPeloRetransmissor estacao(m_banco.location(), QStringLiteral("501"),
                                         QStringLiteral("JOANA"));
        for (int dia = 0; dia < 40; ++dia) {
            LancamentoConta l = Lancamento(QStringLiteral("501"),
                                           QDate::currentDate().addDays(-9 * dia),
                                           dia % 3 ? QStringLiteral("C") : QStringLiteral("D"),
                                           10 + dia);
            l.idConta = ProximoCodigo(QStringLiteral("CONTA"));
            GravarLancamentosConta({l}, QStringLiteral("IDCONTA = ") + l.idConta, {});
        }
        // The sums read from the stored totals, with no delta waiting: no fold runs beside.
        if (!TotaisProntos())
            QVERIFY(PreencherTotais());
        DobrarTotais();
        QVERIFY(TotaisProntos());
        DM->AbrirEmpresa(CodEmpresa);

        QList<int> idas;
        {
            TFpesqcontacliente form;
            form.show();
            QTest::qWait(200); // the user types the account and the dates meanwhile
            form.ecod->setFocus();
            form.ecod->setText(QStringLiteral("501"));
            QTest::keyClick(form.ecod, Qt::Key_Return);
            form.dtinicio->setDate(QDate::currentDate().addYears(-1).addDays(1));
            form.dtfinal->setDate(QDate::currentDate());
            for (int vez = 0; vez < 2; ++vez) {
                const int antes = estacao.relay.roundTrips();
                form.bpesquisar->click();
                idas << estacao.relay.roundTrips() - antes;
                // The first read woke the fold (at most once a minute), on its own attachment.
                AguardarDobraTotais();
            }
            QVERIFY(form.sqlconta->rowCount() > 0);
        }
        qInfo("a client statement's search: %d round trips the first time, then %d",
              idas.first(), idas.last());
        QVERIFY2(idas.last() <= PesquisaExtrato, qPrintable(QString::number(idas.last())));
    }

private:
    ServerDatabase m_banco;
};

QTEST_MAIN(TestIdasEVoltasServidor)
#include "tst_idasevoltasservidor.moc"
