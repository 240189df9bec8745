/*
 * A combo box built from a "Name|masks" list: each name is an entry holding its masks as item
 * data. Changes of the chosen entry are reported as mask text through maskTextChanged, and
 * refilling keeps the chosen name where possible.
 */
#include "tvFileFilterBox.h"

#include <QSignalBlocker>

TFileFilterBox::TFileFilterBox(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("FilterEdit"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // Any index change, whether by the user or by SelectMaskText, reports the new entry's masks.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit maskTextChanged(MaskText()); });
}

void TFileFilterBox::SetFilter(const QString &filter)
{
    const QString before = MaskText();
    const QString chosenName = currentText();
    {
        // Signals are blocked while the list is rebuilt, so that clearing and refilling emit
        // nothing; one emission follows below, and only if the masks really changed.
        const QSignalBlocker blocker(this);
        clear();
        const QStringList parts = filter.split(QLatin1Char('|'));
        // Parts are taken in pairs, and a trailing name without masks is dropped. For example,
        // "Text|*.txt|All|*.*" gives 4 parts and two entries, at i = 0 and i = 2.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QString masks = parts.at(i + 1).trimmed();
            addItem(parts.at(i), masks);
            setItemData(count() - 1, masks, Qt::ToolTipRole);
        }
        const int kept = findText(chosenName);
        // If the previous name is gone, the first entry is chosen; an empty list gets -1, and
        // MaskText then falls back to "*.*".
        setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
    }
    if (MaskText() != before)
        emit maskTextChanged(MaskText());
}

QString TFileFilterBox::MaskText() const
{
    return currentIndex() >= 0 ? currentData().toString() : QStringLiteral("*.*");
}

bool TFileFilterBox::SelectMaskText(const QString &masks)
{
    // The mask text must match an entry's data exactly, with the same spacing and order.
    const int index = findData(masks);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}
