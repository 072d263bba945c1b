#include "app/uprincipal.h"
#include "data/ufuncoes.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltranosis"));
    QApplication::setApplicationDisplayName(QStringLiteral("Veltranosis"));
    FixarLocalidade();

    TFprincipal principal;
    Fprincipal = &principal;
    principal.show();
    return app.exec();
}
