// Two workstations (two processes on a Firebird server of this test's own on 127.0.0.1)
// posting to the same cash account at the same moment, each folding the totals now and then:
// no update conflict, no lost delta, and the stored totals equal the plain sums afterwards.
#include "data/udm.h"
#include "data/usomalancamentos.h"
#include "data/utotaislancamentos.h"
#include "postings/ufrentecaixaregras.h"
#include "support/firebirdserver.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace
{

const int Lancamentos = 150;
const QString Conta = QStringLiteral("100");

// A workstation: `quantos` postings to the cash account, one save each, folding every tenth.
int lancar(const QStringList &args)
{
    DatabaseLocation local;
    local.host = args.value(0);
    local.port = args.value(1).toInt();
    local.database = args.value(2);
    local.user = qEnvironmentVariable("ISC_USER");
    local.password = qEnvironmentVariable("ISC_PASSWORD");
    const int primeiro = args.value(3).toInt();
    try {
        TDM dm;
        dm.Conectar(local);
        for (int i = 0; i < Lancamentos; ++i) {
            SaveTransaction save;
            ExecutarSql(DM->Con,
                        "insert into CONTA (CODEMPRESA, IDCONTA, DATA, CODIGO, TIPO1, TIPO2, "
                        "TIPO3, TIPO4, VALOR, FINO, BRUTO) values ('1', ?, current_date, ?, ?, "
                        "'R', 'C', 'C', ?, ?, ?)",
                        {QString::number(primeiro + i), Conta, i % 3 ? "C" : "D",
                         10 + i * 0.01, 0.001 * i, 0.0001 * i});
            save.commit();
            if (i % 10 == 9)
                DobrarTotais();
        }
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

} // namespace

class TestUtotaisservidor : public QObject
{
    Q_OBJECT

    ServerDatabase m_banco; // the server stops when the test ends

    static QString arredondado(const QList<GrupoLancamentos> &grupos)
    {
        QStringList l;
        for (const auto &g : grupos)
            l << QStringLiteral("%1/%2 %3 %4 %5 %6")
                     .arg(g.tipo1, g.tipo4)
                     .arg(qRound64(g.valor * 100))
                     .arg(qRound64(g.fino * 10000))
                     .arg(qRound64(g.bruto * 10000))
                     .arg(g.linhas);
        l.sort();
        return l.join(QLatin1Char(';'));
    }

private slots:
    void initTestCase()
    {
        if (const QString falta = ServerDatabase::unavailable(); !falta.isEmpty())
            QSKIP(qPrintable(falta));
        QVERIFY2(m_banco.start(), qPrintable(m_banco.error()));
    }

    void duasEstacoesNoMesmoCaixa()
    {
        TestEnvironment env;
        TDM dm;
        TDM *anterior = DM;
        DM = &dm;
        dm.Conectar(m_banco.location());
        QVERIFY(PreencherTotais());

        QList<std::shared_ptr<QProcess>> estacoes;
        for (int k = 1; k <= 2; ++k) {
            auto p = std::make_shared<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--lancar"), m_banco.location().host,
                      QString::number(m_banco.location().port), m_banco.location().database,
                      QString::number(k * 100000)});
            estacoes << p;
        }
        for (const auto &p : estacoes) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }

        QCOMPARE(ValorSql(DM->Con, "select count(*) from CONTA").toInt(), 2 * Lancamentos);
        const CondicaoLancamentos caixa = CondicaoCaixaAntes(
            FiltroCaixa{QStringLiteral("1"), true, {}}, env.today().addDays(1));
        const auto conferir = [&] {
            CaminhoSoma caminho = CaminhoSoma::Simples;
            const QList<GrupoLancamentos> grupos = SomaLancamentos(caixa, &caminho);
            QCOMPARE(caminho, CaminhoSoma::Totais);
            QCOMPARE(arredondado(grupos),
                     arredondado(SomaLancamentos(static_cast<const CondicaoSql &>(caixa))));
            int linhas = 0;
            for (const GrupoLancamentos &g : grupos)
                linhas += g.linhas;
            QCOMPARE(linhas, 2 * Lancamentos);
        };
        conferir();
        QCOMPARE(DobrarTotais(), ResultadoDobra::Feita);
        QCOMPARE(ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt(), 0);
        conferir();
        QCOMPARE(VerificarTotais(), 0);
        dm.Desconectar();
        DM = anterior;
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--lancar")
        return lancar(app.arguments().mid(2));
    TestUtotaisservidor t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_utotaisservidor.moc"
