/*
 * Builds the sort dialog for a DataGrid from the grid's current state: a combo of the columns that
 * can be sorted and an ascending/descending pair, both preset from the grid's current sort.
 * Pressing Ordenar passes the chosen field and direction to DataGrid::sortBy and accepts the
 * dialog. Cancelar rejects it and leaves the grid's sort as it was.
 */
#include "platform/widgets/gridsortdialog.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GridSortDialog::GridSortDialog(DataGrid *grid, QWidget *parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Ordenar"));
    cbCampo = new QComboBox;
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    MemoryDataset *ds = grid->dataset();
    // Walks the grid's columns by position, so the combo lists them in the order the grid gives
    // them.
    for (int position = 0; position < grid->columnTotal(); ++position) {
        const GridColumn c = grid->column(position);
        const int f = ds ? ds->fieldIndex(c.fieldName) : -1;
        // A column is offered only when it is visible, bound to a field the dataset has, and of
        // kind FieldKind::Data. With no dataset f is -1, so the test stops before ds is used.
        if (!c.visible || f < 0 || ds->field(f).kind != FieldKind::Data)
            continue;
        // The item shows the title, or the field name when the title is empty, and keeps the field
        // name as its data for the Ordenar handler to read.
        cbCampo->addItem(c.title.isEmpty() ? c.fieldName : c.title, c.fieldName);
        // The current sort field is matched ignoring case; when it is not offered, the combo stays
        // on its first item.
        if (c.fieldName.compare(grid->sortField(), Qt::CaseInsensitive) == 0)
            cbCampo->setCurrentIndex(cbCampo->count() - 1);
    }
    // Any sort direction other than exactly "DESC" presets Crescente.
    rbCrescente = new QRadioButton(QStringLiteral("Crescente"));
    rbCrescente->setObjectName(QStringLiteral("rbCrescente"));
    rbDecrescente = new QRadioButton(QStringLiteral("Decrescente"));
    rbDecrescente->setObjectName(QStringLiteral("rbDecrescente"));
    (grid->sortDirection() == QLatin1String("DESC") ? rbDecrescente : rbCrescente)
        ->setChecked(true);
    bOrdenar = new QPushButton(QStringLiteral("Ordenar"));
    bOrdenar->setObjectName(QStringLiteral("bOrdenar"));
    bOrdenar->setDefault(true);
    bCancelar = new QPushButton(QStringLiteral("Cancelar"));
    bCancelar->setObjectName(QStringLiteral("bCancelar"));

    auto *direcao = new QHBoxLayout;
    direcao->addWidget(rbCrescente);
    direcao->addWidget(rbDecrescente);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Campo:"), cbCampo);
    campos->addRow(QStringLiteral("Ordem:"), direcao);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bOrdenar);
    botoes->addWidget(bCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(bOrdenar, &QPushButton::clicked, this, [this] {
        const QString field = cbCampo->currentData().toString();
        // With no column offered, the field is empty; the dialog then accepts without sorting.
        if (!field.isEmpty())
            m_grid->sortBy(field, rbDecrescente->isChecked() ? QStringLiteral("DESC")
                                                              : QStringLiteral("ASC"));
        accept();
    });
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);
}
