/*
 * Loads an INI file into sections of lines that each keep their raw text, so comments and
 * unchanged lines round-trip exactly. reload always puts an unnamed leading section first for
 * lines before any header. findSection, sections and removeSection start at index 1, so they never
 * touch that leading section. Setters clear a line's raw text, and save then rebuilds that line as
 * key=value. save writes the sections back in order, with the line ending and encoding found at
 * load.
 */
#include "platform/ini/inifile.h"

#include "platform/text/cp1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    reload();
}

bool IniFile::reload()
{
    // Pushing the leading section before any early return keeps m_sections non-empty, which save
    // and the lookups from index 1 rely on; a missing file reads as that one empty section.
    m_sections.clear();
    m_sections.push_back(Section{});
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // The flag also makes save encode back to Windows-1252, so the file keeps the encoding it was
    // read in.
    m_cp1252 = decoder.hasError();
    if (m_cp1252)
        text = Cp1252::decode(bytes);
    // A byte order mark is dropped here and save writes none.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // One CRLF anywhere makes save end every line with CRLF.
    m_crlf = text.contains(QLatin1String("\r\n"));

    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        QString raw = rows[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // Splitting "a\n" gives "a" and "", and that last empty piece is the line break rather
        // than a blank line; keeping it would add a blank line on every save.
        if (i == rows.size() - 1 && raw.isEmpty())
            break; // the final line break
        const QString trimmed = raw.trimmed();
        // A header may carry a comment after its closing bracket.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        // Example: "[Printer] ; port" gives the name "Printer" and keeps the whole raw line as the
        // header to write back.
        if (trimmed.startsWith(QLatin1Char('[')) && close > 0) {
            m_sections.push_back(Section{trimmed.mid(1, close - 1).trimmed(), raw, {}});
            continue;
        }
        Line line;
        line.raw = raw;
        const int eq = raw.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that start with '='; those and comments keep an empty key and are
        // written back as read.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) &&
            !trimmed.startsWith(QLatin1Char('#'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        m_sections.back().lines.push_back(line);
    }
    return true;
}

bool IniFile::save(QString *error) const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section &section = m_sections[i];
        // The leading section has no header line.
        if (i > 0) {
            // An empty header means setValue created the section, so it is written as [name].
            text += section.header.isEmpty() ? QLatin1Char('[') + section.name + QLatin1Char(']')
                                             : section.header;
            text += eol;
        }
        // Lines nobody changed are written as they were read, blanks and all.
        for (const Line &line : section.lines) {
            // New lines from setValue and changed values have an empty raw, so only they are
            // rebuilt.
            const bool untouched = line.key.isEmpty() || !line.raw.isEmpty();
            text += untouched ? line.raw : line.key + QLatin1Char('=') + line.value;
            text += eol;
        }
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (m_ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(m_cp1252 ? Cp1252::encode(text) : text.toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (size_t i = 1; i < m_sections.size(); ++i)
        names << m_sections[i].name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Line &line : s->lines) {
            if (!line.key.isEmpty())
                names << line.key;
        }
    }
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findLine(*s, key);
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    const Section *s = findSection(section);
    const Line *line = s ? findLine(*s, key) : nullptr;
    return line ? line->value : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}, {}});
        s = &m_sections.back();
    }
    // An equal value keeps raw, so the line still saves byte for byte.
    if (auto *line = const_cast<Line *>(findLine(*s, key))) {
        if (line->value != value) {
            line->value = value;
            line->raw.clear();
        }
        return;
    }
    // Keep a trailing blank line after the new key, where the old file had one.
    auto at = s->lines.end();
    // Example: lines "a=1", "" gives at pointing at the blank, so the new key goes between them; a
    // comment such as ";c" stops the walk because its raw text is not blank.
    while (at != s->lines.begin() && std::prev(at)->key.isEmpty() &&
           std::prev(at)->raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, value, {}});
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        // Every line with that key is erased, duplicates included, while findLine only ever sees
        // the first.
        std::erase_if(s->lines, [&](const Line &l) { return !l.key.isEmpty() &&
                                                             sameName(l.key, key); });
    }
}

void IniFile::removeSection(const QString &section)
{
    // Only the first section of that name goes; a duplicate stays.
    for (size_t i = 1; i < m_sections.size(); ++i) {
        if (sameName(m_sections[i].name, section)) {
            m_sections.erase(m_sections.begin() + long(i));
            return;
        }
    }
}

int IniFile::integer(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // "12abc" or an empty value fails toInt and gives the default.
    const int v = value(section, key).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

void IniFile::setInteger(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

bool IniFile::boolean(const QString &section, const QString &key, bool defaultValue) const
{
    const Section *s = findSection(section);
    const Line *line = s ? findLine(*s, key) : nullptr;
    if (!line || line->value.isEmpty())
        return defaultValue;
    // "1", "10" and "1x" read true; "true" or "0" read false.
    return line->value.startsWith(QLatin1Char('1'));
}

void IniFile::setBoolean(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (size_t i = 1; i < m_sections.size(); ++i) {
        if (sameName(m_sections[i].name, name))
            return &m_sections[i];
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Shares the const search, so both overloads skip the leading section alike.
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Line *IniFile::findLine(const Section &section, const QString &key)
{
    // With duplicate keys the first one wins for reading and setValue.
    for (const Line &line : section.lines) {
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    }
    return nullptr;
}
