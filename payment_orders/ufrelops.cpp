/*
 * A frameless dialog that chooses a report layout from two radio groups and runs the list form's
 * report with it. Imprimir attaches the list's TbOp_temp dataset and a company source to the
 * report, runs it, optionally sends the PDF by WhatsApp, and then detaches them again. Report
 * variables are looked up as system variables first and then as OPS variables read from the
 * current order. The caller must set FormRelatorio before any button is clicked.
 */
#include "payment_orders/ufrelops.h"
#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "payment_orders/uopcomponentes.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/urelopsregras.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "whatsapp/uwappmensagem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlField>
#include <QVBoxLayout>
#include <memory>

namespace
{

QRadioButton *Opcao(const QString &nome, const QString &texto, QWidget *dono)
{
    auto *r = new QRadioButton(texto, dono);
    r->setObjectName(nome);
    return r;
}

} // namespace

TFrelOps::TFrelOps(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrelOps"));
    setWindowTitle(QStringLiteral("Relatório de OPS"));
    buildLayout();
    // The comparison is exact and case-sensitive, so only the user named ADMIN can open the layout
    // designer.
    btEditarLayout->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    // The three buttons map to Imprimir(design, pdf) as follows: print (false, false), PDF export
    // (false, true), designer (true, false).
    connect(btImprimir, &QPushButton::clicked, this, [this] { Imprimir(false, false); });
    connect(btExportarPDF, &QPushButton::clicked, this, [this] { Imprimir(false, true); });
    connect(btEditarLayout, &QPushButton::clicked, this, [this] { Imprimir(true, false); });
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrelOps::buildLayout()
{
    rbModelo1 = Opcao(QStringLiteral("rbModelo1"), QStringLiteral("Modelo 1"), this);
    rbModelo2 = Opcao(QStringLiteral("rbModelo2"), QStringLiteral("Modelo 2"), this);
    rbModelo3 = Opcao(QStringLiteral("rbModelo3"), QStringLiteral("Modelo 3"), this);
    rbNormal = Opcao(QStringLiteral("rbNormal"), QStringLiteral("Normal"), this);
    rbExtendido = Opcao(QStringLiteral("rbExtendido"), QStringLiteral("Extendido"), this);
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"), this);
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));
    btImprimir = Botao(QStringLiteral("btImprimir"), QStringLiteral("&Imprimir"), this);
    btImprimir->setIcon(QIcon(QStringLiteral(":/icons/16/document-print.png")));
    btExportarPDF = Botao(QStringLiteral("btExportarPDF"), QStringLiteral("Exportar PDF"), this);
    btEditarLayout = Botao(QStringLiteral("btEditarLayout"), QStringLiteral("Editar Layout"), this);
    btSair = Botao(QStringLiteral("btSair"), QStringLiteral("&Sair"), this);

    auto *modelo = new QGroupBox(QStringLiteral("Modelo de impressão ?"), this);
    modelo->setObjectName(QStringLiteral("RadioGroup1"));
    auto *grade = new QGridLayout(modelo);
    grade->addWidget(rbModelo1, 0, 0);
    grade->addWidget(rbModelo2, 0, 1);
    grade->addWidget(rbModelo3, 1, 0);
    auto *estilo = new QGroupBox(QStringLiteral("Estilo de impressão ?"), this);
    estilo->setObjectName(QStringLiteral("RadioGroup2"));
    auto *linhaEstilo = new QHBoxLayout(estilo);
    linhaEstilo->addWidget(rbNormal);
    linhaEstilo->addWidget(rbExtendido);
    // Each group is exclusive on its own.
    for (const auto &grupo : {QList<QRadioButton *>{rbModelo1, rbModelo2, rbModelo3},
                              QList<QRadioButton *>{rbNormal, rbExtendido}}) {
        auto *g = new QButtonGroup(this);
        for (QRadioButton *r : grupo)
            g->addButton(r);
    }
    // These defaults make arquivoLayout return LayoutRelatorioOPS(1, false) until the user changes
    // either group.
    rbModelo1->setChecked(true);
    rbNormal->setChecked(true);

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {btImprimir, btExportarPDF, btEditarLayout, btSair})
        botoes->addWidget(b);
    auto *moldura = new QGroupBox(this); // the borderless window's edge
    auto *corpo = new QVBoxLayout(moldura);
    corpo->addWidget(modelo);
    corpo->addWidget(estilo);
    corpo->addWidget(chkWhatsApp);
    corpo->addLayout(botoes);
    auto *principal = new QVBoxLayout(this);
    // Zero margins let the frame group box fill the whole borderless window.
    principal->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(moldura);
}

void TFrelOps::showEvent(QShowEvent *event)
{
    // Centred on the desktop, not on the list.
    if (QScreen *tela = screen()) {
        // frameGeometry covers the whole window, so moving its top-left corner centres all of it
        // within the screen's available area.
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(event);
}

QString TFrelOps::arquivoLayout() const
{
    // Model 3 is tested before 2, and 1 is used when neither is checked. For example, Modelo 2
    // with Extendido gives LayoutRelatorioOPS(2, true).
    const int modelo = rbModelo3->isChecked() ? 3 : rbModelo2->isChecked() ? 2 : 1;
    return LayoutRelatorioOPS(modelo, rbExtendido->isChecked());
}

void TFrelOps::Imprimir(bool design, bool pdf)
{
    // Without the list form there is no report and no dataset, so the click does nothing.
    if (!FormRelatorio)
        return;
    const QString layout = arquivoLayout();
    const bool envia = chkWhatsApp->isChecked();
    QString arquivoPDF;
    if (envia) {
        // A WhatsApp send forces PDF output even from the print or layout button, because it needs
        // a file to attach.
        pdf = true;
        arquivoPDF = NomeArquivoPDF(PastaPDF + QStringLiteral("/OPS"));
    }

    Report *relatorio = FormRelatorio->frReport1;
    DatasetSource ordens(QStringLiteral("TbOp_temp"), FormRelatorio->TbOp_temp);
    const std::unique_ptr<TableDataSource> empresa = FonteEmpresaRelatorio();
    relatorio->clearDataSources();
    relatorio->addDataSource(&ordens);
    relatorio->addDataSource(empresa.get());
    // ordens is captured by reference and lives on this routine's stack, which is why the guard
    // below clears onGetValue. A name that is also a system variable gets the system value, and
    // the OPS lookup is skipped.
    relatorio->onGetValue = [&ordens](const QString &nome, QVariant &valor) {
        ValorVariavelSistema(nome, valor);
        if (valor.isValid())
            return;
        ValorVariavelOPS(
            nome, [&ordens](const QString &coluna) { return ordens.value(coluna); }, valor);
    };
    // Declared for the designer's variable list.
    relatorio->onBeginDoc = [](Report &r) {
        r.addVariables(QStringLiteral("Variaveis OPS"), VariaveisOPS());
    };
    // The sources live only while this routine runs.
    const auto limpa = qScopeGuard([relatorio] {
        relatorio->clearDataSources();
        relatorio->onGetValue = nullptr;
        relatorio->onBeginDoc = nullptr;
    });

    try {
        const bool rodou = ImprimeRelatorio(relatorio, layout, design, pdf, arquivoPDF);
        // The file is sent only when ImprimeRelatorio answered true.
        if (envia && rodou)
            EnviarArquivoWhatsApp(this, arquivoPDF);
    } catch (const DatabaseError &e) {
        // A DatabaseError keeps its type and SQL code and gets only the prefix; other standard
        // exceptions become a plain runtime_error, and anything else passes through untouched.
        throw DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    } catch (const std::exception &e) {
        throw std::runtime_error("Erro: " + std::string(e.what()));
    }
}
