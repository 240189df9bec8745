/*
 * Drives the run windows through their public accessors: the output list that classes check and
 * request lines and emits jump signals on double-click, the bounded request list model, the script
 * parameters dialog with its switch menu, include-directory prompt and name/value grid, and the
 * log viewer that reads the configured log files. initTestCase isolates the user configuration,
 * sets up folders and starts the test services before any test runs, and cleanupTestCase ends
 * them. The prompter member answers every message box the windows raise, and folder prompts while
 * a test sets OnFolder.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Running/tvLogForm.h"
#include "Running/tvOutputForm.h"
#include "Running/tvRequestsPage.h"
#include "Running/tvScriptParametersForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "run/tvSyntaxCheck.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class tst_runWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void outputLines_data();
    void outputLines();
    void outputDoubleClick_data();
    void outputDoubleClick();
    void requestLinesInOutput();
    void requestListIsBounded();
    void parametersRoundTrip();
    void switchItems();
    void includeDirectory();
    void gridButtons();
    void gridColumnsFitTheDialog();
    void duplicateNameIsTakenBack();
    void logViewer_data();
    void logViewer();

private:
    // Holds the server.log files written by logViewer; QTemporaryDir removes the directory when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    QStringList m_messages;
};

void tst_runWindows::initTestCase()
{
    TestEnv::isolateUserConfig();
    // A failure here fails initTestCase, and Qt Test then runs none of the test functions.
    QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    TestServices::Get();
    QVERIFY(m_dir.isValid());
    // Every message is answered Ok and its text recorded, so no modal box blocks a test.
    m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
        m_messages << text;
        return TMessageAnswer::Ok;
    };
}

void tst_runWindows::cleanupTestCase()
{
    TestServices::End();
}

void tst_runWindows::outputLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("classes");
    // The last line names both an error and a warning and is still expected as olcError, so error
    // wins over warning.
    QTest::newRow("classes") << QStringList{"t.pl syntax OK", "syntax error at t.pl line 12, near \"}\"",
                                            "Warning here", "Useless use", "an error and a warning"}
                             << QStringList{"t.pl syntax OK", "syntax error at t.pl line 12, near \"}\"",
                                            "Warning here", "Useless use", "an error and a warning"}
                             << QList<int>{olcSuccess, olcError, olcWarning, olcOther, olcError};
    // Empty lines get no row; the two remaining plain lines are classed olcOther.
    QTest::newRow("empty-lines-left-out") << QStringList{"", "a", "", "b", ""} << QStringList{"a", "b"}
                                          << QList<int>{olcOther, olcOther};
}

void tst_runWindows::outputLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, classes);
    TOutputForm form;
    // The earlier line must not survive: the count check expects only the new lines, so ShowOutput
    // replaces the list rather than appending.
    form.ShowOutput({QStringLiteral("earlier")});
    form.ShowOutput(lines);
    QListWidget *list = form.MessageListBox();
    QCOMPARE(list->count(), shown.size());
    for (int i = 0; i < list->count(); ++i) {
        QCOMPARE(list->item(i)->text(), shown.at(i));
        QCOMPARE(list->item(i)->data(Qt::UserRole).toInt(), classes.at(i));
        // Equal cache keys mean the row carries the very icon ClassIcon returns for its class.
        QCOMPARE(list->item(i)->icon().cacheKey(), form.ClassIcon(classes.at(i)).cacheKey());
    }
    // The four pictures differ from one another.
    QSet<qint64> keys;
    // Class numbers 0 to 3 are taken to be the four classes; each is rendered at 16 pixels and its
    // image key collected.
    for (int c = 0; c < 4; ++c)
        keys << form.ClassIcon(c).pixmap(16).toImage().cacheKey();
    QCOMPARE(keys.size(), 4);
}

void tst_runWindows::outputDoubleClick_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("target"); // 0 = no signal
    QTest::newRow("reference") << "syntax error at /site/t.pl line 12, near \"}\"" << 12;
    QTest::newRow("no-reference") << "/site/t.pl had compilation errors." << 0;
    // "line" followed by no digits is not a reference, so no signal is expected.
    QTest::newRow("no-digits") << "oops at t.pl line x" << 0;
}

void tst_runWindows::outputDoubleClick()
{
    QFETCH(QString, line);
    QFETCH(int, target);
    TOutputForm form;
    form.resize(500, 200);
    form.show();
    // The form must be exposed so visualItemRect returns real geometry for the synthesized mouse
    // events.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ShowOutput({line});
    QSignalSpy activated(&form, &TOutputForm::LineActivated);
    QListWidget *list = form.MessageListBox();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // A single click before the double-click follows the event order of a real user, so the item
    // is current when the double-click arrives.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(activated.size(), target ? 1 : 0);
    if (target)
        QCOMPARE(activated.first().at(1).toInt(), target);
}

void tst_runWindows::requestLinesInOutput()
{
    TOutputForm form;
    form.resize(600, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ShowOutput({QStringLiteral("/s/t.pl syntax OK")});
    // Status 500 makes the summary row an error; the empty stderr line in the list gets no row.
    form.AddRequest(QStringLiteral("GET /a.pl \u2192 500, 3 ms"), 500,
                    {QStringLiteral("Use of uninitialized value $n at /s/a b.pl line 4, <$fh> line 1."), QString(),
                     QStringLiteral("died at /s/a b.pl line 5.")});
    QListWidget *list = form.MessageListBox();
    // The check's line stays; the request and its two non-empty lines come under it.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(1)->text(), QStringLiteral("GET /a.pl \u2192 500, 3 ms"));
    QCOMPARE(list->item(1)->icon().cacheKey(), form.ClassIcon(olcError).cacheKey());
    // "Use of uninitialized value" is classed as a warning.
    QCOMPARE(list->item(2)->icon().cacheKey(), form.ClassIcon(olcWarning).cacheKey());
    QCOMPARE(list->item(3)->icon().cacheKey(), form.ClassIcon(olcError).cacheKey()); // what ended the script

    // A line of a script's standard error names its file: the jump goes there, not to the checked document.
    QSignalSpy checked(&form, &TOutputForm::LineActivated);
    QSignalSpy requested(&form, &TOutputForm::FileLineActivated);
    const auto doubleClick = [list](int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(2);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().at(0).toString(), QStringLiteral("/s/a b.pl"));
    QCOMPARE(requested.first().at(1).toInt(), 4);
    doubleClick(1); // the summary names no place
    QCOMPARE(requested.size(), 1);
    // A request line never fires LineActivated, which belongs to lines of the checked document.
    QCOMPARE(checked.size(), 0);

    // A long session keeps the newest lines only.
    for (int i = 0; i < TOutputForm::cMaxItems; ++i)
        form.AddRequest(QStringLiteral("GET /n%1.pl").arg(i), 200, {});
    // 4 rows plus cMaxItems new requests exceed the cap by 4, so the four oldest rows, the check
    // and request lines, are dropped and row 0 is the first new request.
    QCOMPARE(list->count(), TOutputForm::cMaxItems);
    QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("GET /n%1.pl").arg(TOutputForm::cMaxItems - 1));
    QCOMPARE(list->item(0)->text(), QStringLiteral("GET /n0.pl"));
}

void tst_runWindows::requestListIsBounded()
{
    TRequestListModel model;
    // The loop runs cMaxRows + 1 times, one over the cap, so /r0 is dropped and rows run from /r1
    // to /r<cMaxRows>.
    for (int i = 0; i <= TRequestListModel::cMaxRows; ++i) {
        THttpRequestRecord record;
        record.Method = "GET";
        record.Target = "/r" + QByteArray::number(i);
        record.Status = 200;
        model.Add(record);
    }
    QCOMPARE(model.rowCount(), TRequestListModel::cMaxRows);
    QCOMPARE(model.index(0, TRequestListModel::colPath).data().toString(), QStringLiteral("/r1"));
    QCOMPARE(model.index(model.rowCount() - 1, TRequestListModel::colPath).data().toString(),
             QStringLiteral("/r%1").arg(TRequestListModel::cMaxRows));
}

void tst_runWindows::parametersRoundTrip()
{
    TScriptParametersForm form;
    // The dialog opens at this fixed size.
    QCOMPARE(form.size(), QSize(468, 362));
    // The fields are switches, script arguments, start directory, request method and parameters;
    // method 1 shows as POST, "b=x=y" splits at its first '=' into b and x=y, and "c=" keeps an
    // empty value.
    const TScriptParameters in{QStringLiteral("-w "), QStringLiteral("a b"), QStringLiteral("/tmp"), 1,
                               {QStringLiteral("a=1"), QStringLiteral("b=x=y"), QStringLiteral("c=")}};
    form.SetParameters(in);
    QCOMPARE(form.RequestTypeBox()->currentText(), QStringLiteral("POST"));
    QCOMPARE(form.ParameterGrid()->rowCount(), 3);
    QCOMPARE(form.ParameterGrid()->item(1, 1)->text(), QStringLiteral("x=y"));
    const TScriptParameters out = form.Parameters();
    QCOMPARE(out.Switches, in.Switches);
    QCOMPARE(out.ScriptArguments, in.ScriptArguments);
    QCOMPARE(out.StartDirectory, in.StartDirectory);
    QCOMPARE(out.RequestMethod, 1);
    QCOMPARE(out.Parameters, in.Parameters);
}

void tst_runWindows::switchItems()
{
    TScriptParametersForm form;
    form.SetParameters({QStringLiteral("-wT "), {}, {}, 0, {}});
    const QList<QAction *> items = form.SwitchMenu()->actions();
    auto item = [&](const QString &caption) -> QAction * {
        for (QAction *a : items)
            if (a->text() == caption)
                return a;
        return nullptr;
    };
    QVERIFY(item(QStringLiteral("Enable Taint checking (-T)")));
    // "-w" already occurs inside "-wT"; "-T" does not, and is added once however often it is chosen.
    item(QStringLiteral("Enable many useful warning (-w)"))->trigger();
    item(QStringLiteral("Enable Taint checking (-T)"))->trigger();
    item(QStringLiteral("Enable Taint checking (-T)"))->trigger();
    item(QStringLiteral("Enable all warnings (-W)"))->trigger();
    item(QStringLiteral("Enable all warnings (-W)"))->trigger();
    item(QStringLiteral("Disable all warnings (-X)"))->trigger();
    // Traced: -w leaves the text alone, the first -T appends "-T ", the second does nothing, -W is
    // appended once, then -X; each switch is appended with a trailing space.
    QCOMPARE(form.InterpreterArgumentsEdit()->text(), QStringLiteral("-wT -T -W -X "));
    // "List other arguments" hands over to the console runner.
    int listed = 0;
    form.SetListArgumentsHandler([&] { ++listed; });
    item(QStringLiteral("List other arguments"))->trigger();
    QCOMPARE(listed, 1);
}

void tst_runWindows::includeDirectory()
{
    TScriptParametersForm form;
    QString answer = QStringLiteral("/my lib");
    // The lambda captures answer by reference, so clearing it below turns the next prompt into a
    // cancel.
    m_prompter.OnFolder = [&](const QString &, const QString &) { return answer; };
    // Resets OnFolder on exit so later tests are not answered through a reference to this
    // function's local answer.
    const auto forget = qScopeGuard([this] { m_prompter.OnFolder = {}; });
    form.AddIncludeDirectory();
    form.AddIncludeDirectory();
    // Each chosen folder is appended again, quoted because it holds a space; unlike switches,
    // repeats are not filtered.
    QCOMPARE(form.InterpreterArgumentsEdit()->text(), QStringLiteral("-I \"/my lib\" -I \"/my lib\" "));
    answer.clear(); // cancelled
    form.AddIncludeDirectory();
    // An empty folder answer leaves the interpreter arguments unchanged.
    QCOMPARE(form.InterpreterArgumentsEdit()->text(), QStringLiteral("-I \"/my lib\" -I \"/my lib\" "));
}

void tst_runWindows::gridButtons()
{
    TScriptParametersForm form;
    form.DeleteParameter(); // nothing to delete
    QCOMPARE(form.ParameterGrid()->rowCount(), 0);
    // AddParameter creates the cells of a new row, so item() below does not return null.
    form.AddParameter();
    form.ParameterGrid()->item(0, 0)->setText(QStringLiteral("a"));
    form.ParameterGrid()->item(0, 1)->setText(QStringLiteral("1"));
    form.AddParameter();
    form.ParameterGrid()->item(1, 0)->setText(QStringLiteral("b"));
    // A name with an empty value is written as "b=".
    QCOMPARE(form.Parameters().Parameters, (QStringList{"a=1", "b="}));
    // DeleteParameter removes the current row, here the first.
    form.ParameterGrid()->setCurrentCell(0, 0);
    form.DeleteParameter();
    QCOMPARE(form.Parameters().Parameters, QStringList{"b="});
    form.ClearParameters();
    QVERIFY(form.Parameters().Parameters.isEmpty());
}

// The grid's columns fit the dialog: both are in view, the Name column from the left edge, and
// nothing scrolls sideways, also after moving to the Value cell of a long value.
void tst_runWindows::gridColumnsFitTheDialog()
{
    TScriptParametersForm form;
    // One parameter whose value is 300 characters long, wider than the dialog.
    form.SetParameters({{}, {}, {}, 0, {QStringLiteral("name=") + QString(300, QLatin1Char('v'))}});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableWidget *grid = form.ParameterGrid();
    // The grid sits on a tab page; making that page current is what lets it become visible, which
    // QTRY_VERIFY waits for.
    form.findChild<QTabWidget *>()->setCurrentWidget(grid->parentWidget());
    QTRY_VERIFY(grid->isVisible());
    const int viewport = grid->viewport()->width();
    QVERIFY(grid->columnWidth(0) > 0 && grid->columnWidth(1) > 0);
    QVERIFY2(grid->columnWidth(0) + grid->columnWidth(1) <= viewport,
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(grid->columnWidth(0)).arg(grid->columnWidth(1)).arg(viewport)));
    QVERIFY(grid->geometry().right() <= form.width());
    grid->setCurrentCell(0, 1);
    grid->scrollTo(grid->model()->index(0, 1));
    QCOMPARE(grid->columnViewportPosition(0), 0);
    // A maximum of 0 means the horizontal scroll bar has no range at all.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
}

void tst_runWindows::duplicateNameIsTakenBack()
{
    TScriptParametersForm form;
    form.SetParameters({{}, {}, {}, 0, {QStringLiteral("a=1"), QStringLiteral("b=2")}});
    // Renaming row 1 to the name row 0 already has is undone at once.
    form.ParameterGrid()->item(1, 0)->setText(QStringLiteral("a"));
    QCOMPARE(form.ParameterGrid()->item(1, 0)->text(), QStringLiteral("b"));
    // A distinct name is accepted and the row keeps its value 2.
    form.ParameterGrid()->item(1, 0)->setText(QStringLiteral("c"));
    QCOMPARE(form.Parameters().Parameters, (QStringList{"a=1", "c=2"}));
}

void tst_runWindows::logViewer_data()
{
    QTest::addColumn<bool>("errorLog");
    QTest::addColumn<QByteArray>("content"); // "-" = no file configured
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("error-log-not-set") << true << QByteArray("-")
                                       << QStringList{"Unable to find Error Log! Please check environment options"};
    QTest::newRow("access-log-not-set") << false << QByteArray("-")
                                        << QStringList{"Unable to find Access Log! Please check environment options"};
    // An empty log file still shows the header line.
    QTest::newRow("empty-error-log") << true << QByteArray() << QStringList{"LAST PART OF ERROR LOG"};
    // The CRLF endings are stripped; the lines follow the header in file order.
    QTest::newRow("small-access-log") << false << QByteArray("GET / 200\r\nGET /x 404\r\n")
                                      << QStringList{"LAST PART OF ACCESS LOG", "GET / 200", "GET /x 404"};
}

void tst_runWindows::logViewer()
{
    QFETCH(bool, errorLog);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QString path;
    // The "-" marker leaves path empty, which is how an unset log is configured.
    if (content != "-") {
        path = m_dir.filePath(QStringLiteral("server.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    (errorLog ? GetConfiguration().ErrorLog : GetConfiguration().AccessLog) = path;
    TLogForm form;
    (errorLog ? form.ErrorLogAction() : form.AccessLogAction())->trigger();
    QStringList shown;
    for (int i = 0; i < form.LogListBox()->count(); ++i)
        shown << form.LogListBox()->item(i)->text();
    QCOMPARE(shown, expected);
}

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(tst_runWindows)
#include "tst_runWindows.moc"
