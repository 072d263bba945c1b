#include "platform/report/report.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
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

QStringList PreparedPage::texts() const
{
    QStringList result;
    for (const PreparedItem &item : items) {
        if (item.object.kind == ReportObject::Kind::Memo)
            result << item.object.text;
    }
    return result;
}

const PreparedItem *PreparedPage::item(const QString &objectName, int occurrence) const
{
    for (const PreparedItem &item : items) {
        if (item.object.name.compare(objectName, Qt::CaseInsensitive) == 0 &&
            occurrence-- == 0)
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
            if (item.object.kind == ReportObject::Kind::Memo &&
                !item.object.text.trimmed().isEmpty())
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
            QString text = item->text().simplified();
            int column = int(std::lround(item->rect().left() / columnWidth));
            const int width = int(item->rect().width() / columnWidth);
            if (item->object.alignment & Qt::AlignRight)
                column += std::max(0, width - int(text.size()));
            else if (item->object.alignment & Qt::AlignHCenter)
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

class Report::Preparation
{
public:
    explicit Preparation(Report &report) : r(report) {}

    void run();

private:
    Report &r;
    const ReportPage *page = nullptr;
    PreparedPage current;
    bool pageOpen = false;
    double y = 0;
    const ReportBand *repeatHeader = nullptr;
    ReportDataSource *bandSource = nullptr;
    QHash<QString, QList<Segment>> parsed;

    double pageBottom() const;
    double footerHeight() const;
    void openPage(bool firstOfLayoutPage);
    void closePage();
    void printBand(const ReportBand &band, bool mayBreak = true);
    PreparedItem makeItem(ReportObject object);
    QString evaluate(const QString &text, const ReportObject &object);
    QString expression(const QString &expr, const ReportObject &object);
    QString format(const QVariant &value, const QString &mask) const;
};

double Report::Preparation::pageBottom() const
{
    return page->paperSize.height() - page->bottomMargin;
}

double Report::Preparation::footerHeight() const
{
    double h = 0;
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageFooter && b.visible)
            h += b.height;
    }
    return h;
}

void Report::Preparation::openPage(bool firstOfLayoutPage)
{
    current = PreparedPage();
    current.paperSize = page->paperSize;
    pageOpen = true;
    r.m_pageNumber = int(r.m_prepared.pages.size()) + 1;
    y = page->topMargin;
    if (firstOfLayoutPage) {
        for (const ReportBand &b : page->bands) {
            if (b.type == ReportBand::Type::ReportTitle)
                printBand(b, false);
        }
    }
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageHeader)
            printBand(b, false);
    }
    if (repeatHeader)
        printBand(*repeatHeader, false);
}

void Report::Preparation::closePage()
{
    y = pageBottom() - footerHeight();
    for (const ReportBand &b : page->bands) {
        if (b.type == ReportBand::Type::PageFooter)
            printBand(b, false);
    }
    r.m_prepared.pages << current;
    pageOpen = false;
}

void Report::Preparation::printBand(const ReportBand &band, bool mayBreak)
{
    if (!band.visible)
        return;
    if (mayBreak && y + band.height > pageBottom() - footerHeight() + 1e-6 &&
        y > page->topMargin + 1e-6) {
        closePage();
        openPage(false);
    }
    for (const ReportObject &o : band.objects) {
        ReportObject object = o;
        if (r.onEnterObject)
            r.onEnterObject(object);
        if (!object.visible)
            continue;
        object.geometry.translate(page->leftMargin, y);
        current.items << makeItem(object);
    }
    y += band.height;
}

PreparedItem Report::Preparation::makeItem(ReportObject object)
{
    PreparedItem item;
    if (object.kind == ReportObject::Kind::Memo) {
        object.text = evaluate(object.text, object);
    } else if (object.kind == ReportObject::Kind::Picture) {
        QByteArray bytes = object.picture;
        if (!object.pictureField.isEmpty()) {
            const QString source = object.pictureField.section(QLatin1Char('.'), 0, 0);
            QString field = object.pictureField.section(QLatin1Char('.'), 1);
            field.remove(QLatin1Char('"'));
            ReportDataSource *s = r.dataSource(source);
            bytes = s ? s->value(field).toByteArray() : QByteArray();
        }
        item.image = QImage::fromData(bytes);
        object.picture.clear();
    }
    item.object = object;
    return item;
}

QString Report::Preparation::evaluate(const QString &text, const ReportObject &object)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    auto it = parsed.find(text);
    if (it == parsed.end())
        it = parsed.insert(text, parseText(text));
    QString out;
    for (const Segment &s : *it)
        out += s.expression ? expression(s.text, object) : s.text;
    return out;
}

QString Report::Preparation::format(const QVariant &value, const QString &mask) const
{
    return r.formatter ? r.formatter(value, mask) : Report::defaultFormat(value, mask);
}

QString Report::Preparation::expression(const QString &expr, const ReportObject &object)
{
    const QString e = expr.trimmed();
    if (e.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
        return QString::number(r.m_pageNumber);
    if (e.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)
        return totalPagesMark;

    // source."FIELD" or source.FIELD
    static const QRegularExpression fieldRef(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\.\\s*(?:\"([^\"]+)\"|([A-Za-z0-9_]+))$"));
    const auto m = fieldRef.match(e);
    if (m.hasMatch()) {
        if (ReportDataSource *s = r.dataSource(m.captured(1))) {
            const QString field = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
            const QString mask =
                object.format.isEmpty() ? s->displayFormat(field) : object.format;
            return format(s->value(field), mask);
        }
    }

    QVariant value;
    if (r.onGetValue)
        r.onGetValue(e, value);
    if (!value.isValid() && r.fallbackValue)
        r.fallbackValue(e, value);
    if (value.isValid())
        return format(value, object.format);

    // A bare field name: the band's own rows first, then every source.
    QList<ReportDataSource *> sources;
    if (bandSource)
        sources << bandSource;
    sources << r.m_sources;
    for (ReportDataSource *s : sources) {
        if (s->hasField(e)) {
            const QString mask = object.format.isEmpty() ? s->displayFormat(e) : object.format;
            return format(s->value(e), mask);
        }
    }
    return QString();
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
        ReportPage sorted = p;
        sorted.sortBands();
        page = &sorted;
        repeatHeader = nullptr;
        bandSource = nullptr;
        openPage(true);
        int i = 0;
        while (i < sorted.bands.size()) {
            const ReportBand &b = sorted.bands.at(i);
            switch (b.type) {
            case ReportBand::Type::MasterHeader:
                printBand(b);
                if (b.visible && b.repeatOnNewPage)
                    repeatHeader = &b;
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
                break;
            case ReportBand::Type::MasterFooter:
                repeatHeader = nullptr;
                printBand(b);
                break;
            case ReportBand::Type::Summary:
                repeatHeader = nullptr;
                printBand(b);
                break;
            default:
                break;
            }
            ++i;
        }
        closePage();
        page = nullptr;
    }

    const QString total = QString::number(r.m_prepared.pages.size());
    for (PreparedPage &pg : r.m_prepared.pages) {
        for (PreparedItem &item : pg.items) {
            if (item.object.kind == ReportObject::Kind::Memo)
                item.object.text.replace(totalPagesMark, total);
        }
    }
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
