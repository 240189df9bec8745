#pragma once

#include "Options/tvOptionsPage.h"

class QComboBox;
class QLineEdit;

// Reload behaviour, the defaults for new documents (line endings, encoding, SQL dialect, tag
// case) and the pattern of the insert-date/time command with a sample of it.
class TApplicationSettingsPage : public TOptionsPage
{
public:
    explicit TApplicationSettingsPage(QWidget *parent = nullptr);

    void LoadPage() override;
    TResult<void> StorePage() override;

    QComboBox *CmbxReloadType = nullptr;
    QComboBox *CmbxLineEnding = nullptr;
    QComboBox *CmbxEncoding = nullptr;
    QComboBox *CmbxSQLDialect = nullptr;
    QComboBox *CmbxTagCase = nullptr;
    QLineEdit *edDateTime = nullptr;
    QLineEdit *edSampleDateTime = nullptr;

private:
    void UpdateSample();
};
