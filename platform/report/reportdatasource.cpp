/*
 * Implements field lookup and display masks for the base data source and for the model-backed and
 * table-backed sources. Field names match without regard to letter case: masks are stored under
 * upper-case keys, model columns are matched against their header texts, and table columns against
 * the field list. A row out of range or an unknown field yields an invalid QVariant.
 */
#include "platform/report/reportdatasource.h"

#include <QAbstractItemModel>

bool ReportDataSource::hasField(const QString &field) const
{
    for (const QString &f : fieldNames()) {
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ReportDataSource::setDisplayFormat(const QString &field, const QString &mask)
{
    // The key is upper-cased, so "price" and "Price" share one entry, and a later mask for the
    // same field replaces the earlier one.
    m_formats.insert(field.toUpper(), mask);
}

QString ReportDataSource::displayFormat(const QString &field) const
{
    return m_formats.value(field.toUpper());
}

ModelDataSource::ModelDataSource(const QString &name, QAbstractItemModel *model)
    : ReportDataSource(name), m_model(model)
{
}

int ModelDataSource::rowCount() const
{
    if (!m_model)
        return 0;
    // Models that load rows on demand hand over every row before printing.
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    return m_model->rowCount();
}

QStringList ModelDataSource::fieldNames() const
{
    QStringList names;
    if (!m_model)
        return names;
    for (int c = 0; c < m_model->columnCount(); ++c)
        names << m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return names;
}

int ModelDataSource::column(const QString &field) const
{
    if (!m_model)
        return -1;
    // The first column whose header matches wins, so a later column with the same header is never
    // reached.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString name = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QVariant ModelDataSource::valueAt(int row, const QString &field) const
{
    const int c = column(field);
    // column() gives -1 when the model is gone, so this returns before m_model is used. Only rows
    // the model already holds count here; this class's rowCount() is what fetches the rest.
    if (c < 0 || row < 0 || row >= m_model->rowCount())
        return QVariant();
    // EditRole gives the stored value, not the display text, so the report applies its own
    // formatting.
    return m_model->data(m_model->index(row, c), Qt::EditRole);
}

QVariant TableDataSource::valueAt(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).value(c);
    }
    return QVariant();
}
