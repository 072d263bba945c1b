/*
 * Builds a frameless dialog with a bold title over a column of six buttons. Five of them pass a
 * named action to the main window's action registry when clicked, and the last closes the dialog.
 * A single lambda creates each button and stores it in its public pointer field, so every field is
 * set once the constructor returns.
 */
#include "postings/analisemenu.h"

#include "platform/env/mainwindowactions.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFAnaliseMenu::TFAnaliseMenu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAnaliseMenu"));
    setWindowTitle(QStringLiteral("Menu"));
    // Without a title bar, the styled frame built below is what gives the dialog a visible border.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto *moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::StyledPanel);
    auto *coluna = new QVBoxLayout(moldura);
    coluna->setContentsMargins(16, 12, 16, 12);
    coluna->setSpacing(8);
    auto *titulo = new QLabel(QStringLiteral("Administrador"), moldura);
    titulo->setAlignment(Qt::AlignCenter);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    titulo->setFont(negrito);
    coluna->addWidget(titulo);

    // The button pointer is taken by reference so the lambda writes into the member field.
    // autoDefault off keeps Enter from pressing a button. An empty action name leaves the button
    // unconnected, which is why BFechar gets its own connection afterwards.
    const auto botao = [&](QPushButton *&b, const char *nome, const QString &texto,
                           const QString &acao) {
        b = new QPushButton(texto, moldura);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        b->setMinimumSize(240, 40);
        coluna->addWidget(b);
        if (acao.isEmpty())
            return;
        // The action name is captured by value and the registry is looked up at click time, so a
        // missing instance makes the click do nothing.
        connect(b, &QPushButton::clicked, this, [acao] {
            if (MainWindowActions *acoes = MainWindowActions::instance())
                acoes->runActionUnchecked(acao);
        });
    };
    botao(BConfiguracoes, "BConfiguracoes", QStringLiteral("Configurações Locais"),
          QStringLiteral("actK008"));
    botao(BParametros, "BParametros", QStringLiteral("Parâmetros"), QStringLiteral("actK003"));
    botao(BUsuarios, "BUsuarios", QStringLiteral("Usuários"), QStringLiteral("actC002"));
    botao(BEmpresa, "BEmpresa", QStringLiteral("Empresa"), QStringLiteral("actC006"));
    botao(BBackup, "BBackup", QStringLiteral("Back-Up"), QStringLiteral("actK009"));
    botao(BFechar, "BFechar", QStringLiteral("Fechar"), QString());
    connect(BFechar, &QPushButton::clicked, this, &QDialog::close);

    // Zero margins let the frame fill the whole dialog.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(moldura);
}
