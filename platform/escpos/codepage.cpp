/*
 * Converts Qt text to the bytes of one of four printer code pages through iconv. The target is
 * opened with //TRANSLIT, so a character the table lacks is spelled with characters it has. The
 * conversion runs under a fixed UTF-8 locale that is switched in for the calling thread only. A
 * character iconv still rejects becomes one question mark. escPosTable gives the table number that
 * the encoder sends with ESC t.
 */
#include "platform/escpos/codepage.h"

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <locale.h>
#include <stdexcept>

namespace
{

const char *iconvName(int codePage)
{
    switch (codePage) {
    case 437:
        return "CP437//TRANSLIT";
    case 850:
        return "CP850//TRANSLIT";
    case 860:
        return "CP860//TRANSLIT";
    case 1252:
        return "CP1252//TRANSLIT";
    }
    return nullptr;
}

// Transliteration follows LC_CTYPE; the C locale would turn every accent into "?".
locale_t fixedLocale()
{
    // Built once on first use. The first of these locales that exists is taken, and a null result
    // makes every later fromUnicode throw.
    static const locale_t locale = [] {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr)))
                return l;
        }
        return locale_t(nullptr);
    }();
    return locale;
}

// Switches only the calling thread's locale with uselocale. The destructor restores the previous
// locale, even when an exception leaves the scope.
class LocaleScope
{
public:
    explicit LocaleScope(locale_t locale) : m_previous(uselocale(locale)) {}
    ~LocaleScope() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

// Gives the byte count of a UTF-8 sequence from its lead byte. A continuation byte or an invalid
// lead byte counts as 1, so a skip always moves forward.
int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

} // namespace

bool CodePage::isSupported(int codePage)
{
    return iconvName(codePage) != nullptr;
}

int CodePage::escPosTable(int codePage)
{
    switch (codePage) {
    case 437:
        return 0;
    case 860:
        return 3;
    case 1252:
        return 16;
    }
    // Every other supported page is 850.
    return 2; // 850
}

QByteArray CodePage::fromUnicode(const QString &text, int codePage)
{
    if (text.isEmpty())
        return QByteArray();
    const char *name = iconvName(codePage);
    if (!name)
        throw std::runtime_error("página de código não suportada");
    const locale_t locale = fixedLocale();
    if (!locale)
        throw std::runtime_error("locale C.UTF-8 ausente; a conversão de caracteres falharia");
    LocaleScope scope(locale);

    iconv_t cd = iconv_open(name, "UTF-8");
    if (cd == iconv_t(-1))
        throw std::runtime_error("conversão para a página de código indisponível");

    QByteArray input = text.toUtf8();
    // Four output bytes per input byte plus some slack is the starting size; an E2BIG doubles it
    // anyway.
    QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0) {
        // A call that does not fail has consumed all of the remaining input, so the loop ends.
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            // The write position is kept as an offset, because resize may move the data.
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = size_t(output.size() - used);
        } else {
            // A character the table lacks and nobody can spell: one "?" keeps the line.
            if (outLeft == 0) {
                const qsizetype used = out - output.data();
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = size_t(output.size() - used);
            }
            *out++ = '?';
            --outLeft;
            const size_t skip =
                qMin(inLeft, size_t(utf8SequenceLength(static_cast<unsigned char>(*in))));
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    // Drops the unused tail of the buffer.
    output.truncate(out - output.data());
    return output;
}
