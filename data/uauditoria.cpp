#include "data/uauditoria.h"

#include "data/databaseerror.h"
#include "data/schema.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/env/environment.h"

#include <QDateTime>

QString DescreverAlteracoes(const AlteracaoRegistro &registro, const QString &operacao)
{
    const bool alteracao = operacao == QLatin1String("ALTERACAO");
    QString texto;
    for (const CampoAlterado &campo : registro.campos()) {
        if (campo.valor.isNull() || !campo.campoDados)
            continue;
        const QString novo = TextoValorAuditoria(campo.valor);
        const QString antigo = alteracao ? TextoValorAuditoria(campo.valorAntigo) : QString();
        bool mudou = novo != antigo;
        // Blobs show only their size: compare the bytes themselves.
        if (alteracao && campo.valor.typeId() == QMetaType::QByteArray)
            mudou = campo.valorAntigo.isNull() ||
                    campo.valor.toByteArray() != campo.valorAntigo.toByteArray();
        if (!mudou)
            continue;
        if (!texto.isEmpty())
            texto += QStringLiteral(" ; ");
        texto += campo.nome;
        if (campo.senha || NomeCampoSenha(campo.nome))
            continue;
        texto += QStringLiteral(" = ") + novo;
        if (alteracao)
            texto += QStringLiteral(" , ") + antigo;
    }
    if (texto.isEmpty())
        texto = QStringLiteral("Não teve alterações");
    return texto;
}

QString SqlGravarAuditoria()
{
    return QStringLiteral("insert into auditoria (codauditoria, codusuario, data, horario,\n"
                          "  terminal, tabela, conteudo, operacao, codempresa, idconta,\n"
                          "  codops)\n"
                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

void GravarAuditoria(const QString &conteudo, const QString &tabela, const QString &operacao,
                     const QString &codOps, const QString &idConta)
{
    // The code first: it stays used even when the row below cannot be written.
    const QString codigo = ProximoCodigo(QStringLiteral("AUDITORIA"));
    const QDateTime agora = Environment::instance().now();

    // A computer name longer than the column is cut rather than losing the row.
    static const int tamanhoTerminal =
        CurrentSchema().table(QStringLiteral("AUDITORIA"))->column("TERMINAL")->textLength();
    const QString terminal = NomeTerminal.left(tamanhoTerminal);

    const QVariant textoNulo{QMetaType(QMetaType::QString)};
    // One statement, committed as it completes on the audit connection.
    ExecutarSql(DM->ConAuditoria, SqlGravarAuditoria(),
                {codigo, CodUsuario, agora.date(), agora.time(), terminal, tabela, conteudo,
                 operacao, CodEmpresa, EstaVazio(idConta) ? textoNulo : QVariant(idConta),
                 EstaVazio(codOps) ? textoNulo : QVariant(codOps)});
}

void GravarAuditoriaAlteracao(const AlteracaoRegistro &registro, const QString &tabela,
                              const QString &operacao, const QString &codOps,
                              const QString &idConta)
{
    GravarAuditoria(DescreverAlteracoes(registro, operacao), tabela, operacao, codOps, idConta);
}

void TDM::GravarAuditoria(const QString &conteudo, const QString &tabela, const QString &operacao,
                          const QString &codOps, const QString &idConta)
{
    ::GravarAuditoria(conteudo, tabela, operacao, codOps, idConta);
}

void TDM::GravarAuditoriaAlteracao(const AlteracaoRegistro &registro, const QString &tabela,
                                   const QString &operacao, const QString &codOps,
                                   const QString &idConta)
{
    ::GravarAuditoriaAlteracao(registro, tabela, operacao, codOps, idConta);
}

QString TDM::DescreverAlteracoes(const AlteracaoRegistro &registro, const QString &operacao)
{
    return ::DescreverAlteracoes(registro, operacao);
}
