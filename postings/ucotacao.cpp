/*
 * Dialog that shows the company's closing quote from DM->qrParametros and, on Gravar, inserts a
 * parameters row if the company has none, then audits and refreshes the dataset. FormShow sets the
 * insert-or-alteration flag on each show, and BGRAVARClick relies on it; the quote box is
 * disabled, so nothing typed is written.
 */
#include "postings/ucotacao.h"

#include "data/alteracaoregistro.h"
#include "data/uauditoria.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/enternavigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFCotacao::TFCotacao(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FCotacao"));
    setWindowTitle(QStringLiteral("Cotação"));
    buildLayout();
    new EnterNavigation(this); // Enter: next control, Esc: previous
    connect(BGRAVAR, &QPushButton::clicked, this, &TFCotacao::BGRAVARClick);
    connect(BCANCELAR, &QPushButton::clicked, this, &QDialog::reject);
}

void TFCotacao::buildLayout()
{
    rcotacao = new AmountEdit(this);
    rcotacao->setObjectName(QStringLiteral("rcotacao"));
    rcotacao->setDisplayFormat(QStringLiteral(",0.0000"));
    rcotacao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rcotacao->setEnabled(false);
    BGRAVAR = new QPushButton(QStringLiteral("&Gravar"), this);
    BGRAVAR->setObjectName(QStringLiteral("BGRAVAR"));
    BCANCELAR = new QPushButton(QStringLiteral("&Cancelar"), this);
    BCANCELAR->setObjectName(QStringLiteral("BCANCELAR"));
    for (QPushButton *b : {BGRAVAR, BCANCELAR})
        b->setAutoDefault(false);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Cotação:"), this));
    linha->addWidget(rcotacao, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BGRAVAR);
    botoes->addWidget(BCANCELAR);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(linha);
    layout->addLayout(botoes);
}

void TFCotacao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reload the flag and quote; a spontaneous show from the
    // window system keeps those already set.
    if (!event->spontaneous())
        FormShow();
}

void TFCotacao::FormShow()
{
    m_inserindo = DM->qrParametros.isEmpty();
    rcotacao->setValue(m_inserindo ? 0.0
                                   : DM->qrParametros.asFloat(QStringLiteral("PRECO_FECHAMENTO")));
}

void TFCotacao::BGRAVARClick()
{
    // The quote cannot be typed here: an existing record is stored as it is (nothing is
    // written over what another station may have changed) and audited as unchanged.
    const QString operacao =
        m_inserindo ? QStringLiteral("INCLUSSAO") : QStringLiteral("ALTERACAO");
    // Read before the save; an alteration audits this record against itself.
    const QSqlRecord registro = DM->qrParametros.record();
    const AlteracaoRegistro alteracao =
        m_inserindo ? AlteracaoRegistro().campo(QStringLiteral("CODEMPRESA"), CodEmpresa)
                    : AlteracaoRegistro::deRegistros(registro, registro);
    try {
        SaveTransaction save;
        if (m_inserindo)
            ExecutarSql(DM->Con, QStringLiteral("insert into parametros (codempresa) values (?)"),
                        {CodEmpresa});
        // Audit and refresh go through afterCommit with copies of the operation and fields, and
        // the refresh lets the next FormShow see an inserted row.
        save.afterCommit([alteracao, operacao] {
            GravarAuditoriaAlteracao(alteracao, QStringLiteral("PARAMETROS"), operacao);
            DM->qrParametros.refresh();
        });
        save.commit();
    } catch (const DatabaseError &e) {
        Aviso(e.message(), QStringLiteral("Erro salvando dados"));
        // The dialog stays open with m_inserindo unchanged, so Gravar can be pressed again.
        return;
    }
    accept();
}
