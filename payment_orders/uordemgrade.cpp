/*
 * Reads, cycles and saves the sort of an order list. lerOrdem takes OrderBy and CampoIndex from
 * ConfLocais.ini and replaces a refused field with the default field, ascending. cicloTitulo moves
 * the direction one step with ProximaOrdem on each title click and sorts the grid. gravarOrdem
 * writes both values back under the same section.
 */
#include "payment_orders/uordemgrade.h"

#include "data/ufuncoes.h"
#include "platform/widgets/datagrid.h"

namespace
{
const QString kConfLocais = QStringLiteral("ConfLocais.ini");
} // namespace

QString OrdemGrade::ProximaOrdem(const QString &ordem, bool mesmoCampo)
{
    if (!mesmoCampo || ordem.isEmpty())
        return QStringLiteral("ASC");
    // On the same field, "ASC" gives "DESC", and "DESC" or any other text gives empty, the query's
    // order.
    return ordem == QLatin1String("ASC") ? QStringLiteral("DESC") : QString();
}

void OrdemGrade::lerOrdem(const QString &secao, const std::function<bool(const QString &)> &aceito,
                          const QString &padrao)
{
    OrdemGrid =
        LeIniTexto(secao, kConfLocais, QStringLiteral("OrderBy"), QString()).trimmed().toUpper();
    CampoOrdemGrid =
        LeIniTexto(secao, kConfLocais, QStringLiteral("CampoIndex"), QString()).trimmed().toUpper();
    // The field is tested before the direction, so a refused field always restarts ascending,
    // whatever OrderBy held.
    if (!aceito(CampoOrdemGrid)) {
        CampoOrdemGrid = padrao;
        OrdemGrid = QStringLiteral("ASC");
    }
    // Any direction other than the two known words is cleared, which reads as the query's order.
    if (OrdemGrid != QLatin1String("ASC") && OrdemGrid != QLatin1String("DESC"))
        OrdemGrid.clear();
}

void OrdemGrade::gravarOrdem(const QString &secao) const
{
    GravaIniTexto(secao, kConfLocais, QStringLiteral("OrderBy"), OrdemGrid);
    GravaIniTexto(secao, kConfLocais, QStringLiteral("CampoIndex"), CampoOrdemGrid);
}

void OrdemGrade::cicloTitulo(DataGrid *grade, int posicao, const QString &campo,
                             const QString &campoPadrao, int colunaPadrao)
{
    // The old title's position is taken before CampoOrdemGrid changes, so its style can be reset
    // afterwards.
    const int anterior = grade->positionOfField(CampoOrdemGrid);
    OrdemGrid = ProximaOrdem(OrdemGrid, campo == CampoOrdemGrid);
    if (OrdemGrid == QLatin1String("ASC")) {
        CampoOrdemGrid = campo;
        ColunaOrdemGrid = posicao;
    }
    // The grid is sorted with the new direction before the default field is put back, so an empty
    // direction is also passed to sortBy.
    grade->sortBy(campo, OrdemGrid);
    if (OrdemGrid.isEmpty()) {
        CampoOrdemGrid = campoPadrao;
        ColunaOrdemGrid = colunaPadrao;
    }
    if (anterior >= 0 && anterior != posicao)
        grade->setTitleStyle(anterior, Qt::black, true);
}
