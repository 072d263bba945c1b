/*
 * Tests the local configuration dialog TFconfigurar against a throwaway program folder and the
 * program's global settings. Each test builds a ProgramFolder and a TestEnvironment before the
 * form, so the form reads from and writes to the prepared ConfLocais.ini. The test then drives the
 * controls, clicks the save button through gravar, and checks the file on disk and the globals in
 * memory. Cases cover defaults with no file, a byte-exact round trip of every key, trimming of the
 * client folder, checkbox dependencies, the printer list, the file chooser, file permissions,
 * Enter navigation, menu changes on the main window and opening at start-up with no database.
 */
#include "app/uinicializacao.h"
#include "app/uprincipal.h"
#include "data/uconflocais.h"
#include "data/ufuncoes.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/ribbonbar.h"
#include "registries/uconfigurar.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Every key the form shows, with a value that is not the form's default.
const QList<std::pair<const char *, const char *>> baseDadosFora = {
    {"PROTOCOLO", "Firebird"},      {"IP", "192.168.0.10"},
    {"PORTA", "3051"},              {"BASE", "/dados/loja.fdb"},
    {"USUARIO", "SYSDBA"},          {"SENHA", "s3nh@"},
    {"ATUALIZA", "1"},              {"STYLERIBBON", "3"},
    {"UTILIZAMENURIBBON", "N"},     {"IMPRIMIROPSTEXTO", "S"},
    {"IMPRIMIRRECCTATEXTO", "S"},   {"IMPRIMIRRECTRFTEXTO", "S"},
    {"SOMENTEANALISE", "S"},        {"IMPPADRAONAO", "N"},
    {"IMPRIMIRANALIZETEXTO", "N"},  {"IMPRIMIRANALIZEVISUALIZA", "S"},
    {"ANALIZECONFIRMAIMPRESSAO", "N"}, {"IMPRESSORAGRAFICAPADRAO", "2"},
    {"INICIABACKUP", "S"},          {"INICIABOTWHATSAPP", "S"}};
// FTP keys written to SecaoFtp in everyKeyRoundTrips, again each differing from what the form
// shows on an empty file.
const QList<std::pair<const char *, const char *>> ftpFora = {
    {"ENVIAFTP", "1"},     {"ENVIAFTPQUORVIA", "0"}, {"SERVIDOR", "ftp.loja.com.br"},
    {"PORTA", "2121"},     {"USUARIO", "loja"},      {"SENHA", "ftp!"},
    {"PASTA", "/copias/"}, {"PASTACLIENTEFTP", "loja"}};

// No printer reaches the form: the print system's address answers nothing.
struct SemImpressoras {
    // Pointing the print system at an address with nothing behind it leaves the printer query
    // empty; it must be set before the form is built, because the form reads the printer list
    // while it is being constructed.
    SemImpressoras() { qputenv("CUPS_SERVER", "127.0.0.1:9"); }
    // Unset when the scope ends so that later tests in the same process reach the normal print
    // system.
    ~SemImpressoras() { qunsetenv("CUPS_SERVER"); }
};

// Subclass whose only job is to make AbrirConfiguracao callable from
// startUpOpensItWithoutDatabase; it is built with no parent and an empty second argument.
class Inicializacao : public TInicializacao
{
public:
    Inicializacao() : TInicializacao(nullptr, {}) {}
    using TInicializacao::AbrirConfiguracao;
};
} // namespace

class TestUconfigurar : public QObject
{
    Q_OBJECT

private:
    // A fresh IniFile on each call, so every read shows what is on disk after the last save.
    static IniFile ini() { return IniFile(ArquivoConfLocais); }
    // BitBtn1 is the save button: after it, the dialog result is Accepted and the file holds the
    // new values.
    static void gravar(TFconfigurar &form) { QTest::mouseClick(form.BitBtn1, Qt::LeftButton); }

private slots:
    // Reset the globals that a save changes and that the tests later assert, so no result carries
    // over from an earlier test.
    void init()
    {
        UtilizaMenuRibbon = QStringLiteral("S");
        StyleRibbon = 0;
        ImprimirAnalizeVisualiza.clear();
    }

    // With no ConfLocais.ini, the form shows its defaults: Firebird, empty edits, FTP folder "/",
    // the first ribbon style, and only three boxes checked.
    void missingFileShowsDefaults()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        TFconfigurar form;
        QCOMPARE(form.cbprotocolo->currentText(), QStringLiteral("Firebird"));
        for (QLineEdit *e : {form.edservidor, form.edporta, form.edbasedados, form.edusuario,
                             form.edsenha, form.edftpservidor, form.edftpporta,
                             form.edftpusuario, form.edftpsenha, form.edpastaclienteftp})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(form.edftppasta->text(), QStringLiteral("/"));
        QCOMPARE(form.combo_styleribbon->currentIndex(), 0);
        // Five styles with spkMetroDark last at index 4; menuChange relies on this, reading
        // MetroDark back as style 4.
        QCOMPARE(form.combo_styleribbon->count(), 5);
        QCOMPARE(form.combo_styleribbon->itemText(4), QStringLiteral("spkMetroDark"));
        const QStringList marcadas = {"chRibbon", "chimppadraonao",
                                      "chTicketAnalizeConfirmaImpressao"};
        // Every checkbox on the form must be checked exactly when its name is in marcadas, so a
        // new checkbox that starts checked has to be added to that list.
        for (QCheckBox *c : form.findChildren<QCheckBox *>())
            QVERIFY2(c->isChecked() == marcadas.contains(c->objectName()),
                     qPrintable(c->objectName()));
        // With the maker-server box off, the FTP tab stays usable and the client folder field and
        // its label stay hidden.
        QVERIFY(form.tsFtp->isEnabled());
        QVERIFY(form.edpastaclienteftp->isHidden());
        QVERIFY(form.lbpastaclienteftp->isHidden());
        // Both passwords are typed blind.
        QCOMPARE(form.edsenha->echoMode(), QLineEdit::Password);
        QCOMPARE(form.edftpsenha->echoMode(), QLineEdit::Password);

        // Cancelar writes nothing.
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        // Cancelling a form opened on a missing file must not create the file.
        QVERIFY(!QFile::exists(ArquivoConfLocais));
    }

    // Writes every key with a non-default value, plus a foreign section and a key the form does
    // not show. An open-and-save with no changes must then reproduce the file byte for byte, and a
    // second save after every control has been flipped shows how each kind of value is encoded.
    void everyKeyRoundTrips()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        SemImpressoras semImpressoras;
        {
            IniFile arquivo(ArquivoConfLocais);
            // A section the form does not own and a value containing ';' must both survive the
            // form's save unchanged.
            arquivo.setValue("OUTRA", "CHAVE", "valor; mantido");
            for (const auto &[k, v] : baseDadosFora)
                arquivo.setValue(SecaoBaseDados, k, v);
            // LAYOUTS is not among the keys the form shows; the later check proves that a save
            // keeps it.
            arquivo.setValue(SecaoBaseDados, "LAYOUTS", "/outra/pasta/");
            for (const auto &[k, v] : ftpFora)
                arquivo.setValue(SecaoFtp, k, v);
            QVERIFY(arquivo.save());
        }
        // Raw bytes taken before any form opens; the comparison after the first save needs exact
        // equality, not only equal values.
        const QByteArray antes = pasta.read("ConfLocais.ini");

        // Shown as stored, and written back unchanged.
        {
            TFconfigurar form;
            QCOMPARE(form.edservidor->text(), QStringLiteral("192.168.0.10"));
            QCOMPARE(form.edsenha->text(), QStringLiteral("s3nh@"));
            QVERIFY(form.chatualiza->isChecked());
            QCOMPARE(form.combo_styleribbon->currentIndex(), 3);
            QVERIFY(!form.chRibbon->isChecked());
            QVERIFY(form.chTicketAnalizeVisualiza->isChecked());
            QVERIFY(form.chftp->isChecked());
            QCOMPARE(form.edftppasta->text(), QStringLiteral("/copias/"));
            gravar(form);
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(pasta.read("ConfLocais.ini"), antes);

        // Every control turned over: booleans as "1"/"0", switches as 'S'/'N', indexes.
        {
            TFconfigurar form;
            // click() toggles each box from its loaded state, so each stored switch is inverted;
            // for example, ATUALIZA goes from "1" to "0" and IMPPADRAONAO from "N" to "S".
            for (QCheckBox *c : form.findChildren<QCheckBox *>())
                c->click();
            form.combo_styleribbon->setCurrentIndex(1);
            // An emptied server field is stored as an empty IP value rather than being dropped or
            // kept at its old value.
            form.edservidor->setText(QString());
            form.edporta->setText(QStringLiteral("3050"));
            form.edftpusuario->setText(QStringLiteral("outro"));
            form.edpastaclienteftp->setText(QStringLiteral("filial2"));
            gravar(form);
        }
        // Read only after the form's scope has closed, so what is checked is what the save wrote.
        const IniFile depois = ini();
        const QHash<QString, QString> esperado = {
            {"PROTOCOLO", "Firebird"}, {"IP", ""}, {"PORTA", "3050"},
            {"BASE", "/dados/loja.fdb"}, {"USUARIO", "SYSDBA"}, {"SENHA", "s3nh@"},
            {"ATUALIZA", "0"}, {"STYLERIBBON", "1"}, {"UTILIZAMENURIBBON", "S"},
            {"IMPRIMIROPSTEXTO", "N"}, {"IMPRIMIRRECCTATEXTO", "N"},
            {"IMPRIMIRRECTRFTEXTO", "N"}, {"SOMENTEANALISE", "N"}, {"IMPPADRAONAO", "S"},
            // Checking the text ticket took the preview off.
            {"IMPRIMIRANALIZETEXTO", "S"}, {"IMPRIMIRANALIZEVISUALIZA", "N"},
            {"ANALIZECONFIRMAIMPRESSAO", "S"},
            // No printer to choose: the stored choice stays.
            {"IMPRESSORAGRAFICAPADRAO", "2"}, {"INICIABACKUP", "N"}, {"INICIABOTWHATSAPP", "N"},
            {"LAYOUTS", "/outra/pasta/"}};
        // The key name is the failure message, so a failing row says which key broke.
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            QVERIFY2(depois.value(SecaoBaseDados, it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(depois.value(SecaoFtp, "ENVIAFTP"), QStringLiteral("0"));
        // The maker-server switch was off ("0") in the file and was clicked on, so it is stored as
        // "1".
        QCOMPARE(depois.value(SecaoFtp, "ENVIAFTPQUORVIA"), QStringLiteral("1"));
        QCOMPARE(depois.value(SecaoFtp, "USUARIO"), QStringLiteral("outro"));
        QCOMPARE(depois.value(SecaoFtp, "PASTACLIENTEFTP"), QStringLiteral("filial2"));
        // The foreign section, including its ';', comes through the second save as well.
        QCOMPARE(depois.value("OUTRA", "CHAVE"), QStringLiteral("valor; mantido"));

        // The settings in memory follow the file at once, the preview included.
        QCOMPARE(UtilizaMenuRibbon, QStringLiteral("S"));
        QCOMPARE(StyleRibbon, 1);
        QCOMPARE(ImprimirAnalizeTexto, QStringLiteral("S"));
        QCOMPARE(ImprimirAnalizeVisualiza, QStringLiteral("N"));
        QCOMPARE(SomenteAnalise, QStringLiteral("N"));
        // With no printers listed, the stored 2 is also what memory keeps.
        QCOMPARE(ImpressoraGraficaPadrao, 2);
        // The maker's account: its port only, the workstation's folder.
        QVERIFY(ConfFtp.enviaFtpQuorvia);
        QCOMPARE(ConfFtp.porta, QStringLiteral("21"));
        QVERIFY(ConfFtp.usuario.isEmpty() && ConfFtp.senha.isEmpty());
        QCOMPARE(ConfFtp.pastaClienteFtp, QStringLiteral("filial2"));
    }

    // On an empty folder, saving with the preview and the maker server checked updates memory at
    // once. The client folder field is left empty: memory gets a folder built by the form, while
    // the file keeps PASTACLIENTEFTP empty.
    void previewReachesMemoryAtOnce()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        TFconfigurar form;
        form.chTicketAnalizeVisualiza->setChecked(true);
        form.chftpquorvia->setChecked(true);
        gravar(form);
        QCOMPARE(ImprimirAnalizeVisualiza, QStringLiteral("S"));
        QCOMPARE(ConfFtp.pastaClienteFtp, QStringLiteral("backupclientes/veltrano/"));
        QCOMPARE(ini().value(SecaoFtp, "PASTACLIENTEFTP"), QString());
    }

    // Only one slash is removed from each end: "/loja/" becomes "loja", "//a//" becomes "/a/", a
    // lone "/" becomes empty, and text without slashes is kept as typed.
    void clientFolderTrimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("both ends") << "/loja/" << "loja";
        QTest::newRow("one of each") << "//a//" << "/a/";
        QTest::newRow("slash alone") << "/" << "";
        QTest::newRow("none") << "a" << "a";
    }
    void clientFolderTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ProgramFolder pasta;
        TestEnvironment env;
        TFconfigurar form;
        // The maker-server box must be on, or the client folder field stays hidden and does not
        // take the typed text.
        form.chftpquorvia->setChecked(true);
        // Focus first, so that the simulated keystrokes go into the field.
        form.edpastaclienteftp->setFocus();
        QTest::keyClicks(form.edpastaclienteftp, typed);
        gravar(form);
        QCOMPARE(ini().value(SecaoFtp, "PASTACLIENTEFTP"), stored);
    }

    // Loads a file with the maker server on and both the text ticket and the preview on, then
    // checks how each switch enables or disables its dependent controls.
    void togglesFollowTheirSwitches()
    {
        ProgramFolder pasta;
        pasta.write("ConfLocais.ini", "[BASEDADOS]\r\nIMPRIMIRANALIZETEXTO=S\r\n"
                                      "IMPRIMIRANALIZEVISUALIZA=S\r\n[FTP]\r\nENVIAFTPQUORVIA=1\r\n");
        TestEnvironment env;
        TFconfigurar form;
        // As the file left them: maker server on, text ticket without preview.
        QVERIFY(!form.tsFtp->isEnabled());
        QVERIFY(!form.edpastaclienteftp->isHidden());
        QVERIFY(!form.chTicketAnalizeVisualiza->isEnabled());
        QVERIFY(!form.chTicketAnalizeVisualiza->isChecked());

        // Turning the maker server off re-enables the FTP tab and hides the folder field and its
        // label again.
        form.chftpquorvia->click();
        QVERIFY(form.tsFtp->isEnabled());
        QVERIFY(form.edpastaclienteftp->isHidden());
        QVERIFY(form.lbpastaclienteftp->isHidden());

        form.chTicketAnalizeTexto->click();
        QVERIFY(form.chTicketAnalizeVisualiza->isEnabled());
        form.chTicketAnalizeVisualiza->click();
        QVERIFY(form.chTicketAnalizeVisualiza->isChecked());
        // Turning the text ticket back on both disables the preview and clears its check.
        form.chTicketAnalizeTexto->click();
        QVERIFY(!form.chTicketAnalizeVisualiza->isEnabled());
        QVERIFY(!form.chTicketAnalizeVisualiza->isChecked());
    }

    // The file stores printer index 1, but with no printers the combo is empty, has no current
    // item and shows no text; everyKeyRoundTrips shows that the stored value still survives a
    // save.
    void noPrintersListsNothing()
    {
        ProgramFolder pasta;
        pasta.write("ConfLocais.ini", "[BASEDADOS]\r\nIMPRESSORAGRAFICAPADRAO=1\r\n");
        TestEnvironment env;
        SemImpressoras semImpressoras;
        TFconfigurar form;
        QVERIFY(form.impressoras().isEmpty());
        QCOMPARE(form.ComboBox1->count(), 0);
        QCOMPARE(form.ComboBox1->currentIndex(), -1);
        QVERIFY(form.ComboBox1->currentText().isEmpty());
    }

    // BitBtn3 opens the file chooser, whose answer TestEnvironment supplies through fileAnswer. A
    // non-empty answer replaces the path, and an empty answer leaves the field as it was.
    void databaseFileChosenFromDialog()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        env.fileAnswer = QStringLiteral("/dados/LOJA.FDB");
        TFconfigurar form;
        form.edbasedados->setText(QStringLiteral("antes.fdb"));
        QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
        QCOMPARE(form.edbasedados->text(), env.fileAnswer);
        env.fileAnswer.clear(); // the dialog cancelled
        QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
        QCOMPARE(form.edbasedados->text(), QStringLiteral("/dados/LOJA.FDB"));
    }

    // After a password is saved, ConfLocais.ini must have no read or write bits for group or
    // others. That must still hold after another routine rewrites the file, and the password must
    // remain readable by start-up.
    void passwordFileStaysOwnerOnly()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        // Group and other read/write bits; ANDing them with the file's permissions must give an
        // empty set.
        const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther;
        {
            TFconfigurar form;
            form.edsenha->setFocus();
            QTest::keyClicks(form.edsenha, QStringLiteral("segredo"));
            gravar(form);
        }
        // The owner still needs read access, or the program could not read its own settings.
        QCOMPARE(QFile::permissions(ArquivoConfLocais) & outros, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(ArquivoConfLocais) & QFileDevice::ReadOwner);

        // Another form writes its key through the INI routines.
        GravaIniTexto(SecaoBaseDados, QStringLiteral("ConfLocais.ini"), QStringLiteral("PESQUISA"),
                      QStringLiteral("NOME"));
        QCOMPARE(ini().value(SecaoBaseDados, "PESQUISA"), QStringLiteral("NOME"));
        QCOMPARE(ini().value(SecaoBaseDados, "SENHA"), QStringLiteral("segredo"));
        QCOMPARE(QFile::permissions(ArquivoConfLocais) & outros, QFileDevice::Permissions());
        // And start-up reads the stored connection.
        const DatabaseLocation local = DatabaseLocation::fromSettings(ini());
        QCOMPARE(local.password, QStringLiteral("segredo"));
    }

    // Return in the server field moves focus to the port field and does not close the dialog.
    void enterMovesOn()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        TFconfigurar form;
        // The window is shown and made active, because QApplication::focusWidget reports focus
        // only for the active window.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edservidor->setFocus();
        QTest::keyClick(form.edservidor, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.edporta);
        QVERIFY(form.isVisible());
    }

    // The menus after saving, on the real main window. The settings hold the ribbon on in
    // style 3; the window shows style 4 and no second menu bar, so that what the form applied
    // is seen: a restyle sets the style alone, a rebuild also the menu bars.
    void menuChange_data()
    {
        // Rows are read against the starting state of ribbon on, style 4 and no second menu bar.
        // In "nothing", the form keeps style 3 with the ribbon on, which matches the settings, so
        // the window keeps 4. In "switch off, no database", the window also keeps its ribbon and 4
        // even though style 2 was chosen. In "switch off, database", the ribbon hides, MainMenu1
        // shows and the style reads 0.
        QTest::addColumn<bool>("database");
        QTest::addColumn<bool>("ribbon");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("ribbonShown");
        QTest::addColumn<int>("styleShown");
        QTest::addColumn<bool>("menu2Shown");
        QTest::newRow("switch off, database") << true << false << 0 << false << 0 << false;
        QTest::newRow("switch off, no database") << false << false << 2 << true << 4 << false;
        QTest::newRow("style only") << false << true << 1 << true << 1 << false;
        QTest::newRow("style only, database") << true << true << 2 << true << 2 << false;
        QTest::newRow("nothing") << true << true << 3 << true << 4 << false;
    }
    void menuChange()
    {
        QFETCH(bool, database);
        QFETCH(bool, ribbon);
        QFETCH(int, style);
        QFETCH(bool, ribbonShown);
        QFETCH(int, styleShown);
        QFETCH(bool, menu2Shown);
        // The test database exists only in rows marked database; the unique_ptr keeps it alive
        // until the end of the test.
        std::unique_ptr<TestDatabase> db;
        if (database)
            db = std::make_unique<TestDatabase>();
        ProgramFolder pasta;
        TestEnvironment env;
        // The user name and StyleRibbon 3 are set before TFprincipal is built and Menus_usuario
        // runs, so the window's menus start from the settings described above.
        NomeUsuario = QStringLiteral("ADMIN");
        StyleRibbon = 3;
        TFprincipal w;
        w.Menus_usuario();
        // The window is then moved away from the settings (MetroDark, second menu bar hidden), so
        // any change the form applies can be seen.
        w.RibbonMenu->setRibbonStyle(RibbonBar::Style::MetroDark);
        w.MainMenu2->setVisible(false);
        {
            // The form gets the main window as its parent; the checks after the block read what
            // the save did to that window.
            TFconfigurar form(&w);
            form.chRibbon->setChecked(ribbon);
            form.combo_styleribbon->setCurrentIndex(style);
            gravar(form);
        }
        QCOMPARE(!w.RibbonMenu->isHidden(), ribbonShown);
        // MainMenu1 must be hidden exactly when the ribbon is shown.
        QCOMPARE(w.MainMenu1->isHidden(), ribbonShown);
        QCOMPARE(int(w.RibbonMenu->ribbonStyle()), styleShown);
        QCOMPARE(!w.MainMenu2->isHidden(), menu2Shown);
    }

    // Start-up with no data module opens the configuration form as a dialog. The handler fills in
    // the database path and saves, and the test checks the window title and the stored BASE.
    void startUpOpensItWithoutDatabase()
    {
        ProgramFolder pasta;
        TestEnvironment env;
        QString titulo;
        // TestEnvironment hands each modal dialog to this handler. Dialogs other than the
        // configuration form return 0; the form returns its own result after the save click.
        env.dialogHandler = [&](QDialog *d) {
            auto *form = qobject_cast<TFconfigurar *>(d);
            if (!form)
                return 0;
            titulo = form->windowTitle();
            form->edbasedados->setText(QStringLiteral("/dados/nova.fdb"));
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            return form->result();
        };
        // DM is cleared only for the duration of the call and restored right after, so the
        // teardown that follows sees the original module.
        TDM *semBanco = DM;
        DM = nullptr;
        Inicializacao().AbrirConfiguracao();
        DM = semBanco;
        QCOMPARE(titulo, QStringLiteral("Configurações"));
        QCOMPARE(ini().value(SecaoBaseDados, "BASE"), QStringLiteral("/dados/nova.fdb"));
    }
};

// QTEST_MAIN supplies main() and runs every private slot in declaration order, calling init before
// each one.
QTEST_MAIN(TestUconfigurar)
#include "tst_uconfigurar.moc"
