#pragma once

#include "payment_orders/uordemgrade.h"

#include <QDialog>
#include <QString>

class DataGrid;
class MemoryDataset;
class QLineEdit;

// A payee of earlier orders, as the search gives it to the sheet.
struct FavorecidoOP {
    QString favorecido;
    QString cpfcnpj;
    QString conta;
    QString agencia;
    QString banco;
    QString endereco;
    QString cidade;
    QString bairro;
    QString remetente;
    QString documento;
    int tipoPagamento = 0;
    int pixTipo = 0;
    QString pixChave;
};

// "Pesquisa Favorecidos": the distinct payees of the company's orders whose search field
// holds the text. Enter on a row chooses it (Escolhido, Favorecido); Esc in the text box
// leaves without a choice. The grid's layout, sort field and direction are kept between
// openings ("GridPesqOPFavorecidos.ini", section PesqOPFavorecidos of ConfLocais.ini).
class TFrmPesqOPFavorecidos : public QDialog, public OrdemGrade
{
    Q_OBJECT

public:
    explicit TFrmPesqOPFavorecidos(const QString &texto, QWidget *parent = nullptr);

    QLineEdit *EditPesquisa = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QLineEdit *EditEndereco = nullptr;
    QLineEdit *EditBairro = nullptr;
    QLineEdit *EditCidade = nullptr;
    MemoryDataset *QrFavorecidos = nullptr;

    bool Escolhido = false;
    FavorecidoOP Favorecido;

    // Runs the search for the text; true when rows came back.
    bool PesquisaFavorecidos(const QString &texto);
    void Escolher();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void tituloClicado(int position);
    void mostrarEndereco();
    void aplicarOrdem();

    QString m_textoInicial;
    bool m_mostrado = false;
};
