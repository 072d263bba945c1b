#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QSqlRecord;

// One field of a record that a form inserts, changes or deletes, as the audit trail sees it.
struct CampoAlterado {
    QString nome;           // column name, as the table spells it
    QVariant valor;         // the value now in the record; a null value is not audited
    QVariant valorAntigo;   // the value when the record was loaded (changes only); null if none
    bool campoDados = true; // false for calculated and look-up fields, which are not audited
    bool senha = false;     // holds a password: audited by name, never with its value
};

// The record a registry or posting form hands to GravarAuditoriaAlteracao / DescreverAlteracoes.
//
// How forms fill it:
// - insertion or deletion: one `campo(nome, valor)` per column, in the table's order;
// - change: `campo(nome, valorNovo, valorAntigo)` with the value the form loaded as the old one;
// - a value shown but not stored (totals, names looked up in another table): `calculado`;
// - a password column: `senha`, or any column whose name holds "SENHA" is treated so.
// A form that keeps its row in QSqlRecords can use `deRegistros` instead.
class AlteracaoRegistro
{
public:
    AlteracaoRegistro &campo(const QString &nome, const QVariant &valor,
                             const QVariant &valorAntigo = QVariant());
    AlteracaoRegistro &calculado(const QString &nome, const QVariant &valor);
    AlteracaoRegistro &senha(const QString &nome, const QVariant &valor,
                             const QVariant &valorAntigo = QVariant());

    // Fields of `atual` in its order; old values from the field of the same name in
    // `original` (empty for insertions and deletions). A field whose generated flag is off
    // (QSqlRecord::setGenerated) counts as calculated.
    static AlteracaoRegistro deRegistros(const QSqlRecord &atual, const QSqlRecord &original);
    static AlteracaoRegistro deRegistro(const QSqlRecord &atual);

    const QList<CampoAlterado> &campos() const { return m_campos; }
    bool isEmpty() const { return m_campos.isEmpty(); }

private:
    QList<CampoAlterado> m_campos;
};

// Whether a column holds a password (its name holds "SENHA", in any letter case).
bool NomeCampoSenha(const QString &nome);

// A field value as the audit writes it: dates dd/mm/yyyy, times hh:mm:ss, numbers with a
// decimal comma and no thousands separator, binary values by their size only.
QString TextoValorAuditoria(const QVariant &valor);
