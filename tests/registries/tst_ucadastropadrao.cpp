/*
 * Tests the registry forms built on TFCadastroPadrao (clients, employees, suppliers, expense
 * accounts, companies, users), mostly from the keyboard. Each test uses a fresh TestDatabase and a
 * TestEnvironment that captures messages and answers dialogs and file prompts. In the tests, F3
 * starts a new record, F4 opens the highlighted record or saves the one in hand, F5 cancels, F6
 * deletes and F7 returns from the record page to the search page. Fabrica factories let one
 * data-driven test build each registry. init resets the session globals the forms read before
 * every test function. CompletarEmpresa shows the company form in a dialog, and env.dialogHandler
 * drives it.
 */
#include "app/uprincipal.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "registries/udespesa.h"
#include "registries/uempresa.h"
#include "registries/uoperador.h"
#include "registries/upessoa.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <functional>

using Fabrica = std::function<TFCadastroPadrao *()>;
// Lets a form factory be a QTest data column.
Q_DECLARE_METATYPE(Fabrica)

// What the registries share and where they differ, driven from the keyboard.
class TestUcadastropadrao : public QObject
{
    Q_OBJECT

private:
    // Gives an empty string when no message was captured. Callers compare only the end of the
    // text.
    static QString ultimaMensagem(TestEnvironment &env)
    {
        return env.messages.isEmpty() ? QString() : env.messages.last().text;
    }
    // Finds an edit by its object name anywhere under the form.
    static QLineEdit *campo(TFCadastroPadrao *f, const QString &nome)
    {
        return f->findChild<QLineEdit *>(nome);
    }
    // Company 1 gets one person of each tipo (C, F, O, D) with codes 10 to 13, and company 2 gets
    // a client with code 14. A new person is still expected to get code 14 and a new company code
    // 2. So numbering is expected per company, and each person registry lists only its own tipo.
    static void preencherRegistros()
    {
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('1', '10', 'C', 'Ana', '2')");
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('1', '11', 'F', 'Bruno', '2')");
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('1', '12', 'O', 'Carlos', '1')");
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('1', '13', 'D', 'Luz', '2')");
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('2', '14', 'C', 'Outra empresa', '2')");
        ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia, razao, cnpj) "
                             "values ('1', 'Loja', 'Loja Ltda', '11222333000181')");
    }

private slots:
    // Runs before each test function. The forms read these globals: user code 3 is what new rows
    // carry in codusuario. The posting date is what the company row's data_ultimaalteracao is
    // expected to hold. LiberaConfidencialCliente false keeps the clients' confidential tab
    // locked.
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "3";
        NomeUsuario = "";
        DataSistema = QDate(2026, 12, 13);
        DataLancamento = QDate(2026, 12, 12);
        LiberaConfidencialCliente = false;
    }

    // obrigatorio is the edit that must get the focus when a save is refused. condicaoGravado is
    // the WHERE clause the saved row must match. pesquisaAposExcluir says whether the search page
    // is expected back after a deletion.
    void registriesDiffer_data()
    {
        QTest::addColumn<Fabrica>("fabrica");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("listados"); // codes listed, in the initial order
        QTest::addColumn<QString>("obrigatorio");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("preencher"); // edit name, text ...
        QTest::addColumn<QString>("palavraAuditoria");
        QTest::addColumn<QString>("condicaoGravado");
        QTest::addColumn<bool>("pesquisaAposExcluir");

        // The typed CPF is expected to be stored without its punctuation.
        QTest::newRow("clients")
            << Fabrica([] { return new TFCliente; }) << "PESSOAS"
            << "10"
            << "DBEdit2"
            << "Nome e um campo obrigatorio pra cliente"
            << QStringList{"DBEdit2", "Zeca", "edCPF_CNPJ", "123.456.789-09"} << "PESSOA"
            << "codpessoa = '14' and tipo = 'C' and razao = 'Zeca' and cpf_cnpj = '12345678909' "
               "and fisjur = '2'"
            << true;
        QTest::newRow("employees") << Fabrica([] { return new TFFuncionario; }) << "PESSOAS"
                                   << "11"
                                   << "DBEdit2"
                                   << "Nome e um campo obrigatorio pra cliente"
                                   << QStringList{"DBEdit2", "Zeca"} << "PESSOA"
                                   << "codpessoa = '14' and tipo = 'F'" << true;
        QTest::newRow("suppliers") << Fabrica([] { return new TFFornecedor; }) << "PESSOAS"
                                   << "12"
                                   << "DBEdit2"
                                   << "Nome e um campo obrigatorio pra cliente"
                                   << QStringList{"DBEdit2", "Zeca"} << "PESSOA"
                                   << "codpessoa = '14' and tipo = 'O'" << true;
        // Expense accounts have their own required-field message and audit word, and stay on the
        // record page after a deletion.
        QTest::newRow("expense accounts")
            << Fabrica([] { return new TFDespesa; }) << "PESSOAS"
            << "13"
            << "DBEdit2"
            << "Despesa e um campo obrigatório" << QStringList{"DBEdit2", "Zeca"} << "DESPESA"
            << "codpessoa = '14' and tipo = 'D'" << false;
        // Companies list by CODEMPRESA. The new one takes code 2, and its CNPJ is stored without
        // punctuation.
        QTest::newRow("companies")
            << Fabrica([] { return new TFempresa; }) << "EMPRESA"
            << "1"
            << "edFANTASIA"
            << "Fantasia e um campo obrigatório"
            << QStringList{"edFANTASIA", "Nova", "edCNPJ", "99.888.777/0001-66"} << "EMPRESA"
            << "codempresa = '2' and fantasia = 'Nova' and cnpj = '99888777000166' and "
               "data_ultimaalteracao = '2026-12-12 00:00:00'"
            << false;
    }
    // Runs one registry through the shared cycle: listing, a refused empty save, filling and
    // saving, then deleting the new row, with the audit checked at each step.
    void registriesDiffer()
    {
        QFETCH(Fabrica, fabrica);
        QFETCH(QString, tabela);
        QFETCH(QString, listados);
        QFETCH(QString, obrigatorio);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, preencher);
        QFETCH(QString, palavraAuditoria);
        QFETCH(QString, condicaoGravado);
        QFETCH(bool, pesquisaAposExcluir);
        TestDatabase db;
        TestEnvironment env;
        preencherRegistros();
        std::unique_ptr<TFCadastroPadrao> f(fabrica());
        f->show();
        QApplication::setActiveWindow(f.get()); // fields react to losing the focus
        QVERIFY(QTest::qWaitForWindowActive(f.get()));

        // The list holds the registry's rows of the company only
        QStringList codigos;
        // Companies are keyed by CODEMPRESA, every person registry by CODPESSOA.
        for (int r = 0; r < f->Dataset->recordCount(); ++r)
            codigos << f->Dataset->value(r, tabela == "EMPRESA" ? "CODEMPRESA" : "CODPESSOA")
                           .toString();
        QCOMPARE(codigos.join(','), listados);

        // F3, required field left blank, F4: refused, nothing written
        QTest::keyClick(f->epesquisa, Qt::Key_F3);
        QVERIFY(f->Registro->inserting());
        // F4 goes to whatever has the focus after F3, falling back to the form.
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : f.get(), Qt::Key_F4);
        QVERIFY(ultimaMensagem(env).endsWith(mensagem));
        QCOMPARE(f->focusWidget(), campo(f.get(), obrigatorio));
        // A refused save writes no audit row.
        QCOMPARE(db.count("AUDITORIA"), 0);

        // Walks the edit/text pairs; the i + 1 bound ignores a trailing unpaired name.
        for (int i = 0; i + 1 < preencher.size(); i += 2) {
            campo(f.get(), preencher[i])->setFocus();
            QTest::keyClicks(campo(f.get(), preencher[i]), preencher[i + 1]);
        }
        // Cleared so the next check sees only what the save raises.
        env.messages.clear();
        QTest::keyClick(campo(f.get(), obrigatorio), Qt::Key_F4);
        QVERIFY2(env.messages.isEmpty(), qPrintable(ultimaMensagem(env)));
        QCOMPARE(db.count(tabela, condicaoGravado), 1);
        QCOMPARE(db.count("AUDITORIA", "tabela = ? and operacao = 'INCLUSAO'", {palavraAuditoria}),
                 1);
        // After a save the buttons are back in browse state: Novo on, Gravar off.
        QVERIFY(f->bnovo->isEnabled() && !f->bgravar->isEnabled());

        // Delete the new row: it has no postings
        const int antes = db.count(tabela);
        // F6 deletes. The new row has no postings, so no refusal is expected.
        QTest::keyClick(campo(f.get(), obrigatorio), Qt::Key_F6);
        QVERIFY2(env.messages.isEmpty(), qPrintable(ultimaMensagem(env)));
        QCOMPARE(db.count(tabela), antes - 1);
        QCOMPARE(db.count("AUDITORIA", "tabela = ? and operacao = 'EXCLUSAO'", {palavraAuditoria}),
                 1);
        // Whether the form returns to the search page depends on the registry.
        QCOMPARE(f->pesquisaVisivel(), pesquisaAposExcluir);
        QVERIFY(f->bnovo->isEnabled() && !f->bgravar->isEnabled() && f->bexcluir->isEnabled());
    }

    // Checks the search box and the title sort. Before any sort, "ab" finds the two clients whose
    // NOME holds it in either case. After sorting by RAZAO, "m" finds only the row whose RAZAO
    // holds it, so the search is expected to follow the sort column.
    void personsTitleSortAndFilter()
    {
        TestDatabase db;
        TestEnvironment env;
        for (const auto &[cod, nome, razao] : QList<std::tuple<QString, QString, QString>>{
                 {"1", "abel", "Zulu"}, {"2", "Abreu", "Alfa"}, {"3", "Bia", "Mike"}})
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, razao, status) "
                        "values ('1', ?, 'C', ?, ?, '2')",
                        {cod, nome, razao});
        TFCliente f;
        f.show();
        QTest::keyClicks(f.epesquisa, "ab");
        QCOMPARE(f.Dataset->recordCount(), 2);
        f.epesquisa->clear();
        QCOMPARE(f.Dataset->recordCount(), 3);
        // STATUSDESCRICAO is a calculated column; status 2 reads "Sim".
        QCOMPARE(f.Dataset->value(2, "STATUSDESCRICAO").toString(), QString("Sim"));

        // "Nome": ascending, then descending; "Ativo" (calculated) changes nothing
        f.DBGrid1->sortBy("RAZAO", "ASC");
        // sortBy records the field in CampoOrdemGrid and the direction in OrdemGrid.
        QCOMPARE(f.CampoOrdemGrid, QString("RAZAO"));
        QCOMPARE(f.Dataset->value(0, "RAZAO").toString(), QString("Alfa"));
        f.DBGrid1->sortBy("RAZAO", "DESC");
        QCOMPARE(f.OrdemGrid, QString("DESC"));
        QCOMPARE(f.Dataset->value(0, "RAZAO").toString(), QString("Zulu"));
        QTest::keyClicks(f.epesquisa, "m");
        QCOMPARE(f.Dataset->recordCount(), 1);
        QCOMPARE(f.Dataset->value(0, "CODPESSOA").toString(), QString("3"));
    }

    // The row the grid highlights is the record F4 opens, whatever moved it: a record saved
    // in front of the one the grid stood on, a click on the highlighted row, a title sort, the
    // search box, a deletion. A user's rights then change on the user the grid shows.
    void highlightedRowIsTheRecordActedOn_data()
    {
        // Each step is a verb and an argument: incluir/alterar a name, F7, clicar a row, ordenar,
        // pesquisar a text, or excluir.
        QTest::addColumn<bool>("usuarios");
        QTest::addColumn<QStringList>("passos");
        // The seed names sort in code order, so "incluir ANA" puts the new record on top and
        // "alterar AAA" moves row 2 to the top.
        const QList<std::pair<const char *, QStringList>> caminhos = {
            {"new record saved, F7", {"incluir ANA", "F7"}},
            {"new record saved, F7, highlighted row clicked", {"incluir ANA", "F7", "clicar 1"}},
            {"new record saved, F7, another row clicked", {"incluir ANA", "F7", "clicar 2"}},
            {"record renamed to the top, F7", {"clicar 2", "alterar AAA", "F7"}},
            {"title sorted twice", {"clicar 1", "ordenar", "ordenar"}},
            {"search box typed and cleared", {"clicar 2", "pesquisar MA", "pesquisar "}},
            {"new record saved, F7, then sorted", {"incluir ANA", "F7", "ordenar"}},
            {"record deleted", {"clicar 1", "excluir"}},
        };
        // Every path runs once on clients and once on users.
        for (const auto &[nome, passos] : caminhos) {
            QTest::newRow(qPrintable(QStringLiteral("persons: ") + nome)) << false << passos;
            QTest::newRow(qPrintable(QStringLiteral("users: ") + nome)) << true << passos;
        }
    }
    void highlightedRowIsTheRecordActedOn()
    {
        QFETCH(bool, usuarios);
        QFETCH(QStringList, passos);
        TestDatabase db;
        TestEnvironment env;
        // Users are keyed and named by other columns than persons.
        const QString campoCodigo = usuarios ? "CODUSUARIO" : "CODPESSOA";
        const QString campoNome = usuarios ? "USUARIO" : "NOME";
        // Users also need ATIVO and AUDITORIA set for the user form to list them.
        for (const auto &[codigo, nome] :
             QList<std::pair<QString, QString>>{{"20", "JOAO"}, {"21", "MARIA"}, {"22", "PEDRO"}})
            ExecutarSql(DM->Con,
                        usuarios ? "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, ATIVO, "
                                   "AUDITORIA) values ('1', ?, ?, 'S', 'N')"
                                 : "insert into pessoas (codempresa, codpessoa, tipo, nome, "
                                   "status) values ('1', ?, 'C', ?, '2')",
                        {codigo, nome});
        // The cast gives the conditional one pointer type.
        std::unique_ptr<TFCadastroPadrao> f(usuarios ? static_cast<TFCadastroPadrao *>(
                                                           new TFOperador)
                                                     : new TFCliente);
        // Large enough that the rows and header sections being clicked are visible.
        f->resize(900, 600);
        f->show();
        QApplication::setActiveWindow(f.get());
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QLineEdit *nomeEdit = campo(f.get(), usuarios ? "eusuario" : "DBEdit2");
        DataGrid *grade = f->DBGrid1;

        for (const QString &passo : std::as_const(passos)) {
            // section(' ', 1) is everything after the first blank. "pesquisar " yields an empty
            // text, which clears the search.
            const QString verbo = passo.section(' ', 0, 0);
            const QString arg = passo.section(' ', 1);
            if (verbo == "incluir" || verbo == "alterar") {
                QTest::keyClick(grade, verbo == "incluir" ? Qt::Key_F3 : Qt::Key_F4);
                QVERIFY(!f->pesquisaVisivel());
                nomeEdit->setFocus();
                nomeEdit->selectAll();
                QTest::keyClicks(nomeEdit, arg);
                // A user cannot be saved without a password.
                if (usuarios)
                    QTest::keyClicks(campo(f.get(), "esenha"), "1234");
                QTest::keyClick(nomeEdit, Qt::Key_F4);
                // A save that is still editing was refused; the last message says why.
                QVERIFY2(!f->Registro->editing(), qPrintable(ultimaMensagem(env)));
            } else if (verbo == "F7") {
                QTest::keyClick(f->focusWidget(), Qt::Key_F7);
                QVERIFY(f->pesquisaVisivel());
            } else if (verbo == "clicar") {
                // Clicks the centre of the row's cell in column 1.
                const QRect linha = grade->visualRect(grade->model()->index(arg.toInt(), 1));
                QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha.center());
            } else if (verbo == "ordenar") {
                // Maps the field's visual position to its logical section and clicks 5 px inside
                // it.
                const int coluna = grade->positionOfField(campoNome);
                QTest::mouseClick(grade->horizontalHeader()->viewport(), Qt::LeftButton, {},
                                  QPoint(grade->horizontalHeader()->sectionViewportPosition(
                                             grade->horizontalHeader()->logicalIndex(coluna)) +
                                             5,
                                         5));
            } else if (verbo == "pesquisar") {
                f->epesquisa->setFocus();
                f->epesquisa->clear();
                QTest::keyClicks(f->epesquisa, arg);
            } else if (verbo == "excluir") {
                // Opens the highlighted record, deletes it, and returns to the search page with F7
                // if the form stayed on the record page.
                QTest::keyClick(grade, Qt::Key_F4);
                QTest::keyClick(nomeEdit, Qt::Key_F6);
                if (!f->pesquisaVisivel())
                    QTest::keyClick(nomeEdit, Qt::Key_F7);
            }
            // Lets selection and current-row updates settle before checking.
            QCoreApplication::processEvents();

            // One row highlighted, the current one, showing the record in hand.
            const QModelIndexList marcadas = grade->selectionModel()->selectedRows();
            // After every step, exactly one row is selected, it is the current row, and it holds
            // the record in hand.
            QCOMPARE(marcadas.size(), 1);
            const int linha = marcadas.first().row();
            QCOMPARE(grade->currentIndex().row(), linha);
            QVERIFY2(f->Dataset->value(linha, campoCodigo) == f->Registro->value(campoCodigo),
                     qPrintable(passo + ": highlighted " +
                                f->Dataset->value(linha, campoNome).toString() + ", in hand " +
                                f->Registro->value(campoNome).toString()));
        }

        // F4 opens the highlighted record, and a change lands on it.
        const int linha = grade->selectionModel()->selectedRows().first().row();
        const QString codigo = f->Dataset->value(linha, campoCodigo).toString();
        QTest::keyClick(grade, Qt::Key_F4);
        QCOMPARE(campo(f.get(), "DBEdit1")->text(), codigo);
        nomeEdit->setFocus();
        nomeEdit->selectAll();
        QTest::keyClicks(nomeEdit, "ZECA");
        QTest::keyClick(nomeEdit, Qt::Key_F4);
        QCOMPARE(ValorSql(DM->Con,
                          QStringLiteral("select %1 from %2 where %3 = ?")
                              .arg(campoNome, usuarios ? "USUARIO" : "PESSOAS", campoCodigo),
                          {codigo})
                     .toString(),
                 QString("ZECA"));
    }

    void personsFieldsAndConfidentialPage()
    {
        TestDatabase db;
        TestEnvironment env;
        // The CNPJ is stored with punctuation and fisjur 1; the save below must strip the one and
        // switch the other.
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, cpf_cnpj, "
                             "fisjur, status) values ('1', '5', 'C', 'Ana', '12.345.678/0001-95', "
                             "'1', '2')");
        // A supplier of company 2, which the clients' supplier lookup still lists.
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('2', '9', 'O', 'Ouro Sul', '2')");
        TFCliente f;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(!f.lkFornecedor->isHidden());
        QCOMPARE(f.lkFornecedor->count(), 1); // suppliers of every company
        // F4 from the search box opens the first row for editing.
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QCOMPARE(f.Registro->state(), RecordBuffer::State::Edit);
        // fisjur 1 checks button 1. Button 0 stands for 2, as the saved row below shows.
        QVERIFY(f.rgfisjur->button(1)->isChecked());

        // Fantasia fills an empty Nome on leaving it
        QCOMPARE(f.focusWidget(), f.DBEdit2);
        QTest::keyClick(f.DBEdit2, Qt::Key_Return);
        QCOMPARE(f.edit("RAZAO")->text(), QString("Ana"));

        // Fisica / Juridica strips the punctuation of the tax number
        f.rgfisjur->button(0)->click();
        QCOMPARE(f.edit("CPF_CNPJ")->text(), QString("12345678000195"));

        // Selecting the confidential tab is refused while LiberaConfidencialCliente is false: the
        // form stays on pgcad and warns.
        f.pgclientes->setCurrentWidget(f.tabconf);
        QCOMPARE(f.pgclientes->currentWidget(), f.pgcad);
        QVERIFY(ultimaMensagem(env).endsWith("Dados confidenciais do cliente"));
        // The save holds the name filled in from Fantasia, fisjur 2 from button 0, and the
        // stripped number.
        QTest::keyClick(f.DBEdit2, Qt::Key_F4);
        QCOMPARE(db.count("PESSOAS", "codpessoa = '5' and razao = 'Ana' and fisjur = '2' and "
                                     "cpf_cnpj = '12345678000195'"),
                 1);

        // Suppliers have no supplier lookup, and their confidential tab opens with no warning,
        // though the flag is still false.
        TFFornecedor fornecedor;
        fornecedor.show();
        QVERIFY(fornecedor.lkFornecedor->isHidden());
        env.messages.clear();
        fornecedor.pgclientes->setCurrentWidget(fornecedor.tabconf);
        QCOMPARE(fornecedor.pgclientes->currentWidget(), fornecedor.tabconf);
        QVERIFY(env.messages.isEmpty());
    }

    // "Dados Importantes" is for natural persons: it follows the record shown, whichever way
    // it came; a new record shows who registered it once saved.
    void personsImportantDataAndUser()
    {
        TestDatabase db;
        TestEnvironment env;
        // The session user name; a new record is expected to show it once saved.
        NomeUsuario = "MARIA";
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, fisjur, "
                             "status) values ('1', '5', 'C', 'Ana Ltda', '1', '2')");
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, fisjur, "
                             "status) values ('1', '6', 'C', 'Bia', '2', '2')");
        TFCliente f;
        f.show();
        // Tells whether the Pgdados_f tab is shown.
        const auto dadosVisiveis = [&] {
            return f.pgclientes->isTabVisible(f.pgclientes->indexOf(f.Pgdados_f));
        };
        // Record 5 has fisjur 1, so the tab is hidden. Record 6 has fisjur 2, so it shows.
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QCOMPARE(f.Registro->value("CODPESSOA").toString(), QString("5"));
        QVERIFY(!dadosVisiveis());
        // F5 cancels the edit, so the navigation buttons can move the record.
        QTest::keyClick(f.DBEdit2, Qt::Key_F5);
        f.findChild<QToolButton *>("Proximo")->click();
        QCOMPARE(f.Registro->value("CODPESSOA").toString(), QString("6"));
        QVERIFY(dadosVisiveis());
        f.findChild<QToolButton *>("Anterior")->click();
        QVERIFY(!dadosVisiveis());

        // A new record shows the tab from the start.
        QTest::keyClick(f.DBEdit2, Qt::Key_F3);
        QVERIFY(dadosVisiveis());
        QTest::keyClicks(f.DBEdit2, "Caio");
        QTest::keyClick(f.DBEdit2, Qt::Key_F4);
        QVERIFY2(env.messages.isEmpty(), qPrintable(ultimaMensagem(env)));
        QCOMPARE(f.edit("USUARIO")->text(), QString("MARIA"));
        // The stored row carries user code 3, set in init.
        QCOMPARE(db.count("PESSOAS", "nome = 'Caio' and codusuario = '3'"), 1);
    }

    // The list reads what its grid shows; the record page shows each record whole, whichever
    // way it came there, with what is stored when it is shown; a change writes and audits
    // the record's stored values.
    void personsRecordWholeOnEveryPath_data()
    {
        // The rows list Ana, Bia Ltda, Caio, so row 1 is code 6. "record deleted" removes Caio and
        // then opens row 1, which is 6 again. "changed elsewhere" alters record 6's address after
        // the list was read. A cancelled insert must fall back to record 6.
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("F4") << QStringList{"F4"} << "5";
        QTest::newRow("double click") << QStringList{"duplo 1"} << "6";
        QTest::newRow("search box, F4") << QStringList{"pesquisar Bi", "F4"} << "6";
        QTest::newRow("next") << QStringList{"F4", "F5", "Proximo"} << "6";
        QTest::newRow("last, first") << QStringList{"F4", "F5", "Ultimo", "Primeiro"} << "5";
        QTest::newRow("F7, next row, F4") << QStringList{"F4", "F7", "duplo 1"} << "6";
        QTest::newRow("record deleted, F4")
            << QStringList{"pesquisar Ca", "F4", "F6", "F7", "pesquisar ", "duplo 1"} << "6";
        QTest::newRow("changed elsewhere") << QStringList{"outro 6", "duplo 1"} << "6";
        QTest::newRow("insert from the search page cancelled")
            << QStringList{"clicar 1", "F3", "F5"} << "6";
    }
    void personsRecordWholeOnEveryPath()
    {
        QFETCH(QStringList, passos);
        QFETCH(QString, codigo);
        TestDatabase db;
        TestEnvironment env;
        // Each client has its tax number, address, fisjur and user stored, so the record page can
        // be checked field by field.
        for (const auto &[cod, nome, cpf, endereco, fisjur] :
             QList<std::tuple<QString, QString, QString, QString, QString>>{
                 {"5", "Ana", "11144477735", "Rua A, 1", "2"},
                 {"6", "Bia Ltda", "11222333000181", "Rua B, 2", "1"},
                 {"7", "Caio", "52998224725", "Rua C, 3", "2"}})
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, cpf_cnpj, "
                        "endereco, fisjur, status, codusuario) "
                        "values ('1', ?, 'C', ?, ?, ?, ?, '2', '3')",
                        {cod, nome, cpf, endereco, fisjur});
        TFCliente f;
        f.resize(900, 600);
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        for (const QString &passo : std::as_const(passos)) {
            const QString verbo = passo.section(' ', 0, 0);
            const QString arg = passo.section(' ', 1);
            // Keys go to the grid on the search page and to the name edit on the record page.
            QWidget *foco = f.pesquisaVisivel() ? static_cast<QWidget *>(f.DBGrid1) : f.DBEdit2;
            if (verbo.startsWith("F")) {
                // Maps "F7" to Key_F1 + 6, which is Key_F7, since the function keys are
                // consecutive in Qt::Key.
                QTest::keyClick(foco, Qt::Key(Qt::Key_F1 + verbo.mid(1).toInt() - 1));
            } else if (verbo == "clicar" || verbo == "duplo") {
                const QRect linha =
                    f.DBGrid1->visualRect(f.DBGrid1->model()->index(arg.toInt(), 1));
                QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, linha.center());
                // A real double click starts with a single press, so the click comes first.
                if (verbo == "duplo")
                    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, linha.center());
            } else if (verbo == "pesquisar") {
                f.epesquisa->setFocus();
                f.epesquisa->clear();
                QTest::keyClicks(f.epesquisa, arg);
            } else if (verbo == "outro") {
                // Another workstation, after this one read the list.
                ExecutarSql(DM->Con,
                            "update pessoas set endereco = 'Rua Nova, 9' where "
                            "codpessoa = ?",
                            {arg});
            } else {
                // Any other verb names a navigation QToolButton, such as Proximo or Ultimo.
                f.findChild<QToolButton *>(verbo)->click();
            }
            QCoreApplication::processEvents();
        }
        // Every path must end on the record page.
        QVERIFY2(!f.pesquisaVisivel(), qPrintable(ultimaMensagem(env)));
        QCOMPARE(f.edit("CODPESSOA")->text(), codigo);
        // Read after the steps, so "changed elsewhere" expects the new address on screen.
        const QString endereco =
            ValorSql(DM->Con, "select endereco from pessoas where codpessoa = ?", {codigo})
                .toString();
        const QString cpf =
            ValorSql(DM->Con, "select cpf_cnpj from pessoas where codpessoa = ?", {codigo})
                .toString();
        QCOMPARE(f.edit("ENDERECO")->text(), endereco);
        QCOMPARE(f.edit("CPF_CNPJ")->text(), cpf);
        // Code 6 is the only seed with fisjur 1, which is button 1.
        QCOMPARE(f.rgfisjur->button(codigo == "6" ? 1 : 0)->isChecked(), true);

        // A change of the name (typing starts the edit of a browsed record) keeps the rest as
        // stored, and its audit holds the name alone.
        f.DBEdit2->setFocus();
        f.DBEdit2->selectAll();
        QTest::keyClicks(f.DBEdit2, "Zeca");
        QTest::keyClick(f.DBEdit2, Qt::Key_F4);
        QVERIFY2(!f.Registro->editing(), qPrintable(ultimaMensagem(env)));
        // The saved row keeps the address and tax number as stored.
        QCOMPARE(db.count("PESSOAS",
                          "codpessoa = ? and nome = 'Zeca' and endereco = ? and "
                          "cpf_cnpj = ?",
                          {codigo, endereco, cpf}),
                 1);
        // The only ALTERACAO audit row; its content must list the new name and none of the
        // untouched values.
        const QString auditoria =
            ValorSql(DM->Con, "select conteudo from auditoria where operacao = 'ALTERACAO'")
                .toString();
        QVERIFY2(auditoria.startsWith("NOME = Zeca") && !auditoria.contains(cpf) &&
                     !auditoria.contains(endereco),
                 qPrintable(auditoria));
    }

    // Numbers and dates as people type them: what parses is stored, what does not is refused
    // at save with the field in front, and the stored value stays.
    void typedNumbersAndDates_data()
    {
        // mostrado is the field's text after Return; recusa is the start of the expected warning,
        // empty when the value is accepted.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado"); // after leaving the field
        QTest::addColumn<QString>("recusa");   // start of the warning; empty: saved
        QTest::addColumn<QString>("gravado");  // condition on the stored row
        // "3500.50" reads the dot as the decimal mark and shows 3.500,50.
        QTest::newRow("dot as decimal mark") << "RENDAMENSAL"
                                             << "3500.50"
                                             << "3.500,50"
                                             << ""
                                             << "rendamensal = 3500.5";
        QTest::newRow("grouped with comma") << "RENDAMENSAL"
                                            << "3.500,50"
                                            << "3.500,50"
                                            << ""
                                            << "rendamensal = 3500.5";
        // The letter O keeps the text as typed. The save is refused, and 1200 stays stored.
        QTest::newRow("letter in amount") << "RENDAMENSAL"
                                          << "3500,5O"
                                          << "3500,5O"
                                          << "Valor inválido: \"3500,5O\""
                                          << "rendamensal = 1200";
        QTest::newRow("day and month of one digit") << "DTNASC"
                                                    << "1/3/1980"
                                                    << "01/03/1980"
                                                    << ""
                                                    << "dtnasc = '1980-03-01'";
        // A two-digit year 80 becomes 1980.
        QTest::newRow("two-digit year") << "DTNASC"
                                        << "1/3/80"
                                        << "01/03/1980"
                                        << ""
                                        << "dtnasc = '1980-03-01'";
        // There is no 31 February, so the date is refused and the stored date stays.
        QTest::newRow("no such day") << "DTNASC"
                                     << "31/02/2020"
                                     << "31/02/2020"
                                     << "Data inválida: \"31/02/2020\""
                                     << "dtnasc = '1975-05-05'";
        // An emptied date shows the bare mask and stores NULL.
        QTest::newRow("emptied") << "DTNASC"
                                 << ""
                                 << "  /  /    "
                                 << ""
                                 << "dtnasc is null";
    }
    void typedNumbersAndDates()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        QFETCH(QString, recusa);
        QFETCH(QString, gravado);
        TestDatabase db;
        TestEnvironment env;
        // An employee with an amount and a birth date stored, so a refusal can be seen to keep
        // them.
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status, "
                             "fisjur, rendamensal, dtnasc) values ('1', '5', 'F', 'Ana', '2', "
                             "'2', 1200, '1975-05-05')");
        TFFuncionario f;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QLineEdit *e = f.edit(campo);
        // These fields live on Pgdados_f.
        f.pgclientes->setCurrentWidget(f.Pgdados_f);
        e->setFocus();
        e->selectAll();
        // Clears the whole selection before typing, so only the new text remains.
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, digitado);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), mostrado);
        // Only a date field warns on leaving; an amount is first refused at the save.
        if (!recusa.isEmpty() && qobject_cast<DateEdit *>(e)) {
            // An impossible date is refused on leaving, as in every date field: the user is
            // told and the focus stays; leaving it another way tells it again.
            QCOMPARE(env.messages.size(), 1);
            QVERIFY2(env.messages[0].text.startsWith(recusa), qPrintable(env.messages[0].text));
            QCOMPARE(f.focusWidget(), e);
        }

        // Saves from the name edit on the main tab. Messages are cleared so only what the save
        // raises is counted.
        f.pgclientes->setCurrentWidget(f.pgcad);
        f.DBEdit2->setFocus();
        QCoreApplication::processEvents();
        env.messages.clear();
        QTest::keyClick(f.DBEdit2, Qt::Key_F4);
        // An accepted value is stored; after a refusal, the old value must still match.
        QCOMPARE(db.count("PESSOAS", "codpessoa = '5' and " + gravado), 1);
        if (recusa.isEmpty()) {
            QVERIFY(env.messages.isEmpty());
            QVERIFY(!f.Registro->editing());
            return;
        }
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QString("Atenção"));
        QVERIFY2(env.messages[0].text.startsWith(recusa), qPrintable(env.messages[0].text));
        // A refused save brings the field's tab and the focus back to it.
        QCOMPARE(f.pgclientes->currentWidget(), f.Pgdados_f);
        QCOMPARE(f.focusWidget(), e);
        QVERIFY(f.Registro->editing());
        QCOMPARE(db.count("AUDITORIA"), 0);
        // Cancelar shows the stored value again, and nothing is left to refuse.
        QTest::keyClick(e, Qt::Key_F5);
        QVERIFY(e->text() == "1.200,00" || e->text() == "05/05/1975");
        // The typed text lands after the restored name, making "Anana". The save then writes only
        // the old value for the field that was refused.
        QTest::keyClicks(f.DBEdit2, "na");
        QTest::keyClick(f.DBEdit2, Qt::Key_F4);
        QCOMPARE(db.count("PESSOAS", "nome = 'Anana' and " + gravado), 1);
    }

    // No bound field takes more than its column holds, whether typed or pasted.
    void fieldsHoldNoMoreThanTheirColumns()
    {
        TestDatabase db;
        TestEnvironment env;
        TFCliente f;
        f.show();
        QTest::keyClick(f.epesquisa, Qt::Key_F3);
        f.DBEdit2->setFocus();
        // 120 characters typed; only 100 are expected to stay.
        QTest::keyClicks(f.DBEdit2, QString(120, QLatin1Char('N')));
        QCOMPARE(f.DBEdit2->text().size(), 100);
        f.pgclientes->setCurrentWidget(f.pgobs);
        f.DBMemo1->setFocus();
        QTest::keyClicks(f.DBMemo1, "Cliente antigo. ");
        // The 16 typed characters plus the paste are cut to 1000, so the text keeps the typed
        // start and 984 of the pasted x's.
        f.DBMemo1->insertPlainText(QString(1500, QLatin1Char('x'))); // a paste
        QCOMPARE(f.DBMemo1->toPlainText().size(), 1000);
        QVERIFY(f.DBMemo1->toPlainText().startsWith("Cliente antigo. xxx"));
        // Further typing at the limit is expected to change nothing.
        QTest::keyClicks(f.DBMemo1, "mais");
        QCOMPARE(f.DBMemo1->toPlainText().size(), 1000);
        QTest::keyClick(f.DBMemo1, Qt::Key_F4);
        QVERIFY(env.messages.isEmpty());
        // Both limits hold in the stored row as well.
        QCOMPARE(db.count("PESSOAS", "char_length(obs) = 1000 and char_length(nome) = 100"), 1);
    }

    void personDeleteRefusedWithPostings()
    {
        TestDatabase db;
        TestEnvironment env;
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                             "values ('1', '5', 'C', 'Ana', '2')");
        // A posting whose CODIGO is person 5 blocks the deletion.
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta, codigo, valor) "
                             "values ('1', '1', '5', 10)");
        TFCliente f;
        f.show();
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QTest::keyClick(f.DBEdit2, Qt::Key_F6);
        QVERIFY(ultimaMensagem(env).endsWith("verifique lancamentos no financeiro do mesmo"));
        // The refused deletion leaves the person and writes no audit row.
        QCOMPARE(db.count("PESSOAS"), 1);
        QCOMPARE(db.count("AUDITORIA"), 0);
    }

    void companyCompletedAtStartUp_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::newRow("company row without CNPJ") << true;
        QTest::newRow("no company row") << false;
    }
    void companyCompletedAtStartUp()
    {
        QFETCH(bool, existe);
        TestDatabase db;
        TestEnvironment env;
        // Another company's code was handed out already: the completion keeps its own code.
        ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia) values ('7', 'Outra')");
        if (existe)
            ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia) values ('1', 'Loja')");
        // Drives the dialog CompletarEmpresa shows and returns its result code. Any state the test
        // does not expect returns 0, and the CNPJ check below then fails.
        env.dialogHandler = [&](QDialog *janela) {
            auto *f = janela->findChild<TFempresa *>();
            janela->show();
            // The dialog must open on the record page, already editing.
            if (!f->Registro->editing() || f->pesquisaVisivel())
                return 0;
            QLineEdit *fantasia = f->edit("FANTASIA");
            // Without a company row the Fantasia field starts empty, so a name is typed.
            if (!existe)
                QTest::keyClicks(fantasia, "Loja");
            QTest::keyClick(fantasia, Qt::Key_F4); // CNPJ still missing
            // The first save must be refused for the missing CNPJ before the number is typed.
            if (!ultimaMensagem(env).endsWith("CNPJ e um campo obrigatório"))
                return 0;
            QTest::keyClicks(f->DBEditCnpj, "11.222.333/0001-81");
            QTest::keyClick(f->DBEditCnpj, Qt::Key_F4);
            // An accepted save is expected to close the dialog, reported as 1.
            return janela->isVisible() ? 0 : 1;
        };
        // The completed CNPJ comes back without punctuation.
        const QString cnpj = CompletarEmpresa("1");
        QCOMPARE(cnpj, QString("11222333000181"));
        QCOMPARE(db.count("EMPRESA", "codempresa = '1' and fantasia = 'Loja'"), 1);
        // Company 7 plus company 1, and no row under any other code.
        QCOMPARE(db.count("EMPRESA"), 2);
        // Completing an existing row is audited as a change, creating one as an inclusion.
        QCOMPARE(db.count("AUDITORIA", "tabela = 'EMPRESA' and operacao = ?",
                          {existe ? "ALTERACAO" : "INCLUSAO"}),
                 1);
    }

    void actionOpensRegistryAsPage_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("classe");
        QTest::newRow("clients") << "actC003" << "TFCliente";
        QTest::newRow("employees") << "actC004" << "TFFuncionario";
        QTest::newRow("suppliers") << "actC005" << "TFFornecedor";
        QTest::newRow("companies") << "actC006" << "TFempresa";
        QTest::newRow("expense accounts") << "actC007" << "TFDespesa";
    }
    // Triggering the menu action must open its registry as a page and hide the action while the
    // page is open.
    void actionOpensRegistryAsPage()
    {
        QFETCH(QString, acao);
        QFETCH(QString, classe);
        TestDatabase db;
        TestEnvironment env;
        NomeUsuario = "ADMIN";
        TFprincipal w;
        w.acao(acao)->trigger();
        QWidget *form = w.paginaDaAcao(acao);
        QVERIFY(form);
        QCOMPARE(QString(form->metaObject()->className()), classe);
        QVERIFY(!w.acao(acao)->isVisible());
        auto *cadastro = qobject_cast<TFCadastroPadrao *>(form);
        // F7 on the search page closes the page. QTRY_VERIFY retries until the action shows again.
        QTest::keyClick(cadastro->epesquisa, Qt::Key_F7); // Sair on the search page
        QTRY_VERIFY(w.acao(acao)->isVisible());
    }

    // The warning on leaving a field (a code or a user name already registered) does not
    // trap the mouse: a click on "F5 | Cancelar" cancels, and the warning does not come back.
    void cancelClickAfterAFieldsWarning_data()
    {
        QTest::addColumn<Fabrica>("fabrica");
        QTest::addColumn<QString>("nomeCampo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("tabela");
        // Code 10 is already used in company 1. The user name is typed in lower case against a
        // stored upper-case name and is still expected to clash.
        QTest::newRow("clients, a code in use")
            << Fabrica([] { return new TFCliente; }) << "DBEdit1" << "10"
            << "Registro já cadastrado com esse codigo !" << "PESSOAS";
        QTest::newRow("users, a name in use")
            << Fabrica([] { return new TFOperador; }) << "eusuario" << "maria"
            << "Usuário já cadastro" << "USUARIO";
    }
    void cancelClickAfterAFieldsWarning()
    {
        QFETCH(Fabrica, fabrica);
        QFETCH(QString, nomeCampo);
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(QString, tabela);
        TestDatabase db;
        TestEnvironment env;
        preencherRegistros();
        // User code 2 gives the user form a name to clash with.
        ExecutarSql(DM->Con, "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, ATIVO) "
                             "values ('1', '2', 'MARIA', 'S')");
        // Counted before anything happens; the cancel must leave it unchanged.
        const int antes = db.count(tabela);
        std::unique_ptr<TFCadastroPadrao> f(fabrica());
        f->resize(1000, 650);
        f->show();
        QApplication::setActiveWindow(f.get());
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QTest::keyClick(f->epesquisa, Qt::Key_F3);
        QLineEdit *c = campo(f.get(), nomeCampo);
        c->setFocus();
        QTest::keyClicks(c, digitado);
        // Leaving the field raises the warning and keeps the focus in it.
        QTest::keyClick(c, Qt::Key_Tab);
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(env.messages[0].text.endsWith(mensagem));
        QCOMPARE(QApplication::focusWidget(), c);

        // Through the window, as the system sends a click: press, release.
        const QPoint ponto = f->bcancelar->mapTo(f.get(), f->bcancelar->rect().center());
        // Sends the click through the window, so it takes the same path as a system click while
        // the field still has the focus.
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, ponto);
        // The click cancels without a second warning.
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(!f->Registro->editing());
        // Browse state again: Novo on, Gravar and Cancelar off.
        QVERIFY(f->bnovo->isEnabled() && !f->bgravar->isEnabled() && !f->bcancelar->isEnabled());
        QCOMPARE(db.count(tabela), antes);
    }

    // The start-up window shows the record page alone: the page gets no more height than its
    // fields ask, so no empty strip (the room of the hidden tab bar) hangs below them.
    void companyWindowEndsBelowItsFields()
    {
        TestDatabase db;
        TestEnvironment env;
        QSize pagina, pedido;
        // Measures the record page once the dialog has been shown and laid out, then closes the
        // dialog with 0.
        env.dialogHandler = [&](QDialog *janela) {
            auto *f = janela->findChild<TFempresa *>();
            janela->show();
            QCoreApplication::processEvents();
            pagina = f->tab_cadastro->size();
            pedido = f->tab_cadastro->sizeHint();
            return 0;
        };
        CompletarEmpresa("1");
        QVERIFY(pedido.isValid());
        // The page's height must equal the height its layout asks for.
        QCOMPARE(pagina.height(), pedido.height());
    }

    // A company with postings stays; the postings of another company do not hold it.
    void companyWithPostingsStays_data()
    {
        // fica says whether the company must survive the deletion.
        QTest::addColumn<QString>("fantasia");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("fica");
        QTest::newRow("its own postings") << "Loja"
                                          << "1" << true;
        QTest::newRow("postings of another company only") << "Filial"
                                                          << "2" << false;
    }
    void companyWithPostingsStays()
    {
        QFETCH(QString, fantasia);
        QFETCH(QString, codigo);
        QFETCH(bool, fica);
        TestDatabase db;
        TestEnvironment env;
        ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia, razao) values "
                             "('1', 'Loja', 'Loja')");
        ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia, razao) values "
                             "('2', 'Filial', 'Filial')");
        // All three postings belong to company 1, so only "Loja" is held by them.
        for (const char *id : {"1", "2", "3"})
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into conta (codempresa, idconta, codigo, valor) "
                                       "values ('1', '%1', '5', 10)")
                            .arg(QLatin1String(id)));
        TFempresa f;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // The first three letters in lower case are expected to bring the company to the current
        // row.
        QTest::keyClicks(f.epesquisa, fantasia.left(3).toLower());
        QCOMPARE(f.Dataset->fieldValue("CODEMPRESA").toString(), codigo);
        // F4 opens the record and F6 tries to delete it.
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        QTest::keyClick(f.edit("FANTASIA"), Qt::Key_F6);
        QCOMPARE(db.count("EMPRESA", "codempresa = '" + codigo + "'"), fica ? 1 : 0);
        // The postings stay either way.
        QCOMPARE(db.count("CONTA"), 3);
        if (fica)
            QVERIFY(ultimaMensagem(env).endsWith(
                "Atenção este registro não pode ser excluido, verifique lancamentos no "
                "financeiro do mesmo"));
        else
            QVERIFY2(env.messages.isEmpty(), qPrintable(ultimaMensagem(env)));
    }

    void companyCancelAndLogo()
    {
        TestDatabase db;
        TestEnvironment env;
        ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia) values ('1', 'Loja')");
        // Cancels with F5 at once. CompletarEmpresa is then expected to return an empty string.
        env.dialogHandler = [&](QDialog *janela) {
            auto *f = janela->findChild<TFempresa *>();
            janela->show();
            QTest::keyClick(f->edit("FANTASIA"), Qt::Key_F5);
            return 0;
        };
        QCOMPARE(CompletarEmpresa("1"), QString());

        TFempresa f;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClicks(f.epesquisa, "loj");
        QCOMPARE(f.Dataset->fieldValue("CODEMPRESA").toString(), QString("1"));
        // F5 in browse mode keeps the buttons in browse mode
        QTest::keyClick(f.epesquisa, Qt::Key_F4);
        // The first F5 cancels the edit; the second comes in browse mode.
        QTest::keyClick(f.edit("FANTASIA"), Qt::Key_F5);
        QTest::keyClick(f.edit("FANTASIA"), Qt::Key_F5);
        QVERIFY(f.bnovo->isEnabled() && !f.bgravar->isEnabled());

        // The search page's title over the grid and its menu with the keys' names
        QCOMPARE(f.findChild<QLabel *>("lblFocoItens")->text(), QString("F4 - Foco nos itens"));
        QStringList itens;
        for (const QAction *a : f.Popup_pesq->actions())
            itens << a->text();
        // The search-page menu lists the keys in this order and wording.
        QCOMPARE(itens,
                 QStringList({"F3 - Incluir", "F4 - Alterar", "F5 - Foco nos itens", "F7 - Sair"}));
        f.epesquisa->setFocus();
        // The FocoItens action moves the focus from the search box to the grid.
        f.findChild<QAction *>("FocoItens")->trigger();
        QCOMPARE(QApplication::focusWidget(), f.DBGrid1);

        // A wide logo stays wide
        QImage imagem(80, 20, QImage::Format_RGB32);
        imagem.fill(Qt::red);
        const QString arquivo = db.folder().file("logo.jpg");
        QVERIFY(imagem.save(arquivo, "JPG"));
        // fileAnswer is what the file prompt returns to the form.
        env.fileAnswer = arquivo;
        // Loading a logo starts an edit of the record.
        f.BitBtn2->click();
        QVERIFY(f.Registro->editing());
        QVERIFY(!f.foto->pixmap().isNull());
        // The shown logo keeps the 4:1 ratio within 4 px and is scaled up past 150 px wide.
        QVERIFY(qAbs(f.foto->pixmap().width() - 4 * f.foto->pixmap().height()) <= 4);
        QVERIFY(f.foto->pixmap().width() > 150);
        // The company needs a CNPJ before it can be saved with its logo.
        QTest::keyClicks(f.DBEditCnpj, "11222333000181");
        QTest::keyClick(f.DBEditCnpj, Qt::Key_F4);
        QCOMPARE(db.count("EMPRESA", "logo is not null"), 1);
        // F3 starts a new company, which must show no logo.
        QTest::keyClick(f.DBEditCnpj, Qt::Key_F3);
        QVERIFY(f.foto->pixmap().isNull()); // a new company starts without a logo
    }
};

QTEST_MAIN(TestUcadastropadrao)
#include "tst_ucadastropadrao.moc"
