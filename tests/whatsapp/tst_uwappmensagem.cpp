/*
 * Tests EnviarArquivoWhatsApp and the message dialog: a PDF written to a temporary folder is to be
 * queued in WBOTMENSAGEMAENVIAR, one row per chosen contact, once the contacts dialog and then the
 * message dialog are confirmed. TestEnvironment's dialogHandler runs in place of each dialog, and
 * responde plays a Roteiro in it: it checks boxes, confirms or cancels and types the message.
 * Envio seeds three released contacts, one of them with id 0, and writes the file. Each test then
 * checks the queued rows, the returned flag and the message boxes recorded in env.messages.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "whatsapp/uwappcontato.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace
{

// The explicit length keeps all 25 bytes, including those past the embedded zero, so the stored
// file must come back byte for byte.
const QByteArray kPdf("%PDF-1.4\n\0\xff\x81 extrato %%EOF", 25);

// What the user does in each dialog; an empty script cancels it.
struct Roteiro {
    QStringList marcar; // contact ids checked by clicking their rows' boxes
    // False rejects the contacts dialog without pressing its send button.
    bool confirmaContatos = true;
    QString mensagem; // typed into the message, "\n" as Enter
    // False presses the cancel button instead of send.
    bool enviaMensagem = true;
    // Runs after the typing and before the button, for instance to remove the file while the
    // dialog is open.
    std::function<void()> antesDeEnviar;
};

void digita(QPlainTextEdit *memo, const QString &texto)
{
    // The text is split on '\n' and the lines are joined by Return presses, so "a\nb" types a,
    // Return, b.
    const QStringList linhas = texto.split('\n');
    for (int i = 0; i < linhas.size(); ++i) {
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        // As a Brazilian keyboard types them: accented letters come as text.
        for (QChar c : linhas[i]) {
            // Characters from 0x80 up have no key to click, so they are sent as an unknown key
            // carrying the character as its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(memo, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
}

int responde(QDialog *d, const Roteiro &roteiro)
{
    // Shown first, so the clicks reach visible widgets.
    d->show();
    if (auto *contatos = qobject_cast<TFwappcontato *>(d)) {
        for (const QString &id : roteiro.marcar)
            QTest::mouseClick(contatos->findChild<QCheckBox *>("check_" + id), Qt::LeftButton);
        if (!roteiro.confirmaContatos)
            return int(QDialog::Rejected);
        // btEnviar's click accepts the dialog, so result() then reads Accepted.
        contatos->btEnviar->click();
        return contatos->result();
    }
    auto *mensagem = qobject_cast<TFwappmensagem *>(d);
    // Any other dialog is refused.
    if (!mensagem)
        return int(QDialog::Rejected);
    digita(mensagem->Memo1, roteiro.mensagem);
    if (roteiro.antesDeEnviar)
        roteiro.antesDeEnviar();
    (roteiro.enviaMensagem ? mensagem->btEnviar : mensagem->btCancelar)->click();
    // The send button may still refuse, for instance a message with emoji, and then the result
    // stays Rejected.
    return mensagem->result();
}

class Envio
{
public:
    Envio()
    {
        // All three contacts are released ('L'); id 0, with phone "0", is checked in the first
        // test yet must get no queued row.
        const QString sql = QStringLiteral(
            "insert into wbotcontato (id, nome, telefone, bot_bloqueado) values (?, ?, ?, 'L')");
        ExecutarSql(DM->Con, sql, {7, "MARIA", "5511999990007"});
        ExecutarSql(DM->Con, sql, {0, "SEM NUMERO", "0"});
        ExecutarSql(DM->Con, sql, {9, "JOAO", "5511999990009"});
        // A name with spaces, since both the queued row and the warning carry the bare file name.
        arquivo = pasta.filePath("Extrato Cliente 15.pdf");
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(kPdf);
    }

    // Removed, with the file in it, when the Envio goes out of scope.
    QTemporaryDir pasta;
    QString arquivo;
    // Parent for both dialogs; the first test refuses any dialog that does not belong to it.
    QWidget dono;
};

} // namespace

class TestUwappmensagem : public QObject
{
    Q_OBJECT

private slots:
    // NomeUsuario is cleared before each test function.
    void init() { NomeUsuario.clear(); }

    void queuesOneRowPerChosenContact()
    {
        TestDatabase db;
        TestEnvironment env;
        Envio envio;
        QStringList dialogos;
        // The boxes are checked in the order 9, 0, 7; the message has a line break and accented
        // letters that must be stored unchanged.
        Roteiro roteiro{{"9", "0", "7"}, true, "Segue o extrato.\nAté logo, João", true, {}};
        env.dialogHandler = [&](QDialog *d) {
            dialogos << d->windowTitle();
            // Both dialogs belong to the caller's window.
            if (d->parentWidget() != &envio.dono)
                return int(QDialog::Rejected);
            return responde(d, roteiro);
        };

        QVERIFY(EnviarArquivoWhatsApp(&envio.dono, envio.arquivo));

        QCOMPARE(dialogos, QStringList({"Contatos WhatsApp", "Mensagem"}));
        // In list order; the contact 0 gets nothing.
        QSqlQuery q = ExecutarSql(DM->Con, "select * from wbotmensagemaenviar order by id");
        for (int contato : {7, 9}) {
            QVERIFY(q.next());
            QCOMPARE(q.value("WBOTCONTATO_ID").toInt(), contato);
            // Each row carries the whole file content, with its bare name in a separate column.
            QCOMPARE(q.value("ARQUIVO").toByteArray(), kPdf);
            QCOMPARE(q.value("ARQUIVONOME").toString(), QStringLiteral("Extrato Cliente 15.pdf"));
            QCOMPARE(q.value("ENVIADA").toString(), QStringLiteral("N"));
            QCOMPARE(TextoCampo(q.value("MENSAGEM")),
                     QStringLiteral("Segue o extrato.\nAté logo, João"));
        }
        QVERIFY(!q.next());
        // One success box for the whole send, not one per contact.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Sucesso"));
        QCOMPARE(env.messages[0].text, QStringLiteral("Mensagem WhatsApp enviada com sucesso"));
        QVERIFY(!DM->trans.isActive());
    }

    void cancelledOrEmpty_data()
    {
        QTest::addColumn<bool>("confirmaContatos");
        QTest::addColumn<bool>("enviaMensagem");
        QTest::addColumn<QStringList>("marcar");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<int>("avisos");
        // Cancelling either dialog returns false, queues nothing and shows no box.
        QTest::newRow("contacts cancelled") << false << true << QStringList{"7"} << false << 0;
        QTest::newRow("message cancelled") << true << false << QStringList{"7"} << false << 0;
        // Accepting with no contact checked still returns true and reports success, though no row
        // is queued.
        QTest::newRow("no contact chosen") << true << true << QStringList{} << true << 1;
    }
    void cancelledOrEmpty()
    {
        QFETCH(bool, confirmaContatos);
        QFETCH(bool, enviaMensagem);
        QFETCH(QStringList, marcar);
        QFETCH(bool, resultado);
        QFETCH(int, avisos);
        TestDatabase db;
        TestEnvironment env;
        Envio envio;
        Roteiro roteiro{marcar, confirmaContatos, "texto", enviaMensagem, {}};
        env.dialogHandler = [&](QDialog *d) { return responde(d, roteiro); };

        QCOMPARE(EnviarArquivoWhatsApp(&envio.dono, envio.arquivo), resultado);
        QCOMPARE(db.count("WBOTMENSAGEMAENVIAR"), 0);
        QCOMPARE(env.messages.size(), avisos);
        if (avisos)
            QCOMPARE(env.messages[0].title, QStringLiteral("Sucesso"));
    }

    void missingFileIsAFailure()
    {
        TestDatabase db;
        TestEnvironment env;
        Envio envio;
        // Removed while the message was being typed.
        Roteiro roteiro{
            {"7", "9"}, true, "texto", true, [&] { QVERIFY(QFile::remove(envio.arquivo)); }};
        // The file is removed from inside antesDeEnviar, so it disappears after the contacts were
        // chosen and before sending.
        int dialogos = 0;
        env.dialogHandler = [&](QDialog *d) {
            ++dialogos;
            return responde(d, roteiro);
        };
        QVERIFY(!EnviarArquivoWhatsApp(&envio.dono, envio.arquivo));
        QCOMPARE(db.count("WBOTMENSAGEMAENVIAR"), 0);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        QCOMPARE(env.messages[0].text,
                 QStringLiteral("Arquivo não encontrado: Extrato Cliente 15.pdf"));

        // Already gone when called: no dialog at all.
        env.messages.clear();
        dialogos = 0;
        QVERIFY(!EnviarArquivoWhatsApp(&envio.dono, envio.arquivo));
        // A missing file is caught before any dialog is opened.
        QCOMPARE(dialogos, 0);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
    }

    void emojiRefusedWithTheDialogOpen()
    {
        TestEnvironment env;
        TFwappmensagem form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Mensagem"));
        // setPlainText skips the key path of digita; the refusal itself comes from the send
        // button.
        form.Memo1->setPlainText(QString::fromUtf8("Segue 😀 o extrato ✅ 😀"));
        QTest::mouseClick(form.btEnviar, Qt::LeftButton);
        QVERIFY(form.isVisible());
        // The dialog stays open and unanswered, and the warning lists each refused character once,
        // in order.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        QCOMPARE(env.messages[0].text,
                 QString::fromUtf8("Caracteres não suportados na mensagem: 😀✅"));

        form.Memo1->setPlainText(QStringLiteral("Segue o extrato"));
        QTest::mouseClick(form.btEnviar, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
    }

    void cancelAndCloseBoxReject()
    {
        TFwappmensagem form;
        form.show();
        QTest::mouseClick(form.btCancelar, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        form.show();
        // Return in the memo adds a line break instead of pressing a button.
        QTest::keyClick(form.Memo1, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("\n"));
        // Escape, sent to the dialog, rejects it just as the cancel button does.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestUwappmensagem)
#include "tst_uwappmensagem.moc"
