/*
 * A dialog that exports the orders of a list to a spreadsheet file. It loads folder, format and
 * model from the ini file on its first show, and saves them whenever it closes by any route.
 * Exportar runs GeraPlanilha, which builds the whole workbook in memory, writes it to a file named
 * from the prefix and the system date, and reports the outcome with Aviso. Only a written file's
 * name lands in ArquivoGerado, and Exportar sends that name by WhatsApp when the box is checked.
 */
#include "payment_orders/ugerarplanilha.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "payment_orders/ugerarplanilharegras.h"
#include "platform/env/environment.h"
#include "platform/spreadsheet/spreadsheetwriter.h"
#include "platform/widgets/datagrid.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString kSecao = QStringLiteral("PesqOP");
const QString kConfLocais = QStringLiteral("ConfLocais.ini");
const QString kAtencao = QStringLiteral("Atenção");
// This is one past the four combo items (0 to 3), so it can never be mistaken for an item index.
constexpr int kFormatoHtml = 4;

QString PastaPadrao()
{
    // The folder name is joined to PastaSistema with no separator added.
    return PastaSistema + QStringLiteral("planilhas");
}

} // namespace

TfrmGerarPlanilha::TfrmGerarPlanilha(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGerarPlanilha"));
    setWindowTitle(QStringLiteral("Exportar Planilha"));
    buildLayout();
    connect(btPasta, &QToolButton::clicked, this, &TfrmGerarPlanilha::escolherPasta);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGerarPlanilha::Exportar);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGerarPlanilha::buildLayout()
{
    editFormato = new QComboBox(this);
    editFormato->setObjectName(QStringLiteral("editFormato"));
    editFormato->addItems({QStringLiteral("Excel 2 "), QStringLiteral("Excel 5"),
                           QStringLiteral("Excel 8"), QStringLiteral("Libre Office")});
    editModelo = new QComboBox(this);
    editModelo->setObjectName(QStringLiteral("editModelo"));
    editModelo->addItems({QStringLiteral("Padrão"), QStringLiteral("Depósito")});
    // This default lasts only until the first show, when lerConfiguracao replaces it.
    editModelo->setCurrentIndex(1);
    DirectoryEdit1 = new QLineEdit(this);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    DirectoryEdit1->setMinimumWidth(360);
    btPasta = new QToolButton(this);
    btPasta->setObjectName(QStringLiteral("btPasta"));
    btPasta->setText(QStringLiteral("..."));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"), this);
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));
    BitBtn1 = new QPushButton(QStringLiteral("Exportar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/16/x-office-spreadsheet.png")));
    BitBtn2 = new QPushButton(QStringLiteral("Sair"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault off, pressing Enter in the folder box presses neither button.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *pasta = new QHBoxLayout;
    pasta->addWidget(DirectoryEdit1, 1);
    pasta->addWidget(btPasta);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Formato"), editFormato);
    campos->addRow(QStringLiteral("Modelo"), editModelo);
    campos->addRow(QStringLiteral("Arquivo a ser gerado:"), pasta);
    campos->addRow(QString(), chkWhatsApp);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addLayout(botoes);
}

void TfrmGerarPlanilha::showEvent(QShowEvent *event)
{
    // The settings are read once only, so hiding and showing the dialog again keeps the user's
    // current choices.
    if (!m_configuracaoLida) {
        m_configuracaoLida = true;
        lerConfiguracao();
    }
    QDialog::showEvent(event);
}

void TfrmGerarPlanilha::lerConfiguracao()
{
    QString pasta = LeIniTexto(kSecao, kConfLocais, QStringLiteral("DirExporta"), QString());
    // A stored folder that is blank or only spaces falls back to the default folder.
    if (pasta.trimmed().isEmpty())
        pasta = PastaPadrao();
    DirectoryEdit1->setText(pasta);
    // Any value outside 0 to 3 other than 4 selects item 0. For example, a stored 7 gives "Excel 2
    // ", and a stored 4 leaves the box blank.
    const int formato = LeIniInteiro(kSecao, kConfLocais, QStringLiteral("FormatoExporta"));
    // The HTML table has no item: the box stays blank while it is the stored choice.
    if (formato == kFormatoHtml)
        editFormato->setCurrentIndex(-1);
    else
        editFormato->setCurrentIndex(formato >= 0 && formato < editFormato->count() ? formato : 0);
    const int modelo = LeIniInteiro(kSecao, kConfLocais, QStringLiteral("ModeloExporta"));
    editModelo->setCurrentIndex(modelo >= 0 && modelo < editModelo->count() ? modelo : 0);
}

void TfrmGerarPlanilha::gravarConfiguracao()
{
    GravaIniTexto(kSecao, kConfLocais, QStringLiteral("DirExporta"), DirectoryEdit1->text());
    GravaIniInteiro(kSecao, kConfLocais, QStringLiteral("FormatoExporta"), formatoEscolhido());
    // qMax stores 0 rather than -1 when no model item is selected.
    GravaIniInteiro(kSecao, kConfLocais, QStringLiteral("ModeloExporta"),
                    qMax(0, editModelo->currentIndex()));
}

void TfrmGerarPlanilha::done(int resultado)
{
    // done runs for Sair, Esc and the window's close alike, so the settings are saved even after a
    // failed export.
    gravarConfiguracao();
    QDialog::done(resultado);
}

int TfrmGerarPlanilha::formatoEscolhido() const
{
    // The index can only be -1 when lerConfiguracao set it from a stored 4, because the user
    // cannot pick a blank item; the HTML choice therefore stays until another format is picked.
    return editFormato->currentIndex() < 0 ? kFormatoHtml : editFormato->currentIndex();
}

void TfrmGerarPlanilha::escolherPasta()
{
    const QString pasta = Environment::instance().directoryName(
        this, QStringLiteral("Arquivo a ser gerado:"), DirectoryEdit1->text());
    if (!pasta.isEmpty())
        DirectoryEdit1->setText(QDir::toNativeSeparators(pasta));
}

void TfrmGerarPlanilha::Exportar()
{
    GeraPlanilha();
    // ArquivoGerado is empty after any failure, so a failed export never sends a stale file.
    if (chkWhatsApp->isChecked() && !ArquivoGerado.isEmpty())
        EnviarArquivoWhatsApp(this, ArquivoGerado);
}

void TfrmGerarPlanilha::GeraPlanilha()
{
    // The name is cleared first so that an early return cannot leave the name from an earlier
    // export.
    ArquivoGerado.clear();
    const auto falhou = [] { Aviso(QStringLiteral("Erro gerando arquivo"), kAtencao); };

    QString pasta = QDir::fromNativeSeparators(DirectoryEdit1->text().trimmed());
    if (pasta.isEmpty())
        pasta = PastaPadrao();
    // mkpath also succeeds when the folder already exists, so false means it could not be created.
    if (!QDir().mkpath(pasta)) {
        falhou();
        return;
    }
    const Spreadsheet::FileFormat formato = FormatoPlanilha(formatoEscolhido());
    // cleanPath removes a trailing or doubled separator before the file name is joined to the
    // folder.
    const QString nome = NomeArquivoPlanilha(QDir::cleanPath(pasta), PrefixoExporta, DataSistema,
                                             Spreadsheet::fileExtension(formato));
    // Depósito, or Padrão with no grid set, uses the deposit columns. Only Padrão with a grid
    // copies the grid's columns.
    const QList<ColunaPlanilha> colunas = editModelo->currentIndex() == 1 || !GridExporta
                                              ? ColunasDeposito()
                                              : ColunasPadrao(GridExporta->columns(), DadosExporta);

    // Filled whole before anything is written: a failure leaves no half sheet behind.
    Spreadsheet::Workbook livro;
    try {
        // Company name and city are left empty when the data module is missing or its company
        // query is closed or empty.
        const bool empresa = DM && DM->qrempresas.isOpen() && !DM->qrempresas.isEmpty();
        livro = MontaPlanilhaOPS(
            colunas, DadosExporta,
            empresa ? DM->qrempresas.asString(QStringLiteral("FANTASIA")) : QString(),
            empresa ? DM->qrempresas.asString(QStringLiteral("CIDADE")) : QString(),
            DataLancamento);
    } catch (...) {
        falhou();
        throw;
    }
    QString erro;
    // Success also requires the file to exist afterwards. The writer's error text is collected but
    // never shown; the user sees only the generic message.
    if (!Spreadsheet::writeWorkbook(livro, nome, formato, &erro,
                                    QLocale(QLocale::Portuguese, QLocale::Brazil)) ||
        !QFileInfo(nome).isFile()) {
        falhou();
        return;
    }
    ArquivoGerado = nome;
    // A carriage return puts the file's path on a line of its own under the message.
    Aviso(QStringLiteral("Arquivo gerado com sucesso.") + QLatin1Char('\r') + nome, kAtencao);
}
