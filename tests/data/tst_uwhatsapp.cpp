/*
 * Tests that EnviarMensagemWhatsApp adds a row to wbotmensagemaenviar for a file plus message
 * text, and adds nothing when the path names no readable file. Each case starts from a fresh
 * TestDatabase and writes its file into a QTemporaryDir, so cases share no state.
 */
#include "data/udm.h"
#include "data/uwhatsapp.h"
#include "support/testdatabase.h"

#include <QTemporaryDir>
#include <QtTest>

// The outgoing queue as the chat bot reads it.
class TestUwhatsapp : public QObject
{
    Q_OBJECT

private slots:
    void queuesOneRow_data()
    {
        QTest::addColumn<int>("contato");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("contatoGravado");
        // The explicit size keeps the embedded zero byte and the high bytes, so the stored blob
        // must round-trip byte for byte rather than as C text.
        QTest::newRow("contact") << 7 << QByteArray("%PDF-1.4\n\0\xff\x81 fim", 17) << QVariant(7);
        // Contact 0 is expected to be stored as a null WBOTCONTATO_ID rather than 0.
        QTest::newRow("contact 0 is null") << 0 << QByteArray("%PDF") << QVariant();
        QTest::newRow("zero-byte file") << 7 << QByteArray() << QVariant(7);
    }
    void queuesOneRow()
    {
        QFETCH(int, contato);
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, contatoGravado);
        TestDatabase db;
        // Contact 7 must exist in wbotcontato for the cases that pass it.
        ExecutarSql(DM->Con, "insert into wbotcontato (id, nome, telefone, bot_bloqueado) "
                             "values (7, 'MARIA', '5511999990000', 'L')");
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("Extrato Cliente 15.pdf");
        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(bytes);
        arquivo.close();
        // The newline and accented characters check that the text round-trips through TextoCampo
        // unchanged.
        const QString mensagem = "Olá, segue o extrato.\nAté logo ção";

        QVERIFY(EnviarMensagemWhatsApp(contato, mensagem, caminho));
        // A second identical call must add its own row rather than replace the first.
        QVERIFY(EnviarMensagemWhatsApp(contato, mensagem, caminho));

        QSqlQuery query = ExecutarSql(DM->Con, "select * from wbotmensagemaenviar order by id");
        QVERIFY(query.next());
        const int primeiro = query.value("ID").toInt();
        QVERIFY(!query.isNull("ID"));
        QVERIFY(!query.isNull("ARQUIVO"));
        QCOMPARE(query.value("ARQUIVO").toByteArray(), bytes);
        QCOMPARE(query.value("ARQUIVONOME").toString(), QString("Extrato Cliente 15.pdf"));
        QCOMPARE(query.value("ENVIADA").toString(), QString("N"));
        QCOMPARE(TextoCampo(query.value("MENSAGEM")), mensagem);
        // TELEFONE is an empty string, not null, even though contact 7 has a phone on file.
        QCOMPARE(query.value("TELEFONE").toString(), QString(""));
        QVERIFY(!query.isNull("TELEFONE"));
        QCOMPARE(query.isNull("WBOTCONTATO_ID"), contatoGravado.isNull());
        if (!contatoGravado.isNull())
            QCOMPARE(query.value("WBOTCONTATO_ID").toInt(), contatoGravado.toInt());
        QVERIFY(query.next());
        QVERIFY(query.value("ID").toInt() != primeiro);
        // Exactly two rows, one per call.
        QVERIFY(!query.next());
    }

    void noFileQueuesNothing_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("empty path") << "";
        QTest::newRow("missing file") << "nao-existe.pdf";
        QTest::newRow("folder") << "pasta";
    }
    void noFileQueuesNothing()
    {
        QFETCH(QString, nome);
        TestDatabase db;
        QTemporaryDir pasta;
        QVERIFY(QDir(pasta.path()).mkdir("pasta"));
        // An empty name yields a null path instead of the temporary folder's own path.
        const QString caminho = nome.isEmpty() ? QString() : pasta.filePath(nome);
        QVERIFY(!EnviarMensagemWhatsApp(7, "texto", caminho));
        QCOMPARE(ValorSql(DM->Con, "select count(*) from wbotmensagemaenviar").toInt(), 0);
    }
};

// No widgets are involved, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestUwhatsapp)
#include "tst_uwhatsapp.moc"
