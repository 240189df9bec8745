#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// "Go To": a line, a line and column, or relative moves ("+3", "-2:5", ":+4"). "Go To" (or Enter)
// hands the text to the go-to function once and closes the window.
class TGotoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGotoForm(std::function<void(const QString &)> gotoLine, QWidget *parent = nullptr);

    QLineEdit *Field() const { return m_field; }
    QPushButton *GotoButton() const { return m_goto; }

private:
    void gotoClicked();

    std::function<void(const QString &)> m_gotoLine;
    QLineEdit *m_field = nullptr;
    QPushButton *m_goto = nullptr;
};
