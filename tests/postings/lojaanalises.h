/*
 * Builds a shop fixture for the analysis list and report tests. The constructor sets the session
 * globals (company, user, printing flags, dates) and the test clock, inserts the company and two
 * users, and writes the parameters. It then copies the layouts kept with the test sources into
 * PastaLayouts and writes the receipt printer's ini so that it prints to a file in the test
 * database folder. Tests then add rows with analise, change parameters with parametros, and read
 * what was printed with impresso or a PDF's text with pdfTexto.
 */
#pragma once

// A shop with its users, parameters, layouts and a receipt printer writing to a file, for the
// tests of the analysis lists and reports.

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "postings/uticketimp.h"
#include "support/testdatabase.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

// One analysis row's values. The defaults agree with each other: 10 real at 80 purity is 8 fine,
// and 2500 paid over 312.5 per fine gram is also 8.
struct AnaliseTeste {
    QString id;
    // An invalid date stands for hoje when the row is inserted.
    QDate data;
    QString fundido = QStringLiteral("2");
    QString cliente = QStringLiteral("ANA");
    QString garimpo = QStringLiteral("Serra");
    double pesoReal = 10;
    double totalPago = 2500;
    double pesoFino = 8;
    double teor = 80;
    double precoMil = 300;
    // A QVariant, so a row can be given a null price.
    QVariant precoFino = 312.5;
    QString empresa = QStringLiteral("1");
    // User 4 is the one the constructor inserts as JOÃO, while the session user is 5.
    QString codUsuario = QStringLiteral("4");
};

class LojaAnalises
{
public:
    // The argument sets only NomeUsuario; CodUsuario stays 5.
    explicit LojaAnalises(const QString &usuario = QStringLiteral("MARIA"))
    {
        CodEmpresa = QStringLiteral("1");
        CodUsuario = QStringLiteral("5");
        NomeUsuario = usuario;
        ImprimirAnalizeTexto = QStringLiteral("S");
        ImprimirAnalizeVisualiza = QStringLiteral("N");
        ImpPadraoNao = QStringLiteral("N");
        ImpressoraGraficaPadrao = -1;
        EmpresaFantasia = QStringLiteral("Ouro Fino");
        EmpresaRazao = QStringLiteral("Ouro Fino Metais Ltda");
        DataSistema = hoje;
        DataLancamento = hoje;
        // The test clock is fixed at 14:30 on hoje.
        env.clock = QDateTime(hoje, QTime(14, 30, 0));
        sql("insert into empresa (codempresa, fantasia, razao, cnpj) values ('1', ?, ?, ?)",
            {EmpresaFantasia, EmpresaRazao, "12.345.678/0001-90"});
        sql("insert into usuario (codempresa, codusuario, usuario) values ('1', '4', 'JOÃO')");
        sql("insert into usuario (codempresa, codusuario, usuario) values ('1', '5', 'MARIA')");
        // UTILIZACOTACAOANALIZE off and MOSTRAAVULSOFECHAMENTO on until a test calls parametros
        // again.
        parametros(QStringLiteral("N"), QStringLiteral("S"));
        QDir().mkpath(PastaLayouts);
        const QDir instalados(QStringLiteral(TEST_SOURCE_DIR "/layouts"));
        for (const QString &nome : instalados.entryList(QDir::Files))
            QFile::copy(instalados.filePath(nome), PastaLayouts + nome);
        QFile ini(ArquivoPosPrinter());
        // If the ini cannot be opened, nothing is written and no error is raised.
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[PosPrinter]\nPorta=FILE:%1\nPaginaDeCodigo=850\n")
                          .arg(db.folder().file(QStringLiteral("recibo.bin")))
                          .toUtf8());
    }

    // UTILIZACOTACAOANALIZE and MOSTRAAVULSOFECHAMENTO, read again as log-in reads them.
    void parametros(const QString &cotacao, const QString &mostraAvulso)
    {
        // Deleting first keeps a single parameters row for company 1, so calling this again
        // replaces the values instead of adding a row.
        sql("delete from parametros where codempresa = '1'");
        sql("insert into parametros (codempresa, utilizacotacaoanalize, mostraavulsofechamento) "
            "values ('1', ?, ?)",
            {cotacao, mostraAvulso});
        // Runs after the insert, so the reopening sees the new row.
        DM->AbrirEmpresa(CodEmpresa);
    }

    void analise(const AnaliseTeste &a)
    {
        sql("insert into analizeouro (codempresa, idanalize, data, horario, pesoreal, pesoseco, "
            "pesomolhado, totalpago, precomil, cliente, garimpo, codusuario, teor, pesofino, "
            "precofino, fundido) values (?, ?, ?, '09:05:03', ?, 11, 0.6, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {a.empresa, a.id, a.data.isValid() ? a.data : hoje, a.pesoReal, a.totalPago,
             a.precoMil, a.cliente, a.garimpo, a.codUsuario, a.teor, a.pesoFino, a.precoFino,
             a.fundido});
        // The lists of the boxes, as the analysis screen keeps them.
        lista(QStringLiteral("ANALIZEOURO_GARIMPOS"), QStringLiteral("GARIMPO"), a.garimpo);
        // lista adds a value only when it is missing, so several analyses with one client leave
        // one list row.
        lista(QStringLiteral("ANALIZEOURO_CLIENTES"), QStringLiteral("CLIENTE"), a.cliente);
    }

    static void lista(const QString &tabela, const QString &coluna, const QString &valor)
    {
        // Table and column are spliced into the SQL text, and only the value is bound.
        const QString onde = QStringLiteral(" from %1 where %2 = ?").arg(tabela, coluna);
        if (ValorSql(DM->Con, QStringLiteral("select count(*)") + onde, {valor}).toInt() == 0)
            sql(QStringLiteral("insert into %1 (%2) values (?)").arg(tabela, coluna), {valor});
    }

    // Reads the file that the constructor's ini names as the printer port.
    QByteArray impresso() const { return db.folder().read(QStringLiteral("recibo.bin")); }

    static void sql(const QString &texto, const QVariantList &valores = {})
    {
        ExecutarSql(DM->Con, texto, valores);
    }

    static QString pdfTexto(const QString &arquivo)
    {
        QProcess p;
        // "-" sends the text to standard output, and -layout keeps the columns in place.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo,
                                              QStringLiteral("-")});
        // Waits at most 30 seconds; if pdftotext is missing or slow, whatever was read is
        // returned, possibly an empty string.
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    const QDate hoje{2026, 3, 10};
    TestDatabase db;
    TestEnvironment env;
};
