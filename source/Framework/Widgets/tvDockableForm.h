#pragma once

#include <QDockWidget>

// Base of the dockable tool windows. Each exists for the whole run: closing only hides it.
// The object name identifies the window in the saved docking layout and must be stable.
class TDockableForm : public QDockWidget
{
    Q_OBJECT
public:
    TDockableForm(const QString &objectName, const QString &title, QWidget *parent = nullptr);

    // Makes the window visible and gives it the focus, docked or floating.
    void showAndActivate();
};
