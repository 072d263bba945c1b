/*
 * Edits a working copy of the columns passed in: the list shows one checkable row per column, in
 * the copy's order, and the title and width editors show and write the current row's column. Every
 * widget signal writes straight into m_columns, so columns() returns the edits whether or not the
 * dialog was accepted. m_loading is raised around each change the dialog makes to its own widgets,
 * so that the item and width handlers do not take it for the user's.
 */
#include "platform/widgets/columndialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ColumnDialog::ColumnDialog(const QList<GridColumn> &columns, QWidget *parent)
    : QDialog(parent), m_columns(columns), m_list(new QListWidget(this)),
      m_title(new QLineEdit(this)), m_width(new QSpinBox(this)),
      m_up(new QPushButton(QStringLiteral("Subir"), this)),
      m_down(new QPushButton(QStringLiteral("Descer"), this))
{
    setWindowTitle(QStringLiteral("Configurar Colunas"));
    setObjectName(QStringLiteral("ColumnDialog"));
    m_list->setObjectName(QStringLiteral("lstColunas"));
    m_title->setObjectName(QStringLiteral("edtTitulo"));
    m_width->setObjectName(QStringLiteral("spnLargura"));
    // A stored width outside 0 to 2000 is shown clamped by the spin box.
    m_width->setRange(0, 2000);
    m_up->setObjectName(QStringLiteral("btnSubir"));
    m_down->setObjectName(QStringLiteral("btnDescer"));
    buildLayout();

    // Checking each new item emits itemChanged; the flag keeps those from being written back.
    m_loading = true;
    for (const GridColumn &c : std::as_const(m_columns)) {
        auto *item = new QListWidgetItem(c.title.isEmpty() ? c.fieldName : c.title, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
    m_loading = false;

    connect(m_list, &QListWidget::currentRowChanged, this, &ColumnDialog::showColumn);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_loading)
            return;
        const int row = m_list->row(item);
        // Row i of the list stays m_columns[i], because moveCurrent moves both alike.
        if (row >= 0 && row < m_columns.size())
            m_columns[row].visible = item->checkState() == Qt::Checked;
    });
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int row = m_list->currentRow();
        if (row < 0)
            return;
        m_columns[row].title = text;
        m_loading = true;
        // An emptied title shows the field name again, as at load.
        m_list->item(row)->setText(text.isEmpty() ? m_columns[row].fieldName : text);
        m_loading = false;
    });
    connect(m_width, &QSpinBox::valueChanged, this, [this](int width) {
        const int row = m_list->currentRow();
        // Without the flag, selecting a column stored 3000 wide would show 2000 and write 2000
        // back.
        if (!m_loading && row >= 0)
            m_columns[row].width = width;
    });
    connect(m_up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    // An empty list never emits currentRowChanged, so showColumn(-1) is called directly to disable
    // the editors and both moves.
    if (!m_columns.isEmpty())
        m_list->setCurrentRow(0);
    else
        showColumn(-1);
}

void ColumnDialog::buildLayout()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *moves = new QVBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch();

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(moves);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Título"), m_title);
    form->addRow(QStringLiteral("Largura"), m_width);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(380, 420);
}

void ColumnDialog::showColumn(int row)
{
    const bool valid = row >= 0 && row < m_columns.size();
    m_loading = true;
    m_title->setText(valid ? m_columns[row].title : QString());
    m_width->setValue(valid ? m_columns[row].width : 0);
    m_loading = false;
    m_title->setEnabled(valid);
    m_width->setEnabled(valid);
    // Row 0 cannot go up and the last row cannot go down; row -1 disables all four widgets.
    m_up->setEnabled(valid && row > 0);
    m_down->setEnabled(valid && row < m_columns.size() - 1);
}

void ColumnDialog::moveCurrent(int step)
{
    const int row = m_list->currentRow();
    const int target = row + step;
    // Moving row 0 up gives target -1 and does nothing.
    if (row < 0 || target < 0 || target >= m_columns.size())
        return;
    m_columns.move(row, target);
    m_loading = true;
    m_list->insertItem(target, m_list->takeItem(row));
    m_loading = false;
    // Setting the current row afterwards reruns showColumn, so the move buttons match the new
    // position.
    m_list->setCurrentRow(target);
}

QList<GridColumn> ColumnDialog::columns() const
{
    return m_columns;
}
