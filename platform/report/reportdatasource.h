#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

// Rows a report walks through, with a cursor the forms read in their report events
// (the row being printed).
class ReportDataSource
{
public:
    explicit ReportDataSource(const QString &name) : m_name(name) {}
    virtual ~ReportDataSource() = default;

    QString name() const { return m_name; }
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Field of the current row by name, without regard to letter case; invalid when the
    // field does not exist or there is no current row.
    virtual QVariant valueAt(int row, const QString &field) const = 0;
    bool hasField(const QString &field) const;

    int currentRow() const { return m_row; }
    void setCurrentRow(int row)
    {
        m_row = row;
        rowChanged(row);
    }
    void first() { setCurrentRow(0); }
    void next() { setCurrentRow(m_row + 1); }
    bool eof() const { return m_row >= rowCount(); }
    QVariant value(const QString &field) const { return valueAt(m_row, field); }

    // Display mask of a field ('#,##0.00'); empty: the report's default for its type.
    void setDisplayFormat(const QString &field, const QString &mask);
    virtual QString displayFormat(const QString &field) const;

    // Around one preparation: sources that move a cursor of their own put it back after.
    virtual void beginPrint() {}
    virtual void endPrint() {}

protected:
    virtual void rowChanged(int) {}

private:
    QString m_name;
    int m_row = 0;
    QHash<QString, QString> m_formats; // upper-case field name -> mask
};

// Rows of any item model (SQL query models, in-memory tables): one field per column,
// named by the horizontal header. The model is not owned.
class ModelDataSource : public ReportDataSource
{
public:
    ModelDataSource(const QString &name, QAbstractItemModel *model);

    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant valueAt(int row, const QString &field) const override;

private:
    int column(const QString &field) const;
    QPointer<QAbstractItemModel> m_model;
};

// A small table held by value: tests, and reports fed by computed rows.
class TableDataSource : public ReportDataSource
{
public:
    TableDataSource(const QString &name, const QStringList &fields)
        : ReportDataSource(name), m_fields(fields)
    {
    }

    void addRow(const QVariantList &values) { m_rows << values; }
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant valueAt(int row, const QString &field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
