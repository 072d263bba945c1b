/*
 * Sets up a read-only, unfocusable, right-aligned line edit for figures.
 */
#include "platform/widgets/figurebox.h"

FigureBox::FigureBox(QWidget *parent) : ElidingLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}
