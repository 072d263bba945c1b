#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/fittinglabel.h"
#include "support/testenvironment.h"

#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Two fields that compute each other, as value and fine at a price of 200, and a neighbour
// to leave them for, in an active window.
struct Form {
    QWidget window;
    AmountEdit *valor = new AmountEdit;
    AmountEdit *fino = new AmountEdit;
    QLineEdit *other = new QLineEdit;
    ComputedFields *calculo = new ComputedFields(&window);
    int calculos = 0;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(valor);
        layout->addWidget(fino);
        calculo->watch(valor, QStringLiteral("Valor"), [this] {
            ++calculos;
            calculo->set({{fino, valor->value() / 200}});
        });
        calculo->watch(fino, QStringLiteral("Fino"), [this] {
            ++calculos;
            calculo->set({{valor, fino->value() * 200}});
        });
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
        other->setFocus();
    }
    bool active = false;
};

} // namespace

class TestComputedFields : public QObject
{
    Q_OBJECT

private slots:
    // The field changed wins and its figure follows once: no chain back and forth, whatever
    // changed it; a stored pair shown under a Pause computes nothing.
    void theFieldChangedWins()
    {
        TestEnvironment env;
        Form f;
        f.valor->setValue(1000);
        QCOMPARE(f.fino->value(), 5.0);
        QCOMPARE(f.calculos, 1);
        f.fino->setFocus();
        f.fino->selectAll();
        QTest::keyClicks(f.fino, "3");
        QCOMPARE(f.valor->value(), 600.0);
        QCOMPARE(f.calculos, 2);
        {
            ComputedFields::Pause pausa(f.calculo);
            f.valor->setValue(300);
            f.fino->setValue(7);
        }
        QCOMPARE(f.calculos, 2);
        QVERIFY(env.messages.isEmpty());
    }

    // A figure past the bound refuses the change at its field, once, naming both: typed, the
    // number being typed goes whole and the keys typed on before the message are dropped; set
    // by code, the value before the change comes back.
    void aFigurePastTheBoundIsRefusedAtItsField()
    {
        TestEnvironment env;
        Form f;
        QVERIFY(f.active);
        f.valor->setValue(1000);
        f.fino->setFocus(Qt::TabFocusReason);
        f.fino->selectAll();
        QTest::keyClicks(f.fino, "7");
        QTest::keyClicks(f.fino, "00000000000000"); // 7e13: the value would pass the bound
        QCOMPARE(f.fino->value(), 5.0);
        QCOMPARE(f.valor->value(), 1000.0);
        QCoreApplication::processEvents();
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text,
                 ComputedFields::refusalMessage("Fino", 70000000000, "Valor"));
        QTest::keyClicks(f.fino, "1"); // after the message: typed again
        QCOMPARE(f.fino->text(), QString("51"));

        f.other->setFocus();
        f.fino->setValue(2);
        f.fino->setValue(1e12);
        QCOMPARE(f.fino->value(), 2.0);
        QCOMPARE(f.valor->value(), 400.0);
        QCoreApplication::processEvents();
        QCOMPARE(env.messages.size(), 2);
    }

    // A total too long for its room is drawn whole in a smaller type, and asks its window
    // for no more than a short figure.
    void aLongTotalFitsItsRoom()
    {
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        auto *total = new FittingLabel;
        QFont grande = total->font();
        grande.setPointSize(48);
        total->setFont(grande);
        layout->addWidget(total);
        total->setText("0,00");
        const int curto = janela.minimumSizeHint().width();
        total->setText("9.999.999.999.999,99");
        QCOMPARE(janela.minimumSizeHint().width(), curto);
        janela.resize(curto + 40, 100);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(total->shownPointSize() < 48);
        QFont visto = grande;
        visto.setPointSizeF(total->shownPointSize());
        QVERIFY(QFontMetrics(visto).horizontalAdvance(total->text()) <=
                total->contentsRect().width());
        total->setText("12,50");
        QCOMPARE(total->shownPointSize(), 48.0);
    }
};

QTEST_MAIN(TestComputedFields)
#include "tst_computedfields.moc"
