#include "data/utotaislancamentos.h"

#include "data/criarbanco.h"
#include "data/schema.h"
#include "data/transacaodireta.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulogerro.h"
#include "platform/env/environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

const QString Octetos = QStringLiteral("cast(%1 as varchar(1) character set octets)");

QString texto(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

void etapa(const char *nome)
{
    if (EtapaTotaisParaTestes)
        EtapaTotaisParaTestes(nome);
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

QString chaves(const QString &alias)
{
    QStringList c{alias + QStringLiteral(".E"), alias + QStringLiteral(".C")};
    for (int i = 1; i <= 4; ++i)
        c << QStringLiteral("max(%1.T%2) T%2").arg(alias).arg(i);
    return c.join(QStringLiteral(", "));
}

// The saldo rows at a stretch start, as rows of the differences below: taken away (`ate`,
// with what they hold in SV-SN) or added (`de`).
QString selecaoSaldo(bool guardada)
{
    const QString sinal = guardada ? QStringLiteral("-") : QString();
    const QString guardado =
        guardada ? QStringLiteral("s.VALOR, s.FINO, s.BRUTO, s.LINHAS")
                 : QStringLiteral("cast(0 as double precision), cast(0 as double precision), "
                                  "cast(0 as double precision), cast(0 as bigint)");
    return QStringLiteral("select s.CODEMPRESA E, s.CODIGO C, s.TIPO1 T1, s.TIPO2 T2, "
                          "s.TIPO3 T3, s.TIPO4 T4, %1s.VALOR V, %1s.FINO F, %1s.BRUTO B, "
                          "%1s.LINHAS N, %2 from TOTAIS_SALDO s where s.ATE = ?")
        .arg(sinal, guardado);
}

// A real difference of the sums `coluna` names: doubles summed in another order differ in
// the last bits.
QString diferente(const std::function<QString(const char *)> &coluna)
{
    return QStringLiteral("abs(%1) > 0.0005 or abs(%2) > 0.000005 or abs(%3) > 0.000005 or "
                          "%4 <> 0")
        .arg(coluna("V"), coluna("F"), coluna("B"), coluna("N"));
}

// The rows that differ, by key, between what the saldo rows at `ate` hold and the saldo
// at `de` (invalid: nothing) plus the postings from `de` to `ate`: V-N the difference, SV-SN
// what the rows at `ate` hold. Its parameters are parametrosDiferencas(de, ate).
QString fonteDiferencas(const QDate &de)
{
    QStringList partes;
    if (de.isValid())
        partes << selecaoSaldo(false);
    partes << QStringLiteral("select a.CODEMPRESA E, a.CODIGO C, a.TIPO1 T1, a.TIPO2 T2, "
                             "a.TIPO3 T3, a.TIPO4 T4, coalesce(a.VALOR, 0) V, "
                             "coalesce(a.FINO, 0) F, coalesce(a.BRUTO, 0) B, cast(1 as bigint) N, "
                             "cast(0 as double precision), cast(0 as double precision), "
                             "cast(0 as double precision), cast(0 as bigint) "
                             "from CONTA a where a.IDCONTA <> '0' and ") +
                  (de.isValid() ? QStringLiteral("a.DATA >= ? and ") : QString()) +
                  QStringLiteral("a.DATA < ?");
    partes << selecaoSaldo(true);
    return QStringLiteral("select ") + chaves(QStringLiteral("x")) +
           QStringLiteral(", sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N, sum(x.SV) SV, "
                          "sum(x.SF) SF, sum(x.SB) SB, sum(x.SN) SN from (") +
           partes.join(QStringLiteral(" union all ")) +
           QStringLiteral(") x (E, C, T1, T2, T3, T4, V, F, B, N, SV, SF, SB, SN) group by ") +
           grupoChave(QStringLiteral("x")) + QStringLiteral(" having ") +
           diferente([](const char *c) { return QStringLiteral("sum(x.%1)").arg(QLatin1String(c)); });
}

QStringList parametrosDiferencas(const QDate &de, const QDate &ate)
{
    QStringList p;
    if (de.isValid())
        p << texto(de) << texto(de);
    return p << texto(ate) << texto(ate);
}

// Adds the rows of `fonte` (columns E, C, T1-T4, V, F, B, N) to the saldo rows at the
// stretch start `ate` (an SQL expression over the source `d`, or "?" given twice). A row left
// with no postings goes; one of no postings and no amounts is not made.
QString somarAoSaldo(const QString &fonte, const QString &ate)
{
    QStringList chave{QStringLiteral("s.CODEMPRESA is not distinct from d.E"),
                      QStringLiteral("s.CODIGO is not distinct from d.C")};
    for (int i = 1; i <= 4; ++i)
        chave << Octetos.arg(QStringLiteral("s.TIPO%1").arg(i)) +
                     QStringLiteral(" is not distinct from ") +
                     Octetos.arg(QStringLiteral("d.T%1").arg(i));
    return QStringLiteral("merge into TOTAIS_SALDO s using (") + fonte +
           QStringLiteral(") d on s.ATE = ") + ate + QStringLiteral(" and ") +
           chave.join(QStringLiteral(" and ")) +
           QStringLiteral(" when matched and s.LINHAS + d.N = 0 then delete"
                          " when matched then update set VALOR = s.VALOR + d.V, "
                          "FINO = s.FINO + d.F, BRUTO = s.BRUTO + d.B, LINHAS = s.LINHAS + d.N "
                          "when not matched and (") +
           diferente([](const char *c) { return QStringLiteral("d.%1").arg(QLatin1String(c)); }) +
           QStringLiteral(") then insert (CODEMPRESA, CODIGO, TIPO1, TIPO2, TIPO3, TIPO4, ATE, "
                          "VALOR, FINO, BRUTO, LINHAS) values (d.E, d.C, d.T1, d.T2, d.T3, d.T4, ") +
           ate + QStringLiteral(", d.V, d.F, d.B, d.N)");
}

// The dated deltas that meet `onde` (a condition on TOTAIS_DELTA, its parameters the
// statement's), as rows of every stretch start after them, each saldo row once: summed by key
// and stretch start, then added up by key in stretch order, each running sum standing for
// the stretch starts up to the key's next delta. A key with deltas in many stretch starts
// costs one update per saldo row, and only the grouped deltas are sorted, however many
// stretch starts follow them; the rows come by key, each key's saldo rows in stretch order.
QString fonteDobra(const QString &onde)
{
    QStringList particao{QStringLiteral("y.E"), QStringLiteral("y.C")};
    for (int i = 1; i <= 4; ++i)
        particao << Octetos.arg(QStringLiteral("y.T%1").arg(i));
    const QString janela = QStringLiteral(" over (partition by ") +
                           particao.join(QStringLiteral(", ")) +
                           QStringLiteral(" order by y.M)");
    QStringList acumulados;
    for (const char *c : {"V", "F", "B", "N"})
        acumulados << QStringLiteral("sum(y.%1)").arg(QLatin1String(c)) + janela +
                          QStringLiteral(" %1").arg(QLatin1String(c));
    return QStringLiteral("select g.E, g.C, g.T1, g.T2, g.T3, g.T4, t.ATE A, g.V, g.F, g.B, g.N "
                          "from (select y.E, y.C, y.T1, y.T2, y.T3, y.T4, y.M, ") +
           acumulados.join(QStringLiteral(", ")) + QStringLiteral(", lead(y.M)") + janela +
           QStringLiteral(" P from (select ") + chaves(QStringLiteral("x")) +
           QStringLiteral(", x.M, sum(x.V) V, sum(x.F) F, sum(x.B) B, sum(x.N) N from "
                          "(select CODEMPRESA E, CODIGO C, TIPO1 T1, TIPO2 T2, TIPO3 T3, TIPO4 T4, "
                          "MES M, VALOR V, FINO F, BRUTO B, LINHAS N from TOTAIS_DELTA "
                          "where MES is not null and ") +
           onde + QStringLiteral(") x group by ") + grupoChave(QStringLiteral("x")) +
           QStringLiteral(", x.M) y) g left join TOTAIS_TRECHO t on t.ATE > g.M and "
                          "t.ATE <= coalesce(g.P, date '9999-12-31') where t.ATE is not null");
}

// The accounts a fold's step takes: a run of codes in the collation's order, or the null code.
struct ContasDoPasso {
    bool nulo = false;
    QString de, ate;

    QString onde() const
    {
        return nulo ? QStringLiteral("CODIGO is null")
                    : QStringLiteral("CODIGO >= ? and CODIGO <= ?");
    }
    QStringList parametros() const { return nulo ? QStringList() : QStringList{de, ate}; }
};

QList<QDate> trechosDoMes(const QDate &mes, const QList<int> &dias)
{
    QList<QDate> t;
    for (const int d : dias)
        if (d <= mes.daysInMonth())
            t << QDate(mes.year(), mes.month(), d);
    return t;
}

QList<int> todosOsDias()
{
    return QList<int>(std::begin(DiasDosTrechos), std::end(DiasDosTrechos));
}

// One transaction on the totals: a snapshot, so that the deltas it reads are the ones it
// deletes and the postings it reads are the ones whose deltas it folded.
class OperacaoTotais
{
public:
    OperacaoTotais(isc_db_handle banco, int esperaSegundos = 0)
        : m_tr(banco, esperaSegundos, TransacaoDireta::Isolamento::Instantaneo)
    {
    }

    // Takes the lock row; the months kept whole, or invalid ones when the totals are missing.
    JanelaTotais travar()
    {
        m_tr.Executar(QStringLiteral("update TOTAIS_CONTROLE set TRAVA = TRAVA + 1 where ID = 1"));
        return {data(QStringLiteral("select INICIO from TOTAIS_CONTROLE where ID = 1")),
                data(QStringLiteral("select FIM from TOTAIS_CONTROLE where ID = 1"))};
    }

    // The waiting deltas of each account (a null code first, then in the collation's order):
    // how many, and the stretch start of the oldest dated one (invalid: undated only).
    struct Pendente {
        QVariant conta;
        qint64 deltas = 0;
        QDate maisAntigo;
    };
    QList<Pendente> pendentes()
    {
        QList<Pendente> p;
        for (const QVariantList &l : m_tr.Consultar(
                 QStringLiteral("select CODIGO, count(*), min(MES) from TOTAIS_DELTA "
                                "group by CODIGO order by CODIGO nulls first")))
            p.append({l.value(0), qint64(l.value(1).toDouble()),
                      QDate::fromString(l.value(2).toString(), Qt::ISODate)});
        return p;
    }

    // Merges the deltas of the accounts `contas` into the saldo rows of every stretch start
    // after them and deletes them. Deltas at or past the last stretch start, or undated, are
    // in no saldo row: those postings are read from CONTA when a stretch start is made after
    // them, so they only go. Every key's deltas go in one step, so the totals of the accounts
    // not yet folded keep theirs waiting.
    void dobrarContas(const ContasDoPasso &contas)
    {
        m_tr.Executar(somarAoSaldo(fonteDobra(contas.onde()), QStringLiteral("d.A")),
                      contas.parametros());
        m_tr.Executar(QStringLiteral("delete from TOTAIS_DELTA where ") + contas.onde(),
                      contas.parametros());
    }

    // Every delta this snapshot sees, in this transaction.
    void dobrar()
    {
        m_tr.Executar(somarAoSaldo(fonteDobra(QStringLiteral("1 = 1")), QStringLiteral("d.A")));
        m_tr.Executar(QStringLiteral("delete from TOTAIS_DELTA"));
        etapa("dobra");
    }

    // Mends the saldo rows at `ate` from those at `de` (invalid: from every earlier posting)
    // and the postings between; answers how many rows it changed, listed in `corrigidas`.
    int passo(const QDate &de, const QDate &ate, VerificacaoTotais &v)
    {
        // Rows of no postings (kept by an older fold) are not kept.
        const int zeradas = m_tr.Executar(QStringLiteral("select count(*) from TOTAIS_SALDO "
                                                         "where ATE = ? and LINHAS = 0"),
                                          {texto(ate)})
                                .toInt();
        if (zeradas > 0) {
            v.zeradas += zeradas;
            m_tr.Executar(QStringLiteral("delete from TOTAIS_SALDO where ATE = ? and LINHAS = 0"),
                          {texto(ate)});
        }
        const QStringList p = parametrosDiferencas(de, ate);
        const QString fonte = fonteDiferencas(de);
        const QList<QVariantList> linhas = m_tr.Consultar(
            QStringLiteral("select d.E, d.C, d.T1, d.T2, d.T3, d.T4, d.SV, d.SF, d.SB, d.SN, "
                           "d.SV + d.V, d.SF + d.F, d.SB + d.B, d.SN + d.N from (") +
                fonte + QStringLiteral(") d"),
            p);
        for (const QVariantList &l : linhas) {
            const auto letra = [](const QVariant &c) {
                return c.isNull() ? QString() : c.toString().trimmed();
            };
            LinhaCorrigida c;
            c.empresa = letra(l.value(0));
            c.conta = letra(l.value(1));
            c.tipo1 = letra(l.value(2));
            c.tipo2 = letra(l.value(3));
            c.tipo3 = letra(l.value(4));
            c.tipo4 = letra(l.value(5));
            c.trecho = ate;
            c.guardadoValor = l.value(6).toDouble();
            c.guardadoFino = l.value(7).toDouble();
            c.guardadoBruto = l.value(8).toDouble();
            c.guardadoLinhas = qint64(l.value(9).toDouble());
            c.lancamentosValor = l.value(10).toDouble();
            c.lancamentosFino = l.value(11).toDouble();
            c.lancamentosBruto = l.value(12).toDouble();
            c.lancamentosLinhas = qint64(l.value(13).toDouble());
            v.corrigidas << c;
        }
        if (!linhas.isEmpty())
            m_tr.Executar(somarAoSaldo(fonte, QStringLiteral("?")),
                          p + QStringList{texto(ate), texto(ate)});
        return int(linhas.size());
    }

    // Makes the saldo rows at the new stretch start `ate` from those at `de` (invalid: from
    // every earlier posting) and the postings between: the fill's step, one pass.
    void preencher(const QDate &de, const QDate &ate)
    {
        m_tr.Executar(QStringLiteral("insert into TOTAIS_SALDO (CODEMPRESA, CODIGO, TIPO1, TIPO2, "
                                     "TIPO3, TIPO4, ATE, VALOR, FINO, BRUTO, LINHAS) select d.E, "
                                     "d.C, d.T1, d.T2, d.T3, d.T4, cast(? as date), d.V, d.F, d.B, "
                                     "d.N from (") +
                          fonteDiferencas(de) + QStringLiteral(") d"),
                      QStringList{texto(ate)} + parametrosDiferencas(de, ate));
        m_tr.Executar(QStringLiteral("insert into TOTAIS_TRECHO (ATE) values (?)"), {texto(ate)});
    }

    // Postings of the month starting at `mes`.
    qint64 lancamentosDoMes(const QDate &mes)
    {
        return m_tr
            .Executar(QStringLiteral("select count(*) from CONTA where DATA >= ? and DATA < ? "
                                     "and IDCONTA <> '0'"),
                      {texto(mes), texto(mes.addMonths(1))})
            .toLongLong();
    }

    // Brings the months kept whole to `alvo`: new stretch starts from the last one; the
    // months that leave them keep the stretch starts their postings need.
    JanelaTotais mover(JanelaTotais j, const JanelaTotais &alvo)
    {
        while (j.fim < alvo.fim) {
            const QDate seguinte = TrechoSeguinte(j.fim);
            preencher(j.fim, seguinte);
            j.fim = seguinte;
        }
        const QDate inicio = std::min(alvo.inicio, InicioDoMes(j.fim));
        for (QDate mes = j.inicio; mes < inicio; mes = mes.addMonths(1)) {
            const QList<int> dias = DiasDoMes(lancamentosDoMes(mes));
            for (const QDate &t : trechosDoMes(mes, todosOsDias())) {
                if (dias.contains(t.day()))
                    continue;
                m_tr.Executar(QStringLiteral("delete from TOTAIS_SALDO where ATE = ?"), {texto(t)});
                m_tr.Executar(QStringLiteral("delete from TOTAIS_TRECHO where ATE = ?"),
                              {texto(t)});
            }
        }
        j.inicio = std::max(j.inicio, inicio);
        m_tr.Executar(QStringLiteral("update TOTAIS_CONTROLE set INICIO = ?, FIM = ? where ID = 1"),
                      {texto(j.inicio), texto(j.fim)});
        return j;
    }

    // Every stretch start kept, the earliest first.
    QList<QDate> trechos()
    {
        QList<QDate> t;
        for (const QVariantList &l :
             m_tr.Consultar(QStringLiteral("select ATE from TOTAIS_TRECHO order by ATE")))
            t << QDate::fromString(l.value(0).toString(), Qt::ISODate);
        return t;
    }

    QDate data(const QString &sql, const QStringList &parametros = {})
    {
        return QDate::fromString(m_tr.Executar(sql, parametros).toString(), Qt::ISODate);
    }

    TransacaoDireta &tr() { return m_tr; }

private:
    TransacaoDireta m_tr;
};

// Whether the months kept whole must move to `alvo`.
bool moverDevido(const JanelaTotais &j, const JanelaTotais &alvo)
{
    return j.fim < alvo.fim || j.inicio < std::min(alvo.inicio, InicioDoMes(j.fim));
}

// Folds in steps, each its own transaction under the lock: a step merges every waiting delta
// of a run of accounts, deletes them and commits, so the waiting deltas drop as it goes and
// every commit leaves the totals equal to the ledger. A step holds about LinhasPorPassoDaDobra
// merged rows at first (an account's deltas times the stretch starts after its oldest), or
// one account's deltas when they are more; the next steps grow or shrink with the pace of the
// last one, towards SegundosPorPassoDaDobra each (that count overstates the rows when an
// account's deltas share keys). Moving the months kept whole comes last, with whatever came
// in meanwhile folded in the same transaction (a new stretch start is made from the last one
// and the postings, so no delta before it may wait). `parar` set: ends between two steps.
// `passos`: how many steps it committed.
ResultadoDobra dobrarEm(isc_db_handle banco, const QDate &hoje,
                        const std::atomic<bool> *parar = nullptr, int *passos = nullptr)
{
    try {
        std::optional<QList<OperacaoTotais::Pendente>> fila;
        QList<QDate> trechos;
        double escala = 1;
        for (;;) {
            QElapsedTimer tempo;
            tempo.start();
            OperacaoTotais op(banco);
            const JanelaTotais j = op.travar();
            if (!j.valida())
                return ResultadoDobra::SemTotais;
            if (!fila) {
                fila = op.pendentes();
                trechos = op.trechos();
            }
            if (fila->isEmpty() || (parar && *parar)) {
                const JanelaTotais alvo = JanelaTotaisPara(hoje);
                if (fila->isEmpty() && moverDevido(j, alvo)) {
                    op.dobrar();
                    op.mover(j, alvo);
                    op.tr().Confirmar();
                }
                return ResultadoDobra::Feita;
            }
            ContasDoPasso contas;
            contas.nulo = fila->first().conta.isNull();
            contas.de = fila->first().conta.toString();
            qint64 linhas = 0;
            while (!fila->isEmpty() && linhas < LinhasPorPassoDaDobra * escala) {
                const OperacaoTotais::Pendente c = fila->takeFirst();
                const qint64 depois =
                    c.maisAntigo.isValid()
                        ? trechos.cend() -
                              std::upper_bound(trechos.cbegin(), trechos.cend(), c.maisAntigo)
                        : 0;
                linhas += c.deltas * std::max<qint64>(1, depois);
                if (contas.nulo)
                    break;
                contas.ate = c.conta.toString();
            }
            op.dobrarContas(contas);
            etapa("dobra");
            op.tr().Confirmar();
            if (passos)
                ++*passos;
            if (SegundosPorPassoDaDobra > 0) {
                const double ritmo =
                    SegundosPorPassoDaDobra / std::max(tempo.elapsed() / 1000.0, 0.01);
                escala = std::clamp(escala * std::clamp(ritmo, 0.5, 4.0), 1.0, 1000.0);
            }
        }
    } catch (const FalhaTransacao &f) {
        if (f.conflito)
            return ResultadoDobra::Ocupada;
        throw f.erro;
    }
}

// Reads what a fold left behind, on the fold's connection: the deleted deltas and the old
// versions of the saldo rows the sums of these days read are collected here, not by the
// first screens that read them after the fold.
void varrerDobra(isc_db_handle banco, const QDate &hoje)
{
    TransacaoDireta tr(banco, 0);
    tr.Executar(QStringLiteral("select count(*) from TOTAIS_DELTA"));
    tr.Executar(QStringLiteral("select count(*) from TOTAIS_SALDO where ATE >= ?"),
                {texto(InicioDoMes(hoje).addMonths(-1))});
}

// ---- The background fold: the one piece of the program that runs outside the thread that
// draws the screens, on an attachment of its own made through the client library. It shows
// nothing: a failed fold leaves its deltas to the next one.

struct PedidoDobra {
    DatabaseLocation local;
    QDate hoje;
};

bool mesmoBanco(const DatabaseLocation &a, const DatabaseLocation &b)
{
    return a.connectionString() == b.connectionString() && a.user == b.user &&
           a.password == b.password;
}

isc_db_handle anexar(const DatabaseLocation &local)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto item = [&dpb](char nome, const QByteArray &valor) {
        dpb += nome;
        dpb += char(valor.size());
        dpb += valor;
    };
    if (!local.user.isEmpty())
        item(isc_dpb_user_name, local.user.toUtf8());
    if (!local.password.isEmpty())
        item(isc_dpb_password, local.password.toUtf8());
    item(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8")); // as the driver's connections
    const QByteArray nome = local.embedded() ? QFile::encodeName(local.database)
                                             : local.connectionString().toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle banco = 0;
    if (isc_attach_database(status, 0, nome.constData(), &banco, short(dpb.size()),
                            dpb.constData()))
        throw DatabaseError::fromStatus(status);
    return banco;
}

// What the thread and the rest of the program share; the thread keeps its own reference, so
// a thread left behind by PararDobraTotais never reads freed memory.
struct EstadoDobra {
    std::mutex m;
    std::condition_variable cv;
    std::optional<PedidoDobra> pedido;
    bool ocupado = false;
    bool parar = false;
    bool terminou = false;
    std::atomic<bool> pararPassos{false}; // read between the fold's steps
    std::atomic<isc_db_handle> banco{0}; // for a cancel from another thread
};

void dobrarEmSegundoPlano(std::shared_ptr<EstadoDobra> e)
{
    isc_db_handle banco = 0;
    DatabaseLocation local;
    const auto soltar = [&] {
        if (!banco)
            return;
        e->banco = 0;
        ISC_STATUS_ARRAY status = {};
        isc_detach_database(status, &banco);
        banco = 0;
    };
    for (;;) {
        PedidoDobra p;
        {
            std::unique_lock<std::mutex> l(e->m);
            e->cv.wait(l, [&] { return e->pedido || e->parar; });
            if (e->parar)
                break;
            p = *std::exchange(e->pedido, std::nullopt);
            e->ocupado = true;
        }
        try {
            if (banco && !mesmoBanco(local, p.local))
                soltar();
            if (!banco) {
                banco = anexar(p.local);
                local = p.local;
                e->banco = banco;
            }
            int passos = 0;
            dobrarEm(banco, p.hoje, &e->pararPassos, &passos);
            if (passos > 0 && !e->pararPassos)
                varrerDobra(banco, p.hoje);
        } catch (const DatabaseError &) {
            // A lost or refused connection is made anew at the next fold.
            soltar();
        } catch (const FalhaTransacao &) {
            soltar();
        }
        {
            std::lock_guard<std::mutex> l(e->m);
            e->ocupado = false;
        }
        e->cv.notify_all();
    }
    soltar();
    {
        std::lock_guard<std::mutex> l(e->m);
        e->terminou = true;
    }
    e->cv.notify_all();
}

std::mutex dobraMutex;
std::shared_ptr<EstadoDobra> dobraAtual;

std::shared_ptr<EstadoDobra> estadoDobra()
{
    std::lock_guard<std::mutex> l(dobraMutex);
    return dobraAtual;
}

QString letraOuNulo(const QString &l)
{
    return l.isNull() ? QStringLiteral("nulo") : QLatin1Char('"') + l + QLatin1Char('"');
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

QList<int> DiasDoMes(qint64 lancamentos)
{
    if (lancamentos <= LancamentosPorTrecho)
        return {1};
    if (lancamentos <= 2 * LancamentosPorTrecho)
        return {1, 17};
    if (lancamentos <= 4 * LancamentosPorTrecho)
        return {1, 9, 17, 25};
    return todosOsDias();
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

bool TotaisProntos()
{
    if (!LerJanelaTotais().valida())
        return false;
    if (ValorSql(DM->Con, QStringLiteral("select first 1 1 from TOTAIS_TRECHO")).isValid())
        return true;
    ExecutarSql(DM->Con, QStringLiteral("delete from TOTAIS_CONTROLE"));
    return false;
}

TrechosTotais LerTrechosTotais(const QDate &antes)
{
    QSqlQuery q(DM->Con);
    q.setForwardOnly(true);
    const bool ok =
        antes.isValid()
            ? q.prepare(QStringLiteral(
                  "select (select max(t.ATE) from TOTAIS_TRECHO t where t.ATE <= :antes1), "
                  "(select min(t.ATE) from TOTAIS_TRECHO t where t.ATE > :antes2) "
                  "from TOTAIS_CONTROLE where ID = 1"))
            : q.prepare(QStringLiteral("select FIM, cast(null as date) from TOTAIS_CONTROLE "
                                       "where ID = 1"));
    if (!ok)
        return {}; // a database the upgrade has not reached
    if (antes.isValid()) {
        q.bindValue(QStringLiteral(":antes1"), antes);
        q.bindValue(QStringLiteral(":antes2"), antes);
    }
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toDate(), q.value(1).toDate()};
}

PlanoTotais PlanejarTotais(const TrechosTotais &t, const QDate &antes)
{
    PlanoTotais p;
    if (!t.anterior.isValid() && !t.seguinte.isValid())
        return p;
    p.possivel = true;
    if (!antes.isValid()) {
        p.saldo = p.de = t.anterior;
        p.semData = true;
    } else if (t.anterior.isValid() &&
               (!t.seguinte.isValid() || t.anterior.daysTo(antes) <= antes.daysTo(t.seguinte))) {
        p.saldo = p.de = t.anterior;
        p.ate = antes;
    } else {
        p.saldo = p.ate = t.seguinte;
        p.de = antes;
        p.sinal = -1;
    }
    return p;
}

PlanoTotais PlanejarTotais(const QDate &antes)
{
    return PlanejarTotais(LerTrechosTotais(antes), antes);
}

bool PreencherTotais(const ProgressoTotais &progresso)
{
    const JanelaTotais j = JanelaTotaisPara(Environment::instance().today());
    try {
        OperacaoTotais op(HandleDoBanco(DM->Con));
        if (op.tr().Executar(QStringLiteral("select 1 from TOTAIS_CONTROLE where ID = 1")).isValid())
            return false;
        // Taken first: a second workstation filling at the same moment stops here.
        op.tr().Executar(QStringLiteral("insert into TOTAIS_CONTROLE (ID, INICIO, FIM, TRAVA) "
                                        "values (1, ?, ?, 0)"),
                         {texto(j.inicio), texto(j.fim)});
        op.tr().Executar(QStringLiteral("delete from TOTAIS_SALDO"));
        op.tr().Executar(QStringLiteral("delete from TOTAIS_DELTA"));
        op.tr().Executar(QStringLiteral("delete from TOTAIS_TRECHO"));
        // From the month of the first dated posting; a young ledger, from the months kept
        // whole.
        const QDate primeiro = InicioDoMes(op.data(QStringLiteral(
            "select min(DATA) from CONTA where DATA is not null and IDCONTA <> '0'")));
        const QDate inicio = primeiro.isValid() ? std::min(primeiro, j.inicio) : j.inicio;
        int total = 0;
        for (QDate mes = inicio; mes <= j.fim; mes = mes.addMonths(1))
            ++total;
        int feitos = 0;
        if (progresso)
            progresso(feitos, total);
        QDate anterior;
        for (QDate mes = inicio; mes <= j.fim; mes = mes.addMonths(1)) {
            const QList<int> dias = mes == j.fim       ? QList<int>{1}
                                    : mes < j.inicio ? DiasDoMes(op.lancamentosDoMes(mes))
                                                     : todosOsDias();
            for (const QDate &t : trechosDoMes(mes, dias)) {
                op.preencher(anterior, t);
                anterior = t;
            }
            ++feitos;
            if (progresso && feitos < total)
                progresso(feitos, total);
        }
        op.tr().Confirmar();
        // The saldo rows' indexes were built empty: the plans need their statistics now.
        DM->AtualizarEstatisticasIndices();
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
    AguardarDobraTotais();
    try {
        return dobrarEm(HandleDoBanco(DM->Con), Environment::instance().today());
    } catch (const FalhaTransacao &f) {
        throw f.erro;
    }
}

void DobrarTotaisSeDevido()
{
    static QElapsedTimer ultima;
    if (ultima.isValid() && ultima.elapsed() < 60 * 1000)
        return;
    ultima.start();
    DobrarTotaisEmSegundoPlano();
}

void DobrarTotaisEmSegundoPlano()
{
    if (!DM || !DM->Con.isOpen())
        return;
    PedidoDobra pedido{DM->location(), Environment::instance().today()};
    std::lock_guard<std::mutex> l(dobraMutex);
    if (!dobraAtual) {
        dobraAtual = std::make_shared<EstadoDobra>();
        // Never joined: PararDobraTotais waits for it to say it ended, and a thread left
        // behind at the program's end must not stop it.
        std::thread(dobrarEmSegundoPlano, dobraAtual).detach();
    }
    {
        std::lock_guard<std::mutex> le(dobraAtual->m);
        dobraAtual->pedido = std::move(pedido);
    }
    dobraAtual->cv.notify_all();
}

void AguardarDobraTotais()
{
    const std::shared_ptr<EstadoDobra> e = estadoDobra();
    if (!e)
        return;
    std::unique_lock<std::mutex> l(e->m);
    e->cv.wait(l, [&] { return (!e->pedido && !e->ocupado) || e->parar; });
}

void PararDobraTotais()
{
    std::shared_ptr<EstadoDobra> e;
    {
        std::lock_guard<std::mutex> l(dobraMutex);
        e = std::exchange(dobraAtual, nullptr);
    }
    if (!e)
        return;
    {
        std::lock_guard<std::mutex> l(e->m);
        e->parar = true;
        e->pararPassos = true;
        e->pedido.reset();
    }
    e->cv.notify_all();
    // The statement under way is cancelled, again until the thread ends: a cancel that comes
    // between two statements is lost. A thread stuck in the network is left behind.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::unique_lock<std::mutex> l(e->m);
    while (!e->terminou && std::chrono::steady_clock::now() < prazo) {
        if (isc_db_handle banco = e->banco) {
            ISC_STATUS_ARRAY status = {};
            fb_cancel_operation(status, &banco, fb_cancel_raise);
        }
        e->cv.wait_for(l, std::chrono::milliseconds(100), [&] { return e->terminou; });
    }
}

QString DescreverLinhaCorrigida(const LinhaCorrigida &l)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const auto figuras = [&br](double valor, double fino, double bruto, qint64 linhas) {
        return QStringLiteral("valor %1, fino %2, bruto %3, %4 lançamento(s)")
            .arg(br.toString(valor, 'f', 2), br.toString(fino, 'f', 4),
                 br.toString(bruto, 'f', 4))
            .arg(linhas);
    };
    return QStringLiteral("Empresa %1, conta %2, TIPO1 %3, TIPO2 %4, TIPO3 %5, TIPO4 %6, "
                          "trecho de %7: guardado %8; nos lançamentos %9.")
        .arg(letraOuNulo(l.empresa), letraOuNulo(l.conta), letraOuNulo(l.tipo1),
             letraOuNulo(l.tipo2), letraOuNulo(l.tipo3), letraOuNulo(l.tipo4),
             br.toString(l.trecho, QStringLiteral("dd/MM/yyyy")),
             figuras(l.guardadoValor, l.guardadoFino, l.guardadoBruto, l.guardadoLinhas),
             figuras(l.lancamentosValor, l.lancamentosFino, l.lancamentosBruto,
                     l.lancamentosLinhas));
}

int VerificarTotais(const ProgressoTotais &progresso)
{
    VerificacaoTotais v;
    v.progresso = progresso;
    return VerificarTotais(v);
}

int VerificarTotais(VerificacaoTotais &v)
{
    AguardarDobraTotais();
    QElapsedTimer esperando;
    esperando.start();
    bool avisado = false;
    for (;;) {
        v.corrigidas.clear();
        v.zeradas = 0;
        try {
            // Waiting on the lock row ends as soon as its holder ends; a snapshot then
            // conflicts with what it committed and starts again.
            const int restante = v.esperaSegundos - int(esperando.elapsed() / 1000);
            OperacaoTotais op(HandleDoBanco(DM->Con), std::clamp(restante, 0, 10));
            JanelaTotais j = op.travar();
            if (!j.valida())
                return -1;
            op.dobrar();
            j = op.mover(j, JanelaTotaisPara(Environment::instance().today()));
            const QList<QDate> trechos = op.trechos();
            const int total = int(trechos.size());
            if (v.progresso)
                v.progresso(0, total);
            int mendados = 0;
            QDate anterior;
            for (int i = 0; i < total; ++i) {
                mendados += op.passo(anterior, trechos.at(i), v);
                anterior = trechos.at(i);
                etapa("verificacao");
                if (v.progresso && i + 1 < total)
                    v.progresso(i + 1, total);
            }
            op.tr().Confirmar();
            if (v.progresso)
                v.progresso(total, total);
            return mendados;
        } catch (const FalhaTransacao &f) {
            if (!f.conflito && !f.bloqueio)
                throw f.erro;
            if (esperando.elapsed() >= qint64(v.esperaSegundos) * 1000)
                return -1;
            if (!avisado && v.aguardando)
                v.aguardando();
            avisado = true;
            if (f.conflito)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

bool TotaisNoLeiauteAtual()
{
    const Schema &declarado = CurrentSchema();
    for (const SchemaTable &t : declarado.tables)
        if (t.name.startsWith(QLatin1String("TOTAIS_")) &&
            !ValorSql(DM->Con,
                      QStringLiteral("SELECT 1 FROM rdb$relations WHERE rdb$relation_name = ?"),
                      {t.name})
                 .isValid())
            return false;
    for (const SchemaTrigger &t : declarado.triggers) {
        if (!t.name.contains(QLatin1String("TOTAIS")))
            continue;
        const QVariant fonte = ValorSql(
            DM->Con,
            QStringLiteral("SELECT rdb$trigger_source FROM rdb$triggers WHERE rdb$trigger_name = ?"),
            {t.name});
        if (!fonte.isValid() || fonte.toString().trimmed() != t.body.trimmed())
            return false;
    }
    return true;
}

int VerificarTotaisLinhaComando(const QStringList &argumentos, const QString &pastaPrograma)
{
    const DatabaseLocation location = LocalBancoLinhaComando(argumentos, pastaPrograma);
    VerificacaoTotais v;
    v.progresso = [](int feitos, int total) {
        std::printf("%d/%d\n", feitos, total);
        std::fflush(stdout);
    };
    v.esperaSegundos = EsperaVerificacaoSegundos;
    v.aguardando = [] {
        std::printf("Os totais estão em uso por outro terminal; aguardando até %d minutos...\n",
                    EsperaVerificacaoSegundos / 60);
        std::fflush(stdout);
    };
    try {
        TDM dm;
        dm.Conectar(location);
        // Bringing a layout up is the start's upgrade, in its order and with its checks; a
        // fill here would write into a layout that upgrade is yet to change.
        if (!TotaisNoLeiauteAtual()) {
            std::fprintf(stderr,
                         "O banco de dados %s ainda não foi atualizado para esta versão do "
                         "programa: nada foi alterado.\nAbra o programa nesse banco uma vez (a "
                         "atualização preenche e verifica os totais) e depois execute "
                         "-VERIFICARTOTAIS de novo.\n",
                         qPrintable(location.connectionString()));
            return 1;
        }
        if (!TotaisProntos()) {
            std::printf("Preenchendo os totais dos lançamentos...\n");
            PreencherTotais(v.progresso);
        }
        std::printf("Verificando os totais dos lançamentos...\n");
        const int corrigidas = VerificarTotais(v);
        if (corrigidas < 0) {
            std::printf("Os totais estão em uso por outro terminal; tente de novo.\n");
            return 2;
        }
        QStringList linhas;
        for (const LinhaCorrigida &l : v.corrigidas)
            linhas << DescreverLinhaCorrigida(l);
        for (const QString &l : linhas)
            std::printf("Corrigida: %s\n", qPrintable(l));
        if (v.zeradas > 0)
            std::printf("%d linha(s) sem lançamentos removida(s).\n", v.zeradas);
        std::printf("Totais verificados: %d linha(s) corrigida(s).\n", corrigidas);
        if (!linhas.isEmpty()) {
            PastaSistema = QDir(pastaPrograma).absolutePath() + QLatin1Char('/');
            GravarLogErro(QStringLiteral("Verificação dos totais dos lançamentos: %1 linha(s) "
                                         "corrigida(s) em %2")
                              .arg(corrigidas)
                              .arg(location.connectionString()),
                          linhas.join(QLatin1Char('\n')), {});
        }
        return 0;
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "Erro verificando os totais em %s:\n%s\n",
                     qPrintable(location.connectionString()), qPrintable(e.message()));
        return 1;
    }
}
