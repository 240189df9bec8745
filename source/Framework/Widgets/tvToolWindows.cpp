/*
 * Creates the eight dockable tool windows in the order of Entries, docks them tabbed together in
 * two groups, all hidden, and then applies a saved layout over that default. Find matches forms by
 * objectName against an entry's Name, and ForCommand reaches the same form through the entry's
 * View command; QPointer entries that have become null are skipped. The layout is the main
 * window's saveState data stamped with cLayoutVersion. It is read from the user folder when
 * present, otherwise from the data folder, and always written to the user folder. A preview hides
 * the visible forms and remembers them so RestoreAfterPreview can show them again.
 */
#include "tvToolWindows.h"

#include "tvDockableForm.h"
#include "util/tvPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSaveFile>

namespace {
// Passed to both saveState and restoreState; restoreState refuses a layout saved with a different
// number, so changing it leaves every saved layout unused.
constexpr int cLayoutVersion = 1;
const QString cLayoutFile = QStringLiteral("docking.dat");
} // namespace

const QList<TToolWindows::TEntry> &TToolWindows::Entries()
{
    // A function-local static is built once on the first call and shared by every caller; an
    // entry's position decides its dock area in CreateToolWindows.
    static const QList<TEntry> entries{
        {"ProjectExplorer", "Project Explorer", "acProjectExplorer"},
        {"FtpExplorer", "FTP Explorer", "acFtpExplorer"},
        {"FileExplorer", "File Explorer", "acFileExplorer"},
        {"CodeLibrary", "Code Library", "acCodeLibrary"},
        {"Output", "Output", "acViewOutput"},
        {"SearchResults", "Search Results", "acSearchResults"},
        {"ServerLogs", "HTTP Server Logs", "acServerLogs"},
        {"PerlDocumentation", "Documentation (perldoc)", "acViewPerlDoc"},
    };
    return entries;
}

TToolWindows::TToolWindows(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{
}

void TToolWindows::CreateToolWindows()
{
    // The list is non-empty only after creation has run, so a second call returns here instead of
    // adding duplicate docks.
    if (!m_forms.isEmpty())
        return;
    m_window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    // Without a saved layout the explorers share the left side and the result windows the bottom.
    TDockableForm *firstLeft = nullptr;
    TDockableForm *firstBottom = nullptr;
    for (int i = 0; i < Entries().size(); ++i) {
        const TEntry &entry = Entries().at(i);
        auto *form = new TDockableForm(QLatin1String(entry.Name), QLatin1String(entry.Title), m_window);
        // The first four entries go to the left area and the rest to the bottom, so reordering
        // Entries changes this split.
        const bool left = i < 4;
        m_window->addDockWidget(left ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea, form);
        // A reference to the first-form pointer of this form's area: the first form of each area
        // is remembered, and every later one is tabbed onto it.
        TDockableForm *&first = left ? firstLeft : firstBottom;
        if (first)
            m_window->tabifyDockWidget(first, form);
        else
            first = form;
        // Every form starts hidden; the layout loaded next decides which ones are shown.
        form->hide();
        m_forms << form;
    }
    // Loaded only after all docks exist, because restoreState places dock widgets by the object
    // names it finds in the window.
    LoadDockingLayout();
}

TDockableForm *TToolWindows::Find(const QString &name) const
{
    for (const auto &form : m_forms)
        if (form && form->objectName() == name)
            return form;
    return nullptr;
}

TDockableForm *TToolWindows::ForCommand(const QString &command) const
{
    for (const TEntry &entry : Entries())
        if (command == QLatin1String(entry.Command))
            return Find(QLatin1String(entry.Name));
    return nullptr;
}

QList<TDockableForm *> TToolWindows::All() const
{
    QList<TDockableForm *> forms;
    for (const auto &form : m_forms)
        if (form)
            forms << form;
    return forms;
}

QString TToolWindows::LayoutFileToLoad()
{
    const QString user = UserFolder() + cLayoutFile;
    // Falls back to the shipped layout in the data folder when the user has never saved one.
    return QFileInfo::exists(user) ? user : DataFolder() + cLayoutFile;
}

QString TToolWindows::LayoutFileToSave() { return UserFolder() + cLayoutFile; }

bool TToolWindows::LoadDockingLayout()
{
    QFile file(LayoutFileToLoad());
    // With no readable file, the default layout built by CreateToolWindows stays and the result is
    // false.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A layout the window cannot read (another version, damaged file) leaves the default layout.
    return m_window->restoreState(file.readAll(), cLayoutVersion);
}

bool TToolWindows::SaveDockingLayout() const
{
    // QSaveFile writes to a temporary file and replaces the old layout only on commit, so a failed
    // write keeps the previous file.
    QSaveFile file(LayoutFileToSave());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_window->saveState(cLayoutVersion));
    return file.commit();
}

void TToolWindows::HideForPreview()
{
    m_previewing = true;
    m_hiddenForPreview.clear();
    // Only forms visible now are recorded, so forms that were already hidden stay hidden after the
    // preview.
    for (TDockableForm *form : All())
        if (form->isVisible()) {
            m_hiddenForPreview << form;
            form->hide();
        }
}

void TToolWindows::RestoreAfterPreview()
{
    // Forms deleted during the preview leave null QPointers here and are skipped.
    for (const auto &form : m_hiddenForPreview)
        if (form)
            form->show();
    m_hiddenForPreview.clear();
    m_previewing = false;
}

void TToolWindows::ShowWhenPreviewEnds(TDockableForm *form)
{
    if (!form)
        return;
    // During a preview the form is queued (once only) instead of shown, and RestoreAfterPreview
    // shows it with the others.
    if (!m_previewing)
        form->show();
    else if (!m_hiddenForPreview.contains(form))
        m_hiddenForPreview << form;
}
