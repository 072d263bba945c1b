#include "data/transacaodireta.h"
#include "data/uatualizabanco.h"
#include "data/udm.h"
#include "data/usomalancamentos.h"
#include "data/utotaislancamentos.h"
#include "postings/ufrentecaixaregras.h"
#include "statements/uestatisticaregras.h"
#include "statements/uextratoregras.h"
#include "statements/uresumoconsulta.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <algorithm>
#include <tuple>

// The stored ledger totals against the plain sums: on a random ledger, for every filter the
// callers build and many cut-offs, before and after folds, updates and deletions.
class TestUtotaislancamentos : public QObject
{
    Q_OBJECT

    using Chave = std::tuple<QString, QString, QString, int>;
    // Rounded to the cent and to the tenth of a milligram; the line count exact.
    using Soma = std::tuple<qint64, qint64, qint64, int>;

    static Soma arredondada(double valor, double fino, double bruto, int linhas)
    {
        return {qRound64(valor * 100), qRound64(fino * 10000), qRound64(bruto * 10000), linhas};
    }
    static std::map<Chave, Soma> porChave(const QList<GrupoLancamentos> &grupos)
    {
        std::map<Chave, Soma> m;
        for (const auto &g : grupos) {
            // Null and empty letters are different groups; mark null apart.
            const Chave k{g.tipo1.isNull() ? QStringLiteral("<null>") : g.tipo1,
                          g.tipo4.isNull() ? QStringLiteral("<null>") : g.tipo4, QString(), 0};
            m[k] = arredondada(g.valor, g.fino, g.bruto, g.linhas);
        }
        return m;
    }
    static std::map<Chave, Soma> porChave(const QList<GrupoConta> &grupos)
    {
        std::map<Chave, Soma> m;
        for (const auto &g : grupos) {
            const Chave k{g.codigo, g.tipo1.isNull() ? QStringLiteral("<null>") : g.tipo1,
                          g.tipo2.isNull() ? QStringLiteral("<null>") : g.tipo2, g.marca};
            m[k] = arredondada(g.valor, g.fino, g.bruto, g.linhas);
        }
        return m;
    }
    static QString descrever(const std::map<Chave, Soma> &m)
    {
        QStringList l;
        for (const auto &[k, s] : m)
            l << QStringLiteral("%1/%2/%3: %4 %5 %6 %7")
                     .arg(std::get<0>(k), std::get<1>(k), std::get<2>(k))
                     .arg(std::get<0>(s))
                     .arg(std::get<1>(s))
                     .arg(std::get<2>(s))
                     .arg(std::get<3>(s));
        return l.join(QStringLiteral("; "));
    }

    const QDate hoje{2026, 6, 15};
    TestEnvironment env;
    QRandomGenerator aleatorio{20261213};
    int proximoId = 1;

    QVariant escolha(const QVariantList &opcoes)
    {
        return opcoes.at(int(aleatorio.bounded(int(opcoes.size()))));
    }
    QVariant letra(const QStringList &letras)
    {
        // One in ten null.
        if (aleatorio.bounded(10) == 0)
            return QVariant(QMetaType(QMetaType::QString));
        return letras.at(int(aleatorio.bounded(int(letras.size()))));
    }
    QVariant quantia(int centavos, int casas)
    {
        if (aleatorio.bounded(20) == 0)
            return QVariant(QMetaType(QMetaType::Double));
        double v = double(aleatorio.bounded(centavos));
        for (int i = 0; i < casas; ++i)
            v /= 10;
        return v;
    }
    QDate dataAleatoria()
    {
        // Three years up to a month ahead of today.
        return hoje.addDays(-int(aleatorio.bounded(3 * 365)) + 30);
    }

    // Random postings of two companies; a posting 0 in each; some undated.
    void lancar(int quantos)
    {
        SaveTransaction save;
        if (proximoId == 1)
            for (const char *empresa : {"1", "2"})
                ExecutarSql(DM->Con,
                            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                            "TIPO3, TIPO4, VALOR, FINO, BRUTO) values (?, '0', ?, '1', 'C', 'R', "
                            "'C', 'C', 1000, 10, 12)",
                            {empresa, hoje.addMonths(-2)});
        for (int i = 0; i < quantos; ++i) {
            const QString id = QString::number(proximoId++);
            const QVariant data = aleatorio.bounded(100) == 0 ? QVariant(QMetaType(QMetaType::QDate))
                                                              : QVariant(dataAleatoria());
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, FINO, BRUTO, HISTORICO) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'H')",
                        {aleatorio.bounded(5) == 0 ? "2" : "1", id, data,
                         aleatorio.bounded(40) == 0 ? QVariant(QMetaType(QMetaType::QString))
                                                    : QVariant(QString::number(1 + aleatorio.bounded(12))),
                         letra({"C", "D", "c", "d", "X", ""}), letra({"R", "O", "r", "o"}),
                         letra({"C", "O", "D", "c"}), letra({"C", "N", "c", ""}),
                         quantia(1000000, 2), quantia(100000, 3), quantia(100000, 4)});
        }
        save.commit();
    }

    struct Caso {
        QString nome;
        CondicaoLancamentos condicao;
        bool porConta = false;
        PorTipo2 tipo2 = PorTipo2::Sim;
    };

    QList<QDate> cortes()
    {
        QList<QDate> c{hoje,
                       hoje.addDays(1),
                       InicioDoMes(hoje),
                       InicioDoMes(hoje).addMonths(1),
                       InicioDoMes(hoje).addDays(-1),
                       hoje.addMonths(-1),
                       hoje.addYears(-1),
                       InicioDoMes(hoje).addMonths(-12),
                       hoje.addDays(20),
                       InicioDoTrecho(hoje.addMonths(-4)).addDays(3), // inside a stretch
                       TrechoSeguinte(InicioDoTrecho(hoje.addMonths(-7))).addDays(-1),
                       hoje.addMonths(3), // past the window
                       hoje.addYears(-2)}; // before it: the plain sum
        for (int i = 0; i < 6; ++i)
            c << hoje.addDays(-int(aleatorio.bounded(365)));
        return c;
    }

    QList<Caso> casos()
    {
        QList<Caso> r;
        QList<QDate> lista = cortes();
        lista << QDate(); // no cut-off
        for (const QDate &corte : lista) {
            const QString d = corte.isValid() ? corte.toString(Qt::ISODate) : QStringLiteral("sem data");
            if (corte.isValid()) {
                for (const QString &empresa : {QStringLiteral("1"), QStringLiteral("2")}) {
                    FiltroExtrato f;
                    f.codEmpresa = empresa;
                    f.inicio = corte;
                    f.tipoConta = QStringLiteral("C");
                    r << Caso{QStringLiteral("extrato todas %1 %2").arg(empresa, d),
                              CondicaoExtrato(f, Periodo::Anterior)};
                    f.conta = QStringLiteral("7");
                    r << Caso{QStringLiteral("extrato conta %1 %2").arg(empresa, d),
                              CondicaoExtrato(f, Periodo::Anterior)};
                    f.tipo1 = QStringLiteral("D");
                    f.tipo2 = QStringLiteral("O");
                    f.tipoConta = QString();
                    r << Caso{QStringLiteral("extrato debito ouro %1 %2").arg(empresa, d),
                              CondicaoExtrato(f, Periodo::Anterior)};
                    // The cash books: the stored letter exactly, the remittance accounts out.
                    FiltroExtrato livro;
                    livro.codEmpresa = empresa;
                    livro.inicio = corte;
                    livro.tipo2 = QStringLiteral("R");
                    livro.tipo4 = QStringLiteral("C");
                    livro.contasExcluidas = {QStringLiteral("3"), QStringLiteral("5")};
                    r << Caso{QStringLiteral("livro caixa %1 %2").arg(empresa, d),
                              CondicaoExtrato(livro, Periodo::Anterior)};
                }
                FiltroCaixa caixa{QStringLiteral("1"), true, {}};
                r << Caso{QStringLiteral("caixa dinheiro ") + d, CondicaoCaixaAntes(caixa, corte)};
                caixa.somenteDinheiro = false;
                caixa.remessa = {3, 5};
                r << Caso{QStringLiteral("caixa ouro remessa ") + d, CondicaoCaixaAntes(caixa, corte)};
            }
            FiltroEstatistica e{QStringLiteral("4"), corte, corte, QStringLiteral("1")};
            r << Caso{QStringLiteral("estatistica ") + d, CondicaoSaldoAnteriorEstatistica(e)};
            e.codigo.clear();
            r << Caso{QStringLiteral("estatistica todos ") + d, CondicaoSaldoAnteriorEstatistica(e)};
            FiltroSaldosClientes s;
            s.codEmpresa = QStringLiteral("1");
            s.corte = corte;
            r << Caso{QStringLiteral("saldos clientes ") + d, CondicaoSaldosClientes(s), true,
                      PorTipo2::Nao};
        }
        CondicaoLancamentos fornecedores;
        fornecedores.texto = QStringLiteral("a.tipo3 = 'O' and a.idconta <> '0' and "
                                            "a.codempresa = :codempresa");
        fornecedores.parametros = {{QStringLiteral(":codempresa"), QStringLiteral("1")}};
        fornecedores.totais = {true,
                               {QStringLiteral("a.tipo3 = 'O' and a.codempresa = :codempresa"),
                                fornecedores.parametros},
                               QDate()};
        r << Caso{QStringLiteral("fornecedores"), fornecedores, true};
        return r;
    }


    // Every case through the totals equals the plain sum; answers how many went the stored
    // way.
    int conferir(const char *fase)
    {
        int totais = 0;
        for (const Caso &c : casos()) {
            CaminhoSoma caminho = CaminhoSoma::Simples;
            std::map<Chave, Soma> guardada, simples;
            if (c.porConta) {
                guardada = porChave(SomaLancamentosPorConta(c.condicao, &caminho, c.tipo2));
                simples = porChave(SomaLancamentosPorConta(
                    static_cast<const CondicaoSql &>(c.condicao), QString(), c.tipo2));
            } else {
                guardada = porChave(SomaLancamentos(c.condicao, &caminho));
                simples = porChave(SomaLancamentos(static_cast<const CondicaoSql &>(c.condicao)));
            }
            // Without TIPO2 an account's kinds come in one group.
            if (c.tipo2 == PorTipo2::Nao &&
                std::any_of(guardada.begin(), guardada.end(),
                            [](const auto &g) { return std::get<2>(g.first) != "<null>"; }))
                return -1;
            if (guardada != simples)
                qWarning("%s, %s:\n totais: %s\n simples: %s", fase, qPrintable(c.nome),
                         qPrintable(descrever(guardada)), qPrintable(descrever(simples)));
            if (guardada != simples)
                return -1;
            // After the sum: a fold on the way may have moved it.
            const JanelaTotais janela = LerJanelaTotais();
            const QDate antes = c.condicao.totais.antes;
            const bool naJanela = !antes.isValid() || InicioDoMes(antes) >= janela.inicio;
            if (naJanela && janela.valida() && caminho != CaminhoSoma::Totais) {
                qWarning("%s, %s: plain path", fase, qPrintable(c.nome));
                return -1;
            }
            totais += caminho == CaminhoSoma::Totais;
        }
        return totais;
    }

    int deltas() { return ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt(); }

private slots:
    void init()
    {
        env.clock = QDateTime(hoje, QTime(10, 0));
        proximoId = 1;
    }

    void plano_data()
    {
        QTest::addColumn<QDate>("antes");
        QTest::addColumn<bool>("possivel");
        QTest::addColumn<QDate>("saldo");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<int>("sinal");
        // The window of 2026-06-15: 2025-06-01 to 2026-07-01; stretches start on the 1st,
        // 5th, 9th, ... 29th.
        QTest::newRow("a stretch start") << QDate(2026, 3, 9) << true << QDate(2026, 3, 9)
                                         << QDate(2026, 3, 9) << QDate(2026, 3, 9) << 1;
        QTest::newRow("early in a stretch")
            << QDate(2026, 3, 10) << true << QDate(2026, 3, 9) << QDate(2026, 3, 9)
            << QDate(2026, 3, 10) << 1;
        QTest::newRow("late in a stretch: the next start less")
            << QDate(2026, 3, 16) << true << QDate(2026, 3, 17) << QDate(2026, 3, 16)
            << QDate(2026, 3, 17) << -1;
        QTest::newRow("the month's last stretch: the next month less")
            << QDate(2026, 3, 31) << true << QDate(2026, 4, 1) << QDate(2026, 3, 31)
            << QDate(2026, 4, 1) << -1;
        QTest::newRow("february has no 29th: its last stretch runs to march")
            << QDate(2026, 2, 28) << true << QDate(2026, 3, 1) << QDate(2026, 2, 28)
            << QDate(2026, 3, 1) << -1;
        QTest::newRow("as far from both: the earlier")
            << QDate(2026, 6, 27) << true << QDate(2026, 6, 25) << QDate(2026, 6, 25)
            << QDate(2026, 6, 27) << 1;
        QTest::newRow("past the window") << QDate(2026, 9, 10) << true << QDate(2026, 7, 1)
                                         << QDate(2026, 7, 1) << QDate(2026, 9, 10) << 1;
        QTest::newRow("the first month") << QDate(2025, 6, 4) << true << QDate(2025, 6, 5)
                                         << QDate(2025, 6, 4) << QDate(2025, 6, 5) << -1;
        QTest::newRow("before the window") << QDate(2025, 5, 31) << false << QDate() << QDate()
                                           << QDate() << 1;
    }
    void plano()
    {
        QFETCH(QDate, antes);
        QFETCH(bool, possivel);
        const PlanoTotais p = PlanejarTotais(JanelaTotaisPara(QDate(2026, 6, 15)), antes);
        QCOMPARE(p.possivel, possivel);
        if (!possivel)
            return;
        QTEST(p.saldo, "saldo");
        QTEST(p.de, "de");
        QTEST(p.ate, "ate");
        QTEST(p.sinal, "sinal");
        QVERIFY(!p.semData);
        const PlanoTotais tudo = PlanejarTotais(JanelaTotaisPara(QDate(2026, 6, 15)), QDate());
        QVERIFY(tudo.possivel && tudo.semData);
        QCOMPARE(tudo.saldo, QDate(2026, 7, 1));
    }

    // The triggers: posting 0 and changes that sum nothing leave no delta.
    void deltasDosGatilhos()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, VALOR) "
                             "values ('1', '0', '2026-06-01', '1', 'C', 10)");
        QCOMPARE(deltas(), 0);
        ExecutarSql(DM->Con, "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, VALOR, "
                             "FINO) values ('1', '5', '2026-06-20', '1', 'C', 10, null)");
        QCOMPARE(deltas(), 1);
        QCOMPARE(ValorSql(DM->Con, "select MES from TOTAIS_DELTA").toDate(), QDate(2026, 6, 17));
        ExecutarSql(DM->Con, "update CONTA set HISTORICO = 'X', SUBTOTALR = 5 where IDCONTA = '5'");
        QCOMPARE(deltas(), 1);
        // 'c' for 'C' is a change, though the collation takes them for one.
        ExecutarSql(DM->Con, "update CONTA set TIPO1 = 'c' where IDCONTA = '5'");
        QCOMPARE(deltas(), 3);
        ExecutarSql(DM->Con, "delete from CONTA where IDCONTA = '5'");
        QCOMPARE(deltas(), 4);
        QCOMPARE(ValorSql(DM->Con, "select sum(LINHAS) from TOTAIS_DELTA").toInt(), 0);
        QCOMPARE(ValorSql(DM->Con, "select sum(VALOR) from TOTAIS_DELTA").toDouble(), 0.0);
    }

    // The trigger's stretch start is the program's, every day of a leap February, of a
    // long month and of a February of 28 days; the program's stretch starts follow each other
    // without a gap.
    void trechosDoGatilho()
    {
        TestDatabase db;
        QList<QDate> dias;
        for (QDate d(2024, 2, 1); d < QDate(2024, 4, 1); d = d.addDays(1))
            dias << d;
        for (QDate d(2025, 2, 1); d < QDate(2025, 3, 1); d = d.addDays(1))
            dias << d;
        {
            SaveTransaction save;
            for (int i = 0; i < dias.size(); ++i)
                ExecutarSql(DM->Con,
                            "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, VALOR) "
                            "values ('1', ?, ?, '1', 'C', ?)",
                            {QString::number(i + 1), dias.at(i), i + 1});
            save.commit();
        }
        // Each posting's amount tells its delta.
        QSqlQuery q = ExecutarSql(DM->Con, "select c.DATA, d.MES from CONTA c join TOTAIS_DELTA d "
                                           "on d.VALOR = c.VALOR");
        QMap<QDate, QList<QDate>> mes;
        while (q.next())
            mes[q.value(0).toDate()] << q.value(1).toDate();
        for (const QDate &d : dias) {
            QCOMPARE(mes.value(d), QList<QDate>{InicioDoTrecho(d)});
            const QDate inicio = InicioDoTrecho(d);
            QVERIFY(inicio <= d && d < TrechoSeguinte(inicio));
            QCOMPARE(InicioDoTrecho(TrechoSeguinte(inicio).addDays(-1)), inicio);
        }
    }

    // The point of it all: every caller's sum equal to the plain one, through every change.
    void iguaisAosSimples()
    {
        TestDatabase db;
        lancar(1500);
        // Before the totals are filled every sum goes the plain way.
        QCOMPARE(conferir("sem totais"), 0);
        QVERIFY(PreencherTotais());
        QVERIFY(!PreencherTotais()); // once
        QCOMPARE(deltas(), 0);
        const int naJanela = conferir("preenchidos");
        QVERIFY(naJanela > 0);

        lancar(800); // deltas not folded yet
        QVERIFY(deltas() > 0);
        QCOMPARE(conferir("com deltas"), naJanela);
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(deltas(), 0);
        QCOMPARE(conferir("dobrados"), naJanela);

        // Changes of account, date, type and amount; then deletions; folded in between.
        {
            SaveTransaction save;
            ExecutarSql(DM->Con, "update CONTA set CODIGO = '7' where mod(cast(IDCONTA as "
                                 "integer), 17) = 0");
            ExecutarSql(DM->Con, "update CONTA set DATA = dateadd(day, -40, DATA) where "
                                 "mod(cast(IDCONTA as integer), 13) = 0");
            ExecutarSql(DM->Con, "update CONTA set TIPO1 = iif(TIPO1 = 'C', 'D', 'C'), "
                                 "TIPO4 = 'c' where mod(cast(IDCONTA as integer), 11) = 0");
            ExecutarSql(DM->Con, "update CONTA set VALOR = VALOR * 2, FINO = null where "
                                 "mod(cast(IDCONTA as integer), 7) = 0");
            // A posting becomes posting 0, which leaves every sum.
            ExecutarSql(DM->Con, "delete from CONTA where CODEMPRESA = '1' and IDCONTA = '0'");
            ExecutarSql(DM->Con, "update CONTA set IDCONTA = '0' where CODEMPRESA = '1' and "
                                 "IDCONTA = (select first 1 IDCONTA from CONTA where "
                                 "CODEMPRESA = '1' and DATA < current_date)");
            save.commit();
        }
        QCOMPARE(conferir("alterados"), naJanela);
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(conferir("alterados e dobrados"), naJanela);
        ExecutarSql(DM->Con, "delete from CONTA where mod(cast(IDCONTA as integer), 5) = 0");
        QCOMPARE(conferir("apagados"), naJanela);
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(conferir("apagados e dobrados"), naJanela);
        QCOMPARE(VerificarTotais(), 0);

        // Two months on: the window follows today at the next fold; until then the sums
        // past it still read right.
        env.clock = QDateTime(hoje.addMonths(2), QTime(10, 0));
        lancar(200);
        {
            // Held by another workstation, so that no read folds meanwhile: a slow run
            // passes the minute after which a read folds, and that would move the window.
            TransacaoDireta outra(DM->ConSequencia, 0);
            outra.Executar("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1");
            QCOMPARE(conferir("meses depois"), naJanela);
        }
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(LerJanelaTotais().fim, InicioDoMes(hoje).addMonths(3));
        QCOMPARE(LerJanelaTotais().inicio, InicioDoMes(hoje).addMonths(-10));
        QVERIFY(conferir("janela movida") > 0);
        QCOMPARE(VerificarTotais(), 0);
    }

    // Another workstation folding: the fold skips at once, the deltas wait, the sums hold.
    void dobraOcupada()
    {
        TestDatabase db;
        lancar(300);
        QVERIFY(PreencherTotais());
        lancar(50);
        {
            TransacaoDireta outra(DM->ConSequencia, 0);
            outra.Executar("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1");
            QElapsedTimer t;
            t.start();
            QCOMPARE(DobrarTotais(), ResultadoDobra::Ocupada);
            QVERIFY(t.elapsed() < 2000);
            QCOMPARE(VerificarTotais(), -1);
            QCOMPARE(deltas(), 50);
            QVERIFY(conferir("ocupada") > 0);
        }
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(deltas(), 0);
    }

    // A saldo row altered or lost by hand is found and mended; then nothing is left to mend.
    void verificarRepara()
    {
        TestDatabase db;
        QCOMPARE(VerificarTotais(), -1); // not filled
        lancar(600);
        QVERIFY(PreencherTotais());
        QCOMPARE(VerificarTotais(), 0);
        const QString umaLinha = QStringLiteral(
            " where rdb$db_key = (select first 1 rdb$db_key from TOTAIS_SALDO where ATE = ? "
            "and LINHAS > 0 order by CODIGO desc)");
        ExecutarSql(DM->Con, "update TOTAIS_SALDO set VALOR = VALOR + 10" + umaLinha,
                    {InicioDoMes(hoje).addMonths(-3)});
        ExecutarSql(DM->Con, "delete from TOTAIS_SALDO" + umaLinha,
                    {InicioDoMes(hoje).addMonths(-12)});
        ExecutarSql(DM->Con, "update TOTAIS_SALDO set LINHAS = LINHAS + 1, FINO = FINO - 0.001" +
                                 umaLinha,
                    {InicioDoMes(hoje).addMonths(1)});
        QCOMPARE(VerificarTotais(), 3);
        QCOMPARE(VerificarTotais(), 0);
        QVERIFY(conferir("reparados") > 0);
    }

    // Totals kept by the trigger of month-long stretches: the upgrade makes the declared
    // trigger and fills them again, once.
    void atualizacaoRenovaGatilhoAntigo()
    {
        TestDatabase db;
        lancar(400);
        QVERIFY(PreencherTotais());
        QString fonte = ValorSql(DM->Con, "select rdb$trigger_source from rdb$triggers where "
                                          "rdb$trigger_name = 'CONTA_TOTAIS_AIUD0'")
                            .toString();
        const QString declarada = fonte;
        fonte.replace(QRegularExpression(
                          QStringLiteral("DATEADD\\(DAY, .*? - EXTRACT\\(DAY FROM (OLD|NEW)\\.DATA\\), ")),
                      QStringLiteral("DATEADD(DAY, 1 - EXTRACT(DAY FROM \\1.DATA), "));
        QVERIFY(fonte != declarada);
        ExecutarSql(DM->Con, "CREATE OR ALTER TRIGGER CONTA_TOTAIS_AIUD0 FOR CONTA ACTIVE AFTER "
                             "INSERT OR UPDATE OR DELETE POSITION 0\n" + fonte);
        lancar(300);
        QVERIFY(ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA where extract(day from MES) "
                                  "<> 1")
                    .toInt() == 0);
        QCOMPARE(AtualizarBanco(), QStringList());
        QCOMPARE(ValorSql(DM->Con, "select rdb$trigger_source from rdb$triggers where "
                                   "rdb$trigger_name = 'CONTA_TOTAIS_AIUD0'")
                     .toString(),
                 declarada);
        QCOMPARE(deltas(), 0); // filled again
        const int naJanela = conferir("gatilho renovado");
        QVERIFY(naJanela > 0);
        lancar(300);
        QCOMPARE(conferir("gatilho renovado, deltas"), naJanela);
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(conferir("gatilho renovado, dobrados"), naJanela);
        QCOMPARE(VerificarTotais(), 0);
        lancar(20);
        QCOMPARE(AtualizarBanco(), QStringList());
        QVERIFY(deltas() > 0); // not filled again
    }

    // An existing database: the upgrade makes the tables and trigger, fills them, and the
    // check finds nothing; a row altered by hand is mended by the program's switch.
    void atualizacaoPreencheESwitchRepara()
    {
        TestDatabase db;
        // The program's switch reads the real clock: the test's follows it.
        env.clock = QDateTime::currentDateTime();
        lancar(400);
        for (const char *sql : {"DROP TRIGGER CONTA_TOTAIS_AIUD0", "DROP TABLE TOTAIS_SALDO",
                                "DROP TABLE TOTAIS_DELTA", "DROP TABLE TOTAIS_CONTROLE"})
            ExecutarSql(DM->Con, sql);
        QList<int> passos;
        QCOMPARE(AtualizarBanco([&passos](int feitos, int) { passos << feitos; }), QStringList());
        QVERIFY(passos.size() > 10);
        QVERIFY(LerJanelaTotais().valida());
        QVERIFY(conferir("atualizado") > 0);
        QCOMPARE(VerificarTotais(), 0);
        QCOMPARE(AtualizarBanco(), QStringList()); // filled once
        lancar(50);
        QVERIFY(deltas() > 0);

        // Inside the window and not its last month start, which a new month would copy.
        ExecutarSql(DM->Con, "update TOTAIS_SALDO set BRUTO = BRUTO + 1 where rdb$db_key = "
                             "(select first 1 rdb$db_key from TOTAIS_SALDO where LINHAS > 0 "
                             "and ATE = ?)",
                    {LerJanelaTotais().inicio.addMonths(3)});
        const DatabaseLocation local = DM->location();
        DM->Desconectar();
        QProcess p;
        p.start(QStringLiteral(VELTRANOSIS_BINARY), {QStringLiteral("-VERIFICARTOTAIS"), db.path()});
        QVERIFY(p.waitForFinished(120000));
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(saida + p.readAllStandardError()));
        QVERIFY2(saida.contains(QStringLiteral("Totais verificados: 1 linha(s) corrigida(s).")),
                 qPrintable(saida));
        DM->Conectar(local);
        QCOMPARE(deltas(), 0); // folded first
        QCOMPARE(VerificarTotais(), 0);
        QVERIFY(conferir("reparado pela linha de comando") > 0);
    }
};

QTEST_GUILESS_MAIN(TestUtotaislancamentos)
#include "tst_utotaislancamentos.moc"
