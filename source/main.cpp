#include "Documents/tvEditorForm.h"
#include "Errors/tvApplication.h"
#include "Host/TServices.h"
#include "Widgets/tvMessages.h"
#include "gui/PaletteColors.h"
#include "tvMainForm.h"
#include "errors/TCrashGuard.h"
#include "recovery/TRecoveryFolder.h"
#include "util/TSingleInstance.h"
#include "util/TTerminationSignals.h"
#include "util/tvPaths.h"
#include "util/tvVersion.h"

#include <Qsci/qsciscintilla.h>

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

#include <cstdlib>

namespace {

void openExisting(TCustomMainForm &window, const QStringList &names)
{
    for (const QString &name : TSingleInstance::ExistingFiles(names))
        window.OpenDocument(name, false, 0);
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded browser needs it
    TApplication app(argc, argv); // unhandled errors go to the error report
    QApplication::setApplicationName(QStringLiteral("Ambrix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ambrix"));

    QStringList parameters = QApplication::arguments().mid(1);
    for (QString &parameter : parameters)
        if (!parameter.isEmpty())
            parameter = QFileInfo(parameter).absoluteFilePath(); // the first instance has another folder

    // A later start hands its file names over, waits until they are open, and ends.
    TSingleInstance instance;
    if (instance.Start() == TSingleInstance::rSecond)
        return instance.SendFiles(parameters) ? EXIT_SUCCESS : EXIT_FAILURE;

    switch (SetUpFolders()) {
    case TSetUpFoldersResult::UserFolderFailed:
        ShowError(QString::fromLatin1(cUnableToContinueText).replace(QStringLiteral("%d"),
                                                                     QString::number(cUserFolderErrorCode)));
        return EXIT_FAILURE;
    case TSetUpFoldersResult::InstallationCorrupted:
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
