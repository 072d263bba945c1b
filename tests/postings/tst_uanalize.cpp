/*
 * Drives the gold-analysis screen as an operator would, checking its keyboard flow, figures,
 * saves, printing and dialogs against a throwaway database. Each test builds a Loja first and
 * then, when the screen is needed, a Tela. Loja seeds the company rows, sets the shared globals,
 * copies the ticket layouts and points the receipt printer at a file. Tela opens the form and
 * sends keys to whatever widget holds the focus. The test environment records the messages and
 * questions the screen raises and answers dialogs through a handler, so nothing blocks. Results
 * are read back from the analizeouro table, the parameters query, the globals and the printed
 * file.
 */
#include "app/umenususuario.h"
#include "app/uprincipal.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "platform/env/environment.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/fittinglabel.h"
#include "postings/analisemenu.h"
#include "postings/uanalize.h"
#include "postings/uanlizecotacao.h"
#include "platform/widgets/tabbedworkarea.h"
#include "postings/uticketimp.h"
#include "registries/umodelomenu.h"
#include "registries/usenha.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "support/valueentry.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using ValueEntry::Way;
// Registers the entry way as a metatype so it can be an addColumn column and be read back by
// QFETCH in the data-driven tests.
Q_DECLARE_METATYPE(ValueEntry::Way)

namespace
{

// The fixed day that the test clock reports, so that expectations about today's date and the day's
// quotation compare against a known value.
const QDate Hoje(2026, 3, 10);

// Returns an empty array when the file cannot be opened, so impresso() reads as empty when nothing
// was printed.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure, QVERIFY marks the test as failed but returns only from this helper, and the caller
// carries on.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs a statement on the DM connection, with positional "?" values bound in order.
void sql(const QString &texto, const QVariantList &valores = {})
{
    ExecutarSql(DM->Con, texto, valores);
}

// Seeds one analizeouro row with only the columns that the day's fine price and the
// movement-report quotation tests look at; fundido carries the kind of row as those tests use it.
void analise(const char *empresa, const char *id, const QDate &data, double precoFino,
             const char *fundido)
{
    sql("insert into analizeouro (codempresa, idanalize, data, precofino, fundido) "
        "values (?, ?, ?, ?, ?)",
        {empresa, id, data, precoFino, fundido});
}

// A shop with its company, parameters, the shipped ticket layouts and a receipt printer
// writing to a file of the program folder.
class Loja
{
public:
    // db and env are constructed before this body runs, so the inserts and env.clock below find
    // them ready. The globals assigned first are shared by every test function, so each Loja
    // resets them.
    Loja()
    {
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("4");
        NomeUsuario = QStringLiteral("MARIA");
        DataLancamento = Hoje;
        PrecoMilDia = 0;
        DataMilDia = QDate();
        ImprimirAnalizeTexto = QStringLiteral("S");
        ImprimirAnalizeVisualiza = QStringLiteral("N");
        ImpPadraoNao = QStringLiteral("N");
        EmpresaFantasia = QStringLiteral("Ouro Fino");
        // Fixes the clock that the screen reads, so HORARIO and the password of the day come out
        // the same on every run.
        env.clock = QDateTime(Hoje, QTime(14, 30, 5));
        sql("insert into empresa (codempresa, fantasia, razao, cnpj) values ('1', ?, ?, ?)",
            {EmpresaFantasia, "Ouro Fino Metais Ltda", "12.345.678/0001-90"});
        sql("insert into parametros (codempresa) values ('1')");
        sql("insert into usuario (codempresa, codusuario, usuario) values ('1', '4', 'MARIA')");
        sql("insert into analizeouro_garimpos (garimpo) values ('TAPAJOS')");
        // A blank garimpo is seeded on purpose; the opening test expects the combo to skip it and
        // show one entry.
        sql("insert into analizeouro_garimpos (garimpo) values (' ')");
        sql("insert into analizeouro_clientes (cliente) values ('JOSE')");
        // Called once the company, parameter and user rows exist.
        DM->AbrirEmpresa(CodEmpresa);

        QDir().mkpath(PastaLayouts);
        const QDir instalados(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        // QFile::copy does not overwrite an existing file, so layouts already in the folder are
        // kept.
        for (const QString &nome : instalados.entryList(QDir::Files))
            QFile::copy(instalados.filePath(nome), PastaLayouts + nome);
        // The printer's port is a file inside the test folder, so impresso() can read back exactly
        // what the ticket sent.
        grava(ArquivoPosPrinter(), QStringLiteral("[PosPrinter]\nPorta=FILE:%1\n")
                                       .arg(db.folder().file(QStringLiteral("recibo.bin")))
                                       .toUtf8());
    }

    // Updates one column of company 1's parameters and then refreshes DM->qrParametros, so a
    // screen opened afterwards reads the new value rather than the cached row.
    static void parametro(const QString &coluna, const QVariant &valor)
    {
        sql(QStringLiteral("update parametros set %1 = ? where codempresa = '1'").arg(coluna),
            {valor});
        DM->qrParametros.refresh();
    }

    QByteArray impresso() const { return ler(db.folder().file(QStringLiteral("recibo.bin"))); }

    // With the default condition every row matches, so callers use it when the table holds the one
    // row a save made. Otherwise they pass a condition, as gravacoesDoDia does to pick the new row
    // among the seeded ones.
    QVariant campo(const QString &coluna, const QString &where = QStringLiteral("1 = 1")) const
    {
        return ValorSql(DM->Con,
                        QStringLiteral("select %1 from analizeouro where %2").arg(coluna, where));
    }

    // section('\n', 1) drops the first line of each message and keeps the rest. For example,
    // "MARIA,\nConfirma inclusão ?" would give "Confirma inclusão ?".
    QStringList avisos() const
    {
        QStringList textos;
        for (const auto &m : env.messages)
            textos << m.text.section(QLatin1Char('\n'), 1);
        return textos;
    }

    TestDatabase db;
    TestEnvironment env;
};

// The screen open and active, as the main window's action opens it.
class Tela
{
public:
    // Criar returns null when the screen refuses to open; ativa then stays false, and each test's
    // QVERIFY(t.ativa) fails before any key is sent.
    Tela()
    {
        form.reset(TFanalize::Criar(nullptr));
        if (!form)
            return;
        form->show();
        form->activateWindow();
        // Keys go to QApplication::focusWidget(), which belongs to the active window, so the form
        // must be active before any typing.
        ativa = QTest::qWaitForWindowActive(form.get());
    }

    QWidget *foco() const { return QApplication::focusWidget(); }
    // A key where the focus is, as the keyboard sends it.
    void tecla(Qt::Key k) { QTest::keyClick(foco(), k); }
    // Types over the focused field's text.
    void digita(const QString &texto)
    {
        // Selecting first makes typing replace the field's text instead of adding to it.
        if (auto *e = qobject_cast<QLineEdit *>(foco()))
            e->selectAll();
        QTest::keyClicks(foco(), texto);
    }
    // Types, then Enter.
    void entra(const QString &texto)
    {
        digita(texto);
        tecla(Qt::Key_Return);
    }

    std::unique_ptr<TFanalize> form;
    bool ativa = false;
};

} // namespace

// Each slot builds its own Loja and then its own Tela. Tela is declared after Loja, so the form is
// destroyed before the database and environment go away.
class TestUanalize : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all slots. The expected texts below use comma decimals and dot thousands,
    // as in "2.425,91".
    void initTestCase() { FixarLocalidade(); }

    void abreComEmpresaOperadorEListas()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        QCOMPARE(t.form->windowTitle(), QStringLiteral("Analise de Ouro"));
        QCOMPARE(t.form->lblEmpresa->text(), QStringLiteral("Ouro Fino"));
        QCOMPARE(t.form->loperador->text(), QStringLiteral("MARIA"));
        // The count covers only the entries of the list, not typed text.
        QCOMPARE(t.form->cbgarimpo->count(), 1); // the blank entry is skipped
        QCOMPARE(t.form->cbnome->itemText(0), QStringLiteral("JOSE"));
        // The flow starts at the garimpo combo, and each later test counts its Enters from there.
        QCOMPARE(t.foco(), t.form->cbgarimpo);
        QVERIFY(t.form->egrama->isReadOnly());
        QVERIFY(!t.form->eteor->isReadOnly());
        QVERIFY(!t.form->BGRAVAR->isEnabled());
        QVERIFY(t.form->windowFlags() & Qt::FramelessWindowHint);
    }

    void indiceQueNaoENumeroNaoAbre_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::newRow("first") << "PARAMETRO1";
        QTest::newRow("second") << "PARAMETRO2";
    }
    // The value given is not a number, so Criar returns no form and raises one message that names
    // the column.
    void indiceQueNaoENumeroNaoAbre()
    {
        QFETCH(QString, coluna);
        Loja loja;
        Loja::parametro(coluna, QStringLiteral("2,307,4"));
        std::unique_ptr<TFanalize> form(TFanalize::Criar(nullptr));
        QVERIFY(!form);
        QCOMPARE(loja.env.messages.size(), 1);
        QVERIFY(loja.env.messages.first().text.contains(coluna));
    }

    // A melted purchase typed from the keyboard alone: stored, printed, screen cleared.
    void compraFundidaPeloTeclado()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        // Typed in lower case and expected back in upper case, in the combo and in the stored
        // GARIMPO.
        t.entra("serra");
        QCOMPARE(t.form->cbgarimpo->currentText(), QStringLiteral("SERRA"));
        QCOMPARE(t.foco(), t.form->cbnome);
        t.entra("ana");
        QCOMPARE(t.foco(), t.form->eouromil);
        t.entra("300");
        QCOMPARE(t.foco(), t.form->epesosolido);
        QVERIFY(t.form->eouromil->isReadOnly());
        t.entra("10");
        QCOMPARE(t.foco(), t.form->epesoliquido);
        // Typed without Enter, so the flow has not yet moved on; P. Real still holds the dry
        // weight of 10.
        t.digita("9.4");
        QCOMPARE(t.form->epesoreal->value(), 10.0); // restarts from the dry weight
        t.tecla(Qt::Key_Return);
        QCOMPARE(t.foco(), t.form->epesoreal);
        // The figures are those of the "fundido" rows below: purity 80,86376 gives 300 × 80,86376
        // / 100 = 242,59128 a gram, and 10 × 242,59128 = 2.425,9128, shown as 2.425,91. The fine
        // weight 10 × 80,86 / 100 = 8,086 shows as 8,09.
        QCOMPARE(t.form->lTotal->text(), QStringLiteral("2.425,91"));
        QCOMPARE(t.form->efino->maskedText(), QStringLiteral("kg 8,09"));
        QCOMPARE(t.form->eteor->maskedText(), QStringLiteral("% 80,86"));
        // Enter on P. Real saves. The question is answered with the environment's default answer,
        // which this test leaves as it is, so the row is written.
        t.tecla(Qt::Key_Return);

        QCOMPARE(loja.env.questions.size(), 1);
        QCOMPARE(loja.env.questions.first().text, QStringLiteral("MARIA,\nConfirma inclusão ?"));
        QCOMPARE(loja.env.questions.first().title, QStringLiteral("Atenção"));
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
        QCOMPARE(loja.db.count("ANALIZEOURO"), 1);
        QCOMPARE(loja.campo("FUNDIDO").toString(), QStringLiteral("2"));
        QCOMPARE(loja.campo("CLIENTE").toString(), QStringLiteral("ANA"));
        QCOMPARE(loja.campo("GARIMPO").toString(), QStringLiteral("SERRA"));
        QCOMPARE(loja.campo("PESOSECO").toDouble(), 10.0);
        QCOMPARE(loja.campo("PESOMOLHADO").toDouble(), 9.4);
        // A tolerance is used because the stored total comes from floating-point products.
        QVERIFY(std::abs(loja.campo("TOTALPAGO").toDouble() - 2425.9128) < 1e-6);
        QCOMPARE(loja.campo("DATA").toDate(), Hoje);
        QCOMPARE(loja.campo("HORARIO").toTime(), QTime(14, 30, 5));
        QCOMPARE(loja.campo("CODUSUARIO").toString(), QStringLiteral("4"));
        // Trimmed because the key column may come back padded with spaces, and the bare id is what
        // the ticket must contain.
        const QString id = loja.campo("IDANALIZE").toString().trimmed();

        // The ticket went to the printer's file port.
        const QByteArray bytes = loja.impresso();
        QVERIFY(bytes.contains("ANA"));
        QVERIFY(bytes.contains("SERRA"));
        QVERIFY2(bytes.contains(id.toLatin1()), bytes.constData());

        // Cleared for the next customer, with the quotation the save fixed.
        QCOMPARE(t.foco(), t.form->cbgarimpo);
        QCOMPARE(t.form->cbnome->currentText(), QString());
        QCOMPARE(t.form->epesosolido->value(), 0.0);
        QCOMPARE(t.form->eouromil->value(), 300.0);
        QCOMPARE(t.form->lTotal->text(), QStringLiteral("0,00"));
        // A save adds the new garimpo and client names to the combos' lists.
        QVERIFY(t.form->cbgarimpo->findText("SERRA") >= 0);
        QVERIFY(t.form->cbnome->findText("ANA") >= 0);
        // The day's first save fixes the quotation parameters: the typed Ouro Mil and the working
        // date.
        QCOMPARE(DM->qrParametros.asFloat("PRECOMILPADRAO"), 300.0);
        QCOMPARE(DM->qrParametros.asDate("DATAMILPADRAO"), Hoje);
        // The save's transaction must be closed, whether it committed or rolled back.
        QVERIFY(!DM->trans.isActive());
    }

    void escVoltaCampoACampo()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        t.entra("9,4");
        QCOMPARE(t.foco(), t.form->epesoreal);
        // The expected order back through the flow. The last Esc on the garimpo combo keeps the
        // focus there, because it is the start of the chain.
        const QList<QWidget *> volta = {t.form->epesoliquido, t.form->epesosolido,
                                        t.form->eouromil,     t.form->cbnome,
                                        t.form->cbgarimpo,    t.form->cbgarimpo};
        QWidget *antes = t.foco();
        for (QWidget *esperado : volta) {
            t.tecla(Qt::Key_Escape);
            QCOMPARE(t.foco(), esperado);
            // A field that Esc leaves must turn read-only unless the focus landed back on it; the
            // field it reaches must be editable again.
            if (auto *deixado = qobject_cast<AmountEdit *>(antes))
                QVERIFY2(deixado->isReadOnly() || deixado == esperado,
                         qPrintable(deixado->objectName()));
            if (auto *e = qobject_cast<AmountEdit *>(esperado))
                QVERIFY(!e->isReadOnly());
            antes = esperado;
        }
        QVERIFY(t.form->isVisible()); // Esc never closes the screen
        QVERIFY(loja.env.messages.isEmpty());
        QCOMPARE(loja.db.count("ANALIZEOURO"), 0);
    }

    // With the day's quotation in force, a higher price stops the flow at Ouro Mil.
    void ouroMilAcimaDaCotacao_data()
    {
        QTest::addColumn<QString>("utiliza");
        QTest::addColumn<QDate>("dataCotacao");
        QTest::addColumn<double>("mil");
        QTest::addColumn<bool>("para");
        QTest::newRow("above, used, today") << "S" << Hoje << 300.01 << true;
        QTest::newRow("equal, used, today") << "S" << Hoje << 300.0 << false;
        QTest::newRow("above, not used") << "N" << Hoje << 350.0 << false;
        QTest::newRow("above, quotation of another day") << "S" << Hoje.addDays(-1) << 350.0
                                                         << false;
    }
    // The flow stops only when all three hold: the quotation is used ("S"), it is dated today, and
    // the typed Ouro Mil is strictly above it. Equality passes.
    void ouroMilAcimaDaCotacao()
    {
        QFETCH(QString, utiliza);
        QFETCH(QDate, dataCotacao);
        QFETCH(double, mil);
        QFETCH(bool, para);
        Loja loja;
        Loja::parametro("UTILIZACOTACAOANALIZE", utiliza);
        Loja::parametro("PRECOMILPADRAO", 300.0);
        Loja::parametro("DATAMILPADRAO", dataCotacao);
        Tela t;
        QVERIFY(t.ativa);
        // The field starts with the quotation only when that quotation is dated today.
        QCOMPARE(t.form->eouromil->value(), dataCotacao == Hoje ? 300.0 : 0.0);
        t.entra("serra");
        t.entra("ana");
        // Formatted with a comma decimal, as the field expects; for example, 300.01 becomes
        // "300,01".
        t.entra(QString::number(mil, 'f', 2).replace('.', ','));
        QCOMPARE(t.foco(), para ? t.form->eouromil : t.form->epesosolido);
        QCOMPARE(loja.avisos(), para ? QStringList{"Valor do Ouro Mil maior que o valor da "
                                                   "contação!"}
                                     : QStringList());
    }

    void pesoRealAteOPesoSolido_data()
    {
        QTest::addColumn<QString>("real");
        QTest::addColumn<bool>("pergunta");
        QTest::newRow("equal") << "10" << true;
        QTest::newRow("0,01 above") << "10,01" << false;
        QTest::newRow("below") << "8" << true;
    }
    // With "Não" as the default answer nothing is saved in any row. A question is asked only when
    // P. Real is at most P. Solido; above it, a warning takes the question's place.
    void pesoRealAteOPesoSolido()
    {
        QFETCH(QString, real);
        QFETCH(bool, pergunta);
        Loja loja;
        loja.env.defaultAnswer = false; // "Não": nothing saved
        Tela t;
        QVERIFY(t.ativa);
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        t.entra("9,4");
        t.entra(real);
        QCOMPARE(loja.env.questions.size(), pergunta ? 1 : 0);
        QCOMPARE(loja.avisos(), pergunta ? QStringList() : QStringList{
            "Peso real não pode ser maior que o peso sólido !"});
        QCOMPARE(t.foco(), t.form->epesoreal);
        QCOMPARE(loja.db.count("ANALIZEOURO"), 0);
    }

    // Loose gold: the operator types the purity or the price per gram, as the company says.
    void ouroSolto_data()
    {
        QTest::addColumn<QString>("editaTeor");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("grama");
        QTest::addColumn<QString>("pagar");
        QTest::newRow("purity typed") << "S" << "90" << 90.0 << 270.0 << "2.700,00";
        QTest::newRow("price typed") << "N" << "250" << 250.0 / 3 << 250.0 << "2.500,00";
    }
    void ouroSolto()
    {
        QFETCH(QString, editaTeor);
        QFETCH(QString, digitado);
        QFETCH(double, teor);
        QFETCH(double, grama);
        QFETCH(QString, pagar);
        Loja loja;
        Loja::parametro("EDITATEORANALIZE", editaTeor);
        Tela t;
        QVERIFY(t.ativa);
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        // A liquid weight of 0 marks the gold as not weighed in liquid. The flow then skips the
        // purity computed from a weighing and asks for a figure typed by hand.
        t.entra("0");
        // EDITATEORANALIZE "S" sends the focus to the purity field and any other value sends it to
        // the price per gram.
        QCOMPARE(t.foco(), editaTeor == "S" ? static_cast<QWidget *>(t.form->eteor)
                                            : static_cast<QWidget *>(t.form->egrama));
        QCOMPARE(t.form->epesoreal->value(), 10.0);
        t.digita(digitado);
        // Figures are at Ouro Mil 300 and a weight of 10. Purity 90 gives 300 × 90 / 100 = 270 a
        // gram and 10 × 270 = 2.700,00. A price of 250 a gram gives 250 / 300 × 100 = 83,33 purity
        // and 2.500,00.
        QCOMPARE(t.form->lTotal->text(), pagar);
        t.tecla(Qt::Key_Return);
        QCOMPARE(loja.env.questions.size(), 1);
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
        QCOMPARE(loja.db.count("ANALIZEOURO"), 1);
        // Loose gold is stored as kind "1", against "2" for the melted purchase and "0" for a
        // consultation.
        QCOMPARE(loja.campo("FUNDIDO").toString(), QStringLiteral("1"));
        QVERIFY(std::abs(loja.campo("TEOR").toDouble() - teor) < 1e-9);
        QVERIFY(std::abs(loja.campo("PRECOGRAMA").toDouble() - grama) < 1e-9);
        QCOMPARE(loja.campo("PESOMOLHADO").toDouble(), 0.0);
    }

    // Enter on a price of 0 warns, and the field's own Enter then tries the save, which
    // reports again; nothing is written.
    void gramaZeroAvisaDuasVezes()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        t.entra("0");
        QCOMPARE(t.foco(), t.form->egrama);
        t.tecla(Qt::Key_Return);
        // Both warnings come from one Enter, and no confirmation question is asked, so nothing
        // reaches the table.
        QCOMPARE(loja.avisos(),
                 (QStringList{"Preço da grama não pode ser igual a 0 ou negativo  !",
                              "Teor não pode ser igual a 0 ou negativo !"}));
        QCOMPARE(t.foco(), t.form->epesoliquido);
        QVERIFY(loja.env.questions.isEmpty());
        QCOMPARE(loja.db.count("ANALIZEOURO"), 0);
    }

    // Rule 1 outside 30-100 while typing the weighing: warned and cleared.
    void materialQueNaoEOuro()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        t.entra("9,5");
        // Ten solid and 9,5 liquid give a purity that the screen refuses. The warning is the only
        // message, and the screen goes back to an empty purchase.
        QCOMPARE(loja.avisos(), QStringList{"Material não e considerado ouro."});
        QCOMPARE(t.foco(), t.form->cbgarimpo);
        QCOMPARE(t.form->epesosolido->value(), 0.0);
        QCOMPARE(t.form->cbnome->currentText(), QString());
    }

    // The row keeps the fine weight bought; the day's first save, a consultation too, fixes
    // the quotation of the working date, rounded; later saves leave it.
    void gravacoesDoDia()
    {
        Loja loja;
        // DataLancamento is a global, and it is set after Loja's constructor, which resets it to
        // today.
        DataLancamento = Hoje.addDays(-1); // working on yesterday's date
        analise("1", "90", DataLancamento, 310, "2");
        analise("1", "91", DataLancamento, 999, "0"); // a consultation
        analise("1", "92", Hoje, 500, "1");
        analise("2", "93", DataLancamento, 800, "2");
        Tela t;
        QVERIFY(t.ativa);
        // Of the seeded rows only "90" is of company 1, of the working date and not a
        // consultation. The screen's fine price of the day is expected to be its 310; the
        // consultation's 999, today's 500 and the other company's 800 are not taken.
        QCOMPARE(PrecoFinoDia, 310.0);
        TFanalize &f = *t.form;
        // Fills every field directly, bypassing the keyboard flow and its checks. The price per
        // gram matches purity 90 (mil × 0,9), and the fine field is set from the solid weight (10
        // × 90 / 100 = 9).
        const auto preenche = [&f](double mil) {
            f.cbgarimpo->setEditText("SERRA");
            f.cbnome->setEditText("ANA");
            f.eouromil->setValue(mil);
            f.epesosolido->setValue(10);
            f.epesoreal->setValue(8);
            f.eteor->setValue(90);
            f.egrama->setValue(mil * 0.9);
            f.efino->setValue(9);
        };
        preenche(300.445);
        QCOMPARE(f.efino->maskedText(), QStringLiteral("kg 9,00"));
        // F6 stores the analysis as a consultation (FUNDIDO "0") and still prints a ticket, as the
        // non-empty file below shows.
        QTest::keyClick(t.foco(), Qt::Key_F6); // consultation
        // Excludes the four seeded ids, so campo reads only the row this test made.
        const QString onde = QStringLiteral("idanalize not in ('90', '91', '92', '93')");
        QCOMPARE(loja.campo("FUNDIDO", onde).toString(), QStringLiteral("0"));
        // The stored fine weight is P. Real × purity: 8 × 90 / 100 = 7,2, not the 9 shown on the
        // screen.
        QCOMPARE(loja.campo("PESOFINO", onde).toDouble(), 7.2);
        QCOMPARE(loja.campo("PESOSECO", onde).toDouble(), 10.0);
        QCOMPARE(loja.campo("PRECOFINO", onde).toDouble(), 310.0);
        QCOMPARE(loja.campo("PRECOMIL", onde).toDouble(), 300.445);
        QCOMPARE(loja.campo("DATA", onde).toDate(), Hoje); // the clock's date
        QVERIFY(!loja.impresso().isEmpty());
        const auto cotacao = [] {
            QSqlQuery q = ExecutarSql(DM->Con, "select precomilpadrao, datamilpadrao "
                                               "from parametros where codempresa = '1'");
            q.next();
            return qMakePair(q.value(0).toDouble(), q.value(1).toDate());
        };
        // Rounded half to even: 300,445 is stored as 300,44.
        QCOMPARE(cotacao(), qMakePair(300.44, QDate(2026, 3, 9)));
        // The globals keep the typed, unrounded price and the working date, while the parameter
        // row keeps the rounded one.
        QCOMPARE(PrecoMilDia, 300.445); // as typed
        QCOMPARE(DataMilDia, DataLancamento);
        QCOMPARE(f.eouromil->value(), 300.445);

        preenche(280);
        QTest::keyClick(t.foco(), Qt::Key_F2); // purchase
        // Four seeded rows, plus the consultation, plus this purchase.
        QCOMPARE(loja.db.count("ANALIZEOURO"), 6);
        QCOMPARE(cotacao(), qMakePair(300.44, QDate(2026, 3, 9)));
        QCOMPARE(PrecoMilDia, 300.445);
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
    }

    // A failing insert leaves the parameters, the memory and the screen as they were, so
    // that F2 can try again.
    void insercaoQueFalhaNaoDeixaRastro()
    {
        Loja loja;
        // A database exception and a before-insert trigger reject any row whose client is
        // "RECUSA". Every other client is inserted as usual.
        sql("create exception analise_recusada 'recusada'");
        sql("create trigger recusa_analise for analizeouro before insert as "
            "begin if (new.cliente = 'RECUSA') then exception analise_recusada; end");
        Tela t;
        QVERIFY(t.ativa);
        TFanalize &f = *t.form;
        f.cbnome->setEditText("RECUSA");
        f.eouromil->setValue(300);
        f.epesosolido->setValue(10);
        f.epesoreal->setValue(10);
        f.eteor->setValue(90);
        f.egrama->setValue(270);
        // Computes the total from the values set above, so lTotal shows 10 × 270 = 2.700,00 before
        // the save is tried.
        f.calculatotalapagar();
        // GravarTicket is called directly so the DatabaseError can be caught here. Pressing F2
        // would leave the exception to the screen.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.GravarTicket("1"));
        QVERIFY(!DM->trans.isActive());
        // Still null: the quotation that the save would have fixed was not kept.
        QVERIFY(ValorSql(DM->Con, "select datamilpadrao from parametros").isNull());
        QCOMPARE(PrecoMilDia, 0.0);
        QVERIFY(!DataMilDia.isValid());
        QCOMPARE(f.cbnome->currentText(), QStringLiteral("RECUSA"));
        QCOMPARE(f.epesosolido->value(), 10.0);
        QCOMPARE(f.lTotal->text(), QStringLiteral("2.700,00"));
        QVERIFY(loja.impresso().isEmpty());
        QCOMPARE(loja.db.count("ANALIZEOURO"), 0);

        f.cbnome->setEditText("ANA"); // mended: F2 saves
        // The same screen saves once the client is changed, and only now is the quotation fixed to
        // 300.
        QTest::keyClick(t.foco(), Qt::Key_F2);
        QCOMPARE(loja.db.count("ANALIZEOURO"), 1);
        QCOMPARE(DM->qrParametros.asFloat("PRECOMILPADRAO"), 300.0);
    }

    // The checks before a save, in their order, each with its focus.
    void validacaoNaTela()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        TFanalize &f = *t.form;
        f.eouromil->setValue(300);
        // With only Ouro Mil set, the first failing check is P. Real; each following step fills in
        // the field the previous check asked for.
        QVERIFY(!f.validacao());
        QCOMPARE(t.foco(), f.epesoreal);
        f.eouromil->setFocus(); // leaving P. Real above P. Solido would warn on its own
        f.epesoreal->setValue(10);
        QVERIFY(!f.validacao());
        // The title is compared exactly as the screen sets it for this check.
        QCOMPARE(loja.env.messages.last().title, QStringLiteral("Aatenção"));
        QCOMPARE(t.foco(), f.epesosolido);
        f.epesosolido->setValue(10);
        QVERIFY(!f.validacao());
        QCOMPARE(t.foco(), f.epesoliquido);
        // The purity from a weighing, its price per gram typed over with 0: the price is
        // what is missing.
        f.epesoliquido->setValue(9.4);
        f.egrama->setValue(0);
        QVERIFY(!f.validacao());
        QCOMPARE(t.foco(), f.eouromil);
        f.egrama->setValue(270);
        QVERIFY(f.validacao());
        // Each of the four failed checks left one message; the passing check adds none.
        QCOMPARE(loja.env.messages.size(), 4);
    }

    void teclasComDireitos()
    {
        Loja loja;
        TFprincipal principal;
        NomeUsuario = QStringLiteral("MARIA");
        // Builds the menus that MARIA would get from the main menu model, with the one right given
        // here. With it, F5 is refused and F7 opens the quotation; with none, F7 opens nothing.
        principal.AplicarMenusUsuario(CalcularMenusUsuario(ModeloMenuPrincipal(), true, "MARIA",
                                                           {{"R002", "S"}}));
        // Set again after applying the menus, so the screen opens with this operator name.
        NomeUsuario = QStringLiteral("MARIA");
        QStringList abertos;
        // Runs each dialog here instead of showing it modally, recording its class name. The value
        // returned stands for the dialog's result.
        loja.env.dialogHandler = [&](QDialog *d) {
            abertos << d->metaObject()->className();
            if (auto *c = qobject_cast<Tfanlizecotacao *>(d)) {
                c->edtCotacao->setDate(DataLancamento); // as showing it does
                c->eouromil->setValue(305.5);
                // Acts as Enter on the price: the quotation is applied and the dialog's result is
                // set, which is then returned.
                c->eouromilKeyPress();
                return c->result();
            }
            return 0;
        };
        Tela t;
        QVERIFY(t.ativa);
        t.tecla(Qt::Key_F5); // no right to reprint
        QCOMPARE(loja.env.messages.size(), 1);
        QCOMPARE(loja.env.messages.first().title, QStringLiteral("Acesso Negado"));
        QCOMPARE(loja.avisos(), QStringList{"Usuário sem acesso a reimpressão de analize."});
        // The Tab after the denial does not move the focus, which is still on the garimpo combo.
        t.tecla(Qt::Key_Tab); // swallowed
        QCOMPARE(t.foco(), t.form->cbgarimpo);

        t.tecla(Qt::Key_F7);
        QCOMPARE(abertos, QStringList{"Tfanlizecotacao"});
        // The quotation from F7 goes to the globals, the Ouro Mil field and the parameters, dated
        // today.
        QCOMPARE(PrecoMilDia, 305.5);
        QCOMPARE(DataMilDia, Hoje);
        QCOMPARE(t.form->eouromil->value(), 305.5);
        QCOMPARE(DM->qrParametros.asFloat("PRECOMILPADRAO"), 305.5);

        // Without the quotation's right F7 does nothing.
        principal.AplicarMenusUsuario(
            CalcularMenusUsuario(ModeloMenuPrincipal(), true, "MARIA", {}));
        t.tecla(Qt::Key_F7);
        QCOMPARE(abertos.size(), 1);
        // F4 closes the screen.
        t.tecla(Qt::Key_F4);
        QVERIFY(!t.form->isVisible());
    }

    // F8: the password of the day, then the administrator's menu.
    void menuDoAdministrador_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QStringList>("abertos");
        QTest::newRow("right password") << "certa"
                                        << QStringList{"TFSenhaAdmin", "TFAnaliseMenu"};
        QTest::newRow("wrong password") << "654321" << QStringList{"TFSenhaAdmin"};
    }
    void menuDoAdministrador()
    {
        QFETCH(QString, senha);
        QFETCH(QStringList, abertos);
        Loja loja;
        TFprincipal principal;
        QStringList vistos;
        // The password dialog is answered with Enter on its field. When the menu dialog appears,
        // its company button opens the registry, which shows up as a further dialog.
        loja.env.dialogHandler = [&](QDialog *d) {
            vistos << d->metaObject()->className();
            if (auto *s = qobject_cast<TFSenhaAdmin *>(d)) {
                // "certa" types the password of the day, as the check computes it now.
                s->esenha->setText(senha == QLatin1String("certa")
                                       ? SenhaDoDiaBanco(Environment::instance().today())
                                       : senha);
                QTest::keyClick(s->esenha, Qt::Key_Return);
            }
            if (auto *m = qobject_cast<TFAnaliseMenu *>(d))
                m->BEmpresa->click(); // the companies registry, in a window of its own
            return d->result();
        };
        Tela t;
        QVERIFY(t.ativa);
        // Confirmou is a global that is set before F8 in both administrator tests.
        Confirmou = true;
        t.tecla(Qt::Key_F8);
        if (abertos.size() > 1)
            abertos << "QDialog"; // the window around the registry
        QCOMPARE(vistos, abertos);
        if (vistos.size() > 2)
            QCOMPARE(principal.TDINoteBook1->count(), 1); // not behind the screen
    }

    // Shown modal in front of the full-screen analysis (as exec shows it), the menu owns what
    // each button opens, so every form opens over it: the two modal forms and the windows
    // around the two registries. "Back-Up" only starts its program; "Fechar" closes the menu.
    void menuDoAdministradorAbreNaFrente()
    {
        Loja loja;
        TFprincipal principal;
        QStringList vistos;
        QStringList donos;
        // The menu is opened non-modally so its buttons can be clicked one after another. Every
        // other dialog is recorded with its class name and its parent's object name, and is closed
        // at once.
        loja.env.dialogHandler = [&](QDialog *d) {
            if (auto *s = qobject_cast<TFSenhaAdmin *>(d)) {
                s->esenha->setText(SenhaDoDiaBanco(Environment::instance().today()));
                QTest::keyClick(s->esenha, Qt::Key_Return);
                return d->result();
            }
            if (auto *m = qobject_cast<TFAnaliseMenu *>(d)) {
                m->open();
                for (QPushButton *b : {m->BConfiguracoes, m->BParametros, m->BUsuarios,
                                       m->BEmpresa, m->BBackup})
                    b->click();
                m->BFechar->click();
                // Recorded after BFechar, so the last entry tells whether the menu closed itself.
                vistos << (m->isVisible() ? "menu aberto" : "menu fechado");
                return m->result();
            }
            vistos << d->metaObject()->className();
            donos << (d->parentWidget() ? d->parentWidget()->objectName() : QString());
            return 0;
        };
        Tela t;
        QVERIFY(t.ativa);
        Confirmou = true;
        t.tecla(Qt::Key_F8);
        // Five buttons give four dialogs, with nothing opened by BBackup, followed by the menu's
        // state.
        QCOMPARE(vistos, (QStringList{"TFconfigurar", "TFparametros", "QDialog", "QDialog",
                                      "menu fechado"}));
        QCOMPARE(donos, QStringList(4, "FAnaliseMenu"));
        QCOMPARE(principal.TDINoteBook1->count(), 1);
    }

    void cotacaoSemData()
    {
        Loja loja;
        Tfanlizecotacao d;
        // true makes the dialog act for the analysis screen, writing the parameters; false, in the
        // next test, acts for the movement report.
        d.cotacaoanalise = true;
        d.show();
        d.edtCotacao->setDate(QDate());
        d.eouromil->setValue(300);
        d.eouromilKeyPress();
        QCOMPARE(loja.avisos(), QStringList{"Data não informada."});
        // Tag 0 with no parameter written: an empty date stops the dialog before it stores
        // anything.
        QCOMPARE(d.Tag, 0);
        QVERIFY(ValorSql(DM->Con, "select precomilpadrao from parametros").isNull());
    }

    // From the movement report: the fine price of every analysis of that date, of this
    // company only.
    void cotacaoDoRelatorioDeMovimento()
    {
        Loja loja;
        const QDate dia(2026, 3, 2);
        // Rows 1 and 2 are of company 1 on the chosen day, with different kinds. Row 3 is on the
        // next day and row 4 belongs to company 2.
        analise("1", "1", dia, 0, "2");
        analise("1", "2", dia, 0, "1");
        analise("1", "3", dia.addDays(1), 0, "2");
        analise("2", "4", dia, 0, "2");
        Tfanlizecotacao d;
        d.cotacaoanalise = false;
        d.show();
        // The dialog starts at the clock's date, and the test then moves it to the chosen day.
        QCOMPARE(d.edtCotacao->date(), Hoje);
        d.edtCotacao->setDate(dia);
        d.eouromil->setValue(312.25);
        d.eouromilKeyPress();
        QCOMPARE(d.Tag, 1);
        // Only rows 1 and 2 receive the price, whatever their kind; the table-wide count shows no
        // other row was touched.
        QCOMPARE(loja.db.count("ANALIZEOURO", "precofino = 312.25"), 2);
        QCOMPARE(loja.db.count("ANALIZEOURO", "idanalize in ('1', '2') and precofino = 312.25"),
                 2);
        // In this mode the quotation parameters are left untouched.
        QVERIFY(ValorSql(DM->Con, "select precomilpadrao from parametros").isNull());
    }

    // Purity, price per gram, fine and total follow the value of each field the flow opens,
    // whichever way it came; a figure past the bound is refused at the field that causes it
    // with the figures back as they were; F2 then stores what the screen shows. Melted gold
    // is typed up to P. Real (Ouro Mil 300, P. Solido 10, P. Liquido 9,4) and Esc goes back
    // to the field; gold not weighed in liquid stops at the price per gram or the purity.
    void camposSeguemOsValores_data()
    {
        QTest::addColumn<QString>("modo"); // "fundido", "grama" or "teor"
        QTest::addColumn<QString>("campo");
        QTest::addColumn<Way>("forma");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("mil");
        QTest::addColumn<double>("solido");
        QTest::addColumn<double>("liquido");
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("teor");
        QTest::addColumn<double>("grama");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("aviso"); // a part of the one message shown; empty: none
        // t is the purity that Ouro Mil 300, P. Solido 10 and P. Liquido 9,4 give, and g = 300 × t
        // / 100 is the price per gram. Each case's total is P. Real × price per gram; for example,
        // the P. Real row gives 8 × 242,59128 = 1.940,73024.
        const double t = 80.86376, g = 242.59128;
        struct Caso {
            const char *nome, *modo, *campo, *texto;
            double mil, solido, liquido, real, teor, grama, total;
        };
        // Rows are in flow order. A changed Ouro Mil moves only the price, to 200 × t / 100 =
        // 161,72752. A changed weight moves the purity as well.
        const Caso casos[] = {
            {"Ouro Mil", "fundido", "eouromil", "200", 200, 10, 9.4, 10, t, 161.72752, 1617.2752},
            {"P. Solido", "fundido", "epesosolido", "10,1", 300, 10.1, 9.4, 10, 59.38844554455,
             178.16533663366, 1781.6533663366},
            {"P. Liquido", "fundido", "epesoliquido", "9,3", 300, 10, 9.3, 10, 57.78922,
             173.36766, 1733.6766},
            {"P. Real", "fundido", "epesoreal", "8", 300, 10, 9.4, 8, t, g, 1940.73024},
            {"Grama", "grama", "egrama", "250", 300, 10, 0, 10, 250.0 / 3, 250, 2500},
            {"Teor", "teor", "eteor", "90", 300, 10, 0, 10, 90, 270, 2700},
        };
        // Each entry way is crossed with each case, so 7 ways × 6 cases give 42 rows, none with a
        // message.
        for (const auto &[forma, nomeForma] :
             {std::pair{Way::Typing, "typing"}, {Way::PasteText, "pasteText"},
              {Way::CtrlV, "Ctrl+V"}, {Way::ShiftInsert, "Shift+Insert"},
              {Way::ContextMenu, "context menu"}, {Way::MiddleButton, "middle button"},
              {Way::SetValue, "setValue"}})
            for (const Caso &c : casos)
                QTest::addRow("%s: %s", nomeForma, c.nome)
                    << c.modo << c.campo << forma << c.texto << c.mil << c.solido << c.liquido
                    << c.real << c.teor << c.grama << c.total << "";
        // Refused, the field goes back to the value it had and every figure with it. Digits
        // typed on in any of them pass the bound in a figure before their own.
        // Whichever bound the digits meet first: the field's own or a figure's.
        const QString passaria = "passaria de 15 algarismos|tem algarismos demais";
        for (const auto &[forma, nomeForma] : {std::pair{Way::RefusedTyping, "refused"},
                                               {Way::RefusedThenLeft, "refused, then left"}}) {
            for (const Caso &c : casos) {
                // Refused rows expect the figures reached before the entry: the melted ones at t,
                // g and 2.425,9128, the loose ones at zero purity, price and total.
                const bool fundido = QByteArray(c.modo) == "fundido";
                QTest::addRow("%s: %s", nomeForma, c.nome)
                    << c.modo << c.campo << forma << ValueEntry::tooManyDigits() << 300.0
                    << 10.0 << (fundido ? 9.4 : 0.0) << 10.0
                    << (fundido ? t : QByteArray(c.modo) == "teor" ? 0.0 : 0.0)
                    << (fundido ? g : 0.0) << (fundido ? 2425.9128 : 0.0) << passaria;
            }
        }
        // The fault seen at the counter: a price per thousandth whose total would pass the
        // digits. Refused at Ouro Mil, once, naming it.
        QTest::newRow("bound: Ouro Mil pasted")
            << "fundido" << "eouromil" << Way::CtrlV << "9.999.999.999.999" << 300.0 << 10.0
            << 9.4 << 10.0 << t << g << 2425.9128
            << "em \"Ouro Mil\" não foi aceito: com ele, \"";
        QTest::newRow("bound: P. Real typed")
            << "fundido" << "epesoreal" << Way::Typing << "99999999999" << 300.0 << 10.0 << 9.4
            << 10.0 << t << g << 2425.9128
            << "em \"P. Real\" não foi aceito: com ele, \"Pagar\" passaria";
    }
    void camposSeguemOsValores()
    {
        QFETCH(QString, modo);
        QFETCH(QString, campo);
        QFETCH(Way, forma);
        QFETCH(QString, texto);
        QFETCH(double, mil);
        QFETCH(double, solido);
        QFETCH(double, liquido);
        QFETCH(double, real);
        QFETCH(double, teor);
        QFETCH(double, grama);
        QFETCH(double, total);
        QFETCH(QString, aviso);
        // Some ways depend on the platform's selection clipboard, and the test skips rows that use
        // a way not available here.
        if (!ValueEntry::available(forma))
            QSKIP("no X11 selection on this platform");
        Loja loja;
        // The purity field is editable only in "teor" mode. The other modes stop the loose-gold
        // flow at the price per gram.
        Loja::parametro("EDITATEORANALIZE", modo == "teor" ? "S" : "N");
        Tela t;
        QVERIFY(t.ativa);
        TFanalize &f = *t.form;
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        // The melted modes go on to P. Real; the others enter 0 as the liquid weight.
        t.entra(modo == "fundido" ? "9,4" : "0");
        auto *edit = f.findChild<AmountEdit *>(campo);
        QVERIFY(edit);
        // Walks back with Esc until the field under test has the focus. The garimpo combo is the
        // end of the chain, so the loop always stops, and a field the flow never reached fails the
        // next check.
        while (t.foco() != edit && t.foco() != f.cbgarimpo)
            t.tecla(Qt::Key_Escape);
        QCOMPARE(t.foco(), edit);
        ValueEntry::enter(edit, forma, texto, f.cbnome);

        // A relative tolerance for the typed and weighed values. For example, b = 1617,2752 allows
        // a difference of about 1,6e-6; the computed figures are held to an absolute 1e-9.
        const auto perto = [](double a, double b) {
            return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
        };
        const QString tela = QStringLiteral("M %1 S %2 L %3 R %4 T %5 G %6 F %7 total %8")
                                 .arg(f.eouromil->value(), 0, 'g', 14)
                                 .arg(f.epesosolido->value(), 0, 'g', 14)
                                 .arg(f.epesoliquido->value(), 0, 'g', 14)
                                 .arg(f.epesoreal->value(), 0, 'g', 14)
                                 .arg(f.eteor->value(), 0, 'g', 14)
                                 .arg(f.egrama->value(), 0, 'g', 14)
                                 .arg(f.efino->value(), 0, 'g', 14)
                                 .arg(f.etotal->value(), 0, 'g', 14);
        QVERIFY2(perto(f.eouromil->value(), mil) && perto(f.epesosolido->value(), solido) &&
                     perto(f.epesoliquido->value(), liquido) &&
                     perto(f.epesoreal->value(), real) &&
                     std::abs(f.eteor->value() - teor) < 1e-9 &&
                     std::abs(f.egrama->value() - grama) < 1e-9 &&
                     std::abs(f.efino->value() - solido * teor / 100) < 1e-9 &&
                     std::abs(f.etotal->value() - total) < 1e-9,
                 qPrintable(tela));
        // The label must show the total in the same text that TextoTotalAnalise makes from the
        // field.
        QCOMPARE(f.lTotal->text(), TextoTotalAnalise(f.etotal->value()));
        if (aviso.isEmpty()) {
            QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
        } else {
            QCOMPARE(loja.env.messages.size(), 1);
            QVERIFY2(loja.env.messages[0].text.contains(QRegularExpression(aviso)),
                     qPrintable(loja.env.messages[0].text));
        }
        // Rows with a total of zero or less stop here: the refused loose-gold rows.
        if (total <= 0)
            return; // nothing priced: no save to look at
        loja.env.messages.clear();
        // The key is sent to the form itself rather than to the focused widget.
        QTest::keyClick(&f, Qt::Key_F2); // a closed menu may leave no field with the focus
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
        QCOMPARE(loja.db.count("ANALIZEOURO"), 1);
        const QString gravado =
            QStringLiteral("M %1 S %2 L %3 R %4 T %5 G %6 total %7 fino %8")
                .arg(loja.campo("PRECOMIL").toDouble(), 0, 'g', 12)
                .arg(loja.campo("PESOSECO").toDouble(), 0, 'g', 12)
                .arg(loja.campo("PESOMOLHADO").toDouble(), 0, 'g', 12)
                .arg(loja.campo("PESOREAL").toDouble(), 0, 'g', 12)
                .arg(loja.campo("TEOR").toDouble(), 0, 'g', 12)
                .arg(loja.campo("PRECOGRAMA").toDouble(), 0, 'g', 12)
                .arg(loja.campo("TOTALPAGO").toDouble(), 0, 'g', 12)
                .arg(loja.campo("PESOFINO").toDouble(), 0, 'g', 12);
        // Compared at 12 significant digits, so the row holds what the screen showed. The fine
        // weight for the P. Real row is 8 × 80,86376 / 100.
        QCOMPARE(gravado, QStringLiteral("M %1 S %2 L %3 R %4 T %5 G %6 total %7 fino %8")
                              .arg(mil, 0, 'g', 12)
                              .arg(solido, 0, 'g', 12)
                              .arg(liquido, 0, 'g', 12)
                              .arg(real, 0, 'g', 12)
                              .arg(teor, 0, 'g', 12)
                              .arg(grama, 0, 'g', 12)
                              .arg(total, 0, 'g', 12)
                              .arg(real * teor / 100, 0, 'g', 12));
    }

    // A purchase saved from P. Real with a box in front of the screen (the question, the
    // printer's): the cleared fields show their masks, not the plain "0" of typing.
    void pesoRealLimpoMostraAMascara()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        t.entra("serra");
        t.entra("ana");
        t.entra("300");
        t.entra("10");
        t.entra("9,4");
        QCOMPARE(t.foco(), t.form->epesoreal);
        // Another active window makes the save run while the form is not active, as it is when a
        // question or printer box is in front.
        QWidget caixa; // what holds the keyboard while the save runs
        caixa.show();
        caixa.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&caixa));
        // Sent straight to the field, because the focus now belongs to the other window.
        QTest::keyClick(t.form->epesoreal, Qt::Key_Return);
        QCOMPARE(loja.db.count("ANALIZEOURO"), 1);
        QCOMPARE(t.form->epesoreal->text(), QStringLiteral("KG 0,00"));
        QCOMPARE(t.form->epesoliquido->text(), QStringLiteral("KG 0,00"));
        // Ouro Mil keeps the quotation the save fixed, so it shows 300,00, not an empty mask.
        QCOMPARE(t.form->eouromil->text(), QStringLiteral("300,00"));
    }

    // A total of fifteen digits, the most a field can make, is shown whole, and the screen
    // stays as wide as the screen it is on, "Pagar" and F6 on it.
    void totalLongoCabeNaTela()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        TFanalize &f = *t.form;
        const int largura = f.screen()->geometry().width();
        // 9999999999999.99 has fifteen digits: thirteen before the decimal mark and two after.
        f.lTotal->setText(TextoTotalAnalise(9999999999999.99));
        // Activates the layout so that minimumSizeHint reflects the long text right away.
        f.layout()->activate();
        QVERIFY2(f.minimumSizeHint().width() <= largura,
                 qPrintable(QString::number(f.minimumSizeHint().width())));
        QCOMPARE(f.width(), largura);
        QVERIFY(f.rect().contains(f.bimprimir->geometry()));
        const QRect total(f.lTotal->mapTo(&f, QPoint(0, 0)), f.lTotal->size());
        QVERIFY(f.rect().contains(total));
        // Drawn whole, in a smaller type.
        auto *rotulo = qobject_cast<FittingLabel *>(f.lTotal);
        QVERIFY(rotulo);
        // A FittingLabel draws the text at a smaller size than its font when the full size does
        // not fit, and shownPointSize reports that smaller size.
        QVERIFY2(rotulo->shownPointSize() < f.lTotal->font().pointSizeF(),
                 qPrintable(QStringLiteral("%1 pt in %2 px, screen %3 px")
                                .arg(rotulo->shownPointSize())
                                .arg(f.lTotal->contentsRect().width())
                                .arg(f.width())));
        QFont fonte = f.lTotal->font();
        fonte.setPointSizeF(rotulo->shownPointSize());
        // At the size shown, the whole text fits inside the label.
        QVERIFY(QFontMetrics(fonte).horizontalAdvance(f.lTotal->text()) <=
                f.lTotal->contentsRect().width());
    }

    // The fault seen at the counter: a price per thousandth refused for the total it would
    // make left the next customer's total unreadable until the screen was reopened. After
    // the refusal the purchase is saved as the screen shows it, the screen keeps its width,
    // and the next customer's total is drawn whole at the screen's own size.
    void depoisDaRecusaOProximoTotalECerto()
    {
        Loja loja;
        Tela t;
        QVERIFY(t.ativa);
        TFanalize &f = *t.form;
        // Width and type size are taken before the refusal, so they can be compared for the next
        // customer.
        const int largura = f.width();
        const qreal tamanho = f.lTotal->font().pointSizeF();
        const auto ateOPesoReal = [&t](const char *mil) {
            t.entra("serra");
            t.entra("ana");
            t.entra(mil);
            t.entra("10");
            t.entra("9,4");
        };
        ateOPesoReal("300");
        QCOMPARE(t.foco(), f.epesoreal);
        while (t.foco() != f.eouromil)
            t.tecla(Qt::Key_Escape);
        // Pasted as one text. The refusal leaves Ouro Mil at 300 and the total as it was.
        ValueEntry::enter(f.eouromil, Way::CtrlV, QStringLiteral("9.999.999.999.999"));
        QCOMPARE(loja.env.messages.size(), 1);
        QVERIFY2(loja.env.messages[0].text.contains("\"Ouro Mil\""),
                 qPrintable(loja.env.messages[0].text));
        QCOMPARE(f.eouromil->value(), 300.0);
        QCOMPARE(f.lTotal->text(), QStringLiteral("2.425,91"));
        loja.env.messages.clear();
        QTest::keyClick(&f, Qt::Key_F2);
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
        QCOMPARE(loja.db.count("ANALIZEOURO"), 1);
        QVERIFY(std::abs(loja.campo("TOTALPAGO").toDouble() - 2425.9128) < 1e-6);
        QCOMPARE(f.lTotal->text(), QStringLiteral("0,00"));

        // The next customer, typed from the keyboard: 10 at 250, weighed 9,4 in liquid.
        QCOMPARE(t.foco(), f.cbgarimpo);
        ateOPesoReal("250");
        QCOMPARE(t.foco(), f.epesoreal);
        QCOMPARE(f.lTotal->text(), TextoTotalAnalise(f.etotal->value()));
        // 250 × 80,86376 / 100 = 202,1594 a gram, and 10 × 202,1594 = 2.021,594, shown as
        // 2.021,59.
        QCOMPARE(f.lTotal->text(), QStringLiteral("2.021,59"));
        QVERIFY2(loja.env.messages.isEmpty(), qPrintable(loja.avisos().join('|')));
        QCOMPARE(f.width(), largura);
        auto *rotulo = qobject_cast<FittingLabel *>(f.lTotal);
        QVERIFY(rotulo);
        // The label is back at its own font size, not the reduced size of the earlier long total.
        QCOMPARE(rotulo->shownPointSize(), tamanho);
        QVERIFY(QFontMetrics(f.lTotal->font()).horizontalAdvance(f.lTotal->text()) <=
                f.lTotal->contentsRect().width());
    }

    // Scaled for a wider screen: the fonts at 141 percent.
    void escalaDaTela()
    {
        Loja loja;
        // Built directly, without Criar and without being shown, because only the scaling is
        // checked.
        TFanalize f;
        const double antes = f.lTotal->font().pointSizeF();
        f.resize(1366, 768);
        f.AjustaTelaAnalise(1920);
        // 1920 / 1366 is about 1,4056, and the test expects the font size multiplied by exactly
        // 1,41.
        QCOMPARE(f.lTotal->font().pointSizeF(), antes * 1.41);
        // 768 × 1920 / 1366 is about 1079,5, and the test expects a height of 1079.
        QCOMPARE(f.size(), QSize(1920, 1079));
    }
};

// Creates the application object that the widgets need and runs the private slots in declaration
// order, each data-driven slot once per row.
QTEST_MAIN(TestUanalize)
#include "tst_uanalize.moc"
