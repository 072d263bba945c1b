/*
 * Provides the common body of the search pickers. It builds the title line, the search box, the
 * Pesquisar button and the two radios. A subclass inserts its item view with montar and reacts to
 * Pesquisar through the pure virtual pesquisar. F1 to F4 are caught by an event filter on the
 * dialog and on each of its controls, so they work wherever the focus is. Enter and Esc go through
 * the shared EnterNavigation, which the subclass extends with its own handlers.
 */
#include "registries/upesqpadrao.h"

#include "platform/widgets/enternavigation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFPesqPadrao::TFPesqPadrao(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The widgets must exist before the navigation is set up, since the lines below register
    // epesquisa, BitBtn1 and the radios with it.
    buildLayout();
    Navegacao = new EnterNavigation(this);
    Navegacao->closeOnEscape(epesquisa);
    Navegacao->keepEnter(BitBtn1);
    for (QRadioButton *radio : {RadioButton1, RadioButton2})
        Navegacao->onEnter(radio, [this] {
            epesquisa->setFocus();
            return EnterNavigation::Stay;
        });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { pesquisar(); });
}

void TFPesqPadrao::buildLayout()
{
    Label1 = new QLabel(QStringLiteral("F-4 Foco nos itens:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);

    Label2 = new QLabel(QStringLiteral("F-3 Conteúdo Pesquisado:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    epesquisa = new QLineEdit(this);
    epesquisa->setObjectName(QStringLiteral("epesquisa"));
    epesquisa->setMaxLength(60);
    BitBtn1 = new QPushButton(QStringLiteral("Pesquisar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Not auto-default, so taking the focus does not make the button the dialog's default for
    // Enter; the search runs through its clicked signal.
    BitBtn1->setAutoDefault(false);
    RadioButton1 = new QRadioButton(QStringLiteral("F-1 Descrição"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Description search is the starting choice; porCodigo reads RadioButton2.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("F-2 Código"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));

    auto *painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setFrameShape(QFrame::StyledPanel);
    auto *busca = new QHBoxLayout;
    busca->addWidget(epesquisa, 1);
    busca->addWidget(BitBtn1);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addStretch(1);
    auto *fundo = new QVBoxLayout(painel);
    fundo->addWidget(Label2);
    fundo->addLayout(busca);
    fundo->addLayout(radios);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(painel); // the items go above it (montar)
}

void TFPesqPadrao::montar(QWidget *itens)
{
    m_itens = itens;
    // Index 1 lies between Label1 at 0 and the panel. The cast relies on the dialog's layout being
    // the QVBoxLayout made in buildLayout, and the stretch of 1 gives the items all the spare
    // height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, itens, 1);
    // Tab runs from the search box through the button and the radios to the items.
    setTabOrder(epesquisa, BitBtn1);
    setTabOrder(BitBtn1, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, itens);
    // The filter goes on the dialog and on every control, so the function keys are seen whichever
    // of them holds the focus.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(epesquisa),
                       static_cast<QWidget *>(BitBtn1), static_cast<QWidget *>(RadioButton1),
                       static_cast<QWidget *>(RadioButton2), itens})
        w->installEventFilter(this);
    // The search box starts with the focus.
    epesquisa->setFocus();
}

bool TFPesqPadrao::porCodigo() const
{
    return RadioButton2->isChecked();
}

bool TFPesqPadrao::eventFilter(QObject *watched, QEvent *event)
{
    // Only unmodified key presses are taken, so Shift+F1 or Ctrl+F4 pass on to the normal
    // handling. A taken key returns true and goes no further.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier &&
        teclaDeFuncao(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFPesqPadrao::teclaDeFuncao(int key)
{
    switch (key) {
    // A radio button that takes the focus from the keyboard is also chosen.
    case Qt::Key_F1:
        RadioButton1->setFocus();
        RadioButton1->setChecked(true);
        return true;
    case Qt::Key_F2:
        RadioButton2->setFocus();
        RadioButton2->setChecked(true);
        return true;
    case Qt::Key_F3:
        epesquisa->setFocus();
        return true;
    // Before montar there are no items: F4 is still consumed but does nothing.
    case Qt::Key_F4:
        if (m_itens)
            m_itens->setFocus();
        return true;
    default:
        // Any other key is left to the normal handling.
        return false;
    }
}
