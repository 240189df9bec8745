#pragma once

#include "Options/tvOptionsPage.h"

#include <array>

class QLineEdit;

// The programs of the five browser slots that the Run menu offers.
class TWebBrowsersPage : public TOptionsPage
{
public:
    static constexpr int cSlotCount = 5;

    explicit TWebBrowsersPage(ICommandHost *mainForm, QWidget *parent = nullptr);

    void LoadPage() override;
    TResult<void> StorePage() override;

    // By browser slot: Internet Explorer, Firefox, Chrome, Opera, Safari.
    std::array<QLineEdit *, cSlotCount> Edits{};
    // The filter of the file dialogs behind the edits.
    static QString FileFilter();
    // Whether an edit is marked as naming no existing file.
    static bool IsMarkedInvalid(const QLineEdit *edit);

private:
    void markMissing(QLineEdit *edit);

    ICommandHost *m_mainForm; // not owned; may be null
};
