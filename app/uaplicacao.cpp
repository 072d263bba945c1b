#include "app/uaplicacao.h"

#include "app/uftpdownload.h"
#include "app/ureconectarrede.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulogerro.h"
#include "platform/env/environment.h"
#include "platform/env/processendlog.h"

#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace
{

constexpr int MaximoQuadros = 20;

// The stack of the last exception thrown on this thread, taken where it was thrown: by the
// time the handler runs, the frames that raised it are gone.
thread_local void *quadrosExcecao[MaximoQuadros + 2];
thread_local int totalQuadrosExcecao = 0;

QStringList simbolos(void *const *quadros, int total)
{
    QStringList linhas;
    char **nomes = backtrace_symbols(quadros, total);
    for (int i = 0; i < total; ++i) {
        QString linha = nomes ? QString::fromLocal8Bit(nomes[i]) : QStringLiteral("?");
        // "module(mangled+0x12) [0x...]": show the function's C++ name.
        const int abre = linha.indexOf(QLatin1Char('(')), mais = linha.indexOf(QLatin1Char('+'));
        if (abre >= 0 && mais > abre + 1) {
            const QByteArray nome = linha.mid(abre + 1, mais - abre - 1).toLatin1();
            int estado = 0;
            std::unique_ptr<char, decltype(&std::free)> legivel(
                abi::__cxa_demangle(nome.constData(), nullptr, nullptr, &estado), &std::free);
            if (estado == 0 && legivel)
                linha.replace(abre + 1, mais - abre - 1, QString::fromLatin1(legivel.get()));
        }
        linhas << linha;
    }
    std::free(nomes);
    return linhas;
}

bool saidaPropria = false;
bool fimRegistrado = false;
QtMessageHandler tratadorAnterior = nullptr;
QString ultimaMensagemQt; // the last warning Qt printed: an exit() of its own follows one

void mensagemQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (tipo == QtFatalMsg && !fimRegistrado)
        ProcessEndLog::write(("Erro fatal: " + texto).toUtf8().constData());
    else if (tipo == QtWarningMsg || tipo == QtCriticalMsg)
        ultimaMensagemQt = texto.left(500);
    if (tratadorAnterior)
        tratadorAnterior(tipo, contexto, texto);
}

// exit() called outside main's end (the platform plugin does so when the display goes).
void saidaForaDoFim()
{
    if (fimRegistrado)
        return;
    fimRegistrado = true;
    QString texto = QStringLiteral("Programa encerrado fora do seu fim (exit)");
    if (!ultimaMensagemQt.isEmpty())
        texto += QStringLiteral("; última mensagem: ") + ultimaMensagemQt;
    ProcessEndLog::write(texto.toUtf8().constData());
}

void ultimaJanelaFechada()
{
    if (saidaPropria || fimRegistrado || Environment::ending())
        return;
    QStringList ocultas;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && !w->isVisible() && !w->windowTitle().isEmpty() &&
            !ocultas.contains(w->windowTitle()))
            ocultas << w->windowTitle();
    }
    QString texto = QStringLiteral("Programa encerrado: a última janela visível foi fechada");
    if (!ocultas.isEmpty())
        texto += QStringLiteral(", com janelas ocultas: ") + ocultas.join(QStringLiteral(", "));
    ProcessEndLog::write(texto.toUtf8().constData());
}

} // namespace

void VigiarFimDoPrograma()
{
    ProcessEndLog::open(PastaExecutavel() + QStringLiteral("LogErro.txt"));
    ProcessEndLog::setIdentity(Environment::instance().computerName(), QString());
    ProcessEndLog::installCrashHandlers();
    saidaPropria = false;
    fimRegistrado = false;
    if (!tratadorAnterior)
        tratadorAnterior = qInstallMessageHandler(mensagemQt);
    static const bool registrada = std::atexit(saidaForaDoFim) == 0;
    Q_UNUSED(registrada);
    static QPointer<QCoreApplication> ligada;
    if (ligada != qApp) {
        ligada = qApp;
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, ultimaJanelaFechada);
    }
}

void MarcarSaidaPropria()
{
    saidaPropria = true;
}

int FimDoPrograma(int codigo)
{
    if (codigo != 0 && !fimRegistrado)
        ProcessEndLog::write(
            QStringLiteral("Programa encerrado com o código de saída %1")
                .arg(codigo)
                .toUtf8()
                .constData());
    fimRegistrado = true;
    return codigo;
}

// Every throw passes here first so that the error log can show where an error came from.
extern "C" [[noreturn]] void __cxa_throw(void *excecao, void *tipo, void (*destrutor)(void *))
{
    using Lancar = void (*)(void *, void *, void (*)(void *));
    static const Lancar original = reinterpret_cast<Lancar>(dlsym(RTLD_NEXT, "__cxa_throw"));
    totalQuadrosExcecao = backtrace(quadrosExcecao, MaximoQuadros + 2);
    original(excecao, tipo, destrutor);
    __builtin_unreachable();
}

QStringList PilhaExcecao()
{
    // The first two frames are this hook and the throw itself.
    if (totalQuadrosExcecao <= 1)
        return {};
    return simbolos(quadrosExcecao + 1, std::min(totalQuadrosExcecao - 1, MaximoQuadros));
}

QStringList PilhaAtual()
{
    void *quadros[MaximoQuadros + 1];
    const int total = backtrace(quadros, MaximoQuadros + 1);
    return simbolos(quadros + 1, std::min(total - 1, MaximoQuadros));
}

TAplicacao::TAplicacao(int &argc, char **argv) : QApplication(argc, argv)
{
    // Qt's own dialogs (files, printing) speak the users' language.
    loadQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil));
    LigarAcompanhamentoDownload();
    // Saves that lose their connection wait on the reconnect screen, then check what
    // committed.
    RecuperarConexao = RecuperarConexaoPerdida;
}

bool TAplicacao::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError &e) {
        TratarExcecaoRede(e.message(), e.context(), PilhaExcecao());
    } catch (const std::exception &e) {
        TratarExcecaoRede(QString::fromLocal8Bit(e.what()), QString(), PilhaExcecao());
    } catch (...) {
        TratarExcecaoRede(QStringLiteral("Erro desconhecido"), QString(), PilhaExcecao());
    }
    return false;
}

bool ReconectarBanco()
{
    try {
        DM->Reconectar();
        if (DM->qrParametros.isOpen())
            DM->qrParametros.refresh();
        if (DM->qrempresas.isOpen())
            DM->qrempresas.refresh();
    } catch (const DatabaseError &e) {
        GravarLogErro(e.message(), e.context(), PilhaExcecao());
        return false;
    }
    ConectadoBanco = true;
    return true;
}

bool RecuperarConexaoPerdida()
{
    if (!ConectadoBanco || freconectarrede)
        return false;
    ConectadoBanco = false;
    // Waits for the network and the host, then reconnects; when the server still refuses,
    // it waits again.
    for (;;) {
        bool sair = false;
        {
            std::unique_ptr<Tfreconectarrede> janela = std::make_unique<Tfreconectarrede>();
            freconectarrede = janela.get();
            try {
                Environment::instance().execDialog(janela.get());
            } catch (...) {
            }
            sair = janela->SairSistema;
            freconectarrede = nullptr;
        }
        // A termination signal ends the waiting too, without reconnecting.
        if (sair || Environment::ending()) {
            QCoreApplication::quit();
            return false;
        }
        if (ReconectarBanco())
            return true;
    }
}

void TratarExcecaoRede(const QString &mensagem, const QString &detalhe, const QStringList &pilha)
{
    if (Environment::ending())
        return;
    if (ConexaoPerdida(mensagem)) {
        RecuperarConexaoPerdida();
        return;
    }
    if (DM)
        DM->trans.rollback();
    GravarLogErro(mensagem, detalhe, pilha);
    Aviso(mensagem, QStringLiteral("Erro"));
}

void EncerrarPorSinal(int)
{
    if (Environment::ending())
        return;
    Environment::setEnding(true);
    // From the event loop itself, not from inside the delivery of the signal: the client
    // library can hang when a connection closes there.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (DM)
                DM->Desconectar();
            ConectadoBanco = false;
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}
