/*
 * Supplies the person-account part of the statements: the code, name and period fields, their
 * place on the filter panel, the check when the code is left, and the search's checks. The event
 * filter arms a check when the code takes the focus and calls ecodSaiu() when it loses it, unless
 * a popup or a window switch took the focus. checarOuEscolherPessoa() clears that flag so its own
 * focus moves do not fire the check again. The checks warn and refocus through recusar(), and the
 * same fields feed the filter and the report heading.
 */
#include "statements/uextratopessoa.h"

#include "data/ucontaapagados.h"
#include "data/ufuncoes.h"
#include "platform/widgets/dateedit.h"
#include "registries/upesqcli.h"
#include "statements/uextratoconsulta.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TFExtratoPessoa::TFExtratoPessoa(QWidget *parent) : TFExtratoPadrao(parent)
{
    // Parentless until the statement lays them out: the layout order is the tab order.
    ecod = new QLineEdit;
    ecod->setObjectName(QStringLiteral("ecod"));
    ecod->setMaximumWidth(90);
    // Focus changes of the code reach eventFilter here; the destructor removes the filter before
    // the widgets are destroyed.
    ecod->installEventFilter(this);
    edNome = new QLineEdit;
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setReadOnly(true);
    edNome->setFocusPolicy(Qt::NoFocus);
    dtinicio = new DateEdit;
    dtinicio->setObjectName(QStringLiteral("dtinicio"));
    dtfinal = new DateEdit;
    dtfinal->setObjectName(QStringLiteral("dtfinal"));
}

TFExtratoPessoa::~TFExtratoPessoa()
{
    // The code leaves its focus while the widgets go: no check then.
    ecod->removeEventFilter(this);
}

// Four columns: the code's caption at (0,0) and the dates' captions at (0,2) and (0,3). Code and
// name share one layout spanning columns 0 and 1 of row 1, and column 1 stretches so the name
// takes the spare width.
QGridLayout *TFExtratoPessoa::gradeFiltro(const QString &rotuloCodigo, const QString &rotuloInicio)
{
    auto *filtro = new QGridLayout(painelFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    filtro->addWidget(RotuloCampo(rotuloCodigo, ecod), 0, 0);
    filtro->addWidget(RotuloCampo(rotuloInicio, dtinicio), 0, 2);
    filtro->addWidget(RotuloCampo(QStringLiteral("Data final"), dtfinal), 0, 3);
    auto *pessoa = new QHBoxLayout;
    pessoa->addWidget(ecod);
    pessoa->addWidget(edNome, 1);
    filtro->addLayout(pessoa, 1, 0, 1, 2);
    filtro->addWidget(dtinicio, 1, 2);
    filtro->addWidget(dtfinal, 1, 3);
    filtro->setColumnStretch(1, 1);
    return filtro;
}

bool TFExtratoPessoa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ecod) {
        if (event->type() == QEvent::FocusIn) {
            VerificarCodigo = true;
        } else if (event->type() == QEvent::FocusOut && VerificarCodigo) {
            const auto *f = static_cast<QFocusEvent *>(event);
            if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason)
                ecodSaiu();
        }
    }
    // The event is never consumed here; the base's answer is returned for every event.
    return TFExtratoPadrao::eventFilter(watched, event);
}

bool TFExtratoPessoa::mostrarPessoa()
{
    const QString codigo = ecod->text().trimmed();
    // No value means the code matched no person of this kind; a found code is written back
    // trimmed, " 12 " becoming "12".
    const std::optional<QString> nome = LocalizarPessoa(tipoPessoa(), codigo);
    if (!nome)
        return false;
    ecod->setText(codigo);
    edNome->setText(*nome);
    return true;
}

void TFExtratoPessoa::checarOuEscolherPessoa()
{
    // Cleared before the warning and the search dialog take the focus, so leaving ecod for them
    // does not call ecodSaiu().
    VerificarCodigo = false;
    if (!ecod->text().trimmed().isEmpty()) {
        if (mostrarPessoa()) {
            pessoaEscolhida(true);
            dtinicio->setFocus();
            return;
        }
        Aviso(QStringLiteral("Cliente não localizado !"), QStringLiteral("Atenção"));
        edNome->clear();
    }
    // Reached with a blank code or an unknown one; a cancelled search leaves both fields blank and
    // still calls pessoaEscolhida(false).
    if (PesquisarPessoa(tipoPessoa())) {
        ecod->setText(PesqCliCodigo);
        edNome->setText(PesqCliNome);
    } else {
        ecod->clear();
        edNome->clear();
    }
    pessoaEscolhida(false);
    // Cleared again because the dialogs may return the focus to ecod, whose FocusIn re-arms the
    // check before the move to the start date.
    VerificarCodigo = false;
    dtinicio->setFocus();
}

bool TFExtratoPessoa::recusar(const QString &mensagem, QWidget *campo)
{
    Aviso(mensagem, QStringLiteral("Atenção"));
    campo->setFocus();
    return false;
}

bool TFExtratoPessoa::checarContaPeriodo(const QString &semConta, bool datasEmBranco)
{
    const QString codigo = ecod->text().trimmed();
    if (codigo.isEmpty() || !CodigoContaValido(codigo))
        return recusar(semConta, ecod);
    // With datasEmBranco only a date the field marks invalid is refused, so a blank one passes;
    // without it, any date that is not valid is refused, blank included.
    const auto recusada = [datasEmBranco](const DateEdit *d) {
        return datasEmBranco ? d->isInvalid() : !d->date().isValid();
    };
    if (recusada(dtinicio))
        return recusar(QStringLiteral("Data inicial para a pesquisa não selecionada !"), dtinicio);
    if (recusada(dtfinal))
        return recusar(QStringLiteral("Data final para a pesquisa não selecionada !"), dtfinal);
    // Checked last, only once the code and both dates passed.
    if (ContaRestritaUsuario(codigo))
        return recusar(QStringLiteral("Conta restrita para esse usuário !"), ecod);
    return true;
}

bool TFExtratoPessoa::checarExtrato(const QString &semConta, bool temLinhas)
{
    if (ecod->text().trimmed().isEmpty())
        return recusar(semConta, ecod);
    if (!temLinhas) {
        Aviso(QStringLiteral("Não existem dados filtrados para emitir extrato"),
              QStringLiteral("Atenção"));
        return false;
    }
    return true;
}

QStringList TFExtratoPessoa::sqlsDaPesquisa() const
{
    return {SqlContaRestritaUsuario()};
}

FiltroExtrato TFExtratoPessoa::filtroPessoa() const
{
    FiltroExtrato f;
    f.conta = ecod->text().trimmed();
    f.inicio = dtinicio->date();
    f.fim = dtfinal->date();
    f.tipoConta = tipoPessoa();
    f.codEmpresa = CodEmpresa;
    return f;
}

bool TFExtratoPessoa::valorCabecalho(const QString &nome, QVariant &valor,
                                     const QString &nomeRel) const
{
    // Unmatched names return false so the caller can try its own variables; values are the fields'
    // current text.
    if (NomeIgual(nome, "NomeRel"))
        valor = nomeRel;
    else if (NomeIgual(nome, "CodConta"))
        valor = ecod->text();
    else if (NomeIgual(nome, "NomeConta"))
        valor = edNome->text();
    else if (NomeIgual(nome, "DataIniLanc"))
        valor = dtinicio->text();
    else if (NomeIgual(nome, "DataFinlanc"))
        valor = dtfinal->text();
    else
        return false;
    return true;
}
