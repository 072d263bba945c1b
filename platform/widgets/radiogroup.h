#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A titled box of radio buttons read by index, the first checked unless set:
//
//     auto *rdtipo = new RadioGroup("Tipo", {"Todos", "Credito", "Debito"});
//     rdtipo->setObjectName("rdtipo");
//     if (rdtipo->itemIndex() == 1) ...
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit RadioGroup(const QString &title, const QStringList &items,
                        Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;
    int count() const;

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_group;
};
