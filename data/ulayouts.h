#pragma once

#include <QLocale>
#include <QString>

// The layout folder of the workstation and the download of missing layouts.

// Key of section BASEDADOS in ConfLocais.ini holding the download server's address
// ("http://host[:port]"); empty, the default, downloads nothing.
inline const QString ChaveServidorDownload = QStringLiteral("SERVIDORDOWNLOAD");
QString ServidorDownload();

// Moves the layout files lying in the program folder into "LayOuts"; the folder that was
// there becomes "LayOuts_Old". Throws "Erro:" + the reason.
bool PreparaPastaLayouts();

// Full path of a layout in PastaLayouts, found without regard to letter case and downloaded
// when missing; empty when it is still missing.
QString BaixaLayout(const QString &arquivo);

// Downloads downloads/<remoto> from the download server into pasta, showing the progress
// form when mostrar. True when the transfer ran to its end; the file is written only then.
bool BaixaArquivo(const QString &remoto, const QString &pasta, const QString &titulo,
                  bool mostrar);

// "2 / 10 KB  -  1.50 KB/s  -  00:01:05" in the given locale's separators.
QString TextoProgressoDownload(qint64 recebidos, qint64 esperados, double kbPorSegundo,
                               qint64 segundos, const QLocale &localidade = QLocale());
