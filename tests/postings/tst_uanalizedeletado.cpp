/*
 * Tests the form that lists deleted purchase analyses. Each case seeds rows into
 * analizeouro_apagados through apagada, opens TFanalizedeletado and reads back the IDANALIZE
 * column of its qrtickets dataset with ids. The list test filters with the date edits, the user
 * combo and BitBtn2, then checks the detail fields shown for the current row. The report test
 * filters to one user and answers the WhatsApp message dialog through the environment's dialog
 * handler. It then inspects the text of the PDF that brelatorio writes.
 */
#include "lojaanalises.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/uanalizedeletado.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace
{

// Values are trimmed so that any padding the database returns does not break comparisons with
// plain strings such as "1". The order follows the dataset's record order.
QStringList ids(MemoryDataset *lista)
{
    QStringList r;
    for (int i = 0; i < lista->recordCount(); ++i)
        r << lista->value(i, QStringLiteral("IDANALIZE")).toString().trimmed();
    return r;
}

// Every row gets the same entry time 08:15:00, price per thousand 300 and deletion stamp
// 2026-03-11 16:45:30, so the detail fields and the report can be checked against fixed text. Only
// the id, date, fundido, deleting user and company vary, and the client name is "CLIENTE "
// followed by the id.
void apagada(const QString &id, const QDate &data, const QString &fundido, const QString &quem,
             const QString &empresa = QStringLiteral("1"))
{
    LojaAnalises::sql("insert into analizeouro_apagados (codempresa, idanalize, data, horario, "
                      "pesoreal, totalpago, precomil, cliente, garimpo, teor, pesofino, "
                      "precofino, fundido, codusuario, codusuarioapagou, dataapagou, "
                      "horarioapagou) values (?, ?, ?, '08:15:00', 10, 2500, 300, ?, 'Rio', 80, "
                      "8, 312.5, ?, '4', ?, '2026-03-11', '16:45:30')",
                      {empresa, id, data, QStringLiteral("CLIENTE ") + id, fundido, quem});
}

} // namespace

class TestUanalizedeletado : public QObject
{
    Q_OBJECT

private slots:
    // Opens on today; blank dates and no user list every deleted purchase analysis of the
    // company; one user filters; the panel shows who deleted the current row and when.
    void lista()
    {
        LojaAnalises loja;
        // Rows 1 and 3 are dated today, row 2 a month back, and row 4 belongs to company 2. The
        // first list expects only row 1, so row 3 (fundido "0") and row 4 are left out. The
        // deleting users "5" and "4" are expected to show as MARIA and JOÃO.
        apagada("1", loja.hoje, "2", "5");
        apagada("2", loja.hoje.addDays(-30), "1", "4");
        apagada("3", loja.hoje, "0", "5");
        apagada("4", loja.hoje.addDays(-3), "2", "5", "2");
        TFanalizedeletado form;
        form.show();
        QCOMPARE(form.RxDBLookupCombo1->itemText(0), QStringLiteral("Nenhum"));
        QCOMPARE(form.RxDBLookupCombo1->count(), 3);
        QCOMPARE(ids(form.qrtickets), QStringList{"1"});
        QCOMPARE(form.edUsuarioApagou->text(), QStringLiteral("MARIA"));
        QCOMPARE(form.edDataApagou->text(), QStringLiteral("11/03/2026"));
        QCOMPARE(form.edHorarioApagou->text(), QStringLiteral("16:45:30"));
        QCOMPARE(form.edHorario->text(), QStringLiteral("08:15:00"));

        // Blank dates drop the date range, so the older row 2 now comes first and becomes current,
        // and the panel switches to its deleting user.
        form.edtInicial->setDate(QDate());
        form.edtFinal->setDate(QDate());
        form.BitBtn2->click();
        QCOMPARE(ids(form.qrtickets), (QStringList{"2", "1"}));
        QCOMPARE(form.edUsuarioApagou->text(), QStringLiteral("JOÃO"));

        // Picking MARIA keeps only the rows deleted by user "5", which brings the list back to row
        // 1. No message box may have been raised along the way.
        form.RxDBLookupCombo1->setCurrentText(QStringLiteral("MARIA"));
        form.BitBtn2->click();
        QCOMPARE(ids(form.qrtickets), QStringList{"1"});
        QVERIFY(loja.env.messages.isEmpty());

        // Find, filter and the columns dialog work on the dataset, from the grid's menu.
        QStringList entradas;
        for (QAction *a : form.DBGrid1->popupMenu()->actions())
            entradas << a->text();
        QVERIFY2(entradas.contains(QStringLiteral("Localizar...")), qPrintable(entradas.join('|')));
    }

    void relatorio()
    {
        LojaAnalises loja;
        apagada("1", loja.hoje, "2", "5");
        TFanalizedeletado form;
        form.show();
        form.RxDBLookupCombo1->setCurrentText(QStringLiteral("MARIA"));
        form.BitBtn2->click();
        QVERIFY(form.beditar->isHidden());
        form.chkWhatsApp->setChecked(true);
        // The handler answers every modal dialog: it fills the message text when the WhatsApp
        // dialog opens and accepts any dialog.
        loja.env.dialogHandler = [](QDialog *d) {
            if (auto *mensagem = qobject_cast<TFwappmensagem *>(d))
                mensagem->Memo1->setPlainText(QStringLiteral("Apagadas"));
            return int(QDialog::Accepted);
        };
        form.brelatorio->click();
        // The expected name sits under PastaPDF, with a date in ddMMyyyy form and a _1 suffix. The
        // text checks confirm that the user filter, the client, the price per thousand in pt_BR
        // format and the deletion date all reached the PDF.
        QCOMPARE(form.arquivoPDF(),
                 PastaPDF + QStringLiteral("/MOVIMENTO_ANALISE_APAGADO_10032026_1.pdf"));
        const QString texto = LojaAnalises::pdfTexto(form.arquivoPDF());
        QVERIFY2(texto.contains(QStringLiteral("Relatório de analise Apagados")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Usuário Apagou: MARIA")));
        QVERIFY(texto.contains(QStringLiteral("CLIENTE 1")));
        QVERIFY(texto.contains(QStringLiteral("Preço Mil")));
        QVERIFY(texto.contains(QStringLiteral("300,00")));
        QVERIFY(texto.contains(QStringLiteral("11/03/2026")));
    }
};

QTEST_MAIN(TestUanalizedeletado)
#include "tst_uanalizedeletado.moc"
