/*
 * Tests the layout and file downloads and the layout folder setup against a temporary
 * ProgramFolder and a local HttpServer. The server answers each request from a table of paths and
 * records the paths it was asked for. The tests cover the progress text, BaixaLayout skipping a
 * layout already on disk in any letter case, fetching a missing one in lower case, and leaving
 * nothing behind when a fetch fails. Further tests show the download form of BaixaArquivo during a
 * transfer, PreparaPastaLayouts moving loose layouts into LayOuts, and every caption of the
 * shipped report layouts fitting its box.
 */
#include "app/uftpdownload.h"
#include "data/uconflocais.h"
#include "data/ufuncoes.h"
#include "data/ulayouts.h"
#include "platform/report/reportlayout.h"
#include "platform/report/textfit.h"
#include "support/programfolder.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A small HTTP server on 127.0.0.1: answers each path from a table, records the requests.
class HttpServer : public QObject
{
public:
    // Answer for one path. Unknown paths get a 404 with a short body.
    struct Answer {
        int status = 200;
        QByteArray body;
        // -1 sends the whole body. 0 sends the headers only. Content-Length still gives the full
        // size, so the client sees a short body.
        qint64 cutAfter = -1; // close the connection after these many body bytes
    };

    HttpServer()
    {
        // Listens on a free port that the system picks; address() reads it back so tests can store
        // it as the download server.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, not just one, since several may be queued before the
            // signal is handled.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                // Sockets delete themselves once the client disconnects.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    QHash<QString, Answer> answers;
    QStringList requests;

private:
    void serve(QTcpSocket *socket)
    {
        // Data for each socket builds up across readyRead calls until the blank line that ends the
        // headers arrives. Any request body is ignored.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The path is the second word of the request line. A malformed line gives an empty path,
        // which gets the 404 answer.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString path = QString::fromUtf8(requestLine.value(1));
        requests << path;
        m_buffers.remove(socket);
        const Answer answer = answers.value(path, Answer{404, "nao encontrado"});
        const QByteArray reason = answer.status == 200 ? "OK" : "Not Found";
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason +
                              "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                              "\r\nConnection: close\r\n\r\n";
        response += answer.cutAfter >= 0 ? answer.body.left(answer.cutAfter) : answer.body;
        socket->write(response);
        socket->flush();
        // One response per connection, matching the "Connection: close" header.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

QByteArray layoutBytes()
{
    QByteArray bytes = "<?xml version=\"1.0\"?><report version=\"1\">";
    // Padding with 20000 spaces makes the body arrive in more than one socket read, while the
    // document stays a valid report.
    bytes += QByteArray(20000, ' '); // more than one read of the socket
    return bytes + "</report>";
}

} // namespace

class TestUlayouts : public QObject
{
    Q_OBJECT

private slots:
    // Downloads show in the program's form, as in the program.
    void initTestCase() { LigarAcompanhamentoDownload(); }

    void progressText()
    {
        // 1536 bytes round to 2 KB and 10240 bytes are 10 KB. The speed keeps two decimals, and 65
        // seconds show as 00:01:05.
        QCOMPARE(TextoProgressoDownload(1536, 10240, 1.5, 65, QLocale::c()),
                 QStringLiteral("2 / 10 KB  -  1.50 KB/s  -  00:01:05"));
        // 5 MiB is 5120 KB, and 12345678 bytes are about 12056 KB, so the Brazilian locale gives
        // "5.120" and "12.056". 3 h 7 s shows as 03:00:07.
        QCOMPARE(TextoProgressoDownload(5 * 1024 * 1024, 12345678, 1234.567, 3 * 3600 + 7,
                                        QLocale(QLocale::Portuguese, QLocale::Brazil)),
                 QStringLiteral("5.120 / 12.056 KB  -  1234,57 KB/s  -  03:00:07"));
    }

    void presentLayoutIsNotFetched_data()
    {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("asked");
        QTest::newRow("same name") << "extratocaixa.lrf" << "extratocaixa.lrf";
        QTest::newRow("asked in upper case") << "ticket.lay" << "TICKET.LAY";
        QTest::newRow("kept in other case") << "ExtratoCliente9.LRF" << "extratocliente9.lrf";
    }
    // A layout already on disk is found whatever case it was asked in, and its path comes back
    // with the on-disk spelling.
    void presentLayoutIsNotFetched()
    {
        QFETCH(QString, onDisk);
        QFETCH(QString, asked);
        ProgramFolder folder;
        HttpServer server;
        GravaIniTexto(SecaoBaseDados, QStringLiteral("ConfLocais.ini"), ChaveServidorDownload,
                      server.address());
        folder.write(QStringLiteral("LayOuts/") + onDisk, "<report/>");
        QCOMPARE(BaixaLayout(asked), folder.path() + QStringLiteral("LayOuts/") + onDisk);
        // Lets any request that was started reach the server before the request list is checked.
        QCoreApplication::processEvents();
        QVERIFY(server.requests.isEmpty());
    }

    void missingLayoutIsFetchedInLowerCase()
    {
        ProgramFolder folder;
        TestEnvironment env;
        HttpServer server;
        server.answers.insert(QStringLiteral("/downloads/veltrano/layouts/ticket.lay"),
                              {200, layoutBytes()});
        GravaIniTexto(SecaoBaseDados, QStringLiteral("ConfLocais.ini"), ChaveServidorDownload,
                      server.address() + QLatin1Char('/'));
        const QString path = BaixaLayout(QStringLiteral("TICKET.LAY"));
        QCOMPARE(server.requests, QStringList{QStringLiteral("/downloads/veltrano/layouts/ticket.lay")});
        QCOMPARE(path, folder.path() + QStringLiteral("LayOuts/ticket.lay"));
        // DownloadConcluido is set only by a download that succeeded.
        QVERIFY(DownloadConcluido);
        QCOMPARE(folder.read(QStringLiteral("LayOuts/ticket.lay")), layoutBytes());
        // Nothing but the layout is left in the folder.
        QCOMPARE(QDir(folder.path() + QStringLiteral("LayOuts")).entryList(QDir::Files),
                 QStringList{QStringLiteral("ticket.lay")});
    }

    void failedDownloadLeavesNoFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        // An empty body stands for layoutBytes(), a good layout.
        QTest::addColumn<QByteArray>("body"); // empty: a good layout
        QTest::addColumn<qint64>("cutAfter");
        // previousSuccess sets DownloadConcluido beforehand, so the test shows that the failure
        // clears the flag.
        QTest::addColumn<bool>("previousSuccess");
        const QByteArray errorPage = "\r\n<!DOCTYPE html>\n<html><head><title>Erro</title></head>"
                                     "<body>Arquivo indisponível</body></html>\n";
        QTest::newRow("404") << "rel1.lrf" << 404 << QByteArray() << qint64(-1) << true;
        // The body stops at 700 bytes while the header promises the full size.
        QTest::newRow("cut connection") << "rel1.lrf" << 200 << QByteArray() << qint64(700) << true;
        QTest::newRow("cut before the body")
            << "rel1.lrf" << 200 << QByteArray() << qint64(0) << false;
        // A status 200 with an HTML page is still rejected, for .lrf and .lay files alike, because
        // the content is checked too.
        QTest::newRow("error page for a report layout")
            << "rel1.lrf" << 200 << errorPage << qint64(-1) << true;
        QTest::newRow("error page for a receipt layout")
            << "ticket.lay" << 200 << errorPage << qint64(-1) << true;
        // Well-formed XML that the report engine cannot load is rejected as well.
        QTest::newRow("report layout the engine cannot read")
            << "rel1.lrf" << 200 << QByteArray("<?xml version=\"1.0\"?><relatorio/>") << qint64(-1)
            << true;
    }
    void failedDownloadLeavesNoFile()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, cutAfter);
        QFETCH(bool, previousSuccess);
        ProgramFolder folder;
        HttpServer server;
        server.answers.insert(QStringLiteral("/downloads/veltrano/layouts/") + file,
                              {status, body.isEmpty() ? layoutBytes() : body, cutAfter});
        GravaIniTexto(SecaoBaseDados, QStringLiteral("ConfLocais.ini"), ChaveServidorDownload,
                      server.address());
        DownloadConcluido = previousSuccess; // the outcome of an earlier download
        // A failed fetch returns an empty path.
        QCOMPARE(BaixaLayout(file), QString());
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!DownloadConcluido);
        QDir layouts(folder.path() + QStringLiteral("LayOuts"));
        // Hidden files are listed too, so no leftover temporary file can hide.
        QCOMPARE(layouts.entryList(QDir::Files | QDir::Hidden), QStringList());
        // The download form is gone once the download ends.
        QVERIFY(!fftpdownload);
        // Asked again, the layout is fetched again.
        BaixaLayout(file);
        QCOMPARE(server.requests.size(), 2);
    }

    void noServerConfigured()
    {
        ProgramFolder folder;
        DownloadConcluido = true;
        // With no download server in ConfLocais.ini, the fetch fails without a request and clears
        // the success flag.
        QCOMPARE(BaixaLayout(QStringLiteral("rel2.lrf")), QString());
        QVERIFY(!DownloadConcluido);
        // BaixaArquivo reports the same case by returning false.
        QVERIFY(!BaixaArquivo(QStringLiteral("veltrano/layouts/rel2.lrf"), folder.path(),
                              QString(), false));
    }

    void downloadFormShowsTheTransfer()
    {
        ProgramFolder folder;
        HttpServer server;
        server.answers.insert(QStringLiteral("/downloads/veltrano/outros/arquivo.bin"),
                              {200, QByteArray(150000, 'x')});
        GravaIniTexto(SecaoBaseDados, QStringLiteral("ConfLocais.ini"), ChaveServidorDownload,
                      server.address());
        QString title;
        QString fileLabel;
        QTimer probe;
        // Samples the form every millisecond. It can only fire because the event loop keeps
        // running while BaixaArquivo waits, and 150000 bytes keep the transfer going long enough
        // to be sampled.
        probe.setInterval(1);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (fftpdownload) {
                title = fftpdownload->lblTitulo->text();
                fileLabel = fftpdownload->lbarquivo->text();
            }
        });
        probe.start();
        // The destination folder "destino" does not exist beforehand and ends up holding the
        // downloaded file.
        QVERIFY(BaixaArquivo(QStringLiteral("veltrano/outros/arquivo.bin"),
                             folder.path() + QStringLiteral("destino"), QString(), true));
        QCOMPARE(title, QStringLiteral("Download de Arquivo"));
        QCOMPARE(fileLabel, QStringLiteral("Baixando arquivo.bin"));
        QCOMPARE(folder.read(QStringLiteral("destino/arquivo.bin")).size(), 150000);
    }

    void moveLooseLayouts()
    {
        ProgramFolder folder;
        // Nothing loose: nothing changes.
        folder.write(QStringLiteral("LayOuts/velho.lrf"), "velho");
        // With LayOuts present and no loose layouts at the top of the folder, nothing is renamed.
        QVERIFY(PreparaPastaLayouts());
        QVERIFY(QFileInfo::exists(folder.file(QStringLiteral("LayOuts/velho.lrf"))));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("LayOuts_Old"))));

        folder.write(QStringLiteral("extratocaixa.lrf"), "caixa");
        folder.write(QStringLiteral("TICKET.LAY"), "ticket");
        folder.write(QStringLiteral("ConfLocais.ini"), "[BASEDADOS]\n");
        folder.write(QStringLiteral("sub/outro.lrf"), "fica");
        // A known modification time shows that moved files keep their timestamps.
        const QDateTime stamp(QDate(2025, 3, 1), QTime(12, 0));
        {
            QFile f(folder.file(QStringLiteral("extratocaixa.lrf")));
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.setFileTime(stamp, QFileDevice::FileModificationTime);
        }
        // The loose .lrf and .LAY files go into a new LayOuts folder, and the old LayOuts becomes
        // LayOuts_Old. The ini file and files in subfolders stay where they are.
        QVERIFY(PreparaPastaLayouts());
        QCOMPARE(QDir(folder.file(QStringLiteral("LayOuts"))).entryList(QDir::Files),
                 QStringList({QStringLiteral("extratocaixa.lrf"), QStringLiteral("TICKET.LAY")}));
        QCOMPARE(folder.read(QStringLiteral("LayOuts/TICKET.LAY")), QByteArray("ticket"));
        QCOMPARE(QFileInfo(folder.file(QStringLiteral("LayOuts/extratocaixa.lrf"))).lastModified(),
                 stamp);
        QCOMPARE(folder.read(QStringLiteral("LayOuts_Old/velho.lrf")), QByteArray("velho"));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("extratocaixa.lrf"))));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("TICKET.LAY"))));
        QVERIFY(QFileInfo::exists(folder.file(QStringLiteral("ConfLocais.ini"))));
        QVERIFY(QFileInfo::exists(folder.file(QStringLiteral("sub/outro.lrf"))));

        // A second move while LayOuts_Old is still there keeps that one under a new name
        // instead of failing at every start.
        folder.write(QStringLiteral("rel1.lrf"), "rel1");
        // The existing LayOuts_Old becomes LayOuts_Old_1, and the current LayOuts with TICKET.LAY
        // becomes the new LayOuts_Old.
        QVERIFY(PreparaPastaLayouts());
        QCOMPARE(QDir(folder.file(QStringLiteral("LayOuts"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("rel1.lrf")});
        QCOMPARE(folder.read(QStringLiteral("LayOuts_Old/TICKET.LAY")), QByteArray("ticket"));
        QCOMPARE(folder.read(QStringLiteral("LayOuts_Old_1/velho.lrf")), QByteArray("velho"));
    }

    void layoutFolderOfAnotherCaseIsTheSameFolder()
    {
        ProgramFolder folder;
        // A folder named layouts in lower case counts as LayOuts, so it is moved to LayOuts_Old
        // instead of sitting beside a second folder.
        folder.write(QStringLiteral("layouts/antigo.lrf"), "antigo");
        folder.write(QStringLiteral("novo.lrf"), "novo");
        QVERIFY(PreparaPastaLayouts());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("LayOuts"), QStringLiteral("LayOuts_Old")}));
        QCOMPARE(folder.read(QStringLiteral("LayOuts_Old/antigo.lrf")), QByteArray("antigo"));
    }

    void folderThatCannotBeMovedFails()
    {
        ProgramFolder folder;
        folder.write(QStringLiteral("LayOuts/a.lrf"), "a");
        folder.write(QStringLiteral("b.lrf"), "b");
        // A file in the way of the rename stands for a folder held by another program.
        folder.write(QStringLiteral("LayOuts_Old"), "arquivo");
        // When the rename cannot be done, PreparaPastaLayouts throws this exact message, and both
        // the loose file and LayOuts stay as they were.
        try {
            PreparaPastaLayouts();
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Erro:Diretório de Layouts já existe, porém está em uso"));
        }
        QCOMPARE(folder.read(QStringLiteral("b.lrf")), QByteArray("b"));
        QCOMPARE(folder.read(QStringLiteral("LayOuts/a.lrf")), QByteArray("a"));
    }

    // Every caption of the shipped report layouts shows whole in its box, as the engine
    // fits it: no ellipsis, nothing cut.
    void shippedCaptionsFit()
    {
        // TEST_SOURCE_DIR is set by the build and points at the shipped .lrf layouts.
        const QDir pasta(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        const QStringList arquivos = pasta.entryList({QStringLiteral("*.lrf")}, QDir::Files);
        QVERIFY(!arquivos.isEmpty());
        TextFitter fitter;
        QStringList cortados;
        for (const QString &arquivo : arquivos) {
            ReportLayout layout;
            QString erro;
            QVERIFY2(layout.load(pasta.filePath(arquivo), &erro), qPrintable(arquivo + erro));
            for (const ReportPage &pagina : std::as_const(layout.pages)) {
                for (const ReportBand &faixa : pagina.bands) {
                    for (const ReportObject &o : faixa.objects) {
                        // Only memos are checked. Text containing '[' and blank text are skipped,
                        // so only fixed captions are measured.
                        if (o.kind != ReportObject::Kind::Memo || o.text.contains('[') ||
                            o.text.trimmed().isEmpty())
                            continue;
                        // Metrics are looked up for each font family, size, bold and italic
                        // combination.
                        const auto *m = fitter.metrics(o.fontFamily, o.fontSize, o.bold, o.italic);
                        // Fits the text the way the engine does, using the box size, word wrap and
                        // stretch. It reports a clip flag and the text as shown.
                        const auto r = fitter.fit(*m, o.text, o.geometry.size(), o.wordWrap,
                                                  o.stretch, o.geometry.height());
                        // U+2026 is the ellipsis the fitter puts in when text does not fit.
                        if (r.clip || r.text.contains(QChar(0x2026)))
                            cortados << arquivo + ": " + o.name + " \"" + o.text + "\"";
                    }
                }
            }
        }
        // All offending captions are reported together, one per line.
        QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join('\n')));
    }
};

QTEST_MAIN(TestUlayouts)
#include "tst_ulayouts.moc"
