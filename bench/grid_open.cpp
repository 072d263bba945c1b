// Times a data grid over a large ledger query. Filling CONTA with N postings (default
// 1000000) is not timed. Then, each on a freshly opened grid over the same select:
//   - every row read with no view (the floor for reaching the end), and the memory it takes;
//   - opening the query into the grid and showing its first screen;
//   - the same select ordered by code on the server alone (the floor for a title sort);
//   - a descending title sort by code right after opening, with its peak memory;
//   - Ctrl+End to the last row, repeated until it is the last row of the result;
//   - a title sort once every row is in memory;
//   - with --scroll, scrolling to the end screen by screen.
// Memory figures are resident-set sizes (peak for the sort).
// Usage: bench_grid_open [rows] [--scroll] [screenshot.png]
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace
{

const QString gridSelect = QStringLiteral(
    "select a.IDCONTA, a.DATA, a.CODIGO, a.TIPO1, a.TIPO2, a.VALOR, a.FINO, a.HISTORICO "
    "from CONTA a where a.CODEMPRESA = :EMPRESA order by a.DATA");

// Kilobytes from /proc/self/status ("VmRSS" or the peak since the last reset, "VmHWM").
qint64 statusKb(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 residentMb()
{
    malloc_trim(0);
    return statusKb("VmRSS") / 1024;
}

void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

qint64 peakMb()
{
    return statusKb("VmHWM") / 1024;
}

bool openGrid(MemoryDataset &ds, DataGrid &grid)
{
    if (!ds.open(DM->Con, gridSelect, {{QStringLiteral(":EMPRESA"), QStringLiteral("1")}})) {
        std::fprintf(stderr, "%s\n", qPrintable(ds.lastError()));
        return false;
    }
    grid.setDataset(&ds);
    grid.resize(1000, 600);
    grid.show();
    QApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 1000000;
    bool scroll = false;
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--scroll"))
            scroll = true;
        else if (arg.endsWith(QLatin1String(".png")))
            screenshot = arg;
        else
            rows = arg.toInt();
    }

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

    qint64 readMs = 0;
    {
        const qint64 before = residentMb();
        MemoryDataset alone;
        timer.restart();
        alone.open(DM->Con, gridSelect, {{QStringLiteral(":EMPRESA"), QStringLiteral("1")}});
        alone.fetchAll();
        readMs = timer.elapsed();
        const qint64 used = residentMb() - before;
        std::printf("every row read without a view: %lld ms, %lld MB (%lld bytes a row)\n", readMs,
                    used, rows > 0 ? used * 1024 * 1024 / rows : 0);
    }

    {
        // What the server's own order costs: the same select ordered by code, first screen.
        QString byCode = gridSelect;
        byCode.replace(QStringLiteral("order by a.DATA"), QStringLiteral("order by a.CODIGO desc"));
        MemoryDataset ds;
        const qint64 before = residentMb();
        resetPeak();
        timer.restart();
        ds.open(DM->Con, byCode, {{QStringLiteral(":EMPRESA"), QStringLiteral("1")}});
        std::printf("the server's own ORDER BY code, first screen: %lld ms, peak +%lld MB\n",
                    timer.elapsed(), peakMb() - before);
    }

    {
        MemoryDataset ds;
        DataGrid grid;
        timer.restart();
        if (!openGrid(ds, grid))
            return 1;
        std::printf("open and first screen: %lld ms (%d rows in memory)\n", timer.elapsed(),
                    ds.rowCount());
        if (!screenshot.isEmpty())
            grid.grab().save(screenshot);

        const qint64 before = residentMb();
        resetPeak();
        timer.restart();
        grid.sortBy(QStringLiteral("CODIGO"), QStringLiteral("DESC"));
        app.processEvents();
        std::printf("descending title sort by code right after opening: %lld ms, peak +%lld MB "
                    "(%d rows in memory, first code %s)\n",
                    timer.elapsed(), peakMb() - before, ds.rowCount(),
                    qPrintable(ds.value(0, QStringLiteral("CODIGO")).toString()));
    }

    {
        MemoryDataset ds;
        DataGrid grid;
        if (!openGrid(ds, grid))
            return 1;
        grid.setFocus();
        const qint64 before = residentMb();
        timer.restart();
        int presses = 0;
        while (presses < 1000000) {
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            app.processEvents();
            ++presses;
            if (!ds.hasPendingRows() && grid.currentIndex().row() == ds.rowCount() - 1)
                break;
        }
        const qint64 endMs = timer.elapsed();
        std::printf("Ctrl+End to the last row: %lld ms, %d presses, %.2fx the rows read alone "
                    "(%d rows, +%lld MB)\n",
                    endMs, presses, readMs > 0 ? double(endMs) / double(readMs) : 0.0,
                    ds.rowCount(), residentMb() - before);

        timer.restart();
        grid.sortBy(QStringLiteral("CODIGO"), QStringLiteral("DESC"));
        app.processEvents();
        std::printf("descending title sort by code with every row in memory: %lld ms\n",
                    timer.elapsed());
    }

    if (scroll) {
        MemoryDataset ds;
        DataGrid grid;
        if (!openGrid(ds, grid))
            return 1;
        timer.restart();
        int steps = 0;
        while (ds.hasPendingRows() && steps < 100000) {
            grid.scrollToBottom();
            app.processEvents();
            ++steps;
        }
        std::printf("scrolled to the end screen by screen: %lld ms (%d steps, %d rows)\n",
                    timer.elapsed(), steps, ds.rowCount());
    }
    return 0;
}
