/*
 * Reads and writes report layouts as XML and checks that their measures fit on the paper. toXml
 * walks pages, then bands, then objects, writing each object through writeObject and leaving out
 * attributes that equal the defaults the reader assumes. fromXml reverses this into a scratch
 * layout and fills absent attributes with those same defaults. It replaces the current layout only
 * after the whole document parses and geometryError finds nothing. load and save wrap these two
 * around a file; the name tables map enums to the words used in the file, so changing a word there
 * changes the file format.
 */
#include "platform/report/reportlayout.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

// Pairs each object kind with its XML element name. kindName and kindFromName search this table in
// both directions, so a kind missing from it gets an empty name and cannot be read back.
struct KindName {
    ReportObject::Kind kind;
    const char *name;
};
constexpr KindName kindNames[] = {{ReportObject::Kind::Memo, "memo"},
                                  {ReportObject::Kind::Line, "line"},
                                  {ReportObject::Kind::Rect, "rect"},
                                  {ReportObject::Kind::Picture, "picture"}};

// Each band type with its file name and the caption shown to users. The captions hold UTF-8 text,
// which is why typeCaption reads them with fromUtf8.
struct TypeName {
    ReportBand::Type type;
    const char *name;
    const char *caption;
};
constexpr TypeName typeNames[] = {
    {ReportBand::Type::ReportTitle, "reportTitle", "Título do relatório"},
    {ReportBand::Type::PageHeader, "pageHeader", "Cabeçalho de página"},
    {ReportBand::Type::MasterHeader, "masterHeader", "Cabeçalho dos dados"},
    {ReportBand::Type::MasterData, "masterData", "Dados"},
    {ReportBand::Type::MasterFooter, "masterFooter", "Rodapé dos dados"},
    {ReportBand::Type::Summary, "summary", "Sumário"},
    {ReportBand::Type::PageFooter, "pageFooter", "Rodapé de página"}};

// Uses ten significant digits, so millimetre values such as 210 or 0.2 are written as "210" and
// "0.2", without trailing zeros.
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// An absent, empty or non-numeric attribute all give fallback, so a hand-edited width of "abc"
// reads the same as a missing one.
double attrDouble(const QXmlStreamAttributes &a, const char *name, double fallback)
{
    const auto text = a.value(QLatin1String(name));
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : fallback;
}

bool attrBool(const QXmlStreamAttributes &a, const char *name, bool fallback)
{
    // An empty or absent value gives fallback. Any other text is true only when it is exactly "1"
    // or "true", so "yes" or "TRUE" read as false.
    const auto text = a.value(QLatin1String(name));
    if (text.isEmpty())
        return fallback;
    return text == QLatin1String("1") || text == QLatin1String("true");
}

// Names the horizontal part only. The checks run right, then center, then justify, so a value with
// several horizontal flags is named by the first that matches; none of them means left.
QString alignName(Qt::Alignment al)
{
    if (al & Qt::AlignRight)
        return QStringLiteral("right");
    if (al & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (al & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// Names the vertical part only. Anything without top or bottom, including AlignVCenter or no
// vertical flag at all, is written as center.
QString valignName(Qt::Alignment al)
{
    if (al & Qt::AlignTop)
        return QStringLiteral("top");
    if (al & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// Inverse of alignName and valignName. Unknown or missing words fall back to left and vertical
// center, the same as ReportObject's default alignment.
Qt::Alignment alignFrom(QStringView h, QStringView v)
{
    Qt::Alignment al;
    if (h == QLatin1String("right"))
        al |= Qt::AlignRight;
    else if (h == QLatin1String("center"))
        al |= Qt::AlignHCenter;
    else if (h == QLatin1String("justify"))
        al |= Qt::AlignJustify;
    else
        al |= Qt::AlignLeft;
    if (v == QLatin1String("top"))
        al |= Qt::AlignTop;
    else if (v == QLatin1String("bottom"))
        al |= Qt::AlignBottom;
    else
        al |= Qt::AlignVCenter;
    return al;
}

// Lists the sides in the fixed order left, top, right, bottom, joined by commas. AllSides gives
// "left,top,right,bottom" and NoFrame an empty string, which writeObject never writes.
QString frameName(int frame)
{
    QStringList sides;
    if (frame & ReportObject::LeftSide)
        sides << QStringLiteral("left");
    if (frame & ReportObject::TopSide)
        sides << QStringLiteral("top");
    if (frame & ReportObject::RightSide)
        sides << QStringLiteral("right");
    if (frame & ReportObject::BottomSide)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(','));
}

// Accepts the comma list frameName writes, plus the word "all". Blanks around words are trimmed
// and unknown words ignored, so an empty or missing attribute gives NoFrame.
int frameFrom(QStringView text)
{
    int frame = ReportObject::NoFrame;
    for (const auto side : text.split(QLatin1Char(','))) {
        const auto s = side.trimmed();
        if (s == QLatin1String("left"))
            frame |= ReportObject::LeftSide;
        else if (s == QLatin1String("top"))
            frame |= ReportObject::TopSide;
        else if (s == QLatin1String("right"))
            frame |= ReportObject::RightSide;
        else if (s == QLatin1String("bottom"))
            frame |= ReportObject::BottomSide;
        else if (s == QLatin1String("all"))
            frame |= ReportObject::AllSides;
    }
    return frame;
}

// Most attributes are written only when they differ from the fallbacks fromXml uses, so the two
// functions must change together.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(ReportObject::kindName(o.kind));
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), number(o.geometry.x()));
    w.writeAttribute(QStringLiteral("y"), number(o.geometry.y()));
    w.writeAttribute(QStringLiteral("width"), number(o.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), number(o.geometry.height()));
    if (!o.visible)
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    if (o.frame != ReportObject::NoFrame)
        w.writeAttribute(QStringLiteral("frame"), frameName(o.frame));
    // frameWidth is written for framed objects and also for lines and rectangles, which draw with
    // it even without frame sides. Other objects read it back as 0.2.
    if (o.frame != ReportObject::NoFrame || o.kind == ReportObject::Kind::Line ||
        o.kind == ReportObject::Kind::Rect)
        w.writeAttribute(QStringLiteral("frameWidth"), number(o.frameWidth));
    // Black is the reader's default color, so it is left out. An invalid fill means transparent
    // and is omitted as well.
    if (o.color != QColor(Qt::black))
        w.writeAttribute(QStringLiteral("color"), o.color.name());
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    // Font, size and alignment are stored for memos only, and the memo's text becomes the
    // element's character content.
    if (o.kind == ReportObject::Kind::Memo) {
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        w.writeAttribute(QStringLiteral("size"), number(o.fontSize));
        if (o.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (o.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
        if (o.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("align"), alignName(o.alignment));
        w.writeAttribute(QStringLiteral("valign"), valignName(o.alignment));
        if (o.wordWrap)
            w.writeAttribute(QStringLiteral("wordWrap"), QStringLiteral("1"));
        if (o.stretch)
            w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("1"));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        w.writeCharacters(o.text);
    } else if (o.kind == ReportObject::Kind::Picture) {
        if (!o.pictureField.isEmpty())
            w.writeAttribute(QStringLiteral("field"), o.pictureField);
        if (!o.keepAspect)
            w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("0"));
        // Picture bytes travel as Base64 text in the element body; fromXml trims that text before
        // decoding it.
        w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
    }
    w.writeEndElement();
}

} // namespace

// Linear search of kindNames; a kind that is not listed gives an empty string.
QString ReportObject::kindName(Kind kind)
{
    for (const auto &k : kindNames) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return QString();
}

// Exact, case-sensitive match. When nothing matches, *kind is left untouched and false tells
// fromXml to skip the element.
bool ReportObject::kindFromName(const QString &name, Kind *kind)
{
    for (const auto &k : kindNames) {
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

QString ReportBand::typeName(Type type)
{
    for (const auto &t : typeNames) {
        if (t.type == type)
            return QLatin1String(t.name);
    }
    return QString();
}

QString ReportBand::typeCaption(Type type)
{
    for (const auto &t : typeNames) {
        if (t.type == type)
            return QString::fromUtf8(t.caption);
    }
    return QString();
}

// Case-sensitive lookup. A false result makes fromXml reject the whole file.
bool ReportBand::typeFromName(const QString &name, Type *type)
{
    for (const auto &t : typeNames) {
        if (name == QLatin1String(t.name)) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// If the file cannot be opened, its error text goes to error. A parse failure reports through
// fromXml. Either way the current layout is kept.
bool ReportLayout::load(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return fromXml(f.readAll(), error);
}

bool ReportLayout::save(const QString &fileName, QString *error) const
{
    QSaveFile f(fileName);
    // QSaveFile writes to a temporary file and replaces fileName only on commit. A failed open,
    // write or commit therefore leaves any existing layout file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Elements go out in the order fromXml expects them: the variables first, then pages holding bands
// holding objects.
QByteArray ReportLayout::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // The version written is the lowest that can hold this layout, so a layout without stretched
    // objects is still written as version 1.
    w.writeAttribute(QStringLiteral("version"), QString::number(requiredVersion()));
    if (!title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), title);
    w.writeStartElement(QStringLiteral("variables"));
    for (const QString &v : variables) {
        // A leading blank marks a variable. " Total" becomes <variable>Total</variable>, while
        // "Sales" becomes <category>Sales</category>; fromXml puts the blank back.
        const bool isVariable = v.startsWith(QLatin1Char(' '));
        w.writeTextElement(isVariable ? QStringLiteral("variable") : QStringLiteral("category"),
                           isVariable ? v.mid(1) : v);
    }
    w.writeEndElement();
    for (const ReportPage &p : pages) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("name"), p.name);
        w.writeAttribute(QStringLiteral("width"), number(p.paperSize.width()));
        w.writeAttribute(QStringLiteral("height"), number(p.paperSize.height()));
        w.writeAttribute(QStringLiteral("left"), number(p.leftMargin));
        w.writeAttribute(QStringLiteral("top"), number(p.topMargin));
        w.writeAttribute(QStringLiteral("right"), number(p.rightMargin));
        w.writeAttribute(QStringLiteral("bottom"), number(p.bottomMargin));
        if (!p.visible)
            w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
        for (const ReportBand &b : p.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("type"), ReportBand::typeName(b.type));
            w.writeAttribute(QStringLiteral("name"), b.name);
            w.writeAttribute(QStringLiteral("height"), number(b.height));
            if (!b.dataSource.isEmpty())
                w.writeAttribute(QStringLiteral("dataSource"), b.dataSource);
            if (!b.visible)
                w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
            if (!b.repeatOnNewPage)
                w.writeAttribute(QStringLiteral("repeatOnNewPage"), QStringLiteral("0"));
            for (const ReportObject &o : b.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Parses into a fresh layout and assigns it to *this only at the end. Any failure therefore leaves
// the current layout unchanged, and error holds a message for the user.
bool ReportLayout::fromXml(const QByteArray &xml, QString *error)
{
    ReportLayout result;
    QXmlStreamReader r(xml);
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!r.readNextStartElement() || r.name() != QLatin1String("report"))
        return fail(QStringLiteral("Arquivo de layout inválido"));
    // A missing or non-numeric version reads as 0 and fails the check below, as does any version
    // above FormatVersion.
    const int version = r.attributes().value(QLatin1String("version")).toInt();
    if (version < 1 || version > FormatVersion)
        return fail(QStringLiteral("Versão de layout não suportada: %1").arg(version));
    result.title = r.attributes().value(QLatin1String("title")).toString();

    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("variables")) {
            // Any child element not named "variable" is stored as a category.
            while (r.readNextStartElement()) {
                const bool isVariable = r.name() == QLatin1String("variable");
                const QString text = r.readElementText();
                result.variables << (isVariable ? QLatin1Char(' ') + text : text);
            }
        } else if (r.name() == QLatin1String("page")) {
            ReportPage page;
            const auto a = r.attributes();
            page.name = a.value(QLatin1String("name")).toString();
            // Missing page attributes fall back to 210 by 297 with 10 mm margins, matching
            // ReportPage's defaults.
            page.paperSize = QSizeF(attrDouble(a, "width", 210), attrDouble(a, "height", 297));
            page.leftMargin = attrDouble(a, "left", 10);
            page.topMargin = attrDouble(a, "top", 10);
            page.rightMargin = attrDouble(a, "right", 10);
            page.bottomMargin = attrDouble(a, "bottom", 10);
            page.visible = attrBool(a, "visible", true);
            while (r.readNextStartElement()) {
                // Unknown child elements of a page are skipped whole, together with their
                // children.
                if (r.name() != QLatin1String("band")) {
                    r.skipCurrentElement();
                    continue;
                }
                ReportBand band;
                const auto ba = r.attributes();
                // Unlike an unknown object kind, an unknown band type fails the whole load.
                if (!ReportBand::typeFromName(ba.value(QLatin1String("type")).toString(),
                                              &band.type))
                    return fail(QStringLiteral("Tipo de banda desconhecido: %1")
                                    .arg(ba.value(QLatin1String("type"))));
                band.name = ba.value(QLatin1String("name")).toString();
                band.height = attrDouble(ba, "height", 10);
                band.dataSource = ba.value(QLatin1String("dataSource")).toString();
                band.visible = attrBool(ba, "visible", true);
                band.repeatOnNewPage = attrBool(ba, "repeatOnNewPage", true);
                while (r.readNextStartElement()) {
                    ReportObject o;
                    // Element names that are not object kinds are skipped, so such objects are
                    // dropped instead of rejected.
                    if (!ReportObject::kindFromName(r.name().toString(), &o.kind)) {
                        r.skipCurrentElement();
                        continue;
                    }
                    const auto oa = r.attributes();
                    o.name = oa.value(QLatin1String("name")).toString();
                    o.geometry = QRectF(attrDouble(oa, "x", 0), attrDouble(oa, "y", 0),
                                        attrDouble(oa, "width", 0), attrDouble(oa, "height", 0));
                    o.visible = attrBool(oa, "visible", true);
                    // Every attribute is read whatever the kind. Those that writeObject leaves out
                    // for a kind take their defaults here.
                    o.frame = frameFrom(oa.value(QLatin1String("frame")));
                    o.frameWidth = attrDouble(oa, "frameWidth", 0.2);
                    if (oa.hasAttribute(QLatin1String("color")))
                        o.color = QColor(oa.value(QLatin1String("color")).toString());
                    if (oa.hasAttribute(QLatin1String("fill")))
                        o.fill = QColor(oa.value(QLatin1String("fill")).toString());
                    if (oa.hasAttribute(QLatin1String("font")))
                        o.fontFamily = oa.value(QLatin1String("font")).toString();
                    // The struct's own fontSize of 9 is the fallback, so a memo without a size
                    // keeps the default.
                    o.fontSize = attrDouble(oa, "size", o.fontSize);
                    o.bold = attrBool(oa, "bold", false);
                    o.italic = attrBool(oa, "italic", false);
                    o.underline = attrBool(oa, "underline", false);
                    o.alignment = alignFrom(oa.value(QLatin1String("align")),
                                            oa.value(QLatin1String("valign")));
                    o.wordWrap = attrBool(oa, "wordWrap", false);
                    o.stretch = attrBool(oa, "stretch", false);
                    o.format = oa.value(QLatin1String("format")).toString();
                    o.pictureField = oa.value(QLatin1String("field")).toString();
                    o.keepAspect = attrBool(oa, "keepAspect", true);
                    // readElementText consumes everything up to the end tag, so the next
                    // readNextStartElement moves on to the next sibling. The body is used only for
                    // memos and pictures.
                    const QString body = r.readElementText();
                    if (o.kind == ReportObject::Kind::Memo)
                        o.text = body;
                    else if (o.kind == ReportObject::Kind::Picture)
                        o.picture = QByteArray::fromBase64(body.trimmed().toLatin1());
                    band.objects << o;
                }
                page.bands << band;
            }
            result.pages << page;
        } else {
            r.skipCurrentElement();
        }
    }
    // Malformed XML makes the loops above stop early, and the reader's error is checked only here.
    if (r.hasError())
        return fail(QStringLiteral("Arquivo de layout inválido: %1").arg(r.errorString()));
    // Even a well-formed file is refused when its measures cannot print.
    if (const QString geometry = result.geometryError(); !geometry.isEmpty())
        return fail(geometry);
    *this = result;
    return true;
}

// Returns 2 as soon as one object has stretch set, otherwise 1.
int ReportLayout::requiredVersion() const
{
    for (const ReportPage &p : pages) {
        for (const ReportBand &b : p.bands) {
            for (const ReportObject &o : b.objects) {
                if (o.stretch)
                    return 2;
            }
        }
    }
    return 1;
}

QString ReportLayout::geometryError() const
{
    // Larger than any paper a shop prints on; anything beyond is a damaged file.
    constexpr double maxPaper = 3000.0;
    constexpr double maxFontSize = 500.0;
    constexpr double slack = 0.5; // mm an object may overhang the paper's edge
    const auto within = [](double v, double low, double high) {
        // Rejects NaN and infinities as well as values outside the range.
        return std::isfinite(v) && v >= low && v <= high;
    };
    for (const ReportPage &p : pages) {
        const double w = p.paperSize.width(), h = p.paperSize.height();
        // Paper sides must lie within 1 to 3000 mm, and opposite margins must not overlap. On a
        // 210 mm page with a left margin of 10, the right margin may be 0 to 200.
        if (!within(w, 1, maxPaper) || !within(h, 1, maxPaper) || !within(p.leftMargin, 0, w) ||
            !within(p.rightMargin, 0, w - p.leftMargin) || !within(p.topMargin, 0, h) ||
            !within(p.bottomMargin, 0, h - p.topMargin))
            return QStringLiteral("Medidas da página %1 fora do papel").arg(p.name);
        for (const ReportBand &b : p.bands) {
            // A band's height may be anything from 0 up to the paper height.
            if (!within(b.height, 0, h))
                return QStringLiteral("Altura da banda %1 fora do papel").arg(b.name);
            for (const ReportObject &o : b.objects) {
                // normalized turns a negative width or height into a positive rectangle before the
                // checks.
                const QRectF g = o.geometry.normalized();
                // An object's x is relative to the left margin. With a margin of 10 on 210 mm
                // paper, x 195 and width 10 end at 215, beyond the 210.5 limit, and fail.
                const double left = p.leftMargin + g.left();
                // Vertically, an object only has to stay within one paper height above or below
                // its band's top. Frame widths must be 0 to 100, and memo font sizes 0.5 to 500
                // points.
                const bool inside =
                    within(left, -slack, w + slack) &&
                    within(left + g.width(), -slack, w + slack) && within(g.top(), -h, h) &&
                    within(g.bottom(), -h, h) && within(o.frameWidth, 0, 100) &&
                    (o.kind != ReportObject::Kind::Memo || within(o.fontSize, 0.5, maxFontSize));
                if (!inside)
                    return QStringLiteral("Objeto %1 fora do papel").arg(o.name);
            }
        }
    }
    return QString();
}

// Searches depth-first over pages, bands and objects, and the first case-insensitive match wins.
// With duplicate names, the object that comes first in that order is returned.
ReportObject *ReportLayout::findObject(const QString &name)
{
    for (ReportPage &p : pages) {
        for (ReportBand &b : p.bands) {
            for (ReportObject &o : b.objects) {
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
            }
        }
    }
    return nullptr;
}

const ReportObject *ReportLayout::findObject(const QString &name) const
{
    // Reuses the non-const search, which only reads, and returns its result as const.
    return const_cast<ReportLayout *>(this)->findObject(name);
}

ReportPage *ReportLayout::findPage(const QString &name)
{
    for (ReportPage &p : pages) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// Counts up from 1 to the first free number. With Memo1 and Memo2 present, "Memo" gives Memo3.
// Because the search ignores case, "memo1" also blocks Memo1, and gaps in the numbering are
// reused.
QString ReportLayout::newObjectName(const QString &prefix) const
{
    int n = 1;
    while (findObject(prefix + QString::number(n)))
        ++n;
    return prefix + QString::number(n);
}
