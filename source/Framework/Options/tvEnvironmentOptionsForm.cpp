/*
 * A wizard-style dialog for the environment settings, laid out on tabs: the Perl interpreter, file
 * masks and syntax-check mode, the internal and external HTTP server, and the Perl tools'
 * profiles, severity and time-out. FormCreate fills the controls from the configuration and marks
 * path edits red when they name a missing file or folder, and these marks are kept up to date as
 * the text changes. On Apply, Validate reports the first bad value and the control holding it.
 * Only when every check passes does DoApply copy the values into the configuration, write the keys
 * to the settings file at once and close with accept.
 */
#include "Options/tvEnvironmentOptionsForm.h"

#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "run/tvSyntaxCheck.h"
#include "settings/tvConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Port numbers and time-outs in seconds outside these bounds are refused by Validate.
constexpr int cMinPort = 1;
constexpr int cMaxPort = 65535;
constexpr int cMinTimeOut = 1;
constexpr int cMaxTimeOut = 3600;
// The dynamic property holding the red mark, read back by IsMarkedInvalid.
const char *const cInvalidProperty = "ambrixInvalid";

// Edits that take no blanks: a typed blank is simply not accepted.
void refuseBlanks(QLineEdit *edit)
{
    // "\S*" accepts any run of non-blanks, empty included; the validator is parented to the edit,
    // so it is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), edit));
}

void markInvalid(QLineEdit *edit, bool invalid)
{
    edit->setProperty(cInvalidProperty, invalid);
    // The palette starts from the parent's, or the application's, rather than the edit's own, so
    // clearing the mark removes a red Base that an earlier call set.
    QPalette palette = edit->parentWidget() ? edit->parentWidget()->palette() : QApplication::palette();
    if (invalid)
        palette.setColor(QPalette::Base, Qt::red);
    edit->setPalette(palette);
}

} // namespace

TEnvironmentOptionsForm::TEnvironmentOptionsForm(TConfiguration &config, QWidget *parent)
    : TWizardForm(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("EnvironmentOptionsForm"));
    setWindowTitle(QStringLiteral("Environment Options"));
    setHeaderCaption(QStringLiteral("Environment Options"));

    // The tabs live in the wizard's content area, which the layout at the end fills.
    m_pages = new QTabWidget(contentArea());
    m_pages->setStyleSheet(QStringLiteral("QTabBar::tab { width: 136px; }"));

    // The edits are made without a parent; putting them into a form layout or a browse row
    // reparents them into their page.
    auto makeEdit = [this](const char *name, const QString &hint) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setStatusTip(hint);
        edit->setToolTip(hint);
        return edit;
    };
    auto makeSpin = [](const char *name, const QString &hint, int maximum) {
        auto *spin = new QSpinBox;
        spin->setObjectName(QString::fromLatin1(name));
        spin->setStatusTip(hint);
        spin->setToolTip(hint);
        // The range is wider than the allowed values so that a wrong number is reported, not
        // silently replaced by the nearest bound.
        spin->setRange(0, maximum);
        return spin;
    };

    // ---- Perl
    edCgiExecutable = makeEdit("edCgiExecutable", QStringLiteral("Specify the location for Perl Interpreter"));
    edFilter = makeEdit("edFilter", QStringLiteral("Specify Perl extension(s)"));
    refuseBlanks(edFilter);
    // The masks are kept in lower case: each typed change is lowered and the cursor put back,
    // because setText moves it to the end. setText does not emit textEdited, so this does not
    // recurse.
    connect(edFilter, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int cursor = edFilter->cursorPosition();
            edFilter->setText(lower);
            edFilter->setCursorPosition(cursor);
        }
    });
    cmbxSyntaxCheck = new QComboBox;
    cmbxSyntaxCheck->setObjectName(QStringLiteral("cmbxSyntaxCheck"));
    cmbxSyntaxCheck->setStatusTip(QStringLiteral("Syntax Checking"));
    cmbxSyntaxCheck->setToolTip(QStringLiteral("Syntax Checking"));
    // The item order matters, because the index itself is stored as SyntaxChecking.
    cmbxSyntaxCheck->addItems({QStringLiteral("Error and warnings, use taint mode (-cwT)"),
                               QStringLiteral("Errors only, use taint mode (-cT)"),
                               QStringLiteral("Errors and warnings (-cw)"), QStringLiteral("Errors only (-c)")});
    auto *perlPage = new QWidget;
    auto *perlLayout = new QFormLayout(perlPage);
    perlLayout->addRow(QStringLiteral("Perl Interpreter"),
                       browseRow(edCgiExecutable, false, QStringLiteral("Perl Executable (*perl*)")));
    perlLayout->addRow(QStringLiteral("Perl Extension(s)"), edFilter);
    perlLayout->addRow(QStringLiteral("Syntax Checking"), cmbxSyntaxCheck);
    m_pages->addTab(perlPage, QStringLiteral("Perl"));

    // ---- Perl tools
    edTidyProfile = makeEdit("edTidyProfile", QStringLiteral("A .perltidyrc for Tidy; empty: the project folder's, else the home folder's"));
    edCriticProfile = makeEdit("edCriticProfile", QStringLiteral("A .perlcriticrc for Critic; empty: the project folder's, else the home folder's"));
    cmbxCriticSeverity = new QComboBox;
    cmbxCriticSeverity->setObjectName(QStringLiteral("cmbxCriticSeverity"));
    cmbxCriticSeverity->setStatusTip(QStringLiteral("The least severe violations perlcritic reports"));
    // Item i stands for severity 5 - i, and FormCreate and DoApply convert with the same formula.
    cmbxCriticSeverity->addItems({QStringLiteral("5 - gentle"), QStringLiteral("4 - stern"), QStringLiteral("3 - harsh"),
                                  QStringLiteral("2 - cruel"), QStringLiteral("1 - brutal")});
    chkCriticAfterCheck = new QCheckBox(QStringLiteral("Run perlcritic after each syntax check"));
    chkCriticAfterCheck->setObjectName(QStringLiteral("chkCriticAfterCheck"));
    chkCriticAfterCheck->setStatusTip(chkCriticAfterCheck->text());
    edToolTimeOut = makeSpin("edToolTimeOut", QStringLiteral("Seconds after which perltidy, perlcritic and perldoc are ended"), 99999);
    auto *toolsPage = new QWidget;
    auto *toolsLayout = new QFormLayout(toolsPage);
    toolsLayout->addRow(QStringLiteral("perltidy Profile"), browseRow(edTidyProfile, false, QString()));
    toolsLayout->addRow(QStringLiteral("perlcritic Profile"), browseRow(edCriticProfile, false, QString()));
    toolsLayout->addRow(QStringLiteral("Critic Severity"), cmbxCriticSeverity);
    toolsLayout->addRow(QString(), chkCriticAfterCheck);
    toolsLayout->addRow(QStringLiteral("Time-out (sec)"), edToolTimeOut);

    // ---- internal server
    edIndexFiles = makeEdit("edIndexFiles", QStringLiteral("Specify the default document names for internal HTTP server"));
    refuseBlanks(edIndexFiles);
    edHttpServerPort = makeSpin("edHttpServerPort", QStringLiteral("Specify the port number for internal HTTP server"), 99999);
    edCgiTimeOut = makeSpin("edCgiTimeOut", QStringLiteral("Specify the time-out value for scripts"), 99999);
    auto *internalPage = new QWidget;
    auto *internalLayout = new QFormLayout(internalPage);
    internalLayout->addRow(QStringLiteral("Default Documents"), edIndexFiles);
    internalLayout->addRow(QStringLiteral("Server Port"), edHttpServerPort);
    internalLayout->addRow(QStringLiteral("TimeOut (sec)"), edCgiTimeOut);
    m_pages->addTab(internalPage, QStringLiteral("Internal HTTP Server"));

    // ---- external server
    edExternalServerUrl = makeEdit("edExternalServerUrl", QStringLiteral("URL for accessing external HTTP server"));
    refuseBlanks(edExternalServerUrl);
    edExternalServerPath = makeEdit("edExternalServerPath", QStringLiteral("Specify the location of document root"));
    edAccessLog = makeEdit("edAccessLog", QStringLiteral("Specify the location of access log"));
    edErrorLog = makeEdit("edErrorLog", QStringLiteral("Specify the location of error log"));
    auto *externalPage = new QWidget;
    auto *externalLayout = new QFormLayout(externalPage);
    externalLayout->addRow(QStringLiteral("URL"), edExternalServerUrl);
    externalLayout->addRow(QStringLiteral("Document Path"), browseRow(edExternalServerPath, true, QString()));
    externalLayout->addRow(QStringLiteral("Access Log"), browseRow(edAccessLog, false, QString()));
    externalLayout->addRow(QStringLiteral("Error Log"), browseRow(edErrorLog, false, QString()));
    m_pages->addTab(externalPage, QStringLiteral("External HTTP Server"));
    // The tools tab comes last in the tab order, though its controls were built earlier.
    m_pages->addTab(toolsPage, QStringLiteral("Perl Tools"));

    // Each path is checked again on every text change, whether it was typed, browsed or set by
    // FormCreate; the document path is checked as a folder, the others as files.
    for (QLineEdit *edit : {edCgiExecutable, edAccessLog, edErrorLog, edTidyProfile, edCriticProfile})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { DoFileChanged(edit); });
    connect(edExternalServerPath, &QLineEdit::textChanged, this, [this] { DoDirectoryChanged(edExternalServerPath); });

    // Apply runs DoApply, which closes the dialog only when validation passes.
    QDialogButtonBox *buttons = ApplyCancelButtons(this, [this] { DoApply(); }, btnApply, btnCancel);

    auto *layout = new QVBoxLayout(contentArea());
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);

    // The signal is application-wide, so DoShowHint must ignore widgets of other windows; the
    // connection ends with this form.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { DoShowHint(now); });

    FormCreate();
}

// Puts an edit and a "..." button in one row. The button asks for a folder or for files, taking
// the first chosen file, and the filter is used only for files. A cancelled choice gives an empty
// string and leaves the edit unchanged.
QWidget *TEnvironmentOptionsForm::browseRow(QLineEdit *edit, bool folder, const QString &filter)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    auto *browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    browse->setStatusTip(edit->statusTip());
    layout->addWidget(browse);
    connect(browse, &QToolButton::clicked, this, [this, edit, folder, filter] {
        TFileQuestion question;
        question.Parent = this;
        question.Path = edit->text();
        question.Filter = filter;
        const QString chosen = folder ? Prompter().ChooseFolder(this, QString(), edit->text())
                                      : Prompter().OpenFileNames(question).value(0);
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    return row;
}

void TEnvironmentOptionsForm::FormCreate()
{
    edCgiExecutable->setText(m_config.Cgi);
    // Without a configured interpreter the checks and runs use the one on the search path; say which.
    const QString onPath = TSyntaxCheck::ResolveInterpreter(QString());
    edCgiExecutable->setPlaceholderText(onPath.isEmpty() ? QStringLiteral("(no perl found on the search path)")
                                                         : QDir::toNativeSeparators(onPath));
    edFilter->setText(m_config.PerlFileMasks());
    // A stored index outside the list is clamped: 7 with four items shows item 3.
    cmbxSyntaxCheck->setCurrentIndex(qBound(0, m_config.SyntaxChecking, cmbxSyntaxCheck->count() - 1));
    edIndexFiles->setText(m_config.IndexFiles.join(QLatin1Char(',')));
    edHttpServerPort->setValue(m_config.Port());
    // The time-out is kept in milliseconds and shown in seconds: 30000 shows 30.
    edCgiTimeOut->setValue(m_config.CgiTimeOut() / 1000);
    edExternalServerUrl->setText(m_config.ServerUrl);
    edExternalServerPath->setText(m_config.DocumentPath);
    edAccessLog->setText(m_config.AccessLog);
    edErrorLog->setText(m_config.ErrorLog);
    edTidyProfile->setText(m_config.Read(Settings::TidyProfile));
    edCriticProfile->setText(m_config.Read(Settings::CriticProfile));
    // Severity 3 selects index 2, "3 - harsh"; an out-of-range 9 is bounded to 5 and selects index
    // 0.
    cmbxCriticSeverity->setCurrentIndex(5 - qBound(1, m_config.Read(Settings::CriticSeverity), 5));
    chkCriticAfterCheck->setChecked(m_config.Read(Settings::CriticAfterSyntaxCheck));
    edToolTimeOut->setValue(m_config.Read(Settings::PerlToolTimeOut));
    // setText emits textChanged only when the text differs, so an edit that stayed empty would not
    // be checked; these calls set every mark once.
    DoFileChanged(edTidyProfile);
    DoFileChanged(edCriticProfile);
    // An empty interpreter is a valid choice (the one on the search path).
    DoFileChanged(edCgiExecutable);
    DoFileChanged(edAccessLog);
    DoFileChanged(edErrorLog);
    DoDirectoryChanged(edExternalServerPath);
}

// An edit that was never marked has no such property, and the empty QVariant converts to false.
bool TEnvironmentOptionsForm::IsMarkedInvalid(const QLineEdit *edit) { return edit->property(cInvalidProperty).toBool(); }

void TEnvironmentOptionsForm::DoFileChanged(QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    // An empty path, blanks only included, is not marked, since the setting may be left blank.
    markInvalid(edit, !text.isEmpty() && !QFileInfo(text).isFile());
}

void TEnvironmentOptionsForm::DoDirectoryChanged(QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    markInvalid(edit, !text.isEmpty() && !QFileInfo(text).isDir());
}

void TEnvironmentOptionsForm::DoShowHint(QWidget *now)
{
    // Focus can move to nothing or into another window, since the signal comes from the whole
    // application.
    if (!now || now->window() != this)
        return;
    // Controls without a status tip leave the previous hint in the header.
    if (!now->statusTip().isEmpty())
        setHeaderComment(now->statusTip());
}

// Checks the controls in a fixed order and returns the message for the first failure, storing its
// control in culprit when one is given. It returns an empty string when everything passes.
QString TEnvironmentOptionsForm::Validate(QWidget **culprit) const
{
    auto fail = [culprit](QWidget *control, const QString &text) {
        if (culprit)
            *culprit = control;
        return text;
    };
    const QString interpreter = edCgiExecutable->text().trimmed();
    if (!interpreter.isEmpty()) {
        const QFileInfo info(interpreter);
        if (!info.isFile())
            return fail(edCgiExecutable, QStringLiteral("The Perl interpreter \"%1\" does not exist.").arg(interpreter));
        if (!info.isExecutable())
            return fail(edCgiExecutable,
                        QStringLiteral("The Perl interpreter \"%1\" is not an executable file.").arg(interpreter));
    }
    const int port = edHttpServerPort->value();
    // The spin box allows 0 to 99999, so a value such as 0 or 70000 reaches this message instead
    // of being clamped.
    if (port < cMinPort || port > cMaxPort)
        return fail(edHttpServerPort, QStringLiteral("The server port must be a number from %1 to %2.")
                                          .arg(cMinPort)
                                          .arg(cMaxPort));
    const int timeOut = edCgiTimeOut->value();
    if (timeOut < cMinTimeOut || timeOut > cMaxTimeOut)
        return fail(edCgiTimeOut, QStringLiteral("The script time-out must be a number of seconds from %1 to %2.")
                                      .arg(cMinTimeOut)
                                      .arg(cMaxTimeOut));
    for (QLineEdit *profile : {edTidyProfile, edCriticProfile}) {
        const QString file = profile->text().trimmed();
        if (!file.isEmpty() && !QFileInfo(file).isFile())
            return fail(profile, QStringLiteral("The profile \"%1\" does not exist.").arg(file));
    }
    if (edToolTimeOut->value() < cMinTimeOut || edToolTimeOut->value() > cMaxTimeOut)
        return fail(edToolTimeOut, QStringLiteral("The Perl tools' time-out must be a number of seconds from %1 to %2.")
                                       .arg(cMinTimeOut)
                                       .arg(cMaxTimeOut));
    return QString();
}

void TEnvironmentOptionsForm::DoApply()
{
    QWidget *culprit = nullptr;
    const QString problem = Validate(&culprit);
    if (!problem.isEmpty()) {
        // The tab holding the culprit is brought to the front so that the focus set below lands on
        // a visible control.
        for (int i = 0; culprit && i < m_pages->count(); ++i)
            if (m_pages->widget(i)->isAncestorOf(culprit))
                m_pages->setCurrentIndex(i);
        ShowWarning(problem);
        if (culprit)
            culprit->setFocus();
        return;
    }

    // The wait cursor is restored before any error box is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TConfiguration &c = m_config;
    c.Cgi = edCgiExecutable->text().trimmed();
    c.SetPerlFileMasks(edFilter->text());
    c.SyntaxChecking = cmbxSyntaxCheck->currentIndex();
    // Empty parts are dropped: "index.html,,index.pl" gives two names. Blanks never get into the
    // edit, so the names need no trimming.
    c.IndexFiles = edIndexFiles->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The server restarts only when the port really changes, into the state it had.
    c.SetPort(edHttpServerPort->value());
    // The dialog works in seconds and the configuration in milliseconds: 30 becomes 30000.
    c.SetCgiTimeOut(edCgiTimeOut->value() * 1000);
    c.ServerUrl = edExternalServerUrl->text();
    c.DocumentPath = edExternalServerPath->text().trimmed();
    c.AccessLog = edAccessLog->text().trimmed();
    c.ErrorLog = edErrorLog->text().trimmed();

    // The full save happens at exit; these keys go to the file now so that a crash in between
    // does not take the user's choices with it.
    const TResult<void> stored = c.SaveNow({&Settings::Cgi, &Settings::SyntaxChecking, &Settings::IndexFiles,
                                            &Settings::Port, &Settings::CgiTimeOut, &Settings::ServerUrl,
                                            &Settings::DocumentPath, &Settings::AccessLog, &Settings::ErrorLog});
    // The Perl masks are the Perl highlighter's, kept in its section; written now too, not only
    // when the highlighting page is next stored.
    TResult<void> masks = Settings::HighlighterMasks(QStringLiteral("Perl")).Write(c.SettingsFile(), c.PerlFileMasks());
    // The Perl tools' values are read where they are used, so they go to the file at once.
    for (const TResult<void> &written :
         {c.Write(Settings::TidyProfile, edTidyProfile->text().trimmed()),
          c.Write(Settings::CriticProfile, edCriticProfile->text().trimmed()),
          c.Write(Settings::CriticSeverity, 5 - cmbxCriticSeverity->currentIndex()),
          c.Write(Settings::CriticAfterSyntaxCheck, chkCriticAfterCheck->isChecked()),
          c.Write(Settings::PerlToolTimeOut, edToolTimeOut->value())})
        if (!written && masks)
            masks = written;
    QApplication::restoreOverrideCursor();
    // masks holds the first failure among the masks and tool writes. It is shown only when SaveNow
    // succeeded, so at most one error box appears.
    if (stored && !masks)
        ShowError(QStringLiteral("The options are in force, but they could not be saved:\n%1").arg(masks.error()));
    // The options are in force either way; what could not be written is lost when the program ends.
    if (!stored)
        ShowError(QStringLiteral("The options are in force, but they could not be saved:\n%1").arg(stored.error()));
    // The dialog closes even after a write error, because the values are already in the
    // configuration.
    accept();
}

// The form lives on the stack for the length of the modal run, and the dialog's result is returned
// as it is.
int TEnvironmentOptionsForm::Execute(TConfiguration &config)
{
    TEnvironmentOptionsForm form(config);
    return Prompter().RunDialog(form);
}
