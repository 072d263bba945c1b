/*
 * Pure helpers for the configuration form. One strips at most one leading and one trailing slash
 * from the FTP folder; the other picks the menu update from the old and new ribbon state.
 */
#include "registries/uconfigurarregras.h"

QString AparaPastaClienteFtp(const QString &pasta)
{
    QString p = pasta;
    if (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

MudancaMenu DecidirMudancaMenu(bool ribbonAntes, int estiloAntes, bool ribbonAgora,
                               int estiloAgora, bool conectado)
{
    if (ribbonAgora != ribbonAntes && conectado)
        return MudancaMenu::Reconstruir;
    if (ribbonAgora && estiloAgora != estiloAntes)
        return MudancaMenu::Estilo;
    return MudancaMenu::Nenhuma;
}
