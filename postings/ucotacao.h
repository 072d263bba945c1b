#pragma once

#include <QDialog>

class AmountEdit;
class QPushButton;

// "Cotação": shows the company's closing quote and stores the parameters record as it is,
// with its audit row; a company without parameters gets its record with only CODEMPRESA.
class TFCotacao : public QDialog
{
    Q_OBJECT

public:
    explicit TFCotacao(QWidget *parent = nullptr);

    AmountEdit *rcotacao; // PRECO_FECHAMENTO, shown only
    QPushButton *BGRAVAR;
    QPushButton *BCANCELAR;

    void BGRAVARClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void FormShow();

    bool m_inserindo = false;
};
