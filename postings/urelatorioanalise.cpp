/*
 * Provides the shared machinery of the analysis report dialogs. A memory dataset, qrtickets, feeds
 * both the grid and the report, and the report's begin, value and object events go to the
 * subclass's virtual hooks. criaComuns must run before montaFiltro, because montaFiltro only
 * places the widgets that criaComuns creates and would otherwise add null pointers. abreLista
 * fills a dataset, and imprimeRelatorio prints qrtickets with the layout and PDF base name given
 * at construction.
 */
#include "postings/urelatorioanalise.h"

#include "data/databaseerror.h"
#include "data/udm.h"
#include "data/ufuncoes.h"
#include "data/urelatorio.h"
#include "platform/dataset/memorydataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dateedit.h"
#include "whatsapp/uwappmensagem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

TFRelatorioAnalise::TFRelatorioAnalise(QWidget *parent, const QString &layout,
                                       const QString &basePDF)
    : QDialog(parent), m_layout(layout), m_basePDF(basePDF)
{
    qrtickets = new MemoryDataset(this);
    qrtickets->setObjectName(QStringLiteral("qrtickets"));
    frReport1 = new Report(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    // "Local" and the subclass's variables are added before comecoRelatorio runs, so that hook
    // already sees them.
    frReport1->onBeginDoc = [this](Report &r) {
        r.addVariables(QStringLiteral("Local"), variaveisLocais());
        comecoRelatorio(r);
    };
    // System variables are resolved first, and valorRelatorio receives the value afterwards, so it
    // can fill in or override it.
    frReport1->onGetValue = [this](const QString &nome, QVariant &valor) {
        ValorVariavelSistema(nome, valor);
        valorRelatorio(nome, valor);
    };
    frReport1->onEnterObject = [this](ReportObject &objeto) { entraObjeto(objeto); };
    // The source is registered under the dataset's object name, so setObjectName above has to run
    // first for the report to find "qrtickets".
    adicionaFonte(qrtickets);
}

TFRelatorioAnalise::~TFRelatorioAnalise() = default;

void TFRelatorioAnalise::adicionaFonte(MemoryDataset *lista)
{
    // m_fontes owns each DatasetSource and the report only gets the raw pointer. The sources
    // therefore live as long as the dialog, and moving a unique_ptr during vector growth leaves
    // that pointer valid.
    m_fontes.push_back(std::make_unique<DatasetSource>(lista->objectName(), lista));
    frReport1->addDataSource(m_fontes.back().get());
}

QGridLayout *TFRelatorioAnalise::montaFiltro(const QList<QPair<QString, QWidget *>> &campos)
{
    auto *filtro = new QGridLayout;
    int coluna = 0;
    // Each field puts its caption in row 0 and its widget in row 1 of the same column, then moves
    // to the next column. With two own fields, the dates take columns 0 and 1, the fields 2 and 3,
    // and search 4. Column 5 stretches, the checkbox spans columns 6 and 7 on row 0, and
    // "Relatório" and "Editar" sit at 6 and 7.
    auto campo = [&](const QString &texto, QWidget *w) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(w);
        filtro->addWidget(l, 0, coluna);
        filtro->addWidget(w, 1, coluna++);
    };
    campo(QStringLiteral("Data inicial:"), edtInicial);
    campo(QStringLiteral("Data final:"), edtFinal);
    for (const auto &[texto, w] : campos)
        campo(texto, w);
    filtro->addWidget(BitBtn2, 1, coluna++);
    // The stretch column pushes the checkbox and the report buttons to the right edge.
    filtro->setColumnStretch(coluna++, 1);
    filtro->addWidget(chkWhatsApp, 0, coluna, 1, 2);
    filtro->addWidget(brelatorio, 1, coluna++);
    filtro->addWidget(beditar, 1, coluna++);
    return filtro;
}

void TFRelatorioAnalise::criaComuns(const QString &captionBusca, const QString &captionSair)
{
    auto botao = [this](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    auto data = [this](const char *nome) {
        auto *d = new DateEdit(this);
        d->setObjectName(QString::fromLatin1(nome));
        return d;
    };
    edtInicial = data("edtInicial");
    edtFinal = data("edtFinal");
    BitBtn2 = botao("BitBtn2", captionBusca);
    BitBtn3 = botao("BitBtn3", captionSair);
    brelatorio = botao("brelatorio", QStringLiteral("Relatório"));
    beditar = botao("beditar", QStringLiteral("Editar"));
    // Hiding the button only affects the view, so the click handler below repeats the ADMIN check.
    beditar->setVisible(NomeUsuario == QLatin1String("ADMIN"));
    chkWhatsApp = new QCheckBox(QStringLiteral("Enviar WhatsApp?"), this);
    chkWhatsApp->setObjectName(QStringLiteral("chkWhatsApp"));
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataset(qrtickets);

    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(brelatorio, &QPushButton::clicked, this, [this] { imprimeRelatorio(false); });
    connect(beditar, &QPushButton::clicked, this, [this] {
        if (NomeUsuario == QLatin1String("ADMIN"))
            imprimeRelatorio(true);
    });
}

bool TFRelatorioAnalise::abreLista(MemoryDataset *lista, const QString &sql,
                                   const QList<QPair<QString, QVariant>> &parametros)
{
    lista->close();
    if (!lista->open(DM->Con, sql, parametros)) {
        Aviso(lista->lastError(), QStringLiteral("Erro"));
        return false;
    }
    // A field missing from the result gives a negative index and is skipped, so one format list
    // serves every query.
    for (const char *campo :
         {"PESOREAL", "PRECOGRAMA", "TOTALPAGO", "PRECOFINO", "TEOR", "PESOFINO", "PRECOMIL"}) {
        const int i = lista->fieldIndex(QString::fromLatin1(campo));
        if (i >= 0)
            lista->setDisplayFormat(i, QStringLiteral(",#0.00"), QString());
    }
    return true;
}

void TFRelatorioAnalise::imprimeRelatorio(bool editar)
{
    // Cleared first, so arquivoPDF() stays empty when nothing is exported, the list is empty or
    // the report fails.
    m_arquivoPDF.clear();
    if (!qrtickets->isOpen() || qrtickets->isEmpty()) {
        Aviso(QStringLiteral("Não há dados para relatório"), QStringLiteral("Atenção"));
        return;
    }
    const bool whatsApp = chkWhatsApp->isChecked();
    try {
        // A PDF file name is built only when WhatsApp is checked; otherwise an empty name is
        // passed.
        const QString arquivo =
            whatsApp ? NomeArquivoPDF(PastaPDF + QLatin1Char('/') + m_basePDF) : QString();
        // The file is remembered and sent only when ImprimeRelatorio returns true and WhatsApp is
        // checked.
        if (ImprimeRelatorio(frReport1, m_layout, editar, whatsApp, arquivo) && whatsApp) {
            m_arquivoPDF = arquivo;
            EnviarArquivoWhatsApp(this, arquivo);
        }
    } catch (const DatabaseError &erro) {
        throw DatabaseError(QStringLiteral("Erro: ") + erro.message(), erro.sqlCode());
    } catch (const std::exception &erro) {
        throw std::runtime_error(std::string("Erro: ") + erro.what());
    }
}
