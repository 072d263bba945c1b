/*
 * Builds the parameterized query behind the client search. It returns the active persons of one
 * type and one company, with their type, status, person kind and currency shown as readable
 * labels, ordered by the chosen field. For type 'O', the clients whose codes are in the list are
 * added through an OR, so both kinds share the same labels and ordering.
 */
#include "registries/upesqcliregras.h"

#include "data/ufuncoes.h"

CondicaoSql ConsultaPesquisaPessoas(const QString &tipo, const QList<int> &remessa, int campo,
                                    const QString &codEmpresa)
{
    CondicaoSql c;
    // The columns the picker shows, finds by and answers with: a person's whole row is wide,
    // and ten thousand of them took most of the picker's opening. The texts of a CASE come
    // padded with blanks to the longest one: trimmed here.
    c.texto = QStringLiteral(
        "select a.codempresa, a.codpessoa, a.tipo, a.nome, a.cpf_cnpj, a.fisjur, a.status, "
        "a.tipo2, "
        "trim(case when a.tipo = 'F' then 'FUNCIONARIO' when a.tipo = 'C' then 'CLIENTE' "
        "when a.tipo = 'D' then 'DESPESA' when a.tipo = 'O' then 'FORNECEDOR' end) as tipo_cad, "
        "trim(case when a.status = '2' then 'ATIVO' when a.status = '1' then 'INATIVO' end) "
        "as ativo_inativo, "
        "trim(case when a.fisjur = '1' then 'JURIDICA' when a.fisjur = '2' then 'FISICA' end) "
        "as fisica_juridica, "
        "trim(case when a.tipo2 = '2' then 'REAL' when a.tipo2 = '1' then 'OURO' end) "
        "as tipo_cliente "
        "from pessoas a ");
    // Example for 'O' with codes: the text reads where ((a.tipo = :tipo) or (a.tipo = :tipocliente
    // and <list>)) and so on. With an empty list it is only where ((a.tipo = :tipo)) and adds no
    // list parameters. The outer parentheses keep the OR from escaping the status and company
    // filter appended after them.
    if (tipo == QLatin1String("O")) {
        c.texto += QStringLiteral("where ((a.tipo = :tipo)");
        c.parametros << qMakePair(QStringLiteral(":tipo"), QVariant(tipo));
        if (!remessa.isEmpty()) {
            const CondicaoSql lista =
                CondicaoListaCodigos(QStringLiteral("a.codpessoa"), remessa, QStringLiteral("rem"));
            c.texto += QStringLiteral(" or (a.tipo = :tipocliente and %1)").arg(lista.texto);
            c.parametros << qMakePair(QStringLiteral(":tipocliente"), QVariant(QStringLiteral("C")));
            c.parametros += lista.parametros;
        }
        c.texto += QStringLiteral(") ");
    } else {
        c.texto += QStringLiteral("where a.tipo = :tipo ");
        c.parametros << qMakePair(QStringLiteral(":tipo"), QVariant(tipo));
    }
    // Status is bound as '2', the code the CASE above shows as ATIVO, so only active persons come
    // back.
    c.texto += QStringLiteral("and a.status = :status and a.codempresa = :codempresa ");
    c.parametros << qMakePair(QStringLiteral(":status"), QVariant(QStringLiteral("2")))
                 << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa));
    static const char *const ordens[] = {"order by a.nome asc", "order by a.codpessoa asc",
                                         "order by a.cpf_cnpj asc"};
    // campo 1 orders by code and 2 by CPF/CNPJ. 0 and any out-of-range value, such as -1 or 3,
    // fall back to name, so the index never leaves the array.
    c.texto += QLatin1String(ordens[campo >= 1 && campo <= 2 ? campo : 0]);
    return c;
}
