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
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

class TestDesktopLook : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;
    QStringList m_errors;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        ApplyIconTheme(); // as the program does before its window exists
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
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QSKIP("no icon theme installed (the package depends on adwaita-icon-theme)");
        TMainForm form(TestServices::Get());
        form.setWindowState(Qt::WindowNoState);
        form.resize(1366, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QToolBar *bar = form.MainToolBar();
        QTRY_VERIFY(bar->widgetForAction(form.Action(QStringLiteral("acHelpTopics")))->isVisible());
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more);
        QVERIFY2(!more->isVisible(), "the tool bar overflows into its extension menu");
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            QVERIFY(button);
            QVERIFY2(!action->icon().isNull() && !action->icon().pixmap(24).isNull(), qPrintable(action->objectName()));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        const QStringList explorers{QStringLiteral("acProjectExplorer"), QStringLiteral("acFileExplorer"),
                                    QStringLiteral("acFtpExplorer")};
        for (int i = 0; i < explorers.size(); ++i)
            for (int j = i + 1; j < explorers.size(); ++j)
                QVERIFY2(form.Action(explorers[i])->icon().pixmap(24).toImage()
                             != form.Action(explorers[j])->icon().pixmap(24).toImage(),
                         qPrintable(explorers[i] + QStringLiteral(" looks like ") + explorers[j]));
    }

    // A family the machine lacks (stored on another system, or the old default) becomes the
    // desktop's fixed-width font at the stored size; an installed family is kept.
    void editorFontIsFixedWidth_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("installed");
        QTest::newRow("old default") << "Courier New" << QFontDatabase::hasFamily(QStringLiteral("Courier New"));
        QTest::newRow("unknown") << "No Such Mono 12" << false;
        QTest::newRow("empty") << "" << false;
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
        const QFont font = FontFromInfo(stored);
        QCOMPARE(font.pointSize(), 13);
        QVERIFY(font.bold());
        if (installed) {
            QCOMPARE(font.family(), family);
        } else {
            QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
        }
    }

    // Help › Home page with the desktop's opener missing or failing: a message that names the
    // address and what was tried.
    void openerFailuresAreReported_data()
    {
        QTest::addColumn<QByteArray>("opener"); // script of a fake xdg-open; empty: none on the path
        QTest::addColumn<QStringList>("expected");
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
            QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        TMainForm form(TestServices::Get());
        form.Action(QStringLiteral("acHomePage"))->trigger();
        qputenv("PATH", path);
        QTRY_COMPARE(m_errors.size(), 1);
        for (const QString &part : expected)
            QVERIFY2(m_errors.first().contains(part), qPrintable(m_errors.first()));
    }

    // A working opener gets the address and nothing is said.
    void openerGetsTheAddress()
    {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened"));
        QVERIFY(TestEnv::writeFile(bin.filePath(QStringLiteral("xdg-open")),
                                   QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(record).toUtf8()));
        QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        TMainForm form(TestServices::Get());
        form.Action(QStringLiteral("acCustomerSupport"))->trigger();
        qputenv("PATH", path);
        QTRY_VERIFY(QFileInfo(record).size() > 0);
        QFile opened(record);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QVERIFY2(opened.readAll().startsWith("mailto:"), "the mail address did not reach the opener");
        QVERIFY(TestEnv::runEventsPast(100));
        QCOMPARE(m_errors, QStringList());
    }
};

QTEST_MAIN(TestDesktopLook)
#include "tst_desktopLook.moc"
