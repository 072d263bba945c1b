/*
 * Checks the client statistics screen TFESTATISCACLIENTE and the rules behind it.
 * CalculaEstatistica and DiasPeriodo are fed hand-built day maps, and their day codes,
 * accumulation, average, interest and debtor-day count are compared to the cent. The screen tests
 * build a fresh ledger per case through Razao and drive the form with typed keys through
 * pesquisar. They then read its posting dataset tmp_cc_cliente and its per-day dataset totais back
 * with coluna. init sets the company, user and system date before each case. Reports are caught by
 * the environment's dialog handler and read back from PDF.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "extratofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/radiogroup.h"
#include "statements/uestatisticaregras.h"
#include "statements/ufestatiscacliente.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

using namespace extrato;

// Client statistics: the day table and interest as rules, then the form driven as a user
// does on a real ledger, and its two reports read back from PDF.
class TestUfestatiscacliente : public QObject
{
    Q_OBJECT

private:
    // Inserts one posting into conta with fixed tipo2, tipo3 and tipo4 and zero bruto and mil, and
    // a typing date equal to the posting date. valor is stored unsigned and tipo1 gives the sign,
    // so a D of 300 shows on the screen as -300,00.
    static void lanc(int id, const QDate &data, const QString &tipo1, double valor, double fino,
                     const QString &codigo = "7", const QString &empresa = "1",
                     const QString &historico = "LANCAMENTO")
    {
        ExecutarSql(
            DM->Con,
            "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
            "tipo4, valor, fino, bruto, mil, historico, codusuario, datadigitacao) "
            "values (?, ?, ?, ?, ?, 'R', 'C', 'C', ?, ?, 0, 0, ?, '1', ?)",
            {empresa, QString::number(id), codigo, data, tipo1, valor, fino, historico, data});
    }
    // Client 7 owes 240 from 1 March; another company's and posting 0 stay out of it.
    static void razao()
    {
        DM->AbrirEmpresa("1");
        ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) values "
                             "('1', '1', 'CAIXA1')");
        for (const auto &[cod, nome] : QList<std::pair<QString, QString>>{
                 {"7", "MARIA DA SILVA"}, {"8", "JOAO SOUZA"}, {"9", "ANA RESTRITA"}}) {
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, status, fisjur, "
                        "tipo2, endereco, bairro, cidade, estado) values ('1', ?, 'C', ?, '2', "
                        "'2', '2', 'RUA DAS FLORES 10', 'CENTRO', 'SAO PAULO', 'SP')",
                        {cod, nome});
        }
        // Client 9 is blocked for user 1, so searching it ends in a refusal rather than a result.
        ExecutarSql(DM->Con, "insert into pessoabloqusuario (codpessoabloqusuario, codempresa, "
                             "codpessoa, codusuario) values ('1', '1', '9', '1')");
        // Before March client 7's balance is 100 credit less 40 debit, which is 60, and fine 10
        // less 4, which is 6. The company 2 row and posting 0 do not enter it.
        lanc(1, QDate(2025, 2, 10), "C", 100, 10);
        lanc(2, QDate(2025, 2, 11), "D", 40, 4);
        lanc(3, QDate(2025, 2, 12), "C", 1000, 100, "7", "2"); // another company
        lanc(0, QDate(2025, 2, 12), "C", 5000, 500);           // posting 0
        // In March client 7 goes 60 - 300 = -240 on the 1st, +50 = -190 on the 3rd and -10 = -200
        // on the 5th, with fine 6, 11 and 10.
        lanc(4, QDate(2025, 3, 1), "D", 300, 0, "7", "1", "SAQUE GRANDE");
        lanc(5, QDate(2025, 3, 3), "C", 50, 5, "7", "1", "DEPOSITO");
        lanc(6, QDate(2025, 3, 5), "D", 10, 1, "7", "1", "TARIFA");
        // Client 8's row inside the period and client 7's row after 5 March show whether the code
        // and the end date filter.
        lanc(7, QDate(2025, 3, 2), "C", 70, 0, "8", "1", "OUTRO CLIENTE");
        lanc(8, QDate(2025, 3, 9), "C", 70, 0, "7", "1", "DEPOIS DO PERIODO");
    }
    // Types as a user does, one key at a time, after focusing the widget. Only a QLineEdit is
    // emptied first, so other widgets must be cleared by the caller, as pesquisar does with the
    // date edits.
    static void digitar(QWidget *campo, const QString &texto)
    {
        campo->setFocus();
        if (auto *l = qobject_cast<QLineEdit *>(campo))
            l->clear();
        QTest::keyClicks(campo, texto);
    }
    // A cashier's search: period first, then the code and Enter.
    static void pesquisar(TFESTATISCACLIENTE &f, const QString &codigo,
                          const QString &inicio = "1/3/2025", const QString &fim = "5/3/2025")
    {
        f.dtinicio->clear();
        digitar(f.dtinicio, inicio);
        f.dtfinal->clear();
        digitar(f.dtfinal, fim);
        digitar(f.ecod, codigo);
        // Enter on the code field starts the search; no button is clicked.
        QTest::keyClick(f.ecod, Qt::Key_Return);
    }
    // Returns one field of every row as displayed, with a decimal comma and two places. fetchAll
    // runs first so that rowCount covers rows not fetched yet.
    static QStringList coluna(MemoryDataset *ds, const QString &campo)
    {
        QStringList r;
        ds->fetchAll();
        for (int i = 0; i < ds->rowCount(); ++i)
            r << ds->displayText(i, ds->fieldIndex(campo));
        return r;
    }
    // Rounds to whole cents so that sums of doubles compare exactly; for example -0.8833 becomes
    // -88.
    static qint64 centavos(double v) { return qRound64(v * 100); }

    // A throwaway database holding razao()'s ledger, and the screens' environment.
    struct Razao {
        // Members are built in declaration order, so the database and the environment exist before
        // razao() runs in the constructor body. They are torn down in reverse order when each test
        // ends.
        TestDatabase db;
        TestEnvironment env;
        Razao() { razao(); }
    };

private slots:
    // Runs before every test function. It sets company 1, user 1 named CAIXA1 and a system date of
    // 2 April 2025, which the screens and the rows of razao() rely on.
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        NomeUsuario = "CAIXA1";
        DataSistema = QDate(2025, 4, 2);
    }

    // Moves as "yyyy-MM-dd real fino;..."; expected day codes, accumulation, average,
    // interest and debtor days.
    void dayTable_data()
    {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<double>("saldoR");
        QTest::addColumn<double>("saldoF");
        QTest::addColumn<QString>("movimentos");
        QTest::addColumn<double>("taxa");
        QTest::addColumn<QString>("codigos");
        QTest::addColumn<double>("acumuladoR");
        QTest::addColumn<double>("mediaR");
        QTest::addColumn<double>("jurosR");
        QTest::addColumn<double>("mediaF");
        QTest::addColumn<double>("jurosF");
        const QDate d(2025, 3, 1);
        // One debtor day of -90 at rate 3 gives interest 3 x -90 / 3000 = -0.09.
        QTest::newRow("one day") << d << d << -90.0 << 0.0 << "" << 3.0 << "D" << -90.0 << -90.0
                                 << -0.09 << 0.0 << 0.0;
        // With no balance and no moves every day is coded S and all figures are zero.
        QTest::newRow("nothing at all") << d << d.addDays(2) << 0.0 << 0.0 << "" << 3.0 << "SSS"
                                        << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // A balance of 100 over 10 days accumulates 1000, averages 100 and earns 3 x 1000 / 3000 =
        // 1.00, with no D day.
        QTest::newRow("always in credit") << d << d.addDays(9) << 100.0 << 0.0 << "" << 3.0
                                          << "CCCCCCCCCC" << 1000.0 << 100.0 << 1.0 << 0.0 << 0.0;
        // Only the money accumulation opens the computation.
        QTest::newRow("fine gold only") << d << d.addDays(1) << 0.0 << 5.0 << "" << 3.0 << "SS"
                                        << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // A zero rate keeps both interests at zero while the accumulation and averages still run:
        // 30 x -100 = -3000.
        QTest::newRow("rate zero") << d << d.addDays(29) << -100.0 << -2.0 << "" << 0.0
                                   << QString(30, 'D') << -3000.0 << -100.0 << 0.0 << -2.0 << 0.0;
        // Interest = rate x accumulation / 3000; moves outside the days are left out.
        QTest::newRow("moves and interest")
            << d << d.addDays(3) << 60.0 << 6.0
            << "2025-02-28 -999 -9;2025-03-01 -300 0;2025-03-03 50 5;2025-03-04 -10 -1;"
               "2025-03-05 777 7"
            << 2.5 << "DDDD" << (-240.0 - 240.0 - 190.0 - 200.0) << (-870.0 / 4)
            << (2.5 * -870.0 / 3000) << (6.0 + 6.0 + 11.0 + 10.0) / 4 << (2.5 * 33.0 / 3000);
    }
    void dayTable()
    {
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(double, saldoR);
        QFETCH(double, saldoF);
        QFETCH(QString, movimentos);
        QFETCH(double, taxa);
        QFETCH(QString, codigos);
        QMap<QDate, MovimentoDia> dias;
        // Each move is "date real fine" separated by spaces. The map is keyed by date, so a second
        // move on the same date replaces the first.
        for (const QString &m : movimentos.split(';', Qt::SkipEmptyParts)) {
            const QStringList p = m.split(' ');
            dias.insert(QDate::fromString(p.at(0), Qt::ISODate),
                        {p.at(1).toDouble(), p.at(2).toDouble()});
        }
        const ResultadoEstatistica r = CalculaEstatistica(inicio, fim, saldoR, saldoF, dias, taxa);
        QString dc;
        // Joins the days' codes into one string so the whole sequence is compared in one step.
        for (const DiaEstatistica &d : r.dias)
            dc += d.dc;
        QCOMPARE(dc, codigos);
        QCOMPARE(r.diasPeriodo, int(codigos.size()));
        // Days are numbered from 1 and the last entry is the end date, so the table covers the
        // period inclusively.
        QCOMPARE(r.dias.first().dia, 1);
        QCOMPARE(r.dias.last().data, fim);
        QCOMPARE(r.diasDevedor, int(codigos.count('D')));
        QFETCH(double, acumuladoR);
        QFETCH(double, mediaR);
        QFETCH(double, jurosR);
        QFETCH(double, mediaF);
        QFETCH(double, jurosF);
        // All money figures are compared to the cent.
        QCOMPARE(centavos(r.acumuladoR), centavos(acumuladoR));
        QCOMPARE(centavos(r.mediaR), centavos(mediaR));
        QCOMPARE(centavos(r.jurosR), centavos(jurosR));
        QCOMPARE(centavos(r.mediaF), centavos(mediaF));
        QCOMPARE(centavos(r.jurosF), centavos(jurosF));
    }

    void blankOrReversedPeriodHasNoDays()
    {
        // A null start date or an end before the start gives zero days, not a negative count.
        QCOMPARE(DiasPeriodo(QDate(), QDate(2025, 3, 1)), 0);
        QCOMPARE(DiasPeriodo(QDate(2025, 3, 2), QDate(2025, 3, 1)), 0);
        // With no days, dias is empty and the average and interest are zero, even with a negative
        // balance and a rate.
        const ResultadoEstatistica r = CalculaEstatistica(QDate(), QDate(), -50, 0, {}, 3);
        QVERIFY(r.dias.isEmpty());
        QCOMPARE(r.mediaR, 0.0);
        QCOMPARE(r.jurosR, 0.0);
    }

    // A cashier's search on client 7: previous balance of this company only, running
    // sub-totals, the day table, and the figures of the bottom panel.
    void searchComputesForOneClient()
    {
        Razao r;
        TFESTATISCACLIENTE f;
        ativar(&f);
        // The rate is set before the search because it enters the interest computed then; it is
        // also kept for the next opening.
        f.taxamenssal->setValue(2.5);
        pesquisar(f, "7");
        // Any message would mean a refusal, and the first one is printed if it appears.
        QVERIFY2(r.env.messages.isEmpty(), qPrintable(r.env.messages.value(0).text));
        QCOMPARE(f.Edit1->text(), "MARIA DA SILVA");
        QCOMPARE(f.esaldoantreal->value(), 60.0);
        QCOMPARE(f.esaldoantfino->value(), 6.0);
        QCOMPARE(coluna(f.tmp_cc_cliente, "HISTORICO"),
                 QStringList({"SAQUE GRANDE", "DEPOSITO", "TARIFA"}));
        // The names the rows show, looked up by their codes within the company.
        QCOMPARE(coluna(f.tmp_cc_cliente, "NOME"), QStringList(3, "MARIA DA SILVA"));
        QCOMPARE(coluna(f.tmp_cc_cliente, "USUARIO"), QStringList(3, "CAIXA1"));
        // Debits come signed and formatted with a decimal comma.
        QCOMPARE(coluna(f.tmp_cc_cliente, "VALOR"), QStringList({"-300,00", "50,00", "-10,00"}));
        // Running sub-totals start from the previous balance: 60 - 300, then +50, then -10.
        QCOMPARE(coluna(f.tmp_cc_cliente, "SUBTOTAL"),
                 QStringList({"-240,00", "-190,00", "-200,00"}));
        QCOMPARE(coluna(f.tmp_cc_cliente, "SUBTOTALF"), QStringList({"6,00", "11,00", "10,00"}));
        // totais has one row per day from 1 to 5 March. Days with no posting repeat the day
        // before's closing balance.
        QCOMPARE(coluna(f.totais, "subreal"),
                 QStringList({"-240,00", "-240,00", "-190,00", "-190,00", "-200,00"}));
        QCOMPARE(coluna(f.totais, "dc"), QStringList({"D", "D", "D", "D", "D"}));
        // All five days are debtor days, since the balance never reaches zero.
        QCOMPARE(f.diasperiodo->value(), 5.0);
        QCOMPARE(f.diasdevedor->value(), 5.0);
        // Accumulation is the sum of the daily closing balances, -1060. The average divides it by
        // 5 days to -212, and the interest is 2.5 x -1060 / 3000, about -0.88.
        const double acumulado = -240 - 240 - 190 - 190 - 200;
        QCOMPARE(centavos(f.subtotalantr->value()), centavos(acumulado));
        QCOMPARE(centavos(f.medianegativar->value()), centavos(acumulado / 5));
        QCOMPARE(centavos(f.jurosr->value()), centavos(2.5 * acumulado / 3000));
        // The progress panel is hidden again once the search finishes.
        QVERIFY(!f.pnlProgresso->isVisible());

        // The settings keep the period and the rate for the next opening.
        f.close();
        // A new form opened without ativar reads back the saved period and rate, and diasperiodo
        // follows the restored dates.
        TFESTATISCACLIENTE g;
        QCOMPARE(g.dtinicio->date(), QDate(2025, 3, 1));
        QCOMPARE(g.dtfinal->date(), QDate(2025, 3, 5));
        QCOMPARE(g.taxamenssal->value(), 2.5);
        QCOMPARE(g.diasperiodo->value(), 5.0);
    }

    // Every client account together (blank code) on a random ledger: the day table, read a
    // day at a time in parts of the period beside each other, equals the day walk over the
    // posting list, row by row: periods of one, two and three parts, with their boundaries, a
    // month boundary, posting 0, another company's and a supplier's postings, kinds that are
    // neither credit nor debit, and kinds in small letters (equal to capitals in the
    // database's collation, as the posting list reads them).
    void dayTableEqualsTheWalkOverPostings_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::newRow("a month, three parts") << "1/3/2025"
                                              << "31/3/2025";
        QTest::newRow("across a month, posting 0 and another company inside") << "10/2/2025"
                                                                              << "12/3/2025";
        QTest::newRow("two days, two parts") << "28/2/2025"
                                             << "1/3/2025";
        QTest::newRow("one day") << "3/3/2025"
                                 << "3/3/2025";
    }
    void dayTableEqualsTheWalkOverPostings()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        Razao r;
        // The fixed seed gives the same ledger on each run. Postings 100 to 399 fall between 20
        // February and 10 April on client 7 or 8, with kind X and small letters among them, and
        // fine has three decimals.
        QRandomGenerator rnd(20250301);
        for (int i = 100; i < 400; ++i) {
            const QDate data = QDate(2025, 2, 20).addDays(rnd.bounded(50));
            const QString tipo1 = QStringList{"C", "D", "X", "c", "d"}.at(rnd.bounded(5));
            lanc(i, data, tipo1, rnd.bounded(100000) / 100.0, rnd.bounded(10000) / 1000.0,
                 QString::number(7 + rnd.bounded(2)));
        }
        // A supplier's posting on a day of every period: not a client's.
        for (const QDate &d : {QDate(2025, 2, 28), QDate(2025, 3, 3), QDate(2025, 3, 11)})
            ExecutarSql(DM->Con,
                        "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, "
                        "tipo3, tipo4, valor, fino, bruto, mil, historico, codusuario) values "
                        "('1', ?, '8', ?, 'C', 'R', 'F', 'C', 777, 7, 0, 0, 'FORNECEDOR', '1')",
                        {QString::number(500 + d.day()), d});
        TFESTATISCACLIENTE f;
        ativar(&f);
        // A blank code searches every client account.
        pesquisar(f, "", inicio, fim);
        // A direct call to the search must succeed as well.
        QVERIFY(f.buscaconta());
        f.tmp_cc_cliente->fetchAll();
        QVERIFY(!coluna(f.tmp_cc_cliente, "HISTORICO").contains("FORNECEDOR"));
        // The expected day table is rebuilt from the listed rows. It starts from the previous
        // balance and adds each day's VALOR and FINO, which the rows already carry signed.
        double saldoR = f.esaldoantreal->value();
        double saldoF = f.esaldoantfino->value();
        const QDate primeiro = f.dtinicio->date();
        // Inclusive day count: 1 to 31 March are 30 days apart, plus one.
        const int dias = int(primeiro.daysTo(f.dtfinal->date())) + 1;
        QCOMPARE(f.totais->rowCount(), dias);
        for (int d = 0; d < dias; ++d) {
            const QDate dia = primeiro.addDays(d);
            double real = 0, fino = 0;
            for (int r = 0; r < f.tmp_cc_cliente->rowCount(); ++r) {
                if (f.tmp_cc_cliente->value(r, "DATA").toDate() == dia) {
                    real += f.tmp_cc_cliente->value(r, "VALOR").toDouble();
                    fino += f.tmp_cc_cliente->value(r, "FINO").toDouble();
                }
            }
            saldoR += real;
            saldoF += fino;
            QCOMPARE(f.totais->value(d, "data").toDate(), dia);
            QCOMPARE(centavos(f.totais->value(d, "real").toDouble()), centavos(real));
            // Fine has three decimals in the generated ledger, so it is compared in thousandths.
            QCOMPARE(qRound64(f.totais->value(d, "fino").toDouble() * 1000), qRound64(fino * 1000));
            QCOMPARE(qRound64(f.totais->value(d, "subfino").toDouble() * 1000),
                     qRound64(saldoF * 1000));
            QCOMPARE(centavos(f.totais->value(d, "subreal").toDouble()), centavos(saldoR));
        }
        // The last row's running sub-total is the last day's closing balance.
        const int ultimo = f.tmp_cc_cliente->rowCount() - 1;
        QCOMPARE(centavos(f.tmp_cc_cliente->value(ultimo, "SUBTOTAL").toDouble()),
                 centavos(saldoR));
        // Rows of every client carry their own client's name.
        QVERIFY(coluna(f.tmp_cc_cliente, "NOME").contains("JOAO SOUZA"));

        // Without a client the report is refused.
        f.bextrato->click();
        QVERIFY(r.env.messages.last().text.endsWith(
            "Para emitir extrato e obrigatório escolher um cliente"));
        QCOMPARE(QApplication::focusWidget(), f.ecod);
    }

    // Kinds written in small letters are credits and debits to the database's collation: the
    // rows' running sub-total moves with them, as the day table and the previous balance do.
    void smallLetterKindsMoveTheRunningSubtotal()
    {
        Razao r;
        lanc(20, QDate(2025, 3, 2), "c", 25, 2.5);
        lanc(21, QDate(2025, 3, 4), "d", 5, 0.5);
        TFESTATISCACLIENTE f;
        ativar(&f);
        pesquisar(f, "7");
        QVERIFY2(r.env.messages.isEmpty(), qPrintable(r.env.messages.value(0).text));
        // Rows of one client come in date order: 1, 2, 3, 4 and 5 March.
        QCOMPARE(coluna(f.tmp_cc_cliente, "VALOR"),
                 QStringList({"-300,00", "25,00", "50,00", "-5,00", "-10,00"}));
        // From 60: -300 gives -240, +25 gives -215, +50 gives -165, -5 gives -170 and -10 gives
        // -180. Fine runs 6, 8.5, 13.5, 13 and 12.
        QCOMPARE(coluna(f.tmp_cc_cliente, "SUBTOTAL"),
                 QStringList({"-240,00", "-215,00", "-165,00", "-170,00", "-180,00"}));
        QCOMPARE(coluna(f.tmp_cc_cliente, "SUBTOTALF"),
                 QStringList({"6,00", "8,50", "13,50", "13,00", "12,00"}));
        // With one posting per day, the day table's closing balances equal the row sub-totals.
        QCOMPARE(coluna(f.totais, "subreal"),
                 QStringList({"-240,00", "-215,00", "-165,00", "-170,00", "-180,00"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // Each row holds the code, the end date, the warning expected and the objectName of the
        // widget that must get the focus.
        QTest::newRow("unknown client") << "55"
                                        << "5/3/2025"
                                        << "Cliente não localizado !"
                                        << "ecod";
        QTest::newRow("restricted account") << "9"
                                            << "5/3/2025"
                                            << "Conta restrita para esse usuário !"
                                            << "ecod";
        // 28 February ends before the 1 March start.
        QTest::newRow("end before start")
            << "7"
            << "28/2/2025"
            << "A data data atual não pode ser menor que a data inicial"
            << "dtfinal";
    }
    void refusals()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, fim);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        Razao r;
        TFESTATISCACLIENTE f;
        ativar(&f);
        // Before any search the code is empty, so the report is refused for want of a client.
        f.bextrato->click(); // before any search
        QVERIFY(r.env.messages.last().text.endsWith(
            "Para emitir extrato e obrigatório escolher um cliente"));
        // A code without a search gives the second refusal: nothing has been filtered yet.
        f.ecod->setText("7");
        f.bextrato->click();
        QVERIFY(
            r.env.messages.last().text.endsWith("Não existem dados filtrados para emitir extrato"));
        // Clears the earlier warnings so the count below covers only the search.
        r.env.messages.clear();
        pesquisar(f, codigo, "1/3/2025", fim);
        // Each refusal gives exactly one warning, titled Atenção, and builds no day table.
        QCOMPARE(r.env.messages.size(), 1);
        QVERIFY(r.env.messages.first().text.endsWith(mensagem));
        QCOMPARE(r.env.messages.first().title, "Atenção");
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        QCOMPARE(f.totais->rowCount(), 0);
        // An unknown client's code is erased, while the restricted code 9 is left in place.
        if (foco == "ecod")
            QVERIFY(codigo == "9" || f.ecod->text().isEmpty());
    }

    // Tab out of the code checks it as Enter does: the name of a known client, the warning
    // and an empty code for another; a Tab searches nothing.
    void tabOutOfTheCodeChecksIt_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("foco");
        QTest::newRow("known client") << "7" << "MARIA DA SILVA" << "dtinicio";
        QTest::newRow("unknown client") << "55" << "" << "ecod";
        QTest::newRow("letters in the code") << "8x" << "" << "ecod";
    }
    void tabOutOfTheCodeChecksIt()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QFETCH(QString, foco);
        Razao r;
        TFESTATISCACLIENTE f;
        ativar(&f);
        // ativar leaves the focus on the code field.
        QCOMPARE(QApplication::focusWidget(), f.ecod);
        QTest::keyClicks(f.ecod, codigo);
        // Tab, not Enter: the check runs on leaving the field.
        QTest::keyClick(f.ecod, Qt::Key_Tab);
        QCOMPARE(f.Edit1->text(), nome);
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        // Unknown codes, including ones with letters, are cleared after one warning and keep the
        // focus. A known code moves the focus to the start date.
        if (nome.isEmpty()) {
            QCOMPARE(r.env.messages.size(), 1);
            QVERIFY(r.env.messages.first().text.endsWith("Cliente não localizado !"));
            QVERIFY(f.ecod->text().isEmpty());
        } else {
            QVERIFY(r.env.messages.isEmpty());
            QCOMPARE(f.ecod->text(), codigo);
        }
        // Leaving the field checks the code but never searches, so no day table is built.
        QCOMPARE(f.totais->rowCount(), 0);
    }

    // The name box shows the client of the code beside it, and no other: once the code is
    // changed or cleared the last client's name goes, and a blank code searches every client.
    void nameFollowsTheCode_data()
    {
        QTest::addColumn<QList<int>>("teclas"); // pressed in the code after the search
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("nomeAntes"); // before the search runs again
        QTest::addColumn<QString>("nomeDepois");
        // Each entry is a Qt::Key, with a modifier OR-ed in where one is needed.
        QTest::newRow("code erased with Backspace")
            << QList<int>{Qt::Key_End, Qt::Key_Backspace} << "" << "" << "";
        QTest::newRow("code selected and deleted")
            << QList<int>{Qt::Key_Home, int(Qt::ShiftModifier) | int(Qt::Key_End), Qt::Key_Delete}
            << ""
            << "" << "";
        QTest::newRow("another code typed")
            << QList<int>{Qt::Key_End, Qt::Key_Backspace} << "8" << "" << "JOAO SOUZA";
        QTest::newRow("same code typed again")
            << QList<int>{Qt::Key_End, Qt::Key_Backspace} << "7" << "" << "MARIA DA SILVA";
    }
    void nameFollowsTheCode()
    {
        QFETCH(QList<int>, teclas);
        QFETCH(QString, digitado);
        QFETCH(QString, nomeAntes);
        QFETCH(QString, nomeDepois);
        Razao r;
        TFESTATISCACLIENTE f;
        ativar(&f);
        pesquisar(f, "7");
        QCOMPARE(f.Edit1->text(), "MARIA DA SILVA");
        f.ecod->setFocus();
        for (const int tecla : teclas) {
            // Splits a packed entry back into modifiers and key, so Shift+End selects from Home to
            // the end before Delete.
            const auto mod = Qt::KeyboardModifiers(tecla & Qt::KeyboardModifierMask);
            QTest::keyClick(f.ecod, Qt::Key(tecla & ~Qt::KeyboardModifierMask), mod);
        }
        QTest::keyClicks(f.ecod, digitado);
        // Any edit to the code empties the name at once, before anything is checked.
        QCOMPARE(f.Edit1->text(), nomeAntes);
        f.bpesquisar->setFocus(); // leaving the code checks it
        f.bpesquisar->click();
        QVERIFY2(r.env.messages.isEmpty(), qPrintable(r.env.messages.value(0).text));
        QCOMPARE(f.Edit1->text(), nomeDepois);
        const QStringList historicos = coluna(f.tmp_cc_cliente, "HISTORICO");
        // A blank code lists client 8's OUTRO CLIENTE and client 7's TARIFA together. Code 8 lists
        // only the first and code 7 only the second.
        QCOMPARE(historicos.contains("OUTRO CLIENTE"), nomeDepois != "MARIA DA SILVA");
        QCOMPARE(historicos.contains("TARIFA"), nomeDepois != "JOAO SOUZA");
    }

    // "Valor" and "Data" titles: ascending, then descending; the sub-totals follow.
    void titleClickOrdersTheSearch()
    {
        Razao r;
        TFESTATISCACLIENTE f;
        ativar(&f);
        pesquisar(f, "7");
        // Title clicks take the grid's column index of a field.
        const int valor = f.DBGrid1->positionOfField("VALOR");
        // The first click sorts ascending: -300, -10, 50. Sub-totals are recomputed in the new
        // order from 60: -240, -250, -200.
        f.DBGrid1TitleClick(valor);
        QCOMPARE(coluna(f.tmp_cc_cliente, "VALOR"), QStringList({"-300,00", "-10,00", "50,00"}));
        QCOMPARE(coluna(f.tmp_cc_cliente, "SUBTOTAL"),
                 QStringList({"-240,00", "-250,00", "-200,00"}));
        // A second click on the same title reverses the order: 50 gives 110, -10 gives 100 and
        // -300 gives -200. The last sub-total is -200 in both orders.
        f.DBGrid1TitleClick(valor);
        QCOMPARE(coluna(f.tmp_cc_cliente, "VALOR"), QStringList({"50,00", "-10,00", "-300,00"}));
        QCOMPARE(coluna(f.tmp_cc_cliente, "SUBTOTAL"),
                 QStringList({"110,00", "100,00", "-200,00"}));
        // The DATA title puts the rows back in date order.
        f.DBGrid1TitleClick(f.DBGrid1->positionOfField("DATA"));
        QCOMPARE(coluna(f.tmp_cc_cliente, "HISTORICO"),
                 QStringList({"SAQUE GRANDE", "DEPOSITO", "TARIFA"}));
        f.DBGrid1TitleClick(f.DBGrid1->positionOfField("HISTORICO")); // not a sort column
        QCOMPARE(f.ordem().campo, "DATA");
        // The day table does not depend on the order.
        QCOMPARE(coluna(f.totais, "subreal").last(), "-200,00");
    }

    void report_data()
    {
        QTest::addColumn<int>("modelo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<bool>("lancamentos");
        // Model 0 lists the postings and model 1 only the summary, so SAQUE GRANDE appears in the
        // first report only.
        QTest::newRow("analytic") << 0 << "Estatistica de cliente Analitica" << true;
        QTest::newRow("synthetic") << 1 << "Estatistica de cliente Sintetica" << false;
    }
    void report()
    {
        QFETCH(int, modelo);
        QFETCH(QString, titulo);
        QFETCH(bool, lancamentos);
        Razao r;
        // Copies the layouts into the folder the screen reads; QFile::copy fails if the target
        // already exists.
        QDir().mkpath(PastaLayouts);
        for (const char *l : {"estatisticacliente1.lrf", "estatisticacliente2.lrf"})
            QVERIFY(QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/layouts/") + l, PastaLayouts + l));
        const QString pdf = r.db.folder().file("estatistica.pdf");
        // The preview is never shown: its report is exported to a PDF in the test database's
        // folder, and the dialog returns 0.
        r.env.dialogHandler = [&](QDialog *d) {
            if (auto *p = qobject_cast<ReportPreview *>(d))
                ReportRenderer::exportPdf(p->report(), pdf);
            return 0;
        };
        TFESTATISCACLIENTE f;
        ativar(&f);
        f.taxamenssal->setValue(2.5);
        pesquisar(f, "7");
        // The report model is chosen by index after the search.
        f.rdmodelo->setItemIndex(modelo);
        f.bextrato->setFocus();
        // Enter on the focused button prints, as it does for a keyboard user.
        QTest::keyClick(f.bextrato, Qt::Key_Return);
        const QString texto = pdfText(pdf);
        QVERIFY2(texto.contains(titulo), qPrintable(texto));
        QVERIFY(texto.contains("Cliente: 7 - MARIA DA SILVA"));
        QVERIFY(texto.contains("RUA DAS FLORES 10"));
        QVERIFY(texto.contains("Data Inicial: 01/03/2025"));
        QVERIFY(texto.contains("Usuario: CAIXA1"));
        // These are the figures of the worked example: accumulation -1060 with a thousands dot,
        // average -212, and interest 2.5 x -1060 / 3000 rounded to -0.88.
        QVERIFY(texto.contains("-1.060,00")); // accumulation
        QVERIFY(texto.contains("-212,00"));   // average
        QVERIFY(texto.contains("-0,88"));     // interest
        QVERIFY(texto.contains("Dias devedores: 5"));
        QCOMPARE(texto.contains("SAQUE GRANDE"), lancamentos);
        QVERIFY(!texto.contains("OUTRO CLIENTE"));
        // The header and footer rows live in the report only.
        QSqlQuery q = ExecutarSql(DM->Con, "select count(*) from temp_rel");
        q.next();
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

// Creates the application the widget tests need and runs every private slot as a test.
QTEST_MAIN(TestUfestatiscacliente)
#include "tst_ufestatiscacliente.moc"
