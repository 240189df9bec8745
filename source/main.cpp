#include "Documents/tvEditorForm.h"
#include "Errors/tvApplication.h"
#include "Host/TServices.h"
#include "Widgets/tvMessages.h"
#include "gui/DesktopLook.h"
#include "gui/PaletteColors.h"
#include "gui/ProductIcon.h"
#include "tvMainForm.h"
#include "errors/TCrashGuard.h"
#include "recovery/TRecoveryFolder.h"
#include "util/TSingleInstance.h"
#include "util/TTerminationSignals.h"
#include "util/tvPaths.h"
#include "util/tvVersion.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sent in place of a file name when a start asks for the Open dialog (the desktop entry's
// "Open File" action); it never names an existing file, so older receivers skip it.
const QString cOpenDialogLine = QStringLiteral("--open");

void openExisting(TCustomMainForm &window, const QStringList &names)
{
    for (const QString &name : TSingleInstance::ExistingFiles(names))
        window.OpenDocument(name, false, 0);
    if (names.contains(cOpenDialogLine))
        QTimer::singleShot(0, &window, [&window] { window.Action(QStringLiteral("acOpenFile"))->trigger(); });
}

const char *const cUsage =
    "Usage: ambrix [OPTION]... [FILE]...\n"
    "A development environment for Perl scripts and web pages.\n"
    "\n"
    "Opens each FILE in a document window. When Ambrix already runs in this graphical session,\n"
    "the files are handed to that window instead.\n"
    "\n"
    "  --open          show the Open dialog\n"
    "  --new-window    start a window of its own even when Ambrix already runs\n"
    "  --version       print the version and exit\n"
    "  --help          print this help and exit\n";

// Options that print and end need no window, nor a display: they are answered before the
// application object exists.
bool answeredWithoutWindow(int argc, char *argv[], int &status)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Ambrix %s\n", ProgramVersion().toUtf8().constData());
            status = EXIT_SUCCESS;
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(cUsage, stdout);
            status = EXIT_SUCCESS;
            return true;
        }
    }
    return false;
}

// For the tests that drive the real program: AMBRIX_TEST_TYPING names a JSON file with a list of
// {"file": path or absent for a new untitled document, "extension": ".pl", "text": "..."}; the
// text is typed at the end of each document once the program has started. Nothing else reads it.
void typeTestText(TCustomMainForm &window)
{
    const QString script = qEnvironmentVariable("AMBRIX_TEST_TYPING");
    if (script.isEmpty())
        return;
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return;
    static QTemporaryDir blanks;
    int number = 0;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject entry = value.toObject();
        TEditorForm *document = nullptr;
        if (entry.contains(QStringLiteral("file"))) {
            document = window.OpenDocument(entry.value(QStringLiteral("file")).toString(), false, 0);
        } else {
            const QString blank = blanks.filePath(QStringLiteral("%1%2").arg(number++).arg(entry.value(QStringLiteral("extension")).toString()));
            QFile empty(blank);
            if (empty.open(QIODevice::WriteOnly)) {
                empty.close();
                document = window.OpenDocument(blank, true, 0);
            }
        }
        if (!document)
            continue;
        const QByteArray text = entry.value(QStringLiteral("text")).toString().toUtf8();
        document->Editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        document->Editor->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, text.constData());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (int status = 0; answeredWithoutWindow(argc, argv, status))
        return status;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded browser needs it
    TApplication app(argc, argv); // unhandled errors go to the error report
    QApplication::setApplicationName(QStringLiteral("Ambrix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ambrix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ambrix")); // ties the windows to ambrix.desktop
    ApplyIconTheme(); // before any command gets its picture
    QApplication::setWindowIcon(ProductIcon());

    QStringList parameters = QApplication::arguments().mid(1);
    const bool newWindow = parameters.removeAll(QStringLiteral("--new-window")) > 0;
    for (QString &parameter : parameters)
        if (!parameter.isEmpty() && parameter != cOpenDialogLine)
            parameter = QFileInfo(parameter).absoluteFilePath(); // the first instance has another folder

    // A later start hands its file names over, waits until they are open, and ends; one asked
    // for a window of its own runs without the single-instance rule.
    TSingleInstance instance;
    if (!newWindow && instance.Start() == TSingleInstance::rSecond)
        return instance.SendFiles(parameters) ? EXIT_SUCCESS : EXIT_FAILURE;

    switch (SetUpFolders()) {
    case TSetUpFoldersResult::UserFolderFailed:
        ShowError(QString::fromLatin1(cUnableToContinueText).replace(QStringLiteral("%d"),
                                                                     QString::number(cUserFolderErrorCode)));
        return EXIT_FAILURE;
    case TSetUpFoldersResult::InstallationCorrupted:
        // Also on the terminal: a broken installation started from a shell says why at once.
        std::fprintf(stderr, "ambrix: %s (looked for data/ and template/ in %s and %s)\n",
                     QString::fromLatin1(cCorruptedInstallationText).simplified().toUtf8().constData(),
                     qUtf8Printable(QApplication::applicationDirPath()),
                     qUtf8Printable(QDir::cleanPath(QApplication::applicationDirPath() + QStringLiteral("/../share/ambrix"))));
        ShowError(QString::fromLatin1(cCorruptedInstallationText));
        QTimer::singleShot(0, &app, &QCoreApplication::quit); // start-up runs on; the loop ends at once
        break;
    case TSetUpFoldersResult::Ok:
        break;
    }
    InstallPaletteColorResolver();

    // The services outlive the window: it is destroyed first, then they go in reverse order of
    // creation and the settings are written back last.
    TServices services;
    // A crash leaves its report beside the journals; the next start shows it.
    TCrashGuard::Install(services.Recovery().Folder() + services.Recovery().Tag() + QStringLiteral(".crash"),
                         QStringLiteral("Ambrix %1").arg(ProgramVersion()));
    TMainForm window(services);
    // A termination signal or the end of the desktop session: nothing is asked, nothing is lost.
    TTerminationSignals terminations;
    QObject::connect(&terminations, &TTerminationSignals::received, &window, [&window] { window.EndWithoutQuestions(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager &) {
        window.SaveForEnd(); // the logout may still be cancelled: the program goes on until it ends
    });
    QObject::connect(&instance, &TSingleInstance::filesReceived, &window, [&window](const QStringList &lines) {
        openExisting(window, lines);
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    window.RestoreAtStart();
    openExisting(window, parameters);
    typeTestText(window);
    const int result = app.exec();
    TCrashGuard::Uninstall();
    return result;
}
