/*
 * Tests the status bar's text functions with fixed times and dates, so no clock is read: the
 * greeting for a time of day, the texts of the whole bar built from a moment and a working date,
 * and the working date the timer leaves depending on the user and the right to change it. Every
 * case is table-driven.
 */
#include "app/ubarrastatus.h"

#include <QtTest>

class TestUbarrastatus : public QObject
{
    Q_OBJECT

private slots:
    // Boundaries as pinned: up to and including 12:00 is morning, from one millisecond later up to
    // 18:00:34.560 is afternoon, and one millisecond after that is night.
    void saudacao_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QString>("saudacao");
        QTest::newRow("midnight") << QTime(0, 0) << "Bom dia!";
        QTest::newRow("noon exactly") << QTime(12, 0) << "Bom dia!";
        QTest::newRow("one ms after noon") << QTime(12, 0, 0, 1) << "Boa tarde!";
        QTest::newRow("18:00") << QTime(18, 0) << "Boa tarde!";
        QTest::newRow("last instant of afternoon") << QTime(18, 0, 34, 560) << "Boa tarde!";
        QTest::newRow("one ms later") << QTime(18, 0, 34, 561) << "Boa noite!";
        QTest::newRow("late") << QTime(23, 59, 59, 999) << "Boa noite!";
    }
    void saudacao()
    {
        QFETCH(QTime, hora);
        QFETCH(QString, saudacao);
        QCOMPARE(SaudacaoDoHorario(hora), saudacao);
    }

    // Rows pin Portuguese weekday and month names, a two-digit day (5 becomes "05"), time as
    // hh:mm:ss, and an invalid working date leaving "Data Lanc. " with nothing after it.
    void barraCompleta_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QDate>("lancamento");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<QString>("dataLanc");
        QTest::newRow("sunday, one-digit day") << QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7))
                                               << QDate(2023, 3, 4) << "Domingo 05 de Março de 2023"
                                               << "09:05:07"
                                               << "Data Lanc. 04/03/2023";
        QTest::newRow("saturday") << QDateTime(QDate(2026, 12, 12), QTime(21, 30))
                                  << QDate(2026, 12, 12) << "Sábado 12 de Dezembro de 2026"
                                  << "21:30:00"
                                  << "Data Lanc. 12/12/2026";
        QTest::newRow("no working date yet") << QDateTime(QDate(2024, 2, 29), QTime(0, 0))
                                             << QDate() << "Quinta-feira 29 de Fevereiro de 2024"
                                             << "00:00:00"
                                             << "Data Lanc. ";
    }
    void barraCompleta()
    {
        QFETCH(QDateTime, agora);
        QFETCH(QDate, lancamento);
        QFETCH(QString, data);
        QFETCH(QString, hora);
        QFETCH(QString, dataLanc);
        const TextosBarraStatus textos = MontarBarraStatus(agora, lancamento);
        // The bar's greeting must come from the same rule as SaudacaoDoHorario for the same time.
        QCOMPARE(textos.saudacao, SaudacaoDoHorario(agora.time()));
        QCOMPARE(textos.data, data);
        QCOMPARE(textos.hora, hora);
        QCOMPARE(textos.dataLancamento, dataLanc);
    }

    // Without the right the date goes back to today; with the right, or for the user exactly
    // "ADMIN" (letter case counts), it is kept; a date that is already today stays.
    void dataLancamentoNoTimer_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("alteraDataOps");
        QTest::addColumn<QDate>("lancamento");
        QTest::addColumn<QDate>("esperada");
        const QDate hoje(2026, 12, 13);
        const QDate ontem(2026, 12, 12);
        QTest::newRow("user without right goes back to today") << "MARIA" << false << ontem << hoje;
        QTest::newRow("user with right keeps it") << "MARIA" << true << ontem << ontem;
        QTest::newRow("ADMIN keeps it") << "ADMIN" << false << ontem << ontem;
        QTest::newRow("admin in small letters is not ADMIN") << "admin" << false << ontem << hoje;
        QTest::newRow("already today") << "MARIA" << false << hoje << hoje;
    }
    void dataLancamentoNoTimer()
    {
        QFETCH(QString, usuario);
        QFETCH(bool, alteraDataOps);
        QFETCH(QDate, lancamento);
        QFETCH(QDate, esperada);
        // Today is passed in as the last argument, here 2026-12-13, matching hoje in the rows.
        QCOMPARE(DataLancamentoAposTimer(usuario, alteraDataOps, lancamento, QDate(2026, 12, 13)),
                 esperada);
    }
};

// A GUI-less main is enough because only functions are tested, with no widgets.
QTEST_GUILESS_MAIN(TestUbarrastatus)
#include "tst_ubarrastatus.moc"
