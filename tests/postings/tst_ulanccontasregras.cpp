/*
 * Exercises, without a screen, the rule functions behind account postings. LinhasLancConta turns
 * an entry into posting rows, CalculaLancConta derives value and fine, and ConferirLancConta
 * checks an entry field by field. The helpers for the closing price, the closing account kinds and
 * the kind texts are tested too. Each data-driven test starts from valida, an entry that passes
 * every check, and changes only the fields under test, so a failure points at those fields.
 */
#include "data/ufuncoes.h"
#include "postings/ulanccontasregras.h"

#include <QtTest>

// Lets QTest::addColumn and QFETCH hold the enum in their data tables; without it those templates
// do not compile for FormaLanc.
Q_DECLARE_METATYPE(FormaLanc)

// The rules of the employee, expense, closing and gold-remittance postings without a screen.
class TestUlanccontasregras : public QObject
{
    Q_OBJECT

private:
    // A posting of the form that passes every check.
    static LancContaEntrada valida(FormaLanc forma)
    {
        LancContaEntrada e;
        // An expense gets "T" (transfer), so its checks of the debited account and of equal
        // accounts are reached; every other form gets "C".
        e.tipo = forma == FormaLanc::Despesa ? "T" : "C";
        // The two codes differ so a transfer passes the equal-accounts check until the "iguais"
        // spoil sets the debit code to " 7".
        e.codigo = "7";
        e.codigoDebito = "9";
        e.temData = true;
        e.valor = 27600;
        e.bruto = 100;
        e.mil = 300;
        e.teor = 92;
        e.fino = 92;
        e.historico = "X";
        e.modo = 0;
        return e;
    }
    // "null" for a null column, else the number.
    static QString coluna(const std::optional<double> &v)
    {
        // Turns an optional row column into text, so a table row can expect "null" apart from a
        // real 0.
        return v ? QString::number(*v) : QStringLiteral("null");
    }

private slots:
    void init()
    {
        // QtTest runs init before each test function, so every test sees the same user and company
        // codes.
        CodUsuario = "3";
        CodEmpresa = "1";
    }

    // The table of what sets the four postings apart, row by row.
    void rowsFollowTheTable_data()
    {
        QTest::addColumn<FormaLanc>("forma");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<double>("bruto");
        QTest::addColumn<double>("fino");
        // Each string is one expected row, columns separated by single spaces; with tipo "T" an
        // expense yields two rows.
        QTest::addColumn<QStringList>("linhas"); // codigo tipo1 tipo2 tipo3 tipo4 bruto teor fino
        using F = FormaLanc;
        // In these rows tipo2 is "O" for modo 0 and "R" for modo 1, while the gold remittance row
        // below gets "O" even with modo 1.
        QTest::newRow("employee credit")
            << F::Funcionario << "C" << 1 << 0.0 << 2.0 << QStringList{"7 C R F N 0 0 2"};
        QTest::newRow("employee debit, fine 0 kept")
            << F::Funcionario << "D" << 1 << 0.0 << 0.0 << QStringList{"7 D R F C 0 0 0"};
        // Unlike the employee row, an expense in money nulls gross, purity and fine instead of
        // keeping 0.
        QTest::newRow("expense debit in money")
            << F::Despesa << "D" << 1 << 0.0 << 0.0 << QStringList{"7 D R D C null null null"};
        QTest::newRow("expense credit in gold")
            << F::Despesa << "C" << 0 << 10.0 << 7.5 << QStringList{"7 C O D C 10 null 7.5"};
        // One transfer yields a credit row on codigo 7, then a debit row on codigoDebito 9, both
        // carrying the same fine.
        QTest::newRow("expense transfer")
            << F::Despesa << "T" << 1 << 0.0 << 0.5
            << QStringList{"7 C R D C null null 0.5", "9 D R D C null null 0.5"};
        QTest::newRow("closing in money")
            << F::Fechamento << "D" << 1 << 0.0 << 100.0 << QStringList{"7 D R O N 0 0 100"};
        QTest::newRow("remittance in gold")
            << F::Fechamento << "C" << 0 << 100.0 << 0.0 << QStringList{"7 C O O N 100 0 0"};
        // The entry says "C", yet the row comes out "D", so the remittance ignores the kind typed
        // in.
        QTest::newRow("gold remittance, kind ignored")
            << F::RemessaOuro << "C" << 1 << 0.0 << 0.0 << QStringList{"7 D O D N null null null"};
    }
    void rowsFollowTheTable()
    {
        QFETCH(FormaLanc, forma);
        QFETCH(QString, tipo);
        QFETCH(int, modo);
        QFETCH(double, bruto);
        QFETCH(double, fino);
        QFETCH(QStringList, linhas);
        LancContaEntrada e = valida(forma);
        e.tipo = tipo;
        e.modo = modo;
        e.bruto = bruto;
        // Purity 0 shows which forms keep a 0 column and which turn it to null.
        e.teor = 0;
        e.fino = fino;
        // 0.1 + 0.2 is not exactly 0.3 in binary doubles, so this feeds each row a value off by a
        // tiny fraction.
        e.valor = 0.1 + 0.2;
        // The date given here must reach every row unchanged.
        const QList<LancamentoConta> r = LinhasLancConta(forma, e, QDate(2026, 3, 2));
        QCOMPARE(r.size(), linhas.size());
        for (int i = 0; i < r.size(); ++i) {
            const LancamentoConta &l = r[i];
            const QString obtida =
                QStringList{l.codigo, l.tipo1,         l.tipo2,        l.tipo3,
                            l.tipo4,  coluna(l.bruto), coluna(l.teor), coluna(l.fino)}
                    .join(' ');
            QCOMPARE(obtida, linhas[i]);
            QCOMPARE(l.valor, 0.3); // the value as its text reads
            QCOMPARE(l.mil, 300.0);
            QCOMPARE(l.data, QDate(2026, 3, 2));
            // Rows come back with no account id yet.
            QVERIFY(l.idConta.isEmpty());
        }
    }

    void amounts_data()
    {
        QTest::addColumn<FormaLanc>("forma");
        QTest::addColumn<int>("modo");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("novoValor");
        QTest::addColumn<double>("fino");
        using F = FormaLanc;
        // value 500, price 250, gross 10
        QTest::newRow("employee: value over price") << F::Funcionario << 0 << 90.0 << 500.0 << 2.0;
        // Worked: gross 10 at purity 75 gives fine 10 × 75 / 100 = 7.5, and 7.5 × price 250 =
        // 1875. The employee row above gets 500 / 250 = 2, and the closing row with no purity uses
        // the full gross, 10 × 250 = 2500.
        QTest::newRow("expense gold") << F::Despesa << 0 << 75.0 << 1875.0 << 7.5;
        QTest::newRow("expense gold without purity") << F::Despesa << 0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("expense money") << F::Despesa << 1 << 75.0 << 500.0 << 2.0;
        QTest::newRow("closing gold without purity") << F::Fechamento << 0 << 0.0 << 2500.0 << 10.0;
        QTest::newRow("remittance without purity") << F::RemessaOuro << 0 << 0.0 << 0.0 << 0.0;
        // Purity 92 gives fine 9.2, and 9.2 × 250 = 2300; with no purity the remittance yields 0,
        // unlike the closing.
        QTest::newRow("remittance") << F::RemessaOuro << 0 << 92.0 << 2300.0 << 9.2;
    }
    void amounts()
    {
        QFETCH(FormaLanc, forma);
        QFETCH(int, modo);
        QFETCH(double, teor);
        QFETCH(double, novoValor);
        QFETCH(double, fino);
        // Value 500, price 250 and gross 10 are fixed; only the form, modo and purity vary by row.
        const ValoresLancamento r = CalculaLancConta(forma, modo, 500, 250, 10, teor, true);
        QCOMPARE(r.valor, novoValor);
        QCOMPARE(r.fino, fino);
        // The employee's fine needs both value and price.
        QCOMPARE(CalculaLancConta(FormaLanc::Funcionario, 1, 500, 0, 0, 0, true).fino, 0.0);
    }

    // Each form's checks in its order: the entry is spoilt one field at a time, each spoil
    // refused by the next check while the earlier ones pass.
    void checksInOrder_data()
    {
        QTest::addColumn<FormaLanc>("forma");
        QTest::addColumn<QStringList>("estragos");
        QTest::addColumn<QStringList>("mensagens");
        // The same text is expected from every form whose kind is missing.
        const QString semTipo = "Obrigatório definir se \"Credito\" ou \"Debito\"";
        // Spoils accumulate, and the first failing check wins, so each list runs from the last
        // check back to the first: codigo is checked before tipo, which is checked before data,
        // and so on.
        QTest::newRow("employee") << FormaLanc::Funcionario
                                  << QStringList{"mil",  "historico", "valor",
                                                 "data", "tipo",      "codigo"}
                                  << QStringList{"Ouro mil e obrigatório",
                                                 "Histórico e obrigatório",
                                                 "Valor e obrigatório",
                                                 "Data e obrigatório",
                                                 semTipo,
                                                 "Destino do lancamento e obrigatório"};
        QTest::newRow("expense transfer")
            << FormaLanc::Despesa << QStringList{"mil",    "historico", "valor",  "data",
                                                 "iguais", "tipo",      "debito", "codigo"}
            << QStringList{"Ouro mil e obrigatório",
                           "Histórico e obrigatório",
                           "Valor e obrigatório",
                           "Data e obrigatório",
                           "Conta de Crédito e Débito não podem ser iguais.",
                           semTipo,
                           "Conta de Débito do lancamento e obrigatório",
                           "Conta de Crédito do lancamento e obrigatório"};
        // The closing checks no amount.
        QTest::newRow("closing") << FormaLanc::Fechamento
                                 << QStringList{"mil",  "valor", "bruto", "historico",
                                                "data", "tipo",  "codigo"}
                                 << QStringList{"",
                                                "",
                                                "",
                                                "Histórico e obrigatório",
                                                "Data e obrigatório",
                                                semTipo,
                                                "Destino do lancamento e obrigatório"};
        // The remittance checks purity and gross, yet stops at the date: its kind and destination
        // are never refused here.
        QTest::newRow("gold remittance")
            << FormaLanc::RemessaOuro
            << QStringList{"teor", "bruto", "mil", "historico", "valor", "data"}
            << QStringList{"Teor e obrigatório",     "Bruto e obrigatório",
                           "Ouro mil e obrigatório", "Histórico e obrigatório",
                           "Valor e obrigatório",    "Data e obrigatório"};
    }
    void checksInOrder()
    {
        QFETCH(FormaLanc, forma);
        QFETCH(QStringList, estragos);
        QFETCH(QStringList, mensagens);
        LancContaEntrada e = valida(forma);
        // A passing entry gives an empty result; only a refusal carries a message.
        QVERIFY(!ConferirLancConta(forma, e));
        // No spoil is undone, so at step i every field spoilt earlier is still bad.
        for (int i = 0; i < estragos.size(); ++i) {
            const QString &c = estragos[i];
            if (c == "mil")
                e.mil = 0;
            if (c == "historico")
                e.historico = "  ";
            if (c == "valor")
                e.valor = -1;
            if (c == "bruto")
                e.bruto = 0;
            if (c == "teor")
                e.teor = 0;
            if (c == "data")
                e.temData = false;
            if (c == "tipo")
                e.tipo.clear();
            if (c == "iguais")
                e.codigoDebito = " 7";
            // The "tipo" spoil before it cleared the kind, and the debited account is only asked
            // of a transfer, so the kind is set back to "T".
            if (c == "debito") {
                e.tipo = "T";
                e.codigoDebito.clear();
            }
            if (c == "codigo")
                e.codigo.clear();
            const auto r = ConferirLancConta(forma, e);
            // An empty string in the table means this spoil was not refused at all.
            QCOMPARE(r ? r->mensagem : QString(), mensagens[i]);
        }
        // The debited account of a transfer, and the one destination of a plain posting.
        LancContaEntrada t = valida(FormaLanc::Despesa);
        // A debit code of blanks counts as missing.
        t.codigoDebito = " ";
        QCOMPARE(ConferirLancConta(FormaLanc::Despesa, t)->mensagem,
                 QStringLiteral("Conta de Débito do lancamento e obrigatório"));
        // foco names "ecodDebito", the field the refusal points at.
        QCOMPARE(ConferirLancConta(FormaLanc::Despesa, t)->foco, QStringLiteral("ecodDebito"));
        // As a plain debit, a missing codigo is told as the one destination, not as the credit
        // account a transfer asks for.
        t.tipo = "D";
        t.codigo.clear();
        QCOMPARE(ConferirLancConta(FormaLanc::Despesa, t)->mensagem,
                 QStringLiteral("Destino do lancamento e obrigatório"));
        // A date typed wrong is told as invalid, where a missing one would be.
        for (FormaLanc forma : {FormaLanc::Funcionario, FormaLanc::Despesa,
                                FormaLanc::Fechamento, FormaLanc::RemessaOuro}) {
            LancContaEntrada d = valida(forma);
            d.temData = false;
            // With the typed text kept, the missing date is reported as invalid, quoting what was
            // typed, on every form.
            d.dataInvalida = "31/02/2024";
            const auto r = ConferirLancConta(forma, d);
            QVERIFY(r);
            QCOMPARE(r->mensagem, QStringLiteral("Data inválida: \"31/02/2024\". Digite a data "
                                                 "como dd/mm/aaaa."));
            QCOMPARE(r->foco, QStringLiteral("edata"));
        }
    }

    void closingPriceAndAccounts()
    {
        // Company "1" takes the first price when it is non-zero, else the second; company "2"
        // always takes the second.
        QCOMPARE(PrecoMilFechamento("1", 310.456, 345.67).value_or(-1), 310.456);
        QCOMPARE(PrecoMilFechamento("1", 0, 345.67).value_or(-1), 345.67);
        QCOMPARE(PrecoMilFechamento("2", 310.456, 345.67).value_or(-1), 345.67);
        // Both prices 0 give no price at all.
        QVERIFY(!PrecoMilFechamento("1", 0, 0));
        QCOMPARE(TiposContaFechamento("12", {12, 15}), (QStringList{"O", "C"}));
        // The code is trimmed before it is matched against the number list, so " 15 " matches 15.
        QCOMPARE(TiposContaFechamento(" 15 ", {12, 15}), (QStringList{"O", "C"}));
        QCOMPARE(TiposContaFechamento("16", {12, 15}), QStringList{"O"});
        QCOMPARE(TiposContaFechamento("12", {}), QStringList{"O"});
        // "12x" is not a whole number, so it matches nothing and only "O" is returned.
        QCOMPARE(TiposContaFechamento("12x", {12}), QStringList{"O"});
    }

    void kindTexts()
    {
        QCOMPARE(TipoLancPeloTexto("Credito"), QStringLiteral("C"));
        QCOMPARE(TipoLancPeloTexto("Debito"), QStringLiteral("D"));
        QCOMPARE(TipoLancPeloTexto("Crédito/Débito"), QStringLiteral("T"));
        // Text that names no kind gives a null QString.
        QCOMPARE(TipoLancPeloTexto(""), QString());
    }
};

// Builds main on a QCoreApplication, so the tests run with no GUI.
QTEST_GUILESS_MAIN(TestUlanccontasregras)
#include "tst_ulanccontasregras.moc"
