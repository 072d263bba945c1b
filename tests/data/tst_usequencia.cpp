#include "data/usequencia.h"

#include <QtTest>

class TestUsequencia : public QObject
{
    Q_OBJECT

private slots:
    void keyColumn_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::newRow("ANALIZEOURO") << "ANALIZEOURO" << "IDANALIZE";
        QTest::newRow("EMPRESA") << "EMPRESA" << "CODEMPRESA";
        QTest::newRow("ANALIZEOURO_COTACOES") << "ANALIZEOURO_COTACOES" << "IDCOTACAO";
        QTest::newRow("AUDITORIA") << "AUDITORIA" << "CODAUDITORIA";
        QTest::newRow("CONTA") << "CONTA" << "IDCONTA";
        QTest::newRow("FINO") << "FINO" << "CODFINO";
        QTest::newRow("OPS") << "OPS" << "CODOPS";
        QTest::newRow("OPS_HISTORICO") << "OPS_HISTORICO" << "CODHISTORICO";
        QTest::newRow("PESSOAS") << "PESSOAS" << "CODPESSOA";
        QTest::newRow("USUARIO") << "USUARIO" << "CODUSUARIO";
        QTest::newRow("OPS_LIQUIDACAO") << "OPS_LIQUIDACAO" << "CODOPLIQUIDACAO";
        QTest::newRow("other table") << "BANCOS" << "CODIGO";
        QTest::newRow("letter case is exact") << "conta" << "CODIGO";
    }
    void keyColumn()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, campo);
        QCOMPARE(CampoChaveSequencia(tabela), campo);
    }

    void nextOfStored_data()
    {
        QTest::addColumn<QString>("proximo");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("41") << "41" << "42";
        QTest::newRow("zero") << "0" << "1";
        QTest::newRow("letters") << "abc" << "1";
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("blanks around") << " 7 " << "8";
        QTest::newRow("decimal") << "4.5" << "1";
        QTest::newRow("past 32 bits") << "999999999999" << "1000000000000";
    }
    void nextOfStored()
    {
        QFETCH(QString, proximo);
        QFETCH(QString, codigo);
        QCOMPARE(CodigoSeguinte(proximo), codigo);
    }
};

QTEST_GUILESS_MAIN(TestUsequencia)
#include "tst_usequencia.moc"
