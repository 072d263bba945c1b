/*
 * A modal progress window fed by a long ledger-totals preparation through mostrar, once per step;
 * mostrar's return value tells that work to stop. Each call restarts the clock when the stage
 * changes, rewrites the stage text, the bar and the time estimate, shows the window if needed and
 * runs pending events, so clicks reach the window while the caller's loop runs. Cancelar, Esc and
 * the close box all go through pedirCancelamento, which asks for confirmation and then only sets a
 * flag that later mostrar calls report.
 */
#include "app/uprogressototais.h"

#include "platform/env/environment.h"
#include "platform/widgets/screenfit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

TFprogressoTotais::TFprogressoTotais(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Atualização do banco de dados"));
    setModal(true);
    m_etapa = new QLabel(QStringLiteral("Calculando os totais dos lançamentos..."), this);
    m_barra = new QProgressBar(this);
    // A 0..0 range shows a busy bar until mostrar receives a total.
    m_barra->setRange(0, 0);
    m_restante = new QLabel(QStringLiteral("Tempo restante: calculando..."), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setAutoDefault(false);
    connect(m_cancelar, &QPushButton::clicked, this, &TFprogressoTotais::pedirCancelamento);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_cancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_etapa);
    layout->addWidget(m_barra);
    layout->addWidget(m_restante);
    layout->addLayout(botoes);
    // Room for the longest text it shows, two lines, so that the window keeps one size.
    m_etapa->setText(QStringLiteral("Verificando de novo os totais dos lançamentos (a "
                                    "verificação anterior não terminou)...\nTrecho 000 de 000"));
    // The height is frozen while the longest two-line text is set, so ScreenFit::fixToContents
    // sizes the window for it. The real start text is put back only afterwards.
    m_etapa->setFixedHeight(m_etapa->sizeHint().height());
    ScreenFit::fixToContents(this);
    m_etapa->setText(QStringLiteral("Calculando os totais dos lançamentos..."));
}

int TFprogressoTotais::minutosRestantes(qint64 decorrido, int feitos, int total,
                                        bool comVerificacao)
{
    // Too early to tell: the first steps say little of the others.
    if (feitos <= 0 || total <= 0 || decorrido < 3000)
        return -1;
    const double porPasso = double(decorrido) / feitos;
    // For example, 60000 ms for 10 of 40 steps is 6000 ms a step, and 30 steps left make 180000
    // ms, 3 minutes. With comVerificacao, 40 more steps add 240000 ms, giving 7 minutes. std::max
    // keeps feitos above total from giving a negative time.
    double restante = porPasso * std::max(0, total - feitos);
    if (comVerificacao)
        restante += porPasso * total;
    // lround rounds halves up, so 29999 ms gives 0 ("menos de um minuto") and 30000 ms gives 1.
    return int(std::lround(restante / 60000.0));
}

QString TFprogressoTotais::descreverRestante(int minutos)
{
    if (minutos < 0)
        return QStringLiteral("Tempo restante: calculando...");
    if (minutos == 0)
        return QStringLiteral("Tempo restante: menos de um minuto");
    if (minutos == 1)
        return QStringLiteral("Tempo restante: cerca de 1 minuto");
    return QStringLiteral("Tempo restante: cerca de %1 minutos").arg(minutos);
}

bool TFprogressoTotais::mostrar(const AndamentoTotais &a)
{
    // The clock restarts on the first call and on each change of stage, so the estimate covers
    // only the current stage; a change in retomada alone does not restart it.
    if (!m_iniciado || a.etapa != m_andamento.etapa) {
        m_tempo.start();
        m_iniciado = true;
    }
    m_andamento = a;
    const bool preenchendo = a.etapa == AndamentoTotais::Etapa::Preenchendo;
    QString texto;
    if (preenchendo)
        texto = a.retomada ? QStringLiteral("Retomando o preenchimento dos totais dos lançamentos, "
                                            "interrompido antes...")
                           : QStringLiteral("Preenchendo os totais dos lançamentos...");
    else
        texto = a.retomada ? QStringLiteral("Verificando de novo os totais dos lançamentos "
                                            "(a verificação anterior não terminou)...")
                           : QStringLiteral("Verificando os totais dos lançamentos...");
    if (a.total > 0)
        texto += QStringLiteral("\n%1 %2 de %3")
                     .arg(preenchendo ? QStringLiteral("Mês") : QStringLiteral("Trecho"))
                     .arg(std::min(a.feitos + 1, a.total))
                     .arg(a.total);
    m_etapa->setText(texto);
    // With no total, the bar keeps its earlier range, which is the busy state at first.
    if (a.total > 0) {
        m_barra->setRange(0, a.total);
        m_barra->setValue(a.feitos);
    }
    m_restante->setText(descreverRestante(
        minutosRestantes(m_tempo.elapsed(), a.feitos, a.total, preenchendo)));
    if (!isVisible())
        show();
    // pedirCancelamento can run inside this call, so the return value is read only after events
    // are processed.
    QCoreApplication::processEvents();
    return !m_cancelado && !Environment::ending();
}

QString TFprogressoTotais::textoEtapa() const
{
    return m_etapa->text();
}

QString TFprogressoTotais::textoRestante() const
{
    return m_restante->text();
}

void TFprogressoTotais::pedirCancelamento()
{
    // m_perguntando blocks a second question while askYesNo is still open, for example when Esc
    // arrives through nested events during it.
    if (m_cancelado || m_perguntando)
        return;
    m_perguntando = true;
    const bool sim = Environment::instance().askYesNo(
        QStringLiteral("Atualização do banco de dados"),
        QStringLiteral("Interromper o cálculo dos totais dos lançamentos?\n\nO que já foi "
                       "calculado fica gravado e a próxima abertura do programa continua de "
                       "onde parou. Até lá as consultas de saldos ficam mais lentas."),
        true);
    m_perguntando = false;
    if (!sim)
        return;
    // Only a flag is set here; the work stops when its next mostrar call returns false. The button
    // is disabled so the question is not asked again.
    m_cancelado = true;
    m_cancelar->setEnabled(false);
    m_etapa->setText(QStringLiteral("Interrompendo..."));
}

void TFprogressoTotais::reject()
{
    // Esc: the window stays while the work goes on.
    pedirCancelamento();
}

void TFprogressoTotais::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open while the work goes on.
    event->ignore();
    pedirCancelamento();
}
