#include "data/uauditoria.h"

#include "data/databaseerror.h"
#include "data/schema.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/usequencia.h"
#include "platform/env/environment.h"

#include <QDateTime>
#include <optional>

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

namespace
{
const QString SqlLinhaAuditoria =
    QStringLiteral("insert into auditoria (codauditoria, codusuario, data, horario,\n"
                   "  terminal, tabela, conteudo, operacao, codempresa, idconta,\n"
                   "  codops)\n"
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The row without a code: the counter had none for the company.
bool SemCodigo(const DatabaseError &erro)
{
    return erro.sqlCode() == -625 && erro.message().contains(QLatin1String("CODAUDITORIA"));
}
} // namespace

QString SqlGravarAuditoria()
{
    // The code and the row in one round trip. The code is taken in a transaction of its own,
    // as ProximoCodigo takes it, so that it stays used when the row cannot be written; the
    // texts are taken longer than any of their columns, so that a value too long fails at
    // the row, after the code. (": name": a variable of the block, not a parameter.)
    return QStringLiteral(
               "execute block (codusuario varchar(1000) = ?, data date = ?, horario time = ?,\n"
               "  terminal varchar(1000) = ?, tabela varchar(1000) = ?,\n"
               "  conteudo blob sub_type text = ?, operacao varchar(1000) = ?,\n"
               "  codempresa varchar(12) = ?, idconta varchar(1000) = ?,\n"
               "  codops varchar(1000) = ?)\n"
               "as\n"
               "declare codigo varchar(20);\n"
               "begin\n"
               "  in autonomous transaction do\n"
               "    %1 into : codigo;\n"
               "  insert into auditoria (codauditoria, codusuario, data, horario, terminal,\n"
               "    tabela, conteudo, operacao, codempresa, idconta, codops)\n"
               "  values (trim(: codigo), : codusuario, : data, : horario, : terminal, : tabela,\n"
               "    : conteudo, : operacao, : codempresa, : idconta, : codops);\n"
               "end")
        .arg(SqlAvancarContador(QStringLiteral(": codempresa"), QStringLiteral("'AUDITORIA'")));
}

void GravarAuditoria(const QString &conteudo, const QString &tabela, const QString &operacao,
                     const QString &codOps, const QString &idConta)
{
    const QDateTime agora = Environment::instance().now();

    // A computer name longer than the column is cut rather than losing the row.
    static const int tamanhoTerminal =
        CurrentSchema().table(QStringLiteral("AUDITORIA"))->column("TERMINAL")->textLength();
    const QString terminal = NomeTerminal.left(tamanhoTerminal);

    const QVariant textoNulo{QMetaType(QMetaType::QString)};
    // The row's values after its code, in the order of both statements below.
    const QVariantList linha{CodUsuario,
                             agora.date(),
                             agora.time(),
                             terminal,
                             tabela,
                             conteudo,
                             operacao,
                             CodEmpresa,
                             EstaVazio(idConta) ? textoNulo : QVariant(idConta),
                             EstaVazio(codOps) ? textoNulo : QVariant(codOps)};
    // One statement, committed as it completes on the audit connection. Only the counter's
    // conflicts are tried again: a code the trail holds already fails the row, as it did when
    // the code came first.
    bool semContador = false;
    std::optional<DatabaseError> falhaDaLinha;
    RepetirPedidoDeCodigo(QStringLiteral("AUDITORIA"), [&] {
        try {
            ExecutarSql(DM->ConAuditoria, SqlGravarAuditoria(), linha);
        } catch (const DatabaseError &erro) {
            if (SemCodigo(erro))
                semContador = true;
            else if (erro.sqlCode() == -803)
                falhaDaLinha = erro;
            else
                throw;
        }
    });
    if (falhaDaLinha)
        throw *falhaDaLinha;
    if (!semContador)
        return;
    // The company's first audit row: the code as every table's first one is found.
    const QString codigo = ProximoCodigo(QStringLiteral("AUDITORIA"));
    ExecutarSql(DM->ConAuditoria, SqlLinhaAuditoria, QVariantList{codigo} + linha);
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
