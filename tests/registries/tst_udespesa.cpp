/*
 * Tests TFDespesa, the expense accounts kept in PESSOAS with tipo 'D', driven by function keys. F3
 * starts a new record, and F4 opens the selected row from the list or saves on the record page. F5
 * cancels, F6 deletes and F7 returns to the list. Helpers tell browse mode from edit mode by the
 * buttons, read the newest audit text, and insert rows directly. The tests check sequence codes,
 * deletion refused when there are postings, rejected input, audit rows only after commit,
 * duplicate codes, F3 during an edit, and the search filter.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "registries/udespesa.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The registry pattern driven from the keyboard through the expense accounts.
class TestUdespesa : public QObject
{
    Q_OBJECT

private:
    // Content of the newest DESPESA audit row for the operation; the query orders by codauditoria
    // descending, so its first row is the latest.
    static QString auditoria(const QString &operacao)
    {
        return TextoCampo(ValorSql(DM->Con,
                                   "select conteudo from auditoria where tabela = 'DESPESA' "
                                   "and operacao = ? order by codauditoria desc",
                                   {operacao}));
    }
    static void tecla(QWidget *w, Qt::Key key) { QTest::keyClick(w, key); }
    // Browse mode: new, delete and exit are enabled, while save and cancel are not; modoEdicao
    // checks the exact opposite.
    static bool modoNavegacao(TFDespesa &f)
    {
        return f.bnovo->isEnabled() && !f.bgravar->isEnabled() && !f.bcancelar->isEnabled() &&
               f.bexcluir->isEnabled() && f.bsair->isEnabled();
    }
    static bool modoEdicao(TFDespesa &f)
    {
        return !f.bnovo->isEnabled() && f.bgravar->isEnabled() && f.bcancelar->isEnabled() &&
               !f.bexcluir->isEnabled() && !f.bsair->isEnabled();
    }
    // Writes straight to the table, without the form and without audit rows, with tipo 'D' and
    // status '2'.
    static void inserir(const QString &cod, const QString &nome)
    {
        ExecutarSql(DM->Con,
                    "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                    "values ('1', ?, 'D', ?, '2')",
                    {cod, nome});
    }
    // Empty when there is no message, so endsWith and contains checks fail rather than index an
    // empty list.
    static QString ultimaMensagem(TestEnvironment &env)
    {
        return env.messages.isEmpty() ? QString() : env.messages.last().text;
    }

private slots:
    // A fixed system date: the new record's date field and the stored dt_cad both come from it.
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "3";
        NomeUsuario = "";
        DataSistema = QDate(2026, 12, 13);
    }

    void insertSaveEditCancelByKeys()
    {
        TestDatabase db;
        TestEnvironment env;
        // User '3' matches CodUsuario, and the saved row must carry codusuario '3'.
        ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) "
                             "values ('1', '3', 'MARIA')");
        inserir("7", "ALUGUEL"); // the sequence starts after the highest code
        TFDespesa f;
        f.show();
        QVERIFY(f.pesquisaVisivel());
        QCOMPARE(f.Dataset->recordCount(), 1);

        tecla(f.epesquisa, Qt::Key_F3);
        QVERIFY(!f.pesquisaVisivel());
        QVERIFY(modoEdicao(f));
        QVERIFY(!f.DBEdit1->isReadOnly());
        QCOMPARE(f.DBEdit3->text(), QString("13/12/2026"));
        QVERIFY(f.DBCheckBox1->isChecked());
        f.DBEdit2->setFocus();
        QTest::keyClicks(f.DBEdit2, "Energia");
        tecla(f.DBEdit2, Qt::Key_F4);
        QVERIFY(env.messages.isEmpty());
        QVERIFY(modoNavegacao(f));
        QCOMPARE(db.count("PESSOAS", "codpessoa = '8' and tipo = 'D' and status = '2' "
                                     "and codusuario = '3' and dt_cad = '2026-12-13'"),
                 1);
        QVERIFY(auditoria("INCLUSAO").contains("NOME = Energia"));
        // The highest existing code is 7, so the saved record gets 8, and the code field then
        // becomes read-only.
        QCOMPARE(f.DBEdit1->text(), QString("8"));
        QVERIFY(f.DBEdit1->isReadOnly());

        // Alterar: F7 to the list, F4 on the row, change, F4
        tecla(f.DBEdit2, Qt::Key_F7);
        QVERIFY(f.pesquisaVisivel());
        QCOMPARE(f.Dataset->recordCount(), 2);
        f.Dataset->locate("CODPESSOA", {"8"});
        tecla(f.epesquisa, Qt::Key_F4);
        QVERIFY(!f.pesquisaVisivel());
        QVERIFY(modoNavegacao(f)); // edit only with the first change
        QCOMPARE(f.focusWidget(), f.DBEdit2);
        QTest::keyClicks(f.DBEdit2, " eletrica");
        QVERIFY(modoEdicao(f));
        tecla(f.DBEdit2, Qt::Key_F4);
        QCOMPARE(db.count("PESSOAS", "codpessoa = '8' and nome = 'Energia eletrica'"), 1);
        // A change audit lists each changed field as new value, then old value.
        QVERIFY(auditoria("ALTERACAO").contains("NOME = Energia eletrica , Energia"));

        // Cancelar throws the change away and returns to browse mode
        QTest::keyClicks(f.DBEdit2, "XX");
        tecla(f.DBEdit2, Qt::Key_F5);
        QVERIFY(modoNavegacao(f));
        QCOMPARE(f.DBEdit2->text(), QString("Energia eletrica"));
        QCOMPARE(db.count("PESSOAS", "nome = 'Energia eletricaXX'"), 0);

        // F5 in browse mode leaves the buttons in browse mode
        tecla(f.DBEdit2, Qt::Key_F5);
        QVERIFY(modoNavegacao(f));
    }

    // Deletion is refused only for postings of the record's own company; 300 postings still give
    // the same message, and postings of company 2 do not block it.
    void deleteRefusedWithPostings_data()
    {
        QTest::addColumn<int>("lancamentos");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<bool>("comLancamento");
        QTest::newRow("with a posting") << 1 << "1" << true;
        QTest::newRow("with many postings") << 300 << "1" << true;
        QTest::newRow("postings of another company") << 3 << "2" << false;
        QTest::newRow("without postings") << 0 << "1" << false;
    }
    void deleteRefusedWithPostings()
    {
        QFETCH(int, lancamentos);
        QFETCH(QString, empresa);
        QFETCH(bool, comLancamento);
        TestDatabase db;
        TestEnvironment env;
        inserir("5", "AGUA");
        // Inserts the given number of conta rows for code '5' in the given company, with idconta
        // running from 1 to that number.
        if (lancamentos > 0)
            ExecutarSql(DM->Con,
                        QStringLiteral("execute block as declare i integer = 0; begin "
                                       "while (i < %1) do begin insert into conta (codempresa, "
                                       "idconta, codigo, valor) values ('%2', :i + 1, '5', 10); "
                                       "i = i + 1; end end")
                            .arg(lancamentos)
                            .arg(empresa));
        TFDespesa f;
        f.show();
        tecla(f.epesquisa, Qt::Key_F4);
        // F4 opens the only row from the list, and F6 then asks to delete it.
        tecla(f.DBEdit2, Qt::Key_F6);
        QCOMPARE(db.count("PESSOAS", "codpessoa = '5'"), comLancamento ? 1 : 0);
        if (comLancamento) {
            QVERIFY(ultimaMensagem(env).endsWith(
                "Atenção este registro não pode ser excluido, verifique lancamentos no "
                "financeiro do mesmo"));
            QCOMPARE(db.count("AUDITORIA", "operacao = 'EXCLUSAO'"), 0);
        } else {
            QVERIFY(env.messages.isEmpty());
            QVERIFY(auditoria("EXCLUSAO").contains("NOME = AGUA"));
            QVERIFY(!f.pesquisaVisivel()); // stays on the record page
            QCOMPARE(f.Dataset->recordCount(), 0);
        }
        // Browse mode follows either outcome, refused or done.
        QVERIFY(modoNavegacao(f));
    }

    void badInputWritesNothing_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("mensagem");
        // A name of spaces only counts as blank. In the mixed case, é is allowed and the message
        // names the first character outside the code page, not the later one.
        QTest::newRow("blank") << "   "
                               << "Despesa e um campo obrigatório";
        QTest::newRow("outside WIN1252")
            << QString::fromUtf8("Caf\u00e9 \u20b9 \u4e2d")
            << QString::fromUtf8("Caractere não permitido: \"\u20b9\"");
    }
    void badInputWritesNothing()
    {
        QFETCH(QString, nome);
        QFETCH(QString, mensagem);
        TestDatabase db;
        TestEnvironment env;
        TFDespesa f;
        f.show();
        tecla(f.epesquisa, Qt::Key_F3);
        f.DBEdit2->setFocus();
        // Typed as a keyboard would send it, characters beyond Latin-1 included.
        QKeyEvent digitado(QEvent::KeyPress, 0, Qt::NoModifier, nome);
        QApplication::sendEvent(f.DBEdit2, &digitado);
        QCOMPARE(f.DBEdit2->text(), nome);
        // Saving from the code field means the check itself must move focus back to the name
        // field, as checked below.
        f.DBEdit1->setFocus();
        tecla(f.DBEdit1, Qt::Key_F4);
        QCOMPARE(ultimaMensagem(env), mensagem);
        QCOMPARE(f.focusWidget(), f.DBEdit2);
        QCOMPARE(db.count("PESSOAS"), 0);
        QCOMPARE(db.count("AUDITORIA"), 0);
        QVERIFY(f.Registro->inserting());
        QVERIFY(modoEdicao(f));
    }

    // A save or deletion whose commit fails leaves no audit row: the row describes a change
    // only once it committed. The database refuses every commit that touched PESSOAS.
    void auditOnlyAfterCommit_data()
    {
        QTest::addColumn<Qt::Key>("operacao");
        QTest::newRow("insert") << Qt::Key_F3;
        QTest::newRow("change") << Qt::Key_F4;
        QTest::newRow("delete") << Qt::Key_F6;
    }
    void auditOnlyAfterCommit()
    {
        QFETCH(Qt::Key, operacao);
        TestDatabase db;
        TestEnvironment env;
        inserir("7", "ALUGUEL");
        ExecutarSql(DM->Con, "create exception E_COMMIT 'commit recusado'");
        ExecutarSql(DM->Con, "create trigger T_MARCA for PESSOAS after insert or update or delete "
                             "as begin rdb$set_context('USER_TRANSACTION', 'MEXEU', '1'); end");
        ExecutarSql(DM->Con, "create trigger T_COMMIT on transaction commit as begin "
                             "if (rdb$get_context('USER_TRANSACTION', 'MEXEU') = '1') then "
                             "exception E_COMMIT; end");
        TFDespesa f;
        f.show();
        // Insertion starts with F3; a change or a deletion first opens row 7 from the list with
        // F4.
        tecla(f.epesquisa, operacao == Qt::Key_F3 ? Qt::Key_F3 : Qt::Key_F4);
        f.DBEdit2->setFocus();
        if (operacao == Qt::Key_F6) {
            tecla(f.DBEdit2, Qt::Key_F6);
        } else {
            QTest::keyClicks(f.DBEdit2, "Agua");
            tecla(f.DBEdit2, Qt::Key_F4);
        }
        QVERIFY(ultimaMensagem(env).contains("commit recusado"));
        QCOMPARE(env.messages.last().title, QString("Erro salvando dados"));
        // The commit trigger refuses each attempt, so no audit row may exist. Row 7 keeps its
        // name, and a refused insert leaves one row in total.
        QCOMPARE(db.count("AUDITORIA"), 0);
        QCOMPARE(db.count("PESSOAS", "codpessoa = '7' and nome = 'ALUGUEL'"), 1);
        QCOMPARE(db.count("PESSOAS"), 1);
    }

    // A code that exists, typed and saved at once with F4 from the code field, is refused in
    // the system's words before anything is written.
    void duplicateCodeRefusedAtSave()
    {
        TestDatabase db;
        TestEnvironment env;
        inserir("5", "AGUA");
        TFDespesa f;
        f.show();
        tecla(f.epesquisa, Qt::Key_F3);
        f.DBEdit2->setFocus();
        QTest::keyClicks(f.DBEdit2, "Luz");
        f.DBEdit1->setFocus();
        QTest::keyClicks(f.DBEdit1, "5");
        env.messages.clear();
        // Exactly one message, with focus back on the code field and the record still being
        // inserted.
        tecla(f.DBEdit1, Qt::Key_F4);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QString("Atenção"));
        QVERIFY(env.messages[0].text.endsWith("Registro já cadastrado com esse codigo !"));
        QCOMPARE(f.focusWidget(), f.DBEdit1);
        QVERIFY(f.Registro->inserting());
        QCOMPARE(db.count("PESSOAS"), 1);
        QCOMPARE(db.count("AUDITORIA"), 0);
    }

    // A typed code is checked when the user leaves the field with Return: 5 is refused and 40 is
    // accepted. Even so, the saved record takes the next sequence value after the highest code, 5,
    // so it is stored as 6 and 40 is never written.
    void typedCodeCheckedButSequenceUsed()
    {
        TestDatabase db;
        TestEnvironment env;
        inserir("5", "AGUA");
        TFDespesa f;
        f.show();
        // Focus-out checks run only in an active window, hence the explicit activation and the
        // wait.
        QApplication::setActiveWindow(&f); // focus-out events need an active window
        QVERIFY(QTest::qWaitForWindowActive(&f));
        tecla(f.epesquisa, Qt::Key_F3);
        QCOMPARE(f.focusWidget(), f.DBEdit1);
        QTest::keyClicks(f.DBEdit1, "5");
        tecla(f.DBEdit1, Qt::Key_Return);
        QVERIFY(ultimaMensagem(env).endsWith("Registro já cadastrado com esse codigo !"));
        QCOMPARE(f.focusWidget(), f.DBEdit1);

        QTest::keyClick(f.DBEdit1, Qt::Key_Backspace);
        QTest::keyClicks(f.DBEdit1, "40");
        env.messages.clear();
        tecla(f.DBEdit1, Qt::Key_Return);
        QVERIFY(env.messages.isEmpty());
        // Return moves forward through code, checkbox and name; Escape in the name field moves
        // back to the checkbox.
        QCOMPARE(f.focusWidget(), f.DBCheckBox1);
        tecla(f.DBCheckBox1, Qt::Key_Return);
        QCOMPARE(f.focusWidget(), f.DBEdit2);
        QTest::keyClicks(f.DBEdit2, "Luz");
        tecla(f.DBEdit2, Qt::Key_Escape);
        QCOMPARE(f.focusWidget(), f.DBCheckBox1);
        tecla(f.DBCheckBox1, Qt::Key_F4);
        QCOMPARE(db.count("PESSOAS", "codpessoa = '6' and nome = 'Luz'"), 1);
        QCOMPARE(db.count("PESSOAS", "codpessoa = '40'"), 0);
    }

    // F3 during an edit shows a message and leaves the edit and its typed text intact, so a later
    // F4 still saves them.
    void incluirWhileEditingKeepsTheEdit()
    {
        TestDatabase db;
        TestEnvironment env;
        inserir("5", "AGUA");
        TFDespesa f;
        f.show();
        tecla(f.epesquisa, Qt::Key_F4);
        QTest::keyClicks(f.DBEdit2, " E ESGOTO");
        tecla(f.DBEdit2, Qt::Key_F3);
        QVERIFY(ultimaMensagem(env).endsWith("Existe um item em edição"));
        QCOMPARE(f.Registro->state(), RecordBuffer::State::Edit);
        QCOMPARE(f.DBEdit2->text(), QString("AGUA E ESGOTO"));
        tecla(f.DBEdit2, Qt::Key_F4);
        QCOMPARE(db.count("PESSOAS", "nome = 'AGUA E ESGOTO'"), 1);
    }

    void sairReturnsToBrowseAndSearchFilters()
    {
        TestDatabase db;
        TestEnvironment env;
        inserir("1", "Agua");
        inserir("2", "aluguel");
        inserir("3", "Luz");
        TFDespesa f;
        f.show();
        QCOMPARE(f.CampoOrdemGrid, QString("NOME"));
        // "al" leaves only "aluguel" of the three names.
        QTest::keyClicks(f.epesquisa, "al");
        QCOMPARE(f.Dataset->recordCount(), 1);
        QCOMPARE(f.Dataset->value(0, "NOME").toString(), QString("aluguel"));
        // Enter in the search box reloads from the database and keeps the filter
        inserir("4", "ALARME");
        // Return reloads from the database and reapplies the filter, so the new ALARME also
        // matches, giving 2 rows; the match ignores case.
        tecla(f.epesquisa, Qt::Key_Return);
        QCOMPARE(f.Dataset->recordCount(), 2);
        f.epesquisa->clear();
        QCOMPARE(f.Dataset->recordCount(), 4);

        tecla(f.epesquisa, Qt::Key_F3);
        QTest::keyClicks(f.DBEdit2, "novo");
        // F7 during an insertion drops the unsaved "novo" and returns to the list in browse mode,
        // with four rows in the list and in the table.
        tecla(f.DBEdit2, Qt::Key_F7);
        QVERIFY(f.pesquisaVisivel());
        QVERIFY(modoNavegacao(f));
        QCOMPARE(f.Dataset->recordCount(), 4);
        QCOMPARE(db.count("PESSOAS"), 4);
    }
};

QTEST_MAIN(TestUdespesa)
#include "tst_udespesa.moc"
