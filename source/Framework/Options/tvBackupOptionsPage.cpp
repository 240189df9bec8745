/*
 * Shows the backup and auto-save switches, the backup folder and the auto-save interval in
 * minutes. LoadPage reads these from the configuration. StorePage writes them inside one update
 * batch on the settings file, commits the batch, and then asks the main form, if there is one, to
 * apply the auto-save options. The interval spin box is enabled only while the auto-save box is
 * checked.
 */
#include "Options/tvBackupOptionsPage.h"

#include "Host/ICommandHost.h"
#include "settings/tvConfiguration.h"
#include "Widgets/IPrompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One day in minutes: 24 * 60 = 1440 is the largest interval the spin box accepts.
constexpr int cMaxSaveInterval = 24 * 60;

QCheckBox *makeCheck(const char *name, const QString &caption)
{
    auto *check = new QCheckBox(caption);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

} // namespace

TBackupOptionsPage::TBackupOptionsPage(ICommandHost *mainForm, QWidget *parent)
    : TOptionsPage(parent)
    , m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("BackupOptionsPage"));
    cbBackupLocalFiles = makeCheck("cbBackupLocalFiles", QStringLiteral("Backup Local Files Before Saving"));
    cbUseBackupDirectory = makeCheck("cbUseBackupDirectory", QStringLiteral("Use Backup Directory For Saving"));
    cbAutoSave = makeCheck("cbAutoSave", QStringLiteral("Automatically Save Files (Minute)"));
    cbDoNotAutoSaveUntitled =
        makeCheck("cbDoNotAutoSaveUntitled", QStringLiteral("Do not Automatically Save Untitled (New) Files"));
    cbDoNotAutoSaveFtpFiles = makeCheck("cbDoNotAutoSaveFtpFiles", QStringLiteral("Do not Automatically Save FTP Files"));

    edLocalBackupPath = new QLineEdit;
    edLocalBackupPath->setObjectName(QStringLiteral("edLocalBackupPath"));
    auto *browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    // An empty result, as when the folder dialog is cancelled, leaves the path as it was. A chosen
    // folder is shown with the platform's separators.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString chosen = Prompter().ChooseFolder(this, QString(), edLocalBackupPath->text());
        if (!chosen.isEmpty())
            edLocalBackupPath->setText(QDir::toNativeSeparators(chosen));
    });
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edLocalBackupPath, 1);
    pathRow->addWidget(browse);

    spedAutomaticSaveInterval = new QSpinBox;
    spedAutomaticSaveInterval->setObjectName(QStringLiteral("spedAutomaticSaveInterval"));
    // A zero interval would never fire; the timer needs at least a minute.
    spedAutomaticSaveInterval->setRange(1, cMaxSaveInterval);
    auto *autoSaveRow = new QHBoxLayout;
    autoSaveRow->addWidget(cbAutoSave);
    autoSaveRow->addWidget(spedAutomaticSaveInterval);
    autoSaveRow->addStretch(1);
    // Toggling auto-save enables or disables the interval while the page is in use.
    connect(cbAutoSave, &QCheckBox::toggled, spedAutomaticSaveInterval, &QWidget::setEnabled);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Backup Directory"), pathRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbBackupLocalFiles);
    layout->addWidget(cbUseBackupDirectory);
    layout->addLayout(form);
    layout->addLayout(autoSaveRow);
    layout->addWidget(cbDoNotAutoSaveUntitled);
    layout->addWidget(cbDoNotAutoSaveFtpFiles);
    layout->addStretch(1);
}

void TBackupOptionsPage::LoadPage()
{
    const TConfiguration &c = GetConfiguration();
    cbBackupLocalFiles->setChecked(c.HasBackupOption(boBackupLocalFiles));
    cbUseBackupDirectory->setChecked(c.HasBackupOption(boUseBackupDirectory));
    cbAutoSave->setChecked(c.HasBackupOption(boAutoSave));
    cbDoNotAutoSaveUntitled->setChecked(c.HasBackupOption(boDoNotAutoSaveUntitled));
    cbDoNotAutoSaveFtpFiles->setChecked(c.HasBackupOption(boDoNotAutoSaveFtpFiles));
    // Set directly as well, because setChecked above raises toggled only when the state actually
    // changes.
    spedAutomaticSaveInterval->setEnabled(cbAutoSave->isChecked());
    edLocalBackupPath->setText(c.Read(Settings::LocalBackupPath));
    // setValue clamps to 1..1440, so a stored 0 shows as 1 and is stored as 1 on the next apply.
    spedAutomaticSaveInterval->setValue(c.Read(Settings::SaveInterval));
}

TResult<void> TBackupOptionsPage::StorePage()
{
    TConfiguration &c = GetConfiguration();
    // Pairs each switch with its option. The loop stores each one and collects its settings key,
    // so all of them go through one SaveNow.
    const std::pair<TBackupOption, QCheckBox *> switches[] = {
        {boBackupLocalFiles, cbBackupLocalFiles},           {boUseBackupDirectory, cbUseBackupDirectory},
        {boAutoSave, cbAutoSave},                           {boDoNotAutoSaveFtpFiles, cbDoNotAutoSaveFtpFiles},
        {boDoNotAutoSaveUntitled, cbDoNotAutoSaveUntitled},
    };
    // The guard groups the writes below on the settings file until Commit. The result of Commit is
    // what StorePage returns.
    TIniFileEx::TUpdateGuard batch(c.SettingsFile());
    QList<const TSettingKey *> group;
    for (const auto &[option, check] : switches) {
        c.SetBackupOption(option, check->isChecked());
        group.append(&Settings::BackupOptions[size_t(option)]);
    }
    c.SaveNow(group);
    // A missing key sends backups to the system's temporary folder, an empty one fails them:
    // an empty edit therefore removes the key instead of storing nothing.
    const QString path = edLocalBackupPath->text().trimmed();
    if (path.isEmpty())
        c.Remove(Settings::LocalBackupPath);
    else
        c.Write(Settings::LocalBackupPath, path);
    c.Write(Settings::SaveInterval, spedAutomaticSaveInterval->value());
    const TResult<void> stored = batch.Commit();
    // Called only after Commit, so the settings are written before the main form is told. With a
    // null main form, this step is skipped.
    if (m_mainForm)
        m_mainForm->ApplyAutoSaveOptions();
    return stored;
}
