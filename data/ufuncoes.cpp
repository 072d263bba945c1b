#include "data/ufuncoes.h"

#include "platform/env/environment.h"
#include "platform/ini/inifile.h"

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
    for (QChar c : texto) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

QString AlinhaTexto(QString texto, int tamanho, const QString &preenchimento,
                    const QString &alinhamento)
{
    const bool esquerda = alinhamento == QLatin1String("E");
    const bool direita = alinhamento == QLatin1String("D");
    const bool centro = alinhamento == QLatin1String("C");
    if (!esquerda && !direita && !centro)
        return texto;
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
    if (texto.size() > tamanho)
        texto.truncate(qMax(tamanho, 0));
    return texto;
}

QString AjustaTamanho(const QString &texto, int tamanho)
{
    const int brancos = tamanho - int(texto.size());
    const QString cheio = brancos > 0 ? QString(brancos, QLatin1Char(' ')) + texto : texto;
    return cheio.left(qMax(tamanho, 0));
}

QString RemoveCaracteres(const QString &texto, const QString &caractere)
{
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
        for (const auto &troca : trocas) {
            if (QStringView(troca.de).contains(c)) {
                saida = QLatin1Char(troca.para);
                break;
            }
        }
        if (removerEspeciais && especiais.contains(saida))
            continue;
        resultado.append(saida);
    }
    return resultado;
}

QString TextoApos(const QString &texto, QChar caractere)
{
    const int at = int(texto.indexOf(caractere));
    return at < 0 ? texto : texto.mid(at + 1);
}

QString TextoAposPonto(const QString &texto)
{
    return TextoApos(texto, QLatin1Char('.'));
}

QString RemovePontuacaoDocumento(QString texto)
{
    texto.remove(QLatin1Char('.'));
    texto.remove(QLatin1Char('-'));
    texto.remove(QLatin1Char('/'));
    return texto;
}

QString SomenteDigitos(const QString &texto)
{
    QString digitos;
    for (QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    }
    return digitos;
}

QString QuotedStr(const QString &texto)
{
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

// ---- Date routines

QString FormataDataSQL(const QDate &data)
{
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate TextoParaData(const QString &texto)
{
    const QStringList partes = texto.trimmed().split(QLatin1Char('/'));
    if (partes.size() != 3)
        return {};
    bool okDia = false, okMes = false, okAno = false;
    const int dia = partes[0].toInt(&okDia);
    const int mes = partes[1].toInt(&okMes);
    int ano = partes[2].toInt(&okAno);
    if (!okDia || !okMes || !okAno || partes[2].size() > 4 || partes[2].isEmpty())
        return {};
    if (partes[2].size() <= 2)
        ano += ano < 50 ? 2000 : 1900; // two-digit years, as the old short format read them
    return QDate(ano, mes, dia);
}

QString DataParaSQL(const QString &texto)
{
    const QDate data = TextoParaData(texto);
    return data.isValid() ? FormataDataSQL(data) : QString();
}

bool ValidaData(const QString &texto)
{
    return TextoParaData(texto).isValid();
}

QString DiferencaDatas(const QDate &inicio, const QDate &fim)
{
    if (inicio > fim)
        return QStringLiteral("A data data atual não pode ser menor que a data inicial");
    return QString::number(inicio.daysTo(fim));
}

QString DiaSemana(int dia)
{
    static const char *const nomes[] = {"Domingo",      "Segunda-feira", "Terça-feira",
                                        "Quarta-feira", "Quinta-feira",  "Sexta-feira",
                                        "Sábado"};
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

namespace {

// The decimal digits of |valor| rounded half away from zero to `casas` decimals, taken from
// its 15 significant digits as the old program did (so 1.005 rounds to 1.01).
QString DigitosArredondados(double valor, int casas)
{
    const QString cientifico = QString::number(std::fabs(valor), 'e', 14);
    const int e = int(cientifico.indexOf(QLatin1Char('e')));
    QString digitos = cientifico.left(e).remove(QLatin1Char('.'));
    int expoente = cientifico.mid(e + 1).toInt();
    // digitos = d0 d1 ... d14, value = 0.d0d1... * 10^(expoente+1)
    int inteiros = expoente + 1;
    if (inteiros < 0) {
        digitos.prepend(QString(-inteiros, QLatin1Char('0')));
        inteiros = 0;
    }
    const int manter = inteiros + casas;
    if (manter < 0)
        return QStringLiteral("0");
    if (digitos.size() < manter)
        digitos.append(QString(manter - digitos.size(), QLatin1Char('0')));
    const bool sobe = digitos.size() > manter && digitos.at(manter) >= QLatin1Char('5');
    digitos.truncate(manter);
    if (sobe) {
        int i = manter - 1;
        for (; i >= 0; --i) {
            if (digitos[i] == QLatin1Char('9')) {
                digitos[i] = QLatin1Char('0');
            } else {
                digitos[i] = QChar(digitos[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digitos.prepend(QLatin1Char('1'));
            ++inteiros;
        }
    }
    if (inteiros == 0)
        digitos.prepend(QLatin1Char('0')), inteiros = 1;
    if (casas > 0)
        digitos.insert(inteiros, QLatin1Char('.'));
    return digitos;
}

struct Mascara {
    QString prefixo, sufixo;
    int minimoInteiros = 0;
    int minimoDecimais = 0;
    int maximoDecimais = 0;
    bool milhar = false;
    bool temDigitos = false;
};

Mascara LerMascara(const QString &texto)
{
    Mascara m;
    bool depoisDosDigitos = false, decimal = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int fim = int(texto.indexOf(c, i + 1));
            const QString literal = texto.mid(i + 1, (fim < 0 ? texto.size() : fim) - i - 1);
            (depoisDosDigitos ? m.sufixo : m.prefixo) += literal;
            i = fim < 0 ? int(texto.size()) : fim;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (decimal) {
                ++m.maximoDecimais;
                if (c == QLatin1Char('0'))
                    m.minimoDecimais = m.maximoDecimais;
            } else if (c == QLatin1Char('0')) {
                ++m.minimoInteiros;
            }
            depoisDosDigitos = true;
            m.temDigitos = true;
        } else if (c == QLatin1Char(',')) {
            m.milhar = true;
        } else if (c == QLatin1Char('.')) {
            decimal = true;
        } else {
            (depoisDosDigitos ? m.sufixo : m.prefixo) += c;
        }
    }
    return m;
}

} // namespace

double Arredonda(double valor, int casas)
{
    const QString digitos = DigitosArredondados(valor, casas);
    const double v = digitos.toDouble();
    return valor < 0 ? -v : v;
}

QString FormatFloat(const QString &mascara, double valor)
{
    // Sections: positive;negative;zero
    const QStringList secoes = mascara.split(QLatin1Char(';'));
    const Mascara m = LerMascara(secoes.value(0));
    if (!m.temDigitos)
        return m.prefixo + m.sufixo;
    QString digitos = DigitosArredondados(valor, m.maximoDecimais);
    QString inteira = digitos.section(QLatin1Char('.'), 0, 0);
    QString fracao = digitos.section(QLatin1Char('.'), 1);
    while (fracao.size() > m.minimoDecimais && fracao.endsWith(QLatin1Char('0')))
        fracao.chop(1);
    // Called for every printed amount: plain loops, no regular expressions.
    int zeros = 0;
    while (zeros < inteira.size() && inteira.at(zeros) == QLatin1Char('0'))
        ++zeros;
    inteira.remove(0, zeros);
    const bool zero = inteira.isEmpty() &&
                      std::all_of(fracao.cbegin(), fracao.cend(),
                                  [](QChar c) { return c == QLatin1Char('0'); });
    if (inteira.size() < m.minimoInteiros)
        inteira.prepend(QString(m.minimoInteiros - inteira.size(), QLatin1Char('0')));
    if (zero && secoes.size() > 2)
        return FormatFloat(secoes.at(2), 0.0);
    const bool negativo = valor < 0 && !zero;
    if (negativo && secoes.size() > 1 && !secoes.at(1).isEmpty())
        return FormatFloat(secoes.at(1), -valor);
    if (m.milhar) {
        for (int i = int(inteira.size()) - 3; i > 0; i -= 3)
            inteira.insert(i, QLatin1Char('.'));
    }
    QString numero = inteira;
    if (!fracao.isEmpty())
        numero += QLatin1Char(',') + fracao;
    if (numero.isEmpty())
        numero = QStringLiteral("0");
    return (negativo ? QStringLiteral("-") : QString()) + m.prefixo + numero + m.sufixo;
}

QString FormataValor(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

double TextoParaNumero(const QString &texto, bool *ok)
{
    QString t = texto.trimmed();
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool lido = false;
    const double v = t.toDouble(&lido);
    if (ok)
        *ok = lido;
    return lido ? v : 0.0;
}

// ---- INI routines

namespace {
QString pastaExecutavel;

QString CaminhoIni(const QString &arquivo)
{
    return PastaExecutavel() + arquivo;
}

void Gravar(const QString &secao, const QString &arquivo, const QString &chave,
            const QString &texto)
{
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
    if (pastaExecutavel.isEmpty())
        pastaExecutavel = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return pastaExecutavel;
}

void DefinirPastaExecutavel(const QString &pasta)
{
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
    return data.isValid() ? data : Environment::instance().today();
}

int LeIniInteiro(const QString &secao, const QString &arquivo, const QString &chave)
{
    return IniFile(CaminhoIni(arquivo)).integer(secao, chave, 0);
}

double LeIniReal(const QString &secao, const QString &arquivo, const QString &chave)
{
    bool ok = false;
    const double v = TextoParaNumero(LeIniTexto(secao, arquivo, chave, QString()), &ok);
    return ok ? v : 0.0;
}

// ---- System routines

QString NomeComputador()
{
    return Environment::instance().computerName();
}

bool PingServidor(const QString &host, int porta, int tempoLimiteMs)
{
    if (EstaVazio(host))
        return true;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(porta));
    const bool ok = socket.waitForConnected(tempoLimiteMs);
    socket.abort();
    return ok;
}

void FixarLocalidade()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
