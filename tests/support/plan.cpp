/*
 * Reads the engine's plan for a statement by attaching to the database file through the client
 * API, preparing the statement in a transaction of its own and asking for its plan info item.
 * Before that, positional() turns named placeholders into question marks so the prepare accepts
 * them. Every failure yields "(no plan)".
 */
#include "support/plan.h"

#include <QByteArray>
#include <QFile>
#include <ibase.h>

namespace
{
// Named placeholders (":conta") as the server takes them ("?"), outside quoted texts.
QString positional(const QString &sql)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // A quote toggles the quoted state, so "x = :conta and y = 'a:b'" becomes "x = ? and y =
        // 'a:b'".
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char(':') && i + 1 < sql.size() &&
            (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            out += QLatin1Char('?');
            // Skips to the placeholder's last character; the loop's ++i then resumes after it.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}
} // namespace

QString plan(const QString &databasePath, const QString &sql)
{
    ISC_STATUS_ARRAY st = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    const QByteArray name = QFile::encodeName(databasePath);
    const char dpb[] = {isc_dpb_version1};
    if (isc_attach_database(st, 0, name.constData(), &db, sizeof dpb, dpb))
        return QStringLiteral("(no plan)");
    QString result = QStringLiteral("(no plan)");
    const QByteArray text = positional(sql).toUtf8();
    const char items[] = {isc_info_sql_get_plan};
    char buffer[8192];
    if (!isc_start_transaction(st, &tr, 1, &db, 0, nullptr) &&
        !isc_dsql_allocate_statement(st, &db, &stmt) &&
        !isc_dsql_prepare(st, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr) &&
        !isc_dsql_sql_info(st, &stmt, sizeof items, items, sizeof buffer, buffer) &&
        buffer[0] == isc_info_sql_get_plan) {
        // The reply is the item byte, a two-byte little-endian length, then the plan text: length
        // bytes 0x20 0x00 give 32 characters starting at buffer + 3.
        const int length = isc_vax_integer(buffer + 1, 2);
        result = QString::fromUtf8(buffer + 3, length).trimmed();
    }
    // Releases whatever the chain above got to allocate, even when a later step failed; the
    // attachment is detached in every case.
    if (stmt)
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
    if (tr)
        isc_commit_transaction(st, &tr);
    isc_detach_database(st, &db);
    return result;
}
