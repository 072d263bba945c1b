/*
 * Tests the reprint and delete forms of the analysis list against a LojaAnalises store, which
 * seeds analyses and captures the printed bytes and the shown messages. Each test seeds rows,
 * opens a form with abre and drives its grid with keys: F2 after a date change refreshes the list,
 * and F3 acts on the current row. It then checks the listed ids, the printed text, the archive
 * table and the messages. linha reads the same column set from the live table and from the archive
 * table, so a row taken before deletion can be compared column for column with its archived copy.
 */
#include "lojaanalises.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/udeletaticket.h"
#include "postings/ureimprimeanalizeouro.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

namespace
{

// Collects the IDANALIZE of every record in the dataset's order, trimmed so that spaces around a
// stored id don't break a comparison with a plain "2".
QStringList ids(MemoryDataset *lista)
{
    QStringList r;
    for (int i = 0; i < lista->recordCount(); ++i)
        r << lista->value(i, QStringLiteral("IDANALIZE")).toString().trimmed();
    return r;
}

// Shown and active, as the main window opens it: the F-keys are the window's.
void abre(QDialog &form)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// One column list serves both analizeouro and analizeouro_apagados, so two rows read through linha
// line up position by position.
const QString ColunasAnalise = QStringLiteral(
    "CODEMPRESA, IDANALIZE, DATA, HORARIO, PESOREAL, PESOSECO, PESOMOLHADO, PRECOGRAMA, "
    "TOTALPAGO, PRECOMIL, CLIENTE, GARIMPO, CODUSUARIO, TEOR, PESOFINO, PRECOFINO, FUNDIDO, "
    "PRECOFECHAMENTO");

// Returns the first matching row as a list of values, or an empty list when the company and id
// match nothing. Tests use the empty list to ask whether a row exists.
QVariantList linha(const QString &tabela, const QString &empresa, const QString &id)
{
    QSqlQuery q = ExecutarSql(DM->Con,
                              QStringLiteral("select %1 from %2 where codempresa = ? and "
                                             "idanalize = ?")
                                  .arg(ColunasAnalise, tabela),
                              {empresa, id});
    QVariantList r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
    return r;
}

} // namespace

class TestUlistaanalise : public QObject
{
    Q_OBJECT

private slots:
    // Consultations and other companies never appear; a blank start date lists everything up
    // to the end date; F3 prints the ticket of the current row.
    void reimpressao()
    {
        // Only analysis 2 is today's, in company 1 and not a consultation. Analysis 1 is the
        // consultation, 3 is yesterday's, 4 is tomorrow's and 5 belongs to company 2.
        LojaAnalises loja;
        loja.analise({.id = "1", .fundido = "0", .cliente = "CONSULTA"});
        loja.analise({.id = "2", .cliente = "BETO"});
        loja.analise({.id = "3", .data = loja.hoje.addDays(-1), .fundido = "1",
                      .cliente = "CAIO"});
        loja.analise({.id = "4", .data = loja.hoje.addDays(1), .cliente = "DINO"});
        loja.analise({.id = "5", .cliente = "OUTRA", .empresa = "2"});

        TFreimprimeanalizeouro form;
        abre(form);
        QCOMPARE(form.dtinicio->date(), loja.hoje);
        QCOMPARE(ids(form.qrtickets), QStringList{"2"});
        QVERIFY(!form.editarlayout->isVisible());

        // A null date is the blank start date. After F2 the list gains yesterday's 3 but still
        // leaves out tomorrow's 4, 1 and 5.
        form.dtinicio->setDate(QDate());
        form.DBGrid1->setFocus();
        QTest::keyClick(form.DBGrid1, Qt::Key_F2);
        QCOMPARE(ids(form.qrtickets), (QStringList{"3", "2"}));

        // Row 0 now holds analysis 3, so F3 must print CAIO's ticket and not BETO's.
        form.qrtickets->setCurrentRow(0);
        QTest::keyClick(form.DBGrid1, Qt::Key_F3);
        const QByteArray impresso = loja.impresso();
        QVERIFY2(impresso.contains("CAIO"), impresso.constData());
        QVERIFY(!impresso.contains("BETO"));
        QVERIFY(form.DBGrid1->hasFocus());
    }

    void editarLayoutSoAdmin()
    {
        LojaAnalises loja(QStringLiteral("ADMIN"));
        TFreimprimeanalizeouro reimpressao;
        // The user is ADMIN here, so the action is visible, unlike in reimpressao, and it is also
        // offered in the grid's context menu.
        QVERIFY(reimpressao.editarlayout->isVisible());
        QVERIFY(reimpressao.DBGrid1->popupMenu()->actions().contains(reimpressao.editarlayout));
    }

    // The archive row holds every column, the deleting user and the database's date and time;
    // another company's analysis with the same number stays; the emptied list ignores F3.
    void apaga()
    {
        LojaAnalises loja;
        // Analysis 1 is a consultation and is left out of the list. Analysis 7 exists in company 1
        // and in company 2, which checks that the delete is limited to the current company.
        loja.analise({.id = "1", .fundido = "0"});
        loja.analise({.id = "7", .cliente = "BETO"});
        loja.analise({.id = "7", .cliente = "OUTRA", .empresa = "2"});
        // The row is read before deletion so that the archived copy can be compared with every
        // original column.
        const QVariantList original = linha(QStringLiteral("analizeouro"), "1", "7");
        QVERIFY(!original.isEmpty());

        TFdeletaticket form;
        abre(form);
        QCOMPARE(ids(form.qrtickets), QStringList{"7"});
        form.DBGrid1->setFocus();
        QTest::keyClick(form.DBGrid1, Qt::Key_F3);

        // An empty message list means the deletion raised no error. On failure the first message
        // text is shown.
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.env.messages.value(0).text));
        QCOMPARE(linha(QStringLiteral("analizeouro_apagados"), "1", "7"), original);
        QSqlQuery q = ExecutarSql(DM->Con,
                                  QStringLiteral("select codusuarioapagou, dataapagou, "
                                                 "horarioapagou, current_date from "
                                                 "analizeouro_apagados"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("5"));
        // The stored deletion date is compared with current_date from the same query, so the check
        // holds whatever day the test runs.
        QCOMPARE(q.value(1).toDate(), q.value(3).toDate());
        QVERIFY(!q.value(2).isNull());
        // One row with id 7 must remain: the company-2 row checked on the next line.
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO"), QStringLiteral("IDANALIZE = '7'")),
                 1);
        QVERIFY(!linha(QStringLiteral("analizeouro"), "2", "7").isEmpty());
        QVERIFY(form.qrtickets->isEmpty());

        // F3 on the emptied list must neither archive a second row nor show any message.
        QTest::keyClick(form.DBGrid1, Qt::Key_F3);
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO_APAGADOS")), 1);
        QVERIFY(loja.env.messages.isEmpty());
    }

    // A deletion the database refuses leaves no archive row behind.
    void apagaFalha()
    {
        LojaAnalises loja;
        loja.analise({.id = "7", .cliente = "BETO"});
        // A database exception plus a before-delete trigger that raises it makes every delete on
        // analizeouro fail.
        LojaAnalises::sql("create exception e_teste 'analise presa'");
        LojaAnalises::sql("create trigger t_teste for analizeouro before delete as "
                          "begin exception e_teste; end");

        TFdeletaticket form;
        abre(form);
        form.DBGrid1->setFocus();
        QTest::keyClick(form.DBGrid1, Qt::Key_F3);

        // The refusal reaches the user as one message titled "Erro salvando dados" that carries
        // the exception's text.
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages[0].title, QStringLiteral("Erro salvando dados"));
        QVERIFY2(loja.env.messages[0].text.contains(QStringLiteral("analise presa")),
                 qPrintable(loja.env.messages[0].text));
        // After the failed delete the archive is empty, the analysis is still stored and still
        // listed.
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO_APAGADOS")), 0);
        QCOMPARE(loja.db.count(QStringLiteral("ANALIZEOURO")), 1);
        QCOMPARE(ids(form.qrtickets), QStringList{"7"});
    }
};

// Creates the application object and runs every private slot above as a test.
QTEST_MAIN(TestUlistaanalise)
#include "tst_ulistaanalise.moc"
