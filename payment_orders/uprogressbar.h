#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The progress window of a step over many orders: a borderless box without title icons,
// centred on the main window, with a counter above a bar that shows its text. Modal to the
// window of its owner while it is shown, so the list cannot be used or closed meanwhile.
//
//     TFProgressBar progresso(this);
//     progresso.iniciar(quantidade);            // "0/3"
//     progresso.passo(1);                       // "1/3", repainted at once
//     progresso.mensagem("Aplicando alterações");
class TFProgressBar : public QDialog
{
    Q_OBJECT

public:
    explicit TFProgressBar(QWidget *owner);

    QLabel *lblcontador = nullptr;
    QProgressBar *pb = nullptr;

    // Shows "0/" + total with the bar from 0 to total.
    void iniciar(int total);
    // Shows n + "/" + total and lets the window repaint.
    void passo(int n);
    void mensagem(const QString &texto);

private:
    void buildLayout();
    void repintar();

    int m_total = 0;
};
