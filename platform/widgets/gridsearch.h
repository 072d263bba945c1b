#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class MemoryDataset;

// What the grid's find and filter dialogs do to a dataset, without a screen. They work on
// the dataset itself (locate, filter), never through a proxy model, so the grid's order,
// its columns and its fetching as it scrolls stay as they are.
namespace GridSearch {

struct FindRequest {
    QString field;
    QString text;                // as typed: "ana", "05/12/2026", "1.234,56"
    bool partial = true;         // text fields: the start of the value suffices
    bool caseInsensitive = true; // text fields
};

// Moves to the first row from `fromRow` on (0: the top) that matches and returns it; -1
// when none does, leaving the current row alone. Text fields compare their text; other
// fields compare the typed value read as their type (dates d/M/yyyy, pt_BR numbers; a
// date finds a date-time of that day).
int find(MemoryDataset &dataset, const FindRequest &request, int fromRow);

// A typed filter text as the dataset's filter compares the field: '*' stands for any
// characters; dates typed dd/MM/yyyy ("*/12/2026" too) compare as yyyy-MM-dd, pt_BR
// numbers as plain digits with a point.
QString filterPattern(const MemoryDataset &dataset, const QString &field, const QString &typed);

// The exact pattern of a value of the field (the grid's quick filter on a cell).
QString valuePattern(const MemoryDataset &dataset, const QString &field, const QVariant &value);

// One condition of a grid's filter: the field, the text as the user typed it (or as the
// grid showed the cell) and the pattern the dataset compares.
struct FilterCondition {
    QString field;
    QString typed;
    QString pattern;
};

// The conditions joined into the dataset's filter expression; "" when there are none.
QString filterExpression(const QList<FilterCondition> &conditions);

} // namespace GridSearch
