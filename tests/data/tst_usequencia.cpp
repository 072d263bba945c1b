/*
 * Tests the code counters: the key column for each table, the reading of a stored counter value,
 * and ProximoCodigo against a TestDatabase. Each company and table keeps a row in sequencias. The
 * first request seeds that row from the table's highest key, and every later request adds one and
 * stores the code it hands out. Other tests cover a row held by another connection, codes that
 * outlive the caller's rolled-back work, failures that move no counter, and several threads taking
 * codes at once. The global CodEmpresa selects the company, while ProximoCodigoEm takes the
 * connection and company explicitly.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "support/contadorpreso.h"
#include "support/testdatabase.h"

#include <QSet>
#include <QSqlError>
#include <QThread>
#include <QtTest>
#include <functional>

class TestUsequencia : public QObject
{
    Q_OBJECT

private slots:
    void keyColumn_data()
    {
        // Each listed table maps to its own key column; any other name, including a listed table
        // in lower case, falls back to CODIGO.
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::newRow("ANALIZEOURO") << "ANALIZEOURO"
                                     << "IDANALIZE";
        QTest::newRow("EMPRESA") << "EMPRESA"
                                 << "CODEMPRESA";
        QTest::newRow("ANALIZEOURO_COTACOES") << "ANALIZEOURO_COTACOES"
                                              << "IDCOTACAO";
        QTest::newRow("AUDITORIA") << "AUDITORIA"
                                   << "CODAUDITORIA";
        QTest::newRow("CONTA") << "CONTA"
                               << "IDCONTA";
        QTest::newRow("FINO") << "FINO"
                              << "CODFINO";
        QTest::newRow("OPS") << "OPS"
                             << "CODOPS";
        QTest::newRow("OPS_HISTORICO") << "OPS_HISTORICO"
                                       << "CODHISTORICO";
        QTest::newRow("PESSOAS") << "PESSOAS"
                                 << "CODPESSOA";
        QTest::newRow("USUARIO") << "USUARIO"
                                 << "CODUSUARIO";
        QTest::newRow("OPS_LIQUIDACAO") << "OPS_LIQUIDACAO"
                                        << "CODOPLIQUIDACAO";
        QTest::newRow("other table") << "BANCOS"
                                     << "CODIGO";
        QTest::newRow("letter case is exact") << "conta"
                                              << "CODIGO";
    }
    void keyColumn()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, campo);
        QCOMPARE(CampoChaveSequencia(tabela), campo);
    }

    void nextOfStored_data()
    {
        // The stored text is trimmed and read as an integer, and one is added. Unreadable, empty
        // or decimal text gives 1. A value beyond 32 bits still advances, so the reading does not
        // stop at int.
        QTest::addColumn<QString>("proximo");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("41") << "41"
                            << "42";
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("letters") << "abc"
                                 << "1";
        QTest::newRow("empty") << ""
                               << "1";
        QTest::newRow("blanks around") << " 7 "
                                       << "8";
        QTest::newRow("decimal") << "4.5"
                                 << "1";
        QTest::newRow("past 32 bits") << "999999999999"
                                      << "1000000000000";
    }
    void nextOfStored()
    {
        QFETCH(QString, proximo);
        QFETCH(QString, codigo);
        QCOMPARE(CodigoSeguinte(proximo), codigo);
    }
    // ---- against the database

    void firstCodeFromTable_data()
    {
        QTest::addColumn<QStringList>("chaves");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("empty table") << QStringList() << "1";
        QTest::newRow("rows 7 and 12") << QStringList{"7", "12"} << "13";
        // Keys are compared as numbers. As text, "9" would sort above "10", and the code would
        // come out 10 instead of 11.
        QTest::newRow("9 and 10 as numbers") << QStringList{"10", "9"} << "11";
    }
    void firstCodeFromTable()
    {
        QFETCH(QStringList, chaves);
        QFETCH(QString, codigo);
        TestDatabase db;
        CodEmpresa = "1";
        for (const QString &chave : chaves)
            ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa) values ('1', ?)",
                        {chave});
        // Another company's keys do not count.
        ExecutarSql(DM->Con, "insert into pessoas (codempresa, codpessoa) values ('2', '500')");

        QCOMPARE(ProximoCodigo("PESSOAS"), codigo);
        // The counter row stores the key column and the code just handed out. For rows 7 and 12,
        // both the returned and the stored value are 13.
        QSqlQuery row = ExecutarSql(DM->Con, "select campo, proximo from sequencias "
                                             "where codempresa = '1' and tabela = 'PESSOAS'");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("CODPESSOA"));
        QCOMPARE(row.value(1).toString(), codigo);
    }

    // A posting code seeded without a counter never repeats an archived posting's id, which
    // would make that posting impossible to delete later.
    void postingCodeSeededFromLedgerAndArchive_data()
    {
        QTest::addColumn<QStringList>("conta");
        QTest::addColumn<QStringList>("apagados");
        QTest::addColumn<QString>("codigo");
        // Seeding takes the highest key over conta and conta_apagados and adds one: 7 against 12
        // and 9 gives 13. Company 2's archived 90 does not count.
        QTest::newRow("archive higher") << QStringList{"7"} << QStringList{"12", "9"} << "13";
        QTest::newRow("ledger higher") << QStringList{"15", "3"} << QStringList{"12"} << "16";
        QTest::newRow("only archive") << QStringList() << QStringList{"4"} << "5";
    }
    void postingCodeSeededFromLedgerAndArchive()
    {
        QFETCH(QStringList, conta);
        QFETCH(QStringList, apagados);
        QFETCH(QString, codigo);
        TestDatabase db;
        CodEmpresa = "1";
        for (const QString &id : conta)
            ExecutarSql(DM->Con, "insert into conta (codempresa, idconta) values ('1', ?)", {id});
        for (const QString &id : apagados)
            ExecutarSql(DM->Con, "insert into conta_apagados (codempresa, idconta) values ('1', ?)",
                        {id});
        ExecutarSql(DM->Con, "insert into conta_apagados (codempresa, idconta) values ('2', '90')");

        QCOMPARE(ProximoCodigo("CONTA"), codigo);
        QCOMPARE(
            ValorSql(DM->Con, "select proximo from sequencias where tabela = 'CONTA'").toString(),
            codigo);
    }

    // A counter row that another workstation holds: the request gives up after a short wait
    // with a message for the user, moves nothing, and works once the row is free.
    void heldCounterFailsInWordsAfterShortWait()
    {
        TestDatabase db;
        CodEmpresa = "1";
        // The first call creates the CONTA row, so there is a row for the other connection to
        // hold.
        QCOMPARE(ProximoCodigo("CONTA"), QString("1"));
        {
            // Holds the CONTA counter through DM->ConSequencia, the connection that takes the
            // codes.
            ContadorPreso estacao(DM->ConSequencia, "CONTA", "50"); // undone as it goes
            QString mensagem;
            QElapsedTimer espera;
            espera.start();
            try {
                // The blocked request ends in a DatabaseError, whose message is kept for the check
                // below.
                ProximoCodigo("CONTA");
            } catch (const DatabaseError &e) {
                mensagem = e.message();
            }
            // The time set, not twice it (a try that runs out looks like a code taken first).
            QVERIFY2(espera.elapsed() < (TempoEsperaSequenciaSegundos + 3) * 1000,
                     qPrintable(QString::number(espera.elapsed())));
            QCOMPARE(mensagem, QString("Não foi possível gerar o código de CONTA: a sequência "
                                       "está bloqueada por outro terminal.\n"
                                       "Tente gravar novamente."));
            // The holder's own error text must stay empty, so the hold itself worked.
            QVERIFY2(estacao.erro().isEmpty(), qPrintable(estacao.erro()));
        }
        // Once the hold ends without a commit, the counter continues at 2; the held value 50 left
        // no trace.
        QCOMPARE(ProximoCodigo("CONTA"), QString("2"));
    }

    // A workstation that holds the row for a moment and commits: the request waits for it
    // and continues from its value, also after a try's own wait ran out.
    void briefHoldIsWaitedFor_data()
    {
        QTest::addColumn<int>("segurarMs");
        QTest::newRow("within a try") << 300;
        // Holds longer than one try's own wait, so the request has to try again before the row
        // frees.
        QTest::newRow("past a try") << TempoEsperaTentativaSegundos * 1000 + 1500;
    }
    void briefHoldIsWaitedFor()
    {
        QFETCH(int, segurarMs);
        TestDatabase db;
        CodEmpresa = "1";
        QCOMPARE(ProximoCodigo("CONTA"), QString("1"));
        QString codigo;
        {
            ContadorPreso estacao(DM->ConSequencia, "CONTA", "50");
            // After the given time the holder lets go and commits its value 50. The waiting
            // request then continues from it, which is why it gets 51.
            estacao.soltarDepois(segurarMs, true);
            codigo = ProximoCodigo("CONTA");
            QVERIFY2(estacao.erro().isEmpty(), qPrintable(estacao.erro()));
        }
        QCOMPARE(codigo, QString("51"));
    }

    void codeFromStoredRow_data()
    {
        QTest::addColumn<QString>("proximo");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("41") << "41"
                            << "42";
        QTest::newRow("abc") << "abc"
                             << "1";
        QTest::newRow("0") << "0"
                           << "1";
        QTest::newRow("null") << QString() << "1";
    }
    void codeFromStoredRow()
    {
        QFETCH(QString, proximo);
        QFETCH(QString, codigo);
        TestDatabase db;
        CodEmpresa = "1";
        // The stored counter wins over the table's own keys.
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta) values ('1', '900')");
        // A null QString is bound as a typed null, so proximo is stored as SQL NULL.
        ExecutarSql(DM->Con,
                    "insert into sequencias (codempresa, tabela, campo, proximo) "
                    "values ('1', 'CONTA', 'IDCONTA', ?)",
                    {proximo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : proximo});
        // An existing row is used even though conta holds 900: 41 gives 42, and an unreadable,
        // zero or null value gives 1.
        QCOMPARE(ProximoCodigo("CONTA"), codigo);
        QCOMPARE(
            ValorSql(DM->Con, "select proximo from sequencias where tabela = 'CONTA'").toString(),
            codigo);
        // The following call adds one to what the previous call stored.
        QCOMPARE(ProximoCodigo("CONTA"), QString::number(codigo.toInt() + 1));
    }

    void countersPerCompanyAndTable()
    {
        TestDatabase db;
        CodEmpresa = "1";
        QCOMPARE(ProximoCodigo("CONTA"), QString("1"));
        QCOMPARE(ProximoCodigo("CONTA"), QString("2"));
        QCOMPARE(ProximoCodigo("OPS"), QString("1"));
        CodEmpresa = "2";
        QCOMPARE(ProximoCodigo("CONTA"), QString("1"));
        CodEmpresa = "1";
        // The DM member gives the same counter as the free function, so it continues at 3.
        QCOMPARE(DM->ProximoCodigo("CONTA"), QString("3"));
    }

    // A code handed out stays used when the caller's save is undone.
    void codeSurvivesRollbackOfUserWork()
    {
        TestDatabase db;
        CodEmpresa = "1";
        {
            // Leaving this scope without a commit undoes the insert, so the count below is 0. The
            // counter still advances to 2, because the code was committed apart from the caller's
            // work.
            SaveTransaction save;
            const QString id = ProximoCodigo("CONTA");
            QCOMPARE(id, QString("1"));
            ExecutarSql(DM->Con, "insert into conta (codempresa, idconta) values ('1', ?)", {id});
        }
        QCOMPARE(ValorSql(DM->Con, "select count(*) from conta").toInt(), 0);
        QCOMPARE(ProximoCodigo("CONTA"), QString("2"));
    }

    void failureMovesNoCounter_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::newRow("no such table") << "NAOEXISTE";
        // Each bad name throws DatabaseError, adds no row to sequencias and leaves the CONTA
        // counter to continue at 2.
        QTest::newRow("not an identifier") << "CONTA; delete from conta";
        QTest::newRow("empty") << "";
    }
    void failureMovesNoCounter()
    {
        QFETCH(QString, tabela);
        TestDatabase db;
        CodEmpresa = "1";
        QCOMPARE(ProximoCodigo("CONTA"), QString("1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ProximoCodigo(tabela));
        QCOMPARE(ValorSql(DM->Con, "select count(*) from sequencias").toInt(), 1);
        QCOMPARE(ProximoCodigo("CONTA"), QString("2"));
    }

    // Workstations asking at the same moment: each thread is one workstation with its own
    // attachment, all hammering the same counters, the first request seeding the row.
    void concurrentRequestsNeverShareACode()
    {
        TestDatabase db;
        CodEmpresa = "1";
        ExecutarSql(DM->Con, "insert into conta (codempresa, idconta) values ('1', '40')");
        // Each thread opens its own connection from this location, because a Qt SQL connection may
        // only be used in the thread that created it.
        const DatabaseLocation local = DM->location();
        constexpr int estacoes = 4;
        constexpr int pedidos = 60;
        // The list is sized up front and each thread appends only to its own entry, so no lock is
        // needed there; only the shared error list uses the mutex.
        QList<QStringList> codigos(estacoes);
        QStringList erros;
        QMutex mutex;
        QList<QThread *> threads;
        for (int e = 0; e < estacoes; ++e) {
            threads << QThread::create([&, e] {
                const QString nome = QStringLiteral("estacao%1").arg(e);
                {
                    QSqlDatabase con = local.connection(nome);
                    if (!con.open()) {
                        QMutexLocker lock(&mutex);
                        erros << con.lastError().text();
                        return;
                    }
                    try {
                        for (int i = 0; i < pedidos; ++i)
                            codigos[e] << ProximoCodigoEm(con, "CONTA", "1");
                    } catch (const DatabaseError &erro) {
                        QMutexLocker lock(&mutex);
                        erros << erro.message();
                    }
                    con.close();
                }
                QSqlDatabase::removeDatabase(nome);
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join('\n')));
        QSet<int> todos;
        for (const QStringList &lista : codigos) {
            QCOMPARE(lista.size(), pedidos);
            // Each workstation sees its own codes grow.
            for (int i = 1; i < lista.size(); ++i)
                QVERIFY(lista[i].toInt() > lista[i - 1].toInt());
            for (const QString &codigo : lista)
                todos.insert(codigo.toInt());
        }
        // 4 × 60 = 240 distinct codes with minimum 41 and maximum 280, one above the seed key 40,
        // so no code was lost or given twice. The stored counter ends at 280.
        QCOMPARE(todos.size(), estacoes * pedidos);
        QCOMPARE(*std::min_element(todos.begin(), todos.end()), 41);
        QCOMPARE(*std::max_element(todos.begin(), todos.end()), 40 + estacoes * pedidos);
        QCOMPARE(
            ValorSql(DM->Con, "select proximo from sequencias where tabela = 'CONTA'").toString(),
            QString::number(40 + estacoes * pedidos));
    }
};

QTEST_GUILESS_MAIN(TestUsequencia)
#include "tst_usequencia.moc"
