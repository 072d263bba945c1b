/*
 * Exercises the grid tools on a small in-memory dataset: the find search on its own, and the find,
 * filter, quick-filter and sort features driven through their keys and dialogs. Each UI test
 * builds a Screen, waits for its window to be active so the Ctrl shortcuts reach the grid, and
 * answers each dialog through TestEnvironment's dialogHandler, which runs while the key click
 * opens the dialog. Results are read back as the CODIGO values in the grid's row order, so
 * sorting, filtering and moved columns all show in one list.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridfilterdialog.h"
#include "platform/widgets/gridfinddialog.h"
#include "platform/widgets/gridsearch.h"
#include "platform/widgets/gridsortdialog.h"
#include "platform/widgets/gridtools.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Five rows with codes 1, 2, 3, 4 and 10; the last has null DATA, VALOR and EMISSAO, and its name
// holds a quote. Rows 0 and 2 share the amount 1234.56, and EMISSAO of row 2 falls on 25/12/2026,
// twenty days after row 0's.
MemoryDataset *makeDataset(QObject *parent)
{
    auto *ds = new MemoryDataset(parent);
    ds->addField(QStringLiteral("CODIGO"), FieldType::Integer);
    ds->addField(QStringLiteral("NOME"), FieldType::String, 40);
    ds->addField(QStringLiteral("DATA"), FieldType::Date);
    ds->addField(QStringLiteral("VALOR"), FieldType::Float);
    ds->addField(QStringLiteral("EMISSAO"), FieldType::TimeStamp);
    ds->open();
    const QDateTime dez5(QDate(2026, 12, 5), QTime(10, 30));
    ds->appendRecord({1, "ANA SILVA", QDate(2026, 12, 5), 1234.56, dez5});
    ds->appendRecord({2, "BETO", QDate(2026, 11, 5), 10.0, dez5.addMonths(-1)});
    ds->appendRecord({3, "ana souza", QDate(2026, 12, 25), 1234.56, dez5.addDays(20)});
    ds->appendRecord({4, "CARLOS SILVA", QDate(2025, 12, 5), 99.9, dez5.addYears(-1)});
    ds->appendRecord({10, "O'NEIL", QVariant(), QVariant(), QVariant()});
    return ds;
}

// positionOfField gives the field's place on screen and logicalIndex turns it into the model's
// column, so the codes are still read from CODIGO after the user moves that column.
QList<int> codes(DataGrid &grid)
{
    QList<int> list;
    const int column = grid.horizontalHeader()->logicalIndex(grid.positionOfField("CODIGO"));
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        list << grid.model()->index(row, column).data().toInt();
    return list;
}

// A grid in an active window, as a form shows it.
struct Screen {
    QWidget window;
    // Declared before ds, whose initializer parents the dataset to the grid; the layout later
    // makes the window the grid's parent.
    DataGrid *grid = new DataGrid;
    MemoryDataset *ds = makeDataset(grid);
    GridTools *tools = nullptr;
    Screen()
    {
        grid->setDataset(ds);
        (new QVBoxLayout(&window))->addWidget(grid);
        // Tools are enabled after the dataset is set; the window is shown and the grid focused so
        // key clicks reach its shortcuts.
        tools = GridTools::enable(grid);
        window.resize(700, 300);
        window.show();
        window.activateWindow();
        grid->setFocus();
    }
    int currentCode() const { return ds->fieldValue(QStringLiteral("CODIGO")).toInt(); }
};

} // namespace

class TestGridTools : public QObject
{
    Q_OBJECT

private slots:
    void findTable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("row");
        // Case-insensitive partial search from row 0 meets "ANA SILVA" first.
        QTest::newRow("start of a name") << "NOME" << "ana" << true << true << 0 << 0;
        // Searching from row 1 skips row 0 and meets "ana souza" at row 2.
        QTest::newRow("next of the same") << "NOME" << "ana" << true << true << 1 << 2;
        QTest::newRow("letter case") << "NOME" << "ana" << true << false << 0 << 2;
        // Not partial: the whole value must match, and no name is just "ANA".
        QTest::newRow("whole value") << "NOME" << "ANA" << false << true << 0 << -1;
        QTest::newRow("a quote") << "NOME" << "o'n" << true << true << 0 << 4;
        // Dates are typed day first: 5/12/2026 is row 0's 5 December.
        QTest::newRow("short date") << "DATA" << "5/12/2026" << true << true << 0 << 0;
        // The amount is typed with a thousands point and decimal comma; row 0 also holds 1234.56
        // but the search starts at row 1.
        QTest::newRow("typed amount, next") << "VALOR" << "1.234,56" << true << true << 1 << 2;
        QTest::newRow("amount with point") << "VALOR" << "99.9" << true << true << 0 << 3;
        QTest::newRow("integer") << "CODIGO" << "10" << true << true << 0 << 4;
        // A date typed for a timestamp column matches any moment of that day, here 25/12/2026
        // 10:30 at row 2.
        QTest::newRow("a day finds its moments") << "EMISSAO" << "25/12/2026" << true << true
                                                 << 0 << 2;
        QTest::newRow("none") << "NOME" << "xyz" << true << true << 0 << -1;
        QTest::newRow("not a date") << "DATA" << "32/12/2026" << true << true << 0 << -1;
    }
    void findTable()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, partial);
        QFETCH(bool, caseInsensitive);
        QFETCH(int, fromRow);
        QFETCH(int, row);
        QObject owner;
        MemoryDataset *ds = makeDataset(&owner);
        // Row 1 is the starting current row, so a failed search can be told from one that moved
        // the dataset.
        ds->setCurrentRow(1);
        QCOMPARE(GridSearch::find(*ds, {field, text, partial, caseInsensitive}, fromRow), row);
        QCOMPARE(ds->currentRow(), row < 0 ? 1 : row); // not found: the row stays
    }

    void findByKeysFirstNextAndNotFound()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        TestEnvironment env;
        QList<int> found;
        // Any other dialog is answered with 0; the find dialog's buttons are clicked while it is
        // open, recording the current code after each.
        env.dialogHandler = [&](QDialog *d) {
            auto *find = qobject_cast<GridFindDialog *>(d);
            if (!find)
                return 0;
            find->cbCampo->setCurrentIndex(find->cbCampo->findData("NOME"));
            find->eTexto->setText(QStringLiteral("ana"));
            find->bLocalizar->click();
            found << s.currentCode();
            find->bProximo->click();
            found << s.currentCode();
            // Only rows 0 and 2 hold "ana", so this click reports one message and leaves the
            // current row on code 3.
            find->bProximo->click(); // no third
            found << s.currentCode();
            find->bFechar->click();
            return int(QDialog::Accepted);
        };
        QTest::keyClick(s.grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(found, (QList<int>{1, 3, 3}));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.at(0).text, QStringLiteral("Registro não encontrado"));
        QCOMPARE(s.grid->currentIndex().row(), 2);

        // The next Ctrl+F opens on the same text, in the grid's current column.
        s.grid->setCurrentIndex(s.grid->model()->index(2, s.grid->positionOfField("VALOR")));
        QString text, field;
        env.dialogHandler = [&](QDialog *d) {
            // Only the find dialog is expected here, so no check of its type is made.
            auto *find = static_cast<GridFindDialog *>(d);
            text = find->eTexto->text();
            field = find->cbCampo->currentData().toString();
            return 0;
        };
        QTest::keyClick(s.grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(text, QStringLiteral("ana"));
        QCOMPARE(field, QStringLiteral("VALOR"));
    }

    void filterKeepsTheGridsOrderAndColumns()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        TestEnvironment env;
        s.grid->sortBy(QStringLiteral("NOME"), QStringLiteral("DESC"));
        s.grid->horizontalHeader()->moveSection(0, 3); // the user moved CODIGO
        const QList<GridColumn> columns = s.grid->columns();
        // Each call sets a new handler that holds copies of field and typed, then opens the filter
        // dialog with Ctrl+T.
        const auto filterWith = [&](const QString &field, const QString &typed) {
            env.dialogHandler = [&, field, typed](QDialog *d) {
                auto *filter = qobject_cast<GridFilterDialog *>(d);
                filter->edit(field)->setText(typed);
                filter->bFiltrar->click();
                return filter->result();
            };
            QTest::keyClick(s.grid, Qt::Key_T, Qt::ControlModifier);
        };

        filterWith(QStringLiteral("NOME"), QStringLiteral("*silva"));
        QCOMPARE(codes(*s.grid), (QList<int>{4, 1})); // CARLOS, ANA: still descending
        // An empty text drops that field's condition, bringing every row back in the descending
        // name order.
        filterWith(QStringLiteral("NOME"), QString());
        QCOMPARE(codes(*s.grid), (QList<int>{10, 4, 2, 3, 1}));
        filterWith(QStringLiteral("DATA"), QStringLiteral("*/12/2026"));
        QCOMPARE(codes(*s.grid), (QList<int>{3, 1}));
        // One condition: the NOME one was removed, and DATA's replaces nothing else.
        QCOMPARE(s.tools->conditions().size(), 1);
        filterWith(QStringLiteral("VALOR"), QStringLiteral("1.234,56"));
        // A second condition on VALOR is combined with DATA's; both remaining rows match 1234.56.
        QCOMPARE(codes(*s.grid), (QList<int>{3, 1})); // both conditions
        filterWith(QStringLiteral("EMISSAO"), QStringLiteral("25/12/2026"));
        // The EMISSAO day narrows to code 3 alone, so all three conditions hold together.
        QCOMPARE(codes(*s.grid), (QList<int>{3}));

        // The dialog shows the filter in force; "Remover Filtro" shows every row.
        QString shown;
        env.dialogHandler = [&](QDialog *d) {
            auto *filter = qobject_cast<GridFilterDialog *>(d);
            shown = filter->edit(QStringLiteral("DATA"))->text();
            filter->bRemover->click();
            return filter->result();
        };
        QTest::keyClick(s.grid, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(shown, QStringLiteral("*/12/2026"));
        QCOMPARE(codes(*s.grid), (QList<int>{10, 4, 2, 3, 1}));
        QVERIFY(s.tools->conditions().isEmpty());
        QCOMPARE(s.grid->columns().size(), columns.size());
        // Removing the filter keeps the columns in the user's order and the sort by NOME.
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(s.grid->column(i).fieldName, columns.at(i).fieldName);
        QCOMPARE(s.grid->sortField(), QStringLiteral("NOME"));
    }

    void quickFilterOnTheCurrentCellAndBack()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        const int valor = s.grid->horizontalHeader()->logicalIndex(s.grid->positionOfField("VALOR"));
        s.grid->setCurrentIndex(s.grid->model()->index(0, valor));
        // Ctrl+Q filters on the current cell's value, 1234.56, which rows 0 and 2 share.
        QTest::keyClick(s.grid, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(codes(*s.grid), (QList<int>{1, 3}));
        // A quote in the value is no trouble.
        const int nome = s.grid->horizontalHeader()->logicalIndex(s.grid->positionOfField("NOME"));
        // Ctrl+H removes the filter, so row 4 is again code 10, whose name holds the quote.
        QTest::keyClick(s.grid, Qt::Key_H, Qt::ControlModifier);
        s.grid->setCurrentIndex(s.grid->model()->index(4, nome));
        QTest::keyClick(s.grid, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(codes(*s.grid), (QList<int>{10}));
        QTest::keyClick(s.grid, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(codes(*s.grid), (QList<int>{1, 2, 3, 4, 10}));
    }

    void sortDialogSortsAsATitleClickWould()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        TestEnvironment env;
        env.dialogHandler = [&](QDialog *d) {
            auto *sort = qobject_cast<GridSortDialog *>(d);
            sort->cbCampo->setCurrentIndex(sort->cbCampo->findData("VALOR"));
            sort->rbDecrescente->setChecked(true);
            sort->bOrdenar->click();
            return sort->result();
        };
        QTest::keyClick(s.grid, Qt::Key_S, Qt::ControlModifier);
        // Codes 1 and 3 tie on 1234.56 and keep their order; code 10, with a null amount, comes
        // last.
        QCOMPARE(codes(*s.grid), (QList<int>{1, 3, 4, 2, 10}));
        QCOMPARE(s.grid->sortDirection(), QStringLiteral("DESC"));
    }

    void onlyTheFeaturesAsked()
    {
        Screen s;
        DataGrid other;
        other.setDataset(makeDataset(&other));
        // Only Find is asked for, so the grid gets one action; a second enable returns the same
        // tools and adds none.
        GridTools *tools = GridTools::enable(&other, GridTools::Find);
        QCOMPARE(GridTools::enable(&other), tools);
        QCOMPARE(other.actions().size(), 1);
        // The Screen's grid, enabled without a feature list, carries six actions.
        QCOMPARE(s.grid->actions().size(), 6);
    }
};

QTEST_MAIN(TestGridTools)
#include "tst_gridtools.moc"
