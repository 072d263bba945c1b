/*
 * Runs the summary reads for clients, the reckoning and suppliers on a seeded test database, and
 * checks them against row-by-row reference statements built here. Each test opens a fresh
 * TestDatabase and seeds the ledger with resumo::razao(), and sometimes with
 * resumo::foraDasSomas(). It then calls the grouped reads and compares them field by field with
 * the reference figures, or with fixed numbers. Some tests fill the stored totals with
 * PreencherTotais and require the totals path and the plain path to give identical text from
 * figuras(). The last tests check that the listed-account reads use the code index, by reading the
 * query plan.
 */
#include "data/utotaislancamentos.h"
#include "resumofixture.h"
#include "statements/uresumoconsulta.h"
#include "support/plan.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The summaries' grouped reads on a real database, against the per-account statements the
// old screens ran on the same ledger.
class TestUresumoconsulta : public QObject
{
    Q_OBJECT

private:
    // The old balances of all clients: eight sub-selects per client, literals in the text.
    static QList<SaldoCliente> saldosAntigos(const QDate &corte, int tipo)
    {
        // An invalid corte leaves d empty, so every sub-select sums all dates; otherwise postings
        // up to and including the cut-off day count.
        const QString d =
            corte.isValid() ? " and data <= '" + corte.toString("yyyy-MM-dd") + "'" : QString();
        // Builds one correlated sub-select that sums a column over the client's own postings
        // (tipo3 'C') of one tipo1; coalesce turns a client without postings into 0 instead of
        // null.
        const auto soma = [&](const char *campo, const char *t1) {
            return QString(" (select coalesce(sum(%1),0) from conta where codigo = a.codpessoa "
                           "and tipo1 = '%2' and tipo3 = 'C'%3 ) ")
                .arg(campo, t1, d);
        };
        // Four sub-selects give credit and debit in gold (fino) and money (valor); codes 5 and 6
        // are left out as literals in the text.
        QString sql = "select codempresa, codpessoa, nome," + soma("fino", "C") +
                      " as CREDITOFINO," + soma("fino", "D") + " as DEBITOFINO," +
                      soma("valor", "C") + " as CREDITOREAL," + soma("valor", "D") +
                      " as DEBITOREAL from pessoas a where a.tipo = 'C'"
                      " and a.codpessoa not in ('5') and a.codpessoa not in (6)";
        // tipo 1 keeps clients whose tipo2 is '2', tipo 2 keeps those whose tipo2 is '1', and 0
        // keeps all; in the data rows below, tipo 1 lists codes 1 and 3 and tipo 2 lists codes 2
        // and 4.
        if (tipo == 1)
            sql += " and a.tipo2 = '2' ";
        else if (tipo == 2)
            sql += " and a.tipo2 = '1' ";
        // Ordered by name, because the test pairs old and new rows by position.
        sql += " and a.codempresa = '1' order by nome asc";
        QSqlQuery q = ExecutarSql(DM->Con, sql);
        QList<SaldoCliente> r;
        // The seven columns go positionally into SaldoCliente in select order.
        while (q.next())
            r << SaldoCliente{q.value(0).toString(), q.value(1).toString(),
                              q.value(2).toString(), q.value(3).toDouble(),
                              q.value(4).toDouble(), q.value(5).toDouble(),
                              q.value(6).toDouble()};
        return r;
    }

    // The old supplier walk: every posting of the account, signed in the SELECT.
    static SaldoFornecedor caminhadaAntiga(const QString &codigo, const QString &nome)
    {
        // Signs each posting in SQL: debits negative and credits positive, for valor, fino and
        // bruto alike; only supplier postings (tipo3 'O') of the given code, with idconta 0 left
        // out.
        QSqlQuery q = ExecutarSql(
            DM->Con,
            "select a.tipo1, a.tipo2, CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.valor,0) WHEN "
            "A.TIPO1 = 'C' THEN COALESCE(A.valor,0) END AS VALOR, CASE WHEN A.TIPO1 = 'D' THEN "
            "COALESCE(-A.FINO,0) WHEN A.TIPO1 = 'C' THEN COALESCE(A.FINO,0) END AS FINO, CASE "
            "WHEN A.TIPO1 = 'D' THEN COALESCE(-A.BRUTO,0) WHEN A.TIPO1 = 'C' THEN "
            "COALESCE(A.BRUTO,0) END AS BRUTO from conta a where a.idconta <> 0 and a.tipo3 = "
            "'O' and a.codigo = '" + codigo + "' and a.codempresa = '1'");
        // Code and name come from the caller, so a supplier with no postings still returns its
        // identity with zero figures.
        SaldoFornecedor s;
        s.codPessoa = codigo;
        s.nome = nome;
        while (q.next()) {
            const QString t1 = q.value(0).toString(), t2 = q.value(1).toString();
            const double valor = q.value(2).toDouble(), fino = q.value(3).toDouble(),
                         bruto = q.value(4).toDouble();
            // On a credit the selected valor is positive: valorFechado takes it only for tipo2
            // 'R', valor takes its negation, and only credits add to valorGasto.
            if (t1 == "C") {
                if (t2 == "R")
                    s.valorFechado += valor;
                s.valor += -valor;
                s.valorGasto += valor;
                s.creditos += fino;
                s.quantidade += bruto;
            } else if (t1 == "D") {
                if (t2 == "R")
                    s.valorFechado += valor;
                s.valor += -valor;
                s.debitos += fino;
                s.quantidade += bruto;
            }
        }
        // Since debitos is negative, fino is the gold balance; e.g. creditos 80 and debitos -70
        // give fino 10 and lucro (-70 + 80) / 80 * 100 = 12.5.
        s.fino = s.debitos + s.creditos;
        // Purity is credits over gross; a zero or negative gross gives 0 rather than a division by
        // zero or a negative share.
        s.teor = s.creditos > 0 && s.quantidade > 0 ? s.creditos / s.quantidade * 100 : 0;
        s.lucro = s.creditos == 0 || s.debitos == 0
                      ? 0
                      : ArredondaABNT((s.debitos + s.creditos) / s.creditos * 100, 2);
        return s;
    }

    // Filter as the screens build it: both lists come from the parameter table, and the company is
    // fixed to 1; tipo 0 means every client.
    static FiltroSaldosClientes filtro(const QDate &corte, int tipo = 0)
    {
        FiltroSaldosClientes f;
        f.corte = corte;
        f.tipoFechamento = tipo;
        f.excluidas = DM->qrParametros.asString("CONTA_CLIENTE_EXCLUIDA");
        f.remessa = DM->qrParametros.asString("CONTA_REMESSSA_OURO");
        f.codEmpresa = "1";
        return f;
    }

    // The per-account statement of the diagnostic text (a line of its own).
    static QString sqlPorConta(const ConsultaApuracao &r)
    {
        // Picks the per-account statement out of the diagnostic text by its opening words; an
        // empty result lets tests assert that it is there.
        for (const QString &linha : r.sqlLinhas.split('\n')) {
            if (linha.startsWith("select c, t1"))
                return linha;
        }
        return {};
    }

    // Every figure of the reckoning and the suppliers, in one text to compare two reads.
    static QString figuras(const ConsultaApuracao &r, const QList<SaldoFornecedor> &f)
    {
        // Scales by 10000 and rounds, so two reads compare to four decimals and differences below
        // that vanish; e.g. 11.11 becomes 111100.
        const auto n = [](double v) { return QString::number(qRound64(v * 10000)); };
        QStringList l;
        // One line per reckoning row, then one with the six totals, then one per supplier, all in
        // read order.
        for (const SaldoApuracao &s : r.linhas)
            l << s.codPessoa + ' ' + n(s.saldoReal) + ' ' + n(s.saldoFino);
        const TotaisApuracao &t = r.totais;
        l << n(t.debitoReal) + ' ' + n(t.creditoReal) + ' ' + n(t.saldoReal) + ' ' +
                 n(t.debitoFino) + ' ' + n(t.creditoFino) + ' ' + n(t.saldoFino);
        for (const SaldoFornecedor &s : f)
            l << s.codPessoa + ' ' + n(s.valorFechado) + ' ' + n(s.valorGasto) + ' ' +
                     n(s.valor) + ' ' + n(s.creditos) + ' ' + n(s.debitos) + ' ' +
                     n(s.quantidade) + ' ' + n(s.teor) + ' ' + n(s.lucro);
        return l.join('\n');
    }

private slots:
    // Runs before each test function, so every read sees company 1.
    void init() { CodEmpresa = "1"; }

    // Each row gives a cut-off, a client type, the codes expected in order, and ANA's expected
    // money credit.
    void clientsEqualTheOldStatement_data()
    {
        QTest::addColumn<QDate>("corte");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<double>("creditoReal"); // of ANA, when listed
        const QStringList todos = {"1", "2", "3", "4"};
        QTest::newRow("cut-off day") << QDate(2025, 3, 15) << 0 << todos << 100.0;
        // The first two rows differ by 1000, so ANA has a 1000 credit posted on the day after the
        // cut-off.
        QTest::newRow("the day after") << QDate(2025, 3, 16) << 0 << todos << 1100.0;
        QTest::newRow("every date") << QDate() << 0 << todos << 1100.0;
        QTest::newRow("money clients") << QDate(2025, 3, 15) << 1 << QStringList{"1", "3"}
                                       << 100.0;
        // This row's credit is not checked, because the list does not start with code 1.
        QTest::newRow("gold clients") << QDate() << 2 << QStringList{"2", "4"} << 0.0;
    }
    void clientsEqualTheOldStatement()
    {
        QFETCH(QDate, corte);
        QFETCH(int, tipo);
        QFETCH(QStringList, codigos);
        QFETCH(double, creditoReal);
        // A fresh database for each data row.
        TestDatabase db;
        resumo::razao();
        const QList<SaldoCliente> novos = ConsultaSaldosClientes(filtro(corte, tipo));
        const QList<SaldoCliente> antigos = saldosAntigos(corte, tipo);
        QStringList lidos;
        for (const SaldoCliente &s : novos)
            lidos << s.codPessoa;
        // The new read must list exactly these codes in this order before the field comparison
        // pairs rows by index.
        QCOMPARE(lidos, codigos);
        QCOMPARE(novos.size(), antigos.size());
        for (int i = 0; i < novos.size(); ++i) {
            const SaldoCliente &n = novos.at(i), &a = antigos.at(i);
            QCOMPARE(n.codPessoa, a.codPessoa);
            QCOMPARE(n.nome, a.nome);
            QCOMPARE(n.creditoReal, a.creditoReal);
            QCOMPARE(n.debitoReal, a.debitoReal);
            QCOMPARE(n.creditoFino, a.creditoFino);
            QCOMPARE(n.debitoFino, a.debitoFino);
        }
        if (codigos.first() == "1")
            QCOMPARE(novos.first().creditoReal, creditoReal);
        // CARLA has no postings and is listed with zeros.
        for (const SaldoCliente &s : novos) {
            if (s.codPessoa == "3")
                QVERIFY(s.creditoReal == 0 && s.debitoReal == 0 && s.saldoFino() == 0);
        }
    }

    // The extra postings of foraDasSomas must change none of the figures of the plain seed: the
    // client, reckoning and supplier numbers match the other tests.
    void postingZeroAndOtherCompaniesStayOut()
    {
        TestDatabase db;
        resumo::razao();
        resumo::foraDasSomas();
        const QList<SaldoCliente> clientes = ConsultaSaldosClientes(filtro(QDate(2025, 3, 15)));
        QCOMPARE(clientes.size(), 4);
        QCOMPARE(clientes.first().creditoReal, 100.0);
        QCOMPARE(clientes.first().creditoFino, 5.0);

        const ConsultaApuracao r =
            ConsultaApuracaoContas(QDate(2025, 3, 1), QDate(2025, 3, 31), "1");
        QCOMPARE(r.linhas.size(), 2);
        QCOMPARE(r.linhas.first().saldoReal, -35.0);
        QCOMPARE(r.totais.debitoReal, -100.0);
        QCOMPARE(r.totais.saldoReal, -553.0);

        // With remittance code 6, the supplier list holds 6 plus suppliers 30, 31 and 32.
        const QList<SaldoFornecedor> f = ConsultaSaldosFornecedores("6", "1");
        QCOMPARE(f.size(), 4);
        for (const SaldoFornecedor &s : f) {
            if (s.codPessoa == "30")
                QCOMPARE(s.creditos, 80.0);
        }
    }

    // Each row puts one malformed entry in one parameter list, and the error text must name both
    // that parameter and that entry.
    void badListEntriesAreReported_data()
    {
        QTest::addColumn<QString>("excluidas");
        QTest::addColumn<QString>("remessa");
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<QString>("entrada");
        QTest::newRow("excluded") << "5, 7x" << "6" << "CONTA_CLIENTE_EXCLUIDA" << "7x";
        QTest::newRow("remittance") << "5" << "6;8" << "CONTA_REMESSSA_OURO" << "6;8";
    }
    void badListEntriesAreReported()
    {
        QFETCH(QString, excluidas);
        QFETCH(QString, remessa);
        QFETCH(QString, parametro);
        QFETCH(QString, entrada);
        TestDatabase db;
        resumo::razao();
        resumo::parametros(excluidas, remessa);
        // A read that returns normally fails the test; the std::runtime_error it throws must carry
        // the parameter's name and the bad entry.
        const auto confere = [&](const std::function<void()> &ler) {
            try {
                ler();
                QFAIL("no error");
            } catch (const std::runtime_error &e) {
                const QString texto = QString::fromUtf8(e.what());
                QVERIFY2(texto.contains(parametro) && texto.contains(entrada), e.what());
            }
        };
        confere([&] { ConsultaSaldosClientes(filtro(QDate())); });
        // Only the supplier read takes the remittance list, so it is checked just for that row.
        if (parametro == "CONTA_REMESSSA_OURO")
            confere([&] { ConsultaSaldosFornecedores(remessa, "1"); });
    }

    // Reckoning over a period, over blank dates and from a start date only, on the same seed.
    void reckoningPeriodAndBalances()
    {
        TestDatabase db;
        resumo::razao();
        ConsultaApuracao r = ConsultaApuracaoContas(QDate(2025, 3, 1), QDate(2025, 3, 31), "1");
        // Account 0 has no line; LUZ has no postings and shows zeros.
        QCOMPARE(r.linhas.size(), 2);
        QCOMPARE(r.linhas.at(0).codPessoa, "20");
        QCOMPARE(r.linhas.at(0).saldoReal, -35.0);
        QCOMPARE(r.linhas.at(0).saldoFino, -2.0);
        QCOMPARE(r.linhas.at(1).codPessoa, "21");
        QCOMPARE(r.linhas.at(1).saldoReal, 0.0);
        QCOMPARE(r.totais.debitoReal, -100.0);
        QCOMPARE(r.totais.creditoReal, 47.0);
        // -553 is -100 + 47 + the other-dated -500 that the blank-date line below adds to ALUGUEL
        // (-35 - 500 = -535).
        QCOMPARE(r.totais.saldoReal, -553.0); // the February posting too
        QCOMPARE(r.totais.debitoFino, -2.0);
        QCOMPARE(r.totais.saldoFino, -2.0);
        // The diagnostic text shows each bound value next to its name.
        QVERIFY(r.sqlSaldo.contains(":data1 = 2025-03-01"));

        // Blank dates: every date in the lines and in the debits.
        r = ConsultaApuracaoContas(QDate(), QDate(), "1");
        QCOMPARE(r.linhas.at(0).saldoReal, -535.0);
        // With no dates the -500 posting joins the debits: -100 - 500 = -600.
        QCOMPARE(r.totais.debitoReal, -600.0);
        QCOMPARE(r.totais.saldoReal, -553.0);
        // Only a start date.
        r = ConsultaApuracaoContas(QDate(2025, 3, 7), QDate(), "1");
        QCOMPARE(r.linhas.at(0).saldoReal, 25.0);
        QCOMPARE(r.linhas.at(0).saldoFino, -2.0);
        QCOMPARE(r.totais.creditoReal, 7.0);
    }

    // An empty remittance list leaves supplier 6 out.
    void suppliersEqualTheOldWalk_data()
    {
        QTest::addColumn<QString>("remessa");
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("with remittance clients") << "6" << QStringList{"6", "30", "31", "32"};
        QTest::newRow("empty list") << "" << QStringList{"30", "31", "32"};
    }
    void suppliersEqualTheOldWalk()
    {
        QFETCH(QString, remessa);
        QFETCH(QStringList, codigos);
        TestDatabase db;
        resumo::razao();
        QList<SaldoFornecedor> linhas = ConsultaSaldosFornecedores(remessa, "1");
        // The read's order is not what is compared, so lines are sorted by numeric code; "6" then
        // comes before "30".
        std::sort(linhas.begin(), linhas.end(), [](const auto &a, const auto &b) {
            return a.codPessoa.toInt() < b.codPessoa.toInt();
        });
        QStringList lidos;
        for (const SaldoFornecedor &s : linhas) {
            lidos << s.codPessoa;
            // Reference figures for the same supplier, built row by row.
            const SaldoFornecedor a = caminhadaAntiga(s.codPessoa, s.nome);
            QCOMPARE(s.nome, a.nome);
            QCOMPARE(s.lucro, a.lucro);
            QCOMPARE(s.teor, a.teor);
            QCOMPARE(s.quantidade, a.quantidade);
            QCOMPARE(s.creditos, a.creditos);
            QCOMPARE(s.debitos, a.debitos);
            QCOMPARE(s.fino, a.fino);
            QCOMPARE(s.valorFechado, a.valorFechado);
            QCOMPARE(s.valorGasto, a.valorGasto);
            QCOMPARE(s.valor, a.valor);
        }
        QCOMPARE(lidos, codigos);
        // The inactive supplier is listed with its figures; the one without postings has
        // zeros.
        QCOMPARE(linhas.at(codigos.indexOf("30")).lucro, 12.5);
        QCOMPARE(linhas.at(codigos.indexOf("31")).quantidade, 0.0);
    }

    // With the stored totals the reckoning reads its period apart and the balances, as the
    // supplier figures, from the totals: every figure equals the plain reads on the same
    // ledger, postings after the fill (deltas, folded or not), undated and future ones
    // included.
    void storedTotalsGiveThePlainFigures_data()
    {
        // apartado is false only when both dates are blank, where the balances and the period
        // coincide.
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<bool>("apartado"); // the period read apart from the balances
        QTest::newRow("a month") << QDate(2025, 3, 1) << QDate(2025, 3, 31) << true;
        QTest::newRow("from a day") << QDate(2025, 3, 7) << QDate() << true;
        QTest::newRow("up to a day") << QDate() << QDate(2025, 2, 28) << true;
        QTest::newRow("every date") << QDate() << QDate() << false;
    }
    // Fills the stored totals, adds postings afterwards, changes rows, and requires the totals
    // path to match the plain path once the control table is gone.
    void storedTotalsGiveThePlainFigures()
    {
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(bool, apartado);
        TestDatabase db;
        TestEnvironment env;
        // Fixed clock, so the posting dated after it counts as a future one.
        env.clock = QDateTime(QDate(2025, 3, 20), QTime(12, 0));
        resumo::razao();
        resumo::foraDasSomas();
        QVERIFY(PreencherTotais());
        // Five postings per day over expense account 20 (one of them a client posting), supplier
        // 30 and remittance account 6.
        const auto lancamentos = [](const QString &dia) {
            resumo::lanc("20", dia, "D", "R", "D", 11.11, 0);
            resumo::lanc("20", dia, "C", "O", "D", 0, 0.123);
            resumo::lanc("20", dia, "D", "R", "C", 13, 0); // a client posting
            resumo::lanc("30", dia, "C", "O", "O", 0, 2.5, 3);
            resumo::lanc("6", dia, "D", "R", "O", 77.7, 0);
        };
        // Reads both summaries, checks which path each took, and returns their figures as text.
        const auto ler = [&](CaminhoSoma esperado) {
            const ConsultaApuracao r = ConsultaApuracaoContas(inicio, fim, "1");
            CaminhoSoma fornecedores = CaminhoSoma::Simples;
            const QList<SaldoFornecedor> f = ConsultaSaldosFornecedores("6", "1", &fornecedores);
            // An immediately called void lambda, because QCOMPARE and QVERIFY return from the
            // enclosing function on failure and ler must return a QString.
            [&] {
                QCOMPARE(fornecedores, esperado);
                QCOMPARE(r.caminhoSaldo, apartado ? esperado : CaminhoSoma::Simples);
                if (apartado && esperado == CaminhoSoma::Totais) {
                    QVERIFY2(r.sqlSaldo.contains("TOTAIS_SALDO") &&
                                 r.sqlSaldo.contains(":codempresa_t1 = 1"),
                             qPrintable(r.sqlSaldo));
                    QVERIFY(!sqlPorConta(r).isEmpty());
                }
            }();
            return figuras(r, f);
        };
        // One day inside the period, one earlier and one after the clock.
        lancamentos("10/03/2025");
        lancamentos("12/02/2025");
        lancamentos("05/05/2025"); // past the window
        // Undated: an expense and a supplier posting.
        ExecutarSql(DM->Con, "update conta set data = null where idconta in (?, ?)",
                    {QString::number(resumo::proximoId), QString::number(resumo::proximoId - 4)});
        // The first read after the fill folds the new postings into the totals, as the comment
        // says.
        ler(CaminhoSoma::Totais); // folds the deltas
        lancamentos("11/03/2025"); // left as deltas
        // A deletion and a flipped tipo1 after the fill, which the totals path must also reflect.
        ExecutarSql(DM->Con, "delete from conta where idconta = '114'"); // ALUGUEL, February
        ExecutarSql(DM->Con, "update conta set tipo1 = 'C' where idconta = '120'"); // FORNECEDOR A
        const QString totais = ler(CaminhoSoma::Totais);
        // With the control table emptied, both reads take the plain path.
        ExecutarSql(DM->Con, "delete from TOTAIS_CONTROLE");
        const QString simples = ler(CaminhoSoma::Simples);
        QCOMPARE(totais, simples);
        // What the plain reads give on this ledger, checked once by hand: ALUGUEL's
        // March money lines.
        if (inicio == QDate(2025, 3, 1))
            QVERIFY2(simples.startsWith(QString("20 %1 ").arg(qRound64((-100 + 40 + 25 - 11.11 -
                                                                        13 - 11.11 - 13) *
                                                                       10000))),
                     qPrintable(simples));
    }

    // The read of listed accounts gives the groups of the whole pass for those codes: one
    // listed twice, codes without postings, others left out.
    void listedAccountsEqualTheWholePass()
    {
        // Checks that reading a list of accounts gives the same groups as the whole pass
        // restricted to those codes.
        TestDatabase db;
        resumo::razao();
        resumo::foraDasSomas();
        QStringList codigos;
        // Codes 0 to 99 except 1 and 30, with 20 appended a second time.
        for (int i = 0; i < 100; ++i) {
            if (i != 1 && i != 30)
                codigos << QString::number(i);
        }
        codigos << "20";
        // Sums company 1 without account 0; :data1 feeds only the mark expression.
        const CondicaoSql soma{"a.idconta <> '0' and a.codempresa = :codempresa",
                               {{":codempresa", "1"}, {":data1", QDate(2025, 3, 1)}}};
        // The mark adds 1 for a posting on or after :data1 and 2 for a non-client posting, giving
        // values 0 to 3.
        const QString marca = "iif(a.data >= :data1, 1, 0) + iif(a.tipo3 <> 'C', 2, 0)";
        // Sorted keys of every field, so grouping order does not matter.
        const auto chaves = [](const QList<GrupoConta> &grupos) {
            QStringList r;
            for (const GrupoConta &g : grupos)
                r << QString("%1|%2|%3|%4|%5|%6|%7|%8")
                         .arg(g.codigo, g.tipo1, g.tipo2)
                         .arg(g.marca)
                         .arg(g.valor)
                         .arg(g.fino)
                         .arg(g.bruto)
                         .arg(g.linhas);
            r.sort();
            return r;
        };
        QList<GrupoConta> esperados;
        // The expected groups are the whole pass without codes 1 and 30; the duplicated 20 must
        // not double its group.
        for (const GrupoConta &g : SomaLancamentosPorConta(soma, marca)) {
            if (g.codigo != "1" && g.codigo != "30")
                esperados << g;
        }
        const QList<GrupoConta> lidos = SomaLancamentosDasContas(codigos, soma, marca);
        QVERIFY(!lidos.isEmpty());
        QCOMPARE(chaves(lidos), chaves(esperados));
        // An empty list reads nothing.
        QVERIFY(SomaLancamentosDasContas({}, soma, marca).isEmpty());
    }

    // A few accounts are read along the code index, never through the company's whole
    // range of the primary key, with new and with refreshed index statistics.
    void listedAccountsUseTheCodeIndex()
    {
        TestDatabase db;
        // 20000 postings spread over codes 1 to 500, 20 per day, so a full scan is costly enough
        // to show in the plan.
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino) values ('1', :i + 1, mod(:i, 500) + 1, "
                    "dateadd(day, :i / 20, date '2022-01-01'), iif(mod(:i, 3) = 0, 'D', 'C'), "
                    "'R', 'C', 'C', 10, 1); i = i + 1; end end");
        // Two expense accounts and one supplier, to read alongside the bulk postings.
        for (const char *codigo : {"8", "9"})
            resumo::pessoa(codigo, "D", "DESPESA");
        resumo::pessoa("10", "O", "FORNECEDOR");
        TestEnvironment env;
        env.clock = QDateTime(QDate(2022, 6, 15), QTime(12, 0));
        // New statistics, refreshed ones, then the stored totals there: the period is then
        // read apart, its dates on the same index.
        for (int vez = 0; vez < 3; ++vez) {
            // The second pass refreshes the index statistics, and the third fills the stored
            // totals.
            if (vez == 1)
                QVERIFY(DM->AtualizarEstatisticasIndices());
            if (vez == 2)
                QVERIFY(PreencherTotais());
            const ConsultaApuracao r =
                ConsultaApuracaoContas(QDate(2022, 1, 1), QDate(2022, 1, 31), "1");
            QCOMPARE(r.linhas.size(), 2);
            // Only with stored totals is the period read apart from the balances.
            QCOMPARE(r.caminhoSaldo, vez == 2 ? CaminhoSoma::Totais : CaminhoSoma::Simples);
            const QString sqlSoma = sqlPorConta(r);
            // The date range appears in the per-account statement only when the period is read
            // apart.
            QCOMPARE(sqlSoma.contains("a.data >= :data1 and a.data <= :data2)"), vez == 2);
            // The listed accounts are bound as one value holding codes 8 and 9.
            QVERIFY(r.sqlLinhas.contains(":contadasoma = 8, 9"));
            const QString sqlFornecedores =
                SqlSomaLancamentosPorConta(CondicaoDeUmaConta(CondicaoSomaFornecedores("1")));
            for (const QString &sql : {sqlSoma, sqlFornecedores}) {
                // Both the per-account statement and the supplier sum must go through the code
                // index, touching neither the primary key nor the date index.
                const QString p = plan(db.path(), sql);
                QVERIFY2(p.contains("IDX_CONTA_CODIGO_DATA") && !p.contains("PK_CONTA") &&
                             !p.contains("IDX_CONTA_DATA"),
                         qPrintable(p));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestUresumoconsulta)
#include "tst_uresumoconsulta.moc"
