/*
 * Tests the environment options dialog end to end. Each test starts from the same stored settings,
 * opens the dialog through TEnvironmentOptionsForm::Execute or a main-form action, and lets the
 * prompter's dialog hook hand the form to the current m_answer callback. That callback reads or
 * edits controls, clicks Apply or Cancel, and returns the dialog result. Messages the code would
 * show are collected in m_messages and answered Ok, and m_shown counts the dialogs opened. Checks
 * then compare the in-memory configuration, a configuration read fresh from the settings file, and
 * the running internal HTTP server.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Documents/tvEditorForm.h"
#include "Options/tvEnvironmentOptionsForm.h"
#include "Running/tvRunCommands.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "http/tvHttpModule.h"
#include "ini/TIniFileEx.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// The environment options dialog driven through its dialog seam, against the real settings file
// and the real internal server.
class tst_environmentOptions : public QObject
{
    Q_OBJECT

private:
    // Holds the fake interpreters, log files and scripts the tests create; it is removed with the
    // test object.
    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    QStringList m_messages;
    // Per-test callback that plays the user in the dialog; when empty, the dialog hook rejects
    // whatever is shown.
    std::function<int(TEnvironmentOptionsForm &)> m_answer;
    // Counts every dialog passed to the hook, including ones that are not the options form.
    int m_shown = 0;

    // Writes a one-line shell script so the path exists, then sets owner read and write plus owner
    // execute on request; returns an empty string when the write fails.
    QString makeFile(const QString &name, bool executable)
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, "#!/bin/sh\n"))
            return QString();
        // setPermissions replaces the whole set, so a file made without ExeOwner has no execute
        // bit for anyone.
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        QFile::setPermissions(path, p);
        return path;
    }

    // Listening on port 0 lets the system pick a free port; the probe closes when it goes out of
    // scope, so the port is released for the server to bind; 0 means listen failed.
    static int freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        return probe.serverPort();
    }

    // True only if a TCP connection to the local port completes within 2000 ms; a refused or
    // timed-out connection gives false.
    static bool listening(int port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return socket.waitForConnected(2000);
    }

    // A known set of values in the settings object and its file.
    void storeKnownValues()
    {
        // The interpreter is an executable file and the error log exists, while the access log
        // path is never created, so showsStoredValues can see one field marked and the others not;
        // the time-out is held in milliseconds, so 45000 shows as 45 seconds.
        TConfiguration &c = GetConfiguration();
        c.Cgi = makeFile(QStringLiteral("perl-known"), true);
        c.SetPerlFileMasks(QStringLiteral("*.pl;*.cgi"));
        c.SyntaxChecking = 1;
        c.IndexFiles = QStringList{QStringLiteral("index.html"), QStringLiteral("start.htm")};
        c.SetPort(18123);
        c.SetCgiTimeOut(45000);
        c.ServerUrl = QStringLiteral("http://127.0.0.1:8000/");
        c.DocumentPath = m_dir.path();
        c.AccessLog = m_dir.filePath(QStringLiteral("missing-access.log"));
        c.ErrorLog = makeFile(QStringLiteral("error.log"), false);
        // Saving puts the same values in the file, which cancelChangesNothing compares byte for
        // byte and applyReportsWhatCouldNotBeSaved reads back.
        c.SaveSettings();
    }

    int run()
    {
        // With the prompter installed, the result comes from OnDialog, that is, from m_answer.
        return TEnvironmentOptionsForm::Execute(GetConfiguration());
    }

private slots:
    void initTestCase()
    {
        // The user configuration is isolated before SetUpFolders, so the settings file is created
        // in the test's own place.
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        QVERIFY(m_dir.isValid());
        // Records the text and answers Ok, so tests can assert exactly which messages appeared and
        // in what number.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_messages << text;
            return TMessageAnswer::Ok;
        };
        m_prompter.OnDialog = [this](QDialog &dialog) {
            ++m_shown;
            auto *form = qobject_cast<TEnvironmentOptionsForm *>(&dialog);
            // A dialog that is not the options form, or a test without a callback, is rejected
            // without being touched.
            if (!form || !m_answer)
                return int(QDialog::Rejected);
            return m_answer(*form);
        };
    }

    void init()
    {
        // Get is called first so the shared services exist before the known values are stored.
        TestServices::Get();
        m_messages.clear();
        m_shown = 0;
        m_answer = {};
        // Every test starts from the same values, in memory and in the file.
        storeKnownValues();
    }

    void cleanupTestCase()
    {
        // Stops the internal server before the services are ended, so no test leaves a port
        // listening.
        TestServices::Get().HttpModule().RestartServer(false);
        TestServices::End();
    }

    void showsStoredValues()
    {
        m_answer = [this](TEnvironmentOptionsForm &f) {
            const TConfiguration &c = GetConfiguration();
            // The checks sit in a lambda invoked at once because a failing QCOMPARE returns from
            // its enclosing function; the lambda absorbs that return so the callback still
            // rejects, and the failure is caught afterwards by currentTestFailed.
            [&] {
                QCOMPARE(f.headerCaption(), QStringLiteral("Environment Options"));
                QCOMPARE(f.Pages()->count(), 4);
                // The Perl tools: the critic is "stern" and runs on its own unless asked.
                QCOMPARE(f.cmbxCriticSeverity->currentText(), QStringLiteral("4 - stern"));
                QVERIFY(!f.chkCriticAfterCheck->isChecked());
                QVERIFY(f.edTidyProfile->text().isEmpty());
                QCOMPARE(f.Pages()->tabText(1), QStringLiteral("Internal HTTP Server"));
                QCOMPARE(f.edCgiExecutable->text(), c.Cgi);
                QCOMPARE(f.edFilter->text(), QStringLiteral("*.pl;*.cgi"));
                QCOMPARE(f.cmbxSyntaxCheck->currentIndex(), 1);
                QCOMPARE(f.cmbxSyntaxCheck->currentText(), QStringLiteral("Errors only, use taint mode (-cT)"));
                QCOMPARE(f.edIndexFiles->text(), QStringLiteral("index.html,start.htm"));
                QCOMPARE(f.edHttpServerPort->value(), 18123);
                // 45000 ms from storeKnownValues shows as 45 seconds.
                QCOMPARE(f.edCgiTimeOut->value(), 45); // the runner holds milliseconds
                QCOMPARE(f.edExternalServerUrl->text(), QStringLiteral("http://127.0.0.1:8000/"));
                QCOMPARE(f.edExternalServerPath->text(), m_dir.path());
                // Names of nothing that exists are marked; existing ones are not.
                QVERIFY(!TEnvironmentOptionsForm::IsMarkedInvalid(f.edCgiExecutable));
                QVERIFY(TEnvironmentOptionsForm::IsMarkedInvalid(f.edAccessLog));
                QVERIFY(!TEnvironmentOptionsForm::IsMarkedInvalid(f.edErrorLog));
                QVERIFY(!TEnvironmentOptionsForm::IsMarkedInvalid(f.edExternalServerPath));
                // Changing the path to a folder that does not exist re-marks the field while the
                // dialog is open.
                f.edExternalServerPath->setText(m_dir.filePath(QStringLiteral("no-such-folder")));
                QVERIFY(TEnvironmentOptionsForm::IsMarkedInvalid(f.edExternalServerPath));
            }();
            return int(QDialog::Rejected);
        };
        run();
        // Exactly one dialog, so the callback ran and nothing else opened.
        QCOMPARE(m_shown, 1);
        QVERIFY2(!QTest::currentTestFailed(), "the dialog showed other values");
    }

    // Without a configured interpreter the field is empty and names the one checks will use.
    void showsPerlOnPathAsDefault()
    {
        const QString onPath = TestEnv::findProgram(QStringLiteral("perl"));
        // The default is taken from the search path, so the test needs a perl there.
        QVERIFY2(!onPath.isEmpty(), "perl must be installed");
        GetConfiguration().Cgi.clear();
        // Start values that fail the checks if the callback never runs.
        QString text = QStringLiteral("unset"), placeholder;
        bool marked = true;
        m_answer = [&](TEnvironmentOptionsForm &f) {
            text = f.edCgiExecutable->text();
            placeholder = f.edCgiExecutable->placeholderText();
            marked = TEnvironmentOptionsForm::IsMarkedInvalid(f.edCgiExecutable);
            // Apply accepts the dialog, so f.result() is Accepted and becomes the value run
            // returns.
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(run(), int(QDialog::Accepted));
        QCOMPARE(text, QString());
        QCOMPARE(placeholder, onPath);
        QVERIFY(!marked);
        QCOMPARE(GetConfiguration().Cgi, QString()); // left empty: the search path keeps deciding
    }

    void applyStoresValues()
    {
        const QString perl = makeFile(QStringLiteral("perl-new"), true);
        const QString access = makeFile(QStringLiteral("access.log"), false);
        const QString rc = makeFile(QStringLiteral("tidy.rc"), false);
        m_answer = [&](TEnvironmentOptionsForm &f) {
            f.edCgiExecutable->setText(perl);
            f.edFilter->setText(QStringLiteral("*.pl;*.pm;*.t"));
            // Index 3 is stored as SyntaxChecking 3.
            f.cmbxSyntaxCheck->setCurrentIndex(3);
            f.edIndexFiles->setText(QStringLiteral("default.htm,index.php"));
            f.edHttpServerPort->setValue(18124);
            // 7 seconds are stored as 7000 ms.
            f.edCgiTimeOut->setValue(7);
            f.edExternalServerUrl->setText(QStringLiteral("http://127.0.0.1:81/app/"));
            f.edExternalServerPath->setText(m_dir.filePath(QStringLiteral("htdocs")));
            f.edAccessLog->setText(access);
            f.edErrorLog->setText(QString());
            f.edTidyProfile->setText(rc);
            // Index 2 in the severity list is stored as severity 3.
            f.cmbxCriticSeverity->setCurrentIndex(2); // 3 - harsh
            f.chkCriticAfterCheck->setChecked(true);
            f.edToolTimeOut->setValue(9);
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(run(), int(QDialog::Accepted));
        // No message means every value passed validation and the file was written.
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(GetConfiguration().PerlFileMasks(), QStringLiteral("*.pl;*.pm;*.t"));
        QCOMPARE(GetConfiguration().CgiTimeOut(), 7000);

        // The file has them at once, not only after the save at exit.
        auto fresh = std::make_unique<TConfiguration>();
        // A new TConfiguration reads the settings file, so matching values prove Apply wrote the
        // file, not only the object in memory.
        QCOMPARE(fresh->Cgi, perl);
        QCOMPARE(fresh->SyntaxChecking, 3);
        QCOMPARE(fresh->IndexFiles, (QStringList{QStringLiteral("default.htm"), QStringLiteral("index.php")}));
        QCOMPARE(fresh->Port(), 18124);
        QCOMPARE(fresh->CgiTimeOut(), 7000);
        QCOMPARE(fresh->ServerUrl, QStringLiteral("http://127.0.0.1:81/app/"));
        QCOMPARE(fresh->DocumentPath, m_dir.filePath(QStringLiteral("htdocs")));
        QCOMPARE(fresh->AccessLog, access);
        QCOMPARE(fresh->ErrorLog, QString());
        QCOMPARE(fresh->Read(Settings::TidyProfile), rc);
        QCOMPARE(fresh->Read(Settings::CriticSeverity), 3);
        QVERIFY(fresh->Read(Settings::CriticAfterSyntaxCheck));
        QCOMPARE(fresh->Read(Settings::PerlToolTimeOut), 9);
        // Freed before the dialog opens again, so only the shared configuration remains in use.
        fresh.reset();

        // Opened again, the dialog shows what was stored.
        int shownTimeOut = -1, shownLevel = -1;
        m_answer = [&](TEnvironmentOptionsForm &f) {
            shownTimeOut = f.edCgiTimeOut->value();
            shownLevel = f.cmbxSyntaxCheck->currentIndex();
            return int(QDialog::Rejected);
        };
        run();
        QCOMPARE(shownTimeOut, 7);
        QCOMPARE(shownLevel, 3);
    }

    // A settings file that cannot be written: the values are in force all the same, and the user
    // is told what could not be saved and why.
    void applyReportsWhatCouldNotBeSaved()
    {
        // The settings file lives in the user folder under this name.
        const QString settingsFile = UserFolder() + QStringLiteral("settings.dat");
        m_answer = [](TEnvironmentOptionsForm &f) {
            f.edCgiTimeOut->setValue(9);
            f.btnApply->click();
            return f.result();
        };
        {
            // The file stays unwritable only for this block and is restored before it is read back
            // below.
            TestEnv::UnwritableFile blocked(settingsFile);
            QVERIFY(blocked.IsInPlace());
            QCOMPARE(run(), int(QDialog::Accepted));
        }
        // One message, naming the file, while the new time-out is still in force in memory.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(QStringLiteral("could not be saved")), qPrintable(m_messages.first()));
        QVERIFY2(m_messages.first().contains(settingsFile), qPrintable(m_messages.first()));
        QCOMPARE(GetConfiguration().CgiTimeOut(), 9000);
        // The file keeps the old time-out in seconds: 45000 ms from storeKnownValues is 45 under
        // cTimeOut, while the 9 typed is only held in memory as 9000 ms.
        QCOMPARE(TIniFileEx(settingsFile).ReadInteger(QStringLiteral("cHttpServer"), QStringLiteral("cTimeOut"), 0), 45);
    }

    void cancelChangesNothing()
    {
        const QString settingsFile = UserFolder() + QStringLiteral("settings.dat");
        // Raw bytes before the dialog, so any rewrite of the file at all on Cancel would show.
        QFile before(settingsFile);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytesBefore = before.readAll();
        before.close();
        const QString cgiBefore = GetConfiguration().Cgi;

        m_answer = [&](TEnvironmentOptionsForm &f) {
            // makeFile runs inside the callback, so the new interpreter really exists and would
            // pass validation.
            f.edCgiExecutable->setText(makeFile(QStringLiteral("perl-other"), true));
            f.edFilter->setText(QStringLiteral("*.x"));
            f.cmbxSyntaxCheck->setCurrentIndex(0);
            f.edIndexFiles->setText(QStringLiteral("x.html"));
            f.edHttpServerPort->setValue(18125);
            f.edCgiTimeOut->setValue(99);
            f.edExternalServerUrl->setText(QStringLiteral("http://127.0.0.1:9/"));
            f.btnCancel->click();
            return f.result();
        };
        QCOMPARE(run(), int(QDialog::Rejected));
        const TConfiguration &c = GetConfiguration();
        QCOMPARE(c.Cgi, cgiBefore);
        QCOMPARE(c.PerlFileMasks(), QStringLiteral("*.pl;*.cgi"));
        QCOMPARE(c.SyntaxChecking, 1);
        QCOMPARE(c.IndexFiles, (QStringList{QStringLiteral("index.html"), QStringLiteral("start.htm")}));
        QCOMPARE(c.Port(), 18123);
        QCOMPARE(c.CgiTimeOut(), 45000);
        QCOMPARE(c.ServerUrl, QStringLiteral("http://127.0.0.1:8000/"));
        QFile after(settingsFile);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytesBefore);
    }

    // For interpreter rows the message has %1 filled with the full path by the test itself.
    void invalidInputRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing interpreter") << QStringLiteral("interpreter") << QStringLiteral("no-such-perl")
                                             << QStringLiteral("The Perl interpreter \"%1\" does not exist.");
        QTest::newRow("interpreter not executable") << QStringLiteral("interpreter") << QStringLiteral("not-executable")
                                                    << QStringLiteral("The Perl interpreter \"%1\" is not an executable file.");
        // 0 and 65536 sit just outside the accepted range of 1 to 65535.
        QTest::newRow("port 0") << QStringLiteral("port") << QStringLiteral("0") << QStringLiteral("The server port must be a number from 1 to 65535.");
        QTest::newRow("port above range") << QStringLiteral("port") << QStringLiteral("65536") << QStringLiteral("The server port must be a number from 1 to 65535.");
        QTest::newRow("time-out 0") << QStringLiteral("timeout") << QStringLiteral("0")
                                    << QStringLiteral("The script time-out must be a number of seconds from 1 to 3600.");
    }

    void invalidInputRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QString interpreter;
        if (field == QLatin1String("interpreter")) {
            // not-executable makes a file without the execute bit; any other value names a path in
            // the temporary folder that is never created.
            interpreter = value == QLatin1String("not-executable") ? makeFile(QStringLiteral("perl-plain"), false)
                                                                   : m_dir.filePath(value);
            message = message.arg(interpreter);
        }
        bool stayedOpen = false;
        QWidget *focusTarget = nullptr;
        m_answer = [&](TEnvironmentOptionsForm &f) {
            // Shown so that isVisible after Apply tells whether the dialog stayed open.
            f.show();
            // Valid changes beside the faulty one must not slip through either.
            f.edIndexFiles->setText(QStringLiteral("only.html"));
            if (field == QLatin1String("interpreter")) {
                f.edCgiExecutable->setText(interpreter);
                focusTarget = f.edCgiExecutable;
            } else if (field == QLatin1String("port")) {
                f.edHttpServerPort->setValue(value.toInt());
                focusTarget = f.edHttpServerPort;
            } else {
                f.edCgiTimeOut->setValue(value.toInt());
                focusTarget = f.edCgiTimeOut;
            }
            f.btnApply->click();
            // A visible dialog with result 0 means Apply refused without closing it.
            stayedOpen = f.isVisible() && f.result() == 0;
            // The faulty control's page is brought up.
            const bool onPage = f.Pages()->currentWidget()->isAncestorOf(focusTarget);
            f.btnCancel->click();
            // Returns -1 when the page was not brought up, so the QCOMPARE on run fails; otherwise
            // Cancel has made the result Rejected.
            return onPage ? f.result() : -1;
        };
        QCOMPARE(run(), int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QCOMPARE(m_messages, QStringList{message});
        // The valid index files change was not stored either.
        QCOMPARE(GetConfiguration().IndexFiles, (QStringList{QStringLiteral("index.html"), QStringLiteral("start.htm")}));
        QCOMPARE(GetConfiguration().Port(), 18123);
        QCOMPARE(GetConfiguration().CgiTimeOut(), 45000);
    }

    void typedBlanksAndCase_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Blanks are dropped from lists and the URL, masks are lowered, and the interpreter path
        // keeps its blanks.
        QTest::newRow("index files") << QStringLiteral("edIndexFiles") << QStringLiteral("index.html, home.htm") << QStringLiteral("index.html,home.htm");
        QTest::newRow("external url") << QStringLiteral("edExternalServerUrl") << QStringLiteral("http://127.0.0.1/ a") << QStringLiteral("http://127.0.0.1/a");
        QTest::newRow("perl masks lower case") << QStringLiteral("edFilter") << QStringLiteral("*.PL; *.Cgi") << QStringLiteral("*.pl;*.cgi");
        QTest::newRow("interpreter keeps blanks") << QStringLiteral("edCgiExecutable") << QStringLiteral("/opt/My Perl/perl") << QStringLiteral("/opt/My Perl/perl");
    }

    void typedBlanksAndCase()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Built directly instead of through Execute, so the prompter is not involved; the edit is
        // found by its object name.
        TEnvironmentOptionsForm form(GetConfiguration());
        auto *line = form.findChild<QLineEdit *>(edit);
        QVERIFY(line);
        line->clear();
        // Typed key by key, so the result shows what the edit does with typed input.
        QTest::keyClicks(line, typed);
        QCOMPARE(line->text(), expected);
    }

    void headerShowsHintOfFocusedControl()
    {
        TEnvironmentOptionsForm form(GetConfiguration());
        form.show();
        form.activateWindow();
        // Focus, and with it the header hint, needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Pages()->setCurrentIndex(1);
        form.edHttpServerPort->setFocus();
        // QTRY_COMPARE waits, since the header may change only after focus events are processed.
        QTRY_COMPARE(form.headerComment(), QStringLiteral("Specify the port number for internal HTTP server"));
        form.Pages()->setCurrentIndex(0);
        form.edCgiExecutable->setFocus();
        QTRY_COMPARE(form.headerComment(), QStringLiteral("Specify the location for Perl Interpreter"));
    }

    // The syntax check without any interpreter sends the user to this dialog through the command.
    void syntaxCheckWithoutInterpreterOpensDialog()
    {
        const QString script = m_dir.filePath(QStringLiteral("check.pl"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("print 1;\n");
        }
        auto form = std::make_unique<TCustomMainForm>(TestServices::Get());
        // The run commands must be installed for acSyntaxCheck to exist.
        TRunCommands::Install(*form);
        QAction *options = form->Action(QStringLiteral("acEnvironmentOptions"));
        QVERIFY(options && options->isEnabled());
        QVERIFY(form->OpenDocument(script, false, 0));

        GetConfiguration().Cgi.clear();
        // PATH is emptied only around the trigger and restored before any check, so a failing
        // check cannot leave it empty for later tests.
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir emptyPath;
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        // Rejecting the dialog ends the check without changing the settings.
        m_answer = [](TEnvironmentOptionsForm &) { return int(QDialog::Rejected); };
        form->Action(QStringLiteral("acSyntaxCheck"))->trigger();
        qputenv("PATH", path);
        QCOMPARE(m_shown, 1);

        // And the menu command itself shows it.
        options->trigger();
        QCOMPARE(m_shown, 2);
        // Clears the modified flag so destroying the main form does not find the script as
        // changed.
        for (TEditorForm *document : form->Documents())
            document->Editor->setModified(false);
        form.reset();
    }

    // Apply through the menu command reaches the running internal server at once: interpreter,
    // default documents, Perl masks and time-out; the masks are in the settings file too.
    void applyReachesTheRunningServer()
    {
        auto form = std::make_unique<TCustomMainForm>(TestServices::Get());
        THttpModule &server = TestServices::Get().HttpModule();
        // The server takes the current settings first, so the later checks show only what Apply
        // passed on.
        TestServices::Get().ActiveProject().UpdateServerSettings();
        const QString perl = makeFile(QStringLiteral("perl-live"), true);
        m_answer = [&](TEnvironmentOptionsForm &f) {
            f.edCgiExecutable->setText(perl);
            f.edFilter->setText(QStringLiteral("*.pl;*.plx"));
            f.edIndexFiles->setText(QStringLiteral("home.html"));
            f.edCgiTimeOut->setValue(9);
            f.btnApply->click();
            return f.result();
        };
        form->Action(QStringLiteral("acEnvironmentOptions"))->trigger();
        QCOMPARE(m_shown, 1);
        QCOMPARE(server.Settings().InterpreterPath(), perl);
        QCOMPARE(server.Settings().IndexFiles(), QStringList{QStringLiteral("home.html")});
        QCOMPARE(server.Settings().PerlMasks(), QStringLiteral("*.pl;*.plx"));
        // 9 seconds reach the server as 9000 ms.
        QCOMPARE(server.CgiTimeOutMs(), 9000);
        // The masks are read straight from the settings file to show they were written at once.
        TIniFileEx file(GetConfiguration().SettingsFile().FileName());
        QCOMPARE(file.ReadString(QStringLiteral("Perl"), QStringLiteral("Filter"), QString()), QStringLiteral("*.pl;*.plx"));
        form.reset();
    }

    // A new port reaches the running server through the settings object; the old port is freed.
    void changedPortReachesRunningServer()
    {
        // The services tie the settings to their server.
        THttpModule *server = &TestServices::Get().HttpModule();
        TConfiguration &c = GetConfiguration();
        // A free port for the server to start on, checked to be in use before the change.
        const int oldPort = freePort();
        QVERIFY(oldPort > 0);
        c.SetPort(oldPort);
        // Restarts the server on the port now in the settings.
        QVERIFY(server->RestartServer(true));
        QCOMPARE(server->DefaultPort(), oldPort);
        QVERIFY(listening(oldPort));

        const int newPort = freePort();
        QVERIFY(newPort > 0 && newPort != oldPort);
        m_answer = [&](TEnvironmentOptionsForm &f) {
            // Same immediately invoked lambda as in showsStoredValues, so a failed check still
            // lets the callback apply.
            [&] { QCOMPARE(f.edHttpServerPort->value(), oldPort); }();
            f.edHttpServerPort->setValue(newPort);
            f.edCgiTimeOut->setValue(12);
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(run(), int(QDialog::Accepted));
        QVERIFY(server->IsRunning());
        QCOMPARE(server->DefaultPort(), newPort);
        QCOMPARE(server->CgiTimeOutMs(), 12000);
        QVERIFY(listening(newPort));
        // The old port no longer accepts connections once the server moved.
        QVERIFY(!listening(oldPort));

        // Stops the server so the next test does not find it running.
        server->RestartServer(false);
    }
};

QTEST_MAIN(tst_environmentOptions)
#include "tst_environmentOptions.moc"
