#pragma once

#include "data/udm.h"
#include "data/ufuncoes.h"

#include <QDate>
#include <QString>
#include <QVariant>

// One day of a cash counter (company 1, working date 10/03/2026): closing account 50,
// ticket account 60, vault 70, remittance client 80, clients 10 and 20.
namespace DiaCaixa
{

inline const QDate Dia(2026, 3, 10);

inline void conta(const QString &id, const QDate &data, const QString &codigo,
                  const QString &tipo1, const QString &tipo2, const QVariant &tipo4,
                  double valor, const QVariant &historico = QVariant(), double fino = 0,
                  double bruto = 0, double mil = 0, double cotacao = 0)
{
    ExecutarSql(DM->Con,
                "insert into conta (codempresa, idconta, data, codigo, tipo1, tipo2, tipo3, "
                "tipo4, valor, historico, fino, bruto, mil, cotacao, codusuario) "
                "values ('1', ?, ?, ?, ?, ?, 'C', ?, ?, ?, ?, ?, ?, ?, '3')",
                {id, data, codigo, tipo1, tipo2, tipo4.isNull() ? QVariant(QMetaType::fromType<QString>()) : tipo4,
                 valor, historico, fino, bruto, mil, cotacao});
}

inline void pessoa(const QString &codigo, const QString &nome, const QString &tipo = "C",
                   const QString &status = "2")
{
    ExecutarSql(DM->Con,
                "insert into pessoas (codempresa, codpessoa, tipo, nome, status, tipo2, fisjur) "
                "values ('1', ?, ?, ?, ?, '2', '2')",
                {codigo, tipo, nome, status});
}

// Parameters, persons, the user and the sequence; no postings.
inline void preparar(const QString &mostraOuro = "N", const QString &remessa = "80",
                     double preco = 305)
{
    CodEmpresa = "1";
    CodUsuario = "3";
    DataLancamento = Dia;
    DataSistema = QDate(2026, 3, 12);
    ExecutarSql(DM->Con,
                "insert into parametros (codempresa, conta_fechamemento, conta_ticket, "
                "conta_cofre, conta_remesssa_ouro, mostraouro_caixa_dh, preco_fechamento) "
                "values ('1', '50', '60', '70', ?, ?, ?)",
                {remessa, mostraOuro, preco});
    ExecutarSql(DM->Con, "insert into usuario (codempresa, codusuario, usuario) "
                         "values ('1', '3', 'CAIXA1')");
    ExecutarSql(DM->Con, "insert into sequencias (codempresa, tabela, campo, proximo) "
                         "values ('1', 'CONTA', 'IDCONTA', 100)");
    pessoa("10", "MARIA");
    pessoa("20", "JOAO");
    pessoa("80", "REMESSA");
    pessoa("90", "INATIVO", "C", "1");
    pessoa("95", "FORNECEDOR", "O");
    DM->AbrirEmpresa("1");
}

// The postings of the day and of the days around it.
inline void lancar()
{
    const QDate d = Dia;
    // Before the day: 1000 - 300 count; the gold 50 only when gold is shown.
    conta("1", d.addDays(-5), "10", "C", "R", "C", 1000);
    conta("2", d.addDays(-3), "10", "D", "R", "C", 300);
    conta("3", d.addDays(-2), "10", "C", "O", "C", 50);
    conta("4", d.addDays(-1), "80", "C", "R", "C", 999);        // remittance client
    conta("5", d.addDays(-1), "10", "C", "R", QVariant(), 111); // TIPO4 null
    conta("6", d.addDays(-1), "10", "C", "R", "", 222);         // TIPO4 empty
    conta("7", d.addDays(-1), "10", "C", "R", "c", 333);        // not exactly 'C'
    conta("0", d.addDays(-1), "10", "C", "R", "C", 444);        // id 0
    conta("8", d.addDays(1), "10", "C", "R", "C", 5000);        // after the day
    // The day.
    conta("9", d, "10", "C", "R", "C", 200);                    // no history
    conta("10", d, "20", "D", "R", "C", 75.5, "SAQUE");
    conta("11", d, "10", "D", "O", "C", 40, "OURO");            // gold: never listed
    conta("12", d, "80", "C", "R", "C", 777, "REMESSA");
    conta("13", d, "10", "D", "R", QVariant(), 66);
    conta("16", d, "10", "c", "O", "C", 12); // gold: neither credit nor debit, never listed
    // Closings: value 4550, average MIL 305.
    conta("20", d, "50", "C", "R", "N", 3000, "FECH", 0, 0, 300);
    conta("21", d, "50", "C", "R", "N", 1550, "FECH", 0, 0, 310);
    conta("22", d, "50", "D", "R", "N", 999, "ESTORNO", 0, 0, 900);
    // Tickets: fine 13.5, gross 15, spent 4050 at a quote of 310.
    conta("14", d, "60", "D", "R", "C", 2700, "Ticket", 9, 10, 270, 310);
    conta("15", d, "60", "D", "R", "C", 1350, "Ticket", 4.5, 5, 270, 310);
}

} // namespace DiaCaixa
