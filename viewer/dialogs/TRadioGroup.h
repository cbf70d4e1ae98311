// A captioned group of radio buttons whose choice is an item index, 0 for the first item.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // The index of the ticked item, -1 when none is.
    int ItemIndex() const;
    // Ticks item `index`; an index outside the items unticks them all.
    void SetItemIndex(int index);

private:
    QButtonGroup* buttons_;
};
