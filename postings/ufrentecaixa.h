#pragma once

#include <QHash>
#include <QWidget>

class DataGrid;
class MemoryDataset;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;

// "Frente de Caixa": the counter's day panel for the working date and the current company:
// the money balances, the closing quote, the closings and the ticket purchases of the day,
// the day's money postings, and the entry dialogs on F2 to F6. A page of the work area.
class TFfrentecaixa : public QWidget
{
    Q_OBJECT

public:
    explicit TFfrentecaixa(QWidget *parent = nullptr);

    // The figures, by name (lbsaldoanterior, lbdebitos, ... lbretencao, lbcotacao).
    QLabel *figura(const QString &nome) const { return m_figuras.value(nome); }

    QPushButton *batualizar;
    QPushButton *btickets;
    QPushButton *blancamento;
    QPushButton *bmediafechamento;
    QPushButton *blancamentocofre;
    QPushButton *blancamentoouro;
    QPushButton *bcotacao;
    QPushButton *bsair;
    QMenu *PopupMenu1; // "Lançamentos": the F-keys
    QAction *MenuItem1; // the grid's "Apagar"
    DataGrid *DBGrid1;
    MemoryDataset *sqlconta;

    void batualizarClick();
    void bticketsClick();
    void blancamentoClick();
    void bmediafechamentoClick();
    void blancamentocofreClick();
    void blancamentoouroClick();
    void bcotacaoClick();
    void deletaconta();
    void rcotacaoChange();

protected:
    void showEvent(QShowEvent *event) override;

    // Where an entry dialog opens: below the closing figures ("Cotação", "Valor Fechado",
    // "Fino Fechado") and the buttons, beside the figures when the screen has no room below,
    // never over them.
    void posicionarDialogo(QDialog *dialogo) const;

private:
    void buildLayout();
    QLabel *criarFigura(const QString &nome);
    QPushButton *criarBotao(const QString &nome, const QString &texto);

    QHash<QString, QLabel *> m_figuras;
    QWidget *m_fechamentos = nullptr; // the block of the closing figures
};
