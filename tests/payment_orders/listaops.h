#pragma once

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "payment_orders/upesqop.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"

#include <QDate>
#include <QHeaderView>
#include <QVariant>
#include <QtTest>

// What the payment-order tests share: the session of company 1 on the working date
// 10/12/2026, the list's fixtures and the clicks and windows they drive.
namespace ListaOps
{

// User 3 of company 1, no name; working date 10/12/2026, system date 13/12/2026.
inline void Sessao(const QString &usuario = QString())
{
    CodEmpresa = "1";
    CodUsuario = "3";
    NomeUsuario = usuario;
    DataLancamento = QDate(2026, 12, 10);
    DataSistema = QDate(2026, 12, 13);
}

// A null integer column.
inline QVariant Nulo()
{
    return QVariant(QMetaType::fromType<int>());
}

// Company 1, "OURO FINO" of "SÃO JOSÉ", opened.
inline void InserirEmpresa()
{
    ExecutarSql(DM->Con, "insert into EMPRESA (CODEMPRESA, FANTASIA, CIDADE) values ('1', ?, ?)",
                {QStringLiteral("OURO FINO"), QStringLiteral("SÃO JOSÉ")});
    DM->AbrirEmpresa("1");
}

// JOAO's orders by payee.
inline void FiltrarLista(TFrmPesqOP &lista)
{
    QVERIFY(lista.TbOp_temp->setFilter(QStringLiteral("REMETENTE = 'JOAO'")));
    lista.TbOp_temp->setFiltered(true);
    QVERIFY(lista.TbOp_temp->setIndexFieldNames(QStringLiteral("FAVORECIDO")));
}

inline bool Mostrar(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

inline void ClicarTitulo(DataGrid *g, const QString &campo)
{
    QHeaderView *h = g->horizontalHeader();
    const int logico = h->logicalIndex(g->positionOfField(campo));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(logico) + 4, h->height() / 2));
}

} // namespace ListaOps
