#include "app/uprincipal.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/utotaislancamentos.h"
#include "extratofixture.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/radiogroup.h"
#include "statements/ucaixaregras.h"
#include "statements/uextratocaixa.h"
#include "statements/uextratoregras.h"
#include "statements/upesqconta.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace extrato;

// The money cash book driven as a cashier does, and its cash statement read back from PDF.
class TestUpesqconta : public QObject
{
    Q_OBJECT

private:
    // Millimetres between the end of the word `antes` and the start of `depois` on the same
    // line of the PDF's first page (from pdftotext's word boxes, in points); -1 when not found.
    static double vaoEntrePalavras(const QString &pdf, const QString &antes, const QString &depois)
    {
        QProcess p;
        p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
        p.waitForFinished(30000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression palavra(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
            "yMax=\"[\\d.]+\">([^<]*)</word>");
        QList<QRegularExpressionMatch> palavras;
        for (auto it = palavra.globalMatch(html); it.hasNext();)
            palavras << it.next();
        for (const auto &a : palavras) {
            if (a.captured(4) != antes)
                continue;
            for (const auto &b : palavras)
                if (b.captured(4) == depois && qAbs(b.captured(2).toDouble() -
                                                    a.captured(2).toDouble()) < 1)
                    return (b.captured(1).toDouble() - a.captured(3).toDouble()) * 25.4 / 72;
        }
        return -1;
    }
    static void lanc(const QString &id, const QString &data, const QString &codigo,
                     const QString &tipo1, const QString &tipo2, const QVariant &tipo4,
                     double valor, double fino, const QString &historico)
    {
        const QDate d = QDate::fromString(data, "dd/MM/yyyy");
        ExecutarSql(DM->Con,
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, bruto, mil, teor, historico, codusuario, datadigitacao) "
                    "values ('1', ?, ?, ?, ?, ?, 'C', ?, ?, ?, 2, 310.5, 80, ?, '1', ?)",
                    {id, codigo, d, tipo1, tipo2, tipo4, valor, fino, historico, d});
    }
    // Client 7 and 8, remittance client 5. Before March: 100 in money, 40 (fine 4) in gold,
    // and what never counts: posting 0, a remittance, an empty TIPO4. In March: 99 and 100
    // on the 1st, gold on the 2nd, 98 on the 5th, and what never counts again.
    static void caixa(const QString &mostraOuro, const QString &remessa = "5")
    {
        ExecutarSql(DM->Con, "insert into parametros (codempresa, mostraouro_caixa_dh, "
                             "conta_remesssa_ouro) values ('1', ?, ?)",
                    {mostraOuro, remessa});
        DM->AbrirEmpresa("1");
        ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) values "
                             "('1', '1', 'CAIXA1')");
        for (const auto &[cod, nome] : QList<std::pair<QString, QString>>{
                 {"7", "MARIA DA SILVA"}, {"8", "JOAO PEREIRA"}, {"5", "FORNECEDOR REMESSA"}}) {
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                        "values ('1', ?, 'C', ?, '2')",
                        {cod, nome});
        }
        lanc("0", "01/02/2025", "7", "C", "R", "C", 1000, 10, "LANCAMENTO ZERO");
        lanc("1", "10/02/2025", "7", "C", "R", "C", 100, 1, "DEPOSITO ANTERIOR");
        lanc("2", "11/02/2025", "7", "D", "O", "C", 40, 4, "OURO ANTERIOR");
        lanc("3", "12/02/2025", "5", "C", "R", "C", 500, 5, "REMESSA ANTERIOR");
        lanc("4", "13/02/2025", "7", "C", "R", "", 70, 0, "SEM TIPO4 ANTERIOR");
        lanc("99", "01/03/2025", "7", "C", "R", "C", 50, 0.5, "DEPOSITO");
        lanc("100", "01/03/2025", "8", "D", "R", "C", 20, 0.2, "SAQUE");
        lanc("101", "02/03/2025", "7", "C", "O", "C", 30, 3, "COMPRA OURO");
        lanc("102", "03/03/2025", "5", "C", "R", "C", 900, 9, "REMESSA");
        lanc("103", "03/03/2025", "7", "D", "R", QVariant(), 10, 0, "TIPO4 NULO");
        lanc("104", "04/03/2025", "7", "D", "R", "c", 5, 0, "TIPO4 MINUSCULO");
        lanc("98", "05/03/2025", "8", "D", "R", "C", 15, 0.15, "TARIFA");
    }
    static void periodo(TFpesqConta &f, const QString &inicio = "1/3/2025",
                        const QString &fim = "31/3/2025")
    {
        f.datacaixa->setFocus();
        f.datacaixa->clear();
        QTest::keyClicks(f.datacaixa, inicio);
        QTest::keyClick(f.datacaixa, Qt::Key_Return);
        f.datafinal->clear();
        QTest::keyClicks(f.datafinal, fim);
        QTest::keyClick(f.datafinal, Qt::Key_Return);
    }
    // 3000 postings of March 2025 in no order of their ids, to clients 20 to 26 and the
    // remittance client 5; a third debits, a quarter gold, a fifth not counting (TIPO4 'N').
    static void muitosLancamentos()
    {
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; declare k integer; begin "
                    "while (i < 3000) do begin k = mod(i * 1777, 3000); "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, historico, codusuario) values ('1', 1000 + :k, "
                    "iif(mod(:k, 11) = 0, '5', 20 + mod(:k, 7)), "
                    "dateadd(day, mod(:k * 7, 31), date '2025-03-01'), "
                    "iif(mod(:k, 3) = 1, 'D', 'C'), iif(mod(:k, 4) = 0, 'O', 'R'), 'C', "
                    "iif(mod(:k, 5) = 0, 'N', 'C'), mod(:k * 37, 1000) / 100.0, "
                    "mod(:k, 7) / 10.0, 'H' || mod(:k, 40), '1'); i = i + 1; end end");
    }
    static QStringList ids(MemoryDataset *ds)
    {
        QStringList r;
        for (int i = 0; i < ds->recordCount(); ++i)
            r << ds->value(i, "IDCONTA").toString();
        return r;
    }
    static QStringList coluna(TFpesqConta &f, const QString &campo)
    {
        QStringList r;
        for (int i = 0; i < f.sqlconta->recordCount(); ++i)
            r << f.sqlconta->value(i, campo).toString();
        return r;
    }
    static void instalarLayouts()
    {
        for (const char *nome : {"extratocaixa.lrf", "extratocaixa2.lrf", "extratocaixa3.lrf",
                                 "extratocaixa4.lrf"})
            instalarLayout(nome);
    }

private slots:
    void init() { sessao(false, QDate(2025, 3, 1)); }

    // "N" lists and counts money only; "S" adds gold. Posting 0, the remittance client,
    // an empty, null or small-letter TIPO4 are neither listed nor counted.
    void listsAndCounts_data()
    {
        QTest::addColumn<QString>("mostraOuro");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<double>("anteriorR");
        QTest::addColumn<double>("creditoR");
        QTest::addColumn<double>("debitoR");
        QTest::addColumn<double>("saldoR");
        QTest::addColumn<double>("anteriorO");
        QTest::addColumn<double>("saldoO");
        QTest::newRow("money only") << "N" << QStringList{"99", "100", "98"} << 100.0 << 50.0
                                    << 35.0 << 115.0 << 1.0 << 1.15;
        QTest::newRow("money and gold") << "S" << QStringList{"99", "100", "101", "98"} << 60.0
                                        << 80.0 << 35.0 << 105.0 << -3.0 << 0.15;
    }
    void listsAndCounts()
    {
        QFETCH(QString, mostraOuro);
        QFETCH(QStringList, ids);
        QFETCH(double, anteriorR);
        QFETCH(double, creditoR);
        QFETCH(double, debitoR);
        QFETCH(double, saldoR);
        QFETCH(double, anteriorO);
        QFETCH(double, saldoO);
        TestDatabase db;
        TestEnvironment env;
        caixa(mostraOuro);
        TFpesqConta f;
        ativar(&f);
        periodo(f);
        QVERIFY(env.messages.isEmpty());
        QCOMPARE(coluna(f, "IDCONTA"), ids);
        QCOMPARE(f.saldoareal->value(), anteriorR);
        QCOMPARE(f.creditoreal->value(), creditoR);
        QCOMPARE(f.debitoreal->value(), debitoR);
        QCOMPARE(f.saldoreal->value(), saldoR);
        QVERIFY(qAbs(f.saldoaouro->value() - anteriorO) < 1e-9);
        QVERIFY(qAbs(f.saldoouro->value() - saldoO) < 1e-9);
        QCOMPARE(f.sqlconta->value(0, "NOME").toString(), "MARIA DA SILVA");
        QCOMPARE(f.sqlconta->value(0, "USUARIO").toString(), "CAIXA1");
        QCOMPARE(f.lblteste->text(), "Sim");
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(f.Label6->text()).hasMatch());
    }

    // Opening the tab shows the day of the server at once; without a start date nothing is
    // searched.
    void opensOnTheSystemDate()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        TFpesqConta f;
        ativar(&f);
        QCOMPARE(f.datacaixa->date(), QDate(2025, 3, 1));
        QCOMPARE(f.datafinal->date(), QDate(2025, 3, 1));
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"99", "100"}));
        QCOMPARE(QApplication::focusWidget(), f.datacaixa);
        f.datacaixa->clear();
        f.bpesquisar->setFocus();
        QTest::keyClick(f.bpesquisar, Qt::Key_Return);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Informe uma data para o caixa.");
        QCOMPARE(env.messages.first().title, "Atenção");
        QCOMPARE(QApplication::focusWidget(), f.datacaixa);
    }

    // A bad stored remittance entry is an error naming the parameter and the entry, never
    // a list that silently counts that client.
    void badRemittanceEntryIsAnError()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N", "5,x");
        TFpesqConta f;
        f.datacaixa->setDate(QDate(2025, 3, 1));
        QString erro;
        try {
            f.buscaconta(true);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        QVERIFY2(erro.contains("CONTA_REMESSSA_OURO") && erro.contains("x"), qPrintable(erro));
    }

    // Title clicks sort in memory only; the third one drops the order and makes the history
    // the locate field. A new search keeps the rows' order with black titles.
    void titleClicksSortInMemory()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        TFpesqConta f;
        ativar(&f);
        periodo(f);
        // A posting made after the search: a click must not bring it in.
        lanc("105", "06/03/2025", "7", "C", "R", "C", 1, 0, "NOVO");
        const int hist = f.DBGrid1->positionOfField("LOOKHISTORICO");
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloAsc);
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"99", "100", "98"}));
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloDesc);
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"98", "100", "99"}));
        f.DBGrid1TitleClick(hist);
        QCOMPARE(f.DBGrid1->titleFontColor(hist), CorTituloNormal);
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"99", "100", "98"}));
        QCOMPARE(f.CampoOrdemGrid, "HISTORICO");
        QCOMPARE(f.OrdemGrid, "");
        QVERIFY(f.elocTexto->isVisible());
        f.elocTexto->setFocus();
        QTest::keyClicks(f.elocTexto, "saq");
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"100"}));
        f.elocTexto->clear();

        const int valor = f.DBGrid1->positionOfField("DEBITOR");
        f.DBGrid1TitleClick(valor);
        QCOMPARE(coluna(f, "IDCONTA").first(), "99"); // no debit first
        QTest::mouseClick(f.bpesquisar, Qt::LeftButton);
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"99", "105", "98", "100"}));
        QCOMPARE(f.DBGrid1->titleFontColor(valor), CorTituloNormal);
        QCOMPARE(f.OrdemGrid, "");
        QVERIFY(env.messages.isEmpty());
    }

    // A month of many postings: the first screen comes before the rest is read, with the
    // totals plain SQL gives; a title click orders the pending rows on the server, as the
    // grid orders rows in memory, and they keep coming as the grid scrolls.
    void aLongPeriodSortsAsItLoads()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        const QStringList nomes = {"ana", "ÁNA", "Bruno", "bruno", "CÁSSIA", "cassia", "Davi"};
        for (int i = 0; i < nomes.size(); ++i)
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                        "values ('1', ?, 'C', ?, '2')",
                        {QString::number(20 + i), nomes.at(i)});
        muitosLancamentos();
        TFpesqConta f;
        f.resize(900, 500);
        ativar(&f);
        periodo(f);
        QVERIFY(env.messages.isEmpty());
        QVERIFY(f.sqlconta->hasPendingRows());
        // TIPO4 exactly 'C': the lower-case one of the 5th counts nowhere.
        const QString condicao = "a.data between '2025-03-01' and '2025-03-31' and "
                                 "a.idconta <> '0' and a.tipo4 collate WIN1252 = 'C' and "
                                 "a.tipo2 = 'R' and a.codigo <> '5'";
        for (const auto &[tipo1, campo] : {std::pair{"C", f.creditoreal}, {"D", f.debitoreal}})
            QCOMPARE(FormataValor(campo->value()),
                     FormataValor(ValorSql(DM->Con,
                                           "select sum(valor) from conta a where a.tipo1 = ? "
                                           "and " + condicao,
                                           {tipo1})
                                      .toDouble()));
        const int linhas =
            ValorSql(DM->Con, "select count(*) from conta a where " + condicao).toInt();

        // The rows as the server sorts them by date and id, every one in memory, then
        // ordered there.
        const CondicaoSql todas = ConsultaExtrato(
            MontaSqlCaixa(),
            FiltroCaixaDinheiro(LerParametrosCaixa(), QDate(2025, 3, 1), QDate(2025, 3, 31)),
            OrdemData);
        MemoryDataset memoria;
        QVERIFY(memoria.open(DM->Con, todas.texto, todas.parametros));
        memoria.fetchAll();
        QCOMPARE(memoria.rowCount(), linhas);
        // The first screen, as the server would sort it.
        const int primeiras = f.sqlconta->rowCount();
        QVERIFY(primeiras > 0 && primeiras < linhas);
        for (int i = 0; i < primeiras; ++i)
            QCOMPARE(f.sqlconta->value(i, "IDCONTA").toString(),
                     memoria.value(i, "IDCONTA").toString());

        const int nome = f.DBGrid1->positionOfField("NOME");
        f.DBGrid1TitleClick(nome);
        QVERIFY(f.sqlconta->serverOrdered());
        QVERIFY(f.sqlconta->hasPendingRows());
        // The keys were put in order in memory and the rows read by theirs.
        QVERIFY(f.sqlconta->lastSql().contains("in (:chave0, :chave1"));
        QVERIFY(memoria.setIndexFieldNames("NOME"));
        QCOMPARE(ids(f.sqlconta), ids(&memoria));
        QCOMPARE(f.sqlconta->rowCount(), linhas);

        // Ascending, then descending, each asked of the server while rows are pending: ties
        // (equal histories and amounts) keep the date and id order.
        for (const char *campo : {"LOOKHISTORICO", "CREDITOR"}) {
            const int coluna = f.DBGrid1->positionOfField(campo);
            for (const bool descendente : {false, true}) {
                QVERIFY(f.buscaconta(true));
                QVERIFY(f.sqlconta->hasPendingRows());
                f.DBGrid1TitleClick(coluna);
                if (descendente)
                    f.DBGrid1TitleClick(coluna);
                QVERIFY2(f.sqlconta->serverOrdered(), campo);
                // The keys of these columns are read from CONTA alone.
                const QString sql = f.sqlconta->lastSql();
                QVERIFY(sql.contains("left join conta a on"));
                QVERIFY(!sql.left(sql.indexOf(") s\n")).contains("PESSOAS", Qt::CaseInsensitive));
                memoria.addIndex(QStringLiteral("IDX_") + campo, campo, true);
                QVERIFY(descendente ? memoria.setIndexName(QStringLiteral("IDX_") + campo)
                                    : memoria.setIndexFieldNames(campo));
                QCOMPARE(ids(f.sqlconta), ids(&memoria));
            }
        }
        QVERIFY(env.messages.isEmpty());
    }

    // The date order of a period: its first day with postings comes by itself, in the order
    // of its ids (by value: '9' before '10'), so the first screen does not wait for a busy
    // day's every row; the rest a day at a time, ordered the same, as when each day was read
    // whole and ordered in memory. Days without postings, a day of postings that do not count,
    // a period starting before them; the same again after a title click and the click that
    // drops its order.
    void aDayAtATime()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; declare k integer; begin "
                    "while (i < 600) do begin k = mod(i * 257, 600); "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, historico, codusuario) values ('1', "
                    "decode(mod(:k, 3), 0, 20000 + :k, 1, 3000000 + :k, 500 + :k), "
                    "iif(mod(:k, 2) = 0, '7', '8'), date '2025-02-27', "
                    "iif(mod(:k, 3) = 1, 'D', 'C'), 'R', 'C', 'C', mod(:k * 37, 1000) / 100.0, "
                    "0, 'H' || :k, '1'); i = i + 1; end end");
        for (int i = 0; i < 5; ++i)
            lanc(QString::number(4000000 + i), "11/03/2025", "7", "C", "R", "N", 1, 0, "NAO CONTA");
        for (const char *id : {"1000000000", "97", "9", "999999999", "10"})
            lanc(id, "15/03/2025", "8", "C", "R", "C", 2, 0, "IDS");
        const CondicaoSql todas = ConsultaExtrato(
            MontaSqlCaixa(),
            FiltroCaixaDinheiro(LerParametrosCaixa(), QDate(2025, 2, 25), QDate(2025, 3, 31)),
            OrdemData);
        // Every row of the period read, each day ordered in memory.
        MemoryDataset inteiro;
        inteiro.setRunOrder("DATA", {"IDCONTA"});
        QVERIFY(inteiro.open(DM->Con, todas.texto, todas.parametros));
        inteiro.fetchAll();
        const QStringList esperadas = ids(&inteiro);
        QCOMPARE(esperadas.size(), 608);
        QCOMPARE(esperadas.mid(603), QStringList({"9", "10", "97", "999999999", "1000000000"}));

        TFpesqConta f;
        f.resize(900, 500);
        ativar(&f);
        periodo(f, "25/2/2025", "31/3/2025");
        QVERIFY(f.sqlconta->lastSql().contains(":diaparte"));
        QVERIFY2(f.sqlconta->rowCount() < 600, qPrintable(QString::number(f.sqlconta->rowCount())));
        QCOMPARE(ids(f.sqlconta), esperadas);

        const int nome = f.DBGrid1->positionOfField("NOME");
        QVERIFY(f.buscaconta(true));
        f.DBGrid1TitleClick(nome);
        QVERIFY(f.sqlconta->serverOrdered());
        f.DBGrid1TitleClick(nome);
        f.DBGrid1TitleClick(nome);
        QVERIFY(!f.sqlconta->serverOrdered());
        QVERIFY(f.sqlconta->lastSql().contains(":diaparte"));
        QCOMPARE(ids(f.sqlconta), esperadas);
        QVERIFY(env.messages.isEmpty());
    }

    // The order by the person's name, made in memory from the keys, is the server's own sort
    // of the rows by the same keys, ascending and descending: names equal but for case and
    // accents, names of digits, persons without a name, codes that name nobody, a code equal
    // to a person's only as the collation compares them; more rows than one read of keys.
    // Postings deleted after the keys were read are left out, a whole read of them too.
    void personNameOrderIsTheServers()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        const QList<std::pair<QString, QVariant>> pessoas = {
            {"20", "José"},     {"21", "JOSE"},      {"22", "ana"},  {"23", "123"},  {"24", "45"},
            {"25", QVariant()}, {"26", "Ána Paula"}, {"AB", "Zeca"}, {"27", "bruno"}};
        for (const auto &[codigo, nome] : pessoas)
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, nome, status) "
                        "values ('1', ?, 'C', ?, '2')",
                        {codigo, nome});
        // Person 25 has no name but a corporate one; person 27's name is its corporate one.
        ExecutarSql(DM->Con, "update pessoas set nome = null, razao = 'BRUNO' where "
                             "codpessoa = '27'");
        ExecutarSql(DM->Con,
                    "execute block as declare i integer = 0; declare k integer; begin "
                    "while (i < 700) do begin k = mod(i * 331, 700); "
                    "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                    "tipo4, valor, fino, historico, codusuario) values ('1', 1000 + :k, "
                    "decode(mod(:k, 12), 0, '20', 1, '21', 2, '22', 3, '23', 4, '24', 5, '25', "
                    "6, '26', 7, 'ab', 8, '27', 9, '77', 10, '21 ', '22'), "
                    "dateadd(day, mod(:k * 7, 9), date '2025-03-01'), "
                    "iif(mod(:k, 3) = 1, 'D', 'C'), 'R', 'C', 'C', mod(:k * 37, 1000) / 100.0, "
                    "0, 'H', '1'); i = i + 1; end end");
        TFpesqConta f;
        f.resize(900, 500);
        ativar(&f);
        periodo(f);
        QVERIFY(f.sqlconta->hasPendingRows());
        const CondicaoSql todas = ConsultaExtrato(
            MontaSqlCaixa(),
            FiltroCaixaDinheiro(LerParametrosCaixa(), QDate(2025, 3, 1), QDate(2025, 3, 31)),
            OrdemData);
        // The server sorting the whole rows by the name, then the date order's own keys.
        const auto doServidor = [&](bool descendente) {
            auto ds = std::make_unique<MemoryDataset>();
            ds->setRunOrder("DATA", {"IDCONTA"});
            ds->addIndex("IDX_NOME", "NOME", true);
            if (!ds->open(DM->Con, todas.texto, todas.parametros))
                return QStringList{ds->lastError()};
            if (!ds->hasPendingRows())
                return QStringList{"every row read at once"};
            descendente ? ds->setIndexName("IDX_NOME") : ds->setIndexFieldNames("NOME");
            if (!ds->serverOrdered())
                return QStringList{"not ordered by the server"};
            return ids(ds.get());
        };
        const int nome = f.DBGrid1->positionOfField("NOME");
        for (const bool descendente : {false, true}) {
            QVERIFY(f.buscaconta(true));
            f.DBGrid1TitleClick(nome);
            if (descendente)
                f.DBGrid1TitleClick(nome);
            QVERIFY(f.sqlconta->serverOrdered());
            QVERIFY(f.sqlconta->lastSql().contains("in (:chave0, :chave1"));
            QVERIFY(f.sqlconta->hasPendingRows());
            const QStringList esperadas = doServidor(descendente);
            QVERIFY(esperadas.size() >= 700);
            QCOMPARE(ids(f.sqlconta), esperadas);
            // The name shown follows the collation: 'ab' and '21 ' name their persons.
            for (int i = 0; i < f.sqlconta->rowCount(); ++i) {
                const QString codigo = f.sqlconta->value(i, "CODIGO").toString();
                if (codigo == "ab" || codigo == "21 ")
                    QCOMPARE(f.sqlconta->value(i, "NOME").toString(),
                             codigo == "ab" ? "Zeca" : "JOSE");
            }
        }

        // Deleted after the keys were read: the second read of keys whole, and a few after.
        QVERIFY(f.buscaconta(true));
        f.DBGrid1TitleClick(nome);
        QVERIFY(f.sqlconta->lastSql().contains("in (:chave0, :chave1"));
        const QStringList antes = doServidor(false);
        const int lidas = f.sqlconta->rowCount();
        QVERIFY(lidas > 0 && lidas <= 256);
        QStringList apagadas = antes.mid(256, 256) + antes.mid(600, 5);
        for (const QString &id : apagadas)
            ExecutarSql(DM->Con, "delete from conta where idconta = ?", {id});
        QStringList restantes = antes;
        for (const QString &id : apagadas)
            restantes.removeOne(id);
        QCOMPARE(ids(f.sqlconta), restantes);
        QVERIFY(env.messages.isEmpty());
    }

    // A month summed from the stored totals, beside its rows as they are read: the previous
    // balance and the period equal the plain sums, postings waiting to be folded included, and
    // the first rows are the month's first in the order of their ids.
    void aMonthFromTheStoredTotals()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        muitosLancamentos();
        QVERIFY(PreencherTotais());
        // Saved after the fill: their deltas wait.
        lanc("5000", "02/03/2025", "8", "C", "R", "C", 61.25, 0, "DEPOIS DOS TOTAIS");
        lanc("5001", "01/03/2025", "7", "D", "R", "C", 8.5, 0, "ANTES DO PERIODO");
        QVERIFY(ValorSql(DM->Con, "select count(*) from TOTAIS_DELTA").toInt() > 0);
        TFpesqConta f;
        ativar(&f);
        periodo(f, "2/3/2025", "31/3/2025");
        QVERIFY(env.messages.isEmpty());
        const QString caixa = "a.idconta <> '0' and a.tipo4 collate WIN1252 = 'C' and "
                              "a.tipo2 = 'R' and a.codigo <> '5' and ";
        const auto soma = [&](const QString &tipo1, const QString &datas) {
            return ValorSql(DM->Con,
                            "select coalesce(sum(valor), 0) from conta a where a.tipo1 = ? and " +
                                caixa + datas,
                            {tipo1})
                .toDouble();
        };
        const QString mes = "a.data between '2025-03-02' and '2025-03-31'";
        const QString antes = "a.data < '2025-03-02'";
        const double anterior = soma("C", antes) - soma("D", antes);
        QCOMPARE(FormataValor(f.saldoareal->value()), FormataValor(anterior));
        QCOMPARE(FormataValor(f.creditoreal->value()), FormataValor(soma("C", mes)));
        QCOMPARE(FormataValor(f.debitoreal->value()), FormataValor(soma("D", mes)));
        QCOMPARE(FormataValor(f.saldoreal->value()),
                 FormataValor(anterior + soma("C", mes) - soma("D", mes)));
        QCOMPARE(f.sqlconta->value(0, "IDCONTA").toString(),
                 ValorSql(DM->Con, "select first 1 a.idconta from conta a where " + caixa +
                                       "a.data = '2025-03-02' order by char_length(a.idconta), "
                                       "a.idconta")
                     .toString());
    }

    void deleteKeyDeletesAtOnce()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        TFpesqConta f;
        ativar(&f);
        periodo(f);
        f.sqlconta->setCurrentRow(1); // 100, SAQUE
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_Delete);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Usuário sem permissão para deleção");
        QCOMPARE(db.count("CONTA", "idconta = '100'"), 1);
        LiberaDelecaoLancamento = true;
        f.sqlconta->setCurrentRow(1);
        QTest::keyClick(f.DBGrid1, Qt::Key_Delete);
        QCOMPARE(env.questions.size(), 0); // no question asked
        QCOMPARE(db.count("CONTA", "idconta = '100'"), 0);
        QCOMPARE(db.count("CONTA_APAGADOS", "idconta = '100'"), 1);
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"99", "98"}));
        QCOMPARE(f.debitoreal->value(), 15.0);
    }

    // The posting buttons show the main window's captions and rights and run its actions.
    void postingButtonsFollowTheMainWindow()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        TFprincipal w;
        QStringList disparadas;
        for (const char *acao : {"actL002", "actL003", "actL004"}) {
            const QString nome = QLatin1String(acao);
            w.ligarAcao(nome, [&disparadas, nome] { disparadas << nome; });
        }
        EstadoMenus estado;
        estado.acaoHabilitada.insert("actL002", true);
        estado.acaoHabilitada.insert("actL003", false);
        estado.acaoHabilitada.insert("actL004", true);
        w.AplicarMenusUsuario(estado);
        TFpesqConta f;
        ativar(&f);
        QCOMPARE(f.blancclientes->text(), w.acao("actL002")->text());
        QCOMPARE(f.blancdespesas->text(), w.acao("actL004")->text());
        QVERIFY(f.blancclientes->isEnabled());
        QVERIFY(!f.blancfuncionarios->isEnabled());
        QVERIFY(f.blancdespesas->isEnabled());
        f.blancclientes->click();
        f.blancfuncionarios->click();
        f.blancdespesas->click();
        QCOMPARE(disparadas, QStringList({"actL002", "actL004"}));
    }

    // Each layout of the cash statement, read back from its PDF: the rows in the numeric
    // order of their ids, each with the running sub-total from the previous balance.
    void cashStatementLayouts_data()
    {
        QTest::addColumn<int>("mil");
        QTest::addColumn<int>("estilo");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("tem");
        QTest::addColumn<QStringList>("naoTem");
        QTest::newRow("price, normal") << 0 << 0 << "extratocaixa2.lrf" << QStringList{"Mil", "310,50"}
                                       << QStringList{"CAIXA1"};
        QTest::newRow("price, extended") << 0 << 1 << "extratocaixa4.lrf"
                                         << QStringList{"Mil", "310,50", "Usuário", "CAIXA1"}
                                         << QStringList{};
        QTest::newRow("no price, normal") << 1 << 0 << "extratocaixa.lrf" << QStringList{}
                                          << QStringList{"Mil", "310,50", "CAIXA1"};
        QTest::newRow("no price, extended") << 1 << 1 << "extratocaixa3.lrf"
                                            << QStringList{"Usuário", "CAIXA1"}
                                            << QStringList{"Mil", "310,50"};
    }
    void cashStatementLayouts()
    {
        QFETCH(int, mil);
        QFETCH(int, estilo);
        QFETCH(QString, layout);
        QFETCH(QStringList, tem);
        QFETCH(QStringList, naoTem);
        QCOMPARE(LayoutExtratoCaixa(mil, estilo), layout);
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        instalarLayouts();
        bool editar = true;
        int contatos = 0;
        env.dialogHandler = [&](QDialog *d) {
            if (auto *e = qobject_cast<TFextratocaixa *>(d)) {
                editar = e->beditar->isEnabled();
                e->rdprecomil->setItemIndex(mil);
                e->rdestilo->setItemIndex(estilo);
                e->chkWhatsApp->setChecked(true);
                e->BREIMPRIMIR->click();
                return 0;
            }
            ++contatos; // the WhatsApp contacts: cancelled
            return 0;
        };
        TFpesqConta f;
        ativar(&f);
        periodo(f);
        f.bextrato->setFocus();
        QTest::keyClick(f.bextrato, Qt::Key_Return);
        QVERIFY(!editar); // not ADMIN
        QCOMPARE(contatos, 1);
        QCOMPARE(coluna(f, "IDCONTA"), QStringList({"98", "99", "100"})); // the grid follows
        const QStringList pdfs = QDir(PastaPDF).entryList({"*.pdf"}, QDir::Files);
        QCOMPARE(pdfs, QStringList({"REL_CAIXA_01032025_1.pdf"}));
        const QString texto = pdfText(PastaPDF + "/" + pdfs.first());
        QVERIFY2(texto.contains("Caixa Diario"), qPrintable(texto));
        QVERIFY(texto.contains("01/03/2025 a 31/03/2025"));
        for (const QString &t : tem)
            QVERIFY2(texto.contains(t), qPrintable(t + "\n" + texto));
        for (const QString &t : naoTem)
            QVERIFY2(!texto.contains(t), qPrintable(t + "\n" + texto));
        // The right-aligned fine weights and the user names beside them read as two columns.
        if (tem.contains("Usuário")) {
            const double vao = vaoEntrePalavras(PastaPDF + "/" + pdfs.first(), "Fino", "Usuário");
            QVERIFY2(vao >= 2.5, qPrintable(QStringLiteral("%1 mm").arg(vao)));
        }
        const auto linha = [&](const QString &historico) {
            for (const QString &l : texto.split('\n')) {
                if (l.contains(historico))
                    return l.simplified();
            }
            return QString();
        };
        // "99" before "100": numbers, not texts.
        QVERIFY(texto.indexOf("TARIFA") < texto.indexOf("DEPOSITO"));
        QVERIFY(texto.indexOf("DEPOSITO") < texto.indexOf("SAQUE"));
        QVERIFY2(linha("TARIFA").endsWith("85,00"), qPrintable(linha("TARIFA")));
        QVERIFY2(linha("DEPOSITO").endsWith("135,00"), qPrintable(linha("DEPOSITO")));
        QVERIFY2(linha("SAQUE").endsWith("115,00"), qPrintable(linha("SAQUE")));
        QVERIFY(!texto.contains("REMESSA"));
    }

    // A statement of several pages: the opening balance is printed once, above the first
    // row; the pages after it repeat the column titles only, so that no figure there passes
    // for the balance carried forward.
    void openingBalanceOnTheFirstPageOnly_data()
    {
        QTest::addColumn<int>("precoMil");
        QTest::addColumn<int>("estilo");
        QTest::newRow("normal") << 1 << 0;
        QTest::newRow("extended") << 1 << 1;
        QTest::newRow("normal, price per mil") << 0 << 0;
        QTest::newRow("extended, price per mil") << 0 << 1;
    }
    void openingBalanceOnTheFirstPageOnly()
    {
        QFETCH(int, precoMil);
        QFETCH(int, estilo);
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        for (int i = 0; i < 120; ++i)
            lanc(QString::number(200 + i), "10/03/2025", "7", "C", "R", "C", 1, 0,
                 QStringLiteral("LINHA %1").arg(i));
        instalarLayouts();
        env.dialogHandler = [&](QDialog *d) {
            if (auto *e = qobject_cast<TFextratocaixa *>(d)) {
                e->rdprecomil->setItemIndex(precoMil);
                e->rdestilo->setItemIndex(estilo);
                e->chkWhatsApp->setChecked(true);
                e->BREIMPRIMIR->click();
            }
            return 0;
        };
        TFpesqConta f;
        ativar(&f);
        periodo(f);
        f.bextrato->click();
        const QStringList arquivos = pdfs();
        QCOMPARE(arquivos.size(), 1);
        QProcess p;
        p.start("pdftotext", {"-layout", PastaPDF + "/" + arquivos.first(), "-"});
        QVERIFY(p.waitForFinished(30000));
        const QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
        QVERIFY2(paginas.size() >= 3, qPrintable(QString::number(paginas.size())));
        QCOMPARE(paginas.first().count("Saldo anterior"), 1);
        QVERIFY2(linha(paginas.first(), "Saldo anterior").endsWith("100,00"),
                 qPrintable(linha(paginas.first(), "Saldo anterior")));
        for (int i = 1; i < paginas.size(); ++i) {
            if (paginas.at(i).trimmed().isEmpty())
                continue;
            QVERIFY2(!paginas.at(i).contains("Saldo anterior"), qPrintable(paginas.at(i)));
            QVERIFY2(paginas.at(i).contains("Sub-Total"), qPrintable(paginas.at(i)));
        }
    }

    void nothingToPrint()
    {
        TestDatabase db;
        TestEnvironment env;
        caixa("N");
        env.dialogHandler = [&](QDialog *d) {
            if (auto *e = qobject_cast<TFextratocaixa *>(d))
                e->BREIMPRIMIR->click();
            return 0;
        };
        TFpesqConta f;
        ativar(&f);
        periodo(f, "1/1/2026", "31/1/2026");
        f.bextrato->click();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages.first().text, "Não existem dados filtrados para impressão");
        QCOMPARE(env.messages.first().title, "Atenção");
    }
};

QTEST_MAIN(TestUpesqconta)
#include "tst_upesqconta.moc"
