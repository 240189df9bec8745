#include "Accounts/tvFtpAccountForm.h"

#include "Errors/tvExceptionForm.h"
#include "Widgets/tvMessages.h"
#include "ftp/TFtpAccountManager.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const char *const cInvalidProperty = "ambrixInvalid";
}

void MarkInvalid(QWidget *control, bool invalid)
{
    if (IsMarkedInvalid(control) == invalid)
        return;
    control->setProperty(cInvalidProperty, invalid);
    QPalette palette = control->palette();
    if (invalid)
        palette.setColor(QPalette::Base, Qt::red);
    else
        palette = QPalette();
    control->setPalette(palette);
}

bool IsMarkedInvalid(const QWidget *control) { return control->property(cInvalidProperty).toBool(); }

void ForceLowerCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        if (lower == text)
            return;
        const int caret = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(caret);
    });
}

TFtpAccountForm::TFtpAccountForm(QWidget *parent)
    : TWizardForm(parent)
    , AccName(new QLineEdit)
    , AccHost(new QLineEdit)
    , AccRdir(new QLineEdit)
    , AccUser(new QLineEdit)
    , AccPass(new QLineEdit)
    , AccPort(new QSpinBox)
    , AccPasv(new QCheckBox(QStringLiteral("Passive Mode")))
    , AccPrxy(new QCheckBox(QStringLiteral("Use Proxy")))
{
    setWindowTitle(cProductTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setHeaderCaption(QStringLiteral("FTP Account:"));

    AccName->setObjectName(QStringLiteral("AccName"));
    AccHost->setObjectName(QStringLiteral("AccHost"));
    AccRdir->setObjectName(QStringLiteral("AccRdir"));
    AccUser->setObjectName(QStringLiteral("AccUser"));
    AccPass->setObjectName(QStringLiteral("AccPass"));
    AccPass->setEchoMode(QLineEdit::Password);
    AccPort->setObjectName(QStringLiteral("AccPort"));
    AccPort->setRange(1, 65535);
    AccPort->setValue(21);
    AccPasv->setObjectName(QStringLiteral("AccPasv"));
    AccPrxy->setObjectName(QStringLiteral("AccPrxy"));
    ForceLowerCase(AccHost);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Description"), AccName);
    fields->addRow(QStringLiteral("Host Name"), AccHost);
    fields->addRow(QStringLiteral("Remote Directory"), AccRdir);
    fields->addRow(QStringLiteral("Login"), AccUser);
    fields->addRow(QStringLiteral("User Password"), AccPass);
    fields->addRow(QStringLiteral("Port"), AccPort);
    fields->addRow(QString(), AccPasv);
    fields->addRow(QString(), AccPrxy);
    for (QWidget *w : {static_cast<QWidget *>(AccName), static_cast<QWidget *>(AccHost), static_cast<QWidget *>(AccRdir),
                       static_cast<QWidget *>(AccUser), static_cast<QWidget *>(AccPass), static_cast<QWidget *>(AccPort)})
        w->installEventFilter(this);

    QHBoxLayout *buttons = ApplyCancelRow(this, [this] { DoApply(); });

    auto *layout = new QVBoxLayout(contentArea());
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void TFtpAccountForm::LoadAccount(const QUuid &guid)
{
    m_guid = guid;
    TFtpAccountManager &accounts = GetFtpAccountManager();
    const TFtpAccount account = accounts.ReadAccount(guid);
    if (account.SecretsInKeyring && account.Pass.isEmpty()) {
        // The keyring answers later; the field waits for it, the window does not.
        AccPass->setEnabled(false);
        AccPass->setPlaceholderText(QStringLiteral("Reading the desktop keyring..."));
        accounts.LoadAccount(guid, this, [this](const TResult<TFtpAccount> &loaded) {
            AccPass->setEnabled(true);
            AccPass->setPlaceholderText(QString());
            if (!loaded) {
                ShowError(loaded.error());
                return;
            }
            if (AccPass->text().isEmpty())
                AccPass->setText(loaded->Pass);
        });
    }
    AccName->setText(account.Name);
    AccHost->setText(account.Host);
    AccRdir->setText(account.Rdir);
    AccUser->setText(account.User);
    AccPass->setText(account.Pass);
    AccPort->setValue(account.Port);
    AccPasv->setChecked(account.Pasv);
    AccPrxy->setChecked(account.Prxy);
}

void TFtpAccountForm::DoApply()
{
    bool valid = true;
    for (QLineEdit *edit : {AccName, AccHost, AccRdir, AccUser, AccPass}) {
        const bool empty = edit->text().isEmpty();
        MarkInvalid(edit, empty);
        valid = valid && !empty;
    }
    const bool noPort = AccPort->text().isEmpty();
    MarkInvalid(AccPort, noPort);
    if (!valid || noPort)
        return;

    if (m_guid.isNull())
        m_guid = QUuid::createUuid();
    TFtpAccount account;
    account.Guid = m_guid;
    account.Name = AccName->text();
    account.Host = AccHost->text();
    account.Rdir = AccRdir->text();
    account.User = AccUser->text();
    account.Pass = AccPass->text();
    account.Port = AccPort->value();
    account.Pasv = AccPasv->isChecked();
    account.Prxy = AccPrxy->isChecked();
    TFtpAccountManager &accounts = GetFtpAccountManager();
    if (!accounts.UsesKeyring()) {
        if (const TResult<void> written = accounts.WriteAccount(account); !written) {
            // The dialog stays open so that the values typed are not lost.
            ReportError(written.error()); // a file error: see ReportError
            return;
        }
        accept();
        return;
    }
    // The password goes into the keyring (and out of accounts.dat); the dialog waits for it
    // without blocking the window.
    contentArea()->setEnabled(false);
    accounts.SaveAccount(account, this, [this](const TResult<QString> &saved) {
        contentArea()->setEnabled(true);
        if (!saved) {
            ReportError(saved.error());
            return;
        }
        if (!saved->isEmpty())
            ShowWarning(saved.value());
        accept();
    });
}

bool TFtpAccountForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *control = qobject_cast<QWidget *>(watched))
            MarkInvalid(control, false);
    return TWizardForm::eventFilter(watched, event);
}

QHBoxLayout *ApplyCancelRow(QDialog *dialog, std::function<void()> apply)
{
    auto *applyButton = new QPushButton(QStringLiteral("&Apply"), dialog);
    applyButton->setObjectName(QStringLiteral("Apply"));
    applyButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QObject::connect(applyButton, &QPushButton::clicked, dialog, std::move(apply));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);
    return buttons;
}
