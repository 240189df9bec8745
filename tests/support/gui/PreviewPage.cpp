/*
 * Drives the preview pane: Text asks the web view for its body text through JavaScript and waits
 * up to ten seconds, and PressF9 triggers the preview command, waits for a successful load of a
 * real page, then calls Text.
 */
#include "PreviewPage.h"

#include "Host/ICommandHost.h"
#include "Running/tvBrowserFrame.h"
#include "Running/tvRunCommands.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace PreviewPage {

QString Text(TRunCommands &commands)
{
    QString text;
    bool done = false;
    commands.BrowserFrame()->Browser()->page()->runJavaScript(QStringLiteral("document.body.innerText"),
                                                               [&](const QVariant &value) {
                                                                   text = value.toString();
                                                                   done = true;
                                                               });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QString();
    return text;
}

bool PressF9(ICommandHost &form, TRunCommands &commands, QString *text)
{
    // Made before the trigger, so a load that completes inside trigger() is still seen. The spy
    // keeps every emission, so a success seen earlier counts once the URL has left about:blank.
    QSignalSpy complete(commands.BrowserFrame(), &TBrowserFrame::DocumentComplete);
    QAction *command = form.Action(QStringLiteral("acInternalPreview"));
    if (command->shortcut() != QKeySequence(Qt::Key_F9) || !command->isEnabled())
        return false;
    command->trigger();
    // A blank page the pane loaded when the last preview closed may still end (or be cut short)
    // after the trigger: only a good load of something else counts.
    const auto loaded = [&] {
        if (commands.BrowserFrame()->Browser()->url().toString() == QLatin1String("about:blank"))
            return false;
        for (const QList<QVariant> &emission : complete)
            if (emission.first().toBool())
                return true;
        return false;
    };
    QDeadlineTimer deadline(20000);
    while (!loaded())
        if (deadline.hasExpired() || !complete.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    *text = Text(commands);
    return true;
}

} // namespace PreviewPage
