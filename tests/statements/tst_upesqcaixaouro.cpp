/*
 * Checks TFpesqcaixaouro, the gold cash book screen, and its rule functions from ucaixaregras.
 * Each database case seeds a parameter row naming the remittance, closing, ticket, transit and
 * analysis accounts, and adds postings through caixa(). It then searches a period with pesquisar
 * and reads the rows of sqlconta with ids. The figures compared are the previous balance, credits,
 * debits and balance, each in gross and fine; debits are stored unsigned and listed negative. The
 * environment's dialog handler catches the analysis check, the report preview and the designer, so
 * no window waits for a user.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "extratofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/radiogroup.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "postings/uconferencia_analize.h"
#include "statements/ucaixaregras.h"
#include "statements/upesqcaixaouro.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace extrato;

// The gold cash book: signed rows, gross and fine totals, what it leaves out, and the gate
// to the analysis check.
class TestUpesqcaixaouro : public QObject
{
    Q_OBJECT

private:
    // Inserts a posting dated from a dd/MM/yyyy string, with tipo3 C, valor 0, mil 300 and teor
    // 80. tipo2 and tipo4 default to O and C; the rows that change them are the ones that must
    // stay out.
    static void lanc(const QString &id, const QString &data, const QString &codigo,
                     const QString &tipo1, double bruto, double fino, const QString &historico,
                     const QString &tipo2 = "O", const QString &tipo4 = "C")
    {
        const QDate d = QDate::fromString(data, "dd/MM/yyyy");
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, bruto, mil, teor, historico, codusuario, datadigitacao) "
                    "values ('1', ?, ?, ?, ?, ?, 'C', ?, 0, ?, ?, 300, 80, ?, '1', ?)",
                    {id, codigo, d, tipo1, tipo2, tipo4, fino, bruto, historico, d});
    }
    // Client 7; remittance client 5, closing account 6, ticket account 4, transit 9.
    // Before March: 50 gross (40 fine) on client 7 and postings that never count. On the
    // 1st of March a debit of 10 gross (8 fine); later in March the left-out accounts, a
    // transit posting, and 100 written before 99 on the same day.
    static void caixa()
    {
        // The parameter row names the accounts the screen leaves out or gates on.
        ExecutarSql(DM->Con,
                    "insert into parametros (codempresa, conta_remesssa_ouro, "
                    "conta_fechamemento, conta_ticket, conta_transito, conta_analize) "
                    "values ('1', '5', '6', '4', '9', '10')");
        DM->AbrirEmpresa("1");
        ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) values "
                             "('1', '1', 'CAIXA1')");
        for (const auto &[cod, nome] : QList<std::pair<QString, QString>>{
                 {"7", "MARIA DA SILVA"}, {"9", "TRANSITO ANALISE"}}) {
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                        "values ('1', ?, 'C', ?, '2')",
                        {cod, nome});
        }
        // Posting 0, the February rows of accounts 5 and 6 and the tipo2 R row never enter the
        // previous balance. That balance is posting 1 alone: 50 gross, 40 fine.
        lanc("0", "01/02/2025", "7", "C", 999, 999, "ZERO");
        lanc("1", "10/02/2025", "7", "C", 50, 40, "ENTRADA ANTERIOR");
        lanc("2", "11/02/2025", "5", "C", 1000, 900, "REMESSA ANTERIOR");
        lanc("3", "12/02/2025", "6", "D", 30, 20, "FECHAMENTO ANTERIOR");
        lanc("4", "13/02/2025", "7", "C", 70, 60, "DINHEIRO", "R");
        lanc("11", "01/03/2025", "7", "D", 10, 8, "SAIDA");
        lanc("12", "02/03/2025", "5", "C", 200, 150, "REMESSA");
        lanc("13", "02/03/2025", "6", "C", 500, 400, "FECHAMENTO");
        lanc("14", "02/03/2025", "4", "D", 300, 250, "TICKET");
        // tipo4 N keeps this row out of both the list and the totals.
        lanc("15", "02/03/2025", "7", "C", 5, 4, "NAO CONTA", "O", "N");
        // Id 100 is written before 99 on the same day to show that the order is numeric; sorted as
        // text, 100 would come first.
        lanc("100", "03/03/2025", "7", "C", 2, 1, "CEM");
        lanc("99", "03/03/2025", "7", "C", 3, 2, "NOVENTA E NOVE");
        lanc("16", "04/03/2025", "9", "D", 20, 15, "ENVIO PARA ANALISE");
    }
    // Lists the IDCONTA of every row of sqlconta in screen order.
    static QStringList ids(TFpesqcaixaouro &f)
    {
        QStringList r;
        for (int i = 0; i < f.sqlconta->recordCount(); ++i)
            r << f.sqlconta->value(i, "IDCONTA").toString();
        return r;
    }
    // Sets both dates directly, then presses Enter on the focused Pesquisar button.
    static void pesquisar(TFpesqcaixaouro &f, const QDate &inicio, const QDate &fim)
    {
        f.datacaixa->setDate(inicio);
        f.datafinal->setDate(fim);
        f.bpesquisar->setFocus();
        QTest::keyClick(f.bpesquisar, Qt::Key_Return);
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        // With no user name the report goes to its preview, not the designer, until a test sets
        // ADMIN.
        NomeUsuario.clear();
        DataSistema = QDate(2025, 3, 10);
    }

    void debitAfterPreviousBalance()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa();
        TFpesqcaixaouro f;
        ativar(&f);
        QVERIFY(!f.sqlconta->isOpen()); // nothing searched before "Pesquisar"
        pesquisar(f, QDate(2025, 3, 1), QDate(2025, 3, 1));
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(ids(f), QStringList({"11"}));
        // The debit of 10 gross and 8 fine is listed negative, while the debit total shows it
        // positive.
        QCOMPARE(f.sqlconta->value(0, "BRUTO").toDouble(), -10.0);
        QCOMPARE(f.sqlconta->value(0, "FINO").toDouble(), -8.0);
        QCOMPARE(f.sqlconta->value(0, "NOME").toString(), "MARIA DA SILVA");
        QCOMPARE(f.saldoabruto->value(), 50.0);
        QCOMPARE(f.debitobruto->value(), 10.0);
        QCOMPARE(f.creditobruto->value(), 0.0);
        // Balance is previous plus credits less debits: 50 + 0 - 10 = 40 gross, and 40 - 8 = 32
        // fine.
        QCOMPARE(f.saldobruto->value(), 40.0);
        QCOMPARE(f.saldoafino->value(), 40.0);
        QCOMPARE(f.debitofino->value(), 8.0);
        QCOMPARE(f.saldofino->value(), 32.0);
    }

    // The remittance clients, the closing and the ticket accounts are neither listed nor
    // counted; rows come by date and numeric id.
    void exclusionsAndOrder()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa();
        TFpesqcaixaouro f;
        ativar(&f);
        pesquisar(f, QDate(2025, 3, 1), QDate(2025, 3, 31));
        // March keeps postings 11, 99, 100 and 16, and transit row 16 is listed. Postings 12, 13
        // and 14 sit on excluded accounts, and 15 carries tipo4 N.
        QCOMPARE(ids(f), QStringList({"11", "99", "100", "16"}));
        QCOMPARE(f.saldoabruto->value(), 50.0);
        // Credits are 2 + 3 = 5 gross and 1 + 2 = 3 fine; debits are 10 + 20 = 30 gross and 8 + 15
        // = 23 fine. Balances are 50 + 5 - 30 = 25 and 40 + 3 - 23 = 20.
        QCOMPARE(f.creditobruto->value(), 5.0);
        QCOMPARE(f.debitobruto->value(), 30.0);
        QCOMPARE(f.saldobruto->value(), 25.0);
        QCOMPARE(f.creditofino->value(), 3.0);
        QCOMPARE(f.debitofino->value(), 23.0);
        QCOMPARE(f.saldofino->value(), 20.0);
        // No start date: nothing before, every date listed.
        f.datacaixa->clear();
        // Posting 1 now shows in the list instead of in the previous balance, so the closing
        // balance stays 25.
        QVERIFY(f.buscaconta(true));
        QCOMPARE(f.saldoabruto->value(), 0.0);
        QCOMPARE(ids(f), QStringList({"1", "11", "99", "100", "16"}));
        QCOMPARE(f.saldobruto->value(), 25.0);
    }

    void reportSubtotalsFollowTheRows()
    {
        // Each input row is kind, gross and fine, already signed, starting from 50 gross and 40
        // fine. -10 gives 40/32 and +3 gives 43/34. Kind X is marked not counted, and the last row
        // continues from 34 to 35 fine.
        const QList<SubtotalLinha> s = SubtotaisCaixaOuro(
            {{"D", -10, -8}, {"C", 3, 2}, {"X", 0, 0}, {"C", 2, 1}}, 50, 40);
        QCOMPARE(s.size(), 4);
        QCOMPARE(s.at(0).real, 40.0);
        QCOMPARE(s.at(0).fino, 32.0);
        QCOMPARE(s.at(1).real, 43.0);
        QVERIFY(!s.at(2).conta);
        QCOMPARE(s.at(3).fino, 35.0);
        // Model 0 takes the fine layout and model 1 the gross one.
        QCOMPARE(LayoutCaixaOuro(0), "extratocaixaourofino.lrf");
        QCOMPARE(LayoutCaixaOuro(1), "extratocaixaourobruto.lrf");
    }

    // "Conf. Análize" and the double click open the check only on a transit posting.
    void transitGate()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa();
        QStringList abertos;
        // Records the id, name and fine shown by each check dialog that opens, and closes it at
        // once.
        env.dialogHandler = [&](QDialog *d) {
            if (auto *c = qobject_cast<TFconferencia_analize *>(d))
                abertos << c->eidconta->text() + "|" + c->enome->text() + "|" + c->efino->text();
            return 0;
        };
        TFpesqcaixaouro f;
        ativar(&f);
        pesquisar(f, QDate(2025, 3, 1), QDate(2025, 3, 31));
        // Row 0 is posting 11 of client 7, which is not transit, so the button gives a warning and
        // opens no dialog.
        f.sqlconta->setCurrentRow(0);
        f.BitBtn2->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text,
                 "Este lançamento não é uma transferência para análize\n"
                 "Selecione o um laçamento da conta de análize que ainda não foi conferido");
        QCOMPARE(env.messages.first().title, "Atenção");
        QVERIFY(abertos.isEmpty());
        // Row 3 is posting 16 on transit account 9, so the button opens the check.
        f.sqlconta->setCurrentRow(3);
        f.BitBtn2->click();
        // Takes the third column's cell of the same row and maps it to the form, so the double
        // click goes through the window.
        const QRect celula = f.DBGrid1->visualRect(f.DBGrid1->model()->index(3, 2));
        // Through the window, as the system sends it.
        QTest::mouseDClick(f.windowHandle(), Qt::LeftButton, {},
                           f.DBGrid1->viewport()->mapTo(&f, celula.center()));
        // Both ways opened the check on posting 16, with fine 15 shown to four decimals, and no
        // new warning came.
        QCOMPARE(abertos, QStringList({"16|TRANSITO ANALISE|15,0000", "16|TRANSITO ANALISE|15,0000"}));
        QCOMPARE(env.messages.size(), 1);
    }

    // The report of each model read back from its preview: rows in order, each with the
    // running sub-total of its quantity, and both totals; ADMIN gets the designer.
    void goldReportByModel_data()
    {
        QTest::addColumn<int>("modelo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("subtotais"); // SAIDA, NOVENTA E NOVE, CEM, ENVIO
        // Fine runs 40 - 8 = 32, then +2 = 34, +1 = 35 and -15 = 20. Gross runs 50 - 10 = 40, then
        // +3 = 43, +2 = 45 and -20 = 25.
        QTest::newRow("fine") << 0 << "Caixa Diario Fino"
                              << QStringList{"32,00", "34,00", "35,00", "20,00"};
        QTest::newRow("gross") << 1 << "Caixa Diario Bruto"
                               << QStringList{"40,00", "43,00", "45,00", "25,00"};
    }
    void goldReportByModel()
    {
        QFETCH(int, modelo);
        QFETCH(QString, nome);
        QFETCH(QStringList, subtotais);
        TestDatabase db;
        TestEnvironment env;
        caixa();
        QDir().mkpath(PastaLayouts);
        // Old copies are removed first, since QFile::copy does not overwrite.
        for (const char *l : {"extratocaixaourofino.lrf", "extratocaixaourobruto.lrf"}) {
            QFile::remove(PastaLayouts + l);
            QVERIFY(QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/layouts/") + l, PastaLayouts + l));
        }
        QString texto;
        QStringList dialogos;
        // Keeps the preview's text and records the kind of each dialog opened.
        env.dialogHandler = [&](QDialog *d) {
            if (auto *p = qobject_cast<ReportPreview *>(d)) {
                texto = p->report().toText();
                dialogos << "preview";
            } else if (qobject_cast<ReportDesigner *>(d)) {
                dialogos << "designer";
            }
            return 0;
        };
        TFpesqcaixaouro f;
        ativar(&f);
        pesquisar(f, QDate(2025, 3, 1), QDate(2025, 3, 31));
        f.rdrelatorio->setItemIndex(modelo);
        f.bextrato->click();
        QCOMPARE(dialogos, QStringList({"preview"}));
        QVERIFY2(texto.contains(nome), qPrintable(texto));
        // Finds the first report line holding a history, with its spaces collapsed, so that its
        // last number is that row's sub-total.
        const auto linha = [&](const QString &historico) {
            for (const QString &l : texto.split('\n')) {
                if (l.contains(historico))
                    return l.simplified();
            }
            return QString();
        };
        const QStringList historicos = {"SAIDA", "NOVENTA E NOVE", "CEM", "ENVIO PARA ANALISE"};
        for (int i = 0; i < historicos.size(); ++i) {
            QVERIFY2(linha(historicos.at(i)).endsWith(subtotais.at(i)),
                     qPrintable(linha(historicos.at(i))));
            // Rows must also come in the screen's order: 11, 99, 100, 16.
            if (i > 0)
                QVERIFY(texto.indexOf(historicos.at(i - 1)) < texto.indexOf(historicos.at(i)));
        }
        // Previous balance, credits, debits and balance of both quantities.
        QVERIFY2(texto.contains(QRegularExpression("Bruto\\s+50,00\\s+5,00\\s+30,00\\s+25,00")),
                 qPrintable(texto));
        QVERIFY(texto.contains(QRegularExpression("Fino\\s+40,00\\s+3,00\\s+23,00\\s+20,00")));
        // As ADMIN the same button opens the designer and no second preview.
        NomeUsuario = "ADMIN";
        f.bextrato->click();
        QCOMPARE(dialogos, QStringList({"preview", "designer"}));
    }

    void nothingToPrint()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa();
        TFpesqcaixaouro f;
        ativar(&f);
        // First refusal: nothing has been searched yet.
        f.bextrato->click();
        // A month in 2026 has no postings. The search itself warns of nothing, and the report
        // gives the second message.
        pesquisar(f, QDate(2026, 1, 1), QDate(2026, 1, 31));
        f.bextrato->click();
        QCOMPARE(env.messages.size(), 2);
        QCOMPARE(env.messages.last().text, "Não existem dados filtrados para impressão");
    }
};

// Runs every private slot as a test inside the application the widgets need.
QTEST_MAIN(TestUpesqcaixaouro)
#include "tst_upesqcaixaouro.moc"
