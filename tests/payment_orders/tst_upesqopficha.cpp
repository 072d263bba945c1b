/*
 * Drives the payment-order list, the order sheet and the payee search through keys, clicks and
 * direct calls against a real test database, then reads the stored rows back with SQL. Each test
 * builds a fresh database and environment, seeds parameters, clients and orders through the
 * helpers in the anonymous namespace, and answers every modal dialog through the environment's
 * dialog handler, which works on the sheet before returning its result. Messages shown to the
 * clerk are collected in the environment and compared afterwards. Stored columns and audit rows
 * are then checked against what the sheet showed.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "listaops.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/upesqopfavorecidos.h"
#include "payment_orders/upesqopficha.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "support/valueentry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace ListaOps;
using ValueEntry::Way;

// Registers the entry way as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ValueEntry::Way)

namespace
{

// Tests build orders with brace lists such as {"5", 2, 3, "PIX SA", {}, "1", "S"}, so the field
// order here is the order of those positional values.
struct Ordem {
    QString cod;
    // A null QVariant is written as SQL null, which the list treats as a new order.
    QVariant situacao;
    int tipo = 0;
    QString favorecido = QStringLiteral("FAVORECIDO");
    // Left empty, the insert stores "C-" followed by the order code, so order "5" gets account
    // "C-5".
    QString conta;
    QString empresa = QStringLiteral("1");
    QString gerou = QStringLiteral("N");
};

// Inserts one order with fixed figures: value 300, fee 2, price 250 and fine 1.2, user '7', debit
// client '12' and pix kind 2. Only the fields of Ordem vary.
void InserirOP(const Ordem &o)
{
    ExecutarSql(DM->Con,
                "insert into ops (codempresa, codops, situacao, valor, taxa, mil, fino, emissao, "
                "tipopagamento, favorecido, remetente, conta, agencia, banco, cidade, "
                "cpfcnpjfavorecido, debito_codigo, codusuario, datadigitacao, gerouliquidacao, "
                "pixtipo, pixchave, documento) values (?, ?, ?, 300, 2, 250, 1.2, ?, ?, ?, "
                "'JOAO', ?, '0123', 'ITAU', 'MANAUS', '111.222.333-44', '12', '7', ?, ?, 2, "
                "'chave@pix', 'DOC-9')",
                {o.empresa, o.cod, o.situacao.isNull() ? Nulo() : o.situacao,
                 QDateTime(QDate(2026, 11, 30), QTime(9, 30)), o.tipo, o.favorecido,
                 o.conta.isEmpty() ? QStringLiteral("C-") + o.cod : o.conta, QDate(2026, 11, 30),
                 o.gerou});
}

// Seeds the company-1 parameters and reopens the parameter query, so the sheet opened afterwards
// sees the debit-account flag and the receipt flag.
void InserirParametros(const QString &usaDebito, const QString &impTicket = "N")
{
    ExecutarSql(DM->Con,
                "insert into parametros (codempresa, ops_usacontadebito, precomilpadrao, "
                "impticketops) values ('1', ?, 350, ?)",
                {usaDebito, impTicket});
    // Without this reopen the query would still hold whatever it read before the insert.
    DM->qrParametros.open(DM->Con, "1");
}

// Clients are stored as kind 'C' with status '2'. The company argument lets a test place a client
// outside company 1, so that a lookup can miss it.
void InserirCliente(const QString &codigo, const QString &nome, const QString &empresa = "1")
{
    ExecutarSql(DM->Con,
                "insert into pessoas (codempresa, codpessoa, nome, tipo, status) "
                "values (?, ?, ?, 'C', '2')",
                {empresa, codigo, nome});
}

// Returns the text "null" for SQL null so a test can tell a null column from an empty string. The
// column text goes straight into the select, which is why expressions such as "cast(emissao as
// date)" work.
QString Coluna(const QString &cod, const QString &coluna)
{
    const QVariant v = ValorSql(
        DM->Con,
        QStringLiteral("select %1 from ops where codempresa = '1' and codops = ?").arg(coluna),
        {cod});
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// Joins the audit rows as table/operation/code, separated by ';'. An empty string means nothing
// was audited.
QString Auditoria()
{
    QSqlQuery q = ExecutarSql(DM->Con, "select tabela, operacao, codops from auditoria "
                                       "order by cast(codauditoria as integer)");
    QStringList l;
    while (q.next())
        l << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString();
    return l.join(';');
}

// Types text into a widget as a clerk would. It gives the widget focus first, and in a line edit
// it selects the old text so the new keys replace it instead of adding to it.
void Digitar(QWidget *w, const QString &texto)
{
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClicks(w, texto);
}

// isVisibleTo answers relative to the sheet, so the result does not depend on whether the sheet
// window itself is on screen.
bool Visivel(TFrmPesqOPFicha *f, QWidget *w)
{
    return w->isVisibleTo(f);
}

// Makes the order with the given code the list's current row. The QVERIFY leaves the calling test
// failed if the code is not in the list's table.
void IrParaLinha(TFrmPesqOP &lista, const QString &cod)
{
    const int r = lista.TbOp_temp->locate("CODOPS", {cod});
    QVERIFY(r >= 0);
    lista.DBGrid1->setCurrentIndex(lista.DBGrid1->model()->index(r, 4));
}

} // namespace

// The order sheet and the payee search driven by keys over a real database.
class TestUpesqopficha : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. It resets the session and sets LiberaAlteraDataOps back to false so
    // that neither leaks from one test into the next; the new-order test expects the emission box
    // to be disabled under it.
    void init()
    {
        Sessao();
        LiberaAlteraDataOps = false;
    }

    // "Incluir" typed by keys: the default price, the value links, the debit account found
    // by Enter, the save with the new order's own columns and its audit row.
    void newOrderTypedByKeys()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirCliente("12", "MARIA DA SILVA");
        InserirCliente("13", "OUTRA EMPRESA", "2");
        TFrmPesqOP lista;
        lista.show();
        QString mil, emissao, nomeDebito, focoDepoisDebito, finoDigitado, valorDigitado;
        bool emissaoHabilitada = true;
        // The handler returns 0 for any dialog that is not the sheet, or that is not shown, so
        // other dialogs are rejected.
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f || !Mostrar(f))
                return 0;
            mil = f->EditMil->text();
            emissao = f->editemissao->text();
            emissaoHabilitada = f->editemissao->isEnabled();
            // Worked link: price 250 and value 1000 give a fine of 1000 / 250 = 4. Typing a fine
            // of 5 then sets the value to 5 × 250 = 1250.
            Digitar(f->EditMil, "250");
            Digitar(f->editvalor, "1000");
            finoDigitado = QString::number(f->EditFino->value());
            Digitar(f->EditFino, "5");
            valorDigitado = QString::number(f->editvalor->value());
            Digitar(f->EditFavorecido, "JOSE");
            // Client 13 belongs to company 2, so this Enter yields the one "Cliente não localizado
            // !" message checked below.
            Digitar(f->ecodDebito, "13"); // another company's client
            QTest::keyClick(f->ecodDebito, Qt::Key_Return);
            Digitar(f->ecodDebito, "12");
            // Client 12 is found: its name fills the debit name box and focus moves to the price
            // box.
            QTest::keyClick(f->ecodDebito, Qt::Key_Return);
            nomeDebito = f->enomeDebito->text();
            focoDepoisDebito = QApplication::focusWidget()->objectName();
            f->BGRAVAR->setFocus();
            QTest::keyClick(f->BGRAVAR, Qt::Key_Return);
            return f->result();
        };
        QTest::mouseClick(lista.bIncluir, Qt::LeftButton);

        QCOMPARE(mil, QString("400,00"));
        QCOMPARE(emissao, QString("10/12/2026"));
        QVERIFY(!emissaoHabilitada);
        QCOMPARE(finoDigitado, QString("4"));
        QCOMPARE(valorDigitado, QString("1250"));
        QCOMPARE(nomeDebito, QString("MARIA DA SILVA"));
        QCOMPARE(focoDepoisDebito, QString("EditMil"));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("Cliente não localizado !"));

        // CodigoGerado holds the code of the order just saved by the sheet.
        const QString cod = CodigoGerado;
        QVERIFY(!cod.isEmpty());
        QCOMPARE(Coluna(cod, "valor"), QString("1250"));
        QCOMPARE(Coluna(cod, "fino"), QString("5"));
        QCOMPARE(Coluna(cod, "mil"), QString("250"));
        QCOMPARE(Coluna(cod, "debito_codigo"), QString("12"));
        QCOMPARE(Coluna(cod, "favorecido"), QString("JOSE"));
        // A new order is stamped with the session user '3', while orders seeded by InserirOP carry
        // '7'.
        QCOMPARE(Coluna(cod, "codusuario"), QString("3"));
        QCOMPARE(Coluna(cod, "datadigitacao"), QString("2026-12-13"));
        QCOMPARE(Coluna(cod, "cast(emissao as date)"), QString("2026-12-10"));
        // A new order stores a null state and a null selection, not zero or an empty string.
        QCOMPARE(Coluna(cod, "situacao"), QString("null"));
        QCOMPARE(Coluna(cod, "sel"), QString("null"));
        QCOMPARE(Coluna(cod, "gerouliquidacao"), QString("N"));
        QCOMPARE(Coluna(cod, "tipopagamento"), QString("0"));
        QCOMPARE(Coluna(cod, "pixtipo"), QString("3")); // "Chave Aleatória" until chosen
        QCOMPARE(Auditoria(), "OPS/INCLUSAO/" + cod);
        // The list shows the new order as its current row.
        QCOMPARE(lista.CodOpsAtual(), cod);
    }

    // "Editar" rewrites orders in states null, 0 and 1; closed and cancelled ones are
    // refused before the sheet opens.
    void editKeepsCodeAndUser_data()
    {
        // situacao is the state given to the stored order; abre says whether "Editar" should open
        // the sheet.
        QTest::addColumn<QVariant>("situacao");
        QTest::addColumn<bool>("abre");
        QTest::newRow("new") << QVariant() << true;
        QTest::newRow("open") << QVariant(0) << true;
        QTest::newRow("sent") << QVariant(1) << true;
        QTest::newRow("closed") << QVariant(2) << false;
        QTest::newRow("cancelled") << QVariant(3) << false;
    }
    void editKeepsCodeAndUser()
    {
        QFETCH(QVariant, situacao);
        QFETCH(bool, abre);
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirOP({"5", situacao});
        // The list is opened under one launch date and the edit runs under a later one. The test
        // can therefore show that the sheet keeps the order's own emission and not the current
        // date.
        DataLancamento = QDate(2026, 11, 30);
        TFrmPesqOP lista;
        lista.show();
        IrParaLinha(lista, "5");
        QString emissao, favorecido;
        int aberturas = 0;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f || !Mostrar(f))
                return 0;
            ++aberturas;
            emissao = f->editemissao->text();
            favorecido = f->EditFavorecido->text();
            // Only the value changes. That is why the audit row below must name VALOR with its new
            // and old figures and must not mention the untouched payee.
            Digitar(f->editvalor, "450,5");
            f->BGRAVAR->click();
            return f->result();
        };
        DataLancamento = QDate(2026, 12, 10);
        QTest::mouseClick(lista.bEditar, Qt::LeftButton);
        QCOMPARE(aberturas, abre ? 1 : 0);
        // For closed and cancelled orders the refusal comes before the sheet opens, so the value
        // stays 300 and nothing is audited.
        if (!abre) {
            QCOMPARE(env.messages.size(), 1);
            QCOMPARE(env.messages[0].text, QString("OP não pode ser editada"));
            QCOMPARE(Coluna("5", "valor"), QString("300"));
            QCOMPARE(Auditoria(), QString());
            return;
        }
        QCOMPARE(emissao, QString("30/11/2026")); // the order's own
        QCOMPARE(favorecido, QString("FAVORECIDO"));
        QCOMPARE(Coluna("5", "valor"), QString("450.5"));
        // The edit keeps the stored user and typing date and rewrites the same row, so the table
        // still holds one order.
        QCOMPARE(Coluna("5", "codusuario"), QString("7"));
        QCOMPARE(Coluna("5", "datadigitacao"), QString("2026-11-30"));
        QCOMPARE(Coluna("5", "debito_codigo"), QString("12"));
        QCOMPARE(db.count("OPS"), 1);
        QCOMPARE(Auditoria(), QString("OPS/ALTERACAO/5"));
        const QString conteudo = TextoCampo(ValorSql(DM->Con, "select conteudo from auditoria"));
        // The audit content is expected to list the new value first and then the old one.
        QVERIFY2(conteudo.contains("VALOR = 450,5 , 300"), qPrintable(conteudo));
        QVERIFY2(!conteudo.contains("FAVORECIDO"), qPrintable(conteudo));
    }

    // Another station closes the order while the sheet is open: nothing is written and
    // the sheet stays open.
    void editOfAnOrderClosedMeanwhileIsRefused()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirOP({"5", 0});
        DataLancamento = QDate(2026, 11, 30);
        TFrmPesqOP lista;
        lista.show();
        IrParaLinha(lista, "5");
        bool aberta = false;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f || !Mostrar(f))
                return 0;
            Digitar(f->editvalor, "999");
            // Closes the order behind the sheet's back, between the typing and the save, as
            // another station would.
            ExecutarSql(DM->Con, "update ops set situacao = 2 where codops = '5'");
            f->BGRAVAR->click();
            // Checked right after the refused save, while the handler still holds the sheet.
            aberta = f->isVisible() && f->BGRAVAR->isEnabled();
            return f->result();
        };
        lista.EditarOP();
        QVERIFY(aberta);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("OP não pode ser editada"));
        QCOMPARE(Coluna("5", "valor"), QString("300"));
        QCOMPARE(Auditoria(), QString());
    }

    // A double click copies any order, a closed and liquidated one included, into a new
    // open order.
    void doubleClickSavesACopy()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        // The source order is closed (state 2), has payment kind 3 (pix) and was already
        // liquidated ('S').
        InserirOP({"5", 2, 3, "PIX SA", {}, "1", "S"});
        DataLancamento = QDate(2026, 11, 30);
        TFrmPesqOP lista;
        QVERIFY(Mostrar(&lista));
        // The launch date moves forward after the list opens, so the copy must take the new date
        // and not the source's emission.
        DataLancamento = QDate(2026, 12, 10);
        QString emissao, chave;
        bool pixVisivel = false;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f || !Mostrar(f))
                return 0;
            emissao = f->editemissao->text();
            chave = f->EditChavePix->text();
            pixVisivel = Visivel(f, f->EditChavePix) && !Visivel(f, f->EditConta);
            f->BGRAVAR->click();
            return f->result();
        };
        const int linha = lista.TbOp_temp->locate("CODOPS", {"5"});
        const QModelIndex indice = lista.DBGrid1->model()->index(linha, 4);
        const QRect r = lista.DBGrid1->visualRect(indice);
        // Through the window, as the system sends it.
        QTest::mouseDClick(lista.windowHandle(), Qt::LeftButton, {},
                           lista.DBGrid1->viewport()->mapTo(&lista, r.center()));
        QCOMPARE(emissao, QString("10/12/2026"));
        QCOMPARE(chave, QString("chave@pix"));
        QVERIFY(pixVisivel);
        const QString cod = CodigoGerado;
        QVERIFY(cod != "5");
        // The copy starts as a new order: null state, not liquidated, session user. It keeps the
        // kind and even the account that the pix layout hides.
        QCOMPARE(Coluna(cod, "situacao"), QString("null"));
        QCOMPARE(Coluna(cod, "gerouliquidacao"), QString("N"));
        QCOMPARE(Coluna(cod, "tipopagamento"), QString("3"));
        QCOMPARE(Coluna(cod, "conta"), QString("C-5")); // hidden boxes are saved too
        QCOMPARE(Coluna(cod, "codusuario"), QString("3"));
        QCOMPARE(Coluna(cod, "cast(emissao as date)"), QString("2026-12-10"));
        // The source order itself is left closed.
        QCOMPARE(Coluna("5", "situacao"), QString("2"));
        QCOMPARE(Auditoria(), "OPS/INCLUSAO/" + cod);
    }

    // The company's parameter decides the debit, price and fine boxes; the kind the others.
    void visibleBoxes_data()
    {
        QTest::addColumn<QString>("usaDebito");
        // teclasAbaixo is the number of Down presses on the kind box. The row names read 0 as
        // deposit, 1 as boleto, 2 as in hand and 3 as pix.
        QTest::addColumn<int>("teclasAbaixo");
        QTest::addColumn<QStringList>("visiveis");
        // These three boxes appear whenever the debit parameter is not "N". The "empty" row shows
        // that an empty parameter behaves like "S".
        const QStringList debito = {"EditFino", "EditMil", "ecodDebito"};
        QTest::newRow("S, deposit")
            << "S" << 0 << debito + QStringList{"EditAgencia", "EditBanco", "EditConta"};
        QTest::newRow("N, deposit")
            << "N" << 0 << QStringList{"EditAgencia", "EditBanco", "EditConta"};
        QTest::newRow("empty, boleto")
            << "" << 1 << debito + QStringList{"EditBanco", "EditDocumento"};
        QTest::newRow("N, in hand") << "N" << 2 << QStringList{};
        QTest::newRow("S, pix") << "S" << 3 << debito + QStringList{"EditChavePix", "cbTipoChave"};
    }
    void visibleBoxes()
    {
        QFETCH(QString, usaDebito);
        QFETCH(int, teclasAbaixo);
        QFETCH(QStringList, visiveis);
        TestDatabase db;
        TestEnvironment env;
        InserirParametros(usaDebito);
        // Constructed with 2 as its third argument, as the new-order sheets in these tests are.
        TFrmPesqOPFicha f(nullptr, false, 2);
        QVERIFY(Mostrar(&f));
        QCOMPARE(QApplication::focusWidget(), f.cbtipoPagamento);
        // The account is filled before the kind changes, so the test can check that hiding a box
        // leaves its text in place.
        EditContaTexto(f);
        for (int i = 0; i < teclasAbaixo; ++i)
            QTest::keyClick(f.cbtipoPagamento, Qt::Key_Down);
        QStringList obtidos;
        // Only these boxes, which the kind or the parameter can hide, are collected. Both lists
        // are sorted so the comparison ignores the order of the boxes.
        for (QWidget *w :
             {static_cast<QWidget *>(f.EditConta), static_cast<QWidget *>(f.EditAgencia),
              static_cast<QWidget *>(f.EditBanco), static_cast<QWidget *>(f.EditDocumento),
              static_cast<QWidget *>(f.cbTipoChave), static_cast<QWidget *>(f.EditChavePix),
              static_cast<QWidget *>(f.ecodDebito), static_cast<QWidget *>(f.EditMil),
              static_cast<QWidget *>(f.EditFino)})
            if (Visivel(&f, w))
                obtidos << w->objectName();
        obtidos.sort();
        visiveis.sort();
        QCOMPARE(obtidos, visiveis);
        QCOMPARE(Visivel(&f, f.enomeDebito), usaDebito != "N");
        // Hidden boxes keep their values.
        QCOMPARE(f.EditConta->text(), QString("98765"));
        // The sheet starts at price 400 with debit accounts in use and at 0 without them.
        QCOMPARE(f.EditMil->value(), usaDebito == "N" ? 0.0 : 400.0);
        if (usaDebito != "N")
            return;
        // Without debit accounts an order needs no price nor fine.
        Digitar(f.editvalor, "10");
        f.BGRAVAR->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // The save is accepted with zero price and fine, and no debit client is stored.
        QCOMPARE(Coluna(f.CodigoGravado, "debito_codigo"), QString("null"));
    }

    // Enter in "Conta Corrente" of an empty sheet copies the newest order of the company
    // with that account; "Cancelar" clears the sheet back to a new deposit.
    void accountCopyAndClear()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirCliente("12", "MARIA DA SILVA");
        // Three orders share account "55-4567". Order 9 is the newest in company 1, and order 10
        // belongs to company 2 and must be ignored.
        InserirOP({"8", 0, 0, "ANTIGO", "55-4567"});
        InserirOP({"9", 0, 0, "NOVO", "55-4567"});
        InserirOP({"10", 0, 0, "OUTRA EMPRESA", "55-4567", "2"});
        TFrmPesqOPFicha f(nullptr, false, 2);
        QVERIFY(Mostrar(&f));
        // Typing "4567" is enough to match the stored "55-4567".
        Digitar(f.EditConta, "4567");
        QTest::keyClick(f.EditConta, Qt::Key_Return);
        QCOMPARE(f.EditFavorecido->text(), QString("NOVO"));
        QCOMPARE(f.EditAgencia->text(), QString("0123"));
        QCOMPARE(f.EditBanco->currentText(), QString("ITAU"));
        // The debit name comes from the copied order's debit client '12'.
        QCOMPARE(f.enomeDebito->text(), QString("MARIA DA SILVA"));
        QCOMPARE(f.editTaxa->value(), 2.0);
        QCOMPARE(QApplication::focusWidget(), f.EditAgencia);

        // The pix key kind is moved off 0 so the clear can be seen resetting it.
        f.cbTipoChave->setCurrentIndex(2);
        f.BLIMPAR->click();
        QCOMPARE(f.EditFavorecido->text(), QString());
        QCOMPARE(f.editTaxa->value(), 0.0);
        QCOMPARE(f.EditMil->value(), 0.0);
        QCOMPARE(f.cbTipoChave->currentIndex(), 0);
        QCOMPARE(f.cbtipoPagamento->currentIndex(), 0);
        QCOMPARE(f.editemissao->text(), QString("10/12/2026"));
        // The debit client's name survives "Cancelar" while the rest of the sheet is cleared.
        QCOMPARE(f.enomeDebito->text(), QString("MARIA DA SILVA"));

        // A sheet opened on an order copies nothing.
        TFrmPesqOPFicha g(nullptr, false, 1);
        QVERIFY(Mostrar(&g));
        Digitar(g.EditConta, "4567");
        QTest::keyClick(g.EditConta, Qt::Key_Return);
        QCOMPARE(g.EditFavorecido->text(), QString());
    }

    // A payee chosen under "Boleto" brings no bank details but its kind; the search lists
    // the company's distinct payees only and answers Enter on a row.
    void payeeChosenUnderBoleto()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        // Orders 1 and 2 repeat one payee and order 4 is in company 2. The search for "MAR" must
        // therefore list exactly two names.
        InserirOP({"1", 0, 0, "MARCOS LTDA", "777"});
        InserirOP({"2", 0, 0, "MARCOS LTDA", "777"});
        InserirOP({"3", 0, 0, "MARTA", "778"});
        InserirOP({"4", 0, 0, "MARCIO OUTRA", "779", "2"});
        TFrmPesqOPFicha f(nullptr, false, 2);
        QVERIFY(Mostrar(&f));
        QTest::keyClick(f.cbtipoPagamento, Qt::Key_Down); // Boleto
        Digitar(f.EditFavorecido, "MAR");
        QStringList linhas;
        env.dialogHandler = [&](QDialog *d) {
            auto *p = qobject_cast<TFrmPesqOPFavorecidos *>(d);
            if (!p || !Mostrar(p))
                return 0;
            for (int r = 0; r < p->QrFavorecidos->recordCount(); ++r)
                linhas << p->QrFavorecidos->value(r, "FAVORECIDO").toString();
            // If the grid does not hold focus when the search opens, the search is rejected and
            // the checks on the chosen payee fail.
            if (p->focusWidget() != p->DBGrid1)
                return 0;
            p->QrFavorecidos->setCurrentRow(p->QrFavorecidos->locate("FAVORECIDO", {"MARTA"}));
            QTest::keyClick(p->DBGrid1, Qt::Key_Return);
            return p->result();
        };
        f.blocFavorecido->click();
        QCOMPARE(linhas, (QStringList{"MARCOS LTDA", "MARTA"}));
        QCOMPARE(f.EditFavorecido->text(), QString("MARTA"));
        // Sender and city come from MARTA's order. Account and bank stay empty under Boleto.
        QCOMPARE(f.EditRemetente->text(), QString("JOAO"));
        QCOMPARE(f.editcidade->currentText(), QString("MANAUS"));
        QCOMPARE(f.EditConta->text(), QString());
        QCOMPARE(f.EditBanco->currentText(), QString());
        // The kind switches to MARTA's deposit kind (0), and the key kind becomes 2, the pix kind
        // stored by InserirOP.
        QCOMPARE(f.cbtipoPagamento->currentIndex(), 0);
        QCOMPARE(f.cbTipoChave->currentIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), f.editvalor);
    }

    // Title clicks sort the payees; "TIPO PGTO." becomes the search field, and the sort is
    // kept for the next opening.
    void payeeSortIsKept()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP({"1", 0, 3, "ANA"});
        InserirOP({"2", 0, 1, "BIA"});
        InserirOP({"3", 0, 0, "CAIO"});
        {
            TFrmPesqOPFavorecidos p("A");
            QVERIFY(Mostrar(&p));
            QHeaderView *h = p.DBGrid1->horizontalHeader();
            const int tipo = p.DBGrid1->positionOfField("DESCTIPOPAGAMENTO");
            // Clicks a few pixels inside the kind column's header section, at half its height,
            // wherever that column currently sits.
            const auto clicar = [&] {
                QTest::mouseClick(
                    h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(h->logicalIndex(tipo)) + 4, h->height() / 2));
            };
            // The first click makes the kind the sort field and BIA the first row. The second
            // click turns the order to DESC and ANA first.
            clicar();
            QCOMPARE(p.CampoOrdemGrid, QString("TIPOPAGAMENTO"));
            QCOMPARE(p.QrFavorecidos->value(0, "FAVORECIDO").toString(), QString("BIA"));
            clicar();
            QCOMPARE(p.OrdemGrid, QString("DESC"));
            QCOMPARE(p.QrFavorecidos->value(0, "FAVORECIDO").toString(), QString("ANA"));
            // The search field is now the kind: "1" finds the boleto, its kind shown without
            // the blanks that would cut it short in its column.
            QVERIFY(p.PesquisaFavorecidos("1"));
            QCOMPARE(p.QrFavorecidos->recordCount(), 1);
            QCOMPARE(p.DBGrid1->model()->index(0, tipo).data().toString(), QString("Boleto"));
            // Escape in the search box rejects the dialog and leaves nothing chosen.
            QTest::keyClick(p.EditPesquisa, Qt::Key_Escape);
            QCOMPARE(p.result(), int(QDialog::Rejected));
            QVERIFY(!p.Escolhido);
        }
        TFrmPesqOPFavorecidos p2("");
        QCOMPARE(p2.CampoOrdemGrid, QString("TIPOPAGAMENTO"));
        QCOMPARE(p2.OrdemGrid, QString("DESC"));
    }

    // A save the database refuses shows its error, writes nothing, audits nothing, keeps
    // the sheet open with "Gravar" enabled and adds no row to the list.
    void failedSaveKeepsTheSheetOpen()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        // The exception and the before-insert trigger make the database refuse every insert into
        // OPS.
        ExecutarSql(DM->Con, "create exception E_TESTE 'gravacao recusada'");
        ExecutarSql(DM->Con, "create trigger OPS_TESTE for OPS before insert as "
                             "begin exception E_TESTE; end");
        TFrmPesqOP lista;
        lista.show();
        const int linhas = lista.TbOp_temp->recordCount();
        bool lancou = false, aberta = false;
        QString texto;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f || !Mostrar(f))
                return 0;
            Digitar(f->editvalor, "10");
            try {
                // Gravar is called directly so the DatabaseError it raises can be caught and read
                // here.
                f->Gravar();
            } catch (const DatabaseError &e) {
                lancou = true;
                texto = e.message();
            }
            aberta = f->isVisible() && f->BGRAVAR->isEnabled();
            return f->result();
        };
        lista.IncluirOP();
        QVERIFY(lancou);
        QVERIFY2(texto.startsWith("Erro: ") && texto.contains("gravacao recusada"),
                 qPrintable(texto));
        QVERIFY(aberta);
        QCOMPARE(db.count("OPS"), 0);
        QCOMPARE(Auditoria(), QString());
        // The list's row count is taken before the attempt and must not change after it.
        QCOMPARE(lista.TbOp_temp->recordCount(), linhas);
    }

    // With IMPTICKETOPS 'S' a new order's receipt is offered after the save; an edit's is
    // not.
    void receiptAfterANewOrder()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S", "S");
        TFrmPesqOP lista;
        lista.show();
        QStringList dialogos;
        env.dialogHandler = [&](QDialog *d) {
            // Every dialog title is recorded, including the receipt question, which the handler
            // then rejects by returning 0.
            dialogos << d->windowTitle();
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f)
                return 0;
            f->editvalor->setValue(10);
            f->BGRAVAR->click();
            return f->result();
        };
        lista.IncluirOP();
        QCOMPARE(dialogos, (QStringList{"Inclusão de Ordem de Pagamento", "Imprimir Recibo?"}));
        dialogos.clear();
        // The edit opens the sheet on the order just created, and no receipt question may follow
        // its save.
        IrParaLinha(lista, CodigoGerado);
        lista.EditarOP();
        QCOMPARE(dialogos, QStringList{"Inclusão de Ordem de Pagamento"});
    }

    // Value, price and fine follow each other's values whichever way a figure came in, and
    // the save stores what the sheet shows. The sheet starts at price 200 and value 567,89
    // (fine 2,83945) with a debit account, so that price and fine are required.
    void linksFollowEveryEntry_data()
    {
        // Each row gives the entry way, the amount box's object name, the text entered, the three
        // figures expected afterwards and part of the expected message.
        QTest::addColumn<Way>("forma");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("fino");
        QTest::addColumn<QString>("aviso"); // a part of the one message shown; empty: none
        // Worked links from value 567,89 at price 200: value 1500 gives fine 1500 / 200 = 7.5;
        // price 250 gives fine 567.89 / 250 = 2.27156; fine 2 gives value 2 × 200 = 400.
        for (const auto &[nome, forma] : ValueEntry::ways()) {
            const QByteArray n(nome);
            QTest::newRow(n + ": Valor") << forma << "editvalor" << "1.500,00" << 1500.0
                                        << 200.0 << 7.5 << "";
            QTest::newRow(n + ": Preço Mil") << forma << "EditMil" << "250" << 567.89 << 250.0
                                            << 2.27156 << "";
            QTest::newRow(n + ": Fino") << forma << "EditFino" << "2" << 400.0 << 200.0 << 2.0
                                       << "";
        }
        // Spaces and the currency sign around a pasted value are dropped, so it still links to
        // fine 7.5.
        QTest::newRow("Ctrl+V: Valor with its currency")
            << Way::CtrlV << "editvalor" << " R$ 1.500,00 " << 1500.0 << 200.0 << 7.5 << "";
        const QString muitos = ValueEntry::tooManyDigits();
        // In these rows the over-long entry is refused. All three figures keep their starting
        // values, and one message is shown.
        for (const auto &[nome, forma] : {std::pair{"refused", Way::RefusedTyping},
                                          std::pair{"refused, then left", Way::RefusedThenLeft}}) {
            const QByteArray n(nome);
            QTest::newRow(n + ": Valor") << forma << "editvalor" << muitos << 567.89 << 200.0
                                        << 2.83945 << "algarismos";
            QTest::newRow(n + ": Preço Mil") << forma << "EditMil" << muitos << 567.89 << 200.0
                                            << 2.83945 << "algarismos";
            // Digits typed into the fine pass the bound in the value before their own.
            QTest::newRow(n + ": Fino") << forma << "EditFino" << muitos << 567.89 << 200.0
                                       << 2.83945 << "\"Valor\" passaria";
        }
        // A value past the bound is refused at the fine that would make it, typed or pasted.
        const QString aviso = "em \"Fino\" não foi aceito: com ele, \"Valor\" passaria";
        // At price 200 each of these fines would push the value past its bound, so all three
        // figures stay as they were.
        QTest::newRow("bound: Fino typed") << Way::Typing << "EditFino" << "99.999.999.999"
                                           << 567.89 << 200.0 << 2.83945 << aviso;
        QTest::newRow("bound: Fino pasted") << Way::CtrlV << "EditFino" << "99999999999,5"
                                            << 567.89 << 200.0 << 2.83945 << aviso;
        QTest::newRow("bound: Fino set by code") << Way::SetValue << "EditFino" << "100.000.000.000"
                                                 << 567.89 << 200.0 << 2.83945 << aviso;
    }
    void linksFollowEveryEntry()
    {
        QFETCH(Way, forma);
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(double, valor);
        QFETCH(double, mil);
        QFETCH(double, fino);
        QFETCH(QString, aviso);
        // Ways that need the X11 selection are skipped where it does not exist.
        if (!ValueEntry::available(forma))
            QSKIP("no X11 selection on this platform");
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirCliente("12", "MARIA DA SILVA");
        TFrmPesqOPFicha f(nullptr, false, 2);
        QVERIFY(Mostrar(&f));
        Digitar(f.EditMil, "200");
        Digitar(f.editvalor, "567,89");
        // 567,89 / 200 = 2.83945, the starting fine every row is measured from.
        QCOMPARE(f.EditFino->value(), 2.83945);
        // With a debit client set, price and fine are required, so the save below also checks
        // them.
        f.ecodDebito->setText("12");
        f.EditFavorecido->setFocus(); // the figures typed, the clerk went on
        auto *edit = f.findChild<AmountEdit *>(campo);
        QVERIFY(edit);
        ValueEntry::enter(edit, forma, texto, f.editTaxa);

        // Compares the figures within 1e-9 so that floating-point rounding in the division does
        // not fail a row.
        const auto perto = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        const QString tela = QStringLiteral("valor %1 mil %2 fino %3")
                                 .arg(f.editvalor->value(), 0, 'g', 15)
                                 .arg(f.EditMil->value(), 0, 'g', 15)
                                 .arg(f.EditFino->value(), 0, 'g', 15);
        QVERIFY2(perto(f.editvalor->value(), valor) && perto(f.EditMil->value(), mil) &&
                     perto(f.EditFino->value(), fino),
                 qPrintable(tela));
        if (aviso.isEmpty()) {
            QVERIFY(env.messages.isEmpty());
        } else {
            QCOMPARE(env.messages.size(), 1);
            QVERIFY2(env.messages[0].text.contains(aviso), qPrintable(env.messages[0].text));
        }

        f.BGRAVAR->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // The stored columns are compared as text against the expected figures printed with 15
        // significant digits, the same format the sheet's figures are shown in on failure.
        const QString gravado = QStringLiteral("valor %1 mil %2 fino %3")
                                    .arg(Coluna(f.CodigoGravado, "valor"),
                                         Coluna(f.CodigoGravado, "mil"),
                                         Coluna(f.CodigoGravado, "fino"));
        QCOMPARE(gravado, QStringLiteral("valor %1 mil %2 fino %3")
                              .arg(valor, 0, 'g', 15)
                              .arg(mil, 0, 'g', 15)
                              .arg(fino, 0, 'g', 15));
    }

    // A stored order is shown as it was stored: opening it computes nothing.
    void storedOrderIsShownAsStored()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirOP({"5", 0}); // value 300, price 250, fine 1,2
        // A fine of 1.5 does not match 300 / 250 = 1.2. A sheet that recomputed on opening would
        // therefore show 1.2.
        ExecutarSql(DM->Con, "update ops set fino = 1.5 where codops = '5'");
        DataLancamento = QDate(2026, 11, 30);
        TFrmPesqOP lista;
        lista.show();
        IrParaLinha(lista, "5");
        QString figuras;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPFicha *>(d);
            if (!f)
                return 0;
            figuras = QStringLiteral("%1 %2 %3")
                          .arg(f->editvalor->value())
                          .arg(f->EditMil->value())
                          .arg(f->EditFino->value());
            // Returning 0 closes the sheet without saving.
            return 0;
        };
        lista.EditarOP();
        QCOMPARE(figuras, QString("300 250 1.5"));
    }

    // The fault seen at the counter: a value pasted over 100 at price 200 kept the fine of
    // 100 and closing the order posted that fine to the client's ledger.
    void pastedValueReachesTheLedger()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirParametros("S");
        InserirCliente("12", "MARIA DA SILVA");
        QString cod;
        {
            TFrmPesqOPFicha f(nullptr, false, 2);
            QVERIFY(Mostrar(&f));
            Digitar(f.EditMil, "200");
            // Value 100 at price 200 gives fine 0.5. The paste of 1500 must then move the fine to
            // 7.5.
            Digitar(f.editvalor, "100");
            f.ecodDebito->setText("12");
            ValueEntry::enter(f.editvalor, Way::CtrlV, "R$ 1.500,00");
            f.BGRAVAR->click();
            cod = f.CodigoGravado;
        }
        QCOMPARE(Coluna(cod, "fino"), QString("7.5"));
        // Marks the order as selected so that Fechar picks it up and posts it to the client's
        // ledger.
        ExecutarSql(DM->Con, "update ops set sel = '1' where codops = ?", {cod});
        TFrmPesqOP lista;
        lista.show();
        // Closing writes the order's fine into table conta, which is read back below.
        lista.Fechar();
        QCOMPARE(ValorSql(DM->Con, "select fino from conta where codops = ?", {cod}).toDouble(),
                 7.5);
    }

private:
    // Gives the account box text that the visibleBoxes test later expects to find again after
    // changing the kind.
    static void EditContaTexto(TFrmPesqOPFicha &f) { f.EditConta->setText("98765"); }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets need. The moc include is
// required because the test class declares Q_OBJECT inside this source file.
QTEST_MAIN(TestUpesqopficha)
#include "tst_upesqopficha.moc"
