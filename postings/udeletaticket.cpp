/*
 * Archives and deletes gold analyses: ApagaAnalise does the database work, and TFdeletaticket
 * gives it to the shared analysis list as the list's action, dropping the deleted row from the
 * grid. The list's labels and grid columns go to TFListaAnalise, and edtInicial and edtFinal are
 * aliases of its date boxes.
 */
#include "postings/udeletaticket.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/uanalisemovimentoregras.h"

namespace
{

// One list serves as both the insert's columns and the select's, so the archive copy lines up
// column for column; a column added here goes to both sides.
const QString ColunasAnalise = QStringLiteral(
    "CODEMPRESA, IDANALIZE, DATA, HORARIO, PESOREAL, PESOSECO, PESOMOLHADO, PRECOGRAMA, "
    "TOTALPAGO, PRECOMIL, CLIENTE, GARIMPO, CODUSUARIO, TEOR, PESOFINO, PRECOFINO, FUNDIDO, "
    "PRECOFECHAMENTO");

} // namespace

void ApagaAnalise(const QString &codEmpresa, const QString &idAnalize, const QString &codUsuario)
{
    SaveTransaction save;
    // arg fills both %1 placeholders; the parameters follow the three ? in order. If no row
    // matches, the insert copies nothing and the delete removes nothing, with no error.
    ExecutarSql(DM->Con,
                QStringLiteral("insert into analizeouro_apagados (%1, CODUSUARIOAPAGOU) "
                               "select %1, ? from analizeouro "
                               "where idanalize = ? and codempresa = ?")
                    .arg(ColunasAnalise),
                {codUsuario, idAnalize, codEmpresa});
    ExecutarSql(DM->Con,
                QStringLiteral("delete from analizeouro where idanalize = ? and codempresa = ?"),
                {idAnalize, codEmpresa});
    save.commit();
}

TFdeletaticket::TFdeletaticket(QWidget *parent)
    : TFListaAnalise(parent,
                     {QStringLiteral("Deletar Analise"), QStringLiteral("edtInicial"),
                      QStringLiteral("Data inicial:"), QStringLiteral("edtFinal"),
                      QStringLiteral("Data final:"), QStringLiteral("Apagar - F3"),
                      QStringLiteral("BitBtn3"), QStringLiteral("&Sair - F4")},
                     {{"DATA", "Data", 80},
                      {"CLIENTE", "Cliente", 150},
                      {"GARIMPO", "Garimpo", 120},
                      {"PRECOMIL", "Ouro Mil", 80},
                      {"TEOR", "Teor", 60},
                      {"PESOREAL", "P. Real", 80},
                      {"PRECOFINO", "Grama", 80},
                      {"TOTALPAGO", "Total Pago", 100},
                      {"USUARIO", "Usuário", 100}})
{
    setObjectName(QStringLiteral("Fdeletaticket"));
}

CondicaoSql TFdeletaticket::sqlLista() const
{
    return SqlListaAnalises(CodEmpresa, edtInicial->date(), edtFinal->date(), true);
}

void TFdeletaticket::APAGATICKET()
{
    // The row is taken before the delete and removed from the grid only once the delete succeeded.
    const int linha = qrtickets->currentRow();
    const QString id = idAtual();
    if (id.isEmpty())
        return;
    try {
        ApagaAnalise(CodEmpresa, id, CodUsuario);
    } catch (const DatabaseError &erro) {
        Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
        return;
    }
    qrtickets->removeRecord(linha);
}
