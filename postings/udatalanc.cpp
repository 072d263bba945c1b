/*
 * Frameless dialog that asks for the posting date, proposes DataSistema on every show and, when
 * confirmed, stores it in DataLancamento. An event filter on the date box and the Confirma button
 * handles Enter: a first Enter in a valid date moves to the button, while an Enter after a refused
 * attempt confirms at once. m_recusada carries that refusal between BGravarClick and the filter.
 */
#include "postings/udatalanc.h"

#include "data/ufuncoes.h"
#include "platform/widgets/dateedit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

TFdatalanc::TFdatalanc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdatalanc"));
    setWindowTitle(QStringLiteral("Data de Lancamento"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    buildLayout();
    connect(BGravar, &QPushButton::clicked, this, &TFdatalanc::BGravarClick);
    datalancamento->installEventFilter(this);
    BGravar->installEventFilter(this);
    // Filled here as well as in showEvent, so the box holds a date even before the first show.
    FormShow();
}

void TFdatalanc::buildLayout()
{
    auto *titulo = new QLabel(QStringLiteral("Data de Lancamento"), this);
    titulo->setObjectName(QStringLiteral("Panel1"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setMargin(6);
    titulo->setAutoFillBackground(true);
    titulo->setBackgroundRole(QPalette::Highlight);
    titulo->setForegroundRole(QPalette::HighlightedText);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);

    auto *rotulo = new QLabel(QStringLiteral("Data Lancamentos"), this);
    datalancamento = new DateEdit(this);
    datalancamento->setObjectName(QStringLiteral("datalancamento"));
    BGravar = new QPushButton(QStringLiteral("Confirma"), this);
    BGravar->setObjectName(QStringLiteral("BGravar"));
    BGravar->setAutoDefault(false);

    auto *linha = new QHBoxLayout;
    linha->addWidget(rotulo);
    linha->addWidget(datalancamento, 1);
    auto *moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::StyledPanel);
    auto *conteudo = new QVBoxLayout(moldura);
    conteudo->setContentsMargins(0, 0, 0, 8);
    conteudo->addWidget(titulo);
    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 8, 12, 0);
    corpo->addLayout(linha);
    corpo->addWidget(BGravar, 0, Qt::AlignRight);
    conteudo->addLayout(corpo);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(moldura);
    setMinimumWidth(280);
}

void TFdatalanc::showEvent(QShowEvent *event)
{
    // Runs before the base showEvent, so each show discards the date typed last time and the
    // dialog appears already holding DataSistema.
    FormShow();
    QDialog::showEvent(event);
}

void TFdatalanc::FormShow()
{
    // Always the server's date, not the working date now in force.
    datalancamento->setDate(DataSistema);
}

void TFdatalanc::BGravarClick()
{
    // "31/02/2024" is told and kept for the user to mend, never taken for another day.
    if (!datalancamento->checkInput()) {
        m_recusada = true;
        return;
    }
    // A blank box that passes checkInput is refused here.
    if (datalancamento->isBlank()) {
        Aviso(QStringLiteral("Data não informada."), QStringLiteral("Atenção"));
        m_recusada = true;
        datalancamento->setFocus();
        return;
    }
    // DataLancamento is written only on acceptance; any refusal leaves the previous working date
    // in force.
    DataLancamento = datalancamento->date();
    accept();
}

bool TFdatalanc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            if (watched == datalancamento) {
                if (!datalancamento->checkInput()) {
                    // Told "Data inválida": the date shown selected to type over, and the
                    // corrected one is taken by the next Enter, as the first meant.
                    m_recusada = true;
                    datalancamento->setFocus(Qt::OtherFocusReason);
                    datalancamento->selectAll();
                } else if (std::exchange(m_recusada, false)) {
                    BGravarClick();
                } else {
                    BGravar->setFocus();
                }
            }
            else if (watched == BGravar)
                BGravarClick();
            // Every Enter on these two widgets is eaten here, so no other Enter handling runs for
            // them; Enter elsewhere falls through.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
