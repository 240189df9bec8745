/*
 * Gives dialogs a common look, a small fixed font and a window background taken from the
 * application's button colour, and centres them on their screen each time they show.
 * ShowModalDialog runs a dialog modally. It owns the dialog through a unique_ptr and detaches it
 * from any parent first. An optional set-up step can cancel it before it shows.
 */
#include "tvDialogForm.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

void ApplyFormLook(QWidget *form)
{
    form->setFont(QFont(QStringLiteral("Verdana"), 8));
    QPalette palette = form->palette();
    // The window role takes the button colour so the form matches the application's button face;
    // the setAutoFillBackground call below is what makes the widget paint that Window colour at
    // all.
    palette.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

void CenterOnScreen(QWidget *form)
{
    // A form not yet placed on a screen uses the primary screen; with no screen at all it is left
    // where it is.
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = form->frameGeometry();
    // frameGeometry includes title bar and borders, so the whole frame is centred in the available
    // area, which is the screen minus task bars.
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

TDialogForm::TDialogForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    ApplyFormLook(this);
    resize(cClientWidth, cClientHeight);
}

void TDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base handling on every show, so a dialog shown again is centred again.
    CenterOnScreen(this);
}

int ShowModalDialog(std::unique_ptr<QDialog> dialog, const std::function<bool(QDialog &)> &setUp)
{
    // The unique_ptr releases the dialog on every exit, an exception included.
    if (!dialog)
        return QDialog::Rejected;
    // Detached so no parent deletes it as well as the unique_ptr; passing the current flags keeps
    // its window type, which the one-argument setParent would reset.
    dialog->setParent(nullptr, dialog->windowFlags());
    // The unique_ptr is the only owner, so a delete on close would free the dialog under it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // A set-up step returning false cancels before showing, giving Rejected, the same result as a
    // null dialog.
    if (setUp && !setUp(*dialog))
        return QDialog::Rejected;
    return dialog->exec();
}
