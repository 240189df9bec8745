#include "tvOutputForm.h"

#include <QApplication>
#include <QListWidget>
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

void TOutputForm::ShowLines(const QList<TOutputLine> &lines, bool append)
{
    m_list->setUpdatesEnabled(false);
    if (!append)
        m_list->clear();
    for (const TOutputLine &line : lines)
        if (!line.Text.isEmpty())
            addItem(line.Text, line.Class, line.Line, line.Column);
    m_list->setUpdatesEnabled(true);
    if (append && m_list->count() > 0)
        m_list->scrollToItem(m_list->item(m_list->count() - 1));
}

// Roles: UserRole the class; UserRole + 1 and + 2 the line and column a tool gave (0 = none).
void TOutputForm::addItem(const QString &text, int lineClass, int line, int column)
{
    auto *item = new QListWidgetItem(m_icons.value(lineClass), text, m_list);
    item->setData(Qt::UserRole, lineClass);
    if (line > 0) {
        item->setData(Qt::UserRole + 1, line);
        item->setData(Qt::UserRole + 2, column);
    }
    item->setSizeHint(QSize(0, cItemHeight));
}

void TOutputForm::MessageListBoxDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    if (const int line = item->data(Qt::UserRole + 1).toInt(); line > 0) {
        emit LineActivated(QString(), line, item->data(Qt::UserRole + 2).toInt());
        return;
    }
    if (const auto reference = TSyntaxCheck::ParseLineReference(item->text()))
        emit LineActivated(reference->File, reference->Line, 0);
}
