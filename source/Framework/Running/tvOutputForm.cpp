#include "tvOutputForm.h"

#include "run/tvSyntaxCheck.h"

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
        const int lineClass = TSyntaxCheck::ClassifyLine(line);
        auto *item = new QListWidgetItem(m_icons.value(lineClass), line, m_list);
        item->setData(Qt::UserRole, lineClass);
        item->setSizeHint(QSize(0, cItemHeight));
    }
    m_list->setUpdatesEnabled(true);
}

void TOutputForm::MessageListBoxDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    if (const auto reference = TSyntaxCheck::ParseLineReference(item->text()))
        emit LineActivated(reference->File, reference->Line);
}
