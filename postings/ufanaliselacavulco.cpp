/*
 * Dialog for entering an analysis by hand and inserting it into analizeouro under the next free
 * IDANALIZE, marked with AnaliseFundida. ComputedFields recomputes Total Pago and Total Fino from
 * the prices and gross weight, and Teor from the solid and liquid weights with purity indices read
 * from the parameters on first show. After each save the prices, gross weight and totals are
 * cleared for the next entry; Cancelar clears every figure and the names.
 */
#include "postings/ufanaliselacavulco.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/computedfields.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "postings/uanalisemovimentoregras.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

TFanaliselacavulco::TFanaliselacavulco(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fanaliselacavulco"));
    setWindowTitle(QStringLiteral("Lacamento avulço de ouro fundido"));
    buildLayout();

    // The totals and the purity follow every change of the values they come from.
    m_calculo = new ComputedFields(this);
    // The three named fields are outputs, written only through m_calculo->set; only the watched
    // inputs trigger a recomputation.
    m_calculo->name(totalpago, QStringLiteral("Total Pago"));
    m_calculo->name(totalfino, QStringLiteral("Total Fino"));
    m_calculo->name(eteor, QStringLiteral("Teor"));
    m_calculo->watch(precofino, QStringLiteral("Preço Fino"), [this] { calculaTotal(); });
    m_calculo->watch(precomil, QStringLiteral("Preço mil"), [this] { calculaTotal(); });
    m_calculo->watch(pesobruto, QStringLiteral("Peso real"), [this] { calculaTotal(); });
    m_calculo->watch(epesosolido, QStringLiteral("Peso solido"), [this] { calculaTeor(); });
    m_calculo->watch(epesoliquido, QStringLiteral("Peso liquido"), [this] { calculaTeor(); });
    connect(BGRAVAR, &QPushButton::clicked, this, &TFanaliselacavulco::BGRAVARClick);
    connect(BCANCELAR, &QPushButton::clicked, this, &TFanaliselacavulco::BCANCELARClick);
    connect(BSAIR, &QPushButton::clicked, this, &QDialog::reject);
    m_navegacao = new EnterNavigation(this);
    for (QPushButton *b : {BGRAVAR, BCANCELAR, BSAIR})
        m_navegacao->keepEnter(b);
}

void TFanaliselacavulco::buildLayout()
{
    auto valor = [this](const char *nome, const QString &mascara) {
        auto *e = new AmountEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDisplayFormat(mascara);
        return e;
    };
    const QString dinheiro = QStringLiteral("#,##0.00");
    const QString peso = QStringLiteral("KG ,0.00;-KG ,0.00");
    precofino = valor("precofino", dinheiro);
    precomil = valor("precomil", dinheiro);
    pesobruto = valor("pesobruto", peso);
    epesosolido = valor("epesosolido", peso);
    epesoliquido = valor("epesoliquido", peso);
    eteor = valor("eteor", QStringLiteral("% ,0.00;-% ,0.00"));
    // Teor is read-only but, unlike the totals, stays in the focus chain.
    eteor->setReadOnly(true);
    emissao = new DateEdit(this);
    emissao->setObjectName(QStringLiteral("emissao"));
    egarimpo = new QLineEdit(this);
    egarimpo->setObjectName(QStringLiteral("egarimpo"));
    egarimpo->setMaxLength(100);
    enome = new QLineEdit(this);
    enome->setObjectName(QStringLiteral("enome"));
    enome->setMaxLength(100);
    totalpago = valor("totalpago", dinheiro);
    totalfino = valor("totalfino", peso);
    for (AmountEdit *e : {totalpago, totalfino}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus); // skipped by Enter
    }
    auto botao = [this](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    BGRAVAR = botao("BGRAVAR", QStringLiteral("&Gravar"));
    BCANCELAR = botao("BCANCELAR", QStringLiteral("&Cancelar"));
    BSAIR = botao("BSAIR", QStringLiteral("&Sair"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Preço Fino:"), precofino);
    campos->addRow(QStringLiteral("Preço mil:"), precomil);
    campos->addRow(QStringLiteral("Peso real:"), pesobruto);
    campos->addRow(QStringLiteral("Peso solido:"), epesosolido);
    campos->addRow(QStringLiteral("Peso liquido:"), epesoliquido);
    campos->addRow(QStringLiteral("Teor:"), eteor);
    campos->addRow(QStringLiteral("Data:"), emissao);
    campos->addRow(QStringLiteral("Garimpo:"), egarimpo);
    campos->addRow(QStringLiteral("Cliente:"), enome);
    campos->addRow(QStringLiteral("Total Pago:"), totalpago);
    campos->addRow(QStringLiteral("Total Fino:"), totalfino);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BGRAVAR);
    botoes->addWidget(BCANCELAR);
    botoes->addWidget(BSAIR);
    auto *coluna = new QVBoxLayout(this);
    coluna->addLayout(campos);
    coluna->addLayout(botoes);
    // Enter order: the order of the fields above.
    QWidget::setTabOrder(precofino, precomil);
    QWidget::setTabOrder(precomil, pesobruto);
    QWidget::setTabOrder(pesobruto, epesosolido);
    QWidget::setTabOrder(epesosolido, epesoliquido);
    QWidget::setTabOrder(epesoliquido, eteor);
    QWidget::setTabOrder(eteor, emissao);
    QWidget::setTabOrder(emissao, egarimpo);
    QWidget::setTabOrder(egarimpo, enome);
    QWidget::setTabOrder(enome, BGRAVAR);
}

void TFanaliselacavulco::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_mostrado runs the setup on the first show only: later shows keep the date, indices and
    // figures already entered.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
        precofino->setFocus();
    }
}

void TFanaliselacavulco::FormShow()
{
    // Starts at today's date from Environment.
    emissao->setDate(Environment::instance().today());
    try {
        // Read once per dialog, so changes to PARAMETRO1 or PARAMETRO2 made while it is open are
        // not seen.
        m_indices = LerIndicesPureza(DM->qrParametros.asString(QStringLiteral("PARAMETRO1")),
                                     DM->qrParametros.asString(QStringLiteral("PARAMETRO2")));
    } catch (const std::exception &erro) {
        // When LerIndicesPureza throws, default indices are used and the user is warned, so the
        // form still opens.
        m_indices = IndicesPureza{};
        Aviso(QString::fromStdString(erro.what()), QStringLiteral("Atenção"));
    }
}

void TFanaliselacavulco::calculaTotal()
{
    // Total Pago uses only the fine price and gross weight; Preço mil matters only to the fine.
    const double total = TotalPagoAvulso(precofino->value(), pesobruto->value());
    if (const auto fino = FinoAvulso(total, precomil->value()))
        m_calculo->set({{totalpago, total}, {totalfino, *fino}});
    else
        m_calculo->set({{totalpago, total}}); // the fine stays as it was
}

void TFanaliselacavulco::calculaTeor()
{
    // With no value from TeorAvulso, Teor keeps its previous figure.
    if (const auto teor = TeorAvulso(epesosolido->value(), epesoliquido->value(), m_indices))
        m_calculo->set({{eteor, *teor}});
}

void TFanaliselacavulco::BCANCELARClick()
{
    emissao->setDate(Environment::instance().today());
    // Held to the end of the method, so the watchers do not recompute totals and purity from a
    // half-cleared form while the eight figures are zeroed.
    ComputedFields::Pause pausa(m_calculo);
    for (AmountEdit *e : {precofino, precomil, pesobruto, totalfino, totalpago, epesosolido,
                          epesoliquido, eteor})
        e->setValue(0);
    enome->clear();
    egarimpo->clear();
}

QString TFanaliselacavulco::GeraNumeroAnalize()
{
    try {
        // One above the largest IDANALIZE read as an integer, or 1 for a company with none: ids 7
        // and 41 give 42.
        qlonglong numero = ValorSql(DM->Con,
                                    QStringLiteral("select (coalesce(max(cast(IDANALIZE as "
                                                   "integer)), 0) + 1) as proximo from "
                                                   "analizeouro where codempresa = ?"),
                                    {CodEmpresa})
                               .toLongLong();
        // Then stepped past any id already stored in that exact text, such as one saved by another
        // station between the two queries.
        while (!ValorSql(DM->Con,
                         QStringLiteral("select idanalize from analizeouro "
                                        "where idanalize = ? and codempresa = ?"),
                         {QString::number(numero), CodEmpresa})
                    .isNull())
            ++numero;
        return QString::number(numero);
    } catch (const DatabaseError &erro) {
        // Rethrown with "Erro: " before the message, keeping the SQL code.
        throw DatabaseError(QStringLiteral("Erro: ") + erro.message(), erro.sqlCode());
    }
}

void TFanaliselacavulco::BGRAVARClick()
{
    // No field is checked: the entry copies figures already known. A date typed wrong would
    // be stored as none.
    if (!emissao->checkInput())
        return;
    // Called before the try, so a DatabaseError from numbering leaves this handler instead of
    // reaching the warning below.
    const QString id = GeraNumeroAnalize();
    try {
        SaveTransaction save;
        // Values follow the column list one to one: Total Fino goes to pesofino, Preço Fino to
        // precofino, the solid and liquid weights to pesoseco and pesomolhado.
        ExecutarSql(DM->Con,
                    QStringLiteral("insert into analizeouro (codempresa, idanalize, pesoreal, "
                                   "data, totalpago, precomil, pesofino, precofino, pesoseco, "
                                   "pesomolhado, teor, cliente, garimpo, fundido) values "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {CodEmpresa, id, pesobruto->value(), emissao->date(), totalpago->value(),
                     precomil->value(), totalfino->value(), precofino->value(),
                     epesosolido->value(), epesoliquido->value(), eteor->value(), enome->text(),
                     egarimpo->text(), AnaliseFundida});
        save.commit();
    } catch (const DatabaseError &erro) {
        Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
        // Nothing is cleared on failure, so the same figures can be saved again.
        return;
    }
    // Weights, purity, client and site stay for the next entry.
    emissao->setDate(Environment::instance().today());
    {
        // The braces end the pause before the focus moves back to the fine price.
        ComputedFields::Pause pausa(m_calculo);
        for (AmountEdit *e : {precofino, precomil, pesobruto, totalfino, totalpago})
            e->setValue(0);
    }
    precofino->setFocus();
}
