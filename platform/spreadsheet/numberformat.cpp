/*
 * Reads spreadsheet number-format codes such as "#,##0.00;[Red]-0.00" or "h:mm:ss" and renders
 * values through them. NumberFormat::parse splits a code into sections at unquoted ';'.
 * readSection turns each section into a list of FormatPart: literals, one number or scientific
 * field, percent signs, and date and time fields, with readNumber and readBracket handling digit
 * runs and bracketed codes. Any construct not understood makes the whole format invalid, and
 * format then falls back to the locale's shortest number. format picks a section by the value's
 * sign, then either renders the serial date through formatDateTime or scales the absolute value
 * and builds digits with formatNumber or formatScientific.
 */
#include "platform/spreadsheet/numberformat.h"

#include <cmath>

namespace Spreadsheet
{

namespace
{

// The ';' that separate sections, not those quoted or escaped.
QStringList splitSections(const QString &code)
{
    // Quotes stay in the section text and only toggle whether ';' splits. '\', '_' and '*' carry
    // the next character along unread, so an escaped ';' stays put: `0;"a;b"` gives "0" and
    // "\"a;b\"". There is always at least one section, and an empty code gives one empty section.
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\\' || c == u'_' || c == u'*') && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        } else if (!quoted && c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

QString colorNamed(const QString &name)
{
    // Only these eight names are known; an unknown name yields an empty string, which readBracket
    // takes as not a colour.
    static const QList<QPair<QString, QString>> colors = {
        {QStringLiteral("black"), QStringLiteral("#000000")},
        {QStringLiteral("blue"), QStringLiteral("#0000ff")},
        {QStringLiteral("cyan"), QStringLiteral("#00ffff")},
        {QStringLiteral("green"), QStringLiteral("#00ff00")},
        {QStringLiteral("magenta"), QStringLiteral("#ff00ff")},
        {QStringLiteral("red"), QStringLiteral("#ff0000")},
        {QStringLiteral("white"), QStringLiteral("#ffffff")},
        {QStringLiteral("yellow"), QStringLiteral("#ffff00")},
    };
    for (const auto &[known, hex] : colors)
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return hex;
    return {};
}

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u'?';
}

bool isDatePart(FormatPart::Kind kind)
{
    return kind == FormatPart::Day || kind == FormatPart::DayOfWeek || kind == FormatPart::Month ||
           kind == FormatPart::MonthName || kind == FormatPart::Year;
}

bool isTimePart(FormatPart::Kind kind)
{
    return kind == FormatPart::Hours || kind == FormatPart::Minutes ||
           kind == FormatPart::Seconds || kind == FormatPart::AmPm;
}

void addLiteral(FormatSection &section, const QString &text)
{
    if (text.isEmpty())
        return;
    // Adjacent literal text is merged into one part, and empty text adds nothing.
    if (!section.parts.isEmpty() && section.parts.last().kind == FormatPart::Literal) {
        section.parts.last().text += text;
        return;
    }
    FormatPart part;
    part.text = text;
    section.parts << part;
}

void addPart(FormatSection &section, FormatPart::Kind kind, bool longForm, bool elapsed = false)
{
    FormatPart part;
    part.kind = kind;
    part.longForm = longForm;
    part.elapsed = elapsed;
    section.parts << part;
}

// "[Red]", "[h]", "[$R$-416]"; false for conditions and what else is not read here.
bool readBracket(const QString &inside, FormatSection &section)
{
    // A colour name sets the section's colour. Anything starting with "color" is accepted without
    // one. A "$" tag adds the text between '$' and the first '-' as a literal, so "[$R$-416]"
    // shows "R$".
    const QString color = colorNamed(inside);
    if (!color.isEmpty()) {
        section.color = color;
        return true;
    }
    if (inside.startsWith(QLatin1String("color"), Qt::CaseInsensitive))
        return true; // a palette entry: shown in the default colour
    if (inside.startsWith(u'$')) {
        addLiteral(section, inside.mid(1).section(u'-', 0, 0));
        return true;
    }
    const QString lower = inside.toLower();
    // Otherwise the text must be one letter repeated: "[h]", "[mm]" and "[ss]" become elapsed
    // fields, long form for two or more letters. Conditions such as "[>100]" return false and so
    // invalidate the format.
    if (lower.isEmpty() || lower.count(lower.at(0)) != lower.size())
        return false;
    const bool longForm = lower.size() >= 2;
    switch (lower.at(0).unicode()) {
    case 'h':
        addPart(section, FormatPart::Hours, longForm, true);
        return true;
    case 'm':
        addPart(section, FormatPart::Minutes, longForm, true);
        return true;
    case 's':
        addPart(section, FormatPart::Seconds, longForm, true);
        return true;
    default:
        return false;
    }
}

// The digits' run at `i` ("#,##0.00", "0.0,,", "0.00E+00"); answers the index of its last
// character.
qsizetype readNumber(const QString &s, qsizetype i, FormatSection &section)
{
    qsizetype j = i;
    bool point = false;
    // The scan takes placeholders and commas but at most one '.', so "0.0.0" stops before the
    // second dot.
    while (j < s.size() &&
           (isPlaceholder(s.at(j)) || s.at(j) == u',' || (s.at(j) == u'.' && !point))) {
        point = point || s.at(j) == u'.';
        ++j;
    }
    QString run = s.mid(i, j - i);
    // Each trailing comma scales by a thousand: "0.0,," divides the value by 1000000 before
    // display.
    while (run.endsWith(u',')) {
        run.chop(1);
        section.divisor *= 1000;
    }
    const qsizetype dot = run.indexOf(u'.');
    const QString integer = dot < 0 ? run : run.left(dot);
    const QString fraction = dot < 0 ? QString() : run.mid(dot + 1);
    FormatPart part;
    part.kind = FormatPart::Number;
    // "#,##0.00" gives grouping, one minimum integer digit (only '0' and '?' count) and two
    // decimals; '#' places after the point count as decimals too.
    part.grouping = integer.contains(u',');
    part.minIntegerDigits = int(integer.count(u'0') + integer.count(u'?'));
    part.decimals = int(fraction.size() - fraction.count(u','));
    // An exponent needs 'E' or 'e', a sign and at least one placeholder. "0.00E+00" becomes
    // Scientific with a forced '+' and two exponent digits, while a bare "0E" leaves the 'E' to
    // readSection, which rejects it.
    if (j + 2 < s.size() && (s.at(j) == u'E' || s.at(j) == u'e') &&
        (s.at(j + 1) == u'+' || s.at(j + 1) == u'-') && isPlaceholder(s.at(j + 2))) {
        qsizetype k = j + 2;
        while (k < s.size() && isPlaceholder(s.at(k)))
            ++k;
        part.kind = FormatPart::Scientific;
        part.exponentPlus = s.at(j + 1) == u'+';
        part.exponentDigits = int(k - j - 2);
        j = k;
    }
    section.parts << part;
    // Answers the last consumed index because the caller's loop increments past it.
    return j - 1;
}

bool readSection(const QString &s, FormatSection &section)
{
    // Characters shown as themselves without quoting; digits 1–9 and non-ASCII characters are also
    // accepted further down.
    static const QString plainLiterals = QStringLiteral(" $-+/():!^&'~{}<>=,.");
    bool hasNumber = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar lower = c.toLower();
        const bool afterSeconds =
            !section.parts.isEmpty() && section.parts.last().kind == FormatPart::Seconds;
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            if (end < 0)
                return false;
            addLiteral(section, s.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < s.size())
                addLiteral(section, s.at(++i));
        } else if (c == u'_') {
            ++i; // the width of the next character: a blank will do
            addLiteral(section, QStringLiteral(" "));
        } else if (c == u'*') {
            ++i; // a fill character: the cell's width is not known here
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0 || !readBracket(s.mid(i + 1, end - i - 1), section))
                return false;
            i = end;
        } else if (c == u'.' && afterSeconds && i + 1 < s.size() && s.at(i + 1) == u'0') {
            // Only reached right after a seconds field: "ss.00" gives the seconds two decimals,
            // and more than three zeros still show three, the millisecond resolution of the time.
            int decimals = 0;
            while (i + 1 < s.size() && s.at(i + 1) == u'0') {
                ++decimals;
                ++i;
            }
            section.parts.last().decimals = qMin(decimals, 3);
        } else if (isPlaceholder(c) ||
                   (c == u'.' && i + 1 < s.size() && isPlaceholder(s.at(i + 1)))) {
            // A second digit run, as in "# ?/?" or "0 0", is not supported and invalidates the
            // format.
            if (hasNumber)
                return false; // a second number: fractions and the like
            hasNumber = true;
            i = readNumber(s, i, section);
        } else if (c == u'%') {
            FormatPart part;
            part.kind = FormatPart::Percent;
            part.text = QStringLiteral("%");
            section.parts << part;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                   s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            // The second character tells "A/P" (3 characters) from "AM/PM" (5); it exists because
            // one of the two matched.
            const int size = s.at(i + 1) == u'/' ? 3 : 5;
            FormatPart part;
            part.kind = FormatPart::AmPm;
            part.text = s.mid(i, size);
            section.parts << part;
            i += size - 1;
        } else if (QStringLiteral("ymdhs").contains(lower)) {
            // n is the letter's run length in either case. "yyyy" is the full year and "yy" two
            // digits. For d: "d"/"dd" is the day, "ddd" the short weekday, four or more the full
            // weekday. For m: "m"/"mm" is the month (maybe minutes below), "mmm" the short name,
            // "mmmm" the full name and "mmmmm" the initial.
            int n = 1;
            while (i + n < s.size() && s.at(i + n).toLower() == lower)
                ++n;
            i += n - 1;
            switch (lower.unicode()) {
            case 'y':
                addPart(section, FormatPart::Year, n > 2);
                break;
            case 'd':
                addPart(section, n <= 2 ? FormatPart::Day : FormatPart::DayOfWeek,
                        n == 2 || n >= 4);
                break;
            case 'm':
                addPart(section, n <= 2 ? FormatPart::Month : FormatPart::MonthName,
                        n == 2 || n >= 4);
                section.parts.last().initial = n >= 5;
                break;
            case 'h':
                addPart(section, FormatPart::Hours, n >= 2);
                break;
            default:
                addPart(section, FormatPart::Seconds, n >= 2);
                break;
            }
        } else if (plainLiterals.contains(c) || (c >= u'1' && c <= u'9') || c.unicode() > 127) {
            addLiteral(section, c);
        } else {
            return false; // '@', 'General' among other text, letters spreadsheets refuse
        }
    }

    // "m" and "mm" are minutes right after the hours or right before the seconds.
    const auto neighbour = [&](qsizetype from, int step) {
        // Answers the kind of the nearest non-literal part in the direction of step, or Literal
        // when there is none.
        for (qsizetype k = from + step; k >= 0 && k < section.parts.size(); k += step)
            if (section.parts.at(k).kind != FormatPart::Literal)
                return section.parts.at(k).kind;
        return FormatPart::Literal;
    };
    // So "h:mm" and "mm:ss" read minutes, "d/m/yy" keeps a month, and a month name is never
    // changed.
    for (qsizetype k = 0; k < section.parts.size(); ++k) {
        FormatPart &part = section.parts[k];
        if (part.kind == FormatPart::Month &&
            (neighbour(k, -1) == FormatPart::Hours || neighbour(k, 1) == FormatPart::Seconds))
            part.kind = FormatPart::Minutes;
    }

    // A section mixing date or time fields with number, scientific or percent parts is rejected:
    // "0 h" fails.
    bool dateOrTime = false;
    bool number = false;
    for (const FormatPart &part : std::as_const(section.parts)) {
        dateOrTime = dateOrTime || isDatePart(part.kind) || isTimePart(part.kind);
        number = number || part.kind == FormatPart::Number || part.kind == FormatPart::Scientific ||
                 part.kind == FormatPart::Percent;
    }
    return !(dateOrTime && number);
}

QString formatNumber(double shown, const FormatPart &part, const QLocale &locale)
{
    // The group option is set on a copy, leaving the caller's locale as it was.
    QLocale shape = locale;
    shape.setNumberOptions(part.grouping ? QLocale::DefaultNumberOptions
                                         : QLocale::OmitGroupSeparator);
    QString digits = shape.toString(shown, 'f', part.decimals);
    const QString point = locale.decimalPoint();
    // With decimals the integer part ends at the locale's decimal point; otherwise it is the whole
    // string.
    qsizetype integerEnd = part.decimals > 0 ? digits.indexOf(point) : digits.size();
    if (integerEnd < 0)
        integerEnd = digits.size();
    // Applies only when no digit is required and the integer part is the single digit zero; shown
    // is never negative here, so no sign precedes it.
    if (part.minIntegerDigits == 0 && integerEnd == 1 && digits.startsWith(locale.zeroDigit())) {
        digits.remove(0, 1); // "#.00" shows no leading zero, "#" no zero at all
    } else if (part.minIntegerDigits > 1) {
        const QString group = locale.groupSeparator();
        // Group separators do not count as digits; "000" on 7 counts one digit and prepends two
        // zeros, giving "007".
        const qsizetype count =
            integerEnd - (part.grouping ? digits.left(integerEnd).count(group) : 0);
        if (count < part.minIntegerDigits)
            digits.prepend(locale.zeroDigit().repeated(part.minIntegerDigits - count));
    }
    return digits;
}

QString formatScientific(double shown, const FormatPart &part, const QLocale &locale)
{
    const int integerDigits = qMax(1, part.minIntegerDigits);
    int exponent = 0;
    double mantissa = shown;
    if (shown != 0) {
        // The exponent leaves integerDigits before the point. With "0.00E+00", 12345 gives
        // exponent 4 and mantissa 1.2345, shown "1.23E+04"; with "00.0E+0" it gives exponent 3 and
        // "12.3E+3". Zero keeps exponent 0.
        exponent = int(std::floor(std::log10(shown))) - (integerDigits - 1);
        mantissa = shown / std::pow(10.0, exponent);
        const double scale = std::pow(10.0, part.decimals);
        if (std::round(mantissa * scale) / scale >= std::pow(10.0, integerDigits)) {
            ++exponent; // 9.996 shown with two decimals is 1.00E+01
            mantissa = shown / std::pow(10.0, exponent);
        }
    }
    QLocale shape = locale;
    shape.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = shape.toString(mantissa, 'f', part.decimals);
    text += QLatin1Char('E');
    // A negative exponent always shows '-'; '+' appears only when the code had "E+".
    if (exponent < 0)
        text += QLatin1Char('-');
    else if (part.exponentPlus)
        text += QLatin1Char('+');
    // Padded up to exponentDigits and never truncated.
    text += QString::number(std::abs(exponent)).rightJustified(part.exponentDigits, u'0');
    return text;
}

QString twoDigits(qint64 value, bool longForm)
{
    // The long form pads to two digits but keeps wider values, so 125 elapsed hours stay "125".
    return longForm ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                    : QString::number(value);
}

// Short names without the abbreviation's dot, as spreadsheets show them.
QString shortName(QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

QString formatDateTime(double value, const FormatSection &section, const QLocale &locale)
{
    bool twelveHours = false;
    bool hasHours = false;
    bool hasMinutes = false;
    int secondDecimals = 0;
    for (const FormatPart &part : section.parts) {
        twelveHours = twelveHours || part.kind == FormatPart::AmPm;
        hasHours = hasHours || part.kind == FormatPart::Hours;
        hasMinutes = hasMinutes || part.kind == FormatPart::Minutes;
        if (part.kind == FormatPart::Seconds)
            secondDecimals = part.decimals;
    }
    // Rounded to what the seconds show, so 10:29:59.7 reads 10:30:00.
    const qint64 unit = qint64(std::llround(1000 / std::pow(10.0, secondDecimals)));
    // The value counts days. Rounding before the conversion lets a carry reach the minutes, hours
    // and date.
    const qint64 totalMs = std::llround(value * 86400000.0 / double(unit)) * unit;
    const QDateTime when = dateTimeFromSerial(double(totalMs) / 86400000.0);
    const QDate date = when.date();
    const QTime time = when.time();

    QString text;
    for (const FormatPart &part : section.parts) {
        switch (part.kind) {
        case FormatPart::Day:
            text += twoDigits(date.day(), part.longForm);
            break;
        case FormatPart::DayOfWeek:
            text += part.longForm
                        ? locale.dayName(date.dayOfWeek(), QLocale::LongFormat)
                        : shortName(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            break;
        case FormatPart::Month:
            text += twoDigits(date.month(), part.longForm);
            break;
        case FormatPart::MonthName:
            if (part.initial)
                text += locale.monthName(date.month(), QLocale::LongFormat).left(1);
            else
                text += part.longForm
                            ? locale.monthName(date.month(), QLocale::LongFormat)
                            : shortName(locale.monthName(date.month(), QLocale::ShortFormat));
            break;
        case FormatPart::Year:
            text +=
                part.longForm ? QString::number(date.year()) : twoDigits(date.year() % 100, true);
            break;
        case FormatPart::Hours: {
            qint64 hours = time.hour();
            // Elapsed hours count the whole serial, days included, so 1.5 under "[h]:mm" shows
            // 36:00. On a twelve-hour clock, 0 and 12 both show as 12.
            if (part.elapsed)
                hours = totalMs / 3600000;
            else if (twelveHours)
                hours = hours % 12 == 0 ? 12 : hours % 12;
            text += twoDigits(hours, part.longForm);
            break;
        }
        case FormatPart::Minutes:
            // Elapsed minutes are a total only when there is no hours field, so 1.5 hours under
            // "[mm]:ss" shows 90; with hours present they are the minute of the hour.
            text += twoDigits(part.elapsed && !hasHours ? totalMs / 60000 : time.minute(),
                              part.longForm);
            break;
        case FormatPart::Seconds:
            text +=
                twoDigits(part.elapsed && !hasHours && !hasMinutes ? totalMs / 1000 : time.second(),
                          part.longForm);
            // The milliseconds are padded to three digits and cut to the shown decimals; totalMs
            // was already rounded to that step, so the cut loses nothing.
            if (part.decimals > 0)
                text += locale.decimalPoint() + QStringLiteral("%1")
                                                    .arg(time.msec(), 3, 10, QLatin1Char('0'))
                                                    .left(part.decimals);
            break;
        case FormatPart::AmPm: {
            const bool am = time.hour() < 12;
            // "AM/PM" yields "AM" or "PM" and "A/P" yields "A" or "P", in the case the code was
            // written in.
            text += part.text.section(u'/', am ? 0 : 1, am ? 0 : 1);
            break;
        }
        // Literal text and anything else keeps its own text; number parts never reach here because
        // readSection rejects them next to date or time fields.
        default:
            text += part.text;
            break;
        }
    }
    return text;
}

} // namespace

FormatSection::Kind FormatSection::kind() const
{
    // A date field wins at once; otherwise time beats scientific, which beats percent, which beats
    // number. "0.0%" is Percent and "0.00E+00%" Scientific.
    Kind result = Plain;
    for (const FormatPart &part : parts) {
        if (isDatePart(part.kind))
            return Date;
        if (isTimePart(part.kind))
            result = Time;
        else if (result != Time && part.kind == FormatPart::Scientific)
            result = Scientific;
        else if (result != Time && result != Scientific && part.kind == FormatPart::Percent)
            result = Percent;
        else if (result == Plain && part.kind == FormatPart::Number)
            result = Number;
    }
    return result;
}

NumberFormat NumberFormat::parse(const QString &code)
{
    const QStringList raw = splitSections(code);
    // More than four sections is invalid; the loop below never reads a fourth (text) section.
    if (raw.size() > 4)
        return {};
    NumberFormat result;
    for (qsizetype i = 0; i < qMin<qsizetype>(raw.size(), 3); ++i) {
        // A "General" section anywhere in the first three invalidates the format, so format falls
        // back to the shortest form.
        if (raw.at(i).trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            return {};
        FormatSection section;
        if (!readSection(raw.at(i), section))
            return {};
        result.sections << section;
    }
    // Only the first section must have parts; a later empty one, as in "0;;", renders nothing for
    // the values it takes.
    if (result.sections.first().parts.isEmpty())
        return {};
    result.valid = true;
    return result;
}

int NumberFormat::sectionFor(double value) const
{
    // With two sections zero uses the first; NaN lands in the first too, since neither comparison
    // holds for it.
    if (sections.size() <= 1)
        return 0;
    if (value < 0)
        return 1;
    return sections.size() >= 3 && value == 0 ? 2 : 0;
}

FormatSection::Kind NumberFormat::kind() const
{
    return valid ? sections.first().kind() : FormatSection::Plain;
}

QString NumberFormat::colorFor(double value) const
{
    return valid ? sections.at(sectionFor(value)).color : QString();
}

QString NumberFormat::format(double value, const QLocale &locale) const
{
    // The shortest text that reads back as the same double, in the locale's digits.
    if (!valid)
        return locale.toString(value, 'g', QLocale::FloatingPointShortest);
    const FormatSection &section = sections.at(sectionFor(value));
    const FormatSection::Kind kind = section.kind();
    // Date and time sections get the signed value, and no sign is ever prepended to them.
    if (kind == FormatSection::Date || kind == FormatSection::Time)
        return formatDateTime(value, section, locale);

    // A negative value has a section of its own, or its sign when the code has one section.
    double shown = std::fabs(value) / section.divisor;
    // Each percent sign multiplies by 100, so "0%%" scales by 10000.
    for (const FormatPart &part : section.parts)
        if (part.kind == FormatPart::Percent)
            shown *= 100;
    QString text;
    // With several sections a negative shows only through its section's text: "0;(0)" shows -5 as
    // "(5)". With one, "0.00" shows -0.001 as "0.00", unsigned.
    bool nonZero = false;
    for (const FormatPart &part : section.parts) {
        if (part.kind == FormatPart::Number) {
            text += formatNumber(shown, part, locale);
            // nonZero follows the last number or scientific field in the section.
            nonZero = std::round(shown * std::pow(10.0, part.decimals)) != 0;
        } else if (part.kind == FormatPart::Scientific) {
            text += formatScientific(shown, part, locale);
            nonZero = shown != 0;
        } else {
            text += part.text;
        }
    }
    // A value that rounds to zero shows no sign.
    if (sections.size() == 1 && value < 0 && nonZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QDateTime dateTimeFromSerial(double serial)
{
    // The serial counts days, fraction included, from the base date below, rounded to the
    // millisecond.
    const qint64 totalMs = std::llround(serial * 86400000.0);
    qint64 days = totalMs / 86400000;
    qint64 ms = totalMs % 86400000;
    // The adjustment turns truncation into floor division: -0.25 gives days -1 and ms 64800000,
    // i.e. 18:00 on the day before the base date.
    if (ms < 0) {
        ms += 86400000;
        --days;
    }
    // ms is now within one day, so the int conversion holds.
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace Spreadsheet
