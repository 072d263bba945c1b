#pragma once

#include "data/databaseerror.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <initializer_list>

class DateEdit;
class MemoryDataset;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Widget makers shared by the payment-order forms, so their buttons, totals and state
// icons look and behave alike.

// A named button that Enter in a field never presses by accident.
QPushButton *Botao(const QString &nome, const QString &texto, QWidget *dono);
// A read-only, right-aligned total the focus skips, as wide as its figure (FigureBox).
QLineEdit *Total(const QString &nome, QWidget *dono);
// `campo` with its caption above it; the caption's mnemonic focuses the field.
QWidget *Rotulado(const QString &rotulo, QWidget *campo, QWidget *dono);
// The locate boxes of a list, one shown at a time for the sort field: text, date or a
// list of the known values.
struct Localizador {
    QLineEdit *texto;
    DateEdit *data;
    QComboBox *lista;
};
// Named elocTexto, elocData and eLocLista.
Localizador CriarLocalizador(int largura, QWidget *dono);
// The three side by side, for the layout.
QWidget *CaixasLocalizador(const Localizador &caixas, QWidget *dono);
// Shows the box for `campo` of `dados`: the date box for a date, the list box filled from
// `valores` when there is one (nullptr: none), otherwise the text box.
void EscolherLocalizador(const Localizador &caixas, const MemoryDataset *dados,
                         const QString &campo, const QComboBox *valores);
// A date left unreadable: "Data inválida: " and the focus on it; false.
bool DatasValidas(std::initializer_list<DateEdit *> datas);

// What is typed in `campo` shows in capitals, the cursor where it was.
void Maiusculas(QLineEdit *campo);
// A state: a filled circle of `cor`, grey-edged while open, crossed out when cancelled.
QIcon IconeSituacao(const QColor &cor, bool aberta, bool cancelada);

// Runs a list's command over orders or liquidations. When the database refuses it (another
// workstation changed them first), `reler` first shows what the database holds now, the
// list's rows and its totals, then the error goes on to the application's handler: a list
// never keeps showing rows the refusal proved stale.
template <typename Comando>
auto ReleSeRecusado(Comando &&comando, const std::function<void()> &reler) -> decltype(comando())
{
    try {
        return comando();
    } catch (const DatabaseError &) {
        reler();
        throw;
    }
}
