#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Editing/tvCompletionPopup.h"
#include "Editing/tvEditorModule.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <memory>

// The editor services as a user meets them through the main window: a document opened there gets
// the highlighter of its file type, and typing in the active document goes through the services.
class TestEditorServicesInMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::unique_ptr<TCustomMainForm> m_form;

    TEditorForm *openFile(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, text))
            return nullptr;
        return m_form->OpenDocument(path, false, 0);
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        m_prompter.OnMessage = [](TMessageKind, const QString &, const QString &, bool) { return TMessageAnswer::No; };
    }
    void init()
    {
        TestServices::Get();
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        m_form.reset();
        TestServices::End();
    }

    void highlighterByFileType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("syntax");
        QTest::newRow("perl script") << "run.pl" << QByteArray("text\n") << "Perl";
        QTest::newRow("perl module, upper case") << "Lib.PM" << QByteArray("text\n") << "Perl";
        QTest::newRow("CGI script") << "form.cgi" << QByteArray("text\n") << "Perl";
        QTest::newRow("test script") << "basic.t" << QByteArray("text\n") << "Perl";
        QTest::newRow("PSGI application") << "app.psgi" << QByteArray("text\n") << "Perl";
        QTest::newRow("no extension, perl line") << "tool" << QByteArray("#!/usr/bin/perl -w\nprint 1;\n") << "Perl";
        QTest::newRow("no extension, env perl") << "tool2" << QByteArray("#!/usr/bin/env perl\n") << "Perl";
        QTest::newRow("no extension, shell line") << "run" << QByteArray("#!/bin/sh\n") << "--";
        QTest::newRow("no extension, no line") << "README" << QByteArray("text\n") << "--";
        QTest::newRow("style sheet") << "site.css" << QByteArray("text\n") << "CSS";
        QTest::newRow("plain text, even with a perl line") << "notes.txt" << QByteArray("#!/usr/bin/perl\n") << "--";
    }
    void highlighterByFileType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, syntax);
        TEditorForm *document = openFile(name, text);
        QVERIFY(document);
        QCOMPARE(document->SyntaxName(), syntax);
        QCOMPARE(document->Editor->lexer() != nullptr, syntax != QLatin1String("--"));
    }

    void activeDocumentFollowsTheServices()
    {
        TEditorForm *first = openFile(QStringLiteral("a.html"), "");
        TEditorForm *second = openFile(QStringLiteral("b.pl"), "");
        QVERIFY(first && second);
        QCOMPARE(GetEditorModule().Editor(), second->Editor);
        m_form->ActivateDocument(first);
        QCOMPARE(GetEditorModule().Editor(), first->Editor);
        // Typing a start tag in the active HTML document writes its end tag after the caret.
        first->Editor->setFocus();
        QTest::keyClicks(first->Editor, QStringLiteral("<div>"));
        QCOMPARE(first->Editor->text(), QStringLiteral("<div></div>"));
        // Closing the last documents detaches the services.
        m_form->Action(QStringLiteral("acCloseAll"))->trigger();
        QTRY_VERIFY(m_form->ActiveDocument() == nullptr);
        QCOMPARE(GetEditorModule().Editor(), nullptr);
    }

    // A completion that leaves the caret between quotes or brackets put the closing one there
    // as the typing aids do: typing it steps over it instead of adding a stray.
    void completedAttributeClosesAsTyped()
    {
        TEditorForm *page = openFile(QStringLiteral("c.html"), "");
        QVERIFY(page);
        GetEditorModule().SetCompletionDelay(20);
        page->Editor->setFocus();
        QTest::keyClicks(page->Editor, QStringLiteral("<a "));
        QTRY_VERIFY(GetEditorModule().IsCompletionVisible());
        QTest::keyClicks(page->Editor, QStringLiteral("hre"));
        QTRY_COMPARE(GetEditorModule().CompletionPopup()->CurrentInsertText(), QStringLiteral("href=\"\""));
        QTest::keyClick(page->Editor, Qt::Key_Tab);
        GetEditorModule().CloseCompletion(); // the values list that follows is not wanted here
        QTest::keyClicks(page->Editor, QStringLiteral("x.html\">"));
        QCOMPARE(page->Editor->text(), QStringLiteral("<a href=\"x.html\"></a>"));
    }

    void openDialogOffersTheFileTypes()
    {
        const QString filter = m_form->DialogFileFilter();
        QVERIFY2(filter.contains(QStringLiteral("*.pl")), qPrintable(filter));
        QVERIFY2(filter.contains(QStringLiteral(";;")), qPrintable(filter));
        // Perl scripts as the server runs them; "All Formats" takes files without extension too.
        QVERIFY2(filter.contains(QStringLiteral("Perl Formats (*.pl *.pm *.cgi *.t *.psgi)")), qPrintable(filter));
        QVERIFY2(filter.endsWith(QStringLiteral(";;All Formats (*)")), qPrintable(filter));
    }
};

QTEST_MAIN(TestEditorServicesInMainWindow)
#include "tst_editorServicesInMainWindow.moc"
