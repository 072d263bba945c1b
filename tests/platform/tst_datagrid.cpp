/*
 * Drives DataGrid, a table view over a MemoryDataset, through several behaviours. These are
 * title-click sorting, the column list and its round trip through columns() and setColumns(),
 * context menus, the column dialog, value icons, current-row sync with the dataset, and the
 * FigureDelegate that shrinks figures to fit their cells. Most tests use the three-record dataset
 * from makeDataset, whose insertion order matches neither sort order. LargeGrid inserts 1000 rows
 * into a test database so the grid first holds only part of them. Printing a report over its
 * dataset, dragging the scroll bar to its end, or pressing Ctrl+End must then make every row
 * present.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/widgets/columndialog.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/figuredelegate.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

namespace
{

// A grid over a select of 1000 rows, showing its first rows only.
struct LargeGrid {
    // Members are built in declaration order and destroyed in reverse. The database therefore
    // exists before the dataset opens on it and outlives both the dataset and the grid.
    TestDatabase db;
    MemoryDataset ds;
    DataGrid grid;
    LargeGrid()
    {
        // Rows get CODPESSOA 1 to 1000, NOME "PESSOA 0" to "PESSOA 999" and LIMITE 0 to 999.
        // Ordering by LIMITE thus puts VALOR n on row n, which the Ctrl+End check at row 999
        // relies on.
        ExecutarSql(DM->Con, QStringLiteral("execute block as declare i integer = 0; begin "
                                            "while (i < 1000) do begin insert into PESSOAS "
                                            "(CODEMPRESA, CODPESSOA, NOME, LIMITE) values ('1', "
                                            ":i + 1, 'PESSOA ' || :i, :i); i = i + 1; end end"));
        ds.open(DM->Con, QStringLiteral("select current_date as DATA, NOME as HISTORICO, "
                                        "LIMITE as VALOR from PESSOAS order by LIMITE"));
        grid.setDataset(&ds);
        grid.resize(500, 300);
        grid.show();
    }
};

// A grid that tells the option its view gives a cell.
class OptionGrid : public DataGrid
{
public:
    // initViewItemOption is protected in the view, hence the subclass. The rect is the cell's
    // visual rect, which can run past the viewport's right edge.
    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        return option;
    }
};

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

    MemoryDataset *makeDataset(QObject *parent)
    {
        // CODIGO holds strings whose insertion order 10, 9, 100 differs from the ascending order
        // 9, 10, 100. This makes a sort and a return to insertion order visible. ATIVO is
        // calculated and always "Sim".
        auto *ds = new MemoryDataset(parent);
        ds->addField(QStringLiteral("CODIGO"), FieldType::String, 12);
        ds->addField(QStringLiteral("NOME"), FieldType::String, 40);
        ds->addField(QStringLiteral("VALOR"), FieldType::Float);
        ds->addField(QStringLiteral("ATIVO"), FieldType::String, 3, FieldKind::Calculated);
        ds->setCalcFunction(QStringLiteral("ATIVO"), [](const MemoryDataset::FieldReader &) {
            return QStringLiteral("Sim");
        });
        ds->open();
        ds->appendRecord({"10", "CARLOS", 3.0});
        ds->appendRecord({"9", "ANA", 1.0});
        ds->appendRecord({"100", "BRUNO", 2.0});
        return ds;
    }

    // Reads CODIGO at its current column position, so the list stays right after columns move.
    static QStringList codes(DataGrid &grid)
    {
        QStringList list;
        const int column = grid.positionOfField(QStringLiteral("CODIGO"));
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            list << grid.model()->index(row, column).data().toString();
        return list;
    }

    static void clickTitle(DataGrid &grid, int position)
    {
        QHeaderView *header = grid.horizontalHeader();
        // logicalIndex turns a visual position into a section. The click lands 5 pixels into that
        // section at half the header's height.
        const int logical = header->logicalIndex(position);
        const QPoint at(header->sectionViewportPosition(logical) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void titleClicksCycleAscendingDescendingAndOff()
    {
        QWidget window;
        DataGrid grid(&window);
        grid.setDataset(makeDataset(&grid));
        grid.setTitleSort(DataGrid::TitleSort::AscDescOff);
        grid.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // In AscDescOff mode, clicks go ascending with a blue title, then descending with red,
        // then off with black and the insertion order 10, 9, 100.
        clickTitle(grid, 0);
        QCOMPARE(codes(grid), (QStringList{"9", "10", "100"}));
        QCOMPARE(grid.titleFontColor(0), QColor(Qt::blue));
        QCOMPARE(grid.sortDirection(), QStringLiteral("ASC"));

        clickTitle(grid, 0);
        QCOMPARE(codes(grid), (QStringList{"100", "10", "9"}));
        QCOMPARE(grid.titleFontColor(0), QColor(Qt::red));
        QCOMPARE(grid.dataset()->indexName(), QStringLiteral("IDX_CODIGO"));

        clickTitle(grid, 0);
        QCOMPARE(codes(grid), (QStringList{"10", "9", "100"}));
        QCOMPARE(grid.titleFontColor(0), QColor(Qt::black));
        QCOMPARE(grid.sortDirection(), QString());

        // Another column: the previous title goes black, the new one blue.
        clickTitle(grid, 0);
        clickTitle(grid, 1);
        QCOMPARE(codes(grid), (QStringList{"9", "100", "10"}));
        QCOMPARE(grid.titleFontColor(0), QColor(Qt::black));
        QCOMPARE(grid.titleFontColor(1), QColor(Qt::blue));

        // A calculated column does not sort.
        QSignalSpy sorted(&grid, &DataGrid::sortChanged);
        QSignalSpy clicked(&grid, &DataGrid::titleClicked);
        // Position 3 is the calculated ATIVO: titleClicked fires, no sort happens, and the sort
        // field stays NOME.
        clickTitle(grid, 3);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(sorted.count(), 0);
        QCOMPARE(grid.sortField(), QStringLiteral("NOME"));
    }

    void ascDescModeNeverLeavesTheOrder()
    {
        QWidget window;
        DataGrid grid(&window);
        grid.setDataset(makeDataset(&grid));
        grid.setTitleSort(DataGrid::TitleSort::AscDesc);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // In AscDesc mode the third click goes back to ASC instead of switching the order off.
        for (const char *expected : {"ASC", "DESC", "ASC"}) {
            clickTitle(grid, 2);
            QCOMPARE(grid.sortDirection(), QLatin1String(expected));
        }
    }

    void columnsFollowWhatTheUserDid()
    {
        QWidget window;
        DataGrid grid(&window);
        grid.setDataset(makeDataset(&grid));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = grid.horizontalHeader();

        // After the move, visual positions run VALOR, CODIGO, NOME, ATIVO. Position 1 (CODIGO)
        // gets width 123 and position 2 (NOME) is hidden.
        header->moveSection(2, 0); // VALOR first
        header->resizeSection(header->logicalIndex(1), 123);
        header->setSectionHidden(header->logicalIndex(2), true);

        const QList<GridColumn> columns = grid.columns();
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[0].fieldName, QStringLiteral("VALOR"));
        QCOMPARE(columns[1].fieldName, QStringLiteral("CODIGO"));
        QCOMPARE(columns[1].width, 123);
        QCOMPARE(columns[2].fieldName, QStringLiteral("NOME"));
        QVERIFY(!columns[2].visible);
        // Field lookup ignores case and returns the visual position. An unknown field gives -1.
        QCOMPARE(grid.positionOfField(QStringLiteral("nome")), 2);
        QCOMPARE(grid.positionOfField(QStringLiteral("NADA")), -1);

        // Setting them again shows the same.
        grid.setColumns(columns);
        QCOMPARE(grid.columns()[0].fieldName, QStringLiteral("VALOR"));
        // After setColumns the model's columns follow the list: logical column 0 is VALOR at
        // visual 0, NOME is hidden at 2, and cell (0,0) holds the first record's VALOR, 3.0, shown
        // as "3".
        QCOMPARE(header->visualIndex(0), 0);
        QVERIFY(header->isSectionHidden(2));
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("3"));
    }

    void rowsHaveOneFixedHeight()
    {
        DataGrid grid;
        QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(grid.rowHeight() > 0);
    }

    // A right click opens one menu: the form's when it gave one, else the grid's own.
    void rightClickOpensOneMenu()
    {
        QWidget window;
        DataGrid grid(&window);
        grid.setDataset(makeDataset(&grid));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The signal is emitted directly instead of clicking. QTRY_VERIFY waits until the menu
        // becomes visible.
        const auto clicar = [&] { emit grid.customContextMenuRequested(QPoint(5, 5)); };
        clicar();
        QTRY_VERIFY(grid.popupMenu()->isVisible());
        grid.popupMenu()->hide();

        QMenu proprio;
        proprio.addAction(QStringLiteral("Excluir"));
        // A form-supplied menu takes the right click instead of the grid's popup. Passing nullptr
        // gives the click back to the popup.
        grid.setContextMenu(&proprio);
        clicar();
        QTRY_VERIFY(proprio.isVisible());
        QVERIFY(!grid.popupMenu()->isVisible());
        proprio.hide();
        grid.setContextMenu(nullptr);
        clicar();
        QTRY_VERIFY(grid.popupMenu()->isVisible());
        grid.popupMenu()->hide();
    }

    void columnDialogHidesMovesAndRetitles()
    {
        TestEnvironment env;
        QWidget window;
        DataGrid grid(&window);
        grid.setDataset(makeDataset(&grid));
        QSignalSpy configured(&grid, &DataGrid::columnsConfigured);

        // The handler stands in for the user. It unchecks NOME, moves it up to the first position,
        // retitles it "Fantasia", sets width 222 and accepts, so NOME comes before CODIGO.
        env.dialogHandler = [](QDialog *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstColunas"));
            list->setCurrentRow(1); // NOME
            list->item(1)->setCheckState(Qt::Unchecked);
            dialog->findChild<QPushButton *>(QStringLiteral("btnSubir"))->click();
            auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("edtTitulo"));
            title->clear();
            QTest::keyClicks(title, QStringLiteral("Fantasia"));
            dialog->findChild<QSpinBox *>(QStringLiteral("spnLargura"))->setValue(222);
            return int(QDialog::Accepted);
        };
        // The dialog is opened through the popup's action named ConfigurarColunas, as a user would
        // open it.
        grid.popupMenu()->findChild<QAction *>(QStringLiteral("ConfigurarColunas"))->trigger();
        QCOMPARE(configured.count(), 1);
        const QList<GridColumn> columns = grid.columns();
        QCOMPARE(columns[0].fieldName, QStringLiteral("NOME"));
        QCOMPARE(columns[0].title, QStringLiteral("Fantasia"));
        QCOMPARE(columns[0].width, 222);
        QVERIFY(!columns[0].visible);
        QCOMPARE(columns[1].fieldName, QStringLiteral("CODIGO"));

        // Checking a column and then rejecting leaves the columns as they were. configureColumns
        // returns false and columnsConfigured is not emitted again.
        env.dialogHandler = [](QDialog *dialog) {
            dialog->findChild<QListWidget *>(QStringLiteral("lstColunas"))
                ->item(0)
                ->setCheckState(Qt::Checked);
            return int(QDialog::Rejected);
        };
        QVERIFY(!grid.configureColumns());
        QVERIFY(!grid.columns()[0].visible);
        QCOMPARE(configured.count(), 1);
    }

    void valueIconsReplaceTheText()
    {
        DataGrid grid;
        grid.setDataset(makeDataset(&grid));
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        // Row 1 holds code "9", so its cell loses its text and gets the icon. Row 0 ("10") keeps
        // its text.
        grid.setValueIcons(QStringLiteral("CODIGO"), {{QStringLiteral("9"), QIcon(pixmap)}});
        const QModelIndex nine = grid.model()->index(1, 0);
        QVERIFY(nine.data().toString().isEmpty());
        QVERIFY(!nine.data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("10"));
    }

    void currentRowFollowsTheDataset()
    {
        DataGrid grid;
        MemoryDataset *ds = makeDataset(&grid);
        grid.setDataset(ds);
        // The current row syncs both ways: the dataset moves the grid, and the grid moves the
        // dataset.
        ds->setCurrentRow(2);
        QCOMPARE(grid.currentIndex().row(), 2);
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(ds->currentRow(), 1);
        QVERIFY(grid.sortBy(QStringLiteral("CODIGO"), QStringLiteral("DESC")));
        // The same record ("9") stays current after the sort.
        QCOMPARE(ds->fieldValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("9"));
        QCOMPARE(grid.currentIndex().row(), ds->currentRow());
        // sortBy on an unknown field returns false.
        QVERIFY(!grid.sortBy(QStringLiteral("NADA"), QStringLiteral("ASC")));
    }

    // A grid over a dataset filled in one go moves its current row once, to the row the fill
    // chose, and shows every row.
    void bulkFilledDatasetMovesTheGridOnce()
    {
        DataGrid grid;
        MemoryDataset *ds = makeDataset(&grid);
        grid.setDataset(ds);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QList<QVariantList> rows;
        for (int i = 0; i < 2000; ++i)
            rows << QVariantList{QString::number(1000 + i), QStringLiteral("CLIENTE"), double(i)};
        QSignalSpy moves(grid.selectionModel(), &QItemSelectionModel::currentRowChanged);
        ds->appendRecords(rows, 3);
        // A single currentRowChanged shows the grid moved once for the whole fill. Row 2002 then
        // holds the last code, 2999.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(grid.model()->rowCount(), 2003);
        QCOMPARE(grid.currentIndex().row(), 3);
        QCOMPARE(ds->currentRow(), 3);
        QCOMPARE(grid.model()->index(2002, 0).data().toString(), QStringLiteral("2999"));
    }

    void aGridSeesEveryRowItsPrintedDatasetRead()
    {
        LargeGrid large;
        QVERIFY(QTest::qWaitForWindowExposed(&large.grid));
        // Before printing, the grid holds fewer than the 1000 rows the select returns.
        QVERIFY(large.grid.model()->rowCount() < 1000);
        large.ds.setCurrentRow(3);

        Report report;
        report.loadFromFile(QStringLiteral(TEST_FIXTURES_DIR "/report/tres_linhas.lrf"));
        DatasetSource source(QStringLiteral("qrdados"), &large.ds);
        report.addDataSource(&source);
        // Preparing the report reads the dataset to its end through the "qrdados" source. The grid
        // must then show all 1000 rows and keep row 3 current.
        const PreparedReport &prepared = report.prepare();
        QVERIFY(prepared.pages.size() > 1);

        QCOMPARE(large.grid.model()->rowCount(), 1000);
        QCOMPARE(large.grid.currentIndex().row(), 3);
        large.grid.scrollToBottom();
        // A row just above the viewport's bottom is 999 after scrolling down, so the view's range
        // covers every row.
        QCOMPARE(large.grid.rowAt(large.grid.viewport()->height() - 2), 999);
    }

    // A figure too wide for its cell, or in a column the grid's edge or its scroll bar cuts
    // ("-1.240,8" shown for -1.240,83), is laid out in the part of the cell that shows, in a
    // font small enough for every digit, down to 60% of the grid's; a text keeps its font and
    // its ellipsis.
    void figuresShowWholeInTheirCells_data()
    {
        QTest::addColumn<QString>("text");
        // The width factor multiplies the text's natural width. 0.75, for example, makes a column
        // a quarter too narrow.
        QTest::addColumn<double>("width"); // of the column, against the text's own width
        QTest::addColumn<double>("shown"); // part of the column inside the view
        QTest::addColumn<bool>("whole");
        QTest::newRow("an amount that fits") << "-1.240,83" << 1.3 << 1.0 << true;
        QTest::newRow("an amount in a narrow column") << "-1.240,83" << 0.75 << 1.0 << true;
        QTest::newRow("an amount under the scroll bar") << "-1.240,83" << 1.3 << 0.7 << true;
        QTest::newRow("a date and time") << "14/12/2026 10:30:00" << 0.8 << 1.0 << true;
        QTest::newRow("money of trillions") << "R$ 99.831.801.570.612,34" << 0.7 << 1.0 << true;
        QTest::newRow("a posting id") << "1234567" << 0.8 << 1.0 << true;
        QTest::newRow("a weight cut by the view's edge") << "KG 1.234,56" << 1.2 << 0.65 << true;
        // 0.4 is below the 60% floor, so the figure cannot be drawn whole and keeps the grid's
        // font.
        QTest::newRow("too narrow even at 60%") << "9.999.999.999.999,99" << 0.4 << 1.0 << false;
        QTest::newRow("a text") << "Depósito em conta corrente" << 0.6 << 1.0 << false;
    }
    void figuresShowWholeInTheirCells()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(double, shown);
        QFETCH(bool, whole);
        MemoryDataset ds;
        ds.addField(QStringLiteral("ANTES"), FieldType::String, 10);
        ds.addField(QStringLiteral("V"), FieldType::String, 60);
        ds.open();
        ds.appendRecord({QStringLiteral("x"), text});
        OptionGrid grid;
        grid.setDataset(&ds);
        grid.resize(420, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The margin is the focus frame's horizontal margin plus one pixel, taken on both sides of
        // the text for its natural width.
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                     &grid) + 1;
        const double natural = QFontMetricsF(grid.font()).horizontalAdvance(text) + 2 * margin;
        const int column = int(natural * width);
        const int viewport = grid.viewport()->width();
        // With shown below 1, ANTES is sized so only that fraction of V lies inside the viewport.
        // For example, with a viewport of 400, a column of 120 and shown 0.7, ANTES is 316 and 84
        // pixels of V show.
        const int before = shown < 1 ? viewport - int(column * shown) : 10;
        grid.clearColumns();
        grid.addColumn(QStringLiteral("ANTES"), QStringLiteral("Antes"), before);
        grid.addColumn(QStringLiteral("V"), QStringLiteral("Valor"), column, 1);
        const QModelIndex index = grid.model()->index(0, 1);
        const QStyleOptionViewItem option = grid.optionFor(index);
        // This checks the setup: a cut column must really run past the viewport's right edge.
        QVERIFY(option.rect.right() > viewport || shown == 1.0);
        const auto *delegate = qobject_cast<FigureDelegate *>(grid.itemDelegate());
        QVERIFY(delegate);
        // figureOption gives the option the delegate draws with. For a figure that is drawn whole,
        // its rect must lie inside the viewport and its text must fit.
        const QStyleOptionViewItem drawn = delegate->figureOption(option, index);
        const double room = drawn.rect.width() - 2 * margin;
        const double needed = QFontMetricsF(drawn.font).horizontalAdvance(text);
        if (whole) {
            QVERIFY(grid.viewport()->rect().contains(drawn.rect));
            QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
            // The font may shrink no further than 60% of the grid's. The small epsilon absorbs
            // floating-point error.
            QVERIFY(drawn.font.pointSizeF() >= grid.font().pointSizeF() * 0.6 - 1e-9);
            // A column at least as wide as the text and fully in view keeps the cell's font
            // unchanged.
            if (width >= 1.0 && shown == 1.0)
                QCOMPARE(drawn.font, option.font);
        } else {
            // A text, or a figure too wide even at 60%, keeps its font and stays wider than the
            // room.
            QCOMPARE(drawn.font, option.font);
            QVERIFY(needed > room);
        }
        // The tooltip holds it whole, wherever it shows.
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), text);
    }

    void jumpingToTheEndReadsEveryRow()
    {
        LargeGrid large;
        QVERIFY(QTest::qWaitForWindowExposed(&large.grid));
        QScrollBar *bar = large.grid.verticalScrollBar();
        // Dragging the scroll bar to its end.
        bar->setSliderDown(true);
        bar->setValue(bar->maximum());
        bar->setSliderDown(false);
        QVERIFY(!large.ds.hasPendingRows());
        QCOMPARE(large.grid.model()->rowCount(), 1000);

        // Ctrl+End on a grid opened again.
        QVERIFY(large.ds.open(DM->Con, large.ds.lastSql()));
        QVERIFY(large.ds.hasPendingRows());
        large.grid.setFocus();
        QTest::keyClick(&large.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(large.grid.currentIndex().row(), 999);
        QCOMPARE(large.ds.currentRow(), 999);
        QCOMPARE(large.ds.value(999, QStringLiteral("VALOR")).toInt(), 999);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
