/*
 * Table-driven tests of the access checks: the date gate between the local date, the server's date
 * and the user's last access, the refusal message for each outcome, the audit text for a changed
 * working date, recognition of configuration errors, the analysis-only command-line switch and the
 * database port text. Each function is called directly with its inputs as arguments, so the rows
 * set up nothing else.
 */
#include "app/uvalidadatas.h"

#include <QtTest>

class TestUvalidadatas : public QObject
{
    Q_OBJECT

private slots:
    void dateGates_data()
    {
        QTest::addColumn<QDate>("local");
        QTest::addColumn<QDate>("server");
        QTest::addColumn<QDate>("lastAccess");
        QTest::addColumn<int>("result");
        const QDate today(2026, 12, 13);
        // The data table holds the outcome as an int, so each expected enum value is converted
        // here and the result is converted the same way below.
        const int ok = int(ValidacaoDatas::Valida);
        const int differs = int(ValidacaoDatas::ServidorDiferente);
        const int after = int(ValidacaoDatas::UltimoAcessoPosterior);
        // The server date must equal the local date exactly, so a day either way fails. After
        // that, a last access earlier than or on the same day passes, and a null date, meaning
        // never accessed, also passes.
        QTest::newRow("same day, accessed yesterday") << today << today << today.addDays(-1) << ok;
        QTest::newRow("same day, accessed today") << today << today << today << ok;
        QTest::newRow("never accessed") << today << today << QDate() << ok;
        QTest::newRow("server a day ahead") << today << today.addDays(1) << QDate() << differs;
        QTest::newRow("server a day behind") << today << today.addDays(-1) << QDate() << differs;
        // The server's date is checked first, even when the last access is also wrong.
        QTest::newRow("both wrong") << today << today.addDays(1) << today.addDays(5) << differs;
        // Only a last access later than today is refused.
        QTest::newRow("last access tomorrow") << today << today << today.addDays(1) << after;
        // The last access may be the same day, as here, or in the previous year, as in the next
        // row.
        QTest::newRow("next day after that access")
            << today.addDays(1) << today.addDays(1) << today.addDays(1) << ok;
        QTest::newRow("year turn") << QDate(2027, 1, 1) << QDate(2027, 1, 1)
                                   << QDate(2026, 12, 31) << ok;
    }
    void dateGates()
    {
        QFETCH(QDate, local);
        QFETCH(QDate, server);
        QFETCH(QDate, lastAccess);
        QFETCH(int, result);
        QCOMPARE(int(ValidarDatasAcesso(local, server, lastAccess)), result);
    }

    // Each refusal outcome has its own fixed text, and Valida yields an empty string.
    void refusalTexts()
    {
        QCOMPARE(MensagemDatasAcesso(ValidacaoDatas::ServidorDiferente),
                 QStringLiteral("Data do sistema diferente do Servidor de dados Verifique"));
        QCOMPARE(MensagemDatasAcesso(ValidacaoDatas::UltimoAcessoPosterior),
                 QStringLiteral("Data do sistema inferior a data do ultimo acesso do usuario !"));
        QVERIFY(MensagemDatasAcesso(ValidacaoDatas::Valida).isEmpty());
    }

    // The first date is the current one and the second the working date. Equal dates give no text,
    // while different dates give one sentence with both dates in dd/MM/yyyy form.
    void workingDateAuditText()
    {
        QVERIFY(TextoAuditoriaDataLancamento(QDate(2026, 12, 13), QDate(2026, 12, 13)).isEmpty());
        QCOMPARE(TextoAuditoriaDataLancamento(QDate(2026, 12, 13), QDate(2026, 12, 1)),
                 QStringLiteral("Acessou o Sistema com data de lançamento alterada, data atual "
                                "13/12/2026 Data de lançamento 01/12/2026"));
    }

    // A message counts as a configuration error when it contains "TIBConnection" anywhere, in any
    // letter case. An empty message does not count.
    void configurationError_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("configuration");
        QTest::newRow("connection") << "TIBConnection : unavailable database" << true;
        QTest::newRow("small letters") << "erro tibconnection x" << true;
        QTest::newRow("other") << "violation of PRIMARY or UNIQUE KEY" << false;
        QTest::newRow("empty") << "" << false;
    }
    void configurationError()
    {
        QFETCH(QString, message);
        QFETCH(bool, configuration);
        QCOMPARE(ErroDeConfiguracao(message), configuration);
    }

    // The switch counts only as the first argument, dash included, in any letter case. Arguments
    // after it do not matter, and a switch in a later position is ignored.
    void analysisOnlySwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("analysisOnly");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("capitals") << QStringList{"-SOMENTEANALISE"} << true;
        QTest::newRow("small letters") << QStringList{"-somenteanalise"} << true;
        QTest::newRow("mixed") << QStringList{"-SomenteAnalise", "x"} << true;
        QTest::newRow("second argument") << QStringList{"x", "-SOMENTEANALISE"} << false;
        QTest::newRow("without dash") << QStringList{"SOMENTEANALISE"} << false;
    }
    void analysisOnlySwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, analysisOnly);
        QCOMPARE(PedeSomenteAnalise(arguments), analysisOnly);
    }

    // An empty or non-numeric port becomes the default 3050, and a numeric one is returned as
    // given.
    void portText_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << "" << "3050";
        QTest::newRow("not a number") << "abc" << "3050";
        QTest::newRow("given") << "3051" << "3051";
    }
    void portText()
    {
        QFETCH(QString, port);
        QFETCH(QString, text);
        QCOMPARE(TextoPortaBanco(port), text);
    }
};

QTEST_GUILESS_MAIN(TestUvalidadatas)
#include "tst_uvalidadatas.moc"
