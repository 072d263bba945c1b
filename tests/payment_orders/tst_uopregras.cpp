/*
 * Checks the rules behind the order list: the four calculated text columns built from an order's
 * fields, the state picture and the posting history text. Each rule reads fields through a
 * LeitorCampoOP function, so the tests hand it a lambda over a hash or over one fixed value. No
 * dataset is needed. Data-driven rows pair the payment kind and the Pix key kind with every text
 * expected from them.
 */
#include "payment_orders/uopregras.h"

#include <QtTest>

// The calculated columns of the order list and the history of an order's postings.
class TestUopregras : public QObject
{
    Q_OBJECT

private slots:
    void calculatedColumns_data()
    {
        // Each row gives the payment kind, the Pix key kind and the key, then the four texts
        // expected from them. A null QVariant plays a database null, and a null payment kind gives
        // the same texts as kind 0.
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QVariant>("pixTipo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("tipoTexto");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("pixTexto");
        QTest::addColumn<QString>("relatorio");
        const QString cpf = QStringLiteral("123.456.789-01");
        const QString cnpj = QStringLiteral("12345678000199");
        const QVariant nulo;
        QTest::newRow("deposit") << QVariant(0) << nulo << cpf << "Depósito"
                                 << "12345-6"
                                 << ""
                                 << "Dep. 12345-6 / 0001 / ITAU";
        QTest::newRow("no kind reads as deposit") << nulo << nulo << ""
                                                  << "Depósito"
                                                  << "12345-6"
                                                  << ""
                                                  << "Dep. 12345-6 / 0001 / ITAU";
        QTest::newRow("boleto") << QVariant(1) << nulo << ""
                                << "Boleto"
                                << "BOL-77"
                                << ""
                                << "Boleto: BOL-77 Bco ITAU";
        QTest::newRow("in hand") << QVariant(2) << QVariant(0) << cpf << "Em Mãos"
                                 << "Em Mãos"
                                 << ""
                                 << "Em Mãos";
        QTest::newRow("Pix CPF with punctuation")
            << QVariant(3) << QVariant(0) << cpf << "Pix" << cpf << "CPF"
            << "Pix CPF : " + cpf;
        // With key kind 0 or null the label follows the key itself. The punctuated eleven-digit
        // key reads CPF, fourteen bare digits read CNPJ, and an empty key falls to CPF.
        QTest::newRow("Pix 14 digits")
            << QVariant(3) << QVariant(0) << cnpj << "Pix" << cnpj << "CNPJ"
            << "Pix CNPJ : " + cnpj;
        QTest::newRow("Pix empty key") << QVariant(3) << QVariant(0) << ""
                                       << "Pix"
                                       << ""
                                       << "CPF"
                                       << "Pix CPF : ";
        QTest::newRow("Pix no key type") << QVariant(3) << nulo << cpf << "Pix" << cpf << "CPF"
                                         << "Pix CPF : " + cpf;
        QTest::newRow("Pix e-mail") << QVariant(3) << QVariant(1) << "a@b.com"
                                    << "Pix"
                                    << "a@b.com"
                                    << "E-Mail"
                                    << "Pix E-Mail : a@b.com";
        QTest::newRow("Pix phone") << QVariant(3) << QVariant(2) << "(65) 99999-0000"
                                   << "Pix"
                                   << "(65) 99999-0000"
                                   << "Celular"
                                   << "Pix Celular : (65) 99999-0000";
        // The report text shortens the random-key label to "Chave Ale", while the Pix column
        // spells it out.
        QTest::newRow("Pix random") << QVariant(3) << QVariant(3) << "abc-123"
                                    << "Pix"
                                    << "abc-123"
                                    << "Chave Aleatória"
                                    << "Pix Chave Ale : abc-123";
        // Kind 7 still gets the deposit's type and document texts, but its report text is empty.
        QTest::newRow("unknown kind") << QVariant(7) << nulo << cpf << "Depósito"
                                      << "12345-6"
                                      << ""
                                      << "";
    }
    void calculatedColumns()
    {
        QFETCH(QVariant, tipo);
        QFETCH(QVariant, pixTipo);
        QFETCH(QString, chave);
        // Only these fields exist. QHash::value gives an invalid QVariant for any other name.
        const QHash<QString, QVariant> linha = {
            {"TIPOPAGAMENTO", tipo}, {"PIXTIPO", pixTipo}, {"PIXCHAVE", chave},
            {"CONTA", "12345-6"},    {"AGENCIA", "0001"},  {"BANCO", "ITAU"},
            {"DOCUMENTO", "BOL-77"},
        };
        // The reader captures linha by reference, so it is used only inside this function.
        const LeitorCampoOP campo = [&](const QString &nome) { return linha.value(nome); };
        QTEST(CalcTipoPagamento(campo), "tipoTexto");
        QTEST(CalcDocPagamento(campo), "documento");
        QTEST(CalcPixTipo(campo), "pixTexto");
        QTEST(CalcDocPagamentoRel(campo), "relatorio");
    }

    void statePicture()
    {
        // Null and the out-of-range 9 both fall to picture "0"; states 0 to 3 map to their own
        // digit.
        for (const auto &[situacao, figura] : QList<QPair<QVariant, QString>>{
                 {QVariant(), "0"}, {0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {9, "0"}}) {
            // The reader ignores the field name, so whichever field ImgSituacao asks for gets the
            // state.
            const LeitorCampoOP campo = [&](const QString &) { return situacao; };
            QCOMPARE(ImgSituacao(campo), figura);
        }
    }

    void historyCutAtHundred()
    {
        OrdemOP o;
        o.codops = QStringLiteral("123");
        o.remetente = QString(50, QLatin1Char('R'));
        o.favorecido = QString(50, QLatin1Char('F'));
        // Prefix 9 + payer 50 + " / " 3 + payee 50 makes 112 characters before the code. The text
        // is cut to 100, so it ends in 38 of the Fs.
        const QString h = HistoricoOP(QStringLiteral("Pag. OP: "), o);
        QCOMPARE(h.size(), 100);
        QVERIFY(h.startsWith("Pag. OP: RRR"));
        QVERIFY(h.endsWith("FFF")); // the code fell off the end
        o.remetente = QStringLiteral("JOAO");
        o.favorecido = QStringLiteral("MARIA");
        // With short names the text stays under 100 characters (28 here), so it is kept whole,
        // code included.
        QCOMPARE(HistoricoOP(QStringLiteral("Taxa OP: "), o),
                 QStringLiteral("Taxa OP: JOAO / MARIA Nº:123"));
    }
};

// Runs without a GUI application, since these rules need no widgets.
QTEST_GUILESS_MAIN(TestUopregras)
#include "tst_uopregras.moc"
