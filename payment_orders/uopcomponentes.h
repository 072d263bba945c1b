#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// Widget makers shared by the payment-order forms, so their buttons, totals and state
// icons look and behave alike.

// A named button that Enter in a field never presses by accident.
QPushButton *Botao(const QString &nome, const QString &texto, QWidget *dono);
// A read-only, right-aligned total the focus skips.
QLineEdit *Total(const QString &nome, QWidget *dono);
// `campo` with its caption above it; the caption's mnemonic focuses the field.
QWidget *Rotulado(const QString &rotulo, QWidget *campo, QWidget *dono);
// A state: a filled circle of `cor`, grey-edged while open, crossed out when cancelled.
QIcon IconeSituacao(const QColor &cor, bool aberta, bool cancelada);
