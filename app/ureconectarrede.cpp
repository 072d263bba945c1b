/*
 * A frameless modal window shown while the database host cannot be reached. It closes itself with
 * Accepted once the checks pass, or with Rejected on "Sair", which also sets SairSistema. Timer1
 * starts when the window is shown and checks once a second, calling ServidorResponde and
 * RedeAtiva. Esc and the close box are refused until fechar sets m_podeFechar. PingHostBanco and
 * AlgumaRedeAtiva are the checks over HostBanco and the machine's interfaces.
 */
#include "app/ureconectarrede.h"

#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QNetworkInterface>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Tfreconectarrede::Tfreconectarrede(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("freconectarrede"));
    setModal(true);
    buildLayout();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tfreconectarrede::Timer1Timer);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfreconectarrede::SpeedButton1Click);

    // FormCreate: the installation's animation when there is one, else a drawn one.
    const QString gif = PastaSistema + QStringLiteral("loading.gif");
    if (QFile::exists(gif)) {
        m_movie = new QMovie(gif, QByteArray(), this);
        // The movie is scaled to the viewer's fixed 90×90 size, so buildLayout must have run
        // first.
        m_movie->setScaledSize(GIFViewer1->size());
        GIFViewer1->setMovie(m_movie);
        m_movie->start();
    } else {
        m_animacao = new QTimer(this);
        m_animacao->setInterval(100);
        // The fallback spinner draws twelve dots 30° apart, redrawn every 100 ms.
        connect(m_animacao, &QTimer::timeout, this, [this] {
            QPixmap quadro(GIFViewer1->size());
            quadro.fill(Qt::transparent);
            QPainter p(&quadro);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(quadro.width() / 2.0, quadro.height() / 2.0);
            for (int i = 0; i < 12; ++i) {
                QColor cor(0x0B, 0x59, 0x77);
                // Alpha falls by 20 per position from 255, to as low as 35; with m_passo 0, dot 0
                // is opaque and dot 11 has alpha 35.
                cor.setAlpha(255 - ((i + m_passo) % 12) * 20);
                p.setBrush(cor);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(0, -30), 6, 6);
                p.rotate(30);
            }
            GIFViewer1->setPixmap(quadro);
            // Adding 11 modulo 12 is one step back, so the opaque dot moves to the next position
            // each frame: m_passo 11 makes dot 1 opaque.
            m_passo = (m_passo + 11) % 12;
        });
        m_animacao->start();
    }
}

void Tfreconectarrede::buildLayout()
{
    // A thin frame in the system's colour around a white panel.
    setFixedSize(479, 279);
    // The dialog's own colour shows only in the 4-pixel outer margin around Panel1, and that
    // margin forms the frame.
    setAutoFillBackground(true);
    QPalette moldura = palette();
    moldura.setColor(QPalette::Window, QColor(0x0B, 0x59, 0x77));
    setPalette(moldura);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette branco = Panel1->palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::WindowText, Qt::black);
    branco.setColor(QPalette::ButtonText, Qt::black);
    Panel1->setPalette(branco);

    GIFViewer1 = new QLabel(Panel1);
    GIFViewer1->setObjectName(QStringLiteral("GIFViewer1"));
    GIFViewer1->setFixedSize(90, 90);
    GIFViewer1->setScaledContents(true);

    lblmsg = new QLabel(Panel1);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    lblmsg->setAlignment(Qt::AlignCenter);
    lblmsg->setWordWrap(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(19);
    lblmsg->setFont(tahoma);
    lblmsg->setText(QStringLiteral("FALHA NA CONEXÃO DE REDE, \n"
                                   "VERIFIQUE SUA PLACA DE REDE, \n"
                                   "CABO DE DADOS OU SINAL WIFI.. \n"
                                   "\n"
                                   "AGUARDE RECONEXÃO AUTOMÁTICA!"));

    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Sair"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SpeedButton1->setIcon(QIcon(QStringLiteral(":/icons/32/system-log-out.png")));
    SpeedButton1->setIconSize(QSize(24, 24)); // leaves the message the room its five lines need
    QFont botao(QStringLiteral("Tahoma"));
    botao.setPixelSize(16);
    SpeedButton1->setFont(botao);

    auto *painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(6, 4, 6, 2);
    painel->setSpacing(0);
    painel->addWidget(GIFViewer1, 0, Qt::AlignTop | Qt::AlignLeft);
    painel->addWidget(lblmsg, 1);
    painel->addSpacing(4); // the button's picture keeps off the text
    painel->addWidget(SpeedButton1, 0, Qt::AlignHCenter);

    auto *fora = new QVBoxLayout(this);
    fora->setContentsMargins(4, 4, 4, 4);
    fora->addWidget(Panel1);
}

bool Tfreconectarrede::PingHostBanco()
{
    try {
        // Without DM, or with a port of 0 or less, 3050 is used. Any exception during the ping
        // counts as no answer.
        const int porta = DM ? DM->location().port : 3050;
        return PingServidor(HostBanco, porta > 0 ? porta : 3050, 900);
    } catch (...) {
        return false;
    }
}

bool Tfreconectarrede::AlgumaRedeAtiva()
{
    const QHostAddress host(HostBanco);
    // A local host (empty, a loopback address or "localhost") needs no network, so it counts as
    // reachable.
    if (HostBanco.isEmpty() || host.isLoopback() ||
        HostBanco.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto f = i.flags();
        // Any interface that is up, running and not loopback is enough; whether it leads to the
        // host is left to the ping.
        if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
            !f.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

void Tfreconectarrede::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window is centred on the primary screen's available area each time it is shown.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    // Polling starts on show, not in the constructor, so a window that is built but never shown
    // does not run the checks.
    Timer1->start(); // FormActivate
}

void Tfreconectarrede::Timer1Timer()
{
    // The timer is stopped during the checks so a slow check cannot overlap the next tick. It is
    // restarted only when a check fails.
    Timer1->stop();
    // Both are always asked, the host first.
    const bool servidor = ServidorResponde();
    const bool rede = RedeAtiva();
    if (servidor && rede)
        fechar(QDialog::Accepted);
    else
        Timer1->start();
}

void Tfreconectarrede::SpeedButton1Click()
{
    Timer1->stop();
    // SairSistema is set before the window closes, so the code that opened the window can read it
    // after the Rejected result.
    SairSistema = true;
    fechar(QDialog::Rejected);
}

void Tfreconectarrede::fechar(int resultado)
{
    // Marks the close as wanted, so closeEvent no longer refuses it from here on.
    m_podeFechar = true;
    done(resultado);
}

void Tfreconectarrede::keyPressEvent(QKeyEvent *event)
{
    // Only the network or "Sair" closes the window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void Tfreconectarrede::closeEvent(QCloseEvent *event)
{
    // Without m_podeFechar, a close from the window system, such as Alt+F4, is ignored.
    if (m_podeFechar)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
