/*
 * Builds the audit viewer's statement and decides the deleted-record panel. SqlAuditoria starts
 * from a fixed select and appends one condition per filter that is set. Each condition's text and
 * its named parameter are added together, so the parameter list follows the text.
 * EscolherPainelApagado maps a trail row to a panel. SqlContaApagada and SqlOpApagada are the
 * fixed reads of that panel.
 */
#include "registries/uauditoriafiltro.h"

CondicaoSql SqlAuditoria(const FiltroAuditoria &filtro)
{
    CondicaoSql c;
    // "where 1 = 1" lets every condition start with " and". For example, a filter with both dates
    // set, user "ANA" and everything else at its default gives "... where 1 = 1 and a.data >=
    // :data1 and a.data <= :data2 and b.usuario = :usuario order by ...", with three parameters.
    c.texto = QStringLiteral("select a.*,b.usuario from auditoria a \n"
                             "left outer join usuario b on (a.codusuario = b.codusuario) "
                             "where 1 = 1");
    // The text and its parameter always go in together, so no placeholder is left without a value.
    auto condicao = [&c](const char *texto, const char *parametro, const QVariant &valor) {
        c.texto += QString::fromLatin1(texto);
        c.parametros << qMakePair(QString::fromLatin1(parametro), valor);
    };
    if (filtro.data1.isValid())
        condicao(" and a.data >= :data1", ":data1", filtro.data1);
    if (filtro.data2.isValid())
        condicao(" and a.data <= :data2", ":data2", filtro.data2);
    // Midnight is the "no limit" value. A bound of exactly 00:00:00 therefore adds no condition at
    // either end.
    const QTime meiaNoite(0, 0, 0);
    if (filtro.hora1.isValid() && filtro.hora1 != meiaNoite)
        condicao(" and a.horario >= :horario1", ":horario1", filtro.hora1);
    if (filtro.hora2.isValid() && filtro.hora2 != meiaNoite)
        condicao(" and a.horario <= :horario2", ":horario2", filtro.hora2);
    if (filtro.usuario != FiltroTodos)
        condicao(" and b.usuario = :usuario", ":usuario", filtro.usuario);
    if (filtro.tabela != FiltroTodos)
        condicao(" and a.tabela = :tabela", ":tabela", filtro.tabela);
    // The database ignores the trailing blank of "ALTERACAO " in the comparison.
    if (filtro.operacao != FiltroTodos)
        condicao(" and a.operacao = :operacao", ":operacao", filtro.operacao);
    // The typed text is wrapped in % on both sides, so "abc" becomes "%abc%". Any % or _ the user
    // types also works as a LIKE wildcard.
    if (!filtro.conteudo.isEmpty())
        condicao(" and a.conteudo like :conteudo", ":conteudo",
                 QLatin1Char('%') + filtro.conteudo + QLatin1Char('%'));
    // The code is a text: read as a number, "10" comes after "9". The expression is the
    // one of the descending index IDX_AUDITORIA_CODIGO.
    c.texto += QStringLiteral(" order by cast(a.codauditoria as bigint) desc");
    return c;
}

PainelApagado EscolherPainelApagado(const QString &operacao, const QString &idConta,
                                    const QString &codOps)
{
    // Trimming makes "EXCLUSAO " and "EXCLUSAO" the same. Any other operation gives no panel.
    if (operacao.trimmed() != QLatin1String("EXCLUSAO"))
        return PainelApagado::Nenhum;
    // When a row has both ids, the payment order is chosen.
    if (!codOps.trimmed().isEmpty())
        return PainelApagado::Op;
    if (!idConta.trimmed().isEmpty())
        return PainelApagado::Conta;
    return PainelApagado::Nenhum;
}

QString SqlContaApagada()
{
    // Debito is the negated value when tipo1 is 'D' and null otherwise; Credito is the value when
    // tipo1 is 'C'. FINO is positive for 'C' and negated for every other tipo1. For example, a 'D'
    // posting of 100 with fino 2 gives Debito -100, Credito null and FINO -2.
    return QStringLiteral(
        "select a.idconta,a.codempresa,a.data,coalesce(a.historico,'Histórico padrão') as "
        "Historico,a.codigo,a.tipo1,a.tipo2,a.tipo3,a.tipo4,COALESCE(A.valor,0) AS VALOR, \n"
        " case when a.tipo1 = 'D' then COALESCE(-A.valor,0) end as Debito,\n"
        " case when a.tipo1 = 'C' then COALESCE(A.valor,0) end as Credito,\n"
        " case when a.tipo1 = 'C' then COALESCE(A.FINO,0) ELSE COALESCE(-A.FINO,0) end as FINO,\n"
        " COALESCE(a.teor,0) as teor,\n"
        " COALESCE(a.bruto,0) as bruto,\n"
        " COALESCE(a.mil,0) as mil,\n"
        " (select nome from pessoas f where f.codpessoa = a.codigo and f.codempresa = "
        "a.codempresa)as Nome,\n"
        " (select usuario from usuario g where g.codusuario = a.codusuario and g.codempresa = "
        "a.codempresa) as Usuario,\n"
        " (select usuario from usuario g where g.codusuario = a.codusuarioapagou and "
        "g.codempresa = a.codempresa) as Usuario_apagou,\n"
        "  a.dataapagou,a.horarioapagou\n"
        "  from conta_apagados a where 1 = 1 and a.idconta = :idconta and a.codempresa = "
        ":codempresa");
}

QString SqlOpApagada()
{
    // The user who deleted the order is looked up within the order's own company.
    return QStringLiteral(
        "SELECT CODEMPRESA,CODOPS,FAVORECIDO,VALOR,CONTA,AGENCIA,\n"
        "BANCO,CIDADE,ESTADO,REMETENTE,COMPRAOURO,EMISSAO,\n"
        "DOCUMENTO,OBSER1,CPFCNPJFAVORECIDO,sel,CODUSUARIOAPAGOU,\n"
        " (select usuario from usuario g where g.codusuario = a.codusuarioapagou and "
        "g.codempresa = a.codempresa) as Usuario_apagou,a.horaapagou,a.horarioapagou\n"
        "  FROM OPS_APAGADOS A WHERE A.codempresa = :CODEMPRESA AND A.codops = :CODOPS");
}
