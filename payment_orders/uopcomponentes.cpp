#include "payment_orders/uopcomponentes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *Botao(const QString &nome, const QString &texto, QWidget *dono)
{
    auto *b = new QPushButton(texto, dono);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QLineEdit *Total(const QString &nome, QWidget *dono)
{
    auto *e = new QLineEdit(dono);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(120);
    return e;
}

QWidget *Rotulado(const QString &rotulo, QWidget *campo, QWidget *dono)
{
    auto *w = new QWidget(dono);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto *label = new QLabel(rotulo, w);
    label->setBuddy(campo);
    l->addWidget(label);
    l->addWidget(campo);
    return w;
}

QIcon IconeSituacao(const QColor &cor, bool aberta, bool cancelada)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(aberta ? QColor(0x80, 0x80, 0x80) : cor.darker(130), 1.2));
    g.setBrush(cor);
    g.drawEllipse(QRectF(2, 2, 12, 12));
    if (cancelada) {
        g.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        g.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return QIcon(p);
}
