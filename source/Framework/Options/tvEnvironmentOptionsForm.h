#pragma once

#include "Widgets/tvWizardForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TConfiguration;

// Edits the settings that tie the program to its surroundings: the Perl interpreter and the Perl
// file masks, the syntax-check level, the Perl tools (perltidy and perlcritic profiles, the
// critic's severity, their time-out), the internal HTTP server and an external one. The controls
// are filled from the settings object when the form is made; Apply writes them back, Cancel
// leaves everything as it was.
class TEnvironmentOptionsForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TEnvironmentOptionsForm(TConfiguration &config, QWidget *parent = nullptr);

    // Shows the dialog modally through the prompter.
    static int Execute(TConfiguration &config);

    // Checks the input, stores it and closes the dialog with OK; on faulty input the reason is
    // shown, the control gets the focus and nothing is stored.
    void DoApply();
    // Empty when the input can be stored, otherwise the text that says what is wrong.
    QString Validate(QWidget **culprit = nullptr) const;

    QTabWidget *Pages() const { return m_pages; }
    QLineEdit *edCgiExecutable = nullptr;
    QLineEdit *edFilter = nullptr;
    QComboBox *cmbxSyntaxCheck = nullptr;
    QLineEdit *edIndexFiles = nullptr;
    QSpinBox *edHttpServerPort = nullptr;
    QSpinBox *edCgiTimeOut = nullptr;
    QLineEdit *edExternalServerUrl = nullptr;
    QLineEdit *edExternalServerPath = nullptr;
    QLineEdit *edAccessLog = nullptr;
    QLineEdit *edErrorLog = nullptr;
    // Perl tools
    QLineEdit *edTidyProfile = nullptr;
    QLineEdit *edCriticProfile = nullptr;
    QComboBox *cmbxCriticSeverity = nullptr; // index 0 = severity 5 ("gentle") ... 4 = severity 1
    QCheckBox *chkCriticAfterCheck = nullptr;
    QSpinBox *edToolTimeOut = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;

    // Whether an edit is marked as naming nothing that exists.
    static bool IsMarkedInvalid(const QLineEdit *edit);

private:
    void FormCreate();
    void DoFileChanged(QLineEdit *edit);
    void DoDirectoryChanged(QLineEdit *edit);
    void DoShowHint(QWidget *now);
    QWidget *browseRow(QLineEdit *edit, bool folder, const QString &filter);

    TConfiguration &m_config;
    QTabWidget *m_pages = nullptr;
};
