/*
 * Drives the payment-order list form TFrmPesqOP against a test database, through its widgets, keys
 * and clicks. It covers filters and totals, quick search and sort, marks, the confirm, close,
 * readjust and cancel commands, deletion and the modal step. Each test opens a TestDatabase and a
 * TestEnvironment, inserts orders with InserirOP and postings with InserirLancamento, then builds
 * and shows the form, which reads the list. The helpers read the list's rows back from TbOp_temp,
 * and the stored states and postings with plain SQL. The environment records the questions and
 * messages the form shows, answers its questions and supplies the clock.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "listaops.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/uprogressbar.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/figurebox.h"
#include "platform/widgets/tabbedworkarea.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace ListaOps;

namespace
{

// Fields are in the order tests fill them positionally with braced lists: code, state, mark, debit
// account, value, fee, mil, fino, emission, payment kind, payee, bank, company.
struct Ordem {
    QString cod;
    QVariant situacao; // null: a new order
    // A null string writes a SQL null mark. "1" marks the order and "0" leaves it unmarked, as the
    // filter and totals tests read them.
    QString sel;
    // An empty code writes a null debit account. The command tests give "50" or nothing.
    QString debito;
    double valor = 0;
    double taxa = 0;
    double mil = 0;
    double fino = 0;
    // The default day is the one the list opens on, so orders left at this date show at first.
    QDate emissao = QDate(2026, 12, 10);
    int tipo = 0;
    QString favorecido = QStringLiteral("FAVORECIDO");
    QString banco;
    // Company "1" is the one the list shows. Situacao and Lancamentos query only company 1.
    QString empresa = QStringLiteral("1");
};

void InserirOP(const Ordem &o)
{
    // Every order gets payer 'JOAO' and user '3', which the history and user checks of the
    // postings expect. Its emission is set at 9:30 on the given day.
    ExecutarSql(DM->Con,
                "insert into ops (codempresa, codops, situacao, sel, debito_codigo, valor, taxa, "
                "mil, fino, emissao, tipopagamento, favorecido, remetente, banco, codusuario) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'JOAO', ?, '3')",
                {o.empresa, o.cod, o.situacao.isNull() ? Nulo() : o.situacao,
                 o.sel.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(o.sel),
                 o.debito.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(o.debito),
                 o.valor, o.taxa, o.mil, o.fino, QDateTime(o.emissao, QTime(9, 30)), o.tipo,
                 o.favorecido,
                 o.banco.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(o.banco)});
}

void InserirLancamento(const QString &empresa, const QString &id, const QString &codops)
{
    // Each posting has code '50', types D/R/C, value 1 and no fino, so Lancamentos shows it as
    // "1.00/0.0000". Tests give them ids 900 and 901 to tell them from the postings a command
    // writes.
    ExecutarSql(DM->Con,
                "insert into conta (codempresa, idconta, codigo, tipo1, tipo2, tipo3, valor, "
                "codops) values (?, ?, '50', 'D', 'R', 'C', 1, ?)",
                {empresa, id, codops});
}

// Codes of the list's rows in the order shown.
QStringList Codigos(TFrmPesqOP &f)
{
    QStringList codigos;
    // Rows are read by index from the list's dataset, so the codes come in the grid's current sort
    // order.
    const int n = f.TbOp_temp->recordCount();
    for (int r = 0; r < n; ++r)
        codigos << f.TbOp_temp->value(r, "CODOPS").toString();
    return codigos;
}

QStringList Ordenados(QStringList codigos)
{
    // A plain string sort, enough for the one-digit codes used. It serves checks where the list's
    // order does not matter.
    codigos.sort();
    return codigos;
}

QString Situacao(const QString &cod)
{
    const QVariant v = ValorSql(DM->Con,
                                "select situacao from ops where codempresa = '1' and "
                                "codops = ?",
                                {cod});
    // A SQL null becomes the text "null", so it compares against the data rows' expected strings.
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// The postings of an order in the company: "valor/fino" each, in id order.
QString Lancamentos(const QString &cod)
{
    QSqlQuery q = ExecutarSql(DM->Con,
                              "select valor, fino from conta where codempresa = '1' and "
                              "codops = ? order by cast(idconta as integer)",
                              {cod});
    QStringList l;
    while (q.next())
        l << QString::number(q.value(0).toDouble(), 'f', 2) + "/" +
                 QString::number(q.value(1).toDouble(), 'f', 4);
    return l.join(';');
}

void Marcar(TFrmPesqOP &f, const QString &cod)
{
    // Moving to the order first makes the Space on the grid toggle that order's mark.
    QVERIFY(f.TbOp_temp->locate("CODOPS", {cod}) >= 0);
    f.DBGrid1->setFocus();
    QTest::keyClick(f.DBGrid1, Qt::Key_Space);
}

QString Ultima(const QList<TestEnvironment::Message> &lista)
{
    // Gives an empty string when nothing was recorded, so rows that expect no message or question
    // compare against "".
    return lista.isEmpty() ? QString() : lista.last().text;
}

void ClicarTitulo(TFrmPesqOP &f, const QString &campo)
{
    // Qualified so the call reaches the ListaOps helper and not this wrapper of the same name.
    ListaOps::ClicarTitulo(f.DBGrid1, campo);
}

} // namespace

// The payment-order list driven by keys and clicks against a real database.
class TestUpesqop : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each test: sets up the session and grants the right to delete orders, which
        // the deletion rows override.
        Sessao();
        LiberaDelecaoOps = true;
    }

    // States null and 0 to 3, marks, a code-0 row and another company's order.
    void filtersRowsAndTotals_data()
    {
        // Each number is a combo index. Marks: 0 all, 1 marked, 2 unmarked. State: 0 all, then
        // open, sent, closed, cancelled. Payment kind: index = kind + 1, so 1 is deposit and 4 is
        // Pix.
        QTest::addColumn<int>("marcadas");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("everything") << 0 << 0 << 0 << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("open: no state and 0") << 0 << 1 << 0 << QStringList{"1", "2"};
        QTest::newRow("sent") << 0 << 2 << 0 << QStringList{"3"};
        QTest::newRow("closed") << 0 << 3 << 0 << QStringList{"4"};
        QTest::newRow("cancelled") << 0 << 4 << 0 << QStringList{"5"};
        QTest::newRow("marked") << 1 << 0 << 0 << QStringList{"2", "3", "5"};
        QTest::newRow("unmarked: null and 0") << 2 << 0 << 0 << QStringList{"1", "4"};
        QTest::newRow("Pix") << 0 << 0 << 4 << QStringList{"2"};
        QTest::newRow("deposit, no kind read as 0") << 0 << 0 << 1 << QStringList{"1", "5"};
        QTest::newRow("marked and open") << 1 << 1 << 0 << QStringList{"2"};
    }
    void filtersRowsAndTotals()
    {
        QFETCH(int, marcadas);
        QFETCH(int, situacao);
        QFETCH(int, tipo);
        QFETCH(QStringList, codigos);
        TestDatabase db;
        TestEnvironment env;
        // Code 0 is dated on the working day, with value 1 and no mark or state. It counts in the
        // totals, but no list row shows it. Order 6 belongs to company 2 and appears nowhere.
        InserirOP({"0", Nulo(), {}, {}, 1});
        InserirOP({"1", Nulo(), {}, {}, 100, 1, 0, 0, QDate(2026, 12, 5), 0, "ANA"});
        InserirOP({"2", 0, "1", {}, 200, 2, 0, 0, QDate(2026, 12, 10), 3, "D'AVILA"});
        InserirOP({"3", 1, "1", {}, 300, 3, 0, 0, QDate(2026, 12, 10), 1, "BRUNO"});
        InserirOP({"4", 2, "0", {}, 400, 4, 0, 0, QDate(2026, 12, 25), 2, "CARLA"});
        InserirOP({"5", 3, "1", {}, 500, 5, 0, 0, QDate(2026, 12, 10), 0, "DANI"});
        InserirOP({"6", 0, "1", {}, 999, 9, 0, 0, QDate(2026, 12, 10), 0, "OUTRA", {}, "2"});
        // InserirOP always writes a kind, so order 5's null kind is set afterwards.
        ExecutarSql(DM->Con, "update ops set tipopagamento = null where codops = '5'");
        TFrmPesqOP f;
        f.show();
        // Opens on the working date: codes 2, 3 and 5; the totals count code 0 and leave
        // the cancelled order out.
        QCOMPARE(f.datainicial->text(), QString("10/12/2026"));
        QCOMPARE(Ordenados(Codigos(f)), (QStringList{"2", "3", "5"}));
        // On 10/12 the non-cancelled orders are 0 (1, unmarked, no state), 2 (200, marked, state
        // 0) and 3 (300, marked, state 1). That gives marked 500, unmarked 1, all 501, open 1+200
        // = 201, sent 300, closed 0 and fees 0+2+3 = 5; order 5's 500 is cancelled.
        QCOMPARE(f.Edit1->text(), QString("500,00"));
        QCOMPARE(f.Edit2->text(), QString("1,00"));
        QCOMPARE(f.Edit3->text(), QString("501,00"));
        QCOMPARE(f.Edit4->text(), QString("201,00"));
        QCOMPARE(f.Edit5->text(), QString("300,00"));
        QCOMPARE(f.Edit6->text(), QString("0,00"));
        QCOMPARE(f.Edit7->text(), QString("5,00"));

        f.datainicial->setFocus();
        f.datainicial->selectAll();
        QTest::keyClicks(f.datainicial, "1/12/2026");
        f.datafinal->setFocus();
        f.datafinal->selectAll();
        // The range must reach order 4 on 25/12, as the totals below show.
        QTest::keyClicks(f.datafinal, "31/12/26");
        f.cbmarcadas->setCurrentIndex(marcadas);
        f.cbsituacao->setCurrentIndex(situacao);
        f.cbtipoPagamento->setCurrentIndex(tipo);
        f.BFILTRAR->click();
        QCOMPARE(Ordenados(Codigos(f)), codigos);
        // The totals follow the dates only.
        QCOMPARE(f.Edit1->text(), QString("500,00"));
        QCOMPARE(f.Edit2->text(), QString("501,00"));
        QCOMPARE(f.Edit4->text(), QString("301,00"));
        QCOMPARE(f.Edit6->text(), QString("400,00"));
        QCOMPARE(f.Edit7->text(), QString("10,00"));
        QVERIFY(env.messages.isEmpty());
    }

    // Totals of fourteen whole digits show every digit and their exact cents: the boxes
    // grow for them, and squeezed they show "…" with the whole figure in the tooltip.
    void bigTotalsShowEveryDigit()
    {
        TestDatabase db;
        TestEnvironment env;
        // Both are marked: 12345678901234.56 + 1234667890691.33 = 13580346791925.89, shown with
        // dots for thousands and a comma for cents.
        InserirOP({"1", 0, "1", {}, 12345678901234.56, 0, 0, 0, QDate(2026, 12, 10), 0, "ANA"});
        InserirOP({"2", 0, "1", {}, 1234667890691.33, 0, 0, 0, QDate(2026, 12, 10), 0, "BIA"});
        TFrmPesqOP f;
        f.resize(1366, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QString total = QStringLiteral("13.580.346.791.925,89");
        QCOMPARE(f.Edit3->text(), total);
        QCOMPARE(f.Edit1->text(), QStringLiteral("13.580.346.791.925,89"));
        auto *caixa = qobject_cast<FigureBox *>(f.Edit3);
        QVERIFY(caixa);
        QCOMPARE(caixa->shownText(), total);
        // At full width the box is at least as wide as the text it draws.
        QVERIFY(caixa->width() >= caixa->fontMetrics().horizontalAdvance(total));
        // At 90 pixels the text is cut at its start, never at the cents.
        caixa->setFixedWidth(90);
        caixa->repaint();
        QVERIFY2(caixa->shownText().startsWith(QChar(0x2026)), qPrintable(caixa->shownText()));
        QVERIFY(caixa->shownText().endsWith(QStringLiteral(",89")));
        QCOMPARE(caixa->toolTip(), total);
    }

    void quickSearchAndSortCycle()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"1", Nulo(), {}, {}, 100, 0, 0, 0, QDate(2026, 12, 5), 0, "ANA", "ITAU"});
        InserirOP({"2", 0, {}, {}, 200, 0, 0, 0, QDate(2026, 12, 10), 0, "D'AVILA", "BRADESCO"});
        InserirOP({"3", 1, {}, {}, 300, 0, 0, 0, QDate(2026, 12, 10), 0, "BRUNO", "ITAU"});
        InserirOP({"4", 2, {}, {}, 400, 0, 0, 0, QDate(2026, 12, 25), 0, "DANIEL", "CAIXA"});
        // Each account becomes its code plus "-9", for example "3-9", so a search of "3" on the
        // account matches order 3 alone.
        ExecutarSql(DM->Con, "update ops set conta = codops || '-9'");
        TFrmPesqOP f;
        f.resize(1366, 700);
        f.show();
        // The list opens sorted by emission, so the date locate box is the one shown.
        QCOMPARE(f.CampoOrdemGrid, QString("EMISSAO"));

        // Dates: the day is bound, whatever the order of day and month.
        QVERIFY(f.elocData->isVisible());
        for (const auto &[texto, codigo] :
             QList<QPair<QString, QString>>{{"25/12/2026", "4"}, {"05/12/2026", "1"}}) {
            f.elocData->setFocus();
            f.elocData->selectAll();
            QTest::keyClicks(f.elocData, texto);
            QTest::keyClick(f.elocData, Qt::Key_Return);
            QCOMPARE(Codigos(f), QStringList{codigo});
        }
        f.elocData->selectAll();
        // February 31 is refused with a message. Esc then clears the search and brings back all
        // four orders.
        QTest::keyClicks(f.elocData, "31/02/2026");
        QTest::keyClick(f.elocData, Qt::Key_Return);
        QVERIFY(Ultima(env.messages).contains("Data inválida"));
        QTest::keyClick(f.elocData, Qt::Key_Escape);
        QCOMPARE(Ordenados(Codigos(f)), (QStringList{"1", "2", "3", "4"}));

        // Title clicks: ascending (blue), descending (red), then no order and the account.
        ClicarTitulo(f, "FAVORECIDO");
        QCOMPARE(f.OrdemGrid, QString("ASC"));
        // Ascending payee gives ANA, BRUNO, D'AVILA, DANIEL. The quote sorts before letters, so
        // D'AVILA comes ahead of DANIEL.
        QCOMPARE(Codigos(f), (QStringList{"1", "3", "2", "4"}));
        QVERIFY(f.elocTexto->isVisible());
        ClicarTitulo(f, "FAVORECIDO");
        QCOMPARE(f.OrdemGrid, QString("DESC"));
        QCOMPARE(Codigos(f), (QStringList{"4", "2", "3", "1"}));
        // A descending title is drawn red.
        QCOMPARE(f.DBGrid1->titleFontColor(f.DBGrid1->positionOfField("FAVORECIDO")).red(), 255);

        // A quick search: the field's start, a quote in it, the dates left aside.
        f.elocTexto->setFocus();
        // Typed text is upper-cased. "D'A" matches only the start of D'AVILA, so the quote reaches
        // the search intact and DANIEL is left out.
        QTest::keyClicks(f.elocTexto, "d'a");
        QCOMPARE(f.elocTexto->text(), QString("D'A"));
        QTest::keyClick(f.elocTexto, Qt::Key_Return);
        QCOMPARE(Codigos(f), QStringList{"2"});
        QTest::keyClick(f.elocTexto, Qt::Key_Escape);
        QCOMPARE(f.elocTexto->text(), QString());
        // Esc empties the box and restores the rows in the descending order still in force.
        QCOMPARE(Codigos(f), (QStringList{"4", "2", "3", "1"}));

        // The third click drops the direction and moves the sort to the account column.
        ClicarTitulo(f, "FAVORECIDO");
        QCOMPARE(f.OrdemGrid, QString());
        QCOMPARE(f.CampoOrdemGrid, QString("CONTA"));
        QCOMPARE(f.ColunaOrdemGrid, 3);
        QTest::keyClicks(f.elocTexto, "3");
        QTest::keyClick(f.elocTexto, Qt::Key_Return);
        QCOMPARE(Codigos(f), QStringList{"3"});

        // Excluded titles do nothing; a list field shows the known values.
        ClicarTitulo(f, "USUARIO");
        // USUARIO is not sortable, so the sort stays on the account.
        QCOMPARE(f.CampoOrdemGrid, QString("CONTA"));
        ClicarTitulo(f, "BANCO");
        QVERIFY(f.eLocLista->isVisible());
        // The bank list holds the three banks present: ITAU, BRADESCO and CAIXA. ITAU picks orders
        // 1 and 3.
        QCOMPARE(f.eLocLista->count(), 3);
        f.eLocLista->setCurrentText("ITAU");
        f.eLocLista->setFocus();
        QTest::keyClick(f.eLocLista, Qt::Key_Return);
        QCOMPARE(Ordenados(Codigos(f)), (QStringList{"1", "3"}));

        // Down goes to the grid; Esc on the grid goes back to the locate box.
        ClicarTitulo(f, "FAVORECIDO");
        // A click from no order starts ascending again, which is what the settings hold after
        // closing.
        f.elocTexto->setFocus();
        QTest::keyClick(f.elocTexto, Qt::Key_Down);
        QCOMPARE(f.focusWidget(), f.DBGrid1);
        QTest::keyClick(f.DBGrid1, Qt::Key_Escape);
        QCOMPARE(f.focusWidget(), f.elocTexto);
        // The only message in the whole test is the one for the invalid date.
        QVERIFY(env.messages.size() == 1);

        // Closing keeps the dates and the sort.
        f.close();
        // The default "?" would show a key that closing did not write.
        const auto ini = [](const char *chave) {
            return LeIniTexto("PesqOP", "ConfLocais.ini", chave, "?");
        };
        QCOMPARE(ini("OrderBy"), QString("ASC"));
        QCOMPARE(ini("CampoIndex"), QString("FAVORECIDO"));
        QCOMPARE(ini("datainicial"), QString("10/12/2026"));
        QVERIFY(QFile::exists(PastaSistema + "GridPesqOP.ini"));
        QVERIFY(QFile::exists(PastaSistema + "sqlops.txt"));
    }

    // The sort field of the settings goes into the list's statement: only a column of OPS.
    void storedSortField_data()
    {
        // Each row stores a sort field and direction in the settings before the form opens. A
        // field such as "banco" is taken in upper case; anything that is not a plain column falls
        // back to EMISSAO ASC.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<QString>("campoUsado");
        QTest::addColumn<QString>("ordemUsada");
        QTest::addColumn<int>("filtradas"); // rows after Filtrar with "B" in the locate box
        QTest::newRow("a column, descending") << "banco"
                                              << "DESC"
                                              << "BANCO"
                                              << "DESC" << 1;
        QTest::newRow("statement text") << "1=1) or (codops"
                                        << "DESC"
                                        << "EMISSAO"
                                        << "ASC" << 2;
        QTest::newRow("a calculated column") << "CALCPIXTIPO"
                                             << "ASC"
                                             << "EMISSAO"
                                             << "ASC" << 2;
        QTest::newRow("the user's name") << "USUARIO"
                                         << "ASC"
                                         << "EMISSAO"
                                         << "ASC" << 2;
        QTest::newRow("blank") << ""
                               << ""
                               << "EMISSAO"
                               << "ASC" << 2;
        // A valid field with an unknown direction keeps the field but leaves the direction empty,
        // and Filtrar then returns no rows.
        QTest::newRow("bad direction") << "VALOR"
                                       << "SIDEWAYS"
                                       << "VALOR"
                                       << "" << 0;
    }
    void storedSortField()
    {
        QFETCH(QString, campo);
        QFETCH(QString, ordem);
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"1", 0, {}, {}, 100, 0, 0, 0, QDate(2026, 12, 10), 0, "ANA", "ITAU"});
        InserirOP({"2", 0, {}, {}, 200, 0, 0, 0, QDate(2026, 12, 10), 0, "BIA", "BRADESCO"});
        GravaIniTexto("PesqOP", "ConfLocais.ini", "CampoIndex", campo);
        GravaIniTexto("PesqOP", "ConfLocais.ini", "OrderBy", ordem);
        TFrmPesqOP f;
        f.show();
        QTEST(f.CampoOrdemGrid, "campoUsado");
        QTEST(f.OrdemGrid, "ordemUsada");
        QCOMPARE(f.TbOp_temp->recordCount(), 2);
        // The rows come in the stored order from the start.
        if (campo == QLatin1String("banco"))
            QCOMPARE(f.TbOp_temp->value(0, QStringLiteral("BANCO")).toString(), QString("ITAU"));
        // Both the text box and the list are filled. With the sort on BANCO only the BRADESCO
        // order remains, on EMISSAO both rows remain, and on VALOR none.
        f.elocTexto->setText("B");
        f.eLocLista->setCurrentText("BRADESCO");
        f.BFILTRAR->click();
        QTEST(f.TbOp_temp->recordCount(), "filtradas");
        QVERIFY(env.messages.isEmpty());
    }

    void marks()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"1", 0, {}, {}, 100});
        InserirOP({"2", 1, "0", {}, 200});
        InserirOP({"3", 2, "1", {}, 300});
        TFrmPesqOP f;
        f.resize(1366, 700);
        f.show();
        // Only order 3 is marked at first, so the total is 300. Marking order 1 writes sel '1' to
        // the database and to the list row, and adds its 100.
        QCOMPARE(f.Edit1->text(), QString("300,00"));
        Marcar(f, "1");
        QCOMPARE(db.count("OPS", "codops = '1' and sel = '1'"), 1);
        QCOMPARE(f.Edit1->text(), QString("400,00"));
        QCOMPARE(f.TbOp_temp->fieldValue("SEL").toString(), QString("1"));

        // A click in the mark column toggles too; elsewhere it does not.
        f.TbOp_temp->locate("CODOPS", {"3"});
        const int linha = f.TbOp_temp->currentRow();
        // Maps a visual column position to the cell centre in the current row, through the
        // header's logical index. Moved columns therefore still hit the intended place.
        const auto celula = [&](int posicao) {
            const QModelIndex i = f.DBGrid1->model()->index(
                linha, f.DBGrid1->horizontalHeader()->logicalIndex(posicao));
            return f.DBGrid1->visualRect(i).center();
        };
        // Position 2 is not the mark column, so order 3 keeps its mark. Position 0 then toggles it
        // off, leaving only order 1's 100 marked.
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, celula(2));
        QCOMPARE(db.count("OPS", "codops = '3' and sel = '1'"), 1);
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, celula(0));
        QCOMPARE(db.count("OPS", "codops = '3' and sel = '0'"), 1);
        QCOMPARE(f.Edit1->text(), QString("100,00"));

        // Marking all writes every order and moves the whole 600 from the unmarked total to the
        // marked one; unmarking all moves it back.
        f.MarcarTodas->trigger();
        QCOMPARE(db.count("OPS", "sel = '1'"), 3);
        QCOMPARE(f.Edit1->text(), QString("600,00"));
        QCOMPARE(f.Edit2->text(), QString("0,00"));
        f.DesmarcarTodas->trigger();
        QCOMPARE(db.count("OPS", "sel = '0'"), 3);
        QCOMPARE(f.Edit2->text(), QString("600,00"));
        QCOMPARE(f.CodOpsAtual(), QString("3")); // the list stays on its order
        QVERIFY(env.messages.isEmpty());
    }

    // Each command over one marked order, from each start state: the state, the postings
    // and what the user reads.
    void commands_data()
    {
        // The command enum is stored as an int column and turned back in the test. After the
        // command, each row gives the start state, whether a debit account exists, and the value,
        // fee, mil and fino. It then gives the expected state, the postings of order 7, its final
        // mil/fino, the last question and the last message.
        QTest::addColumn<int>("comando");
        QTest::addColumn<QVariant>("situacao");
        QTest::addColumn<bool>("debito");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("taxa");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("fino");
        QTest::addColumn<QString>("novaSituacao");
        QTest::addColumn<QString>("lancamentos");
        QTest::addColumn<QString>("ordemFinal"); // MIL/FINO of the order
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("mensagem");
        const int C = int(ComandoOP::Confirmar), F = int(ComandoOP::Fechar),
                  R = int(ComandoOP::Reajustar), X = int(ComandoOP::Cancelar);
        const QVariant nulo;
        // The refusal lists the codes of marked orders lacking mil or fino. Order 8 is unmarked,
        // so only 7 is listed.
        const QString semMil = "OPS sem Valor de Mil Informado\r\n7\r\n";
        const QString nadaFechar = "Não existem OPS a serem Fechadas";
        QTest::newRow("confirm, no state")
            << C << nulo << true << 1000.0 << 0.0 << 250.0 << 4.0 << "1"
            << ""
            << "250/4"
            << "Confirmar envio das 1 OP(S) Marcada(s)?"
            << "1 OPS Confirmada(s) ";
        QTest::newRow("confirm, sent")
            << C << QVariant(1) << true << 1000.0 << 0.0 << 250.0 << 4.0 << "1"
            << ""
            << "250/4"
            << ""
            << "Não existem OPS marcadas passiveis de serem confirmadas.";
        QTest::newRow("close, no state, no fee")
            << F << nulo << true << 1000.0 << 0.0 << 250.0 << 4.0 << "2"
            << "1000.00/4.0000"
            << "250/4"
            << "Confirma Fechar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        // With a fee, a second posting is written, its fino in proportion to the value: 10 × 4 /
        // 1000 = 0.04.
        QTest::newRow("close, sent, with fee")
            << F << QVariant(1) << true << 1000.0 << 10.0 << 250.0 << 4.0 << "2"
            << "1000.00/4.0000;10.00/0.0400"
            << "250/4"
            << "Confirma Fechar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        // Without a debit account the order closes but writes no posting, even with a fee, and its
        // zero mil and fino are not refused.
        QTest::newRow("close, no debit account")
            << F << QVariant(0) << false << 1000.0 << 10.0 << 0.0 << 0.0 << "2"
            << ""
            << "0/0"
            << "Confirma Fechar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        // A zero fino, or a zero mil, refuses the close before any question.
        QTest::newRow("close, no fine")
            << F << QVariant(0) << true << 1000.0 << 0.0 << 250.0 << 0.0 << "0"
            << ""
            << "250/0"
            << "" << semMil;
        QTest::newRow("close, fine but no price")
            << F << QVariant(0) << true << 1000.0 << 10.0 << 0.0 << 4.0 << "0"
            << ""
            << "0/4"
            << "" << semMil;
        const QString ja = "1.00/0.0000;1.00/0.0000"; // the postings it already had
        QTest::newRow("close, closed")
            << F << QVariant(2) << true << 1000.0 << 0.0 << 250.0 << 4.0 << "2" << ja << "250/4"
            << "" << nadaFechar;
        QTest::newRow("close, cancelled")
            << F << QVariant(3) << true << 1000.0 << 0.0 << 250.0 << 4.0 << "3"
            << ""
            << "250/4"
            << "" << nadaFechar;
        // Readjusting a closed order without fino sets mil to 100 and fino to value / 100. Here
        // 500 / 100 = 5, giving the posting 500.00/5.0000.
        QTest::newRow("readjust, no fine")
            << R << QVariant(2) << true << 500.0 << 0.0 << 0.0 << 0.0 << "2"
            << "500.00/5.0000"
            << "100/5"
            << "Confirma Reajustar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        // The fee's fino follows the new fino: 10 × 5 / 500 = 0.1. The stored mil of 250 is
        // replaced by 100.
        QTest::newRow("readjust, no fine, with fee")
            << R << QVariant(2) << true << 500.0 << 10.0 << 250.0 << 0.0 << "2"
            << "500.00/5.0000;10.00/0.1000"
            << "100/5"
            << "Confirma Reajustar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        // A closed order with fino already has its postings (the ja ones the test inserts), so
        // readjusting leaves it as it was.
        QTest::newRow("readjust, with fine")
            << R << QVariant(2) << true << 1000.0 << 0.0 << 250.0 << 4.0 << "2" << ja << "250/4"
            << "Confirma Reajustar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        QTest::newRow("readjust, no debit account")
            << R << QVariant(2) << false << 500.0 << 0.0 << 0.0 << 0.0 << "2"
            << ""
            << "0/0"
            << "Confirma Reajustar 1 OPS Marcadas?"
            << "1 OPS Fechada(s)";
        // Readjust takes only closed orders; an open one gets the nothing-to-close message.
        QTest::newRow("readjust, open")
            << R << QVariant(0) << true << 500.0 << 0.0 << 0.0 << 0.0 << "0"
            << ""
            << "0/0"
            << "" << nadaFechar;
        // Cancelling a closed order removes its company-1 postings; the other company's posting
        // stays.
        QTest::newRow("cancel, closed with postings")
            << X << QVariant(2) << true << 1000.0 << 10.0 << 250.0 << 4.0 << "3"
            << ""
            << "250/4"
            << "Confirmar Cancelamento de 1 OP(S) Marcada(s)?"
            << "1 OPS Cancelada(s)";
        QTest::newRow("cancel, no state")
            << X << nulo << true << 1000.0 << 0.0 << 250.0 << 4.0 << "3"
            << ""
            << "250/4"
            << "Confirmar Cancelamento de 1 OP(S) Marcada(s)?"
            << "1 OPS Cancelada(s)";
        QTest::newRow("cancel, cancelled")
            << X << QVariant(3) << true << 1000.0 << 0.0 << 250.0 << 4.0 << "3"
            << ""
            << "250/4"
            << ""
            << "Não existem OPS passiveis de cancelamento";
    }
    void commands()
    {
        QFETCH(int, comando);
        QFETCH(QVariant, situacao);
        QFETCH(bool, debito);
        QFETCH(double, valor);
        QFETCH(double, taxa);
        QFETCH(double, mil);
        QFETCH(double, fino);
        TestDatabase db;
        TestEnvironment env;
        // A fixed clock lets the postings' time and typing date be checked exactly.
        env.clock = QDateTime(QDate(2026, 12, 14), QTime(15, 30, 12));
        // Order 7 starts unmarked (null sel), and Marcar marks it through the grid.
        InserirOP({"7", situacao, {}, debito ? "50" : "", valor, taxa, mil, fino});
        InserirOP({"8", situacao, "0", "50", valor, taxa, mil, fino}); // unmarked
        // A closed order's postings (one with fine gold has them; one without is what the
        // readjust completes); another company's posting with the same order code.
        if (situacao.toInt() == 2 && debito && fino > 0) {
            InserirLancamento("1", "900", "7");
            InserirLancamento("1", "901", "7");
        }
        InserirLancamento("2", "900", "7");
        TFrmPesqOP f;
        f.resize(1366, 700);
        f.show();
        Marcar(f, "7");
        // The current row is left on order 8 to check that the command keeps the list there.
        f.TbOp_temp->locate("CODOPS", {"8"});
        switch (ComandoOP(comando)) {
        case ComandoOP::Confirmar:
            f.bConfirmar->click();
            break;
        case ComandoOP::Fechar:
            f.bFechar->click();
            break;
        case ComandoOP::Reajustar:
            f.AjustarOPSFechadas->trigger();
            break;
        case ComandoOP::Cancelar:
            f.bCancelar->click();
            break;
        }
        QTEST(Situacao("7"), "novaSituacao");
        QTEST(Lancamentos("7"), "lancamentos");
        QTEST(Ultima(env.questions), "pergunta");
        QTEST(Ultima(env.messages), "mensagem");
        // QString::number prints 250.0 as "250", which matches the "mil/fino" strings of the data.
        const QString ordem =
            QString::number(
                ValorSql(DM->Con, "select mil from ops where codops = '7'").toDouble()) +
            "/" +
            QString::number(
                ValorSql(DM->Con, "select fino from ops where codops = '7'").toDouble());
        QTEST(ordem, "ordemFinal");
        // The unmarked order 8 keeps its state and gets no postings.
        QCOMPARE(Situacao("8"), situacao.isNull() ? QString("null") : situacao.toString());
        QCOMPARE(db.count("CONTA", "codempresa = '2'"), 1);
        QCOMPARE(db.count("CONTA", "codops = '8'"), 0);

        // The list shows what was written, on the order it was on.
        QCOMPARE(f.CodOpsAtual(), QString("8"));
        f.TbOp_temp->locate("CODOPS", {"7"});
        QCOMPARE(f.TbOp_temp->fieldValue("IMGSITUACAO").toString(),
                 Situacao("7") == "null" ? QString("0") : Situacao("7"));

        // The postings' columns.
        QSqlQuery q =
            ExecutarSql(DM->Con, "select tipo1, tipo2, tipo3, tipo4, codigo, mil, bruto, teor, "
                                 "historico, data, datadigitacao, horario, codusuario, "
                                 "debito_idconta from conta where codempresa = '1' and "
                                 "codops = '7' and idconta not in ('900', '901') "
                                 "order by cast(idconta as integer)");
        // Readjust postings use mil 100 and shift the dates. Their date is DataSistema and their
        // typing date is the clock's day; a close uses DataLancamento and DataSistema instead.
        const bool reajuste = comando == int(ComandoOP::Reajustar);
        int n = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toString() + q.value(1).toString() + q.value(2).toString() +
                         q.value(3).toString(),
                     QString("DRCC"));
            QCOMPARE(q.value(4).toString(), QString("50"));
            QCOMPARE(q.value(5).toDouble(), reajuste ? 100.0 : mil);
            QCOMPARE(q.value(6).toDouble() + q.value(7).toDouble(), 0.0);
            // The first new posting is the payment and any later one is the fee, both with the
            // HistoricoOP text.
            QCOMPARE(q.value(8).toString(),
                     QString(n == 0 ? "Pag. OP: " : "Taxa OP: ") + "JOAO / FAVORECIDO Nº:7");
            QCOMPARE(q.value(9).toDate(), reajuste ? DataSistema : DataLancamento);
            QCOMPARE(q.value(10).toDate(), reajuste ? env.clock.date() : DataSistema);
            QCOMPARE(q.value(11).toTime().toString("HH:mm:ss"), QString("15:30:12"));
            QCOMPARE(q.value(12).toString(), QString("3"));
            QVERIFY(q.value(13).isNull());
            ++n;
        }
    }

    void cancellingTheQuestionChangesNothing()
    {
        TestDatabase db;
        TestEnvironment env;
        // Every question is answered no.
        env.defaultAnswer = false;
        InserirOP({"7", 0, "1", "50", 1000, 10, 250, 4});
        TFrmPesqOP f;
        f.show();
        const QString totais = f.Edit4->text();
        for (QPushButton *b : {f.bConfirmar, f.bFechar, f.bCancelar})
            b->click();
        // The open, marked order with debit, mil and fino passes each command's checks, so all
        // three commands ask. The declined answers leave state, postings, mark and totals as they
        // were.
        QCOMPARE(env.questions.size(), 3);
        QCOMPARE(Situacao("7"), QString("0"));
        QCOMPARE(db.count("CONTA"), 0);
        QCOMPARE(db.count("OPS", "sel = '1'"), 1);
        QCOMPARE(f.Edit4->text(), totais);
        QVERIFY(env.messages.isEmpty());
    }

    // One order of the batch fails: nothing of the batch stays; the batch is refused whole
    // while an order lacks its fine gold.
    void closeIsAllOrNothing()
    {
        TestDatabase db;
        TestEnvironment env;
        // Orders 7 and 8 pass the checks. Order 9 has no debit account, so its zero mil and fino
        // are not refused.
        InserirOP({"7", 0, "1", "50", 1000, 10, 250, 4});
        InserirOP({"8", 1, "1", "50", 500, 0, 250, 2});
        InserirOP({"9", 0, "1", "", 300});
        ExecutarSql(DM->Con, "create exception e_teste 'falha simulada'");
        // The trigger fails only order 8's posting insert.
        ExecutarSql(DM->Con, "create trigger t_teste for conta before insert as begin "
                             "if (new.codops = '8') then exception e_teste; end");
        TFrmPesqOP f;
        f.show();
        // Fechar is called directly so the DatabaseError reaches the test. The second call shows
        // the failure repeats, and that its message carries the "Erro: " prefix and the database's
        // text.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.Fechar());
        try {
            f.Fechar();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QVERIFY(e.message().startsWith("Erro: "));
            QVERIFY(e.message().contains("falha simulada"));
        }
        // Nothing of the batch stays: 7 and 9 keep state 0, no posting is left, and no step or
        // progress bar remains.
        QCOMPARE(Situacao("7"), QString("0"));
        QCOMPARE(Situacao("8"), QString("1"));
        QCOMPARE(Situacao("9"), QString("0"));
        QCOMPARE(db.count("CONTA"), 0);
        QVERIFY(!f.passoEmAndamento());
        QVERIFY(f.findChildren<TFProgressBar *>().isEmpty());

        ExecutarSql(DM->Con, "drop trigger t_teste");
        ExecutarSql(DM->Con, "update ops set fino = 0 where codops = '8'");
        // The list is read again so it sees order 8's fino of 0. The whole batch is then refused
        // with 8 listed, and no order closes.
        f.AbrirNovamente();
        f.bFechar->click();
        QCOMPARE(Ultima(env.messages), QString("OPS sem Valor de Mil Informado\r\n8\r\n"));
        QCOMPARE(db.count("OPS", "situacao = 2"), 0);
    }

    // Another station changed orders after the list was read.
    void staleList()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"7", 0, "1", "50", 1000, 0, 250, 4});
        InserirOP({"8", 0, "1", "50", 500, 0, 250, 2});
        TFrmPesqOP f;
        f.show();
        QCOMPARE(f.Edit4->text(), QString("1.500,00"));
        QCOMPARE(f.Edit6->text(), QString("0,00"));
        // The other station closes order 7 with its posting and a liquidation takes 8.
        ExecutarSql(DM->ConAuditoria, "update ops set situacao = 2 where codops = '7'");
        ExecutarSql(DM->ConAuditoria,
                    "insert into conta (codempresa, idconta, codigo, tipo1, valor, codops) "
                    "values ('1', '500', '50', 'D', 1000, '7')");
        ExecutarSql(DM->ConAuditoria, "update ops set GEROULIQUIDACAO = 'S' where codops = '8'");
        // The close stops at order 7 with the error. No second posting is written for it, and
        // order 8 is not closed.
        try {
            f.Fechar();
            QFAIL("closed twice");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), QString("Erro: OP 7 alterada em outra estação"));
        }
        QCOMPARE(db.count("CONTA", "codops = '7'"), 1);
        QCOMPARE(Situacao("8"), QString("0"));
        // The list was read again, and its totals with it.
        f.TbOp_temp->locate("CODOPS", {"7"});
        QCOMPARE(f.TbOp_temp->fieldValue("SITUACAO").toInt(), 2);
        QCOMPARE(f.Edit4->text(), QString("500,00"));
        QCOMPARE(f.Edit6->text(), QString("1.000,00"));

        // Confirming 8 writes its state alone: the liquidation flag stays.
        f.Confirmar();
        QCOMPARE(Situacao("8"), QString("1"));
        QCOMPARE(db.count("OPS", "codops = '8' and GEROULIQUIDACAO = 'S'"), 1);
        QCOMPARE(Ultima(env.messages), QString("1 OPS Confirmada(s) "));
    }

    void deletion_data()
    {
        // Deletion is tried on closed order 7, which has two company-1 postings and one of company
        // 2. The rows vary the right to delete, a link to a liquidation and a failing delete.
        QTest::addColumn<bool>("direito");
        QTest::addColumn<bool>("vinculada");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("apagada");
        QTest::newRow("no right") << false << false << false << "Usuário sem permissão para deleção"
                                  << false;
        // With the right, the question is asked before the liquidation refusal, as the question
        // count shows.
        QTest::newRow("in a cancelled liquidation")
            << true << true << false << "OP vinculada a movimento de Líquidação financeira"
            << false;
        QTest::newRow("closed order") << true << false << false << "" << true;
        QTest::newRow("the delete fails") << true << false << true << "" << false;
    }
    void deletion()
    {
        QFETCH(bool, direito);
        QFETCH(bool, vinculada);
        QFETCH(bool, falha);
        QFETCH(bool, apagada);
        TestDatabase db;
        TestEnvironment env;
        LiberaDelecaoOps = direito;
        InserirOP({"7", 2, "1", "50", 1000, 10, 250, 4});
        InserirOP({"8", 0, "0", "50", 300});
        InserirLancamento("1", "900", "7");
        InserirLancamento("1", "901", "7");
        InserirLancamento("2", "900", "7");
        if (vinculada) {
            ExecutarSql(DM->Con, "insert into ops_liquidacao (codopliquidacao, codempresa, nome, "
                                 "remetente, codusuario, situacao) values ('1', '1', 'X', 'Y', "
                                 "'3', 2)");
            ExecutarSql(DM->Con, "insert into ops_liquidacao_ops (codopliquidacao, codops, "
                                 "codempresa) values ('1', '7', '1')");
        }
        if (falha) {
            ExecutarSql(DM->Con, "create exception e_teste 'falha simulada'");
            ExecutarSql(DM->Con, "create trigger t_teste for ops before delete as begin "
                                 "exception e_teste; end");
        }
        TFrmPesqOP f;
        f.show();
        f.TbOp_temp->locate("CODOPS", {"7"});
        f.DBGrid1->setFocus();
        // The failing case calls Apagar directly so the DatabaseError reaches
        // QVERIFY_THROWS_EXCEPTION; the other cases press Delete on the grid.
        if (falha)
            QVERIFY_THROWS_EXCEPTION(DatabaseError, f.Apagar());
        else
            QTest::keyClick(f.DBGrid1, Qt::Key_Delete);
        QTEST(Ultima(env.messages), "mensagem");
        QCOMPARE(env.questions.size(), direito ? 1 : 0);
        QCOMPARE(db.count("OPS", "codops = '7'"), apagada ? 0 : 1);
        QCOMPARE(db.count("OPS_APAGADOS"), apagada ? 1 : 0);
        QCOMPARE(db.count("AUDITORIA", "operacao = 'EXCLUSAO'"), apagada ? 1 : 0);
        // A deletion removes the order's company-1 postings only.
        QCOMPARE(db.count("CONTA", "codempresa = '1'"), apagada ? 0 : 2);
        QCOMPARE(db.count("CONTA", "codempresa = '2'"), 1);
        QCOMPARE(f.TbOp_temp->recordCount(), apagada ? 1 : 2);
        if (!apagada)
            return;
        // The deleted order is copied with its values, the deleting user, the day and the time.
        QCOMPARE(db.count("OPS_APAGADOS",
                          "codops = '7' and situacao = 2 and valor = 1000 and taxa = 10 and "
                          "codusuarioapagou = '3' and debito_codigo = '50' and "
                          "horaapagou = current_date and horarioapagou is not null"),
                 1);
        QCOMPARE(db.count("AUDITORIA", "tabela = 'OPS' and codops = '7' and conteudo = "
                                       "'Exclusão de registro de OPS'"),
                 1);
        // The closed total drops to 0, and the list moves to the remaining order 8.
        QCOMPARE(f.Edit6->text(), QString("0,00"));
        QCOMPARE(f.CodOpsAtual(), QString("8"));
    }

    // In a text box Delete edits the text; Insert asks for a new order anywhere.
    void deleteKeyOnlyOnTheGrid()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"7", 0, {}, {}, 100});
        // IncluirOP is overridden to count its calls instead of opening a new order.
        struct Lista : TFrmPesqOP {
            int novas = 0;
            void IncluirOP() override { ++novas; }
        } f;
        f.show();
        f.elocData->hide();
        f.elocTexto->show();
        f.elocTexto->setFocus();
        f.elocTexto->setText("AB");
        f.elocTexto->setCursorPosition(0);
        // Delete with the cursor at the start removes "A" and asks no question.
        QTest::keyClick(f.elocTexto, Qt::Key_Delete);
        QCOMPARE(f.elocTexto->text(), QString("B"));
        QVERIFY(env.questions.isEmpty());
        QTest::keyClick(f.elocTexto, Qt::Key_Insert);
        QTest::keyClick(f.DBGrid1, Qt::Key_Insert);
        QCOMPARE(f.novas, 2);
    }

    // While a step runs the list cannot be used or closed.
    void stepHoldsTheList()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"7", 0, "1", {}, 100});
        // The form lives in a work-area page, whose closePage is what the step must block.
        TabbedWorkArea area;
        area.setFixedPage(new QWidget, "Início");
        // QPointer turns null when the form is deleted after its page closes.
        QPointer<TFrmPesqOP> f = new TFrmPesqOP;
        area.openPage(f);
        area.show();
        bool verificado = false;
        // A zero timer runs only when events are processed, which Confirmar does during its step,
        // so the lambda sees the step mid-run. verificado proves that it ran.
        QTimer::singleShot(0, f, [&] {
            auto *progresso = f->findChild<TFProgressBar *>();
            QVERIFY(progresso && progresso->isVisible());
            QCOMPARE(progresso->windowModality(), Qt::WindowModal);
            // One marked order, none done yet.
            QCOMPARE(progresso->lblcontador->text(), QString("0/1"));
            QVERIFY(!area.closePage(area.indexOf(f)));
            verificado = true;
        });
        f->Confirmar();
        QVERIFY(verificado);
        QVERIFY(f);
        QCOMPARE(Situacao("7"), QString("1"));
        QVERIFY(area.closePage(area.indexOf(f)));
        // Deletion is deferred, so the test waits for the pointer to turn null.
        QTRY_VERIFY(f.isNull());
    }
};

// A full application is needed, since the tests show widgets.
QTEST_MAIN(TestUpesqop)
#include "tst_upesqop.moc"
