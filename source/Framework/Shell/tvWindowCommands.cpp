/*
 * Binds the main form's window commands to actions on its MDI area and tool windows. Each command
 * name is wired to a lambda that holds the area or form pointer and uses it every time the command
 * fires. Tiling and icon arranging are done by hand in the helpers above the register function:
 * they place sub-windows inside the rectangle of the area's viewport. The tool-window commands
 * come from the TToolWindows entry table, and each one looks up its window only when it runs.
 */
#include "tvCommandHandlers.h"

#include "tvCustomMainForm.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvToolWindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The sub-windows that take part in tiling. Minimized and hidden ones are left out, and creation
// order decides which slot each one gets.
QList<QMdiSubWindow *> visibleWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized() && window->isVisible())
            windows << window;
    return windows;
}

// Side by side (vertical split) or one above the other (horizontal split).
void tile(QMdiArea *area, bool horizontally)
{
    const QList<QMdiSubWindow *> windows = visibleWindows(area);
    if (windows.isEmpty())
        return;
    const QRect client = area->viewport()->rect();
    const int n = int(windows.size());
    // Each window gets an equal share of the split side, and the last one also takes the
    // remainder, so together they fill the viewport. With a height of 100 and 3 windows, h = 33,
    // the rows start at 0, 33 and 66, and the last one is 100 - 66 = 34 high.
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *window = windows.at(i);
        // A maximized window leaves that state here, before it is given its slot.
        window->showNormal();
        if (horizontally) {
            const int h = client.height() / n;
            window->setGeometry(0, i * h, client.width(), i == n - 1 ? client.height() - i * h : h);
        } else {
            const int w = client.width() / n;
            window->setGeometry(i * w, 0, i == n - 1 ? client.width() - i * w : w, client.height());
        }
    }
}

// Lines the minimized windows up along the bottom edge of the client area.
void arrangeIcons(QMdiArea *area)
{
    const QRect client = area->viewport()->rect();
    int x = 0;
    // Rows fill from the bottom edge upward. client.bottom() is the last pixel row, hence the + 1
    // when a window is moved, so that its lower edge lands on that row.
    int y = client.bottom();
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // Starts a new row above when the next window would pass the right edge. This never
        // happens for the first window of a row, so a window wider than the area is still placed.
        // The row moves up by the height of the window being placed.
        if (x > 0 && x + size.width() > client.width()) {
            x = 0;
            y -= size.height();
        }
        window->move(x, y - size.height() + 1);
        x += size.width();
    }
}

} // namespace

void RegisterWindowCommands(TCustomMainForm &form)
{
    TCustomMainForm *f = &form;
    QMdiArea *area = form.MdiArea();
    form.Wire("acWndNext", [area] { area->activateNextSubWindow(); });
    form.Wire("acWndPrevious", [area] { area->activatePreviousSubWindow(); });
    form.Wire("acWndCascade", [area] { area->cascadeSubWindows(); });
    form.Wire("acWndTileHorz", [area] { tile(area, true); });
    form.Wire("acWndTileVert", [area] { tile(area, false); });
    form.Wire("acWndArrange", [area] { arrangeIcons(area); });
    form.Wire("acWndMinimizeAll", [area] {
        // Every sub-window is minimized, including hidden ones, because the area's default list is
        // used here rather than visibleWindows.
        for (QMdiSubWindow *window : area->subWindowList())
            window->showMinimized();
    });

    // The command text is turned into a QString once and captured by value. The window is looked
    // up only when the command fires, and a null lookup makes the command do nothing.
    for (const TToolWindows::TEntry &entry : TToolWindows::Entries()) {
        const QString command = QLatin1String(entry.Command);
        form.Wire(entry.Command, [f, command] {
            if (TDockableForm *window = f->ToolWindows()->ForCommand(command))
                window->showAndActivate();
        });
    }
    QAction *fullScreen = form.Action(QStringLiteral("acFullScreen"));
    // The action is fetched once at registration. Each time the command fires, the action's
    // checked state at that moment decides whether the form goes full screen.
    form.Wire("acFullScreen", [f, fullScreen] { f->SetFullScreen(fullScreen->isChecked()); });
}
