#pragma once

#include "platform/report/reportdatasource.h"

#include <QPointer>

class MemoryDataset;

// The rows of an in-memory dataset, by field name. While a report prints, the dataset's
// current record follows the row being printed, so the form's report events read it as
// usual; the record the user had is restored afterwards and the views do not follow.
class DatasetSource : public ReportDataSource
{
public:
    DatasetSource(const QString &name, MemoryDataset *dataset); // not owned

    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant valueAt(int row, const QString &field) const override;
    QString displayFormat(const QString &field) const override;
    void beginPrint() override;
    void endPrint() override;

protected:
    void rowChanged(int row) override;

private:
    QPointer<MemoryDataset> m_dataset;
    int m_savedRow = -1;
    bool m_savedBlocked = false;
};
