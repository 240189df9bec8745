#include "tvMainForm.h"

#include <QAction>
#include <QToolBar>

TMainForm::TMainForm(TServices &services, QWidget *parent)
    : TCustomMainForm(services, parent)
{
    SetProductName(QStringLiteral("Ambrix"));
    Action(QStringLiteral("acKeywordSearch"))->setText(QStringLiteral("Perl Documentation"));
    Action(QStringLiteral("acKeywordSearch"))->setToolTip(QStringLiteral("Perl Documentation"));
    // The command stays in the table (and its key map entry); only its button goes. A tool bar
    // shows its buttons again on every layout, so the button is taken off rather than hidden.
    MainToolBar()->removeAction(Action(QStringLiteral("acCodeExplorer")));
}
