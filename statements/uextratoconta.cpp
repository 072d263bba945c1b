#include "statements/uextratoconta.h"

#include "data/databaseerror.h"
#include "data/ucontaapagados.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "payment_orders/uwappmensagem.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "platform/widgets/enternavigation.h"
#include "statements/uextratoconsulta.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>

namespace
{
const QString FormatoFino = QStringLiteral("KG ,0.00;-KG ,0.00");

AmountEdit *total(const QString &nome, const QString &formato)
{
    auto *e = new AmountEdit;
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setDisplayFormat(formato);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(110);
    return e;
}

QComboBox *escolha(const QString &nome, const QStringList &itens)
{
    auto *c = new QComboBox;
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
}

bool nomeIgual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
} // namespace

std::unique_ptr<TableDataSource> FonteEmpresaRelatorio()
{
    QStringList campos;
    QVariantList valores;
    if (DM && DM->qrempresas.isOpen() && !DM->qrempresas.isEmpty()) {
        const QSqlRecord r = DM->qrempresas.record();
        for (int i = 0; i < r.count(); ++i) {
            campos << r.fieldName(i).toUpper();
            valores << r.value(i);
        }
    }
    auto fonte = std::make_unique<TableDataSource>(QStringLiteral("qrempresas"), campos);
    if (!campos.isEmpty())
        fonte->addRow(valores);
    return fonte;
}

TFExtratoConta::TFExtratoConta(const QString &rotuloCodigo, const QString &textoLancamento,
                               QWidget *parent)
    : TFExtratoPadrao(parent)
{
    buildLayout(rotuloCodigo, textoLancamento);
    ligarTeclas();
}

TFExtratoConta::~TFExtratoConta()
{
    // The code leaves its focus while the widgets go: no check then.
    ecod->removeEventFilter(this);
    frReport1->clearDataSources();
}

void TFExtratoConta::buildLayout(const QString &rotuloCodigo, const QString &textoLancamento)
{
    ecod = new QLineEdit;
    ecod->setObjectName(QStringLiteral("ecod"));
    ecod->setMaximumWidth(90);
    ecod->installEventFilter(this);
    edNome = new QLineEdit;
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setReadOnly(true);
    edNome->setFocusPolicy(Qt::NoFocus);
    dtinicio = new DateEdit;
    dtinicio->setObjectName(QStringLiteral("dtinicio"));
    dtfinal = new DateEdit;
    dtfinal->setObjectName(QStringLiteral("dtfinal"));
    rdtipo = escolha(QStringLiteral("rdtipo"), {"Todos", "Credito", "Debito"});
    rdmoeda = escolha(QStringLiteral("rdmoeda"), {"Todos", "Real", "Ouro"});
    BitBtn1 = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-new.png")), textoLancamento);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    beditar = new QPushButton(QIcon(QStringLiteral(":/icons/16/document-properties.png")),
                              QStringLiteral("Editar Layout"));
    beditar->setObjectName(QStringLiteral("beditar"));
    beditar->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    BitBtn5 = new QPushButton(QIcon(QStringLiteral(":/icons/16/system-log-out.png")),
                              QStringLiteral("Sair"));
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"));
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));

    auto *filtro = new QGridLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    const auto rotulo = [](const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto);
        l->setBuddy(campo);
        return l;
    };
    filtro->addWidget(rotulo(rotuloCodigo, ecod), 0, 0);
    filtro->addWidget(rotulo(QStringLiteral("Data inicial:"), dtinicio), 0, 2);
    filtro->addWidget(rotulo(QStringLiteral("Data final"), dtfinal), 0, 3);
    filtro->addWidget(rotulo(QStringLiteral("Tipo"), rdtipo), 0, 4);
    filtro->addWidget(rotulo(QStringLiteral("Moeda"), rdmoeda), 0, 5);
    auto *conta = new QHBoxLayout;
    conta->addWidget(ecod);
    conta->addWidget(edNome, 1);
    filtro->addLayout(conta, 1, 0, 1, 2);
    filtro->addWidget(dtinicio, 1, 2);
    filtro->addWidget(dtfinal, 1, 3);
    filtro->addWidget(rdtipo, 1, 4);
    filtro->addWidget(rdmoeda, 1, 5);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {bpesquisar, BitBtn1, bextrato, beditar, BitBtn5})
        botoes->addWidget(b);
    botoes->addWidget(chkWhatsApp);
    botoes->addStretch(1);
    filtro->addLayout(botoes, 2, 0, 1, 6);
    filtro->setColumnStretch(1, 1);

    saldoareal = total(QStringLiteral("saldoareal"), QStringLiteral("#,##0.00"));
    debitoreal = total(QStringLiteral("debitoreal"), QStringLiteral("#,##0.00"));
    creditoreal = total(QStringLiteral("creditoreal"), QStringLiteral("#,##0.00"));
    saldoreal = total(QStringLiteral("saldoreal"), QStringLiteral("#,##0.00"));
    saldoaouro = total(QStringLiteral("saldoaouro"), FormatoFino);
    debitoouro = total(QStringLiteral("debitoouro"), FormatoFino);
    creditoouro = total(QStringLiteral("creditoouro"), FormatoFino);
    saldoouro = total(QStringLiteral("saldoouro"), FormatoFino);
    auto *t = new QGridLayout(painelTotais);
    t->setContentsMargins(0, 0, 0, 0);
    const QStringList titulos = {"Saldo anterior:", "Creditos:", "Debitos:", "Saldo:"};
    for (int i = 0; i < titulos.size(); ++i)
        t->addWidget(new QLabel(titulos.at(i)), 0, i + 1, Qt::AlignCenter);
    t->addWidget(new QLabel(QStringLiteral("Real:")), 1, 0);
    t->addWidget(new QLabel(QStringLiteral("Fino:")), 2, 0);
    const QList<AmountEdit *> real = {saldoareal, creditoreal, debitoreal, saldoreal};
    const QList<AmountEdit *> ouro = {saldoaouro, creditoouro, debitoouro, saldoouro};
    for (int i = 0; i < real.size(); ++i) {
        t->addWidget(real.at(i), 1, i + 1);
        t->addWidget(ouro.at(i), 2, i + 1);
    }
    t->setColumnStretch(5, 1);

    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { abrirLancamento(); });
    connect(beditar, &QPushButton::clicked, this, [this] { imprimirExtrato(true); });
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
}

void TFExtratoConta::ligarTeclas()
{
    navegacao->onEnter(ecod, [this] {
        if (!ecod->text().trimmed().isEmpty())
            return EnterNavigation::Next; // the check runs on leaving
        escolherConta();
        return EnterNavigation::Stay;
    });
    navegacao->closeOnEscape(ecod);
    navegacao->onEscape(dtinicio, [this] {
        ecod->setFocus();
        return EnterNavigation::Stay;
    });
    navegacao->onEscape(dtfinal, [this] {
        dtinicio->setFocus();
        return EnterNavigation::Stay;
    });
    navegacao->onEnter(BitBtn1, [this] {
        BitBtn1->click();
        return EnterNavigation::Stay;
    });
    navegacao->onEnter(beditar, [this] {
        beditar->click();
        return EnterNavigation::Stay;
    });
}

bool TFExtratoConta::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ecod && event->type() == QEvent::FocusOut) {
        const auto *f = static_cast<QFocusEvent *>(event);
        // A message box or a menu over the field is no leaving.
        if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
            ecodExit();
    }
    return TFExtratoPadrao::eventFilter(watched, event);
}

void TFExtratoConta::ecodExit()
{
    const QString codigo = ecod->text().trimmed();
    if (codigo.isEmpty())
        return;
    // A code with letters or longer than the column is no account.
    if (CodigoContaValido(codigo)) {
        QSqlQuery q = ExecutarSql(DM->Con,
                                  QStringLiteral("select codpessoa, nome from pessoas where "
                                                 "status = '2' and tipo = ? and codpessoa = ? "
                                                 "and codempresa = ?"),
                                  {tipoPessoa(), codigo, CodEmpresa});
        if (q.next()) {
            ecod->setText(codigo);
            edNome->setText(q.value(1).toString());
            return;
        }
    }
    Aviso(mensagemNaoLocalizado(), QStringLiteral("Atenção"));
    ecod->clear();
    edNome->clear();
    ecod->setFocus();
}

QWidget *TFExtratoConta::primeiroCampo() const
{
    return ecod;
}

bool TFExtratoConta::recusar(const QString &mensagem, QWidget *campo)
{
    Aviso(mensagem, QStringLiteral("Atenção"));
    campo->setFocus();
    return false;
}

void TFExtratoConta::semRecibos()
{
    for (QAction *a : {MenuItem2, MenuItem3, mitemeditarlayrecibo})
        a->setVisible(false);
}

FiltroExtrato TFExtratoConta::filtroPesquisa() const
{
    FiltroExtrato f;
    f.conta = ecod->text().trimmed();
    f.inicio = dtinicio->date();
    f.fim = dtfinal->date();
    f.tipo1 = Tipo1DaEscolha(rdtipo->currentIndex());
    f.tipo2 = Tipo2DaEscolha(rdmoeda->currentIndex());
    f.tipoConta = tipoPessoa();
    f.codEmpresa = CodEmpresa;
    return f;
}

std::pair<double, double> TFExtratoConta::saldoAnterior(const FiltroExtrato &filtro)
{
    FiltroExtrato conta = filtro;
    conta.tipo1.clear();
    conta.tipo2.clear();
    return SaldoAnteriorExtrato(conta);
}

void TFExtratoConta::mostrarTotais()
{
    saldoareal->setValue(Totais.anteriorR);
    saldoaouro->setValue(Totais.anteriorO);
    creditoreal->setValue(Totais.creditoR);
    creditoouro->setValue(Totais.creditoO);
    debitoreal->setValue(Totais.debitoR);
    debitoouro->setValue(Totais.debitoO);
    saldoreal->setValue(Totais.atualR());
    saldoouro->setValue(Totais.atualO());
}

void TFExtratoConta::bextratoClick()
{
    imprimirExtrato(false);
}

void TFExtratoConta::imprimirExtrato(bool editar)
{
    if (ecod->text().trimmed().isEmpty()) {
        recusar(mensagemExtratoSemConta(), ecod);
        return;
    }
    if (!sqlconta->isOpen() || sqlconta->rowCount() == 0) {
        Aviso(QStringLiteral("Não existem dados filtrados para emitir extrato"),
              QStringLiteral("Atenção"));
        return;
    }
    sqlconta->setCurrentRow(0);
    const bool whatsapp = chkWhatsApp->isChecked();
    try {
        prepararRelatorio();
        // Replaced for each print: the company may have changed since the last one.
        std::unique_ptr<TableDataSource> empresa = FonteEmpresaRelatorio();
        frReport1->addDataSource(empresa.get());
        m_empresa = std::move(empresa);
        const QString arquivo = whatsapp ? NomeArquivoPDF(basePDF()) : QString();
        const bool ok =
            imprimirRelatorio(layoutExtrato(), editar, whatsapp && !previaAoEnviar(), arquivo);
        if (ok && whatsapp)
            EnviarArquivoWhatsApp(this, arquivo);
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("Erro: ") + e.message(), e.sqlCode());
    } catch (const std::exception &e) {
        throw std::runtime_error(("Erro: " + QString::fromUtf8(e.what())).toStdString());
    }
}

void TFExtratoConta::valorRelatorio(const QString &nome, QVariant &valor)
{
    if (nomeIgual(nome, "SAnteriorR"))
        valor = saldoareal->value();
    else if (nomeIgual(nome, "CreditosR"))
        valor = creditoreal->value();
    else if (nomeIgual(nome, "DebitosR"))
        valor = debitoreal->value();
    else if (nomeIgual(nome, "SAtualR"))
        valor = saldoreal->value();
    else if (nomeIgual(nome, "SAnteriorO"))
        valor = saldoaouro->value();
    else if (nomeIgual(nome, "CreditosO"))
        valor = creditoouro->value();
    else if (nomeIgual(nome, "DebitosO"))
        valor = debitoouro->value();
    else if (nomeIgual(nome, "SAtualO"))
        valor = saldoouro->value();
}
