#include "platform/report/report.h"
#include "platform/report/reportdesigner.h"
#include "platform/widgets/screenfit.h"
#include "support/testenvironment.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QStringList bandNames(const ReportPage &page)
{
    QStringList names;
    for (const ReportBand &band : page.bands)
        names << band.name;
    return names;
}

const QStringList fileOrder = {"PH", "H1", "D1", "F1", "PF", "H2", "D2", "F2"};

// A designer on a copy of the two-list layout, shown as the user sees it.
struct Open {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("duas_listas.lrf"));
    Report report;
    std::unique_ptr<ReportDesigner> designer;

    Open()
    {
        QFile::copy(QStringLiteral(TEST_FIXTURES_DIR "/report/duas_listas.lrf"), file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        designer = std::make_unique<ReportDesigner>(&report, file);
        designer->show();
    }
    QWidget *canvas() const
    {
        return designer->findChild<QWidget *>(QStringLiteral("DesignCanvas"));
    }
    // Canvas pixels of a point given in millimetres of the drawn page (80 % zoom).
    static QPoint px(double xMm, double yMm)
    {
        const double k = 96.0 * 0.8 / 25.4;
        return QPoint(int(xMm * k), int(yMm * k));
    }
    // Drags the first memo of the first list's header 20 mm to the right.
    void dragHeader()
    {
        // Band H1 lies below the 4 mm edge, the top margin and the 6 mm page header; the
        // paper starts 30 mm right, after the band captions, plus the left margin.
        const QPoint from = px(30 + 10 + 5, 4 + 10 + 6 + 2);
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), from + px(10, 0));
        QTest::mouseMove(canvas(), from + px(20, 0));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, from + px(20, 0));
    }
    double savedHeaderLeft() const
    {
        ReportLayout saved;
        saved.load(file);
        return saved.findObject(QStringLiteral("MH1"))->geometry.left();
    }
};

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    // The designer opens within the screen's room (or at its least size, when the screen is
    // smaller), and that least size fits 1366 × 768 less a panel and a frame.
    void opensWithinTheScreen()
    {
        TestEnvironment env;
        Open o;
        const QSize minimo = o.designer->minimumSizeHint();
        const QSize sala = ScreenFit::windowRoom(o.designer.get()).expandedTo(minimo);
        QVERIFY(o.designer->width() <= sala.width() && o.designer->height() <= sala.height());
        QVERIFY(minimo.width() <= 1354 && minimo.height() <= 688);
    }

    void keepsTheBandsInTheFilesOrder()
    {
        TestEnvironment env;
        Open o;
        QCOMPARE(bandNames(o.designer->layout().pages[0]), fileOrder);
        // A new band goes right below the selected one, whatever its kind.
        o.designer->select({0, 2, -1});
        o.designer->addBand(ReportBand::Type::MasterFooter);
        QCOMPARE(o.designer->selection().band, 3);
        QVERIFY(o.designer->save());
        ReportLayout saved;
        QVERIFY(saved.load(o.file));
        QStringList expected = fileOrder;
        expected.insert(3, QStringLiteral("Band1"));
        QCOMPARE(bandNames(saved.pages[0]), expected);
    }

    void dragIsAChangeAndEscAsksFirst()
    {
        TestEnvironment env;
        Open o;
        QVERIFY(QTest::qWaitForWindowExposed(o.designer.get()));
        o.dragHeader();
        QCOMPARE(o.designer->selection().band, 1);
        QCOMPARE(o.designer->layout().findObject(QStringLiteral("MH1"))->geometry.left(), 20.0);
        QVERIFY(o.designer->isModified());

        // Cancel: the designer stays open with the work.
        env.choices = {Environment::Answer::Cancel};
        QTest::keyClick(o.designer.get(), Qt::Key_Escape);
        QCOMPARE(env.questions.size(), 1);
        QCOMPARE(env.questions[0].text, QStringLiteral("Salvar as alterações do layout?"));
        QVERIFY(o.designer->isVisible());
        QVERIFY(o.designer->isModified());

        // No: closed, the file as it was.
        env.choices = {Environment::Answer::No};
        QTest::keyClick(o.designer.get(), Qt::Key_Escape);
        QCOMPARE(env.questions.size(), 2);
        QVERIFY(!o.designer->isVisible());
        QCOMPARE(o.savedHeaderLeft(), 0.0);
    }

    void closeButtonAsksAndSaves()
    {
        TestEnvironment env;
        Open o;
        QVERIFY(QTest::qWaitForWindowExposed(o.designer.get()));
        o.dragHeader();
        env.choices = {Environment::Answer::Yes};
        QTest::mouseClick(o.designer->findChild<QPushButton *>(QStringLiteral("bFechar")),
                          Qt::LeftButton);
        QCOMPARE(env.questions.size(), 1);
        QVERIFY(!o.designer->isVisible());
        QCOMPARE(o.savedHeaderLeft(), 20.0);

        // Nothing changed: closes without a question.
        Open unchanged;
        QVERIFY(QTest::qWaitForWindowExposed(unchanged.designer.get()));
        QTest::keyClick(unchanged.designer.get(), Qt::Key_Escape);
        QCOMPARE(env.questions.size(), 1);
        QVERIFY(!unchanged.designer->isVisible());
    }

    void dragStopsAtThePapersEdge()
    {
        TestEnvironment env;
        Open o;
        QVERIFY(QTest::qWaitForWindowExposed(o.designer.get()));
        o.designer->select({0, 1, 0});
        o.designer->moveSelected(QPointF(1.6e12, 0));
        // 150 mm paper, 10 mm margin, 60 mm memo: its right edge on the paper's edge.
        QCOMPARE(o.designer->layout().findObject(QStringLiteral("MH1"))->geometry.left(), 80.0);
        QVERIFY(o.designer->save());
        ReportLayout saved;
        QVERIFY(saved.load(o.file));
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
