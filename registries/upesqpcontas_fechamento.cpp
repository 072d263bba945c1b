/*
 * Reuses the chart-of-accounts picker for closing accounts by swapping its query and grid columns.
 * consulta reads CONTA_REMESSSA_OURO from the saved parameters, turns it into codes and passes
 * them to SqlContasFechamento.
 */
#include "registries/upesqpcontas_fechamento.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/env/environment.h"
#include "platform/widgets/datagrid.h"

TFPesqPContas_fechamento::TFPesqPContas_fechamento(QWidget *parent) : TFPesqPContas(parent)
{
    setObjectName(QStringLiteral("FPesqPContas_fechamento"));
    setWindowTitle(QStringLiteral("Fornecedores / Conta de Fechamento"));
    // The base constructor's columns are dropped, Status included, before the two shown here are
    // added.
    DBGrid1->clearColumns();
    DBGrid1->addColumn(QStringLiteral("CODPESSOA"), QStringLiteral("Código"), 56);
    DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"), 280);
    resize(420, 420);
}

ConsultaPesquisa TFPesqPContas_fechamento::consulta() const
{
    const QString parametro = QStringLiteral("CONTA_REMESSSA_OURO");
    // The codes are parsed inside consulta, which BuscaContas calls before closing the dataset, so
    // a bad entry stops the reading with the current list untouched.
    return SqlContasFechamento(CodEmpresa,
                               ListaCodigos(DM->qrParametros.asString(parametro), parametro));
}

bool PesquisarContaFechamento()
{
    if (!FPesqPContas_fechamento)
        FPesqPContas_fechamento = new TFPesqPContas_fechamento;
    Confirmou = false;
    FPesqPContas_fechamento->BuscaContas();
    Environment::instance().execDialog(FPesqPContas_fechamento);
    return Confirmou;
}
