#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A plain INI file as the old stations wrote it: names compared without letter case,
// names and values read without surrounding blanks, order of sections and keys kept,
// comments kept, lines nobody changed saved byte for byte.
// Read as UTF-8 when the bytes are valid UTF-8, otherwise as Windows-1252.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    // Reads the file again; a missing file reads as empty. False when it cannot be read.
    bool reload();
    // Writes the whole file at once; the folder must exist. False on failure.
    bool save(QString *error = nullptr) const;
    // Files that hold a password are written readable by their owner only.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;

    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Integer text; absent or unreadable gives the default.
    int integer(const QString &section, const QString &key, int defaultValue) const;
    void setInteger(const QString &section, const QString &key, int value);
    // "1..." reads true, any other present value false, absent the default.
    bool boolean(const QString &section, const QString &key, bool defaultValue) const;
    void setBoolean(const QString &section, const QString &key, bool value);

private:
    struct Line {
        QString key; // empty for a comment or blank line
        QString value;
        QString raw; // as read; empty once the value changed
    };
    struct Section {
        QString name;
        QString header; // the header line as read
        std::vector<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static const Line *findLine(const Section &section, const QString &key);

    QString m_path;
    std::vector<Section> m_sections; // the first holds lines before any section header
    bool m_crlf = false;
    bool m_cp1252 = false;
    bool m_ownerOnly = false;
};
