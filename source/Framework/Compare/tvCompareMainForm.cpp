/*
 * The compare window loads two text files into two TCodeEdit panes, compares their lines on a
 * worker thread and lays the result out as coloured rows with blank fillers, so that matching
 * lines sit side by side. A file reaches a side through the selection dialog, an Open button or a
 * drop, each ending in LoadSide. ExecCompare then starts compareOnWorker on a QThread, and the
 * thread's finished signal leads to onCompareFinished and buildView. m_thread is non-null exactly
 * while a comparison runs, m_cancelRequested is shared with the worker, and a load generation
 * counter tells a result computed from text that has since been replaced. After a good comparison
 * the panes scroll together, an edit tints the caption and enables saving, and saving writes the
 * side and reloads it, which ends the comparison.
 */
#include "Compare/tvCompareMainForm.h"

#include "errors/TWorkerErrors.h"

#include "Compare/tvCompareOverview.h"
#include "Compare/tvComparePanes.h"
#include "Compare/tvCompareSelectForm.h"
#include "Editing/tvEditorSettingsApply.h"
#include "Errors/tvExceptionForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "diff/tvDiffReport.h"
#include "settings/tvConfiguration.h"
#include "text/TSafeFileWriter.h"
#include "text/TTextFileCodec.h"

#include "TCodeEdit.h"
#include "diff/HashUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

namespace {

// Background for the caption of a pane the user has edited; loading a side or finishing a
// comparison puts the default palette back.
constexpr TColor cCaptionTint = 0xCCE0E0;

// Stylesheet for the legend labels in the status bar. Each channel is written as two zero-padded
// lowercase hex digits, so red 10, green 200 and blue 255 give "#0ac8ff".
QString colorStyle(TColor c)
{
    c = ColorToRGB(c);
    return QStringLiteral("background-color: #%1%2%3; padding-left: 4px;")
        .arg(RedOf(c), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(c), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(c), 2, 16, QLatin1Char('0'));
}

// Formats a time for the report header as the default locale's short date and short time joined by
// ", ".
QString formatFileTime(const QDateTime &when)
{
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(", ")
        + locale.toString(when.time(), QLocale::ShortFormat);
}

} // namespace

// A top-level window with the stays-on-top hint; m_plain, the colour of unchanged rows, comes from
// the system window colour.
TCompareMainForm::TCompareMainForm(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_plain(ColorToRGB(SystemColor(scWindow)))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Compare"));
    // Most of the screen, also where maximizing is not granted (no window manager, a tiling one).
    if (const QScreen *shown = screen()) {
        const QRect area = shown->availableGeometry();
        // Nine tenths of the available area, centred: 1920 by 1040 gives 1728 by 936.
        resize(area.width() * 9 / 10, area.height() * 9 / 10);
        move(area.center() - rect().center());
    }

    // The callback runs on the worker, so the figure is queued to the window's thread and shown
    // there.
    m_diff.SetOnDiffProgress([this](int percent) {
        // Called on the comparing thread: hand the figure to the window's thread.
        QMetaObject::invokeMethod(this, [this, percent] {
            // A queued figure can arrive after the thread has ended or after a cancel; it is
            // dropped then, so "Compare cancelled." stays visible.
            if (m_thread && !m_cancelRequested.load())
                setStatus(QStringLiteral("Approx. %1% complete").arg(percent));
        }, Qt::QueuedConnection);
    });

    // Order matters: createActions uses the splitter made by createPanes, readSettings needs the
    // split action and the legend labels, and the font and colour can only be applied once
    // readSettings has loaded them.
    createPanes();
    createActions();
    createMenus();
    readSettings();
    for (TCodeEdit *pane : m_pane) {
        pane->SetEditorFont(m_paneFont);
        pane->SetColor(m_plain);
    }
    m_overview->SetPlainColor(m_plain);
}

// A comparison still running is cancelled and waited for, because the worker uses this window's
// members.
TCompareMainForm::~TCompareMainForm()
{
    if (m_thread) {
        m_cancelRequested.store(true);
        m_diff.Cancel();
        m_thread->wait();
        delete m_thread;
    }
}

// Every action is parented to the window and added to it, so its shortcut works while the window
// is active; the object name is what ActionNamed looks up. An empty shortcut leaves the action
// without one.
QAction *TCompareMainForm::makeAction(const char *name, const QString &text, const QKeySequence &shortcut,
                                      std::function<void()> handler)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    addAction(action);
    return action;
}

// Finds an action by object name among the window's children; null when no such name exists.
QAction *TCompareMainForm::ActionNamed(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

// Each side is a caption label with a Save and an Open button above its pane, and every pane
// signal is wired with its side captured. The overview sits left of the splitter and stays hidden
// until a comparison succeeds.
void TCompareMainForm::createPanes()
{
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    // Neither pane can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    for (int side = 0; side < 2; ++side) {
        auto *box = new QWidget(m_splitter);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        auto *bar = new QWidget(box);
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(0, 0, 0, 0);
        m_caption[side] = new QLabel(bar);
        m_caption[side]->setAutoFillBackground(true);
        barLayout->addWidget(m_caption[side], 1);
        auto *tools = new QToolBar(bar);
        tools->setIconSize(QSize(16, 16));
        tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The bar's Save button mirrors the menu's Save action; setSaveEnabled switches both.
        m_acSaveTool[side] = tools->addAction(QStringLiteral("Save %1").arg(side + 1), this, [this, side] { ExecSaveFile(side); });
        m_acSaveTool[side]->setEnabled(false);
        tools->addAction(QStringLiteral("Open %1").arg(side + 1), this, [this, side] { ExecOpenFile(side); });
        barLayout->addWidget(tools);
        boxLayout->addWidget(bar);

        m_pane[side] = new TCodeEdit(box);
        boxLayout->addWidget(m_pane[side], 1);
        TCodeEdit *pane = m_pane[side];
        connect(pane, &TCodeEdit::Scrolled, this, [this, side] { onPaneScrolled(side); });
        connect(pane, &TCodeEdit::Entered, this, [this, side] { onPaneEntered(side); });
        // On leaving a pane, its caret row is remembered only if that row is on screen; entering a
        // pane after a comparison moves the caret there, and -1 means no row.
        connect(pane, &TCodeEdit::Exited, this, [this, pane] {
            const int row = pane->CaretY();
            const bool visible = row >= pane->TopLine() && row < pane->TopLine() + pane->VisibleLineCount();
            m_rememberedRow = visible ? row : -1;
        });
        connect(pane, &TCodeEdit::CaretPtChange, this, [this] { updateCopyActions(); });
        connect(pane, &TCodeEdit::LinesChanged, this, [this, side] { onPaneLinesChanged(side); });
        connect(pane, &TCodeEdit::FileDropped, this, [this, side](const QString &file) { LoadSide(side, file); });
    }
    m_overview = new TCompareOverview(m_pane[0], central);
    m_overview->hide();
    layout->addWidget(m_overview);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    // Each legend label is named after its own text so that readSettings and chooseColor can find
    // it with findChild.
    const std::pair<QString, TColor *> panels[] = {{QStringLiteral("Inserted"), &m_addColor},
                                                   {QStringLiteral("Modified"), &m_modColor},
                                                   {QStringLiteral("Deleted"), &m_delColor}};
    for (const auto &[text, color] : panels) {
        auto *label = new QLabel(text, this);
        label->setObjectName(text);
        label->setMinimumWidth(70);
        statusBar()->addWidget(label);
    }
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
}

void TCompareMainForm::createActions()
{
    makeAction("acNewComparison", QStringLiteral("&New Comparison..."), {}, [this] { ExecNewComparison(); });
    m_acCompare = makeAction("acCompare", QStringLiteral("&Compare"), Qt::Key_F9, [this] { ExecCompare(); });
    m_acCancel = makeAction("acCancelCompare", QStringLiteral("Cancel C&ompare"), Qt::Key_Escape, [this] { ExecCancelCompare(); });
    m_acSave[0] = makeAction("acSaveFile1", QStringLiteral("Save File&1"), {}, [this] { ExecSaveFile(0); });
    m_acSave[1] = makeAction("acSaveFile2", QStringLiteral("Save File&2"), {}, [this] { ExecSaveFile(1); });
    m_acReport = makeAction("acSaveReport", QStringLiteral("Save &Report As..."), {}, [this] { ExecSaveReport(); });
    makeAction("acExit", QStringLiteral("E&xit"), {}, [this] { close(); });

    // Makes a handler that applies a QPlainTextEdit member function to the focused or last focused
    // pane, chosen when the action fires, not when it is made.
    auto inFocused = [this](void (QPlainTextEdit::*op)()) {
        return [this, op] { (m_pane[focusedSide()]->*op)(); };
    };
    m_acUndo = makeAction("acUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), inFocused(&QPlainTextEdit::undo));
    m_acRedo = makeAction("acRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), inFocused(&QPlainTextEdit::redo));
    m_acCut = makeAction("acCut", QStringLiteral("C&ut"), QKeySequence(Qt::CTRL | Qt::Key_X), inFocused(&QPlainTextEdit::cut));
    m_acCopy = makeAction("acCopy", QStringLiteral("C&opy"), QKeySequence(Qt::CTRL | Qt::Key_C), inFocused(&QPlainTextEdit::copy));
    m_acPaste = makeAction("acPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), inFocused(&QPlainTextEdit::paste));
    // The texts and shortcuts of both copy actions are set by setSplitHorizontal, called at the
    // end.
    m_acCopyRight = makeAction("acCopyBlockRight", QString(), {}, [this] { ExecCopyBlock(0); });
    m_acCopyLeft = makeAction("acCopyBlockLeft", QString(), {}, [this] { ExecCopyBlock(1); });
    m_acNext = makeAction("acNextDifference", QStringLiteral("Goto &Next Difference"), QKeySequence(Qt::CTRL | Qt::Key_N),
                          [this] { ExecNextDifference(); });
    m_acPrevious = makeAction("acPreviousDifference", QStringLiteral("Goto &Previous Difference"),
                              QKeySequence(Qt::CTRL | Qt::Key_P), [this] { ExecPreviousDifference(); });

    // These two do nothing when toggled; ExecCompare reads their checked state.
    m_acIgnoreBlanks = makeAction("acIgnoreBlanks", QStringLiteral("Ignore &Blanks"), {}, [] {});
    m_acIgnoreCase = makeAction("acIgnoreCase", QStringLiteral("Ignore &Case"), {}, [] {});
    // Rebuilds rows from the stored changes, without comparing again.
    m_acDiffOnly = makeAction("acShowDiffOnly", QStringLiteral("Show Differences Only"), {}, [this] {
        if (m_compared)
            buildView();
    });
    m_acSplit = makeAction("acSplitHorizontally", QStringLiteral("Split &Horizontally"), QKeySequence(Qt::CTRL | Qt::Key_H),
                           [this] { setSplitHorizontal(m_acSplit->isChecked()); });
    for (QAction *a : {m_acIgnoreBlanks, m_acIgnoreCase, m_acDiffOnly, m_acSplit})
        a->setCheckable(true);
    makeAction("acAddColor", QStringLiteral("Line &Added Color..."), {}, [this] { chooseColor(m_addColor); });
    makeAction("acModColor", QStringLiteral("Line &Modified Color..."), {}, [this] { chooseColor(m_modColor); });
    makeAction("acDelColor", QStringLiteral("Line &Deleted Color..."), {}, [this] { chooseColor(m_delColor); });
    makeAction("acFont", QStringLiteral("&Font..."), {}, [this] { chooseFont(); });

    // Compare waits for both sides to hold lines; saving, the report, navigation and copying wait
    // for an edit or a comparison.
    m_acCompare->setEnabled(false);
    m_acCancel->setEnabled(false);
    for (QAction *a : {m_acSave[0], m_acSave[1], m_acReport, m_acNext, m_acPrevious, m_acCopyRight, m_acCopyLeft})
        a->setEnabled(false);
    setSplitHorizontal(false);
}

// Menus and the toolbar share the same QAction objects, so enabling an action once updates every
// place it appears. The Edit menu refreshes its states each time it opens.
void TCompareMainForm::createMenus()
{
    QMenu *action = menuBar()->addMenu(QStringLiteral("&Action"));
    action->addAction(ActionNamed(QStringLiteral("acNewComparison")));
    action->addSeparator();
    action->addActions({m_acCompare, m_acCancel});
    action->addSeparator();
    action->addActions({m_acSave[0], m_acSave[1], m_acReport});
    action->addSeparator();
    action->addAction(ActionNamed(QStringLiteral("acExit")));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addActions({m_acUndo, m_acRedo});
    edit->addSeparator();
    edit->addActions({m_acCut, m_acCopy, m_acPaste});
    edit->addSeparator();
    edit->addActions({m_acCopyRight, m_acCopyLeft});
    edit->addSeparator();
    edit->addActions({m_acNext, m_acPrevious});
    connect(edit, &QMenu::aboutToShow, this, [this] { updateEditMenu(); });

    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->addActions({m_acIgnoreBlanks, m_acIgnoreCase, m_acDiffOnly});
    options->addSeparator();
    options->addAction(m_acSplit);
    options->addSeparator();
    options->addActions({ActionNamed(QStringLiteral("acAddColor")), ActionNamed(QStringLiteral("acModColor")),
                         ActionNamed(QStringLiteral("acDelColor"))});
    options->addAction(ActionNamed(QStringLiteral("acFont")));

    QToolBar *tools = addToolBar(QStringLiteral("Compare"));
    tools->setObjectName(QStringLiteral("CompareToolBar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addActions({m_acCompare, m_acCancel, m_acNext, m_acPrevious, m_acSplit});
}

// Besides colours and font, the stored file pair becomes the starting proposal for the selection
// and open dialogs.
void TCompareMainForm::readSettings()
{
    const TConfiguration &c = GetConfiguration();
    m_addColor = c.Read(Settings::CompareAddColor);
    m_modColor = c.Read(Settings::CompareModColor);
    m_delColor = c.Read(Settings::CompareDelColor);
    m_paneFont = FontFromInfo(c.Read(Settings::CompareFont));
    // Whatever font the settings name, the panes ask for fixed-pitch text.
    m_paneFont.setStyleHint(QFont::TypeWriter);
    m_paneFont.setFixedPitch(true);
    const bool horizontal = c.Read(Settings::CompareHorizontal);
    m_startFile[0] = c.Read(Settings::CompareFile1);
    m_startFile[1] = c.Read(Settings::CompareFile2);
    // setChecked does not emit triggered, so the orientation is applied by the explicit call that
    // follows.
    m_acSplit->setChecked(horizontal);
    setSplitHorizontal(horizontal);
    for (auto [name, color] : {std::pair{"Inserted", m_addColor}, {"Modified", m_modColor}, {"Deleted", m_delColor}})
        findChild<QLabel *>(QString::fromLatin1(name))->setStyleSheet(colorStyle(color));
}

// All values are written while one update guard on the settings file is held.
void TCompareMainForm::writeSettings()
{
    TConfiguration &c = GetConfiguration();
    TIniFileEx::TUpdateGuard oneWrite(c.SettingsFile());
    c.Write(Settings::CompareAddColor, m_addColor);
    c.Write(Settings::CompareModColor, m_modColor);
    c.Write(Settings::CompareDelColor, m_delColor);
    TFontInfo font;
    font.Name = m_paneFont.family();
    font.Size = m_paneFont.pointSize();
    font.Bold = m_paneFont.bold();
    font.Italic = m_paneFont.italic();
    font.Underline = m_paneFont.underline();
    font.StrikeOut = m_paneFont.strikeOut();
    c.Write(Settings::CompareFont, font);
    c.Write(Settings::CompareHorizontal, m_acSplit->isChecked());
    // A window closed without loading a side keeps the pair it started with.
    c.Write(Settings::CompareFile1, m_side[0].FileName.isEmpty() ? m_startFile[0] : m_side[0].FileName);
    c.Write(Settings::CompareFile2, m_side[1].FileName.isEmpty() ? m_startFile[1] : m_side[1].FileName);
}

// Only on the first show, and only when no file was given, the selection dialog is asked for; the
// zero timer lets the window appear before the dialog opens.
void TCompareMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // Once the window is up, ask for the files right away, unless it was opened with them.
        if (m_side[0].FileName.isEmpty() && m_side[1].FileName.isEmpty())
            QTimer::singleShot(0, this, [this] { ExecNewComparison(); });
    }
}

void TCompareMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const int total = m_splitter->orientation() == Qt::Horizontal ? m_splitter->width() : m_splitter->height();
    // Every resize sets both panes back to equal halves, undoing any drag; an odd total gives the
    // extra pixel to the second pane, so 801 becomes 400 and 401.
    m_splitter->setSizes({total / 2, total - total / 2});
}

// The worker is stopped and waited for before the settings are written and the window closes.
void TCompareMainForm::closeEvent(QCloseEvent *event)
{
    if (m_thread) {
        m_cancelRequested.store(true);
        m_diff.Cancel();
        m_thread->wait();
    }
    writeSettings();
    QMainWindow::closeEvent(event);
}

void TCompareMainForm::setSplitHorizontal(bool horizontal)
{
    // "Horizontal" means one pane above the other, which is a vertical splitter.
    m_splitter->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    const int total = horizontal ? m_splitter->height() : m_splitter->width();
    m_splitter->setSizes({total / 2, total - total / 2});
    // Menu texts and the letter shortcuts follow the orientation; the arrow shortcuts stay the
    // same.
    m_acCopyRight->setText(horizontal ? QStringLiteral("Copy Block &Down") : QStringLiteral("Copy Block &Right"));
    m_acCopyLeft->setText(horizontal ? QStringLiteral("Copy Block &Up") : QStringLiteral("Copy Block &Left"));
    // Ctrl+Alt+Right and Left copy whatever the orientation.
    m_acCopyRight->setShortcuts({QKeySequence(Qt::CTRL | Qt::ALT | (horizontal ? Qt::Key_D : Qt::Key_R)),
                                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right)});
    m_acCopyLeft->setShortcuts({QKeySequence(Qt::CTRL | Qt::ALT | (horizontal ? Qt::Key_U : Qt::Key_L)),
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left)});
}

// Opening returns the first chosen name only; the report dialog adds a text filter and the txt
// suffix. Callers treat an empty result as nothing chosen.
QString TCompareMainForm::fileDialog(TFileDialogKind kind, const QString &proposal)
{
    TFileQuestion question;
    question.Parent = this;
    question.Path = proposal;
    question.Kind = kind;
    switch (kind) {
    case fdOpen1:
    case fdOpen2:
        return Prompter().OpenFileNames(question).value(0);
    case fdSave1:
    case fdSave2:
        return Prompter().SaveFileName(question);
    case fdReport:
        question.Filter = QStringLiteral("Text Files (*.txt)");
        question.DefaultSuffix = QStringLiteral("txt");
        return Prompter().SaveFileName(question);
    }
    return {};
}

// The dialog proposes the loaded files, or the stored ones for a side with none. Both sides are
// loaded and then compared.
void TCompareMainForm::ExecNewComparison()
{
    TCompareSelectForm form(this);
    form.SetStartFiles(m_side[0].FileName.isEmpty() ? m_startFile[0] : m_side[0].FileName,
                       m_side[1].FileName.isEmpty() ? m_startFile[1] : m_side[1].FileName);
    if (Prompter().RunDialog(form) != QDialog::Accepted)
        return;
    LoadSide(0, form.File1());
    LoadSide(1, form.File2());
    ExecCompare();
}

void TCompareMainForm::ExecOpenFile(int side)
{
    const QString proposal = m_side[side].FileName.isEmpty() ? m_startFile[side] : m_side[side].FileName;
    const QString name = fileDialog(side == 0 ? fdOpen1 : fdOpen2, proposal);
    if (!name.isEmpty())
        LoadSide(side, name);
}

// Returns false and changes nothing for an empty name, a path that is not a file or a read error.
// A successful load discards any comparison: the generation is bumped, panes are uncoupled, the
// overview hidden, and the pane returns to automatic numbering with the file's lines.
bool TCompareMainForm::LoadSide(int side, const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return false;
    TResult<TDecodedText> read = TTextFileCodec::ReadFile(fileName);
    if (!read) {
        ReportError(read.error()); // a file error: see ReportError
        return false;
    }
    ++m_loadGeneration; // a comparison still running was started on the old text
    m_compared = false;
    m_coupled = false;
    m_overview->hide();
    TSide &s = m_side[side];
    s.Raw = SplitLoadedLines(read->Utf8);
    s.Format = read.value();
    s.Format.LineBreaks.clear(); // a side is saved only when edited: one break for all lines
    s.FileName = info.absoluteFilePath();
    s.FileTime = info.lastModified();
    m_pane[side]->SetAutoLineNum(true);
    m_pane[side]->AssignLines(s.Raw.Lines);
    m_caption[side]->setText(QStringLiteral("  ") + s.FileName);
    // The default palette removes the edited tint.
    m_caption[side]->setPalette(QPalette());
    setSaveEnabled(side, false);
    m_pane[side]->setFocus();
    m_lastFocused = side;
    // Compare is offered only while idle and when both sides hold at least one line.
    m_acCompare->setEnabled(!m_thread && !m_side[0].Raw.Lines.isEmpty() && !m_side[1].Raw.Lines.isEmpty());
    setStatus(QString());
    for (QAction *a : {m_acNext, m_acPrevious, m_acReport, m_acCopyRight, m_acCopyLeft})
        a->setEnabled(false);
    return true;
}

void TCompareMainForm::ExecCompare()
{
    if (m_thread || m_side[0].Raw.Lines.isEmpty() || m_side[1].Raw.Lines.isEmpty())
        return;
    // Comparing rebuilds both panes from the loaded lines, so edits made in a pane would be lost;
    // the user confirms first.
    if ((m_pane[0]->IsModified() || m_pane[1]->IsModified())
        && !AskYesNo(QStringLiteral("Changes will be lost if you proceed with this compare.\nContinue? ..."),
                     QApplication::applicationDisplayName().isEmpty() ? cProductTitle
                                                                      : QApplication::applicationDisplayName()))
        return;
    // Resetting to the plain colour keeps lines coloured by the last comparison from staying
    // coloured in the new one.
    for (TCodeEdit *pane : m_pane)
        pane->SetColor(m_plain);
    const bool ignoreCase = m_acIgnoreCase->isChecked();
    const bool ignoreBlanks = m_acIgnoreBlanks->isChecked();
    m_suffix = CompareOptionsSuffix(ignoreCase, ignoreBlanks);

    m_acCompare->setEnabled(false);
    m_acCancel->setEnabled(true);
    m_cancelRequested.store(false);
    m_compareOk = false;
    // The generation at start; onCompareFinished compares it with the current one to catch a load
    // made meanwhile.
    m_compareGeneration = m_loadGeneration;
    // The lists are shared, not copied: a load meanwhile replaces them and leaves these intact.
    const QList<QByteArray> lines1 = m_side[0].Raw.Lines;
    const QList<QByteArray> lines2 = m_side[1].Raw.Lines;
    // The worker captures the line lists and options by value; it writes m_compareOk, which the
    // window reads only after the thread has finished.
    m_thread = QThread::create([this, lines1, lines2, ignoreCase, ignoreBlanks] {
        // An error of the comparison goes to the error report; the comparison ends as cancelled.
        TWorkerErrors::Guard(QStringLiteral("Compare"), [&] { compareOnWorker(lines1, lines2, ignoreCase, ignoreBlanks); });
    });
    // The thread emits finished itself; with the window as context the handler runs on the
    // window's thread.
    connect(m_thread, &QThread::finished, this, [this] { onCompareFinished(m_compareOk); });
    m_thread->start();
}

// Each line is reduced to a 32-bit hash, with case and blanks handled according to the options,
// and the diff compares the hash arrays. A cancel is checked between hashing and diffing; on an
// early return m_compareOk keeps the false set by ExecCompare.
void TCompareMainForm::compareOnWorker(const QList<QByteArray> &lines1, const QList<QByteArray> &lines2,
                                       bool ignoreCase, bool ignoreBlanks)
{
    {
        std::vector<uint32_t> h1, h2;
        h1.reserve(size_t(lines1.size()));
        h2.reserve(size_t(lines2.size()));
        for (const QByteArray &line : lines1)
            h1.push_back(HashLine(QByteArrayView(line), ignoreCase, ignoreBlanks));
        for (const QByteArray &line : lines2)
            h2.push_back(HashLine(QByteArrayView(line), ignoreCase, ignoreBlanks));
        if (m_cancelRequested.load())
            return;
        const bool ok = m_diff.Compare(h1.data(), h2.data(), int(h1.size()), int(h2.size()));
        // A cancel during the diff turns even a finished comparison into a failure.
        m_compareOk = ok && !m_cancelRequested.load();
    }
}

// Only asks the worker to stop; the thread still ends through onCompareFinished, which then sees a
// failed result.
void TCompareMainForm::ExecCancelCompare()
{
    if (!m_thread)
        return;
    m_cancelRequested.store(true);
    m_diff.Cancel();
    setStatus(QStringLiteral("Compare cancelled."));
}

// Waiting before the delete makes sure the thread object is no longer in use. On success the view
// is built, the panes are coupled and the caret goes to the first row of pane 0; CompareFinished
// is emitted in either case.
void TCompareMainForm::onCompareFinished(bool ok)
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_acCancel->setEnabled(false);
    m_acCompare->setEnabled(!m_side[0].Raw.Lines.isEmpty() && !m_side[1].Raw.Lines.isEmpty());
    // A side loaded while the comparison ran makes its result meaningless.
    if (ok && m_compareGeneration != m_loadGeneration)
        ok = false;
    if (ok) {
        m_compared = true;
        m_changes = m_diff.Changes();
        buildView();
        setStatus(QStringLiteral("  Changes: %1 %2").arg(m_diff.Count()).arg(m_suffix));
        m_coupled = true;
        m_overview->show();
        for (int side = 0; side < 2; ++side) {
            m_caption[side]->setPalette(QPalette());
            setSaveEnabled(side, false);
        }
        m_pane[0]->setFocus();
        m_lastFocused = 0;
        m_rememberedRow = -1;
        m_pane[0]->SetCaretXY(0, 0);
        m_acNext->setEnabled(true);
        m_acPrevious->setEnabled(true);
        m_acReport->setEnabled(true);
        updateCopyActions();
    }
    emit CompareFinished(ok);
}

void TCompareMainForm::buildView()
{
    const TLoadedLines &raw1 = m_side[0].Raw;
    const TLoadedLines &raw2 = m_side[1].Raw;
    const std::vector<TCompareRow> rows = BuildCompareRows(m_changes, int(raw1.Lines.size()), int(raw2.Lines.size()),
                                                           m_acDiffOnly->isChecked());
    QStringList texts[2];
    std::vector<TColor> colors[2];
    std::vector<int> numbers[2];
    for (int side = 0; side < 2; ++side) {
        texts[side].reserve(qsizetype(rows.size()));
        colors[side].reserve(rows.size());
        numbers[side].reserve(rows.size());
    }
    for (const TCompareRow &row : rows) {
        const TColor color = row.Kind == rkAdded ? m_addColor
                             : row.Kind == rkModified ? m_modColor
                             : row.Kind == rkDeleted  ? m_delColor
                                                      : m_plain;
        const int line[2] = {row.Line1, row.Line2};
        const TLoadedLines *raw[2] = {&raw1, &raw2};
        for (int side = 0; side < 2; ++side) {
            const bool filler = line[side] < 0 || line[side] >= raw[side]->Lines.size();
            texts[side].append(filler ? QString() : QString::fromUtf8(raw[side]->Lines.at(line[side])));
            colors[side].push_back(color);
            numbers[side].push_back(filler ? 0 : line[side] + 1);
        }
    }
    for (int side = 0; side < 2; ++side) {
        TCodeEdit *pane = m_pane[side];
        const int count = int(m_side[side].Raw.Lines.size());
        pane->SetAutoLineNum(false);
        // Room for the digits of the side's line count plus one character: 1234 lines gives five
        // character widths.
        pane->SetGutterWidth((QString::number(count).size() + 1) * pane->CharWidth());
        pane->SetRows(texts[side], colors[side], numbers[side]);
        // The laid-out rows are not an edit, so the modified state is cleared.
        pane->ClearModified();
    }
    m_overview->SetPlainColor(m_plain);
    m_overview->RebuildMap();
}

void TCompareMainForm::setSaveEnabled(int side, bool on)
{
    m_acSave[side]->setEnabled(on);
    m_acSaveTool[side]->setEnabled(on);
}

void TCompareMainForm::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->repaint();
}

QString TCompareMainForm::StatusText() const
{
    return m_status->text();
}

QString TCompareMainForm::CaptionText(int side) const
{
    return m_caption[side]->text();
}

// When neither pane has focus the last focused one is used, so actions still target a pane.
int TCompareMainForm::focusedSide() const
{
    if (m_pane[0]->hasFocus())
        return 0;
    if (m_pane[1]->hasFocus())
        return 1;
    return m_lastFocused;
}

// Scrolling pane 0 always moves the overview marker. While coupled, the other pane takes the same
// top row; m_syncing stops that pane's own Scrolled from syncing back. The marker is updated again
// because pane 0 may just have been moved.
void TCompareMainForm::onPaneScrolled(int side)
{
    if (side == 0)
        m_overview->UpdateMarker();
    if (!m_coupled || m_syncing)
        return;
    m_syncing = true;
    m_pane[1 - side]->SetTopLine(m_pane[side]->TopLine());
    m_syncing = false;
    m_overview->UpdateMarker();
}

void TCompareMainForm::onPaneEntered(int side)
{
    m_lastFocused = side;
    if (m_compared && m_rememberedRow >= 0)
        m_pane[side]->SetCaretXY(0, m_rememberedRow);
    updateCopyActions();
}

// The first edit tints the caption and enables both Save controls for that side.
void TCompareMainForm::onPaneLinesChanged(int side)
{
    QPalette pal = m_caption[side]->palette();
    const TColor tint = cCaptionTint;
    pal.setColor(QPalette::Window, QColor(RedOf(tint), GreenOf(tint), BlueOf(tint)));
    m_caption[side]->setPalette(pal);
    setSaveEnabled(side, true);
}

// Copying is offered only after a comparison and with the caret on a coloured row, always away
// from the focused pane: right from pane 0, left from pane 1.
void TCompareMainForm::updateCopyActions()
{
    const int side = focusedSide();
    TCodeEdit *pane = m_pane[side];
    const TLineObj *obj = pane->LineCount() > 0 ? pane->GetLineObj(pane->CaretY()) : nullptr;
    const bool coloured = m_compared && obj && obj->LineColor != m_plain;
    m_acCopyRight->setEnabled(coloured && side == 0);
    m_acCopyLeft->setEnabled(coloured && side == 1);
}

// Undo, redo, cut, copy and paste follow the focused pane's document, its selection and whether
// the clipboard holds text.
void TCompareMainForm::updateEditMenu()
{
    TCodeEdit *pane = m_pane[focusedSide()];
    m_acUndo->setEnabled(pane->document()->isUndoAvailable());
    m_acRedo->setEnabled(pane->document()->isRedoAvailable());
    const bool selection = pane->textCursor().hasSelection();
    m_acCut->setEnabled(selection);
    m_acCopy->setEnabled(selection);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    m_acPaste->setEnabled(mime && mime->hasText());
}

// Maps a row colour back to its kind, tested in order plain, added, modified, deleted; if two
// colours are equal the earlier kind wins, and any other colour counts as unchanged.
TCompareRowKind TCompareMainForm::kindOfColor(TColor color) const
{
    if (color == m_plain)
        return rkSame;
    if (color == m_addColor)
        return rkAdded;
    if (color == m_modColor)
        return rkModified;
    return color == m_delColor ? rkDeleted : rkSame;
}

// Changes the referenced colour and the legend; rows already shown keep their colours until the
// next buildView.
void TCompareMainForm::chooseColor(TColor &color)
{
    const TColor rgb = ColorToRGB(color);
    const std::optional<QColor> chosen = Prompter().ChooseColor(this, QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)));
    if (!chosen)
        return;
    color = RGBColor(uchar(chosen->red()), uchar(chosen->green()), uchar(chosen->blue()));
    for (auto [name, c] : {std::pair{"Inserted", m_addColor}, {"Modified", m_modColor}, {"Deleted", m_delColor}})
        findChild<QLabel *>(QString::fromLatin1(name))->setStyleSheet(colorStyle(c));
}

void TCompareMainForm::chooseFont()
{
    // Both panes take the chosen font, which writeSettings stores on close.
    const std::optional<QFont> font = Prompter().ChooseFont(this, m_paneFont, QString(), true);
    if (!font)
        return;
    m_paneFont = *font;
    for (TCodeEdit *pane : m_pane)
        pane->SetEditorFont(*font);
}

// Beeps when the focused pane has no difference further on.
void TCompareMainForm::ExecNextDifference()
{
    if (!GotoNextDifference(m_pane[focusedSide()], m_plain))
        QApplication::beep();
}

void TCompareMainForm::ExecPreviousDifference()
{
    if (!GotoPreviousDifference(m_pane[focusedSide()], m_plain))
        QApplication::beep();
}

// Copies only from the focused side, and the overview is rebuilt only when CopyBlock reports a
// copy.
void TCompareMainForm::ExecCopyBlock(int fromSide)
{
    if (!m_compared || focusedSide() != fromSide)
        return;
    if (CopyBlock(m_pane[fromSide], m_pane[1 - fromSide], m_plain))
        m_overview->RebuildMap();
}

// Nothing is saved unless the pane has edits; the dialog proposes the loaded file.
void TCompareMainForm::ExecSaveFile(int side)
{
    if (!m_pane[side]->IsModified())
        return;
    const QString name = fileDialog(side == 0 ? fdSave1 : fdSave2, m_side[side].FileName);
    if (!name.isEmpty())
        SaveSideTo(side, name);
}

// After a comparison, filler rows (number 0, not edited) are skipped; before one, every row is
// written. The text is encoded with the format the file was read in, and a successful write
// reloads the side, which ends the comparison.
bool TCompareMainForm::SaveSideTo(int side, const QString &fileName)
{
    TCodeEdit *pane = m_pane[side];
    QList<QByteArray> lines;
    for (int row = 0; row < pane->LineCount(); ++row) {
        // After a comparison the fillers are not part of the file; typed and pasted rows are.
        const TLineObj *obj = pane->GetLineObj(row);
        if (m_compared && obj->LineNumber == 0 && !obj->Modified)
            continue;
        lines << pane->LineText(row).toUtf8();
    }
    const TSide &s = m_side[side];
    // The final line break is kept as loaded, and is always written for a side without a file
    // name.
    const TResult<QByteArray> bytes =
        TTextFileCodec::Encode(JoinSavedLines(lines, s.Raw.FinalBreak || s.FileName.isEmpty()), s.Format);
    if (!bytes) {
        ShowError(QStringLiteral("%1 was not saved. %2").arg(fileName, bytes.error()));
        return false;
    }
    if (const TResult<void> written = TSafeFileWriter::Write(fileName, bytes.value()); !written) {
        ReportError(written.error()); // a file error: see ReportError
        return false;
    }
    LoadSide(side, fileName);
    return true;
}

// The report dialog starts in the folder of the first file.
void TCompareMainForm::ExecSaveReport()
{
    if (!m_compared)
        return;
    const QString name = fileDialog(fdReport, QFileInfo(m_side[0].FileName).absolutePath());
    if (!name.isEmpty())
        SaveReportTo(name);
}

// One report row per row of pane 1, its kind taken from that row's colour and paired with pane 2's
// text at the same row, or empty text past its end. Every report line, the last too, ends in CR
// LF.
bool TCompareMainForm::SaveReportTo(const QString &fileName)
{
    TReportHeader header;
    header.Now = formatFileTime(QDateTime::currentDateTime());
    header.Path1 = QDir::toNativeSeparators(m_side[0].FileName);
    header.Time1 = formatFileTime(m_side[0].FileTime);
    header.Path2 = QDir::toNativeSeparators(m_side[1].FileName);
    header.Time2 = formatFileTime(m_side[1].FileTime);
    std::vector<TReportRow> rows;
    TCodeEdit *pane1 = m_pane[0];
    TCodeEdit *pane2 = m_pane[1];
    rows.reserve(size_t(pane1->LineCount()));
    for (int row = 0; row < pane1->LineCount(); ++row) {
        const TLineObj *obj = pane1->GetLineObj(row);
        rows.push_back({kindOfColor(obj->LineColor), obj->LineNumber, pane1->LineText(row),
                        row < pane2->LineCount() ? pane2->LineText(row) : QString()});
    }
    QByteArray bytes;
    for (const QString &line : BuildDiffReport(header, rows))
        bytes += line.toUtf8() + "\r\n";
    const TResult<void> written = TSafeFileWriter::Write(fileName, bytes);
    if (!written)
        ReportError(written.error()); // a file error: see ReportError
    return written.ok();
}
