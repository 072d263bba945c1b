/*
 * Base widget of the ledger summaries. The constructor wires one in-memory dataset to the grid
 * and, through a named data source, to the report, whose begin-of-document and value callbacks
 * reach two virtuals that subclasses override. Subclasses fill the panels with buttons from botao
 * and edits from total laid out by montarTotais, then call temDados before imprimir.
 */
#include "statements/uresumopadrao.h"

#include "data/databaseerror.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/widgets/amountedit.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/enternavigation.h"
#include "whatsapp/uwappmensagem.h"

#include <QDir>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFResumoPadrao::TFResumoPadrao(const QString &nomeDados, QWidget *parent) : QWidget(parent)
{
    m_dados = new MemoryDataset(this);
    m_dados->setObjectName(nomeDados);
    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    m_fonte = new DatasetSource(nomeDados, m_dados);
    frReport1->addDataSource(m_fonte);
    frReport1->onBeginDoc = [this](Report &r) { inicioRelatorio(r); };
    frReport1->onGetValue = [this](const QString &n, QVariant &v) { valorRelatorio(n, v); };

    painelFiltro = new QWidget;
    painelFiltro->setObjectName(QStringLiteral("painelFiltro"));
    painelTotais = new QWidget;
    painelTotais->setObjectName(QStringLiteral("painelTotais"));
    DBGrid1 = new DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(m_dados);
    DBGrid1->setTitleSort(DataGrid::TitleSort::None);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->addWidget(painelFiltro);
    principal->addWidget(DBGrid1, 1);
    principal->addWidget(painelTotais);
    navegacao = new EnterNavigation(this);
}

TFResumoPadrao::~TFResumoPadrao()
{
    // The source is removed from the report before it is deleted, so the report, a child destroyed
    // after this body, holds no pointer to freed memory.
    frReport1->clearDataSources();
    delete m_fonte;
}

AmountEdit *TFResumoPadrao::total(const QString &nome, const QString &formato)
{
    auto *e = new AmountEdit;
    e->setObjectName(nome);
    e->setReadOnly(true);
    // NoFocus means the edit can never take keyboard focus, so Enter navigation and clicks pass
    // over it.
    e->setFocusPolicy(Qt::NoFocus);
    e->setDisplayFormat(formato);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(120);
    return e;
}

void TFResumoPadrao::montarTotais(const QList<AmountEdit *> &real,
                                  const QList<AmountEdit *> &fino)
{
    auto *t = new QGridLayout(painelTotais);
    t->setContentsMargins(0, 0, 0, 0);
    const QStringList titulos = {"Debitos:", "Creditos:", "Saldo:"};
    for (int i = 0; i < titulos.size(); ++i)
        t->addWidget(new QLabel(titulos.at(i)), 0, i + 1, Qt::AlignCenter);
    t->addWidget(new QLabel(QStringLiteral("Real:")), 1, 0);
    t->addWidget(new QLabel(QStringLiteral("Fino:")), 2, 0);
    // Expects `fino` at least as long as `real`; the i-th pair goes under the i-th title. Column
    // 4, right of the three titles, takes the stretch and keeps the totals packed to the left.
    for (int i = 0; i < real.size(); ++i) {
        t->addWidget(real.at(i), 1, i + 1);
        t->addWidget(fino.at(i), 2, i + 1);
    }
    t->setColumnStretch(4, 1);
}

QPushButton *TFResumoPadrao::botao(const QString &texto, const QString &nome,
                                   const QString &icone)
{
    auto *b = new QPushButton(QIcon(QStringLiteral(":/icons/16/") + icone), texto);
    b->setObjectName(nome);
    return b;
}

void TFResumoPadrao::clicarComEnter(const QList<QPushButton *> &botoes)
{
    for (QPushButton *b : botoes) {
        // Stay leaves the focus on the button after the click instead of moving to the next field.
        navegacao->onEnter(b, [b] {
            b->click();
            return EnterNavigation::Stay;
        });
    }
}

bool TFResumoPadrao::temDados()
{
    if (!m_dados->isOpen() || m_dados->rowCount() == 0) {
        Aviso(QStringLiteral("Não existem dados filtrados para emitir extrato"),
              QStringLiteral("Atenção"));
        return false;
    }
    m_dados->setCurrentRow(0);
    return true;
}

bool TFResumoPadrao::imprimir(const QString &layout, bool editar, bool pdf, bool whatsapp,
                              const QString &basePDF)
{
    // The guard clears the report on every exit, including an exception thrown by ImprimeRelatorio
    // or by the WhatsApp send, so no loaded layout stays for the next print.
    struct Limpar {
        Report *r;
        ~Limpar() { r->clear(); }
    } limpar{frReport1};
    // Only a WhatsApp send needs a named file; otherwise the name is empty and `pdf` alone decides
    // the export. WhatsApp forces the export, and the file is sent only when printing returned
    // true.
    const QString arquivo =
        whatsapp ? NomeArquivoPDF(QDir(PastaPDF).filePath(basePDF)) : QString();
    const bool ok = ImprimeRelatorio(frReport1, layout, editar, pdf || whatsapp, arquivo);
    if (ok && whatsapp)
        EnviarArquivoWhatsApp(this, arquivo);
    return ok;
}

void TFResumoPadrao::inicioRelatorio(Report &) {}

void TFResumoPadrao::valorRelatorio(const QString &, QVariant &) {}
