#pragma once

#include <QDialog>

class EnterNavigation;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The shape of the small resident pickers: the title line "F-4 Foco nos itens:", the items
// (a grid or a list) and a bottom panel with the search box, "Pesquisar" and the radio
// buttons "F-1 Descrição" / "F-2 Código". F1 to F4 focus the radios, the search box and
// the items; Enter on a radio goes to the search box; Esc in the search box closes the
// picker without an answer. A picker answers through Confirmou and the Pesq... variables
// of ufuncoes; its caller clears Confirmou first.
class TFPesqPadrao : public QDialog
{
    Q_OBJECT

public:
    explicit TFPesqPadrao(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // "F-4 Foco nos itens:"
    QLabel *Label2 = nullptr; // "F-3 Conteúdo Pesquisado:"
    QLineEdit *epesquisa = nullptr;
    QPushButton *BitBtn1 = nullptr;       // Pesquisar
    QRadioButton *RadioButton1 = nullptr; // F-1 Descrição
    QRadioButton *RadioButton2 = nullptr; // F-2 Código

protected:
    // Puts the items between the title line and the bottom panel; call once.
    void montar(QWidget *itens);
    QWidget *itens() const { return m_itens; }
    bool porCodigo() const;
    // "Pesquisar".
    virtual void pesquisar() = 0;

    EnterNavigation *Navegacao = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    bool teclaDeFuncao(int key);

    QWidget *m_itens = nullptr;
};
