/*
 * Saves the day quotation, a date and a price, in two modes chosen by cotacaoanalise. The date
 * starts as DataLancamento on each show the program asks for. Enter on the price runs
 * eouromilKeyPress, and Esc on the date closes the dialog. Saving passes GravarConferindo a write
 * step and a check step that reads back what was stored; on success Tag becomes 1 and the dialog
 * accepts.
 */
#include "postings/uanlizecotacao.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/uanaliseregras.h"

#include <QFormLayout>
#include <QLabel>
#include <QShowEvent>

Tfanlizecotacao::Tfanlizecotacao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fanlizecotacao"));
    setWindowTitle(QStringLiteral("Cotação"));
    buildLayout();
    m_navegacao = new EnterNavigation(this);
    m_navegacao->closeOnEscape(edtCotacao);
    // Stay keeps the focus on the price; when the save succeeds, accept() closes the dialog.
    m_navegacao->onEnter(eouromil, [this] {
        eouromilKeyPress();
        return EnterNavigation::Stay;
    });
}

void Tfanlizecotacao::buildLayout()
{
    QFont fonte = font();
    fonte.setPointSize(14);
    fonte.setBold(true);
    setFont(fonte);
    edtCotacao = new DateEdit(this);
    edtCotacao->setObjectName(QStringLiteral("edtCotacao"));
    eouromil = new AmountEdit(this);
    eouromil->setObjectName(QStringLiteral("eouromil"));
    eouromil->setDisplayFormat(QStringLiteral("#,##0.00"));
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setVerticalSpacing(12);
    layout->addRow(QStringLiteral("Data:"), edtCotacao);
    layout->addRow(QStringLiteral("Fino:"), eouromil);
    setMinimumWidth(320);
}

void Tfanlizecotacao::showEvent(QShowEvent *event)
{
    // Shows sent by the window system, such as a restore, keep the date already typed.
    if (!event->spontaneous()) {
        edtCotacao->setDate(DataLancamento);
        m_ocupado = false;
    }
    QDialog::showEvent(event);
}

void Tfanlizecotacao::eouromilKeyPress()
{
    // A second Enter while a save is still running is ignored.
    if (m_ocupado)
        return;
    // A date that is no date would update nothing and still report a save.
    if (!edtCotacao->checkInput())
        return;
    if (edtCotacao->isBlank()) {
        Aviso(QStringLiteral("Data não informada."), QStringLiteral("Atenção"));
        edtCotacao->setFocus();
        return;
    }
    // The values are copied before the save, so both steps use the same price and dates even if a
    // field changes meanwhile.
    const double preco = eouromil->value();
    const QDate data = edtCotacao->date();
    const QDate dataLancamento = DataLancamento;
    const bool daAnalise = cotacaoanalise;
    m_ocupado = true;
    try {
        GravarConferindo(
            [&](SaveTransaction &save) {
                if (!daAnalise) {
                    // In report mode, the typed date's fine price is written to every analysis of
                    // the company on that date.
                    ExecutarSql(DM->Con,
                                QStringLiteral("update analizeouro set precofino = :precofino\n"
                                               "where data = :data and codempresa = :codempresa"),
                                {preco, data, CodEmpresa});
                    return;
                }
                // In analysis mode the working date DataLancamento is stored, not the typed date,
                // which here is only checked for being filled in.
                ExecutarSql(DM->Con, SqlCotacaoDia(), {preco, dataLancamento, CodEmpresa});
                // Runs only after a commit, so readers of qrParametros see the new price and a
                // rolled-back save leaves them as they were.
                save.afterCommit([] { DM->qrParametros.refresh(); });
            },
            [&] {
                if (daAnalise)
                    return LinhaGravada(QStringLiteral("PARAMETROS"),
                                        {{QStringLiteral("CODEMPRESA"), CodEmpresa}},
                                        {{QStringLiteral("PRECOMILPADRAO"), preco},
                                         {QStringLiteral("DATAMILPADRAO"), dataLancamento}});
                // Counts the rows whose precofino differs from the price ("is distinct from" also
                // counts nulls); zero counts as saved, which includes a date with no analyses.
                return ValorSql(DM->Con,
                                QStringLiteral("select count(*) from analizeouro where data = ? "
                                               "and codempresa = ? and precofino is distinct "
                                               "from ?"),
                                {data, CodEmpresa, preco})
                           .toInt() == 0;
            });
    } catch (...) {
        // On any failure Tag goes back to 0 and the busy flag is cleared so Enter works again; the
        // error goes on to the caller.
        Tag = 0;
        m_ocupado = false;
        throw;
    }
    m_ocupado = false;
    Tag = 1;
    accept();
}
