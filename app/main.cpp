#include "app/uaplicacao.h"
#include "app/uinicializacao.h"
#include "app/uprincipal.h"
#include "data/criarbanco.h"
#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // "-CRIARBANCO [path]": create a new database, print the result and end (no screen).
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).compare(QStringLiteral("-CRIARBANCO"),
                                                            Qt::CaseInsensitive) == 0) {
        QCoreApplication app(argc, argv);
        return CriarBancoLinhaComando(QCoreApplication::arguments().mid(2),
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

    TDM dm;
    TFprincipal principal;
    Fprincipal = &principal;
    // Every step runs before the event loop: a request to quit made earlier would be lost.
    TInicializacao inicializacao(&principal, QCoreApplication::arguments().mid(1));
    if (!inicializacao.Executar())
        return inicializacao.codigoSaida();
    principal.show();
    return app.exec();
}
