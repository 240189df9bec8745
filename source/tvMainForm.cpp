#include "tvMainForm.h"

#include <QAction>
#include <QToolBar>

TMainForm::TMainForm(QWidget *parent)
    : TCustomMainForm(parent)
{
    setWindowTitle(QStringLiteral("Ambrix"));
    Action(QStringLiteral("acKeywordSearch"))->setText(QStringLiteral("Perl Documentation"));
    Action(QStringLiteral("acKeywordSearch"))->setToolTip(QStringLiteral("Perl Documentation"));
    Action(QStringLiteral("acCredits"))->setText(QStringLiteral("&About Ambrix..."));
    Action(QStringLiteral("acCredits"))->setToolTip(QStringLiteral("About Ambrix..."));
    // The command stays in the table (and its key map entry); only its button goes.
    if (QWidget *button = MainToolBar()->widgetForAction(Action(QStringLiteral("acCodeExplorer"))))
        button->setVisible(false);
}
