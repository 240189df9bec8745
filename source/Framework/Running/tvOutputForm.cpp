#include "tvOutputForm.h"

#include "run/tvSyntaxCheck.h"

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
    m_icons << style->standardIcon(QStyle::SP_DialogApplyButton)      // olcSuccess
            << style->standardIcon(QStyle::SP_MessageBoxCritical)     // olcError
            << style->standardIcon(QStyle::SP_MessageBoxWarning)      // olcWarning
            << style->standardIcon(QStyle::SP_MessageBoxInformation); // olcOther
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TOutputForm::MessageListBoxDblClick);
}

QIcon TOutputForm::ClassIcon(int lineClass) const { return m_icons.value(lineClass); }

namespace {
// Item data beside the line class: the line belongs to a request, so its file counts.
constexpr int cRequestRole = Qt::UserRole + 1;
} // namespace

QListWidgetItem *TOutputForm::addLine(const QString &text, int lineClass)
{
    auto *item = new QListWidgetItem(m_icons.value(lineClass), text, m_list);
    item->setData(Qt::UserRole, lineClass);
    item->setSizeHint(QSize(0, cItemHeight));
    return item;
}

void TOutputForm::ShowOutput(const QStringList &lines)
{
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        addLine(line, TSyntaxCheck::ClassifyLine(line));
    }
    m_list->setUpdatesEnabled(true);
}

void TOutputForm::AddRequest(const QString &summary, int status, const QStringList &standardError)
{
    const bool atEnd = m_list->count() == 0 || m_list->verticalScrollBar()->value() == m_list->verticalScrollBar()->maximum();
    m_list->setUpdatesEnabled(false);
    int outcome = olcSuccess;
    if (status >= 500 || status == 0)
        outcome = olcError;
    else if (status >= 400 || !standardError.isEmpty())
        outcome = olcWarning;
    addLine(summary, outcome)->setData(cRequestRole, true);
    // What a script writes there is a warning unless it says it is worse; when the script failed,
    // its last words are what ended it.
    qsizetype last = standardError.size() - 1;
    while (last >= 0 && standardError.at(last).trimmed().isEmpty())
        --last;
    for (qsizetype i = 0; i <= last; ++i) {
        const QString &line = standardError.at(i);
        if (line.trimmed().isEmpty())
            continue;
        int lineClass = TSyntaxCheck::ClassifyLine(line);
        if (lineClass == olcOther)
            lineClass = outcome == olcError && i == last ? olcError : olcWarning;
        addLine(QStringLiteral("    ") + line, lineClass)->setData(cRequestRole, true);
    }
    while (m_list->count() > cMaxItems)
        delete m_list->takeItem(0);
    m_list->setUpdatesEnabled(true);
    if (atEnd)
        m_list->scrollToBottom();
}

void TOutputForm::MessageListBoxDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    const auto reference = TSyntaxCheck::ParseLineReference(item->text());
    if (!reference)
        return;
    if (item->data(cRequestRole).toBool())
        emit FileLineActivated(reference->File, reference->Line);
    else
        emit LineActivated(reference->File, reference->Line);
}
