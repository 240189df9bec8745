/*
 * The base of the dock windows: it names the dock for layout saving, applies the shared look,
 * allows every area and feature, and brings the dock forward with focus on request.
 */
#include "tvDockableForm.h"

#include "tvDialogForm.h"

TDockableForm::TDockableForm(const QString &objectName, const QString &title, QWidget *parent)
    : QDockWidget(title, parent)
{
    setObjectName(objectName);
    ApplyFormLook(this);
    // Without delete-on-close, the close button only hides the dock, so the same object can be
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

void TDockableForm::showAndActivate()
{
    show();
    raise(); // brings a tabified window to the front of its group
    // Focus goes to the hosted widget rather than the dock frame.
    if (QWidget *content = widget())
        content->setFocus(Qt::OtherFocusReason);
    // Activation matters when the dock floats as its own window.
    activateWindow();
}
