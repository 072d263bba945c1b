#pragma once

#include "data/condicaosql.h"
#include "platform/dataset/field.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class MemoryDataset;

// Turns a typed text into a WHERE clause over the registered fields and runs it.
// What the user typed never enters the SQL text: it goes as bound parameters.
class Tdmbuscaregistro : public QObject
{
    Q_OBJECT

public:
    explicit Tdmbuscaregistro(QObject *parent = nullptr);

    // The first call also puts "AUTOMATICO" at position 0.
    void AdicionarCampoPesquisa(const QString &campo, const QString &legenda, FieldType tipo);
    // Searches the field (all fields when empty) and opens Query. Throws on failure, after
    // writing the SQL to "Log_erro_consulta_" + Tabela + ".txt" in the current folder.
    void Pesquisar(const QString &texto, const QString &campo = QString());
    // The condition for one field; empty when the text does not suit the field's type.
    CondicaoSql CondicaoCampo(const QString &campo, const QString &texto, FieldType tipo);
    // Builds SqlBase, ClausulaWhere and Parametros as Pesquisar does, without running.
    void MontarConsulta(const QString &texto, const QString &campo = QString());

    int QuantidadeCampos() const { return int(m_campos.size()); }
    QString Campo(int i) const { return m_campos.value(i); }
    QString Legenda(int i) const { return m_legendas.value(i); }
    FieldType Tipo(int i) const { return m_tipos.value(i); }

    MemoryDataset *Query = nullptr; // not owned
    QString Conexao;                // connection name
    QStringList *SQL = nullptr;     // optional complete base SELECT; not owned
    // Bound values of the base SELECT, named apart from the search's own ":PESQn"; they go
    // ahead of those in Parametros.
    ParametrosSql ParametrosBase;
    QString Tabela;
    QString CampoCodigo;
    QString CondicaoExtra;
    bool CodigoTexto = true;
    int TamanhoCodigo = 0;

    QString SqlBase;
    QString ClausulaWhere;
    ParametrosSql Parametros;

private:
    QString NovoParametro(const QVariant &valor, ParametrosSql &parametros);

    QStringList m_campos;
    QStringList m_legendas;
    QList<FieldType> m_tipos;
    QString m_campoCodigo; // the code field as registered (with its table alias)
    int m_proximoParametro = 0;
};

// The fields of `origem` become the fields of `destino` (closed first): text, integer,
// large integer, float, currency, fixed-decimal, date, time, date-time, memo and blob
// fields keep their kind and size (a text size below 1 becomes 20); other kinds are left
// out. The extra fields follow; with `criar` the target is opened empty.
void CopiarEstruturaDataset(const MemoryDataset *origem, MemoryDataset *destino,
                            const QStringList &nomesExtras, const QList<FieldType> &tiposExtras,
                            const QList<int> &tamanhosExtras, bool criar);
void CopiarEstruturaDatasetSimples(const MemoryDataset *origem, MemoryDataset *destino);
// The fields of the select `sql` on DM->Con into `estrutura`, from the statement's own
// description: prepared, never run, so no row is read however large the tables (a
// "where 1=2" made the engine scan the whole table). Throws DatabaseError when refused.
void EstruturaDaConsulta(const QString &sql, MemoryDataset *estrutura);
// One descending index "IDX_" + field per data field (calculated fields have none).
void CriarIndicesOrdenacao(MemoryDataset *dataset);
