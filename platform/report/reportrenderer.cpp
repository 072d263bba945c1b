/*
 * Turns prepared report pages into painter calls for screens, images, printers and PDF files, and
 * writes a report's plain text. Page geometry is held in millimetres. Scale turns it into device
 * units from the dpi passed in. PageDrawer walks each page's items and draws memos, lines,
 * rectangles and pictures with fonts made by TextFitter::font. exportPdf and print keep one
 * PageDrawer across all pages, so its font caches are reused; paintPage and pageImage make a fresh
 * one per page. PDF and text export throw std::runtime_error on failure, while printing returns
 * false.
 */
#include "platform/report/reportrenderer.h"

#include "platform/report/textfit.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Device units per millimetre on each axis: at 300 dpi, x is 300 / 25.4 ≈ 11.81, so a 10 mm width
// becomes about 118 device units.
struct Scale {
    double x, y;
    QRectF rect(const QRectF &mm) const
    {
        return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y);
    }
    QPointF point(const QPointF &mm) const { return QPointF(mm.x() * x, mm.y() * y); }
};

// The width is frameWidth in millimetres scaled to device units, but never under 0.5, so a
// zero-width frame still shows as a hairline. Flat caps keep each side from running past the
// rectangle's corners.
QPen penFor(const PreparedObject &o, const Scale &s)
{
    QPen pen(o.color);
    pen.setWidthF(std::max(0.5, o.frameWidth * s.x));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Each side flag is tested on its own, so any subset of the four sides can be drawn. The pen set
// here stays on the painter after the call.
void drawFrame(QPainter &p, const PreparedObject &o, const QRectF &r, const Scale &s)
{
    if (o.frame == ReportObject::NoFrame)
        return;
    p.setPen(penFor(o, s));
    if (o.frame & ReportObject::LeftSide)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frame & ReportObject::TopSide)
        p.drawLine(r.topLeft(), r.topRight());
    if (o.frame & ReportObject::RightSide)
        p.drawLine(r.topRight(), r.bottomRight());
    if (o.frame & ReportObject::BottomSide)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Draws the items of pages on one painter. Fonts are made once per style and set only
// when the style changes; a text is clipped only when it would run out of its box.
class PageDrawer
{
public:
    // dpi / 25.4 gives device units per millimetre. dpiY is kept as well, because fontOf needs it
    // to turn layout point sizes into sizes on the device.
    PageDrawer(QPainter &painter, double dpiX, double dpiY)
        : p(painter), s{dpiX / 25.4, dpiY / 25.4}, dpiY(dpiY)
    {
    }

    void draw(const PreparedPage &page)
    {
        // The pages of a report share their list of objects.
        if (!page.objects.isSharedWith(objects)) {
            // A page with another object list resets the per-object font pointers to null, so
            // fontOf looks them up again. byStyle is kept, so fonts of a style already seen are
            // reused.
            objects = page.objects;
            fonts.assign(objects.size(), nullptr);
        }
        // save and restore bracket the page, so the render hints, fonts and pens set while drawing
        // do not leak into the caller's painter.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The cached font and pen describe the state from before the last restore. Clearing them
        // makes the first text of each page set its font and colour again instead of trusting a
        // stale painter state.
        currentFont = nullptr;
        currentPen = QColor();
        for (const PreparedItem &item : page.items)
            drawItem(page, item);
        p.restore();
    }

private:
    // Looks in two caches: fonts, by object index, and byStyle, keyed by family, size and flags,
    // so objects of the same style share one QFont. Keeping a pointer into byStyle is possible
    // because std::map does not move its elements.
    const QFont &fontOf(int object)
    {
        if (const QFont *f = fonts.at(object))
            return *f;
        const PreparedObject &o = objects.at(object);
        // Point size on this device that gives the layout's size at the dpi asked for.
        const int deviceDpi = p.device() ? p.device()->logicalDpiY() : 72;
        // The result draws text as tall as fontSize points would be at dpiY. For example, a 10 pt
        // memo drawn at dpiY 192 on a device reporting 96 logical dpi gets 10 * 192 / 96 = 20 pt.
        // A device without dpi counts as 72, and max(1, …) keeps the division off zero.
        const double size = o.fontSize * dpiY / std::max(1, deviceDpi);
        // The '\x1f' separator keeps a family name that ends in digits from running into the size
        // in the key.
        const QString key = o.fontFamily + QLatin1Char('\x1f') + QString::number(size) +
                            QLatin1Char(o.bold ? 'b' : '-') + QLatin1Char(o.italic ? 'i' : '-') +
                            QLatin1Char(o.underline ? 'u' : '-');
        auto it = byStyle.find(key);
        if (it == byStyle.end())
            it = byStyle
                     .emplace(key,
                              TextFitter::font(o.fontFamily, size, o.bold, o.italic, o.underline))
                     .first;
        fonts[object] = &it->second;
        return it->second;
    }

    void drawText(const PreparedItem &item, const PreparedObject &o, const QRectF &r)
    {
        const QFont &font = fontOf(item.object);
        // Comparing addresses is enough, because equal styles share one QFont in byStyle. setFont
        // is skipped while consecutive texts use the same style.
        if (&font != currentFont) {
            p.setFont(font);
            currentFont = &font;
        }
        // currentPen holds the last text colour set. Frames, lines and rectangles reset it to an
        // invalid QColor, so the next text sets its pen again.
        if (o.color != currentPen) {
            p.setPen(o.color);
            currentPen = o.color;
        }
        // The padding is scaled only horizontally, matching the box width minus twice the padding
        // that TextFitter fits text into.
        const double pad = TextFitter::padding * s.x;
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        if (item.clip) {
            p.save();
            // The clip rectangle reaches one device unit above and below the box, so glyph parts
            // that touch its edge are not shaved off.
            p.setClipRect(r.adjusted(0, -1, 0, 1));
        }
        if (!item.text.contains(QLatin1Char('\n'))) {
            p.drawText(inner, int(o.alignment), item.text);
        } else {
            // Line by line at the font's own spacing: the lines were broken to fit this box.
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            const QFontMetricsF fm(font, p.device());
            const double spacing = fm.lineSpacing();
            // The same height as TextFitter::linesHeight: n lines minus one trailing leading. For
            // example, 3 lines with spacing 50 and leading 4 give a block of 146.
            const double block = lines.size() * spacing - fm.leading();
            double top = inner.top();
            // Bottom alignment ends the block at the inner bottom. Neither top nor bottom centres
            // it. A block taller than the box then starts above the box top.
            if (o.alignment & Qt::AlignBottom)
                top = inner.bottom() - block;
            else if (!(o.alignment & Qt::AlignTop))
                top = inner.top() + (inner.height() - block) / 2;
            // Each line is drawn top-aligned in its own band of one line spacing, so lines stack
            // at exactly the spacing TextFitter measured, keeping only the horizontal alignment.
            const int flags = int(o.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            for (const QString &line : lines) {
                p.drawText(QRectF(inner.left(), top, inner.width(), spacing), flags, line);
                top += spacing;
            }
        }
        if (item.clip)
            p.restore();
    }

    void drawItem(const PreparedPage &page, const PreparedItem &item)
    {
        const PreparedObject &o = objects.at(item.object);
        // item.rect() is in millimetres. It is converted once here for every kind.
        const QRectF r = s.rect(item.rect());
        switch (o.kind) {
        case ReportObject::Kind::Memo:
            // Fill, then text, then frame, so the frame lines lie over both background and text.
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            if (!item.text.isEmpty())
                drawText(item, o, r);
            if (o.frame != ReportObject::NoFrame) {
                drawFrame(p, o, r, s);
                // drawFrame sets its own pen, so the cached text colour no longer matches the
                // painter.
                currentPen = QColor();
            }
            break;
        case ReportObject::Kind::Line:
            p.setPen(penFor(o, s));
            currentPen = QColor();
            // A line runs from the item's top-left to its bottom-right corner. A rectangle of zero
            // height gives a horizontal line, and one of zero width a vertical line.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportObject::Kind::Rect:
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            p.setPen(penFor(o, s));
            currentPen = QColor();
            // No brush, so drawRect only outlines; any fill was already done by fillRect.
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case ReportObject::Kind::Picture:
            // A negative index means the item has no image. A missing or null image draws nothing,
            // but the frame below is still drawn.
            if (item.image >= 0 && !page.images.at(item.image).isNull()) {
                const QImage &image = page.images.at(item.image);
                QRectF target = r;
                // The image is scaled to the largest size inside r that keeps its ratio, then
                // centred. For example, a 200×100 image in a 50×50 mm box takes 50×25 mm, with
                // 12.5 mm free above and below.
                if (o.keepAspect) {
                    QSizeF size = image.size();
                    size.scale(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.topLeft(), size);
                    target.moveCenter(r.center());
                }
                p.drawImage(target, image);
            }
            drawFrame(p, o, r, s);
            currentPen = QColor();
            break;
        }
    }

    QPainter &p;
    Scale s;
    double dpiY;
    QList<PreparedObject> objects;
    // These entries point into byStyle, so nothing may be erased from byStyle while they are in
    // use.
    std::vector<const QFont *> fonts; // by object
    std::map<QString, QFont> byStyle; // keeps its fonts in place
    const QFont *currentFont = nullptr;
    QColor currentPen;
};

} // namespace

namespace ReportRenderer {

void paintPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY)
{
    // A temporary drawer, so no font cache is shared between calls.
    PageDrawer(painter, dpiX, dpiY).draw(page);
}

QImage pageImage(const PreparedPage &page, double dpi)
{
    // Paper millimetres to pixels, rounded: a 210 mm wide page at 96 dpi gives round(793.7) = 794
    // pixels.
    const QSize size(int(std::lround(page.paperSize.width() * dpi / 25.4)),
                     int(std::lround(page.paperSize.height() * dpi / 25.4)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image starts with undefined contents, so it is filled white first.
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, page, dpi, dpi);
    return image;
}

void exportPdf(const PreparedReport &report, const QString &fileName, const QString &title)
{
    // Opening the file once before QPdfWriter reports an unwritable path with the system's error
    // text; painter.begin below gives only a bool.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(fileName, probe.errorString())
                                     .toStdString());
    probe.close();
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Veltranosis"));
    writer.setTitle(title);
    // PageDrawer scales by writer.resolution(), so this fixes the PDF's device units at 300 per
    // inch.
    writer.setResolution(300);
    // Zero margins put the painter origin at the paper corner, where the pages' millimetre
    // coordinates start.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto pageSize = [](const PreparedPage &pg) {
        return QPageSize(pg.paperSize, QPageSize::Millimeter);
    };
    // The first page's size is set before begin, since the first page takes the size set at that
    // time. Every later page sets its size just before newPage.
    if (!report.pages.isEmpty())
        writer.setPageSize(pageSize(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName).toStdString());
    // One drawer for every page, so each font style is built only once per export.
    PageDrawer drawer(painter, writer.resolution(), writer.resolution());
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(report.pages.at(i)));
            writer.newPage();
        }
        drawer.draw(report.pages.at(i));
    }
    painter.end();
}

bool print(const PreparedReport &report, QPrinter &printer)
{
    // Full-page mode puts the origin at the paper corner rather than at the printable area,
    // matching the layout's millimetre coordinates.
    printer.setFullPage(true);
    if (!report.pages.isEmpty())
        printer.setPageSize(QPageSize(report.pages.first().paperSize, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The printer's logical dpi sets the scale, so millimetres map to its own device units.
    PageDrawer drawer(painter, printer.logicalDpiX(), printer.logicalDpiY());
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageSize(QPageSize(report.pages.at(i).paperSize, QPageSize::Millimeter));
            // A failed page break stops printing at once with false.
            if (!printer.newPage())
                return false;
        }
        drawer.draw(report.pages.at(i));
    }
    // The result of end() is returned, so a job that fails while finishing also yields false.
    return painter.end();
}

bool print(const PreparedReport &report, const QString &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    // isValid is checked first, so an unknown name or a system without printers fails with false
    // before any page is drawn.
    return printer.isValid() && print(report, printer);
}

void exportText(const PreparedReport &report, const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(report.toText().toUtf8()) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(fileName, f.errorString())
                                     .toStdString());
}

} // namespace ReportRenderer
