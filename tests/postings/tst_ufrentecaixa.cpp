/*
 * Drives the cash-front panel TFfrentecaixa against a database rebuilt for each test. init creates
 * a new TestDatabase and TestEnvironment, each test prepares its fixture with preparar, lancar and
 * conta, and abrir shows a new panel. Any dialog the panel opens goes to m_env->dialogHandler,
 * whose return value is the dialog's result. Yes/no questions are answered from m_env->answers or
 * m_env->defaultAnswer and recorded in m_env->questions. Key presses such as F2 to F6 therefore
 * run the panel's loops without a user. Results are read from the panel's labels through figura,
 * from its sqlconta list, and from the database through ExecutarSql and ValorSql.
 */
#include "app/uaplicacao.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "diacaixa.h"
#include "platform/dataset/memorydataset.h"
#include "platform/text/numbermask.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/tabbedworkarea.h"
#include "postings/ucotacao.h"
#include "postings/ucotacaomedia.h"
#include "postings/ufrentecaixa.h"
#include "postings/ufrentecaixaregras.h"
#include "postings/ulancamentocaixa.h"
#include "postings/ulancclientes.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace DiaCaixa;

// QCOMPARE for the dialog handlers, which answer a result.
#define COMPARE_OR_FAIL(a, b)                                                                  \
    do {                                                                                       \
        if (!QTest::qCompare(a, b, #a, #b, __FILE__, __LINE__))                                \
            return -1;                                                                         \
    } while (false)

// The cash front on a real database: its figures, its list, deletion, F4 and the loops of
// the entry dialogs driven by keys.
class TestUfrentecaixa : public QObject
{
    Q_OBJECT

private:
    // Created in init and released in cleanup. The panel is created only by abrir, so tests that
    // build their own panel leave this empty.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TFfrentecaixa> m_panel;

    // Valid only after abrir has run; otherwise it dereferences an empty pointer.
    TFfrentecaixa &p() { return *m_panel; }
    // Figures are compared as the label shows them, with a dot for thousands and a comma for
    // decimals, e.g. "4.550,00".
    QString texto(const char *nome) { return p().figura(QLatin1String(nome))->text(); }
    // The row order of sqlconta is kept, so comparing this list also checks the order of the
    // panel's list. Ids are trimmed because the column may come back padded.
    QStringList ids()
    {
        QStringList l;
        for (int i = 0; i < p().sqlconta->recordCount(); ++i)
            l << p().sqlconta->value(i, "IDCONTA").toString().trimmed();
        return l;
    }
    // Writes straight to company 1's parameters row, then refreshes DM->qrParametros so code that
    // reads the cached parameters sees the new value. The column name is spliced into the
    // statement; the value is bound.
    static void parametro(const QString &coluna, const QVariant &valor)
    {
        ExecutarSql(DM->Con, "update parametros set " + coluna + " = ? where codempresa = '1'",
                    {valor});
        DM->qrParametros.refresh();
    }
    // Reads the stored closing price directly, bypassing the cached parameters, so a stored value
    // can be told apart from one only held in memory.
    static double precoGravado()
    {
        return ValorSql(DM->Con, "select preco_fechamento from parametros").toDouble();
    }
    // One string per audit row, "table|operation|content", in insertion order. averageQuote checks
    // the start and end of this text.
    static QStringList auditoria()
    {
        QSqlQuery q = ExecutarSql(DM->Con, "select tabela, operacao, conteudo from auditoria "
                                           "order by codauditoria");
        QStringList l;
        while (q.next())
            l << q.value(0).toString() + "|" + q.value(1).toString() + "|" +
                     TextoCampo(q.value(2));
        return l;
    }
    // A key on the panel's list, the panel being the active window (a closed dialog left it).
    void tecla(Qt::Key k)
    {
        QApplication::setActiveWindow(&p());
        p().DBGrid1->setFocus();
        // The key goes to the grid, so the panel's F-keys must answer from a child widget that has
        // the focus.
        QTest::keyClick(p().DBGrid1, k);
    }
    // Each call replaces any previous panel. A failed QVERIFY leaves only this helper, so the
    // calling test records the failure and goes on.
    void abrir()
    {
        m_panel = std::make_unique<TFfrentecaixa>();
        p().resize(1200, 700);
        p().show();
        p().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p()));
    }

private slots:
    // LiberaDelecaoLancamento is global state; deleteNeedsTheRight sets it, so each test starts
    // without the delete right.
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        m_env = std::make_unique<TestEnvironment>();
        LiberaDelecaoLancamento = false;
    }
    // Tear-down order matters: the panel first, then the environment and the database it used.
    void cleanup()
    {
        m_panel.reset();
        m_env.reset();
        m_db.reset();
    }

    // remessa is the gold-remittance parameter in three forms. "80" and "'80', '81'" give the same
    // figures. An empty list adds row 12 to the list and changes every balance.
    void figuresOfTheDay_data()
    {
        QTest::addColumn<QString>("mostraOuro");
        QTest::addColumn<QString>("remessa");
        QTest::addColumn<QStringList>("saldos"); // anterior, débitos, créditos, saldo
        QTest::addColumn<QStringList>("lista");
        QTest::newRow("money only") << "N" << "80"
                                    << QStringList{"700,00", "4.125,50", "200,00", "-3.225,50"}
                                    << QStringList{"9", "10", "14", "15"};
        // Gold rows count in the balances, never in the list.
        QTest::newRow("gold shown") << "S" << "80"
                                    << QStringList{"750,00", "4.165,50", "200,00", "-3.215,50"}
                                    << QStringList{"9", "10", "14", "15"};
        QTest::newRow("no remittance list")
            << "N" << "" << QStringList{"1.699,00", "4.125,50", "977,00", "-1.449,50"}
            << QStringList{"9", "10", "12", "14", "15"};
        QTest::newRow("quoted remittance codes")
            << "N" << "'80', '81'"
            << QStringList{"700,00", "4.125,50", "200,00", "-3.225,50"}
            << QStringList{"9", "10", "14", "15"};
    }
    // The closing figures below are the same in every row. Only the balances and the list depend
    // on the two parameters.
    void figuresOfTheDay()
    {
        QFETCH(QString, mostraOuro);
        QFETCH(QString, remessa);
        QFETCH(QStringList, saldos);
        QFETCH(QStringList, lista);
        preparar(mostraOuro, remessa);
        lancar();
        abrir(); // showing the page refreshes it

        QCOMPARE((QStringList{texto("lbsaldoanterior"), texto("lbdebitos"), texto("lbcreditos"),
                              texto("lbsaldo")}),
                 saldos);
        QCOMPARE(texto("lbcotacao"), "305,00");
        QCOMPARE(texto("lbvalorfechado"), "4.550,00");
        QCOMPARE(texto("lbfinofechado"), "14,9180");
        QCOMPARE(texto("lbcomprado"), "13,5000");
        QCOMPARE(texto("lbcompradobruto"), "15,0000");
        QCOMPARE(texto("lbteormedio"), "90,0000");
        QCOMPARE(texto("lbvalorgasto"), "4.050,00");
        QCOMPARE(texto("lbmediagrama"), "270,00");
        QCOMPARE(texto("lbretencao"), "0,4500"); // (310 x 13,5 - 4050) / (4050 / 13,5)

        // Ordered by the id as a number: 9 before 10.
        QCOMPARE(ids(), lista);
        MemoryDataset *d = p().sqlconta;
        QCOMPARE(d->value(0, "HISTORICO").toString(), "Histórico padrão");
        QCOMPARE(d->value(0, "NOME").toString().trimmed(), "MARIA");
        QCOMPARE(d->value(0, "USUARIO").toString().trimmed(), "CAIXA1");
        QCOMPARE(d->value(1, "DEBITO").toDouble(), -75.5);
        // Reaches row "14" in both list shapes: index 2 when there are four rows, index 3 when the
        // extra row 12 moves it down.
        QCOMPARE(d->value(2 + (lista.size() - 4), "FINO").toDouble(), -9.0);
        // The VALOR column of row 1 shows 75,50, while the DEBITO column of the same row holds
        // -75.5.
        QCOMPARE(d->displayText(1, d->fieldIndex("VALOR")), "75,50");
        // The grid has exactly ten columns, and the third is titled "Destino".
        QCOMPARE(p().DBGrid1->columnTotal(), 10);
        QCOMPARE(p().DBGrid1->column(2).title, "Destino");
    }

    // Sums with no value (no tickets; fine or amounts summing to 0) show 0, and the refresh
    // ends: the retention once divided by zero in the database.
    void ticketsWithoutValue_data()
    {
        // valores holds (value, fine) pairs. Each pair becomes one ticket row with id 30, 32 and
        // so on, at purity 10 and quote 300.
        QTest::addColumn<QList<double>>("valores"); // value, fine, value, fine
        QTest::addColumn<QString>("comprado");
        QTest::addColumn<QString>("teor");
        QTest::newRow("no tickets") << QList<double>{} << "0,0000" << "0,00";
        QTest::newRow("fine 0") << QList<double>{100, 0, 50, 0} << "0,0000" << "0,00";
        QTest::newRow("values summing to 0")
            << QList<double>{100, 1, -100, 1} << "2,0000" << "10,0000";
    }
    void ticketsWithoutValue()
    {
        QFETCH(QList<double>, valores);
        QFETCH(QString, comprado);
        QFETCH(QString, teor);
        // The third argument is the stored closing price; averageQuote passes 200 and reads it
        // back through precoGravado. Here 0 means the day has no closing quote.
        preparar("N", "80", 0);
        // i + 1 < size keeps each value with its fine; a trailing value without a fine would be
        // ignored.
        for (int i = 0; i + 1 < valores.size(); i += 2)
            conta(QString::number(30 + i), Dia, "60", "D", "R", "C", valores[i], "Ticket",
                  valores[i + 1], 10, 0, 300);
        abrir();
        QCOMPARE(texto("lbcomprado"), comprado);
        QCOMPARE(texto("lbteormedio"), teor);
        QCOMPARE(texto("lbretencao"), "0,0000");
        QCOMPARE(texto("lbfinofechado"), "0,0000"); // no closing quote
        // QList::value yields 0 past the end, so the empty row gives 0 spent. For {100, 0, 50, 0}:
        // 150 spent, balance "-150,00".
        const double gasto = valores.value(0) + valores.value(2);
        QCOMPARE(texto("lbsaldo"), FormatFloat("###,###,##0.00", 0.0 - gasto));
        // No message box appears, so the zero sums are shown as figures rather than reported as
        // errors.
        QVERIFY(m_env->messages.isEmpty());
    }

    // The working date is read at each refresh; the quote follows the parameter at once; a
    // failing refresh leaves every figure as it was.
    void refreshFollowsDateAndQuote()
    {
        preparar();
        lancar();
        abrir();
        QCOMPARE(texto("lbcreditos"), "200,00");
        // The working date moves a day ahead. That day holds a single row, id 8, with 5.000,00 in
        // credits.
        DataLancamento = Dia.addDays(1);
        QCOMPARE(texto("lbcreditos"), "200,00"); // waits for a refresh
        p().batualizar->click();
        QCOMPARE(texto("lbcreditos"), "5.000,00");
        QCOMPARE(ids(), QStringList{"8"});

        // The quote label follows the parameter on its own, so QTRY_COMPARE waits for it instead
        // of reading at once.
        parametro("preco_fechamento", 400);
        QTRY_COMPARE(texto("lbcotacao"), "400,00");
        QCOMPARE(texto("lbfinofechado"), "0,0000"); // only at the next refresh

        // "80,x" makes the next refresh throw. Even with the date set back, the labels and the
        // list keep the next day's figures, so nothing from the failed refresh is applied.
        parametro("conta_remesssa_ouro", "80,x");
        DataLancamento = Dia;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, p().batualizarClick());
        QCOMPARE(texto("lbcreditos"), "5.000,00");
        QCOMPARE(ids(), QStringList{"8"});
    }

    // Rows 40 and 41 point at each other through debito_idconta and credito_idconta, forming one
    // transfer.
    void deleteNeedsTheRight()
    {
        preparar();
        lancar();
        // A transfer: its pair goes with it.
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta, data, codigo, tipo1, tipo2, "
                             "tipo3, tipo4, valor, debito_idconta) values ('1', '40', ?, '10', "
                             "'C', 'R', 'C', 'C', 10, '41')",
                    {Dia});
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta, data, codigo, tipo1, tipo2, "
                             "tipo3, tipo4, valor, credito_idconta) values ('1', '41', ?, '20', "
                             "'D', 'R', 'C', 'C', 10, '40')",
                    {Dia});
        abrir();
        // Selects row 40 so the delete action has a current row.
        p().sqlconta->setCurrentRow(p().sqlconta->locate("IDCONTA", {"40"}));

        // Without the right: one denial message, both rows stay, and the focus goes back to the
        // grid.
        p().MenuItem1->trigger();
        QCOMPARE(m_env->messages.size(), 1);
        QCOMPARE(m_env->messages[0].title, "Acesso Negado");
        QCOMPARE(m_env->messages[0].text, "Usuário sem permissão para deleção");
        QCOMPARE(m_db->count("CONTA", "idconta in ('40', '41')"), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p().DBGrid1));

        // With the right: no confirmation is asked. Both rows move to CONTA_APAGADOS, and the list
        // and the credits return to the lancar figures.
        LiberaDelecaoLancamento = true;
        p().MenuItem1->trigger();
        QCOMPARE(m_env->questions.size(), 0); // no question
        QCOMPARE(m_db->count("CONTA", "idconta in ('40', '41')"), 0);
        QCOMPARE(m_db->count("CONTA_APAGADOS", "idconta in ('40', '41')"), 2);
        QCOMPARE(ids(), (QStringList{"9", "10", "14", "15"}));
        QCOMPARE(texto("lbcreditos"), "200,00");
    }

    // F4 as the clerk answers it. Closings of the day: average MIL 305, value 4550; the
    // money balance brought forward is 700; one closing three days back at 290.
    void averageQuote_data()
    {
        QTest::addColumn<int>("dias");      // working date: the fixture day plus
        QTest::addColumn<bool>("considera");
        QTest::addColumn<int>("tag");       // of the average dialog; -1: not shown
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<double>("preco");  // stored; -1: unchanged
        // The average is total value over total fine: 5250 / (4550/305 + 700/290) = 5250 / (14.918
        // + 2.414), about 302.9. The row stores it rounded to four decimals.
        const double media = (4550 + 700) / (4550 / 305.0 + 700 / 290.0);
        QTest::newRow("no, closings") << 0 << false << -1 << "" << 305.0;
        QTest::newRow("no, no closings") << 1 << false << -1 << "" << 0.0;
        // The three-days-back row expects 305 because, from Dia + 3, the fixture day is the
        // closest day with closings within the look-back.
        QTest::newRow("yes") << 0 << true << 1 << "" << std::round(media * 10000) / 10000;
        QTest::newRow("yes, typed") << 0 << true << 1 << "312.5" << 312.5;
        QTest::newRow("yes, cancelled") << 0 << true << 0 << "" << -1.0;
        // No closings on the day or the two before; three days back: their average.
        QTest::newRow("yes, quote three days back") << 3 << true << 1 << "" << 305.0;
        // Closings seven and more days back only: nothing to propose.
        QTest::newRow("yes, none in six") << 10 << true << 1 << "" << 0.0;
    }
    void averageQuote()
    {
        QFETCH(int, dias);
        QFETCH(bool, considera);
        QFETCH(int, tag);
        QFETCH(QString, digitado);
        QFETCH(double, preco);
        preparar("N", "80", 200);
        lancar();
        // A closing three days before the fixture day at 290. This is the previous quote the
        // average dialog shows.
        conta("42", Dia.addDays(-3), "50", "C", "R", "N", 0, "FECH", 0, 0, 290);
        DataLancamento = Dia.addDays(dias);
        abrir();
        const QString lbfino = texto("lbfinofechado");
        // The single answer goes to the "Considera saldo anterior" question that F4 asks first.
        m_env->answers = {considera};
        int mostrados = 0;
        // Counts every dialog. Dialogs that are not the average dialog return 0 at once.
        m_env->dialogHandler = [&](QDialog *d) {
            ++mostrados;
            auto *m = qobject_cast<TFcotacaomedia *>(d);
            if (!m)
                return 0;
            // The balance and quote fields are checked only on the fixture day, where the closings
            // are known.
            if (dias == 0) {
                COMPARE_OR_FAIL(m->esaldoanterior->value(), 700.0);
                COMPARE_OR_FAIL(m->ecotacaoanterior->value(), 290.0);
                COMPARE_OR_FAIL(m->esaldoatual->value(), 4550.0);
                COMPARE_OR_FAIL(m->ecotacaoatual->value(), 305.0);
                COMPARE_OR_FAIL(m->esaldo->value(), 5250.0);
            }
            COMPARE_OR_FAIL(m->parent(), static_cast<QObject *>(&p()));
            // Shown first so the dialog's focus widget can be checked as it would be in exec.
            m->show();
            COMPARE_OR_FAIL(m->focusWidget(), static_cast<QWidget *>(m->emedia));
            // The average proposed reads through the dialog's mask, not with every digit.
            COMPARE_OR_FAIL(m->emedia->text(),
                            NumberMask::format(" ,0.00;- ,0.00", m->emedia->value()));
            if (!digitado.isEmpty()) {
                m->emedia->selectAll();
                QTest::keyClicks(m->emedia, digitado);
            }
            (tag == 1 ? m->BGRAVAR : m->BCANCELAR)->click();
            return m->result();
        };
        tecla(Qt::Key_F4);

        QCOMPARE(m_env->questions.size(), 1);
        QCOMPARE(m_env->questions[0].text, "Considera saldo anterior");
        // The average dialog appears only when the clerk answers yes.
        QCOMPARE(mostrados, tag < 0 ? 0 : 1);
        const QStringList audit = auditoria();
        // A cancelled dialog leaves the stored 200 and writes no audit row.
        if (preco < 0) {
            QCOMPARE(precoGravado(), 200.0);
            QVERIFY(audit.isEmpty());
            return;
        }
        QCOMPARE(precoGravado(), preco);
        // Audited after the commit, and the parameters read again for the next ticket.
        QCOMPARE(audit.size(), 1);
        QVERIFY2(audit[0].startsWith("PARAMETROS|ALTERACAO|PRECO_FECHAMENTO = "), qPrintable(audit[0]));
        // The audited content ends with the previous price, 200.
        QVERIFY(audit[0].endsWith(" , 200"));
        // The cached parameters already hold the new price, so the next ticket uses it.
        QCOMPARE(DM->qrParametros.asFloat("PRECO_FECHAMENTO"), preco);
        QCOMPARE(texto("lbcotacao"), TextoCotacaoCaixa(preco));
        QCOMPARE(texto("lbfinofechado"), lbfino); // figures wait for "Atualizar"
    }

    // Failures roll back and reach the application's handler as "Erro: " + the text.
    void averageQuoteFailure()
    {
        // Uses the same fixture as averageQuote, with 200 stored, so a rollback can be seen by
        // that price staying.
        preparar("N", "80", 200);
        lancar();
        abrir();
        // "80;81" is a remittance parameter the average query cannot use, so bmediafechamentoClick
        // fails after the clerk's yes.
        parametro("conta_remesssa_ouro", "80;81");
        m_env->answers = {true};
        try {
            p().bmediafechamentoClick();
            QFAIL("no error");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("Erro: "), e.what());
            QVERIFY(QString::fromUtf8(e.what()).contains("CONTA_REMESSSA_OURO"));
        }
        QCOMPARE(precoGravado(), 200.0);
        QVERIFY(auditoria().isEmpty());
        // The transaction is closed after the failure, not left open.
        QVERIFY(!DM->trans.isActive());
    }

    // F2 reopens its dialog after each ticket and refreshes every time; F3 reads the client
    // posting's Tag; F5, F6 and "..." never refresh.
    void dialogLoops()
    {
        // No lancar here, so the day's figures come only from what the dialogs write.
        preparar();
        abrir();
        QStringList abertos;
        int tickets = 0;
        int extras = 0;
        // Each open dialog's objectName is recorded, giving the count and order of opens per key.
        m_env->dialogHandler = [&](QDialog *d) {
            abertos << d->objectName();
            COMPARE_OR_FAIL(d->parent(), static_cast<QObject *>(&p()));
            if (auto *t = qobject_cast<TFlanctickets *>(d)) {
                d->show();
                // As exec would: the dialog takes the keyboard from the panel.
                QApplication::setActiveWindow(d);
                if (!QTest::qWaitForWindowActive(d))
                    return -1;
                COMPARE_OR_FAIL(QApplication::activeWindow(), static_cast<QWidget *>(d));
                // The first ticket is typed and saved with F4. The second is cancelled with F5,
                // whose result 2 ends the loop.
                if (++tickets == 1) {
                    // A hurried cashier: gross, price per gram, price per thousandth, Enter.
                    QTest::keyClicks(t->rbruto, "10");
                    QTest::keyClick(t->rbruto, Qt::Key_Return);
                    QTest::keyClicks(t->rgrama, "270");
                    QTest::keyClick(t->rgrama, Qt::Key_Return);
                    QTest::keyClicks(t->rmil, "300");
                    QTest::keyClick(t->rmil, Qt::Key_F4);
                } else {
                    QTest::keyClick(t->rbruto, Qt::Key_F5);
                }
                // The dialog's own result is returned, as exec would return it.
                return d->result();
            }
            if (auto *c = qobject_cast<TFlancClientes *>(d)) {
                COMPARE_OR_FAIL(c->windowTitle(), QString("Lancamento de Clientes"));
                COMPARE_OR_FAIL(c->Tag, 1);
                COMPARE_OR_FAIL(c->tipo3, QString("C"));
                // The first open writes row 60 worth 123 and sets Tag to 2. The second leaves Tag
                // at 1, and the panel opens no third dialog.
                if (abertos.count("FlancClientes") == 1) { // a posting saved
                    conta("60", Dia, "10", "C", "R", "C", 123);
                    c->Tag = 2;
                }
                return 0;
            }
            // This check must stay after the ticket branch: TFlanctickets is a TFLancamentoCaixa
            // and would otherwise be handled here.
            if (qobject_cast<TFLancamentoCaixa *>(d)) {
                // A row written behind the panel's back shows only at a refresh.
                conta(QString::number(70 + ++extras), Dia, "10", "C", "R", "C", 1);
                // Result 1 on the first open and 2 on the second, so each key opens exactly two
                // dialogs.
                return abertos.count(d->objectName()) == 1 ? 1 : 2;
            }
            return 0;
        };

        tecla(Qt::Key_F2);
        QCOMPARE(abertos, (QStringList{"Flanctickets", "Flanctickets"}));
        // 10 g at 270 a gram gives 2.700,00 spent.
        QCOMPARE(texto("lbvalorgasto"), "2.700,00");
        QCOMPARE(texto("lbdebitos"), "2.700,00");

        abertos.clear();
        tecla(Qt::Key_F3);
        QCOMPARE(abertos, (QStringList{"FlancClientes", "FlancClientes"}));
        QCOMPARE(texto("lbcreditos"), "123,00");

        for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6}) {
            abertos.clear();
            tecla(k);
            QCOMPARE(abertos.size(), 2);
            QCOMPARE(abertos[0], k == Qt::Key_F5 ? "Flanccofre" : "Flancouro");
        }
        abertos.clear();
        p().bcotacao->click();
        QCOMPARE(abertos, QStringList{"FCotacao"});
        // Credits still show 123,00 after F5, F6 and the quote dialog: none of them refreshed.
        QCOMPARE(texto("lbcreditos"), "123,00");
        p().batualizar->click();
        QCOMPARE(texto("lbcreditos"), "127,00");
    }

    // The entry dialogs open clear of the closing figures, whole on the screen, with room
    // for them below or beside the figures.
    void entryDialogsLeaveTheClosingFiguresSeen_data()
    {
        QTest::addColumn<int>("atalho");
        QTest::addColumn<int>("altura"); // of the panel
        QTest::newRow("F2, tall panel") << int(Qt::Key_F2) << 700;
        QTest::newRow("F5, tall panel") << int(Qt::Key_F5) << 700;
        QTest::newRow("F6, tall panel") << int(Qt::Key_F6) << 700;
        QTest::newRow("F5, short panel") << int(Qt::Key_F5) << 260;
        QTest::newRow("F6, short panel") << int(Qt::Key_F6) << 260;
    }
    void entryDialogsLeaveTheClosingFiguresSeen()
    {
        QFETCH(int, atalho);
        QFETCH(int, altura);
        preparar();
        abrir();
        // The panel spans the screen's full width, 30 pixels below its top, with the row's height
        // capped to what fits.
        const QRect livre = p().screen()->availableGeometry();
        p().setGeometry(QRect(livre.topLeft() + QPoint(0, 30),
                              QSize(livre.width(), std::min(altura, livre.height() - 30))));
        QCoreApplication::processEvents();
        auto *fechamentos = p().findChild<QWidget *>("Fechamentos");
        QVERIFY(fechamentos);
        // The closing figures' rectangle in screen coordinates, comparable with the dialogs' frame
        // geometry.
        const QRect figuras(fechamentos->mapToGlobal(QPoint(0, 0)), fechamentos->size());
        QStringList vistos;
        // Returning 0 ends each key's loop after one dialog. One entry in vistos means only the
        // dialog's name, with no complaint added.
        m_env->dialogHandler = [&](QDialog *d) {
            d->show();
            QCoreApplication::processEvents();
            const QRect onde = d->frameGeometry();
            vistos << d->objectName();
            if (onde.intersects(figuras))
                vistos << QStringLiteral("covers the figures at %1,%2")
                              .arg(onde.x())
                              .arg(onde.y());
            if (!livre.contains(onde))
                vistos << "off the screen";
            d->hide();
            return 0;
        };
        tecla(Qt::Key(atalho));
        QCOMPARE(vistos.size(), 1);
    }

    // Opened as a page while the keyboard is elsewhere in the window (on the ribbon), the
    // panel takes it: its F-keys answer at once, with no click into the panel.
    void fKeysAnswerAsThePageOpens_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("aberto"); // the dialog opened, or the question asked
        QTest::newRow("F2") << int(Qt::Key_F2) << "Flanctickets";
        QTest::newRow("F3") << int(Qt::Key_F3) << "FlancClientes";
        QTest::newRow("F4") << int(Qt::Key_F4) << "Considera saldo anterior";
        QTest::newRow("F5") << int(Qt::Key_F5) << "Flanccofre";
        QTest::newRow("F6") << int(Qt::Key_F6) << "Flancouro";
    }
    void fKeysAnswerAsThePageOpens()
    {
        QFETCH(int, tecla);
        QFETCH(QString, aberto);
        preparar();
        QWidget janela;
        auto *faixa = new QLineEdit(&janela);
        auto *area = new TabbedWorkArea(&janela);
        area->setFixedPage(new QWidget, "Início");
        auto *layout = new QVBoxLayout(&janela);
        layout->addWidget(faixa);
        layout->addWidget(area);
        janela.resize(1200, 700);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // The keyboard is on the ribbon when the page opens, so the panel must take the focus
        // itself.
        faixa->setFocus();
        QStringList abertos;
        m_env->dialogHandler = [&](QDialog *d) { return abertos << d->objectName(), 0; };
        // F4's question is answered no, so no average dialog follows it.
        m_env->defaultAnswer = false;

        auto *panel = new TFfrentecaixa;
        area->openPage(panel);
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        // The key goes to whatever holds the focus. No click into the panel is simulated.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
        // Questions are added after the dialogs, so each row expects exactly one item: a dialog
        // name or F4's question.
        for (const TestEnvironment::Message &m : std::as_const(m_env->questions))
            abertos << m.text;
        QCOMPARE(abertos, QStringList{aberto});
    }

    // The F-keys belong to the page: on another page they do nothing.
    void fKeysOnlyOnTheirPage()
    {
        preparar();
        QTabWidget abas;
        auto *outra = new QLineEdit;
        abas.addTab(outra, "Outra");
        auto *panel = new TFfrentecaixa;
        abas.addTab(panel, "Frente de Caixa");
        abas.show();
        abas.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&abas));
        int dialogs = 0;
        m_env->dialogHandler = [&](QDialog *) { return ++dialogs, 0; };
        outra->setFocus();
        // With the panel on a hidden tab, F2 and F6 typed on the other page open nothing.
        QTest::keyClick(outra, Qt::Key_F2);
        QTest::keyClick(outra, Qt::Key_F6);
        QCOMPARE(dialogs, 0);
        abas.setCurrentWidget(panel);
        panel->DBGrid1->setFocus();
        // Once the panel is current, F6 opens one dialog; the handler's 0 ends the loop.
        QTest::keyClick(panel->DBGrid1, Qt::Key_F6);
        QCOMPARE(dialogs, 1);
        // The menu carries the texts the keys go by.
        QStringList textos;
        for (QAction *a : panel->PopupMenu1->actions())
            textos << a->text();
        QCOMPARE(textos, (QStringList{"F2 - Tickets", "F3 - Lançamentos",
                                      "F4 - Média de fechamentos", "F5 - Laçamento cofre",
                                      "F6 - Lançamento ouro"}));
        // The button text carries trailing spaces, and the comparison is exact.
        QCOMPARE(panel->btickets->text(), "F2 - Lanc.Tickets  ");
    }
};

int main(int argc, char **argv)
{
    // TAplicacao is created before the test object, so the panels have the application they
    // expect.
    TAplicacao app(argc, argv);
    TestUfrentecaixa test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ufrentecaixa.moc"
