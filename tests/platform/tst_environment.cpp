/*
 * Drives Environment's yes/no question box and Qt's own dialogs under Brazilian Portuguese,
 * answering modal boxes from a polling timer because askYesNo blocks until its box closes.
 * whenModalShows must be armed before the blocking call, so its timer fires inside the box's event
 * loop, and buttonTexts records which labelled buttons the box offered. The file-dialog test
 * builds a temporary folder with one subfolder and one file of known size and modification time,
 * then reads the detail view's model and header to check the Portuguese kinds, sizes, dates and
 * column widths.
 */
#include "platform/env/environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace
{

// Runs `answer` on the modal box as soon as it shows.
void whenModalShows(const std::function<void(QWidget *)> &answer)
{
    // Allocated on the heap because it must outlive this call; it ticks every 5 ms until a modal
    // widget exists, then stops and schedules its own deletion.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The lambda holds its own copy of answer, so the caller's function object may be gone by the
    // time the box appears.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopping before answer runs means a later tick during the key press finds the timer
            // dead, so each box is answered only once.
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
    // Buttons without text are skipped, so only the labelled choices are compared.
    for (const QAbstractButton *button : box->findChildren<QAbstractButton *>())
        if (!button->text().isEmpty())
            texts << button->text();
    // Sorting makes the result independent of button order, which is why callers expect {"Não",
    // "Sim"} in that order.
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
        // shown is captured by reference, which holds because ask waits inside askYesNo until this
        // lambda has run and the box has closed.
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
        // defaultNo chooses which button Enter presses: false gives Sim and true, true gives Não
        // and false.
        QTest::newRow("Enter on Sim") << int(Qt::Key_Return) << false << true;
        QTest::newRow("Enter on Não") << int(Qt::Key_Return) << true << false;
        // Esc answers false even though the default button is Sim.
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
        // Fails with a hint when Qt's Portuguese translations cannot be loaded, since every text
        // check below depends on them.
        QVERIFY2(loadQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil)),
                 "Debian's qt6-translations-l10n is needed");
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Atenção"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));

        QFileDialog files;
        // The non-Qt dialog is forced so that its QDialogButtonBox child exists and can be found.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        const auto *buttons = files.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(files.labelText(QFileDialog::Accept), QStringLiteral("&Salvar"));

        // Asked after Qt's translations are loaded, the question box must still offer exactly Não
        // and Sim.
        ask(Qt::Key_Escape, false, false, {QStringLiteral("Não"), QStringLiteral("Sim")});
    }

    // Whatever the machine's locale (the tests run under C.UTF-8), the file prompts speak
    // the program's: its dates, sizes and kinds, with columns wide enough for their titles.
    void fileDialogsInTheProgramsLocale()
    {
        // The default locale drives how the file model formats sizes and dates; it is reset to C
        // at the end of the test.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(loadQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil)));
        QTemporaryDir pasta;
        QVERIFY(QDir(pasta.path()).mkdir(QStringLiteral("LayOuts")));
        QFile arquivo(pasta.filePath(QStringLiteral("recibo.pdf")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        // 1536 bytes is 1.5 × 1024, which the Portuguese size format shows with a comma as "1,5
        // kB".
        arquivo.write(QByteArray(1536, 'x'));
        arquivo.close();
        // Reopened only to set the time: setFileTime needs an open file, and doing it after the
        // write keeps the write from moving the modification time.
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QDateTime quando(QDate(2026, 12, 14), QTime(8, 56));
        QVERIFY(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
        arquivo.close();

        QFileDialog dialog(nullptr, QStringLiteral("Salvar PDF"), pasta.path());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        setUpFileDialog(&dialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(900, 500);
        dialog.show();
        auto *lista = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(lista);
        const QAbstractItemModel *modelo = lista->model();
        // The file system model fills in asynchronously, so the test waits for its two rows: the
        // subfolder and the PDF.
        QTRY_COMPARE(modelo->rowCount(lista->rootIndex()), 2);
        QMap<QString, QStringList> linhas;
        for (int r = 0; r < 2; ++r) {
            QStringList linha;
            for (int c = 0; c < 4; ++c)
                linha << modelo->index(r, c, lista->rootIndex()).data().toString();
            // Rows are keyed by the name in column 0, so the checks do not depend on sort order;
            // columns 1 to 3 are size, kind and date.
            linhas.insert(linha.first(), linha);
        }
        QCOMPARE(linhas.value(QStringLiteral("LayOuts")).value(2), QStringLiteral("Pasta"));
        const QStringList pdf = linhas.value(QStringLiteral("recibo.pdf"));
        QCOMPARE(pdf.value(1), QStringLiteral("1,5 kB"));
        QCOMPARE(pdf.value(3), QStringLiteral("14/12/2026 08:56"));
        QVERIFY2(pdf.value(2).contains(QStringLiteral("PDF")), qPrintable(pdf.value(2)));
        QCOMPARE(modelo->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Data de modificação"));

        // A section size of 0 means the header is not laid out yet, so widths are measured only
        // after it grows.
        QTRY_VERIFY(lista->header()->sectionSize(3) > 0);
        const QFontMetrics fm(lista->header()->font());
        for (int c = 1; c < 4; ++c) {
            const QString titulo = modelo->headerData(c, Qt::Horizontal).toString();
            // Each column from size to date must be at least as wide as its translated title.
            QVERIFY2(lista->header()->sectionSize(c) >= fm.horizontalAdvance(titulo),
                     qPrintable(titulo));
        }
        QVERIFY(lista->header()->sectionSize(3) >=
                fm.horizontalAdvance(QStringLiteral("14/12/2026 08:56")));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(TestEnvironment)
#include "tst_environment.moc"
