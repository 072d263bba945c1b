/*
 * Table-driven checks of two functions from the parameters rules, run without a screen.
 * ConferirCampoParametro takes a CampoParametro and a typed value and returns a message, which is
 * empty when the value is accepted. The field is looked up by column name in
 * CamposConferidosParametros through the campo helper. ColunasAlteradas takes column names, new
 * values and old values and returns the names of the columns whose value changed, in column order.
 */
#include "registries/uparametrosregras.h"

#include <QDate>
#include <QtTest>

// The checks of the parameters form and the columns a save writes, without a screen.
class TestUparametrosregras : public QObject
{
    Q_OBJECT

private:
    // Returns the first listed field whose coluna matches, or a default-constructed one when none
    // does, so a misspelt column in the data table fails the QCOMPARE in fieldChecks rather than
    // testing an empty field.
    static CampoParametro campo(const QString &coluna)
    {
        for (const CampoParametro &c : CamposConferidosParametros())
            if (c.coluna == coluna)
                return c;
        return {};
    }

private slots:
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("nomeado"); // empty: accepted

        // Account fields take digits only: an empty value and "0123" pass, while a letter, SQL
        // text or a leading blank fail, and the whole value appears quoted in the message.
        QTest::newRow("account empty") << "CONTA_TICKET"
                                       << ""
                                       << "";
        QTest::newRow("account digits") << "CONTA_TICKET"
                                        << "0123"
                                        << "";
        QTest::newRow("account letter") << "CONTA_COFRE"
                                        << "12a"
                                        << "\"12a\"";
        QTest::newRow("account injection") << "CODCONTACAIXA"
                                           << "1 or 1=1"
                                           << "\"1 or 1=1\"";
        QTest::newRow("account spaces") << "CONTA_TRANSITO"
                                        << " 5"
                                        << "\" 5\"";
        // List fields take comma-separated codes, with blanks and single quotes allowed around
        // them; for "5,x" only the bad item "x" is quoted, while for "5;7" and the injection text
        // the whole value is the quoted item.
        QTest::newRow("list empty") << "CONTA_REMESSSA_OURO"
                                    << ""
                                    << "";
        QTest::newRow("list spaced") << "CONTA_REMESSSA_OURO"
                                     << " 5 , 7 "
                                     << "";
        QTest::newRow("list quoted") << "CONTA_CLIENTE_EXCLUIDA"
                                     << "'5','7'"
                                     << "";
        QTest::newRow("list semicolon") << "CONTA_REMESSSA_OURO"
                                        << "5;7"
                                        << "\"5;7\"";
        QTest::newRow("list letter") << "CONTA_CLIENTE_EXCLUIDA"
                                     << "5,x"
                                     << "\"x\"";
        QTest::newRow("list injection") << "CONTA_REMESSSA_OURO"
                                        << "5) or (1=1"
                                        << "\"5) or (1=1\"";
        // Index fields take a number with at most one comma: "2307,454" and "2088" pass, while a
        // point, a second comma or a trailing comma as in "2088," fail.
        QTest::newRow("index default") << "PARAMETRO1"
                                       << "2307,454"
                                       << "";
        QTest::newRow("index integer") << "PARAMETRO2"
                                       << "2088"
                                       << "";
        QTest::newRow("index empty") << "PARAMETRO2"
                                     << ""
                                     << "";
        QTest::newRow("index point") << "PARAMETRO1"
                                     << "2307.454"
                                     << "\"2307.454\"";
        QTest::newRow("index two commas") << "PARAMETRO1"
                                          << "2,3,4"
                                          << "\"2,3,4\"";
        QTest::newRow("index bare comma") << "PARAMETRO2"
                                          << "2088,"
                                          << "\"2088,\"";
    }

    void fieldChecks()
    {
        QFETCH(QString, coluna);
        QFETCH(QString, valor);
        QFETCH(QString, nomeado);
        const CampoParametro c = campo(coluna);
        QCOMPARE(c.coluna, coluna);
        const QString mensagem = ConferirCampoParametro(c, valor);
        // The message is printed on failure, so a wrong rejection shows its own text.
        if (nomeado.isEmpty()) {
            QVERIFY2(mensagem.isEmpty(), qPrintable(mensagem));
            return;
        }
        // The label check strips only one trailing ':' from rotulo, so the message need only hold
        // the label's text before the colon.
        QVERIFY2(mensagem.contains(nomeado), qPrintable(mensagem));
        // The message names the form's field, as the user sees it.
        QVERIFY2(mensagem.contains(c.rotulo.chopped(c.rotulo.endsWith(':') ? 1 : 0)),
                 qPrintable(mensagem));
    }

    // Rows compare three columns A, B and C by position. A null QVariant matches only another
    // null, so null to "" and "S" to null count as changes while two nulls do not; C changes from
    // 2.5 to 2.75.
    void changedColumns_data()
    {
        QTest::addColumn<QVariantList>("valores");
        QTest::addColumn<QVariantList>("antigos");
        QTest::addColumn<QStringList>("alteradas");

        const QVariant nulo;
        QTest::newRow("untouched, null included")
            << QVariantList{"5", nulo, 2.5} << QVariantList{"5", nulo, 2.5} << QStringList{};
        QTest::newRow("null to empty is a change")
            << QVariantList{"", nulo, 2.5} << QVariantList{nulo, nulo, 2.5} << QStringList{"A"};
        QTest::newRow("value to null")
            << QVariantList{"5", nulo, 2.5} << QVariantList{"5", "S", 2.5} << QStringList{"B"};
        QTest::newRow("two changes")
            << QVariantList{"6", "N", 2.5} << QVariantList{"5", "S", 2.5} << QStringList{"A", "B"};
        QTest::newRow("number") << QVariantList{"5", nulo, 2.75} << QVariantList{"5", nulo, 2.5}
                                << QStringList{"C"};
    }

    void changedColumns()
    {
        QFETCH(QVariantList, valores);
        QFETCH(QVariantList, antigos);
        QFETCH(QStringList, alteradas);
        // With A going from "5" to "6" and B from "S" to "N", the answer is {"A", "B"}, in the
        // order of the names passed in.
        QCOMPARE(ColunasAlteradas({"A", "B", "C"}, valores, antigos), alteradas);
    }
};

// The GUI-less main is used because nothing here creates a widget.
QTEST_GUILESS_MAIN(TestUparametrosregras)
#include "tst_uparametrosregras.moc"
