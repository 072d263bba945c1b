/*
 * Sends a file through the bot's queue: the file check, the contacts dialog, the message dialog,
 * then one queued message per valid id. The message dialog's "Enviar" button checks the text
 * before accepting.
 */
#include "whatsapp/uwappmensagem.h"

#include "data/ufuncoes.h"
#include "data/uwhatsapp.h"
#include "whatsapp/uwappcontato.h"
#include "platform/env/environment.h"
#include "whatsapp/uwappcontatoregras.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace
{
void AvisaArquivoNaoEncontrado(const QString &arquivo)
{
    Aviso(QStringLiteral("Arquivo não encontrado: ") + QFileInfo(arquivo).fileName(),
          QStringLiteral("Atenção"));
}
} // namespace

bool EnviarArquivoWhatsApp(QWidget *dono, const QString &arquivo)
{
    // Choosing contacts and typing a message for a file that is not there is wasted work.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
        AvisaArquivoNaoEncontrado(arquivo);
        return false;
    }

    TArrayStr contatos;
    {
        // The scope deletes the contacts dialog before the message dialog opens; its selection
        // must be read inside it.
        auto form = std::make_unique<TFwappcontato>(dono);
        if (Environment::instance().execDialog(form.get()) != QDialog::Accepted)
            return false;
        form->ContatosSelecionados(contatos);
    }
    QString mensagem;
    {
        auto form = std::make_unique<TFwappmensagem>(dono);
        if (Environment::instance().execDialog(form.get()) != QDialog::Accepted)
            return false;
        // The text is copied out before the scope deletes the dialog.
        mensagem = form->Memo1->toPlainText();
    }

    // With no contact chosen or no valid id, the loop does nothing and the success notice still
    // appears.
    for (int contato : ContatosParaEnvio(contatos)) {
        // The file went away while the dialogs were open: what is queued stays queued.
        if (!EnviarMensagemWhatsApp(contato, mensagem, arquivo)) {
            AvisaArquivoNaoEncontrado(arquivo);
            return false;
        }
    }
    // Reached only after every contact was queued.
    Aviso(QStringLiteral("Mensagem WhatsApp enviada com sucesso"), QStringLiteral("Sucesso"));
    return true;
}

TFwappmensagem::TFwappmensagem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fwappmensagem"));
    setWindowTitle(QStringLiteral("Mensagem"));
    buildLayout();
    // "Enviar" goes through enviarClick rather than accept, so a refused message keeps the dialog
    // open.
    connect(btEnviar, &QPushButton::clicked, this, &TFwappmensagem::enviarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFwappmensagem::buildLayout()
{
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab moves the focus to the buttons instead of writing a tab character.
    Memo1->setTabChangesFocus(true);
    btEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btEnviar->setObjectName(QStringLiteral("btEnviar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Enter writes a new line in the message; it never sends.
    for (QPushButton *botao : {btEnviar, btCancelar})
        botao->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btEnviar);
    botoes->addWidget(btCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(botoes);
    resize(420, 260);
}

void TFwappmensagem::enviarClick()
{
    // The queue's text column is WIN1252: an emoji would make the insert fail later.
    const QString fora = CaracteresNaoSuportados(Memo1->toPlainText());
    if (!fora.isEmpty()) {
        // The notice lists each refused character once, in the order it first appears.
        Aviso(QStringLiteral("Caracteres não suportados na mensagem: ") + fora,
              QStringLiteral("Atenção"));
        // Focus goes back to the text so the user can remove the characters and try again.
        Memo1->setFocus();
        return;
    }
    accept();
}
