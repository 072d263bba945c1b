/*
 * Edits the sequences of the current company in a grid whose cells are typed in directly, with a
 * navigator bar. Rows are read into a MemoryDataset, and m_linhas runs parallel to them: for each
 * row it holds the values last read or saved, plus flags for new and changed. The dataChanged
 * handler sets the changed flag unless m_carregando marks the write as the screen's own. A row is
 * saved to the database when the user leaves it, presses Salvar, adds a row or closes the dialog.
 * A refused save keeps the user on the row, and a database error reloads the data.
 */
#include "registries/usequencias.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/screenfit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

Tfsequencias::Tfsequencias(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fsequencias"));
    setWindowTitle(QStringLiteral("Sequencias"));
    sequencias = new MemoryDataset(this);
    sequencias->setObjectName(QStringLiteral("sequencias"));
    buildLayout();

    // Writes made under m_carregando are not user edits and are not marked. Rows past the end of
    // m_linhas are skipped.
    connect(sequencias, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &de, const QModelIndex &ate) {
                if (m_carregando)
                    return;
                for (int r = de.row(); r <= ate.row() && r < m_linhas.size(); ++r)
                    m_linhas[r].alterada = true;
            });
    // Every row change runs linhaAtualMudou, which saves the row being left.
    connect(sequencias, &MemoryDataset::currentRowChanged, this,
            &Tfsequencias::linhaAtualMudou);
    Atualizar();
}

void Tfsequencias::buildLayout()
{
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->addColumn(QStringLiteral("TABELA"), QStringLiteral("Tabela"), 160);
    DBGrid1->addColumn(QStringLiteral("PROXIMO"), QStringLiteral("Código"), 72);
    DBGrid1->setDataset(sequencias);
    // The one grid of the system edited in place: the values are typed in the cells.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *barra = new QHBoxLayout(DBNavigator1);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->setSpacing(2);
    struct Botao {
        const char *nome;
        const char *texto;
        QString dica;
        // Entries with no action are wired further down, by their position in navegador.
        void (Tfsequencias::*acao)();
    };
    const Botao botoes[] = {
        {"nbFirst", "|◀", QStringLiteral("Primeiro"), nullptr},
        {"nbPrior", "◀", QStringLiteral("Anterior"), nullptr},
        {"nbNext", "▶", QStringLiteral("Próximo"), nullptr},
        {"nbLast", "▶|", QStringLiteral("Último"), nullptr},
        {"nbInsert", "+", QStringLiteral("Novo"), &Tfsequencias::Novo},
        {"nbDelete", "−", QStringLiteral("Apagar"), &Tfsequencias::Apagar},
        {"nbEdit", "▲", QStringLiteral("Editar"), nullptr},
        {"nbPost", "✔", QStringLiteral("Salvar"), nullptr},
        {"nbCancel", "✘", QStringLiteral("Cancelar"), &Tfsequencias::Cancelar},
        {"nbRefresh", "↻", QStringLiteral("Atualizar"), &Tfsequencias::Atualizar},
    };
    for (int i = 0; i < int(std::size(botoes)); ++i) {
        auto *b = new QToolButton(DBNavigator1);
        b->setObjectName(QString::fromLatin1(botoes[i].nome));
        b->setText(QString::fromUtf8(botoes[i].texto));
        b->setToolTip(botoes[i].dica);
        // The buttons take no focus, so an open cell editor stays open when one is pressed;
        // tomarCelula commits it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(30);
        barra->addWidget(b);
        // navegador keeps the array's order: 0 to 3 move, 6 edits and 7 saves. Reordering the
        // array breaks the connects below.
        navegador << b;
        if (botoes[i].acao)
            connect(b, &QToolButton::clicked, this, botoes[i].acao);
    }
    barra->addStretch(1);
    // mover clamps the target row. On row 0, Anterior asks for -1 and lands on 0; with no rows it
    // does nothing.
    auto mover = [this](int destino) {
        const int ultimo = int(m_linhas.size()) - 1;
        if (ultimo < 0)
            return;
        sequencias->setCurrentRow(std::clamp(destino, 0, ultimo));
    };
    connect(navegador[0], &QToolButton::clicked, this, [mover] { mover(0); });
    connect(navegador[1], &QToolButton::clicked, this,
            [this, mover] { mover(sequencias->currentRow() - 1); });
    connect(navegador[2], &QToolButton::clicked, this,
            [this, mover] { mover(sequencias->currentRow() + 1); });
    connect(navegador[3], &QToolButton::clicked, this,
            [this, mover] { mover(int(m_linhas.size()) - 1); });
    connect(navegador[6], &QToolButton::clicked, this, [this] {
        if (DBGrid1->currentIndex().isValid())
            DBGrid1->edit(DBGrid1->currentIndex());
    });
    // The result is ignored here, because a refused save has already warned the user.
    connect(navegador[7], &QToolButton::clicked, this, [this] { Salvar(); });

    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(DBNavigator1);
    coluna->addWidget(DBGrid1, 1);
    ScreenFit::fixToContents(this, QSize(300, 420));
}

void Tfsequencias::Atualizar()
{
    // The flag keeps reloaded rows from being marked changed and keeps row changes during the load
    // from saving.
    m_carregando = true;
    m_linhas.clear();
    m_linhaAtual = -1;
    sequencias->close();
    // Read outside any transaction, and wholly: no cursor stays open on the connection.
    if (!sequencias->open(DM->ConSequencia,
                          QStringLiteral("select * from sequencias where codempresa = :codempresa"),
                          {{QStringLiteral(":codempresa"), CodEmpresa}})) {
        // On failure m_linhas stays empty, matching the closed dataset.
        m_carregando = false;
        Aviso(sequencias->lastError(), QStringLiteral("Erro"));
        return;
    }
    sequencias->fetchAll();
    for (int r = 0, n = sequencias->recordCount(); r < n; ++r)
        m_linhas << Linha{valores(r), false, false};
    m_carregando = false;
    if (!m_linhas.isEmpty())
        sequencias->setCurrentRow(0);
    // After setCurrentRow(0), linhaAtualMudou only records the row, since the row left is -1; this
    // line also covers an empty result, leaving m_linhaAtual at -1.
    m_linhaAtual = sequencias->currentRow();
}

LinhaSequencia Tfsequencias::valores(int linha) const
{
    return {sequencias->value(linha, QStringLiteral("TABELA")).toString(),
            sequencias->value(linha, QStringLiteral("PROXIMO")).toString()};
}

void Tfsequencias::linhaAtualMudou(int linha)
{
    // A notification for the row already current is ignored.
    if (m_carregando || linha == m_linhaAtual)
        return;
    const int deixada = m_linhaAtual;
    m_linhaAtual = linha;
    // With no previous row, or one past the end of m_linhas, there is nothing to save.
    if (deixada < 0 || deixada >= m_linhas.size())
        return;
    if (!salvarLinha(deixada) && deixada < m_linhas.size()) {
        // A refused row keeps the user on it; the grid's own move has to end first.
        QMetaObject::invokeMethod(
            this, [this, deixada] { sequencias->setCurrentRow(deixada); }, Qt::QueuedConnection);
    }
}

void Tfsequencias::tomarCelula()
{
    // A cell still being typed in when a navigator button is pressed (they take no focus):
    // leaving the cell makes the grid take the text and close its editor.
    const QModelIndex celula = DBGrid1->currentIndex();
    // Only when an editor widget sits on the current cell is there text to commit.
    if (!celula.isValid() || !DBGrid1->indexWidget(celula))
        return;
    DBGrid1->setCurrentIndex(QModelIndex());
    DBGrid1->setCurrentIndex(celula);
}

bool Tfsequencias::Salvar()
{
    const int linha = sequencias->currentRow();
    // No current row counts as success, so Novo and done go on with an empty grid.
    return linha < 0 || salvarLinha(linha);
}

bool Tfsequencias::salvarLinha(int linha)
{
    // Only the current row can have a cell still being typed in.
    if (linha == sequencias->currentRow())
        tomarCelula();
    Linha &l = m_linhas[linha];
    // A row neither new nor changed returns true without touching the database.
    if (!l.nova && !l.alterada)
        return true;
    LinhaSequencia agora = valores(linha);
    // The table name is trimmed and upper-cased, e.g. " clientes " becomes "CLIENTES"; PROXIMO is
    // only trimmed.
    agora.tabela = agora.tabela.trimmed().toUpper();
    agora.proximo = agora.proximo.trimmed();
    if (agora.tabela.isEmpty()) {
        Aviso(QStringLiteral("Informe a tabela."), QStringLiteral("Atenção"));
        return false;
    }
    // ErroProximoSequencia gives an empty text when the value is acceptable.
    if (const QString erro = ErroProximoSequencia(agora.proximo); !erro.isEmpty()) {
        Aviso(erro, QStringLiteral("Atenção"));
        return false;
    }
    try {
        // An existing row is updated by the values last shown, so a renamed table changes the old
        // row rather than adding one.
        if (l.nova)
            IncluirSequencia(CodEmpresa, agora);
        else
            AlterarSequencia(CodEmpresa, l.mostrada, agora);
    } catch (const DatabaseError &erro) {
        Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
        // What the database holds now is shown; the refused change is gone.
        QMetaObject::invokeMethod(this, &Tfsequencias::Atualizar, Qt::QueuedConnection);
        l.alterada = false;
        l.nova = false;
        return false;
    }
    // The normalised values are written back under the flag, so they are not marked as a user
    // change.
    m_carregando = true;
    sequencias->setValue(linha, QStringLiteral("CODEMPRESA"), CodEmpresa);
    sequencias->setValue(linha, QStringLiteral("TABELA"), agora.tabela);
    sequencias->setValue(linha, QStringLiteral("PROXIMO"), agora.proximo);
    m_carregando = false;
    // The saved values become the row's new baseline.
    l = Linha{agora, false, false};
    return true;
}

void Tfsequencias::Novo()
{
    // A pending row must save first; if it is refused, no row is added.
    if (!Salvar())
        return;
    m_carregando = true;
    const int linha = sequencias->appendRecord();
    sequencias->setValue(linha, QStringLiteral("CODEMPRESA"), CodEmpresa);
    // A new row has an empty snapshot, so Cancelar simply removes it.
    m_linhas.insert(linha, Linha{{}, true, false});
    m_carregando = false;
    sequencias->setCurrentRow(linha);
    DBGrid1->setFocus();
    // Opens the editor on the first column, TABELA.
    DBGrid1->edit(DBGrid1->model()->index(linha, 0));
}

void Tfsequencias::Apagar()
{
    const int linha = sequencias->currentRow();
    if (linha < 0)
        return;
    // A new row never reached the database and is removed only from the screen. Deletion uses the
    // table name last shown, not the typed one.
    if (!m_linhas[linha].nova) {
        try {
            ExcluirSequencia(CodEmpresa, m_linhas[linha].mostrada.tabela);
        } catch (const DatabaseError &erro) {
            Aviso(erro.message(), QStringLiteral("Erro salvando dados"));
            Atualizar();
            return;
        }
    }
    m_carregando = true;
    m_linhas.removeAt(linha);
    sequencias->removeRecord(linha);
    m_carregando = false;
    // Synced by hand because the row change during removal was ignored under the flag, and the row
    // now in place was never left.
    m_linhaAtual = sequencias->currentRow();
}

void Tfsequencias::Cancelar()
{
    const int linha = sequencias->currentRow();
    if (linha < 0)
        return;
    Linha &l = m_linhas[linha];
    if (l.nova) {
        m_carregando = true;
        m_linhas.removeAt(linha);
        sequencias->removeRecord(linha);
        m_carregando = false;
        m_linhaAtual = sequencias->currentRow();
        return;
    }
    m_carregando = true;
    // Restores the values last read or saved, under the flag so the row is not marked changed
    // again.
    sequencias->setValue(linha, QStringLiteral("TABELA"), l.mostrada.tabela);
    sequencias->setValue(linha, QStringLiteral("PROXIMO"), l.mostrada.proximo);
    m_carregando = false;
    l.alterada = false;
}

void Tfsequencias::done(int resultado)
{
    // Leaving the screen leaves the row: a typed change is saved as on any row change.
    if (!Salvar())
        return;
    // Reached only when the current row saved or had nothing pending, so a refused save keeps the
    // dialog open.
    QDialog::done(resultado);
}
