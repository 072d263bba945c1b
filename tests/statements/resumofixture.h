#pragma once

#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QDate>
#include <QVariant>

// A small ledger for the summaries. Company "1" with its parameters: clients excluded '5'
// and remittance 6.
//   clients: 1 ANA (money), 2 BRUNO (gold), 3 CARLA (money, no postings), 4 DANIEL (gold,
//   money balance 0), 5 EXCLUIDO, 6 REMESSA (gold, a remittance client)
//   expense accounts: 0 CAIXA, 20 ALUGUEL, 21 LUZ (no postings)
//   suppliers: 30 FORNECEDOR A (inactive), 31 FORNECEDOR B (no postings), 32 FORNECEDOR C
namespace resumo
{
inline int proximoId = 100;

inline void lanc(const QString &codigo, const QString &data, const QString &tipo1,
                 const QString &tipo2, const QString &tipo3, double valor, double fino,
                 const QVariant &bruto = QVariant(), const QString &id = QString(),
                 const QString &empresa = QStringLiteral("1"))
{
    ExecutarSql(DM->Con,
                "insert into conta (codempresa, idconta, codigo, data, tipo1, tipo2, tipo3, "
                "tipo4, valor, fino, bruto, historico, codusuario) "
                "values (?, ?, ?, ?, ?, ?, ?, 'C', ?, ?, ?, 'LANC', '1')",
                {empresa, id.isEmpty() ? QString::number(++proximoId) : id, codigo,
                 QDate::fromString(data, "dd/MM/yyyy"), tipo1, tipo2, tipo3, valor, fino,
                 bruto});
}

inline void pessoa(const QString &codigo, const QString &tipo, const QString &nome,
                   const QString &tipo2 = QStringLiteral("2"),
                   const QString &status = QStringLiteral("2"),
                   const QString &empresa = QStringLiteral("1"))
{
    ExecutarSql(DM->Con,
                "insert into pessoas (codempresa, codpessoa, tipo, nome, status, fisjur, tipo2) "
                "values (?, ?, ?, ?, ?, '2', ?)",
                {empresa, codigo, tipo, nome, status, tipo2});
}

inline void parametros(const QString &excluidas = QStringLiteral("'5'"),
                       const QString &remessa = QStringLiteral("6"))
{
    ExecutarSql(DM->Con, "delete from parametros");
    ExecutarSql(DM->Con,
                "insert into parametros (codempresa, conta_cliente_excluida, "
                "conta_remesssa_ouro) values ('1', ?, ?)",
                {excluidas, remessa});
    DM->AbrirEmpresa("1");
}

// The ledger without posting 0 and without other companies.
inline void razao()
{
    proximoId = 100;
    parametros();
    pessoa("1", "C", "ANA", "2");
    pessoa("2", "C", "BRUNO", "1");
    pessoa("3", "C", "CARLA", "2");
    pessoa("4", "C", "DANIEL", "1");
    pessoa("5", "C", "EXCLUIDO", "2");
    pessoa("6", "C", "REMESSA", "1");
    pessoa("0", "D", "CAIXA");
    pessoa("20", "D", "ALUGUEL");
    pessoa("21", "D", "LUZ");
    pessoa("30", "O", "FORNECEDOR A", "2", "1");
    pessoa("31", "O", "FORNECEDOR B");
    pessoa("32", "O", "FORNECEDOR C");
    // Clients, cut-off 15/03/2025.
    lanc("1", "01/03/2025", "C", "R", "C", 100, 0);
    lanc("1", "15/03/2025", "D", "R", "C", 30, 0);
    lanc("1", "16/03/2025", "C", "R", "C", 1000, 0);
    lanc("1", "10/03/2025", "C", "O", "C", 0, 5, 6);
    lanc("1", "01/03/2025", "C", "R", "F", 500, 0); // no client posting
    lanc("2", "02/03/2025", "C", "O", "C", 2000, 10, 12);
    lanc("2", "03/03/2025", "D", "O", "C", 0, 4, 5);
    lanc("4", "01/03/2025", "C", "O", "C", 0, 3, 4);
    lanc("5", "01/03/2025", "C", "R", "C", 70, 0);
    lanc("6", "01/03/2025", "C", "R", "C", 80, 0);
    // Expense accounts, March 2025.
    lanc("20", "05/03/2025", "D", "R", "D", 100, 0);
    lanc("20", "06/03/2025", "C", "R", "D", 40, 0);
    lanc("20", "07/03/2025", "D", "O", "D", 0, 2);
    lanc("20", "10/02/2025", "D", "R", "D", 500, 0);
    lanc("20", "08/03/2025", "C", "R", "C", 25, 0); // a client posting on the account
    lanc("0", "09/03/2025", "C", "R", "D", 7, 0);
    // Suppliers and the remittance client, supplier postings.
    lanc("30", "01/02/2025", "C", "O", "O", 0, 80, 100);
    lanc("30", "02/02/2025", "C", "R", "O", 5000, 0);
    lanc("30", "03/02/2025", "D", "O", "O", 0, 70, 0);
    lanc("30", "04/02/2025", "D", "R", "O", 3000, 0);
    lanc("6", "05/02/2025", "C", "O", "O", 0, 9, 10);
    lanc("32", "06/02/2025", "C", "O", "O", 0, 4);
    lanc("32", "07/02/2025", "D", "O", "O", 0, 1, 5);
    lanc("1", "08/02/2025", "C", "O", "O", 0, 50, 60); // a client outside the list
}

// Posting 0 and another company's postings on the same codes: left out of every figure.
inline void foraDasSomas()
{
    lanc("1", "01/03/2025", "C", "R", "C", 999, 99, 99, "0");
    lanc("1", "01/03/2025", "C", "R", "C", 555, 55, 55, "900", "2");
    lanc("20", "05/03/2025", "D", "R", "D", 555, 55, 55, "901", "2");
    lanc("30", "01/02/2025", "C", "O", "O", 555, 55, 55, "902", "2");
    pessoa("7", "C", "OUTRA EMPRESA", "2", "2", "2");
    pessoa("33", "O", "OUTRO FORNECEDOR", "2", "2", "2");
}
} // namespace resumo
