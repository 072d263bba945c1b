#pragma once

#include "data/condicaosql.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>
#include <functional>

class DataGrid;
class MemoryDataset;
class QLabel;
class QLineEdit;
class QFrame;
class QToolButton;
class Tdmbuscaregistro;
class TformLookUp;

// A lookup field: the user types part of a code or a description, and the only match is
// taken at once or the matches drop down under the edit.
class Tfrmpadraolookup : public QWidget
{
    Q_OBJECT

public:
    explicit Tfrmpadraolookup(QWidget *parent = nullptr);

    QLabel *lblDescricao;
    QLineEdit *edtDescricao;
    QToolButton *Image2;
    QFrame *Shape1;
    MemoryDataset *qrPesquisa;
    TformLookUp *formLookUp;

    void setConexao(const QSqlDatabase &conexao);
    QString conexao() const { return m_conexao; }

    QString Tabela;
    QString CampoCodigo;
    QString CampoDescricao;
    QString CondicaoExtra;
    QString Codigo;
    QString Descricao;
    bool MostraCodigo = true;
    bool Selecionado = false;

    // Fills the base SELECT; its values go bound in ParametrosSQL (emptied before each call),
    // named apart from the search's ":PESQn".
    std::function<void(QStringList &sql)> OnMontaSQL;
    ParametrosSql ParametrosSQL;
    std::function<void(const QString &codigo, MemoryDataset *query)> OnSelecionar;
    std::function<void(DataGrid *grade)> OnConfigurarGrade;

    // Searches the text (blank lists everything); throws the record search's error.
    void Pesquisa(const QString &texto);
    // Takes the current row of qrPesquisa as the choice.
    void Seleciona();
    // What the edit shows for the current choice.
    QString TextoEscolha() const;

protected:
    virtual void ConfiguraGrade();
    virtual void MontaSQL();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void MostraLista();

    QStringList m_sql;
    Tdmbuscaregistro *m_busca;
    QString m_conexao;
};
