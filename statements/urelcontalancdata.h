#pragma once

#include <QDialog>

class DateEdit;
class EnterNavigation;
class MemoryDataset;
class QCheckBox;
class QComboBox;
class QPushButton;
class Report;

// "Lançamentos por Data": the postings typed within a range of typing dates whose typing
// date stands in a chosen relation to their own date, for one user and one kind of account
// or all, printed as "rellancdata.lrf" and optionally sent as PDF by WhatsApp.
class Tfrelcontalancdata : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrelcontalancdata(QWidget *parent = nullptr);
    ~Tfrelcontalancdata() override;

    DateEdit *dtinicio = nullptr;
    DateEdit *dtfinal = nullptr;
    QComboBox *combo_tipo_data = nullptr;
    QComboBox *cbusuario = nullptr; // item data: the user's code
    QComboBox *cbtipolancamento = nullptr;
    QCheckBox *chkWhatsApp = nullptr;
    QPushButton *BREIMPRIMIR = nullptr;
    QPushButton *beditar = nullptr;
    QPushButton *BSAIR = nullptr;
    MemoryDataset *qrlancamentos = nullptr;
    Report *frReport1 = nullptr;

    // Prints (or, with `editar`, opens the layout even when nothing matches); true when the
    // report was shown or exported.
    bool BREIMPRIMIRClick(bool editar = false);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void preencherUsuarios();
    void valorRelatorio(const QString &nome, QVariant &valor);
    EnterNavigation *m_navegacao = nullptr;
    class DatasetSource *m_fonte = nullptr;
};
