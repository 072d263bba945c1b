#pragma once

#include "postings/uanaliseregras.h"

#include <QDialog>

class AmountEdit;
class ComputedFields;
class DateEdit;
class EnterNavigation;
class QLineEdit;
class QPushButton;

// "Lacamento avulço de ouro fundido": a melted-gold analysis typed in afterwards from its
// figures, stored as one ANALIZEOURO row with FUNDIDO '2' and a number of its own. Prints
// nothing and writes no audit row.
class TFanaliselacavulco : public QDialog
{
    Q_OBJECT

public:
    explicit TFanaliselacavulco(QWidget *parent = nullptr);

    AmountEdit *precofino = nullptr;    // "Preço Fino:"
    AmountEdit *precomil = nullptr;     // "Preço mil:"
    AmountEdit *pesobruto = nullptr;    // "Peso real:"
    AmountEdit *epesosolido = nullptr;  // "Peso solido:"
    AmountEdit *epesoliquido = nullptr; // "Peso liquido:"
    AmountEdit *eteor = nullptr;        // computed
    DateEdit *emissao = nullptr;
    QLineEdit *egarimpo = nullptr;
    QLineEdit *enome = nullptr;
    AmountEdit *totalpago = nullptr; // computed
    AmountEdit *totalfino = nullptr; // computed
    QPushButton *BGRAVAR = nullptr;
    QPushButton *BCANCELAR = nullptr;
    QPushButton *BSAIR = nullptr;

    // Date := today and the purity indices read from the parameters.
    void FormShow();
    void BGRAVARClick();
    void BCANCELARClick();

    // The company's highest number plus one that is not in use. Throws "Erro: " + the
    // database's text.
    static QString GeraNumeroAnalize();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void calculaTotal();
    void calculaTeor();

    EnterNavigation *m_navegacao = nullptr;
    ComputedFields *m_calculo = nullptr;
    IndicesPureza m_indices;
    bool m_mostrado = false;
};
