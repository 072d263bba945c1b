#pragma once

#include <QString>
#include <functional>

class DataGrid;

// The sort of a payment-order list that cycles on its own at a title click (ascending,
// descending, the query's order), kept in ConfLocais.ini between openings. The lists
// inherit it, so the three values keep the names the other units and the tests read.
struct OrdemGrade {
    QString OrdemGrid;      // "ASC", "DESC" or empty: the query's order
    QString CampoOrdemGrid; // the field sorted, and searched by the locate box
    int ColunaOrdemGrid = -1;

    // The direction after a click on a title: a new field, or one in the query's order,
    // starts ascending; ascending turns descending; descending ends the sort.
    static QString ProximaOrdem(const QString &ordem, bool mesmoCampo);

    // OrderBy and CampoIndex of `secao`. The field goes into a statement: one `aceito`
    // refuses becomes `padrao`, ascending.
    void lerOrdem(const QString &secao, const std::function<bool(const QString &)> &aceito,
                  const QString &padrao);
    void gravarOrdem(const QString &secao) const;

    // A click on the title at `posicao`, of `campo`: the grid sorted the next way. After
    // descending comes the query's order, and `campoPadrao` at `colunaPadrao` becomes the
    // sort field. The previous title goes back to black.
    void cicloTitulo(DataGrid *grade, int posicao, const QString &campo, const QString &campoPadrao,
                     int colunaPadrao);
};
