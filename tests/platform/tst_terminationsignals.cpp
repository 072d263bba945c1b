#include "platform/env/terminationsignals.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

// The signals reach the event loop as `received`, never a handler's context.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalsArriveOnTheEventLoop()
    {
        TerminationSignals &signals_ = TerminationSignals::instance();
        QVERIFY(!signals_.installed());
        signals_.install();
        QVERIFY(signals_.installed());
        QSignalSpy spy(&signals_, &TerminationSignals::received);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QVERIFY(spy.isEmpty()); // not from inside the handler
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
        QCOMPARE(spy.at(1).at(0).toInt(), SIGINT);
    }

    // Another library taking the signal over is seen, and installing again takes it back.
    void installAgainAfterAnotherHandler()
    {
        TerminationSignals &signals_ = TerminationSignals::instance();
        signals_.install();
        std::signal(SIGINT, SIG_IGN);
        QVERIFY(!signals_.installed());
        signals_.install();
        QVERIFY(signals_.installed());
        QSignalSpy spy(&signals_, &TerminationSignals::received);
        ::raise(SIGINT);
        QTRY_COMPARE(spy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
