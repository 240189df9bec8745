#pragma once

#include "Options/tvOptionsPage.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;
class TAutoCorrection;

// "Automatic Corrections": the auto-correct switches and word list of the editor services.
// Storing writes section "AutoCorrection" of the settings and "autocorrect.dat".
class TAutoCorrectPage : public TOptionsPage
{
    Q_OBJECT
public:
    explicit TAutoCorrectPage(QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;

    // The buttons' actions.
    void AddCorrection();
    void ReplaceCorrection();
    void RemoveCorrection();

private:
    void InsertRow(const QString &word, const QString &replacement);
    void ShowSelected();

    TAutoCorrection &m_autoCorrection;
    QCheckBox *m_enabled;
    QCheckBox *m_mouseDown;
    QCheckBox *m_ignoreCase;
    QCheckBox *m_maintainCase;
    QLineEdit *m_replace;
    QLineEdit *m_with;
    QTableWidget *m_list;
};
