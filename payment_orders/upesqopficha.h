#pragma once

#include "payment_orders/uopficharegras.h"

#include <QDialog>
#include <QHash>

class AmountEdit;
class ComputedFields;
class DateEdit;
class EnterNavigation;
class QComboBox;
class QLineEdit;
class QPushButton;
class TFrmPesqOP;
struct FavorecidoOP;

// "Inclusão de Ordem de Pagamento": the one place where a payment order is typed. The list
// opens it modally (Environment::execDialog) in three ways:
//
//     TFrmPesqOPFicha ficha(lista, false, 2, lista); // "Incluir": a new, empty order
//     TFrmPesqOPFicha ficha(lista, true, 1, lista);  // "Editar": the list's current order
//     TFrmPesqOPFicha ficha(lista, false, 1, lista); // double click: a new order copied
//     if (Environment::instance().execDialog(&ficha) == QDialog::Accepted) ... CodigoGravado
//
// The save writes the database in one save (GravarFichaOP); the list reads it again.
class TFrmPesqOPFicha : public QDialog
{
    Q_OBJECT

public:
    // `formPesquisa` (not owned) gives the current order (mode 1) and the lists of known
    // banks, cities and gold purchases; it may be null for an empty sheet.
    TFrmPesqOPFicha(TFrmPesqOP *formPesquisa, bool alterando, int modo, QWidget *parent = nullptr);

    QComboBox *cbtipoPagamento = nullptr;
    QPushButton *bLocGeral = nullptr;
    QLineEdit *EditConta = nullptr;
    QLineEdit *EditAgencia = nullptr;
    QComboBox *EditBanco = nullptr;
    AmountEdit *editvalor = nullptr;
    AmountEdit *editTaxa = nullptr;
    DateEdit *editemissao = nullptr;
    QLineEdit *EditDocumento = nullptr;
    QLineEdit *EditFavorecido = nullptr;
    QPushButton *blocFavorecido = nullptr;
    QLineEdit *editcpfcnpj = nullptr;
    QLineEdit *editEndereco = nullptr;
    QLineEdit *editbairro = nullptr;
    QComboBox *editcidade = nullptr;
    QLineEdit *EditRemetente = nullptr;
    QLineEdit *editobservacao = nullptr;
    QComboBox *EditCompraOuro = nullptr;
    QLineEdit *ecodDebito = nullptr;
    QLineEdit *enomeDebito = nullptr;
    AmountEdit *EditMil = nullptr;
    AmountEdit *EditFino = nullptr;
    QComboBox *cbTipoChave = nullptr;
    QLineEdit *EditChavePix = nullptr;
    QPushButton *BGRAVAR = nullptr;
    QPushButton *BLIMPAR = nullptr;
    QPushButton *Bsair = nullptr;

    TFrmPesqOP *FormPesquisa = nullptr; // not owned
    bool Alterando = false;
    int Modo = 2;
    QString CodigoGravado; // the order the last save wrote

    FichaOP ficha() const;
    void CarregaCamposOP();
    void CalculaValorOP();
    void CalculaFinoOP();
    void Gravar();
    void Limpar();
    // Lays out the kind: the boxes it shows, the others hidden with their content.
    void MostraTipo(int tipoPagamento);
    // The payee search with the text; a chosen payee fills the sheet.
    void PesquisaFavorecido(const QString &texto);
    void TomaFavorecido(const FavorecidoOP &favorecido);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void ligar();
    void preencher(const FichaOP &f);
    bool conferirDebito();
    void entrarDebito();
    void copiarPorConta();

    EnterNavigation *m_navegacao = nullptr;
    ComputedFields *m_calculo = nullptr;
    QHash<QString, QWidget *> m_caixas; // a box's labelled frame, by the box's name
    bool m_semDebito = false;
    QString m_usaContaDebito;
    QString m_codopsAlterando;
};

// Opens the sheet over the list as "Incluir" (false, 2), "Editar" (true, 1) or a copy
// (false, 1). After a save the list is read again on the saved order and, for "Incluir"
// with IMPTICKETOPS 'S', the order's receipt is offered. True when an order was saved.
bool AbrirFichaOP(TFrmPesqOP *lista, bool alterando, int modo);
