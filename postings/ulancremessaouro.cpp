/*
 * Builds and drives the gold remittance form, which always posts a gold debit on the company's
 * cash account. Criar builds the form and looks the account up through CODCONTACAIXA, so its code
 * and name are filled before the form is shown and are never typed. The clerk types gross, price
 * per thousandth and purity, and calculalancamento derives fine and value in gold mode. BGRAVAR
 * packs the fields with kind 'D' and mode 0 for lancar, then clears and closes the form until
 * BINCLUIR.
 */
#include "postings/ulancremessaouro.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/enternavigation.h"
#include "platform/widgets/dateedit.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <memory>

TFlancremessaouro::TFlancremessaouro(QWidget *parent)
    : TFLancamentoConta(FormaLanc::RemessaOuro, parent)
{
    setObjectName(QStringLiteral("Flancremessaouro"));
    setWindowTitle(QStringLiteral("Remessa de Ouro"));

    ecod = criarCodigo(QStringLiteral("ecod"));
    // Code and name come only from localizarContaCaixa.
    ecod->setReadOnly(true);
    ecod->setEnabled(false);
    nomeconta = criarNome(QStringLiteral("nomeconta"));
    nomeconta->setEnabled(false);
    edata = criarData(QStringLiteral("edata"));
    // The date cannot be edited here; BINCLUIR sets it to the working date.
    edata->setEnabled(false);
    evalor = criarValor(QStringLiteral("evalor"));
    // The value is written only by calculalancamento.
    evalor->setReadOnly(true);
    ebruto = criarBruto(QStringLiteral("ebruto"));
    eouromil = criarValor(QStringLiteral("eouromil"));
    eteor = criarTeor(QStringLiteral("eteor"));
    efino = criarFino(QStringLiteral("efino"));
    ehistorico = criarHistorico(QStringLiteral("ehistorico"));
    buildLayout();

    campoHistorico(ehistorico);
    // Bruto is the first field typed in: Esc there leaves everything as it is.
    Navegacao->onEscape(ebruto, [] { return EnterNavigation::Stay; });
    // The value is computed, never typed: coming into it changes nothing.
    calcularAoMudar({ebruto, eouromil, eteor}, [this] { calculalancamento(); });
}

TFlancremessaouro *TFlancremessaouro::Criar(QWidget *parent)
{
    // The unique_ptr deletes the form when no account is found; release hands it to the caller.
    auto form = std::make_unique<TFlancremessaouro>(parent);
    if (!form->localizarContaCaixa()) {
        Aviso(QStringLiteral("Conta de remessa de ouro não configurada contate o administrador"),
              QStringLiteral("Atenção"));
        return nullptr;
    }
    return form.release();
}

void TFlancremessaouro::buildLayout()
{
    adicionarLinha(QStringLiteral("Conta:"), ecod, nomeconta);
    adicionarLinha(QStringLiteral("Data:"), edata);
    adicionarLinha(QStringLiteral("Valor:"), evalor);
    adicionarLinha(QStringLiteral("Bruto:"), ebruto);
    adicionarLinha(QStringLiteral("Ouro Mil:"), eouromil);
    adicionarLinha(QStringLiteral("Teor:"), eteor);
    adicionarLinha(QStringLiteral("Fino :"), efino);
    adicionarLinha(QStringLiteral("Histórico:"), ehistorico);
    resize(560, 340);
}

bool TFlancremessaouro::localizarContaCaixa()
{
    // Surrounding spaces are trimmed, and an empty parameter means no account is configured.
    const QString conta = DM->qrParametros.asString(QStringLiteral("CODCONTACAIXA")).trimmed();
    if (conta.isEmpty())
        return false;
    // The code must name a person of the current company; no row means no account, and Criar
    // refuses.
    QSqlQuery q = ExecutarSql(
        DM->Con,
        QStringLiteral(
            "select codpessoa, nome from pessoas where codempresa = ? and codpessoa = ?"),
        {CodEmpresa, conta});
    if (!q.next())
        return false;
    ecod->setText(q.value(0).toString());
    nomeconta->setText(q.value(1).toString());
    return true;
}

void TFlancremessaouro::FormShow()
{
    BINCLUIR();
}

void TFlancremessaouro::BINCLUIR()
{
    LIMPACAMPOS();
    LEITURACAMPOS(true);
    edata->setDate(DataLancamento);
    ebruto->setFocus();
}

void TFlancremessaouro::BCANCELAR()
{
    LIMPACAMPOS();
    LEITURACAMPOS(false);
}

void TFlancremessaouro::LIMPACAMPOS()
{
    // ecod and nomeconta are not cleared, so the cash account stays for every posting.
    edata->setDate(QDate());
    {
        ComputedFields::Pause pausa(Calculo);
        for (AmountEdit *campo : {evalor, ebruto, eteor, eouromil, efino})
            campo->setValue(0);
    }
    ehistorico->clear();
}

void TFlancremessaouro::LEITURACAMPOS(bool enable)
{
    // Only the typed fields open or close; account, date and value stay closed.
    for (QWidget *campo : std::initializer_list<QWidget *>{ebruto, eteor, eouromil, ehistorico})
        campo->setEnabled(enable);
}

void TFlancremessaouro::calculalancamento()
{
    // Mode 0 with the value closed: value and fine both come from gross, price and purity.
    const ValoresLancamento r = CalculaLancConta(Forma, 0, evalor->value(), eouromil->value(),
                                                 ebruto->value(), eteor->value(), false);
    Calculo->set({{efino, r.fino}, {evalor, r.valor}});
}

bool TFlancremessaouro::BGRAVAR()
{
    LancContaEntrada e;
    // Always a debit, always in gold.
    e.tipo = QStringLiteral("D");
    e.codigo = ecod->text();
    e.temData = edata->date().isValid();
    e.dataInvalida = edata->isInvalid() ? edata->text() : QString();
    e.valor = evalor->value();
    e.bruto = ebruto->value();
    e.mil = eouromil->value();
    e.teor = eteor->value();
    e.fino = efino->value();
    e.historico = ehistorico->text();
    e.modo = 0;
    // A write error has been shown: the form is prepared anew all the same.
    if (!lancar(e, edata->date(), nomeconta->text()))
        return false;
    LIMPACAMPOS();
    LEITURACAMPOS(false);
    return true;
}
