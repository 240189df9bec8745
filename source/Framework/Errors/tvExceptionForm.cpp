/*
 * Builds the dialog that reports an unhandled error, together with the functions that open it.
 * ShowExceptionReport blocks nested reports, creates the form, fills it and runs it modally. Fill
 * writes the summary and the first part of the details at once. showEvent then posts
 * CompleteDetails, which adds stacks, machine facts and modules and enables the buttons. The texts
 * keep CR LF for copying, saving and mailing and are converted only for display. Every control is
 * placed by hand in layOut, and the dialog switches between a fixed collapsed height and a
 * resizable height when the details are toggled.
 */
#include "Errors/tvExceptionForm.h"

#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "errors/tvCallStack.h"
#include "errors/tvMachineFacts.h"
#include "ftp/TFtpAccountManager.h"
#include "settings/tvConfiguration.h"
#include "text/TSafeFileWriter.h"
#include "util/tvPaths.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <unistd.h>

// Taken from the setting's default, so MailAddress falls back to the same address the settings
// offer.
const QString TExceptionForm::cDefaultMailAddress = Settings::ReportMailAddress.Default();

namespace {

// Fixed pixel sizes from which the constructor and layOut place every control, without a Qt
// layout.
constexpr int cClientWidth = 480;
constexpr int cMargin = 12;
constexpr int cIconSize = 32;
constexpr int cIconGap = 15;
constexpr int cTextHeight = 130;
constexpr int cButtonWidth = 84;
constexpr int cButtonHeight = 25;
constexpr int cDetailsInitialHeight = 460;

// True while a report dialog is running; ShowExceptionReport checks it and sends a nested error to
// a plain message box instead.
bool g_reportInProgress = false;
// When no opener is set, Send uses QDesktopServices.
TExceptionForm::TUrlOpener g_urlOpener;

// The report's texts are CR LF throughout; the text boxes want plain line feeds.
QString forDisplay(const QString &text)
{
    QString display = text;
    return display.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString detailsCaption(bool shown)
{
    return shown ? QStringLiteral("<< &Details") : QStringLiteral("&Details >>");
}

// The user names and passwords of the stored FTP accounts: they must not reach a report even when
// an error quotes them outside a URL.
QStringList storedSecrets()
{
    QStringList secrets;
    // Without a user folder the account store is not opened and no secrets are known.
    if (UserFolder().isEmpty())
        return secrets;
    TFtpAccountManager &store = GetFtpAccountManager();
    for (const TFtpAccountListEntry &entry : store.ListAccounts()) {
        const TFtpAccount account = store.ReadAccount(entry.Guid);
        secrets << account.User << account.Pass;
    }
    // Blank user names and passwords are dropped, so only actual values are masked.
    secrets.removeAll(QString());
    return secrets;
}

QString proposeLogFileName(QWidget *parent, const QString &proposedPath)
{
    TFileQuestion question;
    question.Parent = parent;
    question.Caption = QStringLiteral("Save log as...");
    question.Path = proposedPath;
    question.Filter = QStringLiteral("Log Files (*.log);;All files (*.*)");
    question.DefaultSuffix = QStringLiteral("log");
    // The report is appended, so an existing log is no reason to ask.
    question.ConfirmOverwrite = false;
    return Prompter().SaveFileName(question);
}

} // namespace

TExceptionForm::TExceptionForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_textMemo(new QPlainTextEdit(this))
    , m_okBtn(new QPushButton(QStringLiteral("&OK"), this))
    , m_sendBtn(new QPushButton(QStringLiteral("&Send"), this))
    , m_saveBtn(new QPushButton(QStringLiteral("&Save"), this))
    , m_detailsBtn(new QPushButton(detailsCaption(false), this))
    , m_bevelDetails(new QFrame(this))
    , m_detailsMemo(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("%1 - application error").arg(QGuiApplication::applicationDisplayName()));
    m_textMemo->setReadOnly(true);
    m_textMemo->setFrameShape(QFrame::NoFrame);
    m_textMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textMemo->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));
    QPalette memoPalette = m_textMemo->palette();
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    // The summary box takes the window's background colour.
    m_textMemo->setPalette(memoPalette);

    m_okBtn->setDefault(true);
    m_sendBtn->setToolTip(QStringLiteral("Send bug report using default mail client"));
    m_saveBtn->setToolTip(QStringLiteral("Save bug report"));
    m_detailsBtn->setToolTip(QStringLiteral("Show or hide additional information"));
    m_bevelDetails->setFrameShape(QFrame::HLine);
    m_bevelDetails->setFrameShadow(QFrame::Sunken);

    // Thanks to the monospace hint, Qt picks another fixed-pitch font when Courier New is missing.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    m_detailsMemo->setFont(courier);
    m_detailsMemo->setReadOnly(true);
    m_detailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_detailsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Nothing to send or save until the details are complete.
    for (QPushButton *button : {m_okBtn, m_sendBtn, m_saveBtn, m_detailsBtn})
        button->setEnabled(false);
    m_okBtn->setEnabled(true); // the user can always leave

    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_detailsBtn, &QPushButton::clicked, this, &TExceptionForm::DetailsBtnClick);
    connect(m_saveBtn, &QPushButton::clicked, this, &TExceptionForm::SaveBtnClick);
    connect(m_sendBtn, &QPushButton::clicked, this, &TExceptionForm::SendBtnClick);

    // The collapsed height is 12 + 130 + 12 + 25 + 12 + 2 = 193: the text box, the buttons, three
    // margins and the bevel line.
    m_hiddenHeight = cMargin + cTextHeight + cMargin + cButtonHeight + cMargin + 2;
    m_detailsHeight = cDetailsInitialHeight;
    resize(cClientWidth, m_hiddenHeight);
    // Starts collapsed; setDetailsShown also sets the height limits and places the controls.
    setDetailsShown(false);
}

void TExceptionForm::Fill(const TReportedError &error)
{
    m_error = error;
    TExceptionReport::TDetails &d = m_facts;
    // The secrets are read first, so the summary below can mask them.
    d.KnownSecrets = storedSecrets();
    d.Generated = QDateTime::currentDateTime();
    d.ApplicationTitle = QGuiApplication::applicationDisplayName();
    d.ApplicationFile = QCoreApplication::applicationFilePath();
    d.ClassName = error.ClassName;
    d.Message = error.Message;
    d.HasMessage = error.HasMessage;
    d.ThreadDescription = error.ThreadDescription;
    d.Address = error.Address;
    d.MainThreadId = qint64(::getpid()); // the main thread's ID is the process ID
    // A ThreadId of 0 stands for the user-interface thread, which is then recorded under the
    // process ID.
    d.ExceptionThreadId = error.ThreadId ? error.ThreadId : d.MainThreadId;
    d.ExceptionStack = error.ExceptionStack;
    // Walks from the focused widget up through its parents and stops after the first window, so
    // the chain ends at the top-level window that holds the focus.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        d.FocusChain << QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->objectName());

    m_summary = TExceptionReport::Summary(error.Message, error.ClassName, error.HasMessage, d.KnownSecrets);
    m_details = TExceptionReport::DetailsHead(d);
    m_textMemo->setPlainText(forDisplay(m_summary));
    m_detailsMemo->setPlainText(forDisplay(m_details));
    // A new Fill lets the next CompleteDetails collect again, even if an earlier one has already
    // finished.
    m_completed = false;
}

void TExceptionForm::CompleteDetails()
{
    // Runs at most once per Fill, so the posted call and a direct call do not both collect.
    if (m_completed)
        return;
    m_completed = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TExceptionReport::TDetails &d = m_facts;
    // The stack is captured now, not when the error was raised, and the capture time is stored
    // with it.
    d.MainStack = {QDateTime::currentDateTime(), TCallStack::Capture()};
    d.SystemLines = {TMachineFacts::CurrentSystemLine(), TMachineFacts::CurrentProcessorLine()};
    const QString memory = TMachineFacts::CurrentMemoryLine();
    // An empty memory line is left out rather than shown blank.
    if (!memory.isEmpty())
        d.SystemLines << memory;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        d.SystemLines << TMachineFacts::DisplayLine(screen->size().width(), screen->size().height(), screen->depth());
    d.ModuleLines = TMachineFacts::ModuleLines(TMachineFacts::CurrentModules());

    // Repaints are paused while the long text is set.
    m_detailsMemo->setUpdatesEnabled(false);
    // The head is rebuilt with the facts just added, and the tail follows after one CR LF.
    m_details = TExceptionReport::DetailsHead(d) + QStringLiteral("\r\n") + TExceptionReport::DetailsTail(d);
    m_detailsMemo->setPlainText(forDisplay(m_details));
    m_detailsMemo->setUpdatesEnabled(true);
    // Scrolls back to the top so the details are read from the start.
    m_detailsMemo->verticalScrollBar()->setValue(0);
    for (QPushButton *button : {m_okBtn, m_sendBtn, m_saveBtn, m_detailsBtn})
        button->setEnabled(true);
    m_okBtn->setFocus();
    QApplication::restoreOverrideCursor();
}

QString TExceptionForm::ReportText() const
{
    // The summary and details joined into one text; this is what Ctrl+C copies, Save appends and
    // Send mails.
    return TExceptionReport::FullReport(m_summary, m_details);
}

void TExceptionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred on its screen's available area every time it is shown.
    if (QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Collecting stacks and modules takes a moment: let the dialog paint first.
    if (!m_completionPosted) {
        // The flag is set before posting, so a later show event posts nothing more.
        m_completionPosted = true;
        QApplication::beep();
        // A zero timer fires after the pending events, including the dialog's first paint.
        QTimer::singleShot(0, this, &TExceptionForm::CompleteDetails);
    }
}

void TExceptionForm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
    // The icon sits left of the summary box, at x = 59 - 15 - 32 = 12, level with the box's top.
    painter.drawPixmap(m_textMemo->x() - cIconGap - cIconSize, m_textMemo->y(), icon.pixmap(cIconSize, cIconSize));
}

void TExceptionForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void TExceptionForm::layOut()
{
    const int w = width();
    // textLeft = 12 + 32 + 15 = 59, which leaves room for the icon drawn in paintEvent.
    const int textLeft = cMargin + cIconSize + cIconGap;
    m_textMemo->setGeometry(textLeft, cMargin, w - textLeft - cMargin, cTextHeight);
    const int buttonsTop = cMargin + cTextHeight + cMargin;
    int x = w - cMargin - cButtonWidth;
    // Buttons are placed right to left, each 90 pixels (84 plus a gap of 6) left of the one
    // before; at width 480, Details is at x = 384 and OK at 114.
    for (QPushButton *button : {m_detailsBtn, m_saveBtn, m_sendBtn, m_okBtn}) {
        button->setGeometry(x, buttonsTop, cButtonWidth, cButtonHeight);
        x -= cButtonWidth + 6;
    }
    // The bevel occupies the last two pixels of the collapsed height, so it lies at the bottom
    // edge while the details are hidden.
    m_bevelDetails->setGeometry(0, m_hiddenHeight - 2, w, 2);
    const int memoTop = m_hiddenHeight + 3;
    // The memo fills the space from y = 196 down to 3 pixels above the bottom; qMax keeps its
    // height from going negative while collapsed.
    m_detailsMemo->setGeometry(cMargin, memoTop, w - 2 * cMargin, qMax(0, height() - memoTop - 3));
}

void TExceptionForm::setDetailsShown(bool shown)
{
    m_detailsShown = shown;
    m_detailsBtn->setText(detailsCaption(shown));
    if (shown) {
        // Without a screen, the upper limit is Qt's largest widget size.
        const int screenHeight = screen() ? screen()->availableGeometry().height() : QWIDGETSIZE_MAX;
        setMinimumHeight(m_hiddenHeight + 100);
        // With details shown, the height may range from 100 above the collapsed height up to the
        // screen's available height, but the maximum never falls below that minimum.
        setMaximumHeight(qMax(m_hiddenHeight + 100, screenHeight));
        // Restores the height the user last chose, 460 the first time.
        resize(width(), m_detailsHeight);
    } else {
        setMinimumHeight(m_hiddenHeight);
        // While collapsed, the height is pinned so the dialog cannot be dragged taller.
        setMaximumHeight(m_hiddenHeight);
        resize(width(), m_hiddenHeight);
    }
    m_detailsMemo->setVisible(shown);
    m_detailsMemo->setEnabled(shown);
    layOut();
}

void TExceptionForm::DetailsBtnClick()
{
    if (m_detailsShown)
        m_detailsHeight = height(); // what the user made of it, for the next time
    setDetailsShown(!m_detailsShown);
}

void TExceptionForm::SaveBtnClick()
{
    // The proposed name is built from the program file and today's date and placed in the home
    // folder.
    const QString proposed = QDir::home().filePath(
        TExceptionReport::ProposedLogName(QCoreApplication::applicationFilePath(), QDate::currentDate()));
    const QString fileName = proposeLogFileName(this, proposed);
    if (fileName.isEmpty())
        return;
    // The log keeps every report saved to it; the whole file is rewritten so that a failed write
    // cannot cut off the reports already in it.
    QByteArray data;
    QFile existing(fileName);
    if (existing.exists()) {
        // If the existing log cannot be read, nothing is written, so the log is never replaced by
        // this report alone.
        if (!existing.open(QIODevice::ReadOnly)) {
            ShowError(QStringLiteral("Cannot read %1: %2").arg(fileName, existing.errorString()));
            return;
        }
        data = existing.readAll();
    }
    // The new entry goes after everything already in the file.
    data += TExceptionReport::LogEntry(ReportText(), QDateTime::currentDateTime());
    // A message box, not a report: the report cannot report on itself (see ReportError).
    if (const TResult<void> written = TSafeFileWriter::Write(fileName, data); !written)
        ShowError(written.error());
}

void TExceptionForm::SendBtnClick()
{
    const QUrl url = TExceptionReport::MailUrl(MailAddress(), ReportText());
    // A set opener takes the place of the desktop, and its result decides whether the error box
    // appears.
    const bool opened = g_urlOpener ? g_urlOpener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ShowError(QStringLiteral("No mail program could be started to send the report."));
}

void TExceptionForm::keyPressEvent(QKeyEvent *event)
{
    // When the key reaches the dialog, Copy puts the whole report on the clipboard rather than a
    // selection, and a beep confirms it.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(ReportText());
        QApplication::beep();
        return;
    }
    // Every other key keeps the dialog's own handling.
    QDialog::keyPressEvent(event);
}

QString TExceptionForm::MailAddress()
{
    // Without a user folder the configuration is not read at all.
    if (UserFolder().isEmpty())
        return cDefaultMailAddress;
    const QString address = GetConfiguration().Read(Settings::ReportMailAddress);
    // A blank or whitespace-only setting gives the default; otherwise the address is used without
    // its surrounding spaces.
    return address.trimmed().isEmpty() ? cDefaultMailAddress : address.trimmed();
}

void TExceptionForm::SetUrlOpener(TUrlOpener opener) { g_urlOpener = std::move(opener); }

void ShowExceptionReport(const TReportedError &error)
{
    if (g_reportInProgress) {
        // The plain box shows the message, or the type name for errors without one, masked with
        // the stored secrets.
        ShowError(TExceptionReport::MaskSecrets(error.HasMessage ? error.Message : error.ClassName, storedSecrets()));
        return;
    }
    g_reportInProgress = true;
    struct TReset
    {
        // Clears the flag however the function ends, including when RunDialog throws, so later
        // errors get a full report again.
        ~TReset() { g_reportInProgress = false; }
    } reset;
    auto form = std::make_unique<TExceptionForm>();
    form->Fill(error);
    // Waits until the user closes the report; the form is destroyed when the function returns.
    Prompter().RunDialog(*form);
}

void ReportError(const QString &message, const QString &className)
{
    TReportedError error;
    error.ClassName = className;
    error.Message = message;
    // HasMessage keeps its default of true, so the message is shown.
    ShowExceptionReport(error);
}

bool ReportInProgress() { return g_reportInProgress; }
