/*
 * Checks that a newly created database matches the schema declared in code, enforces its own
 * rules, and can be created from the command line. One TestDatabase serves the whole case, and its
 * catalogue is read once in initTestCase. The structure tests compare that catalogue with
 * CurrentSchema(), first table by table and then as whole sorted lists of tables, indexes,
 * triggers and sequences. The rule tests open a fresh TestDatabase for each row and run SQL
 * through DM->Con. The command-line tests work in empty ProgramFolders, either running the built
 * program as a separate process or calling CriarBancoLinhaComando directly.
 */
#include "data/catalogue.h"
#include "data/criarbanco.h"
#include "data/schema.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

// Database creation: the created catalogue against the declared schema, the rules the
// database keeps by itself, and the "-CRIARBANCO" switch.
class TestCriarBanco : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Catalogue read once from the shared database. Every structure test compares against this
    // copy, so statements run by later tests cannot change what those tests see.
    Schema m_catalogue;

    // Returns the SHA-1 of the file's bytes, or an empty array when the file cannot be opened. A
    // missing file therefore hashes differently from any existing file, even an empty one.
    static QByteArray fileHash(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }

private slots:
    void initTestCase()
    {
        // The database has to exist before its catalogue can be read through DM->Con.
        m_db = std::make_unique<TestDatabase>();
        m_catalogue = LerCatalogo(DM->Con);
    }
    // Drops the shared database once every test in the case has run.
    void cleanupTestCase() { m_db.reset(); }

    void tableMatchesDeclaration_data()
    {
        QTest::addColumn<QString>("table");
        // One row per declared table, named after it, so a failing row names the table.
        for (const SchemaTable &t : CurrentSchema().tables)
            QTest::newRow(qPrintable(t.name)) << t.name;
    }
    void tableMatchesDeclaration()
    {
        QFETCH(QString, table);
        const SchemaTable *declared = CurrentSchema().table(table);
        const SchemaTable *found = m_catalogue.table(table);
        QVERIFY2(found, qPrintable(table + " missing"));
        // declared is used without a null check. That holds because each row's name comes from
        // CurrentSchema().tables itself.
        QStringList declaredColumns, foundColumns;
        for (const auto &c : declared->columns)
            declaredColumns << QStringLiteral("%1 %2%3 [%4]")
                                   .arg(c.name, c.type, c.notNull ? " NOT NULL" : "",
                                        c.defaultValue);
        for (const auto &c : found->columns)
            foundColumns << QStringLiteral("%1 %2%3 [%4]")
                                .arg(c.name, c.type, c.notNull ? " NOT NULL" : "", c.defaultValue);
        // Positions, types, NOT NULL and defaults, column by column.
        QCOMPARE(foundColumns, declaredColumns);
        QCOMPARE(found->primaryKey, declared->primaryKey);
        // Foreign keys are compared in declared order, pair by pair: name, columns, referenced
        // table and referenced columns.
        QCOMPARE(found->foreignKeys.size(), declared->foreignKeys.size());
        for (int i = 0; i < declared->foreignKeys.size(); ++i) {
            QCOMPARE(found->foreignKeys[i].name, declared->foreignKeys[i].name);
            QCOMPARE(found->foreignKeys[i].columns, declared->foreignKeys[i].columns);
            QCOMPARE(found->foreignKeys[i].referencedTable,
                     declared->foreignKeys[i].referencedTable);
            QCOMPARE(found->foreignKeys[i].referencedColumns,
                     declared->foreignKeys[i].referencedColumns);
        }
    }

    void catalogueHoldsNothingElse()
    {
        QStringList declared, found;
        for (const auto &t : CurrentSchema().tables)
            declared << t.name;
        for (const auto &t : m_catalogue.tables)
            found << t.name;
        // Both name lists are sorted, so this check catches an extra table or a missing one no
        // matter what order the catalogue lists them in.
        declared.sort();
        found.sort();
        QCOMPARE(found, declared);

        // Each index becomes one line: the expression goes inside the brackets after the columns,
        // followed by UNIQUE and DESC. Any difference in kind or order therefore shows up in the
        // text.
        QStringList declaredIndexes, foundIndexes;
        for (const auto &i : CurrentSchema().indexes)
            declaredIndexes << QStringLiteral("%1 %2(%3%5)%4%6")
                                   .arg(i.name, i.table, i.columns.join(','),
                                        i.unique ? " UNIQUE" : "", i.expression,
                                        i.descending ? " DESC" : "");
        for (const auto &i : m_catalogue.indexes)
            foundIndexes << QStringLiteral("%1 %2(%3%5)%4%6")
                                .arg(i.name, i.table, i.columns.join(','),
                                     i.unique ? " UNIQUE" : "", i.expression,
                                     i.descending ? " DESC" : "");
        declaredIndexes.sort();
        QCOMPARE(foundIndexes, declaredIndexes);

        QStringList declaredTriggers, foundTriggers;
        // Each trigger is prefixed with its table, so triggers of the same name on two tables stay
        // apart.
        for (const auto &t : CurrentSchema().triggers)
            declaredTriggers << t.table + '.' + t.name;
        for (const auto &t : m_catalogue.triggers)
            foundTriggers << t.table + '.' + t.name;
        declaredTriggers.sort();
        foundTriggers.sort();
        QCOMPARE(foundTriggers, declaredTriggers);

        QStringList sequences = CurrentSchema().sequences;
        sequences.sort();
        QCOMPARE(m_catalogue.sequences, sequences);
    }

    // No index in the database may lead with CODEMPRESA. CONTA must also have indexes on CODIGO
    // with DATA, on DATA alone and on DATADIGITACAO.
    void ledgerIndexesNeverLeadWithCompany()
    {
        // value(0) yields an empty string for an index with no columns, such as an expression
        // index, so those pass.
        for (const auto &i : m_catalogue.indexes)
            QVERIFY2(i.columns.value(0) != "CODEMPRESA", qPrintable(i.name));
        QStringList onConta;
        for (const auto &i : m_catalogue.indexes)
            if (i.table == "CONTA")
                onConta << i.columns.join(',');
        QVERIFY(onConta.contains("CODIGO,DATA"));
        QVERIFY(onConta.contains("DATA"));
        QVERIFY(onConta.contains("DATADIGITACAO"));
    }

    // The character set must be WIN1252, and CONFIGURACOES must hold exactly one row, with code
    // "000001" and database version 30.
    void characterSetVersionAndCollation()
    {
        QCOMPARE(
            ValorSql(DM->Con, "select trim(rdb$character_set_name) from rdb$database").toString(),
            QStringLiteral("WIN1252"));
        QSqlQuery q = ExecutarSql(DM->Con, "select CODIGO, VERSAODB from CONFIGURACOES");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("000001"));
        QCOMPARE(q.value(1).toInt(), 30);
        QVERIFY(!q.next());
        // Text columns compare without letter case and accents.
        ExecutarSql(DM->Con, "insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME) values (?, ?, ?)",
                    {"1", "900", QStringLiteral("joão")});
        QCOMPARE(m_db->count("PESSOAS", "NOME = ?", {"JOAO"}), 1);
        // The row is removed because the database is shared with the later tests in this case.
        ExecutarSql(DM->Con, "delete from PESSOAS where CODPESSOA = '900'");
    }

    // The program's page cache is in the new database's header, and the engine uses it.
    void pageCacheInHeader()
    {
        // The cache size is read twice: once from the file header through an embedded-file
        // location, and once as the live engine value on the open connection.
        QCOMPARE(LerPaginasCache(DatabaseLocation::embeddedFile(m_db->path())), PaginasCacheBanco);
        QCOMPARE(ValorSql(DM->Con, "select MON$PAGE_BUFFERS from MON$DATABASE").toInt(),
                 PaginasCacheBanco);
    }

    // Each row runs its statements on a fresh database, then its check answers one value.
    void databaseRules_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        // Prefix for inserting an analysis with both the company and the id given.
        const QString analise = "insert into ANALIZEOURO (CODEMPRESA, IDANALIZE) values ";
        // With no rows, an insert that omits IDANALIZE gets 1.
        QTest::newRow("analysis id filled and returned")
            << QStringList{}
            << "insert into ANALIZEOURO (CODEMPRESA) values ('1') returning IDANALIZE"
            << "1";
        // Ids count per company. Company 1 holds 1 and 2, so a null id becomes 3, even though
        // company 2 already uses 3.
        QTest::newRow("analysis id skips ids taken in the company")
            << QStringList{analise + "('1', '1')", analise + "('1', '2')", analise + "('2', '3')"}
            << "insert into ANALIZEOURO (CODEMPRESA, IDANALIZE) values ('1', null) "
               "returning IDANALIZE"
            << "3";
        // An empty string is treated like null: with 1 taken, '' becomes 2.
        QTest::newRow("analysis empty id filled")
            << QStringList{analise + "('1', '1')"}
            << "insert into ANALIZEOURO (CODEMPRESA, IDANALIZE) values ('1', '') "
               "returning IDANALIZE"
            << "2";
        QTest::newRow("analysis id given is kept")
            << QStringList{} << analise + "('1', '77') returning IDANALIZE"
            << "77";
        // CODPESSOABLOQUSUARIO continues from the existing row, so the second insert gets 2.
        QTest::newRow("restricted account key filled")
            << QStringList{"insert into PESSOABLOQUSUARIO (CODEMPRESA, CODPESSOA, CODUSUARIO) "
                           "values ('1', '5', '2')"}
            << "insert into PESSOABLOQUSUARIO (CODEMPRESA, CODPESSOA, CODUSUARIO) "
               "values ('1', '6', '2') returning CODPESSOABLOQUSUARIO"
            << "2";
        // A null ID gets the next number after the existing 1.
        QTest::newRow("message id filled")
            << QStringList{"insert into WBOTMENSAGEMAENVIAR (ID, ENVIADA) values (1, 'N')"}
            << "insert into WBOTMENSAGEMAENVIAR (ID, ENVIADA, MENSAGEM) values (null, 'N', 'x') "
               "returning ID"
            << "2";
        // In this template, %1 names an optional extra column and %6 supplies its value with a
        // leading comma. %2 to %5 fill CODOPS, BANCO, COMPRAOURO and CIDADE.
        const QString ordem = "insert into OPS (CODEMPRESA, CODOPS, BANCO, COMPRAOURO, CIDADE%1) "
                              "values ('1', '%2', '%3', '%4', '%5'%6)";
        // GEROULIQUIDACAO becomes 'N' when it is omitted, given as empty or updated to null. A
        // given 'S' stays.
        QTest::newRow("order settlement flag left out")
            << QStringList{ordem.arg("", "1", "", "", "", "")}
            << "select GEROULIQUIDACAO from OPS where CODOPS = '1'"
            << "N";
        QTest::newRow("order settlement flag empty")
            << QStringList{ordem.arg(", GEROULIQUIDACAO", "1", "", "", "", ", ''")}
            << "select GEROULIQUIDACAO from OPS where CODOPS = '1'"
            << "N";
        QTest::newRow("order settlement flag updated to null")
            << QStringList{ordem.arg(", GEROULIQUIDACAO", "1", "", "", "", ", 'S'"),
                           "update OPS set GEROULIQUIDACAO = null"}
            << "select GEROULIQUIDACAO from OPS where CODOPS = '1'"
            << "N";
        QTest::newRow("order settlement flag given")
            << QStringList{ordem.arg(", GEROULIQUIDACAO", "1", "", "", "", ", 'S'")}
            << "select GEROULIQUIDACAO from OPS where CODOPS = '1'"
            << "S";
        // The three bank spellings differ only in letter case, accents and outer blanks. OPS_BANCO
        // therefore keeps a single entry, trimmed of its blanks.
        QTest::newRow("bank list without repeats")
            << QStringList{ordem.arg("", "1", " Itaú ", "", "", ""),
                           ordem.arg("", "2", "ITAU", "", "", ""),
                           ordem.arg("", "3", "Itaú", "", "", "")}
            << "select list(BANCO, '|') from OPS_BANCO"
            << "Itaú";
        // Values made only of blanks add nothing to the lists, so the three counts joined together
        // give "000".
        QTest::newRow("lists skip blanks")
            << QStringList{ordem.arg("", "1", "   ", "", "  ", "")}
            << "select (select count(*) from OPS_BANCO) || (select count(*) from OPS_COMPRAOURO)"
               " || (select count(*) from OPS_CIDADES) from rdb$database"
            << "000";
        // Running the same update twice still leaves one entry in each list.
        QTest::newRow("lists follow updates")
            << QStringList{ordem.arg("", "1", "", "", "", ""),
                           "update OPS set COMPRAOURO = 'FECHAMENTO A', CIDADE = 'Belém'",
                           "update OPS set COMPRAOURO = 'FECHAMENTO A', CIDADE = 'Belém'"}
            << "select (select list(COMPRAOURO) from OPS_COMPRAOURO) || '/' || "
               "(select list(CIDADE) from OPS_CIDADES) from rdb$database"
            << "FECHAMENTO A/Belém";
        // Inserting into an archive table stamps the deletion date and time when they are not
        // given. In OPS_APAGADOS the date goes to HORAAPAGOU.
        QTest::newRow("posting archive stamps deletion")
            << QStringList{"insert into CONTA_APAGADOS (CODEMPRESA, IDCONTA) values ('1', '1')"}
            << "select trim(iif(DATAAPAGOU = current_date and HORARIOAPAGOU is not null, 'S', "
               "'N')) "
               "from CONTA_APAGADOS"
            << "S";
        QTest::newRow("order archive stamps deletion")
            << QStringList{"insert into OPS_APAGADOS (CODEMPRESA, CODOPS) values ('1', '1')"}
            << "select trim(iif(HORAAPAGOU = current_date and HORARIOAPAGOU is not null, 'S', "
               "'N')) "
               "from OPS_APAGADOS"
            << "S";
        // An explicitly given stamp is kept unchanged, and the time reads back with four decimal
        // places.
        QTest::newRow("analysis archive keeps given stamp")
            << QStringList{"insert into ANALIZEOURO_APAGADOS (CODEMPRESA, IDANALIZE, DATAAPAGOU, "
                           "HORARIOAPAGOU) values ('1', '1', '2024-02-29', '10:11:12')"}
            << "select DATAAPAGOU || ' ' || HORARIOAPAGOU from ANALIZEOURO_APAGADOS"
            << "2024-02-29 10:11:12.0000";
        // A new settlement defaults DATA to today, fills HORA, sets SITUACAO to 1 and sets TOTAL
        // to 0.00.
        QTest::newRow("settlement defaults")
            << QStringList{"insert into OPS_LIQUIDACAO (CODOPLIQUIDACAO, CODEMPRESA, NOME, "
                           "REMETENTE, CODUSUARIO) values ('1', '1', 'A', 'B', '1')"}
            << "select iif(DATA = current_date and HORA is not null, 'S', 'N') || SITUACAO || "
               "'/' || TOTAL from OPS_LIQUIDACAO"
            << "S1/0.00";
    }
    void databaseRules()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // A fresh database for each row, so the ids and list entries of one row never meet
        // another's.
        TestDatabase db;
        for (const QString &s : statements)
            ExecutarSql(DM->Con, s);
        // TextoCampo turns the single value returned by the check into the text compared with
        // expected.
        QCOMPARE(TextoCampo(ValorSql(DM->Con, check)), expected);
    }

    // An order linked to a settlement cannot be deleted. The delete must raise a DatabaseError
    // naming FK_OPS_LIQUIDACAO_OPS_2, and the order must remain.
    void settledOrderCannotBeDeleted()
    {
        TestDatabase db;
        ExecutarSql(DM->Con, "insert into OPS (CODEMPRESA, CODOPS) values ('1', '10')");
        ExecutarSql(DM->Con, "insert into OPS_LIQUIDACAO (CODOPLIQUIDACAO, CODEMPRESA, NOME, "
                             "REMETENTE, CODUSUARIO) values ('1', '1', 'A', 'B', '1')");
        ExecutarSql(DM->Con, "insert into OPS_LIQUIDACAO_OPS (CODOPLIQUIDACAO, CODOPS, "
                             "CODEMPRESA) values ('1', '10', '1')");
        try {
            ExecutarSql(DM->Con, "delete from OPS where CODOPS = '10'");
            QFAIL("the order was deleted");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("FK_OPS_LIQUIDACAO_OPS_2"), qPrintable(e.message()));
        }
        QCOMPARE(db.count("OPS"), 1);
    }

    // "-CRIARBANCO [path]" through the program itself.
    void switchCreatesOnlyNewFiles_data()
    {
        QTest::addColumn<QString>("existing"); // bytes already at the path, "-" for none
        QTest::addColumn<bool>("created");
        QTest::newRow("new file") << "-" << true;
        // An existing file, whether it holds text or is empty, is refused and left exactly as it
        // was.
        QTest::newRow("existing text file") << "não apague" << false;
        QTest::newRow("existing empty file") << "" << false;
    }
    void switchCreatesOnlyNewFiles()
    {
        QFETCH(QString, existing);
        QFETCH(bool, created);
        ProgramFolder folder;
        const QString path = folder.file("novo banco.fdb");
        if (existing != "-")
            folder.write("novo banco.fdb", existing.toUtf8());
        // The hash is taken before the run to prove afterwards that the file was not touched.
        const QByteArray before = fileHash(path);

        QProcess p;
        // Runs the built program with the switch and the path as two separate arguments. The path
        // contains a space.
        p.start(VELTRANOSIS_BINARY, {"-CRIARBANCO", path});
        QVERIFY(p.waitForFinished(60000));
        const QString out =
            QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        // Exit code 0 means the database was created. Any other code must come with the "já
        // existe" refusal.
        QCOMPARE(p.exitCode() == 0, created);
        if (!created) {
            QVERIFY2(out.contains("já existe"), qPrintable(out));
            QCOMPARE(fileHash(path), before);
            return;
        }
        QVERIFY2(out.contains("Banco de dados criado"), qPrintable(out));
        // The table check needs Firebird's isql-fb. Without it the row is skipped, after the
        // creation has already been confirmed.
        const QString isql = QStandardPaths::findExecutable("isql-fb");
        if (isql.isEmpty())
            QSKIP("isql-fb is not installed");
        QProcess i;
        i.start(isql, {"-q", path});
        i.write("show tables;\nexit;\n");
        // Closing standard input lets isql read the commands, run them and exit.
        i.closeWriteChannel();
        QVERIFY(i.waitForFinished(60000));
        const QString tables = QString::fromLocal8Bit(i.readAllStandardOutput());
        for (const SchemaTable &t : CurrentSchema().tables)
            QVERIFY2(tables.contains(t.name), qPrintable(t.name + "\n" + tables));
    }

    void switchTakesSettingsBase_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expectedFile");
        // Without a settings file, Dados.FDB is created in the program folder. With
        // ConfLocais.ini, its BASEDADOS BASE is used, and an argument overrides both. %1 stands
        // for the folder path.
        QTest::newRow("no settings: Dados.FDB") << ""
                                                << ""
                                                << "Dados.FDB";
        QTest::newRow("BASE of the settings") << "[BASEDADOS]\nBASE=%1loja.fdb\nIP=\n"
                                              << ""
                                              << "loja.fdb";
        QTest::newRow("argument wins") << "[BASEDADOS]\nBASE=%1loja.fdb\n"
                                       << "%1outro.fdb"
                                       << "outro.fdb";
    }
    void switchTakesSettingsBase()
    {
        QFETCH(QString, settings);
        QFETCH(QString, argument);
        QFETCH(QString, expectedFile);
        ProgramFolder folder;
        if (!settings.isEmpty())
            folder.write("ConfLocais.ini", settings.arg(folder.path()).toUtf8());
        QStringList args;
        if (!argument.isEmpty())
            args << argument.arg(folder.path());
        // Returns 0 when it creates the file. The second call at the end returns 1 because the
        // file now exists.
        QCOMPARE(CriarBancoLinhaComando(args, folder.path()), 0);
        QVERIFY(QFile::exists(folder.file(expectedFile)));
        {
            // A real database flushes every write to disk.
            TDM dm;
            dm.Conectar(DatabaseLocation::embeddedFile(folder.file(expectedFile)));
            // The created database has forced writes on and version 30, the same values as the
            // shared test database.
            QCOMPARE(ValorSql(dm.Con, "select mon$forced_writes from mon$database").toInt(), 1);
            QCOMPARE(ValorSql(dm.Con, "select VERSAODB from CONFIGURACOES").toInt(), 30);
        }
        QCOMPARE(CriarBancoLinhaComando(args, folder.path()), 1);
    }

    // Creating a database in a folder that does not exist fails with the engine's "No such file"
    // error and leaves no file behind.
    void missingFolderCreatesNothing()
    {
        ProgramFolder folder;
        const QString path = folder.file("falta/banco.fdb");
        try {
            CriarBanco(DatabaseLocation::embeddedFile(path));
            QFAIL("created in a missing folder");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("No such file"), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestCriarBanco)
#include "tst_criarbanco.moc"
