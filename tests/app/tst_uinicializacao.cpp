/*
 * Drives the program's start-up through TInicializacao::Executar. Executar upgrades the database,
 * shows the log-in, checks the local date against the server date and the user's last access, and
 * offers the working-date dialog. It also checks the company's CNPJ, makes the parameters row, and
 * sets up the main window before the running phase chosen by switches and settings. A subclass
 * replaces the later forms with a record of their calls. Respostas answers the log-in and date
 * dialogs through the test environment's dialog handler. Results are read back from the global
 * start-up variables, from the database through DM->Con and from the main window. Other tests
 * cover the progress window of the totals upgrade and the password-of-the-day switch, which runs
 * the built program in a separate process.
 */
#include "app/uinicializacao.h"
#include "app/uprincipal.h"
#include "app/uprogressototais.h"
#include "data/uatualizabanco.h"
#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "data/utotaislancamentos.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/dateedit.h"
#include "postings/udatalanc.h"
#include "registries/usenha.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {
// The start-up with the forms of later units replaced by records of their calls.
class Inicializacao : public TInicializacao
{
public:
    using TInicializacao::TInicializacao;

    // The program's own upgrade step, with its progress window.
    void atualizarBancoDoPrograma() { TInicializacao::AtualizarBanco(); }

    // Names of the overridden steps in the order Executar called them; the backup step also
    // records the port it was given.
    QStringList chamadas;
    // Optional work for the upgrade step. Tests use it to throw halfway through a write or to run
    // the library's real upgrade.
    std::function<void()> atualizarBanco;
    std::optional<QString> cnpjDigitado; // set: a companies registry answers it

protected:
    // Never calls the base step, so without a hook there is no upgrade at all.
    void AtualizarBanco() override
    {
        chamadas << QStringLiteral("AtualizarBanco");
        if (atualizarBanco)
            atualizarBanco();
    }
    // Returns false when no answer is set. The company rows show that start-up still passes in
    // that case. An answer with no digits, such as "" or "./-", is refused with "CNPJ não
    // informado".
    bool CompletarEmpresa(QString *cnpj) override
    {
        chamadas << QStringLiteral("CompletarEmpresa");
        if (!cnpjDigitado)
            return false;
        *cnpj = *cnpjDigitado;
        return true;
    }
    void AbrirConfiguracao() override { chamadas << QStringLiteral("AbrirConfiguracao"); }
    void CriarFormsResidentes() override { chamadas << QStringLiteral("CriarFormsResidentes"); }
    void IniciarBotWhatsApp() override { chamadas << QStringLiteral("IniciarBotWhatsApp"); }
    void IniciarBackup(const QString &porta) override
    {
        chamadas << QStringLiteral("IniciarBackup ") + porta;
    }
    void AbrirAnaliseOuro() override { chamadas << QStringLiteral("AbrirAnaliseOuro"); }
};

// Answers the log-in with a user and a password ("" for ADMIN: the password of the day),
// and the working-date dialog with a date; counts what was shown.
struct Respostas {
    QString usuario = QStringLiteral("ADMIN");
    QString senha;
    bool cancelarLogin = false;
    QDate dataLancamento; // invalid: confirm what the dialog proposes
    // Counts how often each dialog reached the handler, so tests can assert a dialog was or was
    // not shown.
    int loginsMostrados = 0;
    int datasMostradas = 0;

    // The handler captures this object by pointer, so the Respostas must stay alive for as long as
    // dialogs can open.
    void instalar(TestEnvironment &env)
    {
        env.dialogHandler = [this](QDialog *dialogo) -> int {
            if (auto *login = qobject_cast<TFsenha *>(dialogo)) {
                ++loginsMostrados;
                // Cancelling clicks the dialog's own button and returns its result, so Executar
                // sees a genuine cancellation.
                if (cancelarLogin) {
                    login->btCancelar->click();
                    return login->result();
                }
                login->cbusuario->setEditText(usuario);
                // An empty password means the password of the day for the environment's clock, not
                // the system date, so it matches what the program computes.
                login->esenha->setText(
                    senha.isEmpty() ? SenhaDoDiaBanco(Environment::instance().today()) : senha);
                login->btAcessar->click();
                return login->result();
            }
            if (auto *data = qobject_cast<TFdatalanc *>(dialogo)) {
                ++datasMostradas;
                // With no date set, the date the dialog proposes is confirmed as it is.
                if (dataLancamento.isValid())
                    data->datalancamento->setDate(dataLancamento);
                data->BGravar->click();
                return data->result();
            }
            // Any other dialog is refused, since 0 is the value of QDialog::Rejected.
            return 0;
        };
    }
};

// The real date, which the tests treat as the server's date; env.clock is set relative to it to
// make the local clock agree or differ.
QDate Hoje()
{
    return QDate::currentDate();
}

// Adds an active user of company '1' with a hashed password. The default invalid date stands for a
// user who never accessed the system.
void InserirUsuario(const QString &codigo, const QString &nome, const QString &senha,
                    const QDate &ultimoAcesso = QDate())
{
    ExecutarSql(DM->Con,
                QStringLiteral("insert into USUARIO (CODEMPRESA, CODUSUARIO, USUARIO, SENHA, "
                               "ATIVO, AUDITORIA, DT_ULTIMO_ACESSO) "
                               "values ('1', ?, ?, ?, 'S', 'N', ?)"),
                {codigo, nome, GerarHashSenha(senha), ultimoAcesso});
}

// Adds one rights row; workingDate uses it with the menu key L008.
void DarDireito(const QString &codigo, const QString &menu, const QString &acesso)
{
    ExecutarSql(DM->Con,
                QStringLiteral("insert into USUARIO_ACESSOS (CODEMPRESA, CODUSUARIO, MENU, "
                               "ACESSO) values ('1', ?, ?, ?)"),
                {codigo, menu, acesso});
}

// Reads the stored last access back; the date is invalid when none is stored.
QDate UltimoAcesso(const QString &codigo)
{
    return ValorSql(DM->Con,
                    QStringLiteral("select DT_ULTIMO_ACESSO from USUARIO where CODUSUARIO = ?"),
                    {codigo})
        .toDate();
}

// Joins each message as "title: text", so a whole list can be compared in one check and printed
// when a check fails.
QStringList Textos(const TestEnvironment &env)
{
    QStringList textos;
    for (const auto &m : env.messages)
        textos << m.title + QStringLiteral(": ") + m.text;
    return textos;
}
} // namespace

class TestUinicializacao : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. Executar sets these globals, so without the reset one
    // test's user or switches would carry into the next.
    void init()
    {
        Confirmou = false;
        NomeUsuario.clear();
        CodUsuario.clear();
        SomenteAnalise = QStringLiteral("N");
        IniciaBackup = QStringLiteral("N");
        IniciaBotWhatsApp = QStringLiteral("N");
    }

    void adminStartsOnFreshDatabase()
    {
        TestDatabase db;
        TestEnvironment env;
        // Local clock on the server's day, so the date check passes.
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        // Code "1" is someone else's: ADMIN's last access must not land there.
        InserirUsuario(QStringLiteral("1"), QStringLiteral("MARIA"), QStringLiteral("m1"));
        Respostas respostas;
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});

        QVERIFY(inicializacao.Executar());
        QVERIFY2(env.messages.isEmpty(), qPrintable(Textos(env).join('\n')));
        QCOMPARE(NomeUsuario, QStringLiteral("ADMIN"));
        const QString codigoAdmin =
            ValorSql(DM->Con, QStringLiteral("select CODUSUARIO from USUARIO "
                                             "where USUARIO = 'ADMIN'"))
                .toString();
        // ADMIN has no row beforehand. Start-up makes one, and it takes code 2 because code 1
        // already belongs to MARIA.
        QCOMPARE(codigoAdmin, QStringLiteral("2"));
        QCOMPARE(CodUsuario, codigoAdmin);
        QCOMPARE(UltimoAcesso(codigoAdmin), Hoje());
        // MARIA's last access stays empty: ADMIN's access was written to its own row.
        QCOMPARE(UltimoAcesso(QStringLiteral("1")), QDate());
        QCOMPARE(DataSistema, Hoje());
        QCOMPARE(DataLancamento, Hoje());
        QCOMPARE(respostas.datasMostradas, 1);
        // Confirming today's date as the working date writes no audit row.
        QCOMPARE(db.count(QStringLiteral("AUDITORIA"), QStringLiteral("OPERACAO = ?"),
                          {QStringLiteral("DATA_LANCAMENTO")}),
                 0);
        // No configuration, analysis, bot or backup step runs on a plain start.
        QCOMPARE(inicializacao.chamadas,
                 (QStringList{"AtualizarBanco", "CompletarEmpresa", "CriarFormsResidentes"}));
        // The active Timer2 is what the tests take as the main window having been set up and
        // started.
        QVERIFY(principal.Timer2->isActive());
        QVERIFY(principal.windowTitle().startsWith(
            QStringLiteral("Veltrano (Controle de Compra de Ouro) Versão : ")));
        QCOMPARE(principal.textoPainelStatus(1), QStringLiteral("ADMIN"));
        QCOMPARE(principal.textoPainelStatus(5),
                 QStringLiteral("Data Lanc. ") + FormataData(Hoje()));
        // ADMIN may change the working date, and menu action actC002 is enabled for it.
        QVERIFY(LiberaAlteraDataLancamento);
        QVERIFY(principal.acao(QStringLiteral("actC002"))->isEnabled());

        // The settings file and the program's folders.
        QCOMPARE(IniFile(ArquivoConfLocais).value(QStringLiteral("BASEDADOS"),
                                                  QStringLiteral("IMPRIMIRANALIZETEXTO")),
                 QStringLiteral("S"));
        // The folders must exist under PastaSistema after start-up.
        for (const char *pasta : {"PDF", "LayOuts", "backup"})
            QVERIFY2(QDir(PastaSistema + QLatin1String(pasta)).exists(), pasta);
        QCOMPARE(NomeTerminal, QStringLiteral("ESTACAO-TESTE"));
    }

    // A user of the registry and the built-in one (password of the day) read their dates
    // with their rows.
    void dateGates_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("clockOffset");      // local date = server date + offset
        QTest::addColumn<int>("lastAccessOffset"); // from the server's date; 99: none
        QTest::addColumn<QString>("refusal");
        const QString diferente =
            QStringLiteral("Data do sistema diferente do Servidor de dados Verifique");
        const QString inferior =
            QStringLiteral("Data do sistema inferior a data do ultimo acesso do usuario !");
        // Each case runs once for a registry user with a known password and once for ADMIN with
        // the password of the day.
        for (const QString user : {QStringLiteral("MARIA"), QStringLiteral("ADMIN")}) {
            const auto row = [&user](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", qPrintable(user), name) << user;
            };
            row("yesterday's access") << 0 << -1 << "";
            row("today's access") << 0 << 0 << "";
            row("never accessed") << 0 << 99 << "";
            // A clock a day ahead is refused for the server mismatch, even though yesterday's
            // access alone would pass.
            row("clock a day ahead") << 1 << -1 << diferente;
            // A clock a day behind is refused with no last access stored, so the mismatch check
            // alone decides.
            row("clock a day behind") << -1 << 99 << diferente;
            // A last access after today's date is refused with the "inferior" text, even with
            // local and server clocks agreeing.
            row("access tomorrow") << 0 << 1 << inferior;
        }
    }
    void dateGates()
    {
        QFETCH(QString, user);
        QFETCH(int, clockOffset);
        QFETCH(int, lastAccessOffset);
        QFETCH(QString, refusal);
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje().addDays(clockOffset), QTime(10, 0));
        // The value 99 becomes an invalid date, so no last access is stored.
        const QDate ultimo = lastAccessOffset == 99 ? QDate() : Hoje().addDays(lastAccessOffset);
        const bool admin = user == QLatin1String("ADMIN");
        InserirUsuario(QStringLiteral("1"), user, QStringLiteral("m1"), ultimo);
        Respostas respostas;
        respostas.usuario = user;
        respostas.senha = admin ? QString() : QStringLiteral("m1");
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});

        const bool passou = inicializacao.Executar();
        QCOMPARE(passou, refusal.isEmpty());
        if (passou) {
            QVERIFY(env.messages.isEmpty());
            // Passing writes today's date as the user's last access.
            QCOMPARE(UltimoAcesso(QStringLiteral("1")), Hoje());
            QVERIFY(principal.Timer2->isActive());
        } else {
            // A refusal shows exactly one message, titled with the user's name.
            QCOMPARE(Textos(env),
                     QStringList{QStringLiteral("Data inválida: %1,\n").arg(user) + refusal});
            // Nothing was written: the last access stays and the parameters are not made.
            QCOMPARE(UltimoAcesso(QStringLiteral("1")), ultimo);
            QCOMPARE(db.count(QStringLiteral("PARAMETROS")), 0);
            QVERIFY(!principal.Timer2->isActive());
            // A date refusal ends with exit code 0, while the database failures in failures end
            // with 1.
            QCOMPARE(inicializacao.codigoSaida(), 0);
        }
    }

    // Every user's row gone while the log-in window waited (another workstation): the log-in
    // read no dates with a row, and the check reads them itself.
    void datesWithoutAnyUserRow()
    {
        TestDatabase db;
        TestEnvironment env;
        Respostas respostas;
        respostas.instalar(env);
        // Keeps the installed answering handler so the wrapper below can run first and then hand
        // over to it.
        const auto responder = env.dialogHandler;
        env.dialogHandler = [&](QDialog *dialogo) {
            if (qobject_cast<TFsenha *>(dialogo))
                ExecutarSql(DM->Con, QStringLiteral("delete from USUARIO"));
            return responder(dialogo);
        };
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});
        QVERIFY(inicializacao.Executar());
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(DataSistema, Hoje());
        // No row exists, so no user code is set, yet start-up still passes.
        QVERIFY(CodUsuario.isEmpty());

        // The server's date still decides.
        env.clock = QDateTime(Hoje().addDays(1), QTime(10, 0));
        TFprincipal outra;
        Inicializacao seguinte(&outra, {});
        QVERIFY(!seguinte.Executar());
        const QStringList textos = Textos(env);
        QVERIFY2(textos.size() == 1 &&
                     textos.first().endsWith(QStringLiteral(
                         "Data do sistema diferente do Servidor de dados Verifique")),
                 qPrintable(textos.join(QLatin1Char('\n'))));
    }

    void workingDate_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("rightL008"); // "": no row
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<bool>("shown");
        QTest::newRow("admin keeps today") << "ADMIN" << "" << 0 << true;
        // ADMIN always gets the date dialog; going back two days makes an audited change.
        QTest::newRow("admin goes back") << "ADMIN" << "" << 2 << true;
        QTest::newRow("user with the right") << "MARIA" << "S" << 1 << true;
        // A rights row with "N", or no row, means the dialog is never shown and today is kept.
        QTest::newRow("user denied") << "MARIA" << "N" << 1 << false;
        QTest::newRow("user without a row") << "MARIA" << "" << 1 << false;
        // The rights key compares exactly.
        QTest::newRow("key in other case") << "MARIA" << "l008" << 1 << false;
    }
    void workingDate()
    {
        QFETCH(QString, user);
        QFETCH(QString, rightL008);
        QFETCH(int, daysBack);
        QFETCH(bool, shown);
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        InserirUsuario(QStringLiteral("1"), QStringLiteral("MARIA"), QStringLiteral("m1"));
        // A lowercase key with "S" must not grant the right.
        if (rightL008 == QLatin1String("l008"))
            DarDireito(QStringLiteral("1"), QStringLiteral("l008"), QStringLiteral("S"));
        else if (!rightL008.isEmpty())
            DarDireito(QStringLiteral("1"), QStringLiteral("L008"), rightL008);
        Respostas respostas;
        respostas.usuario = user;
        respostas.senha = user == QLatin1String("ADMIN") ? QString() : QStringLiteral("m1");
        // The date to answer in the dialog; it is used only when the dialog is shown.
        respostas.dataLancamento = Hoje().addDays(-daysBack);
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});

        QVERIFY(inicializacao.Executar());
        QCOMPARE(respostas.datasMostradas, shown ? 1 : 0);
        // Worked example: "admin goes back" expects two days before today, one audit row and the
        // status panel showing that date. "user denied" expects today and no audit row.
        const QDate esperada = shown ? Hoje().addDays(-daysBack) : Hoje();
        QCOMPARE(DataLancamento, esperada);
        const bool alterada = esperada != Hoje();
        QCOMPARE(db.count(QStringLiteral("AUDITORIA"),
                          QStringLiteral("OPERACAO = 'DATA_LANCAMENTO' and TABELA = 'GERAL'")),
                 alterada ? 1 : 0);
        if (alterada) {
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select CONTEUDO from AUDITORIA where "
                                                      "OPERACAO = 'DATA_LANCAMENTO'"))
                         .toString(),
                     QStringLiteral("Acessou o Sistema com data de lançamento alterada, data "
                                    "atual ") +
                         FormataData(Hoje()) + QStringLiteral(" Data de lançamento ") +
                         FormataData(esperada));
            // The audit row carries the code of the user who logged in.
            QCOMPARE(ValorSql(DM->Con, QStringLiteral("select CODUSUARIO from AUDITORIA where "
                                                      "OPERACAO = 'DATA_LANCAMENTO'"))
                         .toString(),
                     CodUsuario);
        }
        QCOMPARE(principal.textoPainelStatus(5),
                 QStringLiteral("Data Lanc. ") + FormataData(esperada));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("configuration");
        QTest::newRow("configuration error") << true;
        QTest::newRow("other error") << false;
    }
    void failures()
    {
        QFETCH(bool, configuration);
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        Respostas respostas;
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});
        if (configuration) {
            // Points the settings at a database file that does not exist, so connecting fails
            // before the log-in.
            db.folder().write(QStringLiteral("ConfLocais.ini"),
                              "[BASEDADOS]\nBASE=" +
                                  db.folder().file(QStringLiteral("naoexiste.fdb")).toUtf8() +
                                  "\n");
        } else {
            // A failure half way through a write: the write is undone.
            inicializacao.atualizarBanco = [] {
                // Opens a transaction and inserts before throwing, so the test can check that
                // Executar rolls the write back.
                DM->trans.start();
                ExecutarSql(DM->Con, QStringLiteral("insert into PARAMETROS (CODEMPRESA) "
                                                    "values ('9')"));
                throw DatabaseError(QStringLiteral("falha simulada"));
            };
        }

        QVERIFY(!inicializacao.Executar());
        QCOMPARE(inicializacao.codigoSaida(), 1);
        // Both failures happen before the log-in, which is never shown.
        QCOMPARE(respostas.loginsMostrados, 0);
        QVERIFY(!principal.Timer2->isActive());
        const QStringList textos = Textos(env);
        if (configuration) {
            // Shown once, the server's text on a line of its own.
            QCOMPARE(textos.size(), 1);
            QVERIFY2(textos[0].startsWith(
                         QStringLiteral("Atenção: Problema de configuração com banco de dados, "
                                        "Verifique\nTIBConnection : ")),
                     qPrintable(textos[0]));
            // A configuration failure also opens the configuration step; a general error does not.
            QVERIFY(inicializacao.chamadas.contains(QStringLiteral("AbrirConfiguracao")));
        } else {
            QCOMPARE(textos, QStringList{QStringLiteral("Erro: falha simulada")});
            QVERIFY(!inicializacao.chamadas.contains(QStringLiteral("AbrirConfiguracao")));
            // The transaction is no longer active and the inserted parameters row is gone.
            QVERIFY(!DM->trans.isActive());
            QCOMPARE(db.count(QStringLiteral("PARAMETROS")), 0);
        }
    }

    void cancelledLogInEndsQuietly()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        Respostas respostas;
        respostas.cancelarLogin = true;
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});
        QVERIFY(!inicializacao.Executar());
        // Cancelling the log-in shows no message and exits with 0. Only the upgrade step ran, and
        // no parameters row was made.
        QCOMPARE(inicializacao.codigoSaida(), 0);
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(respostas.loginsMostrados, 1);
        QCOMPARE(db.count(QStringLiteral("PARAMETROS")), 0);
        QCOMPARE(inicializacao.chamadas, QStringList{"AtualizarBanco"});
    }

    // The index statistics are refreshed after the main window shows (app/main.cpp), never on
    // the way to the log-in: neither connecting nor the upgrade of a current database does it,
    // even on a day whose refresh is due.
    void startDoesNotRefreshIndexStatistics()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        // Fills the totals the way an upgrade would, so the upgrade below finds nothing to do.
        QVERIFY(PreencherTotais()); // as the upgrade left the database
        const auto marca = [] {
            return ValorSql(DM->Con, QStringLiteral("select DATAESTATISTICAS from CONFIGURACOES"))
                .toDate();
        };
        // Yesterday's mark makes a statistics refresh due today.
        ExecutarSql(DM->Con, QStringLiteral("update CONFIGURACOES set DATAESTATISTICAS = ?"),
                    {Hoje().addDays(-1)});
        // Adds 300 rows so the index's stored selectivity would change if the statistics were
        // recomputed.
        ExecutarSql(DM->Con,
                    QStringLiteral("execute block as declare i integer = 0; begin "
                                   "while (i < 300) do begin insert into CONTA (CODEMPRESA, "
                                   "IDCONTA, CODIGO, DATA) values ('1', :i + 1, :i + 1, "
                                   "current_date); i = i + 1; end end"));
        const auto seletividade = [] {
            // Reads the selectivity the Firebird system table stores for the index; it changes
            // only when the statistics are recomputed.
            return ValorSql(DM->Con, QStringLiteral("select rdb$statistics from rdb$indices "
                                                    "where rdb$index_name = "
                                                    "'IDX_CONTA_CODIGO_DATA'"))
                .toDouble();
        };
        const double antes = seletividade();
        Respostas respostas;
        respostas.instalar(env);
        const auto responder = env.dialogHandler;
        // Stays at -1 unless the log-in dialog is shown; then it holds the selectivity read at
        // that moment.
        double noLogin = -1;
        env.dialogHandler = [&](QDialog *dialogo) {
            if (qobject_cast<TFsenha *>(dialogo))
                noLogin = seletividade();
            return responder(dialogo);
        };
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});
        // Runs the library's real upgrade, which must report nothing on a current database.
        inicializacao.atualizarBanco = [] { QVERIFY(::AtualizarBanco().isEmpty()); };
        QVERIFY(inicializacao.Executar());
        QCOMPARE(noLogin, antes);
        QCOMPARE(seletividade(), antes);
        // The refresh mark is still yesterday, so nothing claimed the refresh as done.
        QCOMPARE(marca(), Hoje().addDays(-1));
    }

    // The window that shows the totals being filled at the first start on an older
    // database: its title whole in the bar, and one size, its contents' (no strip below).
    void upgradeWindowFitsItsTitleAndContents()
    {
        TestDatabase db;
        TestEnvironment env;
        // 300 rows spread over 20 codes, each row three days earlier than the one before, give the
        // totals fill real work.
        ExecutarSql(DM->Con,
                    QStringLiteral("execute block as declare i integer = 0; begin "
                                   "while (i < 300) do begin insert into CONTA (CODEMPRESA, "
                                   "IDCONTA, CODIGO, DATA, TIPO1, VALOR) values ('1', :i + 1, "
                                   "mod(:i, 20) + 1, dateadd(day, -:i * 3, current_date), 'C', "
                                   ":i); i = i + 1; end end"));
        // Dropping the totals tables and their trigger makes the upgrade rebuild the totals and
        // show its progress window.
        for (const char *sql : {"DROP TRIGGER CONTA_TOTAIS_AIUD0", "DROP TABLE TOTAIS_SALDO",
                                "DROP TABLE TOTAIS_DELTA", "DROP TABLE TOTAIS_TRECHO",
                                "DROP TABLE TOTAIS_CONTROLE"})
            ExecutarSql(DM->Con, QString::fromLatin1(sql));
        // Looked at while the totals are filled and checked, the window on the screen.
        QString titulo;
        QSize tamanho, minimo, maximo, pedido;
        int larguraTitulo = 0;
        QStringList textos;
        QTimer olhar;
        // A zero-interval timer samples the window on each pass of the event loop during the
        // upgrade.
        olhar.setInterval(0);
        QObject::connect(&olhar, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *janela = qobject_cast<TFprogressoTotais *>(w);
                if (!janela || !janela->isVisible())
                    continue;
                // Every step text is collected once, so the test can see that both the fill and
                // the check were announced.
                if (!textos.contains(janela->textoEtapa()))
                    textos << janela->textoEtapa();
                // Geometry is taken from the first sighting only, while the window is first on the
                // screen.
                if (!titulo.isEmpty())
                    continue;
                titulo = janela->windowTitle();
                tamanho = janela->size();
                minimo = janela->minimumSize();
                maximo = janela->maximumSize();
                pedido = janela->sizeHint();
                larguraTitulo = ScreenFit::titleWidth(janela);
            }
        });
        olhar.start();
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});
        // Calls the program's own upgrade step, not the recording override, so the real window
        // appears.
        inicializacao.atualizarBancoDoPrograma();
        olhar.stop();
        // It said what it was doing.
        QVERIFY2(textos.join(QLatin1Char('|')).contains(QStringLiteral("Preenchendo os totais")) &&
                     textos.join(QLatin1Char('|')).contains(QStringLiteral("Verificando os totais")),
                 qPrintable(textos.join(QLatin1Char('|'))));
        QVERIFY(LerJanelaTotais().valida());
        QCOMPARE(titulo, QStringLiteral("Atualização do banco de dados"));
        // The window must be at least as wide as its title needs.
        QVERIFY2(tamanho.width() >= larguraTitulo,
                 qPrintable(QStringLiteral("%1 < %2").arg(tamanho.width()).arg(larguraTitulo)));
        // The height equals the size hint's height, with no empty strip below the contents.
        QCOMPARE(tamanho.height(), pedido.height());
        // Equal minimum and maximum mean the window has one fixed size, the one it has.
        QCOMPARE(minimo, maximo);
        QCOMPARE(tamanho, minimo);
    }

    // The upgrade's window stays up while the work goes on: Esc and its close button only ask
    // whether to stop, and "Não" keeps it going; "Sim" stops it.
    void upgradeWindowStaysUpUntilStopped()
    {
        TestEnvironment env;
        // No database is needed; the window is tested on its own with made-up progress.
        TFprogressoTotais janela;
        AndamentoTotais a;
        a.total = 40;
        a.feitos = 3;
        // mostrar returns true while the work has not been cancelled.
        QVERIFY(janela.mostrar(a));
        QVERIFY(janela.isVisible());
        // One refusing answer for the Esc question and one for the close question.
        env.answers = {false, false};
        QTest::keyClick(&janela, Qt::Key_Escape);
        janela.close();
        // Both Esc and the close button asked; neither closed the window.
        QCOMPARE(env.questions.size(), 2);
        QVERIFY(env.questions.first().text.contains(QStringLiteral("Interromper")));
        QVERIFY(janela.isVisible());
        QVERIFY(janela.mostrar(a));
        // Answers yes to the Cancelar question, so the click stops the work.
        env.answers = {true};
        auto *cancelar = janela.findChild<QPushButton *>();
        QVERIFY(cancelar && cancelar->text() == QStringLiteral("Cancelar"));
        QTest::mouseClick(cancelar, Qt::LeftButton);
        QVERIFY(janela.cancelado());
        QVERIFY(!janela.mostrar(a));
        QVERIFY(janela.isVisible()); // until the work has stopped
    }

    // About how long is left: from the pace of the steps done, the check after the fill
    // counted as long again; nothing said from the first seconds.
    void upgradeWindowTellsTimeLeft_data()
    {
        // Elapsed time in milliseconds; 40 steps in total for every row.
        QTest::addColumn<qint64>("decorrido");
        QTest::addColumn<int>("feitos");
        QTest::addColumn<bool>("comVerificacao");
        QTest::addColumn<QString>("texto");
        // Two seconds in is too early to estimate, whatever was done.
        QTest::newRow("too early") << qint64(2000) << 5 << false
                                   << "Tempo restante: calculando...";
        // No step done gives no pace to estimate from.
        QTest::newRow("none done") << qint64(60000) << 0 << false
                                   << "Tempo restante: calculando...";
        // 10 steps in 60000 ms is 6 s each; the 30 left take 180 s, about 3 minutes.
        QTest::newRow("three minutes") << qint64(60000) << 10 << false
                                       << "Tempo restante: cerca de 3 minutos";
        // The check adds 40 more steps at the same pace: 70 × 6 s = 420 s, about 7 minutes.
        QTest::newRow("and the check") << qint64(60000) << 10 << true
                                       << "Tempo restante: cerca de 7 minutos";
        // 20 steps in 60 s is 3 s each; the 20 left take 60 s, one minute, in the singular.
        QTest::newRow("one") << qint64(60000) << 20 << false
                             << "Tempo restante: cerca de 1 minuto";
        // 39 steps in 20 s leaves one step of about half a second.
        QTest::newRow("less than one") << qint64(20000) << 39 << false
                                       << "Tempo restante: menos de um minuto";
    }
    void upgradeWindowTellsTimeLeft()
    {
        QFETCH(qint64, decorrido);
        QFETCH(int, feitos);
        QFETCH(bool, comVerificacao);
        // The two static functions are tested without a window: minutosRestantes gives the
        // estimate and descreverRestante gives its text.
        QTEST(TFprogressoTotais::descreverRestante(
                  TFprogressoTotais::minutosRestantes(decorrido, feitos, 40, comVerificacao)),
              "texto");
    }

    void missingParameterRowIsCreatedOnce()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        Respostas respostas;
        respostas.instalar(env);
        // Two starts on the same database; the second must find the row and not insert it again.
        for (int vez = 0; vez < 2; ++vez) {
            TFprincipal principal;
            Inicializacao inicializacao(&principal, {});
            QVERIFY(inicializacao.Executar());
        }
        QCOMPARE(db.count(QStringLiteral("PARAMETROS"), QStringLiteral("CODEMPRESA = '1'")), 1);
        // Only the first start audits the inclusion.
        QCOMPARE(db.count(QStringLiteral("AUDITORIA"),
                          QStringLiteral("TABELA = 'PARAMETROS' and OPERACAO = 'INCLUSAO'")),
                 1);
        QCOMPARE(ValorSql(DM->Con, QStringLiteral("select CONTEUDO from AUDITORIA where "
                                                  "TABELA = 'PARAMETROS'"))
                     .toString(),
                 QStringLiteral("CODEMPRESA = 1"));
        // The parameters dataset is left loaded after start-up.
        QVERIFY(!DM->qrParametros.isEmpty());
    }

    void company_data()
    {
        QTest::addColumn<QString>("storedCnpj"); // "-": no company row
        QTest::addColumn<QString>("fantasia");
        QTest::addColumn<QString>("registryAnswer"); // "-": no registry
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("strip");
        QTest::newRow("with cnpj and trade name")
            << "12.345.678/0001-90" << "OURO BOM" << "-" << true << "OURO BOM";
        QTest::newRow("with cnpj, legal name") << "12345678000190" << "" << "-" << true
                                               << "OURO BOM COMERCIO LTDA";
        QTest::newRow("no registry yet") << "" << "OURO BOM" << "-" << true << "OURO BOM";
        // With no company row, the registry is asked, gives no answer, and start-up passes with an
        // empty strip.
        QTest::newRow("no company row") << "-" << "" << "-" << true << "";
        QTest::newRow("typed in the registry")
            << "" << "OURO BOM" << "12.345.678/0001-90" << true << "OURO BOM";
        QTest::newRow("left empty in the registry") << "" << "OURO BOM" << "" << false << "";
        // Stored and typed values made only of punctuation have no digits, so both count as empty.
        QTest::newRow("only punctuation") << " ./- " << "OURO BOM" << "./-" << false << "";
    }
    void company()
    {
        QFETCH(QString, storedCnpj);
        QFETCH(QString, fantasia);
        QFETCH(QString, registryAnswer);
        QFETCH(bool, passes);
        QFETCH(QString, strip);
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        if (storedCnpj != QLatin1String("-"))
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into EMPRESA (CODEMPRESA, CNPJ, FANTASIA, RAZAO, "
                                       "CIDADE, UF) values ('1', ?, ?, ?, ?, ?)"),
                        {storedCnpj, fantasia, QStringLiteral("OURO BOM COMERCIO LTDA"),
                         QStringLiteral("Belo Horizonte"), QStringLiteral("MG")});
        Respostas respostas;
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, {});
        if (registryAnswer != QLatin1String("-"))
            inicializacao.cnpjDigitado = registryAnswer;

        QCOMPARE(inicializacao.Executar(), passes);
        // The registry is asked exactly when the stored CNPJ has no digits. The "-" row has none
        // either.
        const bool semCnpj = SomenteDigitos(storedCnpj).isEmpty();
        QCOMPARE(inicializacao.chamadas.contains(QStringLiteral("CompletarEmpresa")), semCnpj);
        if (passes) {
            QVERIFY(env.messages.isEmpty());
            QCOMPARE(principal.lblEmpresa->text(), strip);
            if (storedCnpj != QLatin1String("-"))
                QCOMPARE(EmpresaCidade, QStringLiteral("Belo Horizonte - MG"));
        } else {
            QCOMPARE(Textos(env), QStringList{QStringLiteral("Atenção: ADMIN,\nCNPJ não informado")});
            QCOMPARE(db.count(QStringLiteral("PARAMETROS")), 0);
            // A refusal comes before the parameters row and the last access are written.
            QCOMPARE(UltimoAcesso(CodUsuario), QDate());
        }
    }

    void runningPhase_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("backupFile");
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<QStringList>("calls");
        const QString residentes = QStringLiteral("CriarFormsResidentes");
        QTest::newRow("plain") << QStringList() << QByteArray() << false << true
                               << QStringList{residentes};
        QTest::newRow("analysis only, small letters")
            << QStringList{"-somenteanalise"} << QByteArray() << false << false
            << QStringList{residentes, "AbrirAnaliseOuro"};
        // The same analysis-only choice can come from the settings file instead of a switch.
        QTest::newRow("analysis only in the settings")
            << QStringList() << QByteArray("SOMENTEANALISE=S\n") << false << false
            << QStringList{residentes, "AbrirAnaliseOuro"};
        // The switch counts only as the first argument; in second place it is ignored.
        QTest::newRow("switch not first") << QStringList{"x", "-SOMENTEANALISE"} << QByteArray()
                                          << false << true << QStringList{residentes};
        QTest::newRow("bot and backup")
            << QStringList() << QByteArray("INICIABOTWHATSAPP=S\nINICIABACKUP=S\nPORTA=3051\n")
            << true << true
            << QStringList{residentes, "IniciarBotWhatsApp", "IniciarBackup 3051"};
        QTest::newRow("backup program missing")
            << QStringList() << QByteArray("INICIABACKUP=S\n") << false << true
            << QStringList{residentes};
    }
    void runningPhase()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(bool, backupFile);
        QFETCH(bool, mainWindow);
        QFETCH(QStringList, calls);
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(Hoje(), QTime(10, 0));
        // Each row's settings are written under the database section of the local settings file.
        db.folder().write(QStringLiteral("ConfLocais.ini"), "[BASEDADOS]\n" + settings);
        if (backupFile)
            db.folder().write(QStringLiteral("QuorviaBackUp.exe"), "x");
        Respostas respostas;
        respostas.instalar(env);
        TFprincipal principal;
        Inicializacao inicializacao(&principal, arguments);

        QCOMPARE(inicializacao.Executar(), mainWindow);
        // Every running phase, with or without the main window, exits with code 0.
        QCOMPARE(inicializacao.codigoSaida(), 0);
        // The steps common to every row are dropped, so only the running-phase calls are compared.
        inicializacao.chamadas.removeAll(QStringLiteral("AtualizarBanco"));
        inicializacao.chamadas.removeAll(QStringLiteral("CompletarEmpresa"));
        QCOMPARE(inicializacao.chamadas, calls);
    }

    void passwordOfTheDaySwitch()
    {
        TestDatabase db;
        // The program runs from its own folder, where it finds the settings.
        const QString programa = db.folder().file(QStringLiteral("veltranosis"));
        // Copies the built program into the test folder, so it finds the settings there when it
        // runs.
        QVERIFY(QFile::copy(QStringLiteral(VELTRANOSIS_BINARY), programa));
        // The embedded engine holds the file for one process.
        DM->Desconectar();
        QProcess processo;
        // The switch makes the program print the code and exit, without the log-in.
        processo.start(programa, {QStringLiteral("-SENHADODIA")});
        QVERIFY(processo.waitForFinished(60000));
        QCOMPARE(processo.exitCode(), 0);
        const QString impresso = QString::fromUtf8(processo.readAllStandardOutput()).trimmed();
        // The printed code must be exactly six digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{6}$")).match(impresso).hasMatch(),
                 qPrintable(impresso));

        // The secret it made is kept in the database and gives the same code here.
        DM->Conectar(DatabaseLocation::embeddedFile(db.path()));
        const QByteArray segredo = SegredoSenhaDia();
        // The stored secret has 32 bytes, and the code this process computes from it for today
        // matches the printed one.
        QCOMPARE(segredo.size(), 32);
        QCOMPARE(SenhaDoDia(segredo, QDate::currentDate()), impresso);
        // Reading the secret again returns the same bytes; it is not made anew on each read.
        QCOMPARE(SegredoSenhaDia(), segredo);
    }
};

QTEST_MAIN(TestUinicializacao)
#include "tst_uinicializacao.moc"
