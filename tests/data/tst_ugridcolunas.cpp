/*
 * Tests how grid column layouts are saved to and restored from INI files, and how a grid bound to
 * a live query fetches, sorts, filters and formats. The helpers build one fixed four-column design
 * (DATA, HISTORICO, VALOR, TIPO1) and reduce a column list to its field names, so order can be
 * compared. Each test follows the same order: setColumns with the design, then CarregaColunasGrid
 * to apply any saved layout, then SalvaColunasGrid to write it back. Restoring a saved layout
 * first writes an *Ori.ini copy of the design; a first open with nothing saved writes no copy.
 * Each test gets its own ProgramFolder, where the files land.
 */
#include "data/udmbuscaregistro.h"
#include "data/ugridcolunas.h"
#include "platform/dataset/memorydataset.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/datagrid.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"

#include <QHeaderView>
#include <QtTest>

namespace
{

// Only field, title and width are set; every other member keeps the GridColumn default.
GridColumn coluna(const QString &campo, const QString &titulo, int largura)
{
    GridColumn c;
    c.fieldName = campo;
    c.title = titulo;
    c.width = largura;
    return c;
}

QList<GridColumn> desenho()
{
    return {coluna("DATA", "Data", 80), coluna("HISTORICO", "Histórico", 300),
            coluna("VALOR", "Valor", 90), coluna("TIPO1", "D/C", 30)};
}

// Field names in column order, which is how the tests compare layouts.
QStringList campos(const QList<GridColumn> &colunas)
{
    QStringList lista;
    for (const GridColumn &c : colunas)
        lista << c.fieldName;
    return lista;
}

} // namespace

class TestGridColunas : public QObject
{
    Q_OBJECT

private slots:
    void namesTheFiles_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("copia");
        // NomeArquivoGrid adds ".ini" only when the name lacks it in any case. The design copy
        // always puts "Ori" before a lower-case ".ini", even for "GridX.INI".
        QTest::newRow("no extension") << "GridPesqConta"
                                      << "GridPesqConta.ini"
                                      << "GridPesqContaOri.ini";
        QTest::newRow("with extension") << "GridPesqOP.ini"
                                        << "GridPesqOP.ini"
                                        << "GridPesqOPOri.ini";
        QTest::newRow("upper-case extension") << "GridX.INI"
                                              << "GridX.INI"
                                              << "GridXOri.ini";
    }
    void namesTheFiles()
    {
        QFETCH(QString, nome);
        QFETCH(QString, arquivo);
        QFETCH(QString, copia);
        QCOMPARE(NomeArquivoGrid(nome), arquivo);
        QCOMPARE(NomeArquivoGridOriginal(nome), copia);
    }

    void splitsAndJoinsKeyLists_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("junto");
        // Splitting is on ';'. A trailing separator leaves an empty last item, and blank text
        // gives an empty list.
        QTest::newRow("two keys") << "C;D" << QStringList{"C", "D"} << "C;D";
        QTest::newRow("blank") << "  " << QStringList{} << "";
        QTest::newRow("trailing separator") << "C;" << QStringList{"C", ""} << "C;";
        // JuntaTexto skips empty items at the front, so ";;C" joins as "C", while a trailing empty
        // item still yields "C;".
        QTest::newRow("blank leading lines leave no separator")
            << ";;C" << QStringList{"", "", "C"} << "C";
    }
    void splitsAndJoinsKeyLists()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, linhas);
        QFETCH(QString, junto);
        // The "velho" entry checks that SeparaTexto replaces the list's contents rather than
        // appending to them.
        QStringList lista{"velho"};
        SeparaTexto(lista, texto);
        QCOMPARE(lista, linhas);
        QCOMPARE(JuntaTexto(lista), junto);
    }

    void firstOpeningKeepsTheDesignAndSavesIt()
    {
        ProgramFolder pasta;
        DataGrid grid;
        grid.setColumns(desenho());
        // With no saved layout, the design is kept and no Ori copy is written.
        CarregaColunasGrid(&grid, QStringLiteral("GridPesqConta"));
        QCOMPARE(campos(grid.columns()), campos(desenho()));
        QVERIFY(!QFile::exists(pasta.file("GridPesqContaOri.ini")));

        SalvaColunasGrid(&grid, QStringLiteral("GridPesqConta"));
        const IniFile ini(pasta.file("GridPesqConta.ini"));
        // There is one section per column, named by position, with keys in a fixed order. Colours
        // are written as names and visibility as 1.
        QCOMPARE(ini.sections(), (QStringList{"Column0", "Column1", "Column2", "Column3"}));
        QCOMPARE(ini.keys("Column1"),
                 (QStringList{"Visible", "ReadOnly", "Width", "KeyList", "FieldName", "Alignment",
                              "Color", "Title.Color", "Title.Caption", "Title.Alignment"}));
        QCOMPARE(ini.value("Column1", "FieldName"), QStringLiteral("HISTORICO"));
        QCOMPARE(ini.value("Column1", "Width"), QStringLiteral("300"));
        QCOMPARE(ini.value("Column1", "Visible"), QStringLiteral("1"));
        QCOMPARE(ini.value("Column1", "Color"), QStringLiteral("clWindow"));
        QCOMPARE(ini.value("Column1", "Title.Color"), QStringLiteral("clBtnFace"));
        QCOMPARE(ini.value("Column1", "Title.Caption"), QStringLiteral("Histórico"));
    }

    void roundTripKeepsOrderWidthsHiddenColumnsAndKeys()
    {
        ProgramFolder pasta;
        {
            DataGrid grid;
            grid.setColumns(desenho());
            QHeaderView *header = grid.horizontalHeader();
            // moveSection works on visual positions, giving VALOR, DATA, HISTORICO, TIPO1.
            // logicalIndex(1) finds DATA at its new visual place.
            header->moveSection(2, 0);                          // VALOR first
            header->resizeSection(header->logicalIndex(1), 77); // DATA
            GridColumn tipo = grid.column(3);
            tipo.keyList = QStringList{"C", "D"};
            tipo.alignment = 2;
            tipo.title = QStringLiteral("Tipo");
            grid.setColumn(3, tipo);
            // Position 2 counts after the move, so HISTORICO is hidden, as the reload checks
            // through colunas[2].
            grid.setColumnVisible(2, false); // HISTORICO
            SalvaColunasGrid(&grid, QStringLiteral("GridPesqOP"));
        }
        // The key list is stored joined by ';' in the section of visual position 3.
        QCOMPARE(IniFile(pasta.file("GridPesqOP.ini")).value("Column3", "KeyList"),
                 QStringLiteral("C;D"));

        DataGrid grid;
        grid.setColumns(desenho());
        CarregaColunasGrid(&grid, QStringLiteral("GridPesqOP"));
        const QList<GridColumn> colunas = grid.columns();
        // The saved order, width, hidden state, key list, alignment and title all come back.
        QCOMPARE(campos(colunas), (QStringList{"VALOR", "DATA", "HISTORICO", "TIPO1"}));
        QCOMPARE(colunas[1].width, 77);
        QVERIFY(!colunas[2].visible);
        QVERIFY(grid.horizontalHeader()->isSectionHidden(grid.horizontalHeader()->logicalIndex(2)));
        QCOMPARE(colunas[3].keyList, (QStringList{"C", "D"}));
        QCOMPARE(colunas[3].alignment, 2);
        QCOMPARE(colunas[3].title, QStringLiteral("Tipo"));

        // The copy holds the design as it was before the restore.
        const IniFile copia(pasta.file("GridPesqOPOri.ini"));
        QCOMPARE(copia.value("Column0", "FieldName"), QStringLiteral("DATA"));
        QCOMPARE(copia.value("Column3", "Title.Caption"), QStringLiteral("D/C"));
    }

    void designChangesWinOverTheSavedLayout()
    {
        ProgramFolder pasta;
        {
            DataGrid grid;
            grid.setColumns(desenho());
            grid.horizontalHeader()->moveSection(3, 0); // TIPO1 first
            SalvaColunasGrid(&grid, QStringLiteral("GridPesqContaCliente"));
        }
        // A new version drops HISTORICO and adds SUBTOTALR.
        QList<GridColumn> novo = desenho();
        novo.removeAt(1);
        novo.insert(1, coluna("SUBTOTALR", "Saldo", 110));
        DataGrid grid;
        grid.setColumns(novo);
        CarregaColunasGrid(&grid, QStringLiteral("GridPesqContaCliente"));
        const QList<GridColumn> colunas = grid.columns();
        // The saved order was TIPO1, DATA, HISTORICO, VALOR. The dropped HISTORICO is ignored.
        // SUBTOTALR, absent from the file, goes last with its design width and title.
        QCOMPARE(campos(colunas), (QStringList{"TIPO1", "DATA", "VALOR", "SUBTOTALR"}));
        QCOMPARE(colunas[3].width, 110);
        QCOMPARE(colunas[3].title, QStringLiteral("Saldo"));
    }

    void staleSectionsAreRemovedAndNeverDoubleAColumn()
    {
        ProgramFolder pasta;
        // Left by a version whose grid had six columns, one of them listed twice.
        QByteArray antigo;
        // VALOR is listed at Column0 and Column2. Only the first is applied, so its width is 40.
        // ANTIGO, which is not in the design, is skipped.
        const char *fields[] = {"VALOR", "DATA", "VALOR", "ANTIGO", "TIPO1", "HISTORICO"};
        for (int i = 0; i < 6; ++i)
            antigo += QByteArray("[Column") + QByteArray::number(i) +
                      "]\r\nVisible=1\r\nWidth=" + QByteArray::number(40 + i) +
                      "\r\nFieldName=" + fields[i] +
                      "\r\nColor=clWindow\r\nTitle.Color=clBtnFace\r\nTitle.Caption=T" +
                      QByteArray::number(i) + "\r\n";
        antigo += "[Outra]\r\nChave=1\r\n";
        pasta.write("GridPesqEntradaOuro.ini", antigo);

        DataGrid grid;
        grid.setColumns(desenho());
        CarregaColunasGrid(&grid, QStringLiteral("GridPesqEntradaOuro"));
        QCOMPARE(campos(grid.columns()), (QStringList{"VALOR", "DATA", "TIPO1", "HISTORICO"}));
        QCOMPARE(grid.columns()[0].width, 40);

        // Saving three columns removes Column3 to Column5 but keeps the unrelated section Outra.
        grid.setColumns(grid.columns().mid(0, 3));
        SalvaColunasGrid(&grid, QStringLiteral("GridPesqEntradaOuro"));
        const IniFile ini(pasta.file("GridPesqEntradaOuro.ini"));
        QCOMPARE(ini.sections(), (QStringList{"Column0", "Column1", "Column2", "Outra"}));
        QCOMPARE(ini.value("Column2", "FieldName"), QStringLiteral("TIPO1"));

        // A designed-layout copy with surplus sections does not break a restore.
        pasta.write("GridPesqEntradaOuroOri.ini", antigo);
        DataGrid outra;
        outra.setColumns(desenho());
        CarregaColunasGrid(&outra, QStringLiteral("GridPesqEntradaOuro"));
        QCOMPARE(campos(outra.columns()), (QStringList{"VALOR", "DATA", "TIPO1", "HISTORICO"}));
        // The surplus copy is rewritten with one section per design column, and Outra is kept.
        QCOMPARE(IniFile(pasta.file("GridPesqEntradaOuroOri.ini")).sections(),
                 (QStringList{"Column0", "Column1", "Column2", "Column3", "Outra"}));
    }

    void badColourFailsAndLeavesTheDesign_data()
    {
        QTest::addColumn<QByteArray>("cor");
        // A column section missing Color, or with an unrecognised colour, makes the restore throw.
        // The grid keeps its design, with no partial layout applied.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a colour") << QByteArray("Color=azulado\r\n");
    }
    void badColourFailsAndLeavesTheDesign()
    {
        QFETCH(QByteArray, cor);
        ProgramFolder pasta;
        pasta.write("GridPesqOPFavorecidos.ini",
                    "[Column0]\r\nFieldName=VALOR\r\n" + cor + "Title.Color=clBtnFace\r\n");
        DataGrid grid;
        grid.setColumns(desenho());
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, CarregaColunasGrid(&grid, QStringLiteral("GridPesqOPFavorecidos")));
        QCOMPARE(campos(grid.columns()), campos(desenho()));
    }

    void readsColoursAsTheOldFilesWroteThem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("name") << "clRed" << QColor(255, 0, 0);
        // The $ form reads bytes as blue, green, red after a leading 00: FF blue, 80 green, 00 red
        // gives QColor(0,128,255). The decimal 255 puts its low byte in red.
        QTest::newRow("blue-green-red hex") << "$00FF8000" << QColor(0, 128, 255);
        QTest::newRow("decimal") << "255" << QColor(255, 0, 0);
    }
    void readsColoursAsTheOldFilesWroteThem()
    {
        QFETCH(QString, texto);
        QFETCH(QColor, cor);
        bool ok = false;
        QCOMPARE(GridColors::fromText(texto, &ok), cor);
        QVERIFY(ok);
        // Writing a colour as text and reading it back gives the same colour.
        QCOMPARE(GridColors::fromText(GridColors::toText(cor)), cor);
    }

    void findsColumnsByField_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("posicao");
        // The field lookup ignores case and returns the position, or -1 when the field is absent.
        QTest::newRow("any case") << "tipo1" << 3;
        QTest::newRow("absent") << "SUBTOTALO" << -1;
    }
    void findsColumnsByField()
    {
        QFETCH(QString, campo);
        QFETCH(int, posicao);
        DataGrid grid;
        grid.setColumns(desenho());
        QCOMPARE(IndiceColunaGrid(&grid, campo), posicao);
    }

    void refusesOtherGrids()
    {
        // A plain QObject is refused with a runtime_error carrying "Grid não suportado".
        QObject outro;
        try {
            IndiceColunaGrid(&outro, QStringLiteral("TIPO1"));
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Grid não suportado"));
        }
    }

    void gridOverARealQueryFetchesSortsFiltersAndKeepsItsColumns()
    {
        TestDatabase db;
        {
            // The 1000 rows go in under one transaction, committed at the end. Names repeat with i
            // modulo 97, and LIMITE is i times 10.5.
            SaveTransaction save;
            for (int i = 1; i <= 1000; ++i)
                ExecutarSql(DM->Con,
                            QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME, "
                                           "TIPO, LIMITE) values ('1', ?, ?, 'C', ?)"),
                            {QString::number(i), QStringLiteral("PESSOA %1").arg(i % 97),
                             i * 10.5});
            save.commit();
        }
        // As the statements build their datasets: the structure from the select's
        // description, one sort index per field, then the real query.
        const QString select = QStringLiteral("select CODPESSOA, NOME, LIMITE from PESSOAS ");
        MemoryDataset aux;
        EstruturaDaConsulta(select, &aux);
        MemoryDataset ds;
        CopiarEstruturaDatasetSimples(&aux, &ds);
        CriarIndicesOrdenacao(&ds);
        aux.close();
        // There is one index per selected field. LIMITE is Float, and CODPESSOA has size 12.
        QCOMPARE(ds.indexes().size(), 3);
        QCOMPARE(ds.field(2).type, FieldType::Float);
        QCOMPARE(ds.field(0).size, 12);
        // Rows arrive 100 at a time, and QVERIFY2 prints the dataset error if the open fails.
        ds.setFetchChunk(100);
        QVERIFY2(ds.open(DM->Con, select + QStringLiteral("where CODEMPRESA = :EMPRESA"),
                         {{QStringLiteral(":EMPRESA"), QStringLiteral("1")}}),
                 qPrintable(ds.lastError()));

        DataGrid grid;
        grid.setDataset(&ds);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columnTotal(), 3);
        // Only what the view needs came from the database.
        QCOMPARE(grid.model()->rowCount(), 100);
        QVERIFY(ds.hasPendingRows());
        // Scrolling to the end asks for more rows. QTRY_VERIFY waits until they arrive.
        grid.scrollToBottom();
        QTRY_VERIFY(grid.model()->rowCount() > 100);

        // The server sorts the pending rows, which keep arriving lazily; codes sort as numbers.
        QVERIFY(grid.sortBy(QStringLiteral("CODPESSOA"), QStringLiteral("DESC")));
        QCOMPARE(grid.model()->rowCount(), 100);
        // The row count drops back to the first chunk, and the top code is 1000. A text sort would
        // put 999 first.
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("1000"));
        ds.fetchAll();
        QCOMPARE(grid.model()->rowCount(), 1000);
        QCOMPARE(grid.model()->index(999, 0).data().toString(), QStringLiteral("1"));
        FormataCamposValor(&ds);
        // The mask formats LIMITE, so row 0, code 1000, shows 1000 × 10.5 as "10.500,00".
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("10.500,00"));

        // The '*' wildcard plus case-insensitive matching makes 'pessoa 5*' match PESSOA 5 and
        // PESSOA 50 to 59.
        QVERIFY(ds.setFilter(QStringLiteral("NOME = 'pessoa 5*'")));
        ds.setFilterCaseInsensitive(true);
        ds.setFiltered(true);
        // PESSOA 5 and PESSOA 50..59, each about ten times among 1000 rows.
        QCOMPARE(grid.model()->rowCount(), ds.recordCount());
        QVERIFY(ds.recordCount() > 100 && ds.recordCount() < 130);
        // Still sorted descending, the first match is 975, since 975 modulo 97 is 5.
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("975"));

        ProgramFolder pasta;
        grid.horizontalHeader()->moveSection(1, 0);
        // Visual position 2 holds LIMITE, so LIMITE is hidden and NOME is moved first.
        grid.setColumnVisible(2, false);
        SalvaColunasGrid(&grid, QStringLiteral("GridPesqOP"));
        DataGrid outra;
        outra.setDataset(&ds);
        CarregaColunasGrid(&outra, QStringLiteral("GridPesqOP"));
        QCOMPARE(campos(outra.columns()), (QStringList{"NOME", "CODPESSOA", "LIMITE"}));
        QVERIFY(!outra.columns()[2].visible);
        // The restored grid shares the filtered, sorted dataset, so row 0 is code 975 and NOME
        // shows as PESSOA 5.
        QCOMPARE(outra.model()->index(0, 0).data().toString(), QStringLiteral("PESSOA 5"));
    }

    void formatsNumericFieldsOfOpenDatasets()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("QTD"), FieldType::Integer);
        ds.addField(QStringLiteral("VALOR"), FieldType::Float);
        ds.addField(QStringLiteral("NOME"), FieldType::String, 10);
        // A closed dataset is left as it is.
        FormataCamposValor(&ds); // closed: nothing changes
        QVERIFY(ds.field(0).displayFormat.isEmpty());

        ds.open();
        ds.appendRecord({5, 1234567.005, "X"});
        FormataCamposValor(&ds);
        // Integer and Float fields get "#,##0.00" as both display and edit format, and the String
        // field gets none. So 5 shows as 5,00 and 1234567.005 as 1.234.567,01.
        QCOMPARE(ds.field(0).displayFormat, QStringLiteral("#,##0.00"));
        QCOMPARE(ds.field(1).editFormat, QStringLiteral("#,##0.00"));
        QVERIFY(ds.field(2).displayFormat.isEmpty());
        QCOMPARE(ds.displayText(0, 0), QStringLiteral("5,00"));
        QCOMPARE(ds.displayText(0, 1), QStringLiteral("1.234.567,01"));
        // A null dataset must be accepted without failing.
        FormataCamposValor(nullptr);
    }
};

// QTEST_MAIN creates a full application object, which the DataGrid widgets need.
QTEST_MAIN(TestGridColunas)
#include "tst_ugridcolunas.moc"
