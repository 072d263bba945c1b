/*
 * Rules for the analysis check, with no widgets: comparing fine weights, sizing the difference box
 * and building the two postings. LancamentosConferencia fills one template with the shared fields,
 * copies it, and only then gives each copy its own account, weights, history and code.
 */
#include "postings/uconferenciaregras.h"

#include "data/ufuncoes.h"

#include <cmath>

bool FinosIguais(double a, double b)
{
    return Arredonda(a, 4) == Arredonda(b, 4);
}

double DiferencaAnalise(double resultado, double fino)
{
    if (resultado <= 0)
        return 0;
    // Above the fine too, so a box never keeps the figure of a keystroke before.
    return Arredonda(std::fabs(fino - resultado), 4);
}

QList<LancamentoConta> LancamentosConferencia(const LancamentoAnalisado &l, double resultado,
                                              double diferenca, const QString &contaAnalize,
                                              const QString &idResultado,
                                              const QString &idDiferenca, const QDate &data)
{
    LancamentoConta r;
    // Example: fine 10 and result 9.5 give D, while a result of 10.00004 is equal to four decimals
    // and so gives C, like any result above.
    r.tipo1 = resultado < l.fino && !FinosIguais(resultado, l.fino) ? QStringLiteral("D")
                                                                     : QStringLiteral("C");
    r.tipo2 = QStringLiteral("O");
    r.tipo3 = QStringLiteral("C");
    r.tipo4 = QStringLiteral("C");
    r.data = data;
    r.dataDigitacao = data;
    r.valor = 0;
    r.mil = l.mil;
    r.teor = l.teor;
    r.codEmpresa = l.codEmpresa;

    // d is copied before the result fields are set, so both rows share type, dates, mil, teor and
    // company.
    LancamentoConta d = r;
    r.idConta = idResultado;
    r.bruto = l.bruto;
    r.fino = resultado;
    r.historico = QStringLiteral("Resultado de analize N:") + l.idConta;
    r.codigo = l.codigo;
    d.idConta = idDiferenca;
    d.bruto = 0.0;
    d.fino = diferenca;
    d.historico = QStringLiteral("Diferença de analize N:") + l.idConta;
    d.codigo = contaAnalize;
    return {r, d};
}
