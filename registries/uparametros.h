#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

class AmountEdit;
class DateEdit;
class EnterNavigation;
class FieldBinder;
class MemoryDataset;
class QCheckBox;
class QLineEdit;
class QPushButton;
class RecordBuffer;

// "Parametros do Sistema": the PARAMETROS row of the current company. The row is read into
// a copy of its own, always in edit; "Gravar Alterações" writes the columns that changed
// (or the new row), audits them and refreshes DM->qrParametros, so other forms only ever
// see saved values; "Sair" drops the copy. It is left only through "Sair".
class TFparametros : public QDialog
{
    Q_OBJECT

public:
    explicit TFparametros(QWidget *parent = nullptr);

    QPushButton *Button1 = nullptr; // Gravar Alterações
    QPushButton *Button3 = nullptr; // Sair
    QPushButton *BitBtn1 = nullptr; // Limpar Contas Apagadas

    MemoryDataset *Dados = nullptr;
    RecordBuffer *Registro = nullptr;
    FieldBinder *Campos = nullptr;

    // The field of a column ("CODCONTACAIXA", "PARAMETRO1" ...), nullptr when none.
    QWidget *campo(const QString &coluna) const;
    // The "...." button beside an account column.
    QPushButton *botaoConta(const QString &coluna) const;

    // Reads the company's row into the copy (or starts a new one). Throws DatabaseError.
    void Carregar();
    void Gravar();
    void Sair();
    void LimparContasApagadas();
    // "....": the chart-of-accounts picker for an account column.
    void EscolherConta(const QString &coluna);

public slots:
    // Only "Sair" leaves: Esc and the window's close do nothing.
    void reject() override {}

private:
    void buildLayout();
    QLineEdit *edit(const QString &coluna);
    QCheckBox *check(const QString &rotulo, const QString &coluna, const QString &marcado,
                     const QString &desmarcado);
    QWidget *linhaConta(const QString &coluna);
    bool conferir();

    DateEdit *m_dataInicial = nullptr;
    DateEdit *m_dataFinal = nullptr;
    QHash<QString, QPushButton *> m_botoesConta;
    EnterNavigation *m_navegacao = nullptr;
};
