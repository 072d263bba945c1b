/*
 * Mirrors a source action through follow(), which runs at construction, on each change of the
 * source and when the entry's own visibility is set; a trigger passes on only while the source is
 * enabled.
 */
#include "platform/widgets/actionproxy.h"

ActionProxy::ActionProxy(QAction *source, QObject *parent) : QAction(parent), m_source(source)
{
    connect(source, &QAction::changed, this, &ActionProxy::follow);
    connect(this, &QAction::triggered, source, [this] {
        if (m_source && m_source->isEnabled())
            m_source->trigger();
    });
    follow();
}

void ActionProxy::setEntryVisible(bool visible)
{
    m_entryVisible = visible;
    follow();
}

void ActionProxy::follow()
{
    if (!m_source)
        return;
    setText(m_source->text());
    setIcon(m_source->icon());
    setEnabled(m_source->isEnabled());
    setVisible(m_source->isVisible() && m_entryVisible);
}
