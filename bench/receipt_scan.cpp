// Times the receipt layout scanner and the receipt printer's tag translation on one long line
// of each troublesome shape ("<F" pairs, "<<" runs, "<>" pairs, bar code tags that never
// end, nested brackets): both read a line once, so the time grows with its length, not with
// its square. Each figure is the best of several runs.
// Usage: bench_receipt_scan [characters per line] [runs]
#include "platform/escpos/escposencoder.h"
#include "postings/ucamposrecibo.h"
#include "postings/ulayoutrecibo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

double melhorTempo(int rodadas, const std::function<void()> &f)
{
    double melhor = 1e300;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        melhor = std::min(melhor, t.nsecsElapsed() / 1e6);
    }
    return melhor;
}

DadosRecibo registro()
{
    DadosRecibo d;
    d.linha.adiciona(QStringLiteral("CLIENTE"), QStringLiteral("ANA"));
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int tamanho = argc > 1 ? std::max(10, atoi(argv[1])) : 200000;
    const int rodadas = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    const struct {
        const char *nome;
        QString peca;
    } formas[] = {
        {"\"<F\" pairs", QStringLiteral("<F")},
        {"\"<<\" runs", QStringLiteral("<<")},
        {"\"<>\" pairs", QStringLiteral("<>")},
        {"\"<ean13>\" without end", QStringLiteral("<ean13>")},
        {"\"<n\" without \">\"", QStringLiteral("<n")},
        {"\"[\" runs", QStringLiteral("[")},
        {"open commands", QStringLiteral("<FCOPY(")},
    };

    const DadosRecibo dados = registro();
    const EscPosEncoder encoder{EscPosSettings()};
    std::printf("%-24s %10s %12s %12s\n", "line of", "chars", "layout ms", "printer ms");
    for (const auto &f : formas) {
        for (const int n : {tamanho / 4, tamanho}) {
            const QString linha = f.peca.repeated(n / f.peca.size());
            const QString layout = QStringLiteral("LP") + linha + QStringLiteral("[ANCL]");
            const double tLayout = melhorTempo(rodadas, [&] {
                try {
                    ExpandeLayout(layout, dados);
                } catch (const ErroLayout &) {
                }
            });
            const double tImpressora = melhorTempo(rodadas, [&] { encoder.job(linha); });
            std::printf("%-24s %10lld %12.1f %12.1f\n", f.nome,
                        static_cast<long long>(linha.size()), tLayout, tImpressora);
        }
    }
    return 0;
}
