#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

// One column of a data grid: the values kept in a grid layout file, plus the title style
// the sort clicks set (not kept).
struct GridColumn {
    QString fieldName;
    QString title;
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    QStringList keyList;
    int alignment = 0; // 0 left, 1 right, 2 centre
    QString color = QStringLiteral("clWindow");
    QString titleColor = QStringLiteral("clBtnFace");
    int titleAlignment = 0;

    QColor titleFontColor = QColor(Qt::black);
    bool titleBold = false;
};

namespace GridColors
{
// A colour as the layout files write it: a name such as "clWindow" or "clRed", "$00BBGGRR"
// (blue-green-red) or a decimal number. Invalid when the text is none of these.
QColor fromText(const QString &text, bool *ok = nullptr);
// The name when the colour has one, otherwise "$00BBGGRR".
QString toText(const QColor &color);
} // namespace GridColors

Qt::Alignment alignmentFromCode(int code);
