#pragma once

#include "postings/uanalisemovimentoregras.h"
#include "postings/urelatorioanalise.h"

class QComboBox;
class QLineEdit;

// "Analises Apagadas": the archived analyses of a period (a blank date leaves its bound out),
// optionally of one deleting user, with who deleted each and when, and the report
// "relanalisemovimentodel.lrf". The grid has find, filter, quick filter and the columns
// dialog.
class TFanalizedeletado : public TFRelatorioAnalise
{
    Q_OBJECT

public:
    explicit TFanalizedeletado(QWidget *parent = nullptr);

    QComboBox *RxDBLookupCombo1 = nullptr; // "Usuário Apagou": "Nenhum", then the users
    QLineEdit *edUsuarioApagou = nullptr;
    QLineEdit *edDataApagou = nullptr;
    QLineEdit *edHorarioApagou = nullptr;
    QLineEdit *edHorario = nullptr;

    // The users, dates := today, the list.
    void FormShow();
    void buscatickets();
    FiltroAnaliseApagada filtro() const;

protected:
    void showEvent(QShowEvent *event) override;
    QStringList variaveisLocais() const override;
    void valorRelatorio(const QString &nome, QVariant &valor) override;
    void entraObjeto(ReportObject &objeto) override;

private:
    void buildLayout();
    void mostraLinha(int linha);
    bool m_mostrado = false;
};
