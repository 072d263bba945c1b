/*
 * Drives TFOperador, the users registry, through key and mouse events against a TestDatabase,
 * while TestEnvironment collects every message shown in env.messages. The tests check what ends up
 * in USUARIO, USUARIO_ACESSOS and AUDITORIA. Helpers build a small ModeloMenu, insert users and
 * rights rows directly in SQL, and find tree nodes through the PapelMenu and PapelImagem data
 * roles. A typical test shows the form with mostrar, then either starts a new record with F3 or
 * opens an existing user with alterar, toggles rights by double click, and saves with F4. F5
 * cancels and F6 deletes, as the tests that use those keys show. init resets the global session
 * values before every test.
 */
#include "app/umenususuario.h"
#include "app/uprincipal.h"
#include "data/ucontaapagados.h"
#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "data/usequencia.h"
#include "platform/widgets/datagrid.h"
#include "platform/dataset/memorydataset.h"
#include "platform/dataset/recordbuffer.h"
#include "registries/ucontasrestritas.h"
#include "registries/ufrmpadraolookup.h"
#include "registries/umodelomenu.h"
#include "registries/uoperador.h"
#include "registries/usenha.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QtTest>

// The users registry driven from the keyboard: users, passwords and the rights tree.
class TestUoperador : public QObject
{
    Q_OBJECT

private:
    // A small menu: two tabs, a drop-down group, one action on two panes, a pane of tag 99.
    static ModeloMenu modelo(bool comR002 = false)
    {
        // Builds an AcaoMenu from a name and a caption, with tag 0 unless a tag is given.
        auto acao = [](const char *nome, const char *caption, int tag = 0) {
            AcaoMenu a;
            a.nome = nome;
            a.caption = caption;
            a.tag = tag;
            return a;
        };
        auto botao = [](const char *nome) {
            BotaoRibbon b;
            b.acao = nome;
            return b;
        };
        ModeloMenu m;
        // Six actions: actL007 has tag 30, actK002 has tag 99 and actR002 has tag 2.
        m.acoes = {acao("actC002", "&Usuários"),   acao("actC003", "Clientes"),
                   acao("actC005", "Fornecedores"), acao("actL007", "Deleção de Lancamento", 30),
                   acao("actK002", "Trocar Senha", 99), acao("actR002", "Cotação", 2)};
        // A drop-down tagged TagDireitoOculto that holds only actL007; in the tree it becomes a
        // group node showing ImagemGrupo.
        BotaoRibbon liberacoes;
        liberacoes.caption = "Liberações";
        liberacoes.tag = TagDireitoOculto;
        liberacoes.itensMenu = {"actL007"};
        // Each PainelRibbon is given as caption, tag and buttons, in that order.
        PainelRibbon geral{"Geral", 0, {botao("actC003"), botao("actC002"), liberacoes}};
        PainelRibbon fechamento{"Fechamento", 0, {botao("actC005")}};
        // With comR002, actR002 joins Fechamento, which stands for an action added to the ribbon
        // after users already have their rights.
        if (comR002)
            fechamento.botoes << botao("actR002");
        // The pane tagged TagSempreDisponivel keeps actK002 out of the rights tree.
        PainelRibbon sempre{"Sempre", TagSempreDisponivel, {botao("actK002")}};
        // actC005 sits on a pane under each tab, so the tree shows two nodes for it. Leaving out
        // K002 and R002, the tree's actions are C003, C002, L007 and C005, which is four rights.
        m.ribbon = {{"Rendimento", {fechamento, sempre}},
                    {"Cadastros", {geral, PainelRibbon{"Outros", 0, {botao("actC005")}}}}};
        return m;
    }

    // Inserts a user without going through the form, using the next code from ProximoCodigo and
    // AUDITORIA 'N'. An empty password stores NULL; any other password stores its GerarHashSenha
    // hash.
    static QString novoUsuario(const QString &nome, const QString &ativo = "S",
                               const QString &senha = QString())
    {
        const QString codigo = ProximoCodigo("USUARIO");
        ExecutarSql(DM->Con,
                    "insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, ATIVO, AUDITORIA, "
                    "SENHA) values ('1', ?, ?, ?, 'N', ?)",
                    {codigo, nome, ativo, senha.isEmpty() ? QVariant() : GerarHashSenha(senha)});
        return codigo;
    }
    // Writes a rights row with GRUPO and VALOR 0 and keeps the menu code exactly as passed, lower
    // case included.
    static void direito(const QString &codigo, const QString &menu, const QString &acesso)
    {
        ExecutarSql(DM->Con,
                    "insert into USUARIO_ACESSOS (CODEMPRESA, CODUSUARIO, MENU, ACESSO, GRUPO, "
                    "VALOR) values ('1', ?, ?, ?, 0, 0)",
                    {codigo, menu, acesso});
    }
    static QString acessoGravado(const QString &codigo, const QString &menu)
    {
        return ValorSql(DM->Con,
                        "select ACESSO from USUARIO_ACESSOS where CODUSUARIO = ? and MENU = ?",
                        {codigo, menu})
            .toString();
    }
    static QString codigoDe(const QString &nome)
    {
        return ValorSql(DM->Con, "select CODUSUARIO from USUARIO where USUARIO = ?", {nome})
            .toString();
    }
    // Collects every node, at any depth, whose PapelMenu role holds the code, so an action placed
    // on two panes gives two nodes.
    static QList<QTreeWidgetItem *> nos(TFOperador &f, const QString &menu)
    {
        QList<QTreeWidgetItem *> achados;
        for (QTreeWidgetItemIterator it(f.trvacessos); *it; ++it)
            if ((*it)->data(0, TFOperador::PapelMenu).toString() == menu)
                achados << *it;
        return achados;
    }
    // Returns the first node at any depth whose caption matches exactly, or nullptr when there is
    // none, because QList::value returns a default value when the index is out of range.
    static QTreeWidgetItem *no(TFOperador &f, const QString &caption)
    {
        const QList<QTreeWidgetItem *> itens =
            f.trvacessos->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return itens.value(0);
    }
    static int imagem(QTreeWidgetItem *item)
    {
        return item->data(0, TFOperador::PapelImagem).toInt();
    }
    static void duploClique(TFOperador &f, QTreeWidgetItem *item)
    {
        QVERIFY(item);
        // Expanding every ancestor and scrolling to the node make it visible; otherwise the rect
        // check below fails before any click is sent.
        for (QTreeWidgetItem *pai = item->parent(); pai; pai = pai->parent())
            pai->setExpanded(true);
        f.trvacessos->scrollToItem(item);
        // Lets the expand and scroll be laid out before the node's rect is read.
        QCoreApplication::processEvents();
        const QRect area = f.trvacessos->visualItemRect(item);
        QVERIFY(f.trvacessos->viewport()->rect().contains(area));
        // Through the window, as the system sends them: press, release, press, release.
        const QPoint ponto = f.trvacessos->viewport()->mapTo(&f, area.center());
        QTest::mouseDClick(f.windowHandle(), Qt::LeftButton, {}, ponto);
        QCoreApplication::processEvents();
    }
    // Opens the form with the user under the cursor on the record page, as F4 does.
    static void alterar(TFOperador &f, const QString &nome)
    {
        // locate returns a negative index when no row has that name. F4 on the grid opens the
        // record, while F4 inside a field saves it.
        QVERIFY(f.Dataset->locate("USUARIO", {nome}) >= 0);
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_F4);
        QVERIFY(!f.pesquisaVisivel());
    }
    static void digitar(QLineEdit *campo, const QString &texto)
    {
        campo->setFocus();
        // Selecting all makes the typed text replace the old text; for empty text, Delete removes
        // the selection instead.
        campo->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        teclar(campo, texto);
    }
    static void mostrar(QWidget &f)
    {
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        // Key events go to the active window, so tests that use two forms call this again to bring
        // one forward before typing into it.
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }
    // Types as a keyboard does, accented letters included.
    static void teclar(QWidget *campo, const QString &texto)
    {
        // The key code is the upper-case character and the text is the character itself, so
        // accented letters arrive as text even when no Qt::Key matches them.
        for (const QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, campo, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
    // The texts of the collected messages, in the order they were shown.
    static QStringList mensagens(const TestEnvironment &env)
    {
        QStringList textos;
        for (const auto &m : env.messages)
            textos << m.text;
        return textos;
    }

private slots:
    void init()
    {
        // Matches the CODEMPRESA '1' that the helpers write.
        CodEmpresa = "1";
        NomeUsuario = ""; // messages then show their own text alone
        DataSistema = QDate(2026, 3, 2);
        UtilizaMenuRibbon = "S";
    }

    void newUserGetsOneRefusedRowPerAction()
    {
        TestDatabase db;
        TestEnvironment env;
        GarantirUsuarioAdmin();
        CodUsuario = CodigoUsuarioAdmin();
        TFOperador f;
        mostrar(f);
        // F3 in the search field starts a new record: focus moves to the name, the first checkbox
        // is on and the audit checkbox is off.
        QTest::keyClick(f.epesquisa, Qt::Key_F3);
        QVERIFY(f.eusuario->hasFocus());
        QVERIFY(f.DBCheckBox1->isChecked());
        QVERIFY(!f.DBCheckBox2->isChecked());
        QTest::keyClicks(f.eusuario, "MARIA");
        QTest::keyClick(f.eusuario, Qt::Key_Return);
        QVERIFY(f.esenha->hasFocus());
        QTest::keyClicks(f.esenha, "s3gr3do");
        QTest::keyClick(f.esenha, Qt::Key_F4); // saved from inside the password field
        QCOMPARE(mensagens(env), QStringList());
        QVERIFY(!f.Registro->editing());

        const QString codigo = codigoDe("MARIA");
        QVERIFY(!codigo.isEmpty());
        QCOMPARE(f.DBEdit1->text(), codigo);
        QVERIFY(f.esenha->text().isEmpty());
        const QString senha =
            ValorSql(DM->Con, "select SENHA from USUARIO where CODUSUARIO = ?", {codigo})
                .toString();
        QCOMPARE(ConferirSenha("s3gr3do", senha), ConferenciaSenha::Valida);

        // Gathers the distinct menu codes of the full model's tree; C005 appears under two groups
        // but counts once, so the user gets one refused row per action.
        QSet<QString> menus;
        const std::function<void(const QList<NoDireitos> &)> juntar =
            [&](const QList<NoDireitos> &lista) {
                for (const NoDireitos &n : lista)
                    n.grupo() ? juntar(n.filhos) : void(menus.insert(n.menu));
            };
        juntar(ArvoreDireitos(ModeloMenuPrincipal()));
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ?", {codigo}), menus.size());
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ? and ACESSO = 'N'", {codigo}),
                 menus.size());
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO <> ?", {codigo}), 0); // no "9999"
        // The rights row for L007 keeps its group tag 30 and the action's caption in NOME_MENU.
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ? and MENU = 'L007' and GRUPO = 30 "
                                             "and NOME_MENU = 'Deleção de Lancamento'",
                          {codigo}),
                 1);

        // Audited once it committed; the password is named, never shown.
        const QString conteudo = TextoCampo(ValorSql(
            DM->Con, "select CONTEUDO from AUDITORIA where TABELA = 'USUARIO' and "
                     "OPERACAO = 'INCLUSAO'"));
        QVERIFY(conteudo.contains("MARIA"));
        QVERIFY(conteudo.contains("SENHA"));
        QVERIFY(!conteudo.contains(senha));
        QVERIFY(!conteudo.contains("s3gr3do"));
    }

    // The shop's day one: ADMIN makes a cashier with two rights, she logs in and sees them.
    void grantedRightsEnableTheActionsAtLogIn()
    {
        TestDatabase db;
        TestEnvironment env;
        GarantirUsuarioAdmin();
        CodUsuario = CodigoUsuarioAdmin();
        {
            TFOperador f;
            mostrar(f);
            QTest::keyClick(f.epesquisa, Qt::Key_F3);
            QTest::keyClicks(f.eusuario, "CAIXA");
            digitar(f.esenha, "1234");
            // Each double click grants a right that a new user starts without.
            duploClique(f, nos(f, "C003").value(0));
            duploClique(f, nos(f, "L007").value(0));
            QCOMPARE(imagem(nos(f, "C003").value(0)), int(TFOperador::ImagemLiberado));
            QTest::keyClick(f.esenha, Qt::Key_F4);
            QCOMPARE(mensagens(env), QStringList());
        }
        // ... and hides a client from her.
        ExecutarSql(DM->Con, "insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME, TIPO) "
                             "values ('1', '11', 'JOSE DA SILVA', 'C')");
        {
            // Typing "cai" in the filter selects the new user, and a single lookup hit on Enter
            // stores the blocked client at once, with no save key.
            TFContasrestritas c;
            mostrar(c);
            QTest::keyClicks(c.edtFiltro, "cai");
            QCOMPARE(c.usuarioAtual(), codigoDe("CAIXA"));
            c.frmpadraolookup1->edtDescricao->setFocus();
            QTest::keyClicks(c.frmpadraolookup1->edtDescricao, "jose");
            QTest::keyClick(c.frmpadraolookup1->edtDescricao, Qt::Key_Return);
            QCOMPARE(db.count("PESSOABLOQUSUARIO", "CODUSUARIO = ? and CODPESSOA = '11'",
                              {codigoDe("CAIXA")}),
                     1);
        }

        // Logs in directly through the login form's methods and checks that Confirmou and
        // NomeUsuario are set.
        TFsenha login;
        login.carregausuarios();
        login.cbusuario->setCurrentText("CAIXA");
        login.esenha->setText("1234");
        Confirmou = false;
        login.btacessarClick();
        QVERIFY(Confirmou);
        QCOMPARE(NomeUsuario, QString("CAIXA"));

        TFprincipal w;
        w.Menus_usuario();
        // Every action that is not always available must be enabled exactly when it is C003 or
        // L007.
        for (QAction *a : w.acoes()) {
            if (a->property("tag").toInt() == TagSempreDisponivel)
                continue;
            QVERIFY2(w.acaoHabilitada(a->objectName()) ==
                         (a->objectName() == "actC003" || a->objectName() == "actL007"),
                     qPrintable(a->objectName()));
        }
        // The L007 grant turns on LiberaDelecaoLancamento, and LiberaDelecaoOps stays off.
        QVERIFY(LiberaDelecaoLancamento);
        QVERIFY(!LiberaDelecaoOps);
        QVERIFY(ContaRestritaUsuario("11"));
    }

    void treeFollowsTheMenuModel()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString ana = novoUsuario("ANA");
        direito(ana, "C003", "S");
        {
            TFOperador f(modelo());
            mostrar(f);
            alterar(f, "ANA");
            // Each level in caption order; the tag-99 pane is left out.
            QCOMPARE(f.trvacessos->topLevelItem(0)->text(0), QString("Cadastros"));
            QTreeWidgetItem *cadastros = f.trvacessos->topLevelItem(0);
            QStringList filhos;
            for (int i = 0; i < cadastros->childCount(); ++i)
                filhos << cadastros->child(i)->text(0);
            QCOMPARE(filhos, (QStringList{"Clientes", "Fornecedores", "Liberações", "Usuários"}));
            QVERIFY(nos(f, "K002").isEmpty());
            QCOMPARE(imagem(nos(f, "C003").value(0)), int(TFOperador::ImagemLiberado));

            // A group node ignores double clicks.
            duploClique(f, no(f, "Liberações"));
            // Double clicking a top group does not put the record into edit.
            duploClique(f, cadastros);
            QVERIFY(!f.Registro->editing());
            QCOMPARE(imagem(no(f, "Liberações")), int(TFOperador::ImagemGrupo));

            // The supplier action shows twice and is one right.
            const QList<QTreeWidgetItem *> fornecedores = nos(f, "C005");
            QCOMPARE(fornecedores.size(), 2);
            // C005 has no stored row and starts refused; the first toggle grants it, puts the
            // record in edit and updates both nodes.
            duploClique(f, fornecedores[1]);
            QVERIFY(f.Registro->editing());
            QCOMPARE(imagem(fornecedores[0]), int(TFOperador::ImagemLiberado));
            QCOMPARE(imagem(fornecedores[1]), int(TFOperador::ImagemLiberado));
            duploClique(f, fornecedores[0]);
            QCOMPARE(imagem(fornecedores[1]), int(TFOperador::ImagemNegado));
            // The third toggle leaves C005 granted for the save.
            duploClique(f, fornecedores[0]);
            QTest::keyClick(f.trvacessos, Qt::Key_F4);
            QCOMPARE(mensagens(env), QStringList());
        }
        QCOMPARE(acessoGravado(ana, "C005"), QString("S"));
        // Four rows: the stored C003 plus the rows written on save for C002, C005 and L007.
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ?", {ana}), 4);
        QCOMPARE(db.count("USUARIO_ACESSOS", "MENU = 'R002'"), 0);

        // An action added to the ribbon later shows refused and is stored with the next save.
        TFOperador f(modelo(true));
        mostrar(f);
        alterar(f, "ANA");
        QCOMPARE(imagem(nos(f, "R002").value(0)), int(TFOperador::ImagemNegado));
        QCOMPARE(imagem(nos(f, "C005").value(0)), int(TFOperador::ImagemLiberado));
        // Renaming gives the form a change, so F4 saves it; the save also writes the R002 row as
        // refused.
        digitar(f.eusuario, "ANA B");
        QTest::keyClick(f.eusuario, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        QCOMPARE(acessoGravado(ana, "R002"), QString("N"));
        QCOMPARE(acessoGravado(ana, "C003"), QString("S"));
    }

    void nameUniqueIgnoringCaseAndAccents_data()
    {
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("aceito");
        // Names that differ from a stored name only in letter case or accents are refused, the
        // administrator's name is refused, and so is a user marked deleted with 'E'. Renaming a
        // user to her own name in other letters is allowed.
        QTest::newRow("new, other letters") << true << "joão" << false;
        QTest::newRow("new, deleted user's name") << true << "Pedro" << false;
        QTest::newRow("new, the administrator") << true << "admin" << false;
        QTest::newRow("new, free name") << true << "JOANA" << true;
        QTest::newRow("rename to another user") << false << "Joao" << false;
        QTest::newRow("rename to a deleted user") << false << "PEDRO" << false;
        QTest::newRow("own name in other letters") << false << "Maria" << true;
    }
    void nameUniqueIgnoringCaseAndAccents()
    {
        QFETCH(bool, novo);
        QFETCH(QString, nome);
        QFETCH(bool, aceito);
        TestDatabase db;
        TestEnvironment env;
        GarantirUsuarioAdmin();
        novoUsuario("JOAO");
        novoUsuario("PEDRO", "E");
        const QString maria = novoUsuario("MARIA", "S", "velha");
        TFOperador f(modelo());
        mostrar(f);
        if (novo) {
            QTest::keyClick(f.epesquisa, Qt::Key_F3);
            digitar(f.esenha, "1234");
        } else {
            alterar(f, "MARIA");
        }
        // F4 straight from the name, before it is left.
        digitar(f.eusuario, nome);
        QTest::keyClick(f.eusuario, Qt::Key_F4);
        if (aceito) {
            QCOMPARE(mensagens(env), QStringList());
            QCOMPARE(db.count("USUARIO", "USUARIO = ?", {nome}), 1);
            return;
        }
        // The warning keeps the record in edit with focus on the name and writes nothing: four
        // users remain (ADMIN, JOAO, PEDRO, MARIA) and no rights rows exist.
        QCOMPARE(mensagens(env), QStringList{"Usuário já cadastro"});
        QCOMPARE(env.messages.last().title, QString("Atenção"));
        QVERIFY(f.eusuario->hasFocus());
        QVERIFY(f.Registro->editing());
        QCOMPARE(db.count("USUARIO"), 4);
        QCOMPARE(ValorSql(DM->Con, "select USUARIO from USUARIO where CODUSUARIO = ?", {maria})
                     .toString(),
                 QString("MARIA"));
        QCOMPARE(db.count("USUARIO_ACESSOS"), 0);

        // Leaving the name warns too, and brings the focus back.
        env.messages.clear();
        // Tab leaves the field.
        QTest::keyClick(f.eusuario, Qt::Key_Tab);
        QCOMPARE(mensagens(env), QStringList{"Usuário já cadastro"});
        QVERIFY(f.eusuario->hasFocus());
    }

    // On a database whose name column compares exactly (an older database, another
    // collation), a name that differs in letter case only is refused all the same.
    void nameUniqueOnAColumnComparingExactly()
    {
        TestDatabase db;
        TestEnvironment env;
        // Rebuilds the USUARIO column with the WIN1252 character set and collation in four steps:
        // add a column, copy the data, drop the old column and rename the new one.
        for (const char *ddl :
             {"alter table USUARIO add USUARIO_X varchar(20) character set WIN1252 "
              "collate WIN1252",
              "update USUARIO set USUARIO_X = USUARIO", "alter table USUARIO drop USUARIO",
              "alter table USUARIO alter USUARIO_X to USUARIO"})
            ExecutarSql(DM->Con, QString::fromLatin1(ddl));
        GarantirUsuarioAdmin();
        novoUsuario("MARIA");
        // On this column an exact compare finds no lower-case match.
        QCOMPARE(db.count("USUARIO", "USUARIO = ?", {"maria"}), 0);
        TFOperador f(modelo());
        mostrar(f);
        QTest::keyClick(f.epesquisa, Qt::Key_F3);
        digitar(f.esenha, "1234");
        digitar(f.eusuario, "maria");
        QTest::keyClick(f.eusuario, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList{"Usuário já cadastro"});
        // Two users: the administrator and the stored MARIA.
        QCOMPARE(db.count("USUARIO"), 2);
        env.messages.clear();
        digitar(f.eusuario, "Mariana");
        QTest::keyClick(f.eusuario, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        // A name that is merely longer than a stored one is accepted, which makes three users.
        QCOMPARE(db.count("USUARIO"), 3);
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("campo");
        // Each row gives the message expected and the objectName of the field that should get
        // focus back.
        QTest::newRow("blank name") << true << "   " << "1234" << "Usuario e um campo obrigatório"
                                    << "eusuario";
        QTest::newRow("new user without password")
            << true << "LUIZA" << "" << "Senha e um campo obrigatório" << "esenha";
        QTest::newRow("blank password")
            << false << "MARIA" << "  " << "Senha e um campo obrigatório" << "esenha";
        // A character outside the column's character set is refused by a message that names it.
        QTest::newRow("outside the database's characters")
            << true << "ŁUKASZ" << "1234" << "Caractere não permitido: \"Ł\"" << "eusuario";
    }
    void badInputIsRefused()
    {
        QFETCH(bool, novo);
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        QFETCH(QString, campo);
        TestDatabase db;
        TestEnvironment env;
        novoUsuario("MARIA", "S", "velha");
        TFOperador f(modelo());
        mostrar(f);
        if (novo)
            QTest::keyClick(f.epesquisa, Qt::Key_F3);
        else
            alterar(f, "MARIA");
        digitar(f.eusuario, nome);
        digitar(f.esenha, senha);
        QTest::keyClick(f.esenha, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList{mensagem});
        QCOMPARE(QApplication::focusWidget()->objectName(), campo);
        QVERIFY(f.Registro->editing());
        // Only the user inserted beforehand exists, unchanged, and no rights rows were written.
        QCOMPARE(db.count("USUARIO"), 1);
        QCOMPARE(db.count("USUARIO", "USUARIO = 'MARIA'"), 1);
        QCOMPARE(db.count("USUARIO_ACESSOS"), 0);
    }

    void nameTakesAtMostItsColumn()
    {
        TestDatabase db;
        TestEnvironment env;
        TFOperador f(modelo());
        mostrar(f);
        QTest::keyClick(f.epesquisa, Qt::Key_F3);
        QTest::keyClicks(f.eusuario, "MARIA DAS GRACAS SILVA");
        digitar(f.esenha, "1234");
        QTest::keyClick(f.esenha, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        // The name typed has 22 characters and the 20 that fit are stored.
        QCOMPARE(db.count("USUARIO", "USUARIO = 'MARIA DAS GRACAS SIL'"), 1);
    }

    void passwordKeptTypedOrRefused()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString maria = novoUsuario("MARIA", "S", "velha");
        const auto senha = [&] {
            return ValorSql(DM->Con, "select SENHA from USUARIO where CODUSUARIO = ?", {maria})
                .toString();
        };
        const QString antiga = senha();
        TFOperador f(modelo());
        mostrar(f);
        alterar(f, "MARIA");
        // The existing comment aside, the field also stays empty while the record is being edited.
        QVERIFY(f.esenha->text().isEmpty()); // the stored hash is never shown
        QCOMPARE(f.esenha->echoMode(), QLineEdit::Password);

        // Untouched: the stored hash stays as it was.
        f.DBCheckBox2->setFocus();
        // Space toggles the audit checkbox and puts the record into edit without touching the
        // password.
        QTest::keyClick(f.DBCheckBox2, Qt::Key_Space);
        QVERIFY(f.Registro->editing());
        QTest::keyClick(f.DBCheckBox2, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        QCOMPARE(senha(), antiga);
        // The toggle is saved: AUDITORIA is now 'S' on that one user.
        QCOMPARE(db.count("USUARIO", "AUDITORIA = 'S'"), 1);

        // Typed: the first key puts the record in edit, F4 in the field hashes it.
        digitar(f.esenha, "nova");
        QVERIFY(f.Registro->editing());
        QTest::keyClick(f.esenha, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        QCOMPARE(ConferirSenha("nova", senha()), ConferenciaSenha::Valida);
        QVERIFY(f.esenha->text().isEmpty());
        // The latest ALTERACAO entry names the SENHA field but contains neither the old hash nor
        // the new one.
        const QString conteudo = TextoCampo(ValorSql(
            DM->Con, "select first 1 CONTEUDO from AUDITORIA where TABELA = 'USUARIO' and "
                     "OPERACAO = 'ALTERACAO' order by CODAUDITORIA desc"));
        QVERIFY(conteudo.contains("SENHA"));
        QVERIFY(!conteudo.contains(senha()));
        QVERIFY(!conteudo.contains(antiga));
    }

    void adminCannotBeChangedNorDeleted()
    {
        TestDatabase db;
        TestEnvironment env;
        GarantirUsuarioAdmin();
        const QString admin = CodigoUsuarioAdmin();
        TFOperador f(modelo());
        mostrar(f);
        alterar(f, "ADMIN");
        const QString alterado = "Usuário ADMIN não pode ser alterado";

        f.eusuario->setFocus();
        // Any key in the name warns and leaves both the text and the record untouched.
        QTest::keyClick(f.eusuario, Qt::Key_X);
        QCOMPARE(mensagens(env), QStringList{alterado});
        QCOMPARE(f.eusuario->text(), QString("ADMIN"));
        QVERIFY(!f.Registro->editing());

        // Typing in the password field is ignored for this user.
        QTest::keyClicks(f.esenha, "x");
        QVERIFY(f.esenha->text().isEmpty());

        duploClique(f, nos(f, "C003").value(0));
        f.LiberarTudo();
        // Four warnings in all, counting the first one; no attempt put the record into edit or
        // granted C003.
        QCOMPARE(mensagens(env), (QStringList{alterado, alterado, alterado, alterado}));
        QCOMPARE(imagem(nos(f, "C003").value(0)), int(TFOperador::ImagemNegado));
        QVERIFY(!f.Registro->editing());
        // The new-record button stays enabled, since no edit ever began.
        QVERIFY(f.bnovo->isEnabled());

        // Deletion is refused as well: the administrator stays active, and neither rights nor
        // audit rows are written.
        QTest::keyClick(f.trvacessos, Qt::Key_F6);
        QCOMPARE(env.messages.last().text, QString("Usuário ADMIN não pode ser excluído"));
        QCOMPARE(db.count("USUARIO", "CODUSUARIO = ? and ATIVO = 'S'", {admin}), 1);
        QCOMPARE(db.count("USUARIO_ACESSOS"), 0);
        QCOMPARE(db.count("AUDITORIA"), 0);
    }

    void cancelDropsToggles()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString ana = novoUsuario("ANA");
        direito(ana, "C003", "S");
        TFOperador f(modelo());
        mostrar(f);
        alterar(f, "ANA");
        duploClique(f, nos(f, "C003").value(0));
        duploClique(f, nos(f, "C002").value(0));
        QCOMPARE(imagem(nos(f, "C003").value(0)), int(TFOperador::ImagemNegado));
        // F5 drops both toggles: the images go back to the stored rights and the single stored row
        // is unchanged.
        QTest::keyClick(f.trvacessos, Qt::Key_F5);
        QVERIFY(!f.Registro->editing());
        QCOMPARE(imagem(nos(f, "C003").value(0)), int(TFOperador::ImagemLiberado));
        QCOMPARE(imagem(nos(f, "C002").value(0)), int(TFOperador::ImagemNegado));
        QCOMPARE(f.direitos().acesso("C003"), QString("S"));
        QCOMPARE(db.count("USUARIO_ACESSOS"), 1);
        QCOMPARE(mensagens(env), QStringList());
    }

    // Two copies of the registry on the same user (the F8 menu's "Usuários" beside the page,
    // or two workstations): a save writes only what its own copy changed, so it never undoes
    // what the other saved meanwhile.
    void twoCopiesKeepEachOthersChanges_data()
    {
        // primeira is "renomear", "bloquear", or menu codes separated by spaces, each toggled
        // once.
        QTest::addColumn<QString>("primeira"); // what the first copy changes, unsaved
        QTest::addColumn<QString>("segunda");  // what the second copy changes and saves
        QTest::addColumn<QStringList>("gravado"); // C002, C003, C005, AUDITORIA, USUARIO
        QTest::newRow("rename, the other grants a right")
            << "renomear" << "C003" << QStringList{"N", "S", "N", "N", "ANITA"};
        QTest::newRow("one right, the other grants another")
            << "C002" << "C003" << QStringList{"S", "S", "N", "N", "ANA"};
        QTest::newRow("one right, the other sets the audit flag")
            << "C005" << "auditoria" << QStringList{"N", "N", "S", "S", "ANA"};
        QTest::newRow("everything refused, the other grants a right")
            << "bloquear" << "C003" << QStringList{"N", "N", "N", "N", "ANA"};
        QTest::newRow("the same right toggled twice, the other grants it")
            << "C003 C003" << "C003" << QStringList{"N", "S", "N", "N", "ANA"};
    }
    void twoCopiesKeepEachOthersChanges()
    {
        QFETCH(QString, primeira);
        QFETCH(QString, segunda);
        QFETCH(QStringList, gravado);
        TestDatabase db;
        TestEnvironment env;
        const QString ana = novoUsuario("ANA", "S", "1234");
        // All three rights start stored as refused.
        for (const char *menu : {"C002", "C003", "C005"})
            direito(ana, menu, "N");
        TFOperador a(modelo());
        TFOperador b(modelo());
        mostrar(a);
        alterar(a, "ANA");
        if (primeira == "renomear") {
            digitar(a.eusuario, "ANITA");
        } else if (primeira == "bloquear") {
            a.BloquearTudo();
        } else {
            for (const QString &menu : primeira.split(' '))
                duploClique(a, nos(a, menu).value(0));
        }
        QVERIFY(a.Registro->editing());

        mostrar(b);
        alterar(b, "ANA");
        if (segunda == "auditoria")
            b.DBCheckBox2->click();
        else
            duploClique(b, nos(b, segunda).value(0));
        // The second copy saves first.
        QTest::keyClick(b.trvacessos, Qt::Key_F4);
        QVERIFY(!b.Registro->editing());

        mostrar(a);
        // The first copy saves after it. Refusing everything writes every right, so the second
        // copy's C003 grant ends refused; toggling C003 twice changes nothing, so that grant
        // survives.
        QTest::keyClick(a.trvacessos, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        QVERIFY(!a.Registro->editing());
        const QString auditoria =
            ValorSql(DM->Con, "select AUDITORIA from USUARIO where CODUSUARIO = ?", {ana})
                .toString();
        const QString nome =
            ValorSql(DM->Con, "select USUARIO from USUARIO where CODUSUARIO = ?", {ana})
                .toString();
        QCOMPARE((QStringList{acessoGravado(ana, "C002"), acessoGravado(ana, "C003"),
                              acessoGravado(ana, "C005"), auditoria, nome}),
                 gravado);
        // The first copy shows what is stored now.
        QCOMPARE(a.direitos().acesso("C003"), gravado[1]);
        // Three rows inserted here plus the L007 row written on save.
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ?", {ana}), 4);
    }

    void grantAndRefuseEverything()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString ana = novoUsuario("ANA");
        TFOperador f(modelo());
        mostrar(f);
        QTest::keyClick(f.epesquisa, Qt::Key_F3);
        f.LiberarTudo();
        // Granting everything needs a saved user, so on an unsaved new record it only shows this
        // message.
        QCOMPARE(mensagens(env),
                 QStringList{"Usuário precisa estar gravado para executar esta operação"});
        QTest::keyClick(f.eusuario, Qt::Key_F7);
        env.messages.clear();

        alterar(f, "ANA");
        // LiberarTudo puts the record in edit and leaves no node showing ImagemNegado.
        f.LiberarTudo();
        QVERIFY(f.Registro->editing());
        for (QTreeWidgetItemIterator it(f.trvacessos); *it; ++it)
            QVERIFY(imagem(*it) != TFOperador::ImagemNegado);
        QTest::keyClick(f.trvacessos, Qt::Key_F4);
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ? and ACESSO = 'S'", {ana}), 4);
        f.BloquearTudo();
        QTest::keyClick(f.trvacessos, Qt::Key_F4);
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ? and ACESSO = 'N'", {ana}), 4);
        QCOMPARE(mensagens(env), QStringList());
    }

    void failedRightsRowLeavesNothing()
    {
        TestDatabase db;
        TestEnvironment env;
        // The check constraint rejects the C005 rights row, which makes the save fail partway
        // through.
        ExecutarSql(DM->Con, "alter table USUARIO_ACESSOS add constraint CHK_TESTE "
                             "check (MENU <> 'C005')");
        TFOperador f(modelo());
        mostrar(f);
        QTest::keyClick(f.epesquisa, Qt::Key_F3);
        QTest::keyClicks(f.eusuario, "BIA");
        digitar(f.esenha, "1234");
        try {
            f.Gravar();
            QFAIL("the save should have failed");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().startsWith("Erro: "), qPrintable(e.message()));
            QVERIFY(e.message().contains("CHK_TESTE"));
        }
        // After the failure the form stays in insert with the typed name, nothing remains in any
        // of the three tables, and no transaction is left open.
        QVERIFY(f.Registro->inserting());
        QCOMPARE(f.eusuario->text(), QString("BIA"));
        QCOMPARE(db.count("USUARIO"), 0);
        QCOMPARE(db.count("USUARIO_ACESSOS"), 0);
        QCOMPARE(db.count("AUDITORIA"), 0);
        QVERIFY(!DM->trans.isActive());
    }

    void mixedCaseMenuRowIsReplaced()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString ana = novoUsuario("ANA");
        direito(ana, "c003", "S"); // the rights check reads no such row
        TFOperador f(modelo());
        mostrar(f);
        alterar(f, "ANA");
        // The lower-case row is not read, so C003 shows refused.
        QCOMPARE(imagem(nos(f, "C003").value(0)), int(TFOperador::ImagemNegado));
        duploClique(f, nos(f, "C003").value(0));
        QTest::keyClick(f.trvacessos, Qt::Key_F4);
        QCOMPARE(mensagens(env), QStringList());
        // After the save only one row matches C003 in any letter case, so the old lower-case row
        // does not remain beside the new one.
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ? and upper(MENU) = 'C003'", {ana}),
                 1);
        QList<DireitoUsuario> lidos = LerDireitosUsuario(DM->Con, ana);
        bool achou = false;
        for (const DireitoUsuario &d : lidos)
            achou = achou || (d.menu == "C003" && d.acesso == "S");
        QVERIFY(achou);
    }

    void deleteMarksTheUser()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString ana = novoUsuario("ANA");
        direito(ana, "C003", "S");
        novoUsuario("BETO");
        TFOperador f(modelo());
        mostrar(f);
        QCOMPARE(f.Dataset->recordCount(), 2);
        alterar(f, "ANA");
        // F6 marks the user with ATIVO 'E' instead of removing the row, keeps her rights row,
        // writes an EXCLUSAO audit, and returns to the search page, where she is no longer listed.
        QTest::keyClick(f.eusuario, Qt::Key_F6);
        QCOMPARE(mensagens(env), QStringList());
        QVERIFY(f.pesquisaVisivel());
        QCOMPARE(f.Dataset->recordCount(), 1);
        QCOMPARE(db.count("USUARIO", "CODUSUARIO = ? and ATIVO = 'E'", {ana}), 1);
        QCOMPARE(db.count("USUARIO_ACESSOS", "CODUSUARIO = ?", {ana}), 1);
        QCOMPARE(db.count("AUDITORIA", "TABELA = 'USUARIO' and OPERACAO = 'EXCLUSAO'"), 1);

        // A failed deletion is shown under its own title and changes nothing.
        ExecutarSql(DM->Con, "alter table USUARIO add constraint CHK_TESTE "
                             "check (ATIVO <> 'E' or USUARIO <> 'BETO')");
        alterar(f, "BETO");
        QTest::keyClick(f.eusuario, Qt::Key_F6);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.last().title, QString("Erro Excluindo"));
        QCOMPARE(db.count("USUARIO", "USUARIO = 'BETO' and ATIVO = 'S'"), 1);
    }

    void searchLocatesByNameStart()
    {
        TestDatabase db;
        TestEnvironment env;
        novoUsuario("ANA");
        novoUsuario("MARCOS");
        novoUsuario("MARIA");
        TFOperador f(modelo());
        mostrar(f);
        // Typing a start of a name, in any letter case, moves the current record to the first name
        // that starts with it.
        QTest::keyClicks(f.epesquisa, "mari");
        QCOMPARE(f.Registro->value("USUARIO").toString(), QString("MARIA"));
        QTest::keyClick(f.epesquisa, Qt::Key_Return);
        QVERIFY(f.epesquisa->hasFocus());
        // When the text matches no name, the current record stays put, and the search never
        // filters the three rows.
        QTest::keyClicks(f.epesquisa, "x");
        QCOMPARE(f.Registro->value("USUARIO").toString(), QString("MARIA"));
        QCOMPARE(f.Dataset->recordCount(), 3);
    }
};

QTEST_MAIN(TestUoperador)
#include "tst_uoperador.moc"
