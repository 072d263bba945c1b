/*
 * Checks, as data-driven tables, the dialog rules that need no widgets: which contacts pass a
 * filter or are listed at all, how a row's name and phone texts are formed, how a selection keeps
 * its ids, which ids go to sending and which message characters are refused. Each test feeds plain
 * strings to a free function or to a SelecaoContatos and compares the result with the table's last
 * column.
 */
#include "whatsapp/uwappcontatoregras.h"

#include <QtTest>

// What the contacts and message dialogs decide, without a screen.
class TestUwappcontatoregras : public QObject
{
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("telefone");
        QTest::addColumn<QString>("agenda");
        QTest::addColumn<bool>("passa");
        // Filtering ignores case and accents on both sides: "jose" finds "JOSÉ", and "  José "
        // finds "JOSE SOUZA" once trimmed.
        QTest::newRow("accents and case") << "jose"
                                          << "JOSÉ"
                                          << "5511"
                                          << "" << true;
        QTest::newRow("accented filter") << "  José "
                                         << "JOSE SOUZA"
                                         << ""
                                         << "" << true;
        QTest::newRow("phone-book name") << "jose"
                                         << "MARIA"
                                         << ""
                                         << "José da Silva" << true;
        // A run of digits is found inside a phone that is stored with spaces, a plus sign and a
        // dash.
        QTest::newRow("digits of a phone") << "98888"
                                           << "ANA"
                                           << "+55 11 98888-0001"
                                           << "" << true;
        QTest::newRow("none contains it") << "pedro"
                                          << "ANA"
                                          << "5511"
                                          << "Maria" << false;
        // The cedilla and the tilde fold as well: "conceicao" matches "Conceição" even with the
        // name and the phone empty.
        QTest::newRow("cedilla") << "conceicao"
                                 << ""
                                 << ""
                                 << "Conceição" << true;
        // A filter made only of spaces trims to nothing and lets every contact through.
        QTest::newRow("blank filter") << "   "
                                      << "ANA"
                                      << ""
                                      << "" << true;
    }
    void filter()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, nome);
        QFETCH(QString, telefone);
        QFETCH(QString, agenda);
        QFETCH(bool, passa);
        QCOMPARE(ContatoAtendeFiltro(filtro, nome, telefone, agenda), passa);
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("telefone");
        QTest::addColumn<QString>("agenda");
        QTest::addColumn<QString>("contato");
        QTest::addColumn<bool>("listado");
        QTest::addColumn<QString>("linhaNome");
        QTest::addColumn<QString>("linhaTelefone");
        QTest::newRow("name and phone-book name") << "MARIA"
                                                  << "+55 (11) 97777-0002"
                                                  << "Maria Vizinha"
                                                  << "" << true << "MARIA (Maria Vizinha)"
                                                  << "5511977770002";
        // A name made only of spaces counts as none: the phone takes its place, followed by the
        // phone-book name in parentheses.
        QTest::newRow("no name: the phone") << " "
                                            << "5511966660003"
                                            << "Ana"
                                            << "" << true << "5511966660003 (Ana)"
                                            << "5511966660003";
        // Contato "S" keeps the phone as stored; otherwise only its digits are shown, as the first
        // row shows.
        QTest::newRow("phone as stored") << "PEDRO"
                                         << "+55 21 95555-4444"
                                         << ""
                                         << "S" << true << "PEDRO"
                                         << "+55 21 95555-4444";
        // With no name and a blank phone-book name the contact is not listed, and its name text
        // falls back to the bare phone.
        QTest::newRow("no name at all") << ""
                                        << "5511"
                                        << "  "
                                        << "" << false << "5511"
                                        << "5511";
    }
    void rowTexts()
    {
        QFETCH(QString, nome);
        QFETCH(QString, telefone);
        QFETCH(QString, agenda);
        QFETCH(QString, contato);
        QFETCH(bool, listado);
        QFETCH(QString, linhaNome);
        QFETCH(QString, linhaTelefone);
        QCOMPARE(ContatoListavel(nome, agenda), listado);
        QCOMPARE(TextoNomeContato(nome, telefone, agenda), linhaNome);
        QCOMPARE(TextoTelefoneContato(telefone, contato), linhaTelefone);
    }

    void selection()
    {
        SelecaoContatos selecao;
        // Ids are added in the order 3, 1, 2, and the selection keeps that order when it lists the
        // marked ones.
        for (const char *id : {"3", "1", "2"})
            selecao.adiciona(id);
        selecao.MarcaContato("2", "S");
        selecao.MarcaContato("3", "S");
        // Marking an id never added changes nothing: it does not count and is not selected.
        selecao.MarcaContato("99", "S");
        // The list starts with an unrelated entry to show that ContatosSelecionados replaces the
        // contents rather than appending to them.
        TArrayStr lista{"lixo"};
        selecao.ContatosSelecionados(lista);
        QCOMPARE(lista, TArrayStr({"3", "2"}));
        QCOMPARE(selecao.QuantidadeSelecionados(), 2);
        QVERIFY(!selecao.ContatoSelecionado("99"));
        // "N" unmarks an id.
        selecao.MarcaContato("3", "N");
        selecao.ContatosSelecionados(lista);
        QCOMPARE(lista, TArrayStr({"2"}));
        QVERIFY(!selecao.ContatoSelecionado("3"));
    }

    void idsToSend()
    {
        // Only positive whole numbers survive, in their order: "0", "-3", "", "abc" and "12x" are
        // dropped, while " 9" with its leading space still gives 9.
        QCOMPARE(ContatosParaEnvio({"7", "0", "-3", "", "abc", "12x", " 9", "2"}),
                 QList<int>({7, 9, 2}));
    }

    void unsupportedCharacters_data()
    {
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("fora");
        // Accented Portuguese letters, the euro sign, dashes, curly quotes, ordinal indicators and
        // line breaks are all accepted, so nothing is reported.
        QTest::newRow("Portuguese and symbols of the set")
            << QString::fromUtf8("Olá, ação €50 – “ok” ªº\nfim") << "";
        // Each refused character is reported once, in the order first met: "😀✅" although the face
        // appears twice.
        QTest::newRow("emoji once each, in order")
            << QString::fromUtf8("Oi 😀 tudo ✅ bem 😀") << QString::fromUtf8("😀✅");
        // Letters of other scripts are refused too.
        QTest::newRow("other scripts")
            << QString::fromUtf8("Привет") << QString::fromUtf8("Привет");
    }
    void unsupportedCharacters()
    {
        QFETCH(QString, mensagem);
        QFETCH(QString, fora);
        QCOMPARE(CaracteresNaoSuportados(mensagem), fora);
    }
};

// QTEST_GUILESS_MAIN runs without a widget application, which is enough since nothing here draws.
QTEST_GUILESS_MAIN(TestUwappcontatoregras)
#include "tst_uwappcontatoregras.moc"
