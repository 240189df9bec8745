/*
 * Keeps one list for syntax-check output, tool reports and answered script requests, each row
 * tagged with its line class and, where known, a line and column. ShowOutput classifies raw lines,
 * ShowLines takes lines already classified, and AddRequest appends a request with its standard
 * error. All three go through addItem, which stores the class and place in item data roles. A
 * double click reads those roles back, or parses the row's text, and emits LineActivated or
 * FileLineActivated.
 */
#include "tvOutputForm.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

TOutputForm::TOutputForm(QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("OutputForm"));
    m_list->setObjectName(QStringLiteral("MessageListBox"));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    QStyle *style = QApplication::style();
    // The list order is the index that ClassIcon and addItem use, so it must follow the order of
    // the olc class constants.
    m_icons << style->standardIcon(QStyle::SP_DialogApplyButton)      // olcSuccess
            << style->standardIcon(QStyle::SP_MessageBoxCritical)     // olcError
            << style->standardIcon(QStyle::SP_MessageBoxWarning)      // olcWarning
            << style->standardIcon(QStyle::SP_MessageBoxInformation); // olcOther
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TOutputForm::MessageListBoxDblClick);
}

// QList::value returns a null icon for a class outside 0..3 rather than failing.
QIcon TOutputForm::ClassIcon(int lineClass) const { return m_icons.value(lineClass); }

namespace {
// Item data: Qt::UserRole the line class; + 1 and + 2 the line and column a tool gave (0 = none);
// + 3 set on the lines of an answered request, whose file names count.
constexpr int cLineRole = Qt::UserRole + 1;
constexpr int cColumnRole = Qt::UserRole + 2;
constexpr int cRequestRole = Qt::UserRole + 3;
} // namespace

void TOutputForm::ShowOutput(const QStringList &lines)
{
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        addItem(line, TSyntaxCheck::ClassifyLine(line), 0, 0);
    }
    m_list->setUpdatesEnabled(true);
}

void TOutputForm::AddRequest(const QString &summary, int status, const QStringList &standardError)
{
    // Measured before anything is added: the list follows new requests only when the user was
    // already at the bottom (or it was empty), so scrolling up to read is not undone.
    const bool atEnd = m_list->count() == 0 || m_list->verticalScrollBar()->value() == m_list->verticalScrollBar()->maximum();
    m_list->setUpdatesEnabled(false);
    int outcome = olcSuccess;
    // Example: status 0 or 503 gives an error; 404 gives a warning; 200 with any standard error
    // gives a warning; 200 without gives success.
    if (status >= 500 || status == 0)
        outcome = olcError;
    else if (status >= 400 || !standardError.isEmpty())
        outcome = olcWarning;
    addItem(summary, outcome)->setData(cRequestRole, true);
    // What a script writes there is a warning unless it says it is worse; when the script failed,
    // its last words are what ended it.
    qsizetype last = standardError.size() - 1;
    // Trailing blank lines are skipped, so for ["a", "Died", "", ""] last is 1 and "Died" is
    // treated as the script's last words.
    while (last >= 0 && standardError.at(last).trimmed().isEmpty())
        --last;
    for (qsizetype i = 0; i <= last; ++i) {
        const QString &line = standardError.at(i);
        if (line.trimmed().isEmpty())
            continue;
        int lineClass = TSyntaxCheck::ClassifyLine(line);
        if (lineClass == olcOther)
            lineClass = outcome == olcError && i == last ? olcError : olcWarning;
        addItem(QStringLiteral("    ") + line, lineClass)->setData(cRequestRole, true);
    }
    // The cap counts every row in the list, not just request rows, and the oldest rows at the top
    // are dropped first.
    while (m_list->count() > cMaxItems)
        delete m_list->takeItem(0);
    m_list->setUpdatesEnabled(true);
    if (atEnd)
        m_list->scrollToBottom();
}

void TOutputForm::ShowLines(const QList<TOutputLine> &lines, bool append)
{
    m_list->setUpdatesEnabled(false);
    if (!append)
        m_list->clear();
    for (const TOutputLine &line : lines)
        if (!line.Text.isEmpty())
            addItem(line.Text, line.Class, line.Line, line.Column);
    m_list->setUpdatesEnabled(true);
    // Appended lines are scrolled into view; a replaced list stays at the top.
    if (append && m_list->count() > 0)
        m_list->scrollToItem(m_list->item(m_list->count() - 1));
}

QListWidgetItem *TOutputForm::addItem(const QString &text, int lineClass, int line, int column)
{
    auto *item = new QListWidgetItem(m_icons.value(lineClass), text, m_list);
    item->setData(Qt::UserRole, lineClass);
    if (line > 0) {
        item->setData(cLineRole, line);
        item->setData(cColumnRole, column);
    }
    item->setSizeHint(QSize(0, cItemHeight));
    return item;
}

void TOutputForm::MessageListBoxDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    // A stored line wins over parsing the text; the empty file name stands for the checked
    // document.
    if (const int line = item->data(cLineRole).toInt(); line > 0) {
        emit LineActivated(QString(), line, item->data(cColumnRole).toInt());
        return;
    }
    const auto reference = TSyntaxCheck::ParseLineReference(item->text());
    if (!reference)
        return;
    // Rows of answered requests report a file and line; other rows report the parsed file with
    // column 0.
    if (item->data(cRequestRole).toBool())
        emit FileLineActivated(reference->File, reference->Line);
    else
        emit LineActivated(reference->File, reference->Line, 0);
}
