/*
 * Builds and drives the expense-account posting form. The constructor creates the fields, lays
 * them out and wires the account look-ups, the kind and currency lists and the amount
 * recalculation. FormShow and BINCLUIR prepare a new posting in money at the working date,
 * LIMPACAMPOS and LEITURACAMPOS clear the fields and open or close them, and BGRAVAR copies the
 * fields into a LancContaEntrada and hands it to lancar. The currency lives in m_modo, which only
 * BINCLUIR and cbtipolancExit set and every recalculation reads. A transfer shows the second
 * account pair and relabels the first as the credited one.
 */
#include "postings/ulancdespesas.h"

#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace
{

// Used both as the list entry and in cbtipoChange's comparison, so the two texts cannot drift
// apart; TipoLancPeloTexto turns this text into 'T'.
const QString TextoTransferencia = QStringLiteral("Crédito/Débito");

} // namespace

TFlancDespesas::TFlancDespesas(QWidget *parent) : TFLancamentoConta(FormaLanc::Despesa, parent)
{
    setObjectName(QStringLiteral("FlancDespesas"));
    setWindowTitle(QStringLiteral("Lancamento Despesas"));

    // Index 0 is "Debito", which BINCLUIR and FormShow choose for each new posting.
    cbtipo = criarLista(QStringLiteral("cbtipo"),
                        {QStringLiteral("Debito"), QStringLiteral("Credito"), TextoTransferencia});
    ecod = criarCodigo(QStringLiteral("ecod"));
    Edit1 = criarNome(QStringLiteral("Edit1"));
    ecodDebito = criarCodigo(QStringLiteral("ecodDebito"));
    enomeDebito = criarNome(QStringLiteral("enomeDebito"));
    edata = criarData(QStringLiteral("edata"));
    evalor = criarValor(QStringLiteral("evalor"));
    ebruto = criarBruto(QStringLiteral("ebruto"));
    eouromil = criarValor(QStringLiteral("eouromil"));
    eteor = criarTeor(QStringLiteral("eteor"));
    efino = criarFino(QStringLiteral("efino"));
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    cbtipolanc = criarLista(QStringLiteral("cbtipolanc"),
                            {QStringLiteral("Dinheiro"), QStringLiteral("Ouro")});
    buildLayout();

    primeiroCampo(cbtipo);
    campoHistorico(ehistorico);
    // Both look-ups accept only people of type "D"; each lambda reports whether localizarPessoa
    // found someone.
    ligarConta(ecod, Edit1, QStringLiteral("D"), [this] {
        return localizarPessoa(ecod, Edit1, {QStringLiteral("D")},
                               QStringLiteral("Conta não localizada !"))
            .has_value();
    });
    ligarConta(ecodDebito, enomeDebito, QStringLiteral("D"), [this] {
        return localizarPessoa(ecodDebito, enomeDebito, {QStringLiteral("D")},
                               QStringLiteral("Cliente não localizado !"))
            .has_value();
    });
    connect(cbtipo, &QComboBox::currentIndexChanged, this, &TFlancDespesas::cbtipoChange);
    aoSair(cbtipolanc, [this] { cbtipolancExit(); });
    // Any of the four typed amounts reruns calculalancamento; efino is left out because it is one
    // of its results.
    calcularAoMudar({evalor, ebruto, eouromil, eteor}, [this] { calculalancamento(); });
    zerarAoEntrar(evalor);
}

void TFlancDespesas::buildLayout()
{
    adicionarLinha(QStringLiteral("Tipo:"), cbtipo);
    Label1 = adicionarLinha(QStringLiteral("Destino:"), ecod, Edit1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label14 = adicionarLinha(QStringLiteral("Débito:"), ecodDebito, enomeDebito);
    Label14->setObjectName(QStringLiteral("Label14"));
    adicionarLinha(QStringLiteral("Data:"), edata);
    adicionarLinha(QStringLiteral("Valor:"), evalor);
    adicionarLinha(QStringLiteral("Bruto:"), ebruto);
    adicionarLinha(QStringLiteral("Ouro Mil:"), eouromil);
    adicionarLinha(QStringLiteral("Teor:"), eteor);
    adicionarLinha(QStringLiteral("Fino :"), efino);
    adicionarLinha(QStringLiteral("Histórico:"), ehistorico);
    adicionarLinha(QStringLiteral("Lancamento:"), cbtipolanc);
    resize(600, 420);
}

void TFlancDespesas::FormShow()
{
    // An account chosen by the statement stays.
    const QString codigo = ecod->text();
    const QString nome = Edit1->text();
    // BINCLUIR empties ecod and Edit1 through LIMPACAMPOS, hence the copies taken above and
    // restored below.
    BINCLUIR();
    cbtipo->setCurrentIndex(0);
    // cbtipo already sits at index 0 from BINCLUIR, so setting it again emits no
    // currentIndexChanged; this explicit call brings the labels and the debit pair in line.
    cbtipoChange();
    cbtipo->setFocus();
    if (!EstaVazio(codigo)) {
        ecod->setText(codigo);
        Edit1->setText(nome);
    }
}

void TFlancDespesas::BINCLUIR()
{
    LIMPACAMPOS();
    LEITURACAMPOS(true);
    edata->setDate(DataLancamento);
    // Every new posting starts in money.
    m_modo = 1;
    cbtipolanc->setCurrentIndex(0);
    // Opens the money fields and recomputes before any amount is typed.
    tipolanca(1);
    cbtipo->setCurrentIndex(0);
    ecod->setFocus();
}

void TFlancDespesas::BCANCELAR()
{
    LIMPACAMPOS();
    LEITURACAMPOS(false);
}

void TFlancDespesas::LIMPACAMPOS()
{
    ecod->clear();
    Edit1->clear();
    edata->setDate(QDate());
    ehistorico->clear();
    {
        // The five zeros are set while Calculo is paused; the pause ends at the closing brace.
        ComputedFields::Pause pausa(Calculo);
        for (AmountEdit *campo : {eouromil, evalor, ebruto, eteor, efino})
            campo->setValue(0);
    }
    // Index -1 leaves no kind chosen, which TipoLancPeloTexto reads as empty.
    cbtipo->setCurrentIndex(-1);
    edata->setReadOnly(!LiberaAlteraDataLancamento);
    esquecerContas();
}

void TFlancDespesas::LEITURACAMPOS(bool enable)
{
    for (QWidget *campo : std::initializer_list<QWidget *>{ecod, cbtipo, edata, evalor, ebruto,
                                                           eteor, eouromil, ehistorico})
        campo->setEnabled(enable);
    edata->setReadOnly(!LiberaAlteraDataLancamento);
}

void TFlancDespesas::cbtipoChange()
{
    const bool transferencia = cbtipo->currentText() == TextoTransferencia;
    // A transfer credits ecod, so its label reads "Crédito:"; every other kind keeps "Destino:".
    Label1->setText(transferencia ? QStringLiteral("Crédito:") : QStringLiteral("Destino:"));
    Label14->setText(QStringLiteral("Débito:"));
    mostrarContaDebito(transferencia, Label14, ecodDebito, enomeDebito);
}

void TFlancDespesas::cbtipolancExit()
{
    // m_modo changes only here and in BINCLUIR, and calculalancamento reads it on every amount
    // change.
    m_modo = modoDaLista(cbtipolanc);
    tipolanca(m_modo);
}

void TFlancDespesas::tipolanca(int mode)
{
    habilitarModo(mode, evalor, ebruto, eteor);
    // Money or gold decides what the fine and the value come from.
    Calculo->recompute(eouromil);
    // In money the clerk goes on at the price per thousandth.
    if (mode == 1)
        eouromil->setFocus();
}

void TFlancDespesas::calculalancamento()
{
    // evalor->isEnabled() tells CalculaLancConta whether the value is open for typing, which
    // habilitarModo set from the currency.
    const ValoresLancamento r =
        CalculaLancConta(Forma, m_modo, evalor->value(), eouromil->value(), ebruto->value(),
                         eteor->value(), evalor->isEnabled());
    // Fine and value go back through Calculo in one set call.
    Calculo->set({{efino, r.fino}, {evalor, r.valor}});
}

bool TFlancDespesas::BGRAVAR()
{
    LancContaEntrada e;
    e.tipo = TipoLancPeloTexto(cbtipo->currentText());
    e.codigo = ecod->text();
    e.codigoDebito = ecodDebito->text();
    e.temData = edata->date().isValid();
    // The typed text travels only when edata reports text that holds no date; otherwise it is
    // empty.
    e.dataInvalida = edata->isInvalid() ? edata->text() : QString();
    e.valor = evalor->value();
    e.bruto = ebruto->value();
    e.mil = eouromil->value();
    e.teor = eteor->value();
    e.fino = efino->value();
    e.historico = ehistorico->text();
    e.modo = m_modo;
    // The audit row describes the last row: a transfer's debit.
    const bool transferencia = e.tipo == QLatin1String("T");
    // The third argument is the account name for the audit text; on false nothing is cleared, so
    // the clerk can correct the fields and save again.
    if (!lancar(e, edata->date(), transferencia ? enomeDebito->text() : Edit1->text()))
        return false;
    // After a save the form is empty and closed until the next BINCLUIR opens it.
    LIMPACAMPOS();
    LEITURACAMPOS(false);
    return true;
}
