#pragma once

#include "Options/tvOptionsPage.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Backup copies before saving and the automatic save with its interval.
class TBackupOptionsPage : public TOptionsPage
{
public:
    explicit TBackupOptionsPage(ICommandHost *mainForm, QWidget *parent = nullptr);

    void LoadPage() override;
    TResult<void> StorePage() override;

    QCheckBox *cbBackupLocalFiles = nullptr;
    QCheckBox *cbUseBackupDirectory = nullptr;
    QCheckBox *cbAutoSave = nullptr;
    QCheckBox *cbDoNotAutoSaveUntitled = nullptr;
    QCheckBox *cbDoNotAutoSaveFtpFiles = nullptr;
    QLineEdit *edLocalBackupPath = nullptr;
    QSpinBox *spedAutomaticSaveInterval = nullptr;

private:
    ICommandHost *m_mainForm; // not owned; may be null
};
