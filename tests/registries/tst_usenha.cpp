/*
 * Drives the log-in dialog TFsenha and the password prompt TFSenhaAdmin against a fresh test
 * database and test environment. Each test types or presses keys as a user would, then checks four
 * things: the globals the dialogs set (Confirmou, NomeUsuario, CodUsuario, CodEmpresa,
 * AuditoriaUsuario, DataLancamento), the USUARIO rows, the messages captured in env.messages, and
 * the dialog's visibility and result. Every test builds its TestDatabase and TestEnvironment
 * before any dialog, because the dialog loads and may create users when it is constructed. Helpers
 * insert users for company '1', perform one log-in try, and expand "<dia>" to the day's password.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "platform/env/environment.h"
#include "registries/usenha.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Inserts one user for company '1' with the values bound in order. ativo defaults to 'S', so the
// user is listed, and auditoria defaults to 'N'.
void InserirUsuario(const QString &codigo, const QString &nome, const QString &senha,
                    const QString &ativo = QStringLiteral("S"),
                    const QString &auditoria = QStringLiteral("N"))
{
    ExecutarSql(DM->Con,
                QStringLiteral("insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, SENHA, "
                               "ATIVO, AUDITORIA) values ('1', ?, ?, ?, ?, ?)"),
                {codigo, nome, senha, ativo, auditoria});
}

// Types the user and the password and presses Enter twice, as the user does.
void Acessar(TFsenha &dialogo, const QString &usuario, const QString &senha)
{
    // Shows the dialog only when it is hidden, so repeated tries in threeTries reuse the same open
    // dialog and its count of failures.
    if (!dialogo.isVisible()) {
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    }
    // Sets the text directly instead of typing it, so the box's completion of typed names cannot
    // alter it; nameMustMatchExactly depends on this.
    dialogo.cbusuario->setEditText(usuario);
    dialogo.esenha->clear();
    // Focus must be in the password field so that the Return below is handled by it.
    dialogo.esenha->setFocus();
    dialogo.esenha->setText(senha);
    // The first Return may move focus to btAcessar. The second Return is sent only in that case,
    // so a field that keeps focus, as a blank password does, is not pushed further.
    QTest::keyClick(dialogo.esenha, Qt::Key_Return);
    if (dialogo.btAcessar->hasFocus())
        QTest::keyClick(dialogo.btAcessar, Qt::Key_Return);
}

// "<dia>" in a typed text stands for the password of the day at the test's clock.
QString Digitado(QString texto)
{
    // The day is read from the environment when the text is typed, not when the data row was
    // built, so a row can say <dia> without knowing the date.
    if (texto.contains(QStringLiteral("<dia>")))
        texto.replace(QStringLiteral("<dia>"), SenhaDoDiaBanco(Environment::instance().today()));
    return texto;
}
} // namespace

class TestUsenha : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row; the globals outlive any one dialog, so a
    // previous log-in would otherwise satisfy the next check.
    void init()
    {
        Confirmou = false;
        NomeUsuario.clear();
        CodUsuario.clear();
    }

    // With no users, constructing the dialog creates an active ADMIN whose code comes from the
    // SEQUENCIAS counter. A counter at 7 gives code 8.
    void emptyTableGetsAdminWithNextCode()
    {
        TestDatabase db;
        TestEnvironment env;
        // A user deleted long ago left code 7 in the sequence.
        ExecutarSql(DM->Con, QStringLiteral("insert into SEQUENCIAS (CODEMPRESA, TABELA, CAMPO, "
                                            "PROXIMO) values ('1', 'USUARIO', 'CODUSUARIO', 7)"));
        TFsenha dialogo;
        // Counted right after construction and before show, so the row is written while the dialog
        // is built.
        QCOMPARE(db.count(QStringLiteral("USUARIO")), 1);
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select CODUSUARIO from USUARIO where "
                                                  "USUARIO = 'ADMIN' and ATIVO = 'S' and "
                                                  "CODEMPRESA = '1'"))
                     .toString(),
                 QStringLiteral("8"));
        QCOMPARE(dialogo.cbusuario->count(), 1);
        QCOMPARE(dialogo.cbusuario->itemText(0), QStringLiteral("ADMIN"));

        // Created once: the next showing finds it.
        TFsenha outro;
        // A second dialog finds the ADMIN row and adds none, so the count stays at 1.
        QCOMPARE(db.count(QStringLiteral("USUARIO")), 1);
    }

    // Only rows with ATIVO = 'S' are listed, so JOSE ('N') and ANA ('E') are left out. Rows are
    // ordered by code, so MARIA (1) comes before Admin (3).
    void listsActiveUsersByCode()
    {
        TestDatabase db;
        TestEnvironment env;
        // Another spelling of the built-in user counts as existing: no row is added.
        InserirUsuario(QStringLiteral("3"), QStringLiteral("Admin"), QString());
        InserirUsuario(QStringLiteral("1"), QStringLiteral("MARIA"), QString());
        InserirUsuario(QStringLiteral("2"), QStringLiteral("JOSE"), QString(),
                       QStringLiteral("N"));
        InserirUsuario(QStringLiteral("4"), QStringLiteral("ANA"), QString(), QStringLiteral("E"));
        TFsenha dialogo;
        QCOMPARE(db.count(QStringLiteral("USUARIO")), 4);
        QStringList nomes;
        for (int i = 0; i < dialogo.cbusuario->count(); ++i)
            nomes << dialogo.cbusuario->itemText(i);
        QCOMPARE(nomes, (QStringList{"MARIA", "Admin"}));
    }

    // Each try is "user:password". warnings is the number of captured messages. Failures for known
    // users count toward a limit of three, after which the dialog closes rejected.
    void threeTries_data()
    {
        QTest::addColumn<QStringList>("tries"); // "user:password"
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("warnings");
        // ADMIN's failure counts alongside MARIA's, so the three-try limit applies to the dialog
        // as a whole, not to each user.
        QTest::newRow("three wrong, mixed users")
            << QStringList{"MARIA:x", "ADMIN:000000", "MARIA:y"} << false << "" << 3;
        QTest::newRow("three wrong admin")
            << QStringList{"ADMIN:1", "ADMIN:2", "ADMIN:3"} << false << "" << 3;
        // Two failures show two warnings, and the third try succeeds, so no denial message
        // appears.
        QTest::newRow("right at the third")
            << QStringList{"ADMIN:1", "MARIA:2", "MARIA:maria01"} << true << "MARIA" << 2;
        // <dia> is the built-in user's password of the day.
        QTest::newRow("admin right at the second")
            << QStringList{"MARIA:2", "ADMIN:<dia>"} << true << "ADMIN" << 1;
        // An unknown name neither logs in nor counts.
        QTest::newRow("unknown names do not count")
            << QStringList{"MARIA:1", "PEDRO:1", "admin:<dia>", "MARIA:2", "PEDRO:1",
                           "MARIA:maria01"}
            << true << "MARIA" << 2;
    }
    // Each try must find the dialog still open. After the last try it must be closed, either
    // accepted or rejected by the limit.
    void threeTries()
    {
        QFETCH(QStringList, tries);
        QFETCH(bool, loggedIn);
        QFETCH(QString, user);
        QFETCH(int, warnings);
        TestDatabase db;
        TestEnvironment env;
        // MARIA is stored with a hash and auditoria 'S', so her log-in sets AuditoriaUsuario to
        // 'S', the same value ADMIN gets.
        InserirUsuario(QStringLiteral("1"), QStringLiteral("MARIA"),
                       GerarHashSenha(QStringLiteral("maria01")), QStringLiteral("S"),
                       QStringLiteral("S"));
        TFsenha dialogo;
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        for (const QString &tentativa : tries) {
            QVERIFY2(dialogo.isVisible(), qPrintable(tentativa));
            // section(':', 1) keeps everything after the first colon, so a password may itself
            // contain colons.
            Acessar(dialogo, tentativa.section(':', 0, 0), Digitado(tentativa.section(':', 1)));
        }
        QVERIFY(!dialogo.isVisible());
        QCOMPARE(Confirmou, loggedIn);
        QCOMPARE(env.messages.size(), warnings);
        for (int i = 0; i < env.messages.size(); ++i) {
            // Only a rejected run ends with the denial text and title; every earlier message is
            // the ordinary warning.
            const bool last = !loggedIn && i == env.messages.size() - 1;
            QCOMPARE(env.messages[i].text, last ? QStringLiteral("Acesso negado ao Sistema")
                                                : QStringLiteral("Senha Inválida"));
            QCOMPARE(env.messages[i].title,
                     last ? QStringLiteral("Senha inválida") : QStringLiteral("Atenção"));
        }
        if (loggedIn) {
            QCOMPARE(dialogo.result(), int(QDialog::Accepted));
            QCOMPARE(NomeUsuario, user);
            // The company code comes from the user's row, which InserirUsuario always writes as
            // '1'.
            QCOMPARE(CodEmpresa, QStringLiteral("1"));
            QCOMPARE(AuditoriaUsuario, QStringLiteral("S"));
        } else {
            QCOMPARE(dialogo.result(), int(QDialog::Rejected));
        }
    }

    // An existing ADMIN row under code 5 is used as is. CodUsuario becomes '5' and not '1', which
    // MARIA holds, and AuditoriaUsuario is 'S' although the row was inserted with 'N'.
    void adminGetsItsOwnRow()
    {
        TestDatabase db;
        TestEnvironment env;
        // Code "1" belongs to someone else.
        InserirUsuario(QStringLiteral("1"), QStringLiteral("MARIA"), QString());
        InserirUsuario(QStringLiteral("5"), QStringLiteral("ADMIN"), QString());
        TFsenha dialogo;
        Acessar(dialogo, QStringLiteral("ADMIN"), Digitado(QStringLiteral("<dia>")));
        QVERIFY(Confirmou);
        QCOMPARE(NomeUsuario, QStringLiteral("ADMIN"));
        QCOMPARE(CodUsuario, QStringLiteral("5"));
        QCOMPARE(AuditoriaUsuario, QStringLiteral("S"));
    }

    // A password stored in the older scrambled form (CriptografaSenha with ChaveSenha) still logs
    // in. It is then rewritten as a hash that ConferirSenha accepts.
    void oldScrambledPasswordIsReplacedByHash()
    {
        TestDatabase db;
        TestEnvironment env;
        // A fixed clock lets DataLancamento be checked against a known date after the log-in.
        env.clock = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
        const QString antiga = CriptografaSenha(QStringLiteral("joão#1"), ChaveSenha);
        InserirUsuario(QStringLiteral("2"), QStringLiteral("JOÃO"), antiga);
        // Confirms the row holds the scrambled form before the first log-in, so the hash check
        // below proves a rewrite took place.
        QCOMPARE(LerSenhaUsuario(QStringLiteral("1"), QStringLiteral("2")), antiga);
        {
            // The first dialog lives in its own scope, so the second log-in runs on a new instance
            // that reads the stored hash.
            TFsenha dialogo;
            Acessar(dialogo, QStringLiteral("JOÃO"), QStringLiteral("joão#1"));
            QVERIFY(Confirmou);
            QCOMPARE(CodUsuario, QStringLiteral("2"));
            QCOMPARE(DataLancamento, QDate(2026, 12, 13));
        }
        const QString gravada = LerSenhaUsuario(QStringLiteral("1"), QStringLiteral("2"));
        QVERIFY(SenhaEhHash(gravada));
        QCOMPARE(ConferirSenha(QStringLiteral("joão#1"), gravada), ConferenciaSenha::Valida);

        // Next time the hash is what logs in, and it is not rewritten.
        Confirmou = false;
        TFsenha dialogo;
        Acessar(dialogo, QStringLiteral("JOÃO"), QStringLiteral("joão#1"));
        QVERIFY(Confirmou);
        QCOMPARE(LerSenhaUsuario(QStringLiteral("1"), QStringLiteral("2")), gravada);
        // Neither the conversion nor the second log-in shows a message.
        QVERIFY(env.messages.isEmpty());
    }

    void nameMustMatchExactly()
    {
        TestDatabase db;
        TestEnvironment env;
        InserirUsuario(QStringLiteral("2"), QStringLiteral("JOAO"),
                       GerarHashSenha(QStringLiteral("s1")));
        TFsenha dialogo;
        // The database would take "joão" for "JOAO"; the log-in does not.
        Acessar(dialogo, QStringLiteral("joão"), QStringLiteral("s1"));
        // A name that matches no user exactly is refused without any message.
        QVERIFY(!Confirmou);
        QVERIFY(env.messages.isEmpty());
        Acessar(dialogo, QStringLiteral("JOAO"), QStringLiteral("s1"));
        QVERIFY(Confirmou);
    }

    // The user box completes a name typed in its own letters only: "admin" stays "admin",
    // an ordinary name that is no active user's, and the built-in user does not log in.
    void typedNameCompletedInItsOwnLetters_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("entrou");
        // "admin" is not completed to ADMIN, and the day's password then fails without a message.
        QTest::newRow("admin") << "admin" << "<dia>" << "admin" << false;
        // "adm" stays as typed because the case differs from ADMIN.
        QTest::newRow("a beginning in small letters") << "adm" << "<dia>" << "adm" << false;
        QTest::newRow("Maria") << "Maria" << "maria01" << "Maria" << false;
        QTest::newRow("ADMIN") << "ADMIN" << "<dia>" << "ADMIN" << true;
        // MAR is completed to MARIA because its letters match, and her password then logs in.
        QTest::newRow("a beginning in its letters") << "MAR" << "maria01" << "MARIA" << true;
    }
    void typedNameCompletedInItsOwnLetters()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, senha);
        QFETCH(QString, nome);
        QFETCH(bool, entrou);
        TestDatabase db;
        TestEnvironment env;
        InserirUsuario(QStringLiteral("2"), QStringLiteral("MARIA"),
                       GerarHashSenha(QStringLiteral("maria01")));
        TFsenha dialogo;
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        QVERIFY(dialogo.cbusuario->currentText().isEmpty()); // nothing to type over
        dialogo.cbusuario->setFocus();
        // keyClicks goes through the box's completion, unlike setEditText in Acessar.
        QTest::keyClicks(dialogo.cbusuario, digitado);
        // Return in the user box moves focus to the password field instead of logging in.
        QTest::keyClick(dialogo.cbusuario, Qt::Key_Return);
        QVERIFY(dialogo.esenha->hasFocus());
        QCOMPARE(dialogo.cbusuario->currentText(), nome);
        QTest::keyClicks(dialogo.esenha, Digitado(senha));
        QTest::keyClick(dialogo.esenha, Qt::Key_Return);
        QTest::keyClick(dialogo.btAcessar, Qt::Key_Return);
        QCOMPARE(Confirmou, entrou);
        QCOMPARE(NomeUsuario, entrou ? nome : QString());
        // No outcome shows a message: each failing row uses a name that is not an active user's.
        QVERIFY(env.messages.isEmpty());
    }

    // btAcessar stays disabled until the password holds a non-blank character. Return in a blank
    // password field leaves focus there, Esc sends focus back to the user box, and Return there
    // returns it to the password field.
    void blankPasswordNeverReachesButton()
    {
        TestDatabase db;
        TestEnvironment env;
        TFsenha dialogo;
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        dialogo.cbusuario->setEditText(QStringLiteral("ADMIN"));
        QVERIFY(!dialogo.btAcessar->isEnabled());
        dialogo.esenha->setFocus();
        QTest::keyClicks(dialogo.esenha, QStringLiteral("   "));
        QVERIFY(!dialogo.btAcessar->isEnabled());
        QTest::keyClick(dialogo.esenha, Qt::Key_Return);
        QVERIFY(dialogo.esenha->hasFocus());
        QTest::keyClick(dialogo.esenha, Qt::Key_Escape);
        QVERIFY(dialogo.cbusuario->hasFocus());
        QTest::keyClick(dialogo.cbusuario, Qt::Key_Return);
        QVERIFY(dialogo.esenha->hasFocus());
        QTest::keyClicks(dialogo.esenha, QStringLiteral("1"));
        QVERIFY(dialogo.btAcessar->isEnabled());
        // Esc in the user list leaves without logging in.
        QTest::keyClick(dialogo.cbusuario, Qt::Key_Escape);
        QVERIFY(!dialogo.isVisible());
        QVERIFY(!Confirmou);
    }

    // TFSenhaAdmin accepts only the day's password. Three wrong entries close it, while two wrong
    // entries or a blank entry leave it open and unconfirmed.
    void adminPrompt_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("open");
        QTest::newRow("right") << QStringList{"<dia>"} << true << false;
        QTest::newRow("wrong then right") << QStringList{"1", "<dia>"} << true << false;
        QTest::newRow("two wrong") << QStringList{"1", "2"} << false << true;
        QTest::newRow("three wrong") << QStringList{"1", "2", "3"} << false << false;
        // A blank entry neither confirms nor closes the prompt.
        QTest::newRow("blank") << QStringList{""} << false << true;
    }
    void adminPrompt()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, confirmed);
        QFETCH(bool, open);
        TestDatabase db;
        TestEnvironment env;
        TFSenhaAdmin prompt;
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        for (const QString &senha : typed) {
            prompt.esenha->setText(Digitado(senha));
            QTest::keyClick(prompt.esenha, Qt::Key_Return);
        }
        QCOMPARE(Confirmou, confirmed);
        QCOMPARE(prompt.isVisible(), open);
        // Any message shown by the prompt has the same text and title; the count is not checked,
        // so a blank entry may show none.
        for (const auto &m : env.messages) {
            QCOMPARE(m.text, QStringLiteral("Senha inválida"));
            QCOMPARE(m.title, QStringLiteral("Erro"));
        }
        // A prompt that is still open is closed with Esc, which must not confirm.
        if (open) {
            QTest::keyClick(prompt.esenha, Qt::Key_Escape);
            QVERIFY(!prompt.isVisible());
            QVERIFY(!Confirmou);
        }
    }

    // A program left open past midnight: the code is that of the moment it is typed.
    void passwordOfTheDayFollowsTheClock()
    {
        TestDatabase db;
        TestEnvironment env;
        // Thirty seconds before midnight, so both windows open while the 13th's code is current.
        env.clock = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 30));
        const QString ontem = SenhaDoDiaBanco(QDate(2026, 12, 13));
        const QString hoje = SenhaDoDiaBanco(QDate(2026, 12, 14));
        // The test proves nothing if both days had the same code.
        QVERIFY(ontem != hoje);
        TFSenhaAdmin prompt;
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        TFsenha dialogo;
        // A wrong password typed before midnight gives the first of the three messages counted
        // below.
        Acessar(dialogo, QStringLiteral("ADMIN"), QStringLiteral("000000"));

        // Past midnight, with both windows still open, the code that was valid when they opened is
        // refused by both. That gives messages two and three.
        env.clock = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 30));
        prompt.esenha->setText(ontem);
        QTest::keyClick(prompt.esenha, Qt::Key_Return);
        QVERIFY(!Confirmou);
        Acessar(dialogo, QStringLiteral("ADMIN"), ontem);
        QVERIFY(!Confirmou);
        QCOMPARE(env.messages.size(), 3);

        prompt.esenha->setText(hoje);
        QTest::keyClick(prompt.esenha, Qt::Key_Return);
        QVERIFY(Confirmou);
        // Reset so that the dialog's own success is observed apart from the prompt's.
        Confirmou = false;
        Acessar(dialogo, QStringLiteral("ADMIN"), hoje);
        QVERIFY(Confirmou);
    }

    // The hash of an old password that cannot be stored does not lock the user out: the
    // failure goes to the error log and the old value stays for the next log-in.
    void hashThatCannotBeStoredStillLogsIn()
    {
        TestDatabase db;
        TestEnvironment env;
        const QString antiga = CriptografaSenha(QStringLiteral("joão#1"), ChaveSenha);
        InserirUsuario(QStringLiteral("2"), QStringLiteral("JOÃO"), antiga);
        // The trigger raises E_SENHA on any update that changes SENHA, so writing the hash fails
        // while the log-in itself goes on.
        ExecutarSql(DM->Con, QStringLiteral("create exception E_SENHA 'gravação recusada'"));
        ExecutarSql(DM->Con, QStringLiteral("create trigger USUARIO_BU_TESTE for USUARIO "
                                            "before update as begin "
                                            "if (new.SENHA is distinct from old.SENHA) then "
                                            "exception E_SENHA; end"));
        // The second pass still finds the scrambled value, logs in with it, and fails the
        // conversion again, so the log gets two entries.
        for (int vez = 0; vez < 2; ++vez) {
            Confirmou = false;
            TFsenha dialogo;
            Acessar(dialogo, QStringLiteral("JOÃO"), QStringLiteral("joão#1"));
            QVERIFY(Confirmou);
            QCOMPARE(CodUsuario, QStringLiteral("2"));
            // The stored value is still the scrambled one after each pass.
            QCOMPARE(LerSenhaUsuario(QStringLiteral("1"), QStringLiteral("2")), antiga);
        }
        QVERIFY(env.messages.isEmpty());
        // The error log is written in the test database's folder.
        QFile log(db.folder().file(QStringLiteral("LogErro.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(log.readAll());
        QCOMPARE(texto.count(QStringLiteral("Senha do usuário JOÃO não convertida")), 2);
        QVERIFY(texto.contains(QStringLiteral("gravação recusada")));
        // The log records the user name and the database's message, but not the typed password.
        QVERIFY(!texto.contains(QStringLiteral("joão#1")));
    }
};

QTEST_MAIN(TestUsenha)
#include "tst_usenha.moc"
