#include "platform/report/reportrenderer.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <stdexcept>

namespace {

struct Scale {
    double x, y;
    QRectF rect(const QRectF &mm) const
    {
        return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y);
    }
    QPointF point(const QPointF &mm) const { return QPointF(mm.x() * x, mm.y() * y); }
};

QPen penFor(const ReportObject &o, const Scale &s)
{
    QPen pen(o.color);
    pen.setWidthF(std::max(0.5, o.frameWidth * s.x));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawFrame(QPainter &p, const ReportObject &o, const QRectF &r, const Scale &s)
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

void drawItem(QPainter &p, const PreparedItem &item, const Scale &s, double dpiY)
{
    const ReportObject &o = item.object;
    const QRectF r = s.rect(o.geometry);
    switch (o.kind) {
    case ReportObject::Kind::Memo: {
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        QFont font(o.fontFamily);
        font.setPixelSize(std::max(1, int(std::lround(o.fontSize * dpiY / 72.0))));
        font.setBold(o.bold);
        font.setItalic(o.italic);
        font.setUnderline(o.underline);
        p.setFont(font);
        p.setPen(o.color);
        const double pad = 0.6 * s.x;
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        int flags = int(o.alignment);
        if (o.wordWrap)
            flags |= Qt::TextWordWrap;
        p.save();
        p.setClipRect(r.adjusted(0, -1, 0, 1));
        p.drawText(inner, flags, o.text);
        p.restore();
        drawFrame(p, o, r, s);
        break;
    }
    case ReportObject::Kind::Line:
        p.setPen(penFor(o, s));
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ReportObject::Kind::Rect:
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        p.setPen(penFor(o, s));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    case ReportObject::Kind::Picture:
        if (!item.image.isNull()) {
            QRectF target = r;
            if (o.keepAspect) {
                QSizeF size = item.image.size();
                size.scale(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), size);
                target.moveCenter(r.center());
            }
            p.drawImage(target, item.image);
        }
        drawFrame(p, o, r, s);
        break;
    }
}

} // namespace

namespace ReportRenderer {

void paintPage(QPainter &painter, const PreparedPage &page, double dpiX, double dpiY)
{
    const Scale s{dpiX / 25.4, dpiY / 25.4};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PreparedItem &item : page.items)
        drawItem(painter, item, s, dpiY);
    painter.restore();
}

QImage pageImage(const PreparedPage &page, double dpi)
{
    const QSize size(int(std::lround(page.paperSize.width() * dpi / 25.4)),
                     int(std::lround(page.paperSize.height() * dpi / 25.4)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, page, dpi, dpi);
    return image;
}

void exportPdf(const PreparedReport &report, const QString &fileName, const QString &title)
{
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(fileName, probe.errorString())
                                     .toStdString());
    probe.close();
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Veltranosis"));
    writer.setTitle(title);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto pageSize = [](const PreparedPage &pg) {
        return QPageSize(pg.paperSize, QPageSize::Millimeter);
    };
    if (!report.pages.isEmpty())
        writer.setPageSize(pageSize(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName).toStdString());
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(report.pages.at(i)));
            writer.newPage();
        }
        paintPage(painter, report.pages.at(i), writer.resolution(), writer.resolution());
    }
    painter.end();
}

bool print(const PreparedReport &report, QPrinter &printer)
{
    printer.setFullPage(true);
    if (!report.pages.isEmpty())
        printer.setPageSize(QPageSize(report.pages.first().paperSize, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageSize(QPageSize(report.pages.at(i).paperSize, QPageSize::Millimeter));
            if (!printer.newPage())
                return false;
        }
        paintPage(painter, report.pages.at(i), printer.logicalDpiX(), printer.logicalDpiY());
    }
    return painter.end();
}

bool print(const PreparedReport &report, const QString &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    return printer.isValid() && print(report, printer);
}

void exportText(const PreparedReport &report, const QString &fileName)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(report.toText().toUtf8()) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(fileName, f.errorString())
                                     .toStdString());
}

} // namespace ReportRenderer
