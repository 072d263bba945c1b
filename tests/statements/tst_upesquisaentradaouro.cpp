/*
 * Drives the gold-entry search form for a supplier through its widgets. The ledger is one that
 * razao writes into a test database. The tests check the signed grid rows, the running fine and
 * money totals, the linked client's money list, deletion and the statement chooser. Each slot
 * builds its own TestDatabase and TestEnvironment, so the data, the captured messages and the
 * dialog handler last for that slot only, and init resets the session before each one. Dialogs the
 * form opens go to env.dialogHandler, which inspects or answers them, and the two report models
 * are checked by reading their PDFs back as text.
 */
#include "extratocontasfixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/radiogroup.h"
#include "postings/ulancfechamento.h"
#include "registries/upesqcli.h"
#include "statements/upesquisaentradaouro.h"
#include "statements/upesquisaentradaouroselext.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace contas;

// The gold entries of a supplier: its signed rows and figures, the linked client's ficha,
// the closing and remittance presets, deletion and the two report models.
class TestUpesquisaentradaouro : public QObject
{
    Q_OBJECT

private:
    // Supplier 40 with fine 25 before March (one posting on its code is no supplier
    // posting) and money -1000; in March: C 8 of fine (gross 10), D 2000 in money, D 6 of
    // fine (gross 7). Clients 41 and 9 name it; 9 is the linked one. Supplier 50 has no
    // client.
    static void razao()
    {
        empresa("60");
        pessoa("40", "O", "OURIVES SA");
        pessoa("50", "O", "SEM FICHA");
        pessoa("60", "O", "RESTRITO");
        pessoa("41", "C", "CLIENTE QUARENTA E UM", "2", "40");
        pessoa("9", "C", "CLIENTE NOVE", "2", "40");
        lanc("1", "40", "O", "10/02/2025", "C", "O", "C", 0, 20, "ENTRADA ANTERIOR", 25);
        lanc("2", "40", "O", "11/02/2025", "D", "R", "C", 1000, 0, "FECHAMENTO ANTERIOR");
        lanc("3", "40", "C", "12/02/2025", "C", "O", "C", 300, 5, "OUTRO TIPO ANTERIOR", 6);
        lanc("4", "40", "O", "01/03/2025", "C", "O", "N", 0, 8, "ENTRADA 1", 10);
        lanc("5", "40", "O", "05/03/2025", "D", "R", "N", 2000, 0, "FECHAMENTO");
        lanc("6", "40", "O", "10/03/2025", "D", "O", "N", 0, 6, "REMESSA", 7);
        lanc("7", "40", "O", "01/04/2025", "C", "O", "N", 0, 99, "DEPOIS", 99);
        // The linked client's money account.
        lanc("20", "9", "C", "15/02/2025", "D", "R", "C", 500, 0, "FICHA ANTERIOR");
        lanc("21", "9", "C", "02/03/2025", "C", "R", "C", 10000, 0, "FECHAMENTO OURO");
        lanc("22", "9", "C", "06/03/2025", "D", "R", "C", 4000, 0, "PAGAMENTO");
        lanc("23", "9", "C", "07/03/2025", "D", "R", "C", 3000, 0, "PAGAMENTO 2");
        lanc("24", "9", "C", "08/03/2025", "C", "O", "C", 0, 1, "OURO DO CLIENTE", 2);
        lanc("30", "50", "O", "03/03/2025", "C", "O", "N", 0, 4, "ENTRADA SEM FICHA", 5);
        lanc("31", "50", "O", "01/02/2025", "D", "R", "N", 250, 0, "FECHAMENTO SEM FICHA");
    }
    // Types the code and the March 2025 range through the keyboard. Searching again on the same
    // form replaces the earlier result, as the supplier 50 search below shows.
    static void pesquisar(TFpesquisaentradaouro &f, const QString &codigo = "40")
    {
        digitarContaPeriodo(f, codigo, "1/3/2025", "31/3/2025"); // Enter in the end date searches
    }
    // Reads one field from every record, in dataset order, as doubles, so a whole column can be
    // compared with a literal list.
    static QList<double> coluna(MemoryDataset *d, const QString &campo)
    {
        QList<double> r;
        for (int i = 0; i < d->recordCount(); ++i)
            r << d->value(i, campo).toDouble();
        return r;
    }

private slots:
    // The session date fixed here, 2 April 2025, shows up as 02042025 in the WhatsApp PDF name
    // checked in statementModels.
    void init() { sessao(false, QDate(2025, 4, 2)); }

    void searchSupplierAndFicha()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesquisaentradaouro f;
        ativar(&f);
        // The delivered-balance panel stays hidden until a search finds a linked client.
        QVERIFY(!f.pnSaldoEntregue->isVisible());
        pesquisar(f);
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(f.edNome->text(), "OURIVES SA");
        QCOMPARE(f.CodigoClienteVinculado(), "9");
        QVERIFY(f.pnSaldoEntregue->isVisible());
        MemoryDataset *c = f.TMP_CC_CLIENTE;
        QCOMPARE(c->recordCount(), 3);
        QCOMPARE(f.DBGrid1->dataset(), c);
        // The designed columns, not one per field.
        QCOMPARE(f.DBGrid1->columnTotal(), 12);
        QCOMPARE(f.DBGrid1->column(6).title, "Sub-Total Real");
        // Debits come out negative: the D 2000 in money gives -2000, and the D 6 of fine gives -6
        // with gross -7.
        QCOMPARE(coluna(c, "VALOR"), QList<double>({0, -2000, 0}));
        QCOMPARE(coluna(c, "FINO"), QList<double>({8, 0, -6}));
        QCOMPARE(coluna(c, "BRUTO"), QList<double>({10, 0, -7}));
        // The money running total starts from 0 in the period rather than from the -1000 before
        // it: 0, then 0 - 2000, then -2000 again.
        QCOMPARE(coluna(c, "SUBTOTALGERALR"), QList<double>({0, -2000, -2000}));
        // The fine running total does carry the balance from before March: 25 + 8 = 33, then 33 on
        // the money row, then 33 - 6 = 27.
        QCOMPARE(coluna(c, "SUBTOTALGERALF"), QList<double>({33, 33, 27}));
        QCOMPARE(c->value(0, "CREDITO").toDouble(), 8.0);
        QCOMPARE(c->value(2, "DEBITO").toDouble(), -6.0);
        QCOMPARE(c->value(0, "USUARIO").toString(), "CAIXA1");
        // The expected values trace as follows. Previous is 25 and the period is 8 - 6 = 2, so the
        // general balance is 25 + 2 = 27. Gross is 10 - 7 = 3 and money spent is -2000.
        // edteormedio is credited fine over gross, 8/3*100 ≈ 266.67. edpercentuallucro is the
        // period balance over credited fine, 2/8*100 = 25.
        QCOMPARE(f.edsaldoanteriormil->value(), 25.0);
        QCOMPARE(f.edcreditomil->value(), 8.0);
        QCOMPARE(f.eddebitomil->value(), -6.0);
        QCOMPARE(f.edsaldoperiodo->value(), 2.0);
        QCOMPARE(f.edsaldogeral->value(), 27.0);
        QCOMPARE(f.edbruto->value(), 3.0);
        QCOMPARE(f.edvalorgasto->value(), -2000.0);
        QCOMPARE(f.edteormedio->value(), 8.0 / 3.0 * 100);
        QCOMPARE(f.edpercentuallucro->value(), 25.0);
        // The ficha: the client's money only.
        QCOMPARE(coluna(f.TMP_CC_ENTREGA, "SUBTOTALGERALR"), QList<double>({10000, 6000, 3000}));
        QCOMPARE(f.edsaldoanteriorficha->value(), -500.0);
        QCOMPARE(f.edsaldofichaperiodo->value(), 3000.0);
        // The general figure is -500 + 3000 = 2500, edvalorrestante equals it, and edvalorentregue
        // matches 10000 - 2500 = 7500.
        QCOMPARE(f.edsaldofichageral->value(), 2500.0);
        QCOMPARE(f.edvalorfechado->value(), 10000.0);
        QCOMPARE(f.edvalorentregue->value(), 7500.0);
        QCOMPARE(f.edvalorrestante->value(), 2500.0);

        // Another supplier without a client: the panel hides, the ficha list empties and
        // its figures go to 0, but for the supplier's own money before the period.
        pesquisar(f, "50");
        QCOMPARE(f.CodigoClienteVinculado(), "");
        QVERIFY(!f.pnSaldoEntregue->isVisible());
        QCOMPARE(f.TMP_CC_ENTREGA->recordCount(), 0);
        // The -250 comes from posting 31, supplier 50's D 250 in money on 01/02/2025.
        QCOMPARE(f.edsaldoanteriorficha->value(), -250.0);
        for (AmountEdit *e : {f.edsaldofichaperiodo, f.edsaldofichageral, f.edvalorfechado,
                              f.edvalorentregue, f.edvalorrestante})
            QCOMPARE(e->value(), 0.0);
        // edteormedio is 4/5*100 from posting 30. edpercentuallucro stays 0 when the period has no
        // debit.
        QCOMPARE(f.edteormedio->value(), 80.0);
        QCOMPARE(f.edpercentuallucro->value(), 0.0);
        QCOMPARE(f.edvalorgasto->value(), 0.0);
    }

    // A typed code is checked once; an unknown one opens the person search once.
    void codeCheckedOnce()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        int buscas = 0;
        // buscas counts the person searches that the handler answers, and the answer picks
        // supplier 40.
        env.dialogHandler = escolherPessoa("40", "OURIVES SA", buscas);
        TFpesquisaentradaouro f;
        ativar(&f);
        f.ecod->setFocus();
        QTest::keyClicks(f.ecod, "40");
        QTest::keyClick(f.ecod, Qt::Key_Return);
        // Enter on a known code fills in the name and moves on without opening the search.
        QCOMPARE(QApplication::focusWidget(), f.dtinicio);
        QCOMPARE(f.edNome->text(), "OURIVES SA");
        QTest::keyClick(f.dtinicio, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.dtfinal);
        // Enter on the start date only moved the focus; the code was not checked again.
        QCOMPARE(buscas, 0);
        QVERIFY(env.messages.isEmpty());
        // A client's code is no supplier.
        f.ecod->setFocus();
        f.ecod->clear();
        QTest::keyClicks(f.ecod, "9");
        QTest::keyClick(f.ecod, Qt::Key_Return);
        // Code 9 is a client, which gives one message and one search. The answer puts 40 back, and
        // its linked client is still 9.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Cliente não localizado !");
        QCOMPARE(buscas, 1);
        QCOMPARE(f.ecod->text(), "40");
        QCOMPARE(f.CodigoClienteVinculado(), "9");
        QCOMPARE(QApplication::focusWidget(), f.dtinicio);
        QTest::keyClick(f.dtinicio, Qt::Key_Return);
        // The count is still 1: a code chosen from the search counts as checked, so leaving the
        // start date opens nothing.
        QCOMPARE(buscas, 1);
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("mensagem");
        // Each row fills fields only up to the one under test. The expected message is therefore
        // the first failed check, in the order code, start date, end date, then account
        // restriction.
        QTest::newRow("no supplier") << "" << "" << "" << "Cliente não selecionado para a pesquisa !";
        QTest::newRow("no start") << "40" << "" << "" << "Data inicial para a pesquisa não selecionada !";
        QTest::newRow("no end") << "40" << "01/03/2025" << "" << "Data final para a pesquisa não selecionada !";
        // Code 60 passes every field check, so the refusal comes from the restriction test.
        QTest::newRow("restricted") << "60" << "01/03/2025" << "31/03/2025"
                                    << "Conta restrita para esse usuário !";
    }
    void checksInOrder()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesquisaentradaouro f;
        f.ecod->setText(codigo);
        f.dtinicio->setText(inicio);
        f.dtfinal->setText(fim);
        f.bpesquisar->click();
        QCOMPARE(env.messages.size(), 1);
        QTEST(env.messages.first().text, "mensagem");
        // A refusal of any kind leaves the grid empty.
        QCOMPARE(f.TMP_CC_CLIENTE->recordCount(), 0);
    }

    void closingAndRemittancePresets_data()
    {
        QTest::addColumn<bool>("fechamento");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("esperado");
        // Each string holds, in order: the tipo index, the tipolanc index, whether tipolanc is
        // enabled, whether tipo is enabled, whether value is visible, whether gross is visible,
        // whether fine is enabled, then the code, name and history. The fields are joined by '|'
        // exactly as the handler builds them.
        QTest::newRow("closing") << true << "40" << "0|0|0|1|1|0|0|40|OURIVES SA|Fechamento";
        QTest::newRow("remittance") << false << "40" << "1|1|0|1|0|1|0|40|OURIVES SA|Remessa";
        // With no supplier, the code, name and history are empty, while the other presets stay
        // those of a closing.
        QTest::newRow("closing, no supplier") << true << "" << "0|0|0|1|1|0|0|||";
    }
    void closingAndRemittancePresets()
    {
        QFETCH(bool, fechamento);
        QFETCH(QString, codigo);
        TestDatabase db;
        TestEnvironment env;
        razao();
        QStringList vistos;
        // Only TFlancFechamento is recorded. Any other dialog is answered with 0 and skipped.
        env.dialogHandler = [&](QDialog *d) {
            auto *l = qobject_cast<TFlancFechamento *>(d);
            if (!l)
                return 0;
            const auto n = [](bool b) { return QString::number(int(b)); };
            vistos << QStringList{QString::number(l->cbtipo->currentIndex()),
                                  QString::number(l->cbtipolanc->currentIndex()),
                                  n(l->cbtipolanc->isEnabled()), n(l->cbtipo->isEnabled()),
                                  n(l->evalor->isVisibleTo(l)), n(l->ebruto->isVisibleTo(l)),
                                  n(l->efino->isEnabled()), l->ecod->text(), l->edNome->text(),
                                  l->ehistorico->text()}
                          .join('|');
            return 0;
        };
        TFpesquisaentradaouro f;
        ativar(&f);
        f.ecod->setText(codigo);
        // The name is set directly because the preset copies ecod and edNome into the closing
        // dialog, as the expected strings show.
        f.edNome->setText(codigo.isEmpty() ? QString() : "OURIVES SA");
        (fechamento ? f.BitBtn1 : f.BitBtn2)->click();
        QCOMPARE(vistos.size(), 1);
        QTEST(vistos.first(), "esperado");
    }

    void deleteNeedsTheRight()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        TFpesquisaentradaouro f;
        ativar(&f);
        // On opening, items 2 and 3 are hidden, while item 1, the delete, and item 4 are shown.
        QVERIFY(!f.MenuItem2->isVisible() && !f.MenuItem3->isVisible());
        QVERIFY(f.MenuItem1->isVisible() && f.MenuItem4->isVisible());
        pesquisar(f);
        f.TMP_CC_CLIENTE->setCurrentRow(1);
        f.MenuItem1->trigger();
        // Without LiberaDelecaoLancamento the delete is refused with this message, and
        // CONTA_APAGADOS stays empty.
        QCOMPARE(env.messages.last().text, "Usuário sem permissão para deleção");
        QCOMPARE(env.messages.last().title, "Acesso Negado");
        QCOMPARE(db.count("CONTA_APAGADOS"), 0);
        LiberaDelecaoLancamento = true;
        // Row 1 is selected again before the second attempt.
        f.TMP_CC_CLIENTE->setCurrentRow(1); // FECHAMENTO
        f.MenuItem1->trigger();
        // The deleted posting appears in CONTA_APAGADOS under its idconta and the grid reloads
        // with two rows. edvalorgasto drops to 0 because posting 5 was the only money posting in
        // March. Focus then returns to the grid.
        QCOMPARE(db.count("CONTA_APAGADOS", "idconta = ?", {"5"}), 1);
        QCOMPARE(f.TMP_CC_CLIENTE->recordCount(), 2);
        QCOMPARE(f.edvalorgasto->value(), 0.0);
        QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
    }

    // The chooser's actions: print previews with no PDF, export asks for a name, WhatsApp
    // names the PDF after the supplier; both models read back.
    void statementModels()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        instalarLayout("entradadeouro.lrf");
        instalarLayout("entradadeourovalorentregue.lrf");
        // Each click on bextrato takes one scripted answer from the front of escolhas, so their
        // order must match the clicks.
        struct Escolha {
            int botao; // 1 print, 3 export, 0 leave
            int modelo;
            bool whatsapp;
        };
        QList<Escolha> escolhas;
        bool editarHabilitado = true;
        int previas = 0, contatos = 0;
        env.dialogHandler = [&](QDialog *d) {
            if (auto *s = qobject_cast<TFpesquisaentradaouroselext *>(d)) {
                // Records whether beditar was enabled in the chooser; this is checked after the
                // first click.
                editarHabilitado = s->beditar->isEnabled();
                const Escolha e = escolhas.takeFirst();
                s->rdestilo->setItemIndex(e.modelo);
                s->chkWhatsApp->setChecked(e.whatsapp);
                QPushButton *b = e.botao == 1 ? s->bimprimir
                                 : e.botao == 3 ? s->bexportar
                                                : s->bsair;
                b->click();
                return s->result();
            }
            // Previews are counted and closed. Every other dialog counts as a contact dialog.
            if (qobject_cast<ReportPreview *>(d)) {
                ++previas;
                return 0;
            }
            ++contatos;
            return 0;
        };
        TFpesquisaentradaouro f;
        ativar(&f);
        pesquisar(f);
        // The four answers are: leave, print model 0, export model 0, and export model 1 with
        // WhatsApp.
        escolhas = {{0, 0, true}, {1, 0, false}, {3, 0, false}, {3, 1, true}};
        f.bextrato->click(); // leaves
        QCOMPARE(previas + contatos, 0);
        QVERIFY(!editarHabilitado);
        f.bextrato->click(); // prints, no PDF
        QCOMPARE(previas, 1);
        // Printing only shows the preview and writes no PDF.
        QVERIFY(pdfs().isEmpty());
        QDir().mkpath(PastaPDF);
        // Export asks for a file name through env.fileAnswer, so the PDF is written under the
        // chosen name.
        env.fileAnswer = PastaPDF + "/escolhido.pdf";
        f.bextrato->click(); // the engine asks where
        QCOMPARE(pdfs(), QStringList({"escolhido.pdf"}));
        const QString normal = pdfText(env.fileAnswer);
        f.bextrato->click(); // second model, for WhatsApp
        QCOMPARE(contatos, 1);
        // With WhatsApp ticked, the name is built from the supplier code, the session date as
        // 02042025 and a trailing _1. The contact dialog opens once.
        QCOMPARE(pdfs(), QStringList({"ENTRADA_OURO_40_02042025_1.pdf", "escolhido.pdf"}));
        const QString entregue = pdfText(PastaPDF + "/ENTRADA_OURO_40_02042025_1.pdf");

        for (const QString &t : {"OURO FINO COMPRAS", "Extrato de Cliente",
                                 "Fornecedor: 40 - OURIVES SA", "01/03/2025 a 31/03/2025"})
            QVERIFY2(normal.contains(t), qPrintable(t + "\n" + normal));
        // A row ends with its money and fine running totals: 0,00 and 33,00 for ENTRADA 1, and
        // -2.000,00 and 27,00 for REMESSA.
        QVERIFY2(linha(normal, "ENTRADA 1").endsWith("0,00 33,00"),
                 qPrintable(linha(normal, "ENTRADA 1")));
        QVERIFY2(linha(normal, "REMESSA").endsWith("-2.000,00 27,00"),
                 qPrintable(linha(normal, "REMESSA")));
        // The footer line reads previous 25, credit 8, debit -6, general 27, gross 3, money spent
        // -2000 and 8/3*100 = 266,67, all with comma decimals.
        QCOMPARE(linha(normal, "266,67"), "25,00 8,00 -6,00 27,00 3,00 -2.000,00 266,67");
        // Model 0 leaves out the client's money postings.
        QVERIFY(!normal.contains("PAGAMENTO"));
        // The second model: the supplier's list, then the client's.
        QVERIFY2(entregue.contains("Saldo Entregue"), qPrintable(entregue));
        QVERIFY2(entregue.indexOf("ENTRADA 1") < entregue.indexOf("PAGAMENTO 2"),
                 qPrintable(entregue));
        QVERIFY2(linha(entregue, "PAGAMENTO 2").endsWith("3.000,00"),
                 qPrintable(linha(entregue, "PAGAMENTO 2")));
        // The client figures appear in order: previous -500, period 3000, general 2500, closed
        // 10000, delivered 7500 and remaining 2500.
        QCOMPARE(linha(entregue, "7.500,00"), "-500,00 3.000,00 2.500,00 10.000,00 7.500,00 2.500,00");
        // totais holds a single row, and its remaining value matches the form's 2500.
        QCOMPARE(f.totais->recordCount(), 1);
        QCOMPARE(f.totais->value(0, "valorrestante").toDouble(), 2500.0);

        // Refusals.
        f.ecod->clear();
        // With the code cleared, the statement is refused with this message.
        f.bextrato->click();
        QCOMPARE(env.messages.last().text, "Para emitir extrato e obrigatório escolher um cliente");
    }
};

QTEST_MAIN(TestUpesquisaentradaouro)
#include "tst_upesquisaentradaouro.moc"
