#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Errors/tvApplication.h"
#include "Errors/tvExceptionForm.h"
#include "Documents/tvEditorForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <stdexcept>

namespace {

struct TDiskFull : std::runtime_error
{
    TDiskFull() : std::runtime_error("No space left on device") {}
};

[[gnu::noinline]] void failToWrite() { throw TDiskFull(); }

// What a report showed, taken while it was open.
struct TShownReport
{
    QString caption;
    QString summary;
    QString details;
    QString report;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Unhandled errors end in the report (answered by the test's prompter), which can be saved and
// mailed; the program goes on afterwards.
class tst_exceptionForm : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;
    QList<TShownReport> m_reports;
    QStringList m_errorBoxes;

    // Records each report with its details completed; `during` runs while the report is open.
    void recordReports(std::function<void(TExceptionForm &)> during = {})
    {
        m_prompter.OnDialogOf<TExceptionForm>([this, during](TExceptionForm &form) {
            form.CompleteDetails();
            m_reports << TShownReport{form.windowTitle(), form.TextMemo()->toPlainText(),
                                      form.DetailsMemo()->toPlainText(), form.ReportText()};
            if (during)
                during(form);
            return int(QDialog::Accepted);
        });
    }

private:
    // A report for a file that could not be written, on screen; its details complete after showing.
    static void showFileError(TExceptionForm &form)
    {
        TReportedError error;
        error.ClassName = QStringLiteral("TFileError");
        error.Message = QStringLiteral("Cannot write");
        form.Fill(error);
        form.show();
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Ambrix"));
    }
    void init()
    {
        TestServices::Get();
        m_reports.clear();
        m_errorBoxes.clear();
        m_prompter.OnMessage = [this](TMessageKind kind, const QString &text, const QString &, bool) {
            if (kind == TMessageKind::Error)
                m_errorBoxes << text;
            return TMessageAnswer::Ok;
        };
    }
    void cleanup()
    {
        m_prompter.OnDialogOf<TExceptionForm>({});
        m_prompter.OnMessage = {};
        m_prompter.OnSaveFileName = {};
        TExceptionForm::SetUrlOpener({});
        TestServices::End();
        QFile::remove(UserFolder() + QStringLiteral("settings.dat"));
    }

    void errorFromAnEventHandlerIsReported_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("summaryEnd");
        QTest::addColumn<bool>("hasMessageLine");
        QTest::newRow("derived error") << 0 << "(anonymous namespace)::TDiskFull" << "\nNo space left on device." << true;
        QTest::newRow("standard error with line feeds") << 1 << "std::logic_error" << "\nfirst\nsecond." << true;
        QTest::newRow("not an error object") << 2 << "int" << "\nint" << false;
    }
    void errorFromAnEventHandlerIsReported()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        QFETCH(QString, summaryEnd);
        QFETCH(bool, hasMessageLine);
        recordReports();
        bool laterEventRan = false;
        QTimer::singleShot(0, this, [kind] {
            switch (kind) {
            case 0: failToWrite(); break;
            case 1: throw std::logic_error("first\nsecond");
            default: throw 42;
            }
        });
        QTimer::singleShot(20, this, [&laterEventRan] { laterEventRan = true; });
        QTRY_COMPARE(m_reports.size(), 1);
        QTRY_VERIFY(laterEventRan); // the program goes on after the report
        const TShownReport &r = m_reports.first();
        QCOMPARE(r.caption, QStringLiteral("Ambrix - application error"));
        QVERIFY2(r.summary.endsWith(summaryEnd), qPrintable(r.summary));
        QVERIFY(r.details.contains(QStringLiteral("Exception class: ") + className));
        QCOMPARE(r.details.contains(QStringLiteral("Exception message: ")), hasMessageLine);
        // The throw site was recorded and is named, not only where the error was caught.
        QVERIFY(r.details.contains(QStringLiteral("Exception address: ")));
        const QStringList lines = r.details.split(QLatin1Char('\n'));
        const qsizetype stack = lines.indexOf(QStringLiteral("Exception stack"));
        QVERIFY(stack > 0);
        QVERIFY(lines.value(stack + 1).startsWith(QStringLiteral("Stack list, generated ")));
        // Its innermost frame is the throw in this program, not the report or the event loop.
        QVERIFY2(lines.value(stack + 2).contains(QStringLiteral("{tst_exceptionForm}")), qPrintable(lines.value(stack + 2)));
        QVERIFY(!lines.value(stack + 2).contains(QStringLiteral("__cxa_throw")));
        for (const char *part : {"Main thread ID = ", "Call stack for main thread", "System   : ", "Processor: ",
                                 "Memory: ", "Display  : ", "List of loaded modules:"})
            QVERIFY2(r.details.contains(QLatin1String(part)), part);
        QVERIFY(!r.report.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        QVERIFY(m_errorBoxes.isEmpty());
    }

    void errorWhileAReportIsOpenGoesToAPlainBox()
    {
        bool secondShown = false;
        recordReports([this, &secondShown](TExceptionForm &) {
            const qsizetype boxes = m_errorBoxes.size();
            QTimer::singleShot(0, [] { throw std::runtime_error("Second failure"); });
            secondShown = QTest::qWaitFor([this, boxes] { return m_errorBoxes.size() > boxes; }, 15000);
            ReportError(QStringLiteral("Third failure"));
        });
        ReportError(QStringLiteral("First failure"));
        QVERIFY(secondShown);
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_errorBoxes, (QStringList{QStringLiteral("Second failure"), QStringLiteral("Third failure")}));
        QVERIFY(!ReportInProgress());
        ReportError(QStringLiteral("Next failure")); // once closed, reports work again
        QCOMPARE(m_reports.size(), 2);
    }

    void workerThreadErrorIsReportedOnTheUserInterfaceThread()
    {
        recordReports();
        QThread worker;
        worker.setObjectName(QStringLiteral("upload worker"));
        QObject receiver;
        receiver.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(&receiver, [] { throw std::runtime_error("Upload failed"); }, Qt::QueuedConnection);
        QTRY_COMPARE(m_reports.size(), 1);
        worker.quit();
        QVERIFY(worker.wait(5000));
        QVERIFY(m_reports.first().details.contains(QStringLiteral("Thread: upload worker")));
        QVERIFY(!m_reports.first().details.contains(QStringLiteral("Exception address")));
    }

    // A command that meets a file error does not handle it itself: it ends in the report, not in a
    // message box, and the document stays as it was.
    void fileErrorOfACommandReachesTheReport()
    {
        QTemporaryDir dir;
        recordReports();
        const QString path = dir.filePath(QStringLiteral("a.pl"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("print 1;\n");
        file.close();
        TCustomMainForm window(TestServices::Get());
        const QString target = dir.filePath(QStringLiteral("missing/b.pl"));
        m_prompter.OnSaveFileName = [&](const TFileQuestion &) { return target; };
        TEditorForm *document = window.OpenDocument(path, false, 0);
        QVERIFY(document);
        window.Action(QStringLiteral("acSaveAs"))->trigger();
        QVERIFY(!QFile::exists(target));
        QCOMPARE(document->FileName(), path);
        QCOMPARE(m_reports.size(), 1);
        QVERIFY(m_errorBoxes.isEmpty());
        QVERIFY2(m_reports.first().summary.contains(QStringLiteral("b.pl")), qPrintable(m_reports.first().summary));
        QVERIFY(m_reports.first().details.contains(QStringLiteral("Exception class: TFileError")));
    }

    void noLogInDataInTheReport()
    {
        recordReports();
        ReportError(QStringLiteral("Cannot upload to ftp://deploy:S3cr3t@ftp.example.org/www/index.pl"));
        QCOMPARE(m_reports.size(), 1);
        for (const QString &text : {m_reports.first().summary, m_reports.first().details, m_reports.first().report}) {
            QVERIFY(!text.contains(QStringLiteral("deploy")));
            QVERIFY(!text.contains(QStringLiteral("S3cr3t")));
            QVERIFY(text.contains(QStringLiteral("ftp://***@ftp.example.org/www/index.pl")));
        }
    }

    // Shown the real way: the details complete once the dialog is up, then save twice to one log.
    void saveAppendsEachReportToTheLog()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("report.log"));
        QString proposed;
        m_prompter.OnSaveFileName = [&](const TFileQuestion &question) {
            proposed = question.Path;
            return log;
        };
        bool disabledBeforeShowing = false;
        bool enabledAfterShowing = false;
        m_prompter.OnDialogOf<TExceptionForm>([&](TExceptionForm &form) {
            disabledBeforeShowing = !form.SaveBtn()->isEnabled() && !form.SendBtn()->isEnabled();
            form.show();
            enabledAfterShowing = QTest::qWaitFor([&] { return form.SaveBtn()->isEnabled() && form.SendBtn()->isEnabled(); });
            form.SaveBtn()->click();
            form.SaveBtn()->click();
            form.close();
            return int(QDialog::Accepted);
        });
        ReportError(QStringLiteral("Unable to create directory"));
        QVERIFY(disabledBeforeShowing);
        QVERIFY(enabledAfterShowing);
        QVERIFY2(proposed.endsWith(QStringLiteral("/tst_exceptionForm-exception-")
                                   + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log")),
                 qPrintable(proposed));
        const QString text = QString::fromUtf8(readFile(log));
        QCOMPARE(text.count(QStringLiteral("Unable to create directory.")), 2 * 2); // summary and details, twice
        QCOMPARE(text.count(QStringLiteral("List of loaded modules:")), 2);
        QVERIFY(text.startsWith(QStringLiteral("==== ")));
        QCOMPARE(text.section(QStringLiteral("\r\n"), 0, 0).size(), 78);
        QVERIFY(m_errorBoxes.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList{QStringLiteral("report.log")}); // no leftovers
    }

    void saveFailureShowsAPlainBox()
    {
        QTemporaryDir dir;
        m_prompter.OnSaveFileName = [&](const TFileQuestion &) { return dir.filePath(QStringLiteral("missing/report.log")); };
        recordReports([](TExceptionForm &form) { form.SaveBtnClick(); });
        ReportError(QStringLiteral("Disk error"));
        QCOMPARE(m_errorBoxes.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/report.log"))));
    }

    void sendOpensTheMailProgram_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("address");
        QTest::newRow("default address") << QString() << TExceptionForm::cDefaultMailAddress;
        QTest::newRow("address from the settings") << "qa@example.org" << "qa@example.org";
    }
    void sendOpensTheMailProgram()
    {
        QFETCH(QString, setting);
        QFETCH(QString, address);
        if (!setting.isEmpty())
            GetConfiguration().SettingsFile().WriteString(QStringLiteral("ErrorReport"), QStringLiteral("MailAddress"), setting);
        QList<QUrl> opened;
        TExceptionForm::SetUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        QString report;
        recordReports([&](TExceptionForm &form) {
            report = form.ReportText();
            form.SendBtnClick();
        });
        ReportError(QStringLiteral("Cannot read a & b = c"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("mailto"));
        QCOMPARE(opened.first().path(), address);
        const QUrlQuery query(opened.first());
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("bug report"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), report);
        QVERIFY(m_errorBoxes.isEmpty());
    }

    void sendWithoutAMailProgramSaysSo()
    {
        TExceptionForm::SetUrlOpener([](const QUrl &) { return false; });
        recordReports([](TExceptionForm &form) { form.SendBtnClick(); });
        ReportError(QStringLiteral("Disk error"));
        QCOMPARE(m_errorBoxes.size(), 1);
    }

    void detailsToggleKeepsTheUsersHeight()
    {
        TExceptionForm form;
        showFileError(form);
        QTRY_VERIFY(form.DetailsCompleted());
        const int hidden = form.height();
        QCOMPARE(form.DetailsBtn()->text(), QStringLiteral("&Details >>"));
        QVERIFY(!form.DetailsMemo()->isEnabled());

        form.DetailsBtn()->click();
        QCOMPARE(form.DetailsBtn()->text(), QStringLiteral("<< &Details"));
        QVERIFY(form.DetailsMemo()->isEnabled());
        QVERIFY(form.height() >= hidden + 100);
        form.resize(form.width(), hidden + 333); // the user drags it taller
        QCOMPARE(form.height(), hidden + 333);

        form.DetailsBtn()->click();
        QCOMPARE(form.height(), hidden);
        QCOMPARE(form.minimumHeight(), hidden);
        QCOMPARE(form.maximumHeight(), hidden);

        form.DetailsBtn()->click();
        QCOMPARE(form.height(), hidden + 333);
    }

    void ctrlCCopiesTheWholeReportWithDetailsHidden()
    {
        TExceptionForm form;
        showFileError(form);
        QTRY_VERIFY(form.DetailsCompleted());
        QVERIFY(!form.DetailsShown());
        QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("There was an error during the execution of this program.")));
        QVERIFY(copied.contains(QStringLiteral("Cannot write.\r\n") + QString(78, QLatin1Char('-'))));
        QVERIFY(copied.contains(QStringLiteral("List of loaded modules:")));
    }
};

// The report hook lives in the application object, so this test runs under the program's own.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    tst_exceptionForm test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_exceptionForm.moc"
