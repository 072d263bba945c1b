/*
 * Implements the user picker over the TFPesqPadrao layout: a five-column table filled from
 * SqlUsuarios and answered through PesqCodigo, PesqCodEmpresa and Confirmou. Enter in the search
 * box or Pesquisar runs Buscarusuario, which chooses how to search from the text and the radio,
 * rebuilds the table and moves focus to it. Enter or a double click then runs escolher, which
 * copies the row's code and company and accepts. PesquisarOperador reuses one instance and does
 * not reread the list between uses.
 */
#include "registries/upesqoperador.h"

#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/env/environment.h"
#include "platform/widgets/enternavigation.h"
#include "registries/upesqregras.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

TFPesqOperador::TFPesqOperador(QWidget *parent) : TFPesqPadrao(parent)
{
    setObjectName(QStringLiteral("FPesqOperador"));
    setWindowTitle(QStringLiteral("Pesquisa de Usuários"));
    ListView1 = new QTableWidget(0, 5, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHorizontalHeaderLabels({QString(), QStringLiteral("Código"),
                                          QStringLiteral("Usuário"), QStringLiteral("Ativo"),
                                          QStringLiteral("Filial")});
    ListView1->horizontalHeader()->setMinimumSectionSize(8);
    // Column 0 is an empty 8-pixel margin; the minimum section size above is lowered to 8 so the
    // header does not widen it.
    const int larguras[] = {8, 64, 200, 48, 40};
    for (int c = 0; c < 5; ++c)
        ListView1->setColumnWidth(c, larguras[c]);
    ListView1->horizontalHeader()->setStretchLastSection(true);
    ListView1->verticalHeader()->hide();
    // Row height follows the font plus 6 pixels, so rows stay compact at any font size.
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setShowGrid(true);
    // montar places the table between the title line and the bottom panel, puts it last in the tab
    // order and lets F1 to F4 work from it.
    montar(ListView1);
    resize(440, 380);

    Navegacao->onEnter(epesquisa, [this] {
        Buscarusuario();
        return EnterNavigation::Stay;
    });
    Navegacao->onEnter(ListView1, [this] {
        escolher();
        return EnterNavigation::Stay;
    });
    // Esc in the list returns to the search box instead of closing: the base class closes on Esc
    // only from the search box.
    Navegacao->onEscape(ListView1, [this] {
        epesquisa->setFocus();
        return EnterNavigation::Stay;
    });
    connect(ListView1, &QTableWidget::cellDoubleClicked, this, [this] { escolher(); });
}

void TFPesqOperador::Buscarusuario()
{
    const QString texto = epesquisa->text();
    // A blank text lists everyone, whatever the radio says. Otherwise the F-2 radio searches by
    // code and F-1 by name.
    const BuscaUsuario busca = EstaVazio(texto) ? BuscaUsuario::Tudo
                               : porCodigo()    ? BuscaUsuario::Codigo
                                                : BuscaUsuario::Nome;
    const ConsultaPesquisa c = SqlUsuarios(CodEmpresa, busca, texto);
    QSqlQuery q = ExecutarSql(DM->Con, c.sql, c.valores);
    // Emptying the table first means a search that finds nothing shows an empty list, not the
    // previous results.
    ListView1->setRowCount(0);
    while (q.next()) {
        const QString usuario = q.value(QStringLiteral("usuario")).toString();
        // This second pass keeps only names holding the text exactly as typed. Typing 'ana' drops
        // a user named 'ANA' even though the query returned it.
        if (busca == BuscaUsuario::Nome && !usuario.contains(texto, Qt::CaseSensitive))
            continue;
        const int linha = ListView1->rowCount();
        ListView1->insertRow(linha);
        // The column order must match the headers and escolher, which reads the code from column 1
        // and the company from column 4. 'S' in ATIVO shows as Sim; anything else shows as Não.
        const QStringList valores = {
            QString(), q.value(QStringLiteral("codusuario")).toString(), usuario,
            q.value(QStringLiteral("ativo")).toString() == QLatin1String("S")
                ? QStringLiteral("Sim")
                : QStringLiteral("Não"),
            q.value(QStringLiteral("codempresa")).toString()};
        for (int c = 0; c < valores.size(); ++c)
            ListView1->setItem(linha, c, new QTableWidgetItem(valores.at(c)));
    }
    ListView1->setFocus();
}

void TFPesqOperador::escolher()
{
    const QList<QTableWidgetItem *> escolhidos = ListView1->selectedItems();
    // With no selection, as after a search that found nothing, the dialog stays open and Confirmou
    // is untouched.
    if (escolhidos.isEmpty())
        return;
    // With single-row selection, every selected item shares one row, so the first one gives it.
    const int linha = escolhidos.first()->row();
    PesqCodigo = ListView1->item(linha, 1)->text();
    PesqCodEmpresa = ListView1->item(linha, 4)->text();
    Confirmou = true;
    accept();
}

bool PesquisarOperador()
{
    if (!FPesqOperador)
        FPesqOperador = new TFPesqOperador;
    // Cleared before showing, so closing with Esc or the title-bar button reports no choice.
    Confirmou = false;
    Environment::instance().execDialog(FPesqOperador);
    return Confirmou;
}
