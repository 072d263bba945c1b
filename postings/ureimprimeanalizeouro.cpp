/*
 * Reprints ticket analyses. It gives the list dialog its captions, object names and nine grid
 * columns. It lists the company's analyses in the chosen period, and F3 prints the ticket of the
 * current row. An action on the grid's popup menu, shown only to the ADMIN user, calls
 * ImprimeTicketAnalise for the current row with its second flag set.
 */
#include "postings/ureimprimeanalizeouro.h"

#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "postings/uanalisemovimentoregras.h"
#include "postings/uticketimp.h"

#include <QAction>
#include <QMenu>

TFreimprimeanalizeouro::TFreimprimeanalizeouro(QWidget *parent)
    : TFListaAnalise(parent,
                     {QStringLiteral("Reimpressão de Ticket"), QStringLiteral("dtinicio"),
                      QStringLiteral("Data Inicial:"), QStringLiteral("dtfinal"),
                      QStringLiteral("Data Final:"), QStringLiteral("Imprimir - F3"),
                      QStringLiteral("BitBtn5"), QStringLiteral("Sair")},
                     {{"DATA", "DATA", 80},
                      {"PRECOMIL", "Ouro Mil", 80},
                      {"TEOR", "Teor", 60},
                      {"PESOREAL", "P. Real", 80},
                      {"PRECOGRAMA", "Preço Grama", 90},
                      {"TOTALPAGO", "Total Pago", 100},
                      {"CLIENTE", "Cliente", 150},
                      {"GARIMPO", "Garimpo", 120},
                      {"USUARIO", "Usuário", 100}})
{
    setObjectName(QStringLiteral("Freimprimeanalizeouro"));
    editarlayout = new QAction(QStringLiteral("Editar Layout"), this);
    editarlayout->setObjectName(QStringLiteral("editarlayout"));
    // Hidden for other users. The slot checks the name again, so the action does nothing for
    // anyone else even if it is triggered.
    editarlayout->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    DBGrid1->popupMenu()->addAction(editarlayout);
    connect(editarlayout, &QAction::triggered, this, [this] {
        if (NomeUsuario != QLatin1String("ADMIN"))
            return;
        ImprimeTicketAnalise(qrtickets->isOpen(), true, false, idAtual(), false);
    });
}

CondicaoSql TFreimprimeanalizeouro::sqlLista() const
{
    // The rows are limited to CodEmpresa and to the period between the two date fields.
    return SqlListaAnalises(CodEmpresa, dtinicio->date(), dtfinal->date());
}

void TFreimprimeanalizeouro::executaAcao()
{
    ImprimeTicketAnalise(true, false, false, idAtual(), false);
    // The focus goes back to the grid, so the arrow keys and F3 act on the list again.
    DBGrid1->setFocus();
}
