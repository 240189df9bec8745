// How the main window fits a Linux desktop: pictures from the icon theme on every tool-bar
// button, a bar that fits a common laptop screen, fixed-width editor fonts whatever the stored
// family, and failures of the desktop's opener said out loud.
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "TestEnv.h"
#include "Editing/tvEditorSettingsApply.h"
#include "editor/tvEditorConfiguration.h"
#include "gui/DesktopLook.h"
#include "tvMainForm.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cmath>

// A single prompter lives through the whole run and turns every message into an entry in m_errors.
// init and cleanup bracket each test function with TestServices::Get and End.
class TestDesktopLook : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;
    // Texts of the messages shown during the current test function; init clears them.
    QStringList m_errors;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        // The program's folders are found relative to the built binary; TemplateFolder and
        // TMainForm rely on this succeeding.
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        ApplyIconTheme(); // as the program does before its window exists
        // Each message is answered Ok and recorded, so failures land in m_errors instead of
        // waiting for a click.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_errors << text;
            return TMessageAnswer::Ok;
        };
    }
    void init()
    {
        TestServices::Get();
        m_errors.clear();
    }
    void cleanup() { TestServices::End(); }

    // At 1366 pixels every button shows, each with a picture and no text, and the three
    // explorers are told apart by their pictures.
    void toolBarFitsWithPictures()
    {
        // With no theme, or only the hicolor fallback, the tool-bar pictures cannot be checked, so
        // the test is skipped rather than failed.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QSKIP("no icon theme installed (the package depends on adwaita-icon-theme)");
        TMainForm form(TestServices::Get());
        // A normal window state lets the resize to 1366 x 768 take effect.
        form.setWindowState(Qt::WindowNoState);
        form.resize(1366, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QToolBar *bar = form.MainToolBar();
        // Waits for the tool bar layout to settle, judged by the help button becoming visible.
        QTRY_VERIFY(bar->widgetForAction(form.Action(QStringLiteral("acHelpTopics")))->isVisible());
        // QToolBar's overflow button has this object name; it is visible only when some actions do
        // not fit.
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more);
        QVERIFY2(!more->isVisible(), "the tool bar overflows into its extension menu");
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            QVERIFY(button);
            // An icon counts as missing if it gives no 24-pixel pixmap; a failure names the
            // action.
            QVERIFY2(!action->icon().isNull() && !action->icon().pixmap(24).isNull(), qPrintable(action->objectName()));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        const QStringList explorers{QStringLiteral("acProjectExplorer"), QStringLiteral("acFileExplorer"),
                                    QStringLiteral("acFtpExplorer")};
        // Each pair is compared once (i < j), so the three explorers give three comparisons.
        for (int i = 0; i < explorers.size(); ++i)
            for (int j = i + 1; j < explorers.size(); ++j)
                QVERIFY2(form.Action(explorers[i])->icon().pixmap(24).toImage()
                             != form.Action(explorers[j])->icon().pixmap(24).toImage(),
                         qPrintable(explorers[i] + QStringLiteral(" looks like ") + explorers[j]));
    }

    // The window with a Perl document at 1366 x 768, under a light and a dark palette: the bar
    // fits, its pictures show, and the text of the editor stands out from its paper. With
    // AMBRIX_KEEP_SHOTS set to a folder, the pictures are kept there (issue19-light.png, ...).
    void windowUnderLightAndDarkPalettes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void windowUnderLightAndDarkPalettes()
    {
        QFETCH(bool, dark);
        // Saved so the dark palette set below does not carry over into later tests.
        const QPalette saved = QApplication::palette();
        if (dark) {
            QPalette palette;
            const QColor window(0x2d, 0x2d, 0x2d), text(0xe6, 0xe6, 0xe6), base(0x1e, 0x1e, 0x1e);
            // Every role is set in all colour groups; the three calls after the loop then grey out
            // the Disabled group.
            for (auto [role, colour] : {std::pair{QPalette::Window, window}, {QPalette::WindowText, text},
                                        {QPalette::Base, base}, {QPalette::AlternateBase, window},
                                        {QPalette::Text, text}, {QPalette::Button, QColor(0x38, 0x38, 0x38)},
                                        {QPalette::ButtonText, text}, {QPalette::Highlight, QColor(0x35, 0x84, 0xe4)},
                                        {QPalette::HighlightedText, QColor(Qt::white)}, {QPalette::ToolTipBase, window},
                                        {QPalette::ToolTipText, text}, {QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90)}})
                palette.setColor(role, colour);
            palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
            palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
            palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
            QApplication::setPalette(palette);
        }
        {
            // The form lives in an inner scope so it is destroyed before the saved palette is put
            // back.
            TMainForm form(TestServices::Get());
            form.setWindowState(Qt::WindowNoState);
            form.resize(1366, 768);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTemporaryDir dir;
            const QString script = dir.filePath(QStringLiteral("form.pl"));
            // The template is copied to a temporary folder, so the document is opened from a copy
            // and not from the template itself.
            QVERIFY(QFile::copy(TemplateFolder() + QStringLiteral("Perl CGI Script.pl"), script));
            QVERIFY(form.OpenDocument(script, false, 0));
            QToolBar *bar = form.MainToolBar();
            QTRY_VERIFY(bar->widgetForAction(form.Action(QStringLiteral("acHelpTopics")))->isVisible());
            QVERIFY(!bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))->isVisible());
            // Lets events run past 200 ms so the editor has painted its text before the grab.
            QVERIFY(TestEnv::runEventsPast(200)); // let the editor paint its text
            const QImage shot = form.grab().toImage();
            if (const QString keep = qEnvironmentVariable("AMBRIX_KEEP_SHOTS"); !keep.isEmpty())
                shot.save(QDir(keep).filePath(dark ? QStringLiteral("issue19-dark.png") : QStringLiteral("issue19-light.png")));

            // The editor's paper is its most common colour; its text, the most common colour that
            // differs clearly from the paper. Together they must pass 4.5 : 1.
            auto *editor = form.findChild<QsciScintilla *>();
            QVERIFY(editor);
            // The area is in form coordinates because the grab covers the whole form; 500 x 200
            // pixels starting 60 pixels right of the editor's left edge.
            const QRect area(editor->mapTo(&form, QPoint(60, 0)), QSize(500, 200));
            QHash<QRgb, int> counts;
            for (int y = area.top(); y < area.bottom(); ++y)
                for (int x = area.left(); x < area.right(); ++x)
                    ++counts[shot.pixel(x, y)];
            QList<QPair<int, QRgb>> ranked;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                ranked.append({it.value(), it.key()});
            // Sorted by count, highest first, so ranked.first() is the most common colour, taken
            // as the paper.
            std::sort(ranked.begin(), ranked.end(), std::greater<>());
            // sRGB relative luminance: each channel is linearised, then weighted 0.2126, 0.7152
            // and 0.0722.
            const auto luminance = [](QRgb rgb) {
                const auto channel = [](int v) {
                    const double c = v / 255.0;
                    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
            };
            // Ratio of the lighter luminance to the darker, each plus 0.05. For example, grey 0xE6
            // on 0x1E gives about 0.79 and 0.013, so (0.79 + 0.05) / (0.013 + 0.05) is about 13.4.
            const auto contrast = [&](QRgb a, QRgb b) {
                const double la = luminance(a), lb = luminance(b);
                return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
            };
            const QRgb paper = ranked.first().second;
            // 1.0 is the paper's contrast with itself; colours with 50 pixels or fewer are skipped
            // so a few scattered pixels cannot pass as text.
            double best = 1.0;
            for (const auto &[count, colour] : std::as_const(ranked))
                if (count > 50)
                    best = std::max(best, contrast(paper, colour));
            QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("text on paper %1 reaches only %2 : 1")
                                                 .arg(QColor(paper).name()).arg(best)));
        }
        QApplication::setPalette(saved);
    }

    // A family the machine lacks (stored on another system, or the old default) becomes the
    // desktop's fixed-width font at the stored size; an installed family is kept.
    void editorFontIsFixedWidth_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("installed");
        // Whether the family is installed comes from the font database, so on machines that have
        // it the row expects the family to be kept.
        QTest::newRow("old default") << "Courier New" << QFontDatabase::hasFamily(QStringLiteral("Courier New"));
        QTest::newRow("unknown") << "No Such Mono 12" << false;
        QTest::newRow("empty") << "" << false;
        // The desktop's own fixed-width family must be kept as it is when installed.
        const QString desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        QTest::newRow("desktop's own") << desktop << QFontDatabase::hasFamily(desktop);
    }

    void editorFontIsFixedWidth()
    {
        QFETCH(QString, family);
        QFETCH(bool, installed);
        TFontInfo stored;
        stored.Name = family;
        stored.Size = 13;
        stored.Bold = true;
        // Size and boldness must survive whatever happens to the family.
        const QFont font = FontFromInfo(stored);
        QCOMPARE(font.pointSize(), 13);
        QVERIFY(font.bold());
        if (installed) {
            QCOMPARE(font.family(), family);
        } else {
            QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            // QFontInfo reports the font actually matched, so this checks that the resolved font
            // is fixed-width, not just the requested family; a failure names the matched family.
            QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
        }
    }

    // Help › Home page with the desktop's opener missing or failing: a message that names the
    // address and what was tried.
    void openerFailuresAreReported_data()
    {
        QTest::addColumn<QByteArray>("opener"); // script of a fake xdg-open; empty: none on the path
        QTest::addColumn<QStringList>("expected");
        // Each row lists substrings the single message must contain; the two exit codes must lead
        // to different wording.
        QTest::newRow("none") << QByteArray() << QStringList{"looked for xdg-open", "tolvane.example"};
        QTest::newRow("no handler") << QByteArray("#!/bin/sh\nexit 3\n")
                                    << QStringList{"no program is set", "tried xdg-open", "tolvane.example"};
        QTest::newRow("handler failed") << QByteArray("#!/bin/sh\nexit 4\n")
                                        << QStringList{"failed", "tried xdg-open", "tolvane.example"};
    }

    void openerFailuresAreReported()
    {
        QFETCH(QByteArray, opener);
        QFETCH(QStringList, expected);
        QTemporaryDir bin;
        if (!opener.isEmpty()) {
            QVERIFY(TestEnv::writeFile(bin.filePath(QStringLiteral("xdg-open")), opener));
            // Owner execute permission lets the script run as a program.
            QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the temporary folder, so either the fake opener or no opener at all is
        // found; the old PATH comes back right after the trigger.
        qputenv("PATH", bin.path().toLocal8Bit());
        TMainForm form(TestServices::Get());
        form.Action(QStringLiteral("acHomePage"))->trigger();
        qputenv("PATH", path);
        // Polled, because the report may arrive after trigger returns; exactly one message is
        // expected.
        QTRY_COMPARE(m_errors.size(), 1);
        for (const QString &part : expected)
            QVERIFY2(m_errors.first().contains(part), qPrintable(m_errors.first()));
    }

    // A working opener gets the address and nothing is said.
    void openerGetsTheAddress()
    {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened"));
        // The fake opener writes its first argument into the record file.
        QVERIFY(TestEnv::writeFile(bin.filePath(QStringLiteral("xdg-open")),
                                   QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(record).toUtf8()));
        QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        TMainForm form(TestServices::Get());
        form.Action(QStringLiteral("acCustomerSupport"))->trigger();
        qputenv("PATH", path);
        // Waits until the opener has run and written the address.
        QTRY_VERIFY(QFileInfo(record).size() > 0);
        QFile opened(record);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QVERIFY2(opened.readAll().startsWith("mailto:"), "the mail address did not reach the opener");
        // Runs events for another 100 ms so that any late error message would reach m_errors
        // before the empty check.
        QVERIFY(TestEnv::runEventsPast(100));
        QCOMPARE(m_errors, QStringList());
    }
};

QTEST_MAIN(TestDesktopLook)
#include "tst_desktopLook.moc"
