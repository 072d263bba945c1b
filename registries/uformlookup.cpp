/*
 * A frameless popup around one DataGrid that shows a dataset it does not own. Keys reach it
 * directly and through an event filter on the grid, which hands Enter and Esc to keyPressEvent.
 * Confirming or cancelling closes the popup first, then calls OnConfirmar or OnCancelar if set.
 * Losing focus closes it without a callback.
 */
#include "registries/uformlookup.h"

#include "platform/dataset/memorydataset.h"
#include "platform/widgets/datagrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

TformLookUp::TformLookUp(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), FGridConsulta(new DataGrid(this))
{
    setObjectName(QStringLiteral("formLookUp"));
    setWindowTitle(QString());
    FGridConsulta->setObjectName(QStringLiteral("FGridConsulta"));
    FGridConsulta->horizontalHeader()->hide();
    FGridConsulta->setTabKeyNavigation(false);
    FGridConsulta->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter lets Enter and Esc reach the popup before the grid handles them itself.
    FGridConsulta->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGridConsulta);

    connect(FGridConsulta, &QAbstractItemView::doubleClicked, this, [this] { confirmar(); });
}

void TformLookUp::setDataset(MemoryDataset *dataset)
{
    FGridConsulta->setDataset(dataset);
}

void TformLookUp::confirmar()
{
    // The popup is already hidden when the callback runs.
    close();
    if (OnConfirmar)
        OnConfirmar();
}

void TformLookUp::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Enter confirms only while the grid has focus; other Enters fall through to QWidget.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FGridConsulta->hasFocus()) {
        event->accept();
        confirmar();
        return;
    }
    if (key == Qt::Key_Escape) {
        event->accept();
        close();
        if (OnCancelar)
            OnCancelar();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TformLookUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FGridConsulta && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            // Consumed here so the grid does not also act on the key.
            return true;
        }
    }
    // Only focus lost while the popup is shown is considered.
    if (watched == FGridConsulta && event->type() == QEvent::FocusOut && isVisible()) {
        auto *focus = static_cast<QFocusEvent *>(event);
        // A popup losing the keyboard to another window: the user left the list.
        if (focus->reason() != Qt::PopupFocusReason)
            close();
    }
    return QWidget::eventFilter(watched, event);
}
