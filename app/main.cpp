#include "app/uaplicacao.h"
#include "app/uinicializacao.h"
#include "app/uprincipal.h"
#include "data/clientebanco.h"
#include "data/criarbanco.h"
#include "data/udm.h"
#include "data/uestatisticasindices.h"
#include "data/ufuncoes.h"
#include "data/utotaislancamentos.h"
#include "platform/env/environment.h"
#include "platform/env/processendlog.h"
#include "platform/env/terminationsignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // "-CRIARBANCO [path]": create a new database, print the result and end (no screen).
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).compare(QStringLiteral("-CRIARBANCO"),
                                                            Qt::CaseInsensitive) == 0) {
        QCoreApplication app(argc, argv);
        return CriarBancoLinhaComando(QCoreApplication::arguments().mid(2),
                                      QCoreApplication::applicationDirPath());
    }

    // "-VERIFICARTOTAIS [path]": fill when missing, check and mend the stored ledger totals.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).compare(QStringLiteral("-VERIFICARTOTAIS"),
                                                            Qt::CaseInsensitive) == 0) {
        QCoreApplication app(argc, argv);
        return VerificarTotaisLinhaComando(QCoreApplication::arguments().mid(2),
                                           QCoreApplication::applicationDirPath());
    }

    // "-SENHADODIA": print today's code of the built-in user and end (no screen).
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).compare(QStringLiteral("-SENHADODIA"),
                                                            Qt::CaseInsensitive) == 0) {
        QCoreApplication app(argc, argv);
        return ImprimirSenhaDoDia(QCoreApplication::applicationDirPath());
    }

    TAplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltranosis"));
    QApplication::setApplicationDisplayName(QStringLiteral("Veltranosis"));
    FixarLocalidade();
    // Every end that is not the program's own leaves a line in LogErro.txt.
    VigiarFimDoPrograma();

    // SIGTERM, SIGINT and SIGHUP end the program in order, within a few seconds at most. The
    // database client library takes such signals over and then keeps the program running: let
    // it do so now, while nothing is open, and take them back (again after every connection,
    // in case it ever does it once more); the crash handlers too.
    QObject::connect(&TerminationSignals::instance(), &TerminationSignals::received, [](int sinal) {
        if (!Environment::ending())
            EndProcessAfter(5, 128 + sinal);
        EncerrarPorSinal(sinal);
    });
    IniciarClienteBanco();
    TerminationSignals::instance().install();
    ProcessEndLog::installCrashHandlers();
    TDM dm;
    QObject::connect(&dm, &TDM::conectado, [] {
        TerminationSignals::instance().install();
        ProcessEndLog::installCrashHandlers();
    });
    TFprincipal principal;
    Fprincipal = &principal;
    // Every step runs before the event loop: a request to quit made earlier would be lost.
    TInicializacao inicializacao(&principal, QCoreApplication::arguments().mid(1));
    const bool iniciado = inicializacao.Executar();
    ProcessEndLog::setIdentity(NomeTerminal, NomeUsuario);
    if (!iniciado)
        return FimDoPrograma(Environment::ending() ? 0 : inicializacao.codigoSaida());
    if (Environment::ending())
        return FimDoPrograma(0);
    principal.show();
    // The audit and code connections attach while the user looks at the main window.
    DM->AbrirEscritores();
    // The day's index statistics once the main window is there, on a connection of their own:
    // the user works meanwhile, and closing the program cancels them.
    AtualizacaoEstatisticas estatisticas(DM->location());
    QTimer::singleShot(0, &principal,
                       [&estatisticas] { estatisticas.iniciar(Environment::instance().today()); });
    return FimDoPrograma(app.exec());
}
