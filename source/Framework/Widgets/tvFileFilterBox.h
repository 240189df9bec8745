#pragma once

#include <QComboBox>

// The explorers' file-type box: one entry per file filter ("Name|masks|..."), whose masks are the
// text the explorer filter looks extensions up in. Its owner feeds it the editor services' filters
// and their changes; a new filter keeps the chosen entry when it still exists.
class TFileFilterBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TFileFilterBox(QWidget *parent = nullptr);

    // "Name|masks|Name|masks..." as the editor services write it.
    void SetFilter(const QString &filter);
    // The chosen entry's masks; "*.*" while the box is empty.
    QString MaskText() const;
    // Chooses the entry with these masks; false when there is none.
    bool SelectMaskText(const QString &masks);

signals:
    void maskTextChanged(const QString &maskText);
};
