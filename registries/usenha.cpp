/*
 * Implements the log-in dialog and the administrator prompt, which share a password echo style and
 * an Enter/Escape key scheme set up through event filters. At log-in, the user list is loaded when
 * the dialog is built. Pressing Acessar checks the name "ADMIN" against the password of the day,
 * and any other name against the active user's stored password, converting an old stored value to
 * the hash on success. A successful log-in fills the session globals, sets Confirmou and accepts
 * the dialog. The third failed try rejects it.
 */
#include "registries/usenha.h"

#include "data/databaseerror.h"
#include "data/ufuncoes.h"
#include "data/ulogerro.h"
#include "data/usenhas.h"
#include "platform/env/environment.h"

#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

// The resource initialiser must be called from the global namespace.
static void IniciarRecursosSenha()
{
    Q_INIT_RESOURCE(icons);
}

namespace
{
// Answers only the password-character hint itself and leaves every other hint to the base style.
class EstiloEcoSenha : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool EhEnter(const QKeyEvent *tecla)
{
    return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
}
} // namespace

void AplicarEcoSenha(QLineEdit *edit)
{
    // One style for every password edit; it lives as long as the program.
    static auto *estilo = new EstiloEcoSenha;
    edit->setStyle(estilo);
    edit->setEchoMode(QLineEdit::Password);
    // Characters typed past 50 are not accepted by the edit.
    edit->setMaxLength(50);
}

// ---- TFsenha

TFsenha::TFsenha(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fsenha"));
    setWindowTitle(QStringLiteral("Acesso ao sistema"));
    // With no title bar, the Sair button and the Escape key handled in eventFilter are the only
    // ways out.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    buildLayout();

    // Acessar is enabled only while EstaVazio reports the typed password as not empty.
    connect(esenha, &QLineEdit::textChanged, this,
            [this](const QString &texto) { btAcessar->setEnabled(!EstaVazio(texto)); });
    connect(btAcessar, &QPushButton::clicked, this, &TFsenha::btacessarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Both filters take over Enter and Escape, so focus moves between the fields instead of the
    // dialog acting on the key.
    cbusuario->installEventFilter(this);
    esenha->installEventFilter(this);

    // Runs last, because it fills cbusuario, which buildLayout has just created.
    carregausuarios();
}

void TFsenha::buildLayout()
{
    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setAlignment(Qt::AlignCenter);
    // The icons resource is registered before the pixmap is read from its ":/" path.
    IniciarRecursosSenha();
    image1->setPixmap(QPixmap(QStringLiteral(":/icons/32/system-lock-screen.png")));
    auto *label3 = new QLabel(QStringLiteral("Bem vindo ao sistema"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    QFont grande = label3->font();
    grande.setPointSize(grande.pointSize() + 6);
    grande.setBold(true);
    label3->setFont(grande);

    cbusuario = new QComboBox(this);
    cbusuario->setObjectName(QStringLiteral("cbusuario"));
    cbusuario->setEditable(true);
    // A typed name that is not in the list is not added as an item; currentText still returns it.
    cbusuario->setInsertPolicy(QComboBox::NoInsert);
    cbusuario->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // Letter case counts in a name: "admin" is not completed, nor taken, as "ADMIN".
    cbusuario->completer()->setCaseSensitivity(Qt::CaseSensitive);
    esenha = new QLineEdit(this);
    esenha->setObjectName(QStringLiteral("esenha"));
    AplicarEcoSenha(esenha);

    btAcessar = new QPushButton(QStringLiteral("Acessar"), this);
    btAcessar->setObjectName(QStringLiteral("btAcessar"));
    btAcessar->setEnabled(false);
    btCancelar = new QPushButton(QStringLiteral("Sair"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    lversao = new QLabel(this);
    lversao->setObjectName(QStringLiteral("lversao"));
    lversao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *label1 = new QLabel(QStringLiteral("Usuário"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Senha"), this);
    label2->setObjectName(QStringLiteral("Label2"));

    auto *campos = new QGridLayout;
    campos->addWidget(label1, 0, 0);
    campos->addWidget(cbusuario, 0, 1);
    campos->addWidget(label2, 1, 0);
    campos->addWidget(esenha, 1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btAcessar);
    botoes->addWidget(btCancelar);

    auto *moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::StyledPanel);
    auto *conteudo = new QVBoxLayout(moldura);
    conteudo->addWidget(image1);
    conteudo->addWidget(label3, 0, Qt::AlignCenter);
    conteudo->addSpacing(12);
    conteudo->addLayout(campos);
    conteudo->addLayout(botoes);
    conteudo->addWidget(lversao);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(moldura);
    setMinimumWidth(380);
}

void TFsenha::carregausuarios()
{
    // The company is fixed to "1" before the built-in user is ensured and the names are listed.
    CodEmpresa = QStringLiteral("1");
    GarantirUsuarioAdmin();
    cbusuario->clear();
    cbusuario->addItems(NomesUsuariosAtivos());
    // The box starts empty: a name typed over a preselected one would be appended to it.
    cbusuario->setCurrentIndex(-1);
}

bool TFsenha::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    if (watched == cbusuario) {
        if (EhEnter(tecla)) {
            esenha->setFocus();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    } else if (watched == esenha) {
        if (EhEnter(tecla)) {
            // Enter is consumed either way. With a blank password focus stays on the edit, and the
            // log-in itself happens only when Acessar is clicked.
            if (btAcessar->isEnabled())
                btAcessar->setFocus();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            cbusuario->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFsenha::btacessarClick()
{
    // Blank passwords never log in, whatever the button's state.
    if (EstaVazio(esenha->text()))
        return;
    // The text as typed or picked, compared case-sensitively, so "admin" does not take the
    // administrator path.
    const QString nome = cbusuario->currentText();
    if (nome == QLatin1String("ADMIN")) {
        if (ConfereSenhaDoDia(esenha->text()))
            entrarComoAdmin();
        else
            tentativaFalhou();
        return;
    }

    UsuarioAcesso usuario;
    // An unknown or inactive name returns without counting a failed try.
    if (!BuscarUsuarioAtivo(nome, &usuario))
        return;
    switch (ConferirSenha(esenha->text(), usuario.senha)) {
    case ConferenciaSenha::Invalida:
        tentativaFalhou();
        return;
    case ConferenciaSenha::ValidaAntiga:
        // The old scrambled value is replaced by the hash. A hash that cannot be stored does
        // not lock the user out: it is logged and tried again at the next log-in.
        try {
            GravarSenhaUsuario(usuario.codEmpresa, usuario.codigo, esenha->text());
        } catch (const DatabaseError &e) {
            // A lost connection is rethrown to the caller; any other database error is only
            // logged.
            if (ConexaoPerdida(e.message()))
                throw;
            GravarLogErro(QStringLiteral("Senha do usuário %1 não convertida").arg(usuario.usuario),
                          e.message(), {});
        } catch (const std::exception &e) {
            GravarLogErro(QStringLiteral("Senha do usuário %1 não convertida").arg(usuario.usuario),
                          QString::fromLocal8Bit(e.what()), {});
        }
        break;
    case ConferenciaSenha::Valida:
        break;
    }
    // Reached for both Valida and ValidaAntiga, even when converting the stored password failed.
    entrarComoUsuario(usuario);
}

void TFsenha::entrarComoAdmin()
{
    NomeUsuario = QStringLiteral("ADMIN");
    // The built-in user's own row, so that its audit rows and last access land there.
    const UsuarioAcesso admin = UsuarioAdmin();
    CodUsuario = admin.codigo;
    m_datas = admin.datas;
    CodEmpresa = QStringLiteral("1");
    // The administrator is always audited, and DataLancamento is left as it was, unlike a user
    // log-in.
    AuditoriaUsuario = QStringLiteral("S");
    Confirmou = true;
    accept();
}

void TFsenha::entrarComoUsuario(const UsuarioAcesso &usuario)
{
    NomeUsuario = usuario.usuario;
    CodUsuario = usuario.codigo;
    m_datas = usuario.datas;
    CodEmpresa = QStringLiteral("1");
    AuditoriaUsuario = usuario.auditoria;
    // Only a regular user's log-in sets the posting date to the environment's today.
    DataLancamento = Environment::instance().today();
    Confirmou = true;
    accept();
}

void TFsenha::tentativaFalhou()
{
    // m_tentativas counts the earlier failures. With 0 or 1 the user is warned and may retry; with
    // 2 this third failure denies access.
    if (m_tentativas < 2) {
        Aviso(QStringLiteral("Senha Inválida"), QStringLiteral("Atenção"));
        esenha->setFocus();
        ++m_tentativas;
        return;
    }
    Aviso(QStringLiteral("Acesso negado ao Sistema"), QStringLiteral("Senha inválida"));
    // Cleared so that the caller's check of Confirmou fails after the rejection.
    Confirmou = false;
    reject();
}

// ---- TFSenhaAdmin

TFSenhaAdmin::TFSenhaAdmin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSenhaAdmin"));
    setWindowTitle(QStringLiteral("Administrador"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    auto *label = new QLabel(QStringLiteral("Administrador"), this);
    label->setAlignment(Qt::AlignCenter);
    QFont negrito = label->font();
    negrito.setBold(true);
    label->setFont(negrito);
    esenha = new QLineEdit(this);
    esenha->setObjectName(QStringLiteral("esenha"));
    esenha->setAlignment(Qt::AlignCenter);
    AplicarEcoSenha(esenha);

    auto *moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::StyledPanel);
    auto *conteudo = new QVBoxLayout(moldura);
    conteudo->addWidget(label);
    conteudo->addWidget(esenha);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(moldura);
    setMinimumWidth(220);

    esenha->installEventFilter(this);
}

bool TFSenhaAdmin::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the password edit are handled; the prompt has no buttons.
    if (watched == esenha && event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (EhEnter(tecla)) {
            // Enter checks the password at once.
            conferir();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSenhaAdmin::conferir()
{
    if (ConfereSenhaDoDia(esenha->text())) {
        Confirmou = true;
        accept();
        return;
    }
    Aviso(QStringLiteral("Senha inválida"), QStringLiteral("Erro"));
    // Three tries, as the log-in allows.
    if (++m_tentativas >= 3) {
        reject();
        return;
    }
    esenha->setFocus();
}
