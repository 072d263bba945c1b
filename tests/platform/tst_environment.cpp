#include "platform/env/environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace
{

// Runs `answer` on the modal box as soon as it shows.
void whenModalShows(const std::function<void(QWidget *)> &answer)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

QStringList buttonTexts(QWidget *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->findChildren<QAbstractButton *>())
        if (!button->text().isEmpty())
            texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT

    // The real question box, answered from the keyboard.
    void ask(int key, bool defaultNo, bool expected, const QStringList &buttons)
    {
        QStringList shown;
        whenModalShows([&](QWidget *box) {
            shown = buttonTexts(box);
            QTest::keyClick(box, Qt::Key(key));
        });
        Environment desktop;
        QCOMPARE(desktop.askYesNo(QStringLiteral("Atenção"),
                                  QStringLiteral("Deseja sair o sistema"), defaultNo),
                 expected);
        QCOMPARE(shown, buttons);
    }

private slots:
    void questionBoxAnswersSimNao_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Enter on Sim") << int(Qt::Key_Return) << false << true;
        QTest::newRow("Enter on Não") << int(Qt::Key_Return) << true << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false << false;
    }
    void questionBoxAnswersSimNao()
    {
        QFETCH(int, key);
        QFETCH(bool, defaultNo);
        QFETCH(bool, expected);
        ask(key, defaultNo, expected, {QStringLiteral("Não"), QStringLiteral("Sim")});
    }

    // With Qt's Portuguese installed, its dialogs speak it and the question keeps its words.
    void qtDialogsInPortuguese()
    {
        QVERIFY2(loadQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil)),
                 "Debian's qt6-translations-l10n is needed");
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Atenção"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));

        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        const auto *buttons = files.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(files.labelText(QFileDialog::Accept), QStringLiteral("&Salvar"));

        ask(Qt::Key_Escape, false, false, {QStringLiteral("Não"), QStringLiteral("Sim")});
    }
};

QTEST_MAIN(TestEnvironment)
#include "tst_environment.moc"
