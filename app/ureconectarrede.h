#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QMovie;
class QTimer;
class QToolButton;
class QWidget;

// Covers the screen while the database connection is lost: tests the network and the
// database host once a second and closes itself when both answer; "Sair" ends the system.
class Tfreconectarrede : public QDialog
{
    Q_OBJECT

public:
    explicit Tfreconectarrede(QWidget *parent = nullptr);

    bool SairSistema = false;

    // The two tests of the timer; tests replace them.
    std::function<bool()> ServidorResponde = &Tfreconectarrede::PingHostBanco;
    std::function<bool()> RedeAtiva = &Tfreconectarrede::AlgumaRedeAtiva;

    // Pings HostBanco at the database port; an error counts as no answer.
    static bool PingHostBanco();
    // Some network link other than loopback is up; a database on this machine needs none.
    static bool AlgumaRedeAtiva();

    void Timer1Timer();
    void SpeedButton1Click();

    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void fechar(int resultado);

    QWidget *Panel1 = nullptr;
    QLabel *GIFViewer1 = nullptr;
    QLabel *lblmsg = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMovie *m_movie = nullptr;
    QTimer *m_animacao = nullptr;
    int m_passo = 0;
    bool m_podeFechar = false;
};
