/*
 * Wraps a QButtonGroup in a titled group box. Each item becomes a radio button whose id is its
 * index, so reading and setting the index go straight to the button group. The first button starts
 * checked.
 */
#include "platform/widgets/radiogroup.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString &title, const QStringList &items,
                       Qt::Orientation orientation, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                                : QBoxLayout::TopToBottom,
                                  this);
    layout->setContentsMargins(6, 2, 6, 2);
    // Ids equal list positions, which itemIndex, setItemIndex and button rely on.
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    if (!items.isEmpty())
        m_group->button(0)->setChecked(true);
    // idToggled fires for the button being unchecked as well as the one being checked. Only the
    // checked one emits, so each change gives one itemIndexChanged, including changes made through
    // setItemIndex.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

int RadioGroup::itemIndex() const
{
    // Returns -1 when nothing is checked, as with an empty item list.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index with no button is ignored.
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int RadioGroup::count() const
{
    return int(m_group->buttons().size());
}
