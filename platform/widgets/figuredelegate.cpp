/*
 * figureOption() works out the option that paint() hands to the base delegate. For a cell whose
 * text isFigure(), it narrows the rect to the part the view shows. When the text is wider than the
 * room the style leaves, it tries point sizes down in steps of 0.1 until one fits or
 * SmallestFigureScale is reached. Any other cell keeps its option unchanged.
 */
#include "platform/widgets/figuredelegate.h"

#include "platform/text/figure.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>

#include <cmath>

QStyleOptionViewItem FigureDelegate::figureOption(const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // The filled copy is used only to measure. The returned option copies the caller's and changes
    // only its rect and font.
    initStyleOption(&opt, index);
    if (opt.text.isEmpty() || !isFigure(opt.text))
        return option;
    QStyleOptionViewItem out = option;
    // Where the view cuts the cell, the figure goes in the part that shows.
    if (const auto *view = qobject_cast<const QAbstractScrollArea *>(opt.widget)) {
        // opt.rect is narrowed as well, so the room is measured on the shown part.
        const QRect shown = opt.rect.intersected(view->viewport()->rect());
        if (!shown.isEmpty())
            out.rect = opt.rect = shown;
    }
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // The room the style gives the text: the cell less its margins and any icon.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    double room = opt.rect.width() - 2 * margin;
    if (opt.features & QStyleOptionViewItem::HasDecoration)
        room -= opt.decorationSize.width() + margin;
    const double needed = QFontMetricsF(opt.font).horizontalAdvance(opt.text);
    if (needed <= room || room <= 0)
        return out;
    const double size = opt.font.pointSizeF() > 0 ? opt.font.pointSizeF()
                                                   : QFontInfo(opt.font).pointSizeF();
    QFont smaller = opt.font;
    // The start is the scaled size rounded down to a tenth: size 10, room 80 and needed 100 start
    // at 8.0. The epsilon lets the lowest size pass despite float error. If no size fits, the
    // original font is kept and the style elides the text.
    for (double s = std::floor(size * room / needed * 10) / 10;
         s >= size * SmallestFigureScale - 1e-9; s -= 0.1) {
        smaller.setPointSizeF(s);
        if (QFontMetricsF(smaller).horizontalAdvance(opt.text) <= room) {
            out.font = smaller;
            return out;
        }
    }
    return out;
}

void FigureDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, figureOption(option, index), index);
}
