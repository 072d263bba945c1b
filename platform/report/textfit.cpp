/*
 * Measures text in millimetres and fits it into memo boxes the way the renderer draws it. metrics
 * builds one Metrics per font style at a large pixel size and caches it. fit then checks whether
 * the text fits on one line, wraps paragraphs with QTextLayout, keeps as many lines as the height
 * allows and elides lines with an ellipsis. Width checks first sum cached per-character advances
 * and fall back to shaping the whole string only when that sum is unusable or too wide. The static
 * helpers use the same Metrics, so their line counts and heights agree with fit.
 */
#include "platform/report/textfit.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>
#include <QTextLayout>
#include <array>
#include <cmath>

namespace
{

// Measuring size: ten pixels per point keeps the rounding of advances negligible.
constexpr double pixelsPerPoint = 10.0;
// Slack for rounding, so a text or block exactly at its limit is not counted as running over.
constexpr double tolerance = 1e-3; // mm
const QChar ellipsis(0x2026);

} // namespace

// One font style measured at an enlarged pixel size; mmPerPx turns those pixels back into
// millimetres. latin and others cache each character's advance and are mutable so that const
// queries can fill them.
struct TextFitter::Metrics {
    QFont font;
    QFontMetricsF fm;
    double mmPerPx;
    double lineSpacing, leading, lineHeight;
    mutable std::array<float, 256> latin;
    mutable QHash<char16_t, float> others;

    Metrics(const QFont &f, double mmPerPixel)
        : font(f), fm(f), mmPerPx(mmPerPixel), lineSpacing(fm.lineSpacing() * mmPerPixel),
          leading(fm.leading() * mmPerPixel), lineHeight(fm.height() * mmPerPixel)
    {
        // -1 marks a Latin-1 entry that has not been measured yet.
        latin.fill(-1);
    }

    // Sum of the characters' own advances. With kerning off the shaped text is never
    // wider, so a text this sum lets fit does fit. Negative when a character needs the
    // shaper (tabs, controls, surrogate pairs).
    double quick(QStringView text) const
    {
        double sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Code points below 0x20 include tab and newline. These and surrogates end the quick
            // sum with -1, so the caller shapes the whole string.
            if (u < 0x20 || c.isSurrogate())
                return -1;
            float advance;
            if (u < latin.size()) {
                advance = latin[u];
                if (advance < 0)
                    advance = latin[u] = float(fm.horizontalAdvance(c) * mmPerPx);
            } else {
                auto it = others.constFind(u);
                if (it == others.constEnd())
                    it = others.insert(u, float(fm.horizontalAdvance(c) * mmPerPx));
                advance = *it;
            }
            sum += advance;
        }
        return sum;
    }

    bool fits(const QString &text, double width) const
    {
        const double q = quick(text);
        // A quick sum within the width settles it. Otherwise, including when the quick sum is too
        // wide, the shaped width decides, with the tolerance added.
        return (q >= 0 && q <= width) || fm.horizontalAdvance(text) * mmPerPx <= width + tolerance;
    }

    QStringList wrap(const QString &paragraph, double width) const
    {
        // An empty paragraph stays as one empty line, so blank lines in a text survive wrapping.
        if (paragraph.isEmpty() || fits(paragraph, width))
            return {paragraph};
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Words are broken at their boundaries where possible; a word wider than the box is broken
        // inside.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The box width converted to the layout's pixels, the unit QTextLayout works in for
            // this font.
            line.setLineWidth(width / mmPerPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Spaces left at the end by the break are dropped, so they count neither in elide's
            // fit check nor in alignment.
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
        return lines;
    }

    // The line shortened at its end until it and an ellipsis fit; `cut` says text was
    // left out after it, so the ellipsis goes in even when the line fits as it is.
    QString elide(QString line, double width, bool cut, bool *fitted) const
    {
        *fitted = true;
        if (!cut && fits(line, width))
            return line;
        for (;;) {
            // Trailing spaces are dropped before adding the ellipsis, so it sits right after the
            // last word.
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
            const QString candidate = line + ellipsis;
            if (fits(candidate, width))
                return candidate;
            // Even the ellipsis alone does not fit. It is still returned, and fitted = false makes
            // fit mark the result as clipped.
            if (line.isEmpty()) {
                *fitted = false;
                return candidate;
            }
            // A trailing low surrogate is removed with its high surrogate, so the pair is never
            // split.
            line.chop(line.size() > 1 && line.back().isLowSurrogate() ? 2 : 1);
        }
    }
};

TextFitter::TextFitter() = default;
TextFitter::~TextFitter() = default;

bool TextFitter::available()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont TextFitter::font(const QString &family, double pointSize, bool bold, bool italic,
                       bool underline)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Advances then scale with the size alone, the same on every device; and no
    // ligatures, so that the PDF's text reads "fi" where the report says "fi".
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

const TextFitter::Metrics *TextFitter::metrics(const QString &family, double size, bool bold,
                                               bool italic)
{
    // Underline is left out of the key because it does not change advances.
    const QString key = family + QLatin1Char('\x1f') + QString::number(size) +
                        QLatin1Char(bold ? 'b' : '-') + QLatin1Char(italic ? 'i' : '-');
    auto it = m_metrics.constFind(key);
    if (it != m_metrics.constEnd())
        return it->get();
    QFont f = font(family, size, bold, italic);
    // Ten pixels per point: a 10 pt size is measured at 100 px, and mmPerPx = 10 / 72 * 25.4 / 100
    // ≈ 0.0353 mm per pixel.
    const int pixels = std::max(1, int(std::lround(size * pixelsPerPoint)));
    f.setPixelSize(pixels);
    auto metrics = std::make_shared<Metrics>(f, size / 72.0 * 25.4 / pixels);
    m_metrics.insert(key, metrics);
    return metrics.get();
}

bool TextFitter::fitsOnOneLine(const Metrics &m, const QString &text, double boxWidth)
{
    // A newline makes the text multi-line, which never counts as fitting on one line.
    return !text.contains(QLatin1Char('\n')) && m.fits(text, boxWidth - 2 * padding);
}

double TextFitter::lineWidth(const Metrics &m, const QString &text)
{
    const double q = m.quick(text);
    return (q >= 0 ? q : m.fm.horizontalAdvance(text) * m.mmPerPx) + 2 * padding;
}

int TextFitter::linesIn(const Metrics &m, double height)
{
    // n lines need n * spacing - leading, so the leading is added back once before dividing. For
    // example, spacing 4.5 mm, leading 0.5 and height 13 give 13.5 / 4.5 = 3 lines; the tolerance
    // lets an exact quotient count.
    return std::max(0, int(std::floor((height + m.leading) / m.lineSpacing + tolerance)));
}

double TextFitter::linesHeight(const Metrics &m, int lines)
{
    return lines <= 0 ? 0.0 : lines * m.lineSpacing - m.leading;
}

TextFitter::Result TextFitter::fit(const Metrics &m, const QString &text, const QSizeF &box,
                                   bool wrap, bool stretch, double maxHeight) const
{
    // Start with the text unchanged, the box's own height and no clipping.
    Result result{text, box.height(), false};
    const double width = box.width() - 2 * padding;
    const bool oneLine = !text.contains(QLatin1Char('\n'));
    if (oneLine && m.fits(text, width)) {
        // A single line that fits is clipped only when it is taller than the box.
        result.clip = m.lineHeight > box.height() + tolerance;
        return result;
    }
    // Stretching always wraps.
    wrap = wrap || stretch;
    QStringList lines;
    if (oneLine) {
        lines = wrap ? m.wrap(text, width) : QStringList{text};
    } else {
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            if (wrap)
                lines += m.wrap(paragraph, width);
            else
                lines << paragraph;
        }
    }
    // A stretching memo may grow to maxHeight but never below its own height.
    const double limit = stretch ? std::max(box.height(), maxHeight) : box.height();
    // At least one line is kept even when the box is lower than a line, so some text always shows.
    const int room = std::max(1, int(std::floor((limit + m.leading) / m.lineSpacing + tolerance)));
    // When lines are dropped, only the last kept line gets an ellipsis even if it fits as it is.
    const bool cut = lines.size() > room;
    if (cut)
        lines.resize(room);
    bool allFit = true;
    for (int i = 0; i < lines.size(); ++i) {
        bool fitted = true;
        // Every line is elided, since lines that are not wrapped can be wider than the box.
        lines[i] = m.elide(lines.at(i), width, cut && i == lines.size() - 1, &fitted);
        allFit = allFit && fitted;
    }
    result.text = lines.join(QLatin1Char('\n'));
    const double block = lines.size() * m.lineSpacing - m.leading;
    // The stretched height is the block clamped between the box height and the limit. For example,
    // 2 lines at spacing 4.5 and leading 0.5 in a 5 mm box give 8.5 mm.
    if (stretch)
        result.height = std::max(box.height(), std::min(block, limit));
    // Clipped when some line could not fit even as an ellipsis, or when the kept lines still
    // exceed the final height, as with the single line forced into a low box.
    result.clip = !allFit || block > result.height + tolerance;
    return result;
}
