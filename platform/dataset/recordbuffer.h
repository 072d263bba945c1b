#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

class MemoryDataset;

// The record a form edits over a dataset: browse the dataset's current row, edit it or
// insert a new one. Edits stay in the buffer until post() copies them into the dataset, so
// a cancelled edit leaves the row as it was and the values loaded are kept for the audit.
class RecordBuffer : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit RecordBuffer(MemoryDataset *dataset, QObject *parent = nullptr);

    MemoryDataset *dataset() const { return m_dataset; }
    State state() const { return m_state; }
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool inserting() const { return m_state == State::Insert; }
    // Browse mode on a row of an open dataset.
    bool hasRecord() const;

    // The value of the record in hand: the buffer while editing, else the current row.
    QVariant value(const QString &field) const;
    // The value when the edit began (null while inserting).
    QVariant oldValue(const QString &field) const;
    // Puts a browsed record in edit first; false when there is no record to change.
    bool setValue(const QString &field, const QVariant &value);
    // Values of every field, in field order (the buffer's, or the loaded ones).
    QVariantList values() const { return m_values; }
    QVariantList oldValues() const { return m_old; }
    QStringList fieldNames() const;

    // Browse -> Edit on the current row; false when there is none or the guard refuses.
    // Emits beforeEdit.
    bool edit();
    // Asked before every edit of a browsed record starts (typing in a bound field included);
    // answering false keeps the record browsed. Unset: every edit may start.
    void setEditGuard(std::function<bool()> guard) { m_editGuard = std::move(guard); }
    // A new empty record (nulls); emits afterInsert, where the form sets its defaults.
    void append();
    // Copies the buffer into the dataset (a new row for an insert) and browses it.
    void post();
    // Drops the buffer; the dataset row is untouched.
    void cancel();
    // The current row was deleted: removes it from the dataset.
    void deleteCurrent();
    // The current row's values changed in the dataset: reads them again (browse mode only).
    void reload();

signals:
    void beforeEdit();
    void afterInsert();
    void afterPost();
    void afterCancel();
    void stateChanged(RecordBuffer::State state);
    // The record in hand is another one (moved, appended, posted, cancelled): reload views.
    void recordChanged();
    void valueChanged(const QString &field);

private:
    void setState(State state);
    void loadCurrent();
    int index(const QString &field) const;

    MemoryDataset *m_dataset;
    State m_state = State::Inactive;
    QVariantList m_values;
    QVariantList m_old;
    std::function<bool()> m_editGuard;
};
