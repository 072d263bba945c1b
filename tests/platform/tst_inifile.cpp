/*
 * Checks IniFile against files written byte for byte into a temporary directory. It covers lookups
 * that ignore case and fall back to a default, reading UTF-8 and single-byte files, boolean and
 * integer reads, and saving. Each test writes its input through write(), opens an IniFile on that
 * path, and then compares either the values read back or the exact bytes that save() leaves on
 * disk. Those byte comparisons require that untouched lines, comments, blanks and CRLF endings
 * come out of a save exactly as they went in. A file that does not exist yet reads as empty, and
 * saving it creates it, optionally readable by its owner only.
 */
#include "platform/ini/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Writes the bytes unchanged into a new file named t1.ini, t2.ini and so on, and returns its
    // path. The counter gives each call its own name, because data-driven rows run the same test
    // many times in the one shared directory.
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("t%1.ini").arg(++count));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Starts at zero and write() pre-increments it, so the first file is t1.ini.
    int count = 0;

private slots:
    // Each row looks up one key in the shared fixture; the last two rows must fall back to the
    // default "padrao" passed to value().
    void readsValuesAsWritten_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The value comes back exactly as it stands after '=', so commas and the blank inside it
        // are kept.
        QTest::newRow("comma list") << "BASEDADOS" << "LISTA" << "a,b, c";
        QTest::newRow("decimal comma") << "Estatistica1" << "taxamenssal" << "1,5";
        // A lower-case section name still finds [BASEDADOS], and the backslashes in the value come
        // back as they were written.
        QTest::newRow("other case section") << "basedados" << "base" << "C:\\Dados\\X.FDB";
        QTest::newRow("quotes kept") << "BASEDADOS" << "TEXTO" << "\"entre aspas\"";
        // An empty value after '=' is returned as empty text, not replaced by the default.
        QTest::newRow("empty value") << "FTP" << "ENVIAFTP" << "";
        QTest::newRow("missing key") << "BASEDADOS" << "NADA" << "padrao";
        QTest::newRow("missing section") << "NADA" << "BASE" << "padrao";
    }
    void readsValuesAsWritten()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The same fixture serves every row; it uses CRLF endings throughout.
        const QString path = write("[BASEDADOS]\r\nBASE=C:\\Dados\\X.FDB\r\nLISTA=a,b, c\r\n"
                                   "TEXTO=\"entre aspas\"\r\n[Estatistica1]\r\ntaxamenssal=1,5\r\n"
                                   "[FTP]\r\nENVIAFTP=\r\n");
        IniFile ini(path);
        QCOMPARE(ini.value(section, key, QStringLiteral("padrao")), expected);
    }

    void cp1252FileReadsAccents()
    {
        // The source literal is UTF-8, so this file is read as UTF-8; the lookup writes the
        // section name in accented capitals.
        const QString path = write("[Seção]\nNOME=Ação João\n"); // UTF-8 source literal
        QCOMPARE(IniFile(path).value(QStringLiteral("SEÇÃO"), QStringLiteral("nome")),
                 QStringLiteral("Ação João"));
        // The same content as single bytes that are not valid UTF-8; the expected string below
        // shows how those bytes must decode.
        QByteArray cp = "[Secao]\nNOME=A\xE7\xE3o Jo\xE3o \x80\n";
        IniFile old(write(cp));
        QCOMPARE(old.value(QStringLiteral("SECAO"), QStringLiteral("NOME")),
                 QStringLiteral("Ação João €"));
        // Saved back in the encoding it came in.
        old.setValue(QStringLiteral("Secao"), QStringLiteral("OUTRO"), QStringLiteral("é"));
        // Saving must write the new value in the file's own single-byte encoding and with its LF
        // endings.
        QVERIFY(old.save());
        QFile f(old.path());
        f.open(QIODevice::ReadOnly);
        QVERIFY(f.readAll().contains("OUTRO=\xE9\n"));
    }

    // Windows-1252 leaves five bytes undefined; a save must not turn them into "?".
    void undefinedCp1252BytesSurviveASave()
    {
        // The same undefined bytes appear both in a comment line and inside a value.
        const QByteArray before = "; \x81\x8D\x8F\x90\x9D\r\n[Secao]\r\nSENHA=a\x81" "b\x8D\x8F"
                                  "\x90\x9D\xE9\r\nNOME=Jo\xE3o\r\n";
        IniFile ini(write(before));
        // Each undefined byte is expected to read back as the code point with the same number.
        QCOMPARE(ini.value(QStringLiteral("Secao"), QStringLiteral("SENHA")),
                 QStringLiteral("a\u0081b\u008D\u008F\u0090\u009D\u00E9"));
        ini.setValue(QStringLiteral("Secao"), QStringLiteral("NOME"), QStringLiteral("Jos\u00E9"));
        // A new value made of those code points must be written back as the matching single bytes.
        ini.setValue(QStringLiteral("Secao"), QStringLiteral("OUTRA"),
                     QStringLiteral("\u0090x\u009D"));
        QVERIFY(ini.save());
        QFile f(ini.path());
        f.open(QIODevice::ReadOnly);
        // The new key is added at the end of its section with CRLF, and the comment line is kept
        // byte for byte.
        QCOMPARE(f.readAll(), QByteArray("; \x81\x8D\x8F\x90\x9D\r\n[Secao]\r\nSENHA=a\x81" "b\x8D"
                                         "\x8F\x90\x9D\xE9\r\nNOME=Jos\xE9\r\nOUTRA=\x90x\x9D\r\n"));
    }

    // Blanks around names and values are not part of them; a header may carry a comment.
    // Lines nobody changed are saved as they were.
    void blanksAndHeaderComments_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing blank") << "BASEDADOS" << "SOMENTEANALISE" << "S";
        QTest::newRow("blanks and tab") << "BASEDADOS" << "IP" << "10.0.0.1";
        QTest::newRow("inner blanks kept") << "BASEDADOS" << "BASE" << "C:\\Meus Dados\\X.FDB";
        QTest::newRow("header with comment") << "FTP" << "PASTA" << "/";
        QTest::newRow("header with blanks") << "Estatistica1" << "taxamenssal" << "1,5";
    }
    void blanksAndHeaderComments()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Covers a trailing blank, blanks and a tab around a name and value, blanks inside a
        // value, a header followed by a comment, and a header padded inside and outside its
        // brackets.
        const QByteArray bytes = "[BASEDADOS]\r\nSOMENTEANALISE=S \r\n  IP =\t10.0.0.1  \r\n"
                                 "BASE= C:\\Meus Dados\\X.FDB\r\n"
                                 "[FTP] ; envio de copias\r\nPASTA=/\r\n"
                                 " [ Estatistica1 ]\r\ntaxamenssal=1,5\r\n";
        const QString path = write(bytes);
        IniFile ini(path);
        QCOMPARE(ini.value(section, key), expected);
        // Section names come back without their padding or trailing comment, in file order.
        QCOMPARE(ini.sections(), QStringList({"BASEDADOS", "FTP", "Estatistica1"}));
        // PASTA is set to the value it already has, so its line must stay untouched. Only IP
        // changes, and its line is rewritten in the plain NAME=value form.
        ini.setValue(QStringLiteral("FTP"), QStringLiteral("PASTA"), QStringLiteral("/"));
        ini.setValue(QStringLiteral("BASEDADOS"), QStringLiteral("IP"), QStringLiteral("10.0.0.2"));
        QVERIFY(ini.save());
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QByteArray after = bytes;
        after.replace("  IP =\t10.0.0.1  ", "IP=10.0.0.2");
        QCOMPARE(f.readAll(), after);
    }

    void keepsOrderCommentsAndLineEnds()
    {
        // A comment sits before the first section, a blank line ends [A], and every line ends in
        // CRLF.
        const QString path = write("; comentario\r\n[A]\r\nz=1\r\ny=2\r\n\r\n[B]\r\nx=3\r\n");
        IniFile ini(path);
        // Section and key are matched regardless of case: y is updated in place and keeps its
        // lower-case spelling.
        ini.setValue(QStringLiteral("a"), QStringLiteral("Y"), QStringLiteral("20"));
        // A new key in an existing section goes after that section's last key, before the blank
        // line.
        ini.setValue(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("4"));
        // A section that does not exist yet is appended at the end of the file, using the file's
        // CRLF ending.
        ini.setValue(QStringLiteral("C"), QStringLiteral("v"), QStringLiteral("5"));
        QVERIFY(ini.save());
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), QByteArray("; comentario\r\n[A]\r\nz=1\r\ny=20\r\nw=4\r\n\r\n"
                                         "[B]\r\nx=3\r\n[C]\r\nv=5\r\n"));
        // Keys come back in file order, with the new key last, even when the section is asked for
        // in lower case.
        QCOMPARE(ini.keys(QStringLiteral("a")), QStringList({"z", "y", "w"}));
    }

    void missingFileReadsEmptyAndWriteCreatesIt()
    {
        // This path does not exist when the IniFile is built.
        const QString path = dir.filePath(QStringLiteral("novo.ini"));
        IniFile ini(path);
        QVERIFY(ini.sections().isEmpty());
        // With nothing in the file, integer() returns the given default.
        QCOMPARE(ini.integer(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
        ini.setValue(QStringLiteral("BASEDADOS"), QStringLiteral("IMPRIMIRANALIZETEXTO"),
                     QStringLiteral("S"));
        QVERIFY(ini.save());
        QCOMPARE(IniFile(path).value(QStringLiteral("basedados"),
                                     QStringLiteral("imprimiranalizetexto")),
                 QStringLiteral("S"));
    }

    void typedReads_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<int>("integer");
        // boolean() is expected to be true whenever the value starts with "1" and false for other
        // text. integer() must read the whole value, so "1abc" falls back to -1.
        QTest::newRow("one") << QByteArray("1") << true << 1;
        QTest::newRow("zero") << QByteArray("0") << false << 0;
        QTest::newRow("starts with one") << QByteArray("1abc") << true << -1;
        QTest::newRow("text") << QByteArray("true") << false << -1;
        // An empty value gives both defaults: true and -1.
        QTest::newRow("empty") << QByteArray("") << true << -1;
    }
    void typedReads()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, boolean);
        QFETCH(int, integer);
        // The value column is a QByteArray so that it can be joined straight into the file bytes.
        IniFile ini(write("[FTP]\nENVIAFTP=" + value + "\n"));
        QCOMPARE(ini.boolean(QStringLiteral("FTP"), QStringLiteral("ENVIAFTP"), true), boolean);
        QCOMPARE(ini.integer(QStringLiteral("FTP"), QStringLiteral("ENVIAFTP"), -1), integer);
    }

    void ownerOnlyFile()
    {
        const QString path = dir.filePath(QStringLiteral("senha.ini"));
        IniFile ini(path);
        // Set before the first save, on a file that does not exist yet.
        ini.setOwnerOnly(true);
        ini.setValue(QStringLiteral("X"), QStringLiteral("SENHA"), QStringLiteral("s"));
        QVERIFY(ini.save());
        // Only the group and other read bits are checked; both must be clear.
        QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
