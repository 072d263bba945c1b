#pragma once

#include "data/utotaislancamentos.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The window of the start's preparation of the ledger totals (minutes on a large ledger): what
// it is doing, how far it got and about how long is left. It stays up while the work goes on;
// "Cancelar", Esc or the window's close button stop the work once the user confirms.
//
//     TFprogressoTotais janela;
//     PrepararTotais(local, hoje, [&janela](const AndamentoTotais &a) { return janela.mostrar(a); });
class TFprogressoTotais : public QDialog
{
    Q_OBJECT

public:
    explicit TFprogressoTotais(QWidget *parent = nullptr);

    // Shows where the work is (and lets the screen answer); false once the user asked to stop.
    bool mostrar(const AndamentoTotais &andamento);
    bool cancelado() const { return m_cancelado; }

    // The texts shown, for a look from outside.
    QString textoEtapa() const;
    QString textoRestante() const;

    // About how long is left, in whole minutes (0: less than one; -1: not known yet), after
    // `decorrido` ms of a step of the work that did `feitos` of `total`; during the fill the
    // check that follows counts as long again.
    static int minutosRestantes(qint64 decorrido, int feitos, int total, bool comVerificacao);
    static QString descreverRestante(int minutos);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pedirCancelamento();

    QLabel *m_etapa = nullptr;
    QProgressBar *m_barra = nullptr;
    QLabel *m_restante = nullptr;
    QPushButton *m_cancelar = nullptr;
    QElapsedTimer m_tempo; // since the step began
    AndamentoTotais m_andamento;
    bool m_iniciado = false;
    bool m_cancelado = false;
    bool m_perguntando = false;
};
