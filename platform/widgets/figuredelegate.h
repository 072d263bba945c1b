#pragma once

#include <QStyledItemDelegate>

// Draws the cells of a grid so that no figure (platform/text/figure.h) loses a digit
// unseen: a figure is laid out in the part of its cell the grid shows (a column the view's
// edge or its scroll bar cuts shows the figure whole in what is left of it), and in a smaller
// font, down to SmallestFigureScale of the grid's, where it is wider than that. Only a figure
// that would need less, or a text, is cut, with an ellipsis (its tooltip shows it whole).
class FigureDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The option a cell is drawn with: its own, or for a figure the shown part of the cell
    // and the font it fits in. Exposed for the tests.
    QStyleOptionViewItem figureOption(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const;
};
