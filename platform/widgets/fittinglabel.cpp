#include "platform/widgets/fittinglabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace
{
// What the label asks for at least: a short figure in its own font.
const QString ShortFigure = QStringLiteral("0.000,00");
} // namespace

FittingLabel::FittingLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FittingLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    size.setWidth(fontMetrics().horizontalAdvance(ShortFigure) + m.left() + m.right() +
                  2 * margin());
    return size;
}

QSize FittingLabel::sizeHint() const
{
    return QLabel::sizeHint().expandedTo(minimumSizeHint());
}

QFont FittingLabel::shownFont() const
{
    QFont f = font();
    const int room = contentsRect().width() - 2 * margin();
    const int needed = fontMetrics().horizontalAdvance(text());
    if (needed <= room || room <= 0 || needed <= 0)
        return f;
    // A little under the exact ratio: glyph widths do not scale exactly with the size.
    f.setPointSizeF(std::max(1.0, f.pointSizeF() * room / needed * 0.97));
    return f;
}

qreal FittingLabel::shownPointSize() const
{
    return shownFont().pointSizeF();
}

void FittingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.drawText(r, int(alignment()) | Qt::TextSingleLine, text());
}
