// Times a long report: preparation of N rows (default 100000) of the sample layout into
// pages against formatting the same values alone, then the PDF of those pages against the
// same items drawn bare with QPainter (shared fonts, no clip), and their text. Each figure
// is the min and median of several runs; PDF and bare alternate which goes first.
// Usage: bench_report_prepare [rows] [runs]
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/reportrenderer.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

// Returns this process's resident memory in KB: the second field of statm counts resident pages,
// times 4 for 4 KB pages. If the file cannot be read, the split list has no second entry and the
// result is 0.
static long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLong() * 4;
}

// Writes every prepared page to a PDF at 300 dots per inch with plain QPainter calls, as the
// baseline for ReportRenderer::exportPdf. Memo, Line and Rect items are drawn without clipping,
// and other kinds are skipped. The paper size comes from the first page and is used for every
// page, so the report needs at least one page.
static void bare(const PreparedReport &report, const QString &file)
{
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(report.pages.first().paperSize, QPageSize::Millimeter));
    QPainter p(&writer);
    // Dots per millimetre at 300 dpi, so an item 10 mm wide becomes about 118.1 dots.
    const double k = 300 / 25.4;
    QHash<QString, QFont> fonts;
    for (int i = 0; i < report.pages.size(); ++i) {
        // The writer already holds an open page, so a new one is started only from the second page
        // on.
        if (i > 0)
            writer.newPage();
        const PreparedPage &page = report.pages.at(i);
        for (const PreparedItem &item : page.items) {
            const PreparedObject &o = page.objectOf(item);
            const QRectF r(item.x * k, item.y * k, item.width * k, item.height * k);
            if (o.kind == ReportObject::Kind::Memo) {
                // One QFont is built for each family, size and weight and then reused from the
                // hash, so repeated items cost no new font.
                const QString key =
                    o.fontFamily + QString::number(o.fontSize) + QChar(o.bold ? 'b' : 'n');
                auto it = fonts.find(key);
                if (it == fonts.end()) {
                    QFont f(o.fontFamily);
                    // Converts points to dots at 300 dpi, so a 10 pt font gets round(41.67) = 42
                    // pixels.
                    f.setPixelSize(int(std::lround(o.fontSize * 300 / 72.0)));
                    f.setBold(o.bold);
                    it = fonts.insert(key, f);
                }
                if (o.fill.isValid())
                    p.fillRect(r, o.fill);
                p.setFont(*it);
                p.setPen(o.color);
                // Keeps a 0.6 mm inset at the left and right of the memo box and none at the top
                // or bottom.
                p.drawText(r.adjusted(0.6 * k, 0, -0.6 * k, 0), int(o.alignment), item.text);
            } else if (o.kind == ReportObject::Kind::Line) {
                p.setPen(QPen(o.color, o.frameWidth * k));
                p.drawLine(r.topLeft(), r.bottomRight());
            } else if (o.kind == ReportObject::Kind::Rect) {
                p.setPen(QPen(o.color, o.frameWidth * k));
                p.drawRect(r);
            }
        }
    }
}

int main(int argc, char **argv)
{
    // Set before the QApplication is built, so fonts and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The Brazilian locale is the default for the value formatting that both the report and the
    // format-only loop use.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

    MemoryDataset dataset;
    dataset.addField(QStringLiteral("DATA"), FieldType::Date);
    dataset.addField(QStringLiteral("HISTORICO"), FieldType::String, 60);
    dataset.addField(QStringLiteral("CREDITO"), FieldType::Float);
    dataset.addField(QStringLiteral("DEBITO"), FieldType::Float);
    dataset.open();
    for (int i = 0; i < rows; ++i) {
        // Makes varied amounts from the row number, for example row 1 gives 100 + 137 + 0.13 =
        // 237.13. Since 1 % 3 == 1, that row is a debit.
        const double v = 100.0 + (i * 137) % 2500 + (i % 7) * 0.13;
        const bool credit = i % 3 != 1;
        // The date moves forward one day every 100 rows.
        dataset.appendRecord({QDate(2024, 1, 1).addDays(i / 100),
                              QStringLiteral("Lançamento %1").arg(i), credit ? v : 0.0,
                              credit ? 0.0 : v});
    }
    DatasetSource source(QStringLiteral("qrdados"), &dataset);
    Report report;
    report.addDataSource(&source);
    report.formatter = FormataValorRelatorio;
    report.loadFromFile(QStringLiteral(TEST_SOURCE_DIR "/layouts/exemplo.lrf"));
    double subtotal = 0;
    // Resets the running subtotal at the start of each prepare, so repeated runs do not add onto
    // the previous totals.
    report.onBeginDoc = [&](Report &) { subtotal = 0; };
    // The system variables are filled in first. SubTotal then adds the current row's credit minus
    // debit, so its value depends on the rows being read in order.
    report.onGetValue = [&](const QString &name, QVariant &value) {
        ValorVariavelSistema(name, value);
        if (name == QLatin1String("SubTotal"))
            value = subtotal += dataset.fieldValue(QStringLiteral("CREDITO")).toDouble() -
                                dataset.fieldValue(QStringLiteral("DEBITO")).toDouble();
    };

    QElapsedTimer timer;
    QList<qint64> formatMs, prepareMs, pdfMs, bareMs;
    qint64 pdfSize = 0, bareSize = 0;
    long rssGrowth = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    const QString barePdf = dir.filePath(QStringLiteral("bare.pdf"));
    for (int run = 0; run < runs; ++run) {
        // The values alone: read and format each field of every row as the layout shows it.
        timer.start();
        qsizetype chars = 0;
        double sum = 0;
        // Reads and formats the same four fields plus a running sum for each row, which gives the
        // cost of the values without layout or paging.
        for (int i = 0; i < rows; ++i) {
            dataset.setCurrentRow(i);
            chars +=
                FormataValorRelatorio(dataset.fieldValue(QStringLiteral("DATA")), QString()).size();
            chars +=
                FormataValorRelatorio(dataset.fieldValue(QStringLiteral("HISTORICO")), QString())
                    .size();
            chars += FormataValorRelatorio(dataset.fieldValue(QStringLiteral("CREDITO")), QString())
                         .size();
            chars += FormataValorRelatorio(dataset.fieldValue(QStringLiteral("DEBITO")), QString())
                         .size();
            sum += dataset.fieldValue(QStringLiteral("CREDITO")).toDouble() -
                   dataset.fieldValue(QStringLiteral("DEBITO")).toDouble();
            chars += FormataValorRelatorio(sum, QString()).size();
        }
        formatMs << timer.elapsed();
        // Measures memory just around prepare. The largest growth over all runs is kept, because
        // later runs may reuse memory already taken.
        const long before = rssKb();
        timer.restart();
        report.prepare();
        prepareMs << timer.elapsed();
        rssGrowth = std::max(rssGrowth, rssKb() - before);
        const PreparedReport &prepared = report.prepared();
        // Alternate which goes first so neither gets the warm caches.
        for (int k = 0; k < 2; ++k) {
            // The order flips with each run: in even runs the PDF export goes first, in odd runs
            // the bare drawing does.
            if ((k + run) % 2 == 0) {
                timer.restart();
                ReportRenderer::exportPdf(prepared, pdf);
                pdfMs << timer.elapsed();
            } else {
                timer.restart();
                bare(prepared, barePdf);
                bareMs << timer.elapsed();
            }
        }
        // The file sizes are overwritten each run, so the last run's files are the ones reported.
        pdfSize = QFileInfo(pdf).size();
        bareSize = QFileInfo(barePdf).size();
    }
    const PreparedReport &prepared = report.prepared();
    qsizetype items = 0;
    for (const PreparedPage &pg : prepared.pages)
        items += pg.items.size();
    timer.restart();
    // The text export is timed once, after all runs, on the last prepared report.
    const qsizetype textSize = prepared.toText().size();
    const qint64 textMs = timer.elapsed();
    // Both helpers take their list by value, so sorting leaves the collected timings unchanged.
    auto minOf = [](QList<qint64> l) {
        std::sort(l.begin(), l.end());
        return l.first();
    };
    auto median = [](QList<qint64> l) {
        std::sort(l.begin(), l.end());
        // For an even count this takes the upper middle value, for example index 2 of 4.
        return l.at(l.size() / 2);
    };
    std::printf("rows %d pages %lld items %lld (%zu bytes each + text)\n", rows,
                qlonglong(prepared.pages.size()), qlonglong(items), sizeof(PreparedItem));
    std::printf("format only  min %lld median %lld ms\n", minOf(formatMs), median(formatMs));
    std::printf("prepare      min %lld median %lld ms (%.2fx format; +%ld MB resident)\n",
                minOf(prepareMs), median(prepareMs),
                double(minOf(prepareMs)) / std::max<qint64>(1, minOf(formatMs)), rssGrowth / 1024);
    std::printf("pdf          min %lld median %lld ms, %lld KB\n", minOf(pdfMs), median(pdfMs),
                pdfSize / 1024);
    std::printf("bare painter min %lld median %lld ms, %lld KB\n", minOf(bareMs), median(bareMs),
                bareSize / 1024);
    std::printf("pdf / bare   time %.2fx size %.2fx\n",
                double(minOf(pdfMs)) / std::max<qint64>(1, minOf(bareMs)),
                double(pdfSize) / std::max<qint64>(1, bareSize));
    std::printf("text %lld ms (%lld chars)\n", qlonglong(textMs), qlonglong(textSize));
    return 0;
}
