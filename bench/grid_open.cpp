// Times a data grid over a large ledger query: filling CONTA with N postings (default
// 1000000) is not timed; opening the query into the grid and showing its first screen is,
// then scrolling to the end, then a title sort (which reads every row).
// Usage: bench_grid_open [rows] [screenshot.png]
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString screenshot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    TestDatabase db;
    QElapsedTimer timer;
    timer.start();
    ExecutarSql(
        DM->Con,
        QStringLiteral("execute block (n integer = ?) as declare i integer = 0; begin "
                       "while (i < n) do begin "
                       "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, TIPO3, "
                       "TIPO4, VALOR, FINO, HISTORICO) values ('1', :i + 1, "
                       "dateadd(mod(:i, 3650) day to date '2016-01-01'), mod(:i, 500) + 1, "
                       "iif(mod(:i, 3) = 0, 'D', 'C'), iif(mod(:i, 5) = 0, 'O', 'R'), 'C', 'C', "
                       "mod(:i * 137, 250000) / 100.0, mod(:i, 97) / 10.0, "
                       "'LANCAMENTO ' || :i); i = i + 1; end end"),
        {rows});
    std::printf("%d postings in the table\n", db.count(QStringLiteral("CONTA")));
    std::printf("filled %d postings in %lld ms (not part of the figures)\n", rows, timer.elapsed());

    MemoryDataset ds;
    DataGrid grid;
    grid.resize(1000, 600);
    timer.restart();
    if (!ds.open(DM->Con,
                 QStringLiteral("select a.IDCONTA, a.DATA, a.CODIGO, a.TIPO1, a.TIPO2, "
                                "a.VALOR, a.FINO, a.HISTORICO from CONTA a "
                                "where a.CODEMPRESA = :EMPRESA order by a.DATA"),
                 {{QStringLiteral(":EMPRESA"), QStringLiteral("1")}})) {
        std::fprintf(stderr, "%s\n", qPrintable(ds.lastError()));
        return 1;
    }
    grid.setDataset(&ds);
    grid.show();
    app.processEvents();
    const qint64 openMs = timer.elapsed();
    std::printf("open and first screen: %lld ms (%d rows in memory)\n", openMs, ds.rowCount());

    if (!screenshot.isEmpty())
        grid.grab().save(screenshot);

    {
        MemoryDataset alone;
        timer.restart();
        alone.open(DM->Con, QStringLiteral("select a.IDCONTA, a.DATA, a.CODIGO, a.TIPO1, "
                                           "a.TIPO2, a.VALOR, a.FINO, a.HISTORICO from CONTA a"));
        alone.fetchAll();
        std::printf("every row read without a view: %lld ms\n", timer.elapsed());
    }

    timer.restart();
    int steps = 0;
    while (ds.hasPendingRows() && steps < 100000) {
        grid.scrollToBottom();
        app.processEvents();
        ++steps;
    }
    std::printf("scrolled to the end: %lld ms (%d rows)\n", timer.elapsed(), ds.rowCount());

    timer.restart();
    grid.sortBy(QStringLiteral("CODIGO"), QStringLiteral("DESC"));
    app.processEvents();
    std::printf("descending title sort by code: %lld ms\n", timer.elapsed());
    return 0;
}
