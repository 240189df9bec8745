#pragma once

#include "search/tvSearchResults.h"

#include <QListWidget>

// The results list: a file row per group and, below an expanded file row, a row per match. Match
// rows exist only while their file row is expanded. Toggling is refused while the list is locked
// (a search is running).
class TSearchResultList : public QListWidget
{
    Q_OBJECT
public:
    enum TRole { rlGroup = Qt::UserRole + 1, rlMatch }; // rlMatch is -1 on a file row

    explicit TSearchResultList(QWidget *parent = nullptr);

    void Clear();
    void AddGroup(TSearchResults group); // appends a collapsed file row
    const QList<TSearchResults> &Groups() const { return m_groups; }

    bool IsFileRow(int row) const;
    int GroupOf(int row) const;
    int MatchOf(int row) const; // -1 on a file row
    int FileRow(int group) const;

    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    void Toggle(int row);
    void Expand(int fileRow);
    void Collapse(int fileRow);
    void ExpandAll();
    void ContractAll();
    // Double-click or Enter: toggles a file row, opens a match row.
    void ActivateRow(int row);

signals:
    void MatchActivated(int group, int match);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void expandRow(int fileRow);
    void collapseRow(int fileRow);
    QListWidgetItem *matchItem(int group, int match) const;

    QList<TSearchResults> m_groups;
    bool m_locked = false;
};
