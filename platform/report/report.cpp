#include "platform/report/report.h"

#include "platform/report/textfit.h"
#include "platform/text/figure.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Stands for the total of pages until the preparation knows it.
const QString totalPagesMark = QStringLiteral("\uE000TP\uE001");

struct Segment {
    bool expression = false;
    QString text;
};

QList<Segment> parseText(const QString &text)
{
    QList<Segment> segments;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('[')) {
            const int close = int(text.indexOf(QLatin1Char(']'), i + 1));
            if (close > i) {
                if (!literal.isEmpty())
                    segments << Segment{false, literal};
                literal.clear();
                segments << Segment{true, text.mid(i + 1, close - i - 1)};
                i = close + 1;
                continue;
            }
        }
        literal += text.at(i);
        ++i;
    }
    if (!literal.isEmpty())
        segments << Segment{false, literal};
    return segments;
}

// Mask sections positive;negative;zero of '#,##0.00' style masks.
QString formatNumber(double value, const QString &mask)
{
    const QStringList sections = mask.split(QLatin1Char(';'));
    QString section = sections.value(0);
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        value = -value;
    }
    static const QRegularExpression pattern(QStringLiteral("[#0,.]*[#0][#0,.]*"));
    const auto m = pattern.match(section);
    if (!m.hasMatch())
        return section;
    const QString digits = m.captured(0);
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(digits.size()) - dot - 1;
    const bool group = digits.contains(QLatin1Char(','));
    QLocale locale;
    if (!group)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString number = locale.toString(value, 'f', decimals);
    return section.left(m.capturedStart(0)) + number + section.mid(m.capturedEnd(0));
}

} // namespace

PreparedObject PreparedObject::from(const ReportObject &o)
{
    PreparedObject p;
    p.name = o.name;
    p.kind = o.kind;
    p.fontFamily = o.fontFamily;
    p.fontSize = o.fontSize;
    p.bold = o.bold;
    p.italic = o.italic;
    p.underline = o.underline;
    p.alignment = o.alignment;
    p.frame = o.frame;
    p.frameWidth = o.frameWidth;
    p.color = o.color;
    p.fill = o.fill;
    p.keepAspect = o.keepAspect;
    return p;
}

void PreparedPage::add(const ReportObject &object, const QImage &image)
{
    PreparedItem item;
    item.text = object.text;
    item.x = float(object.geometry.x());
    item.y = float(object.geometry.y());
    item.width = float(object.geometry.width());
    item.height = float(object.geometry.height());
    item.clip = true;
    item.object = int(objects.size());
    objects << PreparedObject::from(object);
    if (!image.isNull()) {
        item.image = int(images.size());
        images << image;
    }
    items << item;
}

QStringList PreparedPage::texts() const
{
    QStringList result;
    for (const PreparedItem &item : items) {
        if (objectOf(item).kind == ReportObject::Kind::Memo)
            result << item.text;
    }
    return result;
}

const PreparedItem *PreparedPage::item(const QString &objectName, int occurrence) const
{
    for (const PreparedItem &item : items) {
        if (objectOf(item).name.compare(objectName, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
            return &item;
    }
    return nullptr;
}

QString PreparedReport::toText() const
{
    constexpr double columnWidth = 2.0; // mm per character
    QStringList out;
    for (const PreparedPage &page : pages) {
        QList<const PreparedItem *> memos;
        for (const PreparedItem &item : page.items) {
            if (page.objectOf(item).kind == ReportObject::Kind::Memo &&
                !item.text.trimmed().isEmpty())
                memos << &item;
        }
        std::stable_sort(memos.begin(), memos.end(), [](auto a, auto b) {
            if (std::abs(a->rect().top() - b->rect().top()) > 1.0)
                return a->rect().top() < b->rect().top();
            return a->rect().left() < b->rect().left();
        });
        QStringList lines;
        double lineTop = -1000;
        QString line;
        for (const PreparedItem *item : memos) {
            if (std::abs(item->rect().top() - lineTop) > 1.0) {
                if (lineTop > -1000)
                    lines << line;
                line.clear();
                lineTop = item->rect().top();
            }
            QString text = item->text.simplified();
            int column = int(std::lround(item->rect().left() / columnWidth));
            const int width = int(item->rect().width() / columnWidth);
            const Qt::Alignment alignment = page.objectOf(*item).alignment;
            if (alignment & Qt::AlignRight)
                column += std::max(0, width - int(text.size()));
            else if (alignment & Qt::AlignHCenter)
                column += std::max(0, (width - int(text.size())) / 2);
            if (line.size() < column)
                line += QString(column - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += text;
        }
        if (lineTop > -1000)
            lines << line;
        out << lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out.join(QLatin1Char('\f'));
}

// ---- Preparation

namespace
{

// Where [PAGE#] goes until the band's page is known.
const QString pageNumberMark = QStringLiteral("\uE000PG\uE001");

// A piece of a memo's text, resolved once per preparation.
struct Part {
    enum class Kind { Literal, PageNumber, TotalPages, Field, Name };
    Kind kind = Kind::Literal;
    QString text;                       // the literal, the field or the expression
    ReportDataSource *source = nullptr; // fields
    QString mask;                       // fields: the source's display mask
};

} // namespace

class Report::Preparation
{
public:
    explicit Preparation(Report &report) : r(report) {}

    void run();

private:
    // What every print of one layout object shares.
    struct Compiled {
        QList<Part> parts;
        bool pageNumber = false;
        bool totalPages = false;
        int object = -1; // in `objects`
        const TextFitter::Metrics *metrics = nullptr;
        QImage picture; // stored pictures, decoded once
    };
    // One object of a band as printed, before the band has its place on the page.
    struct Print {
        PreparedItem item; // geometry relative to the band
        const TextFitter::Metrics *metrics = nullptr;
        QImage image;
        bool wrap = false;
        bool stretch = false;
        bool pageNumber = false;
        bool totalPages = false;
        double designHeight = 0;
        QString raw; // text with the page number still to be filled in
    };
    // A text that shows the total of pages, filled in when every page is done.
    struct Pending {
        int page;
        int item;
        QString text;
        const TextFitter::Metrics *metrics;
        bool wrap;
    };

    static constexpr double kEpsilon = 1e-6;

    // A band's prints laid out: each print's place is its item's y plus its shift.
    struct BandLayout {
        QList<Print> prints;
        QList<double> shifts;
        double height = 0;
    };

    Report &r;
    const ReportPage *page = nullptr;
    PreparedPage current;
    double y = 0;
    double bodyTop = 0; // where the page's body starts, below its headers
    BandLayout pendingTitle; // what of a report title the first page could not hold
    // The master headers of the group being printed that print again on a new page.
    QList<const ReportBand *> repeatHeaders;
    ReportDataSource *bandSource = nullptr;
    QList<PreparedObject> objects;
    QHash<const ReportObject *, Compiled> compiled;
    QHash<QString, QList<Part>> edited; // texts an event gave an object
    TextFitter fitter;
    const bool measure = TextFitter::available();
    QList<Pending> totals;

    double pageBottom() const { return page->paperSize.height() - page->bottomMargin; }
    double footerHeight() const;
    // Where the body of a page must end: above the page footers.
    double bodyEnd() const { return pageBottom() - footerHeight(); }
    // Whether the page holds any band of the body yet (below its headers).
    bool pageHasBody() const { return y > bodyTop + kEpsilon; }
    // The body's room on a new page under its page headers and the headers it repeats.
    double freshRoom() const;
    void openPage(bool firstOfLayoutPage, double need = 0);
    void closePage();
    void newPage(double need);
    void printBand(const ReportBand &band, bool mayBreak = true);
    // Places a laid-out band from y on, over as many pages as it takes.
    void flow(BandLayout laid, double need, const QString &bandName);
    BandLayout layOut(const ReportBand &band);
    void placeBand(BandLayout &band, double height);
    bool split(BandLayout &band, double cut, bool force, BandLayout &rest);
    void refitPageNumbers(BandLayout &band);
    bool makePrint(const ReportObject &layoutObject, Print &print);
    void fit(Print &print, double maxHeight);
    bool shrinkFigure(Print &print);
    void place(QList<Print> &prints, const QList<double> &shifts);
    Compiled &compile(const ReportObject &object);
    QList<Part> parse(const QString &text) const;
    int objectIndex(const PreparedObject &object);
    const TextFitter::Metrics *metricsFor(const PreparedObject &object);
    QString evaluate(const QList<Part> &parts, const ReportObject &object);
    QString name(const QString &expr, const ReportObject &object);
    QString format(const QVariant &value, const QString &mask) const
    {
        return r.formatter ? r.formatter(value, mask) : Report::defaultFormat(value, mask);
    }
};

double Report::Preparation::footerHeight() const
{
    double h = 0;
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageFooter && b.visible)
            h += b.height;
    }
    return h;
}

double Report::Preparation::freshRoom() const
{
    double used = page->topMargin;
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageHeader && b.visible)
            used += b.height;
    }
    for (const ReportBand *header : repeatHeaders)
        used += header->height;
    return bodyEnd() - used;
}

// `need`: the room the band that moves to the page needs. The headers of the group repeat
// in their order while each leaves it that room; the first that would not, and those after
// it, wait for a page with room (nothing is ever placed past the paper).
void Report::Preparation::openPage(bool firstOfLayoutPage, double need)
{
    current = PreparedPage();
    current.paperSize = page->paperSize;
    r.m_pageNumber = int(r.m_prepared.pages.size()) + 1;
    y = page->topMargin;
    if (firstOfLayoutPage) {
        // A title taller than the first page leaves it room for its page headers and goes
        // on below them, on the next pages, like any band.
        double headers = 0;
        for (const ReportBand &b : page->bands) {
            if (b.type == ReportBand::Type::PageHeader && b.visible)
                headers += b.height;
        }
        for (const ReportBand &b : page->bands) {
            if (b.type != ReportBand::Type::ReportTitle || !b.visible)
                continue;
            BandLayout laid = layOut(b);
            const double room = bodyEnd() - headers - y;
            if (!pendingTitle.prints.isEmpty() || laid.height > room + kEpsilon) {
                BandLayout rest;
                if (pendingTitle.prints.isEmpty() && room > 1.0 &&
                    split(laid, room, true, rest)) {
                    placeBand(laid, laid.height);
                    pendingTitle = std::move(rest);
                } else {
                    pendingTitle.prints += laid.prints;
                    for (int i = 0; i < laid.shifts.size(); ++i)
                        pendingTitle.shifts << laid.shifts.at(i) + pendingTitle.height;
                    pendingTitle.height += laid.height;
                }
                continue;
            }
            placeBand(laid, laid.height);
        }
    }
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageHeader)
            printBand(b, false);
    }
    if (y > bodyEnd() + kEpsilon)
        throw std::runtime_error(
            QStringLiteral("Os cabeçalhos e rodapés da página %1 não cabem no papel")
                .arg(page->name)
                .toStdString());
    for (const ReportBand *header : std::as_const(repeatHeaders)) {
        if (!header->visible)
            continue;
        if (y + header->height + need > bodyEnd() + kEpsilon)
            break;
        BandLayout laid = layOut(*header);
        if (y + laid.height + need > bodyEnd() + kEpsilon)
            break;
        placeBand(laid, laid.height);
    }
    bodyTop = y;
}

void Report::Preparation::closePage()
{
    y = pageBottom() - footerHeight();
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageFooter)
            printBand(b, false);
    }
    current.objects = objects;
    r.m_prepared.pages << std::move(current);
    current = PreparedPage();
}

void Report::Preparation::newPage(double need)
{
    closePage();
    openPage(false, need);
}

QList<Part> Report::Preparation::parse(const QString &text) const
{
    QList<Part> parts;
    for (const Segment &s : parseText(text)) {
        Part part;
        if (!s.expression) {
            part.text = s.text;
            parts << part;
            continue;
        }
        const QString e = s.text.trimmed();
        part.kind = Part::Kind::Name;
        part.text = e;
        if (e.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0) {
            part.kind = Part::Kind::PageNumber;
        } else if (e.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0) {
            part.kind = Part::Kind::TotalPages;
        } else {
            // source."FIELD" or source.FIELD
            static const QRegularExpression fieldRef(QStringLiteral(
                "^([A-Za-z_][A-Za-z0-9_]*)\\.\\s*(?:\"([^\"]+)\"|([A-Za-z0-9_]+))$"));
            const auto m = fieldRef.match(e);
            if (m.hasMatch()) {
                if (ReportDataSource *source = r.dataSource(m.captured(1))) {
                    part.kind = Part::Kind::Field;
                    part.source = source;
                    part.text = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
                    part.mask = source->displayFormat(part.text);
                }
            }
        }
        parts << part;
    }
    return parts;
}

int Report::Preparation::objectIndex(const PreparedObject &object)
{
    const int at = int(objects.indexOf(object));
    if (at >= 0)
        return at;
    objects << object;
    return int(objects.size()) - 1;
}

const TextFitter::Metrics *Report::Preparation::metricsFor(const PreparedObject &object)
{
    if (!measure || object.kind != ReportObject::Kind::Memo)
        return nullptr;
    return fitter.metrics(object.fontFamily, object.fontSize, object.bold, object.italic);
}

Report::Preparation::Compiled &Report::Preparation::compile(const ReportObject &object)
{
    auto it = compiled.find(&object);
    if (it != compiled.end())
        return *it;
    Compiled c;
    if (object.kind == ReportObject::Kind::Memo) {
        c.parts = parse(object.text);
        for (const Part &p : std::as_const(c.parts)) {
            c.pageNumber = c.pageNumber || p.kind == Part::Kind::PageNumber;
            c.totalPages = c.totalPages || p.kind == Part::Kind::TotalPages;
        }
    } else if (object.kind == ReportObject::Kind::Picture && object.pictureField.isEmpty()) {
        c.picture = QImage::fromData(object.picture);
    }
    const PreparedObject style = PreparedObject::from(object);
    c.object = objectIndex(style);
    c.metrics = metricsFor(style);
    return *compiled.insert(&object, c);
}

QString Report::Preparation::evaluate(const QList<Part> &parts, const ReportObject &object)
{
    if (parts.size() == 1 && parts.first().kind == Part::Kind::Literal)
        return parts.first().text;
    QString out;
    for (const Part &p : parts) {
        switch (p.kind) {
        case Part::Kind::Literal:
            out += p.text;
            break;
        case Part::Kind::PageNumber:
            out += pageNumberMark;
            break;
        case Part::Kind::TotalPages:
            out += totalPagesMark;
            break;
        case Part::Kind::Field:
            out +=
                format(p.source->value(p.text), object.format.isEmpty() ? p.mask : object.format);
            break;
        case Part::Kind::Name:
            out += name(p.text, object);
            break;
        }
    }
    return out;
}

QString Report::Preparation::name(const QString &e, const ReportObject &object)
{
    QVariant value;
    if (r.onGetValue)
        r.onGetValue(e, value);
    if (!value.isValid() && r.fallbackValue)
        r.fallbackValue(e, value);
    if (value.isValid())
        return format(value, object.format);

    // A bare field name: the band's own rows first, then every source.
    const auto fromSource = [&](ReportDataSource *s, QString *out) {
        if (!s->hasField(e))
            return false;
        const QString mask = object.format.isEmpty() ? s->displayFormat(e) : object.format;
        *out = format(s->value(e), mask);
        return true;
    };
    QString out;
    if (bandSource && fromSource(bandSource, &out))
        return out;
    for (ReportDataSource *s : std::as_const(r.m_sources)) {
        if (fromSource(s, &out))
            return out;
    }
    return QString();
}

bool Report::Preparation::makePrint(const ReportObject &layoutObject, Print &print)
{
    Compiled &c = compile(layoutObject);
    const ReportObject *object = &layoutObject;
    ReportObject changed;
    int index = c.object;
    print.metrics = c.metrics;
    if (r.onEnterObject) {
        changed = layoutObject;
        r.onEnterObject(changed);
        object = &changed;
        const PreparedObject style = PreparedObject::from(changed);
        if (!(style == objects.at(c.object))) {
            index = objectIndex(style);
            print.metrics = metricsFor(style);
        }
    }
    if (!object->visible)
        return false;
    PreparedItem &item = print.item;
    item.object = index;
    item.x = float(object->geometry.x());
    item.y = float(object->geometry.y());
    item.width = float(object->geometry.width());
    item.height = float(object->geometry.height());
    print.designHeight = item.height;
    if (object->kind == ReportObject::Kind::Memo) {
        const QList<Part> *parts = &c.parts;
        print.pageNumber = c.pageNumber;
        print.totalPages = c.totalPages;
        if (object->text != layoutObject.text) {
            auto it = edited.find(object->text);
            if (it == edited.end())
                it = edited.insert(object->text, parse(object->text));
            parts = &*it;
            print.pageNumber = print.totalPages = true; // looked for when filled in
        }
        print.raw = evaluate(*parts, *object);
        print.wrap = object->wordWrap;
        print.stretch = object->stretch;
    } else if (object->kind == ReportObject::Kind::Picture) {
        if (!object->pictureField.isEmpty()) {
            const QString source = object->pictureField.section(QLatin1Char('.'), 0, 0);
            QString field = object->pictureField.section(QLatin1Char('.'), 1);
            field.remove(QLatin1Char('"'));
            ReportDataSource *s = r.dataSource(source);
            print.image = QImage::fromData(s ? s->value(field).toByteArray() : QByteArray());
        } else {
            print.image =
                object == &layoutObject || object->picture.isSharedWith(layoutObject.picture)
                    ? c.picture
                    : QImage::fromData(object->picture);
        }
    }
    return true;
}

// Fills in the page number and fits the text into the box (growing it, when it stretches,
// up to maxHeight).
void Report::Preparation::fit(Print &print, double maxHeight)
{
    PreparedItem &item = print.item;
    if (item.object < 0 || objects.at(item.object).kind != ReportObject::Kind::Memo)
        return;
    item.text = print.raw;
    if (print.pageNumber)
        item.text.replace(pageNumberMark, QString::number(r.m_pageNumber));
    if (!print.metrics) {
        item.clip = true; // unmeasured: kept to its box
        return;
    }
    if (isFigure(item.text) && !TextFitter::fitsOnOneLine(*print.metrics, item.text, item.width))
        shrinkFigure(print);
    const auto result = fitter.fit(*print.metrics, item.text, QSizeF(item.width, item.height),
                                   print.wrap, print.stretch, maxHeight);
    item.text = result.text;
    item.height = float(result.height);
    item.clip = result.clip;
}

// A figure wider than its box is drawn in a smaller size of its font, so every digit shows
// on its line; below the smallest size it is cut with an ellipsis like any text.
bool Report::Preparation::shrinkFigure(Print &print)
{
    PreparedItem &item = print.item;
    const PreparedObject style = objects.at(item.object);
    const double needed = TextFitter::lineWidth(*print.metrics, item.text);
    if (needed <= 0)
        return false;
    const double smallest = style.fontSize * SmallestFigureScale;
    for (double size = std::floor(style.fontSize * item.width / needed * 10) / 10;
         size >= smallest - 1e-9; size -= 0.1) {
        const TextFitter::Metrics *metrics =
            fitter.metrics(style.fontFamily, size, style.bold, style.italic);
        if (!TextFitter::fitsOnOneLine(*metrics, item.text, item.width))
            continue;
        PreparedObject smaller = style;
        smaller.fontSize = size;
        item.object = objectIndex(smaller);
        print.metrics = metrics;
        return true;
    }
    return false;
}

void Report::Preparation::place(QList<Print> &prints, const QList<double> &shifts)
{
    for (int i = 0; i < prints.size(); ++i) {
        Print &p = prints[i];
        PreparedItem &item = p.item;
        item.x += float(page->leftMargin);
        item.y += float(y + shifts.value(i));
        if (!p.image.isNull()) {
            item.image = int(current.images.size());
            current.images << p.image;
        }
        if (p.totalPages && p.raw.contains(totalPagesMark)) {
            QString text = p.raw;
            text.replace(pageNumberMark, QString::number(r.m_pageNumber));
            totals << Pending{int(r.m_prepared.pages.size()), int(current.items.size()), text,
                              p.metrics, p.wrap || p.stretch};
        }
        current.items << std::move(item);
    }
}

Report::Preparation::BandLayout Report::Preparation::layOut(const ReportBand &band)
{
    // A stretching memo gets every line of its text: what a page cannot hold goes on the next.
    constexpr double unlimited = 1e6;
    BandLayout b;
    b.prints.reserve(band.objects.size());
    for (const ReportObject &o : band.objects) {
        Print p;
        if (makePrint(o, p))
            b.prints << std::move(p);
    }
    bool stretches = false;
    for (Print &p : b.prints) {
        fit(p, p.stretch ? unlimited : p.item.height);
        stretches = stretches || p.stretch;
    }
    b.shifts.fill(0.0, b.prints.size());
    b.height = band.height;
    if (!stretches)
        return b;
    // What lies below a grown memo moves down with it; the band grows as far.
    for (int i = 0; i < b.prints.size(); ++i) {
        const Print &grown = b.prints.at(i);
        const double growth = grown.item.height - grown.designHeight;
        if (growth <= 1e-6)
            continue;
        const double bottom = grown.item.y + grown.designHeight;
        for (int j = 0; j < b.prints.size(); ++j) {
            if (j != i && b.prints.at(j).item.y >= bottom - 1e-3)
                b.shifts[j] = std::max(b.shifts.at(j), growth);
        }
    }
    double growth = 0;
    for (int i = 0; i < b.prints.size(); ++i) {
        const Print &p = b.prints.at(i);
        growth = std::max(growth, b.shifts.at(i) + p.item.height - p.designHeight);
    }
    b.height += growth;
    return b;
}

void Report::Preparation::placeBand(BandLayout &band, double height)
{
    place(band.prints, band.shifts);
    y += height;
}

void Report::Preparation::refitPageNumbers(BandLayout &band)
{
    for (Print &p : band.prints) {
        if (p.pageNumber)
            fit(p, p.item.height);
    }
}

// Cuts a band `cut` below its top: what lies above stays in `band`, the rest goes to `rest`,
// moved up to its own top. A memo across the cut is cut between its lines; a rectangle or
// line across it is cut in two; anything else moves whole to the rest, unless `force` (the
// band starts a page and cannot wait for another): then it keeps the room there is and its
// text ends with an ellipsis. False when nothing stays.
bool Report::Preparation::split(BandLayout &band, double cut, bool force, BandLayout &rest)
{
    struct Moved {
        Print print;
        double top;           // in the band as laid out
        double oldBottom = 0; // split memos: where the whole memo ended
    };
    BandLayout here;
    QList<Moved> moved;
    for (int i = 0; i < band.prints.size(); ++i) {
        Print p = band.prints.at(i);
        const double shift = band.shifts.value(i);
        const double top = p.item.y + shift;
        const double bottom = top + p.item.height;
        if (bottom <= cut + 1e-3) {
            here.prints << std::move(p);
            here.shifts << shift;
            continue;
        }
        if (top >= cut - 1e-3) {
            moved << Moved{std::move(p), top};
            continue;
        }
        const ReportObject::Kind kind = objects.at(p.item.object).kind;
        if (kind == ReportObject::Kind::Line || kind == ReportObject::Kind::Rect) {
            Print below = p;
            p.item.height = float(cut - top);
            below.item.height = float(bottom - cut);
            here.prints << std::move(p);
            here.shifts << shift;
            moved << Moved{std::move(below), cut};
            continue;
        }
        if (kind == ReportObject::Kind::Memo && p.metrics) {
            const QStringList lines = p.item.text.split(QLatin1Char('\n'));
            const int n = int(lines.size());
            const int k = std::min(n, TextFitter::linesIn(*p.metrics, cut - top));
            if (k >= 1) {
                Print below = p;
                p.item.text = lines.mid(0, k).join(QLatin1Char('\n'));
                p.item.height = float(
                    k == n ? cut - top
                           : std::max(TextFitter::linesHeight(*p.metrics, k),
                                      std::min(p.designHeight, cut - top)));
                p.raw = p.item.text;
                p.pageNumber = false;
                here.prints << std::move(p);
                here.shifts << shift;
                if (k < n) {
                    below.item.text = lines.mid(k).join(QLatin1Char('\n'));
                    below.item.height = float(TextFitter::linesHeight(*below.metrics, n - k));
                    below.raw = below.item.text;
                    below.pageNumber = false;
                    moved << Moved{std::move(below), cut, bottom};
                }
                continue;
            }
        }
        if (force && top <= 1e-3) {
            // Nothing else could give it more room: it keeps the page's and shows its cut.
            p.item.height = float(cut - top);
            p.wrap = p.wrap || p.stretch;
            p.stretch = false;
            fit(p, p.item.height);
            p.item.clip = true;
            here.prints << std::move(p);
            here.shifts << shift;
            continue;
        }
        moved << Moved{std::move(p), top};
    }
    if (here.prints.isEmpty() && !force)
        return false;

    // The rest starts at the cut, or higher where a print across it moved whole.
    double origin = cut;
    for (const Moved &m : std::as_const(moved))
        origin = std::min(origin, m.top);
    rest = BandLayout();
    rest.height = std::max(0.0, band.height - origin);
    // A memo's remaining lines may need a little more than the memo had below the cut:
    // what lay under it moves down as far.
    double push = 0;
    for (const Moved &m : std::as_const(moved)) {
        if (m.oldBottom > 0)
            push = std::max(push, m.top + m.print.item.height - m.oldBottom);
    }
    for (Moved &m : moved) {
        double top = m.top - origin;
        if (m.oldBottom <= 0 && push > 0 && m.top >= cut - 1e-3)
            top += push;
        m.print.item.y = float(top);
        rest.height = std::max(rest.height, top + m.print.item.height);
        rest.prints << std::move(m.print);
        rest.shifts << 0.0;
    }
    band = std::move(here);
    band.height = cut;
    return true;
}

void Report::Preparation::printBand(const ReportBand &band, bool mayBreak)
{
    if (!band.visible)
        return;
    const bool stretches = std::any_of(band.objects.begin(), band.objects.end(), [](auto &o) {
        return o.stretch && o.kind == ReportObject::Kind::Memo;
    });
    // A band of fixed height moves to the next page before its texts are worked out, so
    // the events see the page it prints on. A stretching band knows its height only from
    // its texts.
    if (!stretches && mayBreak && y + band.height > bodyEnd() + kEpsilon && pageHasBody())
        newPage(band.height);
    BandLayout laid = layOut(band);
    if (!mayBreak) {
        placeBand(laid, laid.height);
        return;
    }
    flow(std::move(laid), band.height, band.name);
}

void Report::Preparation::flow(BandLayout laid, double need, const QString &bandName)
{
    for (;;) {
        const double room = bodyEnd() - y;
        if (laid.height <= room + kEpsilon) {
            placeBand(laid, laid.height);
            return;
        }
        if (!pageHasBody() && room < 1.0)
            throw std::runtime_error(
                QStringLiteral("Os cabeçalhos da página %1 não deixam lugar para a banda %2")
                    .arg(page->name, bandName)
                    .toStdString());
        // What a new page holds whole goes there whole.
        if (pageHasBody() && laid.height <= freshRoom() + kEpsilon) {
            newPage(laid.height);
            refitPageNumbers(laid);
            continue;
        }
        // Too tall for a page: what fits stays here and the rest goes on, page by page.
        BandLayout rest;
        if (!split(laid, room, !pageHasBody(), rest)) {
            newPage(std::min(need, laid.height));
            refitPageNumbers(laid);
            continue;
        }
        placeBand(laid, laid.height);
        if (rest.prints.isEmpty())
            return;
        laid = std::move(rest);
        newPage(std::min(need, laid.height));
    }
}

void Report::Preparation::run()
{
    r.m_prepared = PreparedReport();
    r.m_pageNumber = 0;
    struct PrintGuard {
        QList<ReportDataSource *> sources;
        explicit PrintGuard(const QList<ReportDataSource *> &s) : sources(s)
        {
            for (ReportDataSource *source : sources)
                source->beginPrint();
        }
        ~PrintGuard()
        {
            for (ReportDataSource *source : sources)
                source->endPrint();
        }
    } guard(r.m_sources);
    if (r.onBeginDoc)
        r.onBeginDoc(r);

    for (const ReportPage &p : std::as_const(r.m_layout.pages)) {
        if (!p.visible)
            continue;
        // The events may change the layout; this page prints as it was when it began.
        const ReportPage layoutPage = p;
        page = &layoutPage;
        repeatHeaders.clear();
        bandSource = nullptr;
        pendingTitle = BandLayout();
        openPage(true);
        if (!pendingTitle.prints.isEmpty()) {
            BandLayout title = std::move(pendingTitle);
            pendingTitle = BandLayout();
            // Its first part already filled the first page's body.
            y = std::max(y, bodyTop + kEpsilon * 2);
            flow(std::move(title), 0, QStringLiteral("título"));
        }
        bool afterHeader = false; // the band printed last was a master header
        for (const ReportBand &b : layoutPage.bands) {
            switch (b.type) {
            case ReportBand::Type::MasterHeader:
                // Headers one after the other head one group; each says for itself whether
                // a new page repeats it.
                if (!afterHeader)
                    repeatHeaders.clear();
                printBand(b);
                if (b.visible && b.repeatOnNewPage)
                    repeatHeaders << &b;
                afterHeader = true;
                break;
            case ReportBand::Type::MasterData:
                if (b.dataSource.trimmed().isEmpty()) {
                    printBand(b);
                } else {
                    ReportDataSource *s = r.dataSource(b.dataSource);
                    if (!s)
                        throw std::runtime_error(
                            QStringLiteral("Fonte de dados não encontrada: %1")
                                .arg(b.dataSource)
                                .toStdString());
                    bandSource = s;
                    const int rows = s->rowCount();
                    for (s->first(); !s->eof(); s->next())
                        printBand(b);
                    s->setCurrentRow(std::max(0, rows - 1));
                }
                afterHeader = false;
                break;
            case ReportBand::Type::MasterFooter:
            case ReportBand::Type::Summary:
                repeatHeaders.clear();
                printBand(b);
                afterHeader = false;
                break;
            default: // title, page header and footer have their own places
                break;
            }
        }
        closePage();
        compiled.clear(); // keyed by this page's objects
        page = nullptr;
    }

    const QString total = QString::number(r.m_prepared.pages.size());
    for (const Pending &t : std::as_const(totals)) {
        PreparedPage &pg = r.m_prepared.pages[t.page];
        PreparedItem &item = pg.items[t.item];
        item.text = QString(t.text).replace(totalPagesMark, total);
        if (t.metrics) {
            const auto result =
                fitter.fit(*t.metrics, item.text, item.rect().size(), t.wrap, false, item.height);
            item.text = result.text;
            item.clip = result.clip;
        }
    }
    for (PreparedPage &pg : r.m_prepared.pages)
        pg.objects = objects;
}

// ---- Report

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

void Report::loadFromFile(const QString &fileName)
{
    QString error;
    ReportLayout layout;
    if (!layout.load(fileName, &error))
        throw std::runtime_error(
            QStringLiteral("Erro ao carregar %1: %2").arg(fileName, error).toStdString());
    m_layout = layout;
    m_fileName = fileName;
}

void Report::clear()
{
    m_layout = ReportLayout();
    m_fileName.clear();
    m_prepared = PreparedReport();
}

void Report::addDataSource(ReportDataSource *source)
{
    for (int i = 0; i < m_sources.size(); ++i) {
        if (m_sources.at(i)->name().compare(source->name(), Qt::CaseInsensitive) == 0) {
            m_sources[i] = source;
            return;
        }
    }
    m_sources << source;
}

ReportDataSource *Report::dataSource(const QString &name) const
{
    for (ReportDataSource *s : m_sources) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    return nullptr;
}

void Report::addVariables(const QString &category, const QStringList &names)
{
    m_layout.variables << category;
    for (const QString &n : names)
        m_layout.variables << QLatin1Char(' ') + n;
}

const PreparedReport &Report::prepare()
{
    Preparation(*this).run();
    return m_prepared;
}

QString Report::defaultFormat(const QVariant &value, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), mask.isEmpty() ? QStringLiteral("#,##0.00") : mask);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return mask.isEmpty() ? value.toString() : formatNumber(value.toDouble(), mask);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}
