/*
 * Keeps report layout files in the program's layout folder and fetches missing ones from the
 * configured download server. PreparaPastaLayouts moves stray layout files from the program folder
 * into that folder, first setting aside an existing folder. BaixaLayout looks a layout up locally
 * by case-insensitive name; otherwise it goes through BaixaArquivo, which builds the URL and
 * target path and runs a DownloadArquivo. The transfer streams into a QSaveFile inside a local
 * event loop and commits only when the status, length and content checks pass. DownloadConcluido
 * is shared state: BaixaArquivo resets and sets it, and BaixaLayout reads it afterwards.
 */
#include "data/ulayouts.h"

#include "data/uconflocais.h"
#include "data/ufuncoes.h"
#include "platform/report/reportlayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>

#include <climits>
#include <stdexcept>

namespace {

// Looked up through SubpastaSemCaixa, so an existing folder named in any letter case is found.
const QString nomePastaLayouts = QStringLiteral("LayOuts");
// 90 seconds, used as the transfer timeout, so it bounds a stalled transfer rather than the total
// time.
constexpr int tempoLimiteMs = 90000;
// Caps what the reply buffers between readyRead calls at 64 KiB.
constexpr qint64 bufferRecepcao = 65536;
const QString nomePastaAntiga = QStringLiteral("LayOuts_Old");

// A sub-folder of `pasta` by name without regard to letter case; empty when none.
QString SubpastaSemCaixa(const QString &pasta, const QString &nome)
{
    const QStringList entradas = QDir(pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entradas) {
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return QDir(pasta).filePath(e);
    }
    return QString();
}

[[noreturn]] void Falha(const QString &mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

// Names are appended directly, so pastaSistema must end with a separator. Numbering starts at 1:
// when LayOuts_Old_1 exists, the old folder becomes LayOuts_Old_2. Either failed rename reports
// the folder as in use.
void MovePastaParaAntiga(const QString &pastaSistema, const QString &pastaLayouts)
{
    const QString emUso = QStringLiteral("Diretório de Layouts já existe, porém está em uso");
    // An old folder left by an earlier move is kept under a free name, so the move can run.
    const QString antiga = SubpastaSemCaixa(pastaSistema, nomePastaAntiga);
    if (!antiga.isEmpty()) {
        QString destino;
        for (int n = 1;; ++n) {
            destino = pastaSistema + nomePastaAntiga + QLatin1Char('_') + QString::number(n);
            if (!QFileInfo::exists(destino))
                break;
        }
        if (!QDir().rename(antiga, destino))
            Falha(emUso);
    }
    if (!QDir().rename(pastaLayouts, pastaSistema + nomePastaAntiga))
        Falha(emUso);
}

} // namespace

QString ServidorDownload()
{
    return LeIniTexto(SecaoBaseDados, QStringLiteral("ConfLocais.ini"), ChaveServidorDownload,
                      QString())
        .trimmed();
}

// Returns true on every path that does not throw; any failure is rethrown with "Erro:" before its
// message.
bool PreparaPastaLayouts()
{
    try {
        QString pastaSistema = PastaSistema;
        if (!pastaSistema.endsWith(QLatin1Char('/')))
            pastaSistema += QLatin1Char('/');
        const QDir sistema(pastaSistema);
        QStringList soltos;
        // Only files directly in the program folder count, with the extension lrf or lay in any
        // letter case.
        for (const QString &nome : sistema.entryList(QDir::Files)) {
            const QString ext = QFileInfo(nome).suffix().toLower();
            if (ext == QLatin1String("lrf") || ext == QLatin1String("lay"))
                soltos << nome;
        }
        if (soltos.isEmpty())
            return true;

        const QString existente = SubpastaSemCaixa(pastaSistema, nomePastaLayouts);
        if (!existente.isEmpty())
            MovePastaParaAntiga(pastaSistema, existente);
        const QString destino = pastaSistema + nomePastaLayouts + QLatin1Char('/');
        if (!QDir().mkpath(destino))
            Falha(QStringLiteral("Não foi possível criar %1").arg(destino));

        for (const QString &nome : soltos) {
            const QString origem = pastaSistema + nome;
            const QString copia = destino + nome;
            // An existing copy is removed first because QFile::copy does not overwrite a file.
            if (QFileInfo::exists(copia) && !QFile::remove(copia))
                Falha(QStringLiteral("Não foi possível substituir %1").arg(copia));
            if (!QFile::copy(origem, copia))
                Falha(QStringLiteral("Não foi possível copiar %1").arg(origem));
            // The copy takes the source's modification time; a copy that cannot be opened keeps
            // its own time without failing.
            QFile arquivo(copia);
            if (arquivo.open(QIODevice::ReadWrite))
                arquivo.setFileTime(QFileInfo(origem).lastModified(),
                                    QFileDevice::FileModificationTime);
        }
        // Originals are deleted only after every copy succeeded, and only where the copy exists,
        // so a run that throws leaves the source files in place.
        for (const QString &nome : soltos) {
            if (QFileInfo::exists(destino + nome))
                QFile::remove(pastaSistema + nome);
        }
        return true;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Erro:") + e.what());
    }
}

QString BaixaLayout(const QString &arquivo)
{
    // Lowercased for the local path and for the remote path, so the server is always asked for the
    // lowercase name.
    const QString nome = arquivo.toLower();
    QString pasta = PastaLayouts;
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    const QString caminho = pasta + nome;
    if (QFileInfo(caminho).isFile())
        return caminho;
    // Files copied from elsewhere keep their letter case; the name is the same layout.
    for (const QString &e : QDir(pasta).entryList(QDir::Files)) {
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return pasta + e;
    }
    BaixaArquivo(QStringLiteral("veltrano/layouts/") + nome, pasta,
                 QStringLiteral("Download de Layout de Relatório"), true,
                 [&nome](const QByteArray &conteudo) { return ConteudoEhLayout(nome, conteudo); });
    // On success, this is the lowercase path, the same one BaixaArquivo builds as its target from
    // pasta and the name; otherwise the result is empty.
    return DownloadConcluido ? caminho : QString();
}

bool ConteudoEhLayout(const QString &arquivo, const QByteArray &conteudo)
{
    // A ".lrf" name must parse as a ReportLayout; any other name only needs content that does not
    // look like an HTML page.
    if (arquivo.endsWith(QLatin1String(".lrf"), Qt::CaseInsensitive)) {
        ReportLayout layout;
        return layout.fromXml(conteudo);
    }
    // Only the first 64 bytes after leading whitespace are checked, lowercased, so "  <HTML>" is
    // rejected.
    const QByteArray inicio = conteudo.trimmed().left(64).toLower();
    return !inicio.startsWith("<!doctype html") && !inicio.startsWith("<html");
}

bool BaixaArquivo(const QString &remoto, const QString &pasta, const QString &titulo, bool mostrar,
                  const std::function<bool(const QByteArray &)> &aceitar)
{
    DownloadConcluido = false;
    const QString servidor = ServidorDownload();
    if (servidor.isEmpty())
        return false;
    // Trailing slashes are stripped so a single slash separates the server from "downloads".
    QString base = servidor;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString nome = remoto;
    // Backslashes become slashes only to pick the local file name, the last segment: "a\\b.lrf" is
    // saved as b.lrf, while the URL uses `remoto` unchanged.
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));

    DownloadArquivo download;
    download.url = base + QStringLiteral("/downloads/") + remoto;
    download.destino = (pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/')) +
                       nome.section(QLatin1Char('/'), -1);
    download.aceitar = aceitar;
    std::unique_ptr<QObject> acompanhamento;
    // The progress view is optional; its object stays alive through the transfer and is released
    // when this function returns.
    if (mostrar && AcompanharDownload)
        acompanhamento = AcompanharDownload(
            download, EstaVazio(titulo) ? QStringLiteral("Download de Arquivo") : titulo);
    DownloadConcluido = download.executar();
    return DownloadConcluido;
}

bool DownloadArquivo::executar()
{
    QNetworkAccessManager rede;
    if (!proxyHost.trimmed().isEmpty())
        rede.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost.trimmed(), proxyPorta,
                                    proxyUsuario, proxySenha));
    QNetworkRequest pedido{QUrl(url)};
    pedido.setTransferTimeout(tempoLimiteMs);
    // Redirects are followed, except ones that would lower security, such as HTTPS to HTTP.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::NoLessSafeRedirectPolicy);

    // Written beside the target and put in place only when the transfer is whole.
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QSaveFile arquivo(destino);
    QByteArray conteudo; // kept for `aceitar`
    QNetworkReply *resposta = rede.get(pedido);
    resposta->setReadBufferSize(bufferRecepcao);
    QEventLoop laco;
    QElapsedTimer relogio;
    relogio.start();
    bool gravando = true;
    qint64 escritos = 0;
    // The file is opened on the first block, so a response that writes nothing never creates it. A
    // short write fails the transfer. The bytes are also kept in memory, only when there is a
    // validator.
    const auto gravar = [&](const QByteArray &bloco) {
        if (!arquivo.isOpen() && !arquivo.open(QIODevice::WriteOnly))
            return false;
        if (arquivo.write(bloco) != bloco.size())
            return false;
        if (aceitar)
            conteudo += bloco;
        escritos += bloco.size();
        return true;
    };
    connect(resposta, &QNetworkReply::readyRead, this, [&] {
        if (!gravando)
            return;
        // A status outside 2xx stops recording without aborting, so the reply still finishes and
        // is rejected at the end.
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            gravando = false;
            return;
        }
        if (!gravar(resposta->readAll())) {
            gravando = false;
            // Aborting makes the reply finish with an error, which ends the loop and fails the
            // final check.
            resposta->abort();
        }
    });
    connect(resposta, &QNetworkReply::downloadProgress, this,
            [&](qint64 recebidos, qint64 esperados) {
                const double segundos = relogio.elapsed() / 1000.0;
                // Average KB/s since the request started; 0 before the first millisecond has
                // passed.
                const double velocidade = segundos > 0 ? recebidos / 1024.0 / segundos : 0.0;
                emit progresso(recebidos, esperados, velocidade, qint64(segundos));
            });
    connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // Blocks here until the reply finishes; signals still run, so the progress view keeps
    // updating.
    laco.exec();

    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 esperado = resposta->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    bool inteiro =
        resposta->error() == QNetworkReply::NoError && status >= 200 && status < 300 && gravando;
    // Writes whatever readyRead did not take; with an empty body this call opens and creates an
    // empty file.
    if (inteiro)
        inteiro = gravar(resposta->readAll()); // the rest, or an empty file
    // A declared length must equal the bytes written; without a Content-Length header the check is
    // skipped.
    if (inteiro && esperado > 0 && escritos != esperado)
        inteiro = false;
    // A server's error page answered with success is no file of ours.
    if (inteiro && aceitar && !aceitar(conteudo))
        inteiro = false;
    resposta->deleteLater();

    // commit puts the temporary file in place of the target; on any failure cancelWriting discards
    // it, and an existing target stays as it was.
    const bool sucesso = inteiro && arquivo.commit();
    if (!sucesso)
        arquivo.cancelWriting();
    emit terminado(sucesso);
    return sucesso;
}

QString TextoProgressoDownload(qint64 recebidos, qint64 esperados, double kbPorSegundo,
                               qint64 segundos, const QLocale &localidade)
{
    // Counts use the locale's group separator and the speed leaves it out. Sizes round to whole
    // KB, e.g. 1536 bytes gives 2. Seconds print as hh:mm:ss, e.g. 3725 gives 01:02:05.
    QLocale inteiro = localidade;
    inteiro.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale decimal = localidade;
    decimal.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto kb = [&](qint64 bytes) {
        return inteiro.toString(qRound64(double(bytes) / 1024.0));
    };
    return kb(recebidos) + QStringLiteral(" / ") + kb(esperados) + QStringLiteral(" KB  -  ") +
           decimal.toString(kbPorSegundo, 'f', 2) + QStringLiteral(" KB/s  -  ") +
           QStringLiteral("%1:%2:%3")
               .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
               .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}
