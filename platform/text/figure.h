#pragma once

#include <QStringView>

// Whether a text is a figure: an amount, a weight, a percentage, a date, a time or a code,
// with its sign and its unit ("R$", "KG", "%"). A figure must show whole: the screens and
// reports draw it smaller where its box is too narrow rather than cut its digits.
bool isFigure(QStringView text);

// How much smaller a figure may be drawn to show whole, against its own size.
inline constexpr double SmallestFigureScale = 0.6;
