/*
 * Shows the account store's entries in a list whose items carry each account's GUID, opens a
 * TFtpAccountForm modally to add or edit one, and refills the list after every accepted edit and
 * after every delete. A stacked widget switches between that list and a proxy page that is filled
 * from the configuration each time it is shown. Apply, Cancel and Escape act on the proxy page
 * while it is shown and on the whole dialog otherwise. The proxy password is stored in the keyring
 * when the store uses one; the page is disabled until the keyring answers, and the settings keep
 * the password if the keyring refuses it.
 */
#include "Accounts/tvFtpManagerForm.h"

#include "Accounts/tvFtpAccountForm.h"
#include "Errors/tvExceptionForm.h"
#include "ftp/TFtpAccountManager.h"
#include "security/ISecretStore.h"
#include "settings/tvConfiguration.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The order is significant: OnApply stores the chosen index as ProxyType, and ProxyOptions selects
// an entry by that index, so inserting an entry would change the meaning of stored values.
const char *const cProxyTypes[] = {
    "None (Direct Connection)",
    "UserSite (Send command USER user@hostname)",
    "Site (Send command SITE (with logon))",
    "Open (Send command OPEN)'",
    "UserPass (USER / PASS)",
    "Transparent",
};
}

TFtpManagerForm::TFtpManagerForm(QWidget *parent)
    : TWizardForm(parent)
    , Pages(new QStackedWidget)
    , ListPage(new QWidget)
    , ProxyPage(new QWidget)
    , AccountList(new QListWidget)
    , ProxyTypeBox(new QComboBox)
    , ProxyHostEdit(new QLineEdit)
    , ProxyUserEdit(new QLineEdit)
    , ProxyPassEdit(new QLineEdit)
    , ProxyPort(new QSpinBox)
{
    setWindowTitle(QStringLiteral("FTP Accounts"));
    setHeaderCaption(QStringLiteral("FTP Account:"));

    AccountList->setObjectName(QStringLiteral("AccountList"));
    AccountList->setSortingEnabled(true);
    AccountList->setUniformItemSizes(true);
    // A double-click runs the same slot as the Edit button, which acts on the selected account.
    connect(AccountList, &QListWidget::itemDoubleClicked, this, &TFtpManagerForm::EditAccount);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(button(QStringLiteral("AddAccount"), QStringLiteral("&Add Account")));
    listButtons->addWidget(button(QStringLiteral("EditAccount"), QStringLiteral("&Edit Account ")));
    listButtons->addWidget(button(QStringLiteral("DeleteAccount"), QStringLiteral("&Delete")));
    listButtons->addStretch(1);
    listButtons->addWidget(button(QStringLiteral("ProxyOptions"), QStringLiteral("&Proxy Options")));
    // Buttons are found again by object name, so each name given to button() must be unique among
    // the dialog's children.
    connect(findChild<QPushButton *>(QStringLiteral("AddAccount")), &QPushButton::clicked, this,
            &TFtpManagerForm::AddAccount);
    connect(findChild<QPushButton *>(QStringLiteral("EditAccount")), &QPushButton::clicked, this,
            &TFtpManagerForm::EditAccount);
    connect(findChild<QPushButton *>(QStringLiteral("DeleteAccount")), &QPushButton::clicked, this,
            &TFtpManagerForm::DeleteAccount);
    connect(findChild<QPushButton *>(QStringLiteral("ProxyOptions")), &QPushButton::clicked, this,
            &TFtpManagerForm::ProxyOptions);
    auto *listLayout = new QHBoxLayout(ListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(AccountList, 1);
    listLayout->addLayout(listButtons);

    ProxyTypeBox->setObjectName(QStringLiteral("ProxyTypeBox"));
    for (const char *type : cProxyTypes)
        ProxyTypeBox->addItem(QString::fromLatin1(type));
    ProxyHostEdit->setObjectName(QStringLiteral("ProxyHostEdit"));
    ProxyUserEdit->setObjectName(QStringLiteral("ProxyUserEdit"));
    ProxyPassEdit->setObjectName(QStringLiteral("ProxyPassEdit"));
    ProxyPassEdit->setEchoMode(QLineEdit::Password);
    ProxyPort->setObjectName(QStringLiteral("ProxyPort"));
    // The proxy port is limited to 1 to 65535; 21 is shown only until ProxyOptions loads the
    // configured port.
    ProxyPort->setRange(1, 65535);
    ProxyPort->setValue(21);
    auto *proxyLayout = new QFormLayout(ProxyPage);
    proxyLayout->setContentsMargins(0, 0, 0, 0);
    proxyLayout->addRow(QStringLiteral("Proxy Type"), ProxyTypeBox);
    proxyLayout->addRow(QStringLiteral("Proxy Host"), ProxyHostEdit);
    proxyLayout->addRow(QStringLiteral("Proxy User ID"), ProxyUserEdit);
    proxyLayout->addRow(QStringLiteral("Proxy Password"), ProxyPassEdit);
    proxyLayout->addRow(QStringLiteral("Proxy Port"), ProxyPort);

    // ListPage is added first, so it is the page shown at start; ProxyPageShown tells the two
    // pages apart by comparing the current widget with ProxyPage.
    Pages->addWidget(ListPage);
    Pages->addWidget(ProxyPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Both pages share Apply and Cancel; OnApply and OnCancel decide what to do from the page that
    // is shown.
    buttons->addWidget(button(QStringLiteral("Apply"), QStringLiteral("&Apply")));
    buttons->addWidget(button(QStringLiteral("Cancel"), QStringLiteral("&Cancel")));
    connect(findChild<QPushButton *>(QStringLiteral("Apply")), &QPushButton::clicked, this, &TFtpManagerForm::OnApply);
    connect(findChild<QPushButton *>(QStringLiteral("Cancel")), &QPushButton::clicked, this,
            &TFtpManagerForm::OnCancel);

    auto *layout = new QVBoxLayout(contentArea());
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    // The list is filled once here; after that only add, edit and delete refill it.
    FillAccountList();
}

QPushButton *TFtpManagerForm::button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    // With auto-default off, a button that receives focus does not become the button that Enter
    // presses.
    b->setAutoDefault(false);
    return b;
}

void TFtpManagerForm::FillAccountList(bool releaseOnly)
{
    // The list is cleared before refilling so that each call mirrors the store afresh; because
    // sorting is on, items end up in caption order whatever order the store lists them in.
    AccountList->clear();
    if (releaseOnly)
        return;
    for (const TFtpAccountListEntry &entry : GetFtpAccountManager().ListAccounts()) {
        // An empty description would leave a blank, line in the list.
        auto *item = new QListWidgetItem(entry.Name.isEmpty() ? QStringLiteral("Untitled") : entry.Name);
        // SelectedAccount reads the GUID back from here; captions cannot identify an account
        // because several can read "Untitled".
        item->setData(Qt::UserRole, entry.Guid);
        item->setSizeHint(QSize(0, 20));
        AccountList->addItem(item);
    }
}

QUuid TFtpManagerForm::SelectedAccount() const
{
    const QListWidgetItem *item = AccountList->currentItem();
    // A current item can exist without being selected, so both are checked. A null QUuid tells the
    // callers that there is nothing to act on.
    if (!item || !item->isSelected())
        return {};
    return item->data(Qt::UserRole).toUuid();
}

bool TFtpManagerForm::ProxyPageShown() const { return Pages->currentWidget() == ProxyPage; }

// The editor lives on the stack for the length of the modal run. The result is true only when the
// editor was accepted, and that is what makes callers refill the list.
bool TFtpManagerForm::editAccount(const QUuid &guid)
{
    TFtpAccountForm editor(this);
    editor.LoadAccount(guid);
    return Prompter().RunDialog(editor) == QDialog::Accepted;
}

void TFtpManagerForm::AddAccount()
{
    // A fresh GUID makes LoadAccount show the defaults of an account that is not yet stored; if
    // the editor is cancelled, the list is not refilled.
    if (editAccount(QUuid::createUuid()))
        FillAccountList();
}

void TFtpManagerForm::EditAccount()
{
    const QUuid guid = SelectedAccount();
    // A null GUID stops the check before any editor opens.
    if (!guid.isNull() && editAccount(guid))
        FillAccountList();
}

void TFtpManagerForm::DeleteAccount()
{
    const QUuid guid = SelectedAccount();
    if (guid.isNull())
        return;
    // The list is refilled even when the delete failed, so it shows whatever the store holds.
    if (const TResult<void> deleted = GetFtpAccountManager().DeleteAccount(guid); !deleted)
        ReportError(deleted.error()); // a file error: see ReportError
    FillAccountList();
}

void TFtpManagerForm::ProxyOptions()
{
    const TConfiguration &config = GetConfiguration();
    // The stored type is clamped to the combo's range: a stored 9 with six entries selects index
    // 5, and a negative value selects index 0.
    ProxyTypeBox->setCurrentIndex(qBound(0, config.ProxyType, ProxyTypeBox->count() - 1));
    ProxyHostEdit->setText(config.ProxyHost);
    ProxyUserEdit->setText(config.ProxyUser());
    ProxyPassEdit->setText(config.ProxyPass());
    ProxyPort->setValue(config.ProxyPort);
    Pages->setCurrentWidget(ProxyPage);
    TFtpAccountManager &accounts = GetFtpAccountManager();
    // The keyring is asked only when the settings say the password is there and the store uses a
    // keyring; otherwise the field keeps what the settings hold.
    if (config.ProxyPassInKeyring && accounts.UsesKeyring()) {
        // The keyring answers later; the field waits for it, the window does not.
        ProxyPassEdit->setEnabled(false);
        // When the answer arrives, the callback re-enables the field and shows any read error. It
        // writes the keyring's password only into an empty field, so a password already loaded
        // from the settings is kept.
        accounts.Secrets().ReadSecret(TFtpAccountManager::ProxyPasswordKey(), this, [this](const TResult<QString> &secret) {
            ProxyPassEdit->setEnabled(true);
            if (!secret)
                ShowError(secret.error());
            else if (ProxyPassEdit->text().isEmpty())
                ProxyPassEdit->setText(secret.value());
        });
    }
}

void TFtpManagerForm::OnApply()
{
    // The list page holds no values of its own, so Apply there simply accepts the dialog.
    if (!ProxyPageShown()) {
        accept();
        return;
    }
    TConfiguration &config = GetConfiguration();
    // The combo index itself is what is stored as the proxy type.
    config.ProxyType = ProxyTypeBox->currentIndex();
    config.ProxyHost = ProxyHostEdit->text();
    config.SetProxyUser(ProxyUserEdit->text());
    config.ProxyPort = ProxyPort->value();
    // The password is trimmed of surrounding white space before it is stored anywhere.
    const QString password = ProxyPassEdit->text().trimmed();
    TFtpAccountManager &accounts = GetFtpAccountManager();
    // Without a keyring the password is saved in the settings and the flag is cleared, so
    // ProxyOptions will not ask a keyring later. The page then returns to the list at once.
    if (!accounts.UsesKeyring()) {
        config.SetProxyPass(password);
        config.ProxyPassInKeyring = false;
        Pages->setCurrentWidget(ListPage);
        return;
    }
    // With a keyring the password goes there; the settings keep it only should the keyring refuse.
    ProxyPage->setEnabled(false);
    // The password is captured by value because the local variable is gone by the time the
    // asynchronous answer arrives. The page stays disabled until that answer, so no second Apply
    // can start.
    accounts.Secrets().WriteSecret(TFtpAccountManager::ProxyPasswordKey(), password, this,
                                   [this, password](const TResult<void> &stored) {
                                       ProxyPage->setEnabled(true);
                                       TConfiguration &settings = GetConfiguration();
                                       // On success the settings' copy is emptied and the flag is
                                       // set, so the password is kept in the keyring only. On
                                       // failure the settings keep the password, the flag is false
                                       // and a warning says so.
                                       settings.SetProxyPass(stored ? QString() : password);
                                       settings.ProxyPassInKeyring = stored.ok();
                                       if (!stored)
                                           ShowWarning(QStringLiteral("%1 The proxy password is kept enciphered in the "
                                                                      "settings instead.")
                                                           .arg(stored.error()));
                                       // The page returns to the list only after the keyring has
                                       // answered.
                                       Pages->setCurrentWidget(ListPage);
                                   });
}

void TFtpManagerForm::OnCancel()
{
    // On the proxy page, Cancel discards the edits by going back to the list; ProxyOptions reloads
    // the fields the next time the page is shown.
    if (ProxyPageShown())
        Pages->setCurrentWidget(ListPage);
    else
        reject();
}

void TFtpManagerForm::keyPressEvent(QKeyEvent *event)
{
    // The Cancel key leaves the proxy page like the Cancel button does, not the whole dialog.
    if (event->key() == Qt::Key_Escape && ProxyPageShown()) {
        OnCancel();
        return;
    }
    // All other keys, and Escape on the list page, go to the base class.
    TWizardForm::keyPressEvent(event);
}
