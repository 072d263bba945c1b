#include "lojaanalises.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"
#include "postings/ufanalize_movimento.h"
#include "postings/ufanaliselacavulco.h"
#include "postings/ureimprimeanalizeouro.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

void abre(QDialog &form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Types into the focused field and presses Enter.
void digita(QDialog &form, const QString &texto)
{
    QWidget *campo = QApplication::focusWidget();
    QVERIFY(campo);
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
    Q_UNUSED(form);
}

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
        QCOMPARE(form.emissao->date(), loja.hoje);
        QCOMPARE(QApplication::focusWidget(), form.precofino);
        digita(form, QStringLiteral("250"));
        digita(form, QStringLiteral("300"));
        digita(form, QStringLiteral("10"));
        QCOMPARE(duas(form.totalpago->value()), QStringLiteral("2500.00"));
        QCOMPARE(duas(form.totalfino->value()), QStringLiteral("8.33"));
        QCOMPARE(QApplication::focusWidget(), form.epesosolido);
        digita(form, QStringLiteral("10"));
        digita(form, QStringLiteral("9,4"));
        QCOMPARE(duas(form.eteor->value()), QStringLiteral("80.86"));
        QVERIFY(loja.env.messages.isEmpty());

        form.precomil->setFocus();
        form.precomil->selectAll();
        digita(form, QStringLiteral("0"));
        form.precofino->setFocus();
        form.precofino->selectAll();
        digita(form, QStringLiteral("260"));
        QCOMPARE(duas(form.totalpago->value()), QStringLiteral("2600.00"));
        QCOMPARE(duas(form.totalfino->value()), QStringLiteral("8.33"));

        form.BCANCELAR->click();
        for (AmountEdit *e : {form.precofino, form.precomil, form.pesobruto, form.epesosolido,
                              form.epesoliquido, form.eteor, form.totalpago, form.totalfino})
            QCOMPARE(e->value(), 0.0);
    }

    // The first number of an empty table is 1 and counts only the company's own rows; the
    // figures are stored with FUNDIDO '2'; weights, purity, client and site stay.
    void grava()
    {
        LojaAnalises loja;
        loja.analise({.id = "40", .empresa = "2"});
        TFanaliselacavulco form;
        abre(form);
        digita(form, QStringLiteral("250"));
        digita(form, QStringLiteral("300"));
        digita(form, QStringLiteral("10"));
        digita(form, QStringLiteral("10"));
        digita(form, QStringLiteral("9,4"));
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
        QCOMPARE(q.value(12).toString(), QStringLiteral("2"));
        QVERIFY(q.value(13).isNull());
        QVERIFY(q.value(14).isNull());
        QVERIFY(!q.next());

        QCOMPARE(form.emissao->date(), loja.hoje);
        for (AmountEdit *e : {form.precofino, form.precomil, form.pesobruto, form.totalpago,
                              form.totalfino})
            QCOMPARE(e->value(), 0.0);
        QCOMPARE(form.epesosolido->value(), 10.0);
        QCOMPARE(form.epesoliquido->value(), 9.4);
        QCOMPARE(duas(form.eteor->value()), QStringLiteral("80.86"));
        QCOMPARE(form.enome->text(), QStringLiteral("JOÃO"));
        QCOMPARE(form.egarimpo->text(), QStringLiteral("Tapajós"));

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
        form.BGRAVAR->click();
        QVERIFY(loja.env.messages.isEmpty());
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO"),
                               QStringLiteral("PESOREAL = 0 and TOTALPAGO = 0 and FUNDIDO = '2' "
                                              "and DATA = ?"),
                               {loja.hoje}),
                 1);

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
        form.BGRAVAR->click();
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages[0].title, QStringLiteral("Erro salvando dados"));
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO")), 1);
        QCOMPARE(form.precofino->value(), 250.0);
    }

    void numeroEmUso()
    {
        LojaAnalises loja;
        QCOMPARE(TFanaliselacavulco::GeraNumeroAnalize(), QStringLiteral("1"));
        loja.analise({.id = "9"});
        loja.analise({.id = "12", .empresa = "2"});
        QCOMPARE(TFanaliselacavulco::GeraNumeroAnalize(), QStringLiteral("10"));
    }
};

QTEST_MAIN(TestUfanaliselacavulco)
#include "tst_ufanaliselacavulco.moc"
