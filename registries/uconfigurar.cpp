/*
 * Edits the workstation's local settings file, in two sections: database/general settings and FTP.
 * The constructor builds the widgets and wires their signals. It records the running ribbon state,
 * then ler() fills the widgets from the file. The chavesSN and chavesSNProgramas tables drive the
 * 'S'/'N' keys in both directions, so reading and writing share key names and defaults. Gravar()
 * trims the client folder, writes every key and saves. It then re-reads the saved file into the
 * in-memory settings and lets DecidirMudancaMenu choose whether the main window's menus are
 * rebuilt, restyled or left alone.
 */
#include "registries/uconfigurar.h"

#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"
#include "platform/env/mainwindowactions.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/ribbonbar.h"
#include "registries/uconfigurarregras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Stored values of the 'S'/'N' keys. Reading compares exactly against S, so any other stored text,
// "s" included, leaves the box unchecked.
const QString S = QStringLiteral("S"), N = QStringLiteral("N");

// Counterpart of the comparison in ler(): a checked box is written as S, an unchecked one as N.
QString sn(const QCheckBox *c)
{
    return c->isChecked() ? S : N;
}

// The 'S'/'N' keys of section BASEDADOS, in the order they are written, with the form's
// default when the file lacks them.
struct ChaveSN {
    // A pointer to member, so one static table serves any dialog instance; ler() and Gravar()
    // reach the box through this->*controle.
    QCheckBox *TFconfigurar::*controle;
    const char *chave;
    // Used only when the key is absent. For example, with no UTILIZAMENURIBBON key the ribbon box
    // starts checked.
    bool padrao;
};
// The same table feeds both ler() and Gravar(), so a row added here is read and written with the
// same key and default.
const ChaveSN chavesSN[] = {
    {&TFconfigurar::chRibbon, "UTILIZAMENURIBBON", true},
    {&TFconfigurar::chReciboOPTexto, "IMPRIMIROPSTEXTO", false},
    {&TFconfigurar::chReciboContaTexto, "IMPRIMIRRECCTATEXTO", false},
    {&TFconfigurar::chReciboTransfTexto, "IMPRIMIRRECTRFTEXTO", false},
    {&TFconfigurar::chsomenteanalize, "SOMENTEANALISE", false},
    {&TFconfigurar::chimppadraonao, "IMPPADRAONAO", true},
    {&TFconfigurar::chTicketAnalizeTexto, "IMPRIMIRANALIZETEXTO", false},
    {&TFconfigurar::chTicketAnalizeVisualiza, "IMPRIMIRANALIZEVISUALIZA", false},
    {&TFconfigurar::chTicketAnalizeConfirmaImpressao, "ANALIZECONFIRMAIMPRESSAO", true},
};
// Kept apart from chavesSN so that IMPRESSORAGRAFICAPADRAO is written between the two groups, in
// both ler() and Gravar().
const ChaveSN chavesSNProgramas[] = {
    {&TFconfigurar::chIniciaQuorviabkp, "INICIABACKUP", false},
    {&TFconfigurar::chIniciaQuorviaBot, "INICIABOTWHATSAPP", false},
};

// Key names are plain ASCII literals, so Latin-1 conversion keeps them unchanged.
QString chave(const char *nome)
{
    return QString::fromLatin1(nome);
}
} // namespace

TFconfigurar::TFconfigurar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fconfigurar"));
    setWindowTitle(QStringLiteral("Configurações"));
    // Must run before the connects below, because every widget pointer starts as nullptr until
    // buildLayout assigns it.
    buildLayout();

    connect(chftpquorvia, &QCheckBox::toggled, this, &TFconfigurar::chftpquorviaClick);
    connect(chTicketAnalizeTexto, &QCheckBox::toggled, this,
            &TFconfigurar::chTicketAnalizeTextoClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TFconfigurar::escolherBase);
    // When Gravar() fails it has already shown a warning; the dialog then stays open so the user
    // can correct and retry.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (Gravar())
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *navegacao = new EnterNavigation(this);
    navegacao->keepEnter(BitBtn1);
    navegacao->keepEnter(BitBtn2);
    navegacao->keepEnter(BitBtn3);

    // The printer setting is stored as an index into this list, so the combo is filled before
    // ler() selects from it.
    m_impressoras = QPrinterInfo::availablePrinterNames();
    ComboBox1->addItems(m_impressoras);
    // Snapshot of the running settings, not of the file, taken before any edit. Gravar() compares
    // it with the reloaded values to decide the menu change.
    m_ribbonAntes = UtilizaMenuRibbon == S;
    m_estiloAntes = StyleRibbon;
    // Runs last, after the printer combo is filled, because it checks the stored index against
    // ComboBox1->count().
    ler();
}

void TFconfigurar::buildLayout()
{
    // Each helper creates a widget parented to the dialog, so the dialog owns and deletes it, and
    // gives it the object name passed in.
    auto linha = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    auto caixa = [this](const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    auto combo = [this](const char *nome) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };

    // Only one protocol is offered; ler() falls back to index 0 when the stored protocol text is
    // not in the list.
    cbprotocolo = combo("cbprotocolo");
    cbprotocolo->addItem(QStringLiteral("Firebird"));
    edservidor = linha("edservidor");
    edporta = linha("edporta");
    edbasedados = linha("edbasedados");
    BitBtn3 = new QPushButton(QStringLiteral("..."), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Procurar o banco de dados"));
    edusuario = linha("edusuario");
    edsenha = linha("edsenha");
    edsenha->setEchoMode(QLineEdit::Password);
    chatualiza = caixa("chatualiza", QStringLiteral("Atualiza ao iniciar ?"));
    combo_styleribbon = combo("combo_styleribbon");
    // STYLERIBBON stores the position in this list, not the text, so reordering these items
    // changes what existing files mean.
    combo_styleribbon->addItems({QStringLiteral("spkOffice2007Blue"),
                                 QStringLiteral("spkOffice2007Silver"),
                                 QStringLiteral("spkOffice2007SilverTurquoise"),
                                 QStringLiteral("spkMetroLight"), QStringLiteral("spkMetroDark")});
    chRibbon = caixa("chRibbon", QStringLiteral("Utiliza menu Ribbon ?"));
    chReciboOPTexto = caixa("chReciboOPTexto", QStringLiteral("Recibo OP Texto?"));
    chReciboContaTexto = caixa("chReciboContaTexto", QStringLiteral("Recibo Conta Texto?"));
    chReciboTransfTexto =
        caixa("chReciboTransfTexto", QStringLiteral("Recibo Transferência texto?"));
    chsomenteanalize = caixa("chsomenteanalize", QStringLiteral("Somente analize ?"));
    chimppadraonao = caixa("chimppadraonao", QStringLiteral("Impresão Padrão Não?"));
    chTicketAnalizeTexto = caixa("chTicketAnalizeTexto", QStringLiteral("Ticket Analize Texto?"));
    chTicketAnalizeVisualiza = caixa("chTicketAnalizeVisualiza", QStringLiteral("Visualizar ?"));
    chTicketAnalizeConfirmaImpressao = caixa(
        "chTicketAnalizeConfirmaImpressao", QStringLiteral("Ticket Analize Confirma Impressão?"));
    ComboBox1 = combo("ComboBox1");
    chIniciaQuorviabkp = caixa("chIniciaQuorviabkp", QStringLiteral("Iniciar Backup ?"));
    chIniciaQuorviaBot = caixa("chIniciaQuorviaBot", QStringLiteral("Inicia Bot WhatsApp ?"));
    chftp = caixa("chftp", QStringLiteral("Enviar para FTP ?"));
    chftpquorvia = caixa("chftpquorvia", QStringLiteral(" Servidor Quorvia ?"));
    lbpastaclienteftp = new QLabel(QStringLiteral("Pasta cliente FTP Ex: 'pasta/'"), this);
    lbpastaclienteftp->setObjectName(QStringLiteral("lbpastaclienteftp"));
    edpastaclienteftp = linha("edpastaclienteftp");
    // The buddy lets the label's mnemonic move focus to the folder field. chftpquorviaClick shows
    // and hides both together.
    lbpastaclienteftp->setBuddy(edpastaclienteftp);

    edftpservidor = linha("edftpservidor");
    edftpporta = linha("edftpporta");
    edftpusuario = linha("edftpusuario");
    edftpsenha = linha("edftpsenha");
    edftpsenha->setEchoMode(QLineEdit::Password);
    edftppasta = linha("edftppasta");

    BitBtn1 = new QPushButton(QStringLiteral("Gravar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    // Page "Geral": connection on the left, printing and menu on the right, programs below.
    tsGeral = new QWidget;
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    auto *conexao = new QGroupBox(QStringLiteral("Banco de dados"), tsGeral);
    auto *formConexao = new QFormLayout(conexao);
    auto *base = new QHBoxLayout;
    base->addWidget(edbasedados, 1);
    base->addWidget(BitBtn3);
    formConexao->addRow(QStringLiteral("Protocolo"), cbprotocolo);
    formConexao->addRow(QStringLiteral("Servidor"), edservidor);
    formConexao->addRow(QStringLiteral("Porta"), edporta);
    formConexao->addRow(QStringLiteral("Banco de dados"), base);
    formConexao->addRow(QStringLiteral("Usuário"), edusuario);
    formConexao->addRow(QStringLiteral("Senha"), edsenha);
    formConexao->addRow(QString(), chatualiza);
    formConexao->addRow(QStringLiteral("Aparência Menu"), combo_styleribbon);
    formConexao->addRow(QString(), chRibbon);

    auto *impressao = new QGroupBox(QStringLiteral("Impressão"), tsGeral);
    auto *colunaImpressao = new QVBoxLayout(impressao);
    for (QCheckBox *c : {chReciboOPTexto, chReciboContaTexto, chReciboTransfTexto,
                         chsomenteanalize, chimppadraonao, chTicketAnalizeTexto,
                         chTicketAnalizeVisualiza, chTicketAnalizeConfirmaImpressao})
        colunaImpressao->addWidget(c);
    auto *rotuloImpressora = new QLabel(QStringLiteral("Impressora Grafica Padrão"), impressao);
    rotuloImpressora->setBuddy(ComboBox1);
    colunaImpressao->addWidget(rotuloImpressora);
    colunaImpressao->addWidget(ComboBox1);
    colunaImpressao->addStretch(1);

    auto *programas = new QGroupBox(QStringLiteral("Programas e backup"), tsGeral);
    auto *gradeProgramas = new QGridLayout(programas);
    gradeProgramas->addWidget(chIniciaQuorviabkp, 0, 0);
    gradeProgramas->addWidget(chIniciaQuorviaBot, 0, 1);
    gradeProgramas->addWidget(chftp, 1, 0);
    gradeProgramas->addWidget(chftpquorvia, 1, 1);
    gradeProgramas->addWidget(lbpastaclienteftp, 2, 0);
    gradeProgramas->addWidget(edpastaclienteftp, 2, 1);

    // Columns share extra width 3:2 between the connection and printing groups; the empty row 2
    // absorbs extra height so the groups stay at the top.
    auto *geral = new QGridLayout(tsGeral);
    geral->addWidget(conexao, 0, 0);
    geral->addWidget(impressao, 0, 1);
    geral->addWidget(programas, 1, 0, 1, 2);
    geral->setColumnStretch(0, 3);
    geral->setColumnStretch(1, 2);
    geral->setRowStretch(2, 1);

    // Created without a parent; addTab below reparents both pages into PageControl1.
    tsFtp = new QWidget;
    tsFtp->setObjectName(QStringLiteral("tsFtp"));
    auto *ftp = new QFormLayout(tsFtp);
    ftp->addRow(QStringLiteral("FTP Servidor"), edftpservidor);
    ftp->addRow(QStringLiteral("FTP Porta"), edftpporta);
    ftp->addRow(QStringLiteral("FTP Usuário"), edftpusuario);
    ftp->addRow(QStringLiteral("FTP Senha"), edftpsenha);
    ftp->addRow(QStringLiteral("Pasta Padrão no FTP"), edftppasta);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(tsGeral, QStringLiteral("Geral"));
    PageControl1->addTab(tsFtp, QStringLiteral("FTP"));

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);

    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(PageControl1, 1);
    coluna->addLayout(botoes);
}

void TFconfigurar::ler()
{
    // Read-only view of the file; every key read below falls back to its given default when
    // absent.
    const IniFile ini(ArquivoConfLocais);
    auto texto = [&ini](const char *nome, const QString &padrao = {}) {
        return ini.value(SecaoBaseDados, chave(nome), padrao);
    };
    // findText returns -1 for a protocol not in the combo, which is mapped to the first item.
    const int protocolo = cbprotocolo->findText(texto("PROTOCOLO", QStringLiteral("Firebird")));
    cbprotocolo->setCurrentIndex(protocolo < 0 ? 0 : protocolo);
    edservidor->setText(texto("IP"));
    edporta->setText(texto("PORTA"));
    edbasedados->setText(texto("BASE"));
    edusuario->setText(texto("USUARIO"));
    edsenha->setText(texto("SENHA"));
    chatualiza->setChecked(ini.boolean(SecaoBaseDados, QStringLiteral("ATUALIZA"), false));
    combo_styleribbon->setCurrentIndex(
        ini.integer(SecaoBaseDados, QStringLiteral("STYLERIBBON"), 0));
    // Example: UTILIZAMENURIBBON absent gives default S, so the box is checked. IMPRIMIROPSTEXTO
    // stored as "N" or "x" leaves it unchecked.
    for (const auto &c : chavesSN)
        (this->*c.controle)->setChecked(texto(c.chave, c.padrao ? S : N) == S);
    // Example: stored 3 with two printers gives index -1, so nothing is shown. The 3 is kept in
    // m_impressoraGuardada so that Gravar() writes it back unchanged.
    m_impressoraGuardada = ini.integer(SecaoBaseDados, QStringLiteral("IMPRESSORAGRAFICAPADRAO"), 0);
    ComboBox1->setCurrentIndex(m_impressoraGuardada < ComboBox1->count() ? m_impressoraGuardada
                                                                         : -1);
    for (const auto &c : chavesSNProgramas)
        (this->*c.controle)->setChecked(texto(c.chave, c.padrao ? S : N) == S);

    chftp->setChecked(ini.boolean(SecaoFtp, QStringLiteral("ENVIAFTP"), false));
    chftpquorvia->setChecked(ini.boolean(SecaoFtp, QStringLiteral("ENVIAFTPQUORVIA"), false));
    edftpservidor->setText(ini.value(SecaoFtp, QStringLiteral("SERVIDOR")));
    edftpporta->setText(ini.value(SecaoFtp, QStringLiteral("PORTA")));
    edftpusuario->setText(ini.value(SecaoFtp, QStringLiteral("USUARIO")));
    edftpsenha->setText(ini.value(SecaoFtp, QStringLiteral("SENHA")));
    // The default FTP folder is "/" when the key is missing.
    edftppasta->setText(ini.value(SecaoFtp, QStringLiteral("PASTA"), QStringLiteral("/")));
    edpastaclienteftp->setText(ini.value(SecaoFtp, QStringLiteral("PASTACLIENTEFTP")));

    // toggled fires only when the state changes, so a box loaded unchecked would never run its
    // handler. Both rules are applied here explicitly for the loaded values.
    chftpquorviaClick();
    // The text ticket has no preview, whatever the file says.
    chTicketAnalizeTextoClick();
}

void TFconfigurar::chftpquorviaClick()
{
    // Example: checked disables the whole FTP page and shows the client folder row; unchecked
    // enables the page and hides the row.
    const bool fabricante = chftpquorvia->isChecked();
    tsFtp->setEnabled(!fabricante);
    lbpastaclienteftp->setVisible(fabricante);
    edpastaclienteftp->setVisible(fabricante);
}

void TFconfigurar::chTicketAnalizeTextoClick()
{
    // Turning the text ticket off re-enables the preview box but leaves it unchecked; its earlier
    // state is not restored.
    const bool texto = chTicketAnalizeTexto->isChecked();
    chTicketAnalizeVisualiza->setEnabled(!texto);
    if (texto)
        chTicketAnalizeVisualiza->setChecked(false);
}

void TFconfigurar::escolherBase()
{
    // The file dialog's own filter compares letter case: both spellings are listed.
    const QString arquivo = Environment::instance().openFileName(
        this, QStringLiteral("Banco de dados"), edbasedados->text(),
        QStringLiteral("Banco de dados (*.fdb *.gdb *.FDB *.GDB)"));
    // An empty result, as returned when the dialog is cancelled, leaves the current path
    // untouched.
    if (!arquivo.isEmpty())
        edbasedados->setText(arquivo);
}

bool TFconfigurar::Gravar()
{
    // Trimmed and written back to the field, so the dialog shows the stored form. Example:
    // "/loja/" becomes "loja", "//a//" becomes "/a/".
    edpastaclienteftp->setText(AparaPastaClienteFtp(edpastaclienteftp->text()));

    IniFile ini(ArquivoConfLocais);
    auto gravar = [&ini](const char *nome, const QString &valor) {
        ini.setValue(SecaoBaseDados, chave(nome), valor);
    };
    gravar("PROTOCOLO", cbprotocolo->currentText());
    gravar("IP", edservidor->text());
    gravar("PORTA", edporta->text());
    gravar("BASE", edbasedados->text());
    gravar("USUARIO", edusuario->text());
    gravar("SENHA", edsenha->text());
    ini.setBoolean(SecaoBaseDados, QStringLiteral("ATUALIZA"), chatualiza->isChecked());
    ini.setInteger(SecaoBaseDados, QStringLiteral("STYLERIBBON"),
                   combo_styleribbon->currentIndex());
    // Written in table order, with the same keys ler() reads.
    for (const auto &c : chavesSN)
        gravar(c.chave, sn(this->*c.controle));
    // Without printers nothing is chosen: the stored choice is kept for when they return.
    ini.setInteger(SecaoBaseDados, QStringLiteral("IMPRESSORAGRAFICAPADRAO"),
                   ComboBox1->currentIndex() >= 0 ? ComboBox1->currentIndex()
                                                  : m_impressoraGuardada);
    for (const auto &c : chavesSNProgramas)
        gravar(c.chave, sn(this->*c.controle));

    ini.setBoolean(SecaoFtp, QStringLiteral("ENVIAFTP"), chftp->isChecked());
    ini.setBoolean(SecaoFtp, QStringLiteral("ENVIAFTPQUORVIA"), chftpquorvia->isChecked());
    ini.setValue(SecaoFtp, QStringLiteral("SERVIDOR"), edftpservidor->text());
    ini.setValue(SecaoFtp, QStringLiteral("PORTA"), edftpporta->text());
    ini.setValue(SecaoFtp, QStringLiteral("USUARIO"), edftpusuario->text());
    ini.setValue(SecaoFtp, QStringLiteral("SENHA"), edftpsenha->text());
    ini.setValue(SecaoFtp, QStringLiteral("PASTA"), edftppasta->text());
    ini.setValue(SecaoFtp, QStringLiteral("PASTACLIENTEFTP"), edpastaclienteftp->text());

    // A file holding a password is readable by its owner only.
    if (!edsenha->text().isEmpty() || !edftpsenha->text().isEmpty())
        ini.setOwnerOnly(true);
    QString erro;
    // On failure nothing below runs: in-memory settings and menus stay as they were, and the
    // caller keeps the dialog open.
    if (!ini.save(&erro)) {
        Aviso(QStringLiteral("Não foi possível gravar %1: %2").arg(ini.path(), erro),
              QStringLiteral("Atenção"));
        return false;
    }

    // The in-memory settings are taken from the file just saved, not from the widgets, so they
    // match exactly what a later start-up will read.
    const IniFile gravado(ArquivoConfLocais);
    LerConfiguracoesBaseDados(gravado);
    // The preview flag defaults to N when the key is missing.
    ImprimirAnalizeVisualiza =
        gravado.value(SecaoBaseDados, QStringLiteral("IMPRIMIRANALIZEVISUALIZA"), N);
    LerConfiguracoesFtp(gravado);
    // Only the in-memory value gets the default folder; the file keeps the empty PASTACLIENTEFTP
    // written above.
    if (ConfFtp.enviaFtpQuorvia && ConfFtp.pastaClienteFtp.isEmpty())
        ConfFtp.pastaClienteFtp = PastaClienteFtpPadrao;

    // Menus are touched only when a main window's actions exist; otherwise saving changes just the
    // file and the in-memory settings.
    if (MainWindowActions *acoes = MainWindowActions::instance()) {
        // No data module counts as not connected, so a ribbon switch is then not rebuilt.
        const bool conectado = DM && DM->Conectado();
        // Example: ribbon on before, off now, connected gives Reconstruir. The same while
        // disconnected gives Nenhuma, since the ribbon is now off. Ribbon kept on with style 0
        // changed to 3 gives Estilo.
        switch (DecidirMudancaMenu(m_ribbonAntes, m_estiloAntes, UtilizaMenuRibbon == S,
                                   StyleRibbon, conectado)) {
        case MudancaMenu::Reconstruir:
            acoes->reloadMenus();
            break;
        case MudancaMenu::Estilo:
            acoes->restyleMenus();
            break;
        case MudancaMenu::Nenhuma:
            break;
        }
    }
    return true;
}
