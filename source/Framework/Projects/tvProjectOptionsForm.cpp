/*
 * Builds the Project Options dialog and moves one project's settings between the project store and
 * its controls. The local URL and root have two homes: the internal server's pair is kept in the
 * project store and the external server's pair in the global configuration. The form caches both
 * pairs, so switching the HTTP Server box swaps the pair shown and keeps what was typed. DoApply
 * checks every field, writes the pair of the chosen kind and the remaining fields, flushes the
 * store and only then accepts. An event filter on the input controls clears a control's invalid
 * mark and shows its tool tip in the header when it gets focus.
 */
#include "Projects/tvProjectOptionsForm.h"

#include "Accounts/tvFtpAccountForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "ftp/TFtpAccountManager.h"
#include "settings/tvConfiguration.h"

#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit *newEdit(const char *name, const char *hint)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(QString::fromLatin1(hint));
    return edit;
}

QHBoxLayout *withButton(QWidget *control, QToolButton *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(control, 1);
    row->addWidget(button);
    return row;
}
} // namespace

TProjectOptionsForm::TProjectOptionsForm(QWidget *parent)
    : TWizardForm(parent)
    , edProjectName(newEdit("edProjectName", "Project name"))
    , edLocalURL(newEdit("edLocalURL", "Local URL"))
    , edLocalPath(newEdit("edLocalPath", "Local document root"))
    , btLocalPath(new QToolButton)
    , cmHttpServer(new QComboBox)
    , edRemoteURL(newEdit("edRemoteURL", "Remote URL"))
    , edRemotePath(newEdit("edRemotePath", "Remote document root"))
    , cmFtpAccount(new QComboBox)
    , btFtpAccount(new QToolButton)
{
    setWindowTitle(QStringLiteral("Project Options"));
    setHeaderCaption(QStringLiteral("Project:"));

    ForceLowerCase(edLocalURL);
    ForceLowerCase(edRemoteURL);
    btLocalPath->setObjectName(QStringLiteral("btLocalPath"));
    btLocalPath->setText(QStringLiteral("..."));
    connect(btLocalPath, &QToolButton::clicked, this, &TProjectOptionsForm::browseLocalPath);
    cmHttpServer->setObjectName(QStringLiteral("cmHttpServer"));
    cmHttpServer->setToolTip(QStringLiteral("Select the server which you want to use"));
    // The box's index is used directly as the TProjectServerKind value: it is cast to a kind in
    // cmHttpServerChange and DoApply, and set from the kind in LoadProject. These three items must
    // keep this order.
    cmHttpServer->addItems({QStringLiteral("-- Internal HTTP Server --"), QStringLiteral("-- 3rd Party HTTP Server --"),
                            QStringLiteral("-- None --")});
    cmFtpAccount->setObjectName(QStringLiteral("cmFtpAccount"));
    cmFtpAccount->setToolTip(QStringLiteral("Select the server FTP account"));
    btFtpAccount->setObjectName(QStringLiteral("btFtpAccount"));
    btFtpAccount->setText(QStringLiteral("..."));
    connect(btFtpAccount, &QToolButton::clicked, this, &TProjectOptionsForm::DoEditFTPAccount);

    auto *project = new QGroupBox(QStringLiteral("Project"));
    auto *projectLayout = new QFormLayout(project);
    projectLayout->addRow(QStringLiteral("Project Name"), edProjectName);
    auto *local = new QGroupBox(QStringLiteral("Local Side"));
    auto *localLayout = new QFormLayout(local);
    localLayout->addRow(QStringLiteral("Base URL"), edLocalURL);
    localLayout->addRow(QStringLiteral("Root Directory"), withButton(edLocalPath, btLocalPath));
    localLayout->addRow(QStringLiteral("HTTP Server"), cmHttpServer);
    auto *remote = new QGroupBox(QStringLiteral("Remote Side"));
    auto *remoteLayout = new QFormLayout(remote);
    remoteLayout->addRow(QStringLiteral("Base URL"), edRemoteURL);
    remoteLayout->addRow(QStringLiteral("Remote Path"), edRemotePath);
    remoteLayout->addRow(QStringLiteral("FTP Account"), withButton(cmFtpAccount, btFtpAccount));

    // Each input control is watched so that focusing it runs eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(edProjectName), static_cast<QWidget *>(edLocalURL),
                       static_cast<QWidget *>(edLocalPath), static_cast<QWidget *>(cmHttpServer),
                       static_cast<QWidget *>(edRemoteURL), static_cast<QWidget *>(edRemotePath),
                       static_cast<QWidget *>(cmFtpAccount)})
        w->installEventFilter(this);

    QHBoxLayout *buttons = ApplyCancelRow(this, [this] { DoApply(); });

    auto *layout = new QVBoxLayout(contentArea());
    layout->addWidget(project);
    layout->addWidget(local);
    layout->addWidget(remote);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumHeight(470);

    // These are connected after the boxes are filled, so that filling them does not run the change
    // handlers while the form is still being built.
    connect(cmHttpServer, &QComboBox::currentIndexChanged, this, &TProjectOptionsForm::cmHttpServerChange);
    connect(cmFtpAccount, &QComboBox::currentIndexChanged, this, &TProjectOptionsForm::cmFtpAccountChange);
}

void TProjectOptionsForm::LoadProject(const QUuid &requested)
{
    // A project explorer without a project passes the null GUID: that becomes a new project.
    const QUuid guid = requested.isNull() ? QUuid::createUuid() : requested;
    // Loading the GUID already shown does nothing, and the edits in the controls are kept. A null
    // request always becomes a new GUID, so it never matches.
    if (guid == m_guid)
        return;
    m_guid = guid;
    TProjectManager &store = GetProjectManager();
    // The Read calls below read the selected project, so the project is selected first.
    store.SelectProject(guid);
    m_internalURL = store.ReadLocalURL();
    m_internalPath = store.ReadLocalPath();
    const TConfiguration &config = GetConfiguration();
    // The external pair is global and shared by every project.
    m_externalURL = config.ServerUrl;
    m_externalPath = config.DocumentPath;
    m_kind = store.ReadHttpServer();
    {
        // Blocked because cmHttpServerChange would store the edits' old texts into the pair of the
        // previous kind, overwriting the values just read.
        const QSignalBlocker block(cmHttpServer);
        cmHttpServer->setCurrentIndex(m_kind);
    }
    showKind(m_kind);
    edProjectName->setText(store.ReadProjectName());
    edRemoteURL->setText(store.ReadRemoteURL());
    edRemotePath->setText(store.ReadRemotePath());
    m_ftpAccount = store.ReadFTPAccount();
    FillFtpAccounts();
}

void TProjectOptionsForm::FillFtpAccounts(bool releaseOnly)
{
    // Blocked because clearing and refilling would run cmFtpAccountChange, which would overwrite
    // m_ftpAccount before the loop below looks for it.
    const QSignalBlocker block(cmFtpAccount);
    cmFtpAccount->clear();
    if (releaseOnly)
        return;
    // The None item carries the null QUuid, so choosing it stores no account.
    cmFtpAccount->addItem(QStringLiteral("-- None --"), QUuid());
    for (const TFtpAccountListEntry &entry : GetFtpAccountManager().ListAccounts())
        cmFtpAccount->addItem(entry.Name.isEmpty() ? QStringLiteral("Untitled") : entry.Name, entry.Guid);
    // An account missing from the list, such as one deleted since it was chosen, leaves None
    // shown. m_ftpAccount keeps its value, but DoApply saves the box's current item.
    cmFtpAccount->setCurrentIndex(0);
    for (int i = 0; i < cmFtpAccount->count(); ++i)
        if (cmFtpAccount->itemData(i).toUuid() == m_ftpAccount) {
            cmFtpAccount->setCurrentIndex(i);
            break;
        }
}

void TProjectOptionsForm::showKind(TProjectServerKind kind)
{
    const bool enabled = kind != pskNone;
    edLocalURL->setText(kind == pskInternal ? m_internalURL : kind == pskExternal ? m_externalURL : QString());
    edLocalPath->setText(kind == pskInternal ? m_internalPath : kind == pskExternal ? m_externalPath : QString());
    edLocalURL->setEnabled(enabled);
    edLocalPath->setEnabled(enabled);
    btLocalPath->setEnabled(enabled);
    // A disabled field must not stay marked invalid from an earlier Apply.
    if (!enabled) {
        MarkInvalid(edLocalURL, false);
        MarkInvalid(edLocalPath, false);
    }
}

void TProjectOptionsForm::cmHttpServerChange(int index)
{
    // What was typed for the kind shown is kept, so switching back shows it again.
    if (m_kind == pskInternal) {
        m_internalURL = edLocalURL->text();
        m_internalPath = edLocalPath->text();
    } else if (m_kind == pskExternal) {
        m_externalURL = edLocalURL->text();
        m_externalPath = edLocalPath->text();
    }
    // qBound clamps the index: -1, from an empty box, becomes 0, and any value above 2 becomes 2.
    m_kind = static_cast<TProjectServerKind>(qBound(0, index, 2));
    showKind(m_kind);
}

void TProjectOptionsForm::cmFtpAccountChange(int index)
{
    if (index >= 0)
        m_ftpAccount = cmFtpAccount->itemData(index).toUuid();
}

void TProjectOptionsForm::browseLocalPath()
{
    const QString folder = Prompter().ChooseFolder(this, QStringLiteral("Root Directory"), edLocalPath->text());
    if (!folder.isEmpty())
        edLocalPath->setText(QDir::toNativeSeparators(folder));
}

void TProjectOptionsForm::DoApply()
{
    const TProjectServerKind kind = static_cast<TProjectServerKind>(qBound(0, cmHttpServer->currentIndex(), 2));
    const bool local = kind != pskNone;
    bool valid = true;
    auto check = [&valid](QWidget *control, bool failed) {
        MarkInvalid(control, failed);
        valid = valid && !failed;
    };
    // Each check marks or unmarks its control and none of them stops the others, so all failures
    // show at once. For example, an empty name and an empty remote path mark both fields and
    // nothing is written.
    check(edProjectName, edProjectName->text().isEmpty());
    check(edLocalURL, local && edLocalURL->text().isEmpty());
    // The root has to exist as a folder only when a local server kind is chosen.
    check(edLocalPath, local && (edLocalPath->text().isEmpty() || !QFileInfo(edLocalPath->text()).isDir()));
    check(edRemoteURL, edRemoteURL->text().isEmpty());
    check(edRemotePath, edRemotePath->text().isEmpty());
    if (!valid)
        return;

    // LoadProject always sets a GUID; this covers an Apply on a form where no project was loaded.
    if (m_guid.isNull())
        m_guid = QUuid::createUuid();
    // The current index is -1 only when the box is empty, and then no account is stored.
    m_ftpAccount = cmFtpAccount->currentIndex() >= 0 ? cmFtpAccount->currentData().toUuid() : QUuid();

    TProjectManager &store = GetProjectManager();
    // Something else may have selected another project while the dialog was open.
    store.SelectProject(m_guid);
    // Only the chosen kind's pair is written: internal to the project, external to the
    // configuration. With None, nothing local is written.
    if (kind == pskInternal) {
        store.WriteLocalURL(edLocalURL->text());
        store.WriteLocalPath(edLocalPath->text());
    } else if (kind == pskExternal) {
        TConfiguration &config = GetConfiguration();
        config.ServerUrl = edLocalURL->text();
        config.DocumentPath = edLocalPath->text();
    }
    store.WriteFTPAccount(m_ftpAccount);
    store.WriteHttpServer(kind);
    store.WriteProjectName(edProjectName->text());
    store.WriteRemotePath(edRemotePath->text());
    store.WriteRemoteURL(edRemoteURL->text());
    // If the store cannot be flushed, the dialog stays open with its edits after the error box.
    if (!store.FlushProjects()) {
        ShowError(QStringLiteral("The project could not be saved."));
        return;
    }
    accept();
}

void TProjectOptionsForm::DoEditFTPAccount()
{
    // A project without an account gets a new GUID, so the account editor works on an account not
    // yet stored.
    if (m_ftpAccount.isNull())
        m_ftpAccount = QUuid::createUuid();
    TFtpAccountForm editor(this);
    editor.LoadAccount(m_ftpAccount);
    // After OK the box is refilled, so the edited account is listed and selected; after Cancel the
    // dialog's account is cleared to null.
    if (Prompter().RunDialog(editor) == QDialog::Accepted)
        FillFtpAccounts();
    else
        m_ftpAccount = QUuid();
}

bool TProjectOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    // Focusing a control removes the invalid mark left by Apply and shows the control's hint as
    // the header comment.
    if (event->type() == QEvent::FocusIn)
        if (auto *control = qobject_cast<QWidget *>(watched)) {
            MarkInvalid(control, false);
            setHeaderComment(control->toolTip());
        }
    // The event is still passed on, so the base form and the control receive it as well.
    return TWizardForm::eventFilter(watched, event);
}
