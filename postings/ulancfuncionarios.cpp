/*
 * Builds and drives the employee posting form, which posts money only. The constructor creates the
 * fields, wires the look-up of people of type "F" and recalculates the fine when the value or the
 * price per thousandth changes. FormShow and BINCLUIR start a posting at the working date with
 * "Credito" chosen. BGRAVAR packs the fields into a LancContaEntrada for lancar, then clears and
 * closes the form.
 */
#include "postings/ulancfuncionarios.h"

#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"

#include <QComboBox>
#include <QLineEdit>

TFlancfuncionarios::TFlancfuncionarios(QWidget *parent)
    : TFLancamentoConta(FormaLanc::Funcionario, parent)
{
    setObjectName(QStringLiteral("Flancfuncionarios"));
    setWindowTitle(QStringLiteral("Lancamento de Funcionários"));

    ecod = criarCodigo(QStringLiteral("ecod"));
    Edit1 = criarNome(QStringLiteral("Edit1"));
    // Index 0 is "Credito", the kind each BINCLUIR chooses.
    cbtipo =
        criarLista(QStringLiteral("cbtipo"), {QStringLiteral("Credito"), QStringLiteral("Debito")});
    edata = criarData(QStringLiteral("edata"));
    evalor = criarValor(QStringLiteral("evalor"));
    eouromil = criarValor(QStringLiteral("eouromil"));
    efino = criarFino(QStringLiteral("efino"));
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    buildLayout();

    primeiroCampo(ecod);
    campoHistorico(ehistorico);
    ligarConta(ecod, Edit1, QStringLiteral("F"), [this] {
        return localizarPessoa(ecod, Edit1, {QStringLiteral("F")},
                               QStringLiteral("Cliente não localizado !"))
            .has_value();
    });
    zerarAoEntrar(evalor);
    // Only value and price feed the fine; this form has no gross or purity.
    calcularAoMudar({evalor, eouromil}, [this] { calculalancamento(); });
}

void TFlancfuncionarios::buildLayout()
{
    adicionarLinha(QStringLiteral("Destino:"), ecod, Edit1);
    adicionarLinha(QStringLiteral("Tipo:"), cbtipo);
    adicionarLinha(QStringLiteral("Data:"), edata);
    adicionarLinha(QStringLiteral("Valor:"), evalor);
    adicionarLinha(QStringLiteral("Ouro Mil:"), eouromil);
    adicionarLinha(QStringLiteral("Fino :"), efino);
    adicionarLinha(QStringLiteral("Histórico:"), ehistorico);
    resize(560, 300);
}

void TFlancfuncionarios::FormShow()
{
    // An employee chosen by the statement stays.
    const QString codigo = ecod->text();
    const QString nome = Edit1->text();
    // BINCLUIR empties code and name, hence the copies restored below; with a code the focus moves
    // on from ecod to the kind.
    BINCLUIR();
    if (!EstaVazio(codigo)) {
        cbtipo->setFocus();
        ecod->setText(codigo);
        Edit1->setText(nome);
    }
}

void TFlancfuncionarios::BINCLUIR()
{
    LIMPACAMPOS();
    LEITURACAMPOS(true);
    edata->setDate(DataLancamento);
    cbtipo->setCurrentIndex(0);
    ecod->setFocus();
}

void TFlancfuncionarios::BCANCELAR()
{
    LIMPACAMPOS();
    LEITURACAMPOS(false);
}

void TFlancfuncionarios::LIMPACAMPOS()
{
    ecod->clear();
    Edit1->clear();
    edata->setDate(QDate());
    {
        // The zeros are set while Calculo is paused; the pause ends at the closing brace.
        ComputedFields::Pause pausa(Calculo);
        for (AmountEdit *campo : {evalor, eouromil, efino})
            campo->setValue(0);
    }
    ehistorico->clear();
    // Index -1 leaves no kind chosen, which TipoLancPeloTexto reads as empty.
    cbtipo->setCurrentIndex(-1);
    esquecerContas();
}

void TFlancfuncionarios::LEITURACAMPOS(bool enable)
{
    for (QWidget *campo :
         std::initializer_list<QWidget *>{ecod, cbtipo, edata, evalor, eouromil, ehistorico})
        campo->setEnabled(enable);
    edata->setReadOnly(!LiberaAlteraDataLancamento);
}

void TFlancfuncionarios::calculalancamento()
{
    // Always mode 1 with gross and purity 0 and the value open; only the fine is taken, and the
    // value stays as typed.
    Calculo->set(
        {{efino, CalculaLancConta(Forma, 1, evalor->value(), eouromil->value(), 0, 0, true).fino}});
}

bool TFlancfuncionarios::BGRAVAR()
{
    LancContaEntrada e;
    e.tipo = TipoLancPeloTexto(cbtipo->currentText());
    e.codigo = ecod->text();
    e.temData = edata->date().isValid();
    e.dataInvalida = edata->isInvalid() ? edata->text() : QString();
    e.valor = evalor->value();
    // bruto and teor stay 0 and modo keeps its default of 1, money.
    e.mil = eouromil->value();
    e.fino = efino->value();
    e.historico = ehistorico->text();
    if (!lancar(e, edata->date(), Edit1->text())) // its errors reach the application's handler
        return false;
    // After a save the form is empty and closed until the next BINCLUIR opens it.
    LIMPACAMPOS();
    LEITURACAMPOS(false);
    return true;
}
