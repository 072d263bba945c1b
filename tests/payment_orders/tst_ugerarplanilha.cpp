/*
 * Builds order spreadsheets from the payment order list and checks them, both as in-memory
 * workbooks and as files read back by an outside Python reader. InserirOrdens seeds a company and
 * four orders. Each test then opens TFrmPesqOP, filters it, and feeds its dataset and grid to
 * MontaPlanilhaOPS, or to a TfrmGerarPlanilha export form. TestEnvironment stands in for dialogs,
 * messages and the folder chooser through dialogHandler, messages and directoryAnswer. The export
 * settings (folder, format, model) are kept in ConfLocais.ini under "PesqOP"; tests either write
 * them before the form opens or read them after it closes.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "listaops.h"
#include "payment_orders/ugerarplanilha.h"
#include "payment_orders/ugerarplanilharegras.h"
#include "payment_orders/upesqop.h"
#include "whatsapp/uwappcontato.h"
#include "platform/dataset/memorydataset.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/datagrid.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace Spreadsheet;

using namespace ListaOps;

namespace
{

// Row 0 title expected on every deposit sheet: the two place names passed in, then DataLancamento
// as dd/MM/yyyy, the working date the list opens on.
const QString kTitulo = QStringLiteral("OPS: OURO FINO/SÃO JOSÉ Data:10/12/2026");
// Number format expected on money cells; kQuilos is the one expected on FINO cells.
const QString kReais = QStringLiteral("\"R$\" #,##0.00");
const QString kQuilos = QStringLiteral("\"KG\" #,##0.00");

// Orders of the working date, one of another day; the list opens on the working date.
void InserirOrdens()
{
    InserirEmpresa();
    const QString sql = QStringLiteral(
        "insert into ops (codempresa, codops, situacao, valor, taxa, fino, emissao, "
        "tipopagamento, favorecido, remetente, banco, agencia, conta, cpfcnpjfavorecido, "
        "obser1, codusuario) values ('1', ?, ?, ?, 0, ?, ?, 0, ?, ?, 'ITAU', ?, ?, ?, ?, '3')");
    // Every order except 14 is dated 10/12/2026 09:30. Order 11 is the only one with situacao 1, a
    // nonzero fino, a CPF and an observation, so it is the row the tests read cell by cell.
    const QDateTime dia(QDate(2026, 12, 10), QTime(9, 30));
    ExecutarSql(DM->Con, sql,
                {"11", 1, 1500.5, 2.125, dia, "CARLA", "JOAO", "0123", "45-6", "123.456.789-00",
                 QStringLiteral("Depósito até 12h")});
    ExecutarSql(DM->Con, sql, {"12", 0, 200.0, 0.0, dia, "ANA", "JOAO", "0999", "1-1", "", ""});
    ExecutarSql(DM->Con, sql, {"13", 0, 300.0, 0.0, dia, "BRUNO", "MARIA", "0001", "2-2", "", ""});
    ExecutarSql(DM->Con, sql,
                {"14", 0, 400.0, 0.0, QDateTime(QDate(2026, 12, 1), QTime(8, 0)), "DORA", "JOAO",
                 "0002", "3-3", "", ""});
}

// A missing cell or a non-text cell yields a marker string, so comparing a number cell as text
// fails with a readable value.
QString Texto(const Sheet &folha, int linha, int coluna)
{
    const Cell *c = folha.cell(linha, coluna);
    return c && c->kind == Cell::Text ? c->text : QStringLiteral("<não texto>");
}

QStringList Linha(const Sheet &folha, int linha)
{
    QStringList r;
    for (int c = 0; c < folha.columnCount(); ++c)
        r << Texto(folha, linha, c);
    return r;
}

// Runs the fixture reader on the file and waits up to 120 s. On a timeout or a nonzero exit it
// prints the reader's stderr and returns an empty object, so the caller's isEmpty check fails.
// Otherwise it returns the first entry of the "sheets" array in the JSON output.
QJsonObject LerPlanilha(const QString &leitor, const QString &arquivo)
{
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(TEST_FIXTURES_DIR "/spreadsheet/read_spreadsheet.py"), leitor, arquivo});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput())
        .object()
        .value(QStringLiteral("sheets"))
        .toArray()
        .first()
        .toObject();
}

// Cells are keyed "row,column" in the reader's JSON, for example "3,5" for the value of the second
// order row.
QJsonObject Celula(const QJsonObject &folha, int linha, int coluna)
{
    return folha.value(QStringLiteral("cells"))
        .toObject()
        .value(QStringLiteral("%1,%2").arg(linha).arg(coluna))
        .toObject();
}

// The export dialog as the list opens it.
struct Exportacao {
    // Sets the same three fields the list sets before it opens the export form (prefix, grid and
    // dataset), with the list as parent. The form is shown before the tests touch its widgets.
    explicit Exportacao(TFrmPesqOP &lista) : form(&lista)
    {
        form.PrefixoExporta = QStringLiteral("Ops_");
        form.GridExporta = lista.DBGrid1;
        form.DadosExporta = lista.TbOp_temp;
        form.show();
    }
    TfrmGerarPlanilha form;
};

// Files only, sorted by name, so tests can compare against an exact list of names.
QStringList Arquivos(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestUgerarplanilha : public QObject
{
    Q_OBJECT

private slots:
    // Every test slot starts from Sessao(), whose globals supply the dates used in titles and file
    // names.
    void init() { Sessao(); }

    // "Depósito": title merged over the eight columns, the titles and widths, the rows of
    // the filtered list in its order, money and weight as numbers, the rest as text.
    void depositSheetOfTheFilteredList()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOrdens();
        TFrmPesqOP lista;
        lista.show();
        FiltrarLista(lista);
        // The cursor is moved off the first row before building the sheet, so the check at the end
        // can show that building it puts the cursor back.
        lista.TbOp_temp->setCurrentRow(1);

        const Workbook livro = MontaPlanilhaOPS(ColunasDeposito(), lista.TbOp_temp, "OURO FINO",
                                                "SÃO JOSÉ", DataLancamento);
        QCOMPARE(livro.sheets().size(), 1);
        const Sheet &folha = livro.sheets().first();
        QCOMPARE(folha.name(), QStringLiteral("OPS"));
        QCOMPARE(Texto(folha, 0, 0), kTitulo);
        const CellStyle &titulo = folha.cell(0, 0)->style;
        QCOMPARE(titulo.font, (Font{"ARIAL", 18, true}));
        QCOMPARE(titulo.alignment, HorizontalAlignment::Center);
        QCOMPARE(titulo.borders, Borders(AllBorders));
        // One merge: row 0 from column 0 through column 7, one column for each of the eight
        // deposit titles.
        QCOMPARE(folha.merges(), (QList<CellRange>{{0, 0, 0, 7}}));
        QCOMPARE(folha.rowHeightsMm().value(0), 12.0);
        QCOMPARE(Linha(folha, 1),
                 (QStringList{"REMETENTE", "FAVORECIDO", "BANCO", "AGÊNCIA", "CONTA", "VALOR - R$",
                              "CPF/CNPJ/PIX", "OBSVERVAÇÕES"}));
        QVERIFY(folha.cell(1, 3)->style.font.bold);
        QCOMPARE(folha.cell(1, 3)->style.borders, Borders(AllBorders));
        // Deposit widths in grid units. Each is expected in the sheet multiplied by the same
        // factor, so 30 becomes 30 * 2.6458332.
        const QList<double> larguras = {30, 30, 15, 15, 15, 15, 20, 50};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(folha.columnWidthsMm().value(c), larguras.at(c) * 2.6458332);

        // Four rows: title, headers and two orders. FiltrarLista leaves ANA's (order 12) and
        // CARLA's (order 11), and ANA's comes first even though order 11 was inserted first, so
        // rows follow the dataset's order.
        QCOMPARE(folha.rowCount(), 4);
        QCOMPARE(Texto(folha, 2, 1), QStringLiteral("ANA"));
        QCOMPARE(Texto(folha, 3, 1), QStringLiteral("CARLA"));
        // The agency stays text, so its leading zero survives.
        QCOMPARE(Texto(folha, 3, 3), QStringLiteral("0123"));
        QCOMPARE(Texto(folha, 3, 7), QStringLiteral("Depósito até 12h"));
        const Cell *valor = folha.cell(3, 5);
        QCOMPARE(valor->kind, Cell::Number);
        QCOMPARE(valor->number, 1500.5);
        QCOMPARE(valor->style.numberFormat, kReais);
        // The list's current order is where the user left it.
        QCOMPARE(lista.TbOp_temp->currentRow(), 1);
    }

    // "Padrão": the grid's visible columns bound to a field, in the order and with the
    // titles shown; an integer and a date as the list shows them, FINO in kilograms.
    void standardSheetFollowsTheGrid()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOrdens();
        TFrmPesqOP lista;
        lista.show();
        FiltrarLista(lista);
        DataGrid *grade = lista.DBGrid1;
        struct Definicao {
            const char *campo, *titulo;
            int largura;
        };
        // The last two definitions have an empty field name and a field the dataset lacks; neither
        // may reach the sheet.
        const Definicao definicoes[] = {
            {"CODOPS", "CÓD.OP", 70},     {"EMISSAO", "Emissão", 100},
            {"SITUACAO", "Situação", 50}, {"VALOR", "Valor", 110},
            {"FINO", "Fino", 80},         {"FAVORECIDO", "Favorecido", 150},
            {"", "Sem campo", 60},        {"NAOEXISTE", "Nada", 60}};
        QList<GridColumn> colunas;
        for (const Definicao &d : definicoes) {
            GridColumn c;
            c.fieldName = QString::fromUtf8(d.campo);
            c.title = QString::fromUtf8(d.titulo);
            c.width = d.largura;
            colunas << c;
        }
        grade->setColumns(colunas);
        // The user hides the favoured, retitles the value and drags the code to the end.
        grade->setColumnVisible(grade->positionOfField("FAVORECIDO"), false);
        GridColumn valor = grade->column(grade->positionOfField("VALOR"));
        valor.title = "Valor R$";
        grade->setColumn(grade->positionOfField("VALOR"), valor);
        QHeaderView *h = grade->horizontalHeader();
        // Moves CODOPS's section visually to the end; its logical position is unchanged, so only
        // the visual order can put it last.
        h->moveSection(h->visualIndex(h->logicalIndex(grade->positionOfField("CODOPS"))),
                       h->count() - 1);

        // Five columns remain: hidden FAVORECIDO and the two definitions without a usable field
        // are gone, CODOPS comes last, and widths 100, 50, 110, 80 and 70 come out as 26, 26 → 13,
        // 29, 21 and 18 respectively, that is 100 → 26, 50 → 13, 110 → 29, 80 → 21, 70 → 18.
        const QList<ColunaPlanilha> padrao = ColunasPadrao(grade->columns(), lista.TbOp_temp);
        QCOMPARE(padrao, (QList<ColunaPlanilha>{{"Emissão", "EMISSAO", 26},
                                                {"Situação", "SITUACAO", 13},
                                                {"Valor R$", "VALOR", 29},
                                                {"Fino", "FINO", 21},
                                                {"CÓD.OP", "CODOPS", 18}}));
        const Workbook livro =
            MontaPlanilhaOPS(padrao, lista.TbOp_temp, "OURO FINO", "SÃO JOSÉ", DataLancamento);
        const Sheet &folha = livro.sheets().first();
        // The title merge now spans only the five columns.
        QCOMPARE(folha.merges(), (QList<CellRange>{{0, 0, 0, 4}}));
        QCOMPARE(Linha(folha, 1),
                 (QStringList{"Emissão", "Situação", "Valor R$", "Fino", "CÓD.OP"}));
        QCOMPARE(folha.columnWidthsMm().value(2), 29 * 2.6458332);
        // Row 3 is order 11. Its date and integer situation come out as the list displays them, as
        // text, while FINO stays a number with the kilogram format.
        QCOMPARE(Texto(folha, 3, 0), QStringLiteral("10/12/2026 09:30:00"));
        QCOMPARE(Texto(folha, 3, 1), QStringLiteral("1"));
        QCOMPARE(Texto(folha, 3, 4), QStringLiteral("11"));
        QCOMPARE(Texto(folha, 2, 4), QStringLiteral("12"));
        QCOMPARE(folha.cell(3, 2)->style.numberFormat, kReais);
        QCOMPARE(folha.cell(3, 3)->kind, Cell::Number);
        QCOMPARE(folha.cell(3, 3)->number, 2.125);
        QCOMPARE(folha.cell(3, 3)->style.numberFormat, kQuilos);
    }

    void formats_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("extensao");
        QTest::addColumn<QString>("leitor");
        // Each row gives the format combo index, the file extension and the reader mode. All three
        // Excel indices write .xls; index 4 writes .html.
        QTest::newRow("Excel 2") << 0 << ".xls"
                                 << "xls";
        QTest::newRow("Excel 5") << 1 << ".xls"
                                 << "xls";
        QTest::newRow("Excel 8") << 2 << ".xls"
                                 << "xls";
        QTest::newRow("Libre Office") << 3 << ".ods"
                                      << "ods";
        QTest::newRow("HTML, stored 4") << 4 << ".html"
                                        << "html";
    }
    // The export through the list's button, read back by an independent reader.
    void formats()
    {
        QFETCH(int, indice);
        QFETCH(QString, extensao);
        QFETCH(QString, leitor);
        TestDatabase db;
        TestEnvironment env;
        InserirOrdens();
        const QString pasta = db.folder().file("saida");
        // Settings are written before the list opens, so the export form starts with this folder,
        // format and model 1, the model whose header row the read-back checks (AGÊNCIA at column
        // 3).
        GravaIniTexto("PesqOP", "ConfLocais.ini", "DirExporta", pasta);
        GravaIniInteiro("PesqOP", "ConfLocais.ini", "FormatoExporta", indice);
        GravaIniInteiro("PesqOP", "ConfLocais.ini", "ModeloExporta", 1);
        TFrmPesqOP lista;
        lista.show();
        FiltrarLista(lista);
        QStringList formatos;
        // Answers only the export form the list opens, parented to the list and bound to its
        // dataset; anything else is rejected. It records the format shown, clicks BitBtn1 then
        // BitBtn2, and returns the form's result as the modal call's result.
        env.dialogHandler = [&](QDialog *d) {
            auto *form = qobject_cast<TfrmGerarPlanilha *>(d);
            if (!form || form->parent() != &lista || form->DadosExporta != lista.TbOp_temp)
                return int(QDialog::Rejected);
            form->show();
            formatos << form->editFormato->currentText();
            form->BitBtn1->click();
            form->BitBtn2->click();
            return form->result();
        };
        lista.bGerarPlanilha->click();

        // Name is prefix, the date 13122026, sequence 1 and the extension; it must be the only
        // file in the folder. The name's date differs from the 10/12/2026 in the title.
        const QString arquivo = pasta + "/Ops_13122026_1" + extensao;
        QCOMPARE(Arquivos(pasta), QStringList{QFileInfo(arquivo).fileName()});
        // Texts of the format combo by index. Index 4 has no item, so an empty text is recorded.
        const QStringList itens = {"Excel 2 ", "Excel 5", "Excel 8", "Libre Office", ""};
        QCOMPARE(formatos, QStringList{itens.at(indice)});
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        QCOMPARE(env.messages[0].text, "Arquivo gerado com sucesso.\r" + arquivo);
        // The dialog is gone once the list's entry returns.
        QVERIFY(lista.findChildren<TfrmGerarPlanilha *>().isEmpty());

        const QJsonObject folha = LerPlanilha(leitor, arquivo);
        QVERIFY(!folha.isEmpty());
        // With index 0 the reader's sheet name is not compared.
        if (indice != 0)
            QCOMPARE(folha.value("name").toString(), QStringLiteral("OPS"));
        QCOMPARE(Celula(folha, 0, 0).value("value").toString(), kTitulo);
        QCOMPARE(Celula(folha, 1, 3).value("value").toString(), QStringLiteral("AGÊNCIA"));
        QCOMPARE(Celula(folha, 1, 7).value("value").toString(), QStringLiteral("OBSVERVAÇÕES"));
        QCOMPARE(Celula(folha, 3, 3).value("value").toString(), QStringLiteral("0123"));
        const QJsonObject valor = Celula(folha, 3, 5);
        // The HTML reader only sees the value as displayed, formatted with thousands and decimal
        // separators, so the type and format checks below do not apply.
        if (leitor == "html") {
            QCOMPARE(valor.value("value").toString(), QStringLiteral("R$ 1.500,50"));
            return;
        }
        QCOMPARE(Celula(folha, 3, 3).value("type").toString(), QStringLiteral("text"));
        QCOMPARE(valor.value("type").toString(), QStringLiteral("number"));
        QCOMPARE(valor.value("value").toDouble(), 1500.5);
        // The xls reader reports the same format string the workbook set; the ods reader reports a
        // variant with the space inside the quotes.
        QCOMPARE(valor.value("format").toString(),
                 leitor == "xls" ? kReais : QStringLiteral("\"R$ \"#,##0.00"));
    }

    // Two exports the same day, into a folder the first one makes; then a folder that
    // cannot be written.
    void namesFoldersAndWriteFailure()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOrdens();
        TFrmPesqOP lista;
        lista.show();
        Exportacao e(lista);
        // With no settings stored, the form opens on "planilhas" under the test folder, with the
        // first format and the first model.
        QCOMPARE(e.form.DirectoryEdit1->text(), db.folder().file("planilhas"));
        QCOMPARE(e.form.editFormato->currentIndex(), 0);
        QCOMPARE(e.form.editModelo->currentIndex(), 0);
        const QString pasta = db.folder().file("novas/planilhas");
        e.form.DirectoryEdit1->setText(pasta);
        e.form.editFormato->setCurrentIndex(2);
        // The first export creates the missing nested folder. The second, on the same day, takes
        // sequence 2 instead of overwriting, and ArquivoGerado names the newer file.
        e.form.Exportar();
        e.form.Exportar();
        QCOMPARE(Arquivos(pasta), (QStringList{"Ops_13122026_1.xls", "Ops_13122026_2.xls"}));
        QCOMPARE(e.form.ArquivoGerado, pasta + "/Ops_13122026_2.xls");
        QCOMPARE(e.form.PrefixoExporta, QStringLiteral("Ops_"));

        // A plain file where the folder should be: nothing written, nothing sent.
        db.folder().write("ocupado", "x");
        // The plain file "ocupado" stands where a folder is needed, so "ocupado/sub" cannot be
        // created.
        e.form.DirectoryEdit1->setText(db.folder().file("ocupado/sub"));
        e.form.chkWhatsApp->setChecked(true);
        bool perguntou = false;
        // WhatsApp is ticked, so a successful export would open the contact dialog; this flag
        // proves no dialog opened after the failure.
        env.dialogHandler = [&](QDialog *) {
            perguntou = true;
            return int(QDialog::Rejected);
        };
        env.messages.clear();
        e.form.Exportar();
        // A failed export clears ArquivoGerado, so no earlier name can be sent.
        QVERIFY(e.form.ArquivoGerado.isEmpty());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QStringLiteral("Erro gerando arquivo"));
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        QVERIFY(!perguntou);
    }

    // A field that fails while the rows are read: no file at all, the message, no send,
    // and the error reaches the caller.
    void fillErrorLeavesNoFile()
    {
        TestDatabase db;
        TestEnvironment env;
        MemoryDataset dados;
        dados.addField("REMETENTE", FieldType::String, 20);
        dados.addField("VALOR", FieldType::Float);
        // REMETENTE is computed per record and throws once VALOR exceeds 100. The first record
        // (10.0) fills, the second (500.0) fails partway through the rows.
        dados.setFieldKind(dados.fieldIndex("REMETENTE"), FieldKind::Calculated);
        dados.setCalcFunction("REMETENTE", [](const auto &registro) -> QVariant {
            if (registro("VALOR").toDouble() > 100)
                throw std::runtime_error("leitura falhou");
            return QStringLiteral("JOAO");
        });
        dados.open();
        dados.appendRecord({QVariant(), 10.0});
        dados.appendRecord({QVariant(), 500.0});
        TfrmGerarPlanilha form;
        form.PrefixoExporta = "Ops_";
        form.DadosExporta = &dados;
        form.show();
        const QString pasta = db.folder().file("saida");
        form.DirectoryEdit1->setText(pasta);
        // Model 1 is used because its columns read REMETENTE and VALOR.
        form.editModelo->setCurrentIndex(1);
        form.chkWhatsApp->setChecked(true);
        // A stale name is set in advance so the test can show the failure clears it.
        form.ArquivoGerado = "antigo.xls";
        bool perguntou = false;
        env.dialogHandler = [&](QDialog *) {
            perguntou = true;
            return int(QDialog::Rejected);
        };
        // The exception leaves Exportar after the message is shown and the partial file is
        // removed; the later checks prove both.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.Exportar());
        QVERIFY(Arquivos(pasta).isEmpty());
        QVERIFY(form.ArquivoGerado.isEmpty());
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QStringLiteral("Erro gerando arquivo"));
        QVERIFY(!perguntou);
    }

    void settingsRoundTrip_data()
    {
        QTest::addColumn<int>("guardado");
        QTest::addColumn<int>("mostrado");
        QTest::addColumn<int>("regravado");
        QTest::newRow("Libre Office") << 3 << 3 << 3;
        // A stored 4 selects no item (-1) yet is written back as 4. Stored 9 and -2 fall back to
        // the first item and are written back as 0.
        QTest::newRow("4: the HTML table, no item") << 4 << -1 << 4;
        QTest::newRow("9: the first item") << 9 << 0 << 0;
        QTest::newRow("negative: the first item") << -2 << 0 << 0;
    }
    void settingsRoundTrip()
    {
        QFETCH(int, guardado);
        QFETCH(int, mostrado);
        QFETCH(int, regravado);
        TestDatabase db;
        TestEnvironment env;
        GravaIniInteiro("PesqOP", "ConfLocais.ini", "FormatoExporta", guardado);
        GravaIniInteiro("PesqOP", "ConfLocais.ini", "ModeloExporta", 1);
        GravaIniTexto("PesqOP", "ConfLocais.ini", "DirExporta", "/tmp/destino");
        {
            TfrmGerarPlanilha form;
            form.show();
            QCOMPARE(form.editFormato->currentIndex(), mostrado);
            QCOMPARE(form.editModelo->currentIndex(), 1);
            QCOMPARE(form.DirectoryEdit1->text(), QStringLiteral("/tmp/destino"));
            form.editModelo->setCurrentIndex(0);
            // directoryAnswer is what the folder chooser opened by btPasta returns.
            env.directoryAnswer = db.folder().file("escolhida");
            form.btPasta->click();
            QCOMPARE(form.DirectoryEdit1->text(), db.folder().file("escolhida"));
            QTest::keyClick(&form, Qt::Key_Escape); // closing any way stores the choices
        }
        QCOMPARE(LeIniInteiro("PesqOP", "ConfLocais.ini", "FormatoExporta"), regravado);
        QCOMPARE(LeIniInteiro("PesqOP", "ConfLocais.ini", "ModeloExporta"), 0);
        QCOMPARE(LeIniTexto("PesqOP", "ConfLocais.ini", "DirExporta", ""),
                 db.folder().file("escolhida"));
    }

    // With the box ticked, the chosen contact gets one message holding the file.
    void sendsTheFileByWhatsApp()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOrdens();
        // Contact 7 is the one the contact dialog will tick through its "check_7" box.
        ExecutarSql(DM->Con, "insert into wbotcontato (id, nome, telefone, bot_bloqueado) "
                             "values (7, 'MARIA', '5511999990007', 'L')");
        TFrmPesqOP lista;
        lista.show();
        Exportacao e(lista);
        e.form.editFormato->setCurrentIndex(3);
        e.form.chkWhatsApp->setChecked(true);
        // Only dialogs parented to the export form are answered. The contact dialog gets contact 7
        // ticked and sent; any other dialog is handled as the message dialog, which gets a text
        // and is sent.
        env.dialogHandler = [&](QDialog *d) {
            if (d->parentWidget() != &e.form)
                return int(QDialog::Rejected);
            d->show();
            if (auto *contatos = qobject_cast<TFwappcontato *>(d)) {
                QTest::mouseClick(contatos->findChild<QCheckBox *>("check_7"), Qt::LeftButton);
                contatos->btEnviar->click();
                return contatos->result();
            }
            auto *mensagem = qobject_cast<TFwappmensagem *>(d);
            mensagem->Memo1->setPlainText("Planilha do dia");
            mensagem->btEnviar->click();
            return mensagem->result();
        };
        // BitBtn1 exports, and because the box is ticked the export then runs the contact and
        // message dialogs.
        e.form.BitBtn1->click();
        const QString arquivo = db.folder().file("planilhas/Ops_13122026_1.ods");
        QCOMPARE(e.form.ArquivoGerado, arquivo);
        // Exactly one queued message, for contact 7, carrying the file's name and its bytes
        // exactly as written to disk.
        QSqlQuery q = ExecutarSql(DM->Con, "select wbotcontato_id, arquivonome, arquivo "
                                           "from wbotmensagemaenviar");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Ops_13122026_1.ods"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(q.value(2).toByteArray(), f.readAll());
        QVERIFY(!q.next());
        QCOMPARE(env.messages.last().text, QStringLiteral("Mensagem WhatsApp enviada com sucesso"));
    }
};

// QTEST_MAIN creates an application object, which the widget-based forms need.
QTEST_MAIN(TestUgerarplanilha)
#include "tst_ugerarplanilha.moc"
