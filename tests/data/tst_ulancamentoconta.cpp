/*
 * Tests the posting layer against a fresh TestDatabase and a TestEnvironment in each test. Rows
 * built by linha are numbered by hand or by NumerarTransferencia, saved by GravarLancamentosConta
 * together with an audit text and an optional callback for work after the commit, and read back
 * through conta. init sets the globals CodEmpresa, CodUsuario and DataSistema, which the saved
 * rows carry as codempresa and codusuario. The tests also cover the test hooks RecuperarConexao
 * and AntesDoCommitParaTestes, value rounding by ValorLancamento, the audit text builder, client
 * balances and the person lookup.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulancamentoconta.h"
#include "data/usequencia.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QtTest>

// The ledger writer of the posting forms: rows, ids, links, one save, the audit row after it.
class TestUlancamentoconta : public QObject
{
    Q_OBJECT

private:
    static LancamentoConta linha(const QString &codigo, const QString &tipo1)
    {
        // Builds a row with fixed type codes and amounts and leaves idConta unset. Each test
        // either sets idConta itself or lets NumerarTransferencia number the row. bruto and teor
        // are left unset so they can be checked as null.
        LancamentoConta l;
        l.codigo = codigo;
        l.tipo1 = tipo1;
        l.data = QDate(2026, 3, 2);
        l.tipo2 = "R";
        l.tipo3 = "C";
        l.tipo4 = "C";
        l.valor = 1000;
        l.mil = 250;
        l.historico = "PAGAMENTO";
        return l;
    }
    static QSqlQuery conta(const QString &id)
    {
        // Column order matters: tests read the columns by index, with 6 as debito_idconta and 7 as
        // credito_idconta.
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select codigo, tipo1, valor, bruto, teor, fino, debito_idconta, "
                                  "credito_idconta, codusuario, datadigitacao, horario, codempresa "
                                  "from conta where idconta = ?",
                                  {id});
        // The query is returned on its first row. If no row has that id, every value() is invalid.
        q.next();
        return q;
    }
    // Makes the server refuse a row whose history is `historico`.
    static void recusarHistorico(const QString &historico)
    {
        // A server exception and a before-insert trigger on CONTA reject any row whose history
        // matches, so a save fails in the middle of a transaction.
        ExecutarSql(DM->Con, "create exception E_TESTE 'linha recusada pelo teste'");
        ExecutarSql(DM->Con, QStringLiteral("create trigger CONTA_TESTE for CONTA active before "
                                            "insert as begin if (new.historico = '%1') then "
                                            "exception E_TESTE; end")
                                 .arg(historico));
    }

private slots:
    void init()
    {
        // Runs before each test, so each posting is stamped with company 1 and user 4.
        CodEmpresa = "1";
        CodUsuario = "4";
        DataSistema = QDate(2026, 3, 5);
    }

    void singleRowLeavesUngivenAmountsNullAndFillsTheStamp()
    {
        TestDatabase db;
        TestEnvironment env;
        env.clock = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15));
        LancamentoConta l = linha("10", "D");
        // A single row comes with its own id, so no numbering is needed.
        l.idConta = "7";
        l.fino = 4.0;
        // The audit text is stored word for word as the conteudo of the one audit row.
        GravarLancamentosConta({l}, "IDCONTA = 7 ; ");

        QSqlQuery q = conta("7");
        QCOMPARE(q.value(0).toString(), QStringLiteral("10"));
        QCOMPARE(q.value(2).toDouble(), 1000.0);
        QVERIFY(q.value(3).isNull()); // bruto
        QVERIFY(q.value(4).isNull()); // teor
        QCOMPARE(q.value(5).toDouble(), 4.0);
        QVERIFY(q.value(6).isNull());
        QVERIFY(q.value(7).isNull());
        QCOMPARE(q.value(8).toString(), QStringLiteral("4"));
        QCOMPARE(q.value(9).toDate(), QDate(2026, 3, 5));
        // The time column comes from the TestEnvironment clock, set above to 14:30:15.
        QCOMPARE(q.value(10).toTime(), QTime(14, 30, 15));
        QCOMPARE(q.value(11).toString(), QStringLiteral("1"));
        QCOMPARE(db.count("AUDITORIA", "operacao = 'INCLUSAO' and tabela = 'CONTA'"), 1);
        QCOMPARE(TextoCampo(ValorSql(DM->Con, "select conteudo from auditoria")),
                 QStringLiteral("IDCONTA = 7 ; "));
    }

    void transferTakesCreditIdFirstAndLinksBothRows()
    {
        TestDatabase db;
        TestEnvironment env;
        LancamentoConta credito = linha("20", "C"), debito = linha("10", "D");
        // On an empty database the credit side takes the first id and the debit side the next one:
        // 1 and 2.
        NumerarTransferencia(credito, debito);
        QCOMPARE(credito.idConta, QStringLiteral("1"));
        QCOMPARE(debito.idConta, QStringLiteral("2"));
        GravarLancamentosConta({debito, credito}, "X");
        // Each row points to its partner: the credit row (id 1) holds debito_idconta 2, and the
        // debit row (id 2) holds credito_idconta 1. The order of the rows passed to the save does
        // not change this.
        QCOMPARE(conta("1").value(6).toString(), QStringLiteral("2"));
        QVERIFY(conta("1").value(7).isNull());
        QCOMPARE(conta("2").value(7).toString(), QStringLiteral("1"));
        QVERIFY(conta("2").value(6).isNull());
    }

    // The second row of a transfer refused by the server: nothing stays, nothing is audited,
    // the error reaches the caller; the ids taken stay used.
    void refusedSecondRowUndoesTheWholeTransfer()
    {
        TestDatabase db;
        TestEnvironment env;
        recusarHistorico("FALHA");
        LancamentoConta credito = linha("20", "C"), debito = linha("10", "D");
        // Only the second row saved, the debit, is refused, so the credit row already inserted
        // must be rolled back with it.
        debito.historico = "FALHA";
        NumerarTransferencia(credito, debito);
        bool depois = false;
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 GravarLancamentosConta({credito, debito}, "X",
                                                        [&] { depois = true; }));
        QCOMPARE(db.count("CONTA"), 0);
        QCOMPARE(db.count("AUDITORIA"), 0);
        // The after-commit callback never runs when the save fails.
        QVERIFY(!depois);
        // Ids 1 and 2 were used by the numbering, so the sequence has moved on to 3 even though no
        // rows remain.
        QCOMPARE(ProximoCodigo("CONTA"), QStringLiteral("3"));
    }

    // Work after the commit never undoes the save: its failure is shown.
    void failureAfterCommitIsShownAndThePostingStands()
    {
        TestDatabase db;
        TestEnvironment env;
        LancamentoConta l = linha("10", "C");
        l.idConta = "1";
        // The callback throws after the commit. The error is caught and shown to the user, and
        // nothing is rolled back.
        GravarLancamentosConta({l}, "X", [] { throw DatabaseError("impressora sem papel"); });
        QCOMPARE(db.count("CONTA"), 1);
        QCOMPARE(db.count("AUDITORIA"), 1);
        QCOMPARE(env.messages.size(), 1);
        QVERIFY(env.messages[0].text.contains("impressora sem papel"));
        QCOMPARE(env.messages[0].title, QStringLiteral("Erro salvando dados"));
    }

    // The connection drops under the commit of a transfer: the posting ids tell whether it
    // went in. Only a save that is there gets its audit row and its receipt, and the user is
    // told the truth either way.
    void lostConnectionUnderTheCommit_data()
    {
        // committed says whether the transaction really reached the server before the drop.
        // connectionBack says whether reconnecting succeeds. error is text the caller's exception
        // must contain, and an empty error means no exception at all.
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("connectionBack");
        QTest::addColumn<QString>("error");
        QTest::newRow("committed before the drop") << true << true << QString();
        QTest::newRow("not committed") << false << true << "NÃO foram gravados";
        QTest::newRow("connection not back") << true << false << "não foi possível saber";
    }
    void lostConnectionUnderTheCommit()
    {
        QFETCH(bool, committed);
        QFETCH(bool, connectionBack);
        QFETCH(QString, error);
        TestDatabase db;
        TestEnvironment env;
        // Global hook called after a failed commit. It reconnects and reports whether the
        // connection came back, which lets the writer check for the posting ids.
        RecuperarConexao = [&] {
            DM->Reconectar();
            return connectionBack;
        };
        // Runs just before the commit. Committing here and then throwing a read error acts like a
        // commit the server accepted whose reply was lost.
        AntesDoCommitParaTestes = [committed] {
            if (committed)
                DM->trans.commit();
            throw DatabaseError("Unable to commit transaction\n"
                                "-Error reading data from the connection");
        };
        LancamentoConta credito = linha("20", "C"), debito = linha("10", "D");
        NumerarTransferencia(credito, debito);
        int recibos = 0;
        QString thrown;
        try {
            GravarLancamentosConta({debito, credito}, "X", [&] { ++recibos; });
        } catch (const DatabaseError &e) {
            thrown = e.message();
        }
        // Both hooks are globals and are cleared before any check, because a failing QVERIFY
        // returns early and would otherwise leave them set for later tests.
        RecuperarConexao = nullptr;
        AntesDoCommitParaTestes = nullptr;
        QVERIFY2(error.isEmpty() ? thrown.isEmpty() : thrown.contains(error), qPrintable(thrown));
        // Row counts are only read when the database can be reached again.
        if (connectionBack) {
            QCOMPARE(db.count("CONTA"), committed ? 2 : 0);
            QCOMPARE(db.count("AUDITORIA"), committed ? 1 : 0);
        }
        // The receipt callback runs once, only when the save is known to be in; every error case
        // reports through the exception.
        QCOMPARE(recibos, error.isEmpty() ? 1 : 0);
        // In this path the errors go to the caller, not to a message box.
        QVERIFY(env.messages.isEmpty());
    }

    void valueIsStoredWithItsFifteenDigits_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("gravado");
        // The sum 0.1 + 0.2 is 0.30000000000000004 as a double. Keeping 15 significant digits
        // stores 0.3.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
        QTest::newRow("1234567.891") << 1234567.891 << 1234567.891;
        QTest::newRow("2700") << 2700.0 << 2700.0;
        // 1000 / 3 keeps 15 significant digits: three before the decimal point and twelve after
        // it.
        QTest::newRow("a third") << 1000.0 / 3 << 333.333333333333;
    }
    void valueIsStoredWithItsFifteenDigits()
    {
        QFETCH(double, valor);
        QFETCH(double, gravado);
        QCOMPARE(ValorLancamento(valor), gravado);
    }

    void auditTermsAreSeparatedAsTheTrailReadsThem()
    {
        TextoAuditoriaConta t;
        // Each term reads "NAME = value". Numbers use a decimal comma and dates use
        // day/month/year. Passing false drops the " ; " after the term, so DATA runs straight into
        // TIPO2.
        t.termo("IDCONTA", "7").termo("VALOR", 1234.5).termo("DATA", QDate(2026, 12, 3), false);
        t.termo("TIPO2", "O");
        QCOMPARE(t.texto(),
                 QStringLiteral("IDCONTA = 7 ;  VALOR = 1234,5 ;  DATA = 03/12/2026 TIPO2 = O ; "));
    }

    // Credits minus debits of the client's postings in any currency, of this company only.
    void balanceOfAClientAccount()
    {
        TestDatabase db;
        const auto lancar = [](const QString &id, const QString &codigo, const QString &tipo1,
                               const QString &tipo3, double valor, double fino,
                               const QString &empresa = "1") {
            ExecutarSql(DM->Con,
                        "insert into conta (codempresa, idconta, codigo, tipo1, tipo2, tipo3, "
                        "valor, fino) values (?, ?, ?, ?, 'R', ?, ?, ?)",
                        {empresa, id, codigo, tipo1, tipo3, valor, fino});
        };
        // Company 1 rows for client 10 with tipo3 C count toward its balance. The F row, the
        // company 2 row and client 11 do not.
        lancar("1", "10", "C", "C", 500, 2);
        lancar("2", "10", "D", "C", 80, 0.5);
        lancar("3", "10", "C", "F", 1000, 9); // another kind of account
        lancar("4", "10", "C", "C", 1000, 9, "2");
        // The row with idconta 0 is also left out: the money balance is 500 - 80 = 420, not 1420.
        lancar("0", "10", "C", "C", 1000, 9);
        lancar("5", "11", "D", "C", 1000, 9);
        QCOMPARE(SaldoContaCliente("10", false), 420.0);
        // true sums fino instead of valor: 2 - 0.5 = 1.5.
        QCOMPARE(SaldoContaCliente("10", true), 1.5);
        // A client with no postings has a balance of 0, with no error.
        QCOMPARE(SaldoContaCliente("12", false), 0.0);
    }

    void personLookUpFindsOnlyActivePersonsOfTheTypesAndCompany()
    {
        TestDatabase db;
        const auto pessoa = [](const QString &empresa, const QString &codigo, const QString &tipo,
                               const QString &status) {
            ExecutarSql(DM->Con,
                        "insert into pessoas (codempresa, codpessoa, tipo, status, nome, tipo2, "
                        "limite, bloqueialimite) values (?, ?, ?, ?, ?, '1', 100, '2')",
                        {empresa, codigo, tipo, status, "PESSOA " + codigo});
        };
        // Only status 2 is found. Person 11 has status 1, 12 is of type F, and 13 belongs to
        // company 2.
        pessoa("1", "10", "C", "2");
        pessoa("1", "11", "C", "1");
        pessoa("1", "12", "F", "2");
        pessoa("2", "13", "C", "2");
        // The result can be tested as a boolean. When found, it carries the person's name, tipo2,
        // limit and limit-blocking flag.
        const auto achado = LocalizarPessoaConta("10", {"C"});
        QVERIFY(achado);
        QCOMPARE(achado->nome, QStringLiteral("PESSOA 10"));
        QCOMPARE(achado->tipo2, QStringLiteral("1"));
        QCOMPARE(achado->limite, 100.0);
        QCOMPARE(achado->bloqueiaLimite, QStringLiteral("2"));
        QVERIFY(!LocalizarPessoaConta("11", {"C"}));
        QVERIFY(!LocalizarPessoaConta("12", {"C"}));
        // Widening the list of types lets the F person be found.
        QVERIFY(LocalizarPessoaConta("12", {"C", "F"}));
        QVERIFY(!LocalizarPessoaConta("13", {"C"}));
        // A code with a quote and an always-true condition matches no row.
        QVERIFY(!LocalizarPessoaConta("10' or '1' = '1", {"C"}));
    }
};

QTEST_GUILESS_MAIN(TestUlancamentoconta)
#include "tst_ulancamentoconta.moc"
