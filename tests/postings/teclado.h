#pragma once

#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QtTest>

// The posting forms typed into as a clerk does, and the audit row a save leaves.
namespace Teclado
{

inline void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

inline void digitar(QWidget *w, const QString &texto)
{
    QTest::keyClicks(w, texto);
    enter(w);
}

inline QWidget *foco()
{
    return QApplication::focusWidget();
}

// Shown and holding the keyboard.
inline void abrir(QDialog &d)
{
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
}

// The text of the newest insertion's audit row.
inline QString auditoria()
{
    return TextoCampo(ValorSql(DM->Con, "select conteudo from auditoria where operacao = "
                                        "'INCLUSAO' order by codauditoria desc"));
}

} // namespace Teclado
