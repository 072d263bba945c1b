#pragma once

#include <QFrame>
#include <QList>
#include <QToolButton>

class QAction;
class QLabel;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;

// A large ribbon button: icon above its caption, which wraps on two lines and is never cut: the
// button is as wide as its longer line. A plain button shows an action and follows its
// visibility; a drop-down button opens a menu and its visibility is set by its owner.
class RibbonButton : public QToolButton
{
    Q_OBJECT
public:
    RibbonButton(QAction *action, QWidget *parent);
    RibbonButton(const QString &caption, const QIcon &icon, QMenu *menu, QWidget *parent);

    bool isDropDown() const { return m_dropDown; }
    QAction *action() const { return defaultAction(); }
    // The caption on one line, as the action or the owner gave it.
    QString caption() const { return text().simplified(); }
    QMenu *dropDownMenu() const { return menu(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void followAction();
    void setupLook();

    bool m_dropDown = false;
};

// A captioned group of large buttons.
class RibbonPane : public QFrame
{
    Q_OBJECT
public:
    RibbonPane(const QString &caption, QWidget *parent);

    QString caption() const;
    RibbonButton *addButton(QAction *action);
    RibbonButton *addDropDownButton(const QString &caption, const QIcon &icon, QMenu *menu);
    QList<RibbonButton *> buttons() const { return m_buttons; }

private:
    QHBoxLayout *m_row = nullptr;
    QLabel *m_caption = nullptr;
    QList<RibbonButton *> m_buttons;
};

// One page of the ribbon: panes side by side.
class RibbonTab : public QWidget
{
    Q_OBJECT
public:
    RibbonTab(const QString &caption, QWidget *parent);

    QString caption() const { return m_caption; }
    RibbonPane *addPane(const QString &caption);
    QList<RibbonPane *> panes() const { return m_panes; }

private:
    QString m_caption;
    QHBoxLayout *m_row = nullptr;
    QList<RibbonPane *> m_panes;
};

// A ribbon toolbar: a row of tabs over a page of captioned panes, in one of five looks.
class RibbonBar : public QFrame
{
    Q_OBJECT
public:
    enum class Style {
        Office2007Blue,
        Office2007Silver,
        Office2007SilverTurquoise,
        MetroLight,
        MetroDark
    };

    explicit RibbonBar(QWidget *parent = nullptr);

    RibbonTab *addTab(const QString &caption);
    QList<RibbonTab *> tabs() const { return m_tabs; }
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);

    // A settings index selects a look in the order of Style; an unknown index the first.
    void setRibbonStyle(int index);
    void setRibbonStyle(Style style);
    Style ribbonStyle() const { return m_style; }

private:
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<RibbonTab *> m_tabs;
    Style m_style = Style::Office2007Blue;
};
