/*
 * Tests the TFrelOps report chooser that TFrmPesqOP opens from "Extrato OPS". It covers the
 * variables computed by ValorVariavelOPS, PDF export on every layout, sending a printed PDF by
 * WhatsApp, and the ADMIN-only designer together with an unreadable layout. Each test builds a
 * TestDatabase through PrepararBase. AbrirRelatorio installs a TestEnvironment dialogHandler that
 * runs the test's steps inside the chooser. Results are read back as PDF text through pdftotext
 * and as rows in wbotmensagemaenviar. init fixes the session to user JOAO before every test.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "listaops.h"
#include "payment_orders/ufrelops.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/urelopsregras.h"
#include "whatsapp/uwappcontato.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

using namespace ListaOps;

namespace
{

// Runs pdftotext with -layout, writing to standard output, and waits up to 30 seconds. If the tool
// is missing or fails, the result is empty and the text checks fail.
QString TextoPdf(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns an empty array when the file cannot be opened, so a comparison fails instead of
// aborting.
QByteArray Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three orders of the working date and one of another day; the company; the layouts
// installed in the program folder.
void PrepararBase()
{
    InserirEmpresa();
    // Company '1', situacao 0 and user '3' are fixed. The placeholders are, in order: codops,
    // valor, taxa, emissao, tipopagamento, favorecido, remetente, banco, agencia, conta,
    // documento, endereco, bairro, cidade, obser1.
    const QString sql = QStringLiteral(
        "insert into ops (codempresa, codops, situacao, valor, taxa, emissao, tipopagamento, "
        "favorecido, remetente, banco, agencia, conta, documento, endereco, bairro, cidade, "
        "obser1, codusuario) values ('1', ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '3')");
    const QDateTime dia(QDate(2026, 12, 10), QTime(9, 30));
    // Order 11 is JOAO's deposit with fee 2.5, a full address and an observation; the
    // extended-layout checks look for these.
    ExecutarSql(DM->Con, sql,
                {"11", 1500.5, 2.5, dia, 0, "CARLA", "JOAO", "ITAU", "0123", "45-6", "",
                 "Rua das Flores 10", "Centro", "Recife", "Depositar cedo"});
    // Order 12 has payment type 1 with a document number and only a city.
    ExecutarSql(
        DM->Con, sql,
        {"12", 200.0, 0.0, dia, 1, "ANA", "JOAO", "", "", "", "23790.1234", "", "", "Olinda", ""});
    // Order 13 belongs to sender MARIA, so FiltrarLista's REMETENTE = 'JOAO' filter drops it.
    ExecutarSql(
        DM->Con, sql,
        {"13", 300.0, 0.0, dia, 0, "BRUNO", "MARIA", "CAIXA", "1", "2", "", "", "", "", ""});
    // Order 14 is JOAO's but dated 01/12/2026; the layout test expects it absent because it is not
    // on the working date.
    ExecutarSql(DM->Con, sql,
                {"14", 400.0, 0.0, QDateTime(QDate(2026, 12, 1), QTime(8, 0)), 0, "DORA", "JOAO",
                 "", "", "", "", "", "", "", ""});
    QDir().mkpath(PastaLayouts);
    const QDir instalados(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
    for (const QString &nome : instalados.entryList({"rel*.lrf"}, QDir::Files))
        QFile::copy(instalados.filePath(nome), PastaLayouts + nome);
}

// base is taken by value, so the caller's map is untouched; keys in mudancas overwrite or are
// added.
QVariantMap Com(QVariantMap base, const QVariantMap &mudancas)
{
    for (auto i = mudancas.begin(); i != mudancas.end(); ++i)
        base.insert(i.key(), i.value());
    return base;
}

// The chooser as "Extrato OPS" opens it, answered by `passo` (the dialogs it opens go to
// `outros`).
void AbrirRelatorio(TFrmPesqOP &lista, TestEnvironment &env,
                    const std::function<void(TFrelOps &)> &passo,
                    const std::function<int(QDialog *)> &outros = {})
{
    // The chooser is answered only when its FormRelatorio and parent are the list; any other
    // TFrelOps is rejected untouched. It is shown first so the isVisible checks inside passo are
    // meaningful. It always ends Rejected, and any other dialog goes to outros or is rejected.
    env.dialogHandler = [&](QDialog *d) {
        if (auto *form = qobject_cast<TFrelOps *>(d)) {
            if (form->FormRelatorio != &lista || form->parent() != &lista)
                return int(QDialog::Rejected);
            form->show();
            passo(*form);
            return int(QDialog::Rejected);
        }
        return outros ? outros(d) : int(QDialog::Rejected);
    };
    // The checks after this call rely on the handler, and passo with it, having run during the
    // click.
    lista.bExtratoOps->click();
}

} // namespace

class TestUfrelops : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test; editLayoutAndErrors overrides the user name afterwards.
    void init() { Sessao("JOAO"); }

    void variables_data()
    {
        QTest::addColumn<QVariantMap>("ordem");
        QTest::addColumn<QString>("referente");
        QTest::addColumn<QString>("endereco");
        const QVariantMap deposito{
            {"TIPOPAGAMENTO", 0},  {"REMETENTE", "Ana"}, {"FAVORECIDO", "José"}, {"BANCO", "001"},
            {"AGENCIA", "0123"},   {"CONTA", "45-6"},    {"VALOR", 1500.5},      {"TAXA", 0.0},
            {"ENDERECO", "Rua A"}, {"BAIRRO", "Centro"}, {"CIDADE", "Recife"}};
        // Type 0 gives "Rem. x / Fav. y" with a space after each dot, the bank details, and the
        // value in Brazilian format: 1500.5 becomes 1.500,50.
        QTest::newRow("deposit") << deposito
                                 << "OP:  Rem. Ana / Fav. José Bco: 001 Ag: 0123 C/C: 45-6 "
                                    "Valor 1.500,50"
                                 << "Rua A, Centro, Recife";
        // Empty sender, whitespace-only payee and empty agency each drop their part. A nonzero fee
        // appends "+ Taxa 12,50". With only the city left, the address keeps its leading ", ".
        const QVariantMap semNomes = Com(deposito, {{"REMETENTE", ""},
                                                    {"FAVORECIDO", " "},
                                                    {"AGENCIA", ""},
                                                    {"TAXA", 12.5},
                                                    {"ENDERECO", ""},
                                                    {"BAIRRO", ""}});
        QTest::newRow("blank sender and payee, fee, only a city")
            << semNomes << "OP:  Bco: 001 C/C: 45-6 Valor 1.500,50 + Taxa 12,50"
            << ", Recife";
        const QVariantMap boleto =
            Com(deposito, {{"TIPOPAGAMENTO", 1}, {"DOCUMENTO", "2379.0"}, {"FAVORECIDO", "Luz"}});
        // For type 1 the labels lose the space after the dot, and DOCUMENTO follows "Boleto:".
        QTest::newRow("boleto") << boleto << "OP:  Rem.Ana / Fav.Luz Boleto: 2379.0 Valor 1.500,50"
                                << "Rua A, Centro, Recife";
        const QVariantMap maos =
            Com(deposito, {{"TIPOPAGAMENTO", 2}, {"DOCUMENTO", "x"}, {"REMETENTE", ""}});
        // For type 2 only the payee is named and DOCUMENTO is ignored.
        QTest::newRow("cash in hand")
            << maos << "OP: José Entregue em mãos ao Favorecido  Valor 1.500,50"
            << "Rua A, Centro, Recife";
        // Type 3 gives an empty but valid REFERENTE, which is distinct from "<nenhum>".
        QTest::newRow("Pix") << Com(deposito, {{"TIPOPAGAMENTO", 3}}) << ""
                             << "Rua A, Centro, Recife";
    }
    // The four variables of an order, in the letter case they are composed in.
    void variables()
    {
        QFETCH(QVariantMap, ordem);
        QFETCH(QString, referente);
        QFETCH(QString, endereco);
        ordem.insert("EMISSAO", QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
        // The reader upper-cases the requested name, so mixed-case variables such as
        // EnderecoCompleto find the upper-case keys.
        const LeitorColuna coluna = [&](const QString &nome) {
            return ordem.value(nome.toUpper());
        };
        const auto valor = [&](const QString &nome) {
            QVariant v;
            return ValorVariavelOPS(nome, coluna, v) && v.isValid() ? v.toString() : "<nenhum>";
        };
        QCOMPARE(valor("REFERENTE"), referente);
        QCOMPARE(valor("EnderecoCompleto"), endereco);
        QCOMPARE(valor("VLR_EXTENSO"),
                 QStringLiteral("mil e quinhentos reais e cinquenta centavos"));
        QCOMPARE(valor("DATA_EXTENSO"), QStringLiteral("Quinta-feira, 10 de Dezembro de 2026"));
        QCOMPARE(valor("FAVORECIDO"), QStringLiteral("<nenhum>"));
    }

    void layouts_data()
    {
        QTest::addColumn<int>("modelo");
        QTest::addColumn<bool>("extendido");
        QTest::addColumn<QString>("arquivo");
        // Three models times two styles give six rows, each named after its layout file.
        for (int m = 1; m <= 3; ++m)
            for (bool e : {false, true}) {
                const QString nome = LayoutRelatorioOPS(m, e);
                QTest::newRow(qPrintable(nome)) << m << e << nome;
            }
    }
    // "Exportar PDF" on each layout: the filtered orders in the list's order, the company,
    // and the address and observation in the extended style only.
    void layouts()
    {
        QFETCH(int, modelo);
        QFETCH(bool, extendido);
        QFETCH(QString, arquivo);
        TestDatabase db;
        TestEnvironment env;
        PrepararBase();
        TFrmPesqOP lista;
        lista.show();
        FiltrarLista(lista);
        // Row 1 is selected so the end of the test can check that the report leaves the list's
        // position alone.
        lista.TbOp_temp->setCurrentRow(1);
        const QString pdf = db.folder().file("relatorio.pdf");
        // The path the save dialog would return.
        env.fileAnswer = pdf;
        QString layout;
        AbrirRelatorio(lista, env, [&](TFrelOps &f) {
            // Model 1, normal style is the default, and the designer button stays hidden for user
            // JOAO.
            QVERIFY(f.rbModelo1->isChecked() && f.rbNormal->isChecked());
            QVERIFY(!f.btEditarLayout->isVisible());
            QTest::mouseClick(
                QList<QRadioButton *>{f.rbModelo1, f.rbModelo2, f.rbModelo3}[modelo - 1],
                Qt::LeftButton);
            QTest::mouseClick(extendido ? f.rbExtendido : f.rbNormal, Qt::LeftButton);
            // The file chosen from the radio buttons must match LayoutRelatorioOPS for the same
            // model and style.
            layout = f.arquivoLayout();
            f.btExportarPDF->click();
        });
        QCOMPARE(layout, arquivo);
        // Words as printed; -layout spacing says nothing here.
        const QString texto = TextoPdf(pdf).simplified();
        QVERIFY2(texto.contains("OURO FINO"), qPrintable(texto));
        const qsizetype ana = texto.indexOf("ANA"), carla = texto.indexOf("CARLA");
        // ANA comes before CARLA because FiltrarLista orders by FAVORECIDO. ana > 0 requires ANA
        // to be found with something printed ahead of it.
        QVERIFY2(ana > 0 && carla > ana, qPrintable(texto));
        QVERIFY(!texto.contains("BRUNO"));
        QVERIFY(!texto.contains("DORA"));
        QVERIFY(texto.contains("1.500,50"));
        // Only the extended style prints the address, composed as EnderecoCompleto is.
        QCOMPARE(texto.contains("Rua das Flores 10, Centro, Recife"), extendido);
        QCOMPARE(texto.contains("Depositar cedo"), extendido);
        if (modelo == 2) {
            QVERIFY(texto.contains("mil e quinhentos reais e cinquenta centavos"));
            QVERIFY(texto.contains("Quinta-feira, 10 de Dezembro de 2026"));
        }
        if (modelo == 3)
            QVERIFY(texto.contains("OP: Rem. JOAO / Fav. CARLA Bco: ITAU Ag: 0123 C/C: 45-6 "
                                   "Valor 1.500,50 + Taxa 2,50"));
        // The list is where the user left it, and nothing was shown.
        QCOMPARE(lista.TbOp_temp->currentRow(), 1);
        QVERIFY(env.messages.isEmpty());
    }

    // "Enviar WhatsApp?" with "&Imprimir": a PDF named OPS_ in the PDF folder, no preview,
    // then the contacts; cancelled, nothing is queued; answered, one row with the PDF.
    void sendsThePdfByWhatsApp()
    {
        TestDatabase db;
        TestEnvironment env;
        PrepararBase();
        ExecutarSql(DM->Con, "insert into wbotcontato (id, nome, telefone, bot_bloqueado) "
                             "values (7, 'MARIA', '5511999990007', 'L')");
        TFrmPesqOP lista;
        lista.show();
        FiltrarLista(lista);
        QStringList dialogos;
        // While false, every other dialog is rejected, so the first print cancels at the contact
        // list.
        bool responde = false;
        const auto outros = [&](QDialog *d) {
            dialogos << d->metaObject()->className();
            if (!responde)
                return int(QDialog::Rejected);
            d->show();
            if (auto *contatos = qobject_cast<TFwappcontato *>(d)) {
                // Ticks contact 7's box, then sends; the dialog's own result is passed back to the
                // code that opened it.
                QTest::mouseClick(contatos->findChild<QCheckBox *>("check_7"), Qt::LeftButton);
                contatos->btEnviar->click();
                return contatos->result();
            }
            if (auto *mensagem = qobject_cast<TFwappmensagem *>(d)) {
                mensagem->Memo1->setPlainText("Ordens do dia");
                mensagem->btEnviar->click();
                return mensagem->result();
            }
            return int(QDialog::Rejected);
        };
        AbrirRelatorio(
            lista, env,
            [&](TFrelOps &f) {
                f.chkWhatsApp->setChecked(true);
                f.btImprimir->click();
                // A cancelled contact choice opens no message dialog and queues nothing.
                QCOMPARE(dialogos, QStringList{"TFwappcontato"});
                QCOMPARE(db.count("WBOTMENSAGEMAENVIAR"), 0);
                QVERIFY(env.messages.isEmpty());
                responde = true;
                f.rbModelo2->click();
                f.btImprimir->click();
            },
            outros);
        // The second round opened the contact list and then the message dialog.
        QCOMPARE(dialogos, (QStringList{"TFwappcontato", "TFwappcontato", "TFwappmensagem"}));
        // Each print writes its own PDF, even the cancelled one. The names carry the system date
        // 13/12/2026 as ddMMyyyy, not the working date, followed by a counter.
        QCOMPARE(QDir(PastaPDF).entryList(QDir::Files),
                 (QStringList{"OPS_13122026_1.pdf", "OPS_13122026_2.pdf"}));
        QVERIFY(TextoPdf(PastaPDF + "/OPS_13122026_1.pdf").contains("RELAÇÃO DE ORDENS"));
        QSqlQuery q = ExecutarSql(DM->Con, "select wbotcontato_id, arquivonome, arquivo "
                                           "from wbotmensagemaenviar");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("OPS_13122026_2.pdf"));
        // The queued blob is the second PDF as written to disk.
        QCOMPARE(q.value(2).toByteArray(), Ler(PastaPDF + "/OPS_13122026_2.pdf"));
        QVERIFY(!q.next());
        // The only message shown is the success notice.
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Sucesso"));
    }

    // "Editar Layout" is ADMIN's and opens the designer on the chosen layout; a layout that
    // cannot be read is raised as "Erro: ".
    void editLayoutAndErrors()
    {
        TestDatabase db;
        TestEnvironment env;
        PrepararBase();
        TFrmPesqOP lista;
        lista.show();
        // Set after init's Sessao so that only this test runs as ADMIN.
        NomeUsuario = "ADMIN";
        QStringList dialogos;
        AbrirRelatorio(
            lista, env,
            [&](TFrelOps &f) {
                QVERIFY(f.btEditarLayout->isVisible());
                QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
                f.rbModelo3->click();
                f.btEditarLayout->click();
            },
            [&](QDialog *d) {
                dialogos << d->metaObject()->className();
                return int(QDialog::Rejected);
            });
        // The designer was opened as a dialog and rejected by the handler above.
        QCOMPARE(dialogos, QStringList{"ReportDesigner"});
        // The designer loaded rel3, the layout of the chosen model 3 in normal style.
        QVERIFY(lista.frReport1->fileName().endsWith("/rel3.lrf"));
        QVERIFY(lista.frReport1->variables().contains(" REFERENTE"));
        QVERIFY(lista.frReport1->variables().contains(" DATA_EXTENSO"));

        // Truncated XML makes rel1, the default layout, unreadable.
        QFile ruim(PastaLayouts + "rel1.lrf");
        QVERIFY(ruim.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ruim.write("<report><page");
        ruim.close();
        env.fileAnswer = db.folder().file("x.pdf");
        QString erro;
        AbrirRelatorio(lista, env, [&](TFrelOps &f) {
            try {
                // Called directly inside try so that a thrown exception lands in erro.
                f.Imprimir(false, true);
            } catch (const std::exception &e) {
                erro = QString::fromUtf8(e.what());
            }
        });
        // The text must start with the "Erro: " prefix and carry something after it.
        QVERIFY2(erro.startsWith("Erro: ") && erro.size() > 6, qPrintable(erro));
        // A failed layout leaves no PDF at the chosen path.
        QVERIFY(!QFile::exists(db.folder().file("x.pdf")));
    }
};

// Unlike the WhatsApp test, these tests show widgets, so a GUI application is needed.
QTEST_MAIN(TestUfrelops)
#include "tst_ufrelops.moc"
