/*
 * Builds and drives the closing and remittance form for a supplier or a listed remittance client.
 * The constructor creates the fields and wires the account look-up, and entering the code field
 * restarts the posting through novoLancamento, then cbtipolancExit. Preparar, called by the
 * statement, fixes kind and currency, shows either the value or the gross and purity, and may fill
 * the account. localizarConta picks the accepted person types and proposes a price per thousandth,
 * and BGRAVAR packs the fields for lancar, then clears only the amounts. m_modo holds the currency
 * read from cbtipolanc and feeds every recalculation.
 */
#include "postings/ulancfechamento.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TFlancFechamento::TFlancFechamento(QWidget *parent)
    : TFLancamentoConta(FormaLanc::Fechamento, parent)
{
    setObjectName(QStringLiteral("FlancFechamento"));
    setWindowTitle(QStringLiteral("Lancamento Fechamentos"));

    ecod = criarCodigo(QStringLiteral("ecod"));
    edNome = criarNome(QStringLiteral("edNome"));
    edNome->setEnabled(false);
    cbtipo =
        criarLista(QStringLiteral("cbtipo"), {QStringLiteral("Debito"), QStringLiteral("Credito")});
    cbtipolanc = criarLista(QStringLiteral("cbtipolanc"),
                            {QStringLiteral("Dinheiro"), QStringLiteral("Ouro")});
    edata = criarData(QStringLiteral("edata"));
    // Both money fields carry an "R$" mask; BGRAVAR passes evalor's masked text on for the audit
    // text.
    evalor = criarValor(QStringLiteral("evalor"), QStringLiteral("R$ ,0.00;-R$ ,0.00"));
    ebruto = criarBruto(QStringLiteral("ebruto"));
    eouromil = criarValor(QStringLiteral("eouromil"), QStringLiteral("R$ ,0.00; -R$ ,0.00"));
    eteor = criarTeor(QStringLiteral("eteor"));
    efino = criarFino(QStringLiteral("efino"));
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    buildLayout();
    LIMPACAMPOS();

    primeiroCampo(ecod);
    campoHistorico(ehistorico);
    // localizarConta decides which person types the code may name.
    ligarConta(ecod, edNome, QStringLiteral("O"), [this] { return localizarConta(); });
    // Entering the account restarts the posting.
    aoEntrar(ecod, [this] {
        novoLancamento();
        cbtipolancExit();
    });
    aoSair(cbtipolanc, [this] { cbtipolancExit(); });
    // The lambda reads m_modo when it runs, so each change uses the currency then in force.
    calcularAoMudar({evalor, ebruto, eouromil, eteor}, [this] { calculalancamento(m_modo); });
    zerarAoEntrar(evalor);
}

void TFlancFechamento::buildLayout()
{
    adicionarLinha(QStringLiteral("Destino:"), ecod, edNome);
    adicionarLinha(QStringLiteral("Tipo:"), cbtipo);
    adicionarLinha(QStringLiteral("Lancamento:"), cbtipolanc);
    adicionarLinha(QStringLiteral("Data:"), edata);
    lbvalor = adicionarLinha(QStringLiteral("Valor:"), evalor);
    lbvalor->setObjectName(QStringLiteral("lbvalor"));
    lbbruto = adicionarLinha(QStringLiteral("Bruto:"), ebruto);
    lbbruto->setObjectName(QStringLiteral("lbbruto"));
    adicionarLinha(QStringLiteral("Ouro Mil:"), eouromil);
    lbteor = adicionarLinha(QStringLiteral("Teor:"), eteor);
    lbteor->setObjectName(QStringLiteral("lbteor"));
    adicionarLinha(QStringLiteral("Fino :"), efino);
    adicionarLinha(QStringLiteral("Histórico:"), ehistorico);
    resize(600, 380);
}

void TFlancFechamento::Preparar(Preparo preparo, const QString &codigo, const QString &nome)
{
    const bool fechamento = preparo == Fechamento;
    // Index 0 is "Debito" and "Dinheiro" for a closing; index 1 is "Credito" and "Ouro" for a
    // remittance.
    cbtipo->setCurrentIndex(fechamento ? 0 : 1);
    cbtipo->setEnabled(true);
    cbtipolanc->setCurrentIndex(fechamento ? 0 : 1);
    // The currency list is closed, so the preparo alone decides it.
    cbtipolanc->setEnabled(false);
    // A closing in money shows only the value; a remittance in gold shows gross and purity
    // instead.
    for (QWidget *w : std::initializer_list<QWidget *>{lbvalor, evalor})
        w->setVisible(fechamento);
    for (QWidget *w : std::initializer_list<QWidget *>{lbbruto, ebruto, lbteor, eteor})
        w->setVisible(!fechamento);
    efino->setEnabled(false);
    ehistorico->setEnabled(true);
    // Without a code, account, name and history are left untouched.
    if (!EstaVazio(codigo)) {
        ecod->setText(codigo);
        edNome->setText(nome);
        ehistorico->setText(fechamento ? QStringLiteral("Fechamento") : QStringLiteral("Remessa"));
    }
    // Re-reads the currency just set, so m_modo and the open fields match it.
    cbtipolancExit();
}

void TFlancFechamento::FormShow()
{
    BINCLUIR();
    // Set after BINCLUIR, and equal to the closing's TIPO3 and TIPO4 in the RegrasLanc table.
    tipo3 = QStringLiteral("O");
    tipo4 = QStringLiteral("N");
}

void TFlancFechamento::novoLancamento()
{
    LIMPACAMPOS();
    edata->setDate(DataLancamento);
    // Only a user with the right changes the posting date.
    edata->setReadOnly(!LiberaAlteraDataLancamento);
}

void TFlancFechamento::BINCLUIR()
{
    novoLancamento();
    // novoLancamento keeps the account, so with one already filled the clerk starts at the kind.
    if (EstaVazio(ecod->text()))
        ecod->setFocus();
    else
        cbtipo->setFocus();
}

void TFlancFechamento::BCANCELAR()
{
    // Cancel zeroes only the amounts; account, kind and history stay.
    LIMPACAMPOS();
}

void TFlancFechamento::LIMPACAMPOS()
{
    // Calculo stays paused until the function returns.
    ComputedFields::Pause pausa(Calculo);
    for (AmountEdit *campo : {evalor, ebruto, eteor, eouromil, efino})
        campo->setValue(0);
}

void TFlancFechamento::cbtipolancExit()
{
    m_modo = modoDaLista(cbtipolanc);
    habilitarModo(m_modo, evalor, ebruto, eteor);
    // Money or gold decides what the fine and the value come from.
    Calculo->recompute(eouromil);
}

void TFlancFechamento::calculalancamento(int mode)
{
    const ValoresLancamento r =
        CalculaLancConta(Forma, mode, evalor->value(), eouromil->value(), ebruto->value(),
                         eteor->value(), evalor->isEnabled());
    Calculo->set({{efino, r.fino}, {evalor, r.valor}});
}

bool TFlancFechamento::localizarConta()
{
    QStringList tipos;
    try {
        const QString parametro = QStringLiteral("CONTA_REMESSSA_OURO");
        tipos = TiposContaFechamento(ecod->text(),
                                     ListaCodigos(DM->qrParametros.asString(parametro), parametro));
    } catch (const DatabaseError &) {
        // Caught first, so a database failure passes on unchanged instead of becoming the notice
        // below.
        throw;
    } catch (const std::runtime_error &erro) {
        // A stored entry that is no code stops the look-up.
        Aviso(QString::fromUtf8(erro.what()), QStringLiteral("Atenção"));
        // Code and name are emptied and the clerk returns to the code.
        ecod->clear();
        edNome->clear();
        ecod->setFocus();
        return false;
    }
    const std::optional<PessoaConta> pessoa =
        localizarPessoa(ecod, edNome, tipos, QStringLiteral("Cliente não localizado !"));
    if (!pessoa)
        return false;
    // Example: a gold client (tipo2 '1') with PRECOMILCLIENTEOURO 0 and PRECOMILPADRAO 25 gets 25;
    // with neither above 0, eouromil keeps what it had.
    if (const auto preco = PrecoMilFechamento(
            pessoa->tipo2, DM->qrParametros.asFloat(QStringLiteral("PRECOMILCLIENTEOURO")),
            DM->qrParametros.asFloat(QStringLiteral("PRECOMILPADRAO"))))
        eouromil->setValue(*preco);
    return true;
}

bool TFlancFechamento::BGRAVAR()
{
    LancContaEntrada e;
    e.tipo = TipoLancPeloTexto(cbtipo->currentText());
    e.codigo = ecod->text();
    e.temData = edata->date().isValid();
    e.dataInvalida = edata->isInvalid() ? edata->text() : QString();
    e.valor = evalor->value();
    e.bruto = ebruto->value();
    e.mil = eouromil->value();
    e.teor = eteor->value();
    e.fino = efino->value();
    e.historico = ehistorico->text();
    e.modo = m_modo;
    // edNome names the account in the audit, and maskedText gives the value as the field shows it.
    if (!lancar(e, edata->date(), edNome->text(), evalor->maskedText())) // errors: the handler
        return false;
    // The fields stay enabled and the account stays, ready for the next posting.
    LIMPACAMPOS();
    return true;
}
