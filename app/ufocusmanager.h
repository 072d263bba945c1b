#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

// Paints the edit control that holds the focus in a highlight colour and gives the previous
// one back its own colour. Memos and other multi-line editors are left alone.
class TFocusManager : public QObject
{
    Q_OBJECT
public:
    TFocusManager(QObject *owner, const QColor &highlightColor);
    ~TFocusManager() override;

    QColor HighlightColor() const { return m_highlightColor; }
    QWidget *LastControl() const { return m_lastControl; }
    QColor SavedColor() const { return m_savedColor; }

    void ActiveControlChanged(QWidget *old, QWidget *now);
    void HighlightControl(QWidget *control);

    // Whether a control is of a kind that gets the highlight.
    static bool Realcavel(const QWidget *control);

private:
    void restore();
    void forget(QObject *control);

    QColor m_highlightColor;
    QPointer<QWidget> m_lastControl;
    QColor m_savedColor;
    QPalette m_savedPalette;
    bool m_hadOwnPalette = false;
};
