#include "platform/widgets/screenfit.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltranosis"));
    }

    // The title bar shows "Atenção — Veltranosis" whole over a message of two words, and no
    // strip is added below the buttons.
    void messageBoxIsWideEnoughForItsTitle()
    {
        for (const QString &titulo : {QStringLiteral("Atenção"), QStringLiteral("Erro"),
                                      QStringLiteral("Erro salvando dados")}) {
            QMessageBox comum(QMessageBox::Warning, titulo, QStringLiteral("Sem dados"),
                              QMessageBox::Ok);
            comum.show();
            QVERIFY(QTest::qWaitForWindowExposed(&comum));
            QMessageBox caixa(QMessageBox::Warning, titulo, QStringLiteral("Sem dados"),
                              QMessageBox::Ok);
            ScreenFit::makeRoomForTitle(&caixa);
            caixa.show();
            QVERIFY(QTest::qWaitForWindowExposed(&caixa));
            QVERIFY2(caixa.width() >= ScreenFit::titleWidth(&caixa),
                     qPrintable(titulo + QStringLiteral(": %1").arg(caixa.width())));
            QCOMPARE(caixa.height(), comum.height());
        }
        // The program's name counts once, also when the title holds it.
        QDialog a, b;
        a.setWindowTitle(QStringLiteral("Veltranosis"));
        b.setWindowTitle(QStringLiteral("Veltranosis — Veltranosis"));
        QVERIFY(ScreenFit::titleWidth(&a) < ScreenFit::titleWidth(&b));
    }

    // A form of one size takes what its contents ask, at least the size given and its
    // title's width, and never more than the screen's room.
    void formOfOneSize()
    {
        QDialog d;
        d.setWindowTitle(QStringLiteral("Alteração de Senha"));
        auto *l = new QVBoxLayout(&d);
        l->addWidget(new QLabel(QStringLiteral("x"), &d));
        ScreenFit::fixToContents(&d, QSize(10, 10));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY(d.width() >= ScreenFit::titleWidth(&d));
        QVERIFY(d.height() >= d.sizeHint().height());

        QDialog grande;
        ScreenFit::fixToContents(&grande, QSize(5000, 5000));
        QCOMPARE(grande.size(), ScreenFit::windowRoom(&grande));
        QCOMPARE(ScreenFit::boundedSize(&grande, QSize(100, 5000)),
                 QSize(100, ScreenFit::windowRoom(&grande).height()));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
