/*
 * Exercises the audit writer against a fresh test database that each test opens with TestDatabase,
 * then reads the stored rows back through ValorSql and ExecutarSql on DM->Con. Before every test,
 * init resets the company, user and terminal globals that each audit row is checked against. The
 * tests cover the contents of a written row, the cutting of long terminal names, and rows that
 * survive a rolled-back SaveTransaction. They also cover leaving password values out, and how the
 * AUDITORIA counter behaves when a write fails or ContadorPreso holds the counter on
 * DM->ConSequencia.
 */
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "support/contadorpreso.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QtTest>

// The audit writer against a real database: rows, their codes, and their independence
// from the user's transaction.
class TestUauditoria : public QObject
{
    Q_OBJECT

private:
    static int contarAuditoria()
    {
        // Counts every audit row on the main connection; tests use it to prove that a failed write
        // left nothing behind.
        return ValorSql(DM->Con, "select count(*) from auditoria").toInt();
    }

private slots:
    // QtTest calls this before each test slot, so a test that changes NomeTerminal does not leak
    // its value into the next one.
    void init()
    {
        CodEmpresa = "1";
        CodUsuario = "4";
        NomeTerminal = "CAIXA-02";
    }

    void writesOneRow_data()
    {
        QTest::addColumn<QString>("codOps");
        QTest::addColumn<QString>("idConta");
        // A null QVariant in the expected columns means the stored column must be SQL NULL, not an
        // empty string.
        QTest::addColumn<QVariant>("codOpsGravado");
        QTest::addColumn<QVariant>("idContaGravado");
        const QVariant nulo;
        QTest::newRow("posting id") << ""
                                    << "812" << nulo << QVariant("812");
        QTest::newRow("order code") << "35"
                                    << "" << QVariant("35") << nulo;
        // Ids made only of spaces must be stored as NULL, just like empty ones.
        QTest::newRow("blank ids stay null") << "   "
                                             << "    " << nulo << nulo;
        QTest::newRow("both") << "35"
                              << "812" << QVariant("35") << QVariant("812");
    }
    void writesOneRow()
    {
        QFETCH(QString, codOps);
        QFETCH(QString, idConta);
        QFETCH(QVariant, codOpsGravado);
        QFETCH(QVariant, idContaGravado);
        TestDatabase db;
        TestEnvironment env;
        // The fixed clock is what DATA and HORARIO are compared against below, so the row's date
        // and time come from the environment clock.
        env.clock = QDateTime(QDate(2026, 12, 13), QTime(9, 41, 7));

        GravarAuditoria("Acessou o cadastro de Clientes", "CLIENTE", "ACESSO", codOps, idConta);

        QSqlQuery query = ExecutarSql(DM->Con, "select * from auditoria");
        QVERIFY(query.next());
        // On a fresh database the first code handed out is 1.
        QCOMPARE(query.value("CODAUDITORIA").toString(), QString("1"));
        QCOMPARE(query.value("CODUSUARIO").toString(), QString("4"));
        QCOMPARE(query.value("DATA").toDate(), QDate(2026, 12, 13));
        QCOMPARE(query.value("HORARIO").toTime(), QTime(9, 41, 7));
        QCOMPARE(query.value("TERMINAL").toString(), QString("CAIXA-02"));
        QCOMPARE(query.value("TABELA").toString(), QString("CLIENTE"));
        QCOMPARE(query.value("OPERACAO").toString(), QString("ACESSO"));
        QCOMPARE(TextoCampo(query.value("CONTEUDO")), QString("Acessou o cadastro de Clientes"));
        QCOMPARE(query.value("CODEMPRESA").toString(), QString("1"));
        // Nullness is checked before the value, so a blank string stored in place of NULL cannot
        // pass.
        QCOMPARE(query.isNull("CODOPS"), codOpsGravado.isNull());
        QCOMPARE(query.isNull("IDCONTA"), idContaGravado.isNull());
        if (!codOpsGravado.isNull())
            QCOMPARE(query.value("CODOPS").toString(), codOpsGravado.toString());
        if (!idContaGravado.isNull())
            QCOMPARE(query.value("IDCONTA").toString(), idContaGravado.toString());
        // Exactly one row: one call writes one audit record.
        QVERIFY(!query.next());
        // The counter keeps the last code handed out, so after one row it reads 1, the same as
        // CODAUDITORIA.
        QCOMPARE(ValorSql(DM->Con, "select proximo from sequencias where codempresa = '1' "
                                   "and tabela = 'AUDITORIA'")
                     .toString(),
                 QString("1"));
    }

    // A computer name longer than AUDITORIA.TERMINAL is cut to it; the row is written.
    void longComputerNameIsCut_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("gravado");
        // The repeated 17-character piece gives 68 characters, cut to 60; its non-ASCII letters
        // check that the limit counts characters, not bytes.
        const QString sessenta = QString("ESTAÇÃO-DO-CAIXA-").repeated(4).left(60);
        QTest::newRow("60") << sessenta << sessenta;
        QTest::newRow("61") << sessenta + "X" << sessenta;
        QTest::newRow("64") << sessenta + "WXYZ" << sessenta;
    }
    void longComputerNameIsCut()
    {
        QFETCH(QString, nome);
        QFETCH(QString, gravado);
        TestDatabase db;
        TestEnvironment env;
        // Set after init, so the next test gets the usual terminal name back.
        NomeTerminal = nome;

        GravarAuditoria("Acessou o cadastro de Clientes", "CLIENTE", "ACESSO");

        QCOMPARE(ValorSql(DM->Con, "select terminal from auditoria").toString(), gravado);
    }

    // The row is committed on its own connection: the user's save rolling back keeps it.
    void survivesRollbackOfUserWork()
    {
        TestDatabase db;
        {
            // Leaving this block without a commit undoes the insert into pessoas, as the zero
            // count below shows.
            SaveTransaction save;
            ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa, nome) "
                                 "values ('1', '15', 'JOAO')");
            GravarAuditoriaAlteracao(
                AlteracaoRegistro().campo("CODPESSOA", "15").campo("NOME", "JOAO"), "CLIENTE",
                "INCLUSAO");
            // Both entry points, the free function and the DM member, are checked against the
            // rollback.
            DM->GravarAuditoria("segunda", "CLIENTE", "ACESSO");
            // no commit: the save is undone
        }
        QCOMPARE(ValorSql(DM->Con, "select count(*) from pessoas").toInt(), 0);
        QCOMPARE(contarAuditoria(), 2);
        QSqlQuery query =
            ExecutarSql(DM->Con, "select codauditoria, conteudo, operacao from auditoria "
                                 "order by cast(codauditoria as integer)");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("1"));
        // Two-argument campo calls, as used for an insertion, are written as "NAME = value" pairs
        // joined by " ; ".
        QCOMPARE(TextoCampo(query.value(1)), QString("CODPESSOA = 15 ; NOME = JOAO"));
        QCOMPARE(query.value(2).toString(), QString("INCLUSAO"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("2"));
    }

    void passwordNeverStored()
    {
        TestDatabase db;
        const QString hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
        GravarAuditoriaAlteracao(AlteracaoRegistro()
                                     .campo("CODUSUARIO", "7", "7")
                                     .campo("USUARIO", "MARIA", "MARIA")
                                     .campo("SENHA", hash, "$argon2id$antigo"),
                                 "USUARIO", "ALTERACAO");
        const QString conteudo = TextoCampo(ValorSql(DM->Con, "select conteudo from auditoria"));
        // Only the changed field's name is kept: CODUSUARIO and USUARIO keep the same value and
        // are left out, and neither hash of SENHA is stored.
        QCOMPARE(conteudo, QString("SENHA"));
    }

    // A row that cannot be written raises the error; its code stays used and nothing is
    // left half written.
    void failedRowRaisesAndKeepsCode()
    {
        TestDatabase db;
        GravarAuditoria("primeira", "CLIENTE", "ACESSO");
        // A 31-character table name makes this insert fail with DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, GravarAuditoria("x", QString(31, 'T'), "ACESSO"));
        QCOMPARE(contarAuditoria(), 1);
        GravarAuditoria("terceira", "CLIENTE", "ACESSO");
        // The third row gets code 3, not 2: the failed row used up code 2 even though no row holds
        // it.
        QCOMPARE(
            ValorSql(DM->Con, "select max(cast(codauditoria as integer)) from auditoria").toInt(),
            3);
        QCOMPARE(contarAuditoria(), 2);
    }

    // A counter behind the trail (set back by hand): the row fails on its code at once, and
    // the code stays used; the request does not run the counter up to a free code.
    void codeHeldByTheTrailFailsTheRow()
    {
        TestDatabase db;
        GravarAuditoria("primeira", "CLIENTE", "ACESSO");
        GravarAuditoria("segunda", "CLIENTE", "ACESSO");
        // Setting the counter back to 0 makes the next code 1, which the first row already holds.
        ExecutarSql(DM->Con, "update sequencias set proximo = '0' where tabela = 'AUDITORIA'");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, GravarAuditoria("x", "CLIENTE", "ACESSO"));
        QCOMPARE(contarAuditoria(), 2);
        // The counter moved by one, to 1, and stopped; it was not run up to a free code.
        QCOMPARE(ValorSql(DM->Con, "select proximo from sequencias where tabela = 'AUDITORIA'")
                     .toString()
                     .trimmed(),
                 QString("1"));
    }

    // Another workstation holding the audit counter: a brief hold is waited for and the row
    // takes the code after the one stored meanwhile; a row held on fails after the short wait
    // in words for the user and writes nothing; the next row then goes in.
    void heldCounter_data()
    {
        QTest::addColumn<int>("segurarMs");
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<QString>("codigo");
        // Committed holds store 50, so the row takes 51; an undone hold leaves the counter at 1,
        // so the row takes 2.
        QTest::newRow("brief hold, committed") << 300 << true << "51";
        QTest::newRow("brief hold, undone") << 300 << false << "2";
        // This hold lasts longer than one retry wait, and the write still waits it out.
        QTest::newRow("hold past a try, committed")
            << TempoEsperaTentativaSegundos * 1000 + 1500 << true << "51";
        // -1 never releases the counter while the request runs, so the request must give up.
        QTest::newRow("held until the request gives up") << -1 << false << QString();
    }
    void heldCounter()
    {
        QFETCH(int, segurarMs);
        QFETCH(bool, confirmar);
        QFETCH(QString, codigo);
        TestDatabase db;
        GravarAuditoria("primeira", "CLIENTE", "ACESSO");
        QString mensagem;
        int linhas = 0;
        {
            // The counter row is held at 50 on the sequence connection until this block ends.
            ContadorPreso estacao(DM->ConSequencia, "AUDITORIA", "50");
            if (segurarMs >= 0)
                estacao.soltarDepois(segurarMs, confirmar);
            try {
                // The error is caught so its message can be compared with the text shown to the
                // user.
                GravarAuditoria("segunda", "CLIENTE", "ACESSO");
            } catch (const DatabaseError &e) {
                mensagem = e.message();
            }
            // Rows are counted while the counter is still held, so a row written by the failed
            // request would show here.
            linhas = contarAuditoria();
            // Any error the holder hit during its own work fails the test with its text.
            QVERIFY2(estacao.erro().isEmpty(), qPrintable(estacao.erro()));
        }
        const QString ultimo = "select codauditoria from auditoria where conteudo = 'segunda'";
        if (codigo.isEmpty()) {
            QCOMPARE(mensagem, QString("Não foi possível gerar o código de AUDITORIA: a "
                                       "sequência está bloqueada por outro terminal.\n"
                                       "Tente gravar novamente."));
            QCOMPARE(linhas, 1);
            // With the hold ended and its 50 never committed, a retry goes in with code 2.
            GravarAuditoria("segunda", "CLIENTE", "ACESSO"); // the counter free again
            codigo = "2";
        } else {
            QVERIFY2(mensagem.isEmpty(), qPrintable(mensagem));
        }
        QCOMPARE(ValorSql(DM->Con, ultimo).toString(), codigo);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestUauditoria)
#include "tst_uauditoria.moc"
