/*
 * A frameless, window-modal box showing a counter label above a progress bar during long loops.
 * iniciar sets the total, centres the box on the owner's window and shows it. passo(n) moves the
 * bar and writes "n/total", and mensagem replaces the counter text. Each call runs pending events,
 * so the box repaints while the caller's loop keeps the thread.
 */
#include "payment_orders/uprogressbar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TFProgressBar::TFProgressBar(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FProgressBar"));
    setWindowModality(Qt::WindowModal);
    buildLayout();
}

void TFProgressBar::buildLayout()
{
    lblcontador = new QLabel(this);
    lblcontador->setObjectName(QStringLiteral("lblcontador"));
    lblcontador->setAlignment(Qt::AlignCenter);
    QFont fonte = lblcontador->font();
    fonte.setBold(true);
    lblcontador->setFont(fonte);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblcontador);
    layout->addWidget(pb);
    setStyleSheet(QStringLiteral("TFProgressBar { border: 1px solid #808080; }"));
    resize(360, 80);
}

void TFProgressBar::iniciar(int total)
{
    m_total = total;
    // A total of 0 gives the range 0..1, not 0..0, which QProgressBar draws as busy. The label
    // still reads "0/0".
    pb->setRange(0, std::max(total, 1));
    pb->setValue(0);
    lblcontador->setText(QStringLiteral("0/") + QString::number(total));
    if (QWidget *principal = parentWidget() ? parentWidget()->window() : nullptr)
        move(principal->geometry().center() - rect().center());
    show();
    repintar();
}

void TFProgressBar::passo(int n)
{
    pb->setValue(n);
    lblcontador->setText(QString::number(n) + QLatin1Char('/') + QString::number(m_total));
    repintar();
}

void TFProgressBar::mensagem(const QString &texto)
{
    lblcontador->setText(texto);
    repintar();
}

void TFProgressBar::repintar()
{
    // Input is held back by the modality; timers and painting go on.
    QApplication::processEvents();
}
