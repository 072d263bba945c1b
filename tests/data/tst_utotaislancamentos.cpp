#include "data/leituradireta.h"
#include "data/transacaodireta.h"
#include "data/uatualizabanco.h"
#include "data/udm.h"
#include "data/usomalancamentos.h"
#include "data/utotaislancamentos.h"
#include "platform/sql/firebirddriver.h"
#include "postings/ufrentecaixaregras.h"
#include "statements/uestatisticaregras.h"
#include "statements/uextratoregras.h"
#include "statements/uresumoconsulta.h"
#include "support/plan.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSemaphore>
#include <QtTest>
#include <map>
#include <algorithm>
#include <atomic>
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
    // The spellings of one code that the database's collation takes for one (case, accents,
    // blanks at the end), which the ledger mixes in; each sum answers one group for them.
    inline static const QStringList Grafias{QStringLiteral("JOSÉ"), QStringLiteral("jose"),
                                            QStringLiteral("José"), QStringLiteral("JOSE"),
                                            QString(""), QStringLiteral("     "),
                                            QStringLiteral("100"), QStringLiteral("100 ")};
    // A code of the ledger as the collation groups it: for the letters of Grafias, without
    // case, accents or blanks at the end.
    static QString classe(const QString &codigo)
    {
        QString c = codigo.normalized(QString::NormalizationForm_D);
        c.removeIf([](QChar ch) { return ch.category() == QChar::Mark_NonSpacing; });
        c = c.toUpper();
        while (c.endsWith(QLatin1Char(' ')))
            c.chop(1);
        return c;
    }
    static std::map<Chave, Soma> porChave(const QList<GrupoConta> &grupos)
    {
        std::map<Chave, Soma> m;
        for (const auto &g : grupos) {
            Chave k{g.codigo.isNull() ? QStringLiteral("<null>") : classe(g.codigo),
                    g.tipo1.isNull() ? QStringLiteral("<null>") : g.tipo1,
                    g.tipo2.isNull() ? QStringLiteral("<null>") : g.tipo2, g.marca};
            // A code's spellings split into two groups: told apart, so that it shows.
            while (m.count(k))
                std::get<0>(k) += QStringLiteral("<repetido>");
            m[k] = arredondada(g.valor, g.fino, g.bruto, g.linhas);
        }
        return m;
    }
    // Each account's credits and debits as two keys of its code: 'C' (credit value and fine
    // gold, the line count) and 'D' (debit value and fine gold).
    static std::map<Chave, Soma> porChave(const QList<SaldoConta> &saldos)
    {
        std::map<Chave, Soma> m;
        for (const auto &s : saldos) {
            Chave k{s.codigo.isNull() ? QStringLiteral("<null>") : classe(s.codigo),
                    QStringLiteral("C"), QStringLiteral("<null>"), 0};
            while (m.count(k))
                std::get<0>(k) += QStringLiteral("<repetido>");
            m[k] = arredondada(s.creditoValor, s.creditoFino, 0, s.linhas);
            std::get<1>(k) = QStringLiteral("D");
            m[k] = arredondada(s.debitoValor, s.debitoFino, 0, 0);
        }
        return m;
    }
    // The same from the plain groups by code and letter: 'C' and 'c' credit, 'D' and 'd'
    // debit, other letters in the line count alone.
    static std::map<Chave, Soma> saldosDosGrupos(const QList<GrupoConta> &grupos)
    {
        std::map<QString, SaldoConta> contas;
        for (const GrupoConta &g : grupos) {
            SaldoConta &s =
                contas[g.codigo.isNull() ? QStringLiteral("<null>") : classe(g.codigo)];
            s.codigo = g.codigo;
            if (g.tipo1 == QLatin1String("C") || g.tipo1 == QLatin1String("c")) {
                s.creditoValor += g.valor;
                s.creditoFino += g.fino;
            } else if (g.tipo1 == QLatin1String("D") || g.tipo1 == QLatin1String("d")) {
                s.debitoValor += g.valor;
                s.debitoFino += g.fino;
            }
            s.linhas += g.linhas;
        }
        QList<SaldoConta> l;
        for (const auto &[codigo, s] : contas)
            l << s;
        return porChave(l);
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
    // From `de` to `ate`, both included.
    QDate dataEntre(const QDate &de, const QDate &ate)
    {
        return de.addDays(int(aleatorio.bounded(int(de.daysTo(ate)) + 1)));
    }

    // An account: twelve numbers, one in forty null, one in eight among the Grafias.
    QVariant codigo()
    {
        const int k = int(aleatorio.bounded(40));
        if (k == 0)
            return QVariant(QMetaType(QMetaType::QString));
        if (k <= 5)
            return Grafias.at(int(aleatorio.bounded(int(Grafias.size()))));
        return QString::number(1 + aleatorio.bounded(12));
    }

    // Random postings of two companies; a posting 0 in each; some undated. Dated from three
    // years back to a month ahead, or from `de` to `ate`.
    void lancar(int quantos, const QDate &de = {}, const QDate &ate = {})
    {
        // A fold asked for by an earlier read would take these deltas away under the checks.
        AguardarDobraTotais();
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
                                  : de.isValid()              ? QVariant(dataEntre(de, ate))
                                                              : QVariant(dataAleatoria());
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, FINO, BRUTO, HISTORICO) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'H')",
                        {aleatorio.bounded(5) == 0 ? "2" : "1", id, data, codigo(),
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
        bool saldos = false; // through SaldosPorConta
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
                       hoje.addMonths(3), // past the last stretch start
                       hoje.addYears(-2),
                       hoje.addYears(-5)}; // before the ledger
        for (int i = 0; i < 6; ++i)
            c << hoje.addDays(-int(aleatorio.bounded(3 * 365)));
        return c;
    }

    // Every month of the ledger and the next ones: its first and last day, a day inside it,
    // and the days around a stretch start of it.
    QList<QDate> cortesMensais()
    {
        QList<QDate> c;
        for (QDate mes = InicioDoMes(hoje.addDays(-3 * 365)); mes <= hoje.addMonths(2);
             mes = mes.addMonths(1)) {
            const int dia = DiasDosTrechos[aleatorio.bounded(int(std::size(DiasDosTrechos)))];
            const QDate trecho = QDate(mes.year(), mes.month(), std::min(dia, mes.daysInMonth()));
            c << mes << mes.addMonths(1).addDays(-1) << mes.addDays(int(aleatorio.bounded(28)))
              << trecho.addDays(-1) << trecho.addDays(1);
        }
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
                    // Periods: the sums at both ends, or up to the end alone.
                    livro.inicio = corte.addDays(-DiasPeriodoSomadoPelosTotais);
                    livro.fim = corte;
                    r << Caso{QStringLiteral("livro caixa periodo %1 %2").arg(empresa, d),
                              CondicaoExtrato(livro, Periodo::DoPeriodo)};
                    FiltroExtrato periodo;
                    periodo.codEmpresa = empresa;
                    periodo.tipoConta = QStringLiteral("C");
                    periodo.inicio = corte;
                    periodo.fim = corte.addDays(40);
                    r << Caso{QStringLiteral("extrato todas periodo %1 %2").arg(empresa, d),
                              CondicaoExtrato(periodo, Periodo::DoPeriodo)};
                    periodo.conta = QStringLiteral("7");
                    periodo.inicio = QDate();
                    r << Caso{QStringLiteral("extrato conta ate %1 %2").arg(empresa, d),
                              CondicaoExtrato(periodo, Periodo::DoPeriodo)};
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
            r << Caso{QStringLiteral("saldos clientes lado a lado ") + d,
                      CondicaoSaldosClientes(s), true, PorTipo2::Nao, true};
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
        // A few shapes at cut-offs in every month.
        for (const QDate &corte : cortesMensais()) {
            const QString d = corte.toString(Qt::ISODate);
            FiltroExtrato f;
            f.codEmpresa = QStringLiteral("1");
            f.inicio = corte;
            f.tipoConta = QStringLiteral("C");
            r << Caso{QStringLiteral("mes: extrato todas ") + d, CondicaoExtrato(f, Periodo::Anterior)};
            FiltroCaixa caixa{QStringLiteral("1"), false, {3, 5}};
            r << Caso{QStringLiteral("mes: caixa ouro remessa ") + d, CondicaoCaixaAntes(caixa, corte)};
            FiltroSaldosClientes s;
            s.codEmpresa = QStringLiteral("1");
            s.corte = corte;
            r << Caso{QStringLiteral("mes: saldos clientes ") + d, CondicaoSaldosClientes(s), true,
                      PorTipo2::Nao};
            r << Caso{QStringLiteral("mes: saldos clientes lado a lado ") + d,
                      CondicaoSaldosClientes(s), true, PorTipo2::Nao, true};
        }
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
            if (c.saldos) {
                guardada = porChave(SaldosPorConta(c.condicao, &caminho));
                simples = saldosDosGrupos(SomaLancamentosPorConta(
                    static_cast<const CondicaoSql &>(c.condicao), QString(), PorTipo2::Nao));
            } else if (c.porConta) {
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
            // Once filled, every cut-off reads the totals.
            if (LerJanelaTotais().valida() && caminho != CaminhoSoma::Totais) {
                qWarning("%s, %s: plain path", fase, qPrintable(c.nome));
                return -1;
            }
            totais += caminho == CaminhoSoma::Totais;
        }
        return totais;
    }

    // The previous balance and the period of `f` as a screen reads them beside its rows,
    // against the plain sums of each; empty when they agree, else what differs.
    // `principal`: read beside, and the statements its result ran on the main connection.
    static QString periodoAoLadoDifere(const FiltroExtrato &f, bool pelosTotais,
                                       qint64 *principal = nullptr)
    {
        const CondicaoLancamentos anterior = CondicaoExtrato(f, Periodo::Anterior);
        const CondicaoLancamentos periodo = CondicaoExtrato(f, Periodo::DoPeriodo);
        SomaPeriodoAoLado aoLado(anterior, periodo);
        if (!aoLado.de(anterior, periodo))
            return QStringLiteral("other conditions");
        if (principal && !aoLado.aoLado())
            return QStringLiteral("not beside");
        CaminhoSoma caminho = CaminhoSoma::Simples;
        const qint64 antes = FirebirdDriver::counters(DM->Con).executions;
        const SomaPeriodo s = aoLado.resultado(&caminho);
        if (principal)
            *principal = FirebirdDriver::counters(DM->Con).executions - antes;
        const auto a = porChave(s.anterior);
        const auto p = porChave(s.periodo);
        const auto sa = porChave(SomaLancamentos(static_cast<const CondicaoSql &>(anterior)));
        const auto sp = porChave(SomaLancamentos(static_cast<const CondicaoSql &>(periodo)));
        if (a != sa)
            return QStringLiteral("previous: %1 against %2").arg(descrever(a), descrever(sa));
        if (p != sp)
            return QStringLiteral("period: %1 against %2").arg(descrever(p), descrever(sp));
        if (pelosTotais && caminho != CaminhoSoma::Totais)
            return QStringLiteral("plain path");
        return {};
    }

    int deltas() { return ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt(); }
    int parciais() { return ValorSql(DM->Con, "select count(*) from TOTAIS_PARCIAL").toInt(); }

    // The program's -VERIFICARTOTAIS on the test's database, DM closed meanwhile, run from a
    // program folder of its own (which gets its LogErro.txt).
    struct Execucao {
        int codigo = -1; // -1: not run or crashed
        QString saida, erros;
    };
    static Execucao verificarPeloPrograma(const TestDatabase &db)
    {
        const DatabaseLocation local = DM->location();
        DM->Desconectar();
        Execucao e;
        const QString programa = db.folder().file(QStringLiteral("veltranosis"));
        QProcess p;
        if (QFile::copy(QStringLiteral(VELTRANOSIS_BINARY), programa)) {
            p.start(programa, {QStringLiteral("-VERIFICARTOTAIS"), db.path()});
            if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
                e.codigo = p.exitCode();
            e.saida = QString::fromUtf8(p.readAllStandardOutput());
            e.erros = QString::fromUtf8(p.readAllStandardError());
        }
        DM->Conectar(local);
        return e;
    }

private slots:
    void init()
    {
        env.clock = QDateTime(hoje, QTime(10, 0));
        proximoId = 1;
        LancamentosPorTrecho = 40000;
        LinhasPorPassoDaDobra = 100000;
        SegundosPorPassoDaDobra = 1.0;
        EtapaTotaisParaTestes = {};
        LeituraAoLadoParaTestes = {};
    }

    void plano_data()
    {
        QTest::addColumn<QDate>("antes");
        QTest::addColumn<QDate>("anterior");
        QTest::addColumn<QDate>("seguinte");
        QTest::addColumn<bool>("possivel");
        QTest::addColumn<QDate>("saldo");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<int>("sinal");
        const QDate d9(2026, 3, 9), d13(2026, 3, 13), d17(2026, 3, 17);
        QTest::newRow("a stretch start")
            << d9 << d9 << d13 << true << d9 << d9 << d9 << 1;
        QTest::newRow("early in a stretch")
            << QDate(2026, 3, 10) << d9 << d13 << true << d9 << d9 << QDate(2026, 3, 10) << 1;
        QTest::newRow("late in a stretch: the next start less")
            << QDate(2026, 3, 16) << d13 << d17 << true << d17 << QDate(2026, 3, 16) << d17 << -1;
        QTest::newRow("as far from both: the earlier")
            << QDate(2026, 3, 15) << d13 << d17 << true << d13 << d13 << QDate(2026, 3, 15) << 1;
        QTest::newRow("an old month of one stretch: the next month less")
            << QDate(2024, 5, 20) << QDate(2024, 5, 1) << QDate(2024, 6, 1) << true
            << QDate(2024, 6, 1) << QDate(2024, 5, 20) << QDate(2024, 6, 1) << -1;
        QTest::newRow("an old month of one stretch: its start")
            << QDate(2024, 5, 14) << QDate(2024, 5, 1) << QDate(2024, 6, 1) << true
            << QDate(2024, 5, 1) << QDate(2024, 5, 1) << QDate(2024, 5, 14) << 1;
        QTest::newRow("past the last stretch start")
            << QDate(2026, 9, 10) << QDate(2026, 7, 1) << QDate() << true << QDate(2026, 7, 1)
            << QDate(2026, 7, 1) << QDate(2026, 9, 10) << 1;
        QTest::newRow("before the first one")
            << QDate(2020, 1, 10) << QDate() << QDate(2022, 1, 1) << true << QDate(2022, 1, 1)
            << QDate(2020, 1, 10) << QDate(2022, 1, 1) << -1;
        QTest::newRow("no totals") << QDate(2026, 3, 10) << QDate() << QDate() << false << QDate()
                                   << QDate() << QDate() << 1;
    }
    void plano()
    {
        QFETCH(QDate, antes);
        QFETCH(QDate, anterior);
        QFETCH(QDate, seguinte);
        QFETCH(bool, possivel);
        const PlanoTotais p = PlanejarTotais(TrechosTotais{anterior, seguinte}, antes);
        QCOMPARE(p.possivel, possivel);
        if (!possivel)
            return;
        QTEST(p.saldo, "saldo");
        QTEST(p.de, "de");
        QTEST(p.ate, "ate");
        QTEST(p.sinal, "sinal");
        QVERIFY(!p.semData);
        // Every date: the last stretch start and the undated postings.
        const PlanoTotais tudo = PlanejarTotais(TrechosTotais{QDate(2026, 7, 1), QDate()}, QDate());
        QVERIFY(tudo.possivel && tudo.semData);
        QCOMPARE(tudo.saldo, QDate(2026, 7, 1));
        QCOMPARE(tudo.de, QDate(2026, 7, 1));
        QVERIFY(!tudo.ate.isValid());
    }

    // How many stretch starts an older month keeps, by its postings.
    void diasDoMes_data()
    {
        QTest::addColumn<qint64>("lancamentos");
        QTest::addColumn<QList<int>>("dias");
        const qint64 n = 40000;
        QTest::newRow("none") << qint64(0) << QList<int>{1};
        QTest::newRow("one stretch's worth") << n << QList<int>{1};
        QTest::newRow("more") << n + 1 << QList<int>{1, 17};
        QTest::newRow("two stretches' worth") << 2 * n << QList<int>{1, 17};
        QTest::newRow("four") << 2 * n + 1 << QList<int>{1, 9, 17, 25};
        QTest::newRow("all eight") << 4 * n + 1 << QList<int>{1, 5, 9, 13, 17, 21, 25, 29};
    }
    void diasDoMes()
    {
        QFETCH(qint64, lancamentos);
        QCOMPARE(LancamentosPorTrecho, qint64(40000));
        QTEST(DiasDoMes(lancamentos), "dias");
    }

    // The stretch starts a filled ledger keeps: every day of DiasDosTrechos in the months kept
    // whole, as many as their postings need in older ones, from the first posting's month;
    // and the ones around a cut-off as the database answers them.
    void trechosMantidos()
    {
        TestDatabase db;
        LancamentosPorTrecho = 10;
        {
            SaveTransaction save;
            int id = 0;
            // Older months of 0 (2024-03), 5, 15, 30 and 50 postings.
            const QList<std::pair<QDate, int>> meses = {{QDate(2024, 2, 1), 5},
                                                        {QDate(2024, 4, 1), 15},
                                                        {QDate(2024, 5, 1), 30},
                                                        {QDate(2024, 6, 1), 50}};
            for (const auto &[mes, n] : meses)
                for (int i = 0; i < n; ++i)
                    ExecutarSql(DM->Con,
                                "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, "
                                "VALOR) values ('1', ?, ?, '1', 'C', 1)",
                                {QString::number(++id), mes.addDays(i % 28)});
            save.commit();
        }
        QVERIFY(PreencherTotais());
        LancamentosPorTrecho = 40000;
        QList<QDate> trechos;
        QSqlQuery q = ExecutarSql(DM->Con, "select ATE from TOTAIS_TRECHO order by ATE");
        while (q.next())
            trechos << q.value(0).toDate();
        const auto doMes = [&](int ano, int mes) {
            QList<int> dias;
            for (const QDate &t : trechos)
                if (t.year() == ano && t.month() == mes)
                    dias << t.day();
            return dias;
        };
        QCOMPARE(trechos.first(), QDate(2024, 2, 1));
        QCOMPARE(doMes(2024, 2), QList<int>{1});
        QCOMPARE(doMes(2024, 3), QList<int>{1});
        QCOMPARE(doMes(2024, 4), (QList<int>{1, 17}));
        QCOMPARE(doMes(2024, 5), (QList<int>{1, 9, 17, 25}));
        QCOMPARE(doMes(2024, 6), (QList<int>{1, 5, 9, 13, 17, 21, 25, 29}));
        QCOMPARE(doMes(2025, 5), QList<int>{1});
        // The months kept whole: a year back to next month's first day.
        QCOMPARE(doMes(2025, 6), (QList<int>{1, 5, 9, 13, 17, 21, 25, 29}));
        QCOMPARE(doMes(2026, 2), (QList<int>{1, 5, 9, 13, 17, 21, 25}));
        QCOMPARE(doMes(2026, 7), QList<int>{1});
        QCOMPARE(trechos.last(), QDate(2026, 7, 1));
        QCOMPARE(LerJanelaTotais().inicio, QDate(2025, 6, 1));
        QCOMPARE(LerJanelaTotais().fim, QDate(2026, 7, 1));

        const auto ler = [](const QDate &antes) {
            const TrechosTotais t = LerTrechosTotais(antes);
            return std::pair{t.anterior, t.seguinte};
        };
        QCOMPARE(ler(QDate(2024, 4, 20)), std::pair(QDate(2024, 4, 17), QDate(2024, 5, 1)));
        QCOMPARE(ler(QDate(2024, 5, 1)), std::pair(QDate(2024, 5, 1), QDate(2024, 5, 9)));
        QCOMPARE(ler(QDate(2023, 1, 1)), std::pair(QDate(), QDate(2024, 2, 1)));
        QCOMPARE(ler(QDate(2027, 1, 1)), std::pair(QDate(2026, 7, 1), QDate()));
        QCOMPARE(ler(QDate()), std::pair(QDate(2026, 7, 1), QDate()));
        ExecutarSql(DM->Con, "delete from TOTAIS_CONTROLE");
        QCOMPARE(ler(QDate(2024, 4, 20)), std::pair(QDate(), QDate()));
    }

    // The key the sums by account group the codes by is the database's comparison: for
    // every character of the column's character set against its neighbours, and for texts
    // mixing letters, accents, case and blanks.
    void chaveDaColacaoComoOBanco()
    {
        TestDatabase db;
        QString todos;
        // WIN1252: Latin-1 but for its 0x80-0x9F.
        for (int i = 1; i < 256; ++i)
            if (i < 0x80 || i >= 0xA0)
                todos += QChar(i);
        todos += QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
        QList<std::pair<QString, QString>> pares;
        for (const QChar a : std::as_const(todos))
            for (const QChar b : std::as_const(todos))
                pares.append({QString(a), QString(b)});
        const QString mistura = QStringLiteral("aAáÁàãÃçÇeÉéêoOóÕöuÜ ßsS1¹½²0º°ÿYýÆ");
        for (int i = 0; i < 3000; ++i) {
            QString a = QStringLiteral(""), b = QStringLiteral("");
            for (int n = int(aleatorio.bounded(6)); n > 0; --n) {
                a += mistura.at(int(aleatorio.bounded(int(mistura.size()))));
                b += mistura.at(int(aleatorio.bounded(int(mistura.size()))));
            }
            pares.append({a, b});
            pares.append({a, a.toUpper() + QString(int(aleatorio.bounded(3)), QLatin1Char(' '))});
        }
        QSqlQuery q(DM->Con);
        QVERIFY(q.prepare("select iif(cast(? as type of column CONTA.CODIGO) = "
                          "cast(? as type of column CONTA.CODIGO), 1, 0) from rdb$database"));
        int iguais = 0;
        for (const auto &[a, b] : pares) {
            q.bindValue(0, a);
            q.bindValue(1, b);
            QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
            const bool banco = q.value(0).toInt() == 1;
            iguais += banco;
            QVERIFY2((ChaveDaColacao(a) == ChaveDaColacao(b)) == banco,
                     qPrintable(QStringLiteral("\"%1\" and \"%2\" (%4 and %5): the database says %3")
                                    .arg(a, b, banco ? "equal" : "different",
                                         QString::fromLatin1(a.toUtf8().toHex(' ')),
                                         QString::fromLatin1(b.toUtf8().toHex(' ')))));
        }
        QVERIFY(iguais > 1000);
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
        // About 40 postings a month: older months keep four or eight stretch starts.
        LancamentosPorTrecho = 11;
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
            // Across years, both ways, and to no date.
            ExecutarSql(DM->Con, "update CONTA set DATA = dateadd(year, -2, DATA) where "
                                 "mod(cast(IDCONTA as integer), 19) = 0");
            ExecutarSql(DM->Con, "update CONTA set DATA = dateadd(month, 14, DATA) where "
                                 "mod(cast(IDCONTA as integer), 23) = 0");
            ExecutarSql(DM->Con, "update CONTA set DATA = null where "
                                 "mod(cast(IDCONTA as integer), 29) = 0");
            ExecutarSql(DM->Con, "update CONTA set TIPO1 = iif(TIPO1 = 'C', 'D', 'C'), "
                                 "TIPO4 = 'c' where mod(cast(IDCONTA as integer), 11) = 0");
            // An amount changed while its deltas wait, in codes of several spellings.
            ExecutarSql(DM->Con, "update CONTA set VALOR = coalesce(VALOR, 0) + 1 where "
                                 "CODIGO in ('jose', '100', '')");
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
        // A key whose postings all went away keeps no rows.
        ExecutarSql(DM->Con, "delete from CONTA where CODIGO = '3'");
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(ValorSql(DM->Con, "select count(*) from TOTAIS_SALDO where CODIGO = '3'").toInt(), 0);
        QCOMPARE(ValorSql(DM->Con, "select count(*) from TOTAIS_SALDO where LINHAS = 0").toInt(), 0);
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
        // The two months that left the months kept whole keep what their postings need.
        for (const QDate &mes : {InicioDoMes(hoje).addMonths(-12), InicioDoMes(hoje).addMonths(-11)}) {
            const int n = ValorSql(DM->Con, "select count(*) from CONTA where DATA >= ? and "
                                            "DATA < ? and IDCONTA <> '0'",
                                   {mes, mes.addMonths(1)})
                              .toInt();
            QCOMPARE(ValorSql(DM->Con, "select count(*) from TOTAIS_TRECHO where ATE >= ? and "
                                       "ATE < ?",
                              {mes, mes.addMonths(1)})
                         .toInt(),
                     int(DiasDoMes(n).size()));
        }
        QCOMPARE(conferir("janela movida"), naJanela);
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

    // Saldo rows altered or lost by hand, recent and old, are found, listed and mended; then
    // nothing is left to mend.
    void verificarRepara()
    {
        TestDatabase db;
        QCOMPARE(VerificarTotais(), -1); // not filled
        lancar(600);
        QVERIFY(PreencherTotais());
        QCOMPARE(VerificarTotais(), 0);
        const QString ordem = QStringLiteral(
            " order by CODIGO desc, CODEMPRESA, TIPO1, TIPO2, TIPO3, TIPO4");
        const QString umaLinha = QStringLiteral(
            " where rdb$db_key = (select first 1 rdb$db_key from TOTAIS_SALDO where ATE = ? "
            "and LINHAS > 0") + ordem + QLatin1Char(')');
        const QDate recente = InicioDoMes(hoje).addMonths(-3), antigo = InicioDoMes(hoje).addYears(-2);
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select first 1 CODEMPRESA, CODIGO, TIPO1, TIPO2, TIPO3, TIPO4, "
                                  "VALOR, FINO, BRUTO, LINHAS from TOTAIS_SALDO where ATE = ? and "
                                  "LINHAS > 0" + ordem,
                                  {recente});
        QVERIFY(q.next());
        const QString empresa = q.value(0).toString(), conta = q.value(1).toString();
        const double valor = q.value(6).toDouble();
        const qint64 linhas = q.value(9).toLongLong();
        ExecutarSql(DM->Con, "update TOTAIS_SALDO set VALOR = VALOR + 10" + umaLinha, {recente});
        ExecutarSql(DM->Con, "delete from TOTAIS_SALDO" + umaLinha, {InicioDoMes(hoje).addMonths(-12)});
        ExecutarSql(DM->Con, "update TOTAIS_SALDO set LINHAS = LINHAS + 1, FINO = FINO - 0.001" +
                                 umaLinha,
                    {InicioDoMes(hoje).addMonths(1)});
        ExecutarSql(DM->Con, "update TOTAIS_SALDO set BRUTO = BRUTO * 2 + 1" + umaLinha, {antigo});
        // A row of no postings, as an older fold left them.
        ExecutarSql(DM->Con, "insert into TOTAIS_SALDO (CODEMPRESA, CODIGO, TIPO1, ATE, VALOR, "
                             "FINO, BRUTO, LINHAS) values ('1', '99', 'C', ?, 0, 0, 0, 0)",
                    {antigo});
        VerificacaoTotais v;
        QCOMPARE(VerificarTotais(v), 4);
        QCOMPARE(v.zeradas, 1);
        QCOMPARE(v.corrigidas.size(), 4);
        QList<QDate> trechos;
        for (const LinhaCorrigida &l : v.corrigidas)
            trechos << l.trecho;
        QCOMPARE(trechos, (QList<QDate>{antigo, InicioDoMes(hoje).addMonths(-12), recente,
                                        InicioDoMes(hoje).addMonths(1)}));
        const LinhaCorrigida &l = v.corrigidas.at(2);
        QCOMPARE(l.empresa, empresa);
        QCOMPARE(l.conta, conta);
        QVERIFY(qAbs(l.guardadoValor - (valor + 10)) < 0.005);
        QVERIFY(qAbs(l.lancamentosValor - valor) < 0.005);
        QCOMPARE(l.guardadoLinhas, linhas);
        QCOMPARE(l.lancamentosLinhas, linhas);
        const LinhaCorrigida &perdida = v.corrigidas.at(1);
        QCOMPARE(perdida.guardadoLinhas, qint64(0));
        QVERIFY(perdida.lancamentosLinhas > 0);
        QVERIFY2(DescreverLinhaCorrigida(l).contains(
                     QStringLiteral("conta \"%1\"").arg(conta)) &&
                     DescreverLinhaCorrigida(l).contains(recente.toString("dd/MM/yyyy")),
                 qPrintable(DescreverLinhaCorrigida(l)));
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

    // The start's test of filled totals reads the stretch starts too: the first sum after
    // it plans without a statement. A check pending or no stretch start: not filled.
    void inicioGuardaOsTrechos()
    {
        TestDatabase db;
        lancar(200);
        QVERIFY(PreencherTotais());
        QCOMPARE(AtualizarBanco(), QStringList()); // checks the fill
        // The next start, in a program with no copy yet.
        TrechosMudaram();
        QCOMPARE(AtualizarBanco(), QStringList());
        const QDate corte = hoje.addMonths(-2).addDays(3);
        const int antes = FirebirdDriver::counters(DM->Con).executions;
        const PlanoTotais plano = PlanejarTotais(corte);
        QCOMPARE(FirebirdDriver::counters(DM->Con).executions, antes);
        QVERIFY(plano.possivel);
        const PlanoTotais lido = PlanejarTotais(LerTrechosTotais(corte), corte);
        QCOMPARE(plano.saldo, lido.saldo);
        QCOMPARE(plano.de, lido.de);
        QCOMPARE(plano.ate, lido.ate);
        QCOMPARE(plano.sinal, lido.sinal);

        QVERIFY(TotaisPreenchidosComTrechos(DM->Con));
        ExecutarSql(DM->Con, "insert into TOTAIS_CONTROLE (ID) values (3)");
        QVERIFY(!TotaisPreenchidosComTrechos(DM->Con));
        ExecutarSql(DM->Con, "delete from TOTAIS_CONTROLE where ID = 3");
        ExecutarSql(DM->Con, "delete from TOTAIS_TRECHO");
        QVERIFY(!TotaisPreenchidosComTrechos(DM->Con));
        TrechosMudaram();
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
        QCOMPARE(AtualizarBanco([&passos](const AndamentoTotais &a) {
                     passos << a.feitos;
                     return true;
                 }),
                 QStringList());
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
        const QDate trecho = LerJanelaTotais().inicio.addMonths(3);
        const Execucao programa = verificarPeloPrograma(db);
        const QString &saida = programa.saida;
        QVERIFY2(programa.codigo == 0, qPrintable(saida + programa.erros));
        QVERIFY2(saida.contains(QStringLiteral("Totais verificados: 1 linha(s) corrigida(s).")),
                 qPrintable(saida));
        // The row it mended, said on its output and in the error log.
        const QRegularExpression linha(
            QStringLiteral("Corrigida: Empresa \"[12]\", conta (\"\\d+\"|nulo), TIPO1 .*, trecho de %1: "
                           "guardado valor .*, bruto .*; nos lançamentos valor .*\\.")
                .arg(QRegularExpression::escape(trecho.toString(QStringLiteral("dd/MM/yyyy")))));
        QVERIFY2(linha.match(saida).hasMatch(), qPrintable(saida));
        const QString log = QString::fromUtf8(db.folder().read(QStringLiteral("LogErro.txt")));
        QVERIFY2(log.contains(QStringLiteral("1 linha(s) corrigida(s)")) &&
                     log.contains(linha.match(saida).captured(0).mid(11)),
                 qPrintable(log));
        QCOMPARE(deltas(), 0); // folded first
        QCOMPARE(VerificarTotais(), 0);
        QVERIFY(conferir("reparado pela linha de comando") > 0);
    }

    // A control row left without its stretch starts (a fill cut short): the switch fills the
    // totals again rather than check none and say it mended nothing.
    void switchPreencheSemTrechos()
    {
        TestDatabase db;
        env.clock = QDateTime::currentDateTime();
        lancar(300);
        QVERIFY(PreencherTotais());
        ExecutarSql(DM->Con, "delete from TOTAIS_SALDO");
        ExecutarSql(DM->Con, "delete from TOTAIS_TRECHO");
        const Execucao programa = verificarPeloPrograma(db);
        QVERIFY2(programa.codigo == 0, qPrintable(programa.saida + programa.erros));
        QVERIFY2(programa.saida.contains(QStringLiteral("Preenchendo os totais dos lançamentos...")),
                 qPrintable(programa.saida));
        QVERIFY(ValorSql(DM->Con, "select count(*) from TOTAIS_TRECHO").toInt() > 0);
        QVERIFY(conferir("preenchidos pela linha de comando") > 0);
        QCOMPARE(VerificarTotais(), 0);
    }

    // A database the upgrade has not reached (no totals at all, the totals of the last year
    // without their stretch starts, a trigger of month-long stretches): the switch says the
    // program must open it first, ends with 1 and changes nothing.
    void switchRecusaLeiauteAntigo_data()
    {
        QTest::addColumn<QStringList>("comandos");
        QTest::newRow("sem totais") << QStringList{
            "DROP TRIGGER CONTA_TOTAIS_AIUD0", "DROP TABLE TOTAIS_SALDO", "DROP TABLE TOTAIS_DELTA",
            "DROP TABLE TOTAIS_TRECHO", "DROP TABLE TOTAIS_CONTROLE"};
        QTest::newRow("sem trechos") << QStringList{"DROP TABLE TOTAIS_TRECHO"};
        QTest::newRow("gatilho antigo") << QStringList{
            "CREATE OR ALTER TRIGGER CONTA_TOTAIS_AIUD0 FOR CONTA ACTIVE AFTER INSERT OR UPDATE "
            "OR DELETE POSITION 0\nAS\nBEGIN\n  IF (NEW.IDCONTA <> '0') THEN\n    INSERT INTO "
            "TOTAIS_DELTA (CODEMPRESA, CODIGO, MES, VALOR, LINHAS) VALUES (NEW.CODEMPRESA, "
            "NEW.CODIGO, DATEADD(DAY, 1 - EXTRACT(DAY FROM NEW.DATA), NEW.DATA), NEW.VALOR, 1);"
            "\nEND"};
    }
    void switchRecusaLeiauteAntigo()
    {
        QFETCH(QStringList, comandos);
        TestDatabase db;
        lancar(100);
        if (comandos.size() < 5)
            QVERIFY(PreencherTotais());
        for (const QString &sql : comandos)
            ExecutarSql(DM->Con, sql);
        const auto catalogo = [] {
            return ValorSql(DM->Con, "select list(trim(rdb$relation_name), ',') from "
                                     "rdb$relations where rdb$relation_name starting 'TOTAIS_'")
                       .toString() +
                   QLatin1Char('|') +
                   ValorSql(DM->Con, "select rdb$trigger_source from rdb$triggers where "
                                     "rdb$trigger_name = 'CONTA_TOTAIS_AIUD0'")
                       .toString();
        };
        const QString antes = catalogo();
        const QString linhas = "select count(*) || '/' || coalesce(sum(VALOR), 0) from CONTA";
        const QString lancamentos = ValorSql(DM->Con, linhas).toString();
        QVERIFY(!TotaisNoLeiauteAtual());
        const Execucao programa = verificarPeloPrograma(db);
        const QString &erro = programa.erros;
        QVERIFY2(programa.codigo == 1, qPrintable(erro + programa.saida));
        QVERIFY2(erro.contains(QStringLiteral("ainda não foi atualizado para esta versão do "
                                              "programa: nada foi alterado.")) &&
                     erro.contains(QStringLiteral("Abra o programa nesse banco uma vez")),
                 qPrintable(erro));
        QCOMPARE(catalogo(), antes);
        QCOMPARE(ValorSql(DM->Con, linhas).toString(), lancamentos);
        // The start's upgrade brings it up; the switch then runs.
        QCOMPARE(AtualizarBanco(), QStringList());
        QVERIFY(TotaisNoLeiauteAtual());
    }

    // Totals of the last year only, as kept before the stretch starts of the whole ledger
    // were listed: the upgrade fills them again over the whole ledger, once, and the check
    // mends nothing.
    void atualizacaoPreencheMesesAntigos()
    {
        TestDatabase db;
        lancar(800);
        QVERIFY(PreencherTotais());
        const JanelaTotais janela = LerJanelaTotais();
        ExecutarSql(DM->Con, "DROP TABLE TOTAIS_TRECHO");
        ExecutarSql(DM->Con, "delete from TOTAIS_SALDO where ATE < ?", {janela.inicio});
        lancar(100); // deltas waiting
        QCOMPARE(AtualizarBanco(), QStringList());
        const QDate primeiro = InicioDoMes(
            ValorSql(DM->Con, "select min(DATA) from CONTA where IDCONTA <> '0'").toDate());
        QCOMPARE(ValorSql(DM->Con, "select min(ATE) from TOTAIS_TRECHO").toDate(), primeiro);
        QVERIFY(ValorSql(DM->Con, "select count(*) from TOTAIS_SALDO where ATE < ?", {janela.inicio})
                    .toInt() > 0);
        QCOMPARE(deltas(), 0);
        QVERIFY(conferir("meses antigos preenchidos") > 0);
        VerificacaoTotais v;
        QCOMPARE(VerificarTotais(v), 0);
        QVERIFY(v.corrigidas.isEmpty());
        QCOMPARE(v.zeradas, 0);
        lancar(20);
        QCOMPARE(AtualizarBanco(), QStringList());
        QVERIFY(deltas() > 0); // not filled again
    }

    // A fold of deltas dated all through the ledger, in many small steps: at each step the
    // sums read beside it equal the plain ones; its first pass takes the deltas away (what they
    // owe the stretch starts before this month waits as partial rows, which the sums of these
    // days do not read), its second the partial rows; in the end none waits and the check
    // mends nothing.
    void dobraEmPassos()
    {
        TestDatabase db;
        lancar(800);
        QVERIFY(PreencherTotais());
        lancar(400);
        LinhasPorPassoDaDobra = 2000;
        SegundosPorPassoDaDobra = 0;
        QSemaphore dentro, continuar;
        std::atomic<bool> livre{false};
        EtapaTotaisParaTestes = [&](const char *etapa) {
            if (QByteArray(etapa) != "dobra" || livre)
                return;
            dentro.release();
            continuar.acquire();
        };
        DobrarTotaisEmSegundoPlano();
        QList<std::pair<int, int>> restantes; // deltas, partial rows
        // What today's balances of every client read of them.
        const QDate hojeSaldo = PlanejarTotais(hoje.addDays(1)).saldo;
        const auto lidosHoje = [&] {
            return deltas() + ValorSql(DM->Con, "select count(*) from TOTAIS_PARCIAL where MES < ? "
                                                "and ATE > ?",
                                       {hojeSaldo, hojeSaldo})
                                  .toInt();
        };
        // The step holds: what the last commits left; the step's own merge is not seen.
        while (dentro.tryAcquire(1, 10000)) {
            restantes << std::pair{deltas(), parciais()};
            const int n = conferir("entre os passos");
            if (restantes.last().first == 0)
                QCOMPARE(lidosHoje(), 0);
            continuar.release();
            QVERIFY(n > 0);
        }
        livre = true;
        continuar.release(100);
        AguardarDobraTotais();
        EtapaTotaisParaTestes = {};
        QVERIFY2(restantes.size() >= 3, qPrintable(QString::number(restantes.size())));
        QCOMPARE(restantes.first().first, 400);
        QVERIFY(std::any_of(restantes.cbegin(), restantes.cend(),
                            [](const auto &r) { return r.first == 0 && r.second > 0; }));
        for (int i = 1; i < restantes.size(); ++i) {
            const auto [d0, p0] = restantes.at(i - 1);
            const auto [d1, p1] = restantes.at(i);
            QVERIFY2(d1 < d0 || (d0 == 0 && d1 == 0 && p1 < p0),
                     qPrintable(QStringLiteral("%1/%2 then %3/%4").arg(d0).arg(p0).arg(d1).arg(p1)));
        }
        QCOMPARE(deltas(), 0);
        QCOMPARE(parciais(), 0);
        QVERIFY(conferir("depois dos passos") > 0);
        QCOMPARE(VerificarTotais(), 0);
    }

    // Steps of one account each, the empty code and the null one among them: every delta
    // goes, the sums hold.
    void dobraContasDeUmEmUm()
    {
        TestDatabase db;
        lancar(300);
        QVERIFY(PreencherTotais());
        lancar(100);
        for (const QDate &data : {hoje.addMonths(-14), hoje.addDays(-3)}) {
            SaveTransaction save;
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, FINO, BRUTO) values ('1', ?, ?, '', 'C', 'R', "
                        "'C', 'C', 10, 1, 1)",
                        {QString::number(proximoId++), data});
            save.commit();
        }
        LinhasPorPassoDaDobra = 1;
        SegundosPorPassoDaDobra = 0;
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(deltas(), 0);
        QVERIFY(conferir("de conta em conta") > 0);
        QCOMPARE(VerificarTotais(), 0);
    }

    // A sum of one account reads that account's waiting deltas along their index, not every
    // workstation's, whatever the statistics; the upgrade makes the deltas' index on a
    // database that lacks it and drops the one the fold no longer reads.
    void deltasPorIndice()
    {
        TestDatabase db;
        lancar(300);
        QVERIFY(PreencherTotais());
        lancar(50);
        ExecutarSql(DM->Con, "drop index IDX_TOTAIS_DELTA_CODIGO");
        ExecutarSql(DM->Con, "create index IDX_TOTAIS_DELTA_DOBRA on TOTAIS_DELTA "
                             "computed by (MES + 0)");
        QCOMPARE(AtualizarBanco(), QStringList());
        QCOMPARE(ValorSql(DM->Con, "select list(trim(RDB$INDEX_NAME)) from RDB$INDICES where "
                                   "RDB$RELATION_NAME = 'TOTAIS_DELTA'")
                     .toString(),
                 QStringLiteral("IDX_TOTAIS_DELTA_CODIGO"));
        DM->AtualizarEstatisticasIndices();
        FiltroExtrato f;
        f.codEmpresa = QStringLiteral("1");
        f.inicio = hoje;
        f.tipoConta = QStringLiteral("C");
        f.conta = QStringLiteral("7");
        const CondicaoSql umaConta = SqlTotaisPorConta(CondicaoExtrato(f, Periodo::Anterior));
        QVERIFY(!umaConta.texto.isEmpty());
        const QString p = plan(db.path(), umaConta.texto);
        QVERIFY2(p.contains(QStringLiteral("IDX_TOTAIS_DELTA_CODIGO")), qPrintable(p));
        // Its partial deltas, too, whatever waits there.
        QVERIFY2(p.contains(QStringLiteral("IDX_TOTAIS_PARCIAL_CODIGO")), qPrintable(p));
        // The statistics of an empty table, as the daily refresh often finds it: still the
        // account's index.
        AguardarDobraTotais();
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        DM->AtualizarEstatisticasIndices();
        lancar(50);
        const QString vazia = plan(db.path(), umaConta.texto);
        QVERIFY2(vazia.contains(QStringLiteral("IDX_TOTAIS_DELTA_CODIGO")) &&
                     vazia.contains(QStringLiteral("IDX_TOTAIS_PARCIAL_CODIGO")),
                 qPrintable(vazia));
        QVERIFY(conferir("com os indices") > 0);
    }

    // A sum read while the background connection folds: the fold's merge, not committed, is
    // not seen and the waiting deltas are, so the figures are the same; the read does not wait
    // for the fold, which holds the lock meanwhile.
    void somaDuranteDobra()
    {
        TestDatabase db;
        lancar(800);
        QVERIFY(PreencherTotais());
        lancar(400);
        QSemaphore dentro, continuar;
        std::atomic<bool> parada{false};
        EtapaTotaisParaTestes = [&](const char *etapa) {
            if (QByteArray(etapa) == "dobra" && !parada.exchange(true)) {
                dentro.release();
                continuar.acquire();
            }
        };
        DobrarTotaisEmSegundoPlano();
        QVERIFY(dentro.tryAcquire(1, 120000));
        {
            TransacaoDireta outra(DM->ConSequencia, 0);
            QVERIFY_THROWS_EXCEPTION(FalhaTransacao, outra.Executar("update TOTAIS_CONTROLE set "
                                                                    "TRAVA = TRAVA + 1 where ID = 1"));
        }
        const int n = conferir("durante a dobra");
        QVERIFY(n > 0);
        QCOMPARE(deltas(), 400);
        continuar.release();
        AguardarDobraTotais();
        EtapaTotaisParaTestes = {};
        QCOMPARE(deltas(), 0);
        QCOMPARE(conferir("depois da dobra"), n);
        QCOMPARE(VerificarTotais(), 0);
    }

    // A statement's previous balance and period read beside its rows, on another attachment,
    // equal the plain sums: periods starting on a stretch start, the day after one and inside
    // one, in the months kept whole and older ones, with deltas waiting; inside a save they
    // read in its transaction and count what it wrote.
    void somasDoPeriodoAoLado()
    {
        TestDatabase db;
        // Older months keep four or eight stretch starts.
        LancamentosPorTrecho = 11;
        lancar(1500);
        QVERIFY(PreencherTotais());
        lancar(300); // waiting deltas
        QVERIFY(deltas() > 0);
        QList<FiltroExtrato> filtros;
        for (const QString &empresa : {QStringLiteral("1"), QStringLiteral("2")}) {
            FiltroExtrato livro;
            livro.codEmpresa = empresa;
            livro.tipo2 = QStringLiteral("R");
            livro.tipo4 = QStringLiteral("C");
            livro.contasExcluidas = {QStringLiteral("3"), QStringLiteral("5")};
            filtros << livro;
            FiltroExtrato clientes;
            clientes.codEmpresa = empresa;
            clientes.tipoConta = QStringLiteral("C");
            filtros << clientes;
        }
        int periodos = 0;
        for (const QDate &mes :
             {InicioDoMes(hoje), InicioDoMes(hoje).addMonths(-3), InicioDoMes(hoje).addMonths(-16),
              InicioDoMes(hoje).addMonths(-30)}) {
            const QDate trecho = TrechoSeguinte(mes);
            for (const QDate &inicio :
                 {mes, mes.addDays(1), trecho.addDays(-1), trecho.addDays(1)}) {
                for (const QDate &fim : {inicio.addMonths(1).addDays(-1), inicio.addYears(1)}) {
                    for (FiltroExtrato f : std::as_const(filtros)) {
                        f.inicio = inicio;
                        f.fim = fim;
                        const QString difere = periodoAoLadoDifere(f, true);
                        QVERIFY2(
                            difere.isEmpty(),
                            qPrintable(QStringLiteral("%1 to %2, company %3: %4")
                                           .arg(inicio.toString(Qt::ISODate),
                                                fim.toString(Qt::ISODate), f.codEmpresa, difere)));
                        ++periodos;
                    }
                }
            }
        }
        QCOMPARE(periodos, 4 * 4 * 2 * 4);
        // A few days are summed plainly, still right, with their previous balance read
        // beside from the totals, each day's postings once, nothing on the main connection:
        // one day or four, starting on a stretch start, before one, across one, after one.
        lancar(400, InicioDoMes(hoje), InicioDoMes(hoje).addDays(14));
        QList<QDate> inicios{hoje, hoje.addDays(-10), InicioDoMes(hoje),
                             InicioDoMes(hoje).addMonths(-16).addDays(1)};
        for (int i = -3; i <= 4; ++i)
            inicios << TrechoSeguinte(InicioDoMes(hoje)).addDays(i);
        for (const QDate &d : std::as_const(inicios)) {
            for (const int n : {0, 3}) {
                for (FiltroExtrato f : std::as_const(filtros)) {
                    f.inicio = d;
                    f.fim = d.addDays(n);
                    qint64 principal = -1;
                    const QString difere = periodoAoLadoDifere(f, false, &principal);
                    QVERIFY2(difere.isEmpty(),
                             qPrintable(QStringLiteral("%1 to %2: %3")
                                            .arg(d.toString(Qt::ISODate),
                                                 f.fim.toString(Qt::ISODate), difere)));
                    QCOMPARE(principal, 0);
                }
            }
        }
        // The stretch start the read beside plans on gone since this program read them: the
        // previous balance is read again and stays right, the days are summed once.
        FiltroExtrato f = filtros.first();
        f.inicio = hoje.addDays(-10);
        f.fim = f.inicio.addDays(2);
        const CondicaoLancamentos anterior = CondicaoExtrato(f, Periodo::Anterior);
        const CondicaoLancamentos periodo = CondicaoExtrato(f, Periodo::DoPeriodo);
        const PlanoTotais plano = PlanejarTotais(anterior.totais.antes);
        QVERIFY(plano.possivel);
        ExecutarSql(DM->Con, "delete from TOTAIS_TRECHO where ATE = ?", {plano.saldo});
        const auto execucoes = [] { return FirebirdDriver::counters(DM->Con).executions; };
        SomaPeriodoAoLado aoLado(anterior, periodo);
        QVERIFY(aoLado.aoLado());
        const qint64 antes = execucoes();
        const SomaPeriodo s = aoLado.resultado();
        const qint64 lidas = execucoes() - antes;
        QCOMPARE(porChave(s.anterior),
                 porChave(SomaLancamentos(static_cast<const CondicaoSql &>(anterior))));
        QCOMPARE(porChave(s.periodo),
                 porChave(SomaLancamentos(static_cast<const CondicaoSql &>(periodo))));
        const qint64 dias = execucoes();
        SomaLancamentos(periodo);
        const qint64 saldo = execucoes();
        TrechosMudaram();
        SomaLancamentos(anterior);
        QCOMPARE(lidas, (saldo - dias) + (execucoes() - saldo));
    }

    // A fold step committed between the two statements of a few days' sums: the saldo rows
    // were read before it, the deltas it merged after, so both sums are read again on the
    // main connection, and they are right.
    void dobraEntreAsDuasLeituras()
    {
        TestDatabase db;
        lancar(800);
        QVERIFY(PreencherTotais());
        lancar(300, InicioDoMes(hoje).addMonths(-1), hoje);
        QVERIFY(deltas() > 0);
        FiltroExtrato f;
        f.codEmpresa = QStringLiteral("1");
        f.tipo4 = QStringLiteral("C");
        f.inicio = f.fim = hoje;
        const CondicaoLancamentos anterior = CondicaoExtrato(f, Periodo::Anterior);
        const CondicaoLancamentos periodo = CondicaoExtrato(f, Periodo::DoPeriodo);
        const auto esperado = porChave(SomaLancamentos(static_cast<const CondicaoSql &>(anterior)));
        QSemaphore dobra, saldoLido;
        EtapaTotaisParaTestes = [&](const char *etapa) {
            if (QByteArray(etapa) == "dobra")
                dobra.tryAcquire(1, 60000);
        };
        LeituraAoLadoParaTestes = [&](const char *etapa, const QString &sql) {
            const bool saldo = sql.contains(QLatin1String("TOTAIS_SALDO"));
            if (saldo && QByteArray(etapa) == "depois")
                saldoLido.release();
            if (!saldo && QByteArray(etapa) == "antes" &&
                sql.contains(QLatin1String("TOTAIS_DELTA"))) {
                saldoLido.tryAcquire(1, 60000);
                dobra.release(1000);
                AguardarDobraTotais();
            }
        };
        DobrarTotaisEmSegundoPlano();
        SomaPeriodoAoLado aoLado(anterior, periodo);
        QVERIFY(aoLado.aoLado());
        const qint64 antes = FirebirdDriver::counters(DM->Con).executions;
        const SomaPeriodo s = aoLado.resultado();
        const qint64 principal = FirebirdDriver::counters(DM->Con).executions - antes;
        LeituraAoLadoParaTestes = {};
        EtapaTotaisParaTestes = {};
        QCOMPARE(deltas(), 0);
        QVERIFY(principal >= 2);
        QCOMPARE(porChave(s.anterior), esperado);
        QCOMPARE(porChave(s.periodo),
                 porChave(SomaLancamentos(static_cast<const CondicaoSql &>(periodo))));
    }

    // Inside a save the previous balance and the period read at both ends in its transaction
    // (the driver pads the tag of each end's groups, which once put every group in the period
    // and left the previous balance empty), and count what the save wrote.
    void somasDoPeriodoDentroDeUmSalvamento()
    {
        TestDatabase db;
        lancar(800);
        QVERIFY(PreencherTotais());
        lancar(100);
        SaveTransaction save;
        FiltroExtrato livro;
        livro.codEmpresa = QStringLiteral("1");
        livro.tipo2 = QStringLiteral("R");
        livro.tipo4 = QStringLiteral("C");
        livro.contasExcluidas = {QStringLiteral("3"), QStringLiteral("5")};
        livro.inicio = InicioDoMes(hoje).addMonths(-2).addDays(1);
        livro.fim = livro.inicio.addMonths(1);
        // One in the period, one before it.
        for (const auto &[tipo1, valor, data] : {std::tuple{"C", 1234.5, livro.inicio.addDays(3)},
                                                 std::tuple{"D", 77.0, livro.inicio.addDays(-3)}})
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, FINO, BRUTO) values ('1', ?, ?, '7', ?, 'R', 'C', "
                        "'C', ?, 0, 0)",
                        {QString::number(proximoId++), data, QString::fromLatin1(tipo1), valor});
        QCOMPARE(periodoAoLadoDifere(livro, true), QString());
    }

    // Postings dated before the first stretch start, imported after the totals were filled
    // while the ledger was young: the fold, or the check, makes the stretch starts of their
    // months as the fill would, so a sum there reads a few days of postings; every sum stays
    // equal to the plain one.
    void lancamentosAntigosImportados_data()
    {
        QTest::addColumn<bool>("verificar");
        QTest::newRow("by the fold") << false;
        QTest::newRow("by the check") << true;
    }
    void lancamentosAntigosImportados()
    {
        QFETCH(bool, verificar);
        TestDatabase db;
        LancamentosPorTrecho = 11;
        lancar(300, hoje.addMonths(-3), hoje);
        QVERIFY(PreencherTotais());
        const QDate primeiro = ValorSql(DM->Con, "select min(ATE) from TOTAIS_TRECHO").toDate();
        QCOMPARE(primeiro, LerJanelaTotais().inicio);
        const QDate antigo = hoje.addYears(-4), fimAntigo = hoje.addYears(-2);
        lancar(600, antigo, fimAntigo);
        const int naJanela = conferir("antigos esperando");
        QVERIFY(naJanela > 0);
        if (verificar) {
            VerificacaoTotais v;
            QCOMPARE(VerificarTotais(v), 0);
            QVERIFY(v.corrigidas.isEmpty());
        } else {
            QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        }
        QCOMPARE(deltas(), 0);
        const QDate oldest =
            ValorSql(DM->Con, "select min(DATA) from CONTA where IDCONTA <> '0'").toDate();
        QCOMPARE(ValorSql(DM->Con, "select min(ATE) from TOTAIS_TRECHO").toDate(),
                 InicioDoMes(oldest));
        // Every month from the oldest posting's keeps the stretch starts its postings need.
        for (QDate mes = InicioDoMes(oldest); mes < primeiro; mes = mes.addMonths(1)) {
            const int n = ValorSql(DM->Con, "select count(*) from CONTA where DATA >= ? and "
                                            "DATA < ? and IDCONTA <> '0'",
                                   {mes, mes.addMonths(1)})
                              .toInt();
            QCOMPARE(ValorSql(DM->Con, "select count(*) from TOTAIS_TRECHO where ATE >= ? and "
                                       "ATE < ?",
                              {mes, mes.addMonths(1)})
                         .toInt(),
                     int(DiasDoMes(n).size()));
        }
        // A cut-off among them reads the postings of a month at most.
        for (const QDate &corte : {antigo.addDays(40), antigo.addDays(200), fimAntigo.addDays(-9)}) {
            const PlanoTotais p = PlanejarTotais(corte);
            QVERIFY(p.possivel);
            QVERIFY2(qAbs(p.de.daysTo(p.ate.isValid() ? p.ate : corte)) <= 31,
                     qPrintable(p.saldo.toString(Qt::ISODate)));
        }
        QCOMPARE(conferir("antigos com trechos"), naJanela);
        lancar(100, antigo.addDays(-90), antigo); // older still, waiting
        QCOMPARE(conferir("mais antigos esperando"), naJanela);
        QCOMPARE(VerificarTotais(), 0);
        QCOMPARE(conferir("mais antigos verificados"), naJanela);
    }

    // The start's preparation stopped while it fills, and again while it checks: what was
    // committed stays, no sum reads a fill under way, the next preparation takes it up from
    // there (and says so), and the totals come out equal to the ledger. The upgrade lists what
    // was cut.
    void preparacaoInterrompidaERetomada()
    {
        TestDatabase db;
        LancamentosPorTrecho = 11;
        lancar(900);
        // Each stop is seen by the work where it is asked for: the step after it waits.
        QSemaphore parou;
        int vezes = 0;
        QByteArray onde;
        EtapaTotaisParaTestes = [&](const char *etapa) {
            if (QByteArray(etapa) == "parada")
                parou.release();
            else if (onde == etapa && ++vezes == 3)
                parou.acquire();
        };
        // Stopped after three months of the fill.
        QList<AndamentoTotais> vistos;
        onde = "preenchimento";
        ResultadoPreparacao r =
            PrepararTotais(DM->location(), hoje, [&](const AndamentoTotais &a) {
                vistos << a;
                return a.feitos < 3;
            });
        QCOMPARE(r.fim, ResultadoPreparacao::Fim::Interrompida);
        QCOMPARE(r.andamento.etapa, AndamentoTotais::Etapa::Preenchendo);
        QVERIFY(!vistos.isEmpty() && !vistos.first().retomada);
        QCOMPARE(ValorSql(DM->Con, "select count(distinct extract(year from ATE) * 100 + "
                                   "extract(month from ATE)) from TOTAIS_TRECHO")
                     .toInt(),
                 3);
        QVERIFY(!LerJanelaTotais().valida());
        QCOMPARE(conferir("preenchimento interrompido"), 0); // the plain way
        lancar(200); // saved meanwhile: the fill taken up counts them
        {
            SaveTransaction save;
            ExecutarSql(DM->Con, "update CONTA set VALOR = coalesce(VALOR, 0) + 3 where "
                                 "mod(cast(IDCONTA as integer), 9) = 0");
            save.commit();
        }
        // Taken up, then stopped once it checks.
        vistos.clear();
        vezes = 0;
        onde = "verificacao";
        r = PrepararTotais(DM->location(), hoje, [&](const AndamentoTotais &a) {
            vistos << a;
            return a.etapa != AndamentoTotais::Etapa::Verificando || a.feitos < 2;
        });
        onde.clear();
        QCOMPARE(r.fim, ResultadoPreparacao::Fim::Interrompida);
        QCOMPARE(r.andamento.etapa, AndamentoTotais::Etapa::Verificando);
        QVERIFY(vistos.first().retomada);
        const auto contado = std::find_if(vistos.cbegin(), vistos.cend(),
                                          [](const AndamentoTotais &a) { return a.total > 0; });
        QVERIFY(contado != vistos.cend());
        QCOMPARE(contado->feitos, 3); // from the month after the last one made
        QVERIFY(LerJanelaTotais().valida());
        QCOMPARE(ValorSql(DM->Con, "select TRAVA from TOTAIS_CONTROLE where ID = 3").toInt(), 1);
        const int naJanela = conferir("preenchidos, verificacao interrompida");
        QVERIFY(naJanela > 0);
        // The upgrade checks again, saying so to its window.
        vistos.clear();
        QCOMPARE(AtualizarBanco([&vistos](const AndamentoTotais &a) {
                     vistos << a;
                     return true;
                 }),
                 QStringList());
        QVERIFY(!vistos.isEmpty());
        QVERIFY(vistos.first().retomada);
        QCOMPARE(vistos.first().etapa, AndamentoTotais::Etapa::Verificando);
        QVERIFY(!ValorSql(DM->Con, "select 1 from TOTAIS_CONTROLE where ID = 3").isValid());
        QCOMPARE(VerificarTotais(), 0);
        QCOMPARE(conferir("retomados"), naJanela);
        // Nothing left to do: no window, no connection of its own.
        vistos.clear();
        QCOMPARE(AtualizarBanco([&vistos](const AndamentoTotais &a) {
                     vistos << a;
                     return true;
                 }),
                 QStringList());
        QVERIFY(vistos.isEmpty());

        // The upgrade stopped in each part says what was cut.
        for (const auto &[etapa, texto] :
             {std::pair{AndamentoTotais::Etapa::Preenchendo,
                        QStringLiteral("Preenchimento dos totais dos lançamentos interrompido")},
              std::pair{AndamentoTotais::Etapa::Verificando,
                        QStringLiteral("Verificação dos totais dos lançamentos interrompida")}}) {
            onde.clear();
            if (etapa == AndamentoTotais::Etapa::Preenchendo) {
                ExecutarSql(DM->Con, "delete from TOTAIS_CONTROLE");
            } else {
                // Filled (the fill cut short above taken up), the check after it not done.
                QCOMPARE(AtualizarBanco(), QStringList());
                ExecutarSql(DM->Con, "insert into TOTAIS_CONTROLE (ID, TRAVA) values (3, 1)");
            }
            onde = etapa == AndamentoTotais::Etapa::Preenchendo ? "preenchimento" : "verificacao";
            vezes = 2; // the first one waits
            const QStringList pendencias = AtualizarBanco(
                [etapa](const AndamentoTotais &a) { return a.etapa != etapa || a.feitos < 1; });
            QVERIFY2(pendencias.size() == 1 && pendencias.first().startsWith(texto),
                     qPrintable(pendencias.join(QLatin1Char('\n'))));
        }
        EtapaTotaisParaTestes = {};
        QCOMPARE(AtualizarBanco(), QStringList());
        QCOMPARE(conferir("preparados de novo"), naJanela);
    }

    // A row mended for less than the figures' usual precision shows as many decimals as tell
    // its figures apart.
    void descricaoMostraADiferenca_data()
    {
        QTest::addColumn<double>("guardado");
        QTest::addColumn<double>("lancamentos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("cents") << 6771.21 << 6771.93 << "valor 6.771,21, fino 0,0000; nos lançamentos valor 6.771,93, fino 0,0000";
        QTest::newRow("below the cent") << 6771.2141 << 6771.2100 << "valor 6.771,214, fino 0,0000; nos lançamentos valor 6.771,210, fino 0,0000";
        QTest::newRow("far below") << 0.1 << 0.1000007 << "valor 0,100000, fino 0,0000; nos lançamentos valor 0,100001, fino 0,0000";
    }
    void descricaoMostraADiferenca()
    {
        QFETCH(double, guardado);
        QFETCH(double, lancamentos);
        QFETCH(QString, esperado);
        LinhaCorrigida l;
        l.empresa = QStringLiteral("1");
        l.conta = QStringLiteral("7");
        l.trecho = QDate(2026, 3, 9);
        l.guardadoValor = guardado;
        l.lancamentosValor = lancamentos;
        l.guardadoLinhas = l.lancamentosLinhas = 3;
        QString texto = DescreverLinhaCorrigida(l);
        // The four figures of each side, without the gross weight and the count.
        texto.remove(QRegularExpression(QStringLiteral(", bruto [^;.]*")));
        QVERIFY2(texto.contains(esperado.remove(QStringLiteral(", bruto"))), qPrintable(texto));
        // The fine weight below its tenth of a milligram, too.
        l.guardadoFino = 1.00002;
        l.lancamentosFino = 1.00001;
        QVERIFY2(DescreverLinhaCorrigida(l).contains(QStringLiteral("fino 1,00002")) &&
                     DescreverLinhaCorrigida(l).contains(QStringLiteral("fino 1,00001")),
                 qPrintable(DescreverLinhaCorrigida(l)));
    }
};

QTEST_GUILESS_MAIN(TestUtotaislancamentos)
#include "tst_utotaislancamentos.moc"
