/*
 * Builds the find dialog's controls and runs searches on the grid's dataset through
 * GridSearch::find. prepare refills the column list before each use, and request packs the current
 * choices. The two buttons call findFirst and findNext, which differ only in the row the search
 * starts from; both report a miss through Environment's message box.
 */
#include "platform/widgets/gridfinddialog.h"

#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GridFindDialog::GridFindDialog(DataGrid *grid, QWidget *parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Localizar"));
    cbCampo = new QComboBox;
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    eTexto = new QLineEdit;
    eTexto->setObjectName(QStringLiteral("eTexto"));
    chInicio = new QCheckBox(QStringLiteral("Início do campo"));
    chInicio->setObjectName(QStringLiteral("chInicio"));
    // Checked by default, so a new dialog matches the start of a text value rather than the whole
    // of it.
    chInicio->setChecked(true);
    chMaiusculas = new QCheckBox(QStringLiteral("Diferenciar maiúsculas e minúsculas"));
    chMaiusculas->setObjectName(QStringLiteral("chMaiusculas"));
    bLocalizar = new QPushButton(QStringLiteral("Localizar"));
    bLocalizar->setObjectName(QStringLiteral("bLocalizar"));
    bLocalizar->setDefault(true);
    bProximo = new QPushButton(QStringLiteral("Próximo"));
    bProximo->setObjectName(QStringLiteral("bProximo"));
    bFechar = new QPushButton(QStringLiteral("Fechar"));
    bFechar->setObjectName(QStringLiteral("bFechar"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Campo:"), cbCampo);
    campos->addRow(QStringLiteral("Texto:"), eTexto);
    campos->addRow(QString(), chInicio);
    campos->addRow(QString(), chMaiusculas);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bLocalizar);
    botoes->addWidget(bProximo);
    botoes->addWidget(bFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(bLocalizar, &QPushButton::clicked, this, &GridFindDialog::findFirst);
    connect(bProximo, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(bFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void GridFindDialog::prepare()
{
    cbCampo->clear();
    // The current column's visual position, or -1 with no current cell; each loop position is
    // compared with it, so the entry for the grid's current column is selected, and otherwise the
    // first entry added stays selected.
    const int current = m_grid->currentIndex().isValid()
                            ? m_grid->horizontalHeader()->visualIndex(m_grid->currentIndex().column())
                            : -1;
    for (int position = 0; position < m_grid->columnTotal(); ++position) {
        const GridColumn c = m_grid->column(position);
        if (!c.visible || c.fieldName.isEmpty())
            continue;
        // The title is shown, and the field name is kept as item data for request().
        cbCampo->addItem(c.title.isEmpty() ? c.fieldName : c.title, c.fieldName);
        if (position == current)
            cbCampo->setCurrentIndex(cbCampo->count() - 1);
    }
    eTexto->setFocus();
    eTexto->selectAll();
}

GridSearch::FindRequest GridFindDialog::request() const
{
    GridSearch::FindRequest r;
    r.field = cbCampo->currentData().toString();
    r.text = eTexto->text();
    r.partial = chInicio->isChecked();
    // The box asks for case to count, so it is inverted: unchecked means case-insensitive.
    r.caseInsensitive = !chMaiusculas->isChecked();
    return r;
}

int GridFindDialog::find(int fromRow)
{
    MemoryDataset *ds = m_grid->dataset();
    // No dataset counts as not found and still shows the message.
    const int row = ds ? GridSearch::find(*ds, request(), fromRow) : -1;
    if (row < 0)
        Environment::instance().showMessage(Environment::Box::Information,
                                            QStringLiteral("Localizar"),
                                            QStringLiteral("Registro não encontrado"));
    return row;
}

int GridFindDialog::findFirst()
{
    return find(0);
}

int GridFindDialog::findNext()
{
    MemoryDataset *ds = m_grid->dataset();
    // Starts after the dataset's current row: with row 4 current the search begins at row 5.
    return find(ds ? ds->currentRow() + 1 : 0);
}
