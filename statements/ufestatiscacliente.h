#pragma once

#include "statements/uestatisticaregras.h"

#include <QWidget>

class AmountEdit;
class DataGrid;
class DateEdit;
class EnterNavigation;
class DatasetSource;
class MemoryDataset;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class RadioGroup;
class Report;
class TableDataSource;

// "Estatistica de cliente": a client's postings of a period (or every client's), the
// day-by-day balance, its accumulation, averages and interest at a monthly rate, and the
// analytic or synthetic report. The postings load as the grid scrolls; the day table comes
// from one grouped read.
class TFESTATISCACLIENTE : public QWidget
{
    Q_OBJECT

public:
    explicit TFESTATISCACLIENTE(QWidget *parent = nullptr);
    ~TFESTATISCACLIENTE() override;

    QLineEdit *ecod = nullptr;
    QLineEdit *Edit1 = nullptr;
    DateEdit *dtinicio = nullptr;
    DateEdit *dtfinal = nullptr;
    AmountEdit *diasperiodo = nullptr;
    AmountEdit *taxamenssal = nullptr;
    RadioGroup *rdmodelo = nullptr;
    QPushButton *bpesquisar = nullptr;
    QPushButton *bextrato = nullptr;
    QPushButton *beditar = nullptr;
    AmountEdit *esaldoantreal = nullptr;
    AmountEdit *esaldoantfino = nullptr;
    AmountEdit *subtotalantr = nullptr;
    AmountEdit *subtotalantf = nullptr;
    AmountEdit *medianegativar = nullptr;
    AmountEdit *medianegativaf = nullptr;
    AmountEdit *jurosr = nullptr;
    AmountEdit *jurosf = nullptr;
    AmountEdit *diasdevedor = nullptr;
    MemoryDataset *tmp_cc_cliente = nullptr;
    MemoryDataset *totais = nullptr;
    DataGrid *DBGrid1 = nullptr;
    DataGrid *DBGrid2 = nullptr;
    QLabel *pnlProgresso = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    Report *frReport1 = nullptr;

    const ResultadoEstatistica &resultado() const { return m_resultado; }
    OrdemEstatistica ordem() const { return m_ordem; }

    // False when refused (a restricted account, an end date before the start).
    bool buscaconta();
    void ecodExit();
    // The report; `editar` opens its layout in the designer.
    void bextratoClick(bool editar = false);
    void DBGrid1TitleClick(int coluna);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The client's name in Edit1, as the one of `codigo`: a change of the code clears it.
    void mostrarNome(const QString &codigo, const QString &nome);
    void buildLayout();
    void buildDatasets();
    void ligarTeclas();
    void FormCreate();
    void FormClose();
    void calcularDias();
    void preencherDias();
    void progresso(const QString &texto, int valor = -1, int maximo = -1);
    void prepararRelatorio();
    FiltroEstatistica filtro() const;

    EnterNavigation *m_navegacao = nullptr;
    TableDataSource *m_rodape = nullptr;
    TableDataSource *m_cabecalho = nullptr;
    TableDataSource *m_empresa = nullptr;
    DatasetSource *m_lancamentos = nullptr;
    DatasetSource *m_dias = nullptr;
    ResultadoEstatistica m_resultado;
    OrdemEstatistica m_ordem;
    qint64 m_ultimaPintura = 0;
    bool m_conferirCodigo = false; // the code was entered and not checked since
    QString m_codigoDoNome;        // the code whose name Edit1 shows
    bool m_criado = false;
    bool m_fechado = false;
};
