// Times a long report: preparation of N rows (default 100000) of the sample layout into
// pages, then the PDF of those pages and their text. Usage: bench_report_prepare [rows]
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/reportrenderer.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    MemoryDataset dataset;
    dataset.addField(QStringLiteral("DATA"), FieldType::Date);
    dataset.addField(QStringLiteral("HISTORICO"), FieldType::String, 60);
    dataset.addField(QStringLiteral("CREDITO"), FieldType::Float);
    dataset.addField(QStringLiteral("DEBITO"), FieldType::Float);
    dataset.open();
    for (int i = 0; i < rows; ++i) {
        const double v = 100.0 + (i * 137) % 2500 + (i % 7) * 0.13;
        const bool credit = i % 3 != 1;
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
    report.onBeginDoc = [&](Report &) { subtotal = 0; };
    report.onGetValue = [&](const QString &name, QVariant &value) {
        ValorVariavelSistema(name, value);
        if (name == QLatin1String("SubTotal"))
            value = subtotal += dataset.fieldValue(QStringLiteral("CREDITO")).toDouble() -
                                dataset.fieldValue(QStringLiteral("DEBITO")).toDouble();
    };

    QElapsedTimer timer;
    timer.start();
    const PreparedReport &prepared = report.prepare();
    const qint64 prepareMs = timer.elapsed();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    timer.restart();
    ReportRenderer::exportPdf(prepared, pdf);
    const qint64 pdfMs = timer.elapsed();
    timer.restart();
    const qsizetype textSize = prepared.toText().size();
    const qint64 textMs = timer.elapsed();
    std::printf("rows %d pages %lld\n", rows, qlonglong(prepared.pages.size()));
    std::printf("prepare %lld ms\npdf %lld ms (%lld KB)\ntext %lld ms (%lld chars)\n",
                qlonglong(prepareMs), qlonglong(pdfMs), qlonglong(QFileInfo(pdf).size() / 1024),
                qlonglong(textMs), qlonglong(textSize));
    return 0;
}
