#pragma once

#include <QLabel>

// One line of text shown large, such as the total to pay, that never widens its window: it
// asks its layout for no more width than a short figure, and given less room than its text
// needs it draws the whole text in a smaller font, never cut.
//
//     auto *total = new FittingLabel(painel);
//     total->setFont(grande);                       // the size it has when there is room
//     total->setText("9.999.999.999.999,99");
class FittingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FittingLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The point size the text is drawn in now: the font's own, or smaller to fit.
    qreal shownPointSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont shownFont() const;
};
