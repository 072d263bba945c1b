#include "data/utotaislancamentos.h"

#include "data/criarbanco.h"
#include "data/transacaodireta.h"
#include "data/udm.h"
#include "platform/env/environment.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace
{

const QString Octetos = QStringLiteral("cast(%1 as varchar(1) character set octets)");

QString texto(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// The key columns compared as the totals keep them: company and account by the collation (as
// the callers' conditions compare them), the letters byte for byte.
QString grupoChave(const QString &alias)
{
    QStringList g{alias + QStringLiteral(".E"), alias + QStringLiteral(".C")};
    for (int i = 1; i <= 4; ++i)
        g << Octetos.arg(alias + QStringLiteral(".T%1").arg(i));
    return g.join(QStringLiteral(", "));
}

QString selecaoSaldo(const QString &sinal)
{
    return QStringLiteral("select s.CODEMPRESA E, s.CODIGO C, s.TIPO1 T1, s.TIPO2 T2, "
                          "s.TIPO3 T3, s.TIPO4 T4, %1s.VALOR V, %1s.FINO F, %1s.BRUTO B, "
                          "%1s.LINHAS N from TOTAIS_SALDO s where s.ATE = ?")
        .arg(sinal);
}

// The rows that differ, by key, between what the saldo rows at `ate` hold and the saldo
// at `de` (invalid: nothing) plus the postings from `de` to `ate`; its parameters are
// parametrosDiferencas(de, ate).
QString fonteDiferencas(const QDate &de)
{
    QStringList partes;
    if (de.isValid())
        partes << selecaoSaldo(QString());
    partes << QStringLiteral("select a.CODEMPRESA E, a.CODIGO C, a.TIPO1 T1, a.TIPO2 T2, "
                             "a.TIPO3 T3, a.TIPO4 T4, coalesce(a.VALOR, 0) V, "
                             "coalesce(a.FINO, 0) F, coalesce(a.BRUTO, 0) B, cast(1 as bigint) N "
                             "from CONTA a where a.IDCONTA <> '0' and ") +
                  (de.isValid() ? QStringLiteral("a.DATA >= ? and ") : QString()) +
                  QStringLiteral("a.DATA < ?");
    partes << selecaoSaldo(QStringLiteral("-"));
    // Doubles summed in another order differ in the last bits: only real differences count.
    return QStringLiteral("select x.E E, x.C C, max(x.T1) T1, max(x.T2) T2, max(x.T3) T3, "
                          "max(x.T4) T4, sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N from (") +
           partes.join(QStringLiteral(" union all ")) + QStringLiteral(") x group by ") +
           grupoChave(QStringLiteral("x")) +
           QStringLiteral(" having abs(sum(x.V)) > 0.0005 or abs(sum(x.F)) > 0.000005 or "
                          "abs(sum(x.B)) > 0.000005 or sum(x.N) <> 0");
}

QStringList parametrosDiferencas(const QDate &de, const QDate &ate)
{
    QStringList p;
    if (de.isValid())
        p << texto(de) << texto(de);
    return p << texto(ate) << texto(ate);
}

// Adds the rows of `fonte` (columns E, C, T1-T4, V, F, B, N) to the saldo rows at `ate`.
QString somarAoSaldo(const QString &fonte)
{
    QStringList chave{QStringLiteral("s.CODEMPRESA is not distinct from d.E"),
                      QStringLiteral("s.CODIGO is not distinct from d.C")};
    for (int i = 1; i <= 4; ++i)
        chave << Octetos.arg(QStringLiteral("s.TIPO%1").arg(i)) +
                     QStringLiteral(" is not distinct from ") +
                     Octetos.arg(QStringLiteral("d.T%1").arg(i));
    return QStringLiteral("merge into TOTAIS_SALDO s using (") + fonte +
           QStringLiteral(") d on s.ATE = ? and ") + chave.join(QStringLiteral(" and ")) +
           QStringLiteral(" when matched then update set VALOR = s.VALOR + d.V, "
                          "FINO = s.FINO + d.F, BRUTO = s.BRUTO + d.B, LINHAS = s.LINHAS + d.N "
                          "when not matched then insert (CODEMPRESA, CODIGO, TIPO1, TIPO2, "
                          "TIPO3, TIPO4, ATE, VALOR, FINO, BRUTO, LINHAS) values (d.E, d.C, d.T1, "
                          "d.T2, d.T3, d.T4, ?, d.V, d.F, d.B, d.N)");
}

// One transaction on the totals: a snapshot, so that the deltas it reads are the ones it
// deletes and the postings it reads are the ones whose deltas it folded.
class OperacaoTotais
{
public:
    OperacaoTotais() : m_tr(DM->Con, 0, TransacaoDireta::Isolamento::Instantaneo) {}

    // Takes the lock row; the window, or an invalid one when the totals are missing.
    JanelaTotais travar()
    {
        m_tr.Executar(QStringLiteral("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1"));
        JanelaTotais j;
        j.inicio = QDate::fromString(
            m_tr.Executar(QStringLiteral("select INICIO from TOTAIS_CONTROLE where ID = 1"))
                .toString(),
            Qt::ISODate);
        j.fim = QDate::fromString(
            m_tr.Executar(QStringLiteral("select FIM from TOTAIS_CONTROLE where ID = 1")).toString(),
            Qt::ISODate);
        return j;
    }

    void dobrar(const JanelaTotais &j)
    {
        if (!m_tr.Executar(QStringLiteral("select first 1 1 from TOTAIS_DELTA")).isValid())
            return;
        // Only the stretch starts after the oldest delta change; most deltas are of today.
        const QDate desde = QDate::fromString(
            m_tr.Executar(QStringLiteral("select min(MES) from TOTAIS_DELTA")).toString(),
            Qt::ISODate);
        const QString fonte = QStringLiteral(
                                  "select d.E E, d.C C, max(d.T1) T1, "
                                  "max(d.T2) T2, max(d.T3) T3, max(d.T4) T4, "
                                  "sum(d.VALOR) V, sum(d.FINO) F, sum(d.BRUTO) B, "
                                  "sum(d.LINHAS) N from (select CODEMPRESA E, CODIGO C, TIPO1 T1, "
                                  "TIPO2 T2, TIPO3 T3, TIPO4 T4, MES, VALOR, FINO, BRUTO, LINHAS "
                                  "from TOTAIS_DELTA) d where d.MES < ? group by ") +
                              grupoChave(QStringLiteral("d"));
        if (desde.isValid())
            for (QDate a = std::max(j.inicio, TrechoSeguinte(InicioDoTrecho(desde))); a <= j.fim;
                 a = TrechoSeguinte(a))
                m_tr.Executar(somarAoSaldo(fonte), {texto(a), texto(a), texto(a)});
        // Deltas of months past the window, or of no date, are in no saldo row: the window
        // reads those postings from CONTA when it gets there.
        m_tr.Executar(QStringLiteral("delete from TOTAIS_DELTA"));
    }

    // Mends the saldo rows at `ate` from those at `de` (invalid: from every earlier posting)
    // and the postings between; answers how many rows it changed.
    int passo(const QDate &de, const QDate &ate)
    {
        const QStringList p = parametrosDiferencas(de, ate);
        const QString fonte = fonteDiferencas(de);
        const int n = m_tr.Executar(QStringLiteral("select count(*) from (") + fonte +
                                        QLatin1Char(')'),
                                    p)
                          .toInt();
        if (n > 0)
            m_tr.Executar(somarAoSaldo(fonte), p + QStringList{texto(ate), texto(ate)});
        return n;
    }

    // Makes the saldo rows at `ate`, none there yet, from those at `de` (invalid: from every
    // earlier posting) and the postings between: the fill's step, one pass.
    void preencher(const QDate &de, const QDate &ate)
    {
        m_tr.Executar(QStringLiteral("insert into TOTAIS_SALDO (CODEMPRESA, CODIGO, TIPO1, TIPO2, "
                                     "TIPO3, TIPO4, ATE, VALOR, FINO, BRUTO, LINHAS) select d.E, "
                                     "d.C, d.T1, d.T2, d.T3, d.T4, cast(? as date), d.V, d.F, d.B, "
                                     "d.N from (") +
                          fonteDiferencas(de) + QStringLiteral(") d"),
                      QStringList{texto(ate)} + parametrosDiferencas(de, ate));
    }

    // Brings the window to `alvo`: new stretch starts from the last one, old ones dropped.
    JanelaTotais mover(JanelaTotais j, const JanelaTotais &alvo)
    {
        while (j.fim < alvo.fim) {
            passo(j.fim, TrechoSeguinte(j.fim));
            j.fim = TrechoSeguinte(j.fim);
        }
        if (j.inicio < alvo.inicio) {
            j.inicio = std::min(alvo.inicio, j.fim);
            m_tr.Executar(QStringLiteral("delete from TOTAIS_SALDO where ATE < ?"),
                          {texto(j.inicio)});
        }
        m_tr.Executar(QStringLiteral("update TOTAIS_CONTROLE set INICIO = ?, FIM = ? where ID = 1"),
                      {texto(j.inicio), texto(j.fim)});
        return j;
    }

    TransacaoDireta &tr() { return m_tr; }

private:
    TransacaoDireta m_tr;
};

int passos(const JanelaTotais &j)
{
    int n = 1;
    for (QDate a = j.inicio; a < j.fim; a = TrechoSeguinte(a))
        ++n;
    return n;
}

} // namespace

QDate InicioDoMes(const QDate &data)
{
    return data.isValid() ? QDate(data.year(), data.month(), 1) : QDate();
}

QDate InicioDoTrecho(const QDate &data)
{
    if (!data.isValid())
        return {};
    int dia = 1;
    for (const int d : DiasDosTrechos)
        if (d <= data.day())
            dia = d;
    return QDate(data.year(), data.month(), dia);
}

QDate TrechoSeguinte(const QDate &inicio)
{
    for (const int d : DiasDosTrechos)
        if (d > inicio.day() && d <= inicio.daysInMonth())
            return QDate(inicio.year(), inicio.month(), d);
    return InicioDoMes(inicio).addMonths(1);
}

JanelaTotais JanelaTotaisPara(const QDate &hoje)
{
    const QDate mes = InicioDoMes(hoje);
    return {mes.addMonths(-12), mes.addMonths(1)};
}

JanelaTotais LerJanelaTotais()
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    // A database the upgrade has not reached has no such table: the plain sums answer.
    if (!q.exec(QStringLiteral("select INICIO, FIM from TOTAIS_CONTROLE where ID = 1")) ||
        !q.next())
        return {};
    return {q.value(0).toDate(), q.value(1).toDate()};
}

bool PreencherTotais(const ProgressoTotais &progresso)
{
    const JanelaTotais j = JanelaTotaisPara(Environment::instance().today());
    try {
        OperacaoTotais op;
        if (op.tr().Executar(QStringLiteral("select 1 from TOTAIS_CONTROLE where ID = 1")).isValid())
            return false;
        // Taken first: a second workstation filling at the same moment stops here.
        op.tr().Executar(QStringLiteral("insert into TOTAIS_CONTROLE (ID, INICIO, FIM, TRAVA) "
                                        "values (1, ?, ?, 0)"),
                         {texto(j.inicio), texto(j.fim)});
        op.tr().Executar(QStringLiteral("delete from TOTAIS_SALDO"));
        op.tr().Executar(QStringLiteral("delete from TOTAIS_DELTA"));
        const int total = passos(j);
        int feitos = 0;
        if (progresso)
            progresso(feitos, total);
        op.preencher(QDate(), j.inicio);
        for (QDate a = j.inicio; a < j.fim; a = TrechoSeguinte(a)) {
            if (progresso)
                progresso(++feitos, total);
            op.preencher(a, TrechoSeguinte(a));
        }
        op.tr().Confirmar();
        if (progresso)
            progresso(total, total);
        return true;
    } catch (const FalhaTransacao &f) {
        if (f.conflito)
            return false;
        throw f.erro;
    }
}

ResultadoDobra DobrarTotais()
{
    try {
        OperacaoTotais op;
        const JanelaTotais j = op.travar();
        if (!j.valida())
            return ResultadoDobra::SemTotais;
        op.dobrar(j);
        op.mover(j, JanelaTotaisPara(Environment::instance().today()));
        op.tr().Confirmar();
        return ResultadoDobra::Feita;
    } catch (const FalhaTransacao &f) {
        if (f.conflito)
            return ResultadoDobra::Ocupada;
        throw f.erro;
    }
}

void DobrarTotaisSeDevido()
{
    static QElapsedTimer ultima;
    if (ultima.isValid() && ultima.elapsed() < 60 * 1000)
        return;
    ultima.start();
    try {
        DobrarTotais();
    } catch (const DatabaseError &) {
        // The sums still answer; the next fold takes these deltas too.
    }
}

int VerificarTotais(const ProgressoTotais &progresso)
{
    try {
        OperacaoTotais op;
        JanelaTotais j = op.travar();
        if (!j.valida())
            return -1;
        op.dobrar(j);
        j = op.mover(j, JanelaTotaisPara(Environment::instance().today()));
        const int total = passos(j);
        int feitos = 0;
        if (progresso)
            progresso(feitos, total);
        int mendados = op.passo(QDate(), j.inicio);
        for (QDate a = j.inicio; a < j.fim; a = TrechoSeguinte(a)) {
            if (progresso)
                progresso(++feitos, total);
            mendados += op.passo(a, TrechoSeguinte(a));
        }
        op.tr().Confirmar();
        if (progresso)
            progresso(total, total);
        return mendados;
    } catch (const FalhaTransacao &f) {
        if (f.conflito)
            return -1;
        throw f.erro;
    }
}

PlanoTotais PlanejarTotais(const JanelaTotais &j, const QDate &antes)
{
    PlanoTotais p;
    if (!j.valida())
        return p;
    p.possivel = true;
    if (!antes.isValid() || antes > j.fim) {
        p.saldo = p.de = j.fim;
        p.ate = antes;
        p.semData = !antes.isValid();
        return p;
    }
    const QDate inicio = InicioDoTrecho(antes);
    if (inicio < j.inicio)
        return PlanoTotais{};
    const QDate seguinte = TrechoSeguinte(inicio);
    if (seguinte <= j.fim && antes.daysTo(seguinte) < inicio.daysTo(antes)) {
        p.saldo = p.ate = seguinte;
        p.de = antes;
        p.sinal = -1;
    } else {
        p.saldo = p.de = inicio;
        p.ate = antes;
    }
    return p;
}

int VerificarTotaisLinhaComando(const QStringList &argumentos, const QString &pastaPrograma)
{
    const DatabaseLocation location = LocalBancoLinhaComando(argumentos, pastaPrograma);
    const auto progresso = [](int feitos, int total) {
        std::printf("%d/%d\n", feitos, total);
        std::fflush(stdout);
    };
    try {
        TDM dm;
        dm.Conectar(location);
        if (!LerJanelaTotais().valida()) {
            std::printf("Preenchendo os totais dos lançamentos...\n");
            PreencherTotais(progresso);
        }
        std::printf("Verificando os totais dos lançamentos...\n");
        const int corrigidas = VerificarTotais(progresso);
        if (corrigidas < 0) {
            std::printf("Os totais estão em uso por outro terminal; tente de novo.\n");
            return 2;
        }
        std::printf("Totais verificados: %d linha(s) corrigida(s).\n", corrigidas);
        return 0;
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "Erro verificando os totais em %s:\n%s\n",
                     qPrintable(location.connectionString()), qPrintable(e.message()));
        return 1;
    }
}
