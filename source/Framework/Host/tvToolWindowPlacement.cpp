/*
 * Hands a unit's widget to the host's dock of the given name, creating the docks first. A widget
 * still without a parent after that becomes a hidden window owned by the host window.
 */
#include "tvToolWindowPlacement.h"

#include "ICommandHost.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvToolWindows.h"

#include <QMainWindow>

void PutInToolWindow(ICommandHost &host, const QString &dockName, QWidget *content)
{
    if (TToolWindows *windows = host.ToolWindows()) {
        windows->CreateToolWindows();
        if (TDockableForm *dock = windows->Find(dockName))
            dock->setWidget(content);
    }
    if (!content->parent()) {
        content->setParent(host.Window(), Qt::Window);
        content->hide();
    }
}
