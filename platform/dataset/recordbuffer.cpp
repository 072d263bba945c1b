/*
 * Keeps one record of a MemoryDataset in hand: browsing reads through to the dataset's current
 * row, while edit and insert work on the copy in m_values, with m_old holding the values loaded
 * when the edit began. The dataset's open, close and row-change signals keep the copy in step, and
 * only post() writes it back.
 */
#include "platform/dataset/recordbuffer.h"

#include "platform/dataset/memorydataset.h"

RecordBuffer::RecordBuffer(MemoryDataset *dataset, QObject *parent)
    : QObject(parent), m_dataset(dataset)
{
    connect(dataset, &MemoryDataset::opened, this, [this] {
        setState(State::Browse);
        loadCurrent();
    });
    connect(dataset, &MemoryDataset::closed, this, [this] {
        m_values.clear();
        m_old.clear();
        setState(State::Inactive);
        emit recordChanged();
    });
    connect(dataset, &MemoryDataset::currentRowChanged, this, [this] {
        // Unposted edits must survive the dataset moving, so only a browsed record follows it.
        if (!editing())
            loadCurrent();
    });
    if (dataset->isOpen())
        m_state = State::Browse;
    loadCurrent();
}

bool RecordBuffer::hasRecord() const
{
    return m_state == State::Browse && m_dataset->currentRow() >= 0 &&
           m_dataset->currentRow() < m_dataset->rowCount();
}

int RecordBuffer::index(const QString &field) const
{
    return m_dataset->fieldIndex(field);
}

QStringList RecordBuffer::fieldNames() const
{
    return m_dataset->fieldNames();
}

QVariant RecordBuffer::value(const QString &field) const
{
    const int i = index(field);
    if (i < 0)
        return {};
    return editing() ? m_values.value(i) : m_dataset->fieldValue(field);
}

QVariant RecordBuffer::oldValue(const QString &field) const
{
    const int i = index(field);
    return i < 0 || m_state == State::Insert ? QVariant() : m_old.value(i);
}

bool RecordBuffer::setValue(const QString &field, const QVariant &value)
{
    const int i = index(field);
    if (i < 0)
        return false;
    if (!editing() && !edit())
        return false;
    // Nullness is compared too, since QVariant may call a null and an empty value equal; such a
    // change still emits valueChanged.
    if (m_values.value(i) == value && m_values.value(i).isNull() == value.isNull())
        return true;
    m_values[i] = value;
    emit valueChanged(field);
    return true;
}

void RecordBuffer::reload()
{
    if (!editing())
        loadCurrent();
}

void RecordBuffer::loadCurrent()
{
    m_values.clear();
    if (m_dataset->isOpen()) {
        const int row = m_dataset->currentRow();
        for (int f = 0; f < m_dataset->fieldCount(); ++f)
            m_values << (row >= 0 && row < m_dataset->rowCount() ? m_dataset->value(row, f)
                                                                 : QVariant());
    }
    m_old = m_values;
    emit recordChanged();
}

bool RecordBuffer::edit()
{
    if (editing())
        return true;
    if (!hasRecord())
        return false;
    if (m_editGuard && !m_editGuard())
        return false;
    // beforeEdit fires while still browsing; loadCurrent then snapshots the row into both lists,
    // so oldValue gives the row as it stood when editing began.
    emit beforeEdit();
    loadCurrent();
    setState(State::Edit);
    return true;
}

void RecordBuffer::append()
{
    if (!m_dataset->isOpen())
        m_dataset->open();
    // Every field starts null and m_old matches, so oldValue reads null; append() never asks the
    // edit guard.
    m_values.clear();
    for (int f = 0; f < m_dataset->fieldCount(); ++f)
        m_values << QVariant();
    m_old = m_values;
    setState(State::Insert);
    emit afterInsert();
    emit recordChanged();
}

void RecordBuffer::post()
{
    if (!editing())
        return;
    const QVariantList data = m_values;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse; // before the dataset moves, so its row is what gets loaded
    if (inserting) {
        m_dataset->appendRecord(data);
    } else {
        // Only Data fields are written back to the row.
        const int row = m_dataset->currentRow();
        for (int f = 0; f < m_dataset->fieldCount(); ++f)
            if (m_dataset->field(f).kind == FieldKind::Data)
                m_dataset->setValue(row, f, data.value(f));
    }
    // Re-reads what the dataset now holds; stateChanged is emitted here because m_state was set
    // directly above rather than through setState.
    loadCurrent();
    emit stateChanged(m_state);
    emit afterPost();
}

void RecordBuffer::cancel()
{
    if (!editing())
        return;
    // Leaving edit first lets loadCurrent refill the buffer from the untouched row.
    setState(State::Browse);
    loadCurrent();
    emit afterCancel();
}

void RecordBuffer::deleteCurrent()
{
    if (!hasRecord())
        return;
    m_dataset->removeRecord(m_dataset->currentRow());
    loadCurrent();
}

void RecordBuffer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}
