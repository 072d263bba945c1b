/*
 * Rewrites a select so the server returns its rows in the dataset's key order. tokens() splits the
 * SQL just far enough to see which words sit outside strings, comments and parentheses;
 * originalOrder() uses that to find the select's own ORDER BY and turn its items into keys over
 * the result's columns. orderItems() builds the server expressions for each key, and
 * orderedSelect() wraps the select as the derived table q, ordered by the keys and then by the
 * mapped original items. The select's own ORDER BY is cut out only when every item mapped and no
 * clause limits rows.
 */
#include "platform/dataset/serverorder.h"

#include <QSet>
#include <algorithm>

namespace ServerOrder
{

namespace
{

// Doubles each embedded double quote and wraps the result, so any name is read as an identifier;
// a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

struct Token {
    enum Kind { Word, Quoted, Number, Other } kind = Other;
    QString text; // upper case for words, unquoted for quoted names
    // start and end are offsets into the SQL, end exclusive; a quoted token spans its quotes as
    // well.
    qsizetype start = 0;
    qsizetype end = 0;
    int depth = 0; // parentheses around it
};

// The tokens of a select outside strings and comments, enough to find its clauses.
QList<Token> tokens(const QString &sql)
{
    QList<Token> list;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            Token t;
            // A single-quoted string becomes an Other token with its text unquoted, so no keyword
            // inside a string is ever taken for a word; only double-quoted names are Quoted.
            t.kind = c == QLatin1Char('"') ? Token::Quoted : Token::Other;
            t.start = i;
            t.depth = depth;
            qsizetype j = i + 1;
            for (;;) {
                while (j < n && sql[j] != c)
                    t.text += sql[j++];
                // In 'it''s' the scan stops at the first of the two quotes, sees the second, adds
                // one quote and goes on, giving the text it's.
                if (j + 1 < n && sql[j + 1] == c) { // a doubled quote
                    t.text += c;
                    j += 2;
                    continue;
                }
                break;
            }
            // An unterminated quote leaves j at n, and the clamp keeps the end at n rather than n
            // + 1.
            i = std::min(n, j + 1);
            t.end = i;
            list << t;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            Token t{Token::Word, {}, i, i, depth};
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') ||
                             sql[i] == QLatin1Char('$')))
                ++i;
            t.end = i;
            // Words are upper-cased so isWord can compare them against upper-case keywords.
            t.text = sql.mid(t.start, i - t.start).toUpper();
            list << t;
        } else if (c.isDigit()) {
            Token t{Token::Number, {}, i, i, depth};
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.')))
                ++i;
            t.end = i;
            t.text = sql.mid(t.start, i - t.start);
            list << t;
        } else {
            // The decrement before a ')' and the increment after a '(' put both parentheses of a
            // pair at the depth around them, and only their contents one level deeper.
            if (c == QLatin1Char(')'))
                --depth;
            list << Token{Token::Other, QString(c), i, i + 1, depth};
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return list;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text == QLatin1String(word);
}

struct OriginalOrder {
    qsizetype start = -1; // of ORDER BY, -1 when the select has none
    qsizetype end = -1;
    bool limited = false; // FIRST, SKIP, ROWS, OFFSET or FETCH: the order picks the rows
    QStringList items;    // the order as keys over the result's columns, while they map
    bool complete = false;
};

OriginalOrder originalOrder(const QString &sql, const QStringList &names,
                            const QStringList &sources)
{
    OriginalOrder order;
    const QList<Token> list = tokens(sql);
    qsizetype by = -1;
    // Only top-level tokens count, so clauses of subqueries and function calls are ignored. FIRST
    // and SKIP count only straight after SELECT, because FIRST also closes NULLS FIRST. When there
    // are several, the last top-level ORDER BY wins.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Token &t = list[i];
        if (t.depth != 0)
            continue;
        const bool afterSelect = i > 0 && isWord(list[i - 1], "SELECT");
        if (((isWord(t, "FIRST") || isWord(t, "SKIP")) && afterSelect) || isWord(t, "ROWS") ||
            isWord(t, "OFFSET") || isWord(t, "FETCH"))
            order.limited = true;
        if (isWord(t, "ORDER") && i + 1 < list.size() && isWord(list[i + 1], "BY")) {
            order.start = t.start;
            by = i + 2;
        }
    }
    if (order.start < 0)
        return order;
    qsizetype i = by;
    // The clause runs to the end unless a top-level ROWS, OFFSET, FETCH, FOR, WITH or semicolon
    // ends it first.
    order.end = sql.size();
    // Starts with one empty item, and each top-level comma opens the next one: "a desc, 2" gives
    // [a desc] and [2].
    QList<QList<Token>> items{{}};
    for (; i < list.size(); ++i) {
        const Token &t = list[i];
        if (t.depth == 0 && (isWord(t, "ROWS") || isWord(t, "OFFSET") || isWord(t, "FETCH") ||
                             isWord(t, "FOR") || isWord(t, "WITH") || t.text == u";")) {
            order.end = t.start;
            break;
        }
        if (t.depth == 0 && t.text == u",")
            items << QList<Token>();
        else
            items.last() << t;
    }
    // Set before the loop and cleared at the first item that does not map; items mapped before it
    // stay in `items`.
    order.complete = true;
    for (QList<Token> item : std::as_const(items)) {
        // Direction and null placement, as written.
        QString tail;
        // For "x desc nulls last" the null placement comes off first (" nulls last"), then " desc"
        // is put in front of it.
        if (item.size() >= 2 && isWord(item[item.size() - 2], "NULLS") &&
            (isWord(item.last(), "FIRST") || isWord(item.last(), "LAST"))) {
            tail = QStringLiteral(" nulls ") + item.last().text.toLower();
            item.resize(item.size() - 2);
        }
        if (!item.isEmpty() && (isWord(item.last(), "DESC") || isWord(item.last(), "DESCENDING"))) {
            tail.prepend(QStringLiteral(" desc"));
            item.removeLast();
        } else if (!item.isEmpty() &&
                   (isWord(item.last(), "ASC") || isWord(item.last(), "ASCENDING"))) {
            item.removeLast();
        }
        int column = -1;
        // A position counts from 1 over the result's columns: "2" maps to the second. Out of
        // range, or not an integer such as "1.5", it stays unmapped.
        if (item.size() == 1 && item[0].kind == Token::Number) {
            bool ok = false;
            const int position = item[0].text.toInt(&ok);
            if (ok && position >= 1 && position <= names.size())
                column = position - 1;
        } else if ((item.size() == 1 ||
                    (item.size() == 3 && item[1].text == u"." && item[0].kind != Token::Other)) &&
                   item.last().kind != Token::Other && item.last().kind != Token::Number) {
            // An unquoted name is compared in upper case, a quoted one as written. A name held by
            // exactly one result column wins. A source column counts only when no result column
            // bears the name and one source alone holds it.
            const QString name = item.last().text;
            if (names.count(name) == 1)
                column = int(names.indexOf(name));
            else if (!names.contains(name) && sources.count(name) == 1)
                column = int(sources.indexOf(name));
        }
        if (column < 0) {
            order.complete = false;
            break;
        }
        // With names [A, B], the item "2 desc" becomes q."B" desc.
        order.items << QStringLiteral("q.") + quoted(names[column]) + tail;
    }
    return order;
}

} // namespace

QSet<qsizetype> topLevelStarts(const QString &sql)
{
    QSet<qsizetype> starts;
    for (const Token &t : tokens(sql)) {
        // Quoted names and single-quoted strings are left out; comments never became tokens.
        if (t.depth == 0 && t.kind != Token::Quoted && sql[t.start] != QLatin1Char('\''))
            starts.insert(t.start);
    }
    return starts;
}

bool sortable(FieldType type)
{
    return type != FieldType::Memo && type != FieldType::Blob && type != FieldType::Unknown;
}

QStringList orderItems(const QList<Key> &keys, const QString &alias)
{
    QStringList order;
    for (const Key &key : keys) {
        const QString c = alias + QLatin1Char('.') + quoted(key.column);
        const QString dir = key.descending ? QStringLiteral(" desc") : QString();
        // Nulls come first when ascending and last when descending, so they stay at the low end
        // either way.
        const QString nulls =
            key.descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
        if (!FieldTypes::isText(key.type)) {
            order << c + dir + nulls;
            continue;
        }
        // An integer code sorts by its value, before every other text; then the texts by
        // the database's Brazilian collation, which ignores case and accents as the dataset
        // does. A code too long for a bigint makes the server refuse the select: the dataset
        // then sorts in memory.
        const QString text = QStringLiteral("cast(%1 as varchar(%2) character set win1252)")
                                 .arg(c, QString::number(std::clamp(key.size, 1, 32765)));
        // Texts of optional spaces, an optional minus and digits take their integer value; any
        // other non-null text takes the largest bigint, so it follows every code; a null stays
        // null and is placed by the nulls clause. "9", "10" and "011" give 9, 10 and 11.
        order << QStringLiteral("case when %1 collate win1252 similar to '[ ]*[-]?[0-9]+[ ]*' "
                                "then cast(trim(%2) as bigint) when %2 is not null then "
                                "9223372036854775807 end")
                         .arg(text, c) +
                     dir + nulls;
        // Orders within the ties of the expression above, so codes of equal value and all the
        // non-code texts go by the collation.
        order << text + QStringLiteral(" collate win_ptbr") + dir;
    }
    return order;
}

QString orderedSelect(const QString &sql, const QStringList &names, const QStringList &sources,
                      const QList<Key> &keys)
{
    // The outer order names columns as q."name", which cannot tell apart empty or repeated names.
    if (names.isEmpty() || names.contains(QString()) ||
        QSet<QString>(names.begin(), names.end()).size() != names.size())
        return {};
    QString inner = sql.trimmed();
    // Drops trailing semicolons and the spaces around them, so that "select 1 ;;" becomes "select
    // 1" and fits inside the parentheses.
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    // Runs on the trimmed text, so start and end are offsets into `inner` for the removal below.
    // The order stays when an item did not map, or when a limiting clause uses it to pick the
    // rows.
    const OriginalOrder original = originalOrder(inner, names, sources);
    // The select's own order costs a sort of every row; its columns order the ties instead.
    if (original.start >= 0 && original.complete && !original.limited)
        inner.remove(original.start, original.end - original.start);

    QStringList order = orderItems(keys, QStringLiteral("q"));
    // The mapped original items break the keys' ties.
    order << original.items;
    // For example, this gives "select * from (\n<select>\n) q order by <keys>, <original items>".
    return QStringLiteral("select * from (\n%1\n) q order by %2")
        .arg(inner, order.join(QStringLiteral(", ")));
}

} // namespace ServerOrder
