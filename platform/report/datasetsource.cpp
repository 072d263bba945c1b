/*
 * Adapts a MemoryDataset to the report data source, checking every call for a dataset that has
 * been destroyed. beginPrint and endPrint bracket a print: the first saves the current row,
 * fetches every row and blocks the dataset's signals. The second restores both. Between them,
 * rowChanged moves the current record along with the printed row.
 */
#include "platform/report/datasetsource.h"

#include "platform/dataset/memorydataset.h"

DatasetSource::DatasetSource(const QString &name, MemoryDataset *dataset)
    : ReportDataSource(name), m_dataset(dataset)
{
}

int DatasetSource::rowCount() const
{
    // A closed dataset reports no rows.
    return m_dataset && m_dataset->isOpen() ? m_dataset->recordCount() : 0;
}

QStringList DatasetSource::fieldNames() const
{
    return m_dataset ? m_dataset->fieldNames() : QStringList();
}

QVariant DatasetSource::valueAt(int row, const QString &field) const
{
    if (!m_dataset || row < 0 || row >= m_dataset->rowCount() || !m_dataset->hasField(field))
        return QVariant();
    return m_dataset->value(row, field);
}

QString DatasetSource::displayFormat(const QString &field) const
{
    // A format set on the source itself wins over the field's own display format.
    const QString own = ReportDataSource::displayFormat(field);
    if (!own.isEmpty() || !m_dataset)
        return own;
    const int index = m_dataset->fieldIndex(field);
    return index < 0 ? QString() : m_dataset->field(index).displayFormat;
}

void DatasetSource::beginPrint()
{
    if (!m_dataset)
        return;
    m_savedRow = m_dataset->currentRow();
    // The report reads every row: views learn of them now, since they hear nothing below.
    m_dataset->fetchAll();
    // Grids follow the current record; they need not scroll through every printed row.
    m_savedBlocked = m_dataset->blockSignals(true);
}

void DatasetSource::endPrint()
{
    if (!m_dataset)
        return;
    m_dataset->setCurrentRow(m_savedRow);
    // Restoring the earlier blocked state, not false, keeps an outer blocker in force.
    m_dataset->blockSignals(m_savedBlocked);
}

void DatasetSource::rowChanged(int row)
{
    // Rows out of range leave the current record where it is.
    if (m_dataset && row >= 0 && row < m_dataset->rowCount())
        m_dataset->setCurrentRow(row);
}
