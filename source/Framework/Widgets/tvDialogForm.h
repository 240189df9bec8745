#pragma once

#include <QDialog>

#include <functional>
#include <memory>

// Base of the simple modal dialogs: tool-window border, centred on the screen, 392 x 366 client area.
class TDialogForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 392;
    static constexpr int cClientHeight = 366;

    explicit TDialogForm(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

class QDialogButtonBox;
class QPushButton;

// The "&Apply" (default) and "&Cancel" buttons of a settings dialog, named btnApply and btnCancel:
// Apply runs `apply` (which closes the dialog when the input is taken), Cancel rejects it.
QDialogButtonBox *ApplyCancelButtons(QDialog *dialog, std::function<void()> apply, QPushButton *&applyButton,
                                     QPushButton *&cancelButton);

// The look every window base shares: the desktop's font on the button-face colour.
void ApplyFormLook(QWidget *form);
// Moves the window so that it is centred on the screen it is on (the primary screen without one).
void CenterOnScreen(QWidget *form);

// Shows a freshly created dialog modally (through the prompter) without owner and releases it
// afterwards on every path.
// `setUp` (optional) prepares the dialog; when it reports failure the dialog is not shown and
// QDialog::Rejected is returned. Returns the dialog's modal result.
int ShowModalDialog(std::unique_ptr<QDialog> dialog, const std::function<bool(QDialog &)> &setUp = {});

template <typename TForm, typename... Args>
int ShowModalDialog(Args &&...args)
{
    return ShowModalDialog(std::make_unique<TForm>(std::forward<Args>(args)...));
}
