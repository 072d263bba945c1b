#pragma once

#include "platform/widgets/elidinglineedit.h"

// A figure shown to be read, such as a total: read-only, out of the tab order, aligned to
// the right, as wide as its figure or elided with a mark and the whole figure in its
// tooltip (ElidingLineEdit).
//
//     QLineEdit *total = new FigureBox(this);
//     total->setText(FormataValor(13580346791925.89));   // "13.580.346.791.925,89"
class FigureBox : public ElidingLineEdit
{
    Q_OBJECT

public:
    explicit FigureBox(QWidget *parent = nullptr);
};
