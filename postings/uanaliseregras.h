#pragma once

// The gold analysis without a screen: purity by hydrostatic weighing, fine weight, price per
// gram, the total to pay, the checks before a save and the row a save writes. The analysis
// screen (postings/uanalize) reads its fields into ValoresAnalise, calls these and shows the
// result.
//
//     ValoresAnalise v{.pesoSolido = 10, .pesoLiquido = 9.4, .ouroMil = 300, .pesoReal = 10};
//     const CalculoAnalise c = calculatudo(v, CampoAnalise::Outro, indices, true);
//     if (c.foraDaFaixa) ...                        // "Material não e considerado ouro."
//     v = c.valores;                                // teor 80,86376, fino 8,086376, grama ...
//     v.total = calculatotalapagar(v);              // 2425,9128

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

// The two constants of the purity formula, from PARAMETROS.PARAMETRO1 and PARAMETRO2.
struct IndicesPureza {
    double indice1 = 2307.454;
    double indice2 = 2088.143;
};

// The indices from the parameters' texts ("2307,454"); an empty text gives the default. A
// text that is no number throws std::runtime_error naming the parameter.
IndicesPureza LerIndicesPureza(const QString &parametro1, const QString &parametro2);

// The field that has the focus, as far as the computation cares.
enum class CampoAnalise {
    Outro,
    Grama,
    Teor,
};

struct ValoresAnalise {
    double pesoSolido = 0;  // S, dry weight
    double pesoLiquido = 0; // L, weight in liquid; 0 for loose gold
    double ouroMil = 0;     // M, price per thousandth
    double pesoReal = 0;    // R, weight bought
    double teor = 0;        // T, purity in percent
    double grama = 0;       // G, price per gram
    double fino = 0;        // F, fine weight (from the dry weight)
    double total = 0;       // to pay
};

struct CalculoAnalise {
    ValoresAnalise valores;
    // Purity from the weighing outside 30-100 with `avisar`: the screen warns and clears.
    bool foraDaFaixa = false;
};

// Purity, fine weight and price per gram; the first rule that applies:
//   S > 0, L > 0:             T = L / S * indice1 - indice2, F = S*T/100, G = M*T/100
//   G > 0, S > 0, on Grama:   T = G / M * 100 (0 when M is 0), F = S*T/100
//   T > 0, S > 0, on Teor:    G = M*T/100, F = S*T/100
//   G <= 0, S > 0, on Grama:  F = T = total = 0
//   T <= 0, S > 0, on Teor:   G = F = total = 0
//   otherwise:                F = G = T = total = 0
// Only the weighing's purity is bounded (30 to 100, both accepted), and only with `avisar`.
CalculoAnalise calculatudo(const ValoresAnalise &v, CampoAnalise foco,
                           const IndicesPureza &indices, bool avisar);

// R * G when both are above 0; 0 for gold weighed in liquid without price or weight;
// otherwise the total as it was.
double calculatotalapagar(const ValoresAnalise &v);

// The field whose value changed.
enum class OrigemAnalise {
    OuroMil,
    PesoSolido,
    PesoLiquido,
    PesoReal,
    Teor,
    Grama,
};

// What follows a change of one field's value, however it changed (typed, pasted, put back,
// set by code), then the total:
//   P. Liquido:                  P. Real restarts from P. Solido, then as P. Real;
//   Ouro Mil, P. Solido, P. Real: calculatudo without warning;
//   Teor:                        calculatudo on Teor, warning;
//   Grama:                       gold not weighed in liquid, calculatudo on Grama, warning;
//                                melted gold, the total only (the price typed over stands).
// `digitado` is the field the operator types the result into (Grama or Teor; Outro until
// one of them is typed): purity, fine and price of gold not weighed in liquid follow it when
// another field changes.
CalculoAnalise recalculaAnalise(const ValoresAnalise &v, OrigemAnalise origem,
                                CampoAnalise digitado, const IndicesPureza &indices);

// The total as the screen's "Pagar" shows it: "2.425,91".
QString TextoTotalAnalise(double total);

// The first failing check of a save, in the order the screen asks them.
struct FalhaAnalise {
    enum Campo { PesoReal, PesoSolido, PesoLiquido, OuroMil };
    QString mensagem;
    QString titulo;
    Campo foco; // the field that gets the focus
};
std::optional<FalhaAnalise> validacaoAnalise(const ValoresAnalise &v);

// What ANALIZEOURO.FUNDIDO holds.
inline const QString AnaliseConsulta = QStringLiteral("0");
inline const QString AnaliseSolta = QStringLiteral("1");
inline const QString AnaliseFundida = QStringLiteral("2");

// The row a save writes. `tipo` is '1' for a purchase, '0' for a consultation.
struct LinhaAnalise {
    QString codEmpresa;
    QDate data;     // the workstation's date, not the working posting date
    QTime horario;  // whole seconds
    double pesoReal = 0;
    double pesoSeco = 0;
    double pesoMolhado = 0;
    double precoGrama = 0;
    double totalPago = 0;
    double precoMil = 0; // as typed
    QString cliente;
    QString garimpo;
    QString codUsuario;
    double teor = 0;
    double pesoFino = 0; // R * T / 100: what was bought, not what was weighed
    double precoFino = 0;
    QString fundido;
};
LinhaAnalise LinhaAnaliseGravada(const ValoresAnalise &v, const QString &tipo,
                                 const QString &garimpo, const QString &cliente,
                                 double precoFinoDia, const QDateTime &agora,
                                 const QString &codEmpresa, const QString &codUsuario);

// The insert of a row, answering IDANALIZE, and its values in the statement's order.
QString SqlInsereAnalise();
QVariantList ValoresInsereAnalise(const LinhaAnalise &linha);

// The day quotation of a company: PRECOMILPADRAO and DATAMILPADRAO (values: price, date,
// company).
QString SqlCotacaoDia();

// The fine price of the day's purchases (values: company, date); null when there are none.
QString SqlPrecoFinoDia();

// The analysis screen is drawn for 1366 pixels: f = (W - 1366) / 1366, the client size
// times 1 + f and the fonts at round(100 f + 100) percent.
struct EscalaTela {
    double fator = 1.0; // 1 + f
    int percentual = 100;
};
EscalaTela EscalaTelaAnalise(int larguraTela);
