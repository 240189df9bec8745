#pragma once

#include "run/tvSyntaxCheck.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

// The content of the "Output" tool window: the lines of the last syntax check, each with the
// picture of its class (success, error, warning, other). A double click on a line that names a
// file and line reports that line (and column, where the line gives one; else 0).
class TOutputForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cItemHeight = 17;

    explicit TOutputForm(QWidget *parent = nullptr);

    // Replaces the list: every non-empty line, in order.
    void ShowOutput(const QStringList &lines);
    // Lines of a tool's report, each with its own class and place; they replace the list, or
    // follow what it shows.
    void ShowLines(const QList<TOutputLine> &lines, bool append = false);
    QListWidget *MessageListBox() const { return m_list; }
    // The picture of a line class (the class is the index).
    QIcon ClassIcon(int lineClass) const;

signals:
    void LineActivated(const QString &file, int line, int column);

private:
    void MessageListBoxDblClick(QListWidgetItem *item);
    void addItem(const QString &text, int lineClass, int line, int column);

    QListWidget *m_list;
    QList<QIcon> m_icons;
};
