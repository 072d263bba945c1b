/*
 * Implements the layout editor dialog: a tree of pages, bands and objects, a canvas that draws the
 * selected page, a property table, a text box for memos and a list of expressions to insert. It
 * edits its own copy of the layout, read from the file or, if that fails, copied from the report,
 * and only save() writes that copy. The m_selection triple of page, band and object indexes, with
 * -1 meaning none, drives everything. select() clamps it and rebuilds the tree, the property rows
 * and the canvas. Edits go through changed(), which marks the layout modified. m_filling is set
 * while the code fills widgets, so their signals are not taken as user edits.
 */
#include "platform/report/reportdesigner.h"

#include "platform/env/environment.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"
#include "platform/widgets/screenfit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {
// Used to convert millimetres to pixels: pxPerMm() is 96 × zoom / 25.4, so at the default zoom of
// 0.8 that is about 3.02 pixels per millimetre.
constexpr double screenDpi = 96.0;
// Every canvas x position is shifted right by this strip, both when drawing and when hit-testing
// clicks.
constexpr double captionWidth = 30.0; // mm left of the paper for the band names
} // namespace

// The selected page as designed: bands one under the other, objects with their raw texts.
// A click selects an object or band; dragging moves the object.
class DesignCanvas : public QWidget
{
public:
    // The canvas keeps no layout of its own. It always draws the page that the designer's
    // selection points to.
    explicit DesignCanvas(ReportDesigner *designer) : QWidget(designer), m_designer(designer)
    {
        setObjectName(QStringLiteral("DesignCanvas"));
        setMouseTracking(false);
        relayout();
    }

    void setZoom(double zoom)
    {
        m_zoom = zoom;
        relayout();
    }

    // Sizes the widget for the scroll area. The width is the paper width plus the caption strip
    // plus 8 mm of border. For example, an A4 page (210 mm) at zoom 0.8 gives (210 + 30 + 8) ×
    // 3.02, about 749 pixels.
    void relayout()
    {
        const ReportPage *page = currentPage();
        if (!page)
            return;
        double h = page->topMargin;
        for (const ReportBand &b : page->bands)
            h += b.height;
        // The height is the bands plus the margins, but never less than a third of the paper
        // height, so a page with few bands still gets some room.
        h = std::max(h + page->bottomMargin, page->paperSize.height() / 3);
        setMinimumSize(int((page->paperSize.width() + captionWidth + 8) * pxPerMm()),
                       int((h + 8) * pxPerMm()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x9a, 0x9a, 0x9a));
        const ReportPage *page = currentPage();
        if (!page)
            return;
        double h = page->topMargin;
        for (const ReportBand &b : page->bands)
            h += b.height;
        h += page->bottomMargin;
        // The paper starts 4 mm from the top. Its drawn height is the top margin, all bands and
        // the bottom margin, not the paper's real height.
        const QRectF paper = mm(QRectF(captionWidth, 4, page->paperSize.width(), h));
        p.fillRect(paper.translated(3, 3), QColor(0x55, 0x55, 0x55));
        p.fillRect(paper, Qt::white);

        const auto sel = m_designer->selection();
        // Objects are drawn through the same renderer as prepared pages. Each one is copied, moved
        // into canvas millimetres and added to this page, so the designer shows it as it prints,
        // with its raw text.
        PreparedPage drawn;
        drawn.paperSize = QSizeF(page->paperSize.width() + captionWidth + 8, h + 8);
        double y = 4 + page->topMargin;
        QFont caption(QStringLiteral("DejaVu Sans"));
        caption.setPixelSize(11);
        QRectF selected;
        for (int bi = 0; bi < page->bands.size(); ++bi) {
            const ReportBand &b = page->bands.at(bi);
            const QRectF bandRect = mm(QRectF(captionWidth + page->leftMargin, y,
                                              page->printableWidth(), b.height));
            // A band is highlighted only when it is selected and no object in it is.
            p.fillRect(bandRect, bi == sel.band && sel.object < 0 ? QColor(0xdd, 0xea, 0xf7)
                                                                  : QColor(0xf7, 0xf7, 0xf2));
            p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
            p.drawLine(bandRect.bottomLeft(), bandRect.bottomRight());
            p.setFont(caption);
            p.setPen(b.visible ? QColor(0x20, 0x20, 0x20) : QColor(0x60, 0x60, 0x60));
            // Indexed by int(b.type): one short caption per band type, in the enum's order.
            static const char *shortCaptions[] = {"Título",       "Cab. página", "Cab. dados",
                                                  "Dados",        "Rod. dados",  "Sumário",
                                                  "Rod. página"};
            QString text = QString::fromUtf8(shortCaptions[int(b.type)]);
            if (!b.dataSource.isEmpty())
                text += QStringLiteral(": ") + b.dataSource;
            const QRectF captionRect = mm(QRectF(1, y, captionWidth - 2, b.height));
            p.drawText(captionRect, Qt::AlignLeft | Qt::AlignTop,
                       p.fontMetrics().elidedText(text, Qt::ElideRight,
                                                  int(captionRect.width())));
            for (int oi = 0; oi < b.objects.size(); ++oi) {
                // This is a copy, so moving and greying it leaves the layout untouched.
                ReportObject o = b.objects.at(oi);
                o.geometry.translate(captionWidth + page->leftMargin, y);
                // Hidden objects are drawn grey rather than left out, so they can still be found
                // and selected.
                if (!o.visible)
                    o.color = QColor(0xa0, 0xa0, 0xa0);
                drawn.add(o, o.kind == ReportObject::Kind::Picture ? QImage::fromData(o.picture)
                                                                   : QImage());
                // The selected object's rectangle is kept in pixels and outlined after the
                // renderer has drawn, so the outline stays on top.
                if (bi == sel.band && oi == sel.object)
                    selected = mm(o.geometry);
            }
            y += b.height;
        }
        // Both resolutions are screenDpi × zoom, so the renderer maps millimetres to the same
        // pixels that mm() does.
        ReportRenderer::paintPage(p, drawn, screenDpi * m_zoom, screenDpi * m_zoom);
        // Outline of every memo, so empty ones can be found and picked.
        p.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 1, Qt::DotLine));
        for (const PreparedItem &item : std::as_const(drawn.items)) {
            const PreparedObject &o = drawn.objectOf(item);
            // Framed memos already show their frame, so only unframed ones get the dotted outline.
            if (o.kind == ReportObject::Kind::Memo && o.frame == ReportObject::NoFrame)
                p.drawRect(mm(item.rect()));
        }
        if (!selected.isNull()) {
            p.setPen(QPen(QColor(0x00, 0x66, 0xcc), 2));
            p.drawRect(selected.adjusted(-1, -1, 1, 1));
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const ReportPage *page = currentPage();
        if (!page)
            return;
        // Converts the pointer position to canvas millimetres. These still include the caption
        // strip and the 4 mm top border, as y does below.
        const QPointF at(event->position().x() / pxPerMm(), event->position().y() / pxPerMm());
        double y = 4 + page->topMargin;
        for (int bi = 0; bi < page->bands.size(); ++bi) {
            const ReportBand &b = page->bands.at(bi);
            // A click that falls outside every band, such as in the margins or above the paper,
            // changes nothing.
            if (at.y() >= y && at.y() < y + b.height) {
                ReportDesigner::Selection s;
                s.page = m_designer->selection().page;
                s.band = bi;
                // Converts the point to band coordinates, the same frame the objects' geometry
                // uses.
                const QPointF local(at.x() - captionWidth - page->leftMargin, at.y() - y);
                // Searches from the last object, which is drawn on top, so a click on overlapping
                // objects picks the topmost one. Each rectangle is normalized and grown by 1 mm,
                // so lines of zero height can still be hit.
                for (int oi = int(b.objects.size()) - 1; oi >= 0; --oi) {
                    QRectF g = b.objects.at(oi).geometry.normalized();
                    if (g.adjusted(-1, -1, 1, 1).contains(local)) {
                        s.object = oi;
                        m_dragStart = at;
                        m_dragOrigin = b.objects.at(oi).geometry.topLeft();
                        break;
                    }
                }
                // A click on empty band space selects the band and starts no drag.
                m_dragging = s.object >= 0;
                m_designer->select(s);
                return;
            }
            y += b.height;
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        const QPointF at(event->position().x() / pxPerMm(), event->position().y() / pxPerMm());
        // The object moves by the pointer's offset from where the press happened. For example, an
        // origin of (10, 2), a press at (50, 20) and a move to (53.3, 20.7) give (13.3, 2.7),
        // which snaps to (13.5, 2.5).
        QPointF pos = m_dragOrigin + (at - m_dragStart);
        // Half-millimetre grid keeps columns aligned.
        pos = QPointF(std::round(pos.x() * 2) / 2, std::round(pos.y() * 2) / 2);
        m_designer->moveSelected(pos);
        m_moved = true;
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        // Re-selecting the same selection rebuilds the property rows, so the Left and Top values
        // show the new position.
        if (m_dragging && m_moved)
            m_designer->select(m_designer->selection()); // refreshes the properties
        m_dragging = false;
        m_moved = false;
    }

private:
    const ReportPage *currentPage() const
    {
        // Returns nullptr when the selected page index is out of range, and every caller stops
        // there.
        const int p = m_designer->selection().page;
        const auto &pages = m_designer->layout().pages;
        return p >= 0 && p < pages.size() ? &pages.at(p) : nullptr;
    }
    double pxPerMm() const { return screenDpi * m_zoom / 25.4; }
    QRectF mm(const QRectF &r) const
    {
        const double pxPerMm = this->pxPerMm();
        return QRectF(r.x() * pxPerMm, r.y() * pxPerMm, r.width() * pxPerMm,
                      r.height() * pxPerMm);
    }

    ReportDesigner *m_designer;
    double m_zoom = 0.8;
    bool m_dragging = false;
    bool m_moved = false;
    QPointF m_dragStart;
    QPointF m_dragOrigin;
};

// Works on m_layout, a copy. If the file cannot be loaded, it starts from the report's layout and
// drops the error text.
ReportDesigner::ReportDesigner(Report *report, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_report(report), m_fileName(fileName)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("Editor de relatório - ") + QFileInfo(fileName).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QString error;
    if (!m_layout.load(fileName, &error))
        m_layout = report->layout();
    // The variables offered are the report's own (system and form), not the file's.
    m_layout.variables = report->variables();
    // A layout with no pages gets one, so there is something to select and to add bands to.
    if (m_layout.pages.isEmpty()) {
        ReportPage page;
        page.name = QStringLiteral("Page1");
        m_layout.pages << page;
    }
    // The widgets must exist before the tree, the field list and select() fill them.
    buildLayout();
    rebuildTree();
    fillFields();
    select(Selection{});
    resize(ScreenFit::boundedSize(this, QSize(1240, 780)));
}

void ReportDesigner::buildLayout()
{
    auto *bar = new QHBoxLayout;
    // Auto-default is turned off so these buttons do not become the dialog's default button while
    // other widgets have focus.
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    auto *save = button("bSalvar", QStringLiteral("Salvar"));
    auto *previewButton = button("bVisualizar", QStringLiteral("Visualizar"));
    bar->addSpacing(12);
    auto *memo = button("bNovoTexto", QStringLiteral("Texto"));
    auto *line = button("bNovaLinha", QStringLiteral("Linha"));
    auto *rect = button("bNovoRetangulo", QStringLiteral("Retângulo"));
    auto *picture = button("bNovaImagem", QStringLiteral("Imagem"));
    auto *bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("bNovaBanda"));
    bandButton->setText(QStringLiteral("Banda"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    // Adds one menu entry per band type from ReportTitle to PageFooter, in the enum's order.
    for (int t = int(ReportBand::Type::ReportTitle); t <= int(ReportBand::Type::PageFooter); ++t) {
        const auto type = ReportBand::Type(t);
        bandMenu->addAction(ReportBand::typeCaption(type), this, [this, type] { addBand(type); });
    }
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    auto *remove = button("bExcluir", QStringLiteral("Excluir"));
    bar->addSpacing(12);
    auto *zoom = new QComboBox(this);
    zoom->setObjectName(QStringLiteral("cbZoom"));
    for (int z : {60, 80, 100, 125, 150})
        zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 1 is 80%, which matches the canvas's starting zoom of 0.8.
    zoom->setCurrentIndex(1);
    bar->addWidget(zoom);
    bar->addStretch();
    auto *close = button("bFechar", QStringLiteral("Fechar"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvEstrutura"));
    m_tree->setHeaderLabel(QStringLiteral("Estrutura"));

    m_canvas = new DesignCanvas(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setWidgetResizable(true);

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("tbPropriedades"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(22);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("edTexto"));
    m_text->setPlaceholderText(QStringLiteral("Texto do objeto"));
    m_text->setMaximumHeight(90);

    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("tvVariaveis"));
    m_fields->setHeaderLabel(QStringLiteral("Variáveis e campos (duplo clique insere)"));

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_table, 3);
    rightLayout->addWidget(new QLabel(QStringLiteral("Texto:"), right));
    rightLayout->addWidget(m_text);
    rightLayout->addWidget(m_fields, 2);

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(scroll);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({200, 760, 320});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(previewButton, &QPushButton::clicked, this, &ReportDesigner::preview);
    connect(memo, &QPushButton::clicked, this, [this] { addObject(ReportObject::Kind::Memo); });
    connect(line, &QPushButton::clicked, this, [this] { addObject(ReportObject::Kind::Line); });
    connect(rect, &QPushButton::clicked, this, [this] { addObject(ReportObject::Kind::Rect); });
    connect(picture, &QPushButton::clicked, this,
            [this] { addObject(ReportObject::Kind::Picture); });
    connect(remove, &QPushButton::clicked, this, &ReportDesigner::removeSelected);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom](int) { m_canvas->setZoom(zoom->currentData().toDouble()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // rebuildTree() sets the current item while m_filling is true; that change is ignored here
        // so it does not select again.
        if (m_filling || !item)
            return;
        // The path is [page], [page, band] or [page, band, object]. Missing entries become -1, and
        // a page entry, if missing, becomes 0.
        const QList<int> path = item->data(0, Qt::UserRole).value<QList<int>>();
        select(Selection{path.value(0), path.value(1, -1), path.value(2, -1)});
    });
    connect(m_table, &QTableWidget::cellChanged, this, [this](int row, int) {
        // m_filling skips the cellChanged signals that fillProperties() causes while it fills the
        // table.
        if (m_filling || row < 0 || row >= m_properties.size())
            return;
        const Property &p = m_properties.at(row);
        QTableWidgetItem *cell = m_table->item(row, 1);
        if (!cell)
            return;
        if (p.type == Property::Type::Bool)
            p.set(cell->checkState() == Qt::Checked);
        else if (p.type == Property::Type::Number)
            p.set(cell->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        else
            p.set(cell->text());
        changed();
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        // Only memos take their text from the box; for other kinds the box is disabled and empty.
        if (ReportObject *o = object(); o && o->kind == ReportObject::Kind::Memo) {
            o->text = m_text->toPlainText();
            changed();
        }
    });
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { insertExpression(item); });
}

ReportPage *ReportDesigner::page()
{
    const int p = m_selection.page;
    // Pointers into m_layout become stale once its lists change, so they are resolved again from
    // the indexes on every use.
    return p >= 0 && p < m_layout.pages.size() ? &m_layout.pages[p] : nullptr;
}

ReportBand *ReportDesigner::band()
{
    ReportPage *p = page();
    const int b = m_selection.band;
    return p && b >= 0 && b < p->bands.size() ? &p->bands[b] : nullptr;
}

ReportObject *ReportDesigner::object()
{
    ReportBand *b = band();
    const int o = m_selection.object;
    return b && o >= 0 && o < b->objects.size() ? &b->objects[o] : nullptr;
}

void ReportDesigner::rebuildTree()
{
    // The tree is rebuilt from scratch. The item that matches the selection becomes current, and
    // m_filling keeps that from re-entering select().
    m_filling = true;
    m_tree->clear();
    QTreeWidgetItem *current = nullptr;
    for (int pi = 0; pi < m_layout.pages.size(); ++pi) {
        const ReportPage &pg = m_layout.pages.at(pi);
        auto *pageItem = new QTreeWidgetItem(m_tree, {QStringLiteral("Página ") + pg.name});
        pageItem->setData(0, Qt::UserRole, QVariant::fromValue(QList<int>{pi}));
        if (pi == m_selection.page && m_selection.band < 0)
            current = pageItem;
        for (int bi = 0; bi < pg.bands.size(); ++bi) {
            const ReportBand &b = pg.bands.at(bi);
            auto *bandItem = new QTreeWidgetItem(
                pageItem, {ReportBand::typeCaption(b.type) + QStringLiteral(" (") + b.name +
                           QLatin1Char(')')});
            bandItem->setData(0, Qt::UserRole, QVariant::fromValue(QList<int>{pi, bi}));
            if (pi == m_selection.page && bi == m_selection.band && m_selection.object < 0)
                current = bandItem;
            for (int oi = 0; oi < b.objects.size(); ++oi) {
                const ReportObject &o = b.objects.at(oi);
                auto *objectItem = new QTreeWidgetItem(bandItem, {o.name});
                objectItem->setData(0, Qt::UserRole, QVariant::fromValue(QList<int>{pi, bi, oi}));
                if (pi == m_selection.page && bi == m_selection.band && oi == m_selection.object)
                    current = objectItem;
            }
        }
    }
    m_tree->expandToDepth(0);
    if (current) {
        m_tree->setCurrentItem(current);
        m_tree->scrollToItem(current);
    }
    m_filling = false;
}

void ReportDesigner::fillFields()
{
    m_fields->clear();
    QTreeWidgetItem *category = nullptr;
    for (const QString &v : m_layout.variables) {
        // An entry without a leading space starts a category, and entries with a leading space are
        // variables under the last category. For example, "Cliente" then " Nome" gives a category
        // Cliente holding Nome, which inserts "[Nome]".
        if (!v.startsWith(QLatin1Char(' '))) {
            category = new QTreeWidgetItem(m_fields, {v});
            continue;
        }
        // A variable that comes before any category goes at the top level.
        auto *item = category ? new QTreeWidgetItem(category, {v.mid(1)})
                              : new QTreeWidgetItem(m_fields, {v.mid(1)});
        item->setData(0, Qt::UserRole, QLatin1Char('[') + v.mid(1) + QLatin1Char(']'));
    }
    for (ReportDataSource *s : m_report->dataSources()) {
        auto *source = new QTreeWidgetItem(m_fields, {QStringLiteral("Dados: ") + s->name()});
        for (const QString &f : s->fieldNames()) {
            auto *item = new QTreeWidgetItem(source, {f});
            // A data source field inserts the source name and the upper-cased field in quotes, for
            // example [Itens."PRECO"].
            item->setData(0, Qt::UserRole,
                          QStringLiteral("[%1.\"%2\"]").arg(s->name(), f.toUpper()));
        }
    }
    auto *system = new QTreeWidgetItem(m_fields, {QStringLiteral("Página")});
    for (const auto &[caption, expr] : {std::pair{"Número da página", "[PAGE#]"},
                                        std::pair{"Total de páginas", "[TOTALPAGES]"}}) {
        auto *item = new QTreeWidgetItem(system, {QString::fromUtf8(caption)});
        item->setData(0, Qt::UserRole, QString::fromLatin1(expr));
    }
    m_fields->expandAll();
}

void ReportDesigner::insertExpression(QTreeWidgetItem *item)
{
    // Category and source items carry no expression, so a double click on them inserts nothing.
    const QString expr = item ? item->data(0, Qt::UserRole).toString() : QString();
    ReportObject *o = object();
    if (expr.isEmpty() || !o || o->kind != ReportObject::Kind::Memo)
        return;
    m_text->insertPlainText(expr);
    m_text->setFocus();
}

void ReportDesigner::select(const Selection &selection)
{
    m_selection = selection;
    // An invalid page resets the whole selection, an invalid band clears the band and the object,
    // and an invalid object clears only the object.
    if (m_selection.page < 0 || m_selection.page >= m_layout.pages.size())
        m_selection = Selection{};
    if (!band())
        m_selection.band = m_selection.object = -1;
    if (!object())
        m_selection.object = -1;
    // Each of these three views is rebuilt from the clamped selection.
    rebuildTree();
    fillProperties();
    m_canvas->relayout();
}

QList<ReportDesigner::Property> ReportDesigner::properties()
{
    using T = Property::Type;
    // Each row holds a getter and a setter that capture a raw pointer into m_layout. That pointer
    // is only valid until the layout's lists change, which is why select() builds the rows again.
    QList<Property> list;
    auto add = [&](const QString &label, T type, std::function<QVariant()> get,
                   std::function<void(const QVariant &)> set, QStringList choices = {}) {
        list << Property{label, type, choices, std::move(get), std::move(set)};
    };
    if (ReportObject *o = object()) {
        add(QStringLiteral("Nome"), T::Text, [o] { return o->name; },
            [o](const QVariant &v) { o->name = v.toString(); });
        add(QStringLiteral("Esquerda (mm)"), T::Number, [o] { return o->geometry.x(); },
            [o](const QVariant &v) { o->geometry.moveLeft(v.toDouble()); });
        add(QStringLiteral("Topo (mm)"), T::Number, [o] { return o->geometry.y(); },
            [o](const QVariant &v) { o->geometry.moveTop(v.toDouble()); });
        add(QStringLiteral("Largura (mm)"), T::Number, [o] { return o->geometry.width(); },
            [o](const QVariant &v) { o->geometry.setWidth(v.toDouble()); });
        add(QStringLiteral("Altura (mm)"), T::Number, [o] { return o->geometry.height(); },
            [o](const QVariant &v) { o->geometry.setHeight(v.toDouble()); });
        add(QStringLiteral("Visível"), T::Bool, [o] { return o->visible; },
            [o](const QVariant &v) { o->visible = v.toBool(); });
        if (o->kind == ReportObject::Kind::Memo) {
            add(QStringLiteral("Fonte"), T::Text, [o] { return o->fontFamily; },
                [o](const QVariant &v) { o->fontFamily = v.toString(); });
            add(QStringLiteral("Tamanho"), T::Number, [o] { return o->fontSize; },
                [o](const QVariant &v) { o->fontSize = std::max(1.0, v.toDouble()); });
            add(QStringLiteral("Negrito"), T::Bool, [o] { return o->bold; },
                [o](const QVariant &v) { o->bold = v.toBool(); });
            add(QStringLiteral("Itálico"), T::Bool, [o] { return o->italic; },
                [o](const QVariant &v) { o->italic = v.toBool(); });
            const QStringList horizontal = {QStringLiteral("Esquerda"), QStringLiteral("Centro"),
                                            QStringLiteral("Direita")};
            const Qt::Alignment hFlags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            add(
                QStringLiteral("Alinhamento"), T::Choice,
                [o] {
                    // Maps the horizontal flags to a choice index. Right is tested first, then
                    // centre, and anything else counts as left.
                    return o->alignment & Qt::AlignRight     ? 2
                           : o->alignment & Qt::AlignHCenter ? 1
                                                             : 0;
                },
                [o, hFlags](const QVariant &v) {
                    // Keeps the vertical bits and replaces the horizontal one. For example,
                    // AlignRight|AlignVCenter with choice 1 becomes AlignHCenter|AlignVCenter. The
                    // clamp keeps any index inside the three-entry array, and the lambda holds its
                    // own copy of that array.
                    o->alignment = (o->alignment & Qt::AlignVertical_Mask) |
                                   hFlags[std::clamp(v.toInt(), 0, 2)];
                },
                horizontal);
            add(QStringLiteral("Quebra de linha"), T::Bool, [o] { return o->wordWrap; },
                [o](const QVariant &v) { o->wordWrap = v.toBool(); });
            add(
                QStringLiteral("Esticar"), T::Bool, [o] { return o->stretch; },
                [o](const QVariant &v) { o->stretch = v.toBool(); });
            add(QStringLiteral("Formato"), T::Text, [o] { return o->format; },
                [o](const QVariant &v) { o->format = v.toString(); });
        }
        if (o->kind == ReportObject::Kind::Picture) {
            add(QStringLiteral("Campo da imagem"), T::Text, [o] { return o->pictureField; },
                [o](const QVariant &v) { o->pictureField = v.toString(); });
        }
        // Only on or off is offered. Any partial frame shows as unchecked, and setting the row
        // writes either AllSides or NoFrame.
        if (o->kind != ReportObject::Kind::Line && o->kind != ReportObject::Kind::Rect) {
            add(QStringLiteral("Moldura"), T::Bool,
                [o] { return o->frame == ReportObject::AllSides; },
                [o](const QVariant &v) {
                    o->frame = v.toBool() ? ReportObject::AllSides : ReportObject::NoFrame;
                });
        }
        // Frame width is offered for every kind, lines and rectangles included.
        add(QStringLiteral("Espessura (mm)"), T::Number, [o] { return o->frameWidth; },
            [o](const QVariant &v) { o->frameWidth = v.toDouble(); });
    } else if (ReportBand *b = band()) {
        add(QStringLiteral("Nome"), T::Text, [b] { return b->name; },
            [b](const QVariant &v) { b->name = v.toString(); });
        add(QStringLiteral("Altura (mm)"), T::Number, [b] { return b->height; },
            [b](const QVariant &v) { b->height = std::max(1.0, v.toDouble()); });
        add(QStringLiteral("Visível"), T::Bool, [b] { return b->visible; },
            [b](const QVariant &v) { b->visible = v.toBool(); });
        if (b->type == ReportBand::Type::MasterData) {
            add(QStringLiteral("Fonte de dados"), T::Text, [b] { return b->dataSource; },
                [b](const QVariant &v) { b->dataSource = v.toString().trimmed(); });
        }
        if (b->type == ReportBand::Type::MasterHeader) {
            add(QStringLiteral("Repetir em nova página"), T::Bool,
                [b] { return b->repeatOnNewPage; },
                [b](const QVariant &v) { b->repeatOnNewPage = v.toBool(); });
        }
    } else if (ReportPage *p = page()) {
        add(QStringLiteral("Nome"), T::Text, [p] { return p->name; },
            [p](const QVariant &v) { p->name = v.toString(); });
        add(QStringLiteral("Largura (mm)"), T::Number, [p] { return p->paperSize.width(); },
            [p](const QVariant &v) { p->paperSize.setWidth(v.toDouble()); });
        add(QStringLiteral("Altura (mm)"), T::Number, [p] { return p->paperSize.height(); },
            [p](const QVariant &v) { p->paperSize.setHeight(v.toDouble()); });
        add(QStringLiteral("Margem esquerda"), T::Number, [p] { return p->leftMargin; },
            [p](const QVariant &v) { p->leftMargin = v.toDouble(); });
        add(QStringLiteral("Margem superior"), T::Number, [p] { return p->topMargin; },
            [p](const QVariant &v) { p->topMargin = v.toDouble(); });
        add(QStringLiteral("Margem direita"), T::Number, [p] { return p->rightMargin; },
            [p](const QVariant &v) { p->rightMargin = v.toDouble(); });
        add(QStringLiteral("Margem inferior"), T::Number, [p] { return p->bottomMargin; },
            [p](const QVariant &v) { p->bottomMargin = v.toDouble(); });
        add(QStringLiteral("Visível"), T::Bool, [p] { return p->visible; },
            [p](const QVariant &v) { p->visible = v.toBool(); });
    }
    return list;
}

void ReportDesigner::fillProperties()
{
    m_filling = true;
    // The rows are rebuilt for the current selection, and their setters write straight into
    // m_layout.
    m_properties = properties();
    m_table->clearContents();
    m_table->setRowCount(int(m_properties.size()));
    for (int row = 0; row < m_properties.size(); ++row) {
        const Property &p = m_properties.at(row);
        auto *label = new QTableWidgetItem(p.label);
        // The label column is read-only: its cells are enabled but neither editable nor
        // selectable.
        label->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, 0, label);
        auto *value = new QTableWidgetItem;
        const QVariant v = p.get();
        switch (p.type) {
        case Property::Type::Bool:
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            value->setCheckState(v.toBool() ? Qt::Checked : Qt::Unchecked);
            break;
        case Property::Type::Number:
            // Shown with one decimal place; the stored value changes only when this cell is
            // edited.
            value->setText(QString::number(v.toDouble(), 'f', 1));
            break;
        case Property::Type::Choice: {
            auto *combo = new QComboBox(m_table);
            combo->addItems(p.choices);
            // The current index is set before the signal is connected, so filling the combo does
            // not count as an edit.
            combo->setCurrentIndex(v.toInt());
            // The combo keeps its own copy of the setter, because m_properties is replaced on the
            // next fill.
            const auto set = p.set;
            connect(combo, &QComboBox::currentIndexChanged, this, [this, set](int i) {
                set(i);
                changed();
            });
            m_table->setCellWidget(row, 1, combo);
            break;
        }
        case Property::Type::Text:
            value->setText(v.toString());
            break;
        }
        m_table->setItem(row, 1, value);
    }
    m_table->resizeColumnToContents(0);
    const ReportObject *o = object();
    // Done while m_filling is still set, so the textChanged signal from this does not write back
    // into the object.
    m_text->setEnabled(o && o->kind == ReportObject::Kind::Memo);
    m_text->setPlainText(o && o->kind == ReportObject::Kind::Memo ? o->text : QString());
    m_filling = false;
}

void ReportDesigner::changed()
{
    m_modified = true;
    m_status->setText(QStringLiteral("Layout alterado"));
    m_canvas->relayout();
    // When the object's name was edited, only the current tree item's text is updated, with no
    // full rebuild.
    if (ReportObject *o = object()) {
        if (QTreeWidgetItem *item = m_tree->currentItem(); item && item->text(0) != o->name)
            item->setText(0, o->name);
    }
}

void ReportDesigner::addObject(ReportObject::Kind kind)
{
    ReportBand *b = band();
    // Needs a selected band; a selected object counts, since its band is selected too.
    if (!b) {
        m_status->setText(QStringLiteral("Selecione uma banda"));
        return;
    }
    ReportObject o;
    o.kind = kind;
    // Indexed by int(kind), one name prefix per object kind, in the enum's order.
    static const char *prefixes[] = {"Memo", "Line", "Rect", "Picture"};
    o.name = m_layout.newObjectName(QLatin1String(prefixes[int(kind)]));
    switch (kind) {
    case ReportObject::Kind::Memo:
        // Memos are 40 mm wide and at most 5 mm high, or the band's height if that is less.
        o.geometry = QRectF(2, 0.5, 40, std::min(5.0, b->height));
        o.text = QStringLiteral("Texto");
        break;
    case ReportObject::Kind::Line:
        // Lines are horizontal, 60 mm long, with zero height, placed at the band's middle.
        o.geometry = QRectF(0, b->height / 2, 60, 0);
        break;
    case ReportObject::Kind::Rect:
    case ReportObject::Kind::Picture:
        // Rectangles and pictures are 30 mm wide and 1 mm shorter than the band, but at least 1 mm
        // high. For example, a 12 mm band gives 30 × 11 mm.
        o.geometry = QRectF(2, 0.5, 30, std::max(1.0, b->height - 1));
        break;
    }
    b->objects << o;
    // The new object is appended last, and it becomes the selection.
    m_selection.object = int(b->objects.size()) - 1;
    changed();
    select(m_selection);
}

void ReportDesigner::addBand(ReportBand::Type type)
{
    ReportPage *p = page();
    if (!p)
        return;
    ReportBand b;
    b.type = type;
    int n = 1;
    auto taken = [&](const QString &name) {
        for (const ReportPage &pg : std::as_const(m_layout.pages)) {
            for (const ReportBand &other : pg.bands) {
                if (other.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    };
    // Picks the smallest N not used as a band name on any page, ignoring letter case. With Band1
    // and Band2 taken, the new band is Band3.
    while (taken(QStringLiteral("Band%1").arg(n)))
        ++n;
    b.name = QStringLiteral("Band%1").arg(n);
    b.height = type == ReportBand::Type::MasterData ? 5 : 12;
    // Bands print in the order they stand: the new one goes below the selected one.
    const int at = band() ? m_selection.band + 1 : int(p->bands.size());
    p->bands.insert(at, b);
    m_selection.band = at;
    m_selection.object = -1;
    changed();
    select(m_selection);
}

void ReportDesigner::removeSelected()
{
    if (ReportObject *o = object()) {
        Q_UNUSED(o);
        // Removes the object from the selected band. When no object is selected, the whole band
        // goes with its objects. Pages are never removed here.
        band()->objects.removeAt(m_selection.object);
        m_selection.object = -1;
    } else if (band()) {
        page()->bands.removeAt(m_selection.band);
        m_selection.band = -1;
    } else {
        return;
    }
    changed();
    select(m_selection);
}

bool ReportDesigner::save()
{
    QString error = m_layout.geometryError();
    // A geometry error blocks saving and its text is shown. Otherwise save() fills in error when
    // writing fails.
    if (!error.isEmpty() || !m_layout.save(m_fileName, &error)) {
        Environment::instance().showMessage(Environment::Box::Warning, QStringLiteral("Atenção"),
                                            QStringLiteral("Não foi possível salvar o layout: ") +
                                                error);
        return false;
    }
    m_modified = false;
    m_status->setText(QStringLiteral("Layout salvo em ") + m_fileName);
    return true;
}

void ReportDesigner::preview()
{
    // The report prepares with the layout as it stands here; its own stays as it was.
    const ReportLayout kept = m_report->layout();
    ReportLayout edited = m_layout;
    // The report's own variables go with the edited layout, so the preview resolves the same names
    // as a real run.
    edited.variables = kept.variables;
    m_report->setLayout(edited);
    try {
        m_report->prepare();
    } catch (const std::exception &e) {
        // The report gets its own layout back on failure as well as on success.
        m_report->setLayout(kept);
        Environment::instance().showMessage(Environment::Box::Warning, QStringLiteral("Atenção"),
                                            QString::fromStdString(e.what()));
        return;
    }
    m_report->setLayout(kept);
    // The prepared pages stay in the report after its layout is put back, and this shows them.
    ReportPreview view(m_report->prepared(), m_layout.title, this);
    Environment::instance().execDialog(&view);
}

void ReportDesigner::moveSelected(const QPointF &topLeft)
{
    ReportObject *o = object();
    const ReportPage *p = page();
    if (!o || !p)
        return;
    // Kept on the paper, where the layout reader will take it back.
    const QRectF g = o->geometry.normalized();
    // Positions are relative to the printable area, so x ranges from -leftMargin up to the paper
    // width minus leftMargin minus the object's width. For example, 210 mm paper, a 10 mm margin
    // and a 40 mm object give a range of -10 to 160. The max() keeps the upper bound at or above
    // the lower one when the object is wider than the paper, as std::clamp needs.
    const double left =
        std::clamp(topLeft.x(), -p->leftMargin,
                   std::max(-p->leftMargin, p->paperSize.width() - p->leftMargin - g.width()));
    // The vertical limit is the paper height in both directions, minus the object's height at the
    // bottom.
    const double top =
        std::clamp(topLeft.y(), -p->paperSize.height(),
                   std::max(-p->paperSize.height(), p->paperSize.height() - g.height()));
    // A move that does not change the position leaves the layout unmodified.
    if (o->geometry.topLeft() == QPointF(left, top))
        return;
    o->geometry.moveTopLeft(QPointF(left, top));
    changed();
}

void ReportDesigner::reject()
{
    // Esc, "Fechar" and the window's close button all come here.
    if (m_modified) {
        switch (Environment::instance().askYesNoCancel(
            QStringLiteral("Atenção"), QStringLiteral("Salvar as alterações do layout?"))) {
        case Environment::Answer::Yes:
            // If saving fails, the dialog stays open so the changes are not lost.
            if (!save())
                return;
            break;
        case Environment::Answer::No:
            break;
        case Environment::Answer::Cancel:
            return;
        }
    }
    // Cleared before closing, so this prompt is not repeated.
    m_modified = false;
    QDialog::reject();
}
