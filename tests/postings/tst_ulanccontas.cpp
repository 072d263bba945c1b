/*
 * Drives the employee, expense, closing and gold remittance forms through the keyboard helpers
 * against a database built fresh for each test in `init`. Results are read back from the `conta`
 * table and from the audit text. One form lives in `m_form`: `form<T>()` creates it on first use
 * and `cleanup` destroys it, so each test works with a single form type. Messages the forms show
 * are collected in the test environment's `messages`, and dialogs they open go through its
 * `dialogHandler`. The helpers type a whole posting field by field and check at each step where
 * the focus lands.
 */
#include "app/uaplicacao.h"
#include "app/uprincipal.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"
#include "postings/ulancdespesas.h"
#include "postings/ulancfechamento.h"
#include "postings/ulancfuncionarios.h"
#include "postings/ulancremessaouro.h"
#include "postings/uticketimp.h"
#include "registries/upesqcli.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"
#include "support/valueentry.h"
#include "teclado.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>
#include <type_traits>

using namespace Teclado;
using ValueEntry::Way;

// Registered so that these enums can be used as test data columns.
Q_DECLARE_METATYPE(FormaLanc)
Q_DECLARE_METATYPE(ValueEntry::Way)

// The employee, expense, closing and gold-remittance postings driven from the keyboard on a
// real database.
class TestUlanccontas : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestEnvironment> m_env;
    // The one form under test; `cleanup` resets it before the environment and the database.
    std::unique_ptr<TFLancamentoConta> m_form;

    TestEnvironment &env() { return *m_env; }
    // Created on the first call only. Later calls cast the existing form to `T`, so a test must
    // keep asking for the type it started with. The remittance form comes from its `Criar`
    // factory, which `remittanceNeedsTheCashAccount` shows returning null when the cash account is
    // missing.
    template <typename T> T &form()
    {
        if (!m_form) {
            if constexpr (std::is_same_v<T, TFlancremessaouro>)
                m_form.reset(TFlancremessaouro::Criar(nullptr));
            else
                m_form = std::make_unique<T>();
        }
        return *static_cast<T *>(m_form.get());
    }

    // Inserts a person into company 1. `moeda` goes to `tipo2`; `status` "1" is used for the
    // inactive employee 6, whom the employee form does not find. The bound values follow the
    // column order `codigo, tipo, nome, status, moeda`.
    static void pessoa(const QString &codigo, const QString &tipo, const QString &nome,
                       const QString &moeda = "2", const QString &status = "2")
    {
        ExecutarSql(DM->Con,
                    "insert into pessoas (codempresa, codpessoa, tipo, nome, status, tipo2, "
                    "fisjur) values ('1', ?, ?, ?, ?, ?, '2')",
                    {codigo, tipo, nome, status, moeda});
    }
    // Only the value is bound; the column name is joined into the SQL. The company is reopened so
    // that the data module reads the new setting.
    static void parametro(const QString &coluna, const QVariant &valor)
    {
        ExecutarSql(DM->Con, "update parametros set " + coluna + " = ? where codempresa = '1'",
                    {valor});
        DM->AbrirEmpresa("1");
    }
    // codigo tipo1 tipo2 tipo3 tipo4 valor bruto mil teor fino historico debito credito
    static QString linha(const QString &id)
    {
        // Returns the 13 columns in the order of the comment above, joined by spaces. A null
        // column is written "null", and a missing row gives "none".
        QSqlQuery q = ExecutarSql(DM->Con,
                                  "select codigo, tipo1, tipo2, tipo3, tipo4, valor, bruto, mil, "
                                  "teor, fino, historico, debito_idconta, credito_idconta "
                                  "from conta where idconta = ?",
                                  {id});
        if (!q.next())
            return QStringLiteral("none");
        QStringList v;
        for (int i = 0; i < 13; ++i)
            v << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
        return v.join(' ');
    }
    // The message texts in the order they were shown; used both in comparisons and as failure
    // output.
    QStringList textos() const
    {
        QStringList t;
        for (const auto &m : m_env->messages)
            t << m.text;
        return t;
    }

    // ---- One posting typed into each form, from its first field to the save question.
    void funcionario(const QString &codigo, int tipo, const QString &valor, const QString &mil)
    {
        // Kind 0 is a credit and 1 a debit, going by `employeeCreditAndDebit`. Typing the history
        // and its Enter is what triggers the save.
        auto &f = form<TFlancfuncionarios>();
        QCOMPARE(foco(), f.ecod);
        digitar(f.ecod, codigo);
        QCOMPARE(foco(), f.cbtipo);
        f.cbtipo->setCurrentIndex(tipo);
        enter(f.cbtipo);
        QCOMPARE(foco(), f.evalor); // the date is read-only without the right: passed over
        digitar(f.evalor, valor);
        QCOMPARE(foco(), f.eouromil);
        digitar(f.eouromil, mil);
        QCOMPARE(foco(), f.ehistorico); // the fine is computed: passed over
        digitar(f.ehistorico, "VALE");
    }
    // A second code is typed only for the transfer, kind 2, the only kind that shows `ecodDebito`.
    void despesa(int tipo, const QString &cod1, const QString &cod2, const QString &valor)
    {
        auto &f = form<TFlancDespesas>();
        QCOMPARE(foco(), f.cbtipo);
        f.cbtipo->setCurrentIndex(tipo);
        enter(f.cbtipo);
        digitar(f.ecod, cod1);
        if (!cod2.isEmpty()) {
            QCOMPARE(foco(), f.ecodDebito);
            digitar(f.ecodDebito, cod2);
        }
        QCOMPARE(foco(), f.evalor); // the date is read-only without the right: passed over
        digitar(f.evalor, valor);
        QCOMPARE(foco(), f.eouromil); // money: no gross
        digitar(f.eouromil, "300");
        QCOMPARE(foco(), f.ehistorico); // the fine is computed: passed over
        digitar(f.ehistorico, "LUZ");
    }
    // The closing opened as the statement opens it, with supplier 50.
    void fechamento(TFlancFechamento::Preparo preparo)
    {
        // Prepared with supplier 50 before showing, so the focus starts on the kind and not on the
        // code.
        auto &f = form<TFlancFechamento>();
        f.Preparar(preparo, "50", "REFINADORA");
        abrir(f);
        QCOMPARE(foco(), f.cbtipo);
        enter(f.cbtipo);
        // The currency is fixed, the date read-only without the right: both passed over.
        if (preparo == TFlancFechamento::Fechamento) {
            digitar(f.evalor, "30000");
            QCOMPARE(foco(), f.eouromil);
            digitar(f.eouromil, "300");
        } else {
            QCOMPARE(foco(), f.ebruto);
            digitar(f.ebruto, "100");
            digitar(f.eouromil, "300");
            digitar(f.eteor, "92");
        }
        QCOMPARE(foco(), f.ehistorico);
        // The history is already filled in by the set-up ("Fechamento" or "Remessa"), so Enter
        // alone saves.
        enter(f.ehistorico);
    }
    void remessa(const QString &teor)
    {
        // Focus starts on the gross: the account and the date are not the clerk's to type.
        auto &f = form<TFlancremessaouro>();
        abrir(f);
        QCOMPARE(foco(), f.ebruto);
        digitar(f.ebruto, "100");
        digitar(f.eouromil, "300");
        digitar(f.eteor, teor);
        QCOMPARE(foco(), f.ehistorico); // the fine is computed: passed over
        digitar(f.ehistorico, "REMESSA");
    }
    // Each form typed up to its computed figures, the history still to come: an employee
    // credit of 500 at 250, an expense debit of 600 at 300, a closing of 30000 at 300, a
    // remittance to the supplier and a gold remittance of 100 at 300 and purity 92.
    TFLancamentoConta &ateAsFiguras(const QString &preparo)
    {
        // Unlike the typing helpers above, this one does not check the focus at each step. The
        // figures it leaves: 500 / 250 = 2 for the employee, 600 / 300 = 2 for the expense, 30000
        // / 300 = 100 for the closing, and 100 × 92% = 92 fine, worth 92 × 300 = 27600, for both
        // remittances. Any other name gets the gold remittance form.
        if (preparo == "funcionario") {
            auto &f = form<TFlancfuncionarios>();
            abrir(f);
            digitar(f.ecod, "5");
            enter(f.cbtipo);
            digitar(f.evalor, "500");
            digitar(f.eouromil, "250");
            return f;
        }
        if (preparo == "despesa") {
            auto &f = form<TFlancDespesas>();
            abrir(f);
            enter(f.cbtipo);
            digitar(f.ecod, "7");
            digitar(f.evalor, "600");
            digitar(f.eouromil, "300");
            return f;
        }
        if (preparo == "fechamento" || preparo == "remessa") {
            auto &f = form<TFlancFechamento>();
            const bool fechamento = preparo == "fechamento";
            f.Preparar(fechamento ? TFlancFechamento::Fechamento
                                  : TFlancFechamento::LancamentoOuro,
                       "50", "REFINADORA");
            abrir(f);
            enter(f.cbtipo);
            if (fechamento) {
                digitar(f.evalor, "30000");
                digitar(f.eouromil, "300");
            } else {
                digitar(f.ebruto, "100");
                digitar(f.eouromil, "300");
                digitar(f.eteor, "92");
            }
            return f;
        }
        auto &f = form<TFlancremessaouro>();
        abrir(f);
        digitar(f.ebruto, "100");
        digitar(f.eouromil, "300");
        digitar(f.eteor, "92");
        return f;
    }

    // Types each kind of posting through to the save. The expense is a 150 transfer from 7 to 9.
    void postar(FormaLanc forma)
    {
        switch (forma) {
        case FormaLanc::Funcionario:
            abrir(form<TFlancfuncionarios>());
            funcionario("5", 0, "500", "250");
            break;
        case FormaLanc::Despesa:
            abrir(form<TFlancDespesas>());
            despesa(2, "7", "9", "150");
            break;
        case FormaLanc::Fechamento:
            fechamento(TFlancFechamento::Fechamento);
            break;
        case FormaLanc::RemessaOuro:
            remessa("92");
            break;
        }
    }

private slots:
    void init()
    {
        // A new database for each test. The sequence set up below starts at 0, so the first row
        // saved gets id 1.
        m_db = std::make_unique<TestDatabase>();
        m_env = std::make_unique<TestEnvironment>();
        CodEmpresa = "1";
        CodUsuario = "3";
        DataLancamento = QDate(2026, 3, 2);
        DataSistema = QDate(2026, 3, 5);
        // Without this right the date field is read-only, and the typing helpers expect it to be
        // passed over.
        LiberaAlteraDataLancamento = false;
        ImprimirRecCtaTexto = "S"; // receipts on the receipt printer
        // Kinds used: F employee, D expense account, C client, O supplier; the fourth argument is
        // the currency stored in `tipo2`. Account 99 is the cash account named in the parameters
        // below.
        pessoa("5", "F", "ANA");
        pessoa("6", "F", "DEMITIDO", "2", "1");
        pessoa("7", "D", "ENERGIA");
        pessoa("9", "D", "ALUGUEL");
        pessoa("12", "C", "JOIAS DO CENTRO", "1");
        pessoa("15", "C", "OURIVES", "2");
        pessoa("16", "C", "OUTRO CLIENTE", "2");
        pessoa("50", "O", "REFINADORA", "2");
        pessoa("51", "O", "FUNDIDORA", "1");
        pessoa("99", "D", "CAIXA");
        ExecutarSql(DM->Con, "insert into sequencias (codempresa, tabela, campo, proximo) "
                             "values ('1', 'CONTA', 'IDCONTA', 0)");
        // Default price 345.67, gold client price 0, no account ticket, gold allowed without
        // purity, and cash account 99.
        ExecutarSql(DM->Con, "insert into parametros (codempresa, precomilpadrao, "
                             "precomilclienteouro, impticketconta, contalancourosemteor, "
                             "codcontacaixa) values ('1', 345.67, 0, 'N', 'S', '99')");
        DM->AbrirEmpresa("1");
    }
    // The forms are released first, then the global search form a lookup may have created, and the
    // database last.
    void cleanup()
    {
        m_form.reset();
        delete FPesqCli;
        FPesqCli = nullptr;
        m_env.reset();
        m_db.reset();
    }

    void employeeCreditAndDebit_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("esperada");
        // The columns are code, `tipo1` to `tipo4`, value, gross, price, purity and fine. A debit
        // differs from a credit in `tipo1` and in `tipo4` ("C" instead of "N").
        QTest::newRow("credit") << 0 << "5 C R F N 500 0 250 0 2 VALE null null";
        QTest::newRow("debit") << 1 << "5 D R F C 500 0 250 0 2 VALE null null";
    }
    void employeeCreditAndDebit()
    {
        QFETCH(int, tipo);
        QFETCH(QString, esperada);
        auto &f = form<TFlancfuncionarios>();
        abrir(f);
        funcionario("5", tipo, "500", "250");
        // No message shown means the save went through.
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        QCOMPARE(linha("1"), esperada);
        const QString fim = tipo == 0 ? "TIPO1 = C ;  TIPO4 = N ; " : "TIPO1 = D ;  TIPO4 = C ; ";
        QCOMPARE(auditoria(), "IDCONTA = 1 ;  VALOR = 500 ;  DATA = 02/03/2026 ;  TIPO3 = F ;  "
                              "FINO = 2 ;  MIL = 250 ;  HISTORICO = VALE ;  CODUSUARIO = 3 ;  "
                              "CODIGO = 5 ;  NOME = ANA ;  CODEMPRESA = 1 ;  " +
                                  fim);
        // Ready for the next one: cleared, kind back to "Credito", focus on the code.
        QCOMPARE(f.ecod->text(), QString());
        // Whatever kind was just posted, the kind goes back to credit.
        QCOMPARE(f.cbtipo->currentText(), QStringLiteral("Credito"));
        QCOMPARE(f.evalor->value(), 0.0);
        // The date stays on the posting date, 2 March, not the system date of 5 March.
        QCOMPARE(f.edata->date(), QDate(2026, 3, 2));
        QVERIFY(f.edata->isReadOnly());
        QCOMPARE(foco(), f.ecod);
    }

    // Value and fine follow each amount field's value whichever way it came in, and the
    // save stores what the form shows; a figure past the bound is refused at the field that
    // causes it, naming both.
    void figuresFollowEveryEntry_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<Way>("forma");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("fino");
        QTest::addColumn<QString>("aviso"); // a part of the one message shown; empty: none
        // Each case holds the field, the text entered, the value and fine expected after it, and
        // what the form held before. For example, 1000 at 250 gives a fine of 4, and a remittance
        // gross of 50 at purity 92 gives 46 fine, worth 46 × 300 = 13800.
        struct Caso {
            const char *preparo, *campo, *texto;
            double valor, fino;
            double valorAntes, finoAntes; // what the form held before
        };
        const Caso casos[] = {
            {"funcionario", "evalor", "1.000,00", 1000, 4, 500, 2},
            {"funcionario", "eouromil", "200", 500, 2.5, 500, 2},
            {"despesa", "evalor", "900", 900, 3, 600, 2},
            {"despesa", "eouromil", "200", 600, 3, 600, 2},
            {"fechamento", "evalor", "15.000,00", 15000, 50, 30000, 100},
            {"fechamento", "eouromil", "250", 30000, 120, 30000, 100},
            {"remessa", "ebruto", "50", 13800, 46, 27600, 92},
            {"remessa", "eteor", "90", 27000, 90, 27600, 92},
            {"remessa", "eouromil", "200", 18400, 92, 27600, 92},
            {"remessaouro", "ebruto", "50", 13800, 46, 27600, 92},
            {"remessaouro", "eteor", "90", 27000, 90, 27600, 92},
            {"remessaouro", "eouromil", "200", 18400, 92, 27600, 92},
        };
        // Every entry method is crossed with every case, and each row expects no message.
        for (const auto &[nome, forma] : ValueEntry::ways())
            for (const Caso &c : casos)
                QTest::addRow("%s %s: %s", c.preparo, c.campo, nome)
                    << c.preparo << c.campo << forma << c.texto << c.valor << c.fino << "";
        // Refused for its digits, or for what it would make of the value: back to what the
        // field held, the figures with it.
        for (const Caso &c : casos)
            QTest::addRow("%s %s: refused", c.preparo, c.campo)
                << c.preparo << c.campo << Way::RefusedTyping << ValueEntry::tooManyDigits()
                << c.valorAntes << c.finoAntes << "algarismos";
        // A gross this large would push the value past its bound, so it is refused at the gross
        // and the message names both fields.
        QTest::newRow("remessaouro ebruto: bound")
            << "remessaouro" << "ebruto" << Way::CtrlV << "99.999.999.999" << 27600.0 << 92.0
            << "em \"Bruto\" não foi aceito: com ele, \"Valor\" passaria";
        QTest::newRow("remessa eouromil: bound")
            << "remessa" << "eouromil" << Way::Typing << "999.999.999.999" << 27600.0 << 92.0
            << "em \"Ouro Mil\" não foi aceito: com ele, \"Valor\" passaria";
    }
    void figuresFollowEveryEntry()
    {
        QFETCH(QString, preparo);
        QFETCH(QString, campo);
        QFETCH(Way, forma);
        QFETCH(QString, texto);
        QFETCH(double, valor);
        QFETCH(double, fino);
        QFETCH(QString, aviso);
        // Entry through the X11 selection cannot be tried on every platform.
        if (!ValueEntry::available(forma))
            QSKIP("no X11 selection on this platform");
        TFLancamentoConta &f = ateAsFiguras(preparo);
        // Fields are found by object name, since `ateAsFiguras` returns only the base form.
        auto *edit = f.findChild<AmountEdit *>(campo);
        auto *evalor = f.findChild<AmountEdit *>("evalor");
        auto *efino = f.findChild<AmountEdit *>("efino");
        auto *ehistorico = f.findChild<QLineEdit *>("ehistorico");
        QVERIFY(edit && evalor && efino && ehistorico);
        ValueEntry::enter(edit, forma, texto);
        // Both figures go into one string so that a failure shows them together.
        const QString tela =
            QStringLiteral("valor %1 fino %2").arg(evalor->value()).arg(efino->value());
        QCOMPARE(tela, QStringLiteral("valor %1 fino %2").arg(valor).arg(fino));
        if (aviso.isEmpty()) {
            QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        } else {
            QCOMPARE(env().messages.size(), 1);
            QVERIFY2(env().messages[0].text.contains(aviso), qPrintable(textos().join('|')));
        }
        // Cleared so that the save below is judged only by its own messages.
        env().messages.clear();
        ehistorico->setFocus();
        // The closing forms bring their history already filled in; the others need one typed.
        if (ehistorico->text().isEmpty())
            QTest::keyClicks(ehistorico, "TESTE");
        enter(ehistorico);
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        // Fields 5 and 9 of `linha` are the value and the fine. `QString::number` formats them as
        // the database text does, for example 2.5.
        const QStringList gravada = linha("1").split(' ');
        QCOMPARE(gravada.value(5) + " " + gravada.value(9),
                 QString::number(valor) + " " + QString::number(fino));
    }

    // Esc from Bruto, the first field typed in, stays there and changes nothing; coming into
    // the computed value does not empty it: the remittance is saved as typed.
    void remittanceEscFromBrutoChangesNothing()
    {
        // After `ateAsFiguras` the focus is already on the history, the fine having been passed
        // over.
        auto &f = static_cast<TFlancremessaouro &>(ateAsFiguras("remessaouro"));
        QCOMPARE(foco(), f.ehistorico);
        f.eouromil->setFocus();
        // Esc from the price goes back to the gross, and Esc from the gross goes nowhere.
        QTest::keyClick(f.eouromil, Qt::Key_Escape);
        QCOMPARE(foco(), f.ebruto);
        QTest::keyClick(f.ebruto, Qt::Key_Escape);
        QCOMPARE(foco(), f.ebruto);
        QCOMPARE(f.evalor->value(), 27600.0);
        // Entering the computed value by mouse keeps its 27600; compare the employee form, where
        // entering the value empties it.
        f.evalor->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f.evalor->value(), 27600.0);
        QCOMPARE(f.ebruto->value(), 100.0);
        f.ehistorico->setFocus();
        digitar(f.ehistorico, "REMESSA");
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        // The row is on the cash account 99, a gold debit of 100 gross at purity 92.
        QCOMPARE(linha("1"), QStringLiteral("99 D O D N 27600 100 300 92 92 REMESSA null null"));
    }

    // The fine follows the value and the price as they change; a price of 0 is refused.
    void employeeFineFollowsThePrice()
    {
        auto &f = form<TFlancfuncionarios>();
        abrir(f);
        digitar(f.ecod, "5");
        enter(f.cbtipo);
        // Enter on the read-only date only moves on.
        enter(f.edata);
        digitar(f.evalor, "500");
        digitar(f.eouromil, "250");
        QCOMPARE(f.efino->value(), 2.0);
        f.evalor->setFocus();
        QCOMPARE(f.evalor->value(), 0.0); // entering the value empties it
        digitar(f.evalor, "1000");
        QCOMPARE(f.efino->value(), 4.0);
        QCOMPARE(foco(), f.eouromil);
        // Deleting the price leaves it at 0, and the fine follows it down to 0.
        f.eouromil->selectAll();
        QTest::keyClick(f.eouromil, Qt::Key_Delete);
        enter(f.eouromil);
        QCOMPARE(f.efino->value(), 0.0);
        enter(f.efino);
        digitar(f.ehistorico, "VALE");
        // The save is refused, nothing is written, and the focus goes back to the price.
        QCOMPARE(textos(), QStringList{"Ouro mil e obrigatório"});
        QCOMPARE(m_db->count("CONTA"), 0);
        QCOMPARE(f.evalor->value(), 1000.0); // the entries stay
        QCOMPARE(foco(), f.eouromil);
        // Retyping the price brings the fine back to 1000 / 250 = 4.
        digitar(f.eouromil, "250");
        QCOMPARE(f.efino->value(), 4.0);
        f.ehistorico->setFocus();
        enter(f.ehistorico);
        QCOMPARE(linha("1"), QStringLiteral("5 C R F N 1000 0 250 0 4 VALE null null"));
    }

    // Expense transfer from 7 (credit) to 9 (debit): the credit row takes the first id and
    // the rows point at each other; the audit row describes the debit.
    void expenseTransfer()
    {
        auto &f = form<TFlancDespesas>();
        abrir(f);
        // The debit account shows only for the transfer kind, index 2, and the first account's
        // label then becomes "Crédito:".
        QVERIFY(!f.ecodDebito->isVisible());
        f.cbtipo->setCurrentIndex(2);
        QVERIFY(f.ecodDebito->isVisible());
        QCOMPARE(f.Label1->text(), QStringLiteral("Crédito:"));
        despesa(2, "7", "9", "150");
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        // The credit row, id 1, points at its partner in `debito_idconta` (2), and the debit row
        // points back in `credito_idconta` (1). Money expenses store gross and purity as null, not
        // 0. The fine is 150 / 300 = 0.5.
        QCOMPARE(linha("1"), QStringLiteral("7 C R D C 150 null 300 null 0.5 LUZ 2 null"));
        QCOMPARE(linha("2"), QStringLiteral("9 D R D C 150 null 300 null 0.5 LUZ null 1"));
        QCOMPARE(CodigoGerado, QStringLiteral("1"));
        // A single audit insertion for the two rows.
        QCOMPARE(m_db->count("AUDITORIA", "operacao = 'INCLUSAO'"), 1);
        // The audit describes the debit row, id 2, and shows the fine as "0,5".
        QCOMPARE(auditoria(),
                 QStringLiteral("IDCONTA = 2 ;  VALOR = 150 ;  DATA = 02/03/2026 ;  TIPO3 = D ;  "
                                "TIPO4 = C ;  FINO = 0,5 ;  MIL = 300 ;  HISTORICO = LUZ ;  "
                                "CODUSUARIO = 3 ;  CODIGO = 9 ;  NOME = ALUGUEL ;  "
                                "CODEMPRESA = 1 ;  TIPO1 = D ;  TIPO2 = R ; "));
        // Cleared, the second account hidden again, back to a money debit.
        QCOMPARE(f.ecod->text(), QString());
        QCOMPARE(f.cbtipo->currentText(), QStringLiteral("Debito"));
        QVERIFY(!f.ecodDebito->isVisible());
        QCOMPARE(foco(), f.ecod);
    }

    // "Ouro" chosen in the last field: the posting is in gold; the next starts in money.
    void expenseInGold()
    {
        auto &f = form<TFlancDespesas>();
        abrir(f);
        enter(f.cbtipo);
        digitar(f.ecod, "7");
        QCOMPARE(foco(), f.evalor); // the date is read-only without the right: passed over
        // The posting kind is chosen by mouse; index 1 is gold.
        f.cbtipolanc->setFocus(Qt::MouseFocusReason);
        f.cbtipolanc->setCurrentIndex(1);
        QTest::keyClick(f.cbtipolanc, Qt::Key_Escape); // left for the history
        QCOMPARE(foco(), f.ehistorico);
        f.ebruto->setFocus(Qt::MouseFocusReason);
        // In gold the value is computed and cannot be typed.
        QCOMPARE(f.modoLancamento(), 0);
        QVERIFY(!f.evalor->isEnabled());
        digitar(f.ebruto, "10");
        digitar(f.eouromil, "300");
        digitar(f.eteor, "75");
        // 10 × 75% = 7.5 fine, worth 7.5 × 300 = 2250.
        QCOMPARE(f.efino->value(), 7.5);
        QCOMPARE(f.evalor->value(), 2250.0);
        enter(f.efino);
        digitar(f.ehistorico, "SOBRA");
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        QCOMPARE(linha("1"), QStringLiteral("7 D O D C 2250 10 300 75 7.5 SOBRA null null"));
        QVERIFY(auditoria().endsWith("TIPO1 = D ;  TIPO2 = O ; "));
        // After the save the form is back in money, 1: value enabled, gross disabled.
        QCOMPARE(f.modoLancamento(), 1);
        QCOMPARE(f.cbtipolanc->currentText(), QStringLiteral("Dinheiro"));
        QVERIFY(f.evalor->isEnabled());
        QVERIFY(!f.ebruto->isEnabled());
    }

    void closingSetUps_data()
    {
        QTest::addColumn<int>("preparo");
        QTest::addColumn<QString>("esperada");
        QTest::addColumn<QString>("valorExibido");
        // Closing: a debit in money on supplier 50, 30000 / 300 = 100 fine. Gold set-up: a credit
        // in gold of 100 at 92 = 92 fine, worth 27600. Unlike the other forms, the closing's audit
        // shows the value as currency text.
        QTest::newRow("Fechamento") << int(TFlancFechamento::Fechamento)
                                    << "50 D R O N 30000 0 300 0 100 Fechamento null null"
                                    << "R$ 30.000,00";
        QTest::newRow("Remessa") << int(TFlancFechamento::LancamentoOuro)
                                 << "50 C O O N 27600 100 300 92 92 Remessa null null"
                                 << "R$ 27.600,00";
    }
    void closingSetUps()
    {
        QFETCH(int, preparo);
        QFETCH(QString, esperada);
        QFETCH(QString, valorExibido);
        const auto p = TFlancFechamento::Preparo(preparo);
        fechamento(p);
        auto &f = form<TFlancFechamento>();
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        QCOMPARE(linha("1"), esperada);
        if (p == TFlancFechamento::Fechamento)
            QCOMPARE(auditoria(),
                     "IDCONTA = 1 ;  VALOR = " + valorExibido +
                         " ;  DATA = 02/03/2026 ;  TIPO3 = O ;  TIPO4 = N ;  FINO = 100 ;  "
                         "MIL = 300 ;  HISTORICO = Fechamento ;  CODUSUARIO = 3 ;  "
                         "CODIGO = 50 ;  NOME = REFINADORA ;  CODEMPRESA = 1 ;  TIPO1 = D ;  "
                         "DATA = 02/03/2026 TIPO2 = R ; ");
        else
            QVERIFY(auditoria().contains(" VALOR = " + valorExibido + " ; "));
        // The closing always posts with `tipo3` "O".
        QCOMPARE(f.tipo3, QStringLiteral("O"));
        // Only the amounts clear: supplier, kind, currency and history stay.
        QCOMPARE(f.efino->value(), 0.0);
        QCOMPARE(f.eouromil->value(), 0.0);
        QCOMPARE(f.ecod->text(), QStringLiteral("50"));
        QCOMPARE(f.ehistorico->text(),
                 QString(p == TFlancFechamento::Fechamento ? "Fechamento" : "Remessa"));
        // The kind chosen by the set-up stays: index 0 for the closing and 1 for the remittance.
        QCOMPARE(f.cbtipo->currentIndex(), p == TFlancFechamento::Fechamento ? 0 : 1);
        QVERIFY(!f.cbtipolanc->isEnabled());
        QCOMPARE(f.evalor->isVisible(), p == TFlancFechamento::Fechamento);
        QCOMPARE(f.ebruto->isVisible(), p != TFlancFechamento::Fechamento);
        QCOMPARE(foco(), f.cbtipo);
        // The date is the clerk's only with the right.
        QVERIFY(f.edata->isReadOnly());
    }

    // Without a supplier: empty account; passing through the code looks it up, proposes the
    // price and clears the history of nothing.
    void closingLookUp_data()
    {
        // `lista` goes into `conta_remesssa_ouro`, and the gold client price is set to 310.456.
        // When the lookup fails, the expected price is 0.
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<double>("preco");
        // A money supplier is found and proposed the default price, 345.67.
        QTest::newRow("supplier, no list") << ""
                                           << "50"
                                           << "" << 345.67;
        QTest::newRow("client, no list") << ""
                                         << "12"
                                         << "Cliente não localizado !" << 0.0;
        // A listed client with currency "1" gets the gold client price.
        QTest::newRow("listed gold client") << "12,15"
                                            << "12"
                                            << "" << 310.456;
        // The leading space in the code is ignored. Client 15, currency "2", gets the default
        // price.
        QTest::newRow("listed money client") << "12,15"
                                             << " 15"
                                             << "" << 345.67;
        QTest::newRow("client not listed") << "12,15"
                                           << "16"
                                           << "Cliente não localizado !" << 0.0;
        // A gold supplier gets the gold price, though 51 is not in the list.
        QTest::newRow("gold supplier") << "12,15"
                                       << "51"
                                       << "" << 310.456;
        // The list is read entry by entry, and an entry that is not a code is reported by name
        // even when the code typed is a supplier.
        QTest::newRow("bad entry")
            << "12,x"
            << "50"
            << "Código inválido \"x\" no parâmetro CONTA_REMESSSA_OURO" << 0.0;
        // The whole text is one invalid entry: it is not taken as a list of codes.
        QTest::newRow("list is no SQL") << "12) or (1=1"
                                        << "16"
                                        << "Código inválido \"12) or (1=1\" no parâmetro "
                                           "CONTA_REMESSSA_OURO"
                                        << 0.0;
    }
    void closingLookUp()
    {
        QFETCH(QString, lista);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        QFETCH(double, preco);
        parametro("conta_remesssa_ouro", lista);
        parametro("precomilclienteouro", 310.456);
        auto &f = form<TFlancFechamento>();
        // With no supplier given the code starts empty and gets the focus.
        f.Preparar(TFlancFechamento::Fechamento);
        abrir(f);
        QCOMPARE(foco(), f.ecod);
        QCOMPARE(f.ehistorico->text(), QString());
        digitar(f.ecod, codigo);
        QCOMPARE(textos(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        // When found, the focus moves on to the kind. When refused it stays on the code, with code
        // and name both emptied.
        QCOMPARE(foco(), mensagem.isEmpty() ? static_cast<QWidget *>(f.cbtipo) : f.ecod);
        QCOMPARE(f.ecod->text().isEmpty(), !mensagem.isEmpty());
        QCOMPARE(f.edNome->text().isEmpty(), !mensagem.isEmpty());
        QCOMPARE(f.eouromil->value(), preco); // as stored, not rounded
    }

    void goldRemittance()
    {
        remessa("92");
        auto &f = form<TFlancremessaouro>();
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        QCOMPARE(linha("1"), QStringLiteral("99 D O D N 27600 100 300 92 92 REMESSA null null"));
        QCOMPARE(
            auditoria(),
            QStringLiteral("IDCONTA = 1 ;  VALOR = 27600 ;  DATA = 02/03/2026 ;  TIPO1 = D ;  "
                           "TIPO2 = O ;  TIPO3 = D ;  TIPO4 = N ;  BRUTO = 100 ;  TEOR = 92 ;  "
                           "FINO = 92 ;  MIL = 300 ;  HISTORICO = REMESSA ;  CODUSUARIO = 3 ;  "
                           "CODIGO = 99 ;  NOME = CAIXA ;  CODEMPRESA = 1 ; "));
        // After the save the cash account and the posting date stay. The date is disabled
        // outright, not just read-only.
        QCOMPARE(f.ecod->text(), QStringLiteral("99"));
        QCOMPARE(f.edata->date(), QDate(2026, 3, 2));
        QVERIFY(!f.edata->isEnabled());
        QCOMPARE(f.ebruto->value(), 0.0);
        QCOMPARE(foco(), f.ebruto);
        // Purity is always required, whatever CONTALANCOUROSEMTEOR says ('S' here).
        digitar(f.ebruto, "100");
        digitar(f.eouromil, "300");
        // With purity 0 the fine and the computed value are both 0. The value check comes first,
        // then purity.
        digitar(f.eteor, "0");
        QCOMPARE(f.efino->value(), 0.0);
        enter(f.efino);
        digitar(f.ehistorico, "REMESSA");
        QCOMPARE(textos(), QStringList{"Valor e obrigatório"});
        // The value is forced so that the purity check is reached.
        f.evalor->setValue(1);
        f.ehistorico->setFocus();
        enter(f.ehistorico);
        QCOMPARE(textos().last(), QStringLiteral("Teor e obrigatório"));
        QCOMPARE(foco(), f.eteor);
        // Only the first remittance was saved.
        QCOMPARE(m_db->count("CONTA"), 1);
    }

    void remittanceNeedsTheCashAccount_data()
    {
        QTest::addColumn<QString>("conta");
        // No cash account at all, or one that names nobody (98 does not exist).
        QTest::newRow("none") << "";
        QTest::newRow("nobody") << "98";
    }
    void remittanceNeedsTheCashAccount()
    {
        QFETCH(QString, conta);
        parametro("codcontacaixa", conta);
        // The factory shows the warning and returns null instead of a form.
        QVERIFY(!TFlancremessaouro::Criar(nullptr));
        QCOMPARE(textos(), QStringList{"Conta de remessa de ouro não configurada contate o "
                                       "administrador"});
        QCOMPARE(env().messages[0].title, QStringLiteral("Atenção"));
        // From the main window: no form opens.
        int dialogos = 0;
        // The handler counts any dialog the main window would open.
        env().dialogHandler = [&](QDialog *) { return ++dialogos; };
        TFprincipal w;
        w.acao("actL006")->trigger();
        QCOMPARE(dialogos, 0);
        QCOMPARE(env().messages.size(), 2);
    }

    // Each action opens its form with the opener's caption, and a posting goes through.
    void actionsOpenTheirForms()
    {
        QStringList abertos;
        // Records object name and caption, then waits for the dialog to become active before
        // typing into it. It returns 0 if the dialog never does, and also after closing it.
        env().dialogHandler = [&](QDialog *d) {
            abertos << d->objectName() + ":" + d->windowTitle();
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return 0;
            // Only the employee form is given a posting: 10 at 250 = 0.04 fine.
            if (auto *f = qobject_cast<TFlancfuncionarios *>(d)) {
                digitar(f->ecod, "5");
                enter(f->cbtipo);
                enter(f->edata);
                digitar(f->evalor, "10");
                digitar(f->eouromil, "250");
                enter(f->efino);
                digitar(f->ehistorico, "ACAO");
            }
            d->close();
            return 0;
        };
        TFprincipal w;
        for (const char *acao : {"actL003", "actL004", "actL006"})
            w.acao(acao)->trigger();
        QCOMPARE(abertos, (QStringList{"Flancfuncionarios:Lancamento de Funcionarios",
                                       "FlancDespesas:Lancamento de Despesas",
                                       "Flancremessaouro:Remessa de Ouro"}));
        QCOMPARE(linha("1"), QStringLiteral("5 C R F N 10 0 250 0 0.04 ACAO null null"));
    }

    void notFoundPerField_data()
    {
        QTest::addColumn<FormaLanc>("forma");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        // Employee 6 is inactive (status "1").
        QTest::newRow("employee, inactive") << FormaLanc::Funcionario << "ecod"
                                            << "6"
                                            << "Cliente não localizado !";
        // An expense account is not an employee.
        QTest::newRow("employee, an expense account") << FormaLanc::Funcionario << "ecod"
                                                      << "7"
                                                      << "Cliente não localizado !";
        // An employee is not an expense account.
        QTest::newRow("expense") << FormaLanc::Despesa << "ecod"
                                 << "5"
                                 << "Conta não localizada !";
        // No person 77 exists.
        QTest::newRow("expense, debited") << FormaLanc::Despesa << "ecodDebito"
                                          << "77"
                                          << "Cliente não localizado !";
    }
    void notFoundPerField()
    {
        QFETCH(FormaLanc, forma);
        QFETCH(QString, campo);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        QDialog *d = forma == FormaLanc::Funcionario
                         ? static_cast<QDialog *>(&form<TFlancfuncionarios>())
                         : &form<TFlancDespesas>();
        abrir(*d);
        if (forma == FormaLanc::Despesa)
            form<TFlancDespesas>().cbtipo->setCurrentIndex(2);
        auto *e = d->findChild<QLineEdit *>(campo);
        e->setFocus();
        digitar(e, codigo);
        QCOMPARE(textos(), QStringList{mensagem});
        QCOMPARE(env().messages[0].title, QStringLiteral("Atenção"));
        // The code is emptied, and the focus stays on it for retyping.
        QCOMPARE(e->text(), QString());
        QCOMPARE(foco(), e);
    }

    // A statement's account survives showing; the next posting clears it.
    void prefilledAccountSurvivesShowing_data()
    {
        QTest::addColumn<FormaLanc>("forma");
        QTest::newRow("employee") << FormaLanc::Funcionario;
        QTest::newRow("expense") << FormaLanc::Despesa;
    }
    void prefilledAccountSurvivesShowing()
    {
        QFETCH(FormaLanc, forma);
        const bool func = forma == FormaLanc::Funcionario;
        QDialog *d =
            func ? static_cast<QDialog *>(&form<TFlancfuncionarios>()) : &form<TFlancDespesas>();
        auto *ecod = d->findChild<QLineEdit *>("ecod");
        auto *nome = d->findChild<QLineEdit *>("Edit1");
        auto *cbtipo = d->findChild<QComboBox *>("cbtipo");
        // Code and name are set before the form is shown, as a statement would do; `Edit1` holds
        // the name.
        ecod->setText(func ? "5" : "7");
        nome->setText(func ? "ANA" : "ENERGIA");
        cbtipo->setFocus();
        abrir(*d);
        QCOMPARE(ecod->text(), QString(func ? "5" : "7"));
        QCOMPARE(nome->text(), QString(func ? "ANA" : "ENERGIA"));
        // The focus given before showing is kept too.
        QCOMPARE(foco(), cbtipo);
        enter(cbtipo);
        // The expense form asks for Enter on the code as well before moving on.
        if (!func)
            enter(ecod);
        // The date, read-only without the right, and the computed fine are passed over.
        QCOMPARE(foco(), d->findChild<AmountEdit *>("evalor"));
        digitar(d->findChild<AmountEdit *>("evalor"), "100");
        digitar(d->findChild<AmountEdit *>("eouromil"), "250");
        digitar(d->findChild<QLineEdit *>("ehistorico"), "X");
        QVERIFY2(env().messages.isEmpty(), qPrintable(textos().join('|')));
        // The posting is on the prefilled account.
        QCOMPARE(m_db->count("CONTA", "codigo = ?", {func ? "5" : "7"}), 1);
        // Once the posting is saved, code and name are cleared.
        QCOMPARE(ecod->text(), QString());
        QCOMPARE(nome->text(), QString());
    }

    // The server refusing the row: what is shown, what stays on the form, nothing written
    // and no audit row.
    void writeErrors_data()
    {
        QTest::addColumn<FormaLanc>("forma");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<bool>("ficam");
        // `ficam` tells whether the typed amounts and history stay on the form after the refusal.
        QTest::newRow("employee") << FormaLanc::Funcionario << "Erro" << true;
        QTest::newRow("expense transfer") << FormaLanc::Despesa << "Erro salvando dados" << false;
        QTest::newRow("closing") << FormaLanc::Fechamento << "Erro" << true;
        QTest::newRow("gold remittance")
            << FormaLanc::RemessaOuro << "Erro salvando dados" << false;
    }
    void writeErrors()
    {
        QFETCH(FormaLanc, forma);
        QFETCH(QString, titulo);
        QFETCH(bool, ficam);
        // The trigger refuses any row with `tipo1` 'D' or `tipo3` 'F'. That catches the employee
        // (F), the closing and the remittance (D) on their first row, and the transfer on its
        // second, debit, row.
        ExecutarSql(DM->Con, "create exception E_TESTE 'lancamento recusado'");
        // The expense transfer is refused at its second row.
        ExecutarSql(DM->Con, "create trigger CONTA_TESTE for CONTA active before insert as "
                             "begin if (new.tipo1 = 'D' or new.tipo3 = 'F') then "
                             "exception E_TESTE; end");
        postar(forma);
        QCOMPARE(env().messages.size(), 1);
        QVERIFY2(env().messages[0].text.contains("lancamento recusado"),
                 qPrintable(env().messages[0].text));
        QCOMPARE(env().messages[0].title, titulo);
        // Even the transfer's first row is gone, so both rows are written in one transaction.
        QCOMPARE(m_db->count("CONTA"), 0);
        QCOMPARE(m_db->count("AUDITORIA"), 0);
        // The refused transaction is not left open.
        QVERIFY(!DM->trans.isActive());
        auto *historico = m_form->findChild<QLineEdit *>("ehistorico");
        auto *valor = m_form->findChild<AmountEdit *>("evalor");
        // The closing's history is its set-up text, not "VALE", so its value is checked instead.
        if (forma == FormaLanc::Fechamento)
            QCOMPARE(valor->value(), 30000.0);
        else if (ficam)
            QCOMPARE(historico->text(), QStringLiteral("VALE"));
        else
            QCOMPARE(historico->text(), QString());
        QCOMPARE(valor->value() > 0, ficam);
    }

    // The receipt prints once the posting is committed; its failure leaves it saved.
    void receiptAfterTheCommit()
    {
        // The receipt layout must be in the layouts folder for the receipt dialog to have
        // something to print.
        QDir().mkpath(PastaLayouts);
        QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/layouts/TICKETCONTA.LAY"),
                    PastaLayouts + "TICKETCONTA.LAY");
        QFile ini(ArquivoPosPrinter());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The printer port is a file in a folder that is never created, so the print fails.
        ini.write(("[PosPrinter]\nPorta=FILE:" + m_db->folder().file("nada/recibo.bin") +
                   "\nPaginaDeCodigo=850\n")
                      .toUtf8());
        ini.close();
        parametro("impticketconta", "S");
        int linhasNoRecibo = -1;
        bool transacaoAberta = true;
        // When the receipt dialog comes up, the handler records how many rows exist and whether
        // the transaction is still open, then prints.
        env().dialogHandler = [&](QDialog *d) {
            auto *recibo = qobject_cast<Tfticketimp *>(d);
            if (!recibo)
                return 0;
            linhasNoRecibo = m_db->count("CONTA");
            transacaoAberta = DM->trans.isActive();
            recibo->bimprimirClick(); // the printer cannot be opened
            return 1;
        };
        remessa("92");
        // The row was already there and the transaction closed when the receipt appeared, so
        // printing follows the commit.
        QCOMPARE(linhasNoRecibo, 1);
        QVERIFY(!transacaoAberta);
        QCOMPARE(env().messages.size(), 1);
        QCOMPARE(env().messages[0].title, QStringLiteral("Erro salvando dados"));
        // The message says that the data were saved, even though printing failed.
        QVERIFY2(env().messages[0].text.startsWith("Os dados foram gravados"),
                 qPrintable(env().messages[0].text));
        QCOMPARE(m_db->count("CONTA"), 1);
        QCOMPARE(m_db->count("AUDITORIA", "operacao = 'INCLUSAO'"), 1);
        // The form goes on as after a save.
        QCOMPARE(form<TFlancremessaouro>().ebruto->value(), 0.0);
        QCOMPARE(foco(), form<TFlancremessaouro>().ebruto);
    }

    void closingDateNeedsTheRight()
    {
        auto &f = form<TFlancFechamento>();
        f.Preparar(TFlancFechamento::Fechamento, "50", "REFINADORA");
        abrir(f);
        // The right is off when the form opens, so the date starts read-only.
        QVERIFY(f.edata->isReadOnly());
        // The right is read again when the code is left with Enter, after which the date can be
        // typed.
        LiberaAlteraDataLancamento = true;
        f.ecod->setFocus();
        enter(f.ecod);
        QVERIFY(!f.edata->isReadOnly());
        enter(f.cbtipo);
        f.edata->selectAll();
        digitar(f.edata, "1/3/2026");
        digitar(f.evalor, "3000");
        digitar(f.eouromil, "300");
        enter(f.ehistorico);
        // The typed date, 1 March, is stored instead of the posting date of 2 March.
        QCOMPARE(ValorSql(DM->Con, "select data from conta").toDate(), QDate(2026, 3, 1));
    }
};

int main(int argc, char **argv)
{
    // The application object is built before the test so that the forms and the main window run
    // with it.
    TAplicacao app(argc, argv);
    TestUlanccontas test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ulanccontas.moc"
