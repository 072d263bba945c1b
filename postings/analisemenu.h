#pragma once

#include <QDialog>

class QPushButton;

// The administrator's menu of the analysis screen (behind the password of the day): each
// button runs its main-window action without the user's rights.
class TFAnaliseMenu : public QDialog
{
    Q_OBJECT
public:
    explicit TFAnaliseMenu(QWidget *parent = nullptr);

    QPushButton *BConfiguracoes = nullptr; // "Configurações Locais"
    QPushButton *BParametros = nullptr;
    QPushButton *BUsuarios = nullptr;
    QPushButton *BEmpresa = nullptr;
    QPushButton *BBackup = nullptr;
    QPushButton *BFechar = nullptr;
};
