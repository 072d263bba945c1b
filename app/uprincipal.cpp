#include "app/uprincipal.h"

TFprincipal::TFprincipal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Fprincipal"));
    setWindowTitle(QStringLiteral("Veltrano (Controle de Compra de Ouro) Versão : ") +
                   QStringLiteral(VELTRANOSIS_VERSION));
    resize(1024, 700);
}
