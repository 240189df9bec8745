#pragma once

#include <functional>

#include "Widgets/tvWizardForm.h"

#include "ftp/TRemoteSession.h"
#include "ftp/TRemoteTypes.h"

#include <QPointer>
#include <QUuid>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
struct TFtpAccount;

// Marks an input control whose value was refused (red background) or gives it back its normal colour.
void MarkInvalid(QWidget *control, bool invalid);
bool IsMarkedInvalid(const QWidget *control);
// Makes every text typed into the edit lower case, keeping the caret where it was.
void ForceLowerCase(QLineEdit *edit);
// The "&Apply" (default) and "&Cancel" row of the account and project editors; Cancel rejects.
class QHBoxLayout *ApplyCancelRow(class QDialog *dialog, std::function<void()> apply);

// Edits one remote account of the account store: host, protocol (the port follows the
// protocol's default until the user sets another), the SFTP log-in (password, key file with its
// passphrase, or ssh-agent) and, for FTP with TLS, the certificate the user trusted. Nothing
// reaches "accounts.dat" before Apply accepts the values; the store keeps the password in the
// desktop keyring or enciphered in the file.
//
// "Test connection" logs in with the values as they stand, changes to the start folder and
// lists it, and reports each step below the fields; it runs without blocking the window and
// its button cancels it. A certificate or host key that does not verify is shown with its
// SHA-256 fingerprint, and "Trust" connects again accepting exactly that one.
class TFtpAccountForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TFtpAccountForm(QWidget *parent = nullptr);
    ~TFtpAccountForm() override;

    // Keeps the GUID and shows the account's values (the defaults for an account not yet stored).
    void LoadAccount(const QUuid &guid);
    QUuid AccountGuid() const { return m_guid; }

    // The account as the fields describe it (the GUID kept, the password as typed).
    TFtpAccount AccountFromFields() const;
    TRemoteProtocol Protocol() const;
    void SetProtocol(TRemoteProtocol protocol);
    bool IsTesting() const { return m_session != nullptr; }
    // The steps of the last "Test connection", one a line.
    QString TestReport() const;

    QLineEdit *AccName;
    QLineEdit *AccHost;
    QComboBox *AccProtocol;
    QLineEdit *AccRdir;
    QLineEdit *AccUser;
    QLineEdit *AccPass;
    QSpinBox *AccPort;
    QCheckBox *AccPasv;
    QCheckBox *AccPrxy;
    // SFTP
    QGroupBox *SftpBox;
    QComboBox *AccAuth;         // "Password", "Key file", "ssh-agent"
    QLineEdit *AccKeyFile;
    QPushButton *BrowseKeyFile;
    QLineEdit *AccPassphrase;
    QCheckBox *AccKeepPassphrase;
    // FTP with TLS
    QGroupBox *TlsBox;
    QLabel *TrustedCertLabel;
    QPushButton *ForgetCertificate;
    // Test connection
    QPushButton *TestButton;
    QPlainTextEdit *TestOutput;
    QPushButton *TrustButton;   // shown when the last test met a peer that can be trusted

public slots:
    void DoApply();
    // Starts the test, or cancels the one running.
    void TestConnection();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateProtocolControls();
    void StartTest(const QString &trustedFingerprint);
    void TestStep(int commandId, bool error);
    void EndTest(const QString &lastLine);
    void AddTestLine(const QString &line);
    void ReleaseSession();

    QUuid m_guid;
    TRemoteProtocol m_protocol = TRemoteProtocol::rpFtp;
    QString m_trustedCertificate; // FTP with TLS: normalized fingerprint, empty when none
    QPointer<TRemoteSession> m_session;
    int m_connectId = 0;
    int m_cwdId = 0;
    int m_listId = 0;
    TPeerIdentity m_peer; // of the last test's failed log-in
};
