#include "Errors/tvApplication.h"
#include "Host/TServices.h"
#include "Widgets/tvMessages.h"
#include "gui/PaletteColors.h"
#include "tvMainForm.h"
#include "util/TSingleInstance.h"
#include "util/tvPaths.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>

namespace {

void openExisting(TCustomMainForm &window, const QStringList &names)
{
    for (const QString &name : TSingleInstance::ExistingFiles(names))
        window.OpenDocument(name, false, 0);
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
    TMainForm window(services);
    QObject::connect(&instance, &TSingleInstance::filesReceived, &window, [&window](const QStringList &lines) {
        openExisting(window, lines);
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    openExisting(window, parameters);
    return app.exec();
}
