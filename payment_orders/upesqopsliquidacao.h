#pragma once

#include "payment_orders/uopliquidacao.h"
#include "payment_orders/uordemgrade.h"

#include <QStringList>
#include <QWidget>

class DataGrid;
class DateEdit;
class EnterNavigation;
class MemoryDataset;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Liquidação Financeira": the company's liquidations, a page of the work area. Empty until
// "Filtrar"; dates, state and a locate box chosen by the sort field; totals by state;
// "Confirmar", "Cancelar", "Imprimir" and, for ADMIN, "Editar Layout Impressão".
class Tfrmpesqopsliquidacao : public QWidget, public OrdemGrade
{
    Q_OBJECT

public:
    explicit Tfrmpesqopsliquidacao(QWidget *parent = nullptr);

    DateEdit *datainicial = nullptr;
    DateEdit *datafinal = nullptr;
    QComboBox *cbsituacao = nullptr;
    QLineEdit *elocTexto = nullptr;
    DateEdit *elocData = nullptr;
    QComboBox *eLocLista = nullptr;
    QComboBox *EditNome = nullptr; // hidden: the names of the liquidations
    QPushButton *BFILTRAR = nullptr;
    QPushButton *bFocoFiltro = nullptr;
    QPushButton *bImprimir = nullptr;
    QPushButton *bSair = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QAction *Confirmar = nullptr;
    QAction *Cancelar = nullptr;
    QAction *EditarLayoutImpressao = nullptr;
    QLineEdit *Edit4 = nullptr; // Aberto
    QLineEdit *Edit5 = nullptr; // Confirmado
    QLineEdit *Edit6 = nullptr; // Cancelado
    MemoryDataset *TbLiquidacao = nullptr;

    void Filtrar();
    void AtualizaTotaisLiquidacao();
    void CarregaNomesLiquidacao();
    void ConfirmarLiquidacaoAtual();
    void CancelarLiquidacaoAtual();
    void Imprimir(bool editaLayout);
    QString CodigoAtual() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void criarCampos();
    void tituloClicado(int position);
    void escolherLocalizador();
    // The last "Filtrar" run again: its rows, its totals, the first row current.
    void abrir();
    void reabrir(const QString &codigo);
    // The current liquidation to a new state when `permitida` allows it and `mudar` made
    // it, else the warning `recusa`; the list read again either way.
    void mudarSituacaoAtual(bool (*permitida)(int), bool (*mudar)(const QString &),
                            const QString &recusa);
    void gravarConfiguracao();

    EnterNavigation *m_navegacao = nullptr;
    QStringList m_colunas; // the columns a sort or search may name
    bool m_filtrado = false;
    bool m_mostrado = false;
    FiltroLiquidacao m_ultimoFiltro; // of the last "Filtrar"
};
