#pragma once

// Unit tvFtpPermissionsForm.

#include "Widgets/tvWizardForm.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

// Owner, group and public read/write/execute boxes over a mode number such as 755. Each box's
// tag (property "tag") is its decimal weight; the bottom panel shows the number as it changes.
class TFtpPermissionForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TFtpPermissionForm(QWidget *parent = nullptr);

    // Checks the boxes for a mode number; a number outside 0..777 counts as 0.
    void SetPermissions(int mode);
    int GetPermissions() const { return m_mode; }

    std::array<QCheckBox *, 9> Boxes{}; // owner r w x, group r w x, public r w x
    QLabel *BottomPanel = nullptr;
    QPushButton *ApplyButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void DoChangePermission(int weight, bool checked);

    int m_mode = 0;
    bool m_setting = false;
};
