/*
 * A dialog that collects the cash statement's options (whether to show the price per thousand and
 * the print style) and whether to send the result by WhatsApp, then hands the printing to the cash
 * book form in FormConta. The constructor builds the widgets, and both "&Imprimir" and "Editar"
 * run one routine that differs only in the editing flag. That routine copies the chosen indexes
 * into FormConta, stops when there is nothing to print, and names a PDF under PastaPDF only when
 * WhatsApp is checked. FormConta must be set before any click, since without it a click does
 * nothing.
 */
#include "statements/uextratocaixa.h"

#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "platform/widgets/radiogroup.h"
#include "statements/upesqconta.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFextratocaixa::TFextratocaixa(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fextratocaixa"));
    setWindowTitle(QStringLiteral("Extrato de Caixa"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildLayout();
    // Checked once, at construction: the button follows the user in NomeUsuario at that moment,
    // not any later change.
    beditar->setEnabled(NomeUsuario == QLatin1String("ADMIN"));
}

void TFextratocaixa::buildLayout()
{
    rdprecomil = new RadioGroup(QStringLiteral("Mostra preço do mil ?"), {"Sim", "Não"});
    rdprecomil->setObjectName(QStringLiteral("rdprecomil"));
    rdestilo = new RadioGroup(QStringLiteral("Estilo impressão ?"), {"Normal", "Extendido"});
    rdestilo->setObjectName(QStringLiteral("rdestilo"));
    BREIMPRIMIR = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-print.png")),
                                  QStringLiteral("&Imprimir"));
    BREIMPRIMIR->setObjectName(QStringLiteral("BREIMPRIMIR"));
    beditar = new QPushButton(QIcon(QStringLiteral(":/icons/16/accessories-text-editor.png")),
                              QStringLiteral("Editar"));
    beditar->setObjectName(QStringLiteral("beditar"));
    BSAIR = new QPushButton(QIcon(QStringLiteral(":/icons/16/system-log-out.png")),
                            QStringLiteral("&Sair"));
    BSAIR->setObjectName(QStringLiteral("BSAIR"));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));

    auto *opcoes = new QHBoxLayout;
    opcoes->addWidget(rdprecomil);
    opcoes->addWidget(rdestilo);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {BREIMPRIMIR, beditar, BSAIR})
        botoes->addWidget(b);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(opcoes);
    principal->addWidget(chkWhatsApp);
    principal->addLayout(botoes);

    // Both buttons share one routine, and only "Editar" passes true for editing.
    connect(BREIMPRIMIR, &QPushButton::clicked, this, [this] { BREIMPRIMIRClick(false); });
    connect(beditar, &QPushButton::clicked, this, [this] { BREIMPRIMIRClick(true); });
    connect(BSAIR, &QPushButton::clicked, this, &QDialog::reject);
}

void TFextratocaixa::BREIMPRIMIRClick(bool editar)
{
    if (!FormConta)
        return;
    // The options are written into the form before checarImpressao, so whatever the form prints
    // uses the current choices.
    FormConta->OpcaoPrecoMil = rdprecomil->itemIndex();
    FormConta->OpcaoEstilo = rdestilo->itemIndex();
    const bool whatsapp = chkWhatsApp->isChecked();
    // The file is named only once there is something to print.
    if (!FormConta->checarImpressao())
        return;
    const QString arquivo =
        whatsapp ? NomeArquivoPDF(QDir(PastaPDF).filePath(QStringLiteral("REL_CAIXA"))) : QString();
    // The file is sent only when printing reports success, so a failed or cancelled print sends
    // nothing.
    if (FormConta->imprimirExtratoCaixa(editar, whatsapp, arquivo) && whatsapp)
        EnviarArquivoWhatsApp(this, arquivo);
}
