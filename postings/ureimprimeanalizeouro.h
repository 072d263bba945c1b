#pragma once

#include "postings/ulistaanalise.h"

class QAction;

// "Reimpressão de Ticket": reprints the ticket of a purchase analysis of the period. A blank
// date leaves its bound out. The grid's pop-up menu offers "Editar Layout" to ADMIN only.
class TFreimprimeanalizeouro : public TFListaAnalise
{
    Q_OBJECT

public:
    explicit TFreimprimeanalizeouro(QWidget *parent = nullptr);

    DateEdit *&dtinicio = dataInicial;
    DateEdit *&dtfinal = dataFinal;
    QAction *editarlayout = nullptr;

protected:
    CondicaoSql sqlLista() const override;
    void executaAcao() override;
};
