/*
 * Tests the name-locate box that LocalizarNome opens over a caller's dataset, with the dialog's
 * run replaced by env.dialogHandler, which types into Edit1 and returns the dialog's result. The
 * box moves the dataset's current row itself, so each check reads the row straight from the
 * dataset.
 */
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "statements/ucontaclientesloc.h"
#include "support/testenvironment.h"

#include <QLineEdit>
#include <QtTest>

// The locate box over a caller's dataset.
class TestUcontaclientesloc : public QObject
{
    Q_OBJECT

private:
    // Rows in the caller's order (by balance, say), not by name.
    static void clientes(MemoryDataset &ds)
    {
        ds.addField("codpessoa", FieldType::String, 12);
        ds.addField("NOME", FieldType::String, 60);
        ds.open();
        for (const auto &[cod, nome] : QList<QPair<QString, QString>>{
                 {"1", "MARIA"}, {"2", "JOAO"}, {"3", "MARCOS"}, {"4", "MARIANA"}, {"5", "maria"}})
            ds.appendRecord({cod, nome});
        // Starts on JOAO so that the first keystroke has to move the row.
        ds.setCurrentRow(1);
    }

private slots:
    // Each keystroke moves to the first row whose name begins with the text; a text that
    // matches nothing leaves the row where it was; Enter closes.
    void typingMovesToTheFirstPrefixMatch()
    {
        TestEnvironment env;
        MemoryDataset ds;
        clientes(ds);
        QStringList passos;
        bool fechou = false;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFcontaclientesLoc *>(d);
            f->show();
            f->Edit1->setFocus();
            // Trace: M, MA and MAR all land on MARIA (code 1); MARC lands on MARCOS (3); MARCX
            // matches nothing and stays on 3.
            for (const QString &tecla : {"M", "A", "R", "C", "X"}) {
                QTest::keyClicks(f->Edit1, tecla);
                passos << ds.fieldValue("codpessoa").toString();
            }
            QTest::keyClick(f->Edit1, Qt::Key_Backspace);
            QTest::keyClick(f->Edit1, Qt::Key_Backspace);
            // Two backspaces leave MAR; adding IAN gives MARIAN, whose first match is MARIANA,
            // code 4 at row 3.
            QTest::keyClicks(f->Edit1, "IAN");
            passos << ds.fieldValue("codpessoa").toString();
            QTest::keyClick(f->Edit1, Qt::Key_Return);
            fechou = !f->isVisible();
            return f->result();
        };
        QWidget dono;
        // LocalizarNome returns true when the box closes with Enter.
        QVERIFY(LocalizarNome(&dono, &ds));
        QVERIFY(fechou);
        QCOMPARE(passos, (QStringList{"1", "1", "1", "3", "3", "4"}));
        QCOMPARE(ds.currentRow(), 3);
    }

    void escapeClosesAndAnEmptyDatasetIsLeftAlone()
    {
        TestEnvironment env;
        MemoryDataset vazio;
        vazio.addField("NOME", FieldType::String, 60);
        vazio.open();
        bool fechou = false;
        env.dialogHandler = [&](QDialog *d) {
            auto *f = qobject_cast<TFcontaclientesLoc *>(d);
            f->show();
            QTest::keyClicks(f->Edit1, "MA");
            QTest::keyClick(f->Edit1, Qt::Key_Escape);
            fechou = !f->isVisible();
            return f->result();
        };
        // Escape makes LocalizarNome return false; a null owner is accepted, and on the empty
        // dataset the row stays -1.
        QVERIFY(!LocalizarNome(nullptr, &vazio));
        QVERIFY(fechou);
        QCOMPARE(vazio.currentRow(), -1);
    }
};

QTEST_MAIN(TestUcontaclientesloc)
#include "tst_ucontaclientesloc.moc"
