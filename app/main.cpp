#include "app/uprincipal.h"
#include "data/criarbanco.h"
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltranosis"));
    QApplication::setApplicationDisplayName(QStringLiteral("Veltranosis"));
    FixarLocalidade();

    TFprincipal principal;
    Fprincipal = &principal;
    principal.show();
    return app.exec();
}
