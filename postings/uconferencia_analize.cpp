/*
 * A dialog that checks one posting's fine against a measured result. abrirLancamento must run
 * first: it loads the posting of one company and id into m_lancamento and the read-only fields.
 * Each change of the result recomputes the difference through DiferencaAnalise. Gravar needs the
 * CONTA_ANALIZE parameter. When the two fines are equal it accepts without writing; otherwise it
 * builds the posting pair with two new CONTA ids through LancamentosConferencia and saves it with
 * GravarLancamentosConta.
 */
#include "postings/uconferencia_analize.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/enternavigation.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Four decimals, used for both fine fields.
const QString FormatoFino = QStringLiteral(",0.0000");

QLineEdit *campoLido(const QString &nome)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    e->setReadOnly(true);
    // NoFocus keeps the focus off the loaded fields, so keyboard focus moves only between the
    // result, the difference and the buttons.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TFconferencia_analize::TFconferencia_analize(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fconferencia_analize"));
    setWindowTitle(QStringLiteral("Conferência de analize"));
    qranalize = new MemoryDataset(this);
    qranalize->setObjectName(QStringLiteral("qranalize"));
    buildLayout();
}

void TFconferencia_analize::buildLayout()
{
    eidconta = campoLido(QStringLiteral("eidconta"));
    ecodigo = campoLido(QStringLiteral("ecodigo"));
    enome = campoLido(QStringLiteral("enome"));
    ehistorico = campoLido(QStringLiteral("ehistorico"));
    edata = campoLido(QStringLiteral("edata"));
    ebruto = campoLido(QStringLiteral("ebruto"));
    eteor = campoLido(QStringLiteral("eteor"));
    efino = campoLido(QStringLiteral("efino"));
    for (QLineEdit *e : {ebruto, eteor, efino})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rresultado = new AmountEdit;
    rresultado->setObjectName(QStringLiteral("rresultado"));
    rresultado->setDisplayFormat(FormatoFino);
    rdiferencafino = new AmountEdit;
    rdiferencafino->setObjectName(QStringLiteral("rdiferencafino"));
    rdiferencafino->setDisplayFormat(FormatoFino);
    BGRAVAR = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-save.png")),
                              QStringLiteral("&Gravar"));
    BGRAVAR->setObjectName(QStringLiteral("BGRAVAR"));
    BCANCELAR = new QPushButton(QIcon(QStringLiteral(":/icons/16/process-stop.png")),
                                QStringLiteral("&Cancelar"));
    BCANCELAR->setObjectName(QStringLiteral("BCANCELAR"));

    auto *conta = new QHBoxLayout;
    conta->addWidget(ecodigo);
    conta->addWidget(enome, 3);
    auto *pesos = new QHBoxLayout;
    for (const auto &[rotulo, campo] :
         {std::pair{"Bruto", ebruto}, std::pair{"Teor", eteor}, std::pair{"Fino", efino}}) {
        auto *f = new QFormLayout;
        f->addRow(QString::fromUtf8(rotulo), campo);
        pesos->addLayout(f);
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Id Lanc:"), eidconta);
    form->addRow(QStringLiteral("Código"), conta);
    form->addRow(QStringLiteral("Descrição"), ehistorico);
    form->addRow(QStringLiteral("Data"), edata);
    form->addRow(pesos);
    form->addRow(QStringLiteral("Resultado Fino"), rresultado);
    form->addRow(QStringLiteral("Diferença Fino"), rdiferencafino);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BGRAVAR);
    botoes->addWidget(BCANCELAR);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(form);
    principal->addLayout(botoes);
    setMinimumWidth(520);

    // Every change of the result, typed or set, recomputes the difference at once.
    connect(rresultado, &AmountEdit::valueChanged, this, &TFconferencia_analize::rresultadoChange);
    connect(BGRAVAR, &QPushButton::clicked, this, &TFconferencia_analize::BGRAVARClick);
    connect(BCANCELAR, &QPushButton::clicked, this, &QDialog::reject);
    m_navegacao = new EnterNavigation(this);
    m_navegacao->keepEnter(BGRAVAR);
    m_navegacao->keepEnter(BCANCELAR);
    // The result is the first field to fill in.
    rresultado->setFocus();
}

void TFconferencia_analize::abrirLancamento(const QString &codEmpresa, const QString &idConta)
{
    // The posting of the company only: ids repeat from one company to the next.
    qranalize->close();
    // The company is bound in the join and in the filter, so both the posting and its person's
    // name come from that company only.
    if (!qranalize->open(DM->Con,
                         QStringLiteral("select a.*,b.nome from conta a "
                                        "left outer join pessoas b on (b.codpessoa = a.codigo "
                                        "and b.codempresa = :codempresa) "
                                        "where a.idconta = :idconta and a.codempresa = "
                                        ":codempresa"),
                         {{QStringLiteral(":codempresa"), codEmpresa},
                          {QStringLiteral(":idconta"), idConta}}))
        throw DatabaseError(qranalize->lastError());
    // With no such posting, m_lancamento stays empty with fino 0, and the text fields keep
    // whatever they showed before.
    m_lancamento = LancamentoAnalisado{};
    if (qranalize->rowCount() == 0)
        return;
    const auto valor = [this](const char *campo) {
        return qranalize->fieldValue(QLatin1String(campo));
    };
    m_lancamento.codEmpresa = valor("CODEMPRESA").toString();
    m_lancamento.idConta = valor("IDCONTA").toString();
    m_lancamento.codigo = valor("CODIGO").toString();
    m_lancamento.bruto = valor("BRUTO").toDouble();
    m_lancamento.mil = valor("MIL").toDouble();
    m_lancamento.teor = valor("TEOR").toDouble();
    m_lancamento.fino = valor("FINO").toDouble();
    eidconta->setText(m_lancamento.idConta);
    ecodigo->setText(m_lancamento.codigo);
    enome->setText(valor("NOME").toString());
    ehistorico->setText(valor("HISTORICO").toString());
    edata->setText(valor("DATA").toDate().toString(QStringLiteral("dd/MM/yyyy")));
    ebruto->setText(FormatFloat(QStringLiteral("#,##0.0000"), m_lancamento.bruto));
    eteor->setText(FormatFloat(QStringLiteral("#,##0.00"), m_lancamento.teor));
    efino->setText(FormatFloat(QStringLiteral("#,##0.0000"), m_lancamento.fino));
}

void TFconferencia_analize::rresultadoChange()
{
    // The difference is taken against the loaded fine; with nothing loaded that fine is 0.
    rdiferencafino->setValue(DiferencaAnalise(rresultado->value(), m_lancamento.fino));
}

void TFconferencia_analize::BGRAVARClick()
{
    // A blank or all-space parameter stops the save before anything is written.
    const QString contaAnalize = DM->qrParametros.asString(QStringLiteral("CONTA_ANALIZE")).trimmed();
    if (contaAnalize.isEmpty()) {
        Aviso(QStringLiteral("Conta para diferença de analize não configurada"),
              QStringLiteral("Atenção"));
        return;
    }
    const double resultado = rresultado->value();
    // Equal fines by FinosIguais close the dialog as accepted with nothing written.
    if (FinosIguais(resultado, m_lancamento.fino)) {
        accept();
        return;
    }
    try {
        const QString idResultado = ProximoCodigo(QStringLiteral("CONTA"));
        const QString idDiferenca = ProximoCodigo(QStringLiteral("CONTA"));
        // No audit row for the check.
        GravarLancamentosConta(LancamentosConferencia(m_lancamento, resultado,
                                                      rdiferencafino->value(), contaAnalize,
                                                      idResultado, idDiferenca, DataSistema),
                               QString());
    } catch (const DatabaseError &e) {
        Aviso(e.message(), QStringLiteral("Erro salvando dados"));
        reject();
        return;
    } catch (const std::exception &e) {
        Aviso(QString::fromUtf8(e.what()), QStringLiteral("Erro salvando dados"));
        reject();
        return;
    }
    // Accepted only after the write returned without an error.
    accept();
}
