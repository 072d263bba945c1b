#include "app/ufocusmanager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace
{

// The focus may land on the line edit inside a combo box or a date editor; the highlight
// belongs to the whole control.
QWidget *controleDono(QWidget *control)
{
    if (qobject_cast<QLineEdit *>(control) && control->parentWidget() &&
        (qobject_cast<QComboBox *>(control->parentWidget()) ||
         qobject_cast<QAbstractSpinBox *>(control->parentWidget())))
        return control->parentWidget();
    return control;
}

} // namespace

TFocusManager::TFocusManager(QObject *owner, const QColor &highlightColor)
    : QObject(owner), m_highlightColor(highlightColor)
{
    connect(qApp, &QApplication::focusChanged, this, &TFocusManager::ActiveControlChanged);
}

TFocusManager::~TFocusManager()
{
    disconnect(qApp, &QApplication::focusChanged, this, &TFocusManager::ActiveControlChanged);
}

bool TFocusManager::Realcavel(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control) ||
           qobject_cast<const QDateTimeEdit *>(control);
}

void TFocusManager::ActiveControlChanged(QWidget *, QWidget *now)
{
    HighlightControl(now);
}

void TFocusManager::HighlightControl(QWidget *control)
{
    control = control ? controleDono(control) : nullptr;
    if (control && control == m_lastControl)
        return;
    if (m_lastControl) {
        restore();
        disconnect(m_lastControl, &QObject::destroyed, this, &TFocusManager::forget);
        m_lastControl = nullptr;
    }
    if (!control || !Realcavel(control))
        return;
    m_hadOwnPalette = control->testAttribute(Qt::WA_SetPalette);
    m_savedPalette = control->palette();
    m_savedColor = m_savedPalette.color(QPalette::Base);
    connect(control, &QObject::destroyed, this, &TFocusManager::forget);
    m_lastControl = control;
    QPalette realce = m_savedPalette;
    realce.setColor(QPalette::Base, m_highlightColor);
    if (qobject_cast<QComboBox *>(control) && !static_cast<QComboBox *>(control)->isEditable())
        realce.setColor(QPalette::Button, m_highlightColor);
    control->setPalette(realce);
}

void TFocusManager::restore()
{
    // A control being destroyed has already lost its class (its destructor ran) and is
    // forgotten, not painted back.
    if (!Realcavel(m_lastControl))
        return;
    // A control that had no palette of its own goes back to inheriting its parent's.
    m_lastControl->setPalette(m_hadOwnPalette ? m_savedPalette : QPalette());
}

void TFocusManager::forget(QObject *control)
{
    if (control == m_lastControl.data() || m_lastControl.isNull())
        m_lastControl = nullptr;
}
