#include "app/uftpdownload.h"

#include "data/ufuncoes.h"
#include "data/ulayouts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

namespace
{
constexpr int tempoLimiteMs = 90000;
constexpr qint64 bufferRecepcao = 65536;
} // namespace

Tfftpdownload::Tfftpdownload(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("fftpdownload"));
    setWindowTitle(QStringLiteral("Download "));
    setWindowFlag(Qt::FramelessWindowHint);
    buildLayout();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    resize(460, sizeHint().height());
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void Tfftpdownload::buildLayout()
{
    auto edit = [this](const char *nome, const QString &dica) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setPlaceholderText(dica);
        return e;
    };

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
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
    setStyleSheet(QStringLiteral("Tfftpdownload { border: 1px solid #1f4e79; }"));
}

void Tfftpdownload::BitBtn1Click()
{
    const QUrl url(edurl->text());
    m_arquivo = url.fileName();
    lbarquivo->setText(QStringLiteral("Baixando ") + m_arquivo);

    DownloadConcluido = false;
    m_sucesso = false;

    QNetworkAccessManager rede;
    if (!edtProxyHost->text().trimmed().isEmpty()) {
        rede.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, edtProxyHost->text().trimmed(),
                                    quint16(edtProxyPort->text().toUInt()), edtProxyUser->text(),
                                    edtProxyPass->text()));
    }
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(tempoLimiteMs);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::NoLessSafeRedirectPolicy);

    // Written beside the target and put in place only when the transfer is whole.
    QSaveFile destino(edfile->text() + edArq->text());
    QNetworkReply *resposta = rede.get(pedido);
    resposta->setReadBufferSize(bufferRecepcao);
    QEventLoop laco;
    QElapsedTimer relogio;
    relogio.start();
    bool gravando = true;
    qint64 escritos = 0;
    QDir().mkpath(edfile->text());
    connect(resposta, &QNetworkReply::readyRead, this, [&] {
        if (!gravando)
            return;
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            gravando = false;
            return;
        }
        if (!destino.isOpen() && !destino.open(QIODevice::WriteOnly)) {
            gravando = false;
            resposta->abort();
            return;
        }
        const QByteArray bloco = resposta->readAll();
        if (destino.write(bloco) != bloco.size()) {
            gravando = false;
            resposta->abort();
        }
        escritos += bloco.size();
    });
    connect(resposta, &QNetworkReply::downloadProgress, this,
            [&](qint64 recebidos, qint64 esperados) {
                if (esperados > 0) {
                    ProgressBar1->setMaximum(int(std::min<qint64>(esperados, INT_MAX)));
                    ProgressBar1->setValue(int(std::min<qint64>(recebidos, INT_MAX)));
                }
                const double segundos = relogio.elapsed() / 1000.0;
                const double velocidade = segundos > 0 ? recebidos / 1024.0 / segundos : 0.0;
                lConnectionInfo->setText(TextoProgressoDownload(
                    recebidos, std::max<qint64>(esperados, 0), velocidade, qint64(segundos)));
            });
    connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec();

    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 esperado = resposta->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    bool inteiro =
        resposta->error() == QNetworkReply::NoError && status >= 200 && status < 300 && gravando;
    if (inteiro) {
        if (!destino.isOpen())
            inteiro = destino.open(QIODevice::WriteOnly); // an empty file
        else {
            const QByteArray resto = resposta->readAll();
            inteiro = destino.write(resto) == resto.size();
            escritos += resto.size();
        }
    }
    if (inteiro && esperado > 0 && escritos != esperado)
        inteiro = false;
    resposta->deleteLater();

    if (inteiro && destino.commit()) {
        DownloadConcluido = true;
        m_sucesso = true;
        close();
        return;
    }
    destino.cancelWriting();
    ProgressBar1->setValue(0);
    lConnectionInfo->setText(QStringLiteral("Download Encerrado..."));
}
