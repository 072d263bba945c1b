#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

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

// Downloads downloads/<remoto> from the download server into pasta, shown through
// AcompanharDownload when mostrar. True when the transfer ran to its end and the content
// passed `aceitar` (when given); the file is written only then.
bool BaixaArquivo(const QString &remoto, const QString &pasta, const QString &titulo, bool mostrar,
                  const std::function<bool(const QByteArray &)> &aceitar = {});

// Whether downloaded bytes read as a layout of that file's kind: a report layout (".lrf")
// that the report engine reads, a receipt layout that is no web page (a server's error page
// answered with success).
bool ConteudoEhLayout(const QString &arquivo, const QByteArray &conteudo);

// One file fetched over HTTP. The file is written only when the transfer ran to its end and
// the content passes `aceitar`; the transfer reports its progress through the signals.
class DownloadArquivo : public QObject
{
    Q_OBJECT
public:
    QString url;
    QString destino; // full path of the file to write
    QString proxyHost;
    quint16 proxyPorta = 0;
    QString proxyUsuario;
    QString proxySenha;
    std::function<bool(const QByteArray &)> aceitar;

    // Runs the transfer to its end inside this call; true when the file was written.
    bool executar();

signals:
    void progresso(qint64 recebidos, qint64 esperados, double kbPorSegundo, qint64 segundos);
    void terminado(bool sucesso);
};

// Shows a download while it runs: the program sets it to its download form, which lives as
// long as the object answered. Unset, downloads run unseen.
inline std::function<std::unique_ptr<QObject>(DownloadArquivo &download, const QString &titulo)>
    AcompanharDownload;

// "2 / 10 KB  -  1.50 KB/s  -  00:01:05" in the given locale's separators.
QString TextoProgressoDownload(qint64 recebidos, qint64 esperados, double kbPorSegundo,
                               qint64 segundos, const QLocale &localidade = QLocale());
