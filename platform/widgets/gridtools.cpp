/*
 * Attaches find, filter, quick filter, sort and column tools to a DataGrid as keyboard actions and
 * pop-up menu entries, with one GridTools object per grid. Find keeps one dialog alive between
 * uses; filter and sort build a new dialog each time. The filter in force lives in m_conditions.
 * An accepted filter dialog replaces it, while the quick filter and filter removal go through
 * setConditions, which stores the list only when GridFilterDialog::apply succeeds. Every stored
 * change emits filterChanged.
 */
#include "platform/widgets/gridtools.h"

#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridfilterdialog.h"
#include "platform/widgets/gridfinddialog.h"
#include "platform/widgets/gridsortdialog.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

GridTools *GridTools::enable(DataGrid *grid, Features features)
{
    // Only direct children are searched. A second call returns the existing object, and the
    // features passed that time are ignored.
    if (auto *existing = grid->findChild<GridTools *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new GridTools(grid, features);
}

GridTools::GridTools(DataGrid *grid, Features features)
    : QObject(grid), m_grid(grid), m_features(features)
{
    struct Entry {
        Feature feature;
        const char *caption;
        QKeySequence key;
        void (GridTools::*run)();
        bool inMenu;
    };
    // QuickFilter yields two actions, Ctrl+Q and Ctrl+H. Columns works only by key, since its
    // inMenu is false.
    const Entry entries[] = {
        {Find, "Localizar...", QKeySequence(Qt::CTRL | Qt::Key_F), &GridTools::find, true},
        {Filter, "Filtrar...", QKeySequence(Qt::CTRL | Qt::Key_T), &GridTools::filter, true},
        {QuickFilter, "Filtrar pelo valor", QKeySequence(Qt::CTRL | Qt::Key_Q),
         &GridTools::quickFilter, true},
        {QuickFilter, "Remover Filtro", QKeySequence(Qt::CTRL | Qt::Key_H),
         &GridTools::removeFilter, true},
        {Sort, "Ordenar...", QKeySequence(Qt::CTRL | Qt::Key_S), &GridTools::sort, true},
        // The menu already has "Configurar Colunas".
        {Columns, "Colunas", QKeySequence(Qt::CTRL | Qt::Key_W), &GridTools::chooseColumns,
         false},
    };
    // A single separator goes before the first menu entry, and only when some enabled feature puts
    // an entry in the menu.
    bool separated = false;
    for (const Entry &e : entries) {
        if (!features.testFlag(e.feature))
            continue;
        auto *action = new QAction(QString::fromUtf8(e.caption), this);
        action->setShortcut(e.key);
        // The shortcut fires only while focus is in the grid or one of its children, so several
        // grids on one form each keep their own keys.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, e.run);
        grid->addAction(action);
        if (e.inMenu) {
            if (!separated)
                grid->popupMenu()->addSeparator(), separated = true;
            grid->popupMenu()->addAction(action);
        }
    }
}

void GridTools::find()
{
    if (!m_grid->dataset())
        return;
    // The find dialog is built once and reused; prepare runs on every use. The QPointer turns null
    // if the dialog is deleted, and the dialog is then rebuilt.
    if (!m_find)
        m_find = new GridFindDialog(m_grid, m_grid);
    m_find->prepare();
    Environment::instance().execDialog(m_find);
    m_grid->setFocus();
}

void GridTools::filter()
{
    if (!m_grid->dataset())
        return;
    // The current conditions go in, so the dialog opens with the filter in force.
    GridFilterDialog dialog(m_grid, m_conditions, m_grid);
    if (Environment::instance().execDialog(&dialog) == QDialog::Accepted) {
        m_conditions = dialog.conditions(); // none after "Remover Filtro"
        emit filterChanged();
    }
    m_grid->setFocus();
}

void GridTools::setConditions(const QList<GridSearch::FilterCondition> &conditions)
{
    // When apply fails, the stored conditions stay as they were and no signal is emitted.
    if (!GridFilterDialog::apply(m_grid, conditions))
        return;
    m_conditions = conditions;
    emit filterChanged();
}

void GridTools::quickFilter()
{
    MemoryDataset *ds = m_grid->dataset();
    const QModelIndex current = m_grid->currentIndex();
    if (!ds || !current.isValid())
        return;
    // The model column of the current index is mapped to its visual position, which is how the
    // grid's column list is read.
    const int position = m_grid->horizontalHeader()->visualIndex(current.column());
    const QString field = m_grid->column(position).fieldName;
    const int f = ds->fieldIndex(field);
    if (f < 0)
        return;
    const int row = current.row();
    QList<GridSearch::FilterCondition> conditions;
    // Any earlier condition on the same field is dropped, so a second quick filter on a column
    // replaces that column's value; conditions on other fields stay.
    for (const GridSearch::FilterCondition &c : std::as_const(m_conditions)) {
        if (c.field.compare(field, Qt::CaseInsensitive) != 0)
            conditions << c;
    }
    // The typed text is the cell as displayed, while the pattern comes from the raw value through
    // valuePattern.
    conditions << GridSearch::FilterCondition{
        field, ds->displayText(row, f), GridSearch::valuePattern(*ds, field, ds->value(row, f))};
    setConditions(conditions);
}

void GridTools::removeFilter()
{
    // An empty list takes the same apply path, so removal stores and signals only when apply
    // succeeds.
    setConditions({});
}

void GridTools::sort()
{
    if (!m_grid->dataset())
        return;
    GridSortDialog dialog(m_grid, m_grid);
    Environment::instance().execDialog(&dialog);
    m_grid->setFocus();
}

// Looks up the action by object name among the pop-up menu's children; when there is none, Ctrl+W
// does nothing.
void GridTools::chooseColumns()
{
    // The menu's own entry, so the form's reaction to it (saving the layout) runs too.
    if (auto *entry = m_grid->popupMenu()->findChild<QAction *>(QStringLiteral("ConfigurarColunas")))
        entry->trigger();
}
