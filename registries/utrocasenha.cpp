/*
 * Dialog in which the logged user replaces his own password, driven entirely by Enter and Escape
 * in its three fields. Enter in the current-password field checks it against the stored password
 * and, when it passes, moves to the first new field. Enter there moves to the confirmation field,
 * and Enter in the confirmation field saves, but only after a passing check has set
 * m_senhaConferida. Escape in any field closes the dialog as rejected. The user name label is
 * filled each time the dialog is shown.
 */
#include "registries/utrocasenha.h"

#include "data/ufuncoes.h"
#include "data/usenhas.h"
#include "platform/widgets/screenfit.h"
#include "registries/usenha.h"

#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <exception>

Tftrocasenha::Tftrocasenha(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ftrocasenha"));
    setWindowTitle(QStringLiteral("Alteração de Senha"));
    buildLayout();
    // The filter is what gives Enter and Escape their meaning. A field without it would just take
    // the key as typed text.
    for (QLineEdit *edit : {esenhaatual, enovasenha1, enovasenha2})
        edit->installEventFilter(this);
}

void Tftrocasenha::buildLayout()
{
    auto *titulo = new QLabel(QStringLiteral("Alteração de Senha"), this);
    titulo->setObjectName(QStringLiteral("Panel1"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setFrameShape(QFrame::StyledPanel);
    titulo->setMargin(8);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    titulo->setFont(negrito);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    esenhaatual = new QLineEdit(this);
    esenhaatual->setObjectName(QStringLiteral("esenhaatual"));
    enovasenha1 = new QLineEdit(this);
    enovasenha1->setObjectName(QStringLiteral("enovasenha1"));
    enovasenha2 = new QLineEdit(this);
    enovasenha2->setObjectName(QStringLiteral("enovasenha2"));
    for (QLineEdit *edit : {esenhaatual, enovasenha1, enovasenha2})
        AplicarEcoSenha(edit);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Senha Atual:"), esenhaatual);
    campos->addRow(QStringLiteral("Nova Senha"), enovasenha1);
    campos->addRow(QStringLiteral("Confirmação"), enovasenha2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(Label4);
    layout->addLayout(campos);
    ScreenFit::fixToContents(this, QSize(320, 0));
}

void Tftrocasenha::showEvent(QShowEvent *event)
{
    // Refreshed on every show, so a reused dialog names whoever is logged in now.
    Label4->setText(NomeUsuario);
    QDialog::showEvent(event);
}

bool Tftrocasenha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        // The key is consumed, so it never reaches the field itself.
        return true;
    }
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == esenhaatual)
        ConfereSenhaAtual();
    else if (watched == enovasenha1)
        enovasenha2->setFocus();
    else if (watched == enovasenha2 && m_senhaConferida)
        gravar();
    return true;
}

void Tftrocasenha::ConfereSenhaAtual()
{
    // Cleared before checking, so a failed second attempt blocks saving again even after an
    // earlier success.
    m_senhaConferida = false;
    if (esenhaatual->text().isEmpty()) {
        Aviso(QStringLiteral("Senha Inválida"), QStringLiteral("Atenção"));
        return;
    }
    const QString armazenada = LerSenhaUsuario(CodEmpresa, CodUsuario);
    // Only the Invalida result rejects; any other result of ConferirSenha counts as a match.
    if (ConferirSenha(esenhaatual->text(), armazenada) == ConferenciaSenha::Invalida) {
        Aviso(QStringLiteral("Senha Inválida"), QStringLiteral("Atenção"));
        return;
    }
    m_senhaConferida = true;
    enovasenha1->setFocus();
}

void Tftrocasenha::gravar()
{
    // Mismatch is tested first. Two blank fields are equal, so they pass here and are caught by
    // the blank test below.
    if (enovasenha1->text() != enovasenha2->text()) {
        Aviso(QStringLiteral("Senhas não conferem !"), QStringLiteral("Atenção"));
        enovasenha1->setFocus();
        return;
    }
    // A blank password could never log in again.
    if (EstaVazio(enovasenha1->text())) {
        Aviso(QStringLiteral("Nova senha não informada !"), QStringLiteral("Atenção"));
        enovasenha1->setFocus();
        return;
    }
    if (!Confirma(QStringLiteral("Confirma alteração de senha"), QStringLiteral("Confirmação")))
        return;
    try {
        // Keyed by the global CodEmpresa and CodUsuario, the same pair used to read the stored
        // password.
        GravarSenhaUsuario(CodEmpresa, CodUsuario, enovasenha1->text());
    } catch (const std::exception &erro) {
        // On failure the message is shown and the dialog stays open with its fields intact, so the
        // user can try again.
        Aviso(QString::fromUtf8(erro.what()), QStringLiteral("Erro salvando dados"));
        return;
    }
    // Reached only after a confirmed and successful write.
    accept();
}
