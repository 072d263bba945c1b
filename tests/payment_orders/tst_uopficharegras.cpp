/*
 * Tests the pure checks and calculations of the order sheet and of liquidation, each called
 * directly with plain values. ChecaFichaOP takes a FichaOP and the usaDebito parameter and returns
 * the first failure, with its message and the name of the box to focus, or nothing. Separate tests
 * cover the value/fine/price links, the default price, the boxes shown per payment kind, the payee
 * search statement, gathering marked orders for liquidation, and which liquidation states allow
 * confirm and cancel.
 */
#include "payment_orders/uopficharegras.h"
#include "payment_orders/uopliquidacao.h"

#include <QtTest>

// The order sheet's and the liquidation's rules, without a screen or a database.
class TestUopficharegras : public QObject
{
    Q_OBJECT

private slots:
    void checksInOrder_data()
    {
        // Columns: the usaDebito parameter, comma-separated tags naming what to blank, and the
        // expected message and box; both are empty when the sheet must pass.
        QTest::addColumn<QString>("usaDebito");
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("componente");
        QTest::newRow("complete") << "S"
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("no emission before anything") << "S"
                                                     << "emissao,valor,mil"
                                                     << "Data emissão não informada."
                                                     << "editemissao";
        QTest::newRow("no value") << "S"
                                  << "valor,mil"
                                  << "Valor da OP não informada."
                                  << "editvalor";
        QTest::newRow("negative value") << "S"
                                        << "negativo"
                                        << "Valor da OP não informada."
                                        << "editvalor";
        QTest::newRow("debit without price") << "S"
                                             << "mil,fino"
                                             << "Preço Mil não informado"
                                             << "EditMil";
        QTest::newRow("debit without fine") << "S"
                                            << "fino"
                                            << "Quantidade em fino não informada."
                                            << "EditFino";
        QTest::newRow("no debit code: price not asked") << "S"
                                                        << "semdebito,mil,fino"
                                                        << ""
                                                        << "";
        QTest::newRow("parameter empty: price not asked") << ""
                                                          << "mil,fino"
                                                          << ""
                                                          << "";
        QTest::newRow("parameter N: price not asked") << "N"
                                                      << "mil,fino"
                                                      << ""
                                                      << "";
        QTest::newRow("character outside WIN1252") << "S"
                                                   << "rupia"
                                                   << "Caractere não permitido: \"\u20b9\""
                                                   << "EditFavorecido";
        QTest::newRow("euro sign is WIN1252") << "S"
                                              << "euro"
                                              << ""
                                              << "";
    }
    void checksInOrder()
    {
        QFETCH(QString, usaDebito);
        QFETCH(QString, ajuste);
        QFETCH(QString, mensagem);
        QFETCH(QString, componente);
        FichaOP f;
        f.emissao = QDate(2026, 12, 10);
        f.valor = 1000;
        f.debitoCodigo = "12";
        f.mil = 250;
        f.fino = 4;
        f.favorecido = "MARIA";
        // Each tag blanks one field of the complete baseline, which passes on its own (the
        // "complete" row).
        const QStringList a = ajuste.split(',', Qt::SkipEmptyParts);
        if (a.contains("emissao"))
            f.emissao = QDate();
        if (a.contains("valor"))
            f.valor = 0;
        if (a.contains("negativo"))
            f.valor = -5;
        if (a.contains("mil"))
            f.mil = 0;
        if (a.contains("fino"))
            f.fino = 0;
        if (a.contains("semdebito"))
            f.debitoCodigo = "  ";
        if (a.contains("rupia"))
            f.favorecido = QString::fromUtf8("JOÃO \u20b9");
        if (a.contains("euro"))
            f.favorecido = QString::fromUtf8("JOÃO \u20ac");
        // An empty result is compared as empty strings, so one comparison covers both pass and
        // failure.
        const auto falha = ChecaFichaOP(f, usaDebito);
        QCOMPARE(falha ? falha->mensagem : QString(), mensagem);
        QCOMPARE(falha ? falha->componente : QString(), componente);
    }

    // Each text of the sheet is checked, under the box that holds it.
    void everyTextBoxIsChecked()
    {
        // For every text box, finds which FichaOP member TextoFicha reads for that box. Each
        // member is set to "x" in turn; the first member that makes TextoFicha return "x" is
        // taken. That member then gets a character the check rejects, and the failure must point
        // at the same box.
        for (const CampoTextoFicha &c : CamposTextoFicha()) {
            FichaOP f;
            f.emissao = QDate(2026, 12, 10);
            f.valor = 1;
            QString *membro = nullptr;
            for (QString FichaOP::*m :
                 {&FichaOP::conta, &FichaOP::agencia, &FichaOP::banco, &FichaOP::documento,
                  &FichaOP::favorecido, &FichaOP::cpfcnpj, &FichaOP::endereco, &FichaOP::bairro,
                  &FichaOP::cidade, &FichaOP::remetente, &FichaOP::observacao, &FichaOP::compraOuro,
                  &FichaOP::debitoCodigo, &FichaOP::pixChave}) {
                f.*m = "x";
                if (TextoFicha(f, c.componente) == "x" && !membro)
                    membro = &(f.*m);
                f.*m = QString();
            }
            QVERIFY2(membro, qPrintable(c.componente));
            *membro = QString::fromUtf8("\u0141");
            // usaDebito is empty and emission and value are set, so no earlier check fires before
            // the character check.
            const auto falha = ChecaFichaOP(f, "");
            QVERIFY(falha);
            QCOMPARE(falha->componente, c.componente);
        }
    }

    void valueLinks_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("fino");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("finoCalculado");
        QTest::addColumn<double>("valorCalculado");
        // Fine is value / price (1000 / 250 = 4) and value is fine × price (5 × 250 = 1250). A
        // zero or negative price gives 0 for both.
        QTest::newRow("1000 at 250") << 1000.0 << 5.0 << 250.0 << 4.0 << 1250.0;
        QTest::newRow("no price") << 1000.0 << 5.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative price") << 1000.0 << 5.0 << -250.0 << 0.0 << 0.0;
        QTest::newRow("no value, no fine") << 0.0 << 0.0 << 250.0 << 0.0 << 0.0;
    }
    void valueLinks()
    {
        QFETCH(double, valor);
        QFETCH(double, fino);
        QFETCH(double, mil);
        QFETCH(double, finoCalculado);
        QFETCH(double, valorCalculado);
        QCOMPARE(CalculaFinoOP(valor, mil), finoCalculado);
        QCOMPARE(CalculaValorOP(fino, mil), valorCalculado);
    }

    void defaultPriceToTheEvenHundred_data()
    {
        QTest::addColumn<double>("padrao");
        QTest::addColumn<double>("proposto");
        // Rounds to the nearest hundred, with a tie going to the even hundred: 350 goes up to 400
        // and 250 goes down to 200, while 149.99 and 151 go to the nearer 100 and 200.
        QTest::newRow("350") << 350.0 << 400.0;
        QTest::newRow("250") << 250.0 << 200.0;
        QTest::newRow("149.99") << 149.99 << 100.0;
        QTest::newRow("151") << 151.0 << 200.0;
        QTest::newRow("none") << 0.0 << 0.0;
    }
    void defaultPriceToTheEvenHundred()
    {
        QFETCH(double, padrao);
        QFETCH(double, proposto);
        QCOMPARE(PrecoMilPadraoFicha(padrao), proposto);
    }

    void boxesPerKind_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("visiveis");
        QTest::newRow("Deposito") << 0 << QStringList{"EditAgencia", "EditBanco", "EditConta"};
        QTest::newRow("Boleto") << 1 << QStringList{"EditBanco", "EditDocumento"};
        QTest::newRow("Em Mãos") << 2 << QStringList{};
        QTest::newRow("Pix") << 3 << QStringList{"EditChavePix", "cbTipoChave"};
        // A kind outside 0 to 3 shows the deposit boxes.
        QTest::newRow("unknown kind reads as deposit")
            << 7 << QStringList{"EditAgencia", "EditBanco", "EditConta"};
    }
    void boxesPerKind()
    {
        QFETCH(int, tipo);
        QFETCH(QStringList, visiveis);
        QStringList obtidos = ComponentesVisiveisPorTipo(tipo).values();
        obtidos.sort();
        QCOMPARE(obtidos, visiveis);
        // Every box shown for a kind must also be in the list of kind-dependent boxes.
        for (const QString &c : obtidos)
            QVERIFY(ComponentesDoTipo().contains(c));
    }

    // A field name from the settings never reaches the statement unchecked.
    void payeeStatementTakesKnownFieldsOnly()
    {
        // An unknown field name from the settings falls back to FAVORECIDO, so neither the
        // injected text nor its ordering reaches the statement.
        const CondicaoSql ruim = MontaSqlFavorecidos("favorecido; drop table ops", "AB", "1");
        QVERIFY(!ruim.texto.contains("drop"));
        QVERIFY(ruim.texto.contains("and FAVORECIDO like :texto"));
        QVERIFY(ruim.texto.endsWith("order by FAVORECIDO"));
        const CondicaoSql tipo = MontaSqlFavorecidos("tipopagamento", "3", "1");
        QVERIFY(tipo.texto.contains("cast(TIPOPAGAMENTO as varchar(11)) like :texto"));
        // The numeric field is cast to text for the like test, and the second parameter wraps the
        // search text in wildcards ("3" becomes "%3%").
        QCOMPARE(tipo.parametros.value(1).second.toString(), QString("%3%"));
    }

    // Cancelled and taken orders stay out; the last order gives the sender.
    void gatheringSkipsCancelledAndTaken()
    {
        // Order 2 (second field 3) and order 3 (third field "S") are left out. The total is 100.10
        // + 200.20 + 0.01 = 300.31, and the sender "B" comes from order 5, the last one kept.
        const QList<OrdemMarcadaLiq> marcadas = {{"1", 0, "N", 100.10, "A"},
                                                 {"2", 3, "N", 500, "C"},
                                                 {"3", 2, "S", 700, "D"},
                                                 {"4", 1, "N", 200.20, "B"},
                                                 {"5", 2, " ", 0.01, "B"}};
        const ReuniaoLiquidacao r = ReunirLiquidacao(marcadas);
        QCOMPARE(r.codigos, (QStringList{"1", "4", "5"}));
        QCOMPARE(r.total, 300.31);
        QCOMPARE(r.remetente, QString("B"));
        QVERIFY(
            ReunirLiquidacao({{"2", 3, "N", 500, "C"}, {"3", 0, "S", 1, "D"}}).codigos.isEmpty());
    }

    void liquidationStates_data()
    {
        QTest::addColumn<QVariant>("situacao");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<bool>("cancela");
        // A null situation reads as open. A confirmed liquidation can still be cancelled; a
        // cancelled one can be neither confirmed nor cancelled.
        QTest::newRow("null") << QVariant() << true << true;
        QTest::newRow("open") << QVariant(0) << true << true;
        QTest::newRow("confirmed") << QVariant(1) << false << true;
        QTest::newRow("cancelled") << QVariant(2) << false << false;
    }
    void liquidationStates()
    {
        QFETCH(QVariant, situacao);
        QFETCH(bool, confirma);
        QFETCH(bool, cancela);
        QCOMPARE(LiquidacaoConfirmavel(SituacaoLiquidacao(situacao)), confirma);
        QCOMPARE(LiquidacaoCancelavel(SituacaoLiquidacao(situacao)), cancela);
    }

    void liquidationChecks()
    {
        LiquidacaoOP l;
        l.data = QDate(2026, 12, 10);
        // A name of only spaces counts as missing and is reported on edNome; a CPF/CNPJ of one
        // space is reported on edCpfCnpj.
        l.nome = "  ";
        l.cpfcnpj = "123";
        QCOMPARE(ChecaLiquidacao(l)->mensagem, QString("Nome/Razão não informado."));
        QCOMPARE(ChecaLiquidacao(l)->componente, QString("edNome"));
        l.nome = "ANA";
        l.cpfcnpj = " ";
        QCOMPARE(ChecaLiquidacao(l)->componente, QString("edCpfCnpj"));
        l.cpfcnpj = "123";
        QVERIFY(!ChecaLiquidacao(l));
        l.data = QDate();
        QCOMPARE(ChecaLiquidacao(l)->mensagem, QString("Data não informada."));
    }
};

QTEST_GUILESS_MAIN(TestUopficharegras)
#include "tst_uopficharegras.moc"
