/*
 * Builds the "Modelo Extrato" dialog: a two-choice style group set to "Normal", a WhatsApp
 * checkbox and four buttons. Each button calls escolher with its action, which stores it in Tag
 * and accepts the dialog. Even "&Sair" therefore ends with an accepted result, so the caller tells
 * the choices apart by Tag and not by the dialog result.
 */
#include "statements/upesquisaentradaouroselext.h"

#include "data/ufuncoes.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/radiogroup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFpesquisaentradaouroselext::TFpesquisaentradaouroselext(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fpesquisaentradaouroselext"));
    setWindowTitle(QStringLiteral("Modelo Extrato"));
    rdestilo = new RadioGroup(QStringLiteral("Estilo impressão ?"), {"Normal", "Saldo Entregue"},
                              Qt::Vertical);
    rdestilo->setObjectName(QStringLiteral("rdestilo"));
    rdestilo->setItemIndex(0);
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));
    // With autoDefault off, a focused button does not become the dialog's default. Enter on the
    // buttons is handled by EnterNavigation below.
    const auto botao = [this](const QString &nome, const QString &texto, const QString &icone,
                              int acao) {
        auto *b = new QPushButton(QIcon(icone), texto);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, acao] { escolher(acao); });
        return b;
    };
    bimprimir = botao(QStringLiteral("bimprimir"), QStringLiteral("&Imprimir"),
                      QStringLiteral(":/icons/16/document-print.png"), Imprimir);
    beditar = botao(QStringLiteral("beditar"), QStringLiteral("Editar"),
                    QStringLiteral(":/icons/16/document-properties.png"), Editar);
    // Editar stays visible but is disabled for any user other than ADMIN.
    beditar->setEnabled(NomeUsuario == QLatin1String("ADMIN"));
    bexportar = botao(QStringLiteral("bexportar"), QStringLiteral("Exportar PDF"),
                      QStringLiteral(":/icons/16/x-office-document.png"), ExportarPDF);
    bsair = botao(QStringLiteral("bsair"), QStringLiteral("&Sair"),
                  QStringLiteral(":/icons/16/system-log-out.png"), Sair);

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bimprimir, beditar, bexportar, bsair})
        botoes->addWidget(b);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(rdestilo);
    principal->addWidget(chkWhatsApp);
    principal->addLayout(botoes);

    auto *navegacao = new EnterNavigation(this);
    for (QPushButton *b : {bimprimir, beditar, bexportar, bsair})
        navegacao->keepEnter(b);
    bimprimir->setFocus();
}

void TFpesquisaentradaouroselext::escolher(int acao)
{
    // Tag is set before accept, so it already holds the choice when the caller's exec returns.
    Tag = acao;
    accept();
}
