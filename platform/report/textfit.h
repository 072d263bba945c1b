#pragma once

#include <QFont>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <memory>

// Fits memo texts into their boxes as the renderer will draw them: the lines a wrapping
// memo breaks into, the height a stretching memo needs, and an ellipsis where a text is
// cut. Widths are measured once per font style, at a large size and without hinting or
// kerning, so they hold on screen, paper and PDF alike. Lengths are millimetres.
class TextFitter
{
public:
    // Space kept free left and right of a memo's text.
    static constexpr double padding = 0.6;

    struct Result {
        QString text;      // lines joined by '\n'
        double height = 0; // of the box: the memo's own, or more for a stretching memo
        bool clip = false; // even so the text runs out of the box
    };
    struct Metrics;

    TextFitter();
    ~TextFitter();

    // Fonts can be measured only with a QGuiApplication; without one nothing is fitted.
    static bool available();
    // The font memos draw with, at a point size for the painter's device.
    static QFont font(const QString &family, double pointSize, bool bold, bool italic,
                      bool underline = false);

    // Metrics of a font style, kept for the life of the fitter.
    const Metrics *metrics(const QString &family, double size, bool bold, bool italic);
    // wrap: break lines at the box's width; stretch: wrap and grow up to maxHeight.
    Result fit(const Metrics &metrics, const QString &text, const QSizeF &box, bool wrap,
               bool stretch, double maxHeight) const;
    // Whether a one-line text fits a box of that width as it stands.
    static bool fitsOnOneLine(const Metrics &metrics, const QString &text, double boxWidth);
    // The text's width on one line, padding included.
    static double lineWidth(const Metrics &metrics, const QString &text);
    // How many lines of the font a box of that height holds, and the height of n lines.
    static int linesIn(const Metrics &metrics, double height);
    static double linesHeight(const Metrics &metrics, int lines);

private:
    QHash<QString, std::shared_ptr<Metrics>> m_metrics;
};
