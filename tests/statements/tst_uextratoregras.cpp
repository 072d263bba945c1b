/*
 * Tests the rules shared by the statements: the running balance, the ledger sums, the rows' SQL,
 * the title-click sort, the locate filters and the report's sub-totals. SaldoCorrente walks rows
 * one at a time. TotaisDosGrupos and SaldoAssinado build totals from SomaLancamentos' grouped
 * sums, and several tests require the walk and the grouped sums to agree row for row. The SQL
 * tests check that values are bound and not spliced into the text. They also check that the
 * Firebird plan reads along the expected index. The database tests insert postings through DM->Con
 * while a TestDatabase is in scope.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usomalancamentos.h"
#include "statements/ucaixaregras.h"
#include "statements/uestatisticaregras.h"
#include "statements/uextratoregras.h"
#include "support/plan.h"
#include "support/testdatabase.h"

#include <QtTest>

// The statements' shared rules: the running balance, the sums of the ledger under the same
// rules, the rows' SQL, the title-click sort and the report's sub-totals.
class TestUextratoregras : public QObject
{
    Q_OBJECT

private:
    // One input row for caminhar: the posting's TIPO1 letter, its amount and its stored TIPO4.
    struct Linha {
        const char *tipo1;
        double valor;
        const char *tipo4; // nullptr: null
    };
    // Walks the rows from a previous balance of 100 real and 10 fine, and records the real
    // sub-total after each row. Each row's fine is a tenth of its amount, so the fine sub-total
    // must stay a tenth of the real one. When it does not, a -1 is appended, which lengthens the
    // list and makes any comparison against the expected balances fail.
    static QList<double> caminhar(const QList<Linha> &linhas, RegraTipo4 regra)
    {
        SaldoCorrente s(regra);
        s.iniciar(100, 10);
        QList<double> r;
        for (const Linha &l : linhas) {
            // A nullptr TIPO4 becomes a null QString, so the rules see a null value rather than
            // the text "null".
            s.linha(l.tipo1, l.tipo4 ? QString(l.tipo4) : QString(), l.valor, l.valor / 10);
            r << s.subtotalR();
            // The fine walks alongside.
            if (!qFuzzyCompare(s.subtotalO() * 10, s.subtotalR()))
                r << -1;
        }
        return r;
    }
    // Inserts one posting into conta with TIPO3 fixed to 'C'. Any QVariant argument may be null to
    // store SQL NULL. Company "1" and TIPO2 "R" are the defaults.
    static void lancamento(int id, const QVariant &codigo, const QVariant &data,
                           const QVariant &tipo1, const QVariant &tipo4, const QVariant &valor,
                           const QVariant &fino, const QString &tipo2 = "R",
                           const QVariant &bruto = QVariant(), const QString &empresa = "1")
    {
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, bruto) values (?, ?, ?, ?, ?, ?, 'C', ?, ?, ?, ?)",
                    {empresa, QString::number(id), codigo, data, tipo1, tipo2, tipo4, valor, fino,
                     bruto});
    }

private slots:
    // The same four rows under each rule. The third row's TIPO4 'N' and the fourth row's null
    // TIPO4 are the cases that separate them. Example with VazioComoC: 100+50=150, 150-30=120, the
    // 'N' row is skipped so 120, then the null counts as C so 120-10=110. With Todas the 999
    // counts too: 120+999=1119, then 1109.
    void balanceWalk_data()
    {
        QTest::addColumn<int>("regra");
        QTest::addColumn<QList<double>>("saldos");
        QTest::newRow("empty or null as C") << int(RegraTipo4::VazioComoC)
                                            << QList<double>{150, 120, 120, 110};
        QTest::newRow("stored C only") << int(RegraTipo4::SomenteC)
                                       << QList<double>{150, 120, 120, 120};
        QTest::newRow("every row") << int(RegraTipo4::Todas)
                                   << QList<double>{150, 120, 1119, 1109};
    }
    void balanceWalk()
    {
        QFETCH(int, regra);
        QFETCH(QList<double>, saldos);
        const QList<Linha> linhas = {{"C", 50, "C"}, {"D", 30, "C"}, {"C", 999, "N"},
                                     {"D", 10, nullptr}};
        // The rule is carried through the data table as an int and cast back, so RegraTipo4 needs
        // no metatype registration.
        QCOMPARE(caminhar(linhas, RegraTipo4(regra)), saldos);
    }

    void walkTotalsAndSignConvention()
    {
        // The default-constructed walk counts an empty TIPO4 (the 'D' row) but skips the 'N' row,
        // as VazioComoC does in balanceWalk.
        SaldoCorrente s;
        s.iniciar(100, 1);
        s.linha("C", "C", 50, 5);
        s.linha("X", "", 20, 2); // neither C nor D: listed, counted nowhere
        s.linha("D", "", 15, 1);
        s.linha("C", "N", 999, 9);
        // Traced: credits 50, debits 15, period 50-15=35, current 100+35=135. Fine: 1+5-1=5.
        // linhas is 4 because it counts every row passed in, including the 'X' row and the 'N' row
        // that change no total.
        const TotaisExtrato &t = s.totais();
        QCOMPARE(t.creditoR, 50.0);
        QCOMPARE(t.debitoR, 15.0);
        QCOMPARE(t.periodoR(), 35.0);
        QCOMPARE(t.atualR(), 135.0);
        QCOMPARE(t.atualO(), 5.0);
        QCOMPARE(t.linhas, 4);

        // Signed rows carry their sign; debits still add up positive.
        SaldoCorrente a(RegraTipo4::Todas, ConvencaoSinal::ComSinal);
        a.iniciar(0, 0);
        a.linha("C", "C", 50, 0);
        a.linha("D", "C", -30, 0);
        QCOMPARE(a.subtotalR(), 20.0);
        QCOMPARE(a.totais().debitoR, 30.0);
        QCOMPARE(a.totais().creditoR, 50.0);
    }

    // The totals of one grouped read equal walking every row, whatever the letters and
    // null amounts; the previous balance counts 'C' and 'D' only, 'N' rows included.
    void groupedTotalsEqualTheWalk()
    {
        // Nine postings. Rows 1 to 8 are for account 7 and cover every case: an empty TIPO4, 'N',
        // a null TIPO4, an odd letter, lower case, a null TIPO1 and a null amount. Row 9 is for
        // account 8 and must stay out of every figure.
        TestDatabase db;
        const QDate d(2025, 3, 10);
        lancamento(1, "7", d, "C", "C", 50.0, 5.0);
        lancamento(2, "7", d, "D", "", 30.0, 3.0);
        lancamento(3, "7", d, "C", "N", 999.0, 9.0);
        lancamento(4, "7", d, "D", QVariant(), 10.0, QVariant());
        lancamento(5, "7", d, "X", "C", 7.0, 0.7);  // odd letter: counted nowhere
        lancamento(6, "7", d, "c", "c", 4.0, 0.4);  // lower case is not 'C'
        lancamento(7, "7", d, QVariant(), "C", 3.0, 0.3);
        lancamento(8, "7", d, "C", "C", QVariant(), 2.0);
        lancamento(9, "8", d, "C", "C", 1000.0, 1.0); // another account
        // Runs the same comparison under the rule values 0, 1 and 2, each cast to RegraTipo4.
        for (int regra : {0, 1, 2}) {
            // The global company code is set to the same company as f.codEmpresa before the
            // condition is built.
            CodEmpresa = "1";
            FiltroExtrato f;
            f.conta = "7";
            f.codEmpresa = "1";
            f.tipoConta = "C";
            // No dates are set, so DoPeriodo covers every posting of account 7.
            const CondicaoSql c = CondicaoExtrato(f, Periodo::DoPeriodo);
            const TotaisExtrato grupos =
                TotaisDosGrupos(SomaLancamentos(c), 100, 10, RegraTipo4(regra));
            SaldoCorrente s{RegraTipo4(regra)};
            s.iniciar(100, 10);
            QSqlQuery q = ExecutarSql(DM->Con, "select a.tipo1, a.tipo4, a.valor, a.fino from "
                                               "conta a where a.codigo = '7' order by a.idconta");
            while (q.next())
                s.linha(q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                        q.value(3).toDouble());
            QCOMPARE(grupos.creditoR, s.totais().creditoR);
            QCOMPARE(grupos.debitoR, s.totais().debitoR);
            QCOMPARE(grupos.creditoO, s.totais().creditoO);
            QCOMPARE(grupos.debitoO, s.totais().debitoO);
            QCOMPARE(grupos.atualR(), s.subtotalR());
            // linhas counts the eight account-7 rows, including those counted nowhere. Row 9, of
            // account 8, is excluded.
            QCOMPARE(grupos.linhas, 8);
        }
        // Previous balance: only 'C' and 'D' count, whatever TIPO4 says.
        CondicaoSql anterior{"a.codigo = :c", {{":c", "7"}}};
        const SomaValores s = SaldoAssinado(SomaLancamentos(anterior));
        // Only upper-case 'C' and 'D' count: +50, -30, +999 (its 'N' TIPO4 ignored), -10. Row 8's
        // null amount adds nothing. Rows 5 to 7 (the odd letter, lower case and null TIPO1) add
        // nothing.
        QCOMPARE(s.valor, 50.0 - 30 + 999 - 10);
        QCOMPARE(s.linhas, 8);
    }

    // A posting whose TIPO1 is neither 'C' nor 'D' counted as a debit on the screen, was
    // skipped by the report and left out of the next period's previous balance: the last
    // sub-total disagreed with "Saldo Atual" on the same page. It counts nowhere, one way for
    // every rule: the walk's balance, the grouped totals, the report's last sub-total and the
    // previous balance of the next period are one figure.
    void oddTipo1CountsOneWay_data()
    {
        QTest::addColumn<int>("regra");
        QTest::addColumn<QVariant>("letra");
        // Each of the three rules is crossed with four odd TIPO1 values, giving twelve rows: a
        // foreign letter, a lower-case c, a blank, and SQL NULL.
        for (const auto &[nome, regra] :
             {std::pair{"empty as C", RegraTipo4::VazioComoC},
              std::pair{"stored C", RegraTipo4::SomenteC}, std::pair{"every row", RegraTipo4::Todas}}) {
            QTest::addRow("%s, X", nome) << int(regra) << QVariant(QStringLiteral("X"));
            QTest::addRow("%s, lower-case c", nome) << int(regra) << QVariant(QStringLiteral("c"));
            QTest::addRow("%s, blank", nome) << int(regra) << QVariant(QStringLiteral(" "));
            QTest::addRow("%s, null", nome) << int(regra) << QVariant();
        }
    }
    void oddTipo1CountsOneWay()
    {
        QFETCH(int, regra);
        QFETCH(QVariant, letra);
        TestDatabase db;
        CodEmpresa = "1";
        const QDate d(2025, 3, 10);
        lancamento(1, "7", d, "C", "C", 1728.98, 2.0);
        // The odd posting sits between a credit and a debit, so each path must carry the balance
        // past it unchanged.
        lancamento(2, "7", d.addDays(1), letra, "C", 67.91, 0.5);
        lancamento(3, "7", d.addDays(2), "D", "C", 100.0, 0.25);
        FiltroExtrato f;
        f.conta = "7";
        f.codEmpresa = "1";
        f.tipoConta = "C";
        // The period runs from the first posting's day to the last posting's day, so all three
        // rows fall inside it.
        f.inicio = d;
        f.fim = d.addDays(2);

        SaldoCorrente walk{RegraTipo4(regra)};
        walk.iniciar(0, 0);
        QList<LinhaExtrato> linhas;
        QSqlQuery q = ExecutarSql(DM->Con, "select a.tipo1, a.tipo4, a.valor, a.fino from conta a "
                                           "where a.codigo = '7' order by a.idconta");
        QList<double> saldos;
        while (q.next()) {
            walk.linha(q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                       q.value(3).toDouble());
            saldos << walk.subtotalR();
            // The report's rows are built from the same read as the walk, so a null letter reaches
            // SubtotaisRelatorio as an empty string.
            linhas << LinhaExtrato{q.value(0).toString(), q.value(1).toString(),
                                   q.value(2).toDouble(), q.value(3).toDouble()};
        }
        // 1728.98 credit minus the 100.00 debit. The odd 67.91 is in neither total, so the balance
        // after the odd row repeats 1728.98.
        const double atual = 1728.98 - 100.0;
        QCOMPARE(saldos, QList<double>({1728.98, 1728.98, atual}));
        QCOMPARE(walk.totais().atualR(), atual);
        QCOMPARE(walk.totais().debitoR, 100.0);
        // Fine: 2.0 - 0.25 = 1.75. The odd row's 0.5 is ignored exactly as its amount is.
        QCOMPARE(walk.totais().atualO(), 1.75);
        const TotaisExtrato grupos = TotaisDosGrupos(
            SomaLancamentos(CondicaoExtrato(f, Periodo::DoPeriodo)), 0, 0, RegraTipo4(regra));
        QCOMPARE(grupos.atualR(), atual);
        QCOMPARE(grupos.debitoR, 100.0);
        const QList<SubtotalLinha> relatorio = SubtotaisRelatorio(linhas, 0, 0, RegraTipo4(regra));
        // The report's last sub-total must be the same figure as the walk's current balance and
        // the grouped totals.
        QCOMPARE(relatorio.last().real, atual);
        // Index 1 is the odd posting. It is marked as not counting, so the report prints no
        // sub-total for it.
        QVERIFY(!relatorio.at(1).conta);
        FiltroExtrato seguinte = f;
        // The next period starts the day after the last posting and has no end. Its previous
        // balance therefore reads all three rows before that start.
        seguinte.inicio = d.addDays(3);
        seguinte.fim = QDate();
        const SomaValores anterior =
            SaldoAssinado(SomaLancamentos(CondicaoExtrato(seguinte, Periodo::Anterior)));
        QCOMPARE(anterior.valor, atual);
        QCOMPARE(anterior.fino, 1.75);
    }

    // The average fineness is fine divided by gross, e.g. 9.3/10 = 0.93. When either side is zero,
    // or both are negative (where the division alone would give 0.5), the result is 0.
    void averageFineness_data()
    {
        QTest::addColumn<double>("fino");
        QTest::addColumn<double>("bruto");
        QTest::addColumn<double>("media");
        QTest::newRow("both positive") << 9.3 << 10.0 << 0.93;
        QTest::newRow("net zero fine") << 0.0 << 10.0 << 0.0;
        QTest::newRow("net zero gross") << 5.0 << 0.0 << 0.0;
        QTest::newRow("negative") << -5.0 << -10.0 << 0.0;
    }
    void averageFineness()
    {
        QFETCH(double, fino);
        QFETCH(double, bruto);
        QFETCH(double, media);
        // The fine and gross go in the second and third places of SomaValores, with a row count of
        // one.
        QCOMPARE(MediaFino(SomaValores{0, fino, bruto, 1}), media);
    }

    void conditionsAreBound()
    {
        FiltroExtrato f;
        // The account and company carry quote-and-comment text. The checks below require it to
        // appear only in the bound parameters.
        f.conta = "12' or '1'='1";
        f.inicio = QDate(2025, 1, 1);
        f.fim = QDate(2025, 12, 31);
        f.tipo1 = "C";
        f.tipo2 = "O";
        f.tipoConta = "C";
        f.codEmpresa = "1' --";
        const CondicaoSql c = ConsultaExtrato("select a.* from conta a", f, OrdemData);
        QVERIFY(!c.texto.contains("'1'='1"));
        QVERIFY(!c.texto.contains("--"));
        QVERIFY(c.texto.contains("a.data >= :data1"));
        QVERIFY(c.texto.contains("a.data <= :data2"));
        // Single-letter kinds are written into the SQL as literals, while the dates go in as
        // :data1 and :data2.
        QVERIFY(c.texto.contains("a.tipo1 = 'C' and a.tipo2 = 'O'"));
        QCOMPARE(c.parametros.size(), 4);
        // The first bound parameter is the account, passed through unchanged, quote and all.
        QCOMPARE(c.parametros.at(0).second.toString(), f.conta);
        // The previous balance reads everything before the start, and no end.
        const CondicaoSql a = CondicaoExtrato(f, Periodo::Anterior);
        QVERIFY(a.texto.contains("a.data < :inicio"));
        QVERIFY(!a.texto.contains(":data2"));
        // A kind that is no single letter never reaches the SQL.
        f.tipo1 = "C' or 1=1 --";
        QVERIFY(!CondicaoExtrato(f, Periodo::DoPeriodo).texto.contains("1=1"));
    }

    // The cash books: the stored TIPO4 compared exactly, every account left out bound, in
    // the rows and the previous balance alike.
    void cashConditions()
    {
        // No end date and no single account: the cash books filter by stored TIPO4 and leave a
        // list of accounts out.
        FiltroExtrato f;
        f.tipo4 = "C";
        f.contasExcluidas = {"5", "7' or '1'='1"};
        f.inicio = QDate(2025, 3, 1);
        f.codEmpresa = "1";
        for (Periodo p : {Periodo::DoPeriodo, Periodo::Anterior}) {
            const CondicaoSql c = CondicaoExtrato(f, p);
            // The collate makes TIPO4 an exact stored-value comparison in both periods. QVERIFY2
            // prints the SQL when the check fails.
            QVERIFY2(c.texto.contains("a.tipo4 collate WIN1252 = 'C'"), qPrintable(c.texto));
            // Excluded accounts are bound one parameter each, named by position, in list order.
            // The second one carries the quote text.
            QVERIFY(c.texto.contains("a.codigo not in (:excluida0, :excluida1)"));
            // This posting-id condition is added in both periods.
            QVERIFY(c.texto.contains("a.idconta <> '0'"));
            QVERIFY(!c.texto.contains("'1'='1"));
            QCOMPARE(c.parametros.at(0).second.toString(), "5");
            QCOMPARE(c.parametros.at(1).second.toString(), f.contasExcluidas.at(1));
        }
        // A TIPO4 that is not a single letter never reaches the SQL, as with TIPO1.
        f.tipo4 = "C' or 1=1 --";
        QVERIFY(!CondicaoExtrato(f, Periodo::DoPeriodo).texto.contains("1=1"));
    }

    // Always in memory, never a new search; the third click drops the order and locates
    // by the history.
    void cashSortCycle()
    {
        // The state starts with no direction on DATA, column 2. Each later click passes the
        // previous step's state back in, so the three clicks form one cycle on the same column.
        PassoOrdem p = ClicarTituloCaixa({"", "DATA", 2}, "VALOR", 6);
        QCOMPARE(p.estado.direcao, "ASC");
        // Ascending sorts the loaded rows by field list, with no new search.
        QCOMPARE(p.camposMemoria, "VALOR");
        QVERIFY(!p.pesquisar);
        p = ClicarTituloCaixa(p.estado, "VALOR", 6);
        QCOMPARE(p.estado.direcao, "DESC");
        // Descending switches to a named in-memory index instead of a field list.
        QCOMPARE(p.indiceMemoria, "IDX_VALOR");
        QVERIFY(!p.pesquisar);
        p = ClicarTituloCaixa(p.estado, "VALOR", 6);
        QCOMPARE(p.estado.direcao, "");
        // The third click leaves VALOR: it returns to HISTORICO at column 0 with no direction, the
        // normal title colour and no in-memory sort.
        QCOMPARE(p.estado.campo, "HISTORICO");
        QCOMPARE(p.estado.coluna, 0);
        QCOMPARE(p.cor, CorTituloNormal);
        QVERIFY(p.camposMemoria.isEmpty() && p.indiceMemoria.isEmpty());
        QVERIFY(!p.pesquisar);
    }

    // Columns outside the allowed list, a direction other than ASC or DESC, SQL text in either
    // argument, or running balances turned off all fall back to OrdemData. Otherwise the field is
    // upper-cased and prefixed with a.; CREDITO and DEBITO map to a.VALOR; NOME and USUARIO come
    // from joined tables and take no prefix.
    void orderClause_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("direcao");
        QTest::addColumn<bool>("usaSubtotal");
        QTest::addColumn<QString>("ordem");
        QTest::newRow("column asc") << "HISTORICO" << "ASC" << true << "order by a.HISTORICO ASC";
        // Both the field and the direction are matched case-insensitively and emitted upper-case.
        QTest::newRow("lower case") << "data" << "desc" << true << "order by a.DATA DESC";
        QTest::newRow("credit by amount") << "CREDITO" << "DESC" << true << "order by a.VALOR DESC";
        QTest::newRow("debit by amount") << "DEBITO" << "ASC" << true << "order by a.VALOR ASC";
        QTest::newRow("name unprefixed") << "NOME" << "ASC" << true << "order by NOME ASC";
        QTest::newRow("user unprefixed") << "USUARIO" << "DESC" << true << "order by USUARIO DESC";
        QTest::newRow("no direction") << "VALOR" << "" << true << OrdemData;
        QTest::newRow("odd direction") << "VALOR" << "ASC; delete from conta" << true << OrdemData;
        QTest::newRow("SQL as field") << "DATA; delete from conta" << "ASC" << true << OrdemData;
        QTest::newRow("not a column") << "SENHA" << "ASC" << true << OrdemData;
        // A valid field and direction still give OrdemData when usaSubtotal is false.
        QTest::newRow("no running balances") << "VALOR" << "DESC" << false << OrdemData;
    }
    void orderClause()
    {
        QFETCH(QString, campo);
        QFETCH(QString, direcao);
        QFETCH(bool, usaSubtotal);
        QFETCH(QString, ordem);
        // The allowed list of columns that ClausulaOrdem checks the field against.
        const QStringList colunas = {"DATA", "HISTORICO", "VALOR", "CREDITO", "DEBITO", "NOME",
                                     "USUARIO"};
        QCOMPARE(ClausulaOrdem(campo, direcao, colunas, usaSubtotal), ordem);
    }

    // Only a NOME that is plainly the posting's person's name is ordered by the persons'
    // places: a join on anything more, or less, leaves the order to the server.
    void personNameOfTheSelect_data()
    {
        // Each row pairs a select with the expression its NOME column is taken from, or an empty
        // string when no person's name is recognised.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expressao"); // empty: none
        const QString gold = MontaSqlCaixaOuro();
        // The money cash book names the person with a COALESCE over B's columns, while the gold
        // one uses f.nome.
        QTest::newRow("money cash book") << MontaSqlCaixa() << "COALESCE(B.NOME,B.RAZAO)";
        QTest::newRow("gold cash book") << gold << "f.nome";
        // The join sides may be written either way round and wrapped in parentheses, and p.nome is
        // still recognised.
        QTest::newRow("sides swapped")
            << "select a.idconta, p.nome as NOME from conta a left join pessoas p on "
               "(p.codempresa = a.codempresa and p.codpessoa = a.codigo)"
            << "p.nome";
        // Any condition beyond company and person code, a missing company test, a join on another
        // code column or another table, or a name not taken from the person alone, all give no
        // expression.
        QTest::newRow("a condition more")
            << "select a.idconta, p.nome as NOME from conta a left join pessoas p on "
               "p.codempresa = a.codempresa and p.codpessoa = a.codigo and p.tipo = 'C'"
            << "";
        QTest::newRow("the company left out")
            << "select a.idconta, p.nome as NOME from conta a left join pessoas p on "
               "p.codpessoa = a.codigo"
            << "";
        QTest::newRow("another code")
            << "select a.idconta, p.nome as NOME from conta a left join pessoas p on "
               "p.codempresa = a.codempresa and p.codpessoa = a.codusuario"
            << "";
        QTest::newRow("another table")
            << "select a.idconta, u.usuario as NOME from conta a left join usuario u on "
               "u.codempresa = a.codempresa and u.codpessoa = a.codigo"
            << "";
        QTest::newRow("a column of the posting")
            << "select a.idconta, a.historico as NOME from conta a"
            << "";
        QTest::newRow("two tables' columns")
            << "select a.idconta, coalesce(p.nome, a.historico) as NOME from conta a left join "
               "pessoas p on p.codempresa = a.codempresa and p.codpessoa = a.codigo"
            << "";
        QTest::newRow("no name") << "select a.idconta from conta a"
                                 << "";
    }
    void personNameOfTheSelect()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expressao);
        const std::optional<NomeDaPessoa> nome = NomeDaPessoaDoSelect(sql);
        // An empty expected expression stands for no result. Otherwise the found expression must
        // match the text exactly.
        QCOMPARE(nome.has_value(), !expressao.isEmpty());
        if (nome)
            QCOMPARE(nome->expressao, expressao);
    }

    // Each row starts from direction and field at column 3, then clicks a title at column 5.
    // memoria holds the expected in-memory field list, or an index name after an "index:" prefix.
    void sortMachine_data()
    {
        QTest::addColumn<QString>("direcao");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("clicado");
        QTest::addColumn<bool>("usaSubtotal");
        QTest::addColumn<QString>("novaDirecao");
        QTest::addColumn<QColor>("cor");
        QTest::addColumn<bool>("pesquisa");
        QTest::addColumn<QString>("memoria"); // fields or "index:" name
        QTest::newRow("other field") << "DESC" << "DATA" << "VALOR" << true << "ASC"
                                     << CorTituloAsc << true << "";
        QTest::newRow("no direction") << "" << "VALOR" << "VALOR" << true << "ASC"
                                      << CorTituloAsc << true << "";
        // The clicked "valor" matches the stored "VALOR" case-insensitively, so it advances the
        // direction instead of restarting at ASC.
        QTest::newRow("asc to desc") << "ASC" << "VALOR" << "valor" << true << "DESC"
                                     << CorTituloDesc << true << "";
        // With running balances on, every click runs a new search. After DESC comes no direction
        // and the normal colour, still on the clicked field.
        QTest::newRow("desc to date") << "DESC" << "VALOR" << "VALOR" << true << ""
                                      << CorTituloNormal << true << "";
        // With usaSubtotal false, ASC and DESC sort in memory without a search. The third click
        // turns the memory sort off and searches again.
        QTest::newRow("memory: asc") << "" << "DATA" << "VALOR" << false << "ASC"
                                     << CorTituloAsc << false << "VALOR";
        QTest::newRow("memory: desc") << "ASC" << "VALOR" << "VALOR" << false << "DESC"
                                      << CorTituloDesc << false << "index:IDX_VALOR";
        QTest::newRow("memory: off") << "DESC" << "VALOR" << "VALOR" << false << ""
                                     << CorTituloNormal << true << "";
    }
    void sortMachine()
    {
        QFETCH(QString, direcao);
        QFETCH(QString, campo);
        QFETCH(QString, clicado);
        QFETCH(bool, usaSubtotal);
        QFETCH(QString, novaDirecao);
        QFETCH(QColor, cor);
        QFETCH(bool, pesquisa);
        QFETCH(QString, memoria);
        // The result always takes the clicked field and column, whatever the step.
        const PassoOrdem p = ClicarTitulo({direcao, campo, 3}, clicado, 5, usaSubtotal);
        QCOMPARE(p.estado.direcao, novaDirecao);
        QCOMPARE(p.estado.campo, clicado);
        QCOMPARE(p.estado.coluna, 5);
        QCOMPARE(p.cor, cor);
        QCOMPARE(p.pesquisar, pesquisa);
        // Rows with the "index:" prefix compare the index name, and all others compare the field
        // list. For the search rows the field list must be empty.
        QCOMPARE(memoria.startsWith("index:") ? "index:" + p.indiceMemoria : p.camposMemoria,
                 memoria);
    }

    void locateFilters()
    {
        // The text is wrapped in asterisks and its quote is doubled. Empty text gives no filter.
        QCOMPARE(FiltroLocalizarTexto("HISTORICO", "d'agua"), "HISTORICO = '*d''agua*'");
        QCOMPARE(FiltroLocalizarTexto("HISTORICO", ""), "");
        // A dd/MM/yyyy entry is rewritten as yyyy-MM-dd inside asterisks. A mask not fully filled
        // in, or an impossible day, gives no filter.
        QCOMPARE(FiltroLocalizarData("DATA", "05/03/2025"), "DATA = '*2025-03-05*'");
        QCOMPARE(FiltroLocalizarData("DATA", "05/03/202_"), "");
        QCOMPARE(FiltroLocalizarData("DATA", "31/02/2025"), "");
    }

    void clientCodes_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("valido");
        // Surrounding blanks are ignored. Between one and twelve digits are accepted. Anything
        // with a non-digit, or an empty code, is rejected.
        QTest::newRow("digits") << "123" << true;
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("twelve digits") << "123456789012" << true;
        QTest::newRow("thirteen digits") << "1234567890123" << false;
        QTest::newRow("letters") << "12A" << false;
        QTest::newRow("quote") << "1'2" << false;
        QTest::newRow("empty") << "" << false;
    }
    void clientCodes()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, valido);
        QCOMPARE(CodigoContaValido(codigo), valido);
    }

    // Per row, from the previous balance; a row that does not count has no sub-total.
    void reportSubtotals()
    {
        // Default rule, starting from 100 real and 10 fine. The 'N' row and the 'X' row do not
        // count.
        const QList<LinhaExtrato> linhas = {{"C", "C", 50, 5}, {"D", "C", 30, 3},
                                            {"C", "N", 999, 9}, {"X", "C", 7, 1},
                                            {"D", "C", 10, 1}};
        const QList<SubtotalLinha> s = SubtotaisRelatorio(linhas, 100, 10);
        QCOMPARE(s.size(), 5);
        QCOMPARE(s.at(0).real, 150.0);
        // 150 - 30 = 120. The fine follows the same way: 10 + 5 - 3 = 12.
        QCOMPARE(s.at(1).real, 120.0);
        QCOMPARE(s.at(1).fino, 12.0);
        // Both non-counting rows keep their place in the list but are flagged, so the output still
        // has one entry per row.
        QVERIFY(!s.at(2).conta);
        QVERIFY(!s.at(3).conta);
        // 120 - 10 = 110, skipping the 999 and the 7.
        QCOMPARE(s.at(4).real, 110.0);
        // Computed again from the start: the same figures.
        QCOMPARE(SubtotaisRelatorio(linhas, 100, 10).at(4).real, 110.0);
    }

    // The report's total variables, by suffix pair: R/O for money and fine, O/F for the gold
    // cash book's gross and fine; any case; a blank suffix answers nothing.
    void reportTotalVariables_data()
    {
        // A name is a root (SAnterior, Creditos, Debitos, SAtual) followed by one of the two
        // suffixes. The first suffix selects the real slot and the second the fine slot.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("sufixoR");
        QTest::addColumn<QString>("sufixoO");
        QTest::addColumn<QVariant>("valor"); // invalid: not a total variable
        QTest::newRow("previous money") << "SAnteriorR" << "R" << "O" << QVariant(100.0);
        QTest::newRow("credits fine") << "CreditosO" << "R" << "O" << QVariant(7.0);
        QTest::newRow("debits money") << "DebitosR" << "R" << "O" << QVariant(30.0);
        // SAtualO is 10 + 7 - 3 = 14. satualr, matched in any case, is 100 + 50 - 30 = 120.
        QTest::newRow("balance fine") << "SAtualO" << "R" << "O" << QVariant(14.0);
        QTest::newRow("any case") << "satualr" << "R" << "O" << QVariant(120.0);
        // With the suffixes O and F, O selects the real slot (anterior 100) and F the fine slot
        // (debits 3).
        QTest::newRow("gross in money slot") << "SAnteriorO" << "O" << "F" << QVariant(100.0);
        QTest::newRow("fine in fine slot") << "DebitosF" << "O" << "F" << QVariant(3.0);
        // An empty fine suffix matches nothing, so SAtualO gets no value instead of a fine total.
        QTest::newRow("blank fine suffix") << "SAtualO" << "R" << "" << QVariant();
        QTest::newRow("other variable") << "SubTotalR" << "R" << "O" << QVariant();
        QTest::newRow("bare root") << "SAtual" << "R" << "O" << QVariant();
    }
    void reportTotalVariables()
    {
        QFETCH(QString, nome);
        QFETCH(QString, sufixoR);
        QFETCH(QString, sufixoO);
        QFETCH(QVariant, valor);
        // Only the previous, credit and debit figures are set. The current balances come from
        // them.
        TotaisExtrato t;
        t.anteriorR = 100;
        t.anteriorO = 10;
        t.creditoR = 50;
        t.creditoO = 7;
        t.debitoR = 30;
        t.debitoO = 3;
        const std::optional<double> v = VariavelTotais(t, nome, sufixoR, sufixoO);
        QCOMPARE(v.has_value(), valor.isValid());
        if (v)
            QCOMPARE(*v, valor.toDouble());
    }

    // One client's statement reads only that client's postings, through (CODIGO, DATA),
    // once the index statistics are up to date.
    void planUsesTheAccountIndex()
    {
        TestDatabase db;
        // Inserts 20000 postings for company 1. They cover 500 accounts of 40 postings each,
        // twenty postings a day over a thousand consecutive days, and every third posting is a
        // debit. That is enough rows for the optimiser to prefer an index once the statistics are
        // refreshed.
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino) values ('1', :i + 1, mod(:i, 500) + 1, "
                    "dateadd(day, :i / 20, date '2022-01-01'), iif(mod(:i, 3) = 0, 'D', 'C'), "
                    "'R', 'C', 'C', 10, 1); i = i + 1; end end");
        // Without fresh index statistics the plan would not reflect the inserted rows.
        QVERIFY(DM->AtualizarEstatisticasIndices());
        FiltroExtrato f;
        f.conta = "7";
        f.inicio = QDate(2023, 1, 1);
        f.fim = QDate(2023, 12, 31);
        f.tipoConta = "C";
        f.codEmpresa = "1";
        // The select joins pessoas on person code and company, as the statements do.
        const QString base = "select a.idconta, a.data, a.valor, f.nome from conta a left join "
                             "pessoas f on f.codpessoa = a.codigo and f.codempresa = a.codempresa";
        const QString linhas = ConsultaExtrato(base, f, OrdemData).texto;
        // The plan text returned for the statement's rows must name the (CODIGO, DATA) index. The
        // full plan is printed if it does not.
        QVERIFY2(plan(db.path(), linhas).contains("IDX_CONTA_CODIGO_DATA"),
                 qPrintable(plan(db.path(), linhas)));
        for (Periodo p : {Periodo::DoPeriodo, Periodo::Anterior}) {
            // Both the period's sums and the previous balance's sums, grouped by TIPO1, must also
            // use that index.
            const QString soma = "select sum(a.valor) from conta a where " +
                                 CondicaoExtrato(f, p).texto + " group by a.tipo1";
            QVERIFY2(plan(db.path(), soma).contains("IDX_CONTA_CODIGO_DATA"),
                     qPrintable(plan(db.path(), soma)));
        }
    }

    // The date order is read along an index, so the first rows come before the period is
    // read, never after a sort of it: the cash (every account) along the dates, one account
    // along its own dates, for the statements and the client statistics alike.
    void dateOrderIsReadAlongAnIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        // The select joins both the person and the user, as the statements do, so the joins cannot
        // push the plan into a sort.
        const QString base = "select a.idconta, a.data, a.valor, f.nome, g.usuario from conta a "
                             "left join pessoas f on f.codpessoa = a.codigo and f.codempresa = "
                             "a.codempresa left join usuario g on g.codusuario = a.codusuario "
                             "and g.codempresa = a.codempresa";
        // The cash filter: a year, TIPO2 'R', TIPO4 'C', two excluded accounts, and no single
        // account.
        FiltroExtrato caixa;
        caixa.inicio = QDate(2023, 1, 1);
        caixa.fim = QDate(2023, 12, 31);
        caixa.tipo2 = "R";
        caixa.tipo4 = "C";
        caixa.contasExcluidas = {"3", "5"};
        caixa.codEmpresa = "1";
        const auto extrato = [&](const FiltroExtrato &f) {
            // LeituraDaOrdem turns the date order into the SQL actually used for that filter, so
            // the cash and the single account may be ordered differently.
            return ConsultaExtrato(base, f, LeituraDaOrdem(OrdemData, f).sql).texto;
        };
        QTest::newRow("the cash of a year") << extrato(caixa) << "IDX_CONTA_DATA";
        FiltroExtrato conta = caixa;
        conta.tipo2.clear();
        conta.tipo4.clear();
        conta.contasExcluidas.clear();
        conta.tipoConta = "C";
        conta.conta = "7";
        // The same year with only one account: every cash condition is cleared and the account
        // kind and code are set.
        QTest::newRow("one account of a year") << extrato(conta) << "IDX_CONTA_CODIGO_DATA";
        // An empty account stands for every client, over one month. The second statistics row
        // names client 7 over a year.
        FiltroEstatistica todos{QString(), QDate(2023, 3, 1), QDate(2023, 3, 31), "1"};
        QTest::newRow("statistics of every client")
            << SqlLancamentosEstatistica(todos, OrdemEstatistica().leitura(todos).sql).texto
            << "IDX_CONTA_DATA";
        FiltroEstatistica um{"7", QDate(2023, 1, 1), QDate(2023, 12, 31), "1"};
        QTest::newRow("statistics of one client")
            << SqlLancamentosEstatistica(um, OrdemEstatistica().leitura(um).sql).texto
            << "IDX_CONTA_CODIGO_DATA";
    }
    void dateOrderIsReadAlongAnIndex()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        TestDatabase db;
        // The same 20000 postings as planUsesTheAccountIndex, inserted for each row of the table.
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino) values ('1', :i + 1, mod(:i, 500) + 1, "
                    "dateadd(day, :i / 20, date '2022-01-01'), iif(mod(:i, 3) = 0, 'D', 'C'), "
                    "'R', 'C', 'C', 10, 1); i = i + 1; end end");
        QVERIFY(DM->AtualizarEstatisticasIndices());
        const QString p = plan(db.path(), sql);
        // The plan must read in order along the expected index, and must contain no SORT step.
        QVERIFY2(p.contains("ORDER " + index), qPrintable(p));
        QVERIFY2(!p.contains("SORT"), qPrintable(p));
    }
};

// The GUI-less main runs the tests under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestUextratoregras)
#include "tst_uextratoregras.moc"
