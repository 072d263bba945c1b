#pragma once

#include <QList>
#include <QTabWidget>

class QMenu;

// A work area whose pages host forms. The first page is fixed; every other page has a close
// button that closes its form, and a form that closes itself takes its page with it. A closed
// page's form is freed.
class TabbedWorkArea : public QTabWidget
{
    Q_OBJECT
public:
    explicit TabbedWorkArea(QWidget *parent = nullptr);
    ~TabbedWorkArea() override;

    // The page that cannot be closed; set once, before any form page.
    void setFixedPage(QWidget *page, const QString &caption);
    QWidget *fixedPage() const { return m_fixedPage; }

    // The page holding `form`, or nullptr (also for a null form).
    QWidget *findPage(const QWidget *form) const;
    // Shows the page of `form`, adding it first when it has none. The caption defaults to
    // the form's window title, which the page keeps following.
    void openPage(QWidget *form, const QString &caption = QString());
    // Closes the form of the page at `index`; false when the form refused or the page is fixed.
    bool closePage(int index);
    void closeAllPages();
    QList<QWidget *> forms() const { return m_forms; }

    // A menu with the page commands and the list of open pages.
    QMenu *createPageMenu(const QString &title, QWidget *parent);

signals:
    // A form left the work area (closed or destroyed); it may be gone when the signal arrives.
    void pageClosed(QObject *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget(QObject *form);
    void fillPageMenu(QMenu *menu);

    QWidget *m_fixedPage = nullptr;
    QList<QWidget *> m_forms;
};
