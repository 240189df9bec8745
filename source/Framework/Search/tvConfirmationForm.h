#pragma once

#include <QDialog>

class QPushButton;

// "Confirm Replace": asks about one occurrence. The modal result is one of the answers below;
// closing the window counts as Cancel.
class TConfirmationForm : public QDialog
{
    Q_OBJECT
public:
    enum TAnswer { Cancel = QDialog::Rejected, Yes = QDialog::Accepted, No = 2, YesToAll = 3 };

    explicit TConfirmationForm(const QString &searchText, QWidget *parent = nullptr);

    QPushButton *Button(TAnswer answer) const;
    QString Text() const;

private:
    class QLabel *m_text = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_yesToAll = nullptr;
};
