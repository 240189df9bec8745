/*
 * Builds a dialog that edits a numeric access mode through nine check boxes: Read, Write and
 * Execute for each of Owner, Group and Public. Each box carries the weight that cPermissionWeights
 * holds at its index, and m_mode, shown in BottomPanel, is the running mode. SetPermissions loads
 * a mode into the boxes. While it does, m_setting makes DoChangePermission ignore the resulting
 * toggles, and the mode is then recomputed from all the checks at once. A toggle by the user
 * changes m_mode by one weight. Apply and Cancel only close the dialog with accept or reject.
 */
#include "TFtpPermissionForm.h"

#include "ftp/TFtpPermissions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFtpPermissionForm::TFtpPermissionForm(QWidget *parent)
    : TWizardForm(parent)
{
    setObjectName(QStringLiteral("FtpPermissionForm"));
    setWindowTitle(QStringLiteral("Access Permissions"));
    setHeaderCaption(QStringLiteral("Access Permissions"));

    auto *groups = new QHBoxLayout;
    const QStringList groupNames{QStringLiteral("Owner"), QStringLiteral("Group"), QStringLiteral("Public")};
    const QStringList boxNames{QStringLiteral("Read"), QStringLiteral("Write"), QStringLiteral("Execute")};
    for (int g = 0; g < 3; ++g) {
        auto *group = new QGroupBox(groupNames.at(g));
        group->setObjectName(groupNames.at(g));
        auto *column = new QVBoxLayout(group);
        for (int b = 0; b < 3; ++b) {
            // Boxes are stored group by group. For example, Group (g=1) Execute (b=2) is index 5,
            // and its object name is "GroupExecute".
            const int index = g * 3 + b;
            const int weight = cPermissionWeights.at(index);
            auto *box = new QCheckBox(boxNames.at(b));
            box->setObjectName(groupNames.at(g) + boxNames.at(b));
            box->setProperty("tag", weight);
            // The weight is captured by value, so each box always passes its own weight, whatever
            // its label.
            connect(box, &QCheckBox::toggled, this, [this, weight](bool checked) { DoChangePermission(weight, checked); });
            column->addWidget(box);
            Boxes[size_t(index)] = box;
        }
        groups->addWidget(group);
    }

    BottomPanel = new QLabel(QStringLiteral("0"));
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setAlignment(Qt::AlignCenter);
    BottomPanel->setFrameShape(QFrame::Panel);
    BottomPanel->setFrameShadow(QFrame::Sunken);

    ApplyButton = new QPushButton(QStringLiteral("&Apply"));
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    ApplyButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(ApplyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(contentArea());
    layout->addLayout(groups);
    layout->addWidget(BottomPanel);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TFtpPermissionForm::SetPermissions(int mode)
{
    const TPermissionChecks checks = PermissionChecksFromMode(mode);
    // setChecked emits toggled for each box whose state changes. The flag stops those signals from
    // changing m_mode one weight at a time.
    m_setting = true;
    for (size_t i = 0; i < Boxes.size(); ++i)
        Boxes[i]->setChecked(checks[i]);
    m_setting = false;
    // m_mode is derived from the checks rather than taken from mode, so the number shown always
    // matches the boxes.
    m_mode = ModeFromChecks(checks);
    BottomPanel->setText(QString::number(m_mode));
}

void TFtpPermissionForm::DoChangePermission(int weight, bool checked)
{
    if (m_setting)
        return;
    // Only user toggles reach this line. The new mode comes from the previous m_mode and the one
    // weight toggled.
    m_mode = ToggledMode(m_mode, weight, checked);
    BottomPanel->setText(QString::number(m_mode));
}
