/*
 * Tests the four receipt routines, the POS printer settings reader ConfiguraPosPrinter and the
 * layout interpreter. The Loja fixture seeds one record of each receipt kind, copies the shipped
 * layouts into PastaLayouts and points the receipt printer at a file, so text receipts can be read
 * back as bytes through impresso(). Each test sets env.dialogHandler to click, type in or reject
 * the dialogs the routines open, and reads env.messages for what the user was told. Report
 * receipts exported to PDF are turned back into text with pdftotext. imprime lets one data table
 * cover all four routines.
 */
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "whatsapp/uwappcontato.h"
#include "platform/escpos/escposerror.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "postings/ulayoutrecibo.h"
#include "postings/uticketimp.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

namespace
{

// Runs pdftotext in layout mode with "-" as output, so the text arrives on standard output. If the
// tool can't start or fails, the result is an empty string and every text check on it fails.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns an empty array when the file can't be opened. A file that was never written therefore
// reads the same as an empty one, which impresso().isEmpty() and the "no file" row rely on.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so each call replaces the whole file.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every field of the settings, one per line, so that a difference names the field.
QString descreve(const EscPosSettings &s)
{
    // lineSpacing is optional and prints as "unset" when absent, so a missing value can't pass for
    // a spacing of zero.
    return QStringLiteral(
               "model %1\nport %2\ncolumns %3\nlineSpacing %4\nlinesBuffered %5\nlinesFed %6\n"
               "cutPaper %7\nportControl %8\ntranslateTags %9\nignoreTags %10\nlogFile %11\n"
               "codePage %12\ndeviceParams %13\nbarcode %14 %15 %16\nqrCode %17 %18 %19\n"
               "logo %20 %21 %22 %23")
        .arg(s.model)
        .arg(s.port)
        .arg(s.columns)
        .arg(s.lineSpacing ? QString::number(*s.lineSpacing) : QStringLiteral("unset"))
        .arg(s.linesBuffered)
        .arg(s.linesFed)
        .arg(s.cutPaper)
        .arg(s.portControl)
        .arg(s.translateTags)
        .arg(s.ignoreTags)
        .arg(s.logFile)
        .arg(s.codePage)
        .arg(s.deviceParams)
        .arg(s.barcode.width)
        .arg(s.barcode.height)
        .arg(s.barcode.hri)
        .arg(s.qrCode.type)
        .arg(s.qrCode.moduleWidth)
        .arg(s.qrCode.errorLevel)
        .arg(s.logo.kc1)
        .arg(s.logo.kc2)
        .arg(s.logo.factorX)
        .arg(s.logo.factorY);
}

enum class Recibo { Analise, Ordem, Conta, Liquidacao };

// Passes the same five arguments to the routine of the given kind, so one data row per kind can
// drive the same test body.
void imprime(Recibo r, bool imprime, bool direto, bool modal, const QString &id, bool pdf)
{
    switch (r) {
    case Recibo::Analise:
        return ImprimeTicketAnalise(imprime, direto, modal, id, pdf);
    case Recibo::Ordem:
        return ImprimeReciboOP(imprime, direto, modal, id, pdf);
    case Recibo::Conta:
        return ImprimeReciboConta(imprime, direto, modal, id, pdf);
    case Recibo::Liquidacao:
        return ImprimeReciboOPLiquidacao(imprime, direto, modal, id, pdf);
    }
}

// A shop with one record of each kind: analysis 15, order 7, posting 900 (a credit),
// the transfer 901 (debit) / 902 (credit), liquidation 3 of orders 7 and 8.
class Loja
{
public:
    // The settings below make every receipt kind print as text to the receipt printer, with no
    // preview and no graphic printer chosen (-1). NomeUsuario is the "MARIA," that opens each
    // expected message. A fixed clock keeps the printed dates stable.
    Loja()
    {
        CodEmpresa = QStringLiteral("1");
        NomeUsuario = QStringLiteral("MARIA");
        ImprimirAnalizeTexto = ImprimirOpsTexto = ImprimirRecCtaTexto = QStringLiteral("S");
        ImprimirAnalizeVisualiza = QStringLiteral("N");
        ImpressoraGraficaPadrao = -1;
        ImpPadraoNao = QStringLiteral("N");
        EmpresaFantasia = QStringLiteral("Ouro Fino");
        EmpresaRazao = QStringLiteral("Ouro Fino Metais Ltda");
        env.clock = QDateTime(QDate(2026, 3, 10), QTime(14, 30, 0));

        sql("insert into empresa (codempresa, fantasia, razao, cnpj) values ('1', ?, ?, ?)",
            {EmpresaFantasia, EmpresaRazao, "12.345.678/0001-90"});
        DM->AbrirEmpresa(CodEmpresa);
        sql("insert into usuario (codempresa, codusuario, usuario) values ('1', '4', 'JOÃO')");
        // precograma is null while totalpago is 3152.63 and pesoreal is 10.5, so the ticket must
        // work out the price per gram: 3152.63 / 10.5 = 300.25. codusuario 4 is JOÃO, who prints
        // as operator.
        sql("insert into analizeouro (codempresa, idanalize, data, horario, pesoreal, pesoseco, "
            "pesomolhado, precograma, totalpago, precomil, cliente, garimpo, codusuario, teor, "
            "pesofino, precofino, fundido) values ('1', '15', '2026-03-10', '09:05:03', 10.5, "
            "11, 0.6, null, 3152.63, 350, 'ANA', 'Serra', '4', 85.78, 9.0, 350.1, '2')");
        const QString op = QStringLiteral(
            "insert into ops (codempresa, codops, favorecido, cpfcnpjfavorecido, valor, taxa, "
            "banco, agencia, conta, remetente, emissao, tipopagamento, codusuario, endereco, "
            "bairro, cidade) values ('1', ?, ?, '123.456.789-09', ?, ?, '001', '', '123', 'ANA', "
            "'2026-03-09 10:00:00', 0, '4', 'Rua A', '', 'Belém')");
        // Orders 7 (1500, fee 0) and 8 (250, fee 5) add up to liquidation 3's total: 1500 + 250 +
        // 5 = 1755.
        sql(op, {"7", "JOSÉ", 1500.0, 0.0});
        sql(op, {"8", "PEDRO", 250.0, 5.0});
        const QString pessoa = QStringLiteral("insert into pessoas (codempresa, codpessoa, tipo, "
                                              "nome, razao) values ('1', ?, 'C', ?, ?)");
        sql(pessoa, {"30", "CARLOS", "Carlos Ltda"});
        sql(pessoa, {"31", "BEATRIZ", "Beatriz ME"});
        const QString conta = QStringLiteral(
            "insert into conta (codempresa, idconta, data, codigo, tipo1, tipo2, tipo4, valor, "
            "historico, codusuario, horario, datadigitacao, debito_idconta, credito_idconta) "
            "values ('1', ?, '2026-03-02', ?, ?, 'R', 'C', 1500, ?, '4', '08:00:00', "
            "'2026-03-02', ?, ?)");
        // 900 is a credit with no counterpart. 901 and 902 each name the other as their
        // counterpart, which makes them the two sides of one transfer.
        sql(conta, {"900", "30", "C", "Depósito", QVariant(), QVariant()});
        sql(conta, {"901", "30", "D", "Transferência", QVariant(), "902"});
        sql(conta, {"902", "31", "C", "Transferência", "901", QVariant()});
        sql("insert into ops_liquidacao (codopliquidacao, codempresa, nome, remetente, cpfcnpj, "
            "data, hora, codusuario, total) values ('3', '1', 'ANA', 'ANA', '987', '2026-03-10', "
            "'11:00:00', '4', 1755)");
        for (const char *codops : {"7", "8"})
            sql("insert into ops_liquidacao_ops (codopliquidacao, codops, codempresa) "
                "values ('3', ?, '1')",
                {codops});

        // Each shipped layout is copied under its own name into PastaLayouts, so a test may
        // overwrite or delete one without touching the source tree.
        QDir().mkpath(PastaLayouts);
        const QDir instalados(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        for (const QString &nome : instalados.entryList(QDir::Files))
            QFile::copy(instalados.filePath(nome), PastaLayouts + nome);
        // Every receipt goes to recibo.bin in the test folder unless a test calls porta again.
        porta(QStringLiteral("recibo.bin"));
    }

    // The receipt printer writes to a file of the program folder.
    void porta(const QString &arquivo, const QString &extra = QString())
    {
        // Rewrites the whole settings file, so an earlier extra section disappears. Code page 850
        // is fixed here, and the expected bytes of the text receipts depend on it.
        grava(ArquivoPosPrinter(),
              QStringLiteral("[PosPrinter]\nPorta=FILE:%1\nPaginaDeCodigo=850\n%2")
                  .arg(db.folder().file(arquivo), extra)
                  .toUtf8());
    }
    QByteArray impresso(const QString &arquivo = QStringLiteral("recibo.bin")) const
    {
        // Empty when nothing was printed to that file, because ler returns an empty array for a
        // missing file.
        return ler(db.folder().file(arquivo));
    }

    static void sql(const QString &texto, const QVariantList &valores = {})
    {
        ExecutarSql(DM->Con, texto, valores);
    }

    // db and env are built before the constructor body runs, so the body can already insert rows
    // and set env.clock.
    TestDatabase db;
    TestEnvironment env;
};

// As a Brazilian keyboard types: accented letters come as text.
void digita(QWidget *w, const QString &texto)
{
    for (QChar c : texto) {
        // ASCII goes through the ordinary key path. Any other character is sent as the text of a
        // key event with no key code, as a keyboard with dead keys delivers composed letters.
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString ultimaMensagem(const TestEnvironment &env)
{
    // An empty string when nothing was shown, so comparing it with an expected message fails with
    // a readable difference instead of reading past the list.
    return env.messages.isEmpty() ? QString() : env.messages.last().text;
}

} // namespace

class TestUticketimp : public QObject
{
    Q_OBJECT

private slots:
    void configuraPosPrinter_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("esperado");

        EscPosSettings padrao;
        // A missing file and sections without keys both give default settings.
        QTest::newRow("no file") << QByteArray() << descreve(padrao);
        QTest::newRow("empty sections") << QByteArray("[PosPrinter]\n[Logo]\n") << descreve(padrao);

        EscPosSettings todas;
        todas.model = 3;
        todas.port = QStringLiteral("TCP:192.168.0.50:9100");
        todas.columns = 42;
        todas.lineSpacing = 30;
        todas.linesBuffered = 10;
        todas.linesFed = 4;
        todas.cutPaper = true;
        todas.portControl = false;
        todas.translateTags = false;
        todas.ignoreTags = true;
        todas.logFile = QStringLiteral("/tmp/pos.log");
        todas.codePage = 1252;
        todas.deviceParams = QStringLiteral("BAUD=19200;DATA=8");
        todas.barcode = {3, 80, true};
        todas.qrCode = {1, 6, 2};
        todas.logo = {48, 49, 2, 3};
        // Windows line ends and every section must be read. Each setting here differs from its
        // default.
        QTest::newRow("every key")
            << QByteArray(
                   "[PosPrinter]\r\nModelo=3\r\nPorta=TCP:192.168.0.50:9100\r\nColunas=42\r\n"
                   "EspacoEntreLinhas=30\r\nLinhasBuffer=10\r\nLinhasPular=4\r\n"
                   "CortarPapel=1\r\nControlePorta=0\r\nTraduzirTags=0\r\nIgnorarTags=1\r\n"
                   "ArqLog=/tmp/pos.log\r\nPaginaDeCodigo=1252\r\n"
                   "DeviceParams=BAUD=19200;DATA=8\r\n[Barras]\r\nLargura=3\r\nAltura=80\r\n"
                   "HRI=1\r\n[QRCode]\r\nTipo=1\r\nLarguraModulo=6\r\nErrorLevel=2\r\n"
                   "[Logo]\r\nKC1=48\r\nKC2=49\r\nFatorX=2\r\nFatorY=3\r\n")
            << descreve(todas);

        EscPosSettings limites;
        limites.lineSpacing = 255;
        limites.logo.kc1 = 0;
        // The section and key names are lowercase or uppercase here and still apply. modelo=abc
        // keeps the default model. 300 and -5 come back as 255 and 0, held within a byte.
        QTest::newRow("unreadable numbers keep the default, bytes stay bytes")
            << QByteArray("[posprinter]\nmodelo=abc\nEspacoEntreLinhas=300\n[LOGO]\nKC1=-5\n")
            << descreve(limites);
    }
    void configuraPosPrinter()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("PosPrinterTeste.ini"));
        // The "no file" row writes nothing, so ConfiguraPosPrinter is called on a path that
        // doesn't exist.
        if (!ini.isEmpty())
            grava(arquivo, ini);
        QCOMPARE(descreve(ConfiguraPosPrinter(arquivo)), esperado);
        // Read only.
        QCOMPARE(ler(arquivo), ini);
        // Reading a missing file must not create one, for example by writing defaults.
        QCOMPARE(QFileInfo::exists(arquivo), !ini.isEmpty());
    }

    // imprime, modal, the id and the answer in the form decide whether anything prints.
    void entradas_data()
    {
        QTest::addColumn<bool>("imprimir");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("padraoNao");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("mostrou");
        QTest::addColumn<bool>("imprimiu");

        QTest::newRow("imprime false") << false << false << "900"
                                       << "N" << 0 << false << false;
        // Empty and blank ids stop before the form, even when modal is true.
        QTest::newRow("empty id") << true << false << ""
                                  << "N" << 0 << false << false;
        QTest::newRow("blank id") << true << true << "  "
                                  << "N" << 0 << false << false;
        QTest::newRow("not modal: at once") << true << false << "900"
                                            << "N" << 0 << false << true;
        QTest::newRow("modal, Enter on Imprimir") << true << true << "900"
                                                  << "N" << int(Qt::Key_Return) << true << true;
        // With ImpPadraoNao set to "S", Enter lands on Cancelar, so the form closes without
        // printing.
        QTest::newRow("modal, ImpPadraoNao: Enter on Cancelar")
            << true << true << "900"
            << "S" << int(Qt::Key_Return) << true << false;
        QTest::newRow("modal, Esc") << true << true << "900"
                                    << "N" << int(Qt::Key_Escape) << true << false;
        // "900", nine spaces and "X" make 13 characters. Cut to 12, the X is gone and posting 900
        // prints.
        QTest::newRow("id cut to 12 characters") << true << false << "900         X"
                                                 << "N" << 0 << false << true;
    }
    void entradas()
    {
        QFETCH(bool, imprimir);
        QFETCH(bool, modal);
        QFETCH(QString, id);
        QFETCH(QString, padraoNao);
        QFETCH(int, tecla);
        QFETCH(bool, mostrou);
        QFETCH(bool, imprimiu);
        Loja loja;
        ImpPadraoNao = padraoNao;
        QStringList formularios;
        // Rows with key 0 expect no form, so this handler only runs in the modal rows. The
        // dialog's result after the key press is what the routine receives.
        loja.env.dialogHandler = [&](QDialog *d) {
            formularios << d->windowTitle();
            d->show();
            QTest::keyClick(d, Qt::Key(tecla));
            return d->result();
        };

        ImprimeReciboConta(imprimir, false, modal, id, false);

        QCOMPARE(formularios, mostrou ? QStringList{"Impressão de Tickets"} : QStringList());
        // impresso() is empty unless a receipt reached the file port.
        QCOMPARE(!loja.impresso().isEmpty(), imprimiu);
        if (imprimiu)
            QVERIFY(loja.impresso().contains("RECIBO DE LAN"));
        QCOMPARE(loja.env.messages.size(), 0);
    }

    void reciboOPPerguntaImprimirRecibo()
    {
        Loja loja;
        QString titulo;
        loja.env.dialogHandler = [&](QDialog *d) {
            titulo = d->windowTitle();
            // The order receipt asks with its own dialog, titled "Imprimir Recibo?", and clicking
            // bimprimir accepts it.
            d->findChild<QPushButton *>(QStringLiteral("bimprimir"))->click();
            return d->result();
        };
        ImprimeReciboOP(true, false, true, QStringLiteral("7"), false);
        QCOMPARE(titulo, QStringLiteral("Imprimir Recibo?"));
        QVERIFY(loja.impresso().contains("RECIBO DE ORDEM DE PAGAMENTO"));
    }

    // The layout each kind asks for, seen in the warning of an empty layout folder.
    void layoutPorTipo_data()
    {
        QTest::addColumn<int>("recibo");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("layout");

        const int a = int(Recibo::Analise), o = int(Recibo::Ordem), c = int(Recibo::Conta),
                  l = int(Recibo::Liquidacao);
        QTest::newRow("analysis, text") << a << "15"
                                        << "S" << false << "TICKET.LAY";
        QTest::newRow("analysis, report") << a << "15"
                                          << "N" << false << "ticket.lrf";
        QTest::newRow("analysis, text but PDF") << a << "15"
                                                << "S" << true << "ticket.lrf";
        QTest::newRow("order, text") << o << "7"
                                     << "S" << false << "TICKETOPS.LAY";
        // Any value other than "S", here "x", selects the report layout.
        QTest::newRow("order, report") << o << "7"
                                       << "x" << false << "reciboops.lrf";
        QTest::newRow("posting, text") << c << "900"
                                       << "S" << false << "TICKETCONTA.LAY";
        QTest::newRow("posting, report") << c << "900"
                                         << "N" << false << "reciboconta.lrf";
        QTest::newRow("transfer debit, text") << c << "901"
                                              << "S" << false << "TICKETCONTATRANSF.LAY";
        QTest::newRow("transfer credit, text") << c << "902"
                                               << "S" << false << "TICKETCONTATRANSF.LAY";
        QTest::newRow("transfer debit, report") << c << "901"
                                                << "N" << false << "recibocontatransf.lrf";
        // The liquidation always uses its report layout, whatever the text setting.
        QTest::newRow("liquidation, text setting ignored")
            << l << "3"
            << "S" << false << "reciboopsliquidacao.lrf";
    }
    void layoutPorTipo()
    {
        QFETCH(int, recibo);
        QFETCH(QString, id);
        QFETCH(QString, texto);
        QFETCH(bool, pdf);
        QFETCH(QString, layout);
        Loja loja;
        // With the layout folder gone, every kind stops at the layout it looked for and names it
        // in the warning. That shows which layout each combination picks.
        QDir(PastaLayouts).removeRecursively();
        ImprimirAnalizeTexto = ImprimirOpsTexto = ImprimirRecCtaTexto = texto;
        int dialogos = 0;
        loja.env.dialogHandler = [&](QDialog *) { return ++dialogos, 0; };

        imprime(Recibo(recibo), true, false, false, id, pdf);

        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages[0].title, QStringLiteral("Atenção"));
        QCOMPARE(ultimaMensagem(loja.env),
                 QStringLiteral("MARIA,\nLayout \"%1\" não encontrado").arg(layout));
        // The missing layout is reported before any dialog opens and before anything is sent to
        // the printer.
        QCOMPARE(dialogos, 0);
        QVERIFY(loja.impresso().isEmpty());
    }

    void registroInexistente()
    {
        Loja loja;
        // Analysis 99 was never seeded.
        ImprimeTicketAnalise(true, false, false, QStringLiteral("99"), false);
        QCOMPARE(ultimaMensagem(loja.env), QStringLiteral("MARIA,\nRegistro não encontrado"));
        QVERIFY(loja.impresso().isEmpty());
    }

    // Text receipts from the database to the file port: the printer's bytes, accents in
    // code page 850, as the shipped layouts give them.
    void reciboTexto_data()
    {
        QTest::addColumn<int>("recibo");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("golden");
        QTest::newRow("analysis") << int(Recibo::Analise) << "15"
                                  << "ticket_analise.bin";
        QTest::newRow("order") << int(Recibo::Ordem) << "7"
                               << "ticket_ops.bin";
        QTest::newRow("posting") << int(Recibo::Conta) << "900"
                                 << "ticket_conta.bin";
        QTest::newRow("transfer") << int(Recibo::Conta) << "901"
                                  << "ticket_transf.bin";
    }
    void reciboTexto()
    {
        QFETCH(int, recibo);
        QFETCH(QString, id);
        QFETCH(QString, golden);
        Loja loja;
        imprime(Recibo(recibo), true, false, false, id, false);
        const QByteArray bytes = loja.impresso();
        const QString caminho = QStringLiteral(TEST_FIXTURES_DIR "/receipts/") + golden;
        // On a mismatch the bytes received are written to the temp folder under the golden name,
        // and the failure gives both paths, so the two files can be compared byte by byte.
        if (bytes != ler(caminho)) {
            const QString novo = QDir::temp().filePath(golden);
            grava(novo, bytes);
            QFAIL(qPrintable(
                QStringLiteral("bytes differ from %1; written to %2").arg(caminho, novo)));
        }
    }

    void reciboTextoAcentosECodigos()
    {
        Loja loja;
        ImprimeTicketAnalise(true, false, false, QStringLiteral("15"), false);
        const QByteArray b = loja.impresso();
        // The receipt opens by setting the printer's code page to 850, matching the PaginaDeCodigo
        // that porta writes.
        QVERIFY(b.startsWith("\x1b\x40\x1b\x74\x02")); // code page 850
        QVERIFY(b.contains("AN\xb5LISE DE OURO"));     // Á in 850
        QVERIFY(b.contains("Pre\x87o do grama"));      // ç in 850
        QVERIFY(b.contains("Cliente: ANA\n"));
        QVERIFY(b.contains("Ouro: FUNDIDO\n"));
        // The price per gram falls back to the total over the real weight.
        QVERIFY(b.contains("Pre\x87o do grama" + QByteArray(28, ' ') + "300,25\n"));
        QVERIFY(b.contains("\x1b\x45\x01\x1d\x21\x10"
                           "TOTAL R$        3.152,63"));
        // The operator is looked up from codusuario 4, and Ã is written in code page 850 as well.
        QVERIFY(b.contains("Operador: JO\xc7O\n"));
        QVERIFY(b.contains("\x1d\x56\x00")); // the cut
    }

    // What a cashier typed prints as text: a name that holds a cut and a printer command,
    // a history that holds a bar code. The layout's own tags still work; the bytes of the
    // file port hold one cut, the layout's own at the end.
    void valoresComTagsImprimemComoTexto()
    {
        Loja loja;
        // The name carries a layout closing tag and an escape control followed by "i". The history
        // carries a bar code tag.
        Loja::sql("update pessoas set nome = ? where codpessoa = '30'",
                  {QStringLiteral("ANA</corte_total>\x1bi")});
        Loja::sql("update conta set historico = ? where idconta = '900'",
                  {QStringLiteral("Dep<ean13>1</ean13>")});
        ImprimeReciboConta(true, false, false, QStringLiteral("900"), false);
        const QByteArray b = loja.impresso();
        // The tag text prints as it was typed, and the control byte prints as a space. The next
        // lines check that no bar code, cut or raw escape reaches the printer.
        QVERIFY2(b.contains("Conta: 30 - ANA</corte_total> i\n"), b.constData());
        QVERIFY2(b.contains("Hist\xa2rico: Dep<ean13>1</ean13>\n"), b.constData());
        // Exactly one cut, and the receipt ends with it and a line feed. A cut taken from the name
        // would add a second one.
        QCOMPARE(b.count(QByteArray("\x1dV\x00", 3)), 1);
        QVERIFY(b.endsWith(QByteArray("\x1dV\x00\n", 4)));
        QVERIFY(b.contains("\x1b\x45\x01\x1d\x21\x10Ouro Fino")); // the layout's own tags
        QVERIFY(!b.contains("\x1bi"));
    }

    // The settings file is read at every receipt.
    void configuracaoLidaACadaRecibo()
    {
        Loja loja;
        ImprimeReciboConta(true, false, false, QStringLiteral("900"), false);
        // The second receipt must go to outro.bin. recibo.bin keeps the first receipt's bytes,
        // because porta only rewrites the settings file.
        loja.porta(QStringLiteral("outro.bin"), QStringLiteral("[Logo]\nKC1=33\n"));
        ImprimeReciboConta(true, false, false, QStringLiteral("900"), false);
        // Equal bytes in both files show that the settings were read again and that the added logo
        // key left this receipt's bytes unchanged.
        QCOMPARE(loja.impresso(QStringLiteral("outro.bin")), loja.impresso());
    }

    void falhas_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("porta");
        QTest::addColumn<QString>("erro");
        QTest::newRow("bare COLUNAS") << QByteArray("CDA\nCOLUNAS\n") << "recibo.bin"
                                      << "TICKETCONTA.LAY, linha 2: COLUNAS";
        QTest::newRow("width that is no number") << QByteArray("CD[VALOR,doze]\n") << "recibo.bin"
                                                 << "largura \"doze\"";
        // The port points into a subfolder that doesn't exist, so opening the printer fails and
        // the error names the path.
        QTest::newRow("printer that cannot be opened") << QByteArray("CDA\n") << "nada/recibo.bin"
                                                       << "nada/recibo.bin";
        // Fourteen nested FLINEAUTO calls on a one-column layout must be refused with the
        // 5000-line limit, not printed.
        QTest::newRow("nested FLINEAUTO on one column")
            << "COLUNAS1\nLP" + QByteArray("<FLINEAUTO(").repeated(14) + "[HISTORICO]" +
                   QByteArray(")>").repeated(14)
            << "recibo.bin"
            << "TICKETCONTA.LAY, linha 2: recibo recusado: mais de 5000 linhas";
    }
    void falhas()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, porta);
        QFETCH(QString, erro);
        Loja loja;
        // Loja already copied the shipped layouts, so this write replaces the posting's text
        // layout with the row's.
        grava(PastaLayouts + QStringLiteral("TICKETCONTA.LAY"), layout);
        loja.porta(porta);
        try {
            ImprimeReciboConta(true, false, false, QStringLiteral("900"), false);
            QFAIL("no error");
        } catch (const ErroLayout &e) {
            // Layout errors and printer errors are different exception types. Either one passes if
            // its message holds the expected text.
            QVERIFY2(e.mensagem().contains(erro), qPrintable(e.mensagem()));
        } catch (const EscPosError &e) {
            QVERIFY2(e.message().contains(erro), qPrintable(e.message()));
        }
        // A failed receipt must leave the file port empty, with no partial output.
        QVERIFY(loja.impresso().isEmpty());
    }

    void arquivoInexistenteNaInterpretacao()
    {
        Loja loja;
        Tfticketimp form;
        form.idconta = QStringLiteral("900");
        // InterpretaLayout is called directly on a form. A missing file is reported as "Não
        // encontrei" plus the full path, with no user-name prefix.
        InterpretaLayout(&form, PastaLayouts + QStringLiteral("NADA.LAY"));
        QCOMPARE(ultimaMensagem(loja.env),
                 QStringLiteral("Não encontrei ") + PastaLayouts + QStringLiteral("NADA.LAY"));
        QVERIFY(loja.impresso().isEmpty());
    }

    // Report receipts exported to PDF: the file of each kind, its text; the contacts
    // dialog is cancelled, so nothing is queued.
    void pdf_data()
    {
        QTest::addColumn<int>("recibo");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("analysis") << int(Recibo::Analise) << "15"
                                  << "PDF/ANALISE_15.PDF"
                                  << QStringList{
                                         "Ouro Fino", "ANÁLISE DE OURO", "ANA",      "10/03/2026",
                                         "09:05:03",  "300,25",          "3.152,63", "JOÃO"};
        QTest::newRow("order") << int(Recibo::Ordem) << "7"
                               << "OPS_RECIBO_7.PDF"
                               << QStringList{
                                      "RECIBO DE ORDEM DE PAGAMENTO",
                                      "JOSÉ",
                                      "1.500,00",
                                      "MIL E QUINHENTOS REAIS",
                                      "Rua A, Belém",
                                      "OP: REM. ANA / FAV. JOSÉ BCO: 001 C/C: 123 VALOR 1.500,00"};
        QTest::newRow("posting") << int(Recibo::Conta) << "900"
                                 << "CONTA_RECIBO900.PDF"
                                 << QStringList{"RECIBO DE LANÇAMENTO", "CARLOS", "Depósito",
                                                "1.500,00", "MIL E QUINHENTOS REAIS"};
        QTest::newRow("transfer debit")
            << int(Recibo::Conta) << "901"
            << "CONTA_TRANSF_RECIBO_901_902.PDF"
            << QStringList{"RECIBO DE TRANSFERÊNCIA", "CARLOS", "BEATRIZ", "901/902"};
        QTest::newRow("liquidation")
            << int(Recibo::Liquidacao) << "3"
            << "OPSLIQ_RECIBO_3.PDF"
            << QStringList{"RECIBO DE LIQUIDAÇÃO", "JOSÉ", "PEDRO", "250,00", "5,00", "1.755,00"};
    }
    void pdf()
    {
        QFETCH(int, recibo);
        QFETCH(QString, id);
        QFETCH(QString, arquivo);
        QFETCH(QStringList, textos);
        Loja loja;
        const QString caminho = loja.db.folder().file(arquivo);
        QDir().mkpath(QFileInfo(caminho).path());
        // The file is seeded with "old", which pdftotext turns into no text, so the checks below
        // pass only if the export rewrote it.
        grava(caminho, "old");
        QStringList dialogos;
        // Every dialog is rejected, and the single expected dialog is the contacts dialog that
        // follows the export.
        loja.env.dialogHandler = [&](QDialog *d) {
            dialogos << d->objectName();
            return int(QDialog::Rejected);
        };

        imprime(Recibo(recibo), true, false, false, id, true);

        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(loja.env.messages.size(), 0);
        const QString texto = pdfText(caminho);
        for (const QString &t : textos)
            QVERIFY2(texto.simplified().contains(t), qPrintable(t + "\n" + texto));
        QVERIFY(loja.impresso().isEmpty());
        // Nothing goes to the receipt printer and no WhatsApp message is queued.
        QCOMPARE(loja.db.count(QStringLiteral("WBOTMENSAGEMAENVIAR")), 0);
    }

    void pdfEnviadoPorWhatsApp()
    {
        Loja loja;
        ExecutarSql(DM->Con, "insert into wbotcontato (id, nome, telefone, bot_bloqueado) "
                             "values (7, 'ANA', '5511999990007', 'L')");
        loja.env.dialogHandler = [](QDialog *d) {
            d->show();
            // In the contacts dialog contact 7 is ticked and sent. The message dialog then gets a
            // text and is sent too. Any other dialog is rejected.
            if (auto *contatos = qobject_cast<TFwappcontato *>(d)) {
                QTest::mouseClick(contatos->findChild<QCheckBox *>(QStringLiteral("check_7")),
                                  Qt::LeftButton);
                contatos->btEnviar->click();
                return contatos->result();
            }
            auto *mensagem = qobject_cast<TFwappmensagem *>(d);
            if (!mensagem)
                return int(QDialog::Rejected);
            QTest::keyClicks(mensagem->Memo1, QStringLiteral("Seu ticket"));
            mensagem->btEnviar->click();
            return mensagem->result();
        };

        ImprimeTicketAnalise(true, false, false, QStringLiteral("15"), true);

        QSqlQuery q = ExecutarSql(DM->Con, "select * from wbotmensagemaenviar");
        QVERIFY(q.next());
        QCOMPARE(q.value("WBOTCONTATO_ID").toInt(), 7);
        // The queued row stores only the file name, without the PDF folder in which the analysis
        // PDF is written.
        QCOMPARE(q.value("ARQUIVONOME").toString(), QStringLiteral("ANALISE_15.PDF"));
        QVERIFY(q.value("ARQUIVO").toByteArray().startsWith("%PDF"));
        QCOMPARE(TextoCampo(q.value("MENSAGEM")), QStringLiteral("Seu ticket"));
        QVERIFY(!q.next());
        QCOMPARE(ultimaMensagem(loja.env),
                 QStringLiteral("MARIA,\nMensagem WhatsApp enviada com sucesso"));
    }

    void pdfComMensagemCancelada()
    {
        Loja loja;
        ExecutarSql(DM->Con, "insert into wbotcontato (id, nome, telefone, bot_bloqueado) "
                             "values (7, 'ANA', '5511999990007', 'L')");
        loja.env.dialogHandler = [](QDialog *d) {
            if (auto *contatos = qobject_cast<TFwappcontato *>(d)) {
                // The contacts dialog is accepted with contact 7 ticked, and the message dialog
                // that follows is rejected.
                contatos->findChild<QCheckBox *>(QStringLiteral("check_7"))->setChecked(true);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        ImprimeReciboOP(true, false, false, QStringLiteral("7"), true);
        // With the message cancelled nothing is queued and nothing is shown, yet the PDF export
        // stays on disk.
        QCOMPARE(loja.db.count(QStringLiteral("WBOTMENSAGEMAENVIAR")), 0);
        QVERIFY(loja.env.messages.isEmpty());
        QVERIFY(QFileInfo::exists(loja.db.folder().file(QStringLiteral("OPS_RECIBO_7.PDF"))));
    }

    // Report mode without PDF: orders and postings are previewed; the edit switch opens the
    // designer, except on the analysis ticket, which prints as usual.
    void modoRelatorio_data()
    {
        QTest::addColumn<int>("recibo");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("direto");
        QTest::addColumn<QString>("visualiza");
        QTest::addColumn<int>("impressora");
        QTest::addColumn<QString>("dialogo");
        const int a = int(Recibo::Analise);
        QTest::newRow("order previewed")
            << int(Recibo::Ordem) << "7" << false << "N" << -1 << "ReportPreview";
        QTest::newRow("posting, edit: designer")
            << int(Recibo::Conta) << "900" << true << "N" << -1 << "ReportDesigner";
        QTest::newRow("liquidation, edit: designer")
            << int(Recibo::Liquidacao) << "3" << true << "N" << -1 << "ReportDesigner";
        // For the analysis ticket a chosen printer (0) together with visualiza "S" brings the
        // preview.
        QTest::newRow("analysis previewed when a printer is chosen")
            << a << "15" << false << "S" << 0 << "ReportPreview";
        // direto on the analysis ticket still gives the preview, never the designer.
        QTest::newRow("analysis, edit: previewed all the same")
            << a << "15" << true << "S" << 0 << "ReportPreview";
    }
    void modoRelatorio()
    {
        QFETCH(int, recibo);
        QFETCH(QString, id);
        QFETCH(bool, direto);
        QFETCH(QString, visualiza);
        QFETCH(int, impressora);
        QFETCH(QString, dialogo);
        Loja loja;
        // Every kind is set to report mode. The handler records each dialog's object name and
        // closes it with result 0.
        ImprimirAnalizeTexto = ImprimirOpsTexto = ImprimirRecCtaTexto = QStringLiteral("N");
        ImprimirAnalizeVisualiza = visualiza;
        ImpressoraGraficaPadrao = impressora;
        QStringList dialogos;
        loja.env.dialogHandler = [&](QDialog *d) {
            dialogos << d->objectName();
            return 0;
        };
        imprime(Recibo(recibo), true, direto, false, id, false);
        // Exactly one dialog opens, and it is the expected one.
        QCOMPARE(dialogos, QStringList{dialogo});
        QVERIFY(loja.env.messages.isEmpty());
    }

    // With no printer chosen the analysis ticket goes to the default printer at once, never
    // to the preview; without any printer that fails with an error for the handler.
    void analiseSemImpressoraEscolhida()
    {
        // The test runs only without printers, because with one installed the ticket would really
        // print.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has printers; the test does not print on them");
        Loja loja;
        ImprimirAnalizeTexto = QStringLiteral("N");
        ImprimirAnalizeVisualiza = QStringLiteral("S");
        ImpressoraGraficaPadrao = -1;
        int dialogos = 0;
        loja.env.dialogHandler = [&](QDialog *) { return ++dialogos, 0; };
        // No printer at all makes the direct print throw std::runtime_error. Because no dialog
        // opens, the preview that visualiza "S" would suggest is never shown.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            ImprimeTicketAnalise(true, false, false, QStringLiteral("15"), false));
        QCOMPARE(dialogos, 0);
    }

    // The edit switch on a text layout opens the editor; what is saved keeps the file's
    // encoding and line ends, and nothing prints.
    void editorDeLayout()
    {
        Loja loja;
        const QString arquivo = PastaLayouts + QStringLiteral("TICKETCONTA.LAY");
        // The layout is stored with single-byte accents (ç as 0xE7) and Windows line ends. The
        // editor must show it decoded, with plain line feeds.
        grava(arquivo, "CDRecibo de lan\xe7"
                       "amento\r\nLP[VALOR]\r\n");
        QString lido;
        loja.env.dialogHandler = [&](QDialog *d) {
            auto *editor = qobject_cast<LayoutTextEditor *>(d);
            if (!editor)
                return 0;
            d->show();
            lido = editor->editor->toPlainText();
            editor->editor->moveCursor(QTextCursor::End);
            // Typing starts after the final line end, so the saved file ends in "CDAté logo" with
            // no line end of its own.
            digita(editor->editor, QStringLiteral("CDAté logo"));
            editor->btSalvar->click();
            return d->result();
        };
        ImprimeReciboConta(true, true, false, QStringLiteral("900"), false);
        QCOMPARE(lido, QStringLiteral("CDRecibo de lançamento\nLP[VALOR]\n"));
        QCOMPARE(ler(arquivo), QByteArray("CDRecibo de lan\xe7"
                                          "amento\r\nLP[VALOR]\r\nCDAt\xe9 logo"));
        QVERIFY(loja.impresso().isEmpty());

        // A character that the file's encoding lacks is refused, the file stays.
        loja.env.dialogHandler = [&](QDialog *d) {
            auto *editor = qobject_cast<LayoutTextEditor *>(d);
            // Only the second character is named in the refusal, so the euro sign counts as
            // encodable in the file's encoding.
            editor->editor->setPlainText(QStringLiteral("CD\u20ac\u4e2d"));
            editor->btSalvar->click();
            return d->result();
        };
        ImprimeReciboConta(true, true, false, QStringLiteral("900"), false);
        QCOMPARE(ultimaMensagem(loja.env),
                 QStringLiteral("MARIA,\nCaracteres não suportados no layout: \u4e2d"));
        // The refused save leaves the file exactly as the first save wrote it.
        QCOMPARE(ler(arquivo), QByteArray("CDRecibo de lan\xe7"
                                          "amento\r\nLP[VALOR]\r\nCDAt\xe9 logo"));
    }

    // The report variables answer as the receipt fields do, also when empty, so a column
    // of the same name never prints instead.
    void variaveisDoRelatorio()
    {
        Loja loja;
        Tfticketimp form;
        // Liquidation 3 covers orders 7 and 8, so the fixture layout's detail line appears once
        // per order: V=1.500,00 and V=250,00.
        form.codopliquidacao = QStringLiteral("3");
        form.imptexto = QStringLiteral("N");
        form.enviapdf = true;
        // Every dialog, including the contacts dialog after the PDF export, is closed with result
        // 0.
        loja.env.dialogHandler = [](QDialog *) { return 0; };
        grava(PastaLayouts + QStringLiteral("reciboopsliquidacao.lrf"),
              ler(QStringLiteral(TEST_FIXTURES_DIR "/receipts/variaveis.lrf")));
        form.bimprimirClick();
        const QString texto = pdfText(form.arquivoPDF).simplified();
        // VALOR is no receipt variable on a liquidation: the column prints; VLR_EXTENSO
        // and REFERENTE are, and stay empty there; DATA_EXTENSO is today.
        for (const char *valor : {"1.500,00", "250,00"})
            QVERIFY2(texto.contains(QStringLiteral("V=%1 E=|R=| D=TERÇA-FEIRA, 10 DE MARÇO DE 2026")
                                        .arg(QLatin1String(valor))),
                     qPrintable(texto));
    }
};

// Creates the application object and runs every private slot above as a test.
QTEST_MAIN(TestUticketimp)
#include "tst_uticketimp.moc"
