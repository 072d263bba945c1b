/*
 * Drives the loose gold-analysis form through the keyboard and checks its computed figures, what a
 * save writes to analizeouro, and how the analysis number is chosen. Each test builds a
 * LojaAnalises first, which supplies the database, the current day and the captured messages. It
 * then opens the form with abre, so that digita can type into whichever field holds focus. Values
 * go in Enter order: price per gram, price per thousandth, weight bought, dry weight, then weight
 * in liquid. This relies on Enter moving focus to the next field, and figures are compared as
 * fixed-decimal strings rather than as doubles.
 */
#include "lojaanalises.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"
#include "postings/ufanalize_movimento.h"
#include "postings/ufanaliselacavulco.h"
#include "postings/ureimprimeanalizeouro.h"
#include "support/valueentry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using ValueEntry::Way;
// Registering the enum lets QTest::addColumn<Way> and QFETCH carry an entry way in each data row.
Q_DECLARE_METATYPE(ValueEntry::Way)

namespace
{

// Shows and activates the form and waits for it to become the active window, because digita types
// into QApplication::focusWidget, which only reports a field once the window is active.
void abre(QDialog &form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Types into the focused field and presses Enter.
void digita(QDialog &form, const QString &texto)
{
    // The text goes to whatever field has focus, so a run of calls follows the form's own Enter
    // order rather than naming fields.
    QWidget *campo = QApplication::focusWidget();
    QVERIFY(campo);
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
    Q_UNUSED(form);
}

// Fixed two decimals with a '.' separator whatever the locale, so 8.3333 compares as "8.33".
QString duas(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

class TestUfanaliselacavulco : public QObject
{
    Q_OBJECT

private slots:
    // Typed in Enter order: the totals follow the price and the weight, the purity the two
    // weighings; a zero price per thousandth keeps the fine weight it had.
    void calculos()
    {
        LojaAnalises loja;
        TFanaliselacavulco form;
        abre(form);
        // The issue date starts on the store's current day, and focus starts on the price per
        // gram.
        QCOMPARE(form.emissao->date(), loja.hoje);
        QCOMPARE(QApplication::focusWidget(), form.precofino);
        digita(form, QStringLiteral("250"));
        digita(form, QStringLiteral("300"));
        digita(form, QStringLiteral("10"));
        // Worked: total paid 250 × 10 = 2500, and fine 2500 / 300 = 8.33, the total paid over the
        // price per thousandth.
        QCOMPARE(duas(form.totalpago->value()), QStringLiteral("2500.00"));
        QCOMPARE(duas(form.totalfino->value()), QStringLiteral("8.33"));
        // After the weight bought, Enter leads to the dry weight; 10 dry and 9,4 in liquid, typed
        // with a decimal comma, give a purity of 80.86.
        QCOMPARE(QApplication::focusWidget(), form.epesosolido);
        digita(form, QStringLiteral("10"));
        digita(form, QStringLiteral("9,4"));
        QCOMPARE(duas(form.eteor->value()), QStringLiteral("80.86"));
        QVERIFY(loja.env.messages.isEmpty());

        form.precomil->setFocus();
        form.precomil->selectAll();
        // A zero price per thousandth cannot divide the total, so when the price per gram then
        // rises to 260 the total becomes 2600 but the fine stays at the earlier 8.33.
        digita(form, QStringLiteral("0"));
        form.precofino->setFocus();
        form.precofino->selectAll();
        digita(form, QStringLiteral("260"));
        QCOMPARE(duas(form.totalpago->value()), QStringLiteral("2600.00"));
        QCOMPARE(duas(form.totalfino->value()), QStringLiteral("8.33"));

        // Cancel returns all eight amount fields to zero.
        form.BCANCELAR->click();
        for (AmountEdit *e : {form.precofino, form.precomil, form.pesobruto, form.epesosolido,
                              form.epesoliquido, form.eteor, form.totalpago, form.totalfino})
            QCOMPARE(e->value(), 0.0);
    }

    // The totals and the purity follow each field's value whichever way it came in (250 a
    // gram, 300 a thousandth, 10 bought, weighed 10 dry and 9,4 in liquid before), and the save
    // stores what the form shows; a figure past the bound is refused at the field, naming
    // both.
    void figurasSeguemOsValores_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<Way>("forma");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("figuras"); // total paid, fine, purity
        QTest::addColumn<QString>("aviso");
        // The figures after the base entry, which every refused value must leave unchanged.
        const QString antes = "2500.0000 8.3333 80.8638";
        struct Caso {
            const char *campo, *texto, *figuras;
        };
        const Caso casos[] = {
            {"precofino", "270", "2700.0000 9.0000 80.8638"},
            {"precomil", "250", "2500.0000 10.0000 80.8638"},
            {"pesobruto", "12", "3000.0000 10.0000 80.8638"},
            {"epesosolido", "10,1", "2500.0000 8.3333 59.3884"},
            {"epesoliquido", "9,3", "2500.0000 8.3333 57.7892"},
        };
        // One row per entry way and field, each expecting no message; the fine follows total over
        // price per thousandth, as 2700 / 300 = 9 or, with 12 bought, 3000 / 300 = 10.
        for (const auto &[nome, forma] : ValueEntry::ways())
            for (const Caso &c : casos)
                QTest::addRow("%s: %s", c.campo, nome)
                    << c.campo << forma << c.texto << c.figuras << "";
        // Typing too many digits is refused with a message that mentions "algarismos", and the
        // figures stay at antes.
        for (const Caso &c : casos)
            QTest::addRow("%s: refused", c.campo) << c.campo << Way::RefusedTyping
                                                  << ValueEntry::tooManyDigits() << antes
                                                  << "algarismos";
        // A pasted weight in liquid that would push the purity past its bound is refused at that
        // field, and the message names both the field and "Teor".
        QTest::newRow("epesoliquido: bound")
            << "epesoliquido" << Way::CtrlV << "99.999.999.999" << antes
            << "em \"Peso liquido\" não foi aceito: com ele, \"Teor\" passaria";
    }
    void figurasSeguemOsValores()
    {
        QFETCH(QString, campo);
        QFETCH(Way, forma);
        QFETCH(QString, texto);
        QFETCH(QString, figuras);
        QFETCH(QString, aviso);
        // Entry ways that need the X11 selection are skipped where the platform lacks it.
        if (!ValueEntry::available(forma))
            QSKIP("no X11 selection on this platform");
        LojaAnalises loja;
        TFanaliselacavulco form;
        abre(form);
        // The base entry in Enter order, before the one field under test is changed.
        for (const char *t : {"250", "300", "10", "10", "9,4"})
            digita(form, QString::fromLatin1(t));
        // The field is looked up by object name, so each campo must match an AmountEdit's
        // objectName.
        ValueEntry::enter(form.findChild<AmountEdit *>(campo), forma, texto);
        const auto quatro = [](double v) { return QString::number(v, 'f', 4); };
        QCOMPARE(quatro(form.totalpago->value()) + " " + quatro(form.totalfino->value()) + " " +
                     quatro(form.eteor->value()),
                 figuras);
        if (aviso.isEmpty()) {
            QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.env.messages.value(0).text));
        } else {
            QCOMPARE(loja.env.messages.size(), 1);
            QVERIFY2(loja.env.messages[0].text.contains(aviso),
                     qPrintable(loja.env.messages[0].text));
        }
        // Messages are cleared so the save is judged on its own: it must raise none and must
        // store, to four decimals, the figures the form showed.
        loja.env.messages.clear();
        form.BGRAVAR->click();
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.env.messages.value(0).text));
        QSqlQuery q = ExecutarSql(DM->Con, QStringLiteral("select totalpago, pesofino, teor "
                                                          "from analizeouro"));
        QVERIFY(q.next());
        QCOMPARE(quatro(q.value(0).toDouble()) + " " + quatro(q.value(1).toDouble()) + " " +
                     quatro(q.value(2).toDouble()),
                 figuras);
    }

    // The first number of an empty table is 1 and counts only the company's own rows; the
    // figures are stored with FUNDIDO '2'; weights, purity, client and site stay.
    void grava()
    {
        LojaAnalises loja;
        // A row of company 2 with a high number, present so the numbering below is seen to ignore
        // it.
        loja.analise({.id = "40", .empresa = "2"});
        TFanaliselacavulco form;
        abre(form);
        digita(form, QStringLiteral("250"));
        digita(form, QStringLiteral("300"));
        digita(form, QStringLiteral("10"));
        digita(form, QStringLiteral("10"));
        digita(form, QStringLiteral("9,4"));
        // The date is set by hand so the stored DATA is two days before today, not the default.
        form.emissao->setDate(loja.hoje.addDays(-2));
        form.egarimpo->setText(QStringLiteral("Tapajós"));
        form.enome->setText(QStringLiteral("JOÃO"));
        form.BGRAVAR->click();
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.env.messages.value(0).text));

        QSqlQuery q = ExecutarSql(
            DM->Con, QStringLiteral("select idanalize, data, pesoreal, totalpago, precomil, "
                                    "pesofino, precofino, pesoseco, pesomolhado, teor, cliente, "
                                    "garimpo, fundido, horario, codusuario from analizeouro "
                                    "where codempresa = '1'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(1).toDate(), loja.hoje.addDays(-2));
        QCOMPARE(q.value(2).toDouble(), 10.0);
        QCOMPARE(q.value(3).toDouble(), 2500.0);
        QCOMPARE(q.value(4).toDouble(), 300.0);
        QCOMPARE(duas(q.value(5).toDouble()), QStringLiteral("8.33"));
        QCOMPARE(q.value(6).toDouble(), 250.0);
        QCOMPARE(q.value(7).toDouble(), 10.0);
        QCOMPARE(q.value(8).toDouble(), 9.4);
        QCOMPARE(duas(q.value(9).toDouble()), QStringLiteral("80.86"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("JOÃO"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("Tapajós"));
        // This form stores FUNDIDO '2'; horario and codusuario are left null.
        QCOMPARE(q.value(12).toString(), QStringLiteral("2"));
        QVERIFY(q.value(13).isNull());
        QVERIFY(q.value(14).isNull());
        QVERIFY(!q.next());

        // After a save, the date returns to today and the prices, weight bought and totals go back
        // to zero.
        QCOMPARE(form.emissao->date(), loja.hoje);
        for (AmountEdit *e : {form.precofino, form.precomil, form.pesobruto, form.totalpago,
                              form.totalfino})
            QCOMPARE(e->value(), 0.0);
        QCOMPARE(form.epesosolido->value(), 10.0);
        QCOMPARE(form.epesoliquido->value(), 9.4);
        QCOMPARE(duas(form.eteor->value()), QStringLiteral("80.86"));
        QCOMPARE(form.enome->text(), QStringLiteral("JOÃO"));
        QCOMPARE(form.egarimpo->text(), QStringLiteral("Tapajós"));

        // A second save of the kept values takes the next number, 2.
        form.BGRAVAR->click();
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO"),
                               QStringLiteral("CODEMPRESA = '1' and IDANALIZE = '2'")),
                 1);
    }

    // A row of zeros is stored as it is, and the lists that show it still open.
    void gravaZeros()
    {
        LojaAnalises loja;
        TFanaliselacavulco form;
        abre(form);
        // Saving an untouched form raises no message and stores a row with zero weight and
        // payment, dated today.
        form.BGRAVAR->click();
        QVERIFY(loja.env.messages.isEmpty());
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO"),
                               QStringLiteral("PESOREAL = 0 and TOTALPAGO = 0 and FUNDIDO = '2' "
                                              "and DATA = ?"),
                               {loja.hoje}),
                 1);

        // Both the reprint list and the movement list open on the zero row, showing exactly one
        // entry each.
        TFreimprimeanalizeouro reimpressao;
        reimpressao.FormShow();
        QCOMPARE(reimpressao.qrtickets->recordCount(), 1);
        TFanalize_movimento movimento;
        movimento.FormShow();
        movimento.BitBtn2Click();
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.env.messages.value(0).text));
        QCOMPARE(movimento.qrtickets->recordCount(), 1);
    }

    // The number read was stored by another station before the insert: the key refuses it,
    // the warning says so and nothing is written.
    void numeroTomado()
    {
        LojaAnalises loja;
        loja.analise({.id = "1", .cliente = "OUTRA ESTACAO"});
        // Stands for the other station: every new row lands on the number 1.
        LojaAnalises::sql("create trigger t_teste for analizeouro before insert position 10 "
                          "as begin new.idanalize = '1'; end");
        TFanaliselacavulco form;
        abre(form);
        digita(form, QStringLiteral("250"));
        // Whatever number the form proposes, the trigger rewrites it to 1, so the insert meets the
        // existing key and is refused.
        form.BGRAVAR->click();
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages[0].title, QStringLiteral("Erro salvando dados"));
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO")), 1);
        // After the failed save the form keeps what was typed, so the user can retry.
        QCOMPARE(form.precofino->value(), 250.0);
    }

    void numeroEmUso()
    {
        LojaAnalises loja;
        // Worked: an empty table gives 1; with 9 stored for company 1 and 12 for company 2 the
        // result is 10, one past company 1's highest, with the 12 ignored.
        QCOMPARE(TFanaliselacavulco::GeraNumeroAnalize(), QStringLiteral("1"));
        loja.analise({.id = "9"});
        loja.analise({.id = "12", .empresa = "2"});
        QCOMPARE(TFanaliselacavulco::GeraNumeroAnalize(), QStringLiteral("10"));
    }
};

QTEST_MAIN(TestUfanaliselacavulco)
#include "tst_ufanaliselacavulco.moc"
