#include "platform/escpos/escposencoder.h"

#include "platform/escpos/codepage.h"

#include <QStringList>

namespace
{

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

int byteOf(int value)
{
    return qBound(0, value, 255);
}

// Tags that are a plain byte sequence.
struct SimpleTag {
    const char *text;
    QByteArray bytes;
};

const QList<SimpleTag> &simpleTags()
{
    static const QList<SimpleTag> list = {
        {"<n>", bytes({ESC, 'E', 1})},
        {"</n>", bytes({ESC, 'E', 0})},
        {"<e>", bytes({GS, '!', 0x10})},
        {"</e>", bytes({GS, '!', 0})},
        {"<c>", bytes({ESC, 'M', 1})},
        {"</c>", bytes({ESC, 'M', 0})},
        {"</fn>", bytes({ESC, '!', 0, GS, '!', 0})},
        {"</corte_total>", bytes({GS, 'V', 0})},
        {"</corte_parcial>", bytes({GS, 'V', 1})},
        {"<ae>", bytes({ESC, 'a', 0})},
        {"</ae>", bytes({ESC, 'a', 0})},
        {"<ce>", bytes({ESC, 'a', 1})},
        {"</ce>", bytes({ESC, 'a', 0})},
        {"<ad>", bytes({ESC, 'a', 2})},
        {"</ad>", bytes({ESC, 'a', 0})},
    };
    return list;
}

// Tags that enclose data: <ean13>789...</ean13>.
enum class DataTag { None, Ean13, Ean8, Code128, QrCode };

struct DataTagName {
    const char *name;
    DataTag kind;
};
const DataTagName kDataTags[] = {{"ean13", DataTag::Ean13},
                                 {"ean8", DataTag::Ean8},
                                 {"code128", DataTag::Code128},
                                 {"qrcode", DataTag::QrCode}};

} // namespace

const QList<EscPosEncoder::Tag> &EscPosEncoder::tags()
{
    static const QList<Tag> list = {
        {"<n>", "negrito"},
        {"</n>", "fim do negrito"},
        {"<e>", "expandido (largura dupla)"},
        {"</e>", "fim do expandido"},
        {"<c>", "condensado (fonte B)"},
        {"</c>", "fim do condensado"},
        {"</fn>", "fonte normal (desliga negrito, expandido e condensado)"},
        {"</corte_total>", "corte total do papel"},
        {"</corte_parcial>", "corte parcial do papel"},
        {"<ae>", "alinha à esquerda"},
        {"<ce>", "centraliza"},
        {"<ad>", "alinha à direita"},
        {"</ae>, </ce>, </ad>", "volta a alinhar à esquerda"},
        {"<ean13>…</ean13>", "código de barras EAN-13"},
        {"<ean8>…</ean8>", "código de barras EAN-8"},
        {"<code128>…</code128>", "código de barras Code 128 (conjunto B)"},
        {"<qrcode>…</qrcode>", "QR code desenhado pela impressora"},
        {"</logo>", "logotipo gravado na impressora"},
    };
    return list;
}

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
    QByteArray out = bytes({ESC, '@', ESC, 't', CodePage::escPosTable(m_codePage)});
    if (m_settings.lineSpacing)
        out += bytes({ESC, '3', byteOf(*m_settings.lineSpacing)});
    return out;
}

QByteArray EscPosEncoder::jobEnd() const
{
    QByteArray out;
    if (m_settings.linesFed > 0)
        out += bytes({ESC, 'd', byteOf(m_settings.linesFed)});
    if (m_settings.cutPaper)
        out += bytes({GS, 'V', 0});
    return out;
}

QByteArray EscPosEncoder::text(const QString &text) const
{
    return CodePage::fromUnicode(text, m_codePage);
}

QByteArray EscPosEncoder::line(const QString &line) const
{
    QByteArray out;
    QString pending;
    const auto flush = [&] {
        out += text(pending);
        pending.clear();
    };
    qsizetype i = 0;
    while (i < line.size()) {
        if (m_mode != TagMode::Text && line[i] == QLatin1Char('<')) {
            const qsizetype close = line.indexOf(QLatin1Char('>'), i + 1);
            const qsizetype nextOpen = line.indexOf(QLatin1Char('<'), i + 1);
            if (close > i && (nextOpen < 0 || nextOpen > close)) {
                const QString token = line.mid(i, close - i + 1).toLower();
                bool known = false;
                for (const SimpleTag &tag : simpleTags()) {
                    if (token == QLatin1String(tag.text)) {
                        flush();
                        if (m_mode == TagMode::Translate)
                            out += tag.bytes;
                        known = true;
                        break;
                    }
                }
                if (!known && token == QLatin1String("</logo>")) {
                    flush();
                    if (m_mode == TagMode::Translate)
                        out += logo();
                    known = true;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
                const bool closing = token.startsWith(QLatin1String("</"));
                const QString name = token.mid(closing ? 2 : 1, token.size() - (closing ? 3 : 2));
                DataTag kind = DataTag::None;
                for (const DataTagName &d : kDataTags) {
                    if (name == QLatin1String(d.name))
                        kind = d.kind;
                }
                if (kind != DataTag::None) {
                    if (m_mode == TagMode::Ignore || closing) {
                        // a closing tag on its own carries nothing to print
                        flush();
                        i = close + 1;
                        continue;
                    }
                    const QString end = QStringLiteral("</") + name + QLatin1Char('>');
                    const qsizetype endAt = line.indexOf(end, close + 1, Qt::CaseInsensitive);
                    if (endAt >= 0) {
                        flush();
                        const QString data = line.mid(close + 1, endAt - close - 1);
                        switch (kind) {
                        case DataTag::Ean13:
                            out += barcode(67, data);
                            break;
                        case DataTag::Ean8:
                            out += barcode(68, data);
                            break;
                        case DataTag::Code128:
                            out += barcode(73, data);
                            break;
                        case DataTag::QrCode:
                            out += qrCode(data);
                            break;
                        case DataTag::None:
                            break;
                        }
                        i = endAt + end.size();
                        continue;
                    }
                }
            }
        }
        pending += line[i];
        ++i;
    }
    flush();
    out += LF;
    return out;
}

QByteArray EscPosEncoder::barcode(char system, const QString &data) const
{
    QByteArray code = text(data);
    if (system == 73 && !code.startsWith('{'))
        code.prepend("{B"); // code set B: digits, letters and signs
    code.truncate(255);
    QByteArray out;
    if (m_settings.barcode.height > 0)
        out += bytes({GS, 'h', byteOf(m_settings.barcode.height)});
    if (m_settings.barcode.width > 0)
        out += bytes({GS, 'w', byteOf(m_settings.barcode.width)});
    out += bytes({GS, 'H', m_settings.barcode.hri ? 2 : 0});
    out += bytes({GS, 'k', system, int(code.size())});
    out += code;
    return out;
}

QByteArray EscPosEncoder::qrCode(const QString &data) const
{
    // Phones read QR codes as UTF-8, whatever the printer's code page.
    QByteArray code = data.toUtf8();
    code.truncate(7089);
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
    return bytes({GS, '(', 'L', 6, 0, 48, 69, byteOf(l.kc1), byteOf(l.kc2), byteOf(l.factorX),
                  byteOf(l.factorY)});
}

QList<QByteArray> EscPosEncoder::job(const QString &receipt) const
{
    QStringList lines = receipt.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the text's own last line break ends its last line
    if (receipt.isEmpty())
        lines.clear();

    QList<QByteArray> chunks;
    QByteArray chunk = jobStart();
    int inChunk = 0;
    for (QString l : lines) {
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
    if (!chunk.isEmpty() || chunks.isEmpty())
        chunks << chunk;
    return chunks;
}
