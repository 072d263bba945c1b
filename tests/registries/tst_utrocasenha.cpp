/*
 * Drives the password-change dialog Tftrocasenha with real keystrokes and checks what it stores,
 * says and asks. Each case seeds company 1 with MARIA's row plus a same-coded user of company 2,
 * sets the session globals, types the three fields with Enter after each, then compares the
 * messages and questions TestEnvironment captured with the expected outcome. The stored password
 * is read before and after, so a rejected or declined change must leave it exactly as it was, and
 * a saved one must be a hash that the new password verifies.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "registries/utrocasenha.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TestUtrocasenha : public QObject
{
    Q_OBJECT

private:
    // MARIA (code 2) logged in, with the given stored password.
    void entrar(const QString &armazenada)
    {
        // The stored value goes in as a bound parameter, so a hash or an old scrambled string is
        // written exactly as produced.
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, SENHA, "
                                   "ATIVO) values ('1', '2', 'MARIA', ?, 'S')"),
                    {armazenada});
        // Another company's user with the same code keeps its password.
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, SENHA, "
                                   "ATIVO) values ('2', '2', 'OUTRA', 'x', 'S')"));
        // The dialog reads these globals: NomeUsuario is the caption in Label4 and the "MARIA,"
        // prefix of every message.
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("2");
        NomeUsuario = QStringLiteral("MARIA");
    }
    static QString senhaGravada()
    {
        return LerSenhaUsuario(QStringLiteral("1"), QStringLiteral("2"));
    }
    // Clears first so that typing an empty string really leaves the field empty; the closing Enter
    // is the key the dialog reacts to.
    static void digitar(QLineEdit *edit, const QString &texto)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void changes_data()
    {
        QTest::addColumn<bool>("oldScrambled");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("loginWith"); // password that logs in afterwards
        // Every row starts from stored password velha1; loginWith must verify against the stored
        // value afterwards, so rows that save expect nova22 and rows that stop expect velha1.
        QTest::newRow("changed") << false << "velha1" << "nova22" << "nova22" << true << ""
                                 << "nova22";
        QTest::newRow("from old scrambled") << true << "velha1" << "nova22" << "nova22" << true
                                            << "" << "nova22";
        // Retyping the current password is not rejected: the question comes and, answered yes, a
        // new hash is written, which the test requires to differ from the old one.
        QTest::newRow("same as current") << false << "velha1" << "velha1" << "velha1" << true
                                         << "" << "velha1";
        QTest::newRow("answered no") << false << "velha1" << "nova22" << "nova22" << false << ""
                                     << "velha1";
        QTest::newRow("wrong current") << false << "velha2" << "nova22" << "nova22" << true
                                       << "Senha Inválida" << "velha1";
        QTest::newRow("empty current") << false << "" << "nova22" << "nova22" << true
                                       << "Senha Inválida" << "velha1";
        QTest::newRow("do not match") << false << "velha1" << "nova22" << "nova23" << true
                                      << "Senhas não conferem !" << "velha1";
        QTest::newRow("blank new") << false << "velha1" << "" << "" << true
                                   << "Nova senha não informada !" << "velha1";
        // A new password of blanks only gets the same message as an empty one.
        QTest::newRow("spaces only") << false << "velha1" << "   " << "   " << true
                                     << "Nova senha não informada !" << "velha1";
    }
    void changes()
    {
        QFETCH(bool, oldScrambled);
        QFETCH(QString, current);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(QString, loginWith);
        TestDatabase db;
        TestEnvironment env;
        // One queued answer for the single confirmation question the dialog may ask.
        env.answers = {answer};
        // Seeds either the scrambled format made with ChaveSenha or a hash; both must be accepted
        // as the current password velha1.
        entrar(oldScrambled ? CriptografaSenha(QStringLiteral("velha1"), ChaveSenha)
                            : GerarHashSenha(QStringLiteral("velha1")));
        const QString antes = senhaGravada();

        Tftrocasenha dialogo;
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        QCOMPARE(dialogo.Label4->text(), QStringLiteral("MARIA"));
        digitar(dialogo.esenhaatual, current);
        digitar(dialogo.enovasenha1, new1);
        digitar(dialogo.enovasenha2, new2);

        if (message.isEmpty()) {
            QVERIFY(env.messages.isEmpty());
        } else {
            QCOMPARE(env.messages.size(), 1);
            QCOMPARE(env.messages[0].text, QStringLiteral("MARIA,\n") + message);
            QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        }
        // A validation message ends the attempt before the question, so each case raises exactly
        // one of the two.
        const bool asked = message.isEmpty();
        QCOMPARE(env.questions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(env.questions[0].title, QStringLiteral("Confirmação"));
        const bool saved = asked && answer;
        // The dialog closes only after a confirmed save; every other case leaves it open for
        // another try.
        QCOMPARE(dialogo.isVisible(), !saved);

        const QString depois = senhaGravada();
        if (saved) {
            // Even a change from the scrambled format is stored as a hash.
            QVERIFY(SenhaEhHash(depois));
            QVERIFY(depois != antes);
        } else {
            QCOMPARE(depois, antes);
        }
        QVERIFY(ConferirSenha(loginWith, depois) != ConferenciaSenha::Invalida);
        // The update must be limited to company 1 as well as to code 2, or the company 2 row
        // sharing code 2 would lose its 'x'.
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select SENHA from USUARIO where "
                                                  "CODEMPRESA = '2'"))
                     .toString(),
                 QStringLiteral("x"));
    }

    // With the current-password field skipped (its Enter never pressed, unlike the "empty current"
    // row), Enter in the first new field only moves focus on and Enter in the second does nothing:
    // no message, no question, no write, and Escape still closes.
    void confirmationWithoutCurrentDoesNothing()
    {
        TestDatabase db;
        TestEnvironment env;
        entrar(GerarHashSenha(QStringLiteral("velha1")));
        const QString antes = senhaGravada();
        Tftrocasenha dialogo;
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        digitar(dialogo.enovasenha1, QStringLiteral("nova22"));
        QVERIFY(dialogo.enovasenha2->hasFocus());
        digitar(dialogo.enovasenha2, QStringLiteral("nova22"));
        QVERIFY(env.messages.isEmpty());
        QVERIFY(env.questions.isEmpty());
        QCOMPARE(senhaGravada(), antes);
        QTest::keyClick(dialogo.enovasenha2, Qt::Key_Escape);
        QVERIFY(!dialogo.isVisible());
    }
};

QTEST_MAIN(TestUtrocasenha)
#include "tst_utrocasenha.moc"
