/*
 * Turns receipt text into ESC/POS byte chunks. job splits the receipt into lines and wraps them in
 * jobStart and jobEnd. It then cuts the stream into chunks of linesBuffered lines. line scans each
 * line for the tags in tags(). It emits their bytes or builds barcodes, QR codes and the logo, and
 * it encodes the text between them through CodePage. Values from data go through literal first,
 * which swaps their angle brackets for private-use characters so that they never read as tags.
 * plain swaps them back just before encoding. The settings choose whether tags are translated,
 * dropped or printed as text.
 */
#include "platform/escpos/escposencoder.h"

#include "platform/escpos/codepage.h"
#include "platform/escpos/escposerror.h"

#include <QStringList>
#include <algorithm>

namespace
{

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// Each int is cut to its low byte by char(), so settings that may leave the range are clamped with
// byteOf first.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

// Clamps a setting to one byte: 300 becomes 255 and -1 becomes 0.
int byteOf(int value)
{
    return qBound(0, value, 255);
}

// Stand-ins for the "<" and ">" of values (EscPosEncoder::literal).
constexpr char16_t literalOpen = 0xE03C;
constexpr char16_t literalClose = 0xE03E;

// The longest tag, "</corte_parcial>": a longer "<...>" is text without looking.
constexpr qsizetype longestTag = 16;

// The next position of a character at or after a position that only grows, so a line is
// read once however many "<" it holds.
class NextOf
{
public:
    NextOf(const QString &text, QStringView what, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
        : m_text(text), m_what(what), m_cs(cs)
    {
    }
    // Searches again only when the cached hit lies before position. The starting value -2 forces
    // the first search. Once a search finds nothing (-1), it is never repeated, since positions
    // only grow.
    qsizetype from(qsizetype position)
    {
        if (m_at != -1 && m_at < position)
            m_at = m_text.indexOf(m_what, position, m_cs);
        return m_at;
    }

private:
    const QString &m_text;
    QStringView m_what;
    Qt::CaseSensitivity m_cs;
    qsizetype m_at = -2; // -1: none left
};

} // namespace

QString EscPosEncoder::literal(const QString &value)
{
    QString out = value;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == '<')
            c = QChar(literalOpen);
        else if (u == '>')
            c = QChar(literalClose);
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = QLatin1Char(' ');
    }
    return out;
}

// Undoes only literal's bracket swap; the spaces that replaced control characters stay.
QString EscPosEncoder::plain(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() == literalOpen)
            c = QLatin1Char('<');
        else if (c.unicode() == literalClose)
            c = QLatin1Char('>');
    }
    return out;
}

const QList<EscPosEncoder::Tag> &EscPosEncoder::tags()
{
    using K = TagKind;
    // Tags are matched by exact lowercase text. A closing data tag such as "</ean13>" matches the
    // opening entry of its kind. Entries ending in true are start-of-line tags: line moves their
    // bytes after the line break when text already came first on the line.
    static const QList<Tag> list = {
        {"<n>", K::Bytes, bytes({ESC, 'E', 1}), "negrito"},
        {"</n>", K::Bytes, bytes({ESC, 'E', 0}), "fim do negrito"},
        {"<e>", K::Bytes, bytes({GS, '!', 0x10}), "expandido (largura dupla)"},
        {"</e>", K::Bytes, bytes({GS, '!', 0}), "fim do expandido"},
        {"<c>", K::Bytes, bytes({ESC, 'M', 1}), "condensado (fonte B)"},
        {"</c>", K::Bytes, bytes({ESC, 'M', 0}), "fim do condensado"},
        {"</fn>", K::Bytes, bytes({ESC, '!', 0, GS, '!', 0}), "fonte normal"},
        {"</corte_total>", K::Bytes, bytes({GS, 'V', 0}), "corte total do papel", true},
        {"</corte_parcial>", K::Bytes, bytes({GS, 'V', 1}), "corte parcial do papel", true},
        {"<ae>", K::Bytes, bytes({ESC, 'a', 0}), "alinha à esquerda"},
        {"</ae>", K::Bytes, bytes({ESC, 'a', 0}), "alinha à esquerda", true},
        {"<ce>", K::Bytes, bytes({ESC, 'a', 1}), "centraliza"},
        {"</ce>", K::Bytes, bytes({ESC, 'a', 0}), "volta a alinhar à esquerda", true},
        {"<ad>", K::Bytes, bytes({ESC, 'a', 2}), "alinha à direita"},
        {"</ad>", K::Bytes, bytes({ESC, 'a', 0}), "volta a alinhar à esquerda", true},
        {"</logo>", K::Logo, {}, "logotipo gravado na impressora"},
        {"<ean13>", K::Ean13, {}, "código de barras EAN-13"},
        {"<ean8>", K::Ean8, {}, "código de barras EAN-8"},
        {"<code128>", K::Code128, {}, "código de barras Code 128 (conjunto B)"},
        {"<qrcode>", K::QrCode, {}, "QR code desenhado pela impressora"},
    };
    return list;
}

// An unsupported code page falls back to 850. ignoreTags outranks translateTags, and with neither
// set the tags print as text.
EscPosEncoder::EscPosEncoder(const EscPosSettings &settings)
    : m_settings(settings),
      m_codePage(CodePage::isSupported(settings.codePage) ? settings.codePage : 850),
      m_mode(settings.ignoreTags      ? TagMode::Ignore
             : settings.translateTags ? TagMode::Translate
                                      : TagMode::Text)
{
}

QByteArray EscPosEncoder::jobStart() const
{
    // Every job starts with ESC @ and ESC t with the code page's table, then ESC 3 only when a
    // line spacing is set.
    QByteArray out = bytes({ESC, '@', ESC, 't', CodePage::escPosTable(m_codePage)});
    if (m_settings.lineSpacing)
        out += bytes({ESC, '3', byteOf(*m_settings.lineSpacing)});
    return out;
}

QByteArray EscPosEncoder::jobEnd() const
{
    QByteArray out;
    // Lines are fed only when linesFed is positive, clamped to 255; the cut is a full cut.
    if (m_settings.linesFed > 0)
        out += bytes({ESC, 'd', byteOf(m_settings.linesFed)});
    if (m_settings.cutPaper)
        out += bytes({GS, 'V', 0});
    return out;
}

QByteArray EscPosEncoder::text(const QString &text) const
{
    return CodePage::fromUnicode(plain(text), m_codePage);
}

// Text builds up in pending and is encoded only when a tag or the end of the line comes, so each
// run of text goes through CodePage in one call. A start-of-line tag that follows printed text is
// held in afterLine and sent after the LF.
QByteArray EscPosEncoder::line(const QString &line) const
{
    QByteArray out;
    QByteArray afterLine; // start-of-line tags that came after text
    bool printed = false; // the line has left its start
    QString pending;
    const auto flush = [&] {
        out += text(pending);
        printed = printed || !pending.isEmpty();
        pending.clear();
    };
    NextOf nextClose(line, u">", Qt::CaseSensitive);
    NextOf nextOpen(line, u"<", Qt::CaseSensitive);
    // The end of each kind of data tag, "</ean13>" and the like.
    static const QString dataEnds[] = {QStringLiteral("</ean13>"), QStringLiteral("</ean8>"),
                                       QStringLiteral("</code128>"), QStringLiteral("</qrcode>")};
    NextOf nextEnd[] = {
        {line, dataEnds[0]}, {line, dataEnds[1]}, {line, dataEnds[2]}, {line, dataEnds[3]}};
    qsizetype i = 0;
    while (i < line.size()) {
        // In Text mode no tag is recognised: every character, brackets included, is text.
        if (m_mode != TagMode::Text && line[i] == QLatin1Char('<')) {
            const qsizetype close = nextClose.from(i + 1);
            const qsizetype open = nextOpen.from(i + 1);
            // A candidate tag needs a '>' fewer than 16 characters on and no other '<' before it.
            // In "a <b <n>", the first '<' sees the second one first and stays text; at the second
            // '<', "<n>" is a tag.
            if (close > i && close - i < longestTag && (open < 0 || open > close)) {
                // Tags are ASCII: no other letter stands for one of theirs, whatever its case.
                QString token = line.mid(i, close - i + 1);
                for (QChar &c : token)
                    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        c = QChar(char16_t(c.unicode() + 32));
                const Tag *tag = nullptr;
                bool closesData = false; // "</ean13>" and the like
                // An exact match wins. For the data kinds (Ean13 and after), "</" plus the entry's
                // text without its '<' is that kind's closing tag, so "</qrcode>" matches
                // "<qrcode>".
                for (const Tag &t : tags()) {
                    if (token == QLatin1String(t.text)) {
                        tag = &t;
                    } else if (t.kind >= TagKind::Ean13 && token.startsWith(QLatin1String("</")) &&
                               token.mid(2) == QLatin1String(t.text + 1)) {
                        tag = &t;
                        closesData = true;
                    }
                    if (tag)
                        break;
                }
                if (tag) {
                    flush();
                    qsizetype next = close + 1;
                    // The pending text was flushed above, so even a dropped tag splits the text
                    // around it.
                    if (m_mode == TagMode::Ignore || closesData) {
                        // dropped; a lone closing tag carries nothing to print
                    } else if (tag->kind == TagKind::Bytes) {
                        (tag->startOfLine && printed ? afterLine : out) += tag->bytes;
                    } else if (tag->kind == TagKind::Logo) {
                        out += logo();
                        printed = true;
                    } else {
                        // This index into dataEnds and nextEnd relies on Ean13, Ean8, Code128 and
                        // QrCode coming in that order in TagKind.
                        const int kind = int(tag->kind) - int(TagKind::Ean13);
                        // The data runs to the first closing tag of the same kind, found
                        // case-insensitively. In "<ean8>1234567</EAN8>" the data is "1234567".
                        const qsizetype endAt = nextEnd[kind].from(close + 1);
                        if (endAt < 0) {
                            // no end: the opening tag is text
                            pending = line.mid(i, close - i + 1);
                        } else {
                            const QString data = line.mid(close + 1, endAt - close - 1);
                            out += tag->kind == TagKind::QrCode ? qrCode(data)
                                                                : barcode(tag->kind, data);
                            printed = true;
                            // Resumes after the closing tag, whose length is that of its dataEnds
                            // entry.
                            next = endAt + dataEnds[kind].size();
                        }
                    }
                    i = next;
                    continue;
                }
            }
        }
        pending += line[i];
        ++i;
    }
    // Flushes the last run; an empty run adds no bytes.
    flush();
    out += LF;
    // In "<ce>Total</ce>", "</ce>" follows printed text, so the line is centred and the return to
    // the left comes only after its LF.
    out += afterLine;
    return out;
}

// EAN data is checked, and bad data throws EscPosError naming the port. Code 128 data goes through
// the code page and is cut so that it fits the one-byte length.
QByteArray EscPosEncoder::barcode(TagKind kind, const QString &data) const
{
    QByteArray code;
    char system = 0;
    if (kind == TagKind::Code128) {
        system = 73;
        // Code set B: digits, letters and signs. "{" starts a code of its own, so a
        // "{" of the data goes doubled; a pair is never cut apart.
        code = "{B";
        // A doubled '{' goes in whole or not at all: at 254 bytes, a '{' would reach 256 and ends
        // the data.
        for (char c : text(data)) {
            const int size = c == '{' ? 2 : 1;
            if (code.size() + size > 255)
                break;
            code += QByteArray(size, c);
        }
    } else {
        const bool ean13 = kind == TagKind::Ean13;
        system = ean13 ? 67 : 68;
        // EAN-13 takes 12 or 13 digits and EAN-8 takes 7 or 8, so "590123412345" and
        // "5901234123457" both pass.
        const int digits = ean13 ? 12 : 7; // and the check digit, which may be left out
        const bool allDigits = std::all_of(data.cbegin(), data.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (!allDigits || (data.size() != digits && data.size() != digits + 1))
            throw EscPosError(
                m_settings.port,
                QStringLiteral("o código de barras %1 \"%2\" precisa ter %3 ou "
                               "%4 dígitos")
                    .arg(ean13 ? QStringLiteral("EAN-13") : QStringLiteral("EAN-8"), data)
                    .arg(digits)
                    .arg(digits + 1));
        code = data.toLatin1();
    }
    QByteArray out;
    // Height and width are sent only when they are positive. The hri setting is always sent, as 2
    // when on and 0 when off.
    if (m_settings.barcode.height > 0)
        out += bytes({GS, 'h', byteOf(m_settings.barcode.height)});
    if (m_settings.barcode.width > 0)
        out += bytes({GS, 'w', byteOf(m_settings.barcode.width)});
    out += bytes({GS, 'H', m_settings.barcode.hri ? 2 : 0});
    // The length is one byte; the Code 128 loop keeps it at 255 or below, and EAN data has at most
    // 13 bytes.
    out += bytes({GS, 'k', system, int(code.size())});
    out += code;
    return out;
}

QByteArray EscPosEncoder::qrCode(const QString &data) const
{
    // Phones read QR codes as UTF-8, whatever the printer's code page.
    QByteArray code = plain(data).toUtf8();
    code.truncate(7089);
    // The length field counts the data plus the three bytes that follow it in the store command.
    // It is sent low byte first: 300 bytes of data give 303, sent as 47 and 1.
    const int stored = int(code.size()) + 3;
    const auto &qr = m_settings.qrCode;
    QByteArray out;
    out += bytes({GS, '(', 'k', 4, 0, 49, 65, byteOf(48 + qr.type), 0});
    out += bytes({GS, '(', 'k', 3, 0, 49, 67, byteOf(qr.moduleWidth)});
    out += bytes({GS, '(', 'k', 3, 0, 49, 69, byteOf(48 + qr.errorLevel)});
    out += bytes({GS, '(', 'k', stored & 0xFF, stored >> 8, 49, 80, 48});
    out += code;
    out += bytes({GS, '(', 'k', 3, 0, 49, 81, 48});
    return out;
}

QByteArray EscPosEncoder::logo() const
{
    const auto &l = m_settings.logo;
    // Each of the logo's two key bytes and its two factors is clamped to one byte.
    return bytes({GS, '(', 'L', 6, 0, 48, 69, byteOf(l.kc1), byteOf(l.kc2), byteOf(l.factorX),
                  byteOf(l.factorY)});
}

QList<QByteArray> EscPosEncoder::job(const QString &receipt) const
{
    // "a\nb\n" splits into "a", "b" and "", and the last empty piece is dropped, giving two lines;
    // "a\n\n" keeps one blank line.
    QStringList lines = receipt.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the text's own last line break ends its last line
    // An empty receipt prints no line, yet the job still gets its start and end bytes.
    if (receipt.isEmpty())
        lines.clear();

    QList<QByteArray> chunks;
    QByteArray chunk = jobStart();
    int inChunk = 0;
    for (QString l : lines) {
        // A CRLF line end loses its CR.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        chunk += line(l);
        if (m_settings.linesBuffered > 0 && ++inChunk == m_settings.linesBuffered) {
            chunks << chunk;
            chunk.clear();
            inChunk = 0;
        }
    }
    chunk += jobEnd();
    // When the lines end exactly at a chunk boundary and jobEnd is empty, no empty chunk is added.
    // A job with no chunks yet still returns one.
    if (!chunk.isEmpty() || chunks.isEmpty())
        chunks << chunk;
    return chunks;
}
