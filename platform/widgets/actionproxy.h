#pragma once

#include <QAction>
#include <QPointer>

// A menu entry that shows another action: it copies the source's text, icon and enabled state,
// triggers it, and is visible only when both the source and the entry itself are visible. So a
// menu can hide its own entry without hiding the action everywhere else.
class ActionProxy : public QAction
{
    Q_OBJECT
public:
    ActionProxy(QAction *source, QObject *parent);

    QAction *source() const { return m_source; }
    void setEntryVisible(bool visible);
    bool isEntryVisible() const { return m_entryVisible; }

private:
    void follow();

    QPointer<QAction> m_source;
    bool m_entryVisible = true;
};
