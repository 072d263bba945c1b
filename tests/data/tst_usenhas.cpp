/*
 * Tests the password helpers: the reversible character scrambling CriptografaSenha, argon2id
 * hashing and checking, recognition of old scrambled values, user-name equality and the daily code
 * SenhaDoDia. Scrambling the scrambled text again with the same key gives the password back, and
 * the round-trip rows rely on that. ConferirSenha tells hashes, old scrambled values and wrong
 * passwords apart through the ConferenciaSenha result.
 */
#include "data/usenhas.h"

#include <QtTest>

class TestUsenhas : public QObject
{
    Q_OBJECT

private slots:
    void scramblingRoundTrips_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("letters and digits") << "segredo123";
        QTest::newRow("accents") << "açúcar Ção";
        // This row is excused from the "must differ" check below, because a character equal to its
        // key character is left unchanged.
        QTest::newRow("key letters in place") << "QKRTZQ";
        QTest::newRow("empty") << "";
        QTest::newRow("long") << QString(50, QLatin1Char('x'));
    }
    void scramblingRoundTrips()
    {
        QFETCH(QString, password);
        const QString scrambled = CriptografaSenha(password, ChaveSenha);
        QCOMPARE(scrambled.size(), password.size());
        // A character that would XOR to zero against its key character is left as it is instead.
        // So no NUL appears, and the round trip still holds.
        QVERIFY(!scrambled.contains(QChar(0)));
        QCOMPARE(CriptografaSenha(scrambled, ChaveSenha), password);
        if (!password.isEmpty() && password != QStringLiteral("QKRTZQ"))
            QVERIFY(scrambled != password);
    }

    void scramblingKeepsCharacterEqualToKey()
    {
        // 'a' ^ 'A' = 0x20; 'B' equals the key's 'B' and stays as it is.
        QCOMPARE(CriptografaSenha(QStringLiteral("aB"), QStringLiteral("AB")),
                 QStringLiteral(" B"));
        // The key repeats over longer passwords.
        QCOMPARE(CriptografaSenha(QStringLiteral("aaa"), QStringLiteral("A")),
                 QStringLiteral("   "));
    }

    void hashVerifiesOnlyItsPassword()
    {
        const QString hash = GerarHashSenha(QStringLiteral("Sênha forte"));
        // The argon2id format prefix identifies the value as a hash, which SenhaEhHash confirms.
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(SenhaEhHash(hash));
        QVERIFY(hash.size() <= 128);
        QVERIFY(!hash.contains(QStringLiteral("Sênha")));
        // A fresh salt each time.
        QVERIFY(GerarHashSenha(QStringLiteral("Sênha forte")) != hash);
        QCOMPARE(ConferirSenha(QStringLiteral("Sênha forte"), hash), ConferenciaSenha::Valida);
        QCOMPARE(ConferirSenha(QStringLiteral("Senha forte"), hash), ConferenciaSenha::Invalida);
        QCOMPARE(ConferirSenha(QStringLiteral(""), hash), ConferenciaSenha::Invalida);
    }

    void oldScrambledValueIsRecognised_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        // The stored value is built the way old passwords were kept, by scrambling. Only the plain
        // password typed against it gives ValidaAntiga.
        const QString old = CriptografaSenha(QStringLiteral("maria01"), ChaveSenha);
        QTest::newRow("right") << old << "maria01" << int(ConferenciaSenha::ValidaAntiga);
        QTest::newRow("wrong") << old << "maria02" << int(ConferenciaSenha::Invalida);
        QTest::newRow("prefix") << old << "maria0" << int(ConferenciaSenha::Invalida);
        // The stored text itself is not a password.
        QTest::newRow("stored text typed") << old << old << int(ConferenciaSenha::Invalida);
        // An empty stored value never matches, even when something non-empty is typed.
        QTest::newRow("no password stored") << "" << "x" << int(ConferenciaSenha::Invalida);
    }
    void oldScrambledValueIsRecognised()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QCOMPARE(int(ConferirSenha(typed, stored)), result);
    }

    // One user for the registry: letter case, accents and trailing blanks aside.
    void sameUserName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("mesmo");
        // Letter case, accents, cedilla and trailing blanks are ignored, while a leading or inner
        // blank and an extra letter make the names differ. Each pair is also checked in reverse
        // order to show that the comparison is symmetric.
        QTest::newRow("letter case") << "MARIA" << "maria" << true;
        QTest::newRow("the built-in user") << "ADMIN" << "Admin" << true;
        QTest::newRow("accents") << "JOÃO" << "joao" << true;
        QTest::newRow("cedilla") << "Conceição" << "CONCEICAO" << true;
        QTest::newRow("trailing blanks") << "ANA  " << "ana" << true;
        QTest::newRow("leading blank") << " ANA" << "ANA" << false;
        QTest::newRow("another letter") << "ANA" << "ANAS" << false;
        QTest::newRow("inner blank") << "ANA B" << "ANAB" << false;
    }
    void sameUserName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, mesmo);
        QCOMPARE(MesmoNomeUsuario(a, b), mesmo);
        QCOMPARE(MesmoNomeUsuario(b, a), mesmo);
    }

    void passwordOfTheDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("code");
        // Computed independently: HMAC-SHA256 of "yyyy-MM-dd" under bytes 0..31,
        // dynamic truncation, modulo one million.
        QTest::newRow("2026-12-13") << QDate(2026, 12, 13) << "388740";
        QTest::newRow("next day") << QDate(2026, 12, 14) << "786128";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "481323";
        QTest::newRow("leading zeros") << QDate(2026, 1, 1) << "002522";
    }
    void passwordOfTheDay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, code);
        // The secret is the bytes 0 to 31, the same one the expected codes were computed with.
        QByteArray secret;
        for (int i = 0; i < 32; ++i)
            secret.append(char(i));
        QCOMPARE(SenhaDoDia(secret, date), code);
    }

    void passwordOfTheDayDependsOnSecret()
    {
        // Two new secrets are 32 bytes each and differ from one another.
        const QByteArray a = NovoSegredoSenhaDia(), b = NovoSegredoSenhaDia();
        QCOMPARE(a.size(), 32);
        QVERIFY(a != b);
        // The same date as the first row of passwordOfTheDay, under a different secret, gives a
        // different code.
        QCOMPARE(SenhaDoDia(QByteArray("12345678901234567890123456789012"),
                            QDate(2026, 12, 13)),
                 QStringLiteral("928803"));
    }
};

QTEST_GUILESS_MAIN(TestUsenhas)
#include "tst_usenhas.moc"
