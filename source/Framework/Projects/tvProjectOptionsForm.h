#pragma once

#include "Widgets/tvWizardForm.h"
#include "projects/tvProjectManager.h"

#include <QUuid>

class QComboBox;
class QLineEdit;
class QToolButton;

// Edits one project of the project store: its name, the local side (base URL, document root and
// the HTTP server that serves it) and the remote side (base URL, remote path, FTP account).
// Nothing is written before Apply accepts the values.
class TProjectOptionsForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TProjectOptionsForm(QWidget *parent = nullptr);

    // Shows the project (a GUID not yet stored shows the store's defaults); the null GUID stands
    // for a new project and gets a GUID of its own.
    void LoadProject(const QUuid &guid);
    // The local folder of the internal server's kind (a new project's start).
    void SetLocalFolder(const QString &folder);
    QUuid ProjectGuid() const { return m_guid; }
    QUuid FtpAccountGuid() const { return m_ftpAccount; }
    // Refills the FTP account box from "accounts.dat" and selects the dialog's account.
    void FillFtpAccounts(bool releaseOnly = false);

    QLineEdit *edProjectName;
    QLineEdit *edLocalURL;
    QLineEdit *edLocalPath;
    QToolButton *btLocalPath;
    QComboBox *cmHttpServer;
    QLineEdit *edRemoteURL;
    QLineEdit *edRemotePath;
    QComboBox *cmFtpAccount;
    QToolButton *btFtpAccount;

public slots:
    void DoApply();
    void DoEditFTPAccount();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmHttpServerChange(int index);
    void cmFtpAccountChange(int index);
    void showKind(TProjectServerKind kind);
    void browseLocalPath();

    QUuid m_guid;
    QUuid m_ftpAccount;
    TProjectServerKind m_kind = pskInternal;
    QString m_internalURL;
    QString m_internalPath;
    QString m_externalURL;
    QString m_externalPath;
};
