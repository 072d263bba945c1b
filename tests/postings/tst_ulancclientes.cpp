/*
 * Drives the client posting form TFlancClientes field by field against a test database and checks
 * what it writes. init seeds four people for company '1', one existing account row with id 900,
 * the id sequence and the parameters row, then builds a fresh form. Each test opens it, walks the
 * fields with contas and then money or gold, and checks the focus, the messages and questions
 * captured by TestEnvironment, and the CONTA and AUDITORIA rows. Globals such as CodUsuario, the
 * three Libera flags and ULancClientes::MoedaConta are reset in init because they outlive a single
 * test. cleanup destroys the form and the search dialog before the environment and the database.
 */
#include "app/uaplicacao.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/ulancclientes.h"
#include "postings/uticketimp.h"
#include "registries/upesqcli.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "support/valueentry.h"
#include "teclado.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Teclado;
using ValueEntry::Way;

// Needed so Way can be a QTest data column and be read back with QFETCH in
// figuresFollowEveryEntry.
Q_DECLARE_METATYPE(ValueEntry::Way)

// The client posting driven from the keyboard on a real database.
class TestUlancclientes : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test in init and destroyed in cleanup, so rows never carry over between
    // tests.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestEnvironment> m_env;
    // The form is built after the seed rows and DM->AbrirEmpresa, so its look-ups see this test's
    // parameters.
    std::unique_ptr<TFlancClientes> m_form;

    TFlancClientes &f() { return *m_form; }
    TestEnvironment &env() { return *m_env; }

    // Inserts a client of company '1'. The third column ("tipo2") holds the currency code: "2"
    // shows as Real and "1" as Ouro in the tests below. status defaults to "2"; the person seeded
    // with "1" is refused as not found.
    static void pessoa(const QString &codigo, const QString &nome, const QString &moeda,
                       double limite, const QString &bloqueia, const QString &status = "2")
    {
        ExecutarSql(DM->Con,
                    "insert into pessoas (codempresa, codpessoa, tipo, nome, status, tipo2, "
                    "limite, bloqueialimite, fisjur) values ('1', ?, 'C', ?, ?, ?, ?, ?, '2')",
                    {codigo, nome, status, moeda, limite, bloqueia});
    }
    // Returns the 16 columns of one CONTA row in the order of the select, so callers index them: 5
    // valor, 6 bruto, 7 mil, 8 teor, 9 fino, 10 historico, 11 debit link, 12 credit link, 13 data,
    // 14 datadigitacao, 15 codusuario. An id with no row gives an empty list.
    static QVariantList linha(const QString &id)
    {
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select codigo, tipo1, tipo2, tipo3, tipo4, valor, bruto, mil, "
                                  "teor, fino, historico, debito_idconta, credito_idconta, data, "
                                  "datadigitacao, codusuario from conta where idconta = ?",
                                  {id});
        QVariantList v;
        if (q.next())
            for (int i = 0; i < 16; ++i)
                v << q.value(i);
        return v;
    }
    void abrir() { Teclado::abrir(f()); }

    // Kind and accounts, from the first field to the currency.
    void contas(int tipo, const QString &cod1, const QString &cod2 = QString())
    {
        QCOMPARE(foco(), f().cbtipo);
        f().cbtipo->setCurrentIndex(tipo);
        enter(f().cbtipo);
        QCOMPARE(foco(), f().ecod);
        digitar(f().ecod, cod1);
        if (!cod2.isNull()) {
            QCOMPARE(foco(), f().ecodDebito);
            digitar(f().ecodDebito, cod2);
        }
        // Both paths must end on the posting type box, so a kind that asks for a second account
        // without one fails here.
        QCOMPARE(foco(), f().cbtipolanc);
    }
    // From the currency to the save question, answered yes.
    void money(const QString &valor, const QString &mil, const QString &historico = "SAQUE")
    {
        // The date is passed with Enter as it stands, so the row's date is DataLancamento from
        // init.
        f().cbtipolanc->setCurrentIndex(0);
        enter(f().cbtipolanc);
        enter(f().edata);
        QCOMPARE(foco(), f().evalor);
        digitar(f().evalor, valor);
        QCOMPARE(foco(), f().eouromil);
        digitar(f().eouromil, mil);
        QCOMPARE(foco(), f().efino);
        enter(f().efino);
        QCOMPARE(foco(), f().ehistorico);
        if (!historico.isNull()) // null: stop before the history
            digitar(f().ehistorico, historico);
    }
    // Index 1 of the posting type is gold. With gross 10, price 300 and purity 90 the fine is 10 ×
    // 90 / 100 = 9 and the value 9 × 300 = 2700, the figures transferAuditTextIsExact expects.
    void gold(const QString &bruto, const QString &mil, const QString &teor,
              const QString &historico = "COMPRA")
    {
        f().cbtipolanc->setCurrentIndex(1);
        enter(f().cbtipolanc);
        enter(f().edata);
        QCOMPARE(foco(), f().ebruto);
        digitar(f().ebruto, bruto);
        // Unlike money, the path from gross through price to purity is not checked field by field;
        // only the landing on the fine is.
        digitar(f().eouromil, mil);
        digitar(f().eteor, teor);
        QCOMPARE(foco(), f().efino);
        enter(f().efino);
        if (!historico.isNull())
            digitar(f().ehistorico, historico);
    }

private slots:
    void init()
    {
        // The database comes first, since the seed inserts below and the form both work through
        // DM->Con.
        m_db = std::make_unique<TestDatabase>();
        m_env = std::make_unique<TestEnvironment>();
        CodEmpresa = "1";
        CodUsuario = "3";
        DataLancamento = QDate(2026, 3, 2);
        DataSistema = QDate(2026, 3, 5);
        // All three permission flags start false, so the limit, the date and the minimum price are
        // enforced unless a test lifts one.
        LiberaAlteraDataLancamento = false;
        LiberaContaSemLimite = false;
        LiberaMilAbaixoMinimo = false;
        // This static survives between forms; clearing it stops a previous test's currency from
        // leaking into this one.
        ULancClientes::MoedaConta.clear();
        // MARIA has limit 100, and the seeded debit of 80 below leaves 20 available. JOAO has
        // limit 0 yet takes debits in kindsWriteTheirRows without a limit message.
        pessoa("10", "MARIA", "2", 100, "2");
        pessoa("20", "JOAO", "2", 0, "1");
        pessoa("30", "OURIVES", "1", 0, "1");
        pessoa("40", "INATIVO", "2", 0, "1", "1");
        // The pre-existing row 900: an 80 debit on MARIA with fine 0.5. Tests count rows against
        // it, so "1" in a count means nothing new was written.
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta, codigo, tipo1, tipo2, tipo3, "
                             "valor, fino) values ('1', '900', '10', 'D', 'R', 'C', 80, 0.5)");
        // The sequence starts at 0, and the tests expect the first posting to get idconta 1.
        ExecutarSql(DM->Con, "insert into sequencias (codempresa, tabela, campo, proximo) "
                             "values ('1', 'CONTA', 'IDCONTA', 0)");
        // precomilpadrao 345.67 is the proposed price source; milminimoclienteouro 280 is the
        // floor tested in creditChecksItsOwnAccountsMinimumPrice; 'N' keeps receipts off unless a
        // test changes it.
        ExecutarSql(DM->Con, "insert into parametros (codempresa, precomilpadrao, "
                             "milminimoclienteouro, impticketconta, contalancourosemteor) "
                             "values ('1', 345.67, 280, 'N', 'N')");
        DM->AbrirEmpresa("1");
        m_form = std::make_unique<TFlancClientes>();
        f().setWindowTitle("Lancamento de Clientes");
        f().tipo3 = "C";
        f().tipo4 = "C";
    }
    void cleanup()
    {
        // The form and the search dialog are destroyed while the environment and database they
        // were created under still exist.
        m_form.reset();
        delete FPesqCli;
        // Nulling the global lets the next test start without a search dialog.
        FPesqCli = nullptr;
        m_env.reset();
        m_db.reset();
    }
    void kindsWriteTheirRows_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("cod1");
        QTest::addColumn<QString>("cod2");
        // Each expected row is "id:codigo:tipo1:link", where link is the id of the paired row or
        // empty for a single-account kind.
        QTest::addColumn<QStringList>("linhas"); // id:codigo:tipo1:link
        QTest::addColumn<QString>("gerado");
        QTest::newRow("debit") << 0 << "20" << QString() << QStringList{"1:20:D:"} << "1";
        QTest::newRow("credit") << 1 << "20" << QString() << QStringList{"1:20:C:"} << "1";
        QTest::newRow("credit/debit")
            << 2 << "20" << "10" << QStringList{"1:20:C:2", "2:10:D:1"} << "1";
        QTest::newRow("debit/credit")
            << 3 << "10" << "20" << QStringList{"2:10:D:1", "1:20:C:2"} << "1";
    }
    void kindsWriteTheirRows()
    {
        QFETCH(int, tipo);
        QFETCH(QString, cod1);
        QFETCH(QString, cod2);
        QFETCH(QStringList, linhas);
        QFETCH(QString, gerado);
        abrir();
        contas(tipo, cod1, cod2);
        money("10", "250");
        // Exactly one question, the save confirmation. TestEnvironment answers it yes, since no
        // answers are queued.
        QCOMPARE(env().questions.size(), 1);
        QCOMPARE(env().questions[0].text, QStringLiteral("Deseja salvar o registro ?"));
        QVERIFY2(env().messages.isEmpty(), qPrintable(env().messages.value(0).text));
        // Counts only new rows, leaving out the seeded 900.
        QCOMPARE(m_db->count("CONTA", "idconta <> '900'"), linhas.size());
        for (const QString &esperado : linhas) {
            const QStringList p = esperado.split(':');
            const QVariantList l = linha(p[0]);
            QCOMPARE(l[0].toString(), p[1]);
            QCOMPARE(l[1].toString(), p[2]);
            QCOMPARE(l[2].toString(), QStringLiteral("R"));
            QCOMPARE(l[3].toString(), QStringLiteral("C"));
            QCOMPARE(l[4].toString(), QStringLiteral("C"));
            QCOMPARE(l[5].toDouble(), 10.0);
            QCOMPARE(l[6].toDouble(), 0.0); // money: gross 0, not null
            QVERIFY(!l[6].isNull());
            QCOMPARE(l[7].toDouble(), 250.0);
            QVERIFY(l[8].isNull()); // no purity
            // Fine for money is value over price: 10 / 250 = 0.04.
            QCOMPARE(l[9].toDouble(), 0.04);
            QCOMPARE(l[10].toString(), QStringLiteral("SAQUE"));
            // The credit row points at its debit row and the debit row at its credit row.
            QCOMPARE(l[p[2] == "C" ? 11 : 12].toString(), p[3]);
            QVERIFY(l[p[2] == "C" ? 12 : 11].isNull());
            QCOMPARE(l[13].toDate(), QDate(2026, 3, 2));
            // The posting date comes from DataLancamento (2 March) and the typing date from
            // DataSistema (5 March), so the two columns cannot be swapped unnoticed.
            QCOMPARE(l[14].toDate(), QDate(2026, 3, 5));
            QCOMPARE(l[15].toString(), QStringLiteral("3"));
        }
        QCOMPARE(CodigoGerado, gerado);
        // A transfer writes two CONTA rows but only one INCLUSAO audit row.
        QCOMPARE(m_db->count("AUDITORIA", "operacao = 'INCLUSAO'"), 1);
        // The audit row describes the last row written.
        const QStringList ultima = linhas.last().split(':');
        // For debit/credit the last expected entry is the credit row with id 1 on code 20, so the
        // audit follows that order and not the ids.
        QVERIFY(auditoria().startsWith("IDCONTA = " + ultima[0] + " ; "));
        QVERIFY(auditoria().contains(" CODIGO = " + ultima[1] + " ; "));
        QVERIFY(auditoria().contains(" TIPO1 = " + ultima[2] + " ; "));
        // Ready for the next posting: cleared, the codes kept, focus on the code.
        QCOMPARE(f().ehistorico->text(), QString());
        QCOMPARE(f().evalor->value(), 0.0);
        // The first code survives the clear so consecutive postings on the same client need no
        // retyping.
        QCOMPARE(f().ecod->text(), cod1);
        QCOMPARE(foco(), f().ecod);
        QVERIFY(f().isVisible());
    }

    void transferAuditTextIsExact()
    {
        abrir();
        contas(3, "10", "20");
        gold("10", "300", "90");
        // Debit/credit with 10 then 20: the audit text is checked word for word, with its double
        // spaces after each ';' and no separator before the second DATA. It names the credit row,
        // id 1 on JOAO.
        QCOMPARE(auditoria(),
                 QStringLiteral("IDCONTA = 1 ;  VALOR = 2700 ;  DATA = 02/03/2026 ;  TIPO3 = C ;  "
                                "TIPO4 = C ;  BRUTO = 10 ;  TEOR = 90 ;  FINO = 9 ;  MIL = 300 ;  "
                                "HISTORICO = COMPRA ;  CODUSUARIO = 3 ;  CODIGO = 20 ;  "
                                "NOME = JOAO ;  CODEMPRESA = 1 ;  TIPO1 = C ;  "
                                "DATA = 02/03/2026 TIPO2 = O ; "));
        // The debit row on 10 is id 2 and, being gold, has tipo2 'O', bruto 10, teor 90, fino 9
        // and value 2700.
        const QVariantList l = linha("2");
        QCOMPARE(l[2].toString(), QStringLiteral("O"));
        QCOMPARE(l[6].toDouble(), 10.0);
        QCOMPARE(l[8].toDouble(), 90.0);
        QCOMPARE(l[9].toDouble(), 9.0);
        QCOMPARE(l[5].toDouble(), 2700.0);
    }

    // IMPTICKETCONTA 'S': the saved posting's receipt goes to the receipt printer once the
    // user says so in "Impressão de Tickets"; 'N': nothing is asked nor printed.
    void receiptFollowsTheParameter_data()
    {
        QTest::addColumn<QString>("imprime");
        QTest::newRow("S") << "S";
        QTest::newRow("N") << "N";
    }
    void receiptFollowsTheParameter()
    {
        QFETCH(QString, imprime);
        ExecutarSql(DM->Con, "update parametros set impticketconta = ?", {imprime});
        // The cached parameters are refreshed so the form reads the new impticketconta.
        DM->qrParametros.refresh();
        ImprimirRecCtaTexto = "S";
        ImpPadraoNao = "N";
        // The printer needs the layouts in PastaLayouts, so the installed .LAY files are copied
        // from the source tree first.
        QDir().mkpath(PastaLayouts);
        const QDir instalados(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        for (const QString &nome : instalados.entryList({"*.LAY"}, QDir::Files))
            QVERIFY(QFile::copy(instalados.filePath(nome), PastaLayouts + nome));
        // The printer configuration points its port at a file in the test folder, so whatever is
        // printed can be read back as bytes.
        const QString impressora = m_db->folder().file("recibo.bin");
        QFile ini(ArquivoPosPrinter());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[PosPrinter]\nPorta=FILE:%1\nPaginaDeCodigo=850\n")
                      .arg(impressora)
                      .toUtf8());
        ini.close();
        QStringList perguntas;
        // Records every dialog's title and accepts it with Return. With 'N' the list must stay
        // empty.
        env().dialogHandler = [&](QDialog *d) {
            perguntas << d->windowTitle();
            d->show();
            QTest::keyClick(d, Qt::Key_Return);
            return d->result();
        };

        abrir();
        contas(1, "20");
        money("10", "250", "DEPOSITO");

        QVERIFY2(env().messages.isEmpty(), qPrintable(env().messages.value(0).text));
        QCOMPARE(m_db->count("CONTA", "idconta = '1'"), 1);
        QFile impresso(impressora);
        if (imprime == "S") {
            QCOMPARE(perguntas, QStringList{"Impressão de Tickets"});
            QVERIFY(impresso.open(QIODevice::ReadOnly));
            const QByteArray bytes = impresso.readAll();
            QVERIFY(bytes.contains("RECIBO DE LAN"));
            QVERIFY(bytes.contains("JOAO"));
            QVERIFY(bytes.contains("DEPOSITO"));
        } else {
            QVERIFY(perguntas.isEmpty());
            // With 'N' no receipt file is even created.
            QVERIFY(!impresso.exists());
        }
    }

    // Enter on a blank code opens the person search; its choice fills code and name.
    void blankCodeSearchesClients()
    {
        abrir();
        // Dialogs other than the person search are rejected with 0. The search gets "jo", Return
        // to search, then Return on the grid to pick the first match, JOAO with code 20.
        env().dialogHandler = [&](QDialog *d) {
            if (d != FPesqCli)
                return 0;
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return 0;
            QTest::keyClicks(FPesqCli->EditCliente, "jo");
            QTest::keyClick(FPesqCli->EditCliente, Qt::Key_Return);
            QTest::keyClick(FPesqCli->GRID_PESSOAS, Qt::Key_Return);
            return d->result();
        };
        enter(f().cbtipo);
        enter(f().ecod);
        // Waiting for activation matters: focus checks after a modal dialog fail until the form is
        // active again.
        QVERIFY(QTest::qWaitForWindowActive(&f())); // the form took the keyboard back
        QCOMPARE(foco(), f().ecod);
        QCOMPARE(f().ecod->text(), QStringLiteral("20"));
        QCOMPARE(f().Edit1->text(), QStringLiteral("JOAO"));
        QCOMPARE(FPesqCli->tipoPessoa(), QStringLiteral("C"));
        // A code already filled passes on to the posting type without opening the search again.
        enter(f().ecod);
        QCOMPARE(foco(), f().cbtipolanc);
        // An inactive or unknown code is refused on leaving.
        f().ecod->setFocus();
        f().ecod->setText("40");
        // Code 40 exists but has status "1", and gets the same message as an unknown code; the
        // field is emptied and keeps the focus.
        enter(f().ecod);
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(env().messages[0].text, QStringLiteral("Cliente não localizado !"));
        QCOMPARE(f().ecod->text(), QString());
        QCOMPARE(foco(), f().ecod);
    }

    // The debited client's limit, balance and available amount; the proposed price.
    void balanceBlockAndLimit()
    {
        abrir();
        contas(0, "10");
        // Figures for MARIA: limit 100, the seeded 80 debit shown as -80,00, and 20,00 still
        // available.
        QCOMPARE(f().lblimite->text(), QStringLiteral("100,00"));
        QCOMPARE(f().lbdebito->text(), QStringLiteral("-80,00"));
        QCOMPARE(f().lbdebito2->text(), QStringLiteral("Débito"));
        QCOMPARE(f().lbsaldo->text(), QStringLiteral("20,00"));
        QCOMPARE(f().lbsituacao->text(), QStringLiteral("Liberado"));
        QCOMPARE(f().lbmoeda->text(), QStringLiteral("Moeda: Real"));
        QCOMPARE(f().eouromil->value(), 300.0); // 345.67 to the hundred
        QVERIFY(!f().pnlTampaSaldo->isVisible());

        // 20.01 goes 0.01 over the 20 available, so the save is refused with the permission
        // message.
        money("20.01", "250");
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(env().messages[0].text,
                 QStringLiteral("Usuário sem permissão,\rConta com limite estourado"));
        QCOMPARE(env().messages[0].title, QStringLiteral("Atenção"));
        // Only the seeded row remains and nothing is audited: the refusal comes before any write.
        QCOMPARE(m_db->count("CONTA"), 1);
        QCOMPARE(m_db->count("AUDITORIA"), 0);
        // The entries stay for the clerk to mend.
        QCOMPARE(f().ehistorico->text(), QStringLiteral("SAQUE"));
        QCOMPARE(f().evalor->value(), 20.01);
        f().evalor->setFocus();
        QTest::keyClicks(f().evalor, "20");
        f().ehistorico->setFocus();
        // Enter on the history retries the save after the value is retyped; no second message
        // appears and a row is written.
        enter(f().ehistorico);
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(m_db->count("CONTA"), 2);
    }

    void goldClientBalanceInFine()
    {
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta, codigo, tipo1, tipo2, tipo3, "
                             "valor, fino) values ('1', '901', '30', 'C', 'R', 'C', 900, 3.25)");
        abrir();
        contas(0, "30");
        QCOMPARE(f().lbdebito->text(), QStringLiteral("3,25"));
        QCOMPARE(f().lbdebito2->text(), QStringLiteral("Crédito"));
        QCOMPARE(f().lbmoeda->text(), QStringLiteral("Moeda: Ouro"));
    }

    // A restricted account: its figures are covered, the posting goes on.
    void restrictedAccountIsCoveredAndPosts()
    {
        // Blocks person 20 for user 3, the CodUsuario set in init.
        ExecutarSql(DM->Con, "insert into pessoabloqusuario (codpessoabloqusuario, codempresa, "
                             "codpessoa, codusuario) values ('1', '1', '20', '3')");
        abrir();
        contas(0, "20");
        QVERIFY(f().pnlTampaSaldo->isVisible());
        const QRect tampa = f().pnlTampaSaldo->geometry();
        // The cover must span both the balance and the limit labels, not just sit over one.
        QVERIFY(tampa.contains(f().lbsaldo->geometry()));
        QVERIFY(tampa.contains(f().lblimite->geometry()));
        money("10", "250");
        QCOMPARE(m_db->count("CONTA", "codigo = '20'"), 1);
        // The cover goes away once the posting is saved, ready for the next one.
        QVERIFY(!f().pnlTampaSaldo->isVisible());
    }

    // The price is checked against the credited account's own currency, looked up at the
    // save when the clerk never left its field.
    void creditChecksItsOwnAccountsMinimumPrice()
    {
        // A currency left in the static by an earlier debit must not decide the check for this
        // credit.
        ULancClientes::MoedaConta = "2"; // the last debited client was a money client
        // The code is set without leaving the field, so no look-up runs. The form must find
        // OURIVES's gold currency at the save.
        f().ecod->setText("30");
        f().Edit1->setText("OURIVES");
        abrir();
        f().cbtipo->setCurrentIndex(1);
        // The mouse focus reason mimics a click that skips the code field's leave handling.
        f().cbtipolanc->setFocus(Qt::MouseFocusReason); // clicked past the code
        f().cbtipolanc->setCurrentIndex(0);
        enter(f().cbtipolanc);
        enter(f().edata);
        digitar(f().evalor, "100");
        // 279.99 is just under milminimoclienteouro 280, so the gold client's floor applies.
        digitar(f().eouromil, "279.99");
        enter(f().efino);
        digitar(f().ehistorico, "DEPOSITO");
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(env().messages[0].text,
                 QStringLiteral("Usuário sem permissão para lancamento de preço do mil abaixo do "
                                "mil mínimo para Cliente Ouro!"));
        QCOMPARE(m_db->count("CONTA"), 1);
        // Lifting the permission lets the same entries save on the next Enter.
        LiberaMilAbaixoMinimo = true;
        f().ehistorico->setFocus();
        enter(f().ehistorico);
        QCOMPARE(m_db->count("CONTA", "codigo = '30'"), 1);
    }

    void failedCheckWritesNothingAndFocusesWhereSaid()
    {
        abrir();
        contas(2, "20", "10");
        f().ecodDebito->setFocus();
        // Setting the debit account to 20 makes credit and debit the same client.
        f().ecodDebito->setText("20");
        enter(f().ecodDebito);
        money("10", "250");
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(env().messages[0].text,
                 QStringLiteral("Conta de Crédito e Débito não podem ser iguais."));
        // The check puts the focus back on the first code, and the entries stay.
        QCOMPARE(foco(), f().ecod);
        QCOMPARE(m_db->count("CONTA"), 1);
        QCOMPARE(f().ehistorico->text(), QStringLiteral("SAQUE"));
    }

    // A money posting without a value is typed by its gross, taken as fine.
    void moneyByGross()
    {
        abrir();
        contas(1, "20");
        f().cbtipolanc->setCurrentIndex(0);
        enter(f().cbtipolanc);
        enter(f().edata);
        // A zero value turns the posting to gross entry: the value field is disabled and focus
        // moves to gross.
        enter(f().evalor); // left at 0
        // QTRY_COMPARE waits because the focus move may be delivered through the event loop.
        QTRY_COMPARE(foco(), f().ebruto);
        QVERIFY(!f().evalor->isEnabled());
        digitar(f().ebruto, "4");
        QCOMPARE(foco(), f().eouromil);
        digitar(f().eouromil, "250");
        // Gross 4 taken as fine at 250 gives value 1000 and fine 4, yet the row stores bruto 0.
        QCOMPARE(f().evalor->value(), 1000.0);
        QCOMPARE(f().efino->value(), 4.0);
        f().ehistorico->setFocus();
        digitar(f().ehistorico, "BRUTO");
        const QVariantList l = linha("1");
        QCOMPARE(l[5].toDouble(), 1000.0);
        QCOMPARE(l[9].toDouble(), 4.0);
        QCOMPARE(l[6].toDouble(), 0.0);
    }

    // Value and fine follow each amount field's value whichever way it came in, and the save
    // stores what the form shows. A debit on JOAO typed up to the fine: in money 1000 at 250
    // (fine 4), in gold 10 at 300 and purity 90 (fine 9, value 2700).
    void figuresFollowEveryEntry_data()
    {
        QTest::addColumn<bool>("ouro");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<Way>("forma");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("fino");
        QTest::addColumn<QString>("aviso");
        struct Caso {
            bool ouro;
            const char *campo, *texto;
            double valor, mil, fino;
        };
        // Worked cases from the starting figures. Money 1500 at 250 gives fine 6, and price 200
        // gives 1000 / 200 = 5. Gold gross 20 gives fine 18 and value 5400, purity 75 gives fine
        // 7.5 and value 2250, and price 200 gives 9 × 200 = 1800.
        const Caso casos[] = {
            {false, "evalor", "1.500,00", 1500, 250, 6},
            {false, "eouromil", "200", 1000, 200, 5},
            {true, "ebruto", "20", 5400, 300, 18},
            {true, "eteor", "75", 2250, 300, 7.5},
            {true, "eouromil", "200", 1800, 200, 9},
        };
        // Every case runs under each entry way that ValueEntry offers, none expecting a message.
        for (const auto &[nome, forma] : ValueEntry::ways())
            for (const Caso &c : casos)
                QTest::addRow("%s %s: %s", c.ouro ? "gold" : "money", c.campo, nome)
                    << c.ouro << c.campo << forma << c.texto << c.valor << c.mil << c.fino << "";
        // Typing too many digits is refused: the figures stay at the starting 1000/250/4 or
        // 2700/300/9, and one message mentions the digits.
        for (const Caso &c : casos)
            QTest::addRow("%s %s: refused", c.ouro ? "gold" : "money", c.campo)
                << c.ouro << c.campo << Way::RefusedTyping << ValueEntry::tooManyDigits()
                << (c.ouro ? 2700.0 : 1000.0) << (c.ouro ? 300.0 : 250.0)
                << (c.ouro ? 9.0 : 4.0) << "algarismos";
        // A pasted purity that would push the value past its bound is refused with a message
        // naming both fields; the figures stay as they were.
        QTest::newRow("gold eteor: bound")
            << true << "eteor" << Way::PasteText << "9.999.999.999.999" << 2700.0 << 300.0 << 9.0
            << "em \"Teor\" não foi aceito: com ele, \"Valor\" passaria";
    }
    void figuresFollowEveryEntry()
    {
        QFETCH(bool, ouro);
        QFETCH(QString, campo);
        QFETCH(Way, forma);
        QFETCH(QString, texto);
        QFETCH(double, valor);
        QFETCH(double, mil);
        QFETCH(double, fino);
        QFETCH(QString, aviso);
        // Some ways depend on the X11 selection and are skipped where it is missing.
        if (!ValueEntry::available(forma))
            QSKIP("no X11 selection on this platform");
        abrir();
        contas(0, "20");
        if (ouro)
            gold("10", "300", "90", QString());
        else
            money("1000", "250", QString());
        QCOMPARE(foco(), f().ehistorico);
        ValueEntry::enter(f().findChild<AmountEdit *>(campo), forma, texto);
        // The three figures are compared as one string so a failure shows them all at once.
        QCOMPARE(QStringLiteral("valor %1 mil %2 fino %3")
                     .arg(f().evalor->value())
                     .arg(f().eouromil->value())
                     .arg(f().efino->value()),
                 QStringLiteral("valor %1 mil %2 fino %3").arg(valor).arg(mil).arg(fino));
        if (aviso.isEmpty()) {
            QVERIFY2(env().messages.isEmpty(), qPrintable(env().messages.value(0).text));
        } else {
            QCOMPARE(env().messages.size(), 1);
            QVERIFY2(env().messages[0].text.contains(aviso), qPrintable(env().messages[0].text));
        }
        // The refusal message is cleared so the save that follows must add none.
        env().messages.clear();
        f().ehistorico->setFocus();
        digitar(f().ehistorico, "X");
        QVERIFY2(env().messages.isEmpty(), qPrintable(env().messages.value(0).text));
        const QVariantList l = linha("1");
        QVERIFY(!l.isEmpty());
        // The stored row must match what the form showed, not a recomputation.
        QCOMPARE(QStringLiteral("valor %1 mil %2 fino %3")
                     .arg(l[5].toDouble())
                     .arg(l[7].toDouble())
                     .arg(l[9].toDouble()),
                 QStringLiteral("valor %1 mil %2 fino %3").arg(valor).arg(mil).arg(fino));
    }

    // The price a debited account's look-up proposes is a value set by code: the fine follows
    // it and the save stores them together.
    void proposedPriceMovesTheFine()
    {
        abrir();
        contas(3, "20", "10");
        money("1000", "250", QString());
        QCOMPARE(f().efino->value(), 4.0);
        // Raising the default price to 500 and reopening the company gives the look-up a new price
        // to propose.
        ExecutarSql(DM->Con, "update parametros set precomilpadrao = 500 where codempresa = '1'");
        DM->AbrirEmpresa("1");
        f().ecod->setFocus();
        f().ecod->clear();
        QTest::keyClicks(f().ecod, "20");
        // Leaving the code runs the look-up again. The proposed 500 replaces 250 and the fine
        // follows: 1000 / 500 = 2.
        enter(f().ecod); // left: looked up again
        QCOMPARE(f().eouromil->value(), 500.0);
        QCOMPARE(f().efino->value(), 2.0);
        f().ehistorico->setFocus();
        digitar(f().ehistorico, "X");
        QCOMPARE(linha("2")[7].toDouble(), 500.0);
        QCOMPARE(linha("2")[9].toDouble(), 2.0);
    }

    // Entering the fine rounds it (ABNT), without computing the value again.
    void fineRoundedOnEntering()
    {
        abrir();
        contas(1, "20");
        f().cbtipolanc->setCurrentIndex(1);
        enter(f().cbtipolanc);
        enter(f().edata);
        digitar(f().ebruto, "10");
        digitar(f().eouromil, "300");
        // Purity 23.456 with gross 10 gives fine 2.3456. The field shows 2.35 and the value uses
        // the unrounded fine: 2.3456 × 300 = 703.68.
        digitar(f().eteor, "23,456");
        QCOMPARE(foco(), f().efino);
        QCOMPARE(f().efino->value(), 2.35);
        QCOMPARE(f().evalor->value(), 2.3456 * 300);
        // Entering the fine rounds it to 2.35 but leaves the value at 703.68, not 2.35 × 300 =
        // 705.
        enter(f().efino);
        digitar(f().ehistorico, "X");
        QCOMPARE(linha("1")[9].toDouble(), 2.35);
        QCOMPARE(linha("1")[5].toDouble(), 703.68);
    }

    // An impossible date is refused as invalid (not as missing) where it is typed and again
    // by the save, and the field keeps it.
    void badDateIsRefusedAsInvalidAndTextsKeepToTheirColumns()
    {
        LiberaAlteraDataLancamento = true;
        abrir();
        contas(1, "20");
        // The code field takes at most 12 characters.
        QCOMPARE(f().ecod->maxLength(), 12);
        enter(f().cbtipolanc);
        f().edata->selectAll();
        // 31 February is well formed but impossible, so it must be reported as invalid, not as
        // missing.
        QTest::keyClicks(f().edata, "31/02/2026");
        enter(f().edata);
        const QString invalida =
            QStringLiteral("Data inválida: \"31/02/2026\". Digite a data como dd/mm/aaaa.");
        QCOMPARE(foco(), f().edata);
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(env().messages.value(0).text, invalida);
        // Tab is refused with the date: the cashier clicks into Valor to go on.
        f().evalor->setFocus(Qt::MouseFocusReason);
        digitar(f().evalor, "10");
        digitar(f().eouromil, "250");
        enter(f().efino);
        // A 150-character history: the save reports the bad date again in its last message and
        // writes nothing.
        digitar(f().ehistorico, QString(150, QLatin1Char('H')));
        QVERIFY(env().messages.size() >= 2);
        QVERIFY2(env().messages.last().text.endsWith(invalida),
                 qPrintable(env().messages.last().text));
        QCOMPARE(foco(), f().edata);
        QCOMPARE(f().edata->text(), QStringLiteral("31/02/2026"));
        QCOMPARE(m_db->count("CONTA"), 1);
        f().edata->setDate(QDate(2026, 3, 1));
        f().ehistorico->setFocus();
        enter(f().ehistorico);
        // Once the date is valid the row saves, with its history cut to 100 characters.
        QCOMPARE(linha("1")[10].toString(), QString(100, QLatin1Char('H')));
        QCOMPARE(linha("1")[13].toDate(), QDate(2026, 3, 1));
    }

    // The server refusing the second row of a transfer: one error, nothing written, nothing
    // audited, the entries stay.
    void refusedSecondRowLeavesNoHalfTransfer()
    {
        // The exception and trigger fire only on a debit row linked to a credit, which is the
        // second row of a credit/debit transfer.
        ExecutarSql(DM->Con, "create exception E_TESTE 'segunda linha recusada'");
        ExecutarSql(DM->Con, "create trigger CONTA_TESTE for CONTA active before insert as "
                             "begin if (new.tipo1 = 'D' and new.credito_idconta is not null) "
                             "then exception E_TESTE; end");
        abrir();
        contas(2, "20", "10");
        money("10", "250");
        QCOMPARE(env().messages.size(), 1);
        QVERIFY2(env().messages[0].text.startsWith("Erro:"), qPrintable(env().messages[0].text));
        QVERIFY(env().messages[0].text.contains("segunda linha recusada"));
        // Only the seeded row remains: the first row of the transfer was not kept either.
        QCOMPARE(m_db->count("CONTA"), 1);
        QCOMPARE(m_db->count("AUDITORIA"), 0);
        QCOMPARE(f().ehistorico->text(), QStringLiteral("SAQUE"));
        QCOMPARE(f().evalor->value(), 10.0);
        // No transaction is left open after the failure, so the next save can start its own.
        QVERIFY(!DM->trans.isActive());
    }

    // Opened by the cash front (Tag 1): one save closes the form with Tag 2.
    void cashFrontTagClosesAfterASave()
    {
        f().Tag = 1;
        abrir();
        contas(1, "20");
        money("10", "250");
        // After the save the Tag moves from 1 to 2, the form hides and its dialog result is
        // Accepted.
        QCOMPARE(f().Tag, 2);
        QVERIFY(!f().isVisible());
        QCOMPARE(f().result(), int(QDialog::Accepted));
    }

    void noToTheQuestionClearsAndEscOnTheKindCloses()
    {
        // The queued answer says no to the save question.
        env().answers = {false};
        abrir();
        contas(1, "20");
        money("10", "250");
        // Saying no writes nothing but still clears the entries and returns to the code, like a
        // save would.
        QCOMPARE(m_db->count("CONTA"), 1);
        QCOMPARE(f().ehistorico->text(), QString());
        QCOMPARE(foco(), f().ecod);
        // Esc steps back one field, from the code to the kind, without closing.
        QTest::keyClick(f().ecod, Qt::Key_Escape);
        QCOMPARE(foco(), f().cbtipo);
        QVERIFY(f().isVisible());
        // Esc on the first field closes the form.
        QTest::keyClick(f().cbtipo, Qt::Key_Escape);
        QVERIFY(!f().isVisible());
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object and the widgets it builds.
    TAplicacao app(argc, argv);
    TestUlancclientes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ulancclientes.moc"
