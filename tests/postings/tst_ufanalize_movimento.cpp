/*
 * Tests the gold-analysis movement listing: how its filters, mode parameters and date checks
 * choose rows, the totals it derives, and its reprint, report, quotation and designer buttons.
 * Each test seeds a LojaAnalises through analise or povoa, optionally sets the two parameters,
 * then calls FormShow before pressing the search button BitBtn2, which opens qrtickets. Buttons
 * that need rows are tried both before and after that search. Dialogs the form opens are
 * intercepted through env.dialogHandler, which records them and supplies their result, and
 * messages are read back from env.messages.
 */
#include "lojaanalises.h"

#include "whatsapp/uwappcontato.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/reportdesigner.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/uanlizecotacao.h"
#include "postings/ufanalize_movimento.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// Collects IDANALIZE of every record in list order, trimmed so the ids compare with plain strings
// such as "1".
QStringList ids(MemoryDataset *lista)
{
    QStringList r;
    for (int i = 0; i < lista->recordCount(); ++i)
        r << lista->value(i, QStringLiteral("IDANALIZE")).toString().trimmed();
    return r;
}

// Fixed two decimals with a '.' separator whatever the locale, so totals compare as strings.
QString duas(double v)
{
    return QString::number(v, 'f', 2);
}

// Two melted-gold purchases, a loose one, a consultation and another company's analysis.
void povoa(LojaAnalises &loja)
{
    // Row 1 uses the defaults, which totais shows to be 10 weight, 2500 paid and 8 fine; row 2
    // (FUNDIDO '1') is the loose purchase, row 3 (FUNDIDO '0') the consultation, and row 5 belongs
    // to company 2.
    loja.analise({.id = "1", .cliente = "ANA", .garimpo = "Serra"});
    loja.analise({.id = "2", .fundido = "1", .cliente = "BETO", .garimpo = "Rio",
                  .pesoReal = 20, .totalPago = 3000, .pesoFino = 18, .teor = 90,
                  .precoFino = 200});
    loja.analise({.id = "3", .fundido = "0", .cliente = "CONSULTA", .garimpo = "Serra"});
    loja.analise({.id = "4", .cliente = "BETO", .garimpo = "Serra", .pesoReal = 5,
                  .totalPago = 1000, .pesoFino = 4, .teor = 80, .precoFino = 250});
    loja.analise({.id = "5", .cliente = "OUTRA", .empresa = "2"});
}

// Answers the WhatsApp dialogs: no contact chosen, a message typed.
void respondeWhatsApp(LojaAnalises &loja, QStringList *dialogos)
{
    // Every dialog is accepted and its class name recorded in order, so a test can check which
    // dialogs opened and in what sequence.
    loja.env.dialogHandler = [dialogos](QDialog *d) {
        *dialogos << d->metaObject()->className();
        if (auto *mensagem = qobject_cast<TFwappmensagem *>(d))
            mensagem->Memo1->setPlainText(QStringLiteral("Movimento"));
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestUfanalize_movimento : public QObject
{
    Q_OBJECT

private slots:
    // Consultations and company 2's row never appear, and the loose row 2 appears only when
    // mostraAvulso is "S"; site and client narrow the list further, with "GERAL" meaning no
    // filter.
    void lista_data()
    {
        QTest::addColumn<QString>("mostraAvulso");
        QTest::addColumn<QString>("garimpo");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("melted only") << "N" << "GERAL" << "GERAL" << QStringList{"1", "4"};
        QTest::newRow("loose too") << "S" << "GERAL" << "GERAL" << QStringList{"1", "2", "4"};
        QTest::newRow("one site") << "S" << "Serra" << "GERAL" << QStringList{"1", "4"};
        QTest::newRow("one client") << "S" << "GERAL" << "BETO" << QStringList{"2", "4"};
        QTest::newRow("site and client") << "N" << "Serra" << "BETO" << QStringList{"4"};
    }
    void lista()
    {
        QFETCH(QString, mostraAvulso);
        QFETCH(QString, garimpo);
        QFETCH(QString, cliente);
        QFETCH(QStringList, esperado);
        LojaAnalises loja;
        povoa(loja);
        // The first parameter "N" keeps the price-per-thousandth mode; the second decides whether
        // loose purchases are listed.
        loja.parametros(QStringLiteral("N"), mostraAvulso);
        TFanalize_movimento form;
        form.FormShow();
        // Before any search: today's dates, "GERAL" as first and current filter item, the list
        // closed, no quotation button, and column 4 bound to the price per thousandth.
        QCOMPARE(form.edtInicial->date(), loja.hoje);
        QCOMPARE(form.cbgarimpo->itemText(0), QStringLiteral("GERAL"));
        QCOMPARE(form.cbgarimpo->currentText(), QStringLiteral("GERAL"));
        QVERIFY(form.cbgarimpo->findText(QStringLiteral("Rio")) > 0);
        QVERIFY(form.cbnome->findText(QStringLiteral("BETO")) > 0);
        QVERIFY(!form.qrtickets->isOpen());
        QVERIFY(form.bCotacao->isHidden());
        QCOMPARE(form.DBGrid1->column(4).fieldName, QStringLiteral("PRECOMIL"));
        QCOMPARE(form.DBGrid1->column(4).title, QStringLiteral("Preço Mil"));

        form.cbgarimpo->setCurrentText(garimpo);
        form.cbnome->setCurrentText(cliente);
        form.BitBtn2->click();
        QVERIFY(loja.env.messages.isEmpty());
        QCOMPARE(ids(form.qrtickets), esperado);
        // A search leaves the list positioned on its first row.
        QCOMPARE(form.qrtickets->currentRow(), 0);
    }

    // Totals of two rows, kept when a later period has none.
    void totais()
    {
        LojaAnalises loja;
        povoa(loja);
        TFanalize_movimento form;
        form.FormShow();
        form.BitBtn2->click();
        QCOMPARE(ids(form.qrtickets), (QStringList{"1", "2", "4"}));
        // Worked: weight 10 + 20 + 5 = 35, paid 2500 + 3000 + 1000 = 6500, fine 8 + 18 + 4 = 30;
        // mean fine price 6500 / 30 ≈ 216.67 and mean purity 30 / 35 × 100 ≈ 85.71.
        QCOMPARE(duas(form.epesototal->value()), QStringLiteral("35.00"));
        QCOMPARE(duas(form.etotalpago->value()), QStringLiteral("6500.00"));
        QCOMPARE(duas(form.etotalfino->value()), QStringLiteral("30.00"));
        QCOMPARE(duas(form.efinomedio->value()), duas(6500.0 / 30));
        QCOMPARE(duas(form.eteormedio->value()), duas(30.0 / 35 * 100));

        form.edtInicial->setDate(loja.hoje.addDays(5));
        form.edtFinal->setDate(loja.hoje.addDays(5));
        form.BitBtn2->click();
        QVERIFY(form.qrtickets->isEmpty());
        QCOMPARE(duas(form.epesototal->value()), QStringLiteral("35.00"));
    }

    void dataEmBranco()
    {
        LojaAnalises loja;
        TFanalize_movimento form;
        form.FormShow();
        // A blank final date stops the search before the list opens, with one warning titled
        // "Atenção".
        form.edtFinal->setDate(QDate());
        form.BitBtn2->click();
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages[0].text,
                 TextoComUsuario(QStringLiteral("Data não informada !")));
        QCOMPARE(loja.env.messages[0].title, QStringLiteral("Atenção"));
        QVERIFY(!form.qrtickets->isOpen());
    }

    // Quotation mode stops at the dates whose analyses lack a fine price; once priced, the
    // fine total values each analysis at its own day's price.
    void cotacao()
    {
        LojaAnalises loja;
        // Both parameters "S": quotation mode, with loose rows listed.
        loja.parametros(QStringLiteral("S"), QStringLiteral("S"));
        // Rows 1 and 4 fall a day earlier with no fine price, and row 2 is today with a zero
        // price, which also counts as unpriced; row 3 is priced.
        loja.analise({.id = "1", .data = loja.hoje.addDays(-1), .precoFino = QVariant()});
        loja.analise({.id = "2", .precoFino = 0.0});
        loja.analise({.id = "3", .totalPago = 3000, .precoFino = 200});
        loja.analise({.id = "4", .data = loja.hoje.addDays(-1), .fundido = "0",
                      .precoFino = QVariant()});
        TFanalize_movimento form;
        form.FormShow();
        QVERIFY(!form.bCotacao->isHidden());
        QCOMPARE(form.DBGrid1->column(4).fieldName, QStringLiteral("PRECOFINO"));
        QCOMPARE(form.DBGrid1->column(4).title, QStringLiteral("Preço Fino"));
        form.edtInicial->setDate(loja.hoje.addDays(-1));
        form.BitBtn2->click();
        // One warning lists each unpriced date on its own line, and the list is not opened.
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages[0].text,
                 TextoComUsuario(QStringLiteral(
                     "Lançamentos sem cotação\nData: 09/03/2026\nData: 10/03/2026")));
        QCOMPARE(loja.env.messages[0].title, QStringLiteral("Atenção"));
        QVERIFY(!form.qrtickets->isOpen());

        // Once rows 1 and 2 are priced the check passes with no new message, and consultation row
        // 4 still stays out of the list.
        LojaAnalises::sql("update analizeouro set precofino = 312.5 where idanalize in ('1', '2')");
        form.BitBtn2->click();
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(ids(form.qrtickets), (QStringList{"1", "2", "3"}));
        // 2500 / 312,5 twice and 3000 / 200.
        QCOMPARE(duas(form.etotalfino->value()), QStringLiteral("31.00"));

        // The quotation button must open Tfanlizecotacao for a day's quotation, seen as
        // cotacaoanalise false; the handler returns 0 to close it.
        QStringList dialogos;
        loja.env.dialogHandler = [&](QDialog *d) {
            auto *c = qobject_cast<Tfanlizecotacao *>(d);
            dialogos << (c && !c->cotacaoanalise ? QStringLiteral("dia") : QStringLiteral("?"));
            return 0;
        };
        form.bCotacao->click();
        QCOMPARE(dialogos, QStringList{"dia"});
    }

    void reimprime()
    {
        LojaAnalises loja;
        povoa(loja);
        TFanalize_movimento form;
        form.FormShow();
        // Reprint before any search prints nothing; afterwards, row index 1 of the list 1, 2, 4 is
        // analysis 2, whose client BETO must appear in the print.
        form.breimpresssao->click();
        QVERIFY(loja.impresso().isEmpty());
        form.BitBtn2->click();
        form.qrtickets->setCurrentRow(1);
        form.breimpresssao->click();
        QVERIFY2(loja.impresso().contains("BETO"), loja.impresso().constData());
    }

    // The report to PDF and WhatsApp: the price column of the mode and the second page only
    // when analyses of the period were deleted.
    void relatorio_data()
    {
        // Each case pairs a mode with a deleted row, so both price columns and both page counts
        // are checked.
        QTest::addColumn<QString>("cotacao");
        QTest::addColumn<bool>("apagada");
        QTest::newRow("price per thousandth, nothing deleted") << "N" << false;
        QTest::newRow("fine price, one deleted") << "S" << true;
    }
    void relatorio()
    {
        QFETCH(QString, cotacao);
        QFETCH(bool, apagada);
        LojaAnalises loja;
        loja.parametros(cotacao, QStringLiteral("S"));
        loja.analise({.id = "1", .cliente = "ANA", .precoMil = 301});
        loja.analise({.id = "2", .fundido = "1", .cliente = "BETO", .pesoReal = 20,
                      .totalPago = 3000, .pesoFino = 18, .teor = 90, .precoMil = 302,
                      .precoFino = 200});
        // A deleted analysis of the period in analizeouro_apagados, carrying its own prices of 303
        // per thousandth and 150 fine, which only the second page must list.
        if (apagada)
            LojaAnalises::sql(
                "insert into analizeouro_apagados (codempresa, idanalize, data, pesoreal, "
                "totalpago, precomil, cliente, garimpo, teor, pesofino, precofino, fundido, "
                "codusuarioapagou) values ('1', '9', ?, 1, 100, 303, 'ZECA', 'Rio', 70, 1, "
                "150, '2', '5')",
                {loja.hoje});
        TFanalize_movimento form;
        form.FormShow();
        form.BitBtn2->click();
        QVERIFY(loja.env.messages.isEmpty());
        form.chkWhatsApp->setChecked(true);
        QStringList dialogos;
        respondeWhatsApp(loja, &dialogos);
        form.brelatorio->click();

        // With chkWhatsApp checked, the report goes through the contact dialog and then the
        // message dialog, in that order.
        QCOMPARE(dialogos, (QStringList{"TFwappcontato", "TFwappmensagem"}));
        const QString arquivo = form.arquivoPDF();
        QCOMPARE(arquivo, PastaPDF + QStringLiteral("/MOVIMENTO_ANALISE_10032026_1.pdf"));
        const QString texto = LojaAnalises::pdfTexto(arquivo);
        // Pages are split on form feeds, and a trailing blank piece after the last feed is not
        // counted, giving one page without deletions and two with.
        const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(paginas.size() - (paginas.last().trimmed().isEmpty() ? 1 : 0),
                 apagada ? 2 : 1);
        QVERIFY2(texto.contains(QStringLiteral("Relatório de analise")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Período: 10/03/2026 a 10/03/2026")));
        QVERIFY(texto.contains(QStringLiteral("Cliente: GERAL")));
        // Row 1 shows 312,50 in fine-price mode and otherwise its 301,00; total paid 2500 + 3000 =
        // 5.500,00, and purity (8 + 18) / (10 + 20) × 100 = 86,67.
        const bool fino = cotacao == QLatin1String("S");
        QCOMPARE(texto.contains(QStringLiteral("Preço Fino")), fino);
        QCOMPARE(texto.contains(QStringLiteral("Preço Mil")), !fino);
        // The price column of each row.
        QCOMPARE(texto.contains(QStringLiteral("312,50")), fino);
        QCOMPARE(texto.contains(QStringLiteral("301,00")), !fino);
        QVERIFY(texto.contains(QStringLiteral("5.500,00")));
        QVERIFY(texto.contains(QStringLiteral("% 86,67")));
        QCOMPARE(texto.contains(QStringLiteral("ZECA")), apagada);
        if (apagada) {
            QVERIFY(paginas[1].contains(fino ? QStringLiteral("150,00") : QStringLiteral("303,00")));
            QVERIFY(paginas[1].contains(QStringLiteral("ZECA")));
        }
    }

    void relatorioVazio()
    {
        LojaAnalises loja;
        TFanalize_movimento form;
        form.FormShow();
        // The first report click, before any search, also raises a message, so the empty-search
        // message is the second one.
        form.brelatorio->click();
        form.BitBtn2->click();
        form.brelatorio->click();
        QCOMPARE(loja.env.messages.size(), 2);
        QCOMPARE(loja.env.messages[1].text,
                 TextoComUsuario(QStringLiteral("Não há dados para relatório")));
        QCOMPARE(loja.env.messages[1].title, QStringLiteral("Atenção"));
    }

    // "Editar" opens the layout in the designer, for ADMIN only.
    void editar()
    {
        for (const QString usuario : {QStringLiteral("MARIA"), QStringLiteral("ADMIN")}) {
            // Each user gets a fresh LojaAnalises logged in as that user, so form state does not
            // carry over between passes.
            LojaAnalises loja(usuario);
            povoa(loja);
            TFanalize_movimento form;
            form.FormShow();
            form.BitBtn2->click();
            QStringList dialogos;
            loja.env.dialogHandler = [&](QDialog *d) {
                dialogos << d->metaObject()->className();
                return 0;
            };
            const bool admin = usuario == QLatin1String("ADMIN");
            // Only ADMIN sees "Editar"; click() still fires on the hidden button, so the empty
            // dialog list shows that a non-admin gets no designer.
            QCOMPARE(form.beditar->isHidden(), !admin);
            form.beditar->click();
            QCOMPARE(dialogos, admin ? QStringList{"ReportDesigner"} : QStringList{});
        }
    }
};

QTEST_MAIN(TestUfanalize_movimento)
#include "tst_ufanalize_movimento.moc"
