/*
 * Checks the client posting rules without any form. `CalculaLancamento` turns mode, value, price,
 * gross, purity and the open-value flag into value and fine. `ConferirLancCliente` answers with a
 * numbered refusal and the field to focus, or with nothing when it accepts. `LinhasLancCliente`
 * and `TextoAuditoriaLancCliente` build the saved row and its audit text. Every check row starts
 * from the same valid posting and changes one thing, so the number that comes back shows which
 * check runs first.
 */
#include "data/ufuncoes.h"
#include "postings/ulancclientesregras.h"

#include <QtTest>

// The client posting's rules without a screen: amounts, checks, rows and the audit text.
class TestUlancclientesregras : public QObject
{
    Q_OBJECT

private:
    // A posting that passes every check: a money debit of 1000 at 250.
    static LancClienteEntrada valida()
    {
        // The fine of 4 is 1000 / 250, the same figures as the "money typed" row. A
        // `bloqueiaLimite` of "1" keeps the limit check off, as the "limit: not blocked" row
        // shows.
        LancClienteEntrada e;
        e.tipo = LancDebito;
        e.codigo = "10";
        e.temData = true;
        e.valor = 1000;
        e.mil = 250;
        e.fino = 4;
        e.historico = "SAQUE";
        e.modo = 1;
        e.moedaConta = "2";
        e.bloqueiaLimite = "1";
        return e;
    }

private slots:
    // Modo 0 is gold and modo 1 is money, going by the row names. `valorAberto` tells whether the
    // typed value is kept as it is or worked out from the gross.
    void amounts_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("bruto");
        QTest::addColumn<double>("teor");
        QTest::addColumn<bool>("valorAberto");
        QTest::addColumn<double>("novoValor");
        QTest::addColumn<double>("fino");
        // Gold: a fine of 10 × 90% = 9, and a value of 9 × 300 = 2700.
        QTest::newRow("gold with purity") << 0 << 0.0 << 300.0 << 10.0 << 90.0 << false << 2700.0
                                          << 9.0;
        // With no purity the whole gross is fine: 10, so the value is 10 × 300 = 3000.
        QTest::newRow("gold without purity") << 0 << 0.0 << 300.0 << 10.0 << 0.0 << false
                                             << 3000.0 << 10.0;
        // In gold the typed 55 is ignored. A gross of −10 is taken as 0, so value and fine are
        // both 0.
        QTest::newRow("gold, negative gross counts as 0")
            << 0 << 55.0 << 300.0 << -10.0 << 90.0 << false << 0.0 << 0.0;
        // Money with the value open: the 1000 stays and the fine is 1000 / 250 = 4.
        QTest::newRow("money typed") << 1 << 1000.0 << 250.0 << 0.0 << 0.0 << true << 1000.0
                                     << 4.0;
        // Money with the value closed and a gross of 4: the fine is 4 and the value is 4 × 250 =
        // 1000.
        QTest::newRow("money by gross") << 1 << 0.0 << 250.0 << 4.0 << 0.0 << false << 1000.0
                                        << 4.0;
        // With the value closed and no gross, the typed 700 is kept and the fine is 0.
        QTest::newRow("money, value closed, no gross")
            << 1 << 700.0 << 250.0 << 0.0 << 0.0 << false << 700.0 << 0.0;
        // With a price of 0 the fine comes out 0 rather than a division by zero.
        QTest::newRow("money without price") << 1 << 1000.0 << 0.0 << 0.0 << 0.0 << true
                                             << 1000.0 << 0.0;
    }
    void amounts()
    {
        QFETCH(int, modo);
        QFETCH(double, valor);
        QFETCH(double, mil);
        QFETCH(double, bruto);
        QFETCH(double, teor);
        QFETCH(bool, valorAberto);
        QFETCH(double, novoValor);
        QFETCH(double, fino);
        // Only value and fine are compared; the result may carry other figures too.
        const ValoresLancamento r = CalculaLancamento(modo, valor, mil, bruto, teor, valorAberto);
        QCOMPARE(r.valor, novoValor);
        QCOMPARE(r.fino, fino);
    }

    // Each row breaks the valid posting one way; the first check to refuse it answers.
    void checksInTheirOrder_data()
    {
        // Each row holds a change applied to a copy of `valida()`. A number of 0 means accepted,
        // and an empty focus means the refusal names no field.
        QTest::addColumn<std::function<void(LancClienteEntrada &)>>("mudar");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("foco");
        using M = std::function<void(LancClienteEntrada &)>;
        QTest::newRow("valid") << M([](LancClienteEntrada &) {}) << 0 << "";
        // Both the account and the date are broken, but the account check (1) comes before the
        // date check (6).
        QTest::newRow("no account, and no date") << M([](LancClienteEntrada &e) {
            e.codigo.clear();
            e.temData = false;
        }) << 1 << "";
        QTest::newRow("transfer without credit account") << M([](LancClienteEntrada &e) {
            e.tipo = LancDebitoCredito;
            // For a transfer, an account of spaces only counts as missing and gives refusal 2 at
            // `ecod`, not refusal 1.
            e.codigo = " ";
        }) << 2 << "ecod";
        // `codigoDebito` is left at its default (empty), so the debit account is missing: refusal
        // 3 at `ecodDebito`.
        QTest::newRow("transfer without debit account")
            << M([](LancClienteEntrada &e) { e.tipo = LancCreditoDebito; }) << 3 << "ecodDebito";
        QTest::newRow("no kind") << M([](LancClienteEntrada &e) { e.tipo = -1; }) << 4 << "";
        // The credit and debit accounts are both "10": refusal 5, focused on `ecod`.
        QTest::newRow("same account twice") << M([](LancClienteEntrada &e) {
            e.tipo = LancCreditoDebito;
            e.codigoDebito = "10";
        }) << 5 << "ecod";
        // A missing date alone gives refusal 6 here; the value of 0, which would be refusal 7,
        // comes later.
        QTest::newRow("no date, no value") << M([](LancClienteEntrada &e) {
            e.temData = false;
            e.valor = 0;
        }) << 6 << "";
        // A date typed wrong is refused at the date's place, and takes the focus.
        QTest::newRow("date typed wrong") << M([](LancClienteEntrada &e) {
            e.temData = false;
            e.dataInvalida = "31/02/2024";
            e.valor = 0;
        }) << 6 << "edata";
        // A negative value counts the same as no value.
        QTest::newRow("no value") << M([](LancClienteEntrada &e) { e.valor = -5; }) << 7 << "";
        // A history of spaces only counts as no history.
        QTest::newRow("no history") << M([](LancClienteEntrada &e) { e.historico = "  "; }) << 8
                                    << "";
        QTest::newRow("no price") << M([](LancClienteEntrada &e) { e.mil = 0; }) << 9 << "";
        // Gold with the default gross (none set) gives refusal 10.
        QTest::newRow("gold without gross") << M([](LancClienteEntrada &e) { e.modo = 0; }) << 10
                                            << "";
        QTest::newRow("gold without purity") << M([](LancClienteEntrada &e) {
            e.modo = 0;
            e.bruto = 10;
        }) << 11 << "";
        QTest::newRow("gold without purity allowed") << M([](LancClienteEntrada &e) {
            e.modo = 0;
            e.bruto = 10;
            // `contaLancOuroSemTeor` set to "S" lifts the purity rule, so the same posting is
            // accepted.
            e.contaLancOuroSemTeor = "S";
        }) << 0 << "";
        QTest::newRow("gold rules only for client accounts") << M([](LancClienteEntrada &e) {
            e.modo = 0;
            // `tipo3` set to "F" skips the gold rules, so a gold posting with no gross passes.
            e.tipo3 = "F";
        }) << 0 << "";
        QTest::newRow("price under the minimum") << M([](LancClienteEntrada &e) {
            // The minimum price applies when the account currency is "1": 279.99 is under 280 and
            // refused.
            e.moedaConta = "1";
            e.milMinimo = 280;
            e.mil = 279.99;
        }) << 12 << "";
        QTest::newRow("price at the minimum") << M([](LancClienteEntrada &e) {
            e.moedaConta = "1";
            e.milMinimo = 280;
            // The minimum itself is allowed, so the comparison is strictly "below".
            e.mil = 280;
        }) << 0 << "";
        QTest::newRow("price under the minimum, with the right") << M([](LancClienteEntrada &e) {
            e.moedaConta = "1";
            e.milMinimo = 280;
            e.mil = 279.99;
            e.liberaMilAbaixoMinimo = true;
        }) << 0 << "";
        // With the default currency "2" the minimum is not applied, so even 100 against 280
        // passes.
        QTest::newRow("minimum for a money client") << M([](LancClienteEntrada &e) {
            e.milMinimo = 280;
            e.mil = 100;
        }) << 0 << "";
        // Builds a limit case with kind of limit 2 and an available balance of 100 − 80 = 20. The
        // refusal needs flag "2" and no right to exceed the limit.
        const auto limite = [](double valor, const QString &flag, bool direito) {
            return M([=](LancClienteEntrada &e) {
                e.valor = valor;
                e.bloqueiaLimite = flag;
                e.liberaContaSemLimite = direito;
                e.tipoLimite = 2;
                e.saldoDisponivel = 100 + -80.0;
            });
        };
        // 20 against 20 passes; only an amount above the balance is refused.
        QTest::newRow("limit: 20 of 20") << limite(20, "2", false) << 0 << "";
        QTest::newRow("limit: 20.01 of 20") << limite(20.01, "2", false) << 13 << "";
        QTest::newRow("limit: with the right") << limite(5000, "2", true) << 0 << "";
        QTest::newRow("limit: not blocked") << limite(5000, "1", false) << 0 << "";
        // With kind of limit 1 the fine, 4, is weighed against the balance: 4 > 3.99, so refusal
        // 13.
        QTest::newRow("limit in gold counts the fine") << M([](LancClienteEntrada &e) {
            e.bloqueiaLimite = "2";
            e.tipoLimite = 1;
            e.saldoDisponivel = 3.99;
        }) << 13 << "";
        // A credit is not held to the limit, even with a balance of −500.
        QTest::newRow("no limit on a credit") << M([](LancClienteEntrada &e) {
            e.tipo = LancCredito;
            e.bloqueiaLimite = "2";
            e.saldoDisponivel = -500;
        }) << 0 << "";
        // A transfer is not held to the limit either.
        QTest::newRow("no limit on a transfer") << M([](LancClienteEntrada &e) {
            e.tipo = LancDebitoCredito;
            e.codigoDebito = "20";
            e.bloqueiaLimite = "2";
            e.saldoDisponivel = -500;
        }) << 0 << "";
    }
    void checksInTheirOrder()
    {
        QFETCH(std::function<void(LancClienteEntrada &)>, mudar);
        QFETCH(int, numero);
        QFETCH(QString, foco);
        LancClienteEntrada e = valida();
        mudar(e);
        // An empty result means accepted; its number is then read as 0.
        const auto recusa = ConferirLancCliente(e);
        QCOMPARE(recusa ? recusa->numero : 0, numero);
        if (recusa)
            QCOMPARE(recusa->foco, foco);
    }

    // The default available balance, with the limit blocked, is enough for the valid debit to be
    // refused. The message carries a carriage return between its two lines.
    void limitMessageHasItsLineBreak()
    {
        LancClienteEntrada e = valida();
        e.bloqueiaLimite = "2";
        QCOMPARE(ConferirLancCliente(e)->mensagem,
                 QStringLiteral("Usuário sem permissão,\rConta com limite estourado"));
        // Called with the further arguments 1 and 12, the same posting is accepted.
        QVERIFY(!ConferirLancCliente(e, 1, 12));
    }

    void auditTextOfAGoldDebit()
    {
        // These globals come out in the audit text as `CODUSUARIO` and `CODEMPRESA`.
        CodUsuario = "3";
        CodEmpresa = "1";
        LancClienteEntrada e = valida();
        e.modo = 0;
        e.valor = 2700;
        e.bruto = 10;
        e.teor = 90;
        e.fino = 9;
        e.mil = 300;
        // The "C" passed here comes out as `TIPO3 = C`. A plain debit gives a single row.
        QList<LancamentoConta> linhas = LinhasLancCliente(e, QDate(2026, 3, 2), "C");
        QCOMPARE(linhas.size(), 1);
        // The row is never saved, so its id is set by hand so that it appears as `IDCONTA = 41`.
        linhas[0].idConta = "41";
        // The name passed in comes out as `NOME`. A gold debit ends the text with `TIPO1 = D` and
        // `TIPO2 = O`.
        QCOMPARE(TextoAuditoriaLancCliente(linhas[0], "MARIA"),
                 QStringLiteral("IDCONTA = 41 ;  VALOR = 2700 ;  DATA = 02/03/2026 ;  TIPO3 = C ;  "
                                "TIPO4 = C ;  BRUTO = 10 ;  TEOR = 90 ;  FINO = 9 ;  MIL = 300 ;  "
                                "HISTORICO = SAQUE ;  CODUSUARIO = 3 ;  CODIGO = 10 ;  "
                                "NOME = MARIA ;  CODEMPRESA = 1 ;  TIPO1 = D ;  "
                                "DATA = 02/03/2026 TIPO2 = O ; "));
    }
};

// No GUI application is created, which is enough for rules that have no form.
QTEST_GUILESS_MAIN(TestUlancclientesregras)
#include "tst_ulancclientesregras.moc"
