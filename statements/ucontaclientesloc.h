#pragma once

#include <QDialog>

class MemoryDataset;
class QLabel;
class QLineEdit;

// "Localizar": each change of the text moves DadosLocalizar to the first row whose "nome"
// begins with it (letter case counts); Enter or Esc closes, the dataset staying where the
// last change put it.
//
//     if (LocalizarNome(this, qrSaldos))   // a modal box over the caller
//         DBGrid1->setFocus();
class TFcontaclientesLoc : public QDialog
{
    Q_OBJECT

public:
    explicit TFcontaclientesLoc(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // "Conteúdo"
    QLineEdit *Edit1 = nullptr;
    MemoryDataset *DadosLocalizar = nullptr; // set by the caller; not owned

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void localizar(const QString &texto);
};

// Shows the box over `dono` for `dados` and frees it. True when the dataset has rows (the
// caller then focuses its grid).
bool LocalizarNome(QWidget *dono, MemoryDataset *dados);
