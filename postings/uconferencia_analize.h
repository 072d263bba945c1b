#pragma once

#include "postings/uconferenciaregras.h"

#include <QDialog>

class AmountEdit;
class EnterNavigation;
class MemoryDataset;
class QLineEdit;
class QPushButton;

// "Conferência de analize": the result of an outside analysis of gold sent on the transit
// account, posted as the result on the transit account and the difference on the analysis
// account, both rows in one save. The checked posting is not changed.
class TFconferencia_analize : public QDialog
{
    Q_OBJECT

public:
    explicit TFconferencia_analize(QWidget *parent = nullptr);

    MemoryDataset *qranalize = nullptr; // the posting checked, read-only
    QLineEdit *eidconta = nullptr, *ecodigo = nullptr, *enome = nullptr,
              *ehistorico = nullptr, *edata = nullptr, *ebruto = nullptr, *eteor = nullptr,
              *efino = nullptr;
    AmountEdit *rresultado = nullptr;
    AmountEdit *rdiferencafino = nullptr;
    QPushButton *BGRAVAR = nullptr;
    QPushButton *BCANCELAR = nullptr;

    // Opens the posting `idConta` of the company and shows it. Raises DatabaseError.
    void abrirLancamento(const QString &codEmpresa, const QString &idConta);
    void rresultadoChange();
    void BGRAVARClick();

private:
    void buildLayout();
    LancamentoAnalisado m_lancamento;
    EnterNavigation *m_navegacao = nullptr;
};
