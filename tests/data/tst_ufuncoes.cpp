/*
 * Tests the shared helper routines: message and confirmation dialogs, blank checks, alignment and
 * padding, accent and character removal, date conversion, number masks, three rounding modes,
 * code-list validation and its SQL condition, INI reads and writes, local configuration, server
 * reachability and the computer name. Each data-driven case pairs a *_data function that fills
 * named columns with a slot that QFETCHes them by the same names and types. TestEnvironment
 * records the messages and questions shown, hands out queued answers and supplies a fixed clock
 * and computer name. ProgramFolder holds the files the INI routines read and write, and
 * TestDatabase holds the tables the SQL checks use.
 */
#include "data/uconflocais.h"
#include "data/ufuncoes.h"
#include "platform/ini/inifile.h"
#include "support/programfolder.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>
#include <cmath>
#include <limits>
#include <stdexcept>

class TestUfuncoes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so clearing the global user name keeps a user
    // set by one test out of the next test's messages.
    void init() { NomeUsuario.clear(); }

    void avisoStartsWithUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown");
        // The user's name, then a comma and a line break, comes before the text. An empty or
        // all-blank name adds no prefix.
        QTest::newRow("user") << "MARIA" << "MARIA,\nGravado";
        QTest::newRow("no user") << "" << "Gravado";
        QTest::newRow("blank user") << "   " << "Gravado";
    }
    void avisoStartsWithUser()
    {
        QFETCH(QString, user);
        QFETCH(QString, shown);
        TestEnvironment env;
        NomeUsuario = user;
        Aviso(QStringLiteral("Gravado"), QStringLiteral("Atenção"));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].title, QStringLiteral("Atenção"));
        QCOMPARE(env.messages[0].text, shown);
        QCOMPARE(int(env.messages[0].box), int(Environment::Box::Warning));
        // Answers are used in order, so the first Confirma gets false and the second gets true.
        env.answers = {false, true};
        QVERIFY(!Confirma(QStringLiteral("Deseja sair o sistema"), QStringLiteral("Atenção")));
        QVERIFY(Confirma(QStringLiteral("Deseja sair o sistema"), QStringLiteral("Atenção")));
        // questions.last() is the second question. shown is rewritten in place, so the same
        // user-prefix rule is checked for Confirma as for Aviso.
        QCOMPARE(env.questions.last().text,
                 shown.replace(QStringLiteral("Gravado"), QStringLiteral("Deseja sair o sistema")));
    }

    void estaVazio_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty") << "" << true;
        // Only spaces count as blank: a tab makes the text non-empty. The 300-blank and
        // 299-blank-plus-letter rows show that length plays no part.
        QTest::newRow("four blanks") << "    " << true;
        QTest::newRow("300 blanks") << QString(300, ' ') << true;
        QTest::newRow("blank letter") << " a" << false;
        QTest::newRow("tab") << "\t" << false;
        QTest::newRow("299 blanks letter") << QString(299, ' ') + "x" << false;
    }
    void estaVazio()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QCOMPARE(EstaVazio(text), empty);
    }

    void alinhaTexto_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("filler");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // E pads on the left ("AB" at width 5 gives three fillers then AB), and D pads on the
        // right. C splits the three spare places one each side and drops the odd one, giving four
        // characters. Unknown or lower-case codes, and an empty filler, return the text unchanged.
        QTest::newRow("E") << "AB" << 5 << " " << "E" << "   AB";
        QTest::newRow("D") << "AB" << 5 << " " << "D" << "AB   ";
        QTest::newRow("C odd width") << "AB" << 5 << " " << "C" << " AB ";
        QTest::newRow("unknown") << "AB" << 5 << " " << "X" << "AB";
        QTest::newRow("lower case code") << "AB" << 5 << " " << "e" << "AB";
        // Text longer than the width keeps its leftmost characters. With a filler longer than one
        // character, the padded result is also cut to the width.
        QTest::newRow("cut") << "LMNOPQR" << 3 << " " << "D" << "LMN";
        QTest::newRow("long filler cut") << "A" << 4 << "xyz" << "D" << "Axyz";
        QTest::newRow("empty filler") << "AB" << 5 << "" << "E" << "AB";
    }
    void alinhaTexto()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, filler);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(AlinhaTexto(text, width, filler, code), expected);
    }

    void textRoutines()
    {
        // AjustaTamanho right-aligns short text with blanks and cuts long text to its leftmost
        // characters.
        QCOMPARE(AjustaTamanho(QStringLiteral("7"), 3), QStringLiteral("  7"));
        QCOMPARE(AjustaTamanho(QStringLiteral("12345"), 3), QStringLiteral("123"));
        // No padding at a width of zero or less, however far below: the int minimum
        // once wrapped into a run of two billion blanks.
        for (int largura : {0, -1, -5, std::numeric_limits<int>::min()})
            QCOMPARE(AjustaTamanho(QStringLiteral("10,50"), largura), QString());
        // With true, punctuation such as "!" is removed along with the accents. With false, only
        // the accents go. The hyphen survives in both cases.
        QCOMPARE(RemoveAcentos(QStringLiteral("Ação-Ú!"), true), QStringLiteral("Acao-U"));
        QCOMPARE(RemoveAcentos(QStringLiteral("Ação-Ú!"), false), QStringLiteral("Acao-U!"));
        // Only some accented letters are mapped: ñ becomes n, but ë, ï, û and Ë are kept. Digits,
        // dot, slash, apostrophe and backslash survive even with true.
        QCOMPARE(RemoveAcentos(QStringLiteral("ëïû Ë ñ 1.2/3'\\"), true),
                 QStringLiteral("ëïû Ë n 1.2/3'\\"));
        // The second argument is removed as a whole string: "." strips every dot, while ".." finds
        // no match in "a.b".
        QCOMPARE(RemoveCaracteres(QStringLiteral("12.345.678/0001-90"), QStringLiteral(".")),
                 QStringLiteral("12345678/0001-90"));
        QCOMPARE(RemoveCaracteres(QStringLiteral("a.b"), QStringLiteral("..")),
                 QStringLiteral("a.b"));
        // With no dot, TextoAposPonto returns the whole text.
        QCOMPARE(TextoAposPonto(QStringLiteral("a.nome")), QStringLiteral("nome"));
        QCOMPARE(TextoAposPonto(QStringLiteral("nome")), QStringLiteral("nome"));
        // The inner apostrophe is doubled and the text is wrapped in single quotes, as an SQL
        // string literal.
        QCOMPARE(QuotedStr(QStringLiteral("D'Ávila")), QStringLiteral("'D''Ávila'"));
    }

    void dateRoutines()
    {
        // dd/MM/yyyy becomes yyyy-MM-dd. An impossible day such as 31 February, or a null string,
        // gives an empty string.
        QCOMPARE(DataParaSQL(QStringLiteral("31/12/2026")), QStringLiteral("2026-12-31"));
        QCOMPARE(DataParaSQL(QStringLiteral("31/02/2026")), QString());
        QCOMPARE(DataParaSQL(QString()), QString());
        QVERIFY(ValidaData(QStringLiteral("01/01/2026")));
        QVERIFY(!ValidaData(QStringLiteral("abc")));
        // When the second date is before the first, the result is an error message instead of a
        // count. 1 to 31 January gives "30", the count of days between them.
        QCOMPARE(DiferencaDatas(QDate(2026, 1, 10), QDate(2026, 1, 9)),
                 QStringLiteral("A data data atual não pode ser menor que a data inicial"));
        QCOMPARE(DiferencaDatas(QDate(2026, 1, 1), QDate(2026, 1, 31)), QStringLiteral("30"));
        // Months run 1 to 12 and weekdays 1 to 7, with 1 as Domingo. Anything outside those ranges
        // gives an empty string.
        QCOMPARE(NomeMes(12), QStringLiteral("Dezembro"));
        QCOMPARE(NomeMes(0), QString());
        QCOMPARE(NomeMes(13), QString());
        QCOMPARE(DiaSemana(1), QStringLiteral("Domingo"));
        QCOMPARE(DiaSemana(8), QString());
        // The long form is weekday, two-digit day, month name and year. 5 December 2026 falls on a
        // Saturday, and the 6th on a Sunday.
        QCOMPARE(DataExtenso(QDate(2026, 12, 5)), QStringLiteral("Sábado, 05 de Dezembro de 2026"));
        QCOMPARE(DataExtenso(QDate(2026, 12, 6)), QStringLiteral("Domingo, 06 de Dezembro de 2026"));
    }

    void masks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Output uses a dot for thousands and a comma for decimals. Rounding is half away from
        // zero, so 1.005 shows as 1,01 and 999.995 carries into a new group as 1.000,00.
        QTest::newRow("amount") << "#,##0.00" << 1234.56 << "1.234,56";
        QTest::newRow("million") << "#,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("half up") << "#,##0.00" << 1.005 << "1,01";
        QTest::newRow("negative") << "#,##0.00" << -1234.5 << "-1.234,50";
        QTest::newRow("small") << "#,##0.00" << 0.004 << "0,00";
        // A negative value that rounds to zero prints without a minus sign.
        QTest::newRow("negative rounds to zero") << "#,##0.00" << -0.004 << "0,00";
        QTest::newRow("integer field") << "#,##0.00" << 5.0 << "5,00";
        // Quoted text in the mask, such as "KG" or "R$", is copied literally, followed by the
        // blank that follows it in the mask.
        QTest::newRow("weight") << "\"KG\" #,##0.000" << 12.3456 << "KG 12,346";
        QTest::newRow("money label") << "\"R$\" #,##0.00" << 10.0 << "R$ 10,00";
        QTest::newRow("no thousands") << "0.00" << 1234.5 << "1234,50";
        QTest::newRow("optional decimals") << "#,##0.##" << 2.5 << "2,5";
        QTest::newRow("whole") << "#,##0" << 1999.5 << "2.000";
        // The third ';' section governs zero: an empty quoted string or a lone '#' both print
        // nothing.
        QTest::newRow("zero section") << "#,##0.00;-#,##0.00;\"\"" << 0.0 << "";
        QTest::newRow("carry") << "#,##0.00" << 999.995 << "1.000,00";
        QTest::newRow("hash zero section") << "#,##0.00;-#,##0.00;#" << 0.0 << "";
        // -0.004 rounds to zero and so takes the zero section, not the negative one.
        QTest::newRow("hash zero section, rounds to zero")
            << "#,##0.00;-#,##0.00;#" << -0.004 << "";
        QTest::newRow("hash zero section, amount") << "#,##0.00;-#,##0.00;#" << -2.5 << "-2,50";
        // '#' marks optional digits, so zero prints nothing and 0.5 prints ",5" with no leading
        // zero.
        QTest::newRow("hash only") << "#.##" << 0.0 << "";
        QTest::newRow("hash only, fraction") << "#.##" << 0.5 << ",5";
        // NaN and the infinities print as NAN, INF and -INF, ignoring labels and sections.
        QTest::newRow("NaN") << "#,##0.00" << std::nan("") << "NAN";
        QTest::newRow("infinity") << "#,##0.00;-#,##0.00;#"
                                  << std::numeric_limits<double>::infinity() << "INF";
        QTest::newRow("minus infinity") << "\"R$\" #,##0.00"
                                        << -std::numeric_limits<double>::infinity() << "-INF";
    }
    void masks()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloat(mask, value), expected);
    }

    void numbersFromText()
    {
        bool ok = false;
        // The dot is read as a thousands separator when a comma decimal follows. A lone comma or a
        // lone dot is read as the decimal separator. The ok flag is false for text that is not a
        // number.
        QCOMPARE(TextoParaNumero(QStringLiteral("1.234,56"), &ok), 1234.56);
        QVERIFY(ok);
        QCOMPARE(TextoParaNumero(QStringLiteral("2307,454")), 2307.454);
        QCOMPARE(TextoParaNumero(QStringLiteral("12.5")), 12.5);
        TextoParaNumero(QStringLiteral("abc"), &ok);
        QVERIFY(!ok);
        // 2.675 is held in binary slightly below the half, yet Arredonda still gives 2.68, and it
        // mirrors the result for negatives. Infinite and NaN inputs throw std::domain_error, in
        // ArredondaABNT as well.
        QCOMPARE(Arredonda(2.675, 2), 2.68);
        QCOMPARE(Arredonda(-2.675, 2), -2.68);
        QVERIFY_THROWS_EXCEPTION(std::domain_error,
                                 Arredonda(std::numeric_limits<double>::infinity(), 2));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Arredonda(std::nan(""), 2));
        QVERIFY_THROWS_EXCEPTION(std::domain_error,
                                 ArredondaABNT(-std::numeric_limits<double>::infinity(), 2));
    }

    void roundings_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("expected");
        // Exact halves go to the even digit; anything past the half goes up.
        QTest::newRow("half, even kept") << "ABNT" << 2.345 << 2 << 2.34;
        QTest::newRow("half, odd goes up") << "ABNT" << 2.355 << 2 << 2.36;
        QTest::newRow("past the half") << "ABNT" << 2.3451 << 2 << 2.35;
        // The digit kept is 0, which is even, so 1.005 stays 1.00, while 1.015 goes up because 1
        // is odd.
        QTest::newRow("zero is even") << "ABNT" << 1.005 << 2 << 1.00;
        QTest::newRow("one is odd") << "ABNT" << 1.015 << 2 << 1.02;
        QTest::newRow("negative half") << "ABNT" << -2.345 << 2 << -2.34;
        QTest::newRow("tens") << "ABNT" << 12.345 << 2 << 12.34;
        QTest::newRow("tens odd") << "ABNT" << 12.355 << 2 << 12.36;
        QTest::newRow("tens past half") << "ABNT" << 12.3451 << 2 << 12.35;
        QTest::newRow("below half") << "ABNT" << 2.3449 << 2 << 2.34;
        QTest::newRow("fine weight up") << "ABNT" << 2.3456 << 2 << 2.35;
        // Only 1e-11 past the half still counts as an exact half, so a small tolerance absorbs
        // binary noise.
        QTest::newRow("within tolerance") << "ABNT" << 2.34500000001 << 2 << 2.34;
        QTest::newRow("carry over nines") << "ABNT" << 9.995 << 2 << 10.0;
        QTest::newRow("whole number") << "ABNT" << 2.5 << 0 << 2.0;
        // The computed sum is not exactly 2.345 in binary, yet it is still treated as a half and
        // kept at the even 2.34.
        QTest::newRow("computed sum") << "ABNT" << 0.1 + 0.2 + 2.045 << 2 << 2.34;
        // ArredondaMultiplo10 rounds to a multiple of 10 raised to places. With 2 that is 100:
        // 345.67 goes to 300, 350 goes up to the even 400, 250 goes down to the even 200 and
        // 250.01 goes to 300. With 1 it is tens, so 25 goes to 20.
        QTest::newRow("hundreds down") << "M10" << 345.67 << 2 << 300.0;
        QTest::newRow("hundreds half to even up") << "M10" << 350.0 << 2 << 400.0;
        QTest::newRow("hundreds half to even down") << "M10" << 250.0 << 2 << 200.0;
        QTest::newRow("just below half") << "M10" << 149.99 << 2 << 100.0;
        QTest::newRow("past half") << "M10" << 250.01 << 2 << 300.0;
        QTest::newRow("tens") << "M10" << 25.0 << 1 << 20.0;
        // Plain Arredonda gives 2.35 for the same 2.345 that ArredondaABNT keeps at 2.34.
        QTest::newRow("half away") << "Arredonda" << 2.345 << 2 << 2.35;
    }
    void roundings()
    {
        QFETCH(QString, routine);
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, expected);
        // Any routine name other than ABNT or M10 falls through to Arredonda.
        const double got = routine == "ABNT"  ? ArredondaABNT(value, places)
                           : routine == "M10" ? ArredondaMultiplo10(value, places)
                                              : Arredonda(value, places);
        QCOMPARE(got, expected);
    }

    void codeLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("badEntry");
        // Entries are split on commas and trimmed. Empty entries are skipped, digits may be
        // wrapped in single quotes, and leading zeros are allowed, so an empty, null or all-blank
        // text gives an empty list.
        QTest::newRow("empty") << "" << QList<int>{} << "";
        QTest::newRow("null") << QString() << QList<int>{} << "";
        QTest::newRow("blanks only") << " , " << QList<int>{} << "";
        QTest::newRow("plain") << "5,7" << QList<int>{5, 7} << "";
        QTest::newRow("blanks") << " 5 , 7 " << QList<int>{5, 7} << "";
        QTest::newRow("quoted") << "'5','7'" << QList<int>{5, 7} << "";
        QTest::newRow("quoted with blanks") << " '5' , ' 7' " << QList<int>{5, 7} << "";
        QTest::newRow("empty entry") << "5,,7," << QList<int>{5, 7} << "";
        QTest::newRow("leading zero") << "05" << QList<int>{5} << "";
        // The semicolon is no separator, so "5;7" is reported as a single bad entry. A letter,
        // minus sign, decimal point, unmatched quote, SQL fragment or eleven-digit entry is
        // rejected as the entry it appears in.
        QTest::newRow("semicolon") << "5;7" << QList<int>{} << "5;7";
        QTest::newRow("letter") << "5,x" << QList<int>{} << "x";
        QTest::newRow("injection") << "5) or (1=1" << QList<int>{} << "5) or (1=1";
        QTest::newRow("negative") << "5,-7" << QList<int>{} << "-7";
        QTest::newRow("decimal") << "5.0" << QList<int>{} << "5.0";
        QTest::newRow("one quote") << "'5" << QList<int>{} << "'5";
        QTest::newRow("too long") << "12345678901" << QList<int>{} << "12345678901";
    }
    void codeLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        QFETCH(QString, badEntry);
        const QString parametro = QStringLiteral("CONTA_REMESSSA_OURO");
        // The sentinel value shows whether ListaCodigosValida wrote to the out string: it must
        // stay untouched when the text is valid.
        QString entrada = QStringLiteral("unchanged");
        QCOMPARE(ListaCodigosValida(text, &entrada), badEntry.isEmpty());
        if (badEntry.isEmpty()) {
            QCOMPARE(ListaCodigos(text, parametro), codes);
            QCOMPARE(entrada, QStringLiteral("unchanged"));
            return;
        }
        QCOMPARE(entrada, badEntry);
        // ListaCodigos throws instead of dropping a bad entry. Its message must equal
        // MensagemListaCodigosInvalida and quote both the setting name and the entry.
        try {
            ListaCodigos(text, parametro);
            QFAIL("a bad entry must not be dropped");
        } catch (const std::runtime_error &e) {
            const QString message = QString::fromUtf8(e.what());
            QCOMPARE(message, MensagemListaCodigosInvalida(parametro, badEntry));
            QVERIFY(message.contains(parametro));
            QVERIFY(message.contains(QLatin1Char('"') + badEntry + QLatin1Char('"')));
        }
    }

    void codeListConditionRunsOnTheDatabase()
    {
        TestDatabase db;
        // Four people are inserted, codes 5, 7, 9 and 10, all with company 1.
        for (const char *codigo : {"5", "7", "9", "10"})
            ExecutarSql(DM->Con,
                        "insert into PESSOAS (CODEMPRESA, CODPESSOA, TIPO, NOME) "
                        "values ('1', ?, 'C', 'X')",
                        {QString::fromLatin1(codigo)});
        // Returns the codes selected under the condition. If the query fails, it returns the
        // database error text, so the comparison shows that error.
        const auto codigos = [](const CondicaoSql &c) {
            QSqlQuery q(DM->Con);
            q.prepare("select CODPESSOA from PESSOAS where CODEMPRESA = '1' and " + c.texto +
                      " order by CODPESSOA");
            for (const auto &p : c.parametros)
                q.bindValue(p.first, p.second);
            if (!q.exec())
                return QStringList{q.lastError().text()};
            QStringList lidos;
            while (q.next())
                lidos << q.value(0).toString();
            return lidos;
        };
        // Quoted and bare entries mix freely in one list.
        const QList<int> lista = ListaCodigos(QStringLiteral("'5', 9"), QStringLiteral("P"));
        QCOMPARE(codigos(CondicaoListaCodigos("CODPESSOA", lista, "lista")),
                 (QStringList{"5", "9"}));
        // The fourth argument negates the condition. CODPESSOA is compared as text in the order
        // by, so "10" comes before "7".
        QCOMPARE(codigos(CondicaoListaCodigos("CODPESSOA", lista, "lista", true)),
                 (QStringList{"10", "7"}));
        // An empty list matches no row, and a negated empty list matches all four.
        QCOMPARE(codigos(CondicaoListaCodigos("CODPESSOA", {}, "lista")), QStringList{});
        QCOMPARE(codigos(CondicaoListaCodigos("CODPESSOA", {}, "lista", true)).size(), 4);
    }

    void iniRoutines()
    {
        ProgramFolder folder;
        TestEnvironment env;
        env.clock = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        const QString file = QStringLiteral("ConfLocais.ini");
        // A missing integer key reads as 0. A missing date reads as the clock's date, 4 March
        // 2026.
        QCOMPARE(LeIniInteiro(QStringLiteral("Pesqcli"), file, QStringLiteral("cbcampo")), 0);
        QCOMPARE(LeIniData(QStringLiteral("PesqConta"), file, QStringLiteral("datacaixa")),
                 QDate(2026, 3, 4));
        GravaIniData(QStringLiteral("PesqConta"), file, QStringLiteral("datacaixa"),
                     QDate(2026, 1, 2));
        GravaIniReal(QStringLiteral("Estatistica1"), file, QStringLiteral("taxamenssal"), 1.5);
        GravaIniInteiro(QStringLiteral("Pesqcli"), file, QStringLiteral("cbcampo"), 3);
        GravaIniTexto(QStringLiteral("PesqOP"), file, QStringLiteral("OrderBy"),
                      QStringLiteral("DESC"));
        // Dates are written as dd/MM/yyyy and reals with a decimal comma.
        QVERIFY(folder.read(file).contains("datacaixa=02/01/2026"));
        QVERIFY(folder.read(file).contains("taxamenssal=1,5"));
        // Section and key names are matched regardless of case.
        QCOMPARE(LeIniData(QStringLiteral("pesqconta"), file, QStringLiteral("DATACAIXA")),
                 QDate(2026, 1, 2));
        QCOMPARE(LeIniReal(QStringLiteral("Estatistica1"), file, QStringLiteral("taxamenssal")),
                 1.5);
        QCOMPARE(LeIniInteiro(QStringLiteral("Pesqcli"), file, QStringLiteral("cbcampo")), 3);
        // The fourth argument of LeIniTexto is the fallback, which goes unused here because the
        // key was written.
        QCOMPARE(LeIniTexto(QStringLiteral("PesqOP"), file, QStringLiteral("OrderBy"),
                            QStringLiteral("ASC")),
                 QStringLiteral("DESC"));
    }

    void confLocaisDefaultsAndSwitches()
    {
        ProgramFolder folder;
        IniFile ini(folder.file(QStringLiteral("ConfLocais.ini")));
        // With no settings, the database is Dados.FDB in the program folder and the server IP is
        // empty.
        QCOMPARE(LerBaseDados(ini), folder.file(QStringLiteral("Dados.FDB")));
        QCOMPARE(LerIpServidor(ini), QString());
        // GarantirImprimirAnalizeTexto writes IMPRIMIRANALIZETEXTO=S into the file.
        GarantirImprimirAnalizeTexto(ini);
        QVERIFY(folder.read(QStringLiteral("ConfLocais.ini")).contains("IMPRIMIRANALIZETEXTO=S"));
        LerConfiguracoesBaseDados(ini);
        // Defaults with no settings: ribbon menu S, ImpPadraoNao S, SomenteAnalise N and ribbon
        // style 0.
        QCOMPARE(UtilizaMenuRibbon, QStringLiteral("S"));
        QCOMPARE(ImpPadraoNao, QStringLiteral("S"));
        QCOMPARE(SomenteAnalise, QStringLiteral("N"));
        QCOMPARE(StyleRibbon, 0);

        folder.write(QStringLiteral("ConfLocais.ini"),
                     "[basedados]\nip=10.0.0.5\nstyleribbon=3\n[FTP]\nENVIAFTP=0\nENVIAFTPQUORVIA=\n");
        // A new IniFile is opened so the rewritten content is read. Lower-case keys such as ip and
        // styleribbon are still found.
        IniFile other(folder.file(QStringLiteral("ConfLocais.ini")));
        QCOMPARE(LerIpServidor(other), QStringLiteral("10.0.0.5"));
        LerConfiguracoesBaseDados(other);
        QCOMPARE(StyleRibbon, 3);
        LerConfiguracoesFtp(other);
        // ENVIAFTP=0 reads as false, while an empty ENVIAFTPQUORVIA counts as true. The port
        // defaults to "21" when it is absent.
        QVERIFY(!ConfFtp.enviaFtp);
        QVERIFY(ConfFtp.enviaFtpQuorvia);
        QCOMPARE(ConfFtp.porta, QStringLiteral("21"));
    }

    void pingServidor()
    {
        // An empty host counts as reachable.
        QVERIFY(PingServidor(QString()));
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QVERIFY(PingServidor(QStringLiteral("127.0.0.1"), server.serverPort(), 2000));
        // The port is kept before close so the check targets a port known to have just stopped
        // listening.
        const quint16 closed = server.serverPort();
        server.close();
        QVERIFY(!PingServidor(QStringLiteral("127.0.0.1"), closed, 2000));
        // A name that cannot be resolved gives false.
        QVERIFY(!PingServidor(QStringLiteral("nome.invalido."), 3050, 2000));
    }

    void computerName()
    {
        TestEnvironment env;
        // The name comes from TestEnvironment, not from the machine.
        QCOMPARE(NomeComputador(), QStringLiteral("ESTACAO-TESTE"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUfuncoes)
#include "tst_ufuncoes.moc"
