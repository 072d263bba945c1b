/*
 * Tests TFconferencia_analize, which records the result of an analysis for a posting sent to
 * analysis. DiferencaAnalise and FinosIguais are checked directly. Each form case then seeds a
 * test database with loja, opens posting 50 through abrirLancamento, enters a result and saves
 * with BGRAVAR. Written rows are read back with novas, which flags any column outside the expected
 * fixed values. init sets the company, user and system date that saved rows must carry, and
 * TestEnvironment collects message boxes so each case can assert on them.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "postings/uconferencia_analize.h"
#include "postings/uconferenciaregras.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

// The analysis check: its difference rule, the two postings typed as a user types them,
// and a save that is whole or nothing.
class TestUconferenciaAnalize : public QObject
{
    Q_OBJECT

private:
    // Transit account 9, analysis account 10 (unless blank); posting 50 sent to analysis
    // with 120 gross and 100 fine.
    static void loja(const QString &contaAnalize = "10")
    {
        ExecutarSql(DM->Con,
                    "insert into parametros (codempresa, conta_transito, conta_analize) values "
                    "('1', '9', ?)",
                    {contaAnalize});
        DM->AbrirEmpresa("1");
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('1', '9', 'C', 'TRANSITO ANALISE', '2')");
        // Posting 50 supplies the values the new rows copy: 120 gross for the result row, and
        // 310.5 per thousand and 83.3333 purity for both rows.
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, bruto, mil, teor, historico, codusuario) values "
                    "('1', '50', '9', '2025-03-04', 'D', 'O', 'C', 'C', 0, 100, 120, 310.5, "
                    "83.3333, 'ENVIO PARA ANALISE', '1')");
    }
    struct Linha {
        QString tipo1, codigo, historico;
        double bruto, fino, mil, teor;
    };
    static QList<Linha> novas()
    {
        // Casting idconta to integer sorts the ids as numbers, so the result row comes before the
        // difference row. As text, an id of 100 would sort before 51.
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select tipo1, codigo, historico, bruto, fino, mil, teor, "
                                  "tipo2, tipo3, tipo4, valor, data, codusuario "
                                  "from conta where idconta <> '50' order by cast(idconta as "
                                  "integer)");
        QList<Linha> r;
        while (q.next()) {
            r << Linha{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble(),
                       q.value(6).toDouble()};
            // Columns not kept in Linha are checked here. A row not typed O/C/C, with a nonzero
            // valor, with a date other than DataSistema or with a user other than "1" gets a
            // marker appended to its historico. That marker fails the historico comparisons.
            if (q.value(7).toString() != "O" || q.value(8).toString() != "C" ||
                q.value(9).toString() != "C" || q.value(10).toDouble() != 0 ||
                q.value(11).toDate() != QDate(2025, 4, 2) || q.value(12).toString() != "1")
                r.last().historico += " (columns!)";
        }
        return r;
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        NomeUsuario.clear();
        // Saved rows must carry this date, and novas compares against it.
        DataSistema = QDate(2025, 4, 2);
    }

    void differenceRule_data()
    {
        QTest::addColumn<double>("resultado");
        QTest::addColumn<double>("fino");
        QTest::addColumn<double>("diferenca");
        // The difference is the fine shortfall or excess in absolute value: 98.5 against 100 gives
        // 1.5, and 105 gives 5. A result of zero or below gives no difference.
        QTest::newRow("below") << 98.5 << 100.0 << 1.5;
        QTest::newRow("zero") << 0.0 << 100.0 << 0.0;
        QTest::newRow("negative") << -3.0 << 100.0 << 0.0;
        QTest::newRow("equal") << 100.0 << 100.0 << 0.0;
        QTest::newRow("above") << 105.0 << 100.0 << 5.0;
        QTest::newRow("four decimals") << 99.9999 << 100.0 << 0.0001;
    }
    void differenceRule()
    {
        QFETCH(double, resultado);
        QFETCH(double, fino);
        QFETCH(double, diferenca);
        QCOMPARE(DiferencaAnalise(resultado, fino), diferenca);
        // Fine amounts count as equal within a tolerance that lies between 0.00004 and 0.0001.
        QVERIFY(FinosIguais(100, 100.00004));
        QVERIFY(!FinosIguais(100, 100.0001));
    }

    // Typed as a user types: the result, perhaps a difference over the computed one, then
    // "&Gravar".
    void typedCheck_data()
    {
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QString>("diferenca"); // typed over the box; empty: as computed
        QTest::addColumn<double>("caixa");      // the box before "&Gravar"
        QTest::addColumn<QString>("tipo1");     // empty: nothing written
        QTest::addColumn<double>("finoResultado");
        QTest::addColumn<double>("finoDiferenca");
        // A result below the fine writes both rows as debit D, and a result above it writes them
        // as credit C. An equal result writes nothing. A result of 0 still writes two D rows, both
        // with zero fine.
        QTest::newRow("98.5 of 100") << "98.5" << "" << 1.5 << "D" << 98.5 << 1.5;
        QTest::newRow("pt_BR comma") << "98,5" << "" << 1.5 << "D" << 98.5 << 1.5;
        QTest::newRow("result 0") << "0" << "" << 0.0 << "D" << 0.0 << 0.0;
        QTest::newRow("equal") << "100" << "" << 0.0 << "" << 0.0 << 0.0;
        // A difference typed over the box replaces the computed 1.5, and the typed value is what
        // gets saved.
        QTest::newRow("hand-typed difference") << "98.5" << "2" << 2.0 << "D" << 98.5 << 2.0;
        QTest::newRow("105 for 100") << "105" << "" << 5.0 << "C" << 105.0 << 5.0;
    }
    void typedCheck()
    {
        QFETCH(QString, resultado);
        QFETCH(QString, diferenca);
        QFETCH(double, caixa);
        QFETCH(QString, tipo1);
        QFETCH(double, finoResultado);
        QFETCH(double, finoDiferenca);
        TestDatabase db;
        TestEnvironment env;
        loja();
        TFconferencia_analize f;
        f.abrirLancamento("1", "50");
        QCOMPARE(f.enome->text(), "TRANSITO ANALISE");
        QCOMPARE(f.ehistorico->text(), "ENVIO PARA ANALISE");
        f.show();
        f.activateWindow();
        // Key clicks go to the focused widget, so the window must be active before typing starts.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.rresultado->setFocus();
        QTest::keyClicks(f.rresultado, resultado);
        if (!diferenca.isEmpty()) {
            f.rdiferencafino->setFocus();
            f.rdiferencafino->selectAll();
            QTest::keyClicks(f.rdiferencafino, diferenca);
        }
        // Checked before saving, so this is the difference the user would see in the box, whether
        // computed or typed.
        QCOMPARE(f.rdiferencafino->value(), caixa);
        f.BGRAVAR->setFocus();
        // Return on the focused button saves, as a user pressing Enter would.
        QTest::keyClick(f.BGRAVAR, Qt::Key_Return);
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        const QList<Linha> linhas = novas();
        if (tipo1.isEmpty()) {
            QVERIFY(linhas.isEmpty());
            return;
        }
        QCOMPARE(linhas.size(), 2);
        const Linha &r = linhas.at(0);
        const Linha &d = linhas.at(1);
        // The result row goes to transit account 9 with the posting's 120 gross and the typed
        // fine. The difference row goes to analysis account 10 with no gross.
        QCOMPARE(r.historico, "Resultado de analize N:50");
        QCOMPARE(d.historico, "Diferença de analize N:50");
        QCOMPARE(r.tipo1, tipo1);
        QCOMPARE(d.tipo1, tipo1);
        QCOMPARE(r.codigo, "9");
        QCOMPARE(d.codigo, "10");
        QCOMPARE(r.fino, finoResultado);
        QCOMPARE(d.fino, finoDiferenca);
        QCOMPARE(r.bruto, 120.0);
        QCOMPARE(d.bruto, 0.0);
        for (const Linha &l : linhas) {
            QCOMPARE(l.mil, 310.5);
            QCOMPARE(l.teor, 83.3333);
        }
        // Saving writes no audit rows and leaves posting 50's fine at 100.
        QCOMPARE(db.count("AUDITORIA"), 0);
        QCOMPARE(db.count("CONTA", "idconta = '50' and fino = 100"), 1); // unchanged
    }

    void noAnalysisAccount()
    {
        TestDatabase db;
        TestEnvironment env;
        loja("");
        TFconferencia_analize f;
        f.abrirLancamento("1", "50");
        bool fechou = false;
        connect(&f, &QDialog::finished, this, [&] { fechou = true; });
        f.rresultado->setValue(98.5);
        f.BGRAVAR->click();
        // With no analysis account, the save stops with a single warning, the dialog stays open
        // and only posting 50 remains.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Conta para diferença de analize não configurada");
        QCOMPARE(env.messages.first().title, "Atenção");
        QVERIFY(!fechou);
        QCOMPARE(db.count("CONTA"), 1);
    }

    // The second row refused by the database: the first is not left behind, the error is
    // shown and the form closes.
    void failingSecondInsertLeavesNothing()
    {
        TestDatabase db;
        TestEnvironment env;
        loja();
        // The trigger rejects only the difference row, for account 10, after the result row for
        // account 9 has gone in. The count of 1 shows that the earlier insert was undone. The
        // database's message still reaches the error box, and the dialog still finishes.
        ExecutarSql(DM->Con, "create exception E_ANALISE 'diferenca recusada'");
        ExecutarSql(DM->Con, "create trigger CONTA_ANALISE_TESTE for conta before insert as "
                             "begin if (new.codigo = '10') then exception E_ANALISE; end");
        TFconferencia_analize f;
        f.abrirLancamento("1", "50");
        bool fechou = false;
        connect(&f, &QDialog::finished, this, [&] { fechou = true; });
        f.rresultado->setValue(98.5);
        f.BGRAVAR->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().title, "Erro salvando dados");
        QVERIFY2(env.messages.first().text.contains("diferenca recusada"),
                 qPrintable(env.messages.first().text));
        QVERIFY(fechou);
        QCOMPARE(db.count("CONTA"), 1);
    }
};

QTEST_MAIN(TestUconferenciaAnalize)
#include "tst_uconferencia_analize.moc"
