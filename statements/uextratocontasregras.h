#pragma once

#include "statements/uextratoregras.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Rules of the employee, expense-account and supplier gold-entry statements, free of
// widgets: their SELECTs, the employee report's header row, the PDF names, and the figures
// of the gold entries and of the supplier's "ficha".

// The base SELECTs over CONTA a, without WHERE. Names come from joins (a sub-select per
// row costs a look-up per posting).
QString MontaSqlContaFuncionario(); // running columns SUBTOTALR and SUBTOTALO
QString MontaSqlContaDespesa();     // amounts and TIPO4 as stored
QString MontaSqlEntradaOuro();      // VALOR, FINO and BRUTO signed: debits negative

// Posting ids are texts: "99" comes before "100" only as numbers.
inline const QString OrdemIdConta = QStringLiteral("order by cast(a.idconta as integer) asc");

// The PDF base of a statement: the folder, the prefix and the account code (may be empty).
QString BasePDFExtrato(const QString &pasta, const QString &prefixo, const QString &codigo);

// The employee report's header: one row with the columns of TEMP_REL.
struct CabecalhoFuncionario {
    QString codigo, nome;
    QString endereco, bairro, cidade, estado;
    QDate inicio, fim; // invalid: not given
    QString usuario;
};
QStringList CamposTempRel();
QVariantList LinhaCabecalhoFuncionario(const CabecalhoFuncionario &c);

// A row of the gold entries or of the ficha, with its amounts signed as read.
struct LinhaEntradaOuro {
    QString tipo1, tipo2;
    double valor = 0, fino = 0, bruto = 0;
};

// The supplier's figures of the period. Money runs from 0 and fine from the previous fine
// balance; only rows with TIPO1 'C' or 'D' count.
struct EntradaOuro {
    struct Linha {
        double subtotalR = 0, subtotalF = 0;
        QVariant credito, debito; // the row's fine on its side; null on the other
    };
    QList<Linha> linhas;
    double anteriorFino = 0;
    double creditoFino = 0, debitoFino = 0; // debits negative
    double bruto = 0;                       // signed
    double valorGasto = 0;                  // money rows, signed
    double saldoPeriodo() const { return creditoFino + debitoFino; }
    double saldoGeral() const { return saldoPeriodo() + anteriorFino; }
    // Fine credited over the net gross, in percent; 0 when either is 0.
    double teorMedio() const;
    // The period's fine balance over the fine credited, in percent; 0 without credits or
    // without debits.
    double percentualLucro() const;
};
EntradaOuro CalculaEntradaOuro(const QList<LinhaEntradaOuro> &linhas, double anteriorFino);

// The linked client's money account ("ficha") and what was closed and delivered.
struct FichaFornecedor {
    struct Linha {
        double subtotalR = 0;
        QVariant credito, debito; // the row's amount on its side; null on the other
    };
    QList<Linha> linhas;
    double anterior = 0, periodo = 0, fechado = 0, entregue = 0;
    double geral() const { return anterior + periodo; }
    double restante() const { return fechado - entregue; }
};
// Delivered starts at the previous balance and takes the debits; shown positive.
FichaFornecedor CalculaFicha(const QList<LinhaEntradaOuro> &linhas, double anterior);
