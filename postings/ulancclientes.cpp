/*
 * Runs the client ledger entry: a debit or credit on one client account, or a transfer between two
 * accounts, in money or in gold. Each code field is looked up through localizarConta. When the
 * chosen kind makes that account the debited one, localizarConta fills the balance block (limit,
 * balance, available) and records what it read in m_lidas until the code's text changes. BGRAVAR
 * collects the entries and checks them with ConferirLancCliente in two passes, the second after
 * the accounts' currency and limit figures are known. It then numbers and writes the rows built by
 * LinhasLancCliente. ModoLancamento (1 money, 0 gold) comes from cbtipolanc and drives the
 * recomputation of fine and value.
 */
#include "postings/ulancclientes.h"

#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/ulancclientesregras.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace ULancClientes;

namespace
{

// The one warning used by both code fields.
const QString NaoLocalizado = QStringLiteral("Cliente não localizado !");

void colorir(QLabel *rotulo, bool liberado)
{
    rotulo->setStyleSheet(liberado ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}

} // namespace

TFlancClientes::TFlancClientes(QWidget *parent) : TFLancamentoPadrao(parent)
{
    setObjectName(QStringLiteral("FlancClientes"));
    setWindowTitle(QStringLiteral("Lancamento Clientes"));
    // Gold until BINCLUIR reads the list, whose first item "Dinheiro" then makes it 1.
    ModoLancamento = 0;

    // The indices are compared with LancDebito, LancCredito, LancCreditoDebito and
    // LancDebitoCredito, so the items' order must match those constants.
    cbtipo = criarLista(QStringLiteral("cbtipo"),
                        {QStringLiteral("Debito"), QStringLiteral("Credito"),
                         QStringLiteral("Crédito/Débito"), QStringLiteral("Débito/Crédito")});
    ecod = criarCodigo(QStringLiteral("ecod"));
    Edit1 = criarNome(QStringLiteral("Edit1"));
    ecodDebito = criarCodigo(QStringLiteral("ecodDebito"));
    enomeDebito = criarNome(QStringLiteral("enomeDebito"));
    cbtipolanc = criarLista(QStringLiteral("cbtipolanc"),
                            {QStringLiteral("Dinheiro"), QStringLiteral("Ouro")});
    edata = criarData(QStringLiteral("edata"));
    evalor = criarValor(QStringLiteral("evalor"));
    ebruto = criarBruto(QStringLiteral("ebruto"));
    eouromil = criarValor(QStringLiteral("eouromil"));
    eteor = criarTeor(QStringLiteral("eteor"));
    efino = criarFino(QStringLiteral("efino"));
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    // Rows must be added after every field exists, in the tab order wanted.
    buildLayout();

    primeiroCampo(cbtipo);
    campoHistorico(ehistorico);
    ligarConta(ecod, Edit1, QStringLiteral("C"), [this] { return localizarConta(ecod, Edit1); });
    ligarConta(ecodDebito, enomeDebito, QStringLiteral("C"),
               [this] { return localizarConta(ecodDebito, enomeDebito); });
    // Keeps m_lidas in step with the base's record of found codes, dropping what was read once the
    // code changes.
    connect(ecod, &QLineEdit::textChanged, this, [this] { m_lidas.remove(ecod); });
    connect(ecodDebito, &QLineEdit::textChanged, this, [this] { m_lidas.remove(ecodDebito); });
    // Entering the destination in a simple debit or credit starts a fresh posting; a transfer
    // keeps its fields.
    aoEntrar(ecod, [this] {
        if (cbtipo->currentIndex() == LancDebito || cbtipo->currentIndex() == LancCredito) {
            LimpaCampos();
            BINCLUIR();
        }
    });
    connect(cbtipo, &QComboBox::currentIndexChanged, this, &TFlancClientes::cbtipoChange);
    // The mode is read when the list is left, not on each change of item.
    aoSair(cbtipolanc, [this] { cbtipolancExit(); });
    calcularAoMudar({evalor, ebruto, eouromil, eteor},
                    [this] { calculalancamento(ModoLancamento); });
    // evalor is watched, so the zeroing on entry also recomputes fine and value.
    zerarAoEntrar(evalor);
    aoSair(evalor, [this] { evalorExit(); });
    aoEntrar(efino, [this] { efinoEnter(); });
    Navegacao->stopOn(efino); // read-only, but entering it rounds the fine that is saved
}

void TFlancClientes::buildLayout()
{
    adicionarLinha(QStringLiteral("Tipo:"), cbtipo);
    Label1 = adicionarLinha(QStringLiteral("Destino:"), ecod, Edit1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label14 = adicionarLinha(QStringLiteral("Débito:"), ecodDebito, enomeDebito);
    Label14->setObjectName(QStringLiteral("Label14"));
    adicionarLinha(QStringLiteral("Lancamento:"), cbtipolanc);
    adicionarLinha(QStringLiteral("Data:"), edata);
    adicionarLinha(QStringLiteral("Valor:"), evalor);
    adicionarLinha(QStringLiteral("Bruto:"), ebruto);
    adicionarLinha(QStringLiteral("Ouro Mil:"), eouromil);
    adicionarLinha(QStringLiteral("Teor:"), eteor);
    adicionarLinha(QStringLiteral("Fino :"), efino);
    adicionarLinha(QStringLiteral("Histórico:"), ehistorico);
    adicionarLateral(blocoSaldo());
    resize(760, 400);
}

QFrame *TFlancClientes::blocoSaldo()
{
    auto *bloco = new QFrame(this);
    bloco->setObjectName(QStringLiteral("pnlSaldo"));
    bloco->setFrameShape(QFrame::StyledPanel);
    bloco->setMinimumWidth(230);
    // With an empty name the label keeps no object name.
    const auto rotulo = [bloco](const QString &nome, const QString &texto) {
        auto *l = new QLabel(texto, bloco);
        if (!nome.isEmpty())
            l->setObjectName(nome);
        return l;
    };
    // Figures start at "0,00", right-aligned, bold and 1.2 times the font size.
    const auto figura = [&rotulo](const QString &nome) {
        QLabel *l = rotulo(nome, QStringLiteral("0,00"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        l->setFont(f);
        return l;
    };
    lblimite = figura(QStringLiteral("lblimite"));
    lbdebito = figura(QStringLiteral("lbdebito"));
    lbsaldo = figura(QStringLiteral("lbsaldo"));
    lbdebito2 = rotulo(QStringLiteral("lbdebito2"), QStringLiteral("Débito"));
    lbmoeda = rotulo(QStringLiteral("lbmoeda"), QStringLiteral("Moeda: Real"));
    lbsituacao = rotulo(QStringLiteral("lbsituacao"), QStringLiteral("Liberado"));
    QFont f = lbsituacao->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    lbsituacao->setFont(f);
    lbsituacao->setAlignment(Qt::AlignCenter);
    lbmoeda->setAlignment(Qt::AlignCenter);

    // Laid over the figures in the same cells, in the form's own colour.
    pnlTampaSaldo = new QFrame(bloco);
    pnlTampaSaldo->setObjectName(QStringLiteral("pnlTampaSaldo"));
    pnlTampaSaldo->setFrameShape(QFrame::NoFrame);
    pnlTampaSaldo->setAutoFillBackground(true);
    // Auto-filled with the window role, so it paints opaquely over the figures; it stays hidden
    // until localizarConta finds a restricted account.
    pnlTampaSaldo->setBackgroundRole(QPalette::Window);
    pnlTampaSaldo->hide();

    auto *g = new QGridLayout(bloco);
    g->addWidget(rotulo({}, QStringLiteral("Limite")), 0, 0);
    g->addWidget(lblimite, 0, 1);
    g->addWidget(lbdebito2, 1, 0);
    g->addWidget(lbdebito, 1, 1);
    g->addWidget(rotulo({}, QStringLiteral("Saldo")), 2, 0);
    g->addWidget(lbsaldo, 2, 1);
    // Spans rows 0 to 2 of column 1, so it covers exactly the three figures while their captions
    // stay visible.
    g->addWidget(pnlTampaSaldo, 0, 1, 3, 1);
    g->addWidget(lbmoeda, 3, 0, 1, 2);
    g->addWidget(lbsituacao, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(5, 1);
    return bloco;
}

void TFlancClientes::FormShow()
{
    BINCLUIR();
    eouromil->setValue(0);
    cbtipo->setCurrentIndex(LancDebito);
    // Called directly because setCurrentIndex emits no signal when the index is already
    // LancDebito, and the debited row must still be hidden.
    cbtipoChange();
    cbtipo->setFocus();
}

void TFlancClientes::BINCLUIR()
{
    // ecod gets the focus here, but FormShow then moves it to the kind.
    LimpaCampos();
    LEITURACAMPOS(true);
    edata->setDate(DataLancamento);
    ModoLancamento = modoDaLista(cbtipolanc);
    ecod->setFocus();
}

void TFlancClientes::BCANCELAR()
{
    LimpaCampos();
    // perguntarSalvar follows this with BINCLUIR, which enables the fields again.
    LEITURACAMPOS(false);
}

void TFlancClientes::LimpaCampos()
{
    // An invalid date leaves the field blank.
    edata->setDate(QDate());
    {
        ComputedFields::Pause pausa(Calculo); // nothing to compute from blank amounts
        // eouromil is not zeroed, so the price per mil carries over to the next posting.
        for (AmountEdit *campo : {evalor, ebruto, eteor, efino})
            campo->setValue(0);
    }
    ehistorico->clear();
    Edit1->clear();
    enomeDebito->clear();
    for (QLabel *figura : {lblimite, lbdebito, lbsaldo})
        figura->setText(QStringLiteral("0,00"));
    lbsituacao->setText(QStringLiteral("Liberado"));
    colorir(lbsaldo, true);
    colorir(lbsituacao, true);
    lbmoeda->setText(QStringLiteral("Moeda: Real"));
    pnlTampaSaldo->hide();
}

void TFlancClientes::LEITURACAMPOS(bool enable)
{
    for (QWidget *campo : std::initializer_list<QWidget *>{ecod, ecodDebito, cbtipo, edata, evalor,
                                                           ebruto, eteor, eouromil, ehistorico})
        campo->setEnabled(enable);
    // The date becomes editable only when LiberaAlteraDataLancamento is set.
    edata->setReadOnly(!LiberaAlteraDataLancamento);
}

void TFlancClientes::cbtipoChange()
{
    const int tipo = cbtipo->currentIndex();
    const bool transferencia = Transferencia(tipo);
    // Example: LancDebitoCredito labels ecod "Débito:" and ecodDebito "Crédito:".
    // LancCreditoDebito labels them "Crédito:" and "Débito:". A simple kind shows "Destino:" and
    // hides the second row.
    Label1->setText(tipo == LancCreditoDebito   ? QStringLiteral("Crédito:")
                    : tipo == LancDebitoCredito ? QStringLiteral("Débito:")
                                                : QStringLiteral("Destino:"));
    Label14->setText(tipo == LancDebitoCredito ? QStringLiteral("Crédito:")
                                               : QStringLiteral("Débito:"));
    mostrarContaDebito(transferencia, Label14, ecodDebito, enomeDebito);
}

void TFlancClientes::cbtipolancExit()
{
    ModoLancamento = modoDaLista(cbtipolanc);
    tipolanca(ModoLancamento);
}

void TFlancClientes::tipolanca(int mode)
{
    habilitarModo(mode, evalor, ebruto, eteor);
    // Money or gold decides what the fine and the value come from.
    Calculo->recompute(eouromil);
}

void TFlancClientes::calculalancamento(int mode)
{
    const ValoresLancamento r =
        CalculaLancamento(mode, evalor->value(), eouromil->value(), ebruto->value(),
                          eteor->value(), evalor->isEnabled());
    // Set through Calculo, so a figure past the amounts' bound refuses the change.
    Calculo->set({{efino, r.fino}, {evalor, r.valor}});
}

void TFlancClientes::evalorExit()
{
    // Only for postings with tipo3 'C'.
    if (tipo3 != QLatin1String("C"))
        return;
    calculalancamento(ModoLancamento);
    if (evalor->value() > 0)
        return;
    // No value typed: the gross is typed instead, taken as fine.
    ebruto->setEnabled(true);
    evalor->setEnabled(false);
    efino->setEnabled(false);
    evalor->setValue(0);
    // After the focus change under way has ended.
    QTimer::singleShot(0, ebruto, [this] { ebruto->setFocus(); });
}

void TFlancClientes::efinoEnter()
{
    // The fine is rounded to two decimals by ArredondaABNT on entry, and that is the figure saved.
    efino->setValue(ArredondaABNT(efino->value(), 2));
    efino->selectAll();
}

bool TFlancClientes::debitada(QLineEdit *codigo) const
{
    // Example: LancDebito and LancDebitoCredito debit ecod, LancCreditoDebito debits ecodDebito,
    // and LancCredito debits neither.
    const int tipo = cbtipo->currentIndex();
    if (codigo == ecod)
        return tipo == LancDebito || tipo == LancDebitoCredito;
    return tipo == LancCreditoDebito;
}

bool TFlancClientes::localizarConta(QLineEdit *codigo, QLineEdit *nome)
{
    const std::optional<PessoaConta> pessoa =
        localizarPessoa(codigo, nome, {QStringLiteral("C")}, NaoLocalizado);
    if (!pessoa)
        return false;
    ContaLida lida{*pessoa};
    // Only the debited account fills the balance block and the shared limit fields.
    if (debitada(codigo)) {
        MoedaConta = pessoa->tipo2;
        bloqueialimite = pessoa->bloqueiaLimite;
        LimiteConta = pessoa->limite;
        VerificaLimite(pessoa->codigo);
        // The cover hides the figures of an account restricted for the user.
        pnlTampaSaldo->setVisible(ContaRestritaUsuario(pessoa->codigo));
        lida.debitada = true;
        lida.tipoLimite = TipoLimite;
        lida.saldoDisponivel = SaldoDisponivel;
    }
    m_lidas.insert(codigo, lida);
    return true;
}

void TFlancClientes::VerificaLimite(const QString &code)
{
    // A proposed price is put in the mil only when it is positive; otherwise the mil already there
    // stays.
    const double proposto =
        ArredondaMultiplo10(DM->qrParametros.asFloat(QStringLiteral("PRECOMILPADRAO")), 2);
    if (proposto > 0)
        eouromil->setValue(proposto);
    const bool ouro = MoedaConta == QLatin1String("1");
    // MoedaConta "1" means gold, with TipoLimite 1 and a plain format; anything else means money,
    // with TipoLimite 2.
    TipoLimite = ouro ? 1 : 2;
    const QString formato = ouro ? QStringLiteral("0.00") : QStringLiteral("##,##0.00");
    const double saldo = SaldoContaCliente(code, ouro);
    lbmoeda->setText(ouro ? QStringLiteral("Moeda: Ouro") : QStringLiteral("Moeda: Real"));
    lbdebito->setText(FormatFloat(formato, saldo));
    lblimite->setText(LimiteConta == 0 ? QStringLiteral("0,00") : FormatFloat(formato, LimiteConta));
    lbdebito2->setText(saldo > 0 ? QStringLiteral("Crédito") : QStringLiteral("Débito"));
    // Example: a limit of 500 and a balance of -200 give 300, "Liberado". A balance of -600 gives
    // -100, "Bloqueado". Exactly 0 is also blocked.
    SaldoDisponivel = LimiteConta + saldo;
    lbsaldo->setText(FormatFloat(formato, SaldoDisponivel));
    const bool liberado = SaldoDisponivel > 0;
    lbsituacao->setText(liberado ? QStringLiteral("Liberado") : QStringLiteral("Bloqueado"));
    colorir(lbsaldo, liberado);
    colorir(lbsituacao, liberado);
}

std::optional<TFlancClientes::ContaLida> TFlancClientes::contaDaConferencia(QLineEdit *codigo,
                                                                          bool comoDebitada)
{
    const auto lida = m_lidas.constFind(codigo);
    // A read is reused only when the code still counts as found and, when it is wanted as debited,
    // it was read as debited.
    const bool valida = contaConferida(codigo) && lida != m_lidas.constEnd() &&
                        (!comoDebitada || lida->debitada);
    if (!valida) {
        // A code the opener filled in, or one read before the kind made it the debited one.
        m_lidas.remove(codigo);
        if (!localizarConta(codigo, codigo == ecod ? Edit1 : enomeDebito))
            return std::nullopt;
    }
    return m_lidas.value(codigo);
}

bool TFlancClientes::BGRAVAR()
{
    LancClienteEntrada e;
    e.contaLancOuroSemTeor = DM->qrParametros.asString(QStringLiteral("CONTALANCOUROSEMTEOR"));
    e.tipo = cbtipo->currentIndex();
    e.codigo = ecod->text();
    e.codigoDebito = ecodDebito->text();
    e.temData = edata->date().isValid();
    e.dataInvalida = edata->isInvalid() ? edata->text() : QString();
    e.valor = evalor->value();
    e.bruto = ebruto->value();
    e.mil = eouromil->value();
    e.teor = eteor->value();
    e.fino = efino->value();
    e.historico = ehistorico->text();
    e.tipo3 = tipo3;
    e.modo = ModoLancamento;
    if (const auto r = ConferirLancCliente(e, 1, 11))
        return recusar(*r);

    // The price and the limit are checked on the accounts on the form.
    const bool transferencia = Transferencia(e.tipo);
    // The price and limit checks apply to the debited account: ecodDebito for LancCreditoDebito,
    // otherwise ecod, read as debited unless the kind is LancCredito.
    QLineEdit *conferida = e.tipo == LancCreditoDebito ? ecodDebito : ecod;
    const bool debito = e.tipo != LancCredito;
    std::optional<ContaLida> conta = contaDaConferencia(conferida, debito);
    if (!conta)
        return false;
    QLineEdit *outra = conferida == ecod ? ecodDebito : ecod;
    std::optional<ContaLida> outraConta;
    // The other side of a transfer only has to exist.
    if (transferencia && !(outraConta = contaDaConferencia(outra, false)))
        return false;
    e.moedaConta = conta->pessoa.tipo2;
    e.milMinimo = DM->qrParametros.asFloat(QStringLiteral("MILMINIMOCLIENTEOURO"));
    e.liberaMilAbaixoMinimo = LiberaMilAbaixoMinimo;
    e.bloqueiaLimite = conta->pessoa.bloqueiaLimite;
    e.liberaContaSemLimite = LiberaContaSemLimite;
    e.tipoLimite = conta->tipoLimite;
    e.saldoDisponivel = conta->saldoDisponivel;
    // Second pass, now with the currency, the limit and the available balance read from the
    // accounts.
    if (const auto r = ConferirLancCliente(e, 12, 13))
        return recusar(*r);

    QList<LancamentoConta> linhas = LinhasLancCliente(e, edata->date(), tipo4);
    try {
        if (transferencia) {
            // The credit row is always passed first to NumerarTransferencia, and its id becomes
            // the generated code, whichever row LinhasLancCliente put first.
            const bool creditoPrimeiro = linhas[0].tipo1 == QLatin1String("C");
            NumerarTransferencia(linhas[creditoPrimeiro ? 0 : 1], linhas[creditoPrimeiro ? 1 : 0]);
            CodigoGerado = linhas[creditoPrimeiro ? 0 : 1].idConta;
        } else {
            linhas[0].idConta = ProximoCodigo(QStringLiteral("CONTA"));
            CodigoGerado = linhas[0].idConta;
        }
        // The audit text names the account in ecodDebito for a transfer.
        const QString nome = transferencia ? (conferida == ecodDebito ? conta : outraConta)->pessoa.nome
                                           : conta->pessoa.nome;
        const QString recibo = CodigoGerado;
        GravarLancamentosConta(linhas, TextoAuditoriaLancCliente(linhas.last(), nome),
                               [recibo] { ImprimirReciboConta(recibo); });
    } catch (const DatabaseError &erro) {
        // Rethrown with an "Erro:" prefix and the same SQL code; the clearing below is not
        // reached, so the entries stay.
        throw DatabaseError(QStringLiteral("Erro:") + erro.message(), erro.sqlCode());
    }

    LimpaCampos();
    LEITURACAMPOS(true);
    // Opened by the cash front with Tag 1: it reads 2 and the dialog closes after one save.
    if (Tag == 1) {
        Tag = 2;
        accept();
        return true;
    }
    // LimpaCampos emptied the name and the balance block but not the debited code, so that account
    // is read again to show them.
    if (!EstaVazio(ecodDebito->text()))
        localizarConta(ecodDebito, enomeDebito);
    ecod->setFocus();
    return true;
}
