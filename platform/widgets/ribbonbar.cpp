/*
 * Builds a ribbon toolbar. RibbonBar stacks a QTabBar over a QStackedWidget of RibbonTab pages;
 * each tab holds RibbonPanes side by side, and each pane a row of RibbonButtons above its caption.
 * The tab bar's current index drives the stacked page, so tabs and pages must be added in step, as
 * addTab does. The whole look comes from one style sheet, built from a palette and set on the bar,
 * whose rules reach the child widgets by class and object name. Buttons size themselves from a
 * two-line caption, so icons line up across panes.
 */
#include "platform/widgets/ribbonbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{

constexpr int IconSize = 32;
// Every button has this height whatever its caption, since every caption takes two lines.
constexpr int ButtonHeight = 72;
constexpr int ButtonPadding = 4;     // each side: the look's border and padding, and a pixel spare
constexpr double CaptionScale = 0.9; // captions a little smaller than the window's text

// Captions take two lines, broken at the blank that gives the narrowest button, so that every
// icon sits at the same height and no caption has to be cut short.
QString twoLineCaption(QString caption, const QFontMetrics &metrics)
{
    // Mnemonic ampersands are removed first, so they count neither in widths nor as text, and the
    // button shows no underlined letter.
    caption.remove(QLatin1Char('&'));
    int best = -1;
    int narrowest = 0;
    // Each blank is tried as the break, and a break is scored by its longer half. For "Abrir Novo
    // Cliente" the candidates are "Abrir" over "Novo Cliente" and "Abrir Novo" over "Cliente"; the
    // one with the shorter longer line wins. The first blank wins a tie, since only a strictly
    // smaller width replaces it.
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char(' '))
            continue;
        const int width = qMax(metrics.horizontalAdvance(caption.left(i)),
                               metrics.horizontalAdvance(caption.mid(i + 1)));
        if (best < 0 || width < narrowest) {
            best = i;
            narrowest = width;
        }
    }
    // A caption with no blank gets an empty second line, so it still takes two lines and its icon
    // sits at the same height as the others.
    if (best < 0)
        return caption + QLatin1Char('\n');
    caption[best] = QLatin1Char('\n');
    return caption;
}

// Holds one colour string per role, filling styleSheetFor's %1 to %15 in declaration order;
// Palettes holds one entry per Style value, in that order.
struct Palette {
    const char *barTop, *barBottom, *border, *tabBar, *tabText, *tabSelected, *tabSelectedText,
        *tabHover, *text, *caption, *hoverTop, *hoverBottom, *pressed, *hoverBorder, *disabled;
};

// The colours of each look, in the order of RibbonBar::Style.
const Palette Palettes[] = {
    // Office 2007 blue
    {"#e4eefb", "#c7dbf4", "#8db2e3", "#bfd8f5", "#15428b", "#f2f7fd", "#15428b", "#d9e8fb",
     "#15428b", "#3e6aaa", "#fff4cc", "#ffd56a", "#ffb84d", "#dbb54a", "#8a9bb3"},
    // Office 2007 silver
    {"#f4f5f6", "#dde0e4", "#a5acb5", "#d9dde2", "#3b3f45", "#fbfbfc", "#2d3136", "#eceef1",
     "#2d3136", "#5b636d", "#fff4cc", "#ffd56a", "#ffb84d", "#dbb54a", "#9aa0a8"},
    // Office 2007 silver with turquoise
    {"#f4f5f6", "#dde0e4", "#9fb3b6", "#d7dfe0", "#23585e", "#fbfbfc", "#1d4a4f", "#e6f3f4",
     "#1d4a4f", "#2f7a82", "#dcf3f5", "#8fd6dd", "#5fc0c9", "#4fa7ae", "#93a4a6"},
    // Metro light
    {"#fbfbfb", "#f3f3f3", "#d4d4d4", "#ffffff", "#444444", "#f3f3f3", "#2b579a", "#e8eff8",
     "#262626", "#6d6d6d", "#dcebfc", "#dcebfc", "#c2dcf8", "#a9cdf4", "#a6a6a6"},
    // Metro dark
    {"#3a3a3d", "#333336", "#4f4f55", "#2b2b2e", "#d0d0d0", "#3a3a3d", "#ffffff", "#444448",
     "#f1f1f1", "#a8a8a8", "#505057", "#505057", "#007acc", "#6a6a72", "#7a7a7a"},
};

QString styleSheetFor(const Palette &p)
{
    // The first arg() call fills the nine lowest markers, %1 to %9. The second then finds %10 to
    // %15 as the lowest left and fills them, so the field order must match the marker numbers. The
    // selectors rely on the class names and on the object names ribbonTabBar, ribbonPages and
    // ribbonPaneCaption set in the constructors; renaming any of them drops those rules without an
    // error.
    return QStringLiteral(
               "RibbonBar { background: %2; border-bottom: 1px solid %3; }"
               "QTabBar#ribbonTabBar { background: %4; }"
               "QTabBar#ribbonTabBar::tab { color: %5; background: transparent; padding: 4px 16px;"
               " margin-top: 2px; border: 1px solid transparent; border-bottom: none; }"
               "QTabBar#ribbonTabBar::tab:hover { background: %8; }"
               "QTabBar#ribbonTabBar::tab:selected { color: %7; border-color: %3;"
               " border-top-left-radius: 3px; border-top-right-radius: 3px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %6, stop:1 %1); }"
               "QStackedWidget#ribbonPages { border-top: 1px solid %3;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }"
               "RibbonTab { background: transparent; }"
               "RibbonPane { background: transparent; border: none; border-right: 1px solid %3; }"
               "QLabel#ribbonPaneCaption { color: %10; background: transparent; }"
               "RibbonButton { color: %9; background: transparent; border: 1px solid transparent;"
               " border-radius: 3px; padding: 2px; }"
               "RibbonButton:hover { border-color: %14;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %11, stop:1 %12); }"
               "RibbonButton:pressed { background: %13; }"
               "RibbonButton:disabled { color: %15; }"
               "RibbonButton::menu-indicator { subcontrol-position: bottom center;"
               " subcontrol-origin: padding; bottom: -1px; }")
        .arg(QLatin1String(p.barTop), QLatin1String(p.barBottom), QLatin1String(p.border),
             QLatin1String(p.tabBar), QLatin1String(p.tabText), QLatin1String(p.tabSelected),
             QLatin1String(p.tabSelectedText), QLatin1String(p.tabHover), QLatin1String(p.text))
        .arg(QLatin1String(p.caption), QLatin1String(p.hoverTop), QLatin1String(p.hoverBottom),
             QLatin1String(p.pressed), QLatin1String(p.hoverBorder), QLatin1String(p.disabled));
}

} // namespace

RibbonButton::RibbonButton(QAction *action, QWidget *parent) : QToolButton(parent)
{
    // The smaller caption font is set first, so twoLineCaption measures with the font the button
    // draws in.
    setupLook();
    setDefaultAction(action);
    // A tool button copies an action's text, icon and enabled state, not its visibility; the
    // slot runs after the button's own update.
    connect(action, &QAction::changed, this, &RibbonButton::followAction);
    // Called once by hand, because setDefaultAction leaves the action's one-line text and copies
    // no visibility.
    followAction();
}

RibbonButton::RibbonButton(const QString &caption, const QIcon &icon, QMenu *menu, QWidget *parent)
    : QToolButton(parent), m_dropDown(true)
{
    setupLook();
    setText(twoLineCaption(caption, fontMetrics()));
    setIcon(icon);
    setMenu(menu);
    // The menu opens on a click anywhere on the button, with no separate arrow part.
    setPopupMode(QToolButton::InstantPopup);
}

void RibbonButton::setupLook()
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(IconSize, IconSize));
    setAutoRaise(true);
    // The button is never narrower than sizeHint, and its height is fixed at ButtonHeight.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    QFont caption = font();
    // With CaptionScale 0.9, a 10 pt font becomes 9 pt.
    caption.setPointSizeF(caption.pointSizeF() * CaptionScale);
    setFont(caption);
    // Clicking a button leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

QSize RibbonButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(qMax(iconSize().width(), caption.width()) + 2 * ButtonPadding, ButtonHeight);
}

QSize RibbonButton::minimumSizeHint() const
{
    return sizeHint(); // narrower would cut the caption
}

void RibbonButton::followAction()
{
    // Drop-down buttons have no default action and keep the caption and visibility their owner
    // set.
    if (!defaultAction())
        return;
    setText(twoLineCaption(defaultAction()->text(), fontMetrics()));
    setVisible(defaultAction()->isVisible());
}

RibbonPane::RibbonPane(const QString &caption, QWidget *parent) : QFrame(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 3, 4, 1);
    column->setSpacing(1);
    m_row = new QHBoxLayout;
    m_row->setSpacing(4);
    column->addLayout(m_row);
    // The stretch between the button row and the caption keeps the caption at the bottom of the
    // pane.
    column->addStretch();
    m_caption = new QLabel(caption, this);
    // The object name lets the style sheet colour pane captions.
    m_caption->setObjectName(QStringLiteral("ribbonPaneCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    column->addWidget(m_caption);
}

QString RibbonPane::caption() const
{
    return m_caption->text();
}

RibbonButton *RibbonPane::addButton(QAction *action)
{
    auto *button = new RibbonButton(action, this);
    m_row->addWidget(button);
    m_buttons << button;
    return button;
}

RibbonButton *RibbonPane::addDropDownButton(const QString &caption, const QIcon &icon, QMenu *menu)
{
    auto *button = new RibbonButton(caption, icon, menu, this);
    m_row->addWidget(button);
    m_buttons << button;
    return button;
}

RibbonTab::RibbonTab(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(2, 0, 2, 0);
    m_row->setSpacing(0);
    // The trailing stretch keeps panes packed to the left.
    m_row->addStretch();
}

RibbonPane *RibbonTab::addPane(const QString &caption)
{
    auto *pane = new RibbonPane(caption, this);
    // count() - 1 is the stretch's slot, so each new pane goes after the earlier ones and the
    // stretch stays last.
    m_row->insertWidget(m_row->count() - 1, pane);
    m_panes << pane;
    return pane;
}

RibbonBar::RibbonBar(QWidget *parent) : QFrame(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonPages"));
    // The page height is fixed, so switching tabs never resizes the bar, whatever a tab holds.
    m_pages->setFixedHeight(100);
    column->addWidget(m_tabBar);
    column->addWidget(m_pages);
    // The tab index equals the page index only because addTab adds to both in the same order.
    connect(m_tabBar, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // The first look is applied at once, so a bar is styled before any caller picks one.
    setRibbonStyle(Style::Office2007Blue);
}

RibbonTab *RibbonBar::addTab(const QString &caption)
{
    auto *tab = new RibbonTab(caption, m_pages);
    m_pages->addWidget(tab);
    m_tabBar->addTab(caption);
    m_tabs << tab;
    return tab;
}

// Only the tab in the bar is hidden; its page stays in the stack.
void RibbonBar::setTabVisible(int index, bool visible)
{
    m_tabBar->setTabVisible(index, visible);
}

bool RibbonBar::isTabVisible(int index) const
{
    return m_tabBar->isTabVisible(index);
}

int RibbonBar::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void RibbonBar::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

void RibbonBar::setRibbonStyle(int index)
{
    // A settings value of 4 selects MetroDark; 7 or -1 falls back to Office2007Blue.
    const bool known = index >= 0 && index < int(std::size(Palettes));
    setRibbonStyle(known ? Style(index) : Style::Office2007Blue);
}

void RibbonBar::setRibbonStyle(Style style)
{
    m_style = style;
    // The sheet is set on the bar and reaches all its tabs, panes and buttons.
    setStyleSheet(styleSheetFor(Palettes[int(style)]));
}
