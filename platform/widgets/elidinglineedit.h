#pragma once

#include <QLineEdit>

// A line edit for figures that never hides their first digits without a mark: it asks its
// layout for room for the whole text and, squeezed narrower all the same, draws the text
// with "…" where the hidden digits are, the whole text then in its tooltip. A QLineEdit
// alone scrolls a long text to its end and cuts the start silently. While the user types
// in it (mayElide() false) it draws as a line edit does, cursor and all.
class ElidingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ElidingLineEdit(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The text as it is drawn now: the whole text, or it elided with "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual bool mayElide() const { return true; }

private:
    QRect textRect() const;

    bool m_tipShown = false; // the tooltip holds the text elided on screen
};
