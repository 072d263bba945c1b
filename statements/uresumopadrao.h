#pragma once

#include <QList>
#include <QWidget>

class AmountEdit;
class DataGrid;
class DatasetSource;
class EnterNavigation;
class MemoryDataset;
class QCheckBox;
class QPushButton;
class Report;

// Base of the ledger summaries (balances of all clients, accounts reckoning, supplier
// balances): a filter panel, a grid on an in-memory dataset filled by the search, a totals
// panel, and the report of the dataset with its preview, PDF, layout editing and sending by
// WhatsApp. Enter moves to the next field and Esc to the previous one.
class TFResumoPadrao : public QWidget
{
    Q_OBJECT

public:
    ~TFResumoPadrao() override;

    MemoryDataset *dados() const { return m_dados; }

    DataGrid *DBGrid1 = nullptr;
    Report *frReport1 = nullptr;

protected:
    // `nomeDados` names the dataset for the layouts.
    TFResumoPadrao(const QString &nomeDados, QWidget *parent);

    QWidget *painelFiltro = nullptr;
    QWidget *painelTotais = nullptr;
    EnterNavigation *navegacao = nullptr;

    // Enter on the button clicks it (a page's buttons are no dialog's default buttons).
    void clicarComEnter(const QList<QPushButton *> &botoes);
    static AmountEdit *total(const QString &nome, const QString &formato);
    // The totals panel as a table: "Debitos:", "Creditos:", "Saldo:" across, "Real:" and
    // "Fino:" down.
    void montarTotais(const QList<AmountEdit *> &real, const QList<AmountEdit *> &fino);
    static QPushButton *botao(const QString &texto, const QString &nome, const QString &icone);

    // "Não existem dados filtrados para emitir extrato" when the dataset is empty; true when
    // there are rows, positioned on the first.
    bool temDados();
    // Prints the layout over the dataset: `editar` opens the designer, `pdf` exports. With
    // `whatsapp`, the PDF is named from `basePDF` in the PDF folder, exported and sent.
    bool imprimir(const QString &layout, bool editar, bool pdf, bool whatsapp,
                  const QString &basePDF);

    virtual void inicioRelatorio(Report &relatorio);
    virtual void valorRelatorio(const QString &nome, QVariant &valor);

private:
    MemoryDataset *m_dados;
    DatasetSource *m_fonte;
};
