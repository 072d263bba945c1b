/*
 * A dialog that collects the client statement's options (which totals, the currency of the
 * sub-total, and whether to show the price per thousand) plus a WhatsApp choice. Its three buttons
 * ("&Imprimir", "Editar", "Exportar PDF") all run one routine that differs only by Modo. That
 * routine writes the options into FormConta and asks the form to print, edit or produce a PDF.
 * When WhatsApp is checked, it names the file after the account code and sends it only after a
 * successful run. Errors from the form come back out with an "Erro: " prefix. FormConta must be
 * set before any click.
 */
#include "statements/uextratocliente.h"

#include "data/databaseerror.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "platform/widgets/radiogroup.h"
#include "statements/upesqcontacliente.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFextratocliente::TFextratocliente(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fextratocliente"));
    setWindowTitle(QStringLiteral("Extrado conta cliente"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildLayout();
    // Decided once, at construction, from NomeUsuario: only ADMIN gets layout editing.
    beditar->setEnabled(NomeUsuario == QLatin1String("ADMIN"));
}

void TFextratocliente::buildLayout()
{
    rdtotais = new RadioGroup(QStringLiteral("Totais ?"), {"Todos", "Real", "Ouro"});
    rdtotais->setObjectName(QStringLiteral("rdtotais"));
    rdsubtotal = new RadioGroup(QStringLiteral("Sub-Total em ?"), {"Real", "Fino"});
    rdsubtotal->setObjectName(QStringLiteral("rdsubtotal"));
    rdprecomil = new RadioGroup(QStringLiteral("Mostra preço do mil ?"), {"Sim", "Não"});
    rdprecomil->setObjectName(QStringLiteral("rdprecomil"));
    BREIMPRIMIR = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-print.png")),
                                  QStringLiteral("&Imprimir"));
    BREIMPRIMIR->setObjectName(QStringLiteral("BREIMPRIMIR"));
    beditar = new QPushButton(QIcon(QStringLiteral(":/icons/16/accessories-text-editor.png")),
                              QStringLiteral("Editar"));
    beditar->setObjectName(QStringLiteral("beditar"));
    bExportPDF = new QPushButton(QIcon(QStringLiteral(":/icons/16/x-office-document.png")),
                                 QStringLiteral("Exportar PDF"));
    bExportPDF->setObjectName(QStringLiteral("bExportPDF"));
    BSAIR = new QPushButton(QIcon(QStringLiteral(":/icons/16/system-log-out.png")),
                            QStringLiteral("&Sair"));
    BSAIR->setObjectName(QStringLiteral("BSAIR"));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));

    auto *opcoes = new QVBoxLayout;
    opcoes->addWidget(rdtotais);
    opcoes->addWidget(rdsubtotal);
    opcoes->addWidget(rdprecomil);
    opcoes->addWidget(chkWhatsApp);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BREIMPRIMIR, beditar, bExportPDF, BSAIR})
        botoes->addWidget(b);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(opcoes);
    principal->addLayout(botoes);

    connect(rdtotais, &RadioGroup::itemIndexChanged, this,
            [this](int i) { rdsubtotal->setVisible(i == 0); });
    connect(BREIMPRIMIR, &QPushButton::clicked, this, [this] { BREIMPRIMIRClick(Modo::Imprimir); });
    connect(beditar, &QPushButton::clicked, this, [this] { BREIMPRIMIRClick(Modo::Editar); });
    connect(bExportPDF, &QPushButton::clicked, this,
            [this] { BREIMPRIMIRClick(Modo::ExportarPDF); });
    // Confirmou is cleared before reject, so whoever opened the dialog can tell that Sair was
    // used.
    connect(BSAIR, &QPushButton::clicked, this, [this] {
        Confirmou = false;
        reject();
    });
}

void TFextratocliente::BREIMPRIMIRClick(Modo modo)
{
    if (!FormConta)
        return;
    const bool whatsapp = chkWhatsApp->isChecked();
    // WhatsApp forces PDF output whatever the button. For example, "Editar" with the box checked
    // passes editar true and pdf true.
    const bool pdf = modo == Modo::ExportarPDF || whatsapp;
    QString arquivo;
    // "Exportar PDF" without WhatsApp passes an empty file name to the form.
    if (whatsapp) {
        // The account code is trimmed, so an entry of " 123 " gives a name built from
        // "CONTA_CLIENTE_123" inside PastaPDF.
        arquivo = NomeArquivoPDF(QDir(PastaPDF).filePath(QStringLiteral("CONTA_CLIENTE_") +
                                                         FormConta->ecod->text().trimmed()));
    }
    FormConta->OpcaoTotais = rdtotais->itemIndex();
    FormConta->OpcaoSubTotal = rdsubtotal->itemIndex();
    FormConta->OpcaoPrecoMil = rdprecomil->itemIndex();
    try {
        const bool ok = FormConta->imprimirExtratoCliente(modo == Modo::Editar, pdf, arquivo);
        if (ok && whatsapp)
            EnviarArquivoWhatsApp(this, arquivo);
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    } catch (const std::exception &e) {
        throw std::runtime_error(("Erro: " + QString::fromUtf8(e.what())).toStdString());
    }
}
