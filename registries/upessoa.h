/*
 * Declares the person registry screen, built on TFCadastroPadrao, which stores every kind of
 * person and handles one kind per instance according to the one-letter type it is given. It
 * overrides the base screen's hooks (after insert, validation, new code, before save, after
 * delete, on show) and its close and event handling. Its widgets are public fields. The line edits
 * created per column are kept in a hash keyed by column name and read back through edit(). Three
 * thin subclasses each fix the type letter.
 */
#pragma once

#include "registries/ucadastropadrao.h"

#include <QHash>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Persons: clients, employees and gold suppliers, rows of PESSOAS told apart by TIPO.
class TFPessoa : public TFCadastroPadrao
{
    Q_OBJECT

public:
    TFPessoa(const QString &tipoCad, QAction *acao, QWidget *parent = nullptr);
    ~TFPessoa() override;

    QString TipoCad; // 'C' client, 'F' employee, 'O' gold supplier
    QAction *PAction = nullptr;

    QLineEdit *DBEdit1 = nullptr;     // CODPESSOA
    QLineEdit *DBEdit2 = nullptr;     // NOME (Fantasia)
    QCheckBox *DBCheckBox1 = nullptr; // STATUS
    QTabWidget *pgclientes = nullptr;
    QWidget *pgcad = nullptr;
    QWidget *Pgdados_f = nullptr;
    QWidget *tabconf = nullptr;
    QWidget *pgobs = nullptr;
    QButtonGroup *rgfisjur = nullptr;
    QComboBox *lkFornecedor = nullptr;
    QLabel *lblFornecedor = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;

    // The line edit of a column, nullptr when none.
    QLineEdit *edit(const QString &campo) const { return m_edits.value(campo); }

protected:
    void depoisInserir() override;
    bool validar() override;
    QString codigoNovo() override;
    void antesGravar() override;
    void depoisExcluir() override;
    void aoMostrar() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    QLineEdit *novoEdit(const QString &campo, QWidget *pai);
    void FisJurClick(int id);
    void mostrarDadosImportantes();
    void pgclientesChanging(int pagina);
    void carregarFornecedores();

    QHash<QString, QLineEdit *> m_edits;
    int m_paginaAnterior = 0;
};

// Passes "C" as the type to TFPessoa and adds nothing else, so every behaviour comes from the base
// screen.
class TFCliente : public TFPessoa
{
    Q_OBJECT
public:
    explicit TFCliente(QAction *acao = nullptr, QWidget *parent = nullptr)
        : TFPessoa(QStringLiteral("C"), acao, parent)
    {
    }
};

// Passes "F" as the type to TFPessoa; action and parent go straight through.
class TFFuncionario : public TFPessoa
{
    Q_OBJECT
public:
    explicit TFFuncionario(QAction *acao = nullptr, QWidget *parent = nullptr)
        : TFPessoa(QStringLiteral("F"), acao, parent)
    {
    }
};

// Passes "O" as the type to TFPessoa; action and parent go straight through.
class TFFornecedor : public TFPessoa
{
    Q_OBJECT
public:
    explicit TFFornecedor(QAction *acao = nullptr, QWidget *parent = nullptr)
        : TFPessoa(QStringLiteral("O"), acao, parent)
    {
    }
};
