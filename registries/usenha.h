#pragma once

#include "data/usenhas.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Shows a password edit's characters as "#", as every password field of the system does.
void AplicarEcoSenha(QLineEdit *edit);

// Log-in: the user picks an active user and types the password. Start-up clears
// Confirmou, shows the dialog and goes on only when Confirmou is true afterwards.
class TFsenha : public QDialog
{
    Q_OBJECT
public:
    explicit TFsenha(QWidget *parent = nullptr);

    QLabel *lversao = nullptr;
    QComboBox *cbusuario = nullptr;
    QLineEdit *esenha = nullptr;
    QPushButton *btAcessar = nullptr;
    QPushButton *btCancelar = nullptr;

    // Creates the built-in user's row when missing and lists the active users.
    void carregausuarios();
    void btacessarClick();
    // The server's date and the user's last access, read with the user's row by the log-in
    // that was accepted.
    const DatasAcesso &datasAcesso() const { return m_datas; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void entrarComoAdmin();
    void entrarComoUsuario(const UsuarioAcesso &usuario);
    void tentativaFalhou();

    DatasAcesso m_datas;
    // Every try of this showing counts, whatever the dialog's activations in between.
    int m_tentativas = 0;
};

// The administrator prompt that guards protected keys with the password of the day.
// The caller clears Confirmou and reads it afterwards.
class TFSenhaAdmin : public QDialog
{
    Q_OBJECT
public:
    explicit TFSenhaAdmin(QWidget *parent = nullptr);

    QLineEdit *esenha = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void conferir();

    int m_tentativas = 0;
};
