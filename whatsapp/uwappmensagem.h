#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// Sends a file that a form has just produced (a report's PDF, a receipt, a spreadsheet) to
// WhatsApp contacts through the chat bot's queue: the contacts dialog, the message dialog,
// one queued message per chosen contact, then "Mensagem WhatsApp enviada com sucesso".
// True when the messages were queued (also when no contact was chosen); false when a dialog
// was cancelled (nothing is shown) or the file is missing (a warning is shown). Callers make
// the file, ask their own "Enviar WhatsApp?" question, and call it outside any save:
//
//     const QString pdf = ...; // produced by the report
//     if (cbWhatsApp->isChecked())
//         EnviarArquivoWhatsApp(this, pdf);
//
// Both dialogs run through Environment::instance().execDialog(), so a test answers them
// with TestEnvironment::dialogHandler (tests/support/testenvironment.h), checking contacts
// as a user does and typing the message:
//
//     env.dialogHandler = [](QDialog *d) {
//         if (auto *contatos = qobject_cast<TFwappcontato *>(d)) {
//             contatos->findChild<QCheckBox *>("check_7")->setChecked(true);
//             return int(QDialog::Accepted);
//         }
//         auto *mensagem = qobject_cast<TFwappmensagem *>(d);
//         mensagem->Memo1->setPlainText("Segue o extrato");
//         return int(QDialog::Accepted); // or click "Enviar": btEnviar->click(), d->result()
//     };
//
// Database errors of the queueing reach the caller (the application's handler).
bool EnviarArquivoWhatsApp(QWidget *dono, const QString &arquivo);

// "Mensagem": the text that goes with the file. "Enviar" refuses characters that the
// database cannot store and keeps the dialog open.
class TFwappmensagem : public QDialog
{
    Q_OBJECT
public:
    explicit TFwappmensagem(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btEnviar = nullptr;
    QPushButton *btCancelar = nullptr;

private:
    void buildLayout();
    void enviarClick();
};
