/*
 * Builds the filter dialog's boxes from the grid's columns and turns what is typed into filter
 * conditions for the grid's dataset. The constructor makes one line edit per field and fills it
 * from the conditions in force. conditions() reads the filled boxes back in column order, deriving
 * each pattern through GridSearch::filterPattern. apply joins them into one expression with
 * GridSearch::filterExpression and hands it to the dataset.
 */
#include "platform/widgets/gridfilterdialog.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

GridFilterDialog::GridFilterDialog(DataGrid *grid,
                                   const QList<GridSearch::FilterCondition> &conditions,
                                   QWidget *parent)
    : QDialog(parent), m_grid(grid), m_initial(conditions)
{
    setWindowTitle(QStringLiteral("Filtrar"));
    auto *campos = new QFormLayout;
    for (int position = 0; position < grid->columnTotal(); ++position) {
        const GridColumn c = grid->column(position);
        const QString key = c.fieldName.toUpper();
        // Hidden and unnamed columns get no box, and a field shown in several columns gets only
        // the first one's box, matched without regard to case.
        if (!c.visible || c.fieldName.isEmpty() || m_edits.contains(key))
            continue;
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1Char('e') + c.fieldName);
        // When several conditions name this field, the last one's text ends up in the box.
        for (const GridSearch::FilterCondition &condition : conditions) {
            if (condition.field.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                e->setText(condition.typed);
        }
        campos->addRow((c.title.isEmpty() ? c.fieldName : c.title) + QLatin1Char(':'), e);
        m_edits.insert(key, e);
        m_fields << c.fieldName;
    }
    auto *area = new QWidget;
    area->setLayout(campos);
    auto *rolagem = new QScrollArea;
    rolagem->setWidget(area);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);

    bFiltrar = new QPushButton(QStringLiteral("Filtrar"));
    bFiltrar->setObjectName(QStringLiteral("bFiltrar"));
    bFiltrar->setDefault(true);
    bRemover = new QPushButton(QStringLiteral("Remover Filtro"));
    bRemover->setObjectName(QStringLiteral("bRemover"));
    bCancelar = new QPushButton(QStringLiteral("Cancelar"));
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bFiltrar);
    botoes->addWidget(bRemover);
    botoes->addWidget(bCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Use * para qualquer texto: ANA*, *SILVA*")));
    layout->addWidget(rolagem);
    layout->addLayout(botoes);

    // The dialog closes only when the dataset takes the filter; otherwise it stays open with the
    // boxes as typed.
    connect(bFiltrar, &QPushButton::clicked, this, [this] {
        if (apply(m_grid, this->conditions()))
            accept();
    });
    // apply's result is not checked here: the dialog closes in either case.
    connect(bRemover, &QPushButton::clicked, this, [this] {
        for (QLineEdit *e : std::as_const(m_edits))
            e->clear();
        apply(m_grid, {});
        accept();
    });
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit *GridFilterDialog::edit(const QString &field) const
{
    return m_edits.value(field.toUpper());
}

QList<GridSearch::FilterCondition> GridFilterDialog::conditions() const
{
    QList<GridSearch::FilterCondition> result;
    MemoryDataset *ds = m_grid->dataset();
    for (const QString &field : m_fields) {
        const QString typed = m_edits.value(field.toUpper())->text();
        // A box holding only spaces is not empty and still makes a condition; with no dataset the
        // list is empty.
        if (typed.isEmpty() || !ds)
            continue;
        GridSearch::FilterCondition c{field, typed,
                                      GridSearch::filterPattern(*ds, field, typed)};
        // Text equal, letter for letter, to a condition in force reuses that condition's pattern
        // rather than rebuilding it from the text.
        for (const GridSearch::FilterCondition &initial : m_initial) {
            if (initial.field.compare(field, Qt::CaseInsensitive) == 0 && initial.typed == typed)
                c.pattern = initial.pattern; // a quick filter's exact value
        }
        result << c;
    }
    return result;
}

bool GridFilterDialog::apply(DataGrid *grid, const QList<GridSearch::FilterCondition> &conditions)
{
    MemoryDataset *ds = grid->dataset();
    if (!ds)
        return false;
    if (!ds->setFilter(GridSearch::filterExpression(conditions)))
        return false;
    // Set only after setFilter succeeds; an empty list gives an empty expression and turns
    // filtering off.
    ds->setFiltered(!conditions.isEmpty());
    return true;
}
