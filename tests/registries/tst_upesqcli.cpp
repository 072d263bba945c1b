/*
 * Tests the person picker TFPesqCli through the global FPesqCli and the PesquisarPessoa call. Each
 * test fills a fresh TestDatabase with pessoa and parametros, sets a person type, calls
 * buscacliente and reads the listed codes back from Tpessoas or from the grid. Tests of the dialog
 * itself install a TestEnvironment dialogHandler that activates the window, presses keys and
 * returns the dialog's result. The answers are read from globals such as PesqCliCodigo and
 * PesqCliNome. init builds a new FPesqCli for each test and cleanup deletes it, so no search text
 * or order carries over between tests.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "registries/upesqcli.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// The person picker: what it lists, in which order, how it locates and what it answers.
class TestUpesqcli : public QObject
{
    Q_OBJECT

private:
    // Inserts one person with fisjur and tipo2 fixed at '2'. Status defaults to "2", and the
    // fixtures pass "1" for inactive persons; the company defaults to "1".
    static void pessoa(const QString &codigo, const QString &tipo, const QString &nome,
                       const QString &cpf = QString(), const QString &status = "2",
                       const QString &empresa = "1")
    {
        ExecutarSql(DM->Con,
                    "insert into pessoas (codempresa, codpessoa, tipo, nome, cpf_cnpj, status, "
                    "fisjur, tipo2) values (?, ?, ?, ?, ?, ?, '2', '2')",
                    {empresa, codigo, tipo, nome, cpf, status});
    }
    // Stores the supplier list for company 1 and then opens that company through DM, so the picker
    // reads the row just inserted.
    static void parametros(const QString &remessa)
    {
        ExecutarSql(DM->Con,
                    "insert into parametros (codempresa, conta_remesssa_ouro) values ('1', ?)",
                    {remessa});
        DM->AbrirEmpresa("1");
    }
    // Every code the picker lists, in its order.
    static QStringList listados()
    {
        QStringList codigos;
        // Reads the dataset in record order, not the grid, so the order checked is the one the
        // query produced.
        MemoryDataset *ds = FPesqCli->Tpessoas;
        for (int i = 0; i < ds->recordCount(); ++i)
            codigos << ds->value(i, "CODPESSOA").toString();
        return codigos;
    }
    // QVERIFY only returns from this helper on failure, so a dialog that never becomes active
    // fails the test but does not stop the handler that called it.
    static void ativar(QDialog *d)
    {
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
    }
    // A fixture of the four types, with inactive and other-company persons never listed.
    static void cadastro()
    {
        // The only active company-1 clients are 9, 10, 12 and 15: 11 is inactive and 13 belongs to
        // company 2. Employee 20, expense account 30 and supplier 40 are one of each other type,
        // and 41 is an inactive supplier.
        pessoa("10", "C", "MARIA DA SILVA", "111");
        pessoa("9", "C", "ANTONIO PEREIRA", "222");
        pessoa("12", "C", "JOSE REMESSA", "333");
        pessoa("15", "C", "JOAO REMESSA", "444");
        pessoa("11", "C", "MARCOS INATIVO", "555", "1");
        pessoa("13", "C", "OUTRA EMPRESA", "666", "2", "2");
        pessoa("20", "F", "CAIXA FUNCIONARIO");
        pessoa("30", "D", "ALUGUEL");
        pessoa("40", "O", "FORNECEDOR OURO");
        pessoa("41", "O", "FORNECEDOR INATIVO", "", "1");
    }

private slots:
    void init()
    {
        // The picker searches the company in CodEmpresa, so company-2 rows stay out.
        CodEmpresa = "1";
        delete FPesqCli;
        FPesqCli = new TFPesqCli;
    }
    void cleanup()
    {
        delete FPesqCli;
        FPesqCli = nullptr;
    }

    void listsActivePersonsOfTheType_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("remessa");
        QTest::addColumn<QStringList>("codigos");
        // The default order is by name: ANTONIO 9, JOAO 15, JOSE 12, MARIA 10. For suppliers, the
        // clients named in the list come after supplier 40, also by name, so "12,15" lists 15
        // before 12; the listed inactive client 11 is dropped.
        QTest::newRow("clients") << "C" << "" << QStringList{"9", "15", "12", "10"};
        QTest::newRow("employees") << "F" << "" << QStringList{"20"};
        QTest::newRow("expense accounts") << "D" << "" << QStringList{"30"};
        QTest::newRow("suppliers, no list") << "O" << "" << QStringList{"40"};
        QTest::newRow("suppliers and listed clients")
            << "O" << "12,15" << QStringList{"40", "15", "12"};
        QTest::newRow("blanks in the list") << "O" << " 12 , 15" << QStringList{"40", "15", "12"};
        QTest::newRow("an inactive client listed")
            << "O" << "11,12" << QStringList{"40", "12"};
    }
    void listsActivePersonsOfTheType()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, remessa);
        QFETCH(QStringList, codigos);
        TestDatabase db;
        cadastro();
        parametros(remessa);
        FPesqCli->SetTipoPessoa(tipo);
        FPesqCli->buscacliente();
        QCOMPARE(listados(), codigos);
    }

    void badSupplierListNamesParameterAndEntry()
    {
        TestDatabase db;
        cadastro();
        // The item "x" is not a code, so buscacliente must throw a runtime_error whose text names
        // the column and quotes "x"; QFAIL is reached only if nothing was thrown.
        parametros("12,x");
        FPesqCli->SetTipoPessoa("O");
        try {
            FPesqCli->buscacliente();
            QFAIL("a bad list was read");
        } catch (const std::runtime_error &e) {
            const QString texto = QString::fromUtf8(e.what());
            QVERIFY2(texto.contains("CONTA_REMESSSA_OURO") && texto.contains("\"x\""),
                     qPrintable(texto));
        }
        // Other types do not read the list.
        FPesqCli->SetTipoPessoa("C");
        // The bad list is still stored, yet type C lists its four clients without an error.
        FPesqCli->buscacliente();
        QCOMPARE(listados().size(), 4);
    }

    // Three columns, the kind of person shown whole: the texts the statement computes come
    // without the blanks that would cut them short and trail into a column of their own.
    void threeColumnsAndWholeTexts()
    {
        TestDatabase db;
        cadastro();
        // Person 16 is set to fisjur '1' and shown as JURIDICA, while the others keep '2' and show
        // FISICA. In name order EMPRESA JURIDICA falls second, after ANTONIO.
        pessoa("16", "C", "EMPRESA JURIDICA");
        ExecutarSql(DM->Con, "update pessoas set fisjur = '1' where codpessoa = '16'");
        parametros("");
        FPesqCli->SetTipoPessoa("C");
        FPesqCli->buscacliente();
        QStringList titulos;
        for (const GridColumn &c : FPesqCli->GRID_PESSOAS->columns())
            titulos << c.title;
        QCOMPARE(titulos, QStringList({"Código", "Nome", "Pessoa"}));
        QCOMPARE(FPesqCli->GRID_PESSOAS->model()->columnCount(), 3);
        QStringList pessoas;
        for (int r = 0; r < FPesqCli->Tpessoas->recordCount(); ++r)
            pessoas << FPesqCli->GRID_PESSOAS->model()->index(r, 2).data().toString();
        QCOMPARE(pessoas, QStringList({"FISICA", "JURIDICA", "FISICA", "FISICA", "FISICA"}));
        // These computed texts are in the dataset but not in the grid, and the exact comparison
        // fails if they carry trailing blanks.
        QCOMPARE(FPesqCli->Tpessoas->value(0, "TIPO_CAD").toString(), "CLIENTE");
        QCOMPARE(FPesqCli->Tpessoas->value(0, "ATIVO_INATIVO").toString(), "ATIVO");
    }

    void codeOrderTakesCodesAsNumbers()
    {
        TestDatabase db;
        cadastro();
        parametros("");
        // Choice 1 orders by code taken as a number, so 9 comes before 10 and 12. Choice 2 orders
        // by CPF: 111 (10), 222 (9), 333 (12), 444 (15). Changing the combo lists again without
        // another call to buscacliente.
        FPesqCli->cbcampo->setCurrentIndex(1);
        FPesqCli->SetTipoPessoa("C");
        FPesqCli->buscacliente();
        QCOMPARE(listados(), (QStringList{"9", "10", "12", "15"}));
        // Changing the choice lists again in the new order.
        FPesqCli->cbcampo->setCurrentIndex(2);
        QCOMPARE(listados(), (QStringList{"10", "9", "12", "15"}));
    }

    void typingLocatesByTheFieldChoice_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("codigo");
        // Choice 0 is a case-insensitive prefix of the name: "mar" finds MARIA 10, since MARCOS is
        // inactive and not listed. Choice 1 needs the whole code, so "1" finds nothing. Choice 2
        // is a CPF prefix, so "44" finds 15.
        QTest::newRow("name, start, any case") << 0 << "mar" << "10";
        QTest::newRow("name, longer") << 0 << "JOAO" << "15";
        QTest::newRow("name, not at the start") << 0 << "SILVA" << "";
        QTest::newRow("code, whole") << 1 << "12" << "12";
        QTest::newRow("code, part is no match") << 1 << "1" << "";
        QTest::newRow("CPF, start") << 2 << "44" << "15";
    }
    void typingLocatesByTheFieldChoice()
    {
        QFETCH(int, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, codigo);
        TestDatabase db;
        TestEnvironment env;
        cadastro();
        parametros("");
        // The choice is written to ConfLocais.ini before the picker opens, so the handler's
        // reading of cbcampo shows whether PesquisarPessoa restores it.
        GravaIniInteiro("Pesqcli", "ConfLocais.ini", "cbcampo", campo);
        int escolha = -1;
        bool focoNoTexto = false;
        QString antes, atual, texto;
        env.dialogHandler = [&](QDialog *d) {
            ativar(d);
            escolha = FPesqCli->cbcampo->currentIndex();
            focoNoTexto = FPesqCli->EditCliente->hasFocus();
            // Moving to the last record first makes a failed search that leaves the row alone
            // distinguishable from a jump to the first row.
            FPesqCli->Tpessoas->setCurrentRow(FPesqCli->Tpessoas->recordCount() - 1);
            antes = FPesqCli->Tpessoas->fieldValue("CODPESSOA").toString();
            QTest::keyClicks(FPesqCli->EditCliente, digitado);
            // The typed text is expected back in upper case.
            texto = FPesqCli->EditCliente->text();
            atual = FPesqCli->Tpessoas->fieldValue("CODPESSOA").toString();
            // Esc closes the dialog rejected, so PesquisarPessoa must answer false.
            QTest::keyClick(FPesqCli->EditCliente, Qt::Key_Escape);
            return d->result();
        };
        QVERIFY(!PesquisarPessoa("C"));
        QCOMPARE(escolha, campo);
        QVERIFY(focoNoTexto);
        QCOMPARE(texto, digitado.toUpper());
        // No match: the list stays where it was.
        QCOMPARE(atual, codigo.isEmpty() ? antes : codigo);
    }

    void enterOnTheListAnswersTheChosenPerson()
    {
        TestDatabase db;
        TestEnvironment env;
        cadastro();
        parametros("");
        env.dialogHandler = [&](QDialog *d) {
            ativar(d);
            // "jo" finds JOAO 15 and Return moves the focus to the grid. QVERIFY contains a bare
            // return, so it is wrapped in a void lambda because the handler returns an int.
            QTest::keyClicks(FPesqCli->EditCliente, "jo");
            QTest::keyClick(FPesqCli->EditCliente, Qt::Key_Return);
            [&] { QVERIFY(FPesqCli->GRID_PESSOAS->hasFocus()); }();
            QTest::keyClick(FPesqCli->GRID_PESSOAS, Qt::Key_Down); // from JOAO to JOSE
            QTest::keyClick(FPesqCli->GRID_PESSOAS, Qt::Key_Return);
            return d->result();
        };
        QVERIFY(PesquisarPessoa("C"));
        QCOMPARE(PesqCliCodigo, QStringLiteral("12"));
        QCOMPARE(PesqCliNome, QStringLiteral("JOSE REMESSA"));
        QCOMPARE(PesqCliTipo, QStringLiteral("C"));
        QCOMPARE(PesqCliCpfCnpj, QStringLiteral("333"));
        QCOMPARE(PesqCodEmpresa, QStringLiteral("1"));
    }

    // Esc answers nothing and leaves the answers of the last choice as they were; the field
    // choice is kept for the next time.
    void escapeLeavesTheAnswersAlone()
    {
        TestDatabase db;
        TestEnvironment env;
        cadastro();
        parametros("");
        // These answers hold values the fixture never produces, so an overwrite on Esc would show;
        // Confirmou starts true so that the check that it ends false has meaning.
        PesqCliCodigo = "77";
        PesqCliNome = "ANTERIOR";
        Confirmou = true;
        env.dialogHandler = [&](QDialog *d) {
            ativar(d);
            FPesqCli->cbcampo->setFocus();
            FPesqCli->cbcampo->setCurrentIndex(2);
            // The first Esc, on the combo, must only move the focus to the search box; the second
            // Esc closes. Choice 2 must be stored in the ini file even though nothing was chosen.
            QTest::keyClick(FPesqCli->cbcampo, Qt::Key_Escape);
            [&] { QVERIFY(FPesqCli->EditCliente->hasFocus()); }();
            QTest::keyClick(FPesqCli->EditCliente, Qt::Key_Escape);
            return d->result();
        };
        QVERIFY(!PesquisarPessoa("C"));
        QVERIFY(!Confirmou);
        QCOMPARE(PesqCliCodigo, QStringLiteral("77"));
        QCOMPARE(PesqCliNome, QStringLiteral("ANTERIOR"));
        QCOMPARE(LeIniInteiro("Pesqcli", "ConfLocais.ini", "cbcampo"), 2);
    }

    // A letter typed on the list starts a new search text.
    void typingOnTheListSearchesAgain()
    {
        TestDatabase db;
        TestEnvironment env;
        cadastro();
        parametros("");
        env.dialogHandler = [&](QDialog *d) {
            ativar(d);
            // Down in the search box moves to the grid, and a letter typed there goes to the
            // search box as the new text. Return then finds ANTONIO 9 and moves to the grid, and
            // Return on the grid accepts.
            QTest::keyClick(FPesqCli->EditCliente, Qt::Key_Down);
            [&] { QVERIFY(FPesqCli->GRID_PESSOAS->hasFocus()); }();
            QTest::keyClick(FPesqCli->GRID_PESSOAS, Qt::Key_A);
            [&] {
                QVERIFY(FPesqCli->EditCliente->hasFocus());
                QCOMPARE(FPesqCli->EditCliente->text(), QStringLiteral("A"));
            }();
            QTest::keyClick(FPesqCli->EditCliente, Qt::Key_Return);
            QTest::keyClick(FPesqCli->GRID_PESSOAS, Qt::Key_Return);
            return d->result();
        };
        QVERIFY(PesquisarPessoa("C"));
        QCOMPARE(PesqCliNome, QStringLiteral("ANTONIO PEREIRA"));
    }
};

// A full widget application is needed because these tests show dialogs and check focus.
QTEST_MAIN(TestUpesqcli)
#include "tst_upesqcli.moc"
