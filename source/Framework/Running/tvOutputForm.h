#pragma once

#include "run/tvSyntaxCheck.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

// The content of the "Output" tool window: the lines of the last syntax check, each with the
// picture of its class (success, error, warning, other), and below them the requests the internal
// server answered for scripts, each with its script's standard error. A double click on a line
// that names a file and line reports that line (and column, where the line gives one).
class TOutputForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cItemHeight = 17;
    // Request lines beyond this many drop off the top.
    static constexpr int cMaxItems = 5000;

    explicit TOutputForm(QWidget *parent = nullptr);

    // Replaces the list: every non-empty line, in order.
    void ShowOutput(const QStringList &lines);
    // Lines of a tool's report, each with its own class and place; they replace the list, or
    // follow what it shows.
    void ShowLines(const QList<TOutputLine> &lines, bool append = false);
    // Adds one answered request below the list: its summary ("GET /form.pl → 500, 35 ms") with
    // the picture of its outcome, then its standard-error lines indented under it.
    void AddRequest(const QString &summary, int status, const QStringList &standardError);
    QListWidget *MessageListBox() const { return m_list; }
    // The picture of a line class (the class is the index).
    QIcon ClassIcon(int lineClass) const;

signals:
    // A line of a check or a tool's report: that line (and column, where given; else 0) of the
    // checked document.
    void LineActivated(const QString &file, int line, int column);
    // A line of a script's standard error: that line of that file.
    void FileLineActivated(const QString &file, int line);

private:
    void MessageListBoxDblClick(QListWidgetItem *item);
    QListWidgetItem *addItem(const QString &text, int lineClass, int line = 0, int column = 0);

    QListWidget *m_list;
    QList<QIcon> m_icons;
};
