#include "tvMainForm.h"

#include "tvProductCommands.h"

#include <QAction>
#include <QToolBar>

TMainForm::TMainForm(TServices &services, QWidget *parent)
    : TCustomMainForm(services, parent)
{
    SetProductName(QLatin1String(cProductName));
    for (const TProductCaption &caption : cProductCaptions) {
        QAction *action = Action(QLatin1String(caption.Action));
        action->setText(QLatin1String(caption.Caption));
        action->setToolTip(QLatin1String(caption.Caption));
    }
    // The command stays in the table (and its key map entry); only its button goes. A tool bar
    // shows its buttons again on every layout, so the button is taken off rather than hidden.
    MainToolBar()->removeAction(Action(QStringLiteral("acCodeExplorer")));
}
