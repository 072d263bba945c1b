#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The logged user changes his own password: the current one, then the new one twice.
class Tftrocasenha : public QDialog
{
    Q_OBJECT
public:
    explicit Tftrocasenha(QWidget *parent = nullptr);

    QLabel *Label4 = nullptr;
    QLineEdit *esenhaatual = nullptr;
    QLineEdit *enovasenha1 = nullptr;
    QLineEdit *enovasenha2 = nullptr;

    void ConfereSenhaAtual();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void gravar();

    bool m_senhaConferida = false;
};
