#pragma once

#include "platform/escpos/escpossettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Turns a receipt text into the bytes of one ESC/POS job: the start of the job, each
// line with its tags translated and its text in the printer's code page ending in one
// LF, and the end of the job. Plain logic, no port.
class EscPosEncoder
{
public:
    // The tag table, the one the translation uses (the README lists the same).
    enum class TagKind { Bytes, Logo, Ean13, Ean8, Code128, QrCode };
    struct Tag {
        const char *text; // lower case, matched in any letter case; for the kinds that
                          // enclose data, the opening tag ("<ean13>...</ean13>")
        TagKind kind;
        QByteArray bytes; // what TagKind::Bytes sends
        const char *meaning;
        // The printer applies it only at the start of a line (alignment ends, cuts): after
        // text on its line it is sent after that line's LF.
        bool startOfLine = false;
    };
    static const QList<Tag> &tags();

    // A value to print as the text it holds, whatever it holds: its "<" and ">" open and
    // close no tag, and its control characters print as blanks. Every character stays one
    // character, so widths and cuts measured on the result still hold. "<" and ">" become
    // private-use stand-ins that the encoder prints as "<" and ">".
    static QString literal(const QString &value);
    // The text with the stand-ins of literal() back as "<" and ">", for comparisons.
    static QString plain(const QString &text);

    explicit EscPosEncoder(const EscPosSettings &settings);

    // The code page the bytes are in: the setting, or 850 when it is not supported.
    int codePage() const { return m_codePage; }

    QByteArray jobStart() const;
    QByteArray jobEnd() const;
    // One line of the text (no line break inside), translated, ending in LF (followed by
    // the line's closing alignment and cut tags). Bar code data a printer cannot take
    // raises EscPosError.
    QByteArray line(const QString &text) const;
    // The whole job as the chunks to send: one chunk, or linesBuffered lines a chunk.
    QList<QByteArray> job(const QString &text) const;

private:
    enum class TagMode { Translate, Ignore, Text };

    QByteArray text(const QString &text) const;
    QByteArray barcode(TagKind kind, const QString &data) const;
    QByteArray qrCode(const QString &data) const;
    QByteArray logo() const;

    EscPosSettings m_settings;
    int m_codePage;
    TagMode m_mode;
};
