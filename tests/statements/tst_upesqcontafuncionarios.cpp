/*
 * Drives the employee current-account search form with keys and clicks against a test database
 * seeded by `razao`, and checks its balances, filters, code validation, rights checks and PDF
 * statement. Each test builds a fresh `TestDatabase` and `TestEnvironment`. Messages and dialogs
 * are captured through `env.messages` and `env.dialogHandler` instead of shown. `pesquisar` types
 * the account and period and presses Return on the search button. `coluna` reads a grid column
 * back as formatted amounts, so expectations use the "1.079,00" style.
 */
#include "app/uprincipal.h"
#include "extratocontasfixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/ulancfuncionarios.h"
#include "registries/upesqcli.h"
#include "statements/upesqcontafuncionarios.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace contas;

// The employee current account driven by keys, and its statement read back from PDF.
class TestUpesqcontafuncionarios : public QObject
{
    Q_OBJECT

private:
    // Employee 12 with 60 in money and 6 of fine before March (a 'N' posting counts) and,
    // in March: C 50, D 30 (empty TIPO4), C 999 gold 'N', D 10 (null TIPO4).
    static void razao()
    {
        empresa("14");
        pessoa("12", "F", "JOSE OPERADOR");
        pessoa("13", "F", "ANTIGO", "1");
        pessoa("14", "F", "RESTRITO");
        pessoa("7", "C", "MARIA CLIENTE");
        lanc("1", "12", "F", "10/02/2025", "C", "R", "C", 100, 10, "ADIANTAMENTO ANTERIOR");
        lanc("2", "12", "F", "11/02/2025", "D", "O", "N", 40, 4, "DESCONTO ANTERIOR");
        lanc("3", "12", "F", "01/03/2025", "C", "R", "C", 50, 5, "VALE");
        lanc("4", "12", "F", "05/03/2025", "D", "R", "", 30, 3, "DESCONTO");
        lanc("5", "12", "F", "10/03/2025", "C", "O", "N", 999, 9, "REMESSA DE OURO");
        lanc("6", "12", "F", "20/03/2025", "D", "R", QVariant(), 10, 1, "TARIFA");
        // Rows 7 to 9 must stay out of a March search of employee 12: one lies after the period,
        // one is under account type C, and one belongs to employee 13.
        lanc("7", "12", "F", "01/04/2025", "C", "R", "C", 500, 50, "DEPOIS DO PERIODO");
        lanc("8", "12", "C", "02/03/2025", "C", "R", "C", 777, 7, "OUTRO TIPO DE CONTA");
        lanc("9", "13", "F", "02/03/2025", "C", "R", "C", 555, 5, "OUTRO FUNCIONARIO");
    }
    static void pesquisar(TFpesqcontafuncionarios &f, const QString &codigo = "12",
                          const QString &inicio = "1/3/2025", const QString &fim = "31/3/2025")
    {
        // Defaults to employee 12 over March 2025. The button is focused and sent Return rather
        // than clicked, so the keyboard path of the search is what gets exercised.
        digitarContaPeriodo(f, codigo, inicio, fim);
        f.bpesquisar->setFocus();
        QTest::keyClick(f.bpesquisar, Qt::Key_Return);
    }
    static QStringList coluna(TFpesqcontafuncionarios &f, const QString &campo)
    {
        QStringList r;
        // Formats every loaded row's field through `FormataValor`, in grid order, so a running
        // balance can be compared as a list of strings.
        for (int i = 0; i < f.sqlconta->recordCount(); ++i)
            r << FormataValor(f.sqlconta->value(i, campo).toDouble());
        return r;
    }

private slots:
    // Every test runs in a session dated 2 April 2025; that date shows up in the statement file
    // names as 02042025.
    void init() { sessao(false, QDate(2025, 4, 2)); }

    // Every posting counts, whatever its TIPO4; the previous balance takes them all too.
    void searchCountsEveryRow()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontafuncionarios f;
        ativar(&f);
        QCOMPARE(QApplication::focusWidget(), f.ecod);
        pesquisar(f);
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(f.Edit1->text(), "JOSE OPERADOR");
        // Running balance in money from the previous 60: +50 = 110, −30 = 80, +999 = 1079, −10 =
        // 1069. The gold posting with TIPO4 'N' and the null and empty TIPO4 rows are all
        // included.
        QCOMPARE(coluna(f, "SUBTOTALR"), QStringList({"110,00", "80,00", "1.079,00", "1.069,00"}));
        QCOMPARE(coluna(f, "SUBTOTALO"), QStringList({"11,00", "8,00", "17,00", "16,00"}));
        QCOMPARE(f.saldoareal->value(), 60.0);
        QCOMPARE(f.saldoaouro->value(), 6.0);
        // Credits are 50 + 999 = 1049 and debits 30 + 10 = 40 in money; in gold, 5 + 9 = 14 and 3
        // + 1 = 4. So the balances are 60 + 1049 − 40 = 1069 and 6 + 14 − 4 = 16.
        QCOMPARE(f.creditoreal->value(), 1049.0);
        QCOMPARE(f.debitoreal->value(), 40.0);
        QCOMPARE(f.creditoouro->value(), 14.0);
        QCOMPARE(f.debitoouro->value(), 4.0);
        QCOMPARE(f.saldoreal->value(), 1069.0);
        QCOMPARE(f.saldoouro->value(), 16.0);
        QCOMPARE(f.sqlconta->value(0, "USUARIO").toString(), "CAIXA1");
    }

    // The totals panel lists the debits before the credits, each under its title.
    void totalsListDebitsFirst()
    {
        TestDatabase db;
        TestEnvironment env;
        TFpesqcontafuncionarios f;
        ativar(&f);
        // Horizontal centre of a widget in form coordinates, used to compare the left-to-right
        // order of titles and amounts.
        const auto x = [&](QWidget *w) { return w->mapTo(&f, QPoint(w->width() / 2, 0)).x(); };
        const auto titulo = [&](const QString &texto) -> QWidget * {
            for (QLabel *l : f.findChildren<QLabel *>()) {
                if (l->text() == texto)
                    return l;
            }
            return nullptr;
        };
        QWidget *debitos = titulo("Debitos:");
        QWidget *creditos = titulo("Creditos:");
        QVERIFY(debitos && creditos);
        QVERIFY(x(titulo("Saldo anterior:")) < x(debitos));
        QVERIFY(x(debitos) < x(creditos));
        QVERIFY(x(creditos) < x(titulo("Saldo:")));
        // Each amount stands under its title.
        const auto sob = [&](QWidget *campo, QWidget *rotulo) {
            const int esquerda = campo->mapTo(&f, QPoint(0, 0)).x();
            // True when the title's centre falls within the amount field's left and right edges.
            return esquerda <= x(rotulo) && x(rotulo) <= esquerda + campo->width();
        };
        QVERIFY(sob(f.debitoreal, debitos) && sob(f.debitoouro, debitos));
        QVERIFY(sob(f.creditoreal, creditos) && sob(f.creditoouro, creditos));
    }

    // The type and currency narrow the rows; the previous balance stays the account's.
    void filtersNarrowRowsOnly_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("moeda");
        QTest::addColumn<QStringList>("subtotais");
        QTest::addColumn<double>("saldo");
        // Credits only: 60 + 50 = 110, then + 999 = 1109.
        QTest::newRow("credits") << 1 << 0 << QStringList{"110,00", "1.109,00"} << 1109.0;
        // Debits among the money postings: 60 − 30 = 30, then − 10 = 20.
        QTest::newRow("debits in money") << 2 << 1 << QStringList{"30,00", "20,00"} << 20.0;
        // Only the 999 posting is in gold, so one row: 60 + 999 = 1059.
        QTest::newRow("gold") << 0 << 2 << QStringList{"1.059,00"} << 1059.0;
    }
    void filtersNarrowRowsOnly()
    {
        QFETCH(int, tipo);
        QFETCH(int, moeda);
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontafuncionarios f;
        ativar(&f);
        f.rdtipo->setCurrentIndex(tipo);
        f.rdmoeda->setCurrentIndex(moeda);
        pesquisar(f);
        // The previous balance is expected at 60 under every filter, since the filters act only on
        // the listed rows.
        QCOMPARE(f.saldoareal->value(), 60.0);
        QTEST(coluna(f, "SUBTOTALR"), "subtotais");
        QTEST(f.saldoreal->value(), "saldo");
    }

    // Without a start date the list starts at the first posting, from 0.
    void withoutStartDate()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontafuncionarios f;
        ativar(&f);
        pesquisar(f, "12", "", "31/3/2025");
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(f.saldoareal->value(), 0.0);
        QCOMPARE(f.saldoaouro->value(), 0.0);
        // With no start date the previous balance is 0 and the February rows are listed: 100, 100
        // − 40 = 60, and then the March trace.
        QCOMPARE(coluna(f, "SUBTOTALR"),
                 QStringList({"100,00", "60,00", "110,00", "80,00", "1.079,00", "1.069,00"}));
        QCOMPARE(f.saldoreal->value(), 1069.0);
        // Nor an end date: everything.
        pesquisar(f, "12", "", "");
        // The seven rows of employee 12 under account type F, including the April one; the type C
        // row and employee 13's row stay out.
        QCOMPARE(f.sqlconta->recordCount(), 7);
        // A typed date that is no date is refused as invalid, not taken as blank.
        pesquisar(f, "12", "31/02/2025", "");
        QCOMPARE(env.messages.last().text,
                 "Data inválida: \"31/02/2025\". Digite a data como dd/mm/aaaa.");
    }

    void codeChecks()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        int buscas = 0;
        env.dialogHandler = escolherPessoa("12", "JOSE OPERADOR", buscas);
        TFpesqcontafuncionarios f;
        ativar(&f);
        // A client, an inactive employee, letters: not found, cleared, back to the code.
        for (const QString &codigo : {"7", "13", "1A"}) {
            f.ecod->setFocus();
            QTest::keyClicks(f.ecod, codigo);
            QTest::keyClick(f.ecod, Qt::Key_Return);
            QCOMPARE(env.messages.last().text, "Cliente não localizado !");
            QCOMPARE(f.ecod->text(), "");
            QCOMPARE(QApplication::focusWidget(), f.ecod);
        }
        // One message for each refused code, so no refusal produces a second message.
        QCOMPARE(env.messages.size(), 3);
        // Enter in the blank code picks an employee.
        QTest::keyClick(f.ecod, Qt::Key_Return);
        // The handler from `escolherPessoa` counts dialogs opened and answers with employee 12.
        // Focus moving on to the start date shows the pick completed.
        QCOMPARE(buscas, 1);
        QCOMPARE(f.ecod->text(), "12");
        QCOMPARE(f.Edit1->text(), "JOSE OPERADOR");
        QCOMPARE(QApplication::focusWidget(), f.dtinicio);
        // The search refuses a blank code and a restricted employee.
        f.ecod->clear();
        f.bpesquisar->click();
        QCOMPARE(env.messages.last().text, "Funcionário não selecionado !");
        f.ecod->setText("14");
        f.bpesquisar->click();
        QCOMPARE(env.messages.last().text, "Conta restrita para esse usuário !");
        // A refused search leaves the grid's dataset closed.
        QVERIFY(!f.sqlconta->isOpen());
    }

    // A saved sort is forgotten at opening: the first search is in date order.
    void openingClearsTheSavedDirection()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        // Saves a descending HISTORICO sort under the form's section before the form is built, so
        // the form's opening has to discard it.
        GravaIniTexto("PesqContaFuncionarios", "ConfLocais.ini", "CampoIndex", "HISTORICO");
        GravaIniTexto("PesqContaFuncionarios", "ConfLocais.ini", "OrderBy", "DESC");
        TFpesqcontafuncionarios f;
        ativar(&f);
        QCOMPARE(f.OrdemGrid, "");
        QVERIFY(!f.elocTexto->isVisible() && !f.elocData->isVisible());
        pesquisar(f);
        // VALE, dated 01/03, is the earliest March posting, so it comes first in date order.
        QCOMPARE(f.sqlconta->value(0, "HISTORICO").toString(), "VALE");
    }

    void deleteNeedsTheRight()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontafuncionarios f;
        ativar(&f);
        pesquisar(f);
        // The check runs with the form active after a search.
        QVERIFY(!f.MenuItem2->isVisible() && !f.MenuItem4->isVisible());
        f.sqlconta->setCurrentRow(1);
        f.MenuItem1->trigger();
        QCOMPARE(env.messages.last().text, "Usuário sem permissão para deleção");
        // The refused delete leaves all nine seeded rows in CONTA.
        QCOMPARE(db.count("CONTA"), 9);
        LiberaDelecaoLancamento = true;
        f.sqlconta->setCurrentRow(1); // DESCONTO
        f.MenuItem1->trigger();
        // The deleted posting is recorded in CONTA_APAGADOS under its id, 4.
        QCOMPARE(db.count("CONTA_APAGADOS", "idconta = ?", {"4"}), 1);
        // Removing the 30 debit raises the money balance from 1069 to 1099, so the totals are
        // recalculated after the delete.
        QCOMPARE(f.saldoreal->value(), 1099.0);
    }

    void postingOnlyWithTheRight()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        QStringList abertos;
        env.dialogHandler = [&](QDialog *d) {
            if (auto *l = qobject_cast<TFlancfuncionarios *>(d))
                abertos << l->windowTitle() + "|" + l->ecod->text() + "|" + l->Edit1->text() +
                               "|" + l->tipo3;
            // Returning 0 closes the posting dialog at once; the handler only records what it was
            // opened with.
            return 0;
        };
        TFprincipal w;
        EstadoMenus sem;
        // The posting button follows the enabled state of the main window's `actL003` action,
        // applied through `AplicarMenusUsuario`.
        sem.acaoHabilitada.insert("actL003", false);
        w.AplicarMenusUsuario(sem);
        TFpesqcontafuncionarios f;
        ativar(&f);
        QCOMPARE(f.BitBtn1->text(), "Laçamento");
        f.ecod->setText("12");
        f.Edit1->setText("JOSE OPERADOR");
        f.BitBtn1->click();
        // With the action disabled, clicking the button opens no dialog.
        QVERIFY(abertos.isEmpty());
        EstadoMenus com;
        com.acaoHabilitada.insert("actL003", true);
        w.AplicarMenusUsuario(com);
        f.BitBtn1->setFocus();
        QTest::keyClick(f.BitBtn1, Qt::Key_Return);
        // The dialog is opened with the form's code and name and account type F.
        QCOMPARE(abertos, QStringList({"Lancamento de Funcionarios|12|JOSE OPERADOR|F"}));
    }

    // The statement to PDF for WhatsApp: the header row read from memory (TEMP_REL stays
    // empty), the rows with their running balances and the totals; the name carries no code.
    void statementReport()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        instalarLayout("extratofuncionario.lrf");
        NomeUsuario = "CAIXA1";
        int contatos = 0;
        // The WhatsApp contacts dialog opens once per statement; returning 0 cancels it, and the
        // PDF is still expected.
        env.dialogHandler = [&](QDialog *) {
            ++contatos; // the WhatsApp contacts: cancelled
            return 0;
        };
        TFpesqcontafuncionarios f;
        ativar(&f);
        QVERIFY(!f.beditar->isVisible()); // not ADMIN
        pesquisar(f);
        f.chkWhatsApp->setChecked(true);
        f.bextrato->setFocus();
        QTest::keyClick(f.bextrato, Qt::Key_Return);
        // Return and a click each issue a statement, giving two contacts dialogs and two numbered
        // PDFs.
        f.bextrato->click();
        QCOMPARE(contatos, 2);
        QCOMPARE(db.count("TEMP_REL"), 0);
        // Built from the session date, with a counter suffix; the slot between the double
        // underscores carries no employee code.
        QCOMPARE(pdfs(), QStringList({"CONTA_FUNCIONARIO__02042025_1.pdf",
                                      "CONTA_FUNCIONARIO__02042025_2.pdf"}));
        const QString texto = pdfText(PastaPDF + "/" + pdfs().at(0));
        // Both issues are expected to have identical text.
        QCOMPARE(pdfText(PastaPDF + "/" + pdfs().at(1)), texto);
        for (const QString &t : {"OURO FINO COMPRAS", "Extrato de Funcionário",
                                 "Funcionário: 12 - JOSE OPERADOR", "RUA DAS FLORES 10",
                                 "Data Inicial: 01/03/2025", "Data Final: 31/03/2025",
                                 "Usuario: CAIXA1"})
            QVERIFY2(texto.contains(t), qPrintable(t + "\n" + texto));
        // The line of the gold posting ends with its running balances, 1079 in money and 17 in
        // gold.
        QVERIFY2(linha(texto, "REMESSA DE OURO").endsWith("1.079,00 17,00"),
                 qPrintable(linha(texto, "REMESSA DE OURO")));
        // The totals rows follow the panel order: previous balance, debits, credits, balance.
        QVERIFY2(linha(texto, "Real (R$)").endsWith("60,00 40,00 1.049,00 1.069,00"),
                 qPrintable(linha(texto, "Real (R$)")));
        QVERIFY2(linha(texto, "Fino (KG)").endsWith("6,00 4,00 14,00 16,00"),
                 qPrintable(linha(texto, "Fino (KG)")));

        // Refusals: no employee, no rows.
        f.ecod->clear();
        f.bextrato->click();
        QVERIFY(env.messages.last().text.endsWith(
            "Para emitir extrato e obrigatório escolher um Funcionário."));
        // A January 2026 period has no postings for employee 12, so the statement is refused for
        // want of rows.
        pesquisar(f, "12", "1/1/2026", "31/1/2026");
        f.bextrato->click();
        QVERIFY(env.messages.last().text.endsWith("Não existem dados filtrados para emitir extrato"));
    }
};

QTEST_MAIN(TestUpesqcontafuncionarios)
#include "tst_upesqcontafuncionarios.moc"
