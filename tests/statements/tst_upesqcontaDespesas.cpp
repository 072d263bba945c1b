/*
 * Drives the expense-account search screen TFpesqcontaDespesas with keystrokes and clicks, against
 * a test database and a test environment that records messages and answers dialogs through
 * dialogHandler. Each test seeds the same ledger with razao, opens the form with ativar, searches
 * with pesquisar, and then reads the rows back with historicos or reads the amount boxes. init
 * runs before every test and opens a session dated 2 April 2025, the date that later appears in
 * the PDF names. The report test rewrites the installed layout before printing, then reads the
 * PDFs back as text and checks rows and totals line by line.
 */
#include "app/uprincipal.h"
#include "extratocontasfixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/reportlayout.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/ulancdespesas.h"
#include "registries/upesqpcontas.h"
#include "statements/upesqcontaDespesas.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace contas;

// The expense-account statement driven by keys, and its report read back from PDF.
class TestUpesqcontaDespesas : public QObject
{
    Q_OBJECT

private:
    // Account 30 with 200 in money and -2 of fine before March; in March, in id order: 99
    // D 30, 100 C 500 (fine 5), 101 D 70 with an empty TIPO4, 102 C gold 'N', 103 D gold 1.
    static void razao()
    {
        empresa("32");
        pessoa("30", "D", "ALUGUEL");
        pessoa("31", "D", "ANTIGA", "1");
        // checksInOrder's "restricted" row expects account 32 to be refused for this user, after
        // its code and dates have passed.
        pessoa("32", "D", "RESTRITA");
        // Person 7 is of type C; codeChecksAndPicker expects it to be refused as not found on this
        // screen.
        pessoa("7", "C", "MARIA CLIENTE");
        // The two February rows form the previous balance: 200 in money from this credit, and -2
        // of fine from the gold debit that follows.
        lanc("5", "30", "D", "10/02/2025", "C", "R", "C", 200, 0, "SALDO ANTERIOR");
        lanc("6", "30", "D", "11/02/2025", "D", "O", "N", 0, 2, "OURO ANTERIOR");
        // Posting 99 is dated after 100, yet the search lists it first, because rows come in
        // posting-id order here.
        lanc("99", "30", "D", "05/03/2025", "D", "R", "C", 30, 0, "LUZ");
        lanc("100", "30", "D", "01/03/2025", "C", "R", "C", 500, 5, "APORTE");
        lanc("101", "30", "D", "10/03/2025", "D", "R", "", 70, 0, "AGUA");
        lanc("102", "30", "D", "12/03/2025", "C", "O", "N", 0, 3, "OURO N");
        lanc("103", "30", "D", "15/03/2025", "D", "O", "C", 0, 1, "OURO C");
        // Posting 104 falls after the period and 105 belongs to another account type, so neither
        // appears in any March figure.
        lanc("104", "30", "D", "01/04/2025", "C", "R", "C", 900, 0, "DEPOIS");
        lanc("105", "30", "C", "02/03/2025", "C", "R", "C", 777, 0, "OUTRO TIPO");
    }
    static void pesquisar(TFpesqcontaDespesas &f, const QString &codigo = "30",
                          const QString &inicio = "1/3/2025", const QString &fim = "31/3/2025")
    {
        // Types the code and both dates through the fixture; focus is then moved so that Enter
        // presses the search button itself.
        digitarContaPeriodo(f, codigo, inicio, fim);
        f.bpesquisar->setFocus();
        QTest::keyClick(f.bpesquisar, Qt::Key_Return);
    }
    static QStringList historicos(TFpesqcontaDespesas &f)
    {
        // Reads HISTORICO in the dataset's current order, so after an in-memory sort it reflects
        // what the grid shows.
        QStringList r;
        for (int i = 0; i < f.sqlconta->recordCount(); ++i)
            r << f.sqlconta->value(i, "HISTORICO").toString();
        return r;
    }

private slots:
    void init() { sessao(true, QDate(2025, 4, 2)); }

    // Rows in posting-id order as numbers; 'N' and empty TIPO4 listed but not totalled.
    void searchListsAllTotalsOnlyC()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontaDespesas f;
        ativar(&f);
        // The form opens with the account code box focused.
        QCOMPARE(QApplication::focusWidget(), f.ecod);
        pesquisar(f);
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(f.edNome->text(), "ALUGUEL");
        // Ids 99 to 103 are compared as numbers; dates would have put APORTE (01/03) first.
        QCOMPARE(historicos(f), QStringList({"LUZ", "APORTE", "AGUA", "OURO N", "OURO C"}));
        QCOMPARE(f.saldoareal->value(), 200.0);
        QCOMPARE(f.saldoaouro->value(), -2.0);
        QCOMPARE(f.creditoreal->value(), 500.0);
        QCOMPARE(f.debitoreal->value(), 30.0);
        QCOMPARE(f.creditoouro->value(), 5.0);
        QCOMPARE(f.debitoouro->value(), 1.0);
        // 200 + 500 - 30 = 670; AGUA's 70 is left out because its TIPO4 is empty.
        QCOMPARE(f.saldoreal->value(), 670.0);
        // -2 + 5 - 1 = 2; the fine of 5 comes from APORTE, a money posting, and OURO N's 3 is left
        // out as 'N'.
        QCOMPARE(f.saldoouro->value(), 2.0);
        // No running columns, locate boxes, receipts or deletion here.
        QCOMPARE(f.DBGrid1->positionOfField("SUBTOTALR"), -1);
        QVERIFY(!f.elocTexto->isVisible() && !f.elocData->isVisible());
        // All four context actions stay hidden on this screen.
        for (QAction *a : {f.MenuItem1, f.MenuItem2, f.MenuItem3, f.MenuItem4})
            QVERIFY(!a->isVisible());
    }

    void filtersLeaveThePreviousBalance()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontaDespesas f;
        ativar(&f);
        f.rdtipo->setCurrentIndex(1);  // Credito
        f.rdmoeda->setCurrentIndex(1); // Real
        pesquisar(f);
        QCOMPARE(historicos(f), QStringList({"APORTE"}));
        // The filters cut the listed rows but leave the previous balance of 200 and -2 intact.
        QCOMPARE(f.saldoareal->value(), 200.0);
        QCOMPARE(f.saldoaouro->value(), -2.0);
        QCOMPARE(f.debitoreal->value(), 0.0);
        // 200 + 500 = 700; LUZ's debit is filtered out, so it no longer counts.
        QCOMPARE(f.saldoreal->value(), 700.0);
    }

    // Title clicks sort in memory; the third one searches again in posting order.
    void titleClicksSortInMemory()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        // A stored sort field is loaded into CampoOrdemGrid, but OrdemGrid stays empty, so the
        // first search still lists rows by id (LUZ first).
        GravaIniTexto("PesqContaDespesas", "ConfLocais.ini", "CampoIndex", "HISTORICO");
        GravaIniTexto("PesqContaDespesas", "ConfLocais.ini", "OrderBy", "ASC");
        TFpesqcontaDespesas f;
        ativar(&f);
        QCOMPARE(f.OrdemGrid, "");
        QCOMPARE(f.CampoOrdemGrid, "HISTORICO");
        pesquisar(f);
        QCOMPARE(historicos(f).first(), "LUZ");
        const int hist = f.DBGrid1->positionOfField("HISTORICO");
        const QString sql = f.sqlconta->lastSql();
        // First click, ascending: AGUA leads APORTE, LUZ, OURO C and OURO N.
        f.DBGrid1TitleClick(hist);
        QCOMPARE(historicos(f).first(), "AGUA");
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloAsc);
        // Second click, descending: OURO N first.
        f.DBGrid1TitleClick(hist);
        QCOMPARE(historicos(f).first(), "OURO N");
        QCOMPARE(f.sqlconta->lastSql(), sql); // in memory
        // A third click drops the sort and returns to id order, and the title colour goes back to
        // normal.
        f.DBGrid1TitleClick(hist);
        QCOMPARE(historicos(f).first(), "LUZ");
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloNormal);
    }

    void codeChecksAndPicker()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        int escolhas = 0;
        // Counts each TFPesqPContas picker. It picks account 30 only when Confirmou arrives
        // cleared and the list holds two rows; otherwise escolhas and the code box below would not
        // match.
        env.dialogHandler = [&](QDialog *d) {
            auto *p = qobject_cast<TFPesqPContas *>(d);
            if (!p)
                return 0;
            ++escolhas;
            // Called over a fresh list, with the answer cleared.
            if (Confirmou || p->sqlpcontas->recordCount() != 2)
                return 0;
            PesqCodigo = "30";
            PesqNome = "ALUGUEL";
            Confirmou = true;
            return int(QDialog::Accepted);
        };
        TFpesqcontaDespesas f;
        ativar(&f);
        // A credit-type person, account 31 and a code with a quote: each is refused with the same
        // message, both boxes are cleared and focus stays on the code.
        for (const QString &codigo : {"7", "31", "3'0"}) {
            f.ecod->setFocus();
            QTest::keyClicks(f.ecod, codigo);
            QTest::keyClick(f.ecod, Qt::Key_Return);
            QCOMPARE(env.messages.last().text, "Conta não localizada !");
            QCOMPARE(f.ecod->text(), "");
            QCOMPARE(f.edNome->text(), "");
            QCOMPARE(QApplication::focusWidget(), f.ecod);
        }
        Confirmou = true; // left over from an earlier picker
        // Enter on the empty code opens the picker. The count of 1 also shows that none of the
        // three refused codes opened it.
        QTest::keyClick(f.ecod, Qt::Key_Return);
        QCOMPARE(escolhas, 1);
        QCOMPARE(f.ecod->text(), "30");
        QCOMPARE(f.edNome->text(), "ALUGUEL");
        // After a pick, focus moves on to the start date.
        QCOMPARE(QApplication::focusWidget(), f.dtinicio);
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // Each row fills one field more than the one before, so the rows check the order account,
        // start, end, restriction.
        QTest::newRow("no account") << "" << "" << "" << "Cliente não selecionado para a pesquisa !"
                                    << "ecod";
        QTest::newRow("no start") << "30" << "" << "" << "Data inicial para a pesquisa não selecionada !"
                                  << "dtinicio";
        QTest::newRow("no end") << "30" << "01/03/2025" << "" << "Data final para a pesquisa não selecionada !"
                                << "dtfinal";
        QTest::newRow("restricted") << "32" << "01/03/2025" << "31/03/2025"
                                    << "Conta restrita para esse usuário !" << "ecod";
    }
    void checksInOrder()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontaDespesas f;
        ativar(&f);
        f.ecod->setText(codigo);
        f.dtinicio->setText(inicio);
        f.dtfinal->setText(fim);
        f.bpesquisar->click();
        // A single message shows that the first failed check stops the search.
        QCOMPARE(env.messages.size(), 1);
        QTEST(env.messages.first().text, "mensagem");
        QTEST(QApplication::focusWidget()->objectName(), "foco");
        // No query is run when a check fails.
        QVERIFY(!f.sqlconta->isOpen());
    }

    void postingOnlyWithTheRight()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        QStringList abertos;
        // Records each TFlancDespesas opened, as title|code|name|tipo3+tipo4, and declines it.
        env.dialogHandler = [&](QDialog *d) {
            if (auto *l = qobject_cast<TFlancDespesas *>(d))
                abertos << l->windowTitle() + "|" + l->ecod->text() + "|" + l->Edit1->text() +
                               "|" + l->tipo3 + l->tipo4;
            return 0;
        };
        TFprincipal w;
        EstadoMenus sem;
        // With actL004 turned off in the main window's menus, the posting button opens nothing.
        sem.acaoHabilitada.insert("actL004", false);
        w.AplicarMenusUsuario(sem);
        TFpesqcontaDespesas f;
        ativar(&f);
        f.ecod->setText("30");
        f.edNome->setText("ALUGUEL");
        f.BitBtn1->click();
        QVERIFY(abertos.isEmpty());
        EstadoMenus com;
        com.acaoHabilitada.insert("actL004", true);
        w.AplicarMenusUsuario(com);
        f.BitBtn1->click();
        // Once the right is given, the posting form opens with the account and the types D and C.
        QCOMPARE(abertos, QStringList({"Lancamento de Despesas|30|ALUGUEL|DC"}));
    }

    // The report: running sub-totals from the previous balance on the rows that count, the
    // same however often the layout asks for them; "CreditosO" and "DebitosO"; the PDF
    // named after the account. The layout here prints "SubTotalR" twice per row.
    void statementReport()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        // Installs the statement layout, then adds to its master-data band a copy of the band's
        // last object, moved to x 63 and bound to [SubTotalR]. Object 1 is narrowed to 46 to fit
        // it.
        instalarLayout("extratolanccontas.lrf");
        ReportLayout l;
        QVERIFY(l.load(PastaLayouts + "extratolanccontas.lrf"));
        ReportBand *linhas = nullptr;
        for (ReportBand &b : l.pages.first().bands) {
            if (b.type == ReportBand::Type::MasterData)
                linhas = &b;
        }
        QVERIFY(linhas);
        ReportObject outra = linhas->objects.last();
        outra.name = "MemoOutra";
        outra.geometry = QRectF(63, 0, 21, 4.5);
        outra.text = "[SubTotalR]";
        linhas->objects[1].geometry.setWidth(46); // the history makes room
        linhas->objects << outra;
        QVERIFY(l.save(PastaLayouts + "extratolanccontas.lrf"));
        int contatos = 0, previas = 0;
        env.dialogHandler = [&](QDialog *d) {
            // The preview dialogs and all other dialogs (the WhatsApp contacts) are counted apart.
            ++(qobject_cast<ReportPreview *>(d) ? previas : contatos);
            return 0;
        };
        TFpesqcontaDespesas f;
        ativar(&f);
        pesquisar(f);
        f.chkWhatsApp->setChecked(true);
        f.bextrato->click();
        f.bextrato->click();
        QCOMPARE(contatos, 2);
        QCOMPARE(previas, 2); // the statement shows as well as goes
        // With WhatsApp checked, each click makes one PDF named after account 30 and the session
        // date, numbered _1 and _2.
        QCOMPARE(pdfs(), QStringList({"CONTA_DESPESA_30_02042025_1.pdf",
                                      "CONTA_DESPESA_30_02042025_2.pdf"}));
        const QString texto = pdfText(PastaPDF + "/" + pdfs().at(0));
        // Equal text in both PDFs shows the second print starts its sub-totals from the previous
        // balance again.
        QCOMPARE(pdfText(PastaPDF + "/" + pdfs().at(1)), texto);
        for (const QString &t : {"Extrato de Conta", "Conta: 30 - ALUGUEL",
                                 "Período: 01/03/2025 a 31/03/2025", "OURO FINO COMPRAS"})
            QVERIFY2(texto.contains(t), qPrintable(t + "\n" + texto));
        // LUZ is the first counted row: 200 - 30 = 170, printed by the added object just after the
        // history, then D R 30,00.
        QVERIFY2(linha(texto, "LUZ").contains("LUZ 170,00 D R 30,00"), qPrintable(linha(texto, "LUZ")));
        // The row ends with the money sub-total again and the gold one, still -2 as LUZ carries no
        // fine.
        QVERIFY2(linha(texto, "LUZ").endsWith("170,00 -2,00"), qPrintable(linha(texto, "LUZ")));
        // 170 + 500 = 670 in money; -2 + 5 = 3 in fine.
        QVERIFY2(linha(texto, "APORTE").endsWith("670,00 3,00"), qPrintable(linha(texto, "APORTE")));
        // AGUA has an empty TIPO4, so it ends with its own amount and prints no sub-total.
        QVERIFY2(linha(texto, "AGUA").endsWith("70,00"), qPrintable(linha(texto, "AGUA")));
        // OURO C takes 1 of fine: 3 - 1 = 2, and the money stays 670.
        QVERIFY2(linha(texto, "OURO C").endsWith("670,00 2,00"), qPrintable(linha(texto, "OURO C")));
        // The fine line reads previous balance -2, credits 5, debits 1 and balance 2.
        QVERIFY2(linha(texto, "Fino (KG)").endsWith("-2,00 5,00 1,00 2,00"),
                 qPrintable(linha(texto, "Fino (KG)")));

        // Without an account the statement is refused, even after a search.
        f.ecod->clear();
        f.bextrato->click();
        QCOMPARE(env.messages.last().text, "Para emitir extrato e obrigatório escolher um cliente");
    }
};

QTEST_MAIN(TestUpesqcontaDespesas)
#include "tst_upesqcontaDespesas.moc"
