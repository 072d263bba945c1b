/*
 * Widens the line edit's size hint to fit the whole text and, when it still does not fit, paints
 * the text elided at its start with the whole text in the tooltip. textRect() is the rectangle
 * used both to measure the elision and to draw. When nothing is elided, painting is left to
 * QLineEdit.
 */
#include "platform/widgets/elidinglineedit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace
{
// QLineEdit's own room around its text.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;
} // namespace

ElidingLineEdit::ElidingLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // updateGeometry makes the layout ask sizeHint again for the new text.
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

QSize ElidingLineEdit::sizeHint() const
{
    // A line edit asks for some 17 characters: more for a longer figure.
    QSize size = QLineEdit::sizeHint();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // Text width plus QLineEdit's margins and the text margins on both sides; the style then adds
    // its frame around this.
    const QSize contents(fontMetrics().horizontalAdvance(text()) + 2 * HorizontalMargin +
                             margins.left() + margins.right() + 2,
                         size.height());
    const int wanted =
        style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width();
    // Never narrower than QLineEdit's own hint.
    size.setWidth(std::max(size.width(), wanted));
    return size;
}

QRect ElidingLineEdit::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins());
    return r.adjusted(HorizontalMargin, VerticalMargin, -HorizontalMargin, -VerticalMargin);
}

QString ElidingLineEdit::shownText() const
{
    if (!mayElide())
        return text();
    // ElideLeft puts "…" at the start, keeping the last digits visible.
    return fontMetrics().elidedText(text(), Qt::ElideLeft, textRect().width());
}

void ElidingLineEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    const bool elided = shown != text();
    // The tooltip is touched only while eliding or right after, so one set elsewhere survives on a
    // text that never elides.
    if (elided || m_tipShown) {
        setToolTip(elided ? text() : QString());
        m_tipShown = elided;
    }
    if (!elided) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The frame as a line edit draws it, the text elided.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::Text));
    painter.drawText(textRect(), int(alignment()), shown);
}
