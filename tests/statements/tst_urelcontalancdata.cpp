/*
 * Builds a ledger of postings whose date differs from their typing date. It then drives the
 * typing-date report form through its date range, date relation, user and posting-type filters,
 * and compares the ids loaded into qrlancamentos. The WhatsApp path's PDF is read back as text.
 * Each slot has its own database and environment, and dialogs go to env.dialogHandler, which
 * counts previews or records class names.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "extratofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"
#include "platform/widgets/dateedit.h"
#include "statements/urelcontalancdata.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace extrato;

// Postings typed on another day: the filters over one fixture, the user list, and the
// report read back from its PDF.
class TestUrelcontalancdata : public QObject
{
    Q_OBJECT

private:
    // Inserts one posting on account 7 as a credit of 10 with the history "LANC id". data and
    // datadigitacao are set independently, so each posting can sit before, on or after its typing
    // day. tipo3 carries the value that the type filter selects on.
    static void lanc(int id, const QDate &data, const QDate &digitacao, const QString &usuario,
                     const QString &tipo3, const QString &empresa = "1")
    {
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, codigo, data, datadigitacao, tipo1, "
                    "tipo2, tipo3, valor, historico, codusuario) values (?, ?, '7', ?, ?, 'C', "
                    "'R', ?, 10, ?, ?)",
                    {empresa, QString::number(id), data, digitacao, tipo3,
                     QStringLiteral("LANC %1").arg(id), usuario});
    }
    // Users: 1 ANA and 2 BETO active here; 3 ANA deleted in company 2 (a name held twice);
    // 4 CAIO inactive.
    static void razao()
    {
        DM->AbrirEmpresa("1");
        for (const auto &[emp, cod, nome, ativo] :
             QList<std::tuple<QString, QString, QString, QString>>{{"1", "1", "ANA", "S"},
                                                                   {"1", "2", "BETO", "S"},
                                                                   {"2", "3", "ANA", "E"},
                                                                   {"1", "4", "CAIO", "N"}}) {
            ExecutarSql(DM->Con,
                        "insert into usuario (codempresa, codusuario, usuario, ativo) values "
                        "(?, ?, ?, ?)",
                        {emp, cod, nome, ativo});
        }
        // All dates are relative to 10/03/2025. Postings 1, 2, 3 and 5 are typed that day, 10 is
        // typed on 11/03, and 4 is typed on 28/02, outside a 10 to 11 March range.
        const QDate d(2025, 3, 10);
        lanc(1, d, d, "1", "C");                           // typed on its own day
        lanc(2, d.addDays(-3), d, "1", "F");               // typed after its date
        lanc(3, d.addDays(2), d, "2", "D");                // typed before its date
        lanc(10, d.addDays(-1), d.addDays(1), "2", "C");   // typed after, next typing day
        lanc(4, d.addDays(-20), d.addDays(-10), "1", "C"); // outside the typing range
        lanc(5, d.addDays(-4), d, "3", "C", "2");          // the other ANA, other company
    }
    // Collects IDCONTA in row order, so each expected list also checks the ordering.
    static QStringList ids(MemoryDataset *ds)
    {
        QStringList r;
        for (int i = 0; i < ds->rowCount(); ++i)
            r << ds->value(i, "IDCONTA").toString();
        return r;
    }

private slots:
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "1";
        NomeUsuario = "ANA";
        // The system date, 11/03/2025, is the default start date, the end of the range in the PDF
        // heading and the date in the PDF name.
        DataSistema = QDate(2025, 3, 11);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<int>("relacao");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("esperado");
        // Relation 0 keeps postings typed on a day other than their date: 2, 3, 5 and 10. Posting
        // 1, typed on its own date, is left out, and posting 5 from company 2 is listed too.
        QTest::newRow("typed on another day")
            << "10/03/2025"
            << "11/03/2025" << 0 << "Todos" << 0 << QStringList{"2", "3", "5", "10"};
        // Relation 1 keeps postings dated before their typing day: 2 (dated the 7th, typed the
        // 10th), 5 (dated the 6th) and 10 (dated the 9th, typed the 11th).
        QTest::newRow("typed after")
            << "10/03/2025"
            << "11/03/2025" << 1 << "Todos" << 0 << QStringList{"2", "5", "10"};
        // Relation 2 keeps only posting 3, dated 12/03 but typed 10/03.
        QTest::newRow("typed before") << "10/03/2025"
                                      << "11/03/2025" << 2 << "Todos" << 0 << QStringList{"3"};
        // Relation 3 drops the date comparison, so posting 1 joins, while 10, typed on the 11th,
        // falls outside the one-day range.
        QTest::newRow("any relation")
            << "10/03/2025"
            << "10/03/2025" << 3 << "Todos" << 0 << QStringList{"1", "2", "3", "5"};
        // Empty strings give invalid dates, which leave the typing range open, so 4 joins. The
        // order follows the typing date: 28/02, then 10/03, then 11/03.
        QTest::newRow("blank dates")
            << ""
            << "" << 0 << "Todos" << 0 << QStringList{"4", "2", "3", "5", "10"};
        // ANA selects user 1 only. Posting 5, typed by the ANA of company 2, is left out, and
        // posting 1 stays out because it was typed on its own date.
        QTest::newRow("one user of a name held twice")
            << "10/03/2025"
            << "11/03/2025" << 0 << "ANA" << 0 << QStringList{"2"};
        // Type 1 keeps tipo3 C, type 2 keeps F and type 3 keeps D, each still combined with
        // relation 0.
        QTest::newRow("clients") << ""
                                 << "" << 0 << "Todos" << 1 << QStringList{"4", "5", "10"};
        QTest::newRow("employees") << ""
                                   << "" << 0 << "Todos" << 2 << QStringList{"2"};
        QTest::newRow("expenses") << ""
                                  << "" << 0 << "BETO" << 3 << QStringList{"3"};
    }
    void filters()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(int, relacao);
        QFETCH(QString, usuario);
        QFETCH(int, tipo);
        QFETCH(QStringList, esperado);
        TestDatabase db;
        TestEnvironment env;
        razao();
        QDir().mkpath(PastaLayouts);
        QVERIFY(QFile::copy(TEST_SOURCE_DIR "/layouts/rellancdata.lrf",
                            PastaLayouts + "rellancdata.lrf"));
        int previews = 0;
        env.dialogHandler = [&](QDialog *d) {
            previews += qobject_cast<ReportPreview *>(d) != nullptr;
            return 0;
        };
        Tfrelcontalancdata f;
        f.show();
        // The start date opens at DataSistema before the row's value replaces it.
        QCOMPARE(f.dtinicio->date(), DataSistema);
        f.dtinicio->setDate(QDate::fromString(inicio, "dd/MM/yyyy"));
        f.dtfinal->setDate(QDate::fromString(fim, "dd/MM/yyyy"));
        f.combo_tipo_data->setCurrentIndex(relacao);
        f.cbusuario->setCurrentIndex(f.cbusuario->findText(usuario));
        f.cbtipolancamento->setCurrentIndex(tipo);
        // BREIMPRIMIRClick returns true here and opens exactly one preview, after which
        // qrlancamentos still holds the filtered rows.
        QVERIFY(f.BREIMPRIMIRClick());
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(previews, 1);
        QCOMPARE(ids(f.qrlancamentos), esperado);
    }

    void usersOnlyActiveAndNothingToPrint()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        int previews = 0;
        env.dialogHandler = [&](QDialog *) {
            ++previews;
            return 0;
        };
        Tfrelcontalancdata f;
        f.show();
        QStringList usuarios;
        for (int i = 0; i < f.cbusuario->count(); ++i)
            usuarios << f.cbusuario->itemText(i);
        // Each listed name appears once. CAIO is inactive, and the second ANA belongs to company 2
        // with status E.
        QCOMPARE(usuarios, QStringList({"Todos", "ANA", "BETO"}));
        QVERIFY(!f.beditar->isVisibleTo(&f)); // not ADMIN
        // A start date after every posting leaves nothing to print, so a single warning titled
        // Atenção is shown and no dialog opens.
        f.dtinicio->setDate(QDate(2026, 1, 1));
        f.BREIMPRIMIR->setFocus();
        QTest::keyClick(f.BREIMPRIMIR, Qt::Key_Return);
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(env.messages.first().text.endsWith(
            "Não existem dados filtrados para emitir relatório"));
        QCOMPARE(env.messages.first().title, "Atenção");
        QCOMPARE(previews, 0);
    }

    // Ticked "Enviar WhatsApp?": the PDF in the PDF folder under its name, then the send.
    void pdfForWhatsApp()
    {
        TestDatabase db;
        TestEnvironment env;
        razao();
        QDir().mkpath(PastaLayouts);
        QVERIFY(QFile::copy(TEST_SOURCE_DIR "/layouts/rellancdata.lrf",
                            PastaLayouts + "rellancdata.lrf"));
        QStringList dialogos;
        env.dialogHandler = [&](QDialog *d) {
            dialogos << d->metaObject()->className();
            return 0; // the contacts: cancelled
        };
        Tfrelcontalancdata f;
        f.show();
        f.dtinicio->setDate(QDate(2025, 3, 10));
        f.cbtipolancamento->setCurrentIndex(0);
        f.chkWhatsApp->setChecked(true);
        // With WhatsApp ticked, the only dialog is the contact list; no preview opens.
        f.BREIMPRIMIR->click();
        const QStringList pdfs = QDir(PastaPDF).entryList({"*.pdf"}, QDir::Files);
        // The name carries the system date as 11032025 and a trailing _1.
        QCOMPARE(pdfs, QStringList({"REL_LANC_DATA_DIFERENTE_11032025_1.pdf"}));
        QCOMPARE(dialogos, QStringList({"TFwappcontato"}));
        const QString texto = pdfText(PastaPDF + "/" + pdfs.first());
        QVERIFY2(texto.contains("Relação de Lancamento por Data"), qPrintable(texto));
        QVERIFY(texto.contains("Digitação de 10/03/2025 a 11/03/2025"));
        QVERIFY(texto.contains("Tipo data: Data Lanc. <> Data Atual"));
        QVERIFY(texto.contains("LANC 10"));
        QVERIFY(texto.contains("BETO"));
        // The trailing space stops "LANC 10" from matching, so this checks that posting 1, typed
        // on its own date, is not listed.
        QVERIFY(!texto.contains("LANC 1 "));
    }
};

QTEST_MAIN(TestUrelcontalancdata)
#include "tst_urelcontalancdata.moc"
