#pragma once

#include "errors/tvExceptionReport.h"

#include <QDialog>

#include <functional>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class QUrl;

// One error that reaches the report.
struct TReportedError
{
    QString ClassName;
    QString Message;
    bool HasMessage = true;     // false for errors that are not of the error base class
    QString ThreadDescription;  // set for errors raised on a worker thread
    qint64 ThreadId = 0;        // the failing thread; 0 for the user-interface thread
    TExceptionReport::TStack ExceptionStack; // where it was raised, when known
    quintptr Address = 0;
};

// The report of an error nobody handled: a short summary, and on request the technical details,
// which can be copied (Ctrl+C), appended to a log file or handed to the user's mail program.
class TExceptionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExceptionForm(QWidget *parent = nullptr);

    // The summary and the part of the details known at once; the rest follows once the dialog is
    // visible (or when CompleteDetails is called), so that the window appears without delay.
    void Fill(const TReportedError &error);
    void CompleteDetails();
    bool DetailsCompleted() const { return m_completed; }
    const TReportedError &Error() const { return m_error; }
    QString ReportText() const;

    QPlainTextEdit *TextMemo() const { return m_textMemo; }
    QPlainTextEdit *DetailsMemo() const { return m_detailsMemo; }
    QPushButton *OkBtn() const { return m_okBtn; }
    QPushButton *SendBtn() const { return m_sendBtn; }
    QPushButton *SaveBtn() const { return m_saveBtn; }
    QPushButton *DetailsBtn() const { return m_detailsBtn; }
    bool DetailsShown() const { return m_detailsShown; }

    void DetailsBtnClick();
    void SaveBtnClick();
    void SendBtnClick();

    // The address a report is mailed to (Settings::ReportMailAddress); the default when it is blank.
    static QString MailAddress();
    static const QString cDefaultMailAddress;

    // How Send reaches the desktop (tests record the address instead of starting a mail program).
    using TUrlOpener = std::function<bool(const QUrl &url)>;
    static void SetUrlOpener(TUrlOpener opener);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setDetailsShown(bool shown);
    void layOut();

    QPlainTextEdit *m_textMemo;
    QPushButton *m_okBtn;
    QPushButton *m_sendBtn;
    QPushButton *m_saveBtn;
    QPushButton *m_detailsBtn;
    QFrame *m_bevelDetails;
    QPlainTextEdit *m_detailsMemo;

    TReportedError m_error;
    TExceptionReport::TDetails m_facts;
    QString m_summary; // CR LF line breaks, as copied, saved and mailed
    QString m_details;
    bool m_completed = false;
    bool m_completionPosted = false;
    bool m_detailsShown = false;
    int m_hiddenHeight = 0;
    int m_detailsHeight = 0; // client height with details, kept between toggles
};

// Shows the report for an error modally (through the prompter) and waits until the user closes
// it. An error that arrives while a report is open goes to a plain error box instead, so that a
// fault in the report cannot loop.
void ShowExceptionReport(const TReportedError &error);
// For errors that a command hands over as a value (the message of a failed TResult).
//
// Where file errors go, one rule for every window: when a file cannot be opened, read or
// written (or its folder created) during a command, the message of the file layer ends the
// command and goes here, to the error report, like any error a command does not handle itself.
// A message box (ShowError) is only for a failure the command puts in its own words ("The key
// bindings could not be saved." above the reason), and for errors of the report window itself,
// which cannot report on itself. A search over many files counts the files it could not read
// instead of stopping at the first.
void ReportError(const QString &message, const QString &className = QStringLiteral("TFileError"));
bool ReportInProgress();
