#pragma once

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "extratofixture.h"

#include <QDate>
#include <QVariant>

// What the employee, expense and gold-entry statement tests share besides the statements'
// fixture: company "1" with its parameters and its row, the user CAIXA1, persons, postings.
namespace contas
{
using namespace extrato;

// A posting; a null `tipo4` is stored as null.
inline void lanc(const QString &id, const QString &codigo, const QString &tipo3,
                 const QString &data, const QString &tipo1, const QString &tipo2,
                 const QVariant &tipo4, double valor, double fino, const QString &historico,
                 double bruto = 0)
{
    ExecutarSql(DM->Con,
                "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                "tipo4, valor, fino, bruto, mil, teor, historico, codusuario, datadigitacao) "
                "values ('1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 310.5, 75, ?, '1', ?)",
                {id, codigo, QDate::fromString(data, "dd/MM/yyyy"), tipo1, tipo2, tipo3, tipo4,
                 valor, fino, bruto, historico, QDate::fromString(data, "dd/MM/yyyy")});
}

inline void pessoa(const QString &codigo, const QString &tipo, const QString &nome,
                   const QString &status = QStringLiteral("2"),
                   const QVariant &fornecedor = QVariant())
{
    ExecutarSql(DM->Con,
                "insert into pessoas (codempresa, codpessoa, tipo, nome, status, fisjur, tipo2, "
                "endereco, bairro, cidade, estado, fornecedor_codpessoa) "
                "values ('1', ?, ?, ?, ?, '2', '2', 'RUA DAS FLORES 10', 'CENTRO', 'CUIABA', "
                "'MT', ?)",
                {codigo, tipo, nome, status, fornecedor});
}

// Company "1" (with its row, so reports show it), its parameters and the user CAIXA1, who
// may not see account `restrita`.
inline void empresa(const QString &restrita)
{
    ExecutarSql(DM->Con, "insert into parametros (codempresa, usasubtotalpesquisa) values "
                         "('1', 'S')");
    ExecutarSql(DM->Con, "insert into empresa (codempresa, fantasia, razao, cidade, uf) values "
                         "('1', 'OURO FINO COMPRAS', 'OURO FINO LTDA', 'CUIABA', 'MT')");
    DM->AbrirEmpresa("1");
    ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) values "
                         "('1', '1', 'CAIXA1')");
    ExecutarSql(DM->Con, "insert into pessoabloqusuario (codpessoabloqusuario, codempresa, "
                         "codpessoa, codusuario) values ('1', '1', ?, '1')",
                {restrita});
}
} // namespace contas
