/*
 * Drives the contacts dialog against a test database seeded with five bot contacts, checking what
 * it lists, how it filters, which checks it keeps and what its block menu writes back. Each test
 * opens its own TestDatabase, inserts the rows and then builds a TFwappcontato, whose constructor
 * reads the table and builds the rows at once. Filtered views arrive later through the dialog's
 * half-second timer, hence the polling compares. The globals reset in init decide, among other
 * things, whether rows get a block menu, so a test that wants one sets LiberaBloqueioBot before
 * constructing the form.
 */
#include "app/uprincipal.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "whatsapp/uwappcontato.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace
{

// Builds a real 96 x 64 solid red JPEG in memory, so the form has to decode and scale a genuine
// photo rather than fall back to its default picture.
QByteArray jpegVermelho()
{
    QImage imagem(96, 64, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPEG");
    return bytes;
}

// The bot's contacts: a photo, a damaged photo, one without any name, one known by its
// phone-book name only, one released.
void insereContatos()
{
    const QString sql = QStringLiteral("insert into wbotcontato (id, nome, nome_agenda, telefone, "
                                       "foto, bot_bloqueado) values (?, ?, ?, ?, ?, ?)");
    // A default QVariant binds as SQL null; the form treats a null name, phone-book name or photo
    // like an empty one.
    const QVariant nulo;
    ExecutarSql(DM->Con, sql, {1, "JOSÉ", nulo, "+55 (11) 98888-0001", jpegVermelho(), nulo});
    // Row 2's bytes do not decode as an image, so it exercises the fallback to the default
    // picture; it is also the one stored as blocked.
    ExecutarSql(DM->Con, sql,
                {2, "MARIA", "José da Silva", "5511977770002",
                 QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 25), "B"});
    // Row 3 has an empty name and a null phone-book name, so the form never builds a row for it.
    ExecutarSql(DM->Con, sql, {3, "", nulo, "5511966660003", nulo, "L"});
    ExecutarSql(DM->Con, sql, {4, "PEDRO", "", "5521955554444", nulo, "L"});
    // Row 5 has a null name, so its row is titled by its phone; the single space in bot_bloqueado
    // counts as blank.
    ExecutarSql(DM->Con, sql, {5, nulo, "Ana Agenda", "5531944443333", nulo, " "});
}

// The ids of the rows shown, top to bottom.
QStringList linhas(const TFwappcontato &form)
{
    QStringList ids;
    QLayout *layout = form.scbContato->widget()->layout();
    // Skips layout items without a widget, such as the stretch kept last; mid(6) drops the
    // "panel_" prefix, so "panel_12" gives "12".
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *w = layout->itemAt(i)->widget())
            ids << w->objectName().mid(6);
    }
    return ids;
}

QCheckBox *check(const TFwappcontato &form, const char *id)
{
    // Returns null for a contact whose row is not built at the moment, for instance one filtered
    // out, since filtering deletes rows.
    return form.findChild<QCheckBox *>(QStringLiteral("check_") + id);
}

QString bloqueioGravado(int id)
{
    // Reads what the database now holds, not the form's cached copy of the letter.
    return TextoCampo(
        ValorSql(DM->Con, "select bot_bloqueado from wbotcontato where id = ?", {id}));
}

} // namespace

class TestUwappcontato : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function; with LiberaBloqueioBot false, forms built afterwards get no
    // block menu unless a test sets it first.
    void init()
    {
        NomeUsuario.clear();
        LiberaBloqueioBot = false;
    }

    void rowsOfTheBotsContacts()
    {
        TestDatabase db;
        insereContatos();
        TFwappcontato form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Contatos WhatsApp"));
        // Query order; a contact without any name is never listed.
        QCOMPARE(linhas(form), QStringList({"1", "2", "4", "5"}));
        auto texto = [&](const QString &nome) { return form.findChild<QLabel *>(nome)->text(); };
        QCOMPARE(texto("nome_1"), QStringLiteral("JOSÉ"));
        // The phone is shown as digits only: "+55 (11) 98888-0001" becomes "5511988880001".
        QCOMPARE(texto("telefone_1"), QStringLiteral("5511988880001"));
        // With both names the row shows the name, then the phone-book name in parentheses; with no
        // name, as in row 5, the phone takes the name's place.
        QCOMPARE(texto("nome_2"), QStringLiteral("MARIA (José da Silva)"));
        QCOMPARE(texto("nome_5"), QStringLiteral("5531944443333 (Ana Agenda)"));
        QVERIFY(!form.lbMarcados->isVisible());
        auto *painel = form.findChild<QWidget *>("panel_1");
        // Rows have a fixed height of 52 pixels.
        QCOMPARE(painel->height(), 52);
        QVERIFY(!check(form, "1")->isChecked());

        // The photo fitted into 48 x 48; a damaged one and a missing one: the default picture.
        const QImage padrao = form.img_padrao.toImage();
        const QPixmap foto1 = form.findChild<QLabel *>("foto_1")->pixmap();
        // 96 x 64 fitted into 48 x 48 with its aspect kept gives 48 x 32.
        QCOMPARE(foto1.size(), QSize(48, 32));
        QVERIFY(foto1.toImage() != padrao);
        // Pixel (24, 16) is the centre of the 48 x 32 picture; the thresholds leave room for JPEG
        // loss.
        QVERIFY(foto1.toImage().pixelColor(24, 16).red() > 200);
        QVERIFY(foto1.toImage().pixelColor(24, 16).green() < 60);
        QCOMPARE(form.findChild<QLabel *>("foto_2")->pixmap().toImage(), padrao);
        QCOMPARE(form.findChild<QLabel *>("foto_4")->pixmap().toImage(), padrao);
    }

    // The bot's table has no CONTATO; where a database carries one, 'S' shows the phone as
    // stored.
    void phoneAsStoredWhenMarkedContact()
    {
        TestDatabase db;
        insereContatos();
        // Adding the column after the inserts still counts, because the form looks for the column
        // only when it is built.
        ExecutarSql(DM->Con, "alter table wbotcontato add contato varchar(1)");
        ExecutarSql(DM->Con, "update wbotcontato set contato = 'S' where id = 1");
        ExecutarSql(DM->Con, "update wbotcontato set contato = 'N' where id = 4");
        // With 'N' the phone is reduced to its digits even though it is stored with spaces and a
        // dash.
        ExecutarSql(DM->Con, "update wbotcontato set telefone = '+55 21 95555-4444' where id = 4");
        TFwappcontato form;
        QCOMPARE(form.findChild<QLabel *>("telefone_1")->text(),
                 QStringLiteral("+55 (11) 98888-0001"));
        QCOMPARE(form.findChild<QLabel *>("telefone_4")->text(), QStringLiteral("5521955554444"));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("mostrados");
        // "jose" matches row 1 through its accented upper-case name and row 2 through its
        // phone-book name; " agenda " matches only after trimming.
        QTest::newRow("name and phone-book name") << "jose" << QStringList{"1", "2"};
        QTest::newRow("digits of a phone") << "97777" << QStringList{"2"};
        QTest::newRow("phone-book name only") << " agenda " << QStringList{"5"};
        QTest::newRow("nobody") << "zzz" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, digitado);
        QFETCH(QStringList, mostrados);
        TestDatabase db;
        insereContatos();
        TFwappcontato form;
        form.show();
        QElapsedTimer relogio;
        relogio.start();
        QTest::keyClicks(form.edFiltro, digitado);
        // The filtered rows appear only at the timer's second tick, so the compare polls.
        QTRY_COMPARE_WITH_TIMEOUT(linhas(form), mostrados, 10000);
        // Applied at the second tick of the half-second timer that saw it, never the first.
        QVERIFY2(relogio.elapsed() >= 450, qPrintable(QString::number(relogio.elapsed())));
        // The form writes the trimmed filter back into the box when it applies it.
        QCOMPARE(form.edFiltro->text(), digitado.trimmed());

        // Emptying the box brings every listable row back at the next tick, without waiting for a
        // second one.
        form.edFiltro->clear();
        QTRY_COMPARE_WITH_TIMEOUT(linhas(form), QStringList({"1", "2", "4", "5"}), 10000);
    }

    // The magnifier and Enter on an empty box do not wait for the timer.
    void magnifierAndEnterFilterAtOnce()
    {
        TestDatabase db;
        insereContatos();
        TFwappcontato form;
        form.show();
        QTest::keyClicks(form.edFiltro, "pedro");
        // The form's event filter watches Image2 and rebuilds on the button release, so the result
        // is there without polling.
        QTest::mouseClick(form.Image2, Qt::LeftButton);
        QCOMPARE(linhas(form), QStringList({"4"}));
        form.edFiltro->clear();
        // Return on an empty box is consumed by the event filter and rebuilds at once.
        QTest::keyClick(form.edFiltro, Qt::Key_Return);
        QCOMPARE(linhas(form), QStringList({"1", "2", "4", "5"}));
        // Enter on a filled box neither filters at once nor confirms the dialog.
        QTest::keyClicks(form.edFiltro, "maria");
        QTest::keyClick(form.edFiltro, Qt::Key_Return);
        // Still four rows right after Enter: only the timer will apply "maria".
        QCOMPARE(linhas(form).size(), 4);
        QVERIFY(form.isVisible());
        // btEnviar has autoDefault switched off, so Enter does not press it and the dialog stays
        // unanswered.
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void choicesSurviveFilterAndClear()
    {
        TestDatabase db;
        insereContatos();
        TFwappcontato form;
        form.show();
        // A click on the name toggles the row; the check box itself takes the space bar.
        QTest::mouseClick(form.findChild<QLabel *>("nome_1"), Qt::LeftButton);
        check(form, "4")->setFocus();
        QTest::keyClick(check(form, "4"), Qt::Key_Space);
        QVERIFY(check(form, "1")->isChecked());
        // Two rows are checked; the label is shown only while the count is above zero.
        QCOMPARE(form.lbMarcados->text(), QStringLiteral("Selecionado(s): 2"));
        QVERIFY(form.lbMarcados->isVisible());

        // Filtering deletes and rebuilds the row widgets; the checks live in the form's selection,
        // which is why they return once the box is cleared.
        QTest::keyClicks(form.edFiltro, "maria");
        QTRY_COMPARE_WITH_TIMEOUT(linhas(form), QStringList({"2"}), 10000);
        form.edFiltro->clear();
        QTRY_COMPARE_WITH_TIMEOUT(linhas(form).size(), 4, 10000);
        QVERIFY(check(form, "1")->isChecked());
        QVERIFY(check(form, "4")->isChecked());
        QVERIFY(!check(form, "2")->isChecked());
        QCOMPARE(form.lbMarcados->text(), QStringLiteral("Selecionado(s): 2"));
        TArrayStr escolhidos;
        form.ContatosSelecionados(escolhidos);
        // Ids come in the order the contacts were listed, not in the order they were checked.
        QCOMPARE(escolhidos, TArrayStr({"1", "4"}));
        QCOMPARE(form.QuantidadeSelecionados(), 2);

        // A click on the photo label also toggles its row, because the press passes from the label
        // to the row; a click on the box toggles the box itself.
        QTest::mouseClick(form.findChild<QLabel *>("foto_1"), Qt::LeftButton);
        QTest::mouseClick(check(form, "4"), Qt::LeftButton);
        QVERIFY(!form.ContatoSelecionado("4"));
        // Back to zero checked contacts, the label is hidden.
        QVERIFY(form.lbMarcados->isHidden());

        QTest::mouseClick(form.btEnviar, Qt::LeftButton);
        // btEnviar's click is connected to accept.
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void blockAndRelease_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("oferta");
        QTest::addColumn<QString>("gravado");
        // A blank or "B" letter offers "Liberar" and any other letter offers "Bloquear";
        // triggering "Liberar" stores "L" and triggering "Bloquear" stores "B".
        QTest::newRow("blank offers release") << 1 << "Liberar"
                                              << "L";
        QTest::newRow("space offers release") << 5 << "Liberar"
                                              << "L";
        QTest::newRow("blocked") << 2 << "Liberar"
                                 << "L";
        QTest::newRow("released") << 4 << "Bloquear"
                                  << "B";
    }
    void blockAndRelease()
    {
        QFETCH(int, id);
        QFETCH(QString, oferta);
        QFETCH(QString, gravado);
        TestDatabase db;
        insereContatos();
        // Set before the form is built, because the rows read it while they are being built.
        LiberaBloqueioBot = true;
        TFwappcontato form;
        form.show();
        const QString n = QString::number(id);
        auto *painel = form.findChild<QWidget *>("panel_" + n);
        // The menu and its action are named after the contact id.
        QVERIFY(painel->findChild<QMenu *>("popmenu_" + n));
        QAction *item = painel->findChild<QAction *>("menuitem_" + n);
        QCOMPARE(item->text(), oferta);

        // Triggering writes to the database at once and flips the caption; no transaction is left
        // open afterwards.
        item->trigger();
        QCOMPARE(bloqueioGravado(id), gravado);
        QCOMPARE(item->text(), oferta == "Liberar" ? QString("Bloquear") : QString("Liberar"));
        QVERIFY(!DM->trans.isActive());

        // A rebuild offers what is now stored, not what was read when the form opened.
        QTest::mouseClick(form.Image2, Qt::LeftButton);
        // The rebuild deleted the old row and its action, so the action is looked up again by
        // name.
        item = form.findChild<QAction *>("menuitem_" + n);
        QCOMPARE(item->text(), oferta == "Liberar" ? QString("Bloquear") : QString("Liberar"));
        item->trigger();
        // The second trigger undoes the first: for id 4, "B" is stored and then "L" again.
        QCOMPARE(bloqueioGravado(id), gravado == "L" ? QString("B") : QString("L"));
        QCOMPARE(item->text(), oferta);
    }

    void noRightNoMenu()
    {
        TestDatabase db;
        insereContatos();
        TFwappcontato form;
        // With LiberaBloqueioBot left false by init, no row builds a menu or a menu item.
        QVERIFY(form.findChildren<QMenu *>().isEmpty());
        QVERIFY(form.findChildren<QAction *>(QRegularExpression("^menuitem_")).isEmpty());
    }

    void failedUpdateKeepsTheCaption()
    {
        TestDatabase db;
        insereContatos();
        // The trigger raises this exception on every update of the table, so the block write
        // always fails.
        ExecutarSql(DM->Con, "create exception E_BOT 'bloqueio recusado'");
        ExecutarSql(DM->Con, "create trigger T_BOT for wbotcontato before update as "
                             "begin exception E_BOT; end");
        LiberaBloqueioBot = true;
        TFwappcontato form;
        QAction *item = form.findChild<QAction *>("menuitem_4");
        // The database error escapes trigger(); the caption is changed only after a successful
        // write, so it keeps "Bloquear" and the row keeps "L".
        QVERIFY_THROWS_EXCEPTION(DatabaseError, item->trigger());
        QCOMPARE(item->text(), QStringLiteral("Bloquear"));
        QCOMPARE(bloqueioGravado(4), QStringLiteral("L"));
    }

    // The main window's action opens the contacts alone: browsing queues nothing.
    void actionOpensTheContacts()
    {
        TestDatabase db;
        insereContatos();
        TestEnvironment env;
        QString aberto;
        // The handler runs in place of the dialog's own loop: it checks contact 1 and accepts, as
        // if a contact had been chosen.
        env.dialogHandler = [&](QDialog *d) {
            aberto = d->windowTitle();
            d->findChild<QCheckBox *>("check_1")->setChecked(true);
            return int(QDialog::Accepted);
        };
        TFprincipal w;
        w.acao("actK012")->trigger();
        QCOMPARE(aberto, QStringLiteral("Contatos WhatsApp"));
        // Even with a contact chosen and accepted, nothing is queued for sending and no message
        // box is shown.
        QCOMPARE(db.count("WBOTMENSAGEMAENVIAR"), 0);
        QVERIFY(env.messages.isEmpty());
    }
};

// QTEST_MAIN gives the test a full application object, which the widgets need.
QTEST_MAIN(TestUwappcontato)
#include "tst_uwappcontato.moc"
