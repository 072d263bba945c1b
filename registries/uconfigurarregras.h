#pragma once

#include <QString>

// Decisions of the configuration form that need no screen.

// The FTP client folder as stored: one leading and one trailing "/" fewer ("/loja/" -> "loja").
QString AparaPastaClienteFtp(const QString &pasta);

// What saving the configuration does to the running main window's menus.
enum class MudancaMenu {
    Nenhuma,
    Reconstruir, // ribbon switched on or off: menus rebuilt from the user's rights
    Estilo,      // only the ribbon's look changed
};

// The switch is applied only with a database (the rights come from it); without one, or
// with the switch unchanged, a ribbon that is on takes a changed style at once.
MudancaMenu DecidirMudancaMenu(bool ribbonAntes, int estiloAntes, bool ribbonAgora,
                               int estiloAgora, bool conectado);

// The maker's upload account keeps its client backups in this folder unless the
// workstation names one.
inline const QString PastaClienteFtpPadrao = QStringLiteral("backupclientes/veltrano/");
