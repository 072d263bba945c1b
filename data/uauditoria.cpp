#include "data/uauditoria.h"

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
            mudou = campo.valorAntigo.isNull()
                    || campo.valor.toByteArray() != campo.valorAntigo.toByteArray();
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
