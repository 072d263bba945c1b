#include "postings/ulayoutrecibo.h"

#include "data/ufuncoes.h"
#include "platform/escpos/escposencoder.h"
#include "platform/text/cp1252.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

// clang-format off
const TransicaoScanner TransicoesScanner[27] = {
    // state, characters, new state, empties expression, empties value, argument := 0
    {0,  "[",   1,  false, false, false},
    {1,  "]",   2,  false, false, false},
    {3,  ">",   4,  false, false, false},
    {3,  "(",   6,  true,  true,  false},
    {3,  ",",   5,  false, false, true},
    {5,  ")",   3,  false, false, false},
    {6,  "[",   8,  true,  false, false},
    {6,  "\"",  9,  false, false, false},
    {6,  ")",   3,  false, false, false},
    {6,  ",",   5,  false, false, true},
    {8,  "]",   7,  false, false, false},
    {9,  "[",   8,  true,  false, false},
    {9,  "\"",  6,  false, false, false},
    {10, "(",   11, true,  true,  false},
    {10, ">",   4,  false, false, false},
    {10, ",",   14, false, false, false},
    {11, "[",   13, true,  false, false},
    {11, "\"",  12, false, false, false},
    {11, "=><", 16, false, false, false},
    {11, ")",   14, false, false, false},
    {11, ",",   14, false, false, false},
    {12, "[",   13, true,  false, false},
    {12, "\"",  11, false, false, false},
    {12, ")",   14, false, false, false},
    {13, "]",   15, false, false, false},
    {13, ")",   14, false, false, false},
    {17, ")",   10, false, false, false},
};

const AcaoEstado AcoesScanner[18] = {
    {0,  AcaoScanner::Imprime},
    {1,  AcaoScanner::Expressao},
    {2,  AcaoScanner::FechaNaLinha},
    {3,  AcaoScanner::Descarta},
    {4,  AcaoScanner::Executa},
    {5,  AcaoScanner::Argumento},
    {6,  AcaoScanner::Descarta},
    {7,  AcaoScanner::FechaNoValor},
    {8,  AcaoScanner::Expressao},
    {9,  AcaoScanner::TextoNoValor},
    {10, AcaoScanner::Descarta},
    {11, AcaoScanner::Descarta},
    {12, AcaoScanner::TextoNoValor},
    {13, AcaoScanner::Expressao},
    {14, AcaoScanner::GuardaArgumento},
    {15, AcaoScanner::FechaNoValorSe},
    {16, AcaoScanner::Operador},
    {17, AcaoScanner::Descarta},
};
// clang-format on

namespace
{

enum Comandos { FCopy = 1, FSeImp = 2, FAlinhaE = 3, FAlinhaD = 4, FAlinhaC = 5, FLineAuto = 6 };

// No receipt line is this wide; a larger width would only fill memory with filler.
constexpr int LarguraMaxima = 4096;

// A receipt is a few dozen lines. A layout that grows past these (nested FLINEAUTO on few
// columns multiplies its text at each level) is refused before anything reaches the
// printer; layouts also come from the download server.
constexpr qsizetype MaximoLinhasRecibo = 5000;
constexpr qsizetype MaximoCaracteresRecibo = 500000;

// The longest command name, FLINEAUTO.
constexpr qsizetype NomeComandoMaximo = 9;

const QLatin1String quebraLinha("\r\n");

// While a line is scanned, the characters a value put into it are marked, so that a tag
// the layout opens around a value ("Cliente <[ANCL]>" with the client "N") is known for
// what it is: text. A mark keeps one character one character (widths, cuts and wraps
// measure the same) and is gone when the line is done. Only ASCII needs it: the printer's
// tags are ASCII and are matched as such.
constexpr char16_t inicioMarcas = 0xE100;
constexpr char16_t fimMarcas = 0xE17F;

bool marcado(QChar c)
{
    return c.unicode() > inicioMarcas && c.unicode() <= fimMarcas;
}

QString marcaValor(const QString &valor)
{
    QString out = valor;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= inicioMarcas && u <= fimMarcas)
            c = QChar::ReplacementCharacter; // would read back as a mark
        else if (u > 0x20 && u < 0x7F)
            c = QChar(char16_t(inicioMarcas + u));
    }
    return out;
}

QString semMarcas(const QString &texto)
{
    QString out = texto;
    for (QChar &c : out)
        if (marcado(c))
            c = QChar(char16_t(c.unicode() - inicioMarcas));
    return out;
}

// The line as it goes to the printer: a layout's "<" whose tag would hold a character of
// a value prints as the "<" it is (EscPosEncoder::literal), then the marks go.
QString fechaLinha(const QString &linha)
{
    QString out = linha;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) != QLatin1Char('<'))
            continue;
        for (qsizetype j = i + 1; j < out.size() && out.at(j) != QLatin1Char('>'); ++j) {
            if (marcado(out.at(j))) {
                out[i] = EscPosEncoder::literal(QStringLiteral("<")).at(0);
                break;
            }
        }
    }
    return semMarcas(out);
}

struct Comando {
    int tipo = 0;
    QString argumentos[4];
    QString operador;
};

int numeroArgumento(const QString &texto)
{
    bool ok = false;
    const int n = semMarcas(texto).trimmed().toInt(&ok);
    return ok ? n : 1;
}

[[noreturn]] void excessoDeLinhas()
{
    throw ErroLayout(QStringLiteral("recibo recusado: mais de %1 linhas").arg(MaximoLinhasRecibo));
}

[[noreturn]] void excessoDeCaracteres()
{
    throw ErroLayout(
        QStringLiteral("recibo recusado: mais de %1 caracteres").arg(MaximoCaracteresRecibo));
}

void confereTamanho(const QString &texto)
{
    if (texto.size() > MaximoCaracteresRecibo)
        excessoDeCaracteres();
}

int larguraArgumento(const QString &texto)
{
    const int n = numeroArgumento(texto);
    if (n > LarguraMaxima)
        throw ErroLayout(QStringLiteral("largura %1 acima de %2").arg(n).arg(LarguraMaxima));
    return n;
}

bool temDigito(const QString &texto)
{
    return std::any_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); });
}

QString copia(const QString &texto, int inicio, int tamanho)
{
    if (tamanho <= 0)
        return QString();
    return texto.mid(std::max(inicio, 1) - 1, tamanho);
}

// The text broken into pieces: the first fills what is left of a line whose output so
// far is `usado` characters long (code letters included), each further one is a blank
// and the next `colunas` characters.
QString quebraAutomatica(const QString &v, qsizetype usado, int colunas)
{
    const qsizetype l = v.size();
    const qsizetype primeiro = colunas - usado + 3;
    // Nothing fits on the first piece, or no piece can advance: the text goes unwrapped.
    if (colunas <= 0 || primeiro <= 0)
        return v;
    QString r = v.left(primeiro);
    qsizetype p = primeiro;
    qsizetype pedacos = 1;
    if (p < l) {
        do {
            if (++pedacos > MaximoLinhasRecibo)
                excessoDeLinhas();
            r += quebraLinha + QLatin1Char(' ') + v.mid(p, colunas);
            p += colunas;
        } while (p < l + usado - 3);
    }
    confereTamanho(r);
    return r;
}

QString escolhe(const Comando &c)
{
    QString operador = c.operador.trimmed();
    if (operador.isEmpty())
        operador = QStringLiteral("=");
    // A value's "<" is compared as the "<" it stands for.
    const QString primeiro = EscPosEncoder::plain(semMarcas(c.argumentos[0]));
    const QString segundo = EscPosEncoder::plain(semMarcas(c.argumentos[1]));
    const QString &entao = c.argumentos[2];
    const QString &senao = c.argumentos[3];
    if (operador == QLatin1String(">") || operador == QLatin1String("<")) {
        if (!temDigito(primeiro) || !temDigito(segundo) || !ValidaData(primeiro) ||
            !ValidaData(segundo))
            return QString();
        const QDate a = TextoParaData(primeiro);
        const QDate b = TextoParaData(segundo);
        return (operador == QLatin1String(">") ? a > b : a < b) ? entao : senao;
    }
    return primeiro == segundo ? entao : senao;
}

QString executa(const Comando &c, const QString &v, qsizetype usado, int colunas)
{
    switch (c.tipo) {
    case FCopy:
        return copia(v, numeroArgumento(c.argumentos[0]), numeroArgumento(c.argumentos[1]));
    case FAlinhaE:
        return AlinhaTexto(v, larguraArgumento(c.argumentos[0]), c.argumentos[1],
                           QStringLiteral("D"));
    case FAlinhaD:
        return AlinhaTexto(v, larguraArgumento(c.argumentos[0]), c.argumentos[1],
                           QStringLiteral("E"));
    case FAlinhaC:
        return AlinhaTexto(v, larguraArgumento(c.argumentos[0]), c.argumentos[1],
                           QStringLiteral("C"));
    case FLineAuto:
        return quebraAutomatica(v, usado, colunas);
    case FSeImp:
        return escolhe(c);
    }
    return v;
}

const TransicaoScanner *transicao(int estado, QChar c)
{
    for (const TransicaoScanner &t : TransicoesScanner) {
        if (t.estado != estado)
            continue;
        for (const char *p = t.caracteres; *p; ++p)
            if (c == QLatin1Char(*p))
                return &t;
    }
    return nullptr;
}

AcaoScanner acao(int estado)
{
    for (const AcaoEstado &a : AcoesScanner)
        if (a.estado == estado)
            return a.acao;
    return AcaoScanner::Descarta;
}

// A bracket expression's value: its text, whether it is one of the layout's own font and
// cut codes, and by how many characters a number passed the width it was given.
struct Valor {
    QString texto;
    bool tag = false;
    qsizetype excesso = 0;
};

Valor avalia(const DadosRecibo &dados, const QString &expressao);

// One printable line at a time. The value buffer lives as long as the expansion.
class Scanner
{
public:
    Scanner(const DadosRecibo &dados, int colunas) : m_dados(dados), m_colunas(colunas) {}

    QString linha(const QString &texto);

private:
    void executaComando();
    void acrescentaValor(QString &destino) const;

    const DadosRecibo &m_dados;
    const int m_colunas;
    QString m_valor;

    // Of the current line
    QString m_saida;
    QString m_expressao;
    std::vector<Comando> m_pilha;
    int m_argumento = 0;
    int m_estado = 0;
};

QString Scanner::linha(const QString &texto)
{
    m_saida.clear();
    m_expressao.clear();
    m_pilha.clear();
    m_argumento = 0;
    m_estado = 0;

    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('<') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('F')) {
            const int k = TipoComandoLinha(QStringView(texto).mid(i + 1));
            m_estado = k == FSeImp ? 10 : (k > 0 ? 3 : 0);
            if (k == FSeImp)
                m_argumento = 1;
            if (k > 0)
                m_pilha.push_back(Comando{k, {}, {}});
        } else if (const TransicaoScanner *t = transicao(m_estado, c)) {
            m_estado = t->novoEstado;
            if (t->limpaExpressao)
                m_expressao.clear();
            if (t->limpaValor)
                m_valor.clear();
            if (t->zeraArgumento)
                m_argumento = 0;
        }

        switch (acao(m_estado)) {
        case AcaoScanner::Imprime:
            m_saida += c;
            break;
        case AcaoScanner::Expressao:
            m_expressao += c;
            break;
        case AcaoScanner::FechaNaLinha:
            m_expressao += c;
            acrescentaValor(m_saida);
            confereTamanho(m_saida);
            m_expressao.clear();
            m_estado = 0;
            break;
        case AcaoScanner::FechaNoValor:
        case AcaoScanner::FechaNoValorSe:
            m_expressao += c;
            acrescentaValor(m_valor);
            confereTamanho(m_valor);
            m_expressao.clear();
            m_estado = m_estado == 7 ? 6 : 11;
            break;
        case AcaoScanner::TextoNoValor:
            if (c != QLatin1Char('(') && c != QLatin1Char('"'))
                m_valor += c;
            break;
        case AcaoScanner::Argumento:
            if (c == QLatin1Char(','))
                ++m_argumento;
            else if (m_argumento >= 1 && m_argumento <= 4 && !m_pilha.empty())
                m_pilha.back().argumentos[m_argumento - 1] += c;
            break;
        case AcaoScanner::GuardaArgumento:
            if (m_argumento >= 1 && m_argumento <= 4 && !m_pilha.empty())
                m_pilha.back().argumentos[m_argumento - 1] = m_valor;
            ++m_argumento;
            m_valor.clear();
            m_estado = c == QLatin1Char(')') ? 10 : 11;
            break;
        case AcaoScanner::Operador:
            if (!m_pilha.empty())
                m_pilha.back().operador += c;
            m_estado = 17;
            break;
        case AcaoScanner::Executa:
            executaComando();
            break;
        case AcaoScanner::Descarta:
            break;
        }
    }
    // A command left open at the end of its line produces nothing.
    return fechaLinha(m_saida);
}

// A figure that passed its width takes the room it needs from the blanks the layout put
// right before it (one stays as a separator), so its right edge stays in its column when
// there is room; otherwise the line grows.
void Scanner::acrescentaValor(QString &destino) const
{
    const Valor valor = avalia(m_dados, m_expressao);
    if (valor.excesso > 0) {
        qsizetype brancos = 0;
        while (brancos < destino.size() &&
               destino.at(destino.size() - 1 - brancos) == QLatin1Char(' '))
            ++brancos;
        destino.chop(std::min(valor.excesso, std::max<qsizetype>(brancos - 1, 0)));
    }
    destino += valor.tag ? valor.texto : marcaValor(valor.texto);
}

void Scanner::executaComando()
{
    if (!m_pilha.empty()) {
        const Comando c = m_pilha.back();
        m_pilha.pop_back();
        m_valor = executa(c, m_valor, m_saida.size(), m_colunas);
    }
    if (m_pilha.empty()) {
        m_saida += m_valor;
        confereTamanho(m_saida);
        m_valor.clear();
        m_estado = 0;
        return;
    }
    switch (m_pilha.back().tipo) {
    case FSeImp:
        m_estado = 11;
        break;
    case FLineAuto:
        m_estado = 4; // runs at the next character
        break;
    default:
        m_estado = 3;
    }
}

[[noreturn]] void erroNaLinha(const QString &arquivo, int linha, const QString &causa)
{
    throw ErroLayout(
        QStringLiteral("Erro no layout %1, linha %2: %3").arg(arquivo).arg(linha).arg(causa));
}

bool somenteDigitos(const QString &texto)
{
    return std::all_of(texto.begin(), texto.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

ErroLayout::ErroLayout(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}

int TipoAlinhamento(const QString &texto)
{
    const QString codigo = texto.left(2).toUpper();
    const char *codigos[] = {"CD", "CG", "LP", "RD"};
    for (int i = 0; i < 4; ++i)
        if (codigo == QLatin1String(codigos[i]))
            return i + 1;
    return 0;
}

int TipoComandoLinha(QStringView texto)
{
    const QString t = texto.left(NomeComandoMaximo).toString().toUpper();
    const struct {
        const char *nome;
        int tipo;
    } nomes[] = {{"FCOPY", FCopy},       {"FSEIMP", FSeImp},     {"FALINHAC", FAlinhaC},
                 {"FALINHAD", FAlinhaD}, {"FALINHAE", FAlinhaE}, {"FLINEAUTO", FLineAuto}};
    for (const auto &n : nomes)
        if (t.startsWith(QLatin1String(n.nome)))
            return n.tipo;
    return 0;
}

namespace
{

Valor avalia(const DadosRecibo &dados, const QString &expressao)
{
    static const QString terminadores = QStringLiteral("]+-*/, ");
    QString codigo;
    for (const QChar c : expressao) {
        if (c == QLatin1Char('[')) {
            codigo.clear();
            continue;
        }
        if (!terminadores.contains(c)) {
            codigo += c;
            continue;
        }

        // The width: blanks before the end, or the text after the last comma.
        int brancos = 0;
        bool comVirgula = false;
        QString textoLargura;
        for (qsizetype i = expressao.size() - 1; i >= 0; --i) {
            const QChar d = expressao.at(i);
            if (d == QLatin1Char(' '))
                ++brancos;
            if (d == QLatin1Char(')'))
                break;
            if (d == QLatin1Char(',')) {
                comVirgula = true;
                textoLargura = expressao.mid(i + 1, expressao.size() - 1 - (i + 1));
                break;
            }
        }
        const bool comLargura = brancos > 0 || comVirgula;
        int largura = 0;
        if (brancos > 0) {
            largura = brancos;
        } else if (comVirgula) {
            bool ok = false;
            largura = textoLargura.toInt(&ok);
            if (!ok)
                throw ErroLayout(QStringLiteral("largura \"%1\" não é um número em %2")
                                     .arg(textoLargura, expressao));
        }
        if (largura > LarguraMaxima)
            throw ErroLayout(QStringLiteral("largura %1 acima de %2 em %3")
                                 .arg(largura)
                                 .arg(LarguraMaxima)
                                 .arg(expressao));

        ValorCampo v = SubstituiCampos(dados, codigo);
        // What a client, a history or an address holds prints as text: it drives no tag.
        if (!v.tag)
            v.texto = EscPosEncoder::literal(v.texto);
        if (!comLargura)
            return {v.texto, v.tag};
        // A figure wider than its width prints whole: cut, its last digits would be lost
        // without a sign (a total of billions read as one a hundred times smaller).
        if (v.tipo == TipoCampo::Numero && largura > 0 && v.texto.size() > largura)
            return {v.texto, v.tag, v.texto.size() - largura};
        if (v.tipo == TipoCampo::Numero)
            return {AjustaTamanho(v.texto, largura), v.tag};
        const QString cheio = v.texto.size() < largura
                                  ? v.texto + QString(largura - v.texto.size(), QLatin1Char(' '))
                                  : v.texto;
        return {cheio.left(std::max(largura, 0)), v.tag};
    }
    return {};
}

} // namespace

QString AvaliaExpressao(const DadosRecibo &dados, const QString &expressao)
{
    return avalia(dados, expressao).texto;
}

QStringList ExpandeLayout(const QString &layout, DadosRecibo dados, const QString &arquivo)
{
    const QStringList linhas = layout.split(QLatin1Char('\n'));

    int vias = 1;
    int colunas = 45;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString &l = linhas.at(i);
        if (l.size() >= 5 && l.startsWith(QLatin1String("VIAS")) && l.at(4) >= QLatin1Char('1') &&
            l.at(4) <= QLatin1Char('5')) {
            vias = l.at(4).digitValue();
        } else if (l.startsWith(QLatin1String("COLUNAS"))) {
            const QString resto = l.mid(7);
            if (resto.isEmpty())
                erroNaLinha(arquivo, i + 1, QStringLiteral("COLUNAS sem o número de colunas"));
            if (somenteDigitos(resto)) {
                bool ok = false;
                colunas = resto.toInt(&ok);
                if (!ok)
                    erroNaLinha(arquivo, i + 1,
                                QStringLiteral("número de colunas inválido \"%1\"").arg(resto));
            }
        }
    }

    Scanner scanner(dados, colunas);
    QStringList recibo;
    qsizetype linhasImpressas = 0;
    qsizetype caracteres = 0;
    for (int via = 1; via <= vias; ++via) {
        dados.via = via;
        for (int i = 0; i < linhas.size(); ++i) {
            const QString &l = linhas.at(i);
            const int codigo = TipoAlinhamento(l.left(2));
            if (codigo < 1 || codigo > 4)
                continue;
            try {
                recibo << scanner.linha(l).mid(2);
                const QString &impressa = recibo.constLast();
                linhasImpressas += 1 + impressa.count(QLatin1Char('\n'));
                caracteres += impressa.size();
                if (linhasImpressas > MaximoLinhasRecibo)
                    excessoDeLinhas();
                if (caracteres > MaximoCaracteresRecibo)
                    excessoDeCaracteres();
            } catch (const ErroLayout &e) {
                erroNaLinha(arquivo, i + 1, e.mensagem());
            }
        }
    }
    return recibo;
}

QString LeArquivoLayout(const QString &caminho, bool *utf8, bool *crlf)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o layout %1: %2")
                                     .arg(caminho, arquivo.errorString())
                                     .toStdString());
    const QByteArray bytes = arquivo.readAll();
    auto decodificador = QStringDecoder(QStringDecoder::Utf8);
    QString texto = decodificador.decode(bytes);
    const bool emUtf8 = !decodificador.hasError();
    if (!emUtf8)
        texto = Cp1252::decode(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    if (utf8)
        *utf8 = emUtf8;
    if (crlf)
        *crlf = texto.contains(QLatin1String("\r\n"));
    texto.remove(QLatin1Char('\r'));
    return texto;
}
