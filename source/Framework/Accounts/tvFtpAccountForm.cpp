/*
 * Implements a dialog that edits one remote account over FTP, FTPS or SFTP, plus free helpers that
 * mark empty fields red, lower-case an edit while typing and build an Apply/Cancel row. The
 * protocol and log-in choices drive which boxes and fields are shown or enabled, and changing the
 * protocol moves the port along with it while the port still holds the old protocol's default.
 * Apply checks the required fields, then saves through the account manager, either synchronously
 * or through the keyring with a callback. Test connection queues connect, change directory and
 * list on a remote session and logs each reply. After a failed connect it can offer to trust the
 * server's certificate or host key and retry. The session, the last peer identity and the trusted
 * certificate are state shared by these steps.
 */
#include "Accounts/tvFtpAccountForm.h"

#include "Errors/tvExceptionForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/IPrompter.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TFtpListParser.h"
#include "ftp/TRemoteSession.h"
#include "settings/tvConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The flag lives as a dynamic property on the control itself, so no separate list of marked
// controls is kept.
const char *const cInvalidProperty = "ambrixInvalid";
}

// Returns early when the flag already matches, so repeated calls do not reset the palette. Marking
// paints the Base role red; clearing assigns a default-constructed QPalette rather than the one
// the control had before.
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

// An unmarked control has no such property; the empty QVariant converts to false, so it reads as
// valid.
bool IsMarkedInvalid(const QWidget *control) { return control->property(cInvalidProperty).toBool(); }

// Reacts only to textEdited, which Qt emits for user edits and not for setText. Text filled in by
// code, as in LoadAccount, therefore keeps its case, and the setText inside the handler does not
// call it again.
void ForceLowerCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        // Text that is already lower case is left alone, so the caret and the edit history are not
        // disturbed.
        if (lower == text)
            return;
        // setText moves the caret to the end, so it is saved here and put back. Example: typing
        // "H" at position 0 of "ost" gives "Host" with the caret at 1; it becomes "host" with the
        // caret still at 1.
        const int caret = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(caret);
    });
}

TFtpAccountForm::TFtpAccountForm(QWidget *parent)
    : TWizardForm(parent)
    , AccName(new QLineEdit)
    , AccHost(new QLineEdit)
    , AccProtocol(new QComboBox)
    , AccRdir(new QLineEdit)
    , AccUser(new QLineEdit)
    , AccPass(new QLineEdit)
    , AccPort(new QSpinBox)
    , AccPasv(new QCheckBox(QStringLiteral("Passive Mode")))
    , AccPrxy(new QCheckBox(QStringLiteral("Use Proxy")))
    , SftpBox(new QGroupBox(QStringLiteral("SSH log-in")))
    , AccAuth(new QComboBox)
    , AccKeyFile(new QLineEdit)
    , BrowseKeyFile(new QPushButton(QStringLiteral("...")))
    , AccPassphrase(new QLineEdit)
    , AccKeepPassphrase(new QCheckBox(QStringLiteral("Keep the passphrase")))
    , TlsBox(new QGroupBox(QStringLiteral("TLS certificate")))
    , TrustedCertLabel(new QLabel)
    , ForgetCertificate(new QPushButton(QStringLiteral("&Forget")))
    , TestButton(new QPushButton(QStringLiteral("&Test connection")))
    , TestOutput(new QPlainTextEdit)
    , TrustButton(new QPushButton(QStringLiteral("T&rust it")))
{
    setWindowTitle(cProductTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setHeaderCaption(QStringLiteral("Remote Account:"));

    AccName->setObjectName(QStringLiteral("AccName"));
    AccHost->setObjectName(QStringLiteral("AccHost"));
    AccProtocol->setObjectName(QStringLiteral("AccProtocol"));
    // Each item carries its protocol value as item data. Protocol() and SetProtocol() read and
    // find items by that data, so the display order does not matter.
    for (TRemoteProtocol protocol : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp})
        AccProtocol->addItem(RemoteProtocolName(protocol), int(protocol));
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
    fields->addRow(QStringLiteral("Protocol"), AccProtocol);
    fields->addRow(QStringLiteral("Port"), AccPort);
    fields->addRow(QStringLiteral("Remote Directory"), AccRdir);
    fields->addRow(QStringLiteral("Login"), AccUser);
    fields->addRow(QStringLiteral("User Password"), AccPass);
    auto *options = new QHBoxLayout;
    options->addWidget(AccPasv);
    options->addWidget(AccPrxy);
    options->addStretch(1);
    fields->addRow(QString(), options);
    // The event filter clears a field's red mark as soon as the field takes focus (see
    // eventFilter).
    for (QWidget *w : {static_cast<QWidget *>(AccName), static_cast<QWidget *>(AccHost), static_cast<QWidget *>(AccRdir),
                       static_cast<QWidget *>(AccUser), static_cast<QWidget *>(AccPass), static_cast<QWidget *>(AccPort),
                       static_cast<QWidget *>(AccKeyFile)})
        w->installEventFilter(this);

    // SFTP: how the user proves who he is.
    SftpBox->setObjectName(QStringLiteral("SftpBox"));
    AccAuth->setObjectName(QStringLiteral("AccAuth"));
    // The TSftpAuth value stored here is read back by UpdateProtocolControls, AccountFromFields
    // and DoApply.
    AccAuth->addItem(QStringLiteral("Password"), int(TSftpAuth::saPassword));
    AccAuth->addItem(QStringLiteral("Key file"), int(TSftpAuth::saKeyFile));
    AccAuth->addItem(QStringLiteral("ssh-agent"), int(TSftpAuth::saAgent));
    AccKeyFile->setObjectName(QStringLiteral("AccKeyFile"));
    BrowseKeyFile->setObjectName(QStringLiteral("BrowseKeyFile"));
    // With auto-default off, pressing Enter in a field does not click this button; Enter goes to
    // the Apply button that ApplyCancelRow makes the default.
    BrowseKeyFile->setAutoDefault(false);
    AccPassphrase->setObjectName(QStringLiteral("AccPassphrase"));
    AccPassphrase->setEchoMode(QLineEdit::Password);
    AccPassphrase->setPlaceholderText(QStringLiteral("asked when connecting if not kept"));
    AccKeepPassphrase->setObjectName(QStringLiteral("AccKeepPassphrase"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(AccKeyFile, 1);
    keyRow->addWidget(BrowseKeyFile);
    auto *sftpFields = new QFormLayout(SftpBox);
    sftpFields->addRow(QStringLiteral("Log in with"), AccAuth);
    sftpFields->addRow(QStringLiteral("Private key"), keyRow);
    sftpFields->addRow(QStringLiteral("Passphrase"), AccPassphrase);
    sftpFields->addRow(QString(), AccKeepPassphrase);

    // FTP with TLS: the certificate accepted for this account, if any.
    TlsBox->setObjectName(QStringLiteral("TlsBox"));
    TrustedCertLabel->setObjectName(QStringLiteral("TrustedCertLabel"));
    TrustedCertLabel->setWordWrap(true);
    TrustedCertLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ForgetCertificate->setObjectName(QStringLiteral("ForgetCertificate"));
    ForgetCertificate->setAutoDefault(false);
    auto *tlsRow = new QHBoxLayout(TlsBox);
    tlsRow->addWidget(TrustedCertLabel, 1);
    tlsRow->addWidget(ForgetCertificate);

    // Test connection: the steps, and the way to trust what the server showed.
    TestButton->setObjectName(QStringLiteral("TestConnection"));
    TestButton->setAutoDefault(false);
    TrustButton->setObjectName(QStringLiteral("TrustPeer"));
    TrustButton->setAutoDefault(false);
    // Stays hidden until a failed connect reports a peer that can be trusted (see TestStep).
    TrustButton->hide();
    TestOutput->setObjectName(QStringLiteral("TestOutput"));
    TestOutput->setReadOnly(true);
    TestOutput->setMinimumHeight(90);
    TestOutput->setPlaceholderText(QStringLiteral("\"Test connection\" logs in and lists the remote directory."));
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(TestButton);
    testRow->addWidget(TrustButton);
    testRow->addStretch(1);

    // m_protocol still holds the previous protocol at this point, and it is updated only after the
    // port check. Example: switching from FTP to SFTP moves the port only if it still equals
    // DefaultRemotePort of FTP; a custom port such as 2121 is kept.
    connect(AccProtocol, &QComboBox::currentIndexChanged, this, [this] {
        const TRemoteProtocol chosen = Protocol();
        // The port follows the protocol unless the user set one of his own.
        if (AccPort->value() == DefaultRemotePort(m_protocol))
            AccPort->setValue(DefaultRemotePort(chosen));
        m_protocol = chosen;
        UpdateProtocolControls();
    });
    connect(AccAuth, &QComboBox::currentIndexChanged, this, &TFtpAccountForm::UpdateProtocolControls);
    // Starts browsing in ~/.ssh/ when no key file is set yet, and keeps only the first of the
    // chosen names.
    connect(BrowseKeyFile, &QPushButton::clicked, this, [this] {
        TFileQuestion question;
        question.Parent = this;
        question.Caption = QStringLiteral("Private key");
        question.Path = AccKeyFile->text().isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/") : AccKeyFile->text();
        const QStringList chosen = Prompter().OpenFileNames(question);
        if (!chosen.isEmpty())
            AccKeyFile->setText(chosen.first());
    });
    // Forgetting clears only the form's copy; the saved account changes only when Apply writes the
    // fields.
    connect(ForgetCertificate, &QPushButton::clicked, this, [this] {
        m_trustedCertificate.clear();
        UpdateProtocolControls();
    });
    connect(TestButton, &QPushButton::clicked, this, &TFtpAccountForm::TestConnection);
    // Ignored while a test runs or when no trustable peer was reported. A certificate fingerprint
    // is also remembered for the account, while a host key fingerprint is only handed to the retry
    // through StartTest. The output log is kept, so the retry's lines follow the failed attempt.
    connect(TrustButton, &QPushButton::clicked, this, [this] {
        if (!m_peer.IsValid() || !m_peer.Trustable || IsTesting())
            return;
        if (m_peer.Kind == TPeerIdentity::TKind::Certificate)
            m_trustedCertificate = m_peer.Fingerprint; // stored with the account on Apply
        const QString fingerprint = m_peer.Fingerprint;
        AddTestLine(QStringLiteral("Trusting %1; connecting again.").arg(fingerprint));
        StartTest(fingerprint);
    });

    // Apply runs DoApply, which accepts the dialog only after a successful save; Cancel rejects
    // it.
    QHBoxLayout *buttons = ApplyCancelRow(this, [this] { DoApply(); }); // a test still running ends with the dialog

    auto *layout = new QVBoxLayout(contentArea());
    layout->addLayout(fields);
    layout->addWidget(SftpBox);
    layout->addWidget(TlsBox);
    layout->addLayout(testRow);
    layout->addWidget(TestOutput, 1);
    layout->addLayout(buttons);
    // Brings the boxes and fields in line with the first protocol and log-in items before the
    // dialog is shown.
    UpdateProtocolControls();
}

// A test still in progress is handed to ReleaseSession, so closing the dialog does not wait for
// it.
TFtpAccountForm::~TFtpAccountForm() { ReleaseSession(); }

void TFtpAccountForm::ReleaseSession()
{
    // m_session is cleared first, so TestStep, which returns when it is null, ignores any late
    // reply.
    TRemoteSession *session = m_session;
    m_session = nullptr;
    if (!session)
        return;
    // Cuts every connection between the session and this form, so CommandFinished no longer
    // reaches TestStep.
    session->disconnect(this);
    // Deleting a session that still works (an SSH handshake waits in a thread of its own) would
    // hold the window until it ends: it goes on its own and frees itself once it is done.
    session->setParent(nullptr);
    // In the busy and connected cases, deletion waits for Done; an idle, unconnected session is
    // deleted at once through deleteLater.
    connect(session, &TRemoteSession::Done, session, &QObject::deleteLater);
    if (session->IsBusy())
        session->Abort();
    else if (session->IsConnected())
        session->Quit();
    else
        session->deleteLater();
}

TRemoteProtocol TFtpAccountForm::Protocol() const { return TRemoteProtocol(AccProtocol->currentData().toInt()); }

void TFtpAccountForm::SetProtocol(TRemoteProtocol protocol)
{
    // Changing the index fires the protocol handler connected in the constructor, which may move
    // the port and calls UpdateProtocolControls.
    AccProtocol->setCurrentIndex(AccProtocol->findData(int(protocol)));
}

// Rebuilds visibility and enabled state from the current protocol and log-in choice alone. It can
// be called any number of times, and it runs after every change of either combo box and after
// loading.
void TFtpAccountForm::UpdateProtocolControls()
{
    const TRemoteProtocol protocol = Protocol();
    const bool sftp = protocol == TRemoteProtocol::rpSftp;
    const auto auth = TSftpAuth(AccAuth->currentData().toInt());
    SftpBox->setVisible(sftp);
    TlsBox->setVisible(protocol == TRemoteProtocol::rpFtps);
    // Passive mode and the FTP proxy mean nothing over SSH.
    AccPasv->setEnabled(!sftp);
    AccPrxy->setEnabled(!sftp);
    // The password stays usable for FTP and FTPS whatever the log-in item says; over SFTP it is
    // used only with password log-in.
    AccPass->setEnabled(!sftp || auth == TSftpAuth::saPassword);
    // The key file widgets follow the log-in choice alone; when the protocol is not SFTP their box
    // is hidden anyway.
    for (QWidget *w : {static_cast<QWidget *>(AccKeyFile), static_cast<QWidget *>(BrowseKeyFile),
                       static_cast<QWidget *>(AccPassphrase), static_cast<QWidget *>(AccKeepPassphrase)})
        w->setEnabled(auth == TSftpAuth::saKeyFile);
    TrustedCertLabel->setText(m_trustedCertificate.isEmpty()
                                  ? QStringLiteral("Only certificates that verify against the system's authorities.")
                                  : QStringLiteral("Also trusted: SHA-256 %1").arg(FingerprintForDisplay(m_trustedCertificate)));
    ForgetCertificate->setEnabled(!m_trustedCertificate.isEmpty());
}

// Reads the stored account at once and fills the fields. When the secrets sit in the keyring and
// did not come with that read, a second, asynchronous load is started for them.
void TFtpAccountForm::LoadAccount(const QUuid &guid)
{
    m_guid = guid;
    TFtpAccountManager &accounts = GetFtpAccountManager();
    const TFtpAccount account = accounts.ReadAccount(guid);
    if (account.SecretsInKeyring && account.Pass.isEmpty() && account.Passphrase.isEmpty()) {
        // The keyring answers later; the fields wait for it, the window does not.
        AccPass->setEnabled(false);
        AccPass->setPlaceholderText(QStringLiteral("Reading the desktop keyring..."));
        accounts.LoadAccount(guid, this, [this](const TResult<TFtpAccount> &loaded) {
            AccPass->setPlaceholderText(QString());
            UpdateProtocolControls();
            if (!loaded) {
                ShowError(loaded.error());
                return;
            }
            // Secrets from the keyring fill only fields that are still empty, so anything the user
            // typed while waiting is kept.
            if (AccPass->text().isEmpty())
                AccPass->setText(loaded->Pass);
            if (AccPassphrase->text().isEmpty())
                AccPassphrase->setText(loaded->Passphrase);
            AccKeepPassphrase->setChecked(!loaded->Passphrase.isEmpty());
        });
    }
    AccName->setText(account.Name);
    AccHost->setText(account.Host);
    AccRdir->setText(account.Rdir);
    AccUser->setText(account.User);
    AccPass->setText(account.Pass);
    m_protocol = account.Protocol; // before the box moves: the port is the account's, not a default
    SetProtocol(account.Protocol);
    // The port is set after SetProtocol, so the stored port wins over any value the protocol
    // handler picked.
    AccPort->setValue(account.Port);
    AccPasv->setChecked(account.Pasv);
    AccPrxy->setChecked(account.Prxy);
    AccAuth->setCurrentIndex(AccAuth->findData(int(account.Auth)));
    AccKeyFile->setText(account.KeyFile);
    AccPassphrase->setText(account.Passphrase);
    AccKeepPassphrase->setChecked(!account.Passphrase.isEmpty());
    // The trusted certificate lives outside the widgets; UpdateProtocolControls shows it in the
    // TLS box.
    m_trustedCertificate = account.TrustedCertificate;
    UpdateProtocolControls();
}

// Copies the widgets as they stand, with no validation; only the key file path is trimmed. The
// Guid is still null for an account that has never been applied. DoApply and StartTest both build
// on this copy.
TFtpAccount TFtpAccountForm::AccountFromFields() const
{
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
    account.Protocol = Protocol();
    account.Auth = TSftpAuth(AccAuth->currentData().toInt());
    account.KeyFile = AccKeyFile->text().trimmed();
    account.Passphrase = AccPassphrase->text();
    account.TrustedCertificate = m_trustedCertificate;
    return account;
}

void TFtpAccountForm::DoApply()
{
    const bool sftp = Protocol() == TRemoteProtocol::rpSftp;
    const auto auth = TSftpAuth(AccAuth->currentData().toInt());
    QList<QLineEdit *> required = {AccName, AccHost, AccRdir, AccUser};
    // An SSH log-in by key or agent needs no password; a key log-in needs its key.
    if (!sftp || auth == TSftpAuth::saPassword)
        required << AccPass;
    if (sftp && auth == TSftpAuth::saKeyFile)
        required << AccKeyFile;
    bool valid = true;
    // Every required field is checked rather than stopping at the first empty one, so all missing
    // fields turn red at once and fields now filled lose their mark.
    for (QLineEdit *edit : required) {
        const bool empty = edit->text().trimmed().isEmpty();
        MarkInvalid(edit, empty);
        valid = valid && !empty;
    }
    const bool noPort = AccPort->text().isEmpty();
    MarkInvalid(AccPort, noPort);
    if (!valid || noPort)
        return;

    // A new account gets its id only after validation passes; a later Apply, after a failed write,
    // reuses the same id.
    if (m_guid.isNull())
        m_guid = QUuid::createUuid();
    TFtpAccount account = AccountFromFields();
    // FTP and FTPS accounts are always stored with password log-in and no key file, whatever the
    // hidden SFTP controls hold.
    if (!sftp) {
        account.Auth = TSftpAuth::saPassword;
        account.KeyFile.clear();
    }
    // A passphrase the user did not ask to keep is asked for when connecting.
    if (!sftp || account.Auth != TSftpAuth::saKeyFile || !AccKeepPassphrase->isChecked())
        account.Passphrase.clear();
    TFtpAccountManager &accounts = GetFtpAccountManager();
    // Without the keyring, the write is synchronous and the dialog closes right after it; with the
    // keyring, the save finishes in the callback below.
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
        // A non-empty result is a warning, shown before the dialog closes; an empty result means
        // there is nothing to report.
        if (!saved->isEmpty())
            ShowWarning(saved.value());
        accept();
    });
}

// ---- Test connection ----

QString TFtpAccountForm::TestReport() const { return TestOutput->toPlainText(); }

void TFtpAccountForm::AddTestLine(const QString &line) { TestOutput->appendPlainText(line); }

// The same button starts a test or, while a session exists, cancels it. An empty host only marks
// the field and starts nothing.
void TFtpAccountForm::TestConnection()
{
    if (m_session) {
        ReleaseSession();
        EndTest(QStringLiteral("Cancelled."));
        return;
    }
    if (AccHost->text().trimmed().isEmpty()) {
        MarkInvalid(AccHost, true);
        return;
    }
    // The log is cleared only for a fresh test; the trust retry appends to it instead.
    TestOutput->clear();
    StartTest(QString());
}

// All three commands are queued at once without waiting for replies. Their ids are kept so
// TestStep can tell which reply it is handling. A non-empty fingerprint overrides the trusted
// fingerprint in the connection settings for this attempt only.
void TFtpAccountForm::StartTest(const QString &trustedFingerprint)
{
    m_peer = TPeerIdentity();
    TrustButton->hide();
    TFtpAccount account = AccountFromFields();
    if (account.Protocol == TRemoteProtocol::rpFtps && trustedFingerprint.isEmpty())
        account.TrustedCertificate = m_trustedCertificate;
    TFtpConnectionSettings settings = MakeConnectionSettings(account, ProxySettingsFrom(GetConfiguration()));
    if (!trustedFingerprint.isEmpty())
        settings.TrustedFingerprint = trustedFingerprint;
    m_session = CreateRemoteSession(account.Protocol, this);
    m_session->SetTimeouts({15000, 30000, 30000});
    connect(m_session, &TRemoteSession::CommandFinished, this, &TFtpAccountForm::TestStep);
    AddTestLine(QStringLiteral("Connecting to %1 port %2 (%3)...")
                    .arg(settings.Host)
                    .arg(settings.Port)
                    .arg(RemoteProtocolName(account.Protocol)));
    TestButton->setText(QStringLiteral("&Cancel test"));
    m_connectId = m_session->ConnectToHost(settings);
    // An empty remote directory is tested as "/".
    const QString folder = account.Rdir.trimmed().isEmpty() ? QStringLiteral("/") : account.Rdir.trimmed();
    m_cwdId = m_session->Cwd(folder);
    m_listId = m_session->List();
}

// The peer identity is inspected only when the connect fails. On success, each step adds a line,
// and only a successful listing ends the test. Any failure ends the test, and releasing the
// session stops later replies from arriving.
void TFtpAccountForm::TestStep(int commandId, bool error)
{
    if (!m_session)
        return;
    if (error) {
        const QString why = m_session->ErrorString();
        if (commandId == m_connectId) {
            m_peer = m_session->PeerIdentity();
            if (m_peer.IsValid()) {
                AddTestLine(m_peer.Describe());
                if (m_peer.Trustable) {
                    TrustButton->setText(m_peer.Kind == TPeerIdentity::TKind::Certificate
                                             ? QStringLiteral("T&rust this certificate")
                                             : QStringLiteral("T&rust this host key"));
                    TrustButton->show();
                }
            }
            EndTest(QStringLiteral("Not connected: %1").arg(why));
        } else if (commandId == m_cwdId) {
            EndTest(QStringLiteral("Connected, but the remote directory cannot be opened: %1").arg(why));
        } else {
            EndTest(QStringLiteral("Connected, but the listing failed: %1").arg(why));
        }
        return;
    }
    if (commandId == m_connectId) {
        AddTestLine(QStringLiteral("Connected and logged in."));
    } else if (commandId == m_cwdId) {
        AddTestLine(QStringLiteral("Remote directory: %1").arg(m_session->CurrentDirectory().isEmpty()
                                                                    ? AccRdir->text()
                                                                    : m_session->CurrentDirectory()));
    } else if (commandId == m_listId) {
        // "." and ".." are skipped, folders get a trailing slash, and at most 12 names are shown.
        // Example: 15 names log as "15 entries: " followed by the first 12 and ", ...".
        QStringList names;
        for (const TFtpListItem &item : m_session->LastListing().Items)
            if (item.Name != QLatin1String(".") && item.Name != QLatin1String(".."))
                names << (item.Kind == TFtpItemKind::ikFolder ? item.Name + QLatin1Char('/') : item.Name);
        QString line = QStringLiteral("%1 entries").arg(names.size());
        if (!names.isEmpty())
            line += QStringLiteral(": ") + names.mid(0, 12).join(QStringLiteral(", ")) + (names.size() > 12 ? QStringLiteral(", ...") : QString());
        AddTestLine(line);
        EndTest(QStringLiteral("The connection works."));
    }
}

// m_peer is left as it is, so the Trust button can still use the identity reported before the test
// ended.
void TFtpAccountForm::EndTest(const QString &lastLine)
{
    AddTestLine(lastLine);
    TestButton->setText(QStringLiteral("&Test connection"));
    ReleaseSession();
}

// Any focus entering a watched control clears its red mark; the event then goes on to the base
// class, so nothing is swallowed.
bool TFtpAccountForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *control = qobject_cast<QWidget *>(watched))
            MarkInvalid(control, false);
    return TWizardForm::eventFilter(watched, event);
}

// Both buttons are created with the dialog as parent, and the apply callback runs with the dialog
// as its context. Apply is the default button, so Enter in a field triggers it, and Cancel rejects
// the dialog. The caller places the returned row in its own layout.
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
