#pragma once

#include <functional>

#include "Widgets/tvWizardForm.h"

#include <QUuid>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Marks an input control whose value was refused (red background) or gives it back its normal colour.
void MarkInvalid(QWidget *control, bool invalid);
bool IsMarkedInvalid(const QWidget *control);
// Makes every text typed into the edit lower case, keeping the caret where it was.
void ForceLowerCase(QLineEdit *edit);
// The "&Apply" (default) and "&Cancel" row of the account and project editors; Cancel rejects.
class QHBoxLayout *ApplyCancelRow(class QDialog *dialog, std::function<void()> apply);

// Edits one FTP account of the account store. Nothing reaches "accounts.dat" before Apply accepts
// the values; the user name and the password are written enciphered by the store.
class TFtpAccountForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TFtpAccountForm(QWidget *parent = nullptr);

    // Keeps the GUID and shows the account's values (the defaults for an account not yet stored).
    void LoadAccount(const QUuid &guid);
    QUuid AccountGuid() const { return m_guid; }

    QLineEdit *AccName;
    QLineEdit *AccHost;
    QLineEdit *AccRdir;
    QLineEdit *AccUser;
    QLineEdit *AccPass;
    QSpinBox *AccPort;
    QCheckBox *AccPasv;
    QCheckBox *AccPrxy;

public slots:
    void DoApply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUuid m_guid;
};
