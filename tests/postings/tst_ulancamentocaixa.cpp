/*
 * Exercises the cash front's entry dialogs (tickets, vault, gold) and the closing-quote dialog
 * directly, one instance per test, after init prepares the database. Input comes through the
 * Teclado helpers abrir, digitar, enter and foco, or through ValueEntry's ways of putting a value
 * into a field, among them Ctrl+V and the X11 selection. Results are read from the dialog's
 * fields, from the single CONTA row through linha, and from message boxes through avisos.
 */
#include "app/uaplicacao.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "diacaixa.h"
#include "platform/widgets/amountedit.h"
#include "postings/ucotacao.h"
#include "postings/ulancamentocaixa.h"
#include "registries/upesqcli.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "support/valueentry.h"
#include "teclado.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace DiaCaixa;
using namespace Teclado;
using ValueEntry::Way;

// Lets ValueEntry::Way serve as a QFETCH column.
Q_DECLARE_METATYPE(ValueEntry::Way)

// The entry dialogs of the cash front and the closing-quote dialog, typed into.
class TestUlancamentocaixa : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestEnvironment> m_env;

    // The row written: the columns the dialogs set, as text.
    static QStringList linha()
    {
        // Reads only the first row and returns an empty list when there is none. Null is written
        // as "null" so it differs from an empty text.
        QSqlQuery q = ExecutarSql(
            DM->Con, "select codigo, tipo1, tipo2, tipo3, tipo4, valor, bruto, mil, teor, fino, "
                     "cotacao, historico, data, datadigitacao, codusuario from conta");
        QStringList l;
        if (q.next())
            for (int i = 0; i < 15; ++i)
                l << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString().trimmed());
        return l;
    }
    // Each message as "title: text", matching the expected strings such as "Atenção: Valores não
    // informados".
    QStringList avisos() const
    {
        QStringList l;
        for (const auto &m : m_env->messages)
            l << m.title + ": " + m.text;
        return l;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        m_env = std::make_unique<TestEnvironment>();
        // Every test starts from the prepared parameters. Tests that need a missing account clear
        // it afterwards.
        preparar();
    }
    void cleanup()
    {
        m_env.reset();
        m_db.reset();
    }

    void ticketShownAndStored()
    {
        TFlanctickets f;
        abrir(f);
        QCOMPARE(f.windowTitle(), "Lançamento de Tickets");
        QCOMPARE(foco(), static_cast<QWidget *>(f.rbruto));
        digitar(f.rbruto, "10");
        digitar(f.rgrama, "270");
        // No Enter after typing: the figures already follow each keystroke.
        QTest::keyClicks(f.rmil, "300");
        QCOMPARE(f.rteor->value(), 90.0);
        QCOMPARE(f.rfino->value(), 9.0);
        QCOMPARE(f.rtotalpagar->value(), 2700.0);
        QCOMPARE(f.rfino->maskedText(), "R$ 9,0000");
        QTest::keyClick(f.rmil, Qt::Key_Return);
        // Enter in the last input skips the computed figures and lands on the save button.
        QCOMPARE(foco(), static_cast<QWidget *>(f.bgravar)); // the figures take no focus
        QTest::keyClick(f.bgravar, Qt::Key_Return);

        QCOMPARE(f.result(), 1);
        QVERIFY(m_env->messages.isEmpty());
        // The price per gram goes to MIL; the typing date is the working date.
        QCOMPARE(linha(), (QStringList{"60", "D", "R", "C", "C", "2700", "10", "270", "90", "9",
                                       "305", "Ticket", "2026-03-10", "2026-03-10", "3"}));
        QCOMPARE(m_db->count("AUDITORIA"), 0);
    }

    // Purity, fine and total follow each input's value whichever way it came in (gross 10 at
    // 270 a gram and 300 a thousandth before), and the save stores what the dialog shows; a
    // figure past the bound (the purity shows four decimals: eleven whole digits) is refused
    // at the input, naming both.
    void ticketFiguresFollowEveryEntry_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<Way>("forma");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("figuras"); // bruto grama mil teor fino total
        QTest::addColumn<QString>("aviso");
        struct Caso {
            const char *campo, *texto;
            QStringList figuras;
        };
        const QStringList antes = {"10", "270", "300", "90", "9", "2700"};
        // Each case changes one input from the 10 / 270 / 300 start. For example, 240 a gram gives
        // purity 80, fine 8 and total 2400; 270 a thousandth gives purity 100, fine 10 and total
        // 2700.
        const Caso casos[] = {
            {"rbruto", "20", {"20", "270", "300", "90", "18", "5400"}},
            {"rgrama", "240", {"10", "240", "300", "80", "8", "2400"}},
            {"rmil", "270", {"10", "270", "270", "100", "10", "2700"}},
        };
        // Each available way of entry is crossed with each case.
        for (const auto &[nome, forma] : ValueEntry::ways())
            for (const Caso &c : casos)
                QTest::addRow("%s: %s", c.campo, nome)
                    << c.campo << forma << c.texto << c.figuras << "";
        // Refused typing must leave all six figures as they were, and a message mentions
        // "algarismos".
        for (const Caso &c : casos)
            QTest::addRow("%s: refused", c.campo) << c.campo << Way::RefusedTyping
                                                  << ValueEntry::tooManyDigits() << antes
                                                  << "algarismos";
        QTest::newRow("rgrama: bound")
            << "rgrama" << Way::CtrlV << "9.999.999.999.999" << antes
            << "em \"Valor Grama\" não foi aceito: com ele, \"Teor\" passaria";
    }
    void ticketFiguresFollowEveryEntry()
    {
        QFETCH(QString, campo);
        QFETCH(Way, forma);
        QFETCH(QString, texto);
        QFETCH(QStringList, figuras);
        QFETCH(QString, aviso);
        // A way this platform lacks, such as the X11 selection, skips the row instead of failing
        // it.
        if (!ValueEntry::available(forma))
            QSKIP("no X11 selection on this platform");
        TFlanctickets f;
        abrir(f);
        digitar(f.rbruto, "10");
        digitar(f.rgrama, "270");
        digitar(f.rmil, "300");
        ValueEntry::enter(f.findChild<AmountEdit *>(campo), forma, texto);
        QStringList tela;
        for (AmountEdit *e : {f.rbruto, f.rgrama, f.rmil, f.rteor, f.rfino, f.rtotalpagar})
            tela << QString::number(e->value());
        QCOMPARE(tela, figuras);
        if (aviso.isEmpty()) {
            QVERIFY2(m_env->messages.isEmpty(), qPrintable(avisos().join('|')));
        } else {
            QCOMPARE(m_env->messages.size(), 1);
            QVERIFY2(m_env->messages[0].text.contains(aviso), qPrintable(avisos().join('|')));
        }
        // Messages from the entry step are cleared so only the save's messages are checked.
        m_env->messages.clear();
        QTest::keyClick(&f, Qt::Key_F4); // a closed menu may leave no field with the focus
        QVERIFY2(m_env->messages.isEmpty(), qPrintable(avisos().join('|')));
        const QStringList l = linha();
        // Stored gross, MIL, purity, fine and value must equal gross, gram price, purity, fine and
        // total on screen.
        QCOMPARE((QStringList{l.value(6), l.value(7), l.value(8), l.value(9), l.value(5)}),
                 (QStringList{figuras[0], figuras[1], figuras[3], figuras[4], figuras[5]}));
    }

    // Any input back to 0 empties the figures and the save is refused; without a ticket
    // account nothing is even checked.
    void ticketRefused_data()
    {
        QTest::addColumn<bool>("semConta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("input cleared") << false << "Atenção: Valores não informados";
        QTest::newRow("no ticket account") << true << "Atenção: Conta de ticket não configurada";
    }
    void ticketRefused()
    {
        QFETCH(bool, semConta);
        QFETCH(QString, aviso);
        if (semConta) {
            // With no ticket account, the save is refused before the inputs are checked.
            ExecutarSql(DM->Con, "update parametros set conta_ticket = null");
            DM->qrParametros.refresh();
        }
        TFlanctickets f;
        abrir(f);
        digitar(f.rbruto, "10");
        digitar(f.rgrama, "270");
        digitar(f.rmil, "300");
        f.rmil->setFocus();
        // Selecting first makes the typed "0" replace 300 instead of joining it.
        f.rmil->selectAll();
        QTest::keyClicks(f.rmil, "0");
        QCOMPARE(f.rtotalpagar->value(), 0.0);
        QCOMPARE(f.rteor->value(), 0.0);
        QCOMPARE(f.rfino->value(), 0.0);
        QTest::keyClick(f.rmil, Qt::Key_F4);
        QCOMPARE(avisos(), QStringList{aviso});
        // The focus goes back to Bruto only when values are missing; the missing-account case is
        // not checked for focus.
        if (!semConta)
            QCOMPARE(foco(), static_cast<QWidget *>(f.rbruto));
        QVERIFY(f.isVisible());
        QCOMPARE(m_db->count("CONTA"), 0);
    }

    void vaultEntry()
    {
        TFlanccofre f;
        abrir(f);
        QCOMPARE(f.windowTitle(), "Lançamento Cofre");
        // No close button: the dialog leaves only by saving, F5 or Esc.
        QVERIFY(!(f.windowFlags() & Qt::WindowCloseButtonHint));
        digitar(f.rbruto, "5");
        digitar(f.rfino, "3,2");
        // The history is still empty, so the save is refused even though gross and fine are set.
        QTest::keyClick(f.ehistorico, Qt::Key_F4); // no history yet
        QCOMPARE(avisos(), QStringList{"Atenção: Valores não informados"});
        QCOMPARE(foco(), static_cast<QWidget *>(f.rbruto));
        f.ehistorico->setFocus();
        // Finishing the history with digitar moves the focus to the save button.
        digitar(f.ehistorico, "SOBRA DE FUNDICAO");
        QCOMPARE(foco(), static_cast<QWidget *>(f.bgravar));
        QTest::keyClick(f.bgravar, Qt::Key_Return);
        QCOMPARE(f.result(), 1);
        // A gold credit: gross and fine as typed, no value, price or purity.
        QCOMPARE(linha(), (QStringList{"70", "C", "O", "C", "C", "0", "5", "0", "0", "3.2",
                                       "305", "SOBRA DE FUNDICAO", "2026-03-10", "2026-03-10",
                                       "3"}));
        QCOMPARE(m_db->count("AUDITORIA"), 0);
    }

    // The dialogs open with a zero in Bruto: what is typed there replaces it, never joins
    // it ("12,5", not "012,5"), whether the dialog opens in Bruto or the cashier comes to it.
    void grossTypedOverTheZero_data()
    {
        QTest::addColumn<QString>("dialogo");
        QTest::newRow("ticket, opening in Bruto") << "ticket";
        QTest::newRow("vault, opening in Bruto") << "cofre";
        QTest::newRow("gold, Tab into Bruto") << "ouro";
    }
    void grossTypedOverTheZero()
    {
        QFETCH(QString, dialogo);
        // Owned through the base class, so one code path opens any of the three dialogs.
        std::unique_ptr<TFLancamentoCaixa> f;
        AmountEdit *bruto = nullptr;
        if (dialogo == "ticket") {
            auto *t = new TFlanctickets;
            f.reset(t);
            bruto = t->rbruto;
        } else if (dialogo == "cofre") {
            auto *c = new TFlanccofre;
            f.reset(c);
            bruto = c->rbruto;
        } else {
            auto *o = new TFlancouro;
            f.reset(o);
            bruto = o->rbruto;
        }
        abrir(*f);
        // The gold dialog opens in its code field, so Bruto is reached with a Tab focus reason, as
        // the cashier would reach it.
        if (dialogo == "ouro")
            bruto->setFocus(Qt::TabFocusReason);
        QCOMPARE(foco(), static_cast<QWidget *>(bruto));
        QCOMPARE(bruto->text(), "0");
        QTest::keyClicks(bruto, "12,5");
        QCOMPARE(bruto->text(), "12,5");
        QCOMPARE(bruto->value(), 12.5);
        QVERIFY(avisos().isEmpty());
    }

    // The borderless dialogs move by their caption strip, as by a title bar.
    void captionStripMovesTheDialog_data()
    {
        QTest::addColumn<bool>("ouro");
        QTest::newRow("vault") << false;
        QTest::newRow("gold") << true;
    }
    void captionStripMovesTheDialog()
    {
        QFETCH(bool, ouro);
        std::unique_ptr<TFLancamentoCaixa> f(ouro ? static_cast<TFLancamentoCaixa *>(
                                                        new TFlancouro)
                                                  : new TFlanccofre);
        abrir(*f);
        f->move(100, 100);
        QCoreApplication::processEvents();
        auto *titulo = f->findChild<QLabel *>("lblTitulo");
        QVERIFY(titulo && titulo->isVisible());
        const QPoint antes = f->pos();
        // Dragging from (20, 5) to (70, 45) on the caption must move the dialog by (50, 40).
        QTest::mousePress(titulo, Qt::LeftButton, {}, QPoint(20, 5));
        QTest::mouseMove(titulo, QPoint(70, 45));
        QTest::mouseRelease(titulo, Qt::LeftButton, {}, QPoint(70, 45));
        QCoreApplication::processEvents();
        QCOMPARE(f->pos() - antes, QPoint(50, 40));
        // A press on a field moves nothing.
        auto *campo = f->findChild<AmountEdit *>("rbruto");
        // A drag that starts on a field leaves the position where the caption drag put it.
        QTest::mousePress(campo, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(campo, QPoint(60, 40));
        QTest::mouseRelease(campo, Qt::LeftButton, {}, QPoint(60, 40));
        QCOMPARE(f->pos() - antes, QPoint(50, 40));
    }

    void vaultWithoutAccount()
    {
        // An empty vault account is refused the same way a null one would be expected to be: no
        // row is written.
        ExecutarSql(DM->Con, "update parametros set conta_cofre = ''");
        DM->qrParametros.refresh();
        TFlanccofre f;
        abrir(f);
        QTest::keyClick(f.rbruto, Qt::Key_F4);
        QCOMPARE(avisos(), QStringList{"Atenção: Conta de Cofre não configurada"});
        QCOMPARE(m_db->count("CONTA"), 0);
    }

    void goldEntry()
    {
        TFlancouro f;
        abrir(f);
        QCOMPARE(foco(), static_cast<QWidget *>(f.ecod));
        // A known code fills the name and moves the focus to the type box, which starts at
        // "Debito".
        digitar(f.ecod, "10");
        QCOMPARE(f.Edit1->text().trimmed(), "MARIA");
        QCOMPARE(foco(), static_cast<QWidget *>(f.cbtipo));
        QCOMPARE(f.cbtipo->currentText(), "Debito");
        // Index 1 is stored as tipo1 "C".
        f.cbtipo->setCurrentIndex(1);
        QTest::keyClick(f.cbtipo, Qt::Key_Return);
        digitar(f.rbruto, "2");
        digitar(f.rfino, "1.5");
        QTest::keyClicks(f.ehistorico, "ACERTO");
        QTest::keyClick(f.ehistorico, Qt::Key_F4);
        QCOMPARE(f.result(), 1);
        QVERIFY(m_env->messages.isEmpty());
        // The gold entry is dated as typed on the system date.
        QCOMPARE(linha(), (QStringList{"10", "C", "O", "C", "C", "0", "2", "0", "0", "1.5", "305",
                                       "ACERTO", "2026-03-10", "2026-03-12", "3"}));
    }

    // Enter in the empty code opens the client search; a client chosen fills code and name
    // and the focus moves on, a search left without one keeps it on the code. The dialog
    // has no window buttons and shows its caption itself.
    void goldEntrySearchesTheClient_data()
    {
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("client chosen") << true;
        QTest::newRow("search left") << false;
    }
    void goldEntrySearchesTheClient()
    {
        QFETCH(bool, escolhe);
        TFlancouro f;
        abrir(f);
        int buscas = 0;
        // Imitates the client search by setting the globals it would set and answering Accepted. A
        // search left without a choice answers 0.
        m_env->dialogHandler = [&](QDialog *d) {
            if (!qobject_cast<TFPesqCli *>(d))
                return 0;
            ++buscas;
            if (!escolhe)
                return 0;
            PesqCliCodigo = "10";
            PesqCliNome = "MARIA";
            Confirmou = true;
            return int(QDialog::Accepted);
        };
        QCOMPARE(foco(), static_cast<QWidget *>(f.ecod));
        enter(f.ecod);
        QCOMPARE(buscas, 1);
        QCOMPARE(f.ecod->text(), escolhe ? "10" : "");
        QCOMPARE(f.Edit1->text().trimmed(), escolhe ? "MARIA" : "");
        QCOMPARE(foco(), escolhe ? static_cast<QWidget *>(f.cbtipo) : f.ecod);
        QVERIFY(m_env->messages.isEmpty());

        const Qt::WindowFlags botoes = Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowTitleHint;
        // Frameless, with none of the window's own buttons, so the caption is drawn by lblTitulo.
        QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(f.windowFlags() & botoes));
        auto *titulo = f.findChild<QLabel *>("lblTitulo");
        QVERIFY(titulo && titulo->isVisible());
        QCOMPARE(titulo->text(), "Lançamento Cofre");
    }

    // Inactive clients, suppliers and unknown codes are refused on leaving the code and again
    // at the save, which F4 may run from inside the code.
    void goldEntryRefusesTheCode_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("inactive") << "90";
        QTest::newRow("supplier") << "95";
        QTest::newRow("unknown") << "999";
    }
    void goldEntryRefusesTheCode()
    {
        QFETCH(QString, codigo);
        TFlancouro f;
        abrir(f);
        // Leaving the code field with a refused code clears it and keeps the focus there.
        digitar(f.ecod, codigo);
        QCOMPARE(avisos(), QStringList{"Atenção: Cliente não localizado !"});
        QVERIFY(f.ecod->text().isEmpty());
        QCOMPARE(foco(), static_cast<QWidget *>(f.ecod));

        m_env->messages.clear();
        // The other fields are set directly, so only the code can cause the refusal at the save.
        f.rbruto->setValue(2);
        f.rfino->setValue(1);
        f.ehistorico->setText("ACERTO");
        QTest::keyClicks(f.ecod, codigo);
        // F4 while still in the code field must check the client again, not skip the leave-check.
        QTest::keyClick(f.ecod, Qt::Key_F4);
        QCOMPARE(avisos(), QStringList{"Atenção: Cliente não localizado !"});
        QVERIFY(f.isVisible());
        QCOMPARE(m_db->count("CONTA"), 0);
    }

    // A client made inactive after the look-up is refused at the save.
    void goldEntryLooksUpAgainAtSave()
    {
        TFlancouro f;
        abrir(f);
        digitar(f.ecod, "10");
        // Makes client 10 inactive after its look-up succeeded.
        ExecutarSql(DM->Con, "update pessoas set status = '1' where codpessoa = '10'");
        f.rbruto->setValue(2);
        f.rfino->setValue(1);
        f.ehistorico->setText("ACERTO");
        QTest::keyClick(f.cbtipo, Qt::Key_F4);
        QCOMPARE(avisos(), QStringList{"Atenção: Cliente não localizado !"});
        QCOMPARE(m_db->count("CONTA"), 0);

        m_env->messages.clear();
        // A second F4 from the code field reports a missing account instead.
        QTest::keyClick(f.ecod, Qt::Key_F4);
        QCOMPARE(avisos(), QStringList{"Atenção: Conta não informada"});
    }

    // F5 cancels with 2; Esc on the first field closes with neither 1 nor 2.
    void cancelAndEscape()
    {
        {
            // Each dialog lives in its own block, so it is destroyed before the row count is
            // taken.
            TFlanctickets f;
            abrir(f);
            QTest::keyClick(f.rbruto, Qt::Key_F5);
            QCOMPARE(f.result(), 2);
        }
        {
            TFlancouro f;
            abrir(f);
            QTest::keyClick(f.ecod, Qt::Key_Escape);
            QVERIFY(!f.isVisible());
            // Esc closes with result 0, unlike F5's 2 and a save's 1.
            QCOMPARE(f.result(), 0);
        }
        QCOMPARE(m_db->count("CONTA"), 0);
    }

    void quoteDialogStoresTheRecordAsItIs()
    {
        TFCotacao f;
        abrir(f);
        QCOMPARE(f.rcotacao->value(), 305.0);
        // The quote is shown but disabled, so saving writes the record as loaded.
        QVERIFY(!f.rcotacao->isEnabled());
        f.BGRAVAR->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(ValorSql(DM->Con, "select preco_fechamento from parametros").toDouble(), 305.0);
        QSqlQuery q = ExecutarSql(DM->Con, "select tabela, operacao, conteudo from auditoria");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "PARAMETROS");
        QCOMPARE(q.value(1).toString(), "ALTERACAO");
        // An unchanged save is still audited, with the text "Não teve alterações".
        QCOMPARE(TextoCampo(q.value(2)), "Não teve alterações");
    }

    void quoteDialogInsertsMissingParameters()
    {
        // With no parameters row, the dialog shows 0 and saving inserts the row for company 1.
        ExecutarSql(DM->Con, "delete from parametros");
        DM->qrParametros.refresh();
        QVERIFY(DM->qrParametros.isEmpty());
        TFCotacao f;
        abrir(f);
        QCOMPARE(f.rcotacao->value(), 0.0);
        f.BGRAVAR->click();
        QCOMPARE(m_db->count("PARAMETROS", "codempresa = '1' and conta_ticket is null"), 1);
        QSqlQuery q = ExecutarSql(DM->Con, "select operacao, conteudo from auditoria");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "INCLUSSAO");
        QCOMPARE(TextoCampo(q.value(1)), "CODEMPRESA = 1");
        QVERIFY(!DM->qrParametros.isEmpty());

        // "&Cancelar" writes nothing.
        TFCotacao g;
        abrir(g);
        g.BCANCELAR->click();
        // Cancelling writes nothing: the only audit row is still the insertion.
        QCOMPARE(m_db->count("AUDITORIA"), 1);
    }
};

int main(int argc, char **argv)
{
    // Created before the tests so the dialogs have the application they expect.
    TAplicacao app(argc, argv);
    TestUlancamentocaixa test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ulancamentocaixa.moc"
