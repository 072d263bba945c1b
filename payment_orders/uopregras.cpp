/*
 * Rules of the payment order list and its commands. It reads state values and builds calculated
 * columns from a LeitorCampoOP that answers a column's value by name. It builds the list and
 * totals statements, decides which command takes which state, and produces the ledger entries that
 * closing and readjusting post, along with the texts the commands show. Every function answers
 * from its arguments alone, except LancamentosReajuste, which writes new mil and fino into the
 * order it is given.
 */
#include "payment_orders/uopregras.h"

#include "data/ufuncoes.h"

namespace
{

int Inteiro(const QVariant &valor)
{
    // Null reads as 0, as coalesce(...,0) does in the statements.
    return valor.isNull() ? 0 : valor.toInt();
}

QString Texto(const LeitorCampoOP &campo, const QString &nome)
{
    return campo(nome).toString();
}

// Key type 0 holds a CPF (11 digits) or a CNPJ (14 digits); punctuation does not count.
bool ChaveCpf(const QString &chave)
{
    // Example: a formatted CPF has 11 digits and reads as CPF, while a CNPJ has 14 and reads as
    // CNPJ. Any count up to 11, an empty key included, counts as CPF.
    return SomenteDigitos(chave).size() < 12;
}

} // namespace

int SituacaoOP(const QVariant &valor)
{
    return Inteiro(valor);
}

// ---- Calculated columns

QString TextoTipoPagamento(int tipoPagamento)
{
    switch (tipoPagamento) {
    case OPBoleto:
        return QStringLiteral("Boleto");
    case OPEmMaos:
        return QStringLiteral("Em Mãos");
    case OPPix:
        return QStringLiteral("Pix");
    default:
        return QStringLiteral("Depósito");
    }
}

QString CalcTipoPagamento(const LeitorCampoOP &campo)
{
    return TextoTipoPagamento(Inteiro(campo(QStringLiteral("TIPOPAGAMENTO"))));
}

QString ImgSituacao(const LeitorCampoOP &campo)
{
    const int situacao = SituacaoOP(campo(QStringLiteral("SITUACAO")));
    // A state outside OPEnviada..OPCancelada shows image "0".
    return situacao >= OPEnviada && situacao <= OPCancelada ? QString::number(situacao)
                                                            : QStringLiteral("0");
}

QString CalcDocPagamento(const LeitorCampoOP &campo)
{
    switch (Inteiro(campo(QStringLiteral("TIPOPAGAMENTO")))) {
    case OPBoleto:
        return Texto(campo, QStringLiteral("DOCUMENTO"));
    case OPEmMaos:
        return QStringLiteral("Em Mãos");
    case OPPix:
        return Texto(campo, QStringLiteral("PIXCHAVE"));
    default:
        return Texto(campo, QStringLiteral("CONTA"));
    }
}

QString CalcPixTipo(const LeitorCampoOP &campo)
{
    // Only pix orders get a key type; other kinds answer empty text even when a PIXTIPO is stored.
    if (Inteiro(campo(QStringLiteral("TIPOPAGAMENTO"))) != OPPix)
        return {};
    switch (Inteiro(campo(QStringLiteral("PIXTIPO")))) {
    case 0:
        return ChaveCpf(Texto(campo, QStringLiteral("PIXCHAVE"))) ? QStringLiteral("CPF")
                                                                  : QStringLiteral("CNPJ");
    case 1:
        return QStringLiteral("E-Mail");
    case 2:
        return QStringLiteral("Celular");
    case 3:
        return QStringLiteral("Chave Aleatória");
    default:
        return {};
    }
}

QString CalcDocPagamentoRel(const LeitorCampoOP &campo)
{
    // Example: a deposit with conta 123, agencia 45 and banco 001 gives "Dep. 123 / 45 / 001".
    // Unknown kinds give empty text here, unlike CalcDocPagamento, which treats them as deposit.
    const QString chave = Texto(campo, QStringLiteral("PIXCHAVE"));
    switch (Inteiro(campo(QStringLiteral("TIPOPAGAMENTO")))) {
    case OPDeposito:
        return QStringLiteral("Dep. ") + Texto(campo, QStringLiteral("CONTA")) +
               QStringLiteral(" / ") + Texto(campo, QStringLiteral("AGENCIA")) +
               QStringLiteral(" / ") + Texto(campo, QStringLiteral("BANCO"));
    case OPBoleto:
        return QStringLiteral("Boleto: ") + Texto(campo, QStringLiteral("DOCUMENTO")) +
               QStringLiteral(" Bco ") + Texto(campo, QStringLiteral("BANCO"));
    case OPEmMaos:
        return QStringLiteral("Em Mãos");
    case OPPix:
        switch (Inteiro(campo(QStringLiteral("PIXTIPO")))) {
        case 0:
            return (ChaveCpf(chave) ? QStringLiteral("Pix CPF : ")
                                    : QStringLiteral("Pix CNPJ : ")) +
                   chave;
        case 1:
            return QStringLiteral("Pix E-Mail : ") + chave;
        case 2:
            return QStringLiteral("Pix Celular : ") + chave;
        case 3:
            return QStringLiteral("Pix Chave Ale : ") + chave;
        default:
            return {};
        }
    default:
        return {};
    }
}

// ---- Statements

QString SqlPesquisaOP()
{
    // The user's code is unique within a company only.
    return QStringLiteral("select OPS.*, (select usuario from usuario where codusuario = "
                          "OPS.codusuario and codempresa = OPS.codempresa) as usuario FROM OPS");
}

CondicaoSql ConsultaOP(const QString &codEmpresa, const FiltroOP &filtro)
{
    CondicaoSql c;
    // Rows with code '0' never appear in the list.
    c.texto = SqlPesquisaOP() + QStringLiteral(" where codops <> '0' and codempresa = :codempresa");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa));
    // marcadas 1 keeps marked rows and 2 unmarked ones; a null sel counts as unmarked, and any
    // other value adds no condition.
    if (filtro.marcadas == 1)
        c.texto += QStringLiteral(" and coalesce(sel,'0') = '1'");
    else if (filtro.marcadas == 2)
        c.texto += QStringLiteral(" and coalesce(sel,'0') = '0'");
    if (filtro.situacao > 0) {
        c.texto += QStringLiteral(" and coalesce(situacao,0) = :situacao");
        c.parametros << qMakePair(QStringLiteral(":situacao"), QVariant(filtro.situacao - 1));
    }
    // The same shift as the state filter: item i selects kind i - 1.
    if (filtro.tipoPagamento > 0) {
        c.texto += QStringLiteral(" and coalesce(tipopagamento,0) = :tipopagamento");
        c.parametros << qMakePair(QStringLiteral(":tipopagamento"),
                                  QVariant(filtro.tipoPagamento - 1));
    }
    // Casting emissao to DATE lets a stamp with a time on the final day still satisfy <=.
    if (filtro.inicial.isValid()) {
        c.texto += QStringLiteral(" and CAST(emissao AS DATE) >= :emissao1");
        c.parametros << qMakePair(QStringLiteral(":emissao1"), QVariant(filtro.inicial));
    }
    if (filtro.final.isValid()) {
        c.texto += QStringLiteral(" and CAST(emissao AS DATE) <= :emissao2");
        c.parametros << qMakePair(QStringLiteral(":emissao2"), QVariant(filtro.final));
    }
    // The field was checked against the table's columns; the text is bound.
    const QString campo = filtro.campo.trimmed().toUpper();
    // A valid date takes precedence, and the text is then ignored. The field is spliced in as
    // given, uppercased, so the caller must have passed it through CampoPesquisaValido.
    if (!campo.isEmpty() && filtro.data.isValid()) {
        c.texto += QStringLiteral(" and CAST(OPS.%1 AS DATE) = :localizardata").arg(campo);
        c.parametros << qMakePair(QStringLiteral(":localizardata"), QVariant(filtro.data));
    } else if (!campo.isEmpty() && !filtro.texto.trimmed().isEmpty()) {
        c.texto += QStringLiteral(" and OPS.%1 LIKE :localizar").arg(campo);
        c.parametros << qMakePair(QStringLiteral(":localizar"),
                                  QVariant(filtro.texto + QLatin1Char('%')));
    }
    return c;
}

CondicaoSql ConsultaTotaisOP(const QString &codEmpresa, const QDate &inicial, const QDate &final)
{
    CondicaoSql c;
    // State 3 is left out of every sum, the marked, unmarked and fee totals included.
    c.texto = QStringLiteral(
        "select "
        "sum(coalesce(case when ((sel = '0') or (sel is null)) then valor else 0 end,0)) "
        "as naomarcado, "
        "sum(coalesce(case when sel = '1' then valor else 0 end,0)) as marcado, "
        "sum(coalesce(case when ((situacao = 0) or (situacao is null)) then valor else 0 end,0)) "
        "as aberto, "
        "sum(coalesce(case when (situacao = 1) then valor else 0 end,0)) as confirmado, "
        "sum(coalesce(case when (situacao = 2) then valor else 0 end,0)) as fechado, "
        "sum(coalesce(taxa,0)) as taxa "
        "from ops where codempresa = :codempresa and coalesce(situacao,0) <> 3");
    c.parametros << qMakePair(QStringLiteral(":codempresa"), QVariant(codEmpresa));
    if (inicial.isValid()) {
        c.texto += QStringLiteral(" and CAST(emissao AS DATE) >= :emissao1");
        c.parametros << qMakePair(QStringLiteral(":emissao1"), QVariant(inicial));
    }
    if (final.isValid()) {
        c.texto += QStringLiteral(" and CAST(emissao AS DATE) <= :emissao2");
        c.parametros << qMakePair(QStringLiteral(":emissao2"), QVariant(final));
    }
    return c;
}

bool CampoPesquisaValido(const QString &campo, const QStringList &colunasOps)
{
    const QString nome = campo.trimmed();
    // Compared case-insensitively; a blank name is refused.
    return !nome.isEmpty() && colunasOps.contains(nome, Qt::CaseInsensitive);
}

bool CampoComLista(const QString &campo)
{
    static const QStringList listas = {QStringLiteral("COMPRAOURO"), QStringLiteral("CIDADE"),
                                       QStringLiteral("BANCO")};
    return listas.contains(campo.trimmed().toUpper());
}

bool CampoSemOrdenacao(const QString &campo)
{
    static const QStringList excluidos = {
        QStringLiteral("USUARIO"),     QStringLiteral("CALCTIPOPAGAMENTO"),
        QStringLiteral("CALCPIXTIPO"), QStringLiteral("CALCDOCPAGAMENTO"),
        QStringLiteral("IMGSITUACAO"), QStringLiteral("CALCDOCPAGAMENTOREL")};
    const QString nome = campo.trimmed().toUpper();
    // A blank field counts as not sortable, as do USUARIO and the calculated columns, which this
    // list names.
    return nome.isEmpty() || excluidos.contains(nome);
}

// ---- Commands

bool ComandoAceita(ComandoOP comando, int situacao)
{
    // Any other state, unknown numbers included, is refused.
    switch (comando) {
    case ComandoOP::Confirmar:
        return situacao == OPAberta;
    case ComandoOP::Fechar:
        return situacao == OPAberta || situacao == OPEnviada;
    case ComandoOP::Reajustar:
        return situacao == OPFechada;
    case ComandoOP::Cancelar:
        return situacao == OPAberta || situacao == OPEnviada || situacao == OPFechada;
    }
    // Reached only for a value outside the enum.
    return false;
}

QStringList OpsSemMil(const QList<OrdemOP> &elegiveis)
{
    QStringList codigos;
    for (const OrdemOP &o : elegiveis) {
        // Without a price per thousandth the fee's fine gold would be a division by zero.
        if (o.temDebito() && (o.fino <= 0 || o.mil <= 0))
            codigos << o.codops;
    }
    return codigos;
}

QString MensagemOpsSemMil(const QStringList &codigos)
{
    QString texto = QStringLiteral("OPS sem Valor de Mil Informado\r\n");
    for (const QString &codigo : codigos)
        texto += codigo + QStringLiteral("\r\n");
    return texto;
}

bool PrecisaReajuste(const OrdemOP &ordem)
{
    // Only closed orders with a debit and no fine above 0 are readjusted.
    return ordem.situacao == OPFechada && ordem.temDebito() && ordem.fino <= 0;
}

QString HistoricoOP(const QString &prefixo, const OrdemOP &ordem)
{
    // Example: "Pag. OP: " + sender + " / " + payee + " Nº:" + code. The result is cut to 100
    // characters, so with long names the code is lost first.
    return (prefixo + ordem.remetente + QStringLiteral(" / ") + ordem.favorecido +
            QStringLiteral(" Nº:") + ordem.codops)
        .left(100);
}

namespace
{

QList<LancamentoOP> Lancamentos(const OrdemOP &ordem, bool comTaxa)
{
    QList<LancamentoOP> lancamentos;
    // The payment entry carries the order's value, mil and fino; the fee entry's fino is taxa /
    // mil.
    lancamentos << LancamentoOP{ordem.valor, ordem.mil, ordem.fino,
                                HistoricoOP(QStringLiteral("Pag. OP: "), ordem)};
    if (comTaxa)
        lancamentos << LancamentoOP{ordem.taxa, ordem.mil, ordem.taxa / ordem.mil,
                                    HistoricoOP(QStringLiteral("Taxa OP: "), ordem)};
    return lancamentos;
}

} // namespace

QList<LancamentoOP> LancamentosFechamento(const OrdemOP &ordem)
{
    // Nothing is posted without a debit, or when fino or mil is not above 0; OpsSemMil lists those
    // orders beforehand.
    if (!ordem.temDebito() || ordem.fino <= 0 || ordem.mil <= 0)
        return {};
    return Lancamentos(ordem, ordem.taxa > 0);
}

QList<LancamentoOP> LancamentosReajuste(OrdemOP &ordem)
{
    if (!PrecisaReajuste(ordem))
        return {};
    // The caller's order is changed: mil becomes MilReajuste and fino is recomputed from the
    // value. The fee entry is added only when that fino comes out above 0.
    ordem.mil = MilReajuste;
    ordem.fino = ordem.valor / ordem.mil;
    return Lancamentos(ordem, ordem.taxa > 0 && ordem.fino > 0);
}

QString MensagemNenhumaOP(ComandoOP comando)
{
    switch (comando) {
    case ComandoOP::Confirmar:
        return QStringLiteral("Não existem OPS marcadas passiveis de serem confirmadas.");
    case ComandoOP::Fechar:
    // Readjusting closes the order, so it shares closing's texts.
    case ComandoOP::Reajustar:
        return QStringLiteral("Não existem OPS a serem Fechadas");
    case ComandoOP::Cancelar:
        return QStringLiteral("Não existem OPS passiveis de cancelamento");
    }
    return {};
}

QString PerguntaComando(ComandoOP comando, int quantidade)
{
    const QString n = QString::number(quantidade);
    switch (comando) {
    case ComandoOP::Confirmar:
        return QStringLiteral("Confirmar envio das ") + n + QStringLiteral(" OP(S) Marcada(s)?");
    case ComandoOP::Fechar:
        return QStringLiteral("Confirma Fechar ") + n + QStringLiteral(" OPS Marcadas?");
    case ComandoOP::Reajustar:
        return QStringLiteral("Confirma Reajustar ") + n + QStringLiteral(" OPS Marcadas?");
    case ComandoOP::Cancelar:
        return QStringLiteral("Confirmar Cancelamento de ") + n +
               QStringLiteral(" OP(S) Marcada(s)?");
    }
    return {};
}

QString MensagemFimComando(ComandoOP comando, int quantidade)
{
    const QString n = QString::number(quantidade);
    switch (comando) {
    case ComandoOP::Confirmar:
        return n + QStringLiteral(" OPS Confirmada(s) ");
    case ComandoOP::Fechar:
    case ComandoOP::Reajustar:
        return n + QStringLiteral(" OPS Fechada(s)");
    case ComandoOP::Cancelar:
        return n + QStringLiteral(" OPS Cancelada(s)");
    }
    return {};
}

QString MensagemOpAlterada(const QString &codops)
{
    return QStringLiteral("OP ") + codops + QStringLiteral(" alterada em outra estação");
}

QString MensagemOpConcorrente(const QString &codops)
{
    // An empty code gives the general wording.
    return (codops.isEmpty() ? QStringLiteral("Outra estação alterou uma das OPs")
                             : QStringLiteral("Outra estação alterou a OP ") + codops) +
           QStringLiteral(" no mesmo instante; nada foi gravado.");
}
