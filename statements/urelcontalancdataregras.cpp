/*
 * Builds the parameterised SELECT of the report "Lançamentos por Data" from its filters, and maps
 * the "Tipo Lançamento" item to the TIPO3 letter that query filters on. A blank filter adds
 * neither a clause nor a parameter, so every clause is appended after "1 = 1".
 */
#include "statements/urelcontalancdataregras.h"

QString Tipo3DoItem(int item)
{
    switch (item) {
    case 1:
        return QStringLiteral("C");
    case 2:
        return QStringLiteral("F");
    case 3:
        return QStringLiteral("D");
    default:
        return {};
    }
}

CondicaoSql SqlLancamentosPorDigitacao(const FiltroLancData &f)
{
    CondicaoSql c;
    // The user's name joins on code and company: a name held twice is no error.
    c.texto = QStringLiteral("select a.*, u.usuario as usuario from conta a left join usuario u "
                             "on u.codusuario = a.codusuario and u.codempresa = a.codempresa "
                             "where 1 = 1");
    if (f.inicio.isValid()) {
        c.texto += QStringLiteral(" and a.datadigitacao >= :data1");
        c.parametros.append({QStringLiteral(":data1"), f.inicio});
    }
    if (f.fim.isValid()) {
        c.texto += QStringLiteral(" and a.datadigitacao <= :data2");
        c.parametros.append({QStringLiteral(":data2"), f.fim});
    }
    static const char *const relacoes[] = {" and a.datadigitacao <> a.data",
                                           " and a.datadigitacao > a.data",
                                           " and a.datadigitacao < a.data"};
    // Relacao 3, or any value outside 0..2, adds no comparison of the two dates, so every posting
    // typed in the range is listed.
    if (f.relacao >= 0 && f.relacao < 3)
        c.texto += QString::fromLatin1(relacoes[f.relacao]);
    if (!f.codUsuario.isEmpty()) {
        c.texto += QStringLiteral(" and a.codusuario = :codusuario");
        c.parametros.append({QStringLiteral(":codusuario"), f.codUsuario});
    }
    if (!f.tipo3.isEmpty()) {
        c.texto += QStringLiteral(" and a.tipo3 = :tipo3");
        c.parametros.append({QStringLiteral(":tipo3"), f.tipo3});
    }
    // Ids are texts of digits: by length first, they sort as numbers.
    c.texto += QStringLiteral(" order by a.datadigitacao, char_length(a.idconta), a.idconta");
    return c;
}
