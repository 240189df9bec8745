/*
 * Shared window helpers and the base of the simple dialogs. ApplyFormLook and CenterOnScreen set
 * the look and placement that the form bases reuse, and TDialogForm applies both. ShowModalDialog
 * owns a dialog for one modal run through the prompter. ApplyCancelButtons builds an unparented
 * button box in which closing on Apply is left to the caller's handler.
 */
#include "tvDialogForm.h"

#include "IPrompter.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

void ApplyFormLook(QWidget *form)
{
    // The desktop's font (the application's); only the background follows the button colour.
    QPalette palette = form->palette();
    // Only the Window role changes, so the text and other roles keep the application palette;
    // autofill makes the widget paint that colour behind its children.
    palette.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

void CenterOnScreen(QWidget *form)
{
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = form->frameGeometry();
    // Frame geometry includes the title bar, so the whole window is centred within the area not
    // taken by panels.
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
    // Centring runs after the base show, on every show, so a reopened dialog is centred again.
    CenterOnScreen(this);
}

int ShowModalDialog(std::unique_ptr<QDialog> dialog, const std::function<bool(QDialog &)> &setUp)
{
    // The unique_ptr releases the dialog on every exit, an exception included.
    if (!dialog)
        return QDialog::Rejected;
    // The dialog is detached so that the unique_ptr is its only owner, since a parent would delete
    // it a second time; passing the current flags keeps its window type.
    dialog->setParent(nullptr, dialog->windowFlags());
    // Delete-on-close would free the dialog when it closes, while the unique_ptr still holds it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (setUp && !setUp(*dialog))
        return QDialog::Rejected;
    return Prompter().RunDialog(*dialog);
}

QDialogButtonBox *ApplyCancelButtons(QDialog *dialog, std::function<void()> apply, QPushButton *&applyButton,
                                     QPushButton *&cancelButton)
{
    auto *buttons = new QDialogButtonBox;
    applyButton = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    applyButton->setObjectName(QStringLiteral("btnApply"));
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    applyButton->setDefault(true);
    // Apply is tied to clicked, not to the box's accepted signal, so the dialog stays open unless
    // apply closes it. With the dialog as context, both connections end when the dialog is
    // destroyed.
    QObject::connect(applyButton, &QPushButton::clicked, dialog, std::move(apply));
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
    return buttons;
}
