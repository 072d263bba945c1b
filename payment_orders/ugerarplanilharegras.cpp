/*
 * Builds the payment-order spreadsheet without widgets: the column lists for the deposit and
 * default models, a file format from an item index, a free numbered file name, and the workbook. A
 * caller picks a column list and passes it with the dataset to MontaPlanilhaOPS. The list's order
 * fixes the sheet's column order, and each entry's field name is looked up in the dataset only
 * once. NomeArquivoPlanilha probes the disk, so the name it answers is free only at the moment of
 * the call.
 */
#include "payment_orders/ugerarplanilharegras.h"
#include "platform/dataset/memorydataset.h"

#include <QFileInfo>
#include <cmath>

using namespace Spreadsheet;

QList<ColunaPlanilha> ColunasDeposito()
{
    return {{QStringLiteral("REMETENTE"), QStringLiteral("REMETENTE"), 30},
            {QStringLiteral("FAVORECIDO"), QStringLiteral("FAVORECIDO"), 30},
            {QStringLiteral("BANCO"), QStringLiteral("BANCO"), 15},
            {QStringLiteral("AGÊNCIA"), QStringLiteral("AGENCIA"), 15},
            {QStringLiteral("CONTA"), QStringLiteral("CONTA"), 15},
            {QStringLiteral("VALOR - R$"), QStringLiteral("VALOR"), 15},
            {QStringLiteral("CPF/CNPJ/PIX"), QStringLiteral("CPFCNPJFAVORECIDO"), 20},
            {QStringLiteral("OBSVERVAÇÕES"), QStringLiteral("OBSER1"), 50}};
}

QList<ColunaPlanilha> ColunasPadrao(const QList<GridColumn> &colunas, const MemoryDataset *dados)
{
    QList<ColunaPlanilha> r;
    for (const GridColumn &c : colunas) {
        // Hidden columns, unbound columns and fields the dataset lacks are skipped. With no
        // dataset every column is skipped, so the answer is empty.
        if (!c.visible || c.fieldName.isEmpty() || !dados || !dados->hasField(c.fieldName))
            continue;
        // Worked case: a 100-pixel column gives trunc(26.458) = 26, which MontaPlanilhaOPS turns
        // back into 26 × 2.6458332 ≈ 68.8 mm.
        r.append({c.title, c.fieldName, int(std::trunc(c.width * 0.2645833333))});
    }
    return r;
}

FileFormat FormatoPlanilha(int indice)
{
    // Index 0 and any value outside 1 to 4, negative ones included, fall to Excel2.
    switch (indice) {
    case 1:
        return FileFormat::Excel5;
    case 2:
        return FileFormat::Excel8;
    case 3:
        return FileFormat::OpenDocument;
    case 4:
        return FileFormat::Html;
    default:
        return FileFormat::Excel2;
    }
}

QString NomeArquivoPlanilha(const QString &pasta, const QString &prefixo, const QDate &data,
                            const QString &extensao)
{
    const QString base =
        pasta + QLatin1Char('/') + prefixo + data.toString(QStringLiteral("ddMMyyyy"));
    // Probes prefixo + ddMMyyyy + "_1" + extensao, then "_2" and so on. The loop has no bound and
    // ends only on the first name that does not exist.
    for (int n = 1;; ++n) {
        const QString nome = base + QLatin1Char('_') + QString::number(n) + extensao;
        if (!QFileInfo::exists(nome))
            return nome;
    }
}

namespace
{

bool Fracionario(FieldType tipo)
{
    return tipo == FieldType::Float || tipo == FieldType::Currency || tipo == FieldType::Bcd ||
           tipo == FieldType::FmtBcd;
}

} // namespace

Workbook MontaPlanilhaOPS(const QList<ColunaPlanilha> &colunas, MemoryDataset *dados,
                          const QString &fantasia, const QString &cidade, const QDate &data)
{
    Workbook livro;
    Sheet &folha = livro.addSheet(QStringLiteral("OPS"));
    // An empty column list gives -1, so every column loop below does nothing and only the title
    // cell at (0, 0) is written.
    const int ultima = int(colunas.size()) - 1;

    CellStyle titulo;
    titulo.font = Font{QStringLiteral("ARIAL"), 18, true};
    titulo.alignment = HorizontalAlignment::Center;
    titulo.borders = AllBorders;
    folha.setText(0, 0,
                  QStringLiteral("OPS: ") + fantasia + QLatin1Char('/') + cidade +
                      QStringLiteral(" Data:") + data.toString(QStringLiteral("dd/MM/yyyy")),
                  titulo);
    // The merged cells carry the borders too, or readers draw them on the first cell only.
    for (int c = 1; c <= ultima; ++c)
        folha.setBlank(0, c, titulo);
    // A single column gives 0 here, and merging one cell with itself is skipped.
    if (ultima > 0)
        folha.merge({0, 0, 0, ultima});
    folha.setRowHeightMm(0, 12);

    CellStyle cabecalho;
    cabecalho.font.bold = true;
    cabecalho.borders = AllBorders;
    QList<int> campos;
    for (int c = 0; c <= ultima; ++c) {
        folha.setText(1, c, colunas.at(c).titulo, cabecalho);
        folha.setColumnWidthMm(c, colunas.at(c).largura * 2.6458332);
        // Each field is resolved once per column. A negative index, for a missing dataset or an
        // unknown field, leaves that column's data cells empty below.
        campos << (dados ? dados->fieldIndex(colunas.at(c).campo) : -1);
    }
    // Without an open dataset the workbook holds only the title row and the header row.
    if (!dados || !dados->isOpen())
        return livro;

    CellStyle reais;
    reais.numberFormat = QStringLiteral("\"R$\" #,##0.00");
    CellStyle quilos;
    quilos.numberFormat = QStringLiteral("\"KG\" #,##0.00");
    const int linhas = dados->recordCount();
    // Title is row 0 and headers are row 1, so record r goes to sheet row r + 2.
    for (int r = 0; r < linhas; ++r) {
        for (int c = 0; c <= ultima; ++c) {
            const int campo = campos.at(c);
            if (campo < 0)
                continue;
            const Field &f = dados->field(campo);
            // Fractional fields are written as numbers, not text. The uppercased field name picks
            // the kilogram format for FINO and BRUTO and reais for any other.
            if (Fracionario(f.type)) {
                const QString nome = f.name.toUpper();
                const bool peso = nome == QLatin1String("FINO") || nome == QLatin1String("BRUTO");
                folha.setNumber(r + 2, c, dados->value(r, campo).toDouble(), peso ? quilos : reais);
            } else {
                folha.setText(r + 2, c, dados->displayText(r, campo));
            }
        }
    }
    return livro;
}
