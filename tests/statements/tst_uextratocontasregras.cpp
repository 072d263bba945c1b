/*
 * Checks the pure figures behind the employee, expense and supplier gold-entry statements, plus
 * the SQL those statements run. CalculaEntradaOuro and CalculaFicha take lines of two letters,
 * money, fine and gross, with debits already negative, and a previous balance; the tests compare
 * each line's running subtotals and the totals and ratios. The employee header row is checked
 * field by field against CamposTempRel, PDF base names against BasePDFExtrato, and the last test
 * loads a bulky ledger to confirm each statement's query uses the account and date index. No
 * window is needed, hence the GUI-less main.
 */
#include "data/udm.h"
#include "statements/uextratocontasregras.h"
#include "support/plan.h"
#include "support/testdatabase.h"

#include <QtTest>

// The figures of the supplier gold entries and of the linked client's ficha, the employee
// report's header row, the PDF names, and the plans of the three statements' reads.
class TestUextratocontasregras : public QObject
{
    Q_OBJECT

private:
    using Linhas = QList<LinhaEntradaOuro>;

private slots:
    // First row traced: fine runs from the previous 50 (58, 58, 52) while money runs from 0 (0,
    // -2000, -2000); gross nets 10 - 7 = 3, purity is credit fine over gross, 8 / 3 * 100, and
    // profit is (credit + debit) over credit, (8 - 6) / 8 * 100.
    void entradaOuro_data()
    {
        QTest::addColumn<Linhas>("linhas");
        QTest::addColumn<double>("anterior");
        QTest::addColumn<QList<double>>("subtotalR");
        QTest::addColumn<QList<double>>("subtotalF");
        QTest::addColumn<double>("creditos");
        QTest::addColumn<double>("debitos");
        QTest::addColumn<double>("bruto");
        QTest::addColumn<double>("gasto");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("lucro");
        // Amounts arrive signed: debits negative.
        QTest::newRow("fine from the previous balance, money from 0")
            << Linhas{{"C", "O", 0, 8, 10}, {"D", "R", -2000, 0, 0}, {"D", "O", 0, -6, -7}}
            << 50.0 << QList<double>{0, -2000, -2000} << QList<double>{58, 58, 52} << 8.0
            << -6.0 << 3.0 << -2000.0 << 8.0 / 3.0 * 100 << (8.0 - 6.0) / 8.0 * 100;
        // With no fine debit the profit is 0 rather than 100, purity is 9 / 10 * 100 = 90, and the
        // money 500 is the spend.
        QTest::newRow("credits without debits: no profit")
            << Linhas{{"C", "O", 0, 9, 10}, {"C", "R", 500, 0, 0}} << 0.0
            << QList<double>{0, 500} << QList<double>{9, 9} << 9.0 << 0.0 << 10.0 << 500.0
            << 90.0 << 0.0;
        // Gross 10 - 10 = 0 gives purity 0 instead of a division by zero; profit still uses the
        // credit, 7 / 8 * 100.
        QTest::newRow("net gross 0: no purity")
            << Linhas{{"C", "O", 0, 8, 10}, {"D", "O", 0, -1, -10}} << 1.0
            << QList<double>{0, 0} << QList<double>{9, 8} << 8.0 << -1.0 << 0.0 << 0.0 << 0.0
            << (8.0 - 1.0) / 8.0 * 100;
        // A first letter other than C or D keeps its line but adds to nothing: its subtotals stay
        // 0 and 2, and only the C money 10 counts.
        QTest::newRow("another letter: listed, no sums")
            << Linhas{{"X", "R", 99, 9, 9}, {"C", "R", 10, 0, 0}} << 2.0
            << QList<double>{0, 10} << QList<double>{2, 2} << 0.0 << 0.0 << 0.0 << 10.0 << 0.0
            << 0.0;
        // Without lines every figure is 0; the previous balance only reaches saldoGeral.
        QTest::newRow("no postings") << Linhas{} << 7.5 << QList<double>{} << QList<double>{}
                                     << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void entradaOuro()
    {
        QFETCH(Linhas, linhas);
        QFETCH(double, anterior);
        QFETCH(QList<double>, subtotalR);
        QFETCH(QList<double>, subtotalF);
        const EntradaOuro e = CalculaEntradaOuro(linhas, anterior);
        QList<double> r, f;
        for (const EntradaOuro::Linha &l : e.linhas) {
            r << l.subtotalR;
            f << l.subtotalF;
        }
        QCOMPARE(r, subtotalR);
        QCOMPARE(f, subtotalF);
        QTEST(e.creditoFino, "creditos");
        QTEST(e.debitoFino, "debitos");
        QTEST(e.bruto, "bruto");
        QTEST(e.valorGasto, "gasto");
        QTEST(e.teorMedio(), "teor");
        QTEST(e.percentualLucro(), "lucro");
        // The period balance is credit plus debit fine, and the general balance adds the previous
        // one.
        QCOMPARE(e.saldoPeriodo(), e.creditoFino + e.debitoFino);
        QCOMPARE(e.saldoGeral(), e.saldoPeriodo() + anterior);
    }

    void creditAndDebitColumns()
    {
        // A C line fills only the credit column with its fine and a D line only the debit column;
        // a line with an empty first letter fills neither.
        const EntradaOuro e =
            CalculaEntradaOuro({{"C", "O", 0, 8, 10}, {"D", "O", 0, -6, -7}, {"", "R", 5, 0, 0}}, 0);
        QCOMPARE(e.linhas.at(0).credito.toDouble(), 8.0);
        QVERIFY(e.linhas.at(0).debito.isNull());
        QCOMPARE(e.linhas.at(1).debito.toDouble(), -6.0);
        QVERIFY(e.linhas.at(1).credito.isNull());
        QVERIFY(e.linhas.at(2).credito.isNull() && e.linhas.at(2).debito.isNull());
    }

    // First row traced: period 10000 - 4000 - 3000 = 3000; subtotals run from 0, not from -500
    // (10000, 6000, 3000); what remains is closed minus delivered, 10000 - 7500 = 2500, matching
    // the general balance -500 + 3000.
    void ficha_data()
    {
        QTest::addColumn<Linhas>("linhas");
        QTest::addColumn<double>("anterior");
        QTest::addColumn<double>("periodo");
        QTest::addColumn<double>("fechado");
        QTest::addColumn<double>("entregue");
        QTest::addColumn<double>("restante");
        QTest::addColumn<QList<double>>("subtotais");
        // Closings credit the client; deliveries debit it (negative as read).
        QTest::newRow("delivered beyond the balance turns positive")
            << Linhas{{"C", "R", 10000, 0, 0}, {"D", "R", -4000, 0, 0}, {"D", "R", -3000, 0, 0}}
            << -500.0 << 3000.0 << 10000.0 << 7500.0 << 2500.0
            << QList<double>{10000, 6000, 3000};
        // Here too what remains is closed minus delivered, 0 - 200 = -200, while the general
        // balance is 300 - 100 = 200.
        QTest::newRow("a positive balance stays") << Linhas{{"D", "R", -100, 0, 0}} << 300.0
                                                  << -100.0 << 0.0 << 200.0 << -200.0
                                                  << QList<double>{-100};
        QTest::newRow("no rows") << Linhas{} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0
                                 << QList<double>{};
    }
    void ficha()
    {
        QFETCH(Linhas, linhas);
        QFETCH(double, anterior);
        const FichaFornecedor f = CalculaFicha(linhas, anterior);
        QTEST(f.periodo, "periodo");
        QTEST(f.fechado, "fechado");
        QTEST(f.entregue, "entregue");
        QTEST(f.restante(), "restante");
        QCOMPARE(f.geral(), anterior + f.periodo);
        QList<double> s;
        for (const FichaFornecedor::Linha &l : f.linhas)
            s << l.subtotalR;
        QTEST(s, "subtotais");
    }

    void employeeHeaderRow()
    {
        CabecalhoFuncionario c;
        c.codigo = "12";
        c.nome = "JOSE OPERADOR";
        c.endereco = "RUA A";
        c.bairro = "CENTRO";
        c.cidade = "CUIABA";
        c.estado = "MT";
        c.usuario = "CAIXA1";
        const QStringList campos = CamposTempRel();
        // The row must carry exactly one value per field of CamposTempRel, looked up below by
        // name.
        QCOMPARE(campos.size(), 22);
        const auto valor = [&](const QVariantList &v, const char *campo) {
            return v.at(campos.indexOf(QLatin1String(campo)));
        };
        QVariantList v = LinhaCabecalhoFuncionario(c);
        QCOMPARE(v.size(), campos.size());
        QCOMPARE(valor(v, "CODIGO").toString(), "12");
        QCOMPARE(valor(v, "DESCRICAO").toString(), "JOSE OPERADOR");
        QCOMPARE(valor(v, "TEXTO1").toString(), "Funcionário:");
        QCOMPARE(valor(v, "TEXTO7").toString(), "RUA A");
        QCOMPARE(valor(v, "TEXTO10").toString(), "MT");
        QCOMPARE(valor(v, "TEXTO6").toString(), "CAIXA1");
        QCOMPARE(valor(v, "TEXTO16").toString(), "Extrato de Funcionário");
        // Dates only when given, with their captions.
        QVERIFY(valor(v, "DATA1").isNull() && valor(v, "TEXTO2").isNull());
        c.inicio = QDate(2025, 3, 1);
        c.fim = QDate(2025, 3, 31);
        v = LinhaCabecalhoFuncionario(c);
        QCOMPARE(valor(v, "DATA1").toDate(), QDate(2025, 3, 1));
        QCOMPARE(valor(v, "TEXTO2").toString(), "Data Inicial:");
        QCOMPARE(valor(v, "DATA2").toDate(), QDate(2025, 3, 31));
        QCOMPARE(valor(v, "TEXTO3").toString(), "Data Final:");
    }

    void pdfBase()
    {
        // The code is trimmed and appended to the prefix under the folder; an empty code leaves
        // the bare prefix.
        QCOMPARE(BasePDFExtrato("/tmp/PDF", "CONTA_DESPESA_", " 42 "), "/tmp/PDF/CONTA_DESPESA_42");
        QCOMPARE(BasePDFExtrato("/tmp/PDF", "CONTA_FUNCIONARIO_", QString()),
                 "/tmp/PDF/CONTA_FUNCIONARIO_");
    }

    // Each statement reads one account's postings through (CODIGO, DATA), also in the
    // posting-id order of the expense statement.
    void plansUseTheAccountIndex()
    {
        TestDatabase db;
        // The block inserts 20000 postings over codes 1 to 500, one new day every 20 rows from
        // 2022-01-01, every third row a debit and tipo3 cycling F, D, O, so account 7 gets all
        // three kinds and 15 rows dated 2023.
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino) values ('1', :i + 1, mod(:i, 500) + 1, "
                    "dateadd(day, :i / 20, date '2022-01-01'), iif(mod(:i, 3) = 0, 'D', 'C'), "
                    "'R', substring('FDO' from mod(:i, 3) + 1 for 1), 'C', 10, 1); "
                    "i = i + 1; end end");
        // Fresh index statistics let the optimizer weigh the index against the rows just loaded.
        QVERIFY(DM->AtualizarEstatisticasIndices());
        const QList<std::tuple<QString, QString, QString>> casos = {
            {MontaSqlContaFuncionario(), "F", OrdemData},
            {MontaSqlContaDespesa(), "D", OrdemIdConta},
            {MontaSqlEntradaOuro(), "O", OrdemData}};
        for (const auto &[base, tipo, ordem] : casos) {
            FiltroExtrato f;
            f.conta = "7";
            f.inicio = QDate(2023, 1, 1);
            f.fim = QDate(2023, 12, 31);
            f.tipoConta = tipo;
            f.codEmpresa = "1";
            const QString sql = ConsultaExtrato(base, f, ordem).texto;
            // On failure the plan text is printed to show which access path was chosen.
            QVERIFY2(plan(db.path(), sql).contains("IDX_CONTA_CODIGO_DATA"),
                     qPrintable(plan(db.path(), sql)));
        }
    }
};

QTEST_GUILESS_MAIN(TestUextratocontasregras)
#include "tst_uextratocontasregras.moc"
