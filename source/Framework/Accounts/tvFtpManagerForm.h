#pragma once

#include "Widgets/tvWizardForm.h"

#include <QUuid>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The list of FTP accounts with their add, edit and delete buttons, and a second page for the FTP
// proxy that every account with "Use Proxy" goes through.
class TFtpManagerForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TFtpManagerForm(QWidget *parent = nullptr);

    // Lists the store's accounts by description; with releaseOnly the list is only emptied.
    void FillAccountList(bool releaseOnly = false);
    // The GUID of the selected account, null when nothing is selected.
    QUuid SelectedAccount() const;
    bool ProxyPageShown() const;

    QStackedWidget *Pages;
    QWidget *ListPage;
    QWidget *ProxyPage;
    QListWidget *AccountList;
    QComboBox *ProxyTypeBox;
    QLineEdit *ProxyHostEdit;
    QLineEdit *ProxyUserEdit;
    QLineEdit *ProxyPassEdit;
    QSpinBox *ProxyPort;

public slots:
    void OnApply();
    void OnCancel();
    void AddAccount();
    void EditAccount();
    void DeleteAccount();
    void ProxyOptions();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool editAccount(const QUuid &guid);
    QPushButton *button(const QString &name, const QString &caption);
};
