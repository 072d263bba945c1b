/*
 * Holds the rules behind the contacts and message dialogs, none of which touch a widget. The
 * filter, the row texts and the listing test are pure functions of a contact's stored fields.
 * SelecaoContatos keeps its (id, flag) pairs in list order and each query scans them from the
 * start. The last two functions turn chosen ids into contact numbers and find the characters of a
 * message that CP1252 cannot encode.
 */
#include "whatsapp/uwappcontatoregras.h"

#include "platform/text/cp1252.h"

namespace
{
// The filter and each field go through this same step, so matching ignores case and the accents
// RemoveAcentos strips.
QString ParaComparar(const QString &texto)
{
    return RemoveAcentos(texto, false).toUpper();
}
} // namespace

bool ContatoAtendeFiltro(const QString &filtro, const QString &nome, const QString &telefone,
                         const QString &nomeAgenda)
{
    // Only the filter is trimmed; the fields are compared with their spaces kept.
    const QString procurado = ParaComparar(filtro.trimmed());
    if (procurado.isEmpty())
        return true;
    return ParaComparar(nome).contains(procurado) || ParaComparar(telefone).contains(procurado) ||
           ParaComparar(nomeAgenda).contains(procurado);
}

bool ContatoListavel(const QString &nome, const QString &nomeAgenda)
{
    return !nome.trimmed().isEmpty() || !nomeAgenda.trimmed().isEmpty();
}

QString TextoNomeContato(const QString &nome, const QString &telefone, const QString &nomeAgenda)
{
    // A whitespace-only name counts as none, but a real name is used untrimmed; e.g. name "  ",
    // phone "5511", phone-book "Ana" gives "5511 (Ana)".
    QString texto = nome.trimmed().isEmpty() ? telefone : nome;
    if (!nomeAgenda.trimmed().isEmpty())
        texto += QStringLiteral(" (") + nomeAgenda + QLatin1Char(')');
    return texto;
}

QString TextoTelefoneContato(const QString &telefone, const QString &contato)
{
    return contato == QLatin1String("S") ? telefone : SomenteDigitos(telefone);
}

void SelecaoContatos::ContatosSelecionados(TArrayStr &lista) const
{
    lista.clear();
    // Each call walks the whole list, so the cost grows with the number of listed contacts.
    for (const auto &par : m_pares) {
        if (par.second == QLatin1String("S"))
            lista.append(par.first);
    }
}

int SelecaoContatos::QuantidadeSelecionados() const
{
    int n = 0;
    for (const auto &par : m_pares)
        n += par.second == QLatin1String("S") ? 1 : 0;
    return n;
}

bool SelecaoContatos::ContatoSelecionado(const QString &id) const
{
    // With duplicate ids the first pair decides.
    for (const auto &par : m_pares) {
        if (par.first == id)
            return par.second == QLatin1String("S");
    }
    return false;
}

void SelecaoContatos::MarcaContato(const QString &id, const QString &flag)
{
    for (auto &par : m_pares) {
        if (par.first == id) {
            // Any flag text is stored as given; only "S" later counts as chosen.
            par.second = flag;
            return;
        }
    }
}

QList<int> ContatosParaEnvio(const TArrayStr &ids)
{
    QList<int> contatos;
    for (const QString &id : ids) {
        bool ok = false;
        // " 12 " becomes 12; "0", "-3", "abc" and "" are dropped.
        const int numero = id.trimmed().toInt(&ok);
        if (ok && numero > 0)
            contatos.append(numero);
    }
    return contatos;
}

QString CaracteresNaoSuportados(const QString &texto)
{
    QString fora;
    // Walking code points keeps an emoji's surrogate pair together, so it is tested and reported
    // as one character.
    for (char32_t codigo : texto.toUcs4()) {
        const QString caractere = QString::fromUcs4(&codigo, 1);
        if (!Cp1252::canEncode(caractere) && !fora.contains(caractere))
            fora += caractere;
    }
    return fora;
}
