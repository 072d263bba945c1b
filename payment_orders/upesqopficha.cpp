/*
 * Runs the payment-order sheet used both to enter a new order and to edit the one under the cursor
 * of the order list. buildLayout creates every box and files each captioned frame in m_caixas
 * under the box's object name. The payment kind and the debit-account parameter later hide or show
 * frames by that name. Values come in from the list's current row through CarregaCamposOP and
 * preencher, and go out through ficha() to ChecaFichaOP and GravarFichaOP. A ComputedFields object
 * links Fino, Preço Mil and Valor, so buildLayout must run before ligar, and ligar before anything
 * that fills the boxes. AbrirFichaOP runs the sheet modally, then reopens the list on the saved
 * code and may print a receipt.
 */
#include "payment_orders/upesqopficha.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "payment_orders/uopcomponentes.h"
#include "payment_orders/uopficha.h"
#include "payment_orders/uopregras.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/upesqopfavorecidos.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/uticketimp.h"
#include "registries/upesqcli.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace
{

const QString kAtencao = QStringLiteral("Atenção");

// Returns an empty string when the parameter table is closed or has no row, so a test such as
// comparing with "S" simply fails instead of reading a missing record.
QString Parametro(const char *coluna)
{
    const CompanyRecord &p = DM->qrParametros;
    return p.isOpen() && !p.isEmpty() ? p.asString(QLatin1String(coluna)) : QString();
}

// The object name matters: buildLayout finds boxes by it for their maximum length, m_caixas is
// keyed by it, and Gravar focuses the box a failed check names.
QLineEdit *Texto(const QString &nome, QWidget *dono)
{
    auto *e = new QLineEdit(dono);
    e->setObjectName(nome);
    return e;
}

// A drop-down of known values that also takes a typed one.
QComboBox *ListaDigitavel(const QString &nome, QWidget *dono)
{
    auto *c = new QComboBox(dono);
    c->setObjectName(nome);
    c->setEditable(true);
    // NoInsert keeps a typed value as edit text only; the list of known values is not extended by
    // typing.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCompletionMode(QCompleter::InlineCompletion);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

AmountEdit *Valor(const QString &nome, QWidget *dono)
{
    auto *e = new AmountEdit(dono);
    e->setObjectName(nome);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

void CopiaItens(const QComboBox *origem, QComboBox *destino)
{
    // Appends to whatever the target already holds; a null source, such as a list form without
    // that box, adds nothing.
    if (!origem)
        return;
    for (int i = 0; i < origem->count(); ++i)
        destino->addItem(origem->itemText(i));
}

void PoeTexto(QComboBox *c, const QString &texto)
{
    // Deselecting first leaves no stale current item behind the new text, so an empty text shows a
    // blank box even when the list has items.
    c->setCurrentIndex(-1);
    c->setEditText(texto);
}

} // namespace

TFrmPesqOPFicha::TFrmPesqOPFicha(TFrmPesqOP *formPesquisa, bool alterando, int modo,
                                 QWidget *parent)
    : QDialog(parent), FormPesquisa(formPesquisa), Alterando(alterando), Modo(modo)
{
    setObjectName(QStringLiteral("FrmPesqOPFicha"));
    setWindowTitle(QStringLiteral("Inclusão de Ordem de Pagamento"));
    // Read before buildLayout and ligar so that the debit frames can be hidden and ChecaFichaOP
    // can apply the same setting on save.
    m_usaContaDebito = Parametro("OPS_USACONTADEBITO");
    m_semDebito = FichaSemContaDebito(m_usaContaDebito);
    buildLayout();
    ligar();

    // The "ecodDebito" key maps to the hand-built debit frame, so the account name is hidden along
    // with the code.
    for (const QString &nome :
         {QStringLiteral("ecodDebito"), QStringLiteral("EditMil"), QStringLiteral("EditFino")})
        m_caixas.value(nome)->setVisible(!m_semDebito);
    // The default price per mil comes from PrecoMilPadraoFicha, given 0 when the parameter row is
    // absent; when the debit part is hidden, Preço Mil keeps its initial value.
    if (!m_semDebito)
        EditMil->setValue(
            PrecoMilPadraoFicha(DM->qrParametros.isOpen() && !DM->qrParametros.isEmpty()
                                    ? DM->qrParametros.asFloat(QStringLiteral("PRECOMILPADRAO"))
                                    : 0.0));
    editemissao->setDate(DataLancamento);
    editemissao->setEnabled(LiberaAlteraDataOps);
    if (FormPesquisa) {
        CopiaItens(FormPesquisa->editBanco, EditBanco);
        CopiaItens(FormPesquisa->editcidade, editcidade);
        CopiaItens(FormPesquisa->EditCompraOuro, EditCompraOuro);
    }
    // Adding items to an empty combo box makes the first one current, so the copied lists would
    // otherwise open with a value already chosen.
    for (QComboBox *c : {EditBanco, editcidade, EditCompraOuro})
        PoeTexto(c, QString());
    // activated only fires on a user's pick, so the visible boxes for the initial kind (index 0,
    // Deposito) must be set by hand here and after each programmatic change of kind.
    MostraTipo(cbtipoPagamento->currentIndex());
    // Mode 1 starts from the list's current order; mode 2 instead offers copying by account (see
    // ligar).
    if (Modo == 1)
        CarregaCamposOP();
    adjustSize();
    cbtipoPagamento->setFocus();
}

void TFrmPesqOPFicha::buildLayout()
{
    cbtipoPagamento = new QComboBox(this);
    cbtipoPagamento->setObjectName(QStringLiteral("cbtipoPagamento"));
    // The item order is the stored tipoPagamento value, 0 to 3, which every loader clamps to and
    // TomaFavorecido compares with OPDeposito.
    cbtipoPagamento->addItems({QStringLiteral("Deposito"), QStringLiteral("Boleto"),
                               QStringLiteral("Em Mãos"), QStringLiteral("Pix")});
    bLocGeral = Botao(QStringLiteral("bLocGeral"), QStringLiteral("..."), this);
    // The search buttons take no focus, so Tab and Enter navigation skip them; they are reached by
    // mouse.
    bLocGeral->setFocusPolicy(Qt::NoFocus);
    bLocGeral->setToolTip(QStringLiteral("Pesquisa Favorecidos"));
    EditConta = Texto(QStringLiteral("EditConta"), this);
    EditAgencia = Texto(QStringLiteral("EditAgencia"), this);
    EditBanco = ListaDigitavel(QStringLiteral("EditBanco"), this);
    editvalor = Valor(QStringLiteral("editvalor"), this);
    editTaxa = Valor(QStringLiteral("editTaxa"), this);
    editemissao = new DateEdit(this);
    editemissao->setObjectName(QStringLiteral("editemissao"));
    EditDocumento = Texto(QStringLiteral("EditDocumento"), this);
    EditFavorecido = Texto(QStringLiteral("EditFavorecido"), this);
    blocFavorecido = Botao(QStringLiteral("blocFavorecido"), QStringLiteral("..."), this);
    blocFavorecido->setFocusPolicy(Qt::NoFocus);
    editcpfcnpj = Texto(QStringLiteral("editcpfcnpj"), this);
    editEndereco = Texto(QStringLiteral("editEndereco"), this);
    editbairro = Texto(QStringLiteral("editbairro"), this);
    editcidade = ListaDigitavel(QStringLiteral("editcidade"), this);
    EditRemetente = Texto(QStringLiteral("EditRemetente"), this);
    editobservacao = Texto(QStringLiteral("editobservacao"), this);
    EditCompraOuro = ListaDigitavel(QStringLiteral("EditCompraOuro"), this);
    ecodDebito = Texto(QStringLiteral("ecodDebito"), this);
    enomeDebito = Texto(QStringLiteral("enomeDebito"), this);
    enomeDebito->setReadOnly(true);
    enomeDebito->setFocusPolicy(Qt::NoFocus);
    EditMil = Valor(QStringLiteral("EditMil"), this);
    EditFino = Valor(QStringLiteral("EditFino"), this);
    EditFino->setDisplayFormat(QStringLiteral("KG ,0.00;-KG ,0.00"));
    cbTipoChave = new QComboBox(this);
    cbTipoChave->setObjectName(QStringLiteral("cbTipoChave"));
    cbTipoChave->addItems({QStringLiteral("CPF/CNPJ"), QStringLiteral("E-Mail"),
                           QStringLiteral("Tel.Celular"), QStringLiteral("Chave Aleatória")});
    cbTipoChave->setCurrentIndex(3);
    EditChavePix = Texto(QStringLiteral("EditChavePix"), this);
    BGRAVAR = Botao(QStringLiteral("BGRAVAR"), QStringLiteral("Gravar"), this);
    BLIMPAR = Botao(QStringLiteral("BLIMPAR"), QStringLiteral("Cancelar"), this);
    Bsair = Botao(QStringLiteral("Bsair"), QStringLiteral("Sair"), this);

    // Each box holds no more than its column.
    for (const CampoTextoFicha &c : CamposTextoFicha()) {
        // Names in CamposTextoFicha are matched to object names; a name with no box, or a widget
        // that is neither a line edit nor a combo box, is skipped.
        QWidget *w = findChild<QWidget *>(c.componente);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(c.tamanho);
        else if (auto *l = qobject_cast<QComboBox *>(w))
            l->lineEdit()->setMaxLength(c.tamanho);
    }

    // A box with its caption above it; the frame is what the layout hides.
    const auto rotulado = [this](const QString &rotulo, QWidget *campo, QWidget *extra = nullptr) {
        auto *w = new QWidget(this);
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        auto *label = new QLabel(rotulo, w);
        label->setBuddy(campo);
        v->addWidget(label);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->setSpacing(2);
            h->addWidget(campo, 1);
            h->addWidget(extra);
            v->addLayout(h);
        } else {
            v->addWidget(campo);
        }
        m_caixas.insert(campo->objectName(), w);
        return w;
    };
    // Each pair is a frame and its stretch factor, so for example 3:1 gives the first frame three
    // quarters of the spare width.
    const auto linha = [](std::initializer_list<std::pair<QWidget *, int>> caixas) {
        auto *h = new QHBoxLayout;
        for (const auto &[w, estica] : caixas)
            h->addWidget(w, estica);
        return h;
    };

    // Built by hand because it holds two boxes under one caption.
    auto *debito = new QWidget(this);
    {
        auto *v = new QVBoxLayout(debito);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        v->addWidget(new QLabel(QStringLiteral("Conta Débito:"), debito));
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        ecodDebito->setFixedWidth(80);
        h->addWidget(ecodDebito);
        h->addWidget(enomeDebito, 1);
        v->addLayout(h);
        m_caixas.insert(QStringLiteral("ecodDebito"), debito);
    }

    auto *l = new QVBoxLayout(this);
    // The empty widget with stretch 1 absorbs the row's spare width, keeping the kind box at its
    // natural size.
    l->addLayout(
        linha({{rotulado(QStringLiteral("Tipo Pagamento:"), cbtipoPagamento, bLocGeral), 0},
               {new QWidget(this), 1}}));
    // The first row: what the kind shows takes the account's place.
    l->addLayout(linha({{rotulado(QStringLiteral("Documento"), EditDocumento), 3},
                        {rotulado(QStringLiteral("Tipo Chave"), cbTipoChave), 1},
                        {rotulado(QStringLiteral("Chave Pix"), EditChavePix), 3},
                        {rotulado(QStringLiteral("Conta Corrente"), EditConta), 2},
                        {rotulado(QStringLiteral("Agencia"), EditAgencia), 1},
                        {rotulado(QStringLiteral("Banco"), EditBanco), 2}}));
    l->addLayout(linha({{rotulado(QStringLiteral("Valor"), editvalor), 1},
                        {rotulado(QStringLiteral("Taxa"), editTaxa), 1},
                        {rotulado(QStringLiteral("Emissão"), editemissao), 1}}));
    l->addLayout(linha({{rotulado(QStringLiteral("Favorecido"), EditFavorecido, blocFavorecido), 3},
                        {rotulado(QStringLiteral("CPF / CNPJ"), editcpfcnpj), 1}}));
    l->addLayout(linha({{rotulado(QStringLiteral("Endereço"), editEndereco), 3},
                        {rotulado(QStringLiteral("Bairro"), editbairro), 2},
                        {rotulado(QStringLiteral("Cidade"), editcidade), 2}}));
    l->addLayout(linha({{rotulado(QStringLiteral("Remetente"), EditRemetente), 1}}));
    l->addLayout(linha({{rotulado(QStringLiteral("Observação:"), editobservacao), 1}}));
    l->addLayout(linha({{rotulado(QStringLiteral("Fechamento"), EditCompraOuro), 1}}));
    l->addLayout(linha({{debito, 3},
                        {rotulado(QStringLiteral("Preço Mil"), EditMil), 1},
                        {rotulado(QStringLiteral("Fino"), EditFino), 1}}));
    // The stretch keeps the buttons at the bottom when hidden rows make the sheet shorter.
    l->addStretch(1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton *b : {BGRAVAR, BLIMPAR, Bsair})
        botoes->addWidget(b);
    l->addLayout(botoes);
    setMinimumWidth(760);

    // Tab order: the Pix controls last.
    QList<QWidget *> ordem = {
        cbtipoPagamento, EditConta,     EditAgencia,    EditBanco,      editvalor,    editTaxa,
        editemissao,     EditDocumento, EditFavorecido, editcpfcnpj,    editEndereco, editbairro,
        editcidade,      EditRemetente, editobservacao, EditCompraOuro, ecodDebito,   EditMil,
        EditFino,        BGRAVAR,       BLIMPAR,        Bsair,          cbTipoChave,  EditChavePix};
    // Chains each widget to the next; Qt skips hidden ones, so each payment kind tabs only through
    // its own boxes.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TFrmPesqOPFicha::ligar()
{
    connect(cbtipoPagamento, &QComboBox::activated, this, &TFrmPesqOPFicha::MostraTipo);
    // The links follow every change of a value, typed, pasted or put back; a computed value
    // starts no chain.
    m_calculo = new ComputedFields(this);
    // Typing Fino recomputes Valor, while typing Preço Mil or Valor recomputes Fino; values
    // written through m_calculo->set start no further chain, so the two never feed each other in a
    // loop.
    m_calculo->watch(EditFino, QStringLiteral("Fino"), [this] { CalculaValorOP(); });
    m_calculo->watch(EditMil, QStringLiteral("Preço Mil"), [this] { CalculaFinoOP(); });
    m_calculo->watch(editvalor, QStringLiteral("Valor"), [this] { CalculaFinoOP(); });
    connect(BGRAVAR, &QPushButton::clicked, this, &TFrmPesqOPFicha::Gravar);
    connect(BLIMPAR, &QPushButton::clicked, this, &TFrmPesqOPFicha::Limpar);
    connect(Bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(blocFavorecido, &QPushButton::clicked, this,
            [this] { PesquisaFavorecido(EditFavorecido->text()); });
    connect(bLocGeral, &QPushButton::clicked, this, [this] { PesquisaFavorecido(QString()); });
    // Focus leaving the debit code box triggers its lookup in eventFilter.
    ecodDebito->installEventFilter(this);

    m_navegacao = new EnterNavigation(this);
    for (QPushButton *b : {BGRAVAR, BLIMPAR, Bsair}) {
        // Enter on a button clicks it and keeps focus there, so Gravar's disabled check is what
        // stops a repeated save.
        m_navegacao->onEnter(b, [b] {
            b->click();
            return EnterNavigation::Stay;
        });
    }
    m_navegacao->closeOnEscape(cbtipoPagamento);
    m_navegacao->closeOnEscape(Bsair);
    m_navegacao->onEnter(ecodDebito, [this] {
        entrarDebito();
        return EnterNavigation::Stay;
    });
    // Enter in the account box copies an earlier order only in mode 2, then moves on in every
    // mode.
    m_navegacao->onEnter(EditConta, [this] {
        if (Modo == 2)
            copiarPorConta();
        return EnterNavigation::Next;
    });
}

FichaOP TFrmPesqOPFicha::ficha() const
{
    FichaOP f;
    f.tipoPagamento = cbtipoPagamento->currentIndex();
    f.conta = EditConta->text();
    f.agencia = EditAgencia->text();
    // currentText is used for the editable lists so that a typed value is saved even when it
    // matches no item.
    f.banco = EditBanco->currentText();
    f.valor = editvalor->value();
    f.taxa = editTaxa->value();
    f.emissao = editemissao->date();
    f.documento = EditDocumento->text();
    f.favorecido = EditFavorecido->text();
    f.cpfcnpj = editcpfcnpj->text();
    f.endereco = editEndereco->text();
    f.bairro = editbairro->text();
    f.cidade = editcidade->currentText();
    f.remetente = EditRemetente->text();
    f.observacao = editobservacao->text();
    f.compraOuro = EditCompraOuro->currentText();
    f.debitoCodigo = ecodDebito->text();
    f.mil = EditMil->value();
    f.fino = EditFino->value();
    // An index of -1 (nothing chosen) is stored as 0.
    f.pixTipo = std::max(cbTipoChave->currentIndex(), 0);
    f.pixChave = EditChavePix->text();
    return f;
}

void TFrmPesqOPFicha::preencher(const FichaOP &f)
{
    // Shown as stored: value, price and fine computed nothing when the order was written.
    ComputedFields::Pause pausa(m_calculo);
    cbtipoPagamento->setCurrentIndex(std::clamp(f.tipoPagamento, 0, 3));
    MostraTipo(cbtipoPagamento->currentIndex());
    EditFavorecido->setText(f.favorecido);
    EditRemetente->setText(f.remetente);
    editvalor->setValue(f.valor);
    editTaxa->setValue(f.taxa);
    EditFino->setValue(f.fino);
    EditMil->setValue(f.mil);
    EditConta->setText(f.conta);
    EditAgencia->setText(f.agencia);
    PoeTexto(EditBanco, f.banco);
    PoeTexto(editcidade, f.cidade);
    editEndereco->setText(f.endereco);
    editbairro->setText(f.bairro);
    PoeTexto(EditCompraOuro, f.compraOuro);
    editcpfcnpj->setText(f.cpfcnpj);
    ecodDebito->setText(f.debitoCodigo);
    // A blank code shows no name; a code that NomeContaDebitoOP cannot find also shows an empty
    // name, without a warning.
    enomeDebito->setText(f.debitoCodigo.trimmed().isEmpty()
                             ? QString()
                             : NomeContaDebitoOP(f.debitoCodigo).value_or(QString()));
    EditDocumento->setText(f.documento);
    editobservacao->setText(f.observacao);
    cbTipoChave->setCurrentIndex(std::clamp(f.pixTipo, 0, 3));
    EditChavePix->setText(f.pixChave);
}

void TFrmPesqOPFicha::CarregaCamposOP()
{
    // With no list, a closed table or no current row, the sheet stays as the constructor left it.
    if (!FormPesquisa || !FormPesquisa->TbOp_temp->isOpen() ||
        FormPesquisa->TbOp_temp->currentRow() < 0)
        return;
    const MemoryDataset *ds = FormPesquisa->TbOp_temp;
    const auto v = [ds](const char *campo) { return ds->fieldValue(QLatin1String(campo)); };
    FichaOP f;
    f.tipoPagamento = v("TIPOPAGAMENTO").toInt();
    f.favorecido = v("FAVORECIDO").toString();
    f.remetente = v("REMETENTE").toString();
    f.valor = v("VALOR").toDouble();
    f.taxa = v("TAXA").toDouble();
    f.fino = v("FINO").toDouble();
    f.mil = v("MIL").toDouble();
    f.conta = v("CONTA").toString();
    f.agencia = v("AGENCIA").toString();
    f.banco = v("BANCO").toString();
    f.cidade = v("CIDADE").toString();
    f.endereco = v("ENDERECO").toString();
    f.bairro = v("BAIRRO").toString();
    f.compraOuro = v("COMPRAOURO").toString();
    f.cpfcnpj = v("CPFCNPJFAVORECIDO").toString();
    f.debitoCodigo = v("DEBITO_CODIGO").toString();
    f.documento = v("DOCUMENTO").toString();
    f.observacao = v("OBSER1").toString();
    f.pixTipo = v("PIXTIPO").toInt();
    f.pixChave = v("PIXCHAVE").toString();
    preencher(f);
    // The code is kept only when editing; otherwise the same values are saved as a new order.
    m_codopsAlterando = Alterando ? v("CODOPS").toString() : QString();
    // An edited order keeps its own emission date; a copied one takes the current posting date.
    editemissao->setDate(Alterando ? v("EMISSAO").toDate() : DataLancamento);
}

void TFrmPesqOPFicha::MostraTipo(int tipoPagamento)
{
    const QSet<QString> visiveis = ComponentesVisiveisPorTipo(tipoPagamento);
    // Every box that some kind can hide is shown only when the set for this kind names it, so
    // switching kinds also hides the previous kind's boxes.
    for (const QString &nome : ComponentesDoTipo())
        m_caixas.value(nome)->setVisible(visiveis.contains(nome));
}

void TFrmPesqOPFicha::CalculaValorOP()
{
    // The leading :: calls the free calculation of the same name; writing through m_calculo marks
    // Valor as computed.
    m_calculo->set({{editvalor, ::CalculaValorOP(EditFino->value(), EditMil->value())}});
}

void TFrmPesqOPFicha::CalculaFinoOP()
{
    m_calculo->set({{EditFino, ::CalculaFinoOP(editvalor->value(), EditMil->value())}});
}

void TFrmPesqOPFicha::Gravar()
{
    // The disabled check stops a second save started while one is running; an invalid emission
    // date stops it silently.
    if (!BGRAVAR->isEnabled() || !editemissao->checkInput())
        return;
    const FichaOP f = ficha();
    // A failed check shows its message and focuses the box it names, if a widget with that object
    // name exists.
    if (const auto falha = ChecaFichaOP(f, m_usaContaDebito)) {
        Aviso(falha->mensagem, kAtencao);
        if (auto *w = findChild<QWidget *>(falha->componente))
            w->setFocus();
        return;
    }
    BGRAVAR->setEnabled(false);
    // A failure goes on to the application's handler; the sheet stays open for another try.
    auto reabilita = qScopeGuard([this] { BGRAVAR->setEnabled(true); });
    // An empty code asks GravarFichaOP to create an order; a code updates that order.
    const GravacaoFichaOP gravacao = GravarFichaOP(f, Alterando ? m_codopsAlterando : QString());
    if (!gravacao.gravada) {
        Aviso(QStringLiteral("OP não pode ser editada"), kAtencao);
        return;
    }
    CodigoGravado = gravacao.codops;
    accept();
}

// Emission date, Fechamento and the shown debit name survive the reset; every other box returns to
// a default FichaOP.
void TFrmPesqOPFicha::Limpar()
{
    const QDate emissao = editemissao->date();
    const QString compraOuro = EditCompraOuro->currentText();
    const QString nomeDebito = enomeDebito->text();
    preencher(FichaOP()); // a deposit, CPF/CNPJ key type, amounts at 0
    editemissao->setDate(emissao);
    PoeTexto(EditCompraOuro, compraOuro);
    enomeDebito->setText(nomeDebito);
    // After clearing, the next save creates a new order even if the sheet was opened for editing.
    Alterando = false;
    m_codopsAlterando.clear();
}

void TFrmPesqOPFicha::PesquisaFavorecido(const QString &texto)
{
    TFrmPesqOPFavorecidos pesquisa(texto, this);
    Environment::instance().execDialog(&pesquisa);
    // Closing the search without a choice only returns focus to the favorecido box.
    if (!pesquisa.Escolhido) {
        EditFavorecido->setFocus();
        return;
    }
    TomaFavorecido(pesquisa.Favorecido);
}

void TFrmPesqOPFicha::TomaFavorecido(const FavorecidoOP &p)
{
    // The bank data is taken only if the kind shown before this call is Deposito; for example,
    // with Boleto shown and a payee whose kind is Deposito, account, agency and bank stay as they
    // are while the kind switches to Deposito.
    if (cbtipoPagamento->currentIndex() == OPDeposito) {
        EditAgencia->setText(p.agencia);
        EditConta->setText(p.conta);
        PoeTexto(EditBanco, p.banco);
    }
    EditRemetente->setText(p.remetente);
    EditFavorecido->setText(p.favorecido);
    editcpfcnpj->setText(p.cpfcnpj);
    PoeTexto(editcidade, p.cidade);
    editEndereco->setText(p.endereco);
    editbairro->setText(p.bairro);
    cbtipoPagamento->setCurrentIndex(std::clamp(p.tipoPagamento, 0, 3));
    MostraTipo(cbtipoPagamento->currentIndex());
    cbTipoChave->setCurrentIndex(std::clamp(p.pixTipo, 0, 3));
    EditChavePix->setText(p.pixChave);
    editvalor->setFocus();
}

bool TFrmPesqOPFicha::conferirDebito()
{
    const QString codigo = ecodDebito->text().trimmed();
    // A blank code is accepted; a code that is not found clears both boxes, warns and keeps focus
    // on the code for another try.
    if (codigo.isEmpty())
        return true;
    const std::optional<QString> nome = NomeContaDebitoOP(codigo);
    if (!nome) {
        Aviso(QStringLiteral("Cliente não localizado !"), kAtencao);
        ecodDebito->clear();
        enomeDebito->clear();
        ecodDebito->setFocus();
        return false;
    }
    enomeDebito->setText(*nome);
    return true;
}

void TFrmPesqOPFicha::entrarDebito()
{
    // Moving focus to Preço Mil fires the focus-out lookup in eventFilter, so the code is checked
    // there and not twice.
    if (!ecodDebito->text().trimmed().isEmpty()) {
        EditMil->setFocus(); // leaving the code box looks the account up
        return;
    }
    // An empty code opens the person search limited to "C"; a choice fills code and name from its
    // PesqCli results, and focus moves on either way.
    if (PesquisarPessoa(QStringLiteral("C"))) {
        ecodDebito->setText(PesqCliCodigo);
        enomeDebito->setText(PesqCliNome);
    }
    m_navegacao->focusNext();
}

void TFrmPesqOPFicha::copiarPorConta()
{
    // Nothing happens when no earlier order has this account.
    const std::optional<FichaOP> achada = CopiaFichaPorConta(EditConta->text());
    if (!achada)
        return;
    // Kind, amount, Fino, Preço Mil and Pix data are not copied; the emission date is reset to the
    // posting date.
    EditRemetente->setText(achada->remetente);
    EditFavorecido->setText(achada->favorecido);
    EditAgencia->setText(achada->agencia);
    editcpfcnpj->setText(achada->cpfcnpj);
    PoeTexto(EditBanco, achada->banco);
    PoeTexto(editcidade, achada->cidade);
    PoeTexto(EditCompraOuro, achada->compraOuro);
    ecodDebito->setText(achada->debitoCodigo);
    EditDocumento->setText(achada->documento);
    editTaxa->setValue(achada->taxa);
    editEndereco->setText(achada->endereco);
    editbairro->setText(achada->bairro);
    editemissao->setDate(DataLancamento);
    enomeDebito->setText(achada->debitoCodigo.trimmed().isEmpty()
                             ? QString()
                             : NomeContaDebitoOP(achada->debitoCodigo).value_or(QString()));
}

// The list must be non-null: it is the sheet's parent and is reopened afterwards.
bool AbrirFichaOP(TFrmPesqOP *lista, bool alterando, int modo)
{
    QString gravado;
    {
        TFrmPesqOPFicha ficha(lista, alterando, modo, lista);
        if (Environment::instance().execDialog(&ficha) == QDialog::Accepted)
            gravado = ficha.CodigoGravado;
    }
    // An empty code means the sheet was left without saving; only the totals are refreshed.
    if (gravado.isEmpty()) {
        lista->AtualizaTotaisOP();
        return false;
    }
    lista->AbrirNovamente();
    // The saved order becomes the list's current row.
    lista->TbOp_temp->locate(QStringLiteral("CODOPS"), {gravado});
    lista->AtualizaTotaisOP();
    // A receipt is printed only for a new order in mode 2 when the IMPTICKETOPS parameter is "S",
    // ignoring case and spaces.
    if (!alterando && modo == 2 &&
        Parametro("IMPTICKETOPS").trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        ImprimeReciboOP(true, false, true, gravado, false);
    return true;
}

bool TFrmPesqOPFicha::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ecodDebito && event->type() == QEvent::FocusOut) {
        // A message box over the sheet is no leaving of the box.
        const auto razao = static_cast<QFocusEvent *>(event)->reason();
        // Losing focus to another window or a popup, or while the sheet is hidden, does not count
        // as leaving the box, so closing the sheet or a message box does not trigger a second
        // lookup.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && isVisible())
            conferirDebito();
    }
    // The event is always passed on, so the box still receives its focus-out.
    return QDialog::eventFilter(watched, event);
}
