/*
 * Counts a table's rows read by DM->Con's attachment, taken from the monitoring tables on a cloned
 * connection used only once. Throws std::runtime_error with the driver's message when that
 * connection or its query fails.
 */
#include "support/tablereads.h"

#include "data/udm.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

qint64 rowsRead(const QString &table)
{
    // The attachment id is taken on DM->Con itself, so the monitor connection's own reads are not
    // counted.
    const qint64 attachment =
        ValorSql(DM->Con, QStringLiteral("select current_connection from rdb$database")).toLongLong();
    const QString name = QStringLiteral("tablereads");
    qint64 rows = -1;
    QString error;
    {
        QSqlDatabase monitor = QSqlDatabase::cloneDatabase(DM->Con, name);
        if (monitor.open()) {
            QSqlQuery q(monitor);
            const bool preparada = q.prepare(QStringLiteral(
                "select coalesce(sum(r.mon$record_seq_reads + r.mon$record_idx_reads), 0) "
                "from mon$attachments a join mon$table_stats t on t.mon$stat_id = a.mon$stat_id "
                "join mon$record_stats r on r.mon$stat_id = t.mon$record_stat_id "
                "where a.mon$attachment_id = ? and t.mon$table_name = ?"));
            q.addBindValue(attachment);
            q.addBindValue(table);
            if (preparada && q.exec() && q.next())
                rows = q.value(0).toLongLong();
            else
                error = q.lastError().text();
        } else {
            error = monitor.lastError().text();
        }
        monitor.close();
    }
    QSqlDatabase::removeDatabase(name);
    // coalesce makes a successful read at least 0, so -1 remains only on failure.
    if (rows < 0)
        throw std::runtime_error(("rowsRead: " + error).toStdString());
    return rows;
}
