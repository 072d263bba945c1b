#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class DataGrid;
class DatasetSource;
class DateEdit;
class MemoryDataset;
class QCheckBox;
class QGridLayout;
class QPushButton;
class Report;
struct ReportObject;

// The shape of the analysis movement and deleted-analysis forms: a period, a list in a grid,
// "Relatório" (preview, or PDF sent by WhatsApp when "Enviar WhatsApp?" is checked) and
// "Editar" (the layout in the designer, ADMIN only).
class TFRelatorioAnalise : public QDialog
{
    Q_OBJECT

public:
    DateEdit *edtInicial = nullptr;
    DateEdit *edtFinal = nullptr;
    QPushButton *BitBtn2 = nullptr; // search
    QPushButton *BitBtn3 = nullptr; // close
    QPushButton *brelatorio = nullptr;
    QPushButton *beditar = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    DataGrid *DBGrid1 = nullptr;
    MemoryDataset *qrtickets = nullptr;
    Report *frReport1 = nullptr;

    // The report of the list: "Não há dados para relatório" when it is empty. Errors are
    // thrown as "Erro: " + their text.
    void imprimeRelatorio(bool editar);
    // The PDF file exported last ("Enviar WhatsApp?" checked); empty otherwise.
    QString arquivoPDF() const { return m_arquivoPDF; }

protected:
    TFRelatorioAnalise(QWidget *parent, const QString &layout, const QString &basePDF);
    ~TFRelatorioAnalise() override;

    // A list the report reads under its dataset's object name.
    void adicionaFonte(MemoryDataset *lista);

    // Opens a list; false (with the error shown) when it fails. The price and weight fields
    // get the display format ",#0.00".
    bool abreLista(MemoryDataset *lista, const QString &sql,
                   const QList<QPair<QString, QVariant>> &parametros);
    // The shared widgets, made before the form lays them out.
    void criaComuns(const QString &captionBusca, const QString &captionSair);

    // The filter row: the period, the form's own fields (caption above each), search,
    // "Enviar WhatsApp?" over "Relatório" and "Editar"; the form may add to its right.
    QGridLayout *montaFiltro(const QList<QPair<QString, QWidget *>> &campos);

    // Report events of the form: begin of the document (after "Local" and its variables
    // were added), the form's own variables, a memo by name.
    virtual QStringList variaveisLocais() const = 0;
    virtual void comecoRelatorio(Report &) {}
    virtual void valorRelatorio(const QString &nome, QVariant &valor) = 0;
    virtual void entraObjeto(ReportObject &objeto) = 0;

private:
    QString m_layout;
    QString m_basePDF;
    QString m_arquivoPDF;
    std::vector<std::unique_ptr<DatasetSource>> m_fontes;
};
