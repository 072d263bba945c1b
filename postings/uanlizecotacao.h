#pragma once

#include <QDialog>

class AmountEdit;
class DateEdit;
class EnterNavigation;

// The day quotation. From the analysis screen and the main window (cotacaoanalise true) it
// sets the company's price per thousandth of the working date; from the analysis movement
// report (false) it sets the fine price of every analysis of the typed date. Tag is 1 once
// it saved.
//
//     Tfanlizecotacao d(dono);
//     d.cotacaoanalise = true;
//     Environment::instance().execDialog(&d);
//     if (d.Tag == 1) ... d.eouromil->value() ...
class Tfanlizecotacao : public QDialog
{
    Q_OBJECT
public:
    explicit Tfanlizecotacao(QWidget *parent = nullptr);

    bool cotacaoanalise = false;
    int Tag = 0;

    DateEdit *edtCotacao = nullptr;
    AmountEdit *eouromil = nullptr;

    // Enter on the price: checks and saves. A database error is thrown with nothing saved.
    void eouromilKeyPress();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();

    EnterNavigation *m_navegacao = nullptr;
    bool m_ocupado = false;
};
