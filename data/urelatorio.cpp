/*
 * Loads a report layout into a form's Report, hooks in value formatting and the system variables,
 * then opens the designer, exports a PDF and/or shows the preview, preparing the report once for
 * both. One fixed table of system variables both registers their names and answers their values
 * from the program's globals. Helpers also pick an unused dated PDF name and turn the open
 * company's record into a one-row data source.
 */
#include "data/urelatorio.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/ulayouts.h"
#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/report/reportdatasource.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace {

// One system variable: the name the layouts use and the global it reads when asked.
struct VariavelSistema {
    const char *nome;
    const QString *valor; // nullptr: answered by the form, or empty
};

// Order and names as the layouts know them.
const VariavelSistema variaveisSistema[] = {
    {"EmpFantasia", &EmpresaFantasia},   {"EmpRazaoSocial", &EmpresaRazao},
    {"Usuario", &NomeUsuario},           {"NomeRel", nullptr},
    {"ContatoEmpresa", &TextoContato},   {"EndLogradouroEmp", &EmpresaEndereco},
    {"EndNumeroEmp", &EmpresaNumero},    {"EndBairroEmp", &EmpresaBairro},
    {"EndCepEmp", &EmpresaCep},          {"EndCidadeEmp", &EmpresaCidade},
    {"FoneEmp", &EmpresaFone},           {"FrequenciaEmp", &EmpresaFrequencia},
    {"TotalPaginas", nullptr},
};

const QString categoriaSistema = QStringLiteral("Variaveis Sistema");

} // namespace

void RegistraVariaveisSistema(Report *relatorio)
{
    QStringList nomes;
    for (const auto &v : variaveisSistema)
        nomes << QLatin1String(v.nome);
    // Clearing first drops any variables already on the report, so only the system category
    // remains.
    relatorio->variables().clear();
    relatorio->addVariables(categoriaSistema, nomes);
}

void ValorVariavelSistema(const QString &nome, QVariant &valor)
{
    // Asked for every expression of every printed row: compared without copies.
    for (const auto &v : variaveisSistema) {
        if (nome.compare(QLatin1String(v.nome), Qt::CaseInsensitive) != 0)
            continue;
        // The global is read at each request, so a changed user or company shows in the next
        // report. NomeRel leaves the value as the form set it; TotalPaginas is answered with empty
        // text.
        if (v.valor)
            valor = *v.valor;
        else if (nome.compare(QLatin1String("TotalPaginas"), Qt::CaseInsensitive) == 0)
            valor = QString();
    }
}

QString NomeArquivoPDF(const QString &base)
{
    // Callers write the folder separator the old way too.
    QString caminho = base;
    // Example: base "Rel\Vendas" becomes "Rel/Vendas", and its folder "Rel" is created when
    // missing; with D as DataSistema in ddMMyyyy, the loop tries Rel/Vendas_D_1.pdf, then _2, and
    // returns the first name that does not exist.
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString pasta = QFileInfo(caminho).path();
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta %1").arg(pasta).toStdString());
    const QString data = DataSistema.toString(QStringLiteral("ddMMyyyy"));
    for (int n = 1;; ++n) {
        const QString nome =
            caminho + QLatin1Char('_') + data + QLatin1Char('_') + QString::number(n) + ".pdf";
        if (!QFileInfo::exists(nome))
            return nome;
    }
}

QString FormataValorRelatorio(const QVariant &valor, const QString &mascara)
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    // Fractional numbers default to "#,##0.00"; an integer without a mask prints its plain digits
    // (1500 stays "1500"), and with one goes through FormatFloat as a double. Invalid and null
    // values give empty text; other types use the report's own formatting.
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(mascara.isEmpty() ? QStringLiteral("#,##0.00") : mascara,
                           valor.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return mascara.isEmpty() ? valor.toString() : FormatFloat(mascara, valor.toDouble());
    default:
        return Report::defaultFormat(valor, mascara);
    }
}

bool ImprimeRelatorio(Report *relatorio, const QString &arquivoLayout, bool design, bool pdf,
                      const QString &arquivoPDF)
{
    const QString caminho = BaixaLayout(arquivoLayout);
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        Aviso(QStringLiteral("Layout de relatório ") + QFileInfo(caminho).fileName() +
                  QStringLiteral(" não encontrado"),
              QStringLiteral("Atenção"));
        return false;
    }

    relatorio->loadFromFile(caminho);
    // A formatter the form installed before this call is kept; only a missing one gets
    // FormataValorRelatorio.
    if (!relatorio->formatter)
        relatorio->formatter = FormataValorRelatorio;
    // A form that does not answer the system variables itself still gets them.
    relatorio->fallbackValue = ValorVariavelSistema;
    RegistraVariaveisSistema(relatorio);

    if (design) {
        // The form's begin-document hook runs before the designer opens, so its setup is in place
        // while the layout is edited; design mode always returns false.
        if (relatorio->onBeginDoc)
            relatorio->onBeginDoc(*relatorio);
        ReportDesigner designer(relatorio, caminho);
        Environment::instance().execDialog(&designer);
        return false;
    }

    // Export is asked for by pdf or by a file name: with a name and pdf false, the report is
    // exported and then also previewed.
    const bool exportar = pdf || !EstaVazio(arquivoPDF);
    QString nomePDF = EstaVazio(arquivoPDF) ? QString() : arquivoPDF;
    if (exportar && nomePDF.isEmpty()) {
        nomePDF = Environment::instance().saveFileName(nullptr, QStringLiteral("Salvar PDF"),
                                                       PastaPDF, QStringLiteral("*.PDF"));
        // A cancelled dialog writes nothing and is no success.
        if (nomePDF.isEmpty())
            return false;
        // The suffix check ignores case: "rel.pdf" is kept, "rel" becomes "rel.PDF", and "rel.txt"
        // becomes "rel.txt.PDF".
        if (QLatin1Char('.') + QFileInfo(nomePDF).suffix().toUpper() != QLatin1String(".PDF"))
            nomePDF += QStringLiteral(".PDF");
    }

    // Lets the export and the preview share a single prepare() call.
    bool preparado = false;
    if (exportar) {
        relatorio->prepare();
        preparado = true;
        ReportRenderer::exportPdf(relatorio->prepared(), nomePDF, relatorio->layout().title);
    }
    if (!design && !pdf) {
        if (!preparado)
            relatorio->prepare();
        ReportPreview preview(relatorio->prepared(), relatorio->layout().title);
        Environment::instance().execDialog(&preview);
    }
    return true;
}

std::unique_ptr<TableDataSource> FonteEmpresaRelatorio()
{
    QStringList campos;
    QVariantList valores;
    // Without DM, with a closed query or with no row, the source has no columns and no row.
    if (DM && DM->qrempresas.isOpen() && !DM->qrempresas.isEmpty()) {
        const QSqlRecord r = DM->qrempresas.record();
        for (int i = 0; i < r.count(); ++i) {
            // Column names are upper-cased; the values come from the query's current record only.
            campos << r.fieldName(i).toUpper();
            valores << r.value(i);
        }
    }
    auto fonte = std::make_unique<TableDataSource>(QStringLiteral("qrempresas"), campos);
    if (!campos.isEmpty())
        fonte->addRow(valores);
    return fonte;
}
