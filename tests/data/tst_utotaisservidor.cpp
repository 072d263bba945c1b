// Two workstations (two processes on a Firebird server of this test's own on 127.0.0.1)
// posting to the same cash account at the same moment, each folding the totals now and then:
// no update conflict, no lost delta, and the stored totals equal the plain sums afterwards.
#include "data/criarbanco.h"
#include "data/transacaodireta.h"
#include "data/udm.h"
#include "data/usomalancamentos.h"
#include "data/utotaislancamentos.h"
#include "platform/sql/firebirddriver.h"
#include "postings/ufrentecaixaregras.h"
#include "statements/uextratoregras.h"
#include "statements/uresumoconsulta.h"
#include "support/firebirdserver.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace
{

const int Lancamentos = 150;
const QString Conta = QStringLiteral("100");

DatabaseLocation localDe(const QStringList &args)
{
    DatabaseLocation local;
    local.host = args.value(0);
    local.port = args.value(1).toInt();
    local.database = args.value(2);
    local.user = qEnvironmentVariable("ISC_USER");
    local.password = qEnvironmentVariable("ISC_PASSWORD");
    return local;
}

// Runs `trabalho` as a workstation of its own on the server the arguments name; a database
// error is printed and ends it with 1.
int comoEstacao(const QStringList &args, const std::function<void()> &trabalho)
{
    try {
        TDM dm;
        dm.Conectar(localDe(args));
        trabalho();
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

// A workstation: `quantos` postings to the cash account, one save each, folding every tenth.
int lancar(const QStringList &args)
{
    const int primeiro = args.value(3).toInt();
    return comoEstacao(args, [primeiro] {
        for (int i = 0; i < Lancamentos; ++i) {
            SaveTransaction save;
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, FINO, BRUTO) values ('1', ?, current_date, ?, ?, "
                        "'R', 'C', 'C', ?, ?, ?)",
                        {QString::number(primeiro + i), Conta, i % 3 ? "C" : "D",
                         10 + i * 0.01, 0.001 * i, 0.0001 * i});
            save.commit();
            if (i % 10 == 9)
                DobrarTotais();
        }
    });
}

// A workstation posting to every account, at dates all through the ledger, until the server
// goes away.
int escrever(const QStringList &args)
{
    const int primeiro = args.value(3).toInt();
    return comoEstacao(args, [primeiro] {
        std::printf("escrevendo\n");
        std::fflush(stdout);
        try {
            for (int i = 0; i < 200000; ++i) {
                SaveTransaction save;
                ExecutarSql(DM->Con,
                            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                            "TIPO3, TIPO4, VALOR, FINO, BRUTO) values ('1', ?, dateadd(day, ?, "
                            "current_date), ?, ?, 'R', 'C', 'C', ?, ?, 0)",
                            {QString::number(primeiro + i), -(i * 37) % 1000,
                             QString::number(i % 20 + 1), i % 3 ? "C" : "D", 1 + i % 100,
                             0.01 * (i % 7)});
                save.commit();
            }
        } catch (const DatabaseError &) {
            // the server was killed
        }
    });
}

// A fold or a check, held inside until it is killed with the server: at its first step, or
// at the third of a fold in steps of one stretch start each (two of them committed).
int dentro(const QString &modo, const QStringList &args)
{
    const bool dobra = modo != QLatin1String("--verificar");
    const QByteArray etapa = dobra ? "dobra" : "verificacao";
    int passos = 0;
    const int passo = modo == QLatin1String("--dobrar-passos") ? 3 : 1;
    if (passo > 1) {
        LinhasPorPassoDaDobra = 1;
        SegundosPorPassoDaDobra = 0;
    }
    EtapaTotaisParaTestes = [&](const char *e) {
        if (etapa != e || ++passos < passo)
            return;
        std::printf("dentro\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(60));
    };
    return comoEstacao(args, [&] {
        if (dobra)
            DobrarTotais();
        else
            VerificarTotais();
    });
}

// A fold in steps of one account each, a third of a second apiece, as a large fold runs
// beside a shop's postings: prints each step, and how it ended.
int dobrarDevagar(const QStringList &args)
{
    LinhasPorPassoDaDobra = 1;
    SegundosPorPassoDaDobra = 0;
    int passos = 0;
    EtapaTotaisParaTestes = [&passos](const char *e) {
        if (QByteArray(e) != "dobra")
            return;
        std::printf("passo %d\n", ++passos);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    return comoEstacao(args, [&passos] {
        const ResultadoDobra r = DobrarTotais();
        std::printf("fim %s %d\n", r == ResultadoDobra::Feita ? "feita" : "cedida", passos);
        std::fflush(stdout);
    });
}

// This test's own workstation: a program folder and a DM of its own, the global one given
// back and its connection closed at the end.
struct Estacao {
    TestEnvironment env;
    TDM dm;
    TDM *anterior = DM;
    Estacao() { DM = &dm; }
    ~Estacao()
    {
        dm.Desconectar();
        DM = anterior;
    }
};

} // namespace

class TestUtotaisservidor : public QObject
{
    Q_OBJECT

    ServerDatabase m_banco; // the server stops when the test ends

    static QString arredondado(const QList<GrupoLancamentos> &grupos)
    {
        QStringList l;
        for (const auto &g : grupos)
            l << QStringLiteral("%1/%2 %3 %4 %5 %6")
                     .arg(g.tipo1, g.tipo4)
                     .arg(qRound64(g.valor * 100))
                     .arg(qRound64(g.fino * 10000))
                     .arg(qRound64(g.bruto * 10000))
                     .arg(g.linhas);
        l.sort();
        return l.join(QLatin1Char(';'));
    }

    static void lancarLivro(int primeiro, int quantos)
    {
        ExecutarSql(DM->Con,
                    QStringLiteral(
                        "execute block as declare i integer = 0; begin while (i < %2) do "
                        "begin insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, "
                        "TIPO2, TIPO3, TIPO4, VALOR, FINO, BRUTO) values ('1', %1 + :i, "
                        "dateadd(day, -mod(:i * 7919, 1100), current_date), mod(:i, 30) + 1, "
                        "iif(mod(:i, 3) = 0, 'D', 'C'), iif(mod(:i, 4) = 0, 'O', 'R'), 'C', "
                        "iif(mod(:i, 10) = 0, 'N', 'C'), mod(:i * 37, 100000) / 100.0, "
                        "mod(:i, 50) / 7.0, mod(:i, 13) / 3.0); i = i + 1; end end")
                        .arg(primeiro)
                        .arg(quantos));
    }

    static int deltas()
    {
        return ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt();
    }

    // Reads the process's output until it holds `marca`, the process ends or two minutes
    // pass.
    static QByteArray lerAte(QProcess &p, const char *marca)
    {
        QByteArray saida;
        QElapsedTimer t;
        t.start();
        while (!saida.contains(marca) && p.state() != QProcess::NotRunning &&
               t.elapsed() < 120000) {
            p.waitForReadyRead(1000);
            saida += p.readAllStandardOutput();
        }
        return saida;
    }

private slots:
    void initTestCase()
    {
        if (const QString falta = ServerDatabase::unavailable(); !falta.isEmpty())
            QSKIP(qPrintable(falta));
        QVERIFY2(m_banco.start(), qPrintable(m_banco.error()));
    }

    // A database of its own on the server, DM opened on it, holding postings all through
    // three years and its totals filled, and then more postings whose deltas wait. Answers
    // what failed, if anything.
    QString livroComTotais(const QString &nome, DatabaseLocation &local)
    {
        local = m_banco.location();
        local.database = QFileInfo(local.database).path() + QLatin1Char('/') + nome;
        try {
            CriarBanco(local);
            DM->Conectar(local);
            lancarLivro(1, 3000);
            if (!PreencherTotais())
                return QStringLiteral("totals not filled");
            lancarLivro(100000, 500);
        } catch (const DatabaseError &e) {
            return e.message();
        }
        return {};
    }

    // Whether every screen's stored sum at several cut-offs equals the plain one; the first
    // difference said.
    static QString diferencaDosSimples()
    {
        const auto porConta = [](const QList<GrupoConta> &grupos) {
            QStringList l;
            for (const auto &g : grupos)
                l << QStringLiteral("%1/%2/%3 %4 %5 %6 %7")
                         .arg(g.codigo, g.tipo1, g.tipo2)
                         .arg(qRound64(g.valor * 100))
                         .arg(qRound64(g.fino * 10000))
                         .arg(qRound64(g.bruto * 10000))
                         .arg(g.linhas);
            l.sort();
            return l.join(QLatin1Char(';'));
        };
        const QDate hoje = QDate::currentDate();
        for (const QDate &corte : {hoje.addDays(1), hoje.addDays(-17), hoje.addMonths(-7),
                                   hoje.addYears(-2).addDays(9), QDate()}) {
            FiltroSaldosClientes todos;
            todos.codEmpresa = QStringLiteral("1");
            todos.corte = corte;
            const CondicaoLancamentos saldos = CondicaoSaldosClientes(todos);
            CaminhoSoma caminho = CaminhoSoma::Simples;
            const QString guardada = porConta(SomaLancamentosPorConta(saldos, &caminho, PorTipo2::Nao));
            if (caminho != CaminhoSoma::Totais)
                return QStringLiteral("plain path at ") + corte.toString(Qt::ISODate);
            if (guardada != porConta(SomaLancamentosPorConta(
                                static_cast<const CondicaoSql &>(saldos), QString(), PorTipo2::Nao)))
                return QStringLiteral("all clients at ") + corte.toString(Qt::ISODate);
            if (!corte.isValid())
                continue;
            const CondicaoLancamentos caixa =
                CondicaoCaixaAntes(FiltroCaixa{QStringLiteral("1"), false, {}}, corte);
            if (arredondado(SomaLancamentos(caixa)) !=
                arredondado(SomaLancamentos(static_cast<const CondicaoSql &>(caixa))))
                return QStringLiteral("cash at ") + corte.toString(Qt::ISODate);
        }
        return {};
    }

    // The server killed inside a fold, and inside a check, while another workstation posts:
    // once it is back, the stored sums equal the plain ones, the check mends nothing, and the
    // waiting deltas fold.
    void servidorMortoNaDobraENaVerificacao_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("inside a fold") << QStringLiteral("--dobrar");
        QTest::newRow("inside a fold's third step") << QStringLiteral("--dobrar-passos");
        QTest::newRow("inside a check") << QStringLiteral("--verificar");
    }
    void servidorMortoNaDobraENaVerificacao()
    {
        QFETCH(QString, modo);
        Estacao estacao;
        TDM &dm = estacao.dm;
        DatabaseLocation local;
        const QString erro = livroComTotais(QStringLiteral("Morto-%1.FDB").arg(modo.mid(2)), local);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(deltas() > 0);
        const QStringList onde{local.host, QString::number(local.port), local.database};

        QProcess escritor, alvo;
        escritor.start(QCoreApplication::applicationFilePath(),
                       QStringList{QStringLiteral("--escrever")} + onde + QStringList{"500000"});
        QVERIFY(escritor.waitForReadyRead(60000));
        const auto escritas = [] {
            return ValorSql(DM->Con, "select count(*) from CONTA where IDCONTA >= 500000").toInt();
        };
        QTRY_VERIFY_WITH_TIMEOUT(escritas() > 20, 60000);
        alvo.start(QCoreApplication::applicationFilePath(), QStringList{modo} + onde);
        QVERIFY2(lerAte(alvo, "dentro").contains("dentro"), alvo.readAllStandardError().constData());
        m_banco.server().kill();
        QVERIFY(escritor.waitForFinished(60000));
        alvo.kill();
        alvo.waitForFinished(10000);
        dm.Desconectar();
        QVERIFY2(m_banco.server().start(), m_banco.server().output().constData());
        dm.Conectar(local);

        QVERIFY(escritas() > 20);
        const QString antes = diferencaDosSimples();
        QVERIFY2(antes.isEmpty(), qPrintable(antes));
        VerificacaoTotais v;
        QCOMPARE(VerificarTotais(v), 0);
        QStringList corrigidas;
        for (const LinhaCorrigida &l : v.corrigidas)
            corrigidas << DescreverLinhaCorrigida(l);
        QVERIFY2(corrigidas.isEmpty(), qPrintable(corrigidas.join(QLatin1Char('\n'))));
        QCOMPARE(deltas(), 0); // folded
        const QString depois = diferencaDosSimples();
        QVERIFY2(depois.isEmpty(), qPrintable(depois));
    }

    // The program's check waits for the fold's lock another workstation holds, saying so,
    // and goes on once it is free.
    void verificacaoAguardaATrava()
    {
        Estacao estacao;
        TDM &dm = estacao.dm;
        DatabaseLocation local;
        const QString erro = livroComTotais(QStringLiteral("Trava.FDB"), local);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // The program in a folder of its own, whose settings name the server.
        QTemporaryDir pasta;
        const QString programa = pasta.filePath(QStringLiteral("veltranosis"));
        QVERIFY(QFile::copy(QStringLiteral(VELTRANOSIS_BINARY), programa));
        QFile conf(pasta.filePath(QStringLiteral("ConfLocais.ini")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[BASEDADOS]\nIP=%1\nPORTA=%2\nBASE=%3\n")
                       .arg(local.host)
                       .arg(local.port)
                       .arg(local.database)
                       .toUtf8());
        conf.close();

        auto trava = std::make_unique<TransacaoDireta>(DM->ConSequencia, 0);
        trava->Executar("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1");
        // Its output to a file, as a scheduled check keeps it: each line there as it is said.
        const QString arquivo = pasta.filePath(QStringLiteral("saida.txt"));
        QProcess p;
        p.setStandardOutputFile(arquivo);
        p.start(programa, {QStringLiteral("-VERIFICARTOTAIS")});
        const auto lido = [&arquivo] {
            QFile f(arquivo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The first line before the wait for the lock (ten seconds) ends.
        QTRY_VERIFY_WITH_TIMEOUT(lido().contains("Verificando os totais dos lançamentos...") ||
                                     lido().contains("aguardando"),
                                 60000);
        QVERIFY2(!lido().contains("aguardando"), lido().constData());
        QTRY_VERIFY_WITH_TIMEOUT(lido().contains("aguardando"), 60000);
        QByteArray saida = lido();
        QVERIFY2(saida.contains("Os totais estão em uso por outro terminal; aguardando"),
                 saida.constData());
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running); // still waiting
        trava.reset(); // the other workstation's fold ends
        QVERIFY(p.waitForFinished(120000));
        saida = lido();
        QVERIFY2(p.exitCode() == 0, saida.constData());
        QVERIFY2(saida.contains("Totais verificados: 0 linha(s) corrigida(s)."), saida.constData());
        QCOMPARE(deltas(), 0);
    }

    // On a server a few days' previous balance is read in one statement beside and the days
    // are summed on the main connection (two statements beside cost more round trips than
    // they save there); both equal the plain sums.
    void poucosDiasNoServidor()
    {
        Estacao estacao;
        DatabaseLocation local;
        const QString erro = livroComTotais(QStringLiteral("PoucosDias.FDB"), local);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const QDate hoje = QDate::currentDate();
        for (const QDate &dia : {hoje, hoje.addDays(-3), hoje.addDays(-40)}) {
            for (const int n : {0, 3}) {
                FiltroExtrato f;
                f.codEmpresa = QStringLiteral("1");
                f.tipo4 = QStringLiteral("C");
                f.inicio = dia;
                f.fim = dia.addDays(n);
                const CondicaoLancamentos anterior = CondicaoExtrato(f, Periodo::Anterior);
                const CondicaoLancamentos periodo = CondicaoExtrato(f, Periodo::DoPeriodo);
                SomaPeriodoAoLado aoLado(anterior, periodo);
                QVERIFY(aoLado.aoLado());
                const qint64 antes = FirebirdDriver::counters(DM->Con).executions;
                const SomaPeriodo s = aoLado.resultado();
                QVERIFY(FirebirdDriver::counters(DM->Con).executions > antes); // the days
                QCOMPARE(arredondado(s.anterior),
                         arredondado(SomaLancamentos(static_cast<const CondicaoSql &>(anterior))));
                QCOMPARE(arredondado(s.periodo),
                         arredondado(SomaLancamentos(static_cast<const CondicaoSql &>(periodo))));
            }
        }
    }

    // A check asked for while another workstation folds in many steps, and two more post
    // all along: the fold makes way after its step, and the check gets in long before the
    // fold would have ended; the postings saved after the fold began wait for the next fold,
    // so a fold under steady posting ends. The totals equal the ledger afterwards.
    void verificacaoEntraDuranteDobraEmPassos()
    {
        Estacao estacao;
        DatabaseLocation local;
        const QString erro = livroComTotais(QStringLiteral("Passos.FDB"), local);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const int contas = ValorSql(DM->Con, "select count(distinct CODIGO) from TOTAIS_DELTA").toInt();
        QVERIFY(contas >= 20);
        const QStringList onde{local.host, QString::number(local.port), local.database};
        QList<std::shared_ptr<QProcess>> escritores;
        for (int k = 1; k <= 2; ++k) {
            auto p = std::make_shared<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{QStringLiteral("--escrever")} + onde +
                         QStringList{QString::number(k * 1000000)});
            QVERIFY(p->waitForReadyRead(60000));
            escritores << p;
        }
        QProcess dobra;
        dobra.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--dobrar-devagar")} + onde);
        QByteArray saida = lerAte(dobra, "passo 2");
        QVERIFY2(saida.contains("passo 2"), (saida + dobra.readAllStandardError()).constData());
        // The fold holds the lock in its steps; a check that waits gets in all the same.
        VerificacaoTotais v;
        v.esperaSegundos = 120;
        QCOMPARE(VerificarTotais(v), 0);
        QVERIFY(dobra.waitForFinished(120000));
        saida += dobra.readAllStandardOutput();
        QVERIFY2(dobra.exitCode() == 0, dobra.readAllStandardError().constData());
        // It stopped for the check, with most of its accounts not folded.
        const QRegularExpressionMatch fim =
            QRegularExpression(QStringLiteral("fim (\\w+) (\\d+)")).match(QString::fromUtf8(saida));
        QVERIFY2(fim.hasMatch(), saida.constData());
        QCOMPARE(fim.captured(1), QStringLiteral("cedida"));
        QVERIFY2(fim.captured(2).toInt() < contas / 2, saida.constData());
        QVERIFY(!ValorSql(DM->Con, "select 1 from TOTAIS_CONTROLE where ID = 2").isValid());

        // A fold under steady posting ends, and leaves the postings saved meanwhile waiting.
        const QString ledger = QStringLiteral("select count(*) from CONTA");
        const int antes = ValorSql(DM->Con, ledger).toInt();
        QProcess outra;
        outra.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--dobrar-devagar")} + onde);
        QVERIFY(outra.waitForFinished(180000));
        const QByteArray fimOutra = outra.readAllStandardOutput();
        QVERIFY2(fimOutra.contains("fim feita"), (fimOutra + outra.readAllStandardError()).constData());
        QVERIFY(ValorSql(DM->Con, ledger).toInt() > antes);
        QVERIFY(deltas() > 0);
        m_banco.server().kill(); // the writers end with it
        for (const auto &p : escritores)
            QVERIFY(p->waitForFinished(60000));
        estacao.dm.Desconectar();
        QVERIFY2(m_banco.server().start(), m_banco.server().output().constData());
        estacao.dm.Conectar(local);
        QCOMPARE(VerificarTotais(), 0);
        const QString depois = diferencaDosSimples();
        QVERIFY2(depois.isEmpty(), qPrintable(depois));
    }

    void duasEstacoesNoMesmoCaixa()
    {
        Estacao estacao;
        estacao.dm.Conectar(m_banco.location());
        QVERIFY(PreencherTotais());

        QList<std::shared_ptr<QProcess>> estacoes;
        for (int k = 1; k <= 2; ++k) {
            auto p = std::make_shared<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--lancar"), m_banco.location().host,
                      QString::number(m_banco.location().port), m_banco.location().database,
                      QString::number(k * 100000)});
            estacoes << p;
        }
        for (const auto &p : estacoes) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }

        QCOMPARE(ValorSql(DM->Con, "select count(*) from CONTA").toInt(), 2 * Lancamentos);
        const CondicaoLancamentos caixa = CondicaoCaixaAntes(
            FiltroCaixa{QStringLiteral("1"), true, {}}, estacao.env.today().addDays(1));
        const auto conferir = [&] {
            CaminhoSoma caminho = CaminhoSoma::Simples;
            const QList<GrupoLancamentos> grupos = SomaLancamentos(caixa, &caminho);
            QCOMPARE(caminho, CaminhoSoma::Totais);
            QCOMPARE(arredondado(grupos),
                     arredondado(SomaLancamentos(static_cast<const CondicaoSql &>(caixa))));
            int linhas = 0;
            for (const GrupoLancamentos &g : grupos)
                linhas += g.linhas;
            QCOMPARE(linhas, 2 * Lancamentos);
        };
        conferir();
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(deltas(), 0);
        conferir();
        QCOMPARE(VerificarTotais(), 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--lancar")
        return lancar(app.arguments().mid(2));
    if (argc > 1 && QByteArray(argv[1]) == "--escrever")
        return escrever(app.arguments().mid(2));
    if (argc > 1 && QByteArray(argv[1]) == "--dobrar-devagar")
        return dobrarDevagar(app.arguments().mid(2));
    if (argc > 1 && (QByteArray(argv[1]) == "--dobrar" || QByteArray(argv[1]) == "--dobrar-passos" ||
                     QByteArray(argv[1]) == "--verificar"))
        return dentro(app.arguments().at(1), app.arguments().mid(2));
    TestUtotaisservidor t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_utotaisservidor.moc"
