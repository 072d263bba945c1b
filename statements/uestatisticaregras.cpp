#include "statements/uestatisticaregras.h"

namespace
{
// Company, client accounts, the real postings (posting 0 is no posting) and the one code.
CondicaoSql condicaoBase(const FiltroEstatistica &f)
{
    CondicaoSql c;
    c.texto = QStringLiteral("a.idconta <> '0' and a.tipo3 = 'C' and a.codempresa = :codempresa");
    c.parametros = {{QStringLiteral(":codempresa"), f.codEmpresa}};
    if (!f.codigo.isEmpty()) {
        c.texto += QStringLiteral(" and a.codigo = :codigo");
        c.parametros.append({QStringLiteral(":codigo"), f.codigo});
    }
    return c;
}

// The start and the end as :data1 and :data2; a blank date matches nothing, as a comparison
// with null does.
void datasDoPeriodo(CondicaoSql &c, const FiltroEstatistica &f)
{
    const auto data = [](const QDate &d) {
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
    };
    c.parametros.append({QStringLiteral(":data1"), data(f.inicio)});
    c.parametros.append({QStringLiteral(":data2"), data(f.fim)});
}

void periodo(CondicaoSql &c, const FiltroEstatistica &f)
{
    c.texto += QStringLiteral(" and a.data >= :data1 and a.data <= :data2");
    datasDoPeriodo(c, f);
}

QString sinal(const QString &coluna)
{
    return QStringLiteral("CASE WHEN A.TIPO1 = 'D' THEN COALESCE(-A.%1,0) WHEN A.TIPO1 = 'C' "
                          "THEN COALESCE(A.%1,0) END")
        .arg(coluna);
}
} // namespace

int DiasPeriodo(const QDate &inicio, const QDate &fim)
{
    if (!inicio.isValid() || !fim.isValid() || fim < inicio)
        return 0;
    return int(inicio.daysTo(fim)) + 1;
}

ResultadoEstatistica CalculaEstatistica(const QDate &inicio, const QDate &fim, double saldoAntR,
                                        double saldoAntF, const QMap<QDate, MovimentoDia> &dias,
                                        double taxaMensal)
{
    ResultadoEstatistica r;
    r.diasPeriodo = DiasPeriodo(inicio, fim);
    double saldoR = saldoAntR;
    double saldoF = saldoAntF;
    for (int i = 0; i < r.diasPeriodo; ++i) {
        DiaEstatistica d;
        d.data = inicio.addDays(i);
        d.dia = i + 1;
        const MovimentoDia m = dias.value(d.data);
        saldoR += m.real;
        saldoF += m.fino;
        d.real = m.real;
        d.fino = m.fino;
        d.subreal = saldoR;
        d.subfino = saldoF;
        d.dc = saldoR < 0    ? QStringLiteral("D")
               : saldoR == 0 ? QStringLiteral("S")
                             : QStringLiteral("C");
        r.acumuladoR += saldoR;
        r.acumuladoF += saldoF;
        if (saldoR < 0)
            ++r.diasDevedor;
        r.dias << d;
    }
    if (r.acumuladoR != 0 && r.diasPeriodo > 0) {
        r.mediaR = r.acumuladoR / r.diasPeriodo;
        r.mediaF = r.acumuladoF / r.diasPeriodo;
        // In the system's order: the month's interest on the average, then a thirtieth a day.
        const double mesR = taxaMensal * (r.acumuladoR / r.diasPeriodo) / 100;
        const double mesF = taxaMensal * (r.acumuladoF / r.diasPeriodo) / 100;
        r.jurosR = (mesR / 30) * r.diasPeriodo;
        r.jurosF = (mesF / 30) * r.diasPeriodo;
    }
    return r;
}

CondicaoSql SqlLancamentosEstatistica(const FiltroEstatistica &f, const QString &ordem)
{
    CondicaoSql c = condicaoBase(f);
    periodo(c, f);
    // CONTA alone: joining the names looks each up again for every posting.
    c.texto =
        QStringList{
            QStringLiteral("select a.codempresa, a.idconta, a.data, coalesce(a.historico, "
                           "'Histórico padrão') as historico, a.codigo, a.tipo1, a.tipo2, "
                           "a.tipo3, a.tipo4,"),
            sinal(QStringLiteral("VALOR")) + QStringLiteral(" AS VALOR,"),
            sinal(QStringLiteral("FINO")) + QStringLiteral(" AS FINO,"),
            sinal(QStringLiteral("BRUTO")) + QStringLiteral(" AS BRUTO,"),
            QStringLiteral("COALESCE(A.MIL,0) AS MIL, COALESCE(A.TEOR,0) AS TEOR,"),
            QStringLiteral("A.CODUSUARIO,"),
            QStringLiteral("CAST(0 AS DOUBLE PRECISION) AS SUBTOTAL, "
                           "CAST(0 AS DOUBLE PRECISION) AS SUBTOTALF"),
            QStringLiteral("from conta a"),
            QStringLiteral("where ") + c.texto,
            QStringLiteral("order by ") + ordem,
        }
            .join(QLatin1Char('\n'));
    return c;
}

CondicaoSql SqlMovimentoDias(const FiltroEstatistica &f)
{
    CondicaoSql c = condicaoBase(f);
    if (f.codigo.isEmpty()) {
        // Every client: a group by the date walks the date index and fetches each page
        // again for every posting; summed one day at a time, each day's postings are read
        // in the order they are stored. The index on the date alone: the company's key would
        // read the whole ledger. (": name": a variable of the block, not a parameter.)
        c.texto.replace(QStringLiteral(":codempresa"), QStringLiteral(": empresa"));
        c.texto =
            QStringList{
                QStringLiteral("execute block (empresa type of column conta.codempresa = "
                               ":codempresa, inicio date = :data1, fim date = :data2)"),
                QStringLiteral("returns (data date, dia_real double precision, dia_fino "
                               "double precision) as"),
                QStringLiteral("begin"),
                QStringLiteral("  data = inicio;"),
                QStringLiteral("  while (data <= fim) do"),
                QStringLiteral("  begin"),
                // The signed amounts as sinal() gives them, in a lighter form: what is not a
                // credit or a debit adds nothing either way.
                QStringLiteral("    select coalesce(sum(case a.tipo1 when 'C' then a.valor when "
                               "'D' then -a.valor end), 0), coalesce(sum(case a.tipo1 when 'C' "
                               "then a.fino when 'D' then -a.fino end), 0) from conta a"),
                QStringLiteral("    where ") + c.texto + QStringLiteral(" and a.data = : data"),
                QStringLiteral("    plan (a index (idx_conta_data))"),
                QStringLiteral("    into : dia_real, : dia_fino;"),
                QStringLiteral("    suspend;"),
                QStringLiteral("    data = data + 1;"),
                QStringLiteral("  end"),
                QStringLiteral("end"),
            }
                .join(QLatin1Char('\n'));
        datasDoPeriodo(c, f);
        return c;
    }
    periodo(c, f);
    c.texto =
        QStringLiteral("select a.data, coalesce(sum(%1), 0) as dia_real, coalesce(sum(%2), 0) "
                       "as dia_fino from conta a where %3 group by a.data")
            .arg(sinal(QStringLiteral("VALOR")), sinal(QStringLiteral("FINO")), c.texto);
    return c;
}

CondicaoLancamentos CondicaoSaldoAnteriorEstatistica(const FiltroEstatistica &f)
{
    CondicaoLancamentos c;
    static_cast<CondicaoSql &>(c) = condicaoBase(f);
    // The same rows without posting 0, which the totals always leave out.
    c.totais.chaves = c;
    c.totais.chaves.texto.remove(QStringLiteral("a.idconta <> '0' and "));
    c.totais.usar = true;
    if (f.inicio.isValid()) {
        c.texto += QStringLiteral(" and a.data < :data");
        c.parametros.append({QStringLiteral(":data"), f.inicio});
        c.totais.antes = f.inicio;
    }
    return c;
}

QString OrdemEstatistica::clausula() const
{
    const QString direcao = descendente ? QStringLiteral(" desc") : QStringLiteral(" asc");
    // Ids are texts of digits: by length first, they sort as numbers.
    const QString id = QStringLiteral("char_length(a.idconta)%1, a.idconta%1").arg(direcao);
    if (campo == QLatin1String("VALOR"))
        return QStringLiteral("VALOR%1, a.data%1, ").arg(direcao) + id;
    return QStringLiteral("a.data%1, ").arg(direcao) + id;
}

LeituraOrdem OrdemEstatistica::leitura(const FiltroEstatistica &f) const
{
    if (!campo.isEmpty() && (campo != QLatin1String("DATA") || descendente))
        return {clausula(), {}, {}};
    return {f.codigo.isEmpty() ? QStringLiteral("a.data asc")
                               : QStringLiteral("a.codigo asc, a.data asc"),
            QStringLiteral("DATA"),
            {QStringLiteral("IDCONTA")}};
}

OrdemEstatistica ProximaOrdemEstatistica(const OrdemEstatistica &atual, const QString &campo)
{
    const QString c = campo.toUpper();
    if (c != QLatin1String("DATA") && c != QLatin1String("VALOR"))
        return atual;
    OrdemEstatistica o;
    o.campo = c;
    o.descendente = atual.campo == c && !atual.descendente;
    return o;
}
