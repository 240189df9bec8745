// The help: pages shipped with the program, shown inside it without a network, searchable, with
// links that lead somewhere, and a shortcut page that matches the commands.
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "TestEnv.h"
#include "Widgets/tvInformationForm.h"
#include "tvMainForm.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString stripAccelerator(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// Runs a script on the page and waits for its result.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 15000))
        qWarning("the page did not answer: %s", qPrintable(script));
    return result;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    void init() { TestServices::Get(); }
    void cleanup() { TestServices::End(); }

    // Help Topics shows the contents page inside the program, beside the documents (not modal);
    // the search on it finds pages by their words. Nothing goes to the network or the desktop.
    void helpTopicsShowsTheContents()
    {
        TMainForm form(TestServices::Get());
        QList<QUrl> opened;
        form.SetUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        form.show();
        form.Action(QStringLiteral("acHelpTopics"))->trigger();
        TInformationForm *help = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<TInformationForm *>(window); candidate && candidate->isVisible())
                help = candidate;
        QVERIFY(help);
        QVERIFY(!help->isModal());
        QVERIFY(help->width() > TInformationForm::cClientWidth); // room for a page
        QCOMPARE(help->browser()->url(), QUrl::fromLocalFile(HelpFolder() + QStringLiteral("index.html")));
        QTRY_COMPARE_WITH_TIMEOUT(help->browser()->title(), QStringLiteral("Ambrix Help"), 20000);
        QVERIFY(opened.isEmpty());

        QWebEnginePage *page = help->browser()->page();
        const auto pagesFor = [page](const QString &words) {
            return evaluate(page, QStringLiteral("helpSearch(%1).map(h => h.page)").arg(QStringLiteral("\"%1\"").arg(words)))
                .toStringList();
        };
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("typeof helpSearch === 'function' && helpIndex.length > 5")).toBool(), 10000);
        QCOMPARE(pagesFor(QStringLiteral("Process was terminated")).value(0), QStringLiteral("cgi.html"));
        QVERIFY(pagesFor(QStringLiteral("keymapping.dat")).contains(QStringLiteral("settings.html")));
        QVERIFY(pagesFor(QStringLiteral("Toggle Bookmark")).contains(QStringLiteral("shortcuts.html")));
        QVERIFY(pagesFor(QStringLiteral("xylophone marmalade")).isEmpty());

        // A second Help Topics reuses the window.
        form.Action(QStringLiteral("acHelpTopics"))->trigger();
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += qobject_cast<TInformationForm *>(window) && window->isVisible();
        QCOMPARE(shown, 1);

        help->close();
    }

    // Every link between the pages leads to a page that exists and, with a "#", to a place in it.
    void linksLeadSomewhere()
    {
        const QDir folder(HelpFolder());
        const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.size() >= 11);
        static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        for (const QString &page : pages) {
            const QString html = readText(folder.filePath(page));
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                if (target.contains(QLatin1String("://")))
                    continue; // none expected; an outside address would need the network
                const QString file = target.section(QLatin1Char('#'), 0, 0);
                const QString anchor = target.section(QLatin1Char('#'), 1);
                const QString path = file.isEmpty() ? folder.filePath(page) : folder.filePath(file);
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(page + QStringLiteral(" links to ") + target));
                if (!anchor.isEmpty())
                    QVERIFY2(readText(path).contains(QStringLiteral("id=\"%1\"").arg(anchor)),
                             qPrintable(page + QStringLiteral(" links to ") + target));
            }
        }
    }

    // The shortcut page lists every command that has a key, under the name the menu shows.
    void shortcutPageMatchesTheCommands()
    {
        const QString html = readText(HelpFolder() + QStringLiteral("shortcuts.html"));
        QVERIFY(!html.isEmpty());
        TMainForm form(TestServices::Get());
        int listed = 0;
        for (QAction *action : form.Actions()) {
            if (action->shortcut().isEmpty() || !action->isVisible())
                continue;
            const QString caption = stripAccelerator(action->text()).toHtmlEscaped();
            const QRegularExpression row(QStringLiteral("<tr><td>%1</td><td id=\"%2\">(.*?)</td></tr>")
                                             .arg(QRegularExpression::escape(caption), action->objectName()));
            const QRegularExpressionMatch match = row.match(html);
            QVERIFY2(match.hasMatch(), qPrintable(action->objectName() + QStringLiteral(" / ") + caption));
            QString keys = match.captured(1);
            keys.remove(QStringLiteral("<kbd>")).remove(QStringLiteral("</kbd>"));
            QCOMPARE(QKeySequence::fromString(keys, QKeySequence::PortableText), action->shortcut());
            ++listed;
        }
        QVERIFY(listed > 20);
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
