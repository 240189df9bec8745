#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <Qsci/qsciscintilla.h>

#include <memory>

// Commands of the main window driven the way a user drives them: through their actions.
class TestMainFormCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::unique_ptr<TCustomMainForm> m_form;
    QStringList m_messages;

    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, text))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }
    void trigger(const char *name) { m_form->Action(QLatin1String(name))->trigger(); }
    bool checked(const char *name) const { return m_form->Action(QLatin1String(name))->isChecked(); }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    void init()
    {
        TestServices::Get();
        m_messages.clear();
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_messages << text;
            return TMessageAnswer::No;
        };
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        m_form.reset();
        m_prompter.OnOpenFileNames = {}; // set by a test, with its locals
        TestServices::End();
    }

    void formatAndEncodingCommands()
    {
        TEditorForm *document = m_form->OpenDocument(file(QStringLiteral("f.pl"), "a\r\nb\r\n"), false, 0);
        QVERIFY(document);
        m_form->RefreshFormatChecks();
        QVERIFY(checked("acFormatWin"));
        QVERIFY(checked("acEncodeUtf8") || checked("acEncodeAnsi"));

        trigger("acFormatUnix");
        QCOMPARE(document->LineFormat(), 1);
        QVERIFY(checked("acFormatUnix"));
        QVERIFY(!checked("acFormatWin"));
        QVERIFY(document->IsModified());

        trigger("acEncodeUtf16be");
        QCOMPARE(document->Encoding(), 2);
        QVERIFY(checked("acEncodeUtf16be"));
        QVERIFY(m_form->Action(QStringLiteral("acEncodeWithBOM"))->isEnabled());
        trigger("acEncodeWithBOM"); // toggles the document's byte-order mark
        QCOMPARE(document->WithBom(), checked("acEncodeWithBOM"));

        trigger("acEncodeAnsi");
        QCOMPARE(document->Encoding(), 3);
        QVERIFY(!m_form->Action(QStringLiteral("acEncodeWithBOM"))->isEnabled()); // no mark for ANSI
    }

    // The panel shows the encoding's caption; its tool tip names the code page, and a legacy
    // file's ANSI stays its own code page across switches.
    void encodingPanelNamesTheCodePage()
    {
        auto *panel = m_form->findChild<QToolButton *>(QStringLiteral("sbEncoding"));
        QVERIFY(panel);
        TEditorForm *legacy = m_form->OpenDocument(file(QStringLiteral("legacy.pl"), "print \"caf\xE9\";\n"), false, 0);
        QVERIFY(legacy);
        QCOMPARE(panel->text(), QStringLiteral("ANSI"));
        QCOMPARE(panel->toolTip(), QStringLiteral("windows-1252"));
        trigger("acEncodeUtf8");
        QCOMPARE(panel->text(), QStringLiteral("UTF8"));
        QCOMPARE(panel->toolTip(), QStringLiteral("UTF-8"));
        trigger("acEncodeAnsi");
        QCOMPARE(panel->toolTip(), QStringLiteral("windows-1252"));

        TEditorForm *ascii = m_form->OpenDocument(file(QStringLiteral("ascii.pl"), "print 1;\n"), false, 0);
        QVERIFY(ascii);
        QCOMPARE(panel->text(), QStringLiteral("ANSI"));
        QCOMPARE(panel->toolTip(), QStringLiteral("UTF-8"));
        m_form->ActivateDocument(legacy);
        QCOMPARE(panel->toolTip(), QStringLiteral("windows-1252"));
    }

    void openFileAtCursor_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("opens");
        QTest::newRow("inside the name") << 12 << true;
        QTest::newRow("on a blank") << 7 << false;
    }
    void openFileAtCursor()
    {
        QFETCH(int, column);
        QFETCH(bool, opens);
        const QString target = file(QStringLiteral("proj/lib/util.pl"), "1;\n");
        TEditorForm *document =
            m_form->OpenDocument(file(QStringLiteral("proj/main.pl"), "require lib/util.pl;\n"), false, 0);
        document->Editor->setCursorPosition(0, column);
        trigger("acOpenFileAtCursor");
        QCOMPARE(m_form->Documents().size(), opens ? 2 : 1);
        if (opens)
            QCOMPARE(m_form->ActiveDocument()->FileName(), target);
        QVERIFY(m_messages.isEmpty());
    }

    void droppedFilesOpenInOrder()
    {
        const QString a = file(QStringLiteral("drop-a.pl"), "a\n");
        const QString b = file(QStringLiteral("drop-b.pl"), "b\n");
        const QString missing = m_dir.filePath(QStringLiteral("drop-missing.pl"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(missing), QUrl::fromLocalFile(a)});
        const QPoint at = m_form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &drop);
        QCOMPARE(m_form->Documents().size(), 2);
        QCOMPARE(m_form->Documents().at(0)->FileName(), b);
        QCOMPARE(m_form->Documents().at(1)->FileName(), a);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Document %1 not found").arg(missing)});
    }

    void doubleClickOnEmptyClientAreaOpens()
    {
        const QString chosen = file(QStringLiteral("chosen.pl"), "x\n");
        int asked = 0;
        m_prompter.OnOpenFileNames = [&](const TFileQuestion &) {
            ++asked;
            return QStringList{chosen};
        };
        QTest::mouseDClick(m_form->MdiArea()->viewport(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(m_form->Documents().size(), 1);
        QCOMPARE(m_form->Documents().first()->FileName(), chosen);
    }

    void recentFileChosenFromTheMenu()
    {
        const QString path = file(QStringLiteral("recent.pl"), "r\n");
        const QString gone = m_dir.filePath(QStringLiteral("gone.pl"));
        GetConfiguration().UpdateRecentFile(gone, false);
        GetConfiguration().UpdateRecentFile(path, false);
        QMenu *menu = m_form->RecentFilesMenu();
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 2);
        menu->actions().at(0)->trigger(); // the most recent: opened and taken off until it closes
        QCOMPARE(m_form->Documents().size(), 1);
        QCOMPARE(GetConfiguration().RecentFiles(), QStringList{gone});
        emit menu->aboutToShow();
        menu->actions().at(0)->trigger(); // a missing file warns and stays off the list
        QCOMPARE(m_messages, QStringList{QStringLiteral("Document %1 not found").arg(gone)});
        QVERIFY(GetConfiguration().RecentFiles().isEmpty());
        trigger("acClose");
        QCOMPARE(GetConfiguration().RecentFiles(), QStringList{path});
    }

    void wordWrapReachesEveryEditor()
    {
        TEditorForm *first = m_form->OpenDocument(file(QStringLiteral("w1.pl"), "1\n"), false, 0);
        trigger("acWordWrap");
        QVERIFY(checked("acWordWrap"));
        QCOMPARE(first->Editor->wrapMode(), QsciScintilla::WrapWord);
        TEditorForm *second = m_form->OpenDocument(file(QStringLiteral("w2.pl"), "2\n"), false, 0);
        QCOMPARE(second->Editor->wrapMode(), QsciScintilla::WrapWord); // new documents follow
        trigger("acWordWrap");
        QCOMPARE(first->Editor->wrapMode(), QsciScintilla::WrapNone);
        QCOMPARE(second->Editor->wrapMode(), QsciScintilla::WrapNone);
    }

    void runFileOfTheActiveDocument()
    {
        QVERIFY(m_form->PrepareRunFile().isEmpty()); // no document
        const QString script = file(QStringLiteral("run/script.pl"), "print 1;\n");
        TEditorForm *document = m_form->OpenDocument(script, false, 0);
        QCOMPARE(m_form->PrepareRunFile(), script); // saved and unchanged: the file itself
        document->Editor->insert(QStringLiteral("# "));
        const QString copy = m_dir.filePath(QStringLiteral("run/script~tmp~.pl"));
        QCOMPARE(m_form->PrepareRunFile(), copy);
        QVERIFY(QFile::exists(copy));
        QVERIFY(GetConfiguration().TemporaryFiles().contains(copy)); // deleted at exit
        // An untitled document's copy goes to the document root.
        QTemporaryDir root;
        m_form->SetDocumentRootProvider([&] { return root.path() + QLatin1Char('/'); });
        m_form->OpenDocument(file(QStringLiteral("t.pl"), "x\n"), true, 0);
        QCOMPARE(m_form->PrepareRunFile(), root.filePath(QStringLiteral("Untitled0~tmp~.pl")));
    }

    void fullScreenToggles()
    {
        QVERIFY(!m_form->isFullScreen());
        trigger("acFullScreen");
        QVERIFY(checked("acFullScreen"));
        QVERIFY(m_form->windowState() & Qt::WindowFullScreen);
        trigger("acFullScreen");
        QVERIFY(!(m_form->windowState() & Qt::WindowFullScreen));
        QVERIFY(m_form->windowState() & Qt::WindowMaximized); // back as it started
    }
};

QTEST_MAIN(TestMainFormCommands)
#include "tst_mainFormCommands.moc"
