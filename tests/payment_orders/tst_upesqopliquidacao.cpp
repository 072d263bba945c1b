/*
 * Tests the liquidation of payment orders through three screens: the order list (TFrmPesqOP), the
 * liquidation sheet (TFrmPesqOPLiquidacao) and the liquidation list (Tfrmpesqopsliquidacao), plus
 * the GravarLiquidacao and CancelarLiquidacao calls they use. The helpers in the anonymous
 * namespace write rows into ops, ops_liquidacao and ops_liquidacao_ops through DM->Con and read
 * back order flags, liquidation states, links and audit rows. Each slot builds its own
 * TestDatabase and TestEnvironment first, so every screen it opens works on a fresh database.
 * env.dialogHandler receives each dialog, fills or reads it and returns its result code. env.clock
 * fixes the time that gets saved, and env.messages collects the warnings that are shown.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "listaops.h"
#include "payment_orders/uopliquidacao.h"
#include "payment_orders/uopregras.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/upesqopliquidacao.h"
#include "payment_orders/upesqopsliquidacao.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/uticketimp.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace ListaOps;

namespace
{

// Inserts an order for company `empresa` (default "1"), with emission at 10/12/2026 10:00,
// favorecido 'FAV' and user '3'. A null `situacao` is sent as Nulo(), so a test can store an order
// that has no state.
void InserirOP(const QString &cod, const QVariant &situacao, const QString &sel,
               const QString &gerou, double valor, const QString &remetente,
               const QString &empresa = "1")
{
    ExecutarSql(DM->Con,
                "insert into ops (codempresa, codops, situacao, sel, gerouliquidacao, valor, "
                "emissao, remetente, favorecido, codusuario) values (?, ?, ?, ?, ?, ?, ?, ?, "
                "'FAV', '3')",
                {empresa, cod, situacao.isNull() ? Nulo() : situacao, sel, gerou, valor,
                 QDateTime(QDate(2026, 12, 10), QTime(10, 0)), remetente});
}

// Inserts a liquidation with hour 10:00 and user '3'. The defaults are state 0, date 1/12/2026,
// total 10 and company "1". `situacao` is bound as given, so callers that want SQL null must pass
// Nulo() themselves, as confirmAndCancel does.
void InserirLiquidacao(const QString &cod, const QString &remetente, const QString &nome,
                       const QString &cpf, const QString &rg, const QVariant &situacao = 0,
                       const QDate &data = QDate(2026, 12, 1), double total = 10,
                       const QString &empresa = "1")
{
    ExecutarSql(DM->Con,
                "insert into ops_liquidacao (codopliquidacao, codempresa, nome, remetente, "
                "cpfcnpj, rgie, data, hora, codusuario, situacao, total) values "
                "(?, ?, ?, ?, ?, ?, ?, '10:00:00', '3', ?, ?)",
                {cod, empresa, nome, remetente, cpf, rg, data, situacao, total});
}

// Links an order to a liquidation, always under company '1'.
void Vincular(const QString &liq, const QString &codops)
{
    ExecutarSql(DM->Con,
                "insert into ops_liquidacao_ops (codopliquidacao, codops, codempresa) "
                "values (?, ?, '1')",
                {liq, codops});
}

// Reads the gerouliquidacao flag of a company-1 order, "S" or "N" in these tests.
QString Gerou(const QString &cod)
{
    return ValorSql(DM->Con,
                    "select gerouliquidacao from ops where codempresa = '1' and "
                    "codops = ?",
                    {cod})
        .toString();
}

QString Situacao(const QString &liq)
{
    const QVariant v = ValorSql(DM->Con,
                                "select situacao from ops_liquidacao where codempresa = '1' "
                                "and codopliquidacao = ?",
                                {liq});
    // Returns SQL null as the text "null", so one string column of test data can expect null, "0",
    // "1" or "2".
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// Lists the order codes linked to a liquidation in code order. It does not filter by company.
QStringList Vinculos(const QString &liq)
{
    QSqlQuery q = ExecutarSql(DM->Con,
                              "select codops from ops_liquidacao_ops where codopliquidacao = ? "
                              "order by codops",
                              {liq});
    QStringList l;
    while (q.next())
        l << q.value(0).toString();
    return l;
}

// Joins every audit row as tabela/operacao/codops, separated by ';'. It returns an empty string
// when nothing was audited.
QString Auditoria()
{
    QSqlQuery q = ExecutarSql(DM->Con, "select tabela, operacao, codops from auditoria");
    QStringList l;
    while (q.next())
        l << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString();
    return l.join(';');
}

} // namespace

// Liquidations: gathering marked orders, the sheet, the save, the list's commands.
class TestUpesqopliquidacao : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every slot and before every data row, so Sessao() runs each time.
    void init() { Sessao(); }

    // "Liq.Financeira": open and confirmed orders of senders A then B are gathered, the
    // cancelled and the taken ones left; the sheet proposes B's first earlier party; the
    // n-th name of the drop-down gives the n-th CPF/CNPJ, duplicates included; Enter on
    // "Total" saves; the receipt follows.
    void gatherAndSave()
    {
        TestDatabase db;
        TestEnvironment env;
        // The saved date and hour come from this clock: 10/12/2026 and 15:20:05 are checked below.
        env.clock = QDateTime(QDate(2026, 12, 10), QTime(15, 20, 5));
        // Only orders 1 (open, sender A) and 4 (confirmed, sender B) qualify. Order 2 has state 3,
        // order 3 is already flagged "S", order 5 is not marked (sel "0") and order 6 is in
        // company 2. The total is 100.10 + 200.20 = 300.30, shown as "300,30".
        InserirOP("1", 0, "1", "N", 100.10, "A");
        InserirOP("2", 3, "1", "N", 500, "C");
        InserirOP("3", 1, "1", "S", 700, "D");
        InserirOP("4", 1, "1", "N", 200.20, "B");
        InserirOP("5", 0, "0", "N", 50, "B");
        InserirOP("6", 0, "1", "N", 999, "B", "2");
        // Earlier parties: A has ALFA and BETA, B has BETA and ZETA. Company 2's "AAA OUTRA" must
        // not reach the drop-down, even though it sorts first.
        InserirLiquidacao("1", "A", "ALFA", "100", "R100");
        InserirLiquidacao("2", "A", "BETA", "111", "R111");
        InserirLiquidacao("3", "B", "BETA", "222", "R222");
        InserirLiquidacao("4", "B", "ZETA", "333", "R333");
        InserirLiquidacao("5", "B", "AAA OUTRA", "999", "R999", 0, QDate(2026, 12, 1), 10, "2");
        TFrmPesqOP lista;
        lista.show();
        QString nome, cpf, rg, total, data;
        QStringList nomes, cpfs;
        QString recibo;
        // The receipt dialog is recognised first. Its codopliquidacao is kept as the code the save
        // produced.
        env.dialogHandler = [&](QDialog *d) {
            if (auto *t = qobject_cast<Tfticketimp *>(d)) {
                recibo = t->codopliquidacao;
                return 0;
            }
            auto *f = qobject_cast<TFrmPesqOPLiquidacao *>(d);
            // Dialogs that are neither the receipt nor a visible sheet are closed with result 0.
            if (!f || !Mostrar(f))
                return 0;
            nome = f->edNome->currentText();
            cpf = f->edCpfCnpj->text();
            rg = f->edRgIe->text();
            total = f->edTotal->text();
            data = f->edData->text();
            for (int i = 0; i < f->edNome->count(); ++i)
                nomes << f->edNome->itemText(i);
            // Items 1 and 2 are both "BETA". Activating them gives "111/R111" (liquidation 2) and
            // "222/R222" (liquidation 3), so the CPF/RG lookup goes by position in the list and
            // not by the name text.
            for (int i : {1, 2}) {
                f->edNome->setCurrentIndex(i);
                emit f->edNome->activated(i);
                cpfs << f->edCpfCnpj->text() + "/" + f->edRgIe->text();
            }
            QTest::keyClicks(f->edNotaFiscal, "NF-77");
            f->edTotal->setFocus();
            // Enter on the Total box triggers the save. The sheet's own result is returned as the
            // dialog's exit code.
            QTest::keyClick(f->edTotal, Qt::Key_Return);
            return f->result();
        };
        QTest::mouseClick(lista.bLiqFinanceira, Qt::LeftButton);

        QCOMPARE(nome, QString("BETA"));
        QCOMPARE(cpf, QString("222"));
        QCOMPARE(rg, QString("R222"));
        QCOMPARE(total, QString("300,30"));
        QCOMPARE(data, QString("10/12/2026"));
        QCOMPARE(nomes, (QStringList{"ALFA", "BETA", "BETA", "ZETA"}));
        QCOMPARE(cpfs, (QStringList{"111/R111", "222/R222"}));

        // Company 1 already holds codes 1 to 4, so the new code is 5. Company 2's code 5 does not
        // get in the way.
        const QString cod = "5"; // after the company's own liquidations
        QCOMPARE(recibo, cod);
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select nome, remetente, cpfcnpj, rgie, notafiscal, data, hora, "
                                  "total, situacao, codusuario from ops_liquidacao where "
                                  "codopliquidacao = ? and codempresa = '1'",
                                  {cod});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("BETA"));
        QCOMPARE(q.value(1).toString(), QString("B"));
        QCOMPARE(q.value(2).toString(), QString("222"));
        QCOMPARE(q.value(4).toString(), QString("NF-77"));
        QCOMPARE(q.value(5).toDate(), QDate(2026, 12, 10));
        QCOMPARE(q.value(6).toTime(), QTime(15, 20, 5));
        QCOMPARE(q.value(7).toDouble(), 300.30);
        // A new liquidation is saved in state 0 under user '3'.
        QCOMPARE(q.value(8).toInt(), 0);
        QCOMPARE(q.value(9).toString(), QString("3"));
        // Only the two gathered orders are linked, and both get flag "S". The cancelled and the
        // unmarked orders stay "N".
        QCOMPARE(Vinculos(cod), (QStringList{"1", "4"}));
        QCOMPARE(Gerou("1"), QString("S"));
        QCOMPARE(Gerou("4"), QString("S"));
        QCOMPARE(Gerou("2"), QString("N"));
        QCOMPARE(Gerou("5"), QString("N"));
        // One audit row records the inclusion, with the liquidation code in the codops column.
        QCOMPARE(Auditoria(), "OPS_LIQUIDACAO/INCLUSAO/" + cod);
        // The earlier liquidations keep their links.
        QCOMPARE(db.count("OPS_LIQUIDACAO_OPS"), 2);
        // The list was read again: the flags show.
        const int r = lista.TbOp_temp->locate("CODOPS", {"4"});
        QCOMPARE(lista.TbOp_temp->value(r, "GEROULIQUIDACAO").toString(), QString("S"));

        // The same orders marked again are all taken now.
        env.dialogHandler = [](QDialog *) { return 0; };
        QTest::mouseClick(lista.bLiqFinanceira, Qt::LeftButton);
        QCOMPARE(env.messages.last().text,
                 QString("Não existem OPS marcadas passiveis de serem confirmadas."));
    }

    // The checks stop the save with the focus on the box; a cancelled sheet writes nothing.
    void checksAndCancel()
    {
        TestDatabase db;
        TestEnvironment env;
        // This sender has no earlier liquidation, so the sheet must open with an empty name.
        InserirOP("1", 0, "1", "N", 100, "SEM HISTORICO");
        TFrmPesqOP lista;
        lista.show();
        QStringList avisos;
        QString foco;
        QString nomeInicial = "?";
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPLiquidacao *>(d);
            if (!f || !Mostrar(f))
                return 0;
            nomeInicial = f->edNome->currentText();
            // Saving with an empty name warns and puts the focus on edNome.
            f->bGravar->click();
            foco = QApplication::focusWidget()->objectName();
            // With a name but no CPF/CNPJ, the second save warns and moves the focus to edCpfCnpj.
            QTest::keyClicks(f->edNome->lineEdit(), "joana");
            f->bGravar->click();
            foco += "," + QApplication::focusWidget()->objectName();
            QTest::keyClick(f->edCpfCnpj, Qt::Key_Escape); // back to the name
            QTest::keyClick(f->edNome, Qt::Key_Escape);    // leaves
            // The Escape keys reject the sheet. No liquidation row is written, order 1 stays "N",
            // and no third message appears.
            return f->result();
        };
        QTest::mouseClick(lista.bLiqFinanceira, Qt::LeftButton);
        for (const auto &m : std::as_const(env.messages))
            avisos << m.text;
        QCOMPARE(avisos, (QStringList{"Nome/Razão não informado.", "CPF/CNPJ não informado."}));
        QCOMPARE(nomeInicial, QString()); // no earlier liquidation of the sender
        QCOMPARE(foco, QString("edNome,edCpfCnpj"));
        QCOMPARE(db.count("OPS_LIQUIDACAO"), 0);
        QCOMPARE(Gerou("1"), QString("N"));
    }

    // A blank sender goes through the driver as "", which the NOT NULL column takes; the
    // name typed in lower case is stored in upper case.
    void blankSenderIsSaved()
    {
        TestDatabase db;
        TestEnvironment env;
        // The sender is then forced to SQL null in the database, so the sheet receives a null
        // remetente.
        InserirOP("1", 0, "1", "N", 100, QString());
        ExecutarSql(DM->Con, "update ops set remetente = null");
        TFrmPesqOP lista;
        lista.show();
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFrmPesqOPLiquidacao *>(d);
            if (!f || !Mostrar(f))
                return 0;
            QTest::keyClicks(f->edNome->lineEdit(), "joana");
            QTest::keyClicks(f->edCpfCnpj, "123");
            f->bGravar->click();
            return f->result();
        };
        QTest::mouseClick(lista.bLiqFinanceira, Qt::LeftButton);
        // The row must hold remetente '' and the uppercased "JOANA".
        QCOMPARE(db.count("OPS_LIQUIDACAO", "remetente = '' and nome = 'JOANA'"), 1);
    }

    // An order another station took or cancelled since the list was read undoes the whole
    // save and names the order; nothing is audited.
    void staleOrderRollsTheSaveBack_data()
    {
        QTest::addColumn<QString>("mudanca");
        // Each row changes order 2 after the list would have read it: flagged, cancelled (state 3)
        // or deleted.
        QTest::newRow("taken") << "update ops set gerouliquidacao = 'S' where codops = '2'";
        QTest::newRow("cancelled") << "update ops set situacao = 3 where codops = '2'";
        QTest::newRow("deleted") << "delete from ops where codops = '2'";
    }
    void staleOrderRollsTheSaveBack()
    {
        QFETCH(QString, mudanca);
        TestDatabase db;
        TestEnvironment env;
        InserirOP("1", 0, "1", "N", 100, "A");
        InserirOP("2", 0, "1", "N", 100, "A");
        // The change is applied before GravarLiquidacao is called directly, without any screen.
        ExecutarSql(DM->Con, mudanca);
        LiquidacaoOP l;
        l.nome = "ANA";
        l.cpfcnpj = "1";
        l.data = DataLancamento;
        l.hora = QTime(10, 0);
        l.total = 200;
        l.codigos = {"1", "2"};
        // The save must throw DatabaseError with "Erro: " followed by MensagemOpAlterada for order
        // 2. Order 1 must not stay flagged, and no liquidation, link or audit row may remain, so
        // the whole save is undone.
        try {
            GravarLiquidacao(l);
            QFAIL("saved");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), QString("Erro: ") + MensagemOpAlterada("2"));
        }
        QCOMPARE(db.count("OPS_LIQUIDACAO"), 0);
        QCOMPARE(db.count("OPS_LIQUIDACAO_OPS"), 0);
        QCOMPARE(Gerou("1"), QString("N"));
        QCOMPARE(Auditoria(), QString());
    }

    // Confirm and cancel from the list, by the state the list shows and by the state the
    // database holds when the command runs.
    void confirmAndCancel_data()
    {
        // `mostrada` is liquidation 7's state when the list is filtered, and `atual` is the state
        // written just before the command. `aviso` is the last message expected (empty for none),
        // `depois` is 7's state afterwards and `gerou` is the flag of orders 1 and 2.
        QTest::addColumn<QVariant>("mostrada");
        QTest::addColumn<QVariant>("atual");
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<QString>("gerou");
        // Confirming works from null or 0 and sets 1, with the orders kept at "S". Cancelling
        // works from 0 or 1, sets 2 and frees the orders to "N".
        QTest::newRow("confirm null") << QVariant() << QVariant() << true << ""
                                      << "1"
                                      << "S";
        QTest::newRow("confirm open") << QVariant(0) << QVariant(0) << true << ""
                                      << "1"
                                      << "S";
        QTest::newRow("confirm confirmed")
            << QVariant(1) << QVariant(1) << true << "Liquidação não pode ser confirmada"
            << "1"
            << "S";
        // The list shows 0 but the database holds 2. The database state decides: confirmation is
        // refused, 7 stays 2 and orders 1 and 2 stay "S".
        QTest::newRow("confirm cancelled meanwhile")
            << QVariant(0) << QVariant(2) << true << "Liquidação não pode ser confirmada"
            << "2"
            << "S";
        QTest::newRow("cancel open") << QVariant(0) << QVariant(0) << false << ""
                                     << "2"
                                     << "N";
        QTest::newRow("cancel confirmed") << QVariant(1) << QVariant(1) << false << ""
                                          << "2"
                                          << "N";
        QTest::newRow("cancel cancelled")
            << QVariant(2) << QVariant(2) << false << "Liquidação não pode ser Cancelada"
            << "2"
            << "S";
        // The list shows 1 but the database holds 2, so cancelling is refused and the flags are
        // not reset.
        QTest::newRow("cancel cancelled meanwhile")
            << QVariant(1) << QVariant(2) << false << "Liquidação não pode ser Cancelada"
            << "2"
            << "S";
    }
    void confirmAndCancel()
    {
        QFETCH(QVariant, mostrada);
        QFETCH(QVariant, atual);
        QFETCH(bool, confirmar);
        QFETCH(QString, aviso);
        QFETCH(QString, depois);
        QFETCH(QString, gerou);
        TestDatabase db;
        TestEnvironment env;
        // Orders 1 to 3 are all flagged. Liquidation 7 holds 1 and 2, and liquidation 8 (state 0)
        // holds 3, to show that only 7's orders change.
        InserirOP("1", 0, "1", "S", 100, "A");
        InserirOP("2", 0, "1", "S", 100, "A");
        InserirOP("3", 0, "1", "S", 100, "A");
        InserirLiquidacao("7", "A", "ANA", "1", "2", mostrada.isNull() ? Nulo() : mostrada);
        InserirLiquidacao("8", "A", "ANA", "1", "2", 0);
        Vincular("7", "1");
        Vincular("7", "2");
        Vincular("8", "3");
        Tfrmpesqopsliquidacao f;
        QVERIFY(Mostrar(&f));
        // The list holds no rows until "Filtrar" is clicked.
        QVERIFY(!f.TbLiquidacao->isOpen() || f.TbLiquidacao->isEmpty());
        f.BFILTRAR->click();
        QCOMPARE(f.TbLiquidacao->recordCount(), 2);
        QVERIFY(f.TbLiquidacao->locate("CODOPLIQUIDACAO", {"7"}) >= 0);
        // The state is changed after the list read 7, so the command meets `atual` and not
        // `mostrada`.
        ExecutarSql(DM->Con, "update ops_liquidacao set situacao = ? where codopliquidacao = '7'",
                    {atual.isNull() ? Nulo() : atual});
        (confirmar ? f.Confirmar : f.Cancelar)->trigger();
        QCOMPARE(env.messages.isEmpty() ? QString() : env.messages.last().text, aviso);
        QCOMPARE(Situacao("7"), depois);
        QCOMPARE(Gerou("1"), gerou);
        QCOMPARE(Gerou("2"), gerou);
        QCOMPARE(Gerou("3"), QString("S"));               // another liquidation's order
        QCOMPARE(Vinculos("7"), (QStringList{"1", "2"})); // links are kept
        QCOMPARE(Situacao("8"), QString("0"));
        // After the command the current row is still liquidation 7.
        QCOMPARE(f.CodigoAtual(), QString("7"));
        // Neither confirming nor cancelling writes audit rows.
        QCOMPARE(Auditoria(), QString());
    }

    // Typed at once, the text lands under "Localizar:", where Enter filters by it.
    void listOpensInTheLocateBox()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirLiquidacao("1", "A", "ANA", "111", "R", 0, QDate(2026, 12, 1));
        Tfrmpesqopsliquidacao f;
        QVERIFY(Mostrar(&f));
        // The list opens with the focus in the locate text box.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.elocTexto));
        QTest::keyClicks(QApplication::focusWidget(), "ana");
        // Text typed as "ana" shows as "ANA".
        QCOMPARE(f.elocTexto->text(), QString("ANA"));
    }

    // A command the list cannot apply, refused by the state the database holds or by the
    // database itself (a lock, a check), leaves the list showing the database's rows and
    // totals as its last "Filtrar" reads them now, whatever dates were typed since.
    void refusedCommandShowsWhatTheDatabaseHolds_data()
    {
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<bool>("bancoRecusa"); // else the other station cancelled it first
        QTest::addColumn<QString>("aviso");
        // Edit4, Edit5 and Edit6 show the open, confirmed and cancelled totals.
        QTest::addColumn<QStringList>("totais"); // Aberto, Confirmado, Cancelado
        // Database refusal: 7 (10) and 9 (40) are open, giving 50,00, and 8 (20) is confirmed,
        // giving 20,00.
        QTest::newRow("confirm refused by the database")
            << true << true << "" << QStringList{"50,00", "20,00", "0,00"};
        QTest::newRow("cancel refused by the database")
            << false << true << "" << QStringList{"50,00", "20,00", "0,00"};
        // State refusal: 7 was cancelled meanwhile, so open is 9 alone (40,00), confirmed is 8
        // (20,00) and cancelled is 7 (10,00).
        QTest::newRow("confirm refused by the state")
            << true << false << "Liquidação não pode ser confirmada"
            << QStringList{"40,00", "20,00", "10,00"};
    }
    void refusedCommandShowsWhatTheDatabaseHolds()
    {
        QFETCH(bool, confirmar);
        QFETCH(bool, bancoRecusa);
        QFETCH(QString, aviso);
        QFETCH(QStringList, totais);
        TestDatabase db;
        TestEnvironment env;
        // Liquidations 7 and 8 are open, so the first filter shows an open total of 10 + 20 =
        // 30,00.
        InserirLiquidacao("7", "A", "ANA", "1", "R", 0, QDate(2026, 12, 1), 10);
        InserirLiquidacao("8", "A", "BRUNO", "2", "R", 0, QDate(2026, 12, 2), 20);
        Tfrmpesqopsliquidacao f;
        QVERIFY(Mostrar(&f));
        f.datainicial->setDate(QDate(2026, 12, 1));
        f.datafinal->setDate(QDate(2026, 12, 31));
        f.BFILTRAR->click();
        QCOMPARE(f.TbLiquidacao->recordCount(), 2);
        QCOMPARE(f.Edit4->text(), QString("30,00"));
        // Dates typed since, not filtered by.
        f.datainicial->setDate(QDate(2026, 12, 30));

        // Meanwhile another station confirms 8, adds 9 and (by the state) cancels 7.
        ExecutarSql(DM->ConAuditoria,
                    "update ops_liquidacao set situacao = 1 where codopliquidacao = '8'");
        ExecutarSql(DM->ConAuditoria,
                    "insert into ops_liquidacao (codopliquidacao, codempresa, nome, remetente, "
                    "cpfcnpj, rgie, data, hora, codusuario, situacao, total) values ('9', '1', "
                    "'CARLA', 'A', '3', 'R', '2026-12-03', '10:00:00', '3', 0, 40)");
        if (bancoRecusa) {
            // A custom exception raised by a before-update trigger on 7 makes the database reject
            // any update of that row.
            ExecutarSql(DM->Con, "create exception e_teste 'falha simulada'");
            ExecutarSql(DM->Con, "create trigger t_teste for ops_liquidacao before update as "
                                 "begin if (old.codopliquidacao = '7') then exception e_teste; "
                                 "end");
        } else {
            ExecutarSql(DM->ConAuditoria,
                        "update ops_liquidacao set situacao = 2 where codopliquidacao = '7'");
        }
        QVERIFY(f.TbLiquidacao->locate("CODOPLIQUIDACAO", {"7"}) >= 0);
        const auto comando = [&] {
            confirmar ? f.ConfirmarLiquidacaoAtual() : f.CancelarLiquidacaoAtual();
        };
        if (bancoRecusa) {
            // A database refusal comes out of the command as DatabaseError, with no message added.
            // The list is still reread, as the checks after it show.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, comando());
        } else {
            comando();
        }
        QCOMPARE(env.messages.isEmpty() ? QString() : env.messages.last().text, aviso);
        QStringList codigos;
        // Row 9, inserted by the other connection, must appear after the reread.
        for (int r = 0; r < f.TbLiquidacao->recordCount(); ++r)
            codigos << f.TbLiquidacao->value(r, "CODOPLIQUIDACAO").toString();
        codigos.sort();
        QCOMPARE(codigos, (QStringList{"7", "8", "9"}));
        QCOMPARE((QStringList{f.Edit4->text(), f.Edit5->text(), f.Edit6->text()}), totais);
    }

    // A cancelled liquidation frees its orders for a new one.
    void cancellingFreesTheOrders()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirOP("1", 0, "1", "S", 100, "A");
        // Liquidation 7 is confirmed and holds order 1, which is flagged "S".
        InserirLiquidacao("7", "A", "ANA", "1", "2", 1);
        Vincular("7", "1");
        // The first cancel returns true. The second returns false, because 7 is already cancelled.
        QVERIFY(CancelarLiquidacao("7"));
        QVERIFY(!CancelarLiquidacao("7"));
        LiquidacaoOP l;
        l.nome = "ANA";
        l.cpfcnpj = "1";
        l.data = DataLancamento;
        l.hora = QTime(10, 0);
        l.total = 100;
        l.codigos = {"1"};
        // Order 1 can be saved into a new liquidation because cancelling reset its flag. The save
        // sets the flag to "S" again.
        const QString cod = GravarLiquidacao(l);
        QCOMPARE(Vinculos(cod), QStringList{"1"});
        // Cancelling 7 kept its link, so order 1 is now linked to both liquidations.
        QCOMPARE(Vinculos("7"), QStringList{"1"});
        QCOMPARE(Gerou("1"), QString("S"));
    }

    // The list: empty until "Filtrar"; state and dates filter, totals by state of the
    // company; a sort by CPF/CNPJ makes the text box filter that column; the dates and the
    // sort come back at the next opening.
    void listFiltersSortsAndRemembers()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirLiquidacao("1", "A", "ANA", "111", "R", 0, QDate(2026, 12, 1), 10.10);
        // Liquidation 2 has a null state, which the "Aberto" filter must count as open.
        InserirLiquidacao("2", "A", "BRUNO", "222", "R", QVariant(), QDate(2026, 12, 5), 20);
        InserirLiquidacao("3", "A", "CARLA", "223", "R", 1, QDate(2026, 12, 5), 30);
        InserirLiquidacao("4", "A", "DANI", "224", "R", 2, QDate(2026, 12, 9), 40);
        InserirLiquidacao("5", "A", "EVA", "225", "R", 0, QDate(2026, 11, 9), 50);
        InserirLiquidacao("6", "A", "OUTRA", "226", "R", 0, QDate(2026, 12, 5), 60, "2");
        const auto codigos = [](Tfrmpesqopsliquidacao &f) {
            QStringList l;
            for (int r = 0; r < f.TbLiquidacao->recordCount(); ++r)
                l << f.TbLiquidacao->value(r, "CODOPLIQUIDACAO").toString();
            return l;
        };
        {
            Tfrmpesqopsliquidacao f;
            QVERIFY(Mostrar(&f));
            // Sorted by date at first, the list opens with the text box.
            QVERIFY(!f.elocTexto->isHidden());
            QVERIFY(f.elocData->isHidden());
            QVERIFY(f.eLocLista->isHidden());
            f.datainicial->setFocus();
            f.datainicial->selectAll();
            // A short typed date such as "2/12/26" is accepted. It comes back as "02/12/2026" at
            // the next opening.
            QTest::keyClicks(f.datainicial, "2/12/26");
            f.datafinal->setFocus();
            f.datafinal->selectAll();
            QTest::keyClicks(f.datafinal, "31/12/2026");
            f.cbsituacao->setFocus();
            f.BFILTRAR->click();
            // Inside 2 to 31/12 for company 1 are 2, 3 and 4. Liquidation 1 (1/12), 5 (November)
            // and 6 (company 2) are left out. The totals are open 20 (the null state counts),
            // confirmed 30 and cancelled 40.
            QCOMPARE(codigos(f), (QStringList{"2", "3", "4"}));
            QCOMPARE(f.Edit4->text(), QString("20,00"));
            QCOMPARE(f.Edit5->text(), QString("30,00"));
            QCOMPARE(f.Edit6->text(), QString("40,00"));
            // With state "Aberto", only 2 is inside the dates, since 1 and 5 fall outside them.
            f.cbsituacao->setCurrentIndex(1); // Aberto: null counts
            f.BFILTRAR->click();
            QCOMPARE(codigos(f), QStringList{"2"});
            f.cbsituacao->setCurrentIndex(0);

            ClicarTitulo(f.DBGrid1, "CPFCNPJ");
            QCOMPARE(f.CampoOrdemGrid, QString("CPFCNPJ"));
            QVERIFY(!f.elocTexto->isHidden());
            f.elocTexto->setFocus();
            // Sorted by CPF/CNPJ, "22" keeps 222, 223 and 224, and "223" keeps only 3, so the text
            // box filters that column.
            QTest::keyClicks(f.elocTexto, "22");
            QTest::keyClick(f.elocTexto, Qt::Key_Return);
            QCOMPARE(codigos(f), (QStringList{"2", "3", "4"}));
            f.elocTexto->clear();
            QTest::keyClicks(f.elocTexto, "223");
            QTest::keyClick(f.elocTexto, Qt::Key_Return);
            QCOMPARE(codigos(f), QStringList{"3"});
            // Sorted by name, the drop-down shows. It lists company 1's five names whatever the
            // dates, and company 2's OUTRA is left out.
            ClicarTitulo(f.DBGrid1, "NOME");
            QVERIFY(!f.eLocLista->isHidden());
            QCOMPARE(f.eLocLista->count(), 5); // the company's names
            // Closing stores the dates and the sort. The next list reads them when it is built,
            // before it is shown.
            f.close();
        }
        Tfrmpesqopsliquidacao g;
        QCOMPARE(g.datainicial->text(), QString("02/12/2026"));
        QCOMPARE(g.CampoOrdemGrid, QString("NOME"));
        QCOMPARE(g.OrdemGrid, QString("ASC"));
        // Sorted by name, it opens with the text box too, and the text typed there filters.
        QVERIFY(Mostrar(&g));
        QVERIFY(!g.elocTexto->isHidden());
        QVERIFY(g.eLocLista->isHidden());
        g.elocTexto->setFocus();
        QTest::keyClicks(g.elocTexto, "car");
        QTest::keyClick(g.elocTexto, Qt::Key_Return);
        QCOMPARE(codigos(g), QStringList{"3"});
    }

    // Clicks on one title: ascending, descending, then the query's order with the date as
    // the sort field and the date box shown; a click on another title starts it ascending.
    // The query's order is what the next opening finds.
    void titleClicksCycleBackToTheDate()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirLiquidacao("1", "A", "CARLA", "111", "R", 0, QDate(2026, 12, 1));
        InserirLiquidacao("2", "A", "ANA", "222", "R", 0, QDate(2026, 12, 2));
        InserirLiquidacao("3", "A", "BRUNO", "333", "R", 0, QDate(2026, 12, 3));
        const auto nomes = [](Tfrmpesqopsliquidacao &f) {
            QStringList l;
            for (int r = 0; r < f.TbLiquidacao->recordCount(); ++r)
                l << f.TbLiquidacao->value(r, "NOME").toString();
            return l;
        };
        {
            Tfrmpesqopsliquidacao f;
            QVERIFY(Mostrar(&f));
            f.datainicial->setDate(QDate(2026, 12, 1));
            f.datafinal->setDate(QDate(2026, 12, 31));
            f.BFILTRAR->click();
            QCOMPARE(f.TbLiquidacao->recordCount(), 3);

            // The first click sorts ascending and records the grid column of the field. For NOME
            // it also shows the name drop-down.
            ClicarTitulo(f.DBGrid1, "NOME");
            QCOMPARE(f.OrdemGrid, QString("ASC"));
            QCOMPARE(f.ColunaOrdemGrid, f.DBGrid1->positionOfField("NOME"));
            QCOMPARE(nomes(f), (QStringList{"ANA", "BRUNO", "CARLA"}));
            QVERIFY(!f.eLocLista->isHidden());
            ClicarTitulo(f.DBGrid1, "NOME");
            QCOMPARE(f.OrdemGrid, QString("DESC"));
            QCOMPARE(f.CampoOrdemGrid, QString("NOME"));
            QCOMPARE(nomes(f), (QStringList{"CARLA", "BRUNO", "ANA"}));
            // The third click clears the order and returns the sort field and column to DATA,
            // showing the date box instead of the drop-down.
            ClicarTitulo(f.DBGrid1, "NOME");
            QCOMPARE(f.OrdemGrid, QString());
            QCOMPARE(f.CampoOrdemGrid, QString("DATA"));
            QCOMPARE(f.ColunaOrdemGrid, f.DBGrid1->positionOfField("DATA"));
            QVERIFY(!f.elocData->isHidden());
            QVERIFY(f.eLocLista->isHidden());

            // After NOME is ascending again, a click on CPFCNPJ starts that field at ASC, whatever
            // NOME's state was.
            ClicarTitulo(f.DBGrid1, "NOME");
            ClicarTitulo(f.DBGrid1, "CPFCNPJ");
            QCOMPARE(f.OrdemGrid, QString("ASC"));
            QCOMPARE(f.CampoOrdemGrid, QString("CPFCNPJ"));
            QCOMPARE(f.ColunaOrdemGrid, f.DBGrid1->positionOfField("CPFCNPJ"));
            // Two more clicks take CPFCNPJ through DESC and back to DATA with no order. That is
            // the state the next list must read.
            ClicarTitulo(f.DBGrid1, "CPFCNPJ");
            ClicarTitulo(f.DBGrid1, "CPFCNPJ");
            f.close();
        }
        Tfrmpesqopsliquidacao g;
        QCOMPARE(g.OrdemGrid, QString());
        QCOMPARE(g.CampoOrdemGrid, QString("DATA"));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestUpesqopliquidacao)
#include "tst_upesqopliquidacao.moc"
