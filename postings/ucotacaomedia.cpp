/*
 * Dialog that displays the average-quote figures given to preencher and lets the clerk accept or
 * override only the new average. The other boxes are read-only and take no focus. The average box
 * starts read-only too, so it shows its mask, and the event filter unlocks it on the first editing
 * input. The answer comes back in Tag and through accept or reject.
 */
#include "postings/ucotacaomedia.h"

#include "platform/widgets/amountedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/ufrentecaixaregras.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFcotacaomedia::TFcotacaomedia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fcotacaomedia"));
    setWindowTitle(QStringLiteral("Cotação média"));
    buildLayout();
    auto *navegacao = new EnterNavigation(this);
    navegacao->keepEnter(BGRAVAR);
    navegacao->keepEnter(BCANCELAR);
    connect(BGRAVAR, &QPushButton::clicked, this, &TFcotacaomedia::BGRAVARClick);
    connect(BCANCELAR, &QPushButton::clicked, this, &TFcotacaomedia::BCANCELARClick);
    // Read-only, a field shows its mask even with the focus: so the average proposed reads
    // " 310,04", not every digit of 310,041285537701, until the clerk goes to change it.
    emedia->setReadOnly(true);
    emedia->installEventFilter(this);
}

bool TFcotacaomedia::eventFilter(QObject *watched, QEvent *event)
{
    // Once emedia is writable the filter steps aside, and nothing here makes it read-only again,
    // so it stays editable with every digit for the rest of the dialog's life.
    if (watched != emedia || !emedia->isReadOnly())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        // Printable text, Backspace, Delete and the paste shortcut count as editing; arrows, Tab
        // and Enter leave the box locked, so passing through it keeps the masked figure.
        if ((!tecla->text().isEmpty() && tecla->text().front().isPrint()) ||
            tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete ||
            tecla->matches(QKeySequence::Paste)) {
            emedia->setReadOnly(false);
            emedia->selectAll(); // what is typed replaces the average
        }
    } else if (event->type() == QEvent::MouseButtonPress ||
               event->type() == QEvent::ContextMenu) {
        // A click or context menu unlocks without selecting, so the click can place the cursor or
        // the menu can offer Paste.
        emedia->setReadOnly(false);
    }
    // The event is passed on, not eaten, so the key that unlocked the box is then typed into it
    // over the selection.
    return QDialog::eventFilter(watched, event);
}

void TFcotacaomedia::buildLayout()
{
    const auto figura = [this](const char *nome, bool digitavel = false) {
        auto *e = new AmountEdit(this);
        e->setObjectName(QLatin1String(nome));
        // Positives get a leading space, negatives a minus, both with two decimals.
        e->setDisplayFormat(QStringLiteral(" ,0.00;- ,0.00"));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!digitavel) {
            e->setReadOnly(true);
            // Display-only boxes take no focus, so Enter and Tab pass between the average and the
            // buttons.
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    esaldoanterior = figura("esaldoanterior");
    ecotacaoanterior = figura("ecotacaoanterior");
    equantidadeanterior = figura("equantidadeanterior");
    esaldoatual = figura("esaldoatual");
    ecotacaoatual = figura("ecotacaoatual");
    equantidadeatual = figura("equantidadeatual");
    esaldo = figura("esaldo");
    eqtd = figura("eqtd");
    emedia = figura("emedia", true);
    BGRAVAR = new QPushButton(QStringLiteral("&Gravar"), this);
    BGRAVAR->setObjectName(QStringLiteral("BGRAVAR"));
    BCANCELAR = new QPushButton(QStringLiteral("&Cancelar"), this);
    BCANCELAR->setObjectName(QStringLiteral("BCANCELAR"));
    for (QPushButton *b : {BGRAVAR, BCANCELAR})
        b->setAutoDefault(false);

    auto *g = new QGridLayout;
    const auto titulo = [this](const char *texto) { return new QLabel(QString::fromUtf8(texto), this); };
    g->addWidget(titulo("Saldo"), 0, 1);
    g->addWidget(titulo("Cotação"), 0, 2);
    g->addWidget(titulo("Quantidde"), 0, 3);
    g->addWidget(titulo("Anterior"), 1, 0);
    g->addWidget(esaldoanterior, 1, 1);
    g->addWidget(ecotacaoanterior, 1, 2);
    g->addWidget(equantidadeanterior, 1, 3);
    g->addWidget(titulo("Atual"), 2, 0);
    g->addWidget(esaldoatual, 2, 1);
    g->addWidget(ecotacaoatual, 2, 2);
    g->addWidget(equantidadeatual, 2, 3);
    g->addWidget(titulo("Saldo Total"), 3, 0);
    g->addWidget(esaldo, 3, 1);
    g->addWidget(titulo("Qtd Total"), 4, 0);
    g->addWidget(eqtd, 4, 1);
    g->addWidget(titulo("Média nova"), 5, 0);
    g->addWidget(emedia, 5, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BGRAVAR);
    botoes->addWidget(BCANCELAR);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(botoes);
}

void TFcotacaomedia::preencher(const CotacaoMedia &m)
{
    ecotacaoanterior->setValue(m.cotacaoAnterior);
    ecotacaoatual->setValue(m.cotacaoAtual);
    equantidadeanterior->setValue(m.quantidadeAnterior);
    equantidadeatual->setValue(m.quantidadeAtual);
    esaldoanterior->setValue(m.saldoAnterior);
    esaldoatual->setValue(m.saldoAtual);
    esaldo->setValue(m.saldoTotal);
    eqtd->setValue(m.qtdTotal);
    emedia->setValue(m.media);
}

void TFcotacaomedia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        emedia->setFocus();
}

void TFcotacaomedia::BGRAVARClick()
{
    // Tag is set only by these two handlers, just before the dialog closes.
    Tag = 1;
    accept();
}

void TFcotacaomedia::BCANCELARClick()
{
    Tag = 0;
    reject();
}
