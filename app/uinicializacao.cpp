/*
 * Runs the program's start, before the event loop. It connects to the database named in
 * ConfLocais.ini and upgrades the schema. It then shows the log-in, loads the company, checks the
 * dates, records the access and creates the long-lived search forms. Executar sets the global
 * paths, then calls etapasGuardadas, which walks the steps in order and returns Encerrar at the
 * first one that stops. An exception leaving it is caught in Executar, shown, and gives exit code
 * 1. The steps pass their results through globals (DM, Confirmou, CodEmpresa, DataLancamento and
 * others), each read by the steps after it. Executar returns true only when the main window should
 * open. The analysis-only mode shows its dialog and then returns false. ImprimirSenhaDoDia serves
 * "-SENHADODIA" with a connection of its own.
 */
#include "app/uinicializacao.h"

#include "app/uprincipal.h"
#include "app/uprogressototais.h"
#include "app/uprogramasexternos.h"
#include "app/umenususuario.h"
#include "app/uvalidadatas.h"
#include "data/alteracaoregistro.h"
#include "data/uatualizabanco.h"
#include "data/uauditoria.h"
#include "data/uconflocais.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulayouts.h"
#include "data/ulogerro.h"
#include "data/usenhas.h"
#include "data/usequencia.h"
#include "platform/env/environment.h"
#include "platform/ini/inifile.h"
#include "platform/sql/firebirddriver.h"
#include "platform/widgets/screenfit.h"
#include "postings/uanalize.h"
#include "postings/udatalanc.h"
#include "registries/uconfigurar.h"
#include "registries/uempresa.h"
#include "registries/upesqcli.h"
#include "registries/upesqoperador.h"
#include "registries/upesqpcontas.h"
#include "registries/upesqpcontas_fechamento.h"
#include "registries/usenha.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <exception>
#include <memory>

namespace
{
const QString Titulo = QStringLiteral("Veltrano (Controle de Compra de Ouro) Versão : ");

// A DatabaseError's message is preferred over what(); for any other exception the cast gives null.
QString TextoDoErro(const std::exception &erro)
{
    if (const auto *banco = dynamic_cast<const DatabaseError *>(&erro))
        return banco->message();
    return QString::fromUtf8(erro.what());
}

QString VersaoPrograma()
{
    return QStringLiteral(VELTRANOSIS_VERSION);
}

// The server's date and the user's last access in one read, when the log-in brought none.
const QString SqlDatasAcesso =
    QStringLiteral("select current_date as dataentrada, (select first 1 DT_ULTIMO_ACESSO from "
                   "USUARIO where CODUSUARIO = ?) from rdb$database");
const QString SqlUltimoAcesso = QStringLiteral("update USUARIO set DT_ULTIMO_ACESSO = "
                                               "current_date where CODUSUARIO = ?");

// What the log-in runs, whoever logs in: prepared while the log-in window waits, so that the
// log-in pays one round trip for each.
QStringList SqlsDoLogin()
{
    // SqlUltimoAcesso is on the list, so the update that gravarUltimoAcesso runs later is prepared
    // with the others.
    return {SqlSegredoSenhaDia(), SqlUsuariosAtivos(),  DM->qrParametros.Sql(),
            DM->qrempresas.Sql(), SqlDireitosUsuario(), SqlUltimoAcesso};
}
} // namespace

TInicializacao::TInicializacao(TFprincipal *principal, const QStringList &argumentos)
    : m_principal(principal), m_argumentos(argumentos)
{
}

bool TInicializacao::Executar()
{
    // The application's handler of lost connections is the reconnection's own.
    ConectadoBanco = false;
    // Set before etapasGuardadas, which reads ArquivoConfLocais and PastaSistema.
    NomeTerminal = NomeComputador();
    FixarLocalidade();
    TextoContato = QStringLiteral("Veltrano Sistemas - Suporte Técnico");
    PastaSistema = PastaExecutavel();
    ArquivoConfLocais = PastaSistema + QStringLiteral("ConfLocais.ini");
    PastaPDF = PastaSistema + QStringLiteral("PDF");

    // Holds the message of a caught error until it is shown after the catch.
    QString erroSalvo;
    try {
        if (etapasGuardadas() == Etapa::Encerrar)
            return false;
    } catch (const std::exception &erro) {
        erroSalvo = TextoDoErro(erro);
        // A configuration error is shown here and opens the settings form. Any other error rolls
        // back the main transaction when DM exists.
        if (ErroDeConfiguracao(erroSalvo)) {
            Aviso(QStringLiteral("Problema de configuração com banco de dados, Verifique\n") +
                      erroSalvo,
                  QStringLiteral("Atenção"));
            AbrirConfiguracao();
            erroSalvo.clear(); // already shown: once is enough
        } else if (DM) {
            DM->trans.rollback();
        }
        // Cleared so that the check below stops the start even if the log-in had already been
        // accepted before the throw.
        Confirmou = false;
        m_codigoSaida = 1;
    }
    // Reached after Continuar (Confirmou set by the log-in) or after a caught error (Confirmou
    // false).
    if (!Confirmou) {
        if (!erroSalvo.isEmpty())
            Aviso(erroSalvo, QStringLiteral("Erro"));
        return false;
    }

    // mkpath succeeds when the folder already exists.
    QDir().mkpath(PastaSistema + QStringLiteral("backup"));
    const QString porta = TextoPortaBanco(QString::number(DM->location().port));
    // The analysis-only mode can come from the arguments here or already be "S".
    if (PedeSomenteAnalise(m_argumentos))
        SomenteAnalise = QStringLiteral("S");
    CriarFormsResidentes();
    if (IniciaBotWhatsApp == QLatin1String("S"))
        IniciarBotWhatsApp();
    if (IniciaBackup == QLatin1String("S") &&
        QFile::exists(PastaSistema + QStringLiteral("QuorviaBackUp.exe")))
        IniciarBackup(porta);
    m_principal->Timer2->start();
    // Analysis-only: the dialog runs and false is returned, so main ends without showing the main
    // window.
    if (SomenteAnalise == QLatin1String("S")) {
        AbrirAnaliseOuro();
        return false;
    }
    return true;
}

TInicializacao::Etapa TInicializacao::etapasGuardadas()
{
    {
        // The settings file is read once here and released after the schema upgrade;
        // later readers open it by name.
        IniFile ini(ArquivoConfLocais);
        // Disconnects first, so a second call starts from a clean connection. Conectar throws when
        // the server refuses; Executar catches it.
        DM->Desconectar();
        DM->Conectar(DatabaseLocation::fromSettings(ini));
        HostBanco = DM->location().host;
        FormatoDataSql = QStringLiteral("yyyy-mm-dd");
        lerConfiguracoes(ini);
        // Records whether the audit connection opened.
        ConectadoBanco = DM->ConAuditoria.isOpen();
        AtualizarBanco();
    }

    // The log-in dialog reports acceptance through Confirmou. It is cleared first, so an earlier
    // value cannot let a failed log-in through.
    Confirmou = false;
    m_principal->setWindowTitle(Titulo + VersaoPrograma());
    {
        TFsenha senha;
        senha.lversao->setText(QStringLiteral("Veltrano Versão : ") + VersaoPrograma());
        PrepararEnquantoPreenche(&senha, SqlsDoLogin());
        Environment::instance().execDialog(&senha);
        // These dates may be invalid when the log-in brought none; conferirDatas then reads them
        // itself.
        m_datasLogin = senha.datasAcesso();
    }
    if (!Confirmou)
        return Etapa::Encerrar;

    if (carregarEmpresa() == Etapa::Encerrar)
        return Etapa::Encerrar;
    m_principal->Menus_usuario();
    m_principal->AjustarItemAuditoria();
    if (conferirDatas() == Etapa::Encerrar)
        return Etapa::Encerrar;

    // The dialog follows the right "Altera Data Lançamento" (actL008).
    if (LiberaAlteraDataLancamento) {
        TFdatalanc datalanc;
        Environment::instance().execDialog(&datalanc);
    }
    // Written only after conferirDatas, so the date check compares against the previous access,
    // and a refused start leaves it unchanged.
    gravarUltimoAcesso();

    m_principal->setTextoPainelStatus(1, NomeUsuario);
    m_principal->AtualizarBarraStatus();
    // Compares today with the working date, which the dialog above may have changed; an empty text
    // means nothing to audit.
    const QString auditoria =
        TextoAuditoriaDataLancamento(Environment::instance().today(), DataLancamento);
    if (!auditoria.isEmpty())
        GravarAuditoria(auditoria, QStringLiteral("GERAL"),
                        QStringLiteral("DATA_LANCAMENTO"));
    garantirParametros();
    return Etapa::Continuar;
}

void TInicializacao::lerConfiguracoes(IniFile &ini)
{
    GarantirImprimirAnalizeTexto(ini);
    QDir().mkpath(PastaPDF);
    LerConfiguracoesBaseDados(ini);

    if (AtualizaInicializador == QLatin1String("S")) {
        // A failed copy is not reported; the switch goes back to "N" all the same.
        const QString destino = PastaSistema + QStringLiteral("Veltrano.exe");
        const QString origem = PastaSistema + QStringLiteral("versoes/Veltrano.exe");
        if (QFile::exists(origem)) {
            // QFile::copy does not overwrite, so the old launcher is removed first.
            QFile::remove(destino);
            QFile::copy(origem, destino);
        }
        ini.setValue(SecaoBaseDados, QStringLiteral("ATUALIZAINICIALIZADOR"), QStringLiteral("N"));
        ini.save();
        AtualizaInicializador = QStringLiteral("N");
    }

    LerConfiguracoesFtp(ini);

    QDir().mkpath(PastaSistema + QStringLiteral("LayOuts"));
    // COPIARLAYOUTS defaults to "S" and becomes "N" only when the folder was prepared, so a failed
    // preparation is tried again at the next start.
    if (ini.value(SecaoBaseDados, QStringLiteral("COPIARLAYOUTS"), QStringLiteral("S")) ==
            QLatin1String("S") &&
        PreparaPastaLayouts()) {
        ini.setValue(SecaoBaseDados, QStringLiteral("COPIARLAYOUTS"), QStringLiteral("N"));
        ini.save();
    }
}

TInicializacao::Etapa TInicializacao::carregarEmpresa()
{
    DM->AbrirEmpresa(CodEmpresa);
    // Only the digits count, so a CNPJ stored with just punctuation counts as missing.
    QString cnpj = SomenteDigitos(DM->qrempresas.asString(QStringLiteral("CNPJ")));
    if (cnpj.trimmed().isEmpty()) {
        QString digitado;
        if (CompletarEmpresa(&digitado)) {
            cnpj = SomenteDigitos(digitado);
            // Reopened to read what the completion form saved.
            DM->qrempresas.open(DM->Con, CodEmpresa);
            if (cnpj.trimmed().isEmpty()) {
                Aviso(QStringLiteral("CNPJ não informado"), QStringLiteral("Atenção"));
                return Etapa::Encerrar;
            }
        }
    }

    const CompanyRecord &empresa = DM->qrempresas;
    const QString fantasia = empresa.asString(QStringLiteral("FANTASIA"));
    // The window shows the trade name, or the legal name when it is empty; EmpresaFantasia keeps
    // the trade name even when empty.
    m_principal->setNomeEmpresa(!fantasia.isEmpty() ? fantasia
                                                    : empresa.asString(QStringLiteral("RAZAO")));
    EmpresaFantasia = fantasia;
    EmpresaRazao = empresa.asString(QStringLiteral("RAZAO"));
    EmpresaEndereco = empresa.asString(QStringLiteral("ENDERECO"));
    EmpresaNumero = empresa.asString(QStringLiteral("NUMERO"));
    EmpresaBairro = empresa.asString(QStringLiteral("BAIRRO"));
    EmpresaCep = empresa.asString(QStringLiteral("CEP"));
    // City and state joined: "Campinas" and "SP" give "Campinas - SP".
    EmpresaCidade = empresa.asString(QStringLiteral("CIDADE")) + QStringLiteral(" - ") +
                    empresa.asString(QStringLiteral("UF"));
    EmpresaFone = empresa.asString(QStringLiteral("FONE1"));
    EmpresaFrequencia = empresa.asString(QStringLiteral("USB"));
    const QByteArray logo = empresa.asBytes(QStringLiteral("LOGO"));
    QPixmap imagem;
    // A logo that is empty or cannot be decoded leaves the main window's picture as it was.
    if (!logo.isEmpty() && imagem.loadFromData(logo))
        m_principal->setLogoEmpresa(imagem);
    return Etapa::Continuar;
}

TInicializacao::Etapa TInicializacao::conferirDatas()
{
    // The working date starts at the local clock's today; the server's date is kept apart in
    // DataSistema.
    DataLancamento = Environment::instance().today();
    DatasAcesso datas = m_datasLogin;
    if (!datas.servidor.isValid()) {
        QSqlQuery q = ExecutarSql(DM->Con, SqlDatasAcesso, {CodUsuario});
        q.next();
        datas = {q.value(0).toDate(), q.value(1).toDate()};
    }
    DataSistema = datas.servidor;
    const ValidacaoDatas validacao =
        ValidarDatasAcesso(DataLancamento, DataSistema, datas.ultimoAcesso);
    if (validacao == ValidacaoDatas::Valida)
        return Etapa::Continuar;
    // Any result but Valida stops the start, with the message for that result.
    Aviso(MensagemDatasAcesso(validacao), QStringLiteral("Data inválida"));
    return Etapa::Encerrar;
}

void TInicializacao::gravarUltimoAcesso()
{
    // One statement: it commits whole as it completes.
    ExecutarSql(DM->Con, SqlUltimoAcesso, {CodUsuario});
}

void TInicializacao::garantirParametros()
{
    // Runs only when the company has no PARAMETROS row.
    if (!DM->qrParametros.isEmpty())
        return;
    SaveTransaction gravacao;
    ExecutarSql(DM->Con, QStringLiteral("insert into PARAMETROS (CODEMPRESA) values (?)"),
                {CodEmpresa});
    // Audited only after the commit, so an insert that fails to commit leaves no audit line.
    gravacao.afterCommit([] {
        GravarAuditoriaAlteracao(
            AlteracaoRegistro().campo(QStringLiteral("CODEMPRESA"), CodEmpresa),
            QStringLiteral("PARAMETROS"), QStringLiteral("INCLUSAO"));
    });
    gravacao.commit();
    // Refreshed so that qrParametros holds the new row.
    DM->qrParametros.refresh();
}

// ---- Steps that later units fill

void TInicializacao::AtualizarBanco()
{
    // What the upgrade could not mend does not stop the shop; it goes to the error log.
    // Filling the ledger totals of a large database takes minutes: shown as it goes, and the
    // user may stop it (the next start goes on from there), as may the end of the program.
    std::unique_ptr<TFprogressoTotais> progresso;
    // The progress window is created at the first report, so an upgrade that reports nothing shows
    // none. What mostrar returns is passed back to the upgrade, which tells it whether to go on.
    const QStringList pendencias = ::AtualizarBanco([&progresso](const AndamentoTotais &a) {
        if (!progresso)
            progresso = std::make_unique<TFprogressoTotais>();
        return progresso->mostrar(a);
    });
    // Closed before the log entry, which may take time.
    progresso.reset();
    // All leftover differences go into one log entry, one per line.
    if (!pendencias.isEmpty())
        GravarLogErro(QStringLiteral("Diferenças do banco de dados que a atualização não corrigiu"),
                      pendencias.join(QLatin1Char('\n')), {});
}

bool TInicializacao::PreparaPastaLayouts()
{
    return ::PreparaPastaLayouts();
}

bool TInicializacao::CompletarEmpresa(QString *cnpj)
{
    *cnpj = ::CompletarEmpresa(CodEmpresa, m_principal);
    // Always true, even when the completion gave no CNPJ; carregarEmpresa then checks the digits.
    return true;
}

void TInicializacao::AbrirConfiguracao()
{
    // Runs without a database: the form needs none.
    TFconfigurar configurar(m_principal);
    Environment::instance().execDialog(&configurar);
}

// Made once, owned by the main window and kept until the program ends; each keeps its
// search text and choices between uses.
void TInicializacao::CriarFormsResidentes()
{
    FPesqCli = new TFPesqCli(m_principal);
    FPesqPContas = new TFPesqPContas(m_principal);
    FPesqPContas_fechamento = new TFPesqPContas_fechamento(m_principal);
    FPesqOperador = new TFPesqOperador(m_principal);
}

void TInicializacao::IniciarBotWhatsApp()
{
    IniciarChatBot();
}

// The connection text names the port itself (DM->location()).
void TInicializacao::IniciarBackup(const QString &)
{
    IniciarBackupInicializacao();
}

void TInicializacao::AbrirAnaliseOuro()
{
    // Criar may give null, and then nothing is shown.
    std::unique_ptr<TFanalize> analise(TFanalize::Criar(m_principal));
    if (analise)
        Environment::instance().execDialog(analise.get());
}

// ---- "-SENHADODIA"

int ImprimirSenhaDoDia(const QString &pastaPrograma)
{
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    // The settings path is built by joining strings, so the folder gets a trailing slash: "/opt/v"
    // becomes "/opt/v/".
    PastaSistema =
        pastaPrograma.endsWith(QLatin1Char('/')) ? pastaPrograma : pastaPrograma + QLatin1Char('/');
    try {
        const IniFile ini(PastaSistema + QStringLiteral("ConfLocais.ini"));
        // A connection of its own, lasting only this call; when an exception is thrown, dm's
        // destructor still runs.
        TDM dm;
        dm.Conectar(DatabaseLocation::fromSettings(ini));
        saida << SenhaDoDiaBanco(Environment::instance().today()) << Qt::endl;
        dm.Desconectar();
        return 0;
    } catch (const std::exception &erro) {
        // Errors go to stderr with code 1; the code alone goes to stdout with code 0.
        erros << TextoDoErro(erro) << Qt::endl;
        return 1;
    }
}
