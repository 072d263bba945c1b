/*
 * Saves and restores a grid's column layout in an INI file in the program folder, with one ColumnN
 * section per column. A restore reads the saved sections in order and keeps only fields the grid's
 * design still has. Designed fields the file lacks are appended, and a copy of the design is
 * written to a file ending in "Ori.ini" first. Colour and write errors are raised as
 * std::runtime_error. Small helpers split and join ';' lists, find a field's column and give a
 * dataset's numeric fields a money mask.
 */
#include "data/ugridcolunas.h"

#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/ini/inifile.h"
#include "platform/widgets/datagrid.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace
{

QString secao(int i)
{
    // Sections are numbered from 0: Column0, Column1, and so on.
    return QStringLiteral("Column") + QString::number(i);
}

QString caminho(const QString &arquivo)
{
    return PastaExecutavel() + arquivo;
}

QString NomeSemPasta(const QString &caminhoArquivo)
{
    // Only the file name after the last '/' goes into error messages.
    return caminhoArquivo.section(QLatin1Char('/'), -1);
}

[[noreturn]] void Falha(const QString &mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

QString LeCor(const IniFile &ini, const QString &nomeSecao, const QString &chave)
{
    const QString texto = ini.value(nomeSecao, chave);
    bool ok = false;
    // A missing key also fails, because ok stays false. Every restored section must therefore
    // carry both colour keys.
    if (ini.contains(nomeSecao, chave))
        GridColors::fromText(texto, &ok);
    if (!ok)
        Falha(QStringLiteral("'%1' não é uma cor válida (%2, [%3] %4)")
                  .arg(texto, NomeSemPasta(ini.path()), nomeSecao, chave));
    return texto.trimmed();
}

int LeAlinhamento(const IniFile &ini, const QString &nomeSecao, const QString &chave)
{
    const int valor = ini.integer(nomeSecao, chave, 0);
    // A value outside 0..2, or a missing key, gives 0.
    return valor >= 0 && valor <= 2 ? valor : 0;
}

GridColumn LeColuna(const IniFile &ini, const QString &nomeSecao)
{
    GridColumn c;
    // Defaults apply to missing keys: visible, editable, width 50. KeyList is split on ';'.
    c.visible = ini.boolean(nomeSecao, QStringLiteral("Visible"), true);
    c.readOnly = ini.boolean(nomeSecao, QStringLiteral("ReadOnly"), false);
    c.width = ini.integer(nomeSecao, QStringLiteral("Width"), 50);
    SeparaTexto(c.keyList, ini.value(nomeSecao, QStringLiteral("KeyList")));
    c.fieldName = ini.value(nomeSecao, QStringLiteral("FieldName"));
    c.alignment = LeAlinhamento(ini, nomeSecao, QStringLiteral("Alignment"));
    c.color = LeCor(ini, nomeSecao, QStringLiteral("Color"));
    c.titleColor = LeCor(ini, nomeSecao, QStringLiteral("Title.Color"));
    c.title = ini.value(nomeSecao, QStringLiteral("Title.Caption"));
    c.titleAlignment = LeAlinhamento(ini, nomeSecao, QStringLiteral("Title.Alignment"));
    return c;
}

} // namespace

QString NomeArquivoGrid(const QString &nome)
{
    // "Clientes" gives "Clientes.ini"; a name already ending in ".INI" in any case is kept.
    return nome.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)
               ? nome
               : nome + QStringLiteral(".ini");
}

QString NomeArquivoGridOriginal(const QString &nome)
{
    QString base = nome;
    // Every ".ini" is removed, in any case, so both "Clientes" and "Clientes.ini" give
    // "ClientesOri.ini".
    base.remove(QStringLiteral(".ini"), Qt::CaseInsensitive);
    return base + QStringLiteral("Ori.ini");
}

void SeparaTexto(QStringList &lista, const QString &texto)
{
    lista.clear();
    // A blank text gives an empty list. Otherwise empty pieces are kept, so "a;;b" gives three
    // entries.
    if (EstaVazio(texto))
        return;
    lista = texto.split(QLatin1Char(';'));
}

QString JuntaTexto(const QStringList &lista)
{
    QString texto;
    for (const QString &linha : lista) {
        // While the joined text is still blank, the next line replaces it, so leading blank
        // entries vanish: "", "a", "b" gives "a;b", while "a", "", "b" gives "a;;b".
        if (EstaVazio(texto))
            texto = linha;
        else
            texto += QLatin1Char(';') + linha;
    }
    return texto;
}

void GravaColunasArquivo(const QList<GridColumn> &colunas, const QString &nome)
{
    // The existing file is loaded first, so sections and keys this loop does not write are kept.
    IniFile ini(caminho(NomeArquivoGrid(nome)));
    for (int i = 0; i < colunas.size(); ++i) {
        const GridColumn &c = colunas[i];
        const QString s = secao(i);
        ini.setValue(s, QStringLiteral("Visible"),
                     c.visible ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(s, QStringLiteral("ReadOnly"),
                     c.readOnly ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(s, QStringLiteral("Width"), QString::number(c.width));
        ini.setValue(s, QStringLiteral("KeyList"), JuntaTexto(c.keyList));
        ini.setValue(s, QStringLiteral("FieldName"), c.fieldName);
        ini.setValue(s, QStringLiteral("Alignment"), QString::number(c.alignment));
        ini.setValue(s, QStringLiteral("Color"), c.color);
        ini.setValue(s, QStringLiteral("Title.Color"), c.titleColor);
        ini.setValue(s, QStringLiteral("Title.Caption"), c.title);
        ini.setValue(s, QStringLiteral("Title.Alignment"), QString::number(c.titleAlignment));
    }
    // Sections of columns the grid no longer has would come back on the next restore.
    static const QRegularExpression coluna(QStringLiteral("^Column(\\d+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString &s : ini.sections()) {
        const QRegularExpressionMatch m = coluna.match(s);
        // With three columns, Column3 and above are removed; sections with other names stay.
        if (m.hasMatch() && m.captured(1).toInt() >= colunas.size())
            ini.removeSection(s);
    }
    QString erro;
    if (!ini.save(&erro))
        Falha(QStringLiteral("Não foi possível gravar %1: %2").arg(ini.path(), erro));
}

QList<GridColumn> RestauraColunasArquivo(const QList<GridColumn> &desenhadas, const QString &nome)
{
    const QString arquivo = caminho(NomeArquivoGrid(nome));
    // Without a file, or with an empty one, the design is returned and no Ori copy is written.
    if (!QFile::exists(arquivo))
        return desenhadas;
    const IniFile salvo(arquivo);
    const QStringList secoes = salvo.sections();
    if (secoes.isEmpty())
        return desenhadas;

    QStringList camposDesenhados;
    for (const GridColumn &c : desenhadas)
        camposDesenhados << c.fieldName.toUpper();
    // The design copy is rewritten on every restore that finds a saved layout. If that write
    // fails, it throws before anything is restored.
    GravaColunasArquivo(desenhadas, NomeArquivoGridOriginal(nome));

    QList<GridColumn> colunas;
    QSet<QString> restaurados;
    for (int i = 0; i < secoes.size(); ++i) {
        if (!salvo.hasSection(secao(i)))
            continue;
        // Fields are compared in upper case, so a saved "nome" matches a designed "NOME".
        const QString campo = salvo.value(secao(i), QStringLiteral("FieldName")).toUpper();
        // A field the design dropped, or one the file lists twice, is skipped.
        if (!camposDesenhados.contains(campo) || restaurados.contains(campo))
            continue;
        // A restored column takes every attribute from the file, and the columns keep the file's
        // order.
        colunas << LeColuna(salvo, secao(i));
        restaurados.insert(campo);
    }
    // Designed columns the saved layout does not know go at the end, as designed; the
    // copy was written from the design just now, so its sections are the design's.
    for (int i = 0; i < desenhadas.size(); ++i) {
        if (!restaurados.contains(camposDesenhados[i])) {
            // Missing design columns keep their design order and attributes.
            colunas << desenhadas[i];
            restaurados.insert(camposDesenhados[i]);
        }
    }
    return colunas;
}

void CarregaColunasGrid(DataGrid *grid, const QString &nome)
{
    if (!grid)
        return;
    // A null grid is ignored. Errors from reading colours or writing the copy reach the caller.
    grid->setColumns(RestauraColunasArquivo(grid->columns(), nome));
}

void SalvaColunasGrid(DataGrid *grid, const QString &nome)
{
    if (grid)
        GravaColunasArquivo(grid->columns(), nome);
}

int IndiceColunaGrid(QObject *grid, const QString &campo)
{
    // Only DataGrid is accepted; any other object, or null, throws "Grid não suportado".
    auto *dataGrid = qobject_cast<DataGrid *>(grid);
    if (!dataGrid)
        Falha(QStringLiteral("Grid não suportado"));
    return dataGrid->positionOfField(campo);
}

void FormataCamposValor(MemoryDataset *dataset)
{
    if (!dataset || !dataset->isOpen())
        return;
    // FormatFloat is installed through MemoryDataset's static setter, then every numeric field
    // gets "#,##0.00" in both mask arguments. A null or closed dataset is left alone.
    MemoryDataset::setNumberFormatter(
        [](const QString &mascara, double valor) { return FormatFloat(mascara, valor); });
    for (int f = 0; f < dataset->fieldCount(); ++f) {
        if (FieldTypes::isNumeric(dataset->field(f).type))
            dataset->setDisplayFormat(f, QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00"));
    }
}
