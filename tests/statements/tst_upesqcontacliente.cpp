/*
 * Drives the client current-account search screen TFpesqcontacliente as a user would. It runs
 * against a test database seeded through lanc and razao, and a test environment that records
 * messages and answers dialogs (dialogHandler) and file prompts (fileAnswer). Searches are typed
 * through pesquisar, and results are read from the in-memory dataset sqlconta with coluna and from
 * the amount boxes. The statement tests go through the TFextratocliente dialog and read back the
 * PDFs it produces. One test seeds three thousand postings to check that rows load as the grid
 * scrolls and that running balances match a window-function query over the same period.
 */
#include "app/uprincipal.h"
#include "data/udm.h"
#include "extratofixture.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/radiogroup.h"
#include "postings/ulancclientes.h"
#include "registries/upesqcli.h"
#include "statements/uextratocliente.h"
#include "statements/upesqcontacliente.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QtTest>

using namespace extrato;

// The date order as the statement sends it: the account's dates along its index.
static const QRegularExpression
    OrdemDasDatas(QStringLiteral("order by (a\\.codigo asc, )?a\\.data asc"));

// The client current account driven as a user does, and its statement read back from PDF.
class TestUpesqcontacliente : public QObject
{
    Q_OBJECT

private:
    // Inserts one posting for company 1 with TIPO3 'C' and a fixed thousand price of 310.5, which
    // the report shows. TIPO1 and TIPO4 are QVariants, so a default QVariant stores a null. The
    // typing date equals the posting date, and user '1' is the one razao names CAIXA1.
    static void lanc(int id, const QString &data, const QVariant &tipo1, const QVariant &tipo4,
                     double valor, double fino, const QString &historico,
                     const QString &tipo2 = "R", double bruto = 0, const QString &codigo = "7")
    {
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, bruto, mil, historico, codusuario, datadigitacao) "
                    "values ('1', ?, ?, ?, ?, ?, 'C', ?, ?, ?, ?, 310.5, ?, '1', ?)",
                    {QString::number(id), codigo, QDate::fromString(data, "dd/MM/yyyy"), tipo1,
                     tipo2, tipo4, valor, fino, bruto, historico,
                     QDate::fromString(data, "dd/MM/yyyy")});
    }
    // Client 7 with a previous balance of 60 (a remittance 'N' counts there) and 5 gold
    // postings; in March: C 50, D 30 (empty TIPO4), C 999 'N', D 10 (null TIPO4).
    static void razao(const QString &subtotal = "S")
    {
        // The parameter row sets usasubtotalpesquisa. "S" shows the running-balance columns, and
        // withoutRunningBalancesSortsInMemory passes "N" to hide them.
        ExecutarSql(DM->Con, "insert into parametros (codempresa, usasubtotalpesquisa) values "
                             "('1', ?)",
                    {subtotal});
        DM->AbrirEmpresa("1");
        ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) values "
                             "('1', '1', 'CAIXA1')");
        // Client 8 has status "1" and is expected not found, and client 9 is blocked for user 1 by
        // the row inserted next.
        for (const auto &[cod, nome, status] :
             QList<std::tuple<QString, QString, QString>>{{"7", "MARIA DA SILVA", "2"},
                                                         {"8", "JOAO INATIVO", "1"},
                                                         {"9", "ANA RESTRITA", "2"}}) {
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, status, fisjur, "
                        "tipo2) values ('1', ?, 'C', ?, ?, '2', '2')",
                        {cod, nome, status});
        }
        ExecutarSql(DM->Con, "insert into pessoabloqusuario (codpessoabloqusuario, codempresa, "
                             "codpessoa, codusuario) values ('1', '1', '9', '1')");
        // Previous balance: 100 - 40 = 60 in money and 10 - 4 = 6 in fine. The 'N' remittance
        // counts here, unlike in the period rows.
        lanc(1, "10/02/2025", "C", "C", 100, 10, "DEPOSITO ANTERIOR", "R");
        lanc(2, "11/02/2025", "D", "N", 40, 4, "REMESSA ANTERIOR", "O", 5);
        lanc(3, "01/03/2025", "C", "C", 50, 5, "DEPOSITO EM CONTA", "O", 6);
        lanc(4, "05/03/2025", "D", "", 30, 3, "SAQUE", "R");
        lanc(5, "10/03/2025", "C", "N", 999, 9, "REMESSA DE OURO", "O", 10);
        lanc(6, "20/03/2025", "D", QVariant(), 10, 1, "TARIFA", "R");
        // Posting 7 falls after March and posting 8 belongs to client 8, so neither enters the
        // March search.
        lanc(7, "01/04/2025", "C", "C", 500, 50, "DEPOIS DO PERIODO", "R");
        lanc(8, "01/03/2025", "C", "C", 777, 7, "OUTRO CLIENTE", "R", 0, "8");
    }
    // Types the client and the period as a cashier does, ending with Enter in the end date.
    static void pesquisar(TFpesqcontacliente &f, const QString &codigo = "7",
                          const QString &inicio = "1/3/2025", const QString &fim = "31/3/2025")
    {
        // The fixture types code, start and end and finishes with Enter in the end date, which
        // runs the search.
        digitarContaPeriodo(f, codigo, inicio, fim);
    }
    static QStringList coluna(TFpesqcontacliente &f, const QString &campo)
    {
        // Formats each value as the screen does ("110,00"), so comparisons ignore floating-point
        // noise.
        QStringList r;
        MemoryDataset *ds = f.sqlconta;
        for (int i = 0; i < ds->recordCount(); ++i)
            r << FormataValor(ds->value(i, campo).toDouble());
        return r;
    }

private slots:
    void init() { sessao(false, QDate(2025, 4, 2)); }

    void searchWalksBalancesAndTotals()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontacliente f;
        ativar(&f);
        QCOMPARE(QApplication::focusWidget(), f.ecod);
        pesquisar(f);
        QCOMPARE(f.edNome->text(), "MARIA DA SILVA");
        QVERIFY(env.messages.isEmpty());
        QVERIFY(f.sqlconta->isOpen());
        // Rows in date order; the 'N' remittance keeps the balance of the row before it and
        // the null TIPO4 counts as 'C'.
        QCOMPARE(coluna(f, "SUBTOTALR"), QStringList({"110,00", "80,00", "80,00", "70,00"}));
        // Fine follows the same walk: 6 + 5 = 11, -3 = 8, 8, -1 = 7.
        QCOMPARE(coluna(f, "SUBTOTALO"), QStringList({"11,00", "8,00", "8,00", "7,00"}));
        QCOMPARE(f.saldoareal->value(), 60.0);
        QCOMPARE(f.saldoaouro->value(), 6.0);
        QCOMPARE(f.creditoreal->value(), 50.0);
        // Debits 30 + 10 = 40, so the period gives 50 - 40 = 10.
        QCOMPARE(f.debitoreal->value(), 40.0);
        QCOMPARE(f.saldoperiodoreal->value(), 10.0);
        QCOMPARE(f.saldoreal->value(), 70.0);
        QCOMPARE(f.saldoouro->value(), 7.0);
        QCOMPARE(f.lbRegs->text(), "Regs: 4");
        // Gold of every date: fine 10 - 4 + 5 + 9 = ... over gross 5 + 6 + 10 signed.
        QCOMPARE(f.mediafino->value(), (5.0 - 4.0 + 9.0) / (6.0 - 5.0 + 10.0));
        QCOMPARE(f.DBGrid1->column(7).title, "Sub-Total Real");
        QCOMPARE(f.sqlconta->value(0, "USUARIO").toString(), "CAIXA1");

        // Currency and type filters apply to rows and previous balance alike.
        f.rdmoeda->setItemIndex(1);
        f.rdtipo->setItemIndex(2);
        QVERIFY(f.buscaconta(true));
        QCOMPARE(f.saldoareal->value(), 0.0);
        QCOMPARE(coluna(f, "SUBTOTALR"), QStringList({"-30,00", "-40,00"}));

        // A period without postings.
        f.rdmoeda->setItemIndex(0);
        f.rdtipo->setItemIndex(0);
        f.dtinicio->setDate(QDate(2026, 1, 1));
        f.dtfinal->setDate(QDate(2026, 1, 31));
        // An empty period still succeeds: no rows, zero totals, and the final balance equals the
        // previous one.
        QVERIFY(f.buscaconta(true));
        QCOMPARE(f.lbRegs->text(), "Regs: 0");
        QCOMPARE(f.creditoreal->value(), 0.0);
        QCOMPARE(f.saldoperiodoouro->value(), 0.0);
        QCOMPARE(f.saldoreal->value(), f.saldoareal->value());
    }

    // A period of many postings: the first screen comes before the rest is read, the rows
    // come by date and, in a day, by their ids as numbers, and every row's running balance
    // and the totals equal what plain SQL over the whole period gives.
    void aLongPeriodLoadsAsTheGridScrolls()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        // 3000 postings of client 7 in March, ids of three to five digits, typed in no order.
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; declare k integer; begin "
                    "while (i < 3000) do begin k = mod(i * 1777, 3000); "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, historico, codusuario) values ('1', "
                    "iif(mod(:k, 3) = 0, 100 + :k, 10000 + :k), '7', "
                    "dateadd(day, mod(:k * 7, 31), date '2025-03-01'), "
                    "iif(mod(:k, 3) = 1, 'D', 'C'), iif(mod(:k, 4) = 0, 'O', 'R'), 'C', "
                    "decode(mod(:k, 5), 0, 'N', 1, '', 2, null, 'C'), mod(:k * 37, 1000) / 100.0, "
                    "mod(:k, 7) / 10.0, 'H' || :k, '1'); i = i + 1; end end");
        TFpesqcontacliente f;
        f.resize(900, 500);
        ativar(&f);
        pesquisar(f);
        QVERIFY(env.messages.isEmpty());
        // Right after the search only the first screen of rows is in memory.
        QVERIFY(f.sqlconta->hasPendingRows());
        QVERIFY(f.sqlconta->rowCount() < 3000);

        // What plain SQL says of the period: the walk over every row in the date order.
        const QString contaNoSaldo = "(a.tipo4 = 'C' or a.tipo4 = '' or a.tipo4 is null)";
        // Running sums over date and then the numeric id give the expected balance of each row;
        // the previous balance of 60 and 6 is added below.
        QSqlQuery q = ExecutarSql(
            DM->Con,
            "select a.idconta, sum(iif(" + contaNoSaldo + ", iif(a.tipo1 = 'C', a.valor, "
            "-a.valor), 0)) over (order by a.data, cast(a.idconta as integer)), "
            "sum(iif(" + contaNoSaldo + ", iif(a.tipo1 = 'C', a.fino, -a.fino), 0)) over "
            "(order by a.data, cast(a.idconta as integer)) from conta a where a.codigo = '7' "
            "and a.data between '2025-03-01' and '2025-03-31' and a.idconta <> '0' "
            "order by a.data, cast(a.idconta as integer)");
        QStringList ids, real, fino;
        while (q.next()) {
            ids << q.value(0).toString();
            real << FormataValor(60 + q.value(1).toDouble());
            fino << FormataValor(6 + q.value(2).toDouble());
        }
        // 3000 seeded rows plus the four March postings of razao.
        QCOMPARE(ids.size(), 3004);
        const double creditos = ValorSql(DM->Con,
                                         "select sum(valor) from conta a where codigo = '7' and "
                                         "data between '2025-03-01' and '2025-03-31' and "
                                         "tipo1 = 'C' and " + contaNoSaldo)
                                    .toDouble();
        // The totals already cover every row, although most have not been read yet.
        QCOMPARE(FormataValor(f.creditoreal->value()), FormataValor(creditos));
        QCOMPARE(FormataValor(f.saldoreal->value()), real.last());
        QCOMPARE(f.lbRegs->text(), "Regs: 3004");

        // Ctrl+End pulls in the remaining rows, after which each id and sub-total is compared in
        // order.
        QTest::keyClick(f.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!f.sqlconta->hasPendingRows());
        QStringList linhas;
        for (int i = 0; i < f.sqlconta->rowCount(); ++i)
            linhas << f.sqlconta->value(i, "IDCONTA").toString();
        QCOMPARE(linhas, ids);
        QCOMPARE(coluna(f, "SUBTOTALR"), real);
        QCOMPARE(coluna(f, "SUBTOTALO"), fino);

        // A page closed while its rows still come goes cleanly, and the next one reads again.
        for (int vez = 0; vez < 2; ++vez) {
            TFpesqcontacliente g;
            g.resize(900, 500);
            ativar(&g);
            pesquisar(g);
            QVERIFY(g.sqlconta->hasPendingRows());
            QCOMPARE(g.sqlconta->value(0, "IDCONTA").toString(), ids.first());
            g.close();
        }
        QVERIFY(env.messages.isEmpty());
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("no client") << "" << "" << "" << "Cliente não selecionado para a pesquisa !"
                                   << "ecod";
        QTest::newRow("no start") << "7" << "" << "" << "Data inicial para a pesquisa não selecionada !"
                                  << "dtinicio";
        // 31/02/2025 does not parse, so the date check reports the text and keeps focus on the
        // start date.
        QTest::newRow("invalid start")
            << "7" << "31/02/2025" << "31/03/2025"
            << "Data inválida: \"31/02/2025\". Digite a data como dd/mm/aaaa." << "dtinicio";
        QTest::newRow("no end") << "7" << "01/03/2025" << "" << "Data final para a pesquisa não selecionada !"
                                << "dtfinal";
        QTest::newRow("restricted") << "9" << "01/03/2025" << "31/03/2025"
                                    << "Conta restrita para esse usuário !" << "ecod";
    }
    void checksInOrder()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontacliente f;
        ativar(&f);
        f.ecod->setText(codigo);
        f.dtinicio->setText(inicio);
        f.dtfinal->setText(fim);
        f.bpesquisar->setFocus();
        QTest::keyClick(f.bpesquisar, Qt::Key_Return);
        // One message, titled "Atenção", and focus on the field that failed.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, mensagem);
        QCOMPARE(env.messages.first().title, "Atenção");
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        QVERIFY(!f.sqlconta->isOpen()); // nothing was queried
    }

    // Letters, a quote, too many digits or an inactive client: not found, then the search.
    void unknownCodeOpensTheClientSearch_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("letters") << "7A";
        QTest::newRow("quote") << "7'";
        QTest::newRow("too long") << "1234567890123";
        QTest::newRow("inactive") << "8";
    }
    void unknownCodeOpensTheClientSearch()
    {
        QFETCH(QString, codigo);
        TestDatabase db;
        TestEnvironment env;
        razao();
        int buscas = 0;
        // The fixture handler answers the client search with 7 and counts in buscas each time it
        // opens.
        env.dialogHandler = escolherPessoa("7", "MARIA DA SILVA", buscas);
        TFpesqcontacliente f;
        ativar(&f);
        f.ecod->setFocus();
        QTest::keyClicks(f.ecod, codigo);
        QTest::keyClick(f.ecod, Qt::Key_Return);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Cliente não localizado !");
        QCOMPARE(buscas, 1);
        QCOMPARE(f.ecod->text(), "7");
        QCOMPARE(f.edNome->text(), "MARIA DA SILVA");
        // After the pick, both boxes hold client 7 and focus moves to the start date.
        QCOMPARE(QApplication::focusWidget(), f.dtinicio);
        // Leaving the date does not check the code again.
        QTest::keyClick(f.dtinicio, Qt::Key_Return);
        QCOMPARE(buscas, 1);
    }

    void titleClicksSortAndColour()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontacliente f;
        ativar(&f);
        pesquisar(f);
        const int hist = f.DBGrid1->positionOfField("HISTORICO");
        const int cred = f.DBGrid1->positionOfField("CREDITO");
        const auto historicos = [&] {
            QStringList r;
            for (int i = 0; i < f.sqlconta->recordCount(); ++i)
                r << f.sqlconta->value(i, "HISTORICO").toString();
            return r;
        };
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloAsc);
        QCOMPARE(historicos(), QStringList({"DEPOSITO EM CONTA", "REMESSA DE OURO", "SAQUE", "TARIFA"}));
        // The running balance follows the order shown.
        QCOMPARE(coluna(f, "SUBTOTALR"), QStringList({"110,00", "110,00", "80,00", "70,00"}));
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloDesc);
        QCOMPARE(historicos().first(), "TARIFA");
        // The third click returns to date order and normal colour.
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloNormal);
        QCOMPARE(historicos().first(), "DEPOSITO EM CONTA");
        QCOMPARE(f.OrdemGrid, "");

        // Credit orders by the amount, and goes down on the second click.
        f.DBGrid1TitleClick(cred);
        // Sorting by CREDITO orders rows by VALOR, so TARIFA's 10, the smallest amount, comes
        // first even though it is a debit.
        QCOMPARE(f.sqlconta->value(0, "VALOR").toDouble(), 10.0);
        f.DBGrid1TitleClick(cred);
        QCOMPARE(f.sqlconta->value(0, "VALOR").toDouble(), 999.0);
        QCOMPARE(f.DBGrid1->titleFontColor(cred), CorTituloDesc);
        // The search button keeps that order once, then titles go black and dates rule.
        QTest::mouseClick(f.bpesquisar, Qt::LeftButton);
        QCOMPARE(f.sqlconta->value(0, "VALOR").toDouble(), 999.0);
        QCOMPARE(f.DBGrid1->titleFontColor(cred), CorTituloNormal);
        QTest::mouseClick(f.bpesquisar, Qt::LeftButton);
        QCOMPARE(f.sqlconta->value(0, "HISTORICO").toString(), "DEPOSITO EM CONTA");
        // A running-balance title does nothing.
        f.DBGrid1TitleClick(f.DBGrid1->positionOfField("SUBTOTALR"));
        QCOMPARE(f.OrdemGrid, "");
        QVERIFY(env.messages.isEmpty());
    }

    // "Configurar Colunas" is listed once, last; the layout is saved when its dialog is
    // confirmed, and only then.
    void columnsEntryListedOnceSavesOnConfirm()
    {
        TestDatabase db;
        TestEnvironment env;
        TFpesqcontacliente f;
        ativar(&f);
        QStringList itens;
        // Collects the grid's popup menu entries, leaving out separators.
        for (QAction *a : f.DBGrid1->popupMenu()->actions()) {
            if (!a->isSeparator())
                itens << a->text();
        }
        QCOMPARE(itens.count("Configurar Colunas"), 1);
        QCOMPARE(itens.last(), "Configurar Colunas");

        const QString arquivo = PastaExecutavel() + "GridPesqContaCliente.ini";
        QFile::remove(arquivo);
        // A rejected column dialog writes no file.
        env.dialogHandler = [](QDialog *) { return int(QDialog::Rejected); };
        f.MenuItem4->trigger();
        QVERIFY(!QFile::exists(arquivo));
        // The accepted dialog sets the width spin box to 333, which must reach the saved ini.
        env.dialogHandler = [](QDialog *d) {
            d->findChild<QSpinBox *>("spnLargura")->setValue(333);
            return int(QDialog::Accepted);
        };
        f.MenuItem4->trigger();
        QFile gravado(arquivo);
        QVERIFY(gravado.open(QIODevice::ReadOnly));
        QVERIFY(gravado.readAll().contains("Width=333"));
        QVERIFY(env.messages.isEmpty());
    }

    void withoutRunningBalancesSortsInMemory()
    {
        TestDatabase db;
        TestEnvironment env;
        razao("N");
        TFpesqcontacliente f;
        ativar(&f);
        // With usasubtotalpesquisa "N" the running-balance column starts hidden.
        QVERIFY(f.DBGrid1->isColumnHidden(f.DBGrid1->positionOfField("SUBTOTALR")));
        pesquisar(f);
        const QString sql = f.sqlconta->lastSql();
        const int hist = f.DBGrid1->positionOfField("HISTORICO");
        f.DBGrid1TitleClick(hist);
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.sqlconta->value(0, "HISTORICO").toString(), "TARIFA");
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloDesc);
        // Two title clicks sort in memory to descending; the last query is still the date-ordered
        // one.
        QVERIFY(f.sqlconta->lastSql().contains(OrdemDasDatas));
    }

    // A sort field from the settings that is no column (or holds SQL) gives the date order.
    void storedSortFieldIsChecked()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        // The stored field holds SQL text, yet the search uses the date order and the table keeps
        // its 8 rows.
        GravaIniTexto("PesqContaCliente", "ConfLocais.ini", "CampoIndex",
                      "DATA; delete from conta");
        GravaIniTexto("PesqContaCliente", "ConfLocais.ini", "OrderBy", "DESC");
        {
            TFpesqcontacliente f;
            ativar(&f);
            pesquisar(f);
            QVERIFY(f.sqlconta->lastSql().contains(OrdemDasDatas));
            QCOMPARE(db.count("CONTA"), 8);
            f.DBGrid1TitleClick(f.DBGrid1->positionOfField("HISTORICO"));
            f.dtinicio->setDate(QDate(2025, 2, 1));
            // Closing saves the title sort as HISTORICO ASC and the start date. A new form, opened
            // without ativar, reads both back.
            f.close(); // writes the settings
        }
        QCOMPARE(LeIniTexto("PesqContaCliente", "ConfLocais.ini", "CampoIndex", ""), "HISTORICO");
        QCOMPARE(LeIniTexto("PesqContaCliente", "ConfLocais.ini", "OrderBy", ""), "ASC");
        TFpesqcontacliente g;
        QCOMPARE(g.dtinicio->date(), QDate(2025, 2, 1));
        QCOMPARE(g.CampoOrdemGrid, "HISTORICO");
    }

    void locateByTextAndDate()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontacliente f;
        ativar(&f);
        pesquisar(f);
        // The date order: the date box shows.
        QVERIFY(f.elocData->isVisible());
        QVERIFY(!f.elocTexto->isVisible());
        f.elocData->setFocus();
        // A partial date does not filter yet; the final digit completes 05/03/2025 and leaves only
        // SAQUE.
        QTest::keyClicks(f.elocData, "0503202");
        QCOMPARE(f.sqlconta->recordCount(), 4);
        QTest::keyClicks(f.elocData, "5");
        QCOMPARE(f.sqlconta->recordCount(), 1);
        QCOMPARE(f.sqlconta->value(0, "HISTORICO").toString(), "SAQUE");
        f.elocData->clear();
        QCOMPARE(f.sqlconta->recordCount(), 4);
        // Sorting by history swaps the date box for the text box.
        f.DBGrid1TitleClick(f.DBGrid1->positionOfField("HISTORICO"));
        QVERIFY(f.elocTexto->isVisible());
        f.elocTexto->setFocus();
        // The text filter is matched in upper case with wildcards on both sides, and shown in
        // lblFiltro until cleared.
        QTest::keyClicks(f.elocTexto, "remessa");
        QCOMPARE(f.sqlconta->recordCount(), 1);
        QVERIFY(f.lblFiltro->text().contains("*REMESSA*"));
        f.elocTexto->clear();
        QCOMPARE(f.sqlconta->recordCount(), 4);
        QCOMPARE(f.lblFiltro->text(), "");
    }

    void deleteNeedsTheRight()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontacliente f;
        ativar(&f);
        pesquisar(f);
        // Row 1 in date order is SAQUE, idconta 4.
        f.sqlconta->setCurrentRow(1); // SAQUE
        f.MenuItem1->trigger();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Usuário sem permissão para deleção");
        QCOMPARE(env.messages.first().title, "Acesso Negado");
        QCOMPARE(db.count("CONTA"), 8);
        // With LiberaDelecaoLancamento set, the delete goes through. The row is copied to
        // CONTA_APAGADOS, and the balance becomes 60 + 50 - 10 = 100.
        LiberaDelecaoLancamento = true;
        f.sqlconta->setCurrentRow(1);
        f.MenuItem1->trigger();
        QCOMPARE(db.count("CONTA"), 7);
        QCOMPARE(db.count("CONTA_APAGADOS", "idconta = ?", {"4"}), 1);
        QCOMPARE(f.lbRegs->text(), "Regs: 3");
        QCOMPARE(f.saldoreal->value(), 100.0);
        QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
    }

    void postingOpensOnlyWithTheRight()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        QStringList abertos;
        env.dialogHandler = [&](QDialog *d) {
            if (auto *l = qobject_cast<TFlancClientes *>(d)) {
                abertos << l->windowTitle() + "|" + l->ecod->text() + "|" + l->Edit1->text() +
                               "|" + l->tipo3 + l->tipo4;
            }
            return 0;
        };
        TFprincipal w;
        EstadoMenus sem;
        // actL002 off in the main window: the client posting button opens nothing.
        sem.acaoHabilitada.insert("actL002", false);
        w.AplicarMenusUsuario(sem);
        TFpesqcontacliente f;
        ativar(&f);
        f.ecod->setText("7");
        f.edNome->setText("MARIA DA SILVA");
        f.blanccliente->click();
        QVERIFY(abertos.isEmpty());
        EstadoMenus com;
        com.acaoHabilitada.insert("actL002", true);
        w.AplicarMenusUsuario(com);
        f.blanccliente->setFocus();
        // With the right given, Enter opens the posting with the client typed; with both boxes
        // cleared it opens empty. Both times TIPO3 and TIPO4 are "CC".
        QTest::keyClick(f.blanccliente, Qt::Key_Return);
        f.ecod->clear();
        f.edNome->clear();
        f.blanccliente->click();
        QCOMPARE(abertos, QStringList({"Lancamento de Clientes|7|MARIA DA SILVA|CC",
                                       "Lancamento de Clientes|||CC"}));
    }

    // The statement report: the totals groups, the sub-total currency and the thousand
    // price as chosen; a row that does not count prints no sub-total; printing twice gives
    // the same figures; the WhatsApp PDF is named after the client in the PDF folder.
    void statementReport_data()
    {
        // totais is the index of the totals button clicked, while subtotal and mil are item
        // indexes of the sub-total currency and thousand-price selectors.
        QTest::addColumn<int>("totais");
        QTest::addColumn<int>("subtotal");
        QTest::addColumn<int>("mil");
        QTest::addColumn<QStringList>("tem");
        QTest::addColumn<QStringList>("naoTem");
        QTest::newRow("all, money") << 0 << 0 << 0
                                    << QStringList{"Sub-Total Real", "110,00", "Real (R$)",
                                                   "Fino (KG)", "310,50", "Mil"}
                                    << QStringList{"Sub-Total Fino"};
        QTest::newRow("all, fine, no price")
            << 0 << 1 << 1 << QStringList{"Sub-Total Fino", "11,00", "Real (R$)", "Fino (KG)"}
            << QStringList{"Sub-Total Real", "310,50"};
        QTest::newRow("money only") << 1 << 1 << 0 << QStringList{"Sub-Total Real", "Real (R$)"}
                                    << QStringList{"Fino (KG)", "Média fino", "Sub-Total Fino"};
        QTest::newRow("gold only") << 2 << 0 << 0 << QStringList{"Sub-Total Fino", "Fino (KG)"}
                                   << QStringList{"Real (R$)", "Sub-Total Real"};
    }
    void statementReport()
    {
        QFETCH(int, totais);
        QFETCH(int, subtotal);
        QFETCH(int, mil);
        QFETCH(QStringList, tem);
        QFETCH(QStringList, naoTem);
        TestDatabase db;
        TestEnvironment env;
        razao();
        instalarLayout("extratocliente9.lrf");
        int pedidos = 0;
        bool editar = true, subtotalVisivel = false;
        // On the statement dialog: records whether editing is enabled, chooses totals, records
        // whether the sub-total selector shows, sets currency and price, turns on WhatsApp and
        // exports twice. Any other dialog is a contacts prompt.
        env.dialogHandler = [&](QDialog *d) {
            if (auto *e = qobject_cast<TFextratocliente *>(d)) {
                editar = e->beditar->isEnabled();
                e->rdtotais->button(totais)->click();
                subtotalVisivel = e->rdsubtotal->isVisibleTo(e);
                e->rdsubtotal->setItemIndex(subtotal);
                e->rdprecomil->setItemIndex(mil);
                e->chkWhatsApp->setChecked(true);
                e->bExportPDF->click();
                e->bExportPDF->click(); // a second print: the same figures
                return 0;
            }
            ++pedidos; // the WhatsApp contacts: cancelled
            return 0;
        };
        TFpesqcontacliente f;
        ativar(&f);
        pesquisar(f);
        f.bextrato->setFocus();
        QTest::keyClick(f.bextrato, Qt::Key_Return);
        // One contacts prompt per export.
        QCOMPARE(pedidos, 2);
        QVERIFY(!editar); // not ADMIN
        // The sub-total currency selector is visible only when the totals show everything.
        QCOMPARE(subtotalVisivel, totais == 0);
        const QStringList pdfs = QDir(PastaPDF).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        QCOMPARE(pdfs, QStringList({"CONTA_CLIENTE_7_02042025_1.pdf",
                                    "CONTA_CLIENTE_7_02042025_2.pdf"}));
        const QString texto = pdfText(PastaPDF + "/" + pdfs.at(0));
        QCOMPARE(pdfText(PastaPDF + "/" + pdfs.at(1)), texto);
        QVERIFY2(texto.contains("Extrato de Cliente"), qPrintable(texto));
        QVERIFY(texto.contains("Cliente: 7 - MARIA DA SILVA"));
        QVERIFY(texto.contains("01/03/2025 a 31/03/2025"));
        for (const QString &t : tem)
            QVERIFY2(texto.contains(t), qPrintable(t + "\n" + texto));
        for (const QString &t : naoTem)
            QVERIFY2(!texto.contains(t), qPrintable(t + "\n" + texto));
        // The remittance row ends with its debit/credit, no sub-total after it.
        const QString remessa = linha(texto, "REMESSA DE OURO");
        // The remittance prints no sub-total, so its line ends with the thousand price of 310,50
        // when the price is shown (mil 0) and with its fine of 9,00 when it is not.
        QVERIFY2(remessa.endsWith(mil == 0 ? "310,50" : "9,00"), qPrintable(remessa));
        // "money only" prints money sub-totals even with the fine chosen, since the chosen
        // currency applies only when all totals show. TARIFA's last sub-total is then 70,00 in
        // money or 7,00 in fine.
        const bool real = totais == 1 || (totais == 0 && subtotal == 0);
        const QString tarifa = linha(texto, "TARIFA");
        QVERIFY2(tarifa.endsWith(real ? "70,00" : "7,00"), qPrintable(tarifa));
        QVERIFY(f.frReport1->layout().pages.isEmpty()); // cleared after printing
    }

    // A posting whose TIPO1 is neither 'C' nor 'D' (one in the period, one before it): the
    // screen subtracted it, the PDF skipped it and the next period left it out, so the last
    // sub-total (1.728,98) and "Saldo Atual" (1.661,07) disagreed on one page. Now it counts
    // nowhere: the screen, the PDF's sub-totals and totals and the next period's previous
    // balance are one figure. The PDF's totals read as the screen's: Débitos before Créditos,
    // the fine in KG.
    void oddTipo1CountsNowhere()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        // TIPO1 'X' is neither credit nor debit: one posting in March and one before it.
        lanc(20, "15/03/2025", "X", "C", 67.91, 0.5, "AJUSTE ESTRANHO", "R");
        lanc(21, "15/02/2025", "X", "C", 1000, 1, "AJUSTE ANTERIOR", "R");
        instalarLayout("extratocliente9.lrf");
        env.dialogHandler = [&](QDialog *d) {
            if (auto *e = qobject_cast<TFextratocliente *>(d))
                e->bExportPDF->click();
            return 0;
        };
        TFpesqcontacliente f;
        ativar(&f);
        pesquisar(f);
        // The 'X' row keeps the 80,00 of the row before it, as the 'N' remittance does.
        QCOMPARE(coluna(f, "SUBTOTALR"),
                 QStringList({"110,00", "80,00", "80,00", "80,00", "70,00"}));
        QCOMPARE(f.saldoareal->value(), 60.0);
        QCOMPARE(f.debitoreal->value(), 40.0);
        QCOMPARE(f.creditoreal->value(), 50.0);
        QCOMPARE(f.saldoreal->value(), 70.0);
        QCOMPARE(f.saldoouro->value(), 7.0);

        QDir().mkpath(PastaPDF);
        const QString pdf = PastaPDF + "/estranho.pdf";
        // The file prompt of the export is answered with this path inside the PDF folder made just
        // above.
        env.fileAnswer = pdf;
        f.bextrato->click();
        QVERIFY2(QFile::exists(pdf), "no PDF");
        const QString texto = pdfText(pdf);
        QVERIFY2(linha(texto, "TARIFA").endsWith("70,00"), qPrintable(linha(texto, "TARIFA")));
        // The odd row ends with the thousand price, with no sub-total after it.
        QVERIFY2(linha(texto, "AJUSTE ESTRANHO").endsWith("310,50"),
                 qPrintable(linha(texto, "AJUSTE ESTRANHO")));
        QVERIFY2(linha(texto, "Saldo Anterior").simplified() ==
                     "Saldo Anterior Débitos Créditos Saldo Atual",
                 qPrintable(linha(texto, "Saldo Anterior")));
        QVERIFY2(linha(texto, "Real (R$)").endsWith("60,00 40,00 50,00 70,00"),
                 qPrintable(linha(texto, "Real (R$)")));
        QVERIFY2(linha(texto, "Fino (KG)").contains("6,00 4,00 5,00 7,00"),
                 qPrintable(linha(texto, "Fino (KG)")));

        // The next period's previous balance leaves both out too (the remittance 'N' counts
        // there, as in every previous balance).
        pesquisar(f, "7", "1/4/2025", "30/4/2025");
        // March's 70 plus the 999 of the 'N' remittance, which counts in a previous balance; the
        // 1000 and 67.91 'X' rows add nothing. Fine: 7 + 9.
        QCOMPARE(f.saldoareal->value(), 70.0 + 999);
        QCOMPARE(f.saldoaouro->value(), 7.0 + 9);
    }

    void statementRefusals()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesqcontacliente f;
        ativar(&f);
        // Without a client the statement is refused and focus returns to the code.
        f.bextrato->click();
        QCOMPARE(env.messages.last().text, "Para emitir extrato e obrigatório escolher um cliente");
        QCOMPARE(QApplication::focusWidget(), f.ecod);
        // A period with no postings refuses the statement with a different message.
        pesquisar(f, "7", "1/1/2026", "31/1/2026");
        f.bextrato->click();
        QCOMPARE(env.messages.last().text, "Não existem dados filtrados para emitir extrato");
    }
};

QTEST_MAIN(TestUpesqcontacliente)
#include "tst_upesqcontacliente.moc"
