/*
 * Shows the tail of the configured error or access log in a list beside a vertical toolbar. Each
 * of the two actions passes its log path and title to ShowLogFile, which reads the file through
 * ReadLogTail and replaces the list's rows with the lines it got.
 */
#include "tvLogForm.h"

#include "Errors/tvExceptionForm.h"
#include "Widgets/tvMessages.h"
#include "run/tvLogTail.h"
#include "settings/tvConfiguration.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>

TLogForm::TLogForm(QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("LogForm"));
    m_list->setObjectName(QStringLiteral("LogListBox"));
    // Every row gets the same fixed height (cItemHeight, 13 px), so uniform item sizes let the
    // list skip measuring each row of a long log.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    auto *bar = new QToolBar(this);
    bar->setOrientation(Qt::Vertical);
    bar->setIconSize(QSize(16, 16));
    QStyle *style = QApplication::style();
    m_errorLog = bar->addAction(style->standardIcon(QStyle::SP_MessageBoxCritical), QStringLiteral("Error Log"));
    m_errorLog->setObjectName(QStringLiteral("acErrorLog"));
    m_accessLog = bar->addAction(style->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Access Log"));
    m_accessLog->setObjectName(QStringLiteral("acAccessLog"));
    connect(m_errorLog, &QAction::triggered, this, &TLogForm::acErrorLogExecute);
    connect(m_accessLog, &QAction::triggered, this, &TLogForm::acAccessLogExecute);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_list);
}

void TLogForm::acErrorLogExecute() { ShowLogFile(GetConfiguration().ErrorLog, QStringLiteral("Error Log")); }

void TLogForm::acAccessLogExecute() { ShowLogFile(GetConfiguration().AccessLog, QStringLiteral("Access Log")); }

void TLogForm::ShowLogFile(const QString &fileName, const QString &title)
{
    const TResult<QStringList> lines = ReadLogTail(fileName, title);
    // Updates stay off while the list is cleared and refilled, so it repaints once rather than
    // once per line.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    // On a failed read the list is still cleared, so the window shows nothing rather than the
    // previous log.
    if (lines) {
        for (const QString &line : lines.value())
            (new QListWidgetItem(line, m_list))->setSizeHint(QSize(0, cItemHeight));
    }
    m_list->setUpdatesEnabled(true);
    // The error is reported only after updates are back on, so the emptied list is painted behind
    // the message.
    if (!lines)
        ReportError(lines.error());
}
