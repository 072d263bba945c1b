/*
 * Builds a frameless window that shows a DownloadArquivo's progress, and installs into
 * AcompanharDownload a factory that creates, shows and hands back one such window for each
 * download it is given. The constructor lays out a title strip, a file label, a progress bar and a
 * connection-info label. The address and proxy fields exist but stay hidden: acompanhar fills them
 * from a download, and BitBtn1Click reads them back to build one. acompanhar also connects the
 * download's progresso and terminado signals. A success closes the window; a failure leaves it
 * open with the bar reset. The global fftpdownload points to the window from creation until its
 * destruction.
 */
#include "app/uftpdownload.h"

#include "data/ufuncoes.h"
#include "data/ulayouts.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <memory>

// Qt::Window keeps the form a top-level window even when a parent is given.
Tfftpdownload::Tfftpdownload(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("fftpdownload"));
    setWindowTitle(QStringLiteral("Download "));
    setWindowFlag(Qt::FramelessWindowHint);
    buildLayout();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // The height comes from the layout's size hint, so buildLayout must already have run; the
    // width is fixed at 460.
    resize(460, sizeHint().height());
    // Centres on the primary screen's available area; with no primary screen the window keeps its
    // default position.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void Tfftpdownload::buildLayout()
{
    // Each edit starts as a child of the form; adding it to a group box's layout later moves it
    // under that box.
    auto edit = [this](const char *nome, const QString &dica) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setPlaceholderText(dica);
        return e;
    };

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    // The id selector colours only Panel2, not the label placed on it.
    Panel2->setStyleSheet(QStringLiteral("#Panel2 { background: #1f4e79; }"));
    lblTitulo = new QLabel(QStringLiteral("Baixando Atualizações"), Panel2);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding: 6px;"));
    auto *titulo = new QVBoxLayout(Panel2);
    titulo->setContentsMargins(0, 0, 0, 0);
    titulo->addWidget(lblTitulo);

    lbarquivo = new QLabel(QStringLiteral("Baixando:"), this);
    lbarquivo->setObjectName(QStringLiteral("lbarquivo"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    lConnectionInfo = new QLabel(QStringLiteral("Connection Info"), this);
    lConnectionInfo->setObjectName(QStringLiteral("lConnectionInfo"));
    lConnectionInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edurl = edit("edurl", QStringLiteral("URL Download"));
    edArq = edit("edArq", QStringLiteral("Nome Arquivo a baixar"));
    edfile = edit("edfile", QString());

    GroupBox2 = new QGroupBox(QStringLiteral("Proxy"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    edtProxyHost = edit("edtProxyHost", QStringLiteral("Host"));
    edtProxyPort = edit("edtProxyPort", QStringLiteral("Porta"));
    edtProxyUser = edit("edtProxyUser", QStringLiteral("Usuário"));
    edtProxyPass = edit("edtProxyPass", QStringLiteral("Senha"));
    edtProxyPass->setEchoMode(QLineEdit::Password);
    auto *proxy = new QFormLayout(GroupBox2);
    proxy->addRow(edtProxyHost, edtProxyPort);
    proxy->addRow(edtProxyUser, edtProxyPass);

    GroupBox1 = new QGroupBox(QStringLiteral("FTP "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // BitBtn1Click never reads the FTP fields; the box stays disabled as well as hidden.
    GroupBox1->setEnabled(false);
    edtHost = edit("edtHost", QStringLiteral("Host"));
    edtPort = edit("edtPort", QStringLiteral("Porta"));
    edtUser = edit("edtUser", QStringLiteral("Usuário"));
    edtPass = edit("edtPass", QStringLiteral("Senha"));
    edtPass->setEchoMode(QLineEdit::Password);
    auto *ftp = new QFormLayout(GroupBox1);
    ftp->addRow(edtHost, edtPort);
    ftp->addRow(edtUser, edtPass);

    BitBtn1 = new QPushButton(QStringLiteral("Download"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setVisible(false);

    // Addresses and proxy travel with the form but the user only watches the progress.
    for (QWidget *w : {static_cast<QWidget *>(edurl), static_cast<QWidget *>(edArq),
                       static_cast<QWidget *>(edfile), static_cast<QWidget *>(GroupBox2),
                       static_cast<QWidget *>(GroupBox1)})
        w->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    // No top margin, so the title strip touches the window's edge.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Panel2);
    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 4, 10, 0);
    corpo->addWidget(lbarquivo);
    corpo->addWidget(ProgressBar1);
    corpo->addWidget(lConnectionInfo);
    corpo->addWidget(edurl);
    corpo->addWidget(edArq);
    corpo->addWidget(edfile);
    corpo->addWidget(GroupBox2);
    corpo->addWidget(GroupBox1);
    corpo->addWidget(BitBtn1);
    layout->addLayout(corpo);
    // A selector on the form's class puts the border on the frameless window alone, not on its
    // children.
    setStyleSheet(QStringLiteral("Tfftpdownload { border: 1px solid #1f4e79; }"));
}

void Tfftpdownload::acompanhar(DownloadArquivo &download)
{
    edurl->setText(download.url);
    // The destination is split so that edfile + edArq rebuilds it: "/opt/app/x.zip" gives "x.zip"
    // and "/opt/app/", joined again as "/opt/app/x.zip"; a relative path comes back absolute.
    const QFileInfo destino(download.destino);
    edArq->setText(destino.fileName());
    edfile->setText(destino.absolutePath() + QLatin1Char('/'));
    m_arquivo = QUrl(download.url).fileName();
    lbarquivo->setText(QStringLiteral("Baixando ") + m_arquivo);
    ProgressBar1->setValue(0);
    // Each call adds its own pair of connections; `this` as context drops them when the form is
    // destroyed.
    connect(&download, &DownloadArquivo::progresso, this,
            [this](qint64 recebidos, qint64 esperados, double kbPorSegundo, qint64 segundos) {
                // When the total is unknown (0 or less) the bar is left as it was, and only the
                // text changes. The bar's range is int, so byte counts are capped at INT_MAX.
                if (esperados > 0) {
                    ProgressBar1->setMaximum(int(std::min<qint64>(esperados, INT_MAX)));
                    ProgressBar1->setValue(int(std::min<qint64>(recebidos, INT_MAX)));
                }
                lConnectionInfo->setText(TextoProgressoDownload(
                    recebidos, std::max<qint64>(esperados, 0), kbPorSegundo, segundos));
            });
    // Only a success closes the form; a failure keeps it up, so the user sees that the download
    // ended.
    connect(&download, &DownloadArquivo::terminado, this, [this](bool sucesso) {
        m_sucesso = sucesso;
        if (sucesso) {
            close();
            return;
        }
        ProgressBar1->setValue(0);
        lConnectionInfo->setText(QStringLiteral("Download Encerrado..."));
    });
}

void Tfftpdownload::BitBtn1Click()
{
    DownloadArquivo download;
    download.url = edurl->text();
    download.destino = edfile->text() + edArq->text();
    download.proxyHost = edtProxyHost->text();
    // Text that is not a number gives port 0; above 65535 the cast wraps (70000 becomes 4464).
    download.proxyPorta = quint16(edtProxyPort->text().toUInt());
    download.proxyUsuario = edtProxyUser->text();
    download.proxySenha = edtProxyPass->text();
    // Cleared first, so the result of an earlier run cannot stand for this one.
    m_sucesso = false;
    // Connected before executar, so the signals the run emits already reach the form; the download
    // is local, and its connections end with this call.
    acompanhar(download);
    DownloadConcluido = download.executar();
}

void LigarAcompanhamentoDownload()
{
    // Each shown download gets a new form with no parent. The returned pointer owns it: the
    // caller's release deletes the form, and the destroyed handler then clears fftpdownload.
    AcompanharDownload = [](DownloadArquivo &download, const QString &titulo) {
        auto form = std::make_unique<Tfftpdownload>();
        form->lblTitulo->setText(titulo);
        form->acompanhar(download);
        form->show();
        fftpdownload = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fftpdownload = nullptr; });
        return std::unique_ptr<QObject>(std::move(form));
    };
}
