/*
 * Shows forms as closable tabs, with an optional first page that cannot be closed. Each opened
 * form is listed in m_forms, watched by an event filter and connected to destroyed. The filter
 * keeps title-following tabs in step with their forms. It also turns a close the form accepts into
 * removing the tab, emitting pageClosed and deleting the form later, while forget covers forms
 * destroyed without a close event. A page menu, refilled each time it opens, closes the current
 * page or all pages, or switches to a page.
 */
#include "platform/widgets/tabbedworkarea.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTabBar>

TabbedWorkArea::TabbedWorkArea(QWidget *parent) : QTabWidget(parent)
{
    setTabsClosable(true);
    setDocumentMode(true);
    setUsesScrollButtons(true);
    // Titles are shown whole; a long tab row scrolls instead of shortening them.
    setElideMode(Qt::ElideNone);
    // A tab's close button goes through closePage, so the form's own close handling decides.
    connect(this, &QTabWidget::tabCloseRequested, this, &TabbedWorkArea::closePage);
}

TabbedWorkArea::~TabbedWorkArea()
{
    // The forms die with the area; they leave no page behind to report.
    for (QWidget *form : std::as_const(m_forms)) {
        // With the connection dropped, forget does not run and pageClosed is not emitted while the
        // area is torn down.
        disconnect(form, &QObject::destroyed, this, &TabbedWorkArea::forget);
        form->removeEventFilter(this);
    }
}

void TabbedWorkArea::setFixedPage(QWidget *page, const QString &caption)
{
    m_fixedPage = page;
    // The fixed page goes in at index 0, ahead of any form, and is never added to m_forms.
    insertTab(0, page, caption);
    // No close button on the fixed page, on either side the style puts it.
    tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
}

// Returns the form itself only when it is listed, so the fixed page and unknown widgets give null.
QWidget *TabbedWorkArea::findPage(const QWidget *form) const
{
    if (!form)
        return nullptr;
    for (QWidget *page : m_forms) {
        if (page == form)
            return page;
    }
    return nullptr;
}

void TabbedWorkArea::openPage(QWidget *form, const QString &caption)
{
    if (!form)
        return;
    // A form already open is only brought to the front; a new caption for it is ignored.
    if (!findPage(form)) {
        m_forms << form;
        form->installEventFilter(this);
        connect(form, &QObject::destroyed, this, &TabbedWorkArea::forget);
        addTab(form, form->windowIcon(), caption.isEmpty() ? form->windowTitle() : caption);
        // Without a caption, the tab follows the form's later title changes through the event
        // filter; a given caption stays fixed.
        if (caption.isEmpty())
            form->setProperty("tabFollowsTitle", true);
    }
    setCurrentWidget(form);
    form->show();
}

bool TabbedWorkArea::closePage(int index)
{
    QWidget *form = widget(index);
    // Returns false for the fixed page or an index with no widget. Otherwise it returns the result
    // of close(), which is false when the form refuses.
    if (!form || form == m_fixedPage)
        return false;
    return form->close();
}

void TabbedWorkArea::closeAllPages()
{
    // The list is copied because each accepted close removes its form from m_forms during the
    // loop; forms that refuse stay open.
    const QList<QWidget *> open = m_forms;
    for (QWidget *form : open)
        form->close();
}

bool TabbedWorkArea::eventFilter(QObject *watched, QEvent *event)
{
    auto *form = qobject_cast<QWidget *>(watched);
    // Widgets that are not listed forms pass straight through.
    if (!form || !m_forms.contains(form))
        return QTabWidget::eventFilter(watched, event);
    if (event->type() == QEvent::WindowTitleChange && form->property("tabFollowsTitle").toBool()) {
        setTabText(indexOf(form), form->windowTitle());
    } else if (event->type() == QEvent::Close) {
        // Let the form decide first; only an accepted close takes the page away.
        static_cast<QObject *>(form)->event(event);
        if (event->isAccepted()) {
            m_forms.removeOne(form);
            form->removeEventFilter(this);
            disconnect(form, &QObject::destroyed, this, &TabbedWorkArea::forget);
            // The filter and the destroyed connection are dropped before deleteLater, so forget
            // cannot emit pageClosed a second time.
            removeTab(indexOf(form));
            emit pageClosed(form);
            form->deleteLater();
        }
        // A refused close also counts as handled; the form and its tab stay.
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}

void TabbedWorkArea::forget(QObject *form)
{
    // Called from QObject::destroyed: the widget part is already gone, compare pointers only.
    for (int i = 0; i < m_forms.size(); ++i) {
        if (static_cast<QObject *>(m_forms[i]) == form) {
            m_forms.removeAt(i);
            // Receivers get an object whose widget part is gone, good only for comparing pointers.
            emit pageClosed(form);
            return;
        }
    }
}

QMenu *TabbedWorkArea::createPageMenu(const QString &title, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    // The menu is refilled each time it opens, so its enabled states and page list match the area
    // then. Filling it once now gives it entries before the first show.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillPageMenu(menu); });
    fillPageMenu(menu);
    return menu;
}

void TabbedWorkArea::fillPageMenu(QMenu *menu)
{
    menu->clear();
    QAction *close = menu->addAction(QStringLiteral("Fechar página"), this,
                                     [this] { closePage(currentIndex()); });
    // Disabled when there is no page or the current one is the fixed page.
    close->setEnabled(currentWidget() && currentWidget() != m_fixedPage);
    QAction *closeAll = menu->addAction(QStringLiteral("Fechar todas as páginas"), this,
                                        &TabbedWorkArea::closeAllPages);
    // Enabled while any form is open; the fixed page never counts, since it is not in m_forms.
    closeAll->setEnabled(!m_forms.isEmpty());
    menu->addSeparator();
    for (int i = 0; i < count(); ++i) {
        QWidget *page = widget(i);
        // One checkable entry per tab, the fixed page included, with the current tab checked. Each
        // entry holds its page pointer until the next refill.
        QAction *go = menu->addAction(tabText(i), this, [this, page] { setCurrentWidget(page); });
        go->setCheckable(true);
        go->setChecked(i == currentIndex());
    }
}
