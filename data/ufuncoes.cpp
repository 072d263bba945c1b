/*
 * Provides the program's everyday helpers: message boxes prefixed with the user's name, text
 * padding and cleanup, date formatting, rounding and number masks delegated to NumberMask, and INI
 * reads and writes in the program folder. Comma-separated code lists are parsed by one shared
 * entry reader, which both the validator and the strict reader use. The strict reader feeds
 * CondicaoListaCodigos, which turns the codes into bound SQL parameters. The program folder is
 * cached in a file-level string on first use and can be replaced through DefinirPastaExecutavel.
 */
#include "data/ufuncoes.h"

#include "platform/env/environment.h"
#include "platform/ini/inifile.h"
#include "platform/text/datetext.h"
#include "platform/text/numbermask.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTcpSocket>
#include <stdexcept>
#include <algorithm>
#include <cmath>

// ---- Message boxes

QString TextoComUsuario(const QString &mensagem)
{
    // A name made only of spaces counts as no name. The name "Op" turns "Salvo" into "Op," then a
    // line break, then "Salvo".
    if (EstaVazio(NomeUsuario))
        return mensagem;
    return NomeUsuario + QStringLiteral(",\n") + mensagem;
}

void Aviso(const QString &mensagem, const QString &titulo)
{
    Environment::instance().showMessage(Environment::Box::Warning, titulo,
                                        TextoComUsuario(mensagem));
}

bool Confirma(const QString &mensagem, const QString &titulo)
{
    return Environment::instance().askYesNo(titulo, TextoComUsuario(mensagem));
}

void Informacao(const QString &mensagem, const QString &titulo)
{
    Environment::instance().showMessage(Environment::Box::Information, titulo,
                                        TextoComUsuario(mensagem));
}

// ---- Text routines

bool EstaVazio(const QString &texto)
{
    // Only the space character counts as blank, so a tab or line break makes the text non-empty;
    // an empty text is empty.
    for (QChar c : texto) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

QString AlinhaTexto(QString texto, int tamanho, const QString &preenchimento,
                    const QString &alinhamento)
{
    // The alignment codes match exactly and are case-sensitive. E puts filler in front, D behind,
    // and C on both sides; any other code returns the text unchanged.
    const bool esquerda = alinhamento == QLatin1String("E");
    const bool direita = alinhamento == QLatin1String("D");
    const bool centro = alinhamento == QLatin1String("C");
    if (!esquerda && !direita && !centro)
        return texto;
    // Centring uses an even width. For example, ("ab", 5, "*", "C") gives width 4, one pass gives
    // "*ab*", and the loop stops.
    if (centro && tamanho % 2 != 0)
        --tamanho;
    // An empty filler cannot reach the width: the text is only cut.
    if (!preenchimento.isEmpty()) {
        while (texto.size() < tamanho) {
            if (esquerda)
                texto.prepend(preenchimento);
            else if (direita)
                texto.append(preenchimento);
            else
                texto = preenchimento + texto + preenchimento;
        }
    }
    // Filler can overshoot, and the cut keeps the front: ("abc", 5, "*", "C") gives width 4,
    // "*abc*", then "*abc". A negative width gives an empty text.
    if (texto.size() > tamanho)
        texto.truncate(qMax(tamanho, 0));
    return texto;
}

QString AjustaTamanho(const QString &texto, int tamanho)
{
    // Counted in qsizetype: a width near the int minimum must not wrap into a huge run.
    if (tamanho <= 0)
        return QString();
    const qsizetype brancos = qsizetype(tamanho) - texto.size();
    // Examples: ("42", 5) gives "   42", while ("123456", 4) is cut from the right to "1234".
    const QString cheio = brancos > 0 ? QString(brancos, QLatin1Char(' ')) + texto : texto;
    return cheio.left(tamanho);
}

QString RemoveCaracteres(const QString &texto, const QString &caractere)
{
    // Only a one-character argument removes anything, and it removes every occurrence of that
    // character; any other length returns the text as it is.
    if (caractere.size() != 1)
        return texto;
    QString resultado = texto;
    resultado.remove(caractere.at(0));
    return resultado;
}

QString RemoveAcentos(const QString &texto, bool removerEspeciais)
{
    static const struct {
        const char16_t *de;
        char para;
    } trocas[] = {
        {u"áàãâä", 'a'}, {u"ÁÀÃÂÄ", 'A'}, {u"éèê", 'e'},   {u"ÉÈÊ", 'E'},
        {u"íì", 'i'},     {u"ÍÌ", 'I'},     {u"óòöõô", 'o'}, {u"ÓÒÖÕÔ", 'O'},
        {u"úùü", 'u'},   {u"ÚÙÜ", 'U'},   {u"ç", 'c'},     {u"Ç", 'C'},
        {u"ñ", 'n'},     {u"Ñ", 'N'},
    };
    static const QString especiais = QString::fromUtf16(
        u"<>!@#$%&*()_+={}[]?;:,|~^`\"¨´æÆø£Øƒªº¿®½¼ßµþýÝ");
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto) {
        QChar saida = c;
        // Each character is replaced by the first group that contains it. Because mapping happens
        // before the special-character test, accented letters are never dropped: "Ação!" with
        // removal gives "Acao".
        for (const auto &troca : trocas) {
            if (QStringView(troca.de).contains(c)) {
                saida = QLatin1Char(troca.para);
                break;
            }
        }
        // Characters outside the table, such as ý, are kept unless special removal is on.
        if (removerEspeciais && especiais.contains(saida))
            continue;
        resultado.append(saida);
    }
    return resultado;
}

QString TextoApos(const QString &texto, QChar caractere)
{
    // Only the first occurrence counts: "a.b.c" gives "b.c". Without the character, the whole text
    // is returned.
    const int at = int(texto.indexOf(caractere));
    return at < 0 ? texto : texto.mid(at + 1);
}

QString TextoAposPonto(const QString &texto)
{
    return TextoApos(texto, QLatin1Char('.'));
}

QString RemovePontuacaoDocumento(QString texto)
{
    // Every '.', '-' and '/' is removed, so "1.2-3/4" gives "1234".
    texto.remove(QLatin1Char('.'));
    texto.remove(QLatin1Char('-'));
    texto.remove(QLatin1Char('/'));
    return texto;
}

QString SomenteDigitos(const QString &texto)
{
    QString digitos;
    // Only ASCII digits are kept.
    for (QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    }
    return digitos;
}

QString QuotedStr(const QString &texto)
{
    QString dobrado = texto;
    // Inner quotes are doubled, so d'Ávila becomes 'd''Ávila'.
    dobrado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

// ---- Date routines

QString FormataDataSQL(const QDate &data)
{
    // An invalid date gives an empty text.
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate TextoParaData(const QString &texto)
{
    return DateText::parse(texto);
}

QString DataParaSQL(const QString &texto)
{
    const QDate data = TextoParaData(texto);
    // A text that is not a date gives an empty text instead of a date literal.
    return data.isValid() ? FormataDataSQL(data) : QString();
}

bool ValidaData(const QString &texto)
{
    return TextoParaData(texto).isValid();
}

QString DiferencaDatas(const QDate &inicio, const QDate &fim)
{
    // The result is text either way: a day count (equal dates give "0", one day apart "1"), or
    // this message when the start is later.
    if (inicio > fim)
        return QStringLiteral("A data data atual não pode ser menor que a data inicial");
    return QString::number(inicio.daysTo(fim));
}

QString DiaSemana(int dia)
{
    static const char *const nomes[] = {"Domingo",      "Segunda-feira", "Terça-feira",
                                        "Quarta-feira", "Quinta-feira",  "Sexta-feira",
                                        "Sábado"};
    // 1 is Sunday and 7 is Saturday; any other number gives an empty text. The accents are decoded
    // from UTF-8.
    return dia >= 1 && dia <= 7 ? QString::fromUtf8(nomes[dia - 1]) : QString();
}

QString NomeMes(int mes)
{
    static const char *const nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                        "Maio",    "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",  "Novembro", "Dezembro"};
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(nomes[mes - 1]) : QString();
}

QString DataExtenso(const QDate &data)
{
    // Qt counts Monday as 1; the system counts Sunday as 1.
    const int diaSemana = data.dayOfWeek() % 7 + 1;
    // Qt's Sunday 7 becomes 7 % 7 + 1 = 1, and Monday 1 becomes 2. The day of the month is padded
    // to two digits, and the year is written in full.
    return DiaSemana(diaSemana) + QStringLiteral(", ") +
           QStringLiteral("%1").arg(data.day(), 2, 10, QLatin1Char('0')) +
           QStringLiteral(" de ") + NomeMes(data.month()) + QStringLiteral(" de ") +
           QString::number(data.year());
}

QString FormataData(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

// ---- Numbers

double Arredonda(double valor, int casas)
{
    // Ties round away from zero.
    return NumberMask::round(valor, casas, NumberMask::Tie::AwayFromZero);
}

double ArredondaABNT(double valor, int casas)
{
    // Ties round to the even digit.
    return NumberMask::round(valor, casas, NumberMask::Tie::ToEven);
}

double ArredondaMultiplo10(double valor, int potencia)
{
    const double unidade = std::pow(10.0, potencia);
    // The value is scaled down, rounded to a whole number and scaled back: (345.67, 2) gives
    // 3.4567, then 3, then 300. A negative power rounds to tenths, hundredths and so on.
    return ArredondaABNT(valor / unidade, 0) * unidade;
}

QString FormatFloat(const QString &mascara, double valor)
{
    return NumberMask::format(mascara, valor);
}

QString FormataValor(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

double TextoParaNumero(const QString &texto, bool *ok)
{
    return NumberMask::parse(texto, ok);
}

// ---- Code lists

namespace {

// The code of one list entry (blanks trimmed, quotes allowed); -1 for an empty entry,
// -2 for one that is no code.
int CodigoDaEntrada(QString entrada)
{
    // A single pair of outer quotes is stripped and the inside trimmed again: " ' 5 ' " gives 5,
    // "''" is empty (-1), and a lone "'" is not a code (-2).
    entrada = entrada.trimmed();
    if (entrada.size() >= 2 && entrada.startsWith(QLatin1Char('\'')) &&
        entrada.endsWith(QLatin1Char('\'')))
        entrada = entrada.mid(1, entrada.size() - 2).trimmed();
    if (entrada.isEmpty())
        return -1;
    // Nine digits at most keeps toInt inside int range. Signs, inner blanks and decimal points all
    // make the entry not a code.
    if (entrada.size() > 9 || !std::all_of(entrada.cbegin(), entrada.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return -2;
    return entrada.toInt();
}

} // namespace

bool ListaCodigosValida(const QString &texto, QString *entradaInvalida)
{
    // Only the first bad entry is reported. An empty text splits into one empty entry and is
    // valid.
    for (const QString &entrada : texto.split(QLatin1Char(','))) {
        if (CodigoDaEntrada(entrada) == -2) {
            if (entradaInvalida)
                *entradaInvalida = entrada.trimmed();
            return false;
        }
    }
    return true;
}

QString MensagemListaCodigosInvalida(const QString &nomeParametro, const QString &entrada)
{
    return QStringLiteral("Código inválido \"%1\" no parâmetro %2").arg(entrada, nomeParametro);
}

QList<int> ListaCodigos(const QString &texto, const QString &nomeParametro)
{
    QList<int> codigos;
    // Order and duplicates are kept as written: "5,,7,5" gives 5, 7, 5.
    for (const QString &entrada : texto.split(QLatin1Char(','))) {
        const int codigo = CodigoDaEntrada(entrada);
        if (codigo == -2)
            throw std::runtime_error(
                MensagemListaCodigosInvalida(nomeParametro, entrada.trimmed()).toStdString());
        if (codigo >= 0)
            codigos << codigo;
    }
    return codigos;
}

CondicaoSql CondicaoListaCodigos(const QString &campo, const QList<int> &codigos,
                                 const QString &prefixo, bool negar)
{
    CondicaoSql c;
    if (codigos.isEmpty()) {
        // With no codes, "in" matches no row and "not in" matches every row.
        c.texto = negar ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
        return c;
    }
    QStringList marcadores;
    for (int i = 0; i < codigos.size(); ++i) {
        // Marker names are the prefix plus the position, for example ":remessa0" and ":remessa1".
        // Two conditions in one statement need different prefixes so their names do not collide.
        const QString nome = QLatin1Char(':') + prefixo + QString::number(i);
        marcadores << nome;
        c.parametros << qMakePair(nome, QVariant(codigos.at(i)));
    }
    // The field name is placed into the SQL text as given; only the codes are bound.
    c.texto = campo + (negar ? QStringLiteral(" not in (") : QStringLiteral(" in (")) +
              marcadores.join(QStringLiteral(", ")) + QLatin1Char(')');
    return c;
}

// ---- INI routines

namespace {
// This cache is filled on first use and always ends with '/'.
QString pastaExecutavel;

QString CaminhoIni(const QString &arquivo)
{
    return PastaExecutavel() + arquivo;
}

void Gravar(const QString &secao, const QString &arquivo, const QString &chave,
            const QString &texto)
{
    // Each write loads the file, sets one key and saves. A failed save throws with the path and
    // the error.
    IniFile ini(CaminhoIni(arquivo));
    ini.setValue(secao, chave, texto);
    QString erro;
    if (!ini.save(&erro))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(ini.path(), erro)
                                     .toStdString());
}
} // namespace

QString PastaExecutavel()
{
    // The application folder is read only while the cache is empty.
    if (pastaExecutavel.isEmpty())
        pastaExecutavel = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return pastaExecutavel;
}

void DefinirPastaExecutavel(const QString &pasta)
{
    // The slash is added when missing, so even an empty argument stores "/", and the cache is not
    // refilled later.
    pastaExecutavel = pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

void GravaIniTexto(const QString &secao, const QString &arquivo, const QString &chave,
                   const QString &texto)
{
    Gravar(secao, arquivo, chave, texto);
}

void GravaIniData(const QString &secao, const QString &arquivo, const QString &chave,
                  const QDate &data)
{
    // The date is written as dd/MM/yyyy, the form LeIniData reads back through TextoParaData.
    Gravar(secao, arquivo, chave, FormataData(data));
}

void GravaIniInteiro(const QString &secao, const QString &arquivo, const QString &chave,
                     int valor)
{
    Gravar(secao, arquivo, chave, QString::number(valor));
}

void GravaIniReal(const QString &secao, const QString &arquivo, const QString &chave,
                  double valor)
{
    // Up to 15 significant digits are written with a comma as the decimal mark: 1234.5 is stored
    // as "1234,5".
    Gravar(secao, arquivo, chave,
           QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString LeIniTexto(const QString &secao, const QString &arquivo, const QString &chave,
                   const QString &padrao)
{
    return IniFile(CaminhoIni(arquivo)).value(secao, chave, padrao);
}

QDate LeIniData(const QString &secao, const QString &arquivo, const QString &chave)
{
    const QDate data = TextoParaData(LeIniTexto(secao, arquivo, chave, QString()));
    // A missing or unreadable date gives today, never an invalid date.
    return data.isValid() ? data : Environment::instance().today();
}

int LeIniInteiro(const QString &secao, const QString &arquivo, const QString &chave)
{
    // A missing key gives 0.
    return IniFile(CaminhoIni(arquivo)).integer(secao, chave, 0);
}

double LeIniReal(const QString &secao, const QString &arquivo, const QString &chave)
{
    bool ok = false;
    const double v = TextoParaNumero(LeIniTexto(secao, arquivo, chave, QString()), &ok);
    // A missing or non-numeric value gives 0.0.
    return ok ? v : 0.0;
}

// ---- System routines

QString NomeComputador()
{
    return Environment::instance().computerName();
}

bool PingServidor(const QString &host, int porta, int tempoLimiteMs)
{
    // A blank host is reported as reachable without any network access.
    if (EstaVazio(host))
        return true;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(porta));
    const bool ok = socket.waitForConnected(tempoLimiteMs);
    // The connection is dropped at once and nothing is sent; only whether it was reached within
    // the time-out matters.
    socket.abort();
    return ok;
}

void FixarLocalidade()
{
    // Only the default QLocale changes; locale objects built afterwards use Brazilian Portuguese.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
