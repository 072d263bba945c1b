/*
 * Tests the record lookup Tdmbuscaregistro and three dataset helpers. A lookup is given a table, a
 * code field and its search fields. MontarConsulta then turns the typed text into SqlBase,
 * ClausulaWhere and numbered Parametros. Pesquisar runs the query on the MemoryDataset in Query,
 * through the connection named in Conexao. CondicaoCampo, tested on its own, builds the condition
 * for one field from its type. The database tests each open a fresh TestDatabase. The last two
 * tests check copying a dataset's structure and creating sort indexes.
 */
#include "data/udmbuscaregistro.h"
#include "platform/dataset/memorydataset.h"
#include "support/testdatabase.h"

#include <QDate>
#include <QDir>
#include <QtTest>

using Parametros = QList<QPair<QString, QVariant>>;
// Registering the metatype is what lets Parametros serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(Parametros)

class TestBuscaRegistro : public QObject
{
    Q_OBJECT

    // The lookup's registration: the code as an integer, the description as text.
    static void registrar(Tdmbuscaregistro &busca)
    {
        busca.Tabela = QStringLiteral("pessoas");
        busca.CampoCodigo = QStringLiteral("codpessoa");
        // The automatic entry comes before this field, so codpessoa becomes field 1 and conta
        // field 2, and the where clause tests expect the code condition before the description.
        busca.AdicionarCampoPesquisa(QStringLiteral("codpessoa"), QStringLiteral("Código"),
                                     FieldType::Integer);
        busca.AdicionarCampoPesquisa(QStringLiteral("conta"), QStringLiteral("Descrição"),
                                     FieldType::String);
    }

    // Adds one row per (code, name) pair. Company '1', type 'C' and the date are fixed, and each
    // value is bound as a parameter rather than written into the SQL.
    static void pessoas(const QList<QPair<QString, QString>> &linhas)
    {
        for (const auto &linha : linhas)
            ExecutarSql(DM->Con,
                        QStringLiteral("insert into PESSOAS (CODEMPRESA, CODPESSOA, NOME, TIPO, "
                                       "DT_CAD) values ('1', ?, ?, 'C', ?)"),
                        {linha.first, linha.second, QDate(2026, 12, 1)});
    }

    // The codes are sorted as strings, so "12" comes before "2". That makes the result independent
    // of the query's row order, and it is why every expected list below is in that order.
    static QStringList codigos(MemoryDataset &ds)
    {
        QStringList lista;
        for (int row = 0; row < ds.recordCount(); ++row)
            lista << ds.value(row, QStringLiteral("CODPESSOA")).toString();
        lista.sort();
        return lista;
    }

private slots:
    void searchesTheDatabase_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("encontrados");
        // "12" matches code 12 through the integer condition and "JOAO 12" (code 3) through the
        // name's like.
        QTest::newRow("code or name with digits") << "12" << QStringList{"12", "3"};
        // The like matches anywhere in the name, so both ANA and MARIANA are found.
        QTest::newRow("part of a name") << "ANA" << QStringList{"15", "4"};
        QTest::newRow("quote") << "D'AVILA" << QStringList{"2"};
        // The text is only bound as a parameter, so it matches no name instead of changing the
        // SQL.
        QTest::newRow("quote that would end the text") << "' OR ''='" << QStringList{};
        QTest::newRow("star") << "*" << QStringList{"1", "12", "15", "2", "3", "4"};
        QTest::newRow("empty") << "" << QStringList{"1", "12", "15", "2", "3", "4"};
        QTest::newRow("nothing") << "XYZ" << QStringList{};
        // Expected to find nothing and not to fail, although this many digits exceed 32 bits.
        QTest::newRow("code beyond an integer") << "98765432109" << QStringList{};
        QTest::newRow("digits beyond any integer")
            << "123456789012345678901234567890" << QStringList{};
        // Text wider than the name column must still give an open, empty result rather than an
        // error.
        QTest::newRow("longer than the column") << QString(150, QLatin1Char('A'))
                                                << QStringList{};
    }
    void searchesTheDatabase()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, encontrados);

        // Each data row gets its own database, so the six inserted rows are the only ones
        // searched.
        TestDatabase db;
        pessoas({{"1", "JOSE"}, {"2", "PEDRO D'AVILA"}, {"12", "MARIA"}, {"3", "JOAO 12"},
                 {"15", "ANA"}, {"4", "MARIANA"}});
        MemoryDataset consulta;
        Tdmbuscaregistro busca;
        busca.Query = &consulta;
        // The lookup takes the connection's name, not the connection object.
        busca.Conexao = DM->Con.connectionName();
        busca.Tabela = QStringLiteral("PESSOAS");
        busca.CampoCodigo = QStringLiteral("codpessoa");
        busca.AdicionarCampoPesquisa(QStringLiteral("codpessoa"), QStringLiteral("Código"),
                                     FieldType::Integer);
        busca.AdicionarCampoPesquisa(QStringLiteral("nome"), QStringLiteral("Nome"),
                                     FieldType::String);
        busca.Pesquisar(texto);
        // The result set must be open even when it is empty.
        QVERIFY(consulta.isOpen());
        QCOMPARE(codigos(consulta), encontrados);
    }

    void failedSearchIsLoggedAndRaised()
    {
        TestDatabase db;
        // The error log is written to the current directory, so the test moves into a temporary
        // one. It moves back before any check, so a failed check cannot leave the directory
        // changed.
        QTemporaryDir pasta;
        const QString anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        MemoryDataset consulta;
        Tdmbuscaregistro busca;
        busca.Query = &consulta;
        busca.Conexao = DM->Con.connectionName();
        busca.Tabela = QStringLiteral("TABELA_QUE_NAO_EXISTE");
        busca.CampoCodigo = QStringLiteral("codigo");
        busca.AdicionarCampoPesquisa(QStringLiteral("codigo"), QStringLiteral("Código"),
                                     FieldType::Integer);
        QString mensagem;
        // The failure is expected as a std::runtime_error. If nothing is thrown, mensagem stays
        // empty and the prefix check fails.
        try {
            busca.Pesquisar(QStringLiteral("12"));
        } catch (const std::runtime_error &e) {
            mensagem = QString::fromUtf8(e.what());
        }
        QDir::setCurrent(anterior);
        QVERIFY(mensagem.startsWith(QStringLiteral("Erro executando consulta padrão: ")));
        QVERIFY(mensagem.endsWith(QStringLiteral("[Verificar se foi feito as declarações no "
                                                 "oncreate]")));
        // A failed query must leave the result set closed.
        QVERIFY(!consulta.isOpen());
        // The log's name is built from the table name, and the log begins with the full SQL that
        // failed.
        QFile log(pasta.filePath(QStringLiteral("Log_erro_consulta_TABELA_QUE_NAO_EXISTE.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().startsWith(
            "select * from TABELA_QUE_NAO_EXISTE where ((codigo = cast(:PESQ1 as bigint)))"));
    }

    void registersAutomaticFirst()
    {
        Tdmbuscaregistro busca;
        registrar(busca);
        // Three fields: the automatic entry plus the two registered ones.
        QCOMPARE(busca.QuantidadeCampos(), 3);
        QCOMPARE(busca.Campo(0), QStringLiteral("AUTOMATICO"));
        QCOMPARE(busca.Legenda(0), QStringLiteral("AUTOMÁTICO"));
        QCOMPARE(busca.Campo(2), QStringLiteral("conta"));
    }

    void buildsTheWhereClauseOfATypedText_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("where");
        QTest::addColumn<Parametros>("parametros");

        // "12" parses as an integer, so it gives a code condition bound as qlonglong 12 plus a
        // description like on %12%. The parameters are numbered PESQ1 and PESQ2 in field order.
        QTest::newRow("code")
            << "12"
            << " where ((codpessoa = cast(:PESQ1 as bigint)) or (UPPER(conta) like :PESQ2))"
            << Parametros{{":PESQ1", qlonglong(12)}, {":PESQ2", "%12%"}};
        QTest::newRow("letters") << "ABC"
                                 << " where ((UPPER(conta) like :PESQ1))"
                                 << Parametros{{":PESQ1", "%ABC%"}};
        QTest::newRow("quote stays out of the SQL")
            << "D'AVILA' OR 1=1 --"
            << " where ((UPPER(conta) like :PESQ1))"
            << Parametros{{":PESQ1", "%D'AVILA' OR 1=1 --%"}};
        // Too many digits for an integer, so the code condition is dropped and only the
        // description remains.
        QTest::newRow("digits beyond any integer")
            << "123456789012345678901234"
            << " where ((UPPER(conta) like :PESQ1))"
            << Parametros{{":PESQ1", "%123456789012345678901234%"}};
        // The comparison is exact: "*" produces upper-case IS NOT NULL, while the empty text
        // produces lower case, both with extra spaces and no parameters.
        QTest::newRow("star lists everything")
            << "*"
            << " where   (codpessoa IS NOT NULL) " << Parametros{};
        QTest::newRow("empty lists everything")
            << ""
            << " where   (codpessoa is not null) " << Parametros{};
        // Decimal text is not an integer, so only the description condition is built.
        QTest::newRow("decimal text")
            << "1.234,56"
            << " where ((UPPER(conta) like :PESQ1))" << Parametros{{":PESQ1", "%1.234,56%"}};
    }
    void buildsTheWhereClauseOfATypedText()
    {
        QFETCH(QString, texto);
        QFETCH(QString, where);
        QFETCH(Parametros, parametros);

        Tdmbuscaregistro busca;
        registrar(busca);
        busca.MontarConsulta(texto);
        // With no SQL list set, the base query is select * from the table.
        QCOMPARE(busca.SqlBase, QStringLiteral("select * from pessoas"));
        QCOMPARE(busca.ClausulaWhere, where);
        QCOMPARE(busca.Parametros.size(), parametros.size());
        for (int i = 0; i < parametros.size(); ++i) {
            QCOMPARE(busca.Parametros[i].first, parametros[i].first);
            QCOMPARE(busca.Parametros[i].second, parametros[i].second);
        }
    }

    void conditionOfOneField_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QVariant>("valor");

        // The types are carried as int in the data table and turned back with FieldType(tipo) in
        // the test.
        const int texto = int(FieldType::String), inteiro = int(FieldType::Integer),
                  decimal = int(FieldType::Float), data = int(FieldType::Date);
        // The dot is read as a thousands separator and the comma as the decimal mark, so
        // "1.234,56" becomes 1234.56 with an equality condition.
        QTest::newRow("decimal with thousands") << "valor" << decimal << "1.234,56"
                                                << "valor = :PESQ1" << QVariant(1234.56);
        QTest::newRow("decimal with letters") << "valor" << decimal << "abc"
                                              << "" << QVariant();
        // The text is read day first: 05/12/2026 is 5 December 2026.
        QTest::newRow("date") << "data" << data << "05/12/2026"
                              << "data = :PESQ1" << QVariant(QDate(2026, 12, 5));
        QTest::newRow("date of two digits") << "data" << data << "12"
                                            << "" << QVariant();
        // An impossible date gives no condition and no parameter, the same as unparsable text.
        QTest::newRow("impossible date") << "data" << data << "31/02/2026"
                                         << "" << QVariant();
        QTest::newRow("integer") << "qtd" << inteiro << "7"
                                 << "qtd = cast(:PESQ1 as bigint)" << QVariant(qlonglong(7));
        // A sign is not accepted for an integer field.
        QTest::newRow("integer with a sign") << "qtd" << inteiro << "-7"
                                             << "" << QVariant();
        // UPPER applies only to the column. The bound value keeps its case, wrapped in % on both
        // sides.
        QTest::newRow("text is not changed to upper case")
            << "nome" << texto << "Silva"
            << "UPPER(nome) like :PESQ1" << QVariant("%Silva%");
        // A text field named like CampoCodigo is matched with like but without UPPER.
        QTest::newRow("text code") << "codigo" << texto << "12"
                                   << "codigo like :PESQ1" << QVariant("%12%");
        // The automatic entry never produces a condition of its own.
        QTest::newRow("automatic") << "AUTOMATICO" << texto << "12"
                                   << "" << QVariant();
    }
    void conditionOfOneField()
    {
        QFETCH(QString, campo);
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        QFETCH(QString, condicao);
        QFETCH(QVariant, valor);

        Tdmbuscaregistro busca;
        busca.CampoCodigo = QStringLiteral("codigo");
        const CondicaoSql c = busca.CondicaoCampo(campo, texto, FieldType(tipo));
        QCOMPARE(c.texto, condicao);
        // An empty condition must come with no parameter.
        if (condicao.isEmpty()) {
            QVERIFY(c.parametros.isEmpty());
        } else {
            QCOMPARE(c.parametros.size(), 1);
            QCOMPARE(c.parametros[0].second, valor);
        }
    }

    void padsTextCodesToTheirWidth_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QString>("valor");
        // With TamanhoCodigo 6, "12" is padded with zeros to "000012" and compared with equality.
        QTest::newRow("padded") << 6 << "12"
                                << "codigo = :PESQ1"
                                << "000012";
        QTest::newRow("as wide as the width") << 2 << "12"
                                              << "codigo = :PESQ1"
                                              << "12";
        // Text wider than the width is not cut but falls back to a like on %123%.
        QTest::newRow("wider than the width") << 2 << "123"
                                              << "codigo like :PESQ1"
                                              << "%123%";
        // A width of 0 turns padding off.
        QTest::newRow("no width") << 0 << "12"
                                  << "codigo like :PESQ1"
                                  << "%12%";
        // Text with letters is never padded.
        QTest::newRow("letters") << 6 << "A1"
                                 << "codigo like :PESQ1"
                                 << "%A1%";
    }
    void padsTextCodesToTheirWidth()
    {
        QFETCH(int, largura);
        QFETCH(QString, texto);
        QFETCH(QString, condicao);
        QFETCH(QString, valor);
        Tdmbuscaregistro busca;
        busca.CampoCodigo = QStringLiteral("codigo");
        busca.TamanhoCodigo = largura;
        const CondicaoSql c =
            busca.CondicaoCampo(QStringLiteral("codigo"), texto, FieldType::String);
        QCOMPARE(c.texto, condicao);
        // value(0) gives an empty pair when there is no parameter, so this line cannot index past
        // the list.
        QCOMPARE(c.parametros.value(0).second.toString(), valor);
    }

    void usesTheAliasedCodeFieldAndTheBaseSelect()
    {
        Tdmbuscaregistro busca;
        // The first line of this list replaces select * from the table as SqlBase.
        QStringList sql{QStringLiteral("select a.codpessoa, a.nome from pessoas a")};
        busca.SQL = &sql;
        busca.CampoCodigo = QStringLiteral("codpessoa");
        // The extra condition is appended after the search conditions with " and ".
        busca.CondicaoExtra = QStringLiteral("a.tipo = 'C'");
        busca.AdicionarCampoPesquisa(QStringLiteral("a.codpessoa"), QStringLiteral("Código"),
                                     FieldType::Integer);
        busca.AdicionarCampoPesquisa(QStringLiteral("a.nome"), QStringLiteral("Nome"),
                                     FieldType::String);
        // With "*", the IS NOT NULL uses the registered aliased field a.codpessoa rather than the
        // bare CampoCodigo.
        busca.MontarConsulta(QStringLiteral("*"));
        QCOMPARE(busca.SqlBase, sql.first());
        QCOMPARE(busca.ClausulaWhere,
                 QStringLiteral(" where   (a.codpessoa IS NOT NULL)  and a.tipo = 'C'"));

        // One chosen field whose text does not suit it lists every row.
        busca.MontarConsulta(QStringLiteral("ABC"), QStringLiteral("A.CODPESSOA"));
        // The chosen field is given in upper case and still matches a.codpessoa. Unlike the "*"
        // case, the spacing differs.
        QCOMPARE(busca.ClausulaWhere,
                 QStringLiteral(" where  (a.codpessoa IS NOT NULL) and a.tipo = 'C'"));
        // Choosing a text field gives only its condition, without the outer parentheses used when
        // all fields are searched.
        busca.MontarConsulta(QStringLiteral("ABC"), QStringLiteral("a.nome"));
        QCOMPARE(busca.ClausulaWhere,
                 QStringLiteral(" where UPPER(a.nome) like :PESQ1 and a.tipo = 'C'"));
    }

    void copiesTheStructureItKnows()
    {
        MemoryDataset origem;
        // The size 0 becomes 20 in the copy, as checked on destino's field 0.
        origem.addField(QStringLiteral("CODIGO"), FieldType::String, 0);
        origem.addField(QStringLiteral("TIPO"), FieldType::FixedChar, 1);
        origem.addField(QStringLiteral("ATIVO"), FieldType::Boolean);
        origem.addField(QStringLiteral("QTD"), FieldType::SmallInt);
        origem.addField(QStringLiteral("DATA"), FieldType::Date);
        origem.addField(QStringLiteral("VALOR"), FieldType::Float);
        origem.addField(QStringLiteral("OBS"), FieldType::Memo);

        MemoryDataset destino;
        destino.addField(QStringLiteral("VELHO"), FieldType::String, 5);
        // The expected names show that the old VELHO field is replaced, ATIVO (Boolean) and QTD
        // (SmallInt) are left out, and STATUSDESCRICAO is appended with size 30. Destino is open
        // afterwards.
        CopiarEstruturaDataset(&origem, &destino, {QStringLiteral("STATUSDESCRICAO")},
                               {FieldType::String}, {30}, true);
        QCOMPARE(destino.fieldNames(),
                 (QStringList{"CODIGO", "TIPO", "DATA", "VALOR", "OBS", "STATUSDESCRICAO"}));
        QCOMPARE(destino.field(0).size, 20);
        QVERIFY(destino.field(1).fixedLength);
        QCOMPARE(destino.field(5).size, 30);
        QVERIFY(destino.isOpen());

        // The simple copy adds no extra field and leaves the dataset closed, with the same five
        // copied fields.
        CopiarEstruturaDatasetSimples(&origem, &destino);
        QVERIFY(!destino.isOpen());
        QCOMPARE(destino.fieldCount(), 5);
    }

    void createsOneDescendingIndexPerDataField()
    {
        MemoryDataset ds;
        ds.addField(QStringLiteral("DATA"), FieldType::Date);
        ds.addField(QStringLiteral("VALOR"), FieldType::Float);
        // The calculated field gets no index, and the existing VELHO index does not survive: only
        // IDX_DATA and IDX_VALOR remain, both descending, and the dataset ends closed.
        ds.addField(QStringLiteral("SALDO"), FieldType::Float, 0, FieldKind::Calculated);
        ds.addIndex(QStringLiteral("VELHO"), QStringLiteral("DATA"), false);
        ds.open();
        CriarIndicesOrdenacao(&ds);
        QVERIFY(!ds.isOpen());
        const QList<MemoryDataset::Index> indices = ds.indexes();
        QCOMPARE(indices.size(), 2);
        QCOMPARE(indices[0].name, QStringLiteral("IDX_DATA"));
        QCOMPARE(indices[0].fields, QStringList{"DATA"});
        QVERIFY(indices[0].descending);
        QCOMPARE(indices[1].name, QStringLiteral("IDX_VALOR"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(TestBuscaRegistro)
#include "tst_udmbuscaregistro.moc"
