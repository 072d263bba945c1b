/*
 * Implements the gold-analysis arithmetic and the SQL text of a save. It reads the purity indices,
 * derives purity, fine weight and price per gram from the entered fields, computes the total,
 * validates the fields and maps them to the inserted row. recalculaAnalise chooses which
 * calculatudo branch runs for the changed field, then always recomputes the total.
 * SqlInsereAnalise and ValoresInsereAnalise must keep the same column order because the values
 * bind by position.
 */
#include "postings/uanaliseregras.h"

#include "data/ufuncoes.h"

#include <cmath>
#include <stdexcept>

namespace
{

double LerIndice(const QString &texto, const QString &nome, double padrao)
{
    // Whitespace-only text counts as empty and gives the default; text that is not a number
    // throws, naming the parameter and quoting the text.
    if (texto.trimmed().isEmpty())
        return padrao;
    bool ok = false;
    const double valor = TextoParaNumero(texto, &ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("Parâmetro %1 inválido: \"%2\" não é um número.")
                .arg(nome, texto)
                .toStdString());
    return valor;
}

} // namespace

IndicesPureza LerIndicesPureza(const QString &parametro1, const QString &parametro2)
{
    // A default-constructed IndicesPureza supplies the fallback constants.
    const IndicesPureza padrao;
    return {LerIndice(parametro1, QStringLiteral("PARAMETRO1"), padrao.indice1),
            LerIndice(parametro2, QStringLiteral("PARAMETRO2"), padrao.indice2)};
}

CalculoAnalise calculatudo(const ValoresAnalise &v, CampoAnalise foco,
                           const IndicesPureza &indices, bool avisar)
{
    // Starting from a copy of the input lets fields a branch does not set keep their values, such
    // as total in the first three branches.
    CalculoAnalise c{v, false};
    ValoresAnalise &r = c.valores;
    const double s = v.pesoSolido;
    // The weighing has priority, so melted gold never takes its purity from a typed price. With S
    // 10, L 9.4 and the default indices: 9.4/10*2307.454 - 2088.143 = 80.86376. That gives fino
    // 8.086376, and with M 300, grama 242.591128.
    if (s > 0 && v.pesoLiquido > 0) {
        r.teor = v.pesoLiquido / s * indices.indice1;
        r.teor = r.teor - indices.indice2;
        r.fino = s * r.teor / 100;
        r.grama = v.ouroMil * r.teor / 100;
        // Only this branch can flag a range error; 30 and 100 themselves pass.
        c.foraDaFaixa = avisar && (r.teor < 30 || r.teor > 100);
    } else if (v.grama > 0 && s > 0 && foco == CampoAnalise::Grama) {
        // Without a price per thousandth no purity follows from the price per gram.
        r.teor = v.ouroMil != 0 ? v.grama / v.ouroMil * 100 : 0;
        r.fino = s * r.teor / 100;
    } else if (v.teor > 0 && s > 0 && foco == CampoAnalise::Teor) {
        r.grama = v.ouroMil * v.teor / 100;
        r.fino = s * v.teor / 100;
    } else if (v.grama <= 0 && s > 0 && foco == CampoAnalise::Grama) {
        r.fino = 0;
        r.teor = 0;
        r.total = 0;
    } else if (v.teor <= 0 && s > 0 && foco == CampoAnalise::Teor) {
        r.grama = 0;
        r.fino = 0;
        r.total = 0;
    } else {
        r.fino = r.grama = r.teor = r.total = 0;
    }
    return c;
}

double calculatotalapagar(const ValoresAnalise &v)
{
    // With R 10 and G 242.591128 this gives 2425.91128. Melted gold without a price or weight pays
    // 0, while loose gold keeps its typed total.
    if (v.grama > 0 && v.pesoReal > 0)
        return v.pesoReal * v.grama;
    if (v.pesoLiquido > 0 && (v.grama == 0 || v.pesoReal == 0))
        return 0;
    return v.total;
}

CalculoAnalise recalculaAnalise(const ValoresAnalise &v, OrigemAnalise origem,
                                CampoAnalise digitado, const IndicesPureza &indices)
{
    ValoresAnalise entrada = v;
    // A new liquid weight resets the real weight to the dry weight before anything is derived.
    if (origem == OrigemAnalise::PesoLiquido)
        entrada.pesoReal = entrada.pesoSolido; // the real weight restarts from the dry weight
    CalculoAnalise c{entrada, false};
    switch (origem) {
    case OrigemAnalise::Teor:
        c = calculatudo(entrada, CampoAnalise::Teor, indices, true);
        break;
    case OrigemAnalise::Grama:
        // Melted gold skips recomputation here, so c keeps the input set above and only the total
        // below changes.
        if (entrada.pesoLiquido <= 0)
            c = calculatudo(entrada, CampoAnalise::Grama, indices, true);
        break;
    default:
        c = calculatudo(entrada, digitado, indices, false);
        break;
    }
    // The total is always recomputed from the resulting values.
    c.valores.total = calculatotalapagar(c.valores);
    return c;
}

QString TextoTotalAnalise(double total)
{
    return FormatFloat(QStringLiteral("#,##0.00"), total);
}

std::optional<FalhaAnalise> validacaoAnalise(const ValoresAnalise &v)
{
    const QString atencao = QStringLiteral("Atenção");
    // Checks run in the screen's order and the first failure is returned. A purity failure focuses
    // the liquid-weight field and a price failure the per-thousandth field.
    if (v.pesoReal <= 0)
        return FalhaAnalise{QStringLiteral("Peso real não pode ser igual a 0 ou negativo  !"),
                            atencao, FalhaAnalise::PesoReal};
    if (v.pesoSolido <= 0)
        return FalhaAnalise{QStringLiteral("Peso solido não pode ser igual a 0 ou negativo !"),
                            QStringLiteral("Aatenção"), FalhaAnalise::PesoSolido};
    if (v.teor <= 0)
        return FalhaAnalise{QStringLiteral("Teor não pode ser igual a 0 ou negativo !"), atencao,
                            FalhaAnalise::PesoLiquido};
    if (v.grama <= 0)
        return FalhaAnalise{QStringLiteral("Preço da grama não pode ser igual a 0 ou negativo !"),
                            atencao, FalhaAnalise::OuroMil};
    return std::nullopt;
}

LinhaAnalise LinhaAnaliseGravada(const ValoresAnalise &v, const QString &tipo,
                                 const QString &garimpo, const QString &cliente,
                                 double precoFinoDia, const QDateTime &agora,
                                 const QString &codEmpresa, const QString &codUsuario)
{
    LinhaAnalise l;
    l.codEmpresa = codEmpresa;
    l.data = agora.date();
    const QTime t = agora.time();
    // Rebuilding the time drops milliseconds, so the stored time holds whole seconds.
    l.horario = QTime(t.hour(), t.minute(), t.second());
    l.pesoReal = v.pesoReal;
    l.pesoSeco = v.pesoSolido;
    l.pesoMolhado = v.pesoLiquido;
    l.precoGrama = v.grama;
    l.totalPago = v.total;
    l.precoMil = v.ouroMil;
    l.cliente = cliente;
    l.garimpo = garimpo;
    l.codUsuario = codUsuario;
    l.teor = v.teor;
    // Fine weight comes from the weight bought, not from the dry weight that calculatudo uses.
    l.pesoFino = v.pesoReal * v.teor / 100;
    l.precoFino = precoFinoDia;
    // A consultation stays '0' whatever the weights; otherwise a liquid weight marks melted gold
    // '2' and its absence loose gold '1'.
    if (tipo == AnaliseConsulta)
        l.fundido = AnaliseConsulta;
    else
        l.fundido = v.pesoLiquido > 0 ? AnaliseFundida : AnaliseSolta;
    return l;
}

QString SqlInsereAnalise()
{
    // RETURNING hands back the new IDANALIZE to the caller.
    return QStringLiteral(
        "INSERT INTO analizeouro\n"
        "(CODEMPRESA, DATA, HORARIO, PESOREAL, PESOSECO, PESOMOLHADO,\n"
        "PRECOGRAMA, TOTALPAGO, PRECOMIL, CLIENTE, GARIMPO, CODUSUARIO, TEOR,\n"
        "PESOFINO, PRECOFINO, FUNDIDO)\n"
        "VALUES\n"
        "(:CODEMPRESA, :DATA, :HORARIO, :PESOREAL, :PESOSECO, :PESOMOLHADO,\n"
        ":PRECOGRAMA, :TOTALPAGO, :PRECOMIL, :CLIENTE, :GARIMPO, :CODUSUARIO,\n"
        ":TEOR, :PESOFINO, :PRECOFINO, :FUNDIDO) RETURNING IDANALIZE");
}

QVariantList ValoresInsereAnalise(const LinhaAnalise &l)
{
    // The positions match the column list of SqlInsereAnalise.
    return {l.codEmpresa, l.data,     l.horario,    l.pesoReal,   l.pesoSeco,  l.pesoMolhado,
            l.precoGrama, l.totalPago, l.precoMil,  l.cliente,    l.garimpo,   l.codUsuario,
            l.teor,       l.pesoFino, l.precoFino,  l.fundido};
}

QString SqlCotacaoDia()
{
    return QStringLiteral("update PARAMETROS set\n"
                          "PRECOMILPADRAO = :PRECOMILPADRAO,\n"
                          "DATAMILPADRAO = :DATAMILPADRAO\n"
                          "where CODEMPRESA = :CODEMPRESA");
}

QString SqlPrecoFinoDia()
{
    // Consultations are excluded by the literal '0'. max yields one row, null when the day has no
    // purchases.
    return QStringLiteral("select max(precofino) as precofino from analizeouro "
                          "where codempresa = :codempresa\n"
                          "and fundido <> '0'\n"
                          " and data = :data");
}

EscalaTela EscalaTelaAnalise(int larguraTela)
{
    // The design width and a non-positive width keep the defaults, 1.0 and 100.
    if (larguraTela == 1366 || larguraTela <= 0)
        return {};
    // For 1920 pixels f = 554/1366 ≈ 0.4056, giving factor 1.4056 and 141 percent. For 1024, f ≈
    // -0.2504, giving 0.7496 and 75 percent.
    const double f = (larguraTela - 1366) / 1366.0;
    return {1 + f, int(std::lround(100 * f + 100))};
}
