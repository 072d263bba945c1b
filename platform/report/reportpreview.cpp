/*
 * Shows a prepared report in a modal dialog with printing, PDF export, page navigation and zoom.
 * PreviewCanvas stacks the pages vertically inside a scroll area. It renders a page image through
 * ReportRenderer only when that page comes into view, and drops images far from the view.
 * ReportPreview keeps the current page in m_current: buttons and shortcuts set it and scroll to
 * it, while user scrolling derives it from the scroll position. m_moving keeps these two paths
 * from overwriting each other.
 */
#include "platform/report/reportpreview.h"

#include "platform/env/environment.h"
#include "platform/report/reportrenderer.h"
#include "platform/widgets/screenfit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPaintEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// Pixels of grey between the pages and around them; the first page top sits one gap down.
constexpr int pageGap = 16;
// Pixels per inch at 100% zoom; a page's size in pixels is millimetres × dpi × zoom / 25.4.
constexpr double screenDpi = 96.0;
constexpr int keptAround = 2; // pages kept drawn above and below the view
} // namespace

// Draws only the pages in view, each rendered when first seen at the current zoom; only
// the pictures of the pages near the view are kept.
class PreviewCanvas : public QWidget
{
public:
    // Keeps a reference to the report, so that report must outlive the canvas.
    PreviewCanvas(const PreparedReport &report, QWidget *parent)
        : QWidget(parent), m_report(report)
    {
        // paintEvent fills the whole exposed rectangle itself, so the background need not be
        // cleared first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        relayout();
    }

    void setZoom(double zoom)
    {
        m_zoom = zoom;
        // Cached images were rendered at the old dpi, so all of them are dropped; relayout then
        // resizes the canvas for the new page sizes.
        m_cache.clear();
        relayout();
        update();
    }
    double zoom() const { return m_zoom; }
    int cachedPages() const { return int(m_cache.size()); }
    int pageTop(int page) const { return m_tops.value(page); }
    // Scans from the last page back and returns the first whose top, less half a gap, is at or
    // above y; a y above every page gives 0. At 100%, A4 pages are 1123 px tall with tops at 16
    // and 1155, so y 1147 already counts as page 1.
    int pageAt(int y) const
    {
        for (int i = int(m_tops.size()) - 1; i >= 0; --i) {
            if (y >= m_tops.at(i) - pageGap / 2)
                return i;
        }
        return 0;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        const double dpi = screenDpi * m_zoom;
        const QRect seen = visibleRegion().boundingRect();
        const int first = pageAt(seen.top()), last = pageAt(seen.bottom());
        // Eviction comes first: only images within keptAround pages of the visible range are kept,
        // which bounds memory for long reports.
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if (it.key() < first - keptAround || it.key() > last + keptAround)
                it = m_cache.erase(it);
            else
                ++it;
        }
        for (int i = 0; i < m_report.pages.size(); ++i) {
            const QRect r = pageRect(i);
            // Pages outside the exposed rectangle are neither drawn nor rendered.
            if (!r.intersects(event->rect()))
                continue;
            // A darker rectangle offset by 4 px behind the page gives it a shadow.
            p.fillRect(r.translated(4, 4), QColor(0x50, 0x50, 0x50));
            if (!m_cache.contains(i))
                m_cache.insert(i, ReportRenderer::pageImage(m_report.pages.at(i), dpi));
            p.drawImage(r.topLeft(), m_cache.value(i));
            p.setPen(QColor(0x30, 0x30, 0x30));
            // adjusted keeps the one-pixel border inside the page rectangle.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    QRect pageRect(int i) const
    {
        const QSizeF mm = m_report.pages.at(i).paperSize;
        const QSize size(int(std::lround(mm.width() * screenDpi * m_zoom / 25.4)),
                         int(std::lround(mm.height() * screenDpi * m_zoom / 25.4)));
        // Pages are centred horizontally in the canvas, at the tops computed by relayout.
        return QRect(QPoint((width() - size.width()) / 2, m_tops.at(i)), size);
    }
    void relayout()
    {
        m_tops.clear();
        int y = pageGap;
        int w = 0;
        for (const PreparedPage &pg : m_report.pages) {
            m_tops << y;
            y += int(std::lround(pg.paperSize.height() * screenDpi * m_zoom / 25.4)) + pageGap;
            w = std::max(w, int(std::lround(pg.paperSize.width() * screenDpi * m_zoom / 25.4)));
        }
        // The canvas height is the sum of page heights and gaps; its width is the widest page plus
        // a gap on each side. resize keeps a wider current width, so pages stay centred in a wide
        // scroll area.
        setMinimumSize(w + 2 * pageGap, y);
        resize(std::max(width(), w + 2 * pageGap), y);
    }

    const PreparedReport &m_report;
    double m_zoom = 1.0;
    QList<int> m_tops;
    QHash<int, QImage> m_cache;
};

ReportPreview::ReportPreview(const PreparedReport &report, const QString &title,
                             QWidget *parent)
    : QDialog(parent), m_report(report), m_title(title)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Visualização de impressão")
                                   : QStringLiteral("Visualização de impressão - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);
    buildLayout();
    resize(ScreenFit::boundedSize(this, QSize(980, 760)));
}

void ReportPreview::buildLayout()
{
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog, push buttons otherwise become the default button when focused and react to
        // Enter.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    auto *print = button(QStringLiteral("bImprimir"), QStringLiteral("Imprimir"));
    auto *pdf = button(QStringLiteral("bSalvarPDF"), QStringLiteral("Salvar PDF"));
    bar->addSpacing(12);
    auto *firstPage = button(QStringLiteral("bPrimeira"), QStringLiteral("|<"));
    auto *previous = button(QStringLiteral("bAnterior"), QStringLiteral("<"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPagina"));
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    auto *next = button(QStringLiteral("bProxima"), QStringLiteral(">"));
    auto *lastPage = button(QStringLiteral("bUltima"), QStringLiteral(">|"));
    bar->addSpacing(12);
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is 100%, matching the canvas's starting zoom of 1.0. It is set before the signal is
    // connected, so no setZoom runs here.
    m_zoom->setCurrentIndex(2);
    bar->addWidget(m_zoom);
    bar->addStretch();
    auto *close = button(QStringLiteral("bFechar"), QStringLiteral("Fechar"));

    m_canvas = new PreviewCanvas(m_report, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(print, &QPushButton::clicked, this, &ReportPreview::printReport);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(firstPage, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(previous, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(lastPage, &QPushButton::clicked, this,
            [this] { goToPage(int(m_report.pages.size()) - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this](int) { setZoom(m_zoom->currentData().toDouble()); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Ignored while goToPage or setZoom move the view, so the page they chose is not replaced
        // by the page at the scroll position.
        if (m_moving)
            return;
        // Scrolled by the user: the page at the top of the view, or the last one at the end.
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        // The maximum > 0 test keeps a report that fits without scrolling, where maximum and value
        // are both 0, from jumping to the last page.
        m_current = value >= bar->maximum() && bar->maximum() > 0 ? int(m_report.pages.size()) - 1
                                                                  : m_canvas->pageAt(value);
        updatePageLabel();
    });
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { goToPage(currentPage() + 1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { goToPage(currentPage() - 1); });
    updatePageLabel();
}

int ReportPreview::currentPage() const
{
    return m_current;
}

int ReportPreview::cachedPageCount() const
{
    return m_canvas->cachedPages();
}

void ReportPreview::goToPage(int page)
{
    // Nothing to show in an empty report; the clamp below would otherwise get the range 0 to -1.
    if (m_report.pages.isEmpty())
        return;
    // The page asked for is the current one even where the view cannot bring it to the
    // top (the last pages, zoomed out).
    m_current = std::clamp(page, 0, int(m_report.pages.size()) - 1);
    m_moving = true;
    // Scrolls to half a gap above the page top, so the gap above the page stays visible; the
    // scroll bar clamps values past its maximum.
    m_scroll->verticalScrollBar()->setValue(m_canvas->pageTop(m_current) - pageGap / 2);
    m_moving = false;
    updatePageLabel();
}

void ReportPreview::setZoom(double zoom)
{
    // Resizing the canvas can move the scroll bar, and m_moving keeps that from changing
    // m_current. goToPage then brings the same page back into view at the new size.
    m_moving = true;
    m_canvas->setZoom(zoom);
    m_moving = false;
    goToPage(m_current);
}

void ReportPreview::updatePageLabel()
{
    // An empty report shows page 0 of 0.
    m_pageLabel->setText(QStringLiteral("Página %1 de %2")
                             .arg(m_report.pages.isEmpty() ? 0 : currentPage() + 1)
                             .arg(m_report.pages.size()));
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    // Cancelling the print dialog returns without printing.
    if (Environment::instance().execDialog(&dialog) != QDialog::Accepted)
        return;
    // print reports failure through its return value, which is shown as a warning.
    if (!ReportRenderer::print(m_report, printer))
        Environment::instance().showMessage(Environment::Box::Warning,
                                            QStringLiteral("Atenção"),
                                            QStringLiteral("Não foi possível imprimir"));
}

void ReportPreview::savePdf()
{
    QString name = Environment::instance().saveFileName(
        this, QStringLiteral("Salvar PDF"), QString(), QStringLiteral("*.PDF"));
    if (name.isEmpty())
        return;
    // Adds .PDF unless the name already ends in .pdf in any letter case, so "report" becomes
    // "report.PDF".
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".PDF");
    // exportPdf reports failure by throwing, and the exception's text is shown to the user.
    try {
        ReportRenderer::exportPdf(m_report, name, m_title);
    } catch (const std::exception &e) {
        Environment::instance().showMessage(Environment::Box::Warning,
                                            QStringLiteral("Atenção"),
                                            QString::fromStdString(e.what()));
    }
}
