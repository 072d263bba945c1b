#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/screenfit.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace
{

// The small fixture layout holds two rows a page and the total: 399 rows, 200 pages.
struct LongReport {
    TableDataSource source{
        QStringLiteral("qrdados"),
        {QStringLiteral("DATA"), QStringLiteral("HISTORICO"), QStringLiteral("VALOR")}};
    Report report;
    LongReport()
    {
        for (int i = 0; i < 399; ++i)
            source.addRow({QDate(2026, 1, 1).addDays(i), QStringLiteral("Linha %1").arg(i), 1.0});
        report.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/report/tres_linhas.lrf"));
        report.addDataSource(&source);
    }
};

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    // The preview opens within the screen's room (or at its least size, when the screen is
    // smaller), and that least size fits 1366 × 768 less a panel and a frame.
    void opensWithinTheScreen()
    {
        TestEnvironment env;
        LongReport r;
        ReportPreview preview(r.report.prepare(), QStringLiteral("Longo"));
        const QSize minimo = preview.minimumSizeHint();
        const QSize sala = ScreenFit::windowRoom(&preview).expandedTo(minimo);
        QVERIFY(preview.width() <= sala.width() && preview.height() <= sala.height());
        QVERIFY(minimo.width() <= 1354 && minimo.height() <= 688);
    }

    void keepsOnlyThePagesNearTheView()
    {
        TestEnvironment env;
        LongReport r;
        ReportPreview preview(r.report.prepare(), QStringLiteral("Longo"));
        QCOMPARE(preview.report().pages.size(), 200);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setZoom(2.0);
        int most = 0;
        for (int page = 0; page < 200; ++page) {
            QTest::keyClick(&preview, Qt::Key_PageDown);
            QCoreApplication::processEvents();
            most = std::max(most, preview.cachedPageCount());
        }
        QCOMPARE(preview.currentPage(), 199);
        QVERIFY(preview.cachedPageCount() > 0);
        QVERIFY2(most <= 6, qPrintable(QString::number(most)));
    }

    void pageLabelFollowsThePageAskedFor()
    {
        TestEnvironment env;
        LongReport r;
        ReportPreview preview(r.report.prepare(), QStringLiteral("Longo"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPagina"));
        QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("bUltima")),
                          Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Página 200 de 200"));
        // Zoomed out, the last page cannot come to the top of the view: still the last.
        preview.findChild<QComboBox *>(QStringLiteral("cbZoom"))->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), QStringLiteral("Página 200 de 200"));
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(label->text(), QStringLiteral("Página 199 de 200"));

        // Scrolled by hand: the page at the top of the view.
        QScrollBar *bar = preview.findChild<QScrollArea *>()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int middle = preview.currentPage();
        QVERIFY(middle > 80 && middle < 120);
        QCOMPARE(label->text(), QStringLiteral("Página %1 de 200").arg(middle + 1));
        QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("bProxima")),
                          Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Página %1 de 200").arg(middle + 2));
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
