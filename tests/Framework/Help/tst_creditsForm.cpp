/*
 * Checks the about box, both when it is reached through the main window's About command and when
 * it is built directly with a product name and a version. The shared prompter stands in for the
 * dialog's run: it reads the labels, clicks the links and returns a result, so no window waits for
 * a user. Hooks on the window and on the form record the opened addresses. `initTestCase` must run
 * first, because it points the program at an isolated user folder. `cleanup` clears the hooks,
 * ends the services and deletes the settings files, so each test starts from the defaults.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Help/tvCreditsForm.h"
#include "Widgets/tvInformationForm.h"
#include "settings/tvConfiguration.h"
#include "tvMainForm.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

// The version the build declares, read where the build reads it.
QString projectVersion()
{
    // The version is read from the build file under the source folder, so the expected label
    // follows the build without being written into the test.
    QFile file(TestEnv::sourceDir() + QStringLiteral("/CMakeLists.txt"));
    // An unreadable file gives an empty version, and the first test then fails at its non-empty
    // check.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The capture takes the digits and dots after the declaration, so "project(Ambrix VERSION
    // 1.2.3" gives "1.2.3".
    const auto match = QRegularExpression(QStringLiteral("project\\(Ambrix VERSION ([0-9.]+)")).match(QString::fromUtf8(file.readAll()));
    // With no match, the capture is an empty string.
    return match.captured(1);
}

} // namespace

// The about box: product name and version, the two links and the ways to close it.
class tst_creditsForm : public QObject
{
    Q_OBJECT
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        // The folders are set up from the program's own binary path; the user folder used by
        // `cleanup` depends on this.
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    // Each test gets a fresh set of services, which `cleanup` ends again.
    void init() { TestServices::Get(); }
    void cleanup()
    {
        // Empty handlers are installed so that a box opened by a later test is not answered by
        // this test's lambdas, which capture locals that are gone by then.
        m_prompter.OnDialogOf<TCreditsForm>({});
        TCreditsForm::SetInformationOpener({});
        TestServices::End();
        // Deleting the stored settings means the next test loads the defaults.
        QFile::remove(UserFolder() + QStringLiteral("settings.dat"));
        QFile::remove(UserFolder() + QStringLiteral("keymapping.dat"));
    }

    // The About command of the product's window opens the box with the name and the build's version;
    // its hot area opens the home page through the window, the link the credits page.
    void aboutCommandShowsNameVersionAndLinks()
    {
        const QString version = projectVersion();
        QVERIFY(!version.isEmpty());
        TMainForm window(TestServices::Get());
        QList<QUrl> opened;
        // The opener records the address instead of launching it and reports success.
        window.SetUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        QStringList informationShown;
        // The information opener is static on the form, so it is reset in `cleanup`.
        TCreditsForm::SetInformationOpener([&](const QString &title, const QString &address) {
            informationShown << title << address;
        });
        QString product;
        QString versionText;
        bool linkVisible = false;
        int runs = 0;
        // The handler runs in place of the box's event loop; its return value becomes the dialog's
        // result.
        m_prompter.OnDialogOf<TCreditsForm>([&](TCreditsForm &form) {
            ++runs;
            product = form.ProductLabel()->text();
            versionText = form.VersionLabel()->text();
            // The link counts only if it is visible inside the form and its text carries the legal
            // notices caption.
            linkVisible = form.InfoLabel()->isVisibleTo(&form) && form.InfoLabel()->text().contains(QStringLiteral("Legal Notices"));
            QTest::mouseClick(form.Label5(), Qt::LeftButton);
            // The click is placed at (10, 10) so that it lands on the link text near the label's
            // corner.
            QTest::mouseClick(form.InfoLabel(), Qt::LeftButton, {}, QPoint(10, 10));
            return int(QDialog::Accepted);
        });
        QAction *about = window.Action(QStringLiteral("acCredits"));
        QCOMPARE(about->text(), QStringLiteral("&About Ambrix..."));
        QVERIFY(about->isEnabled());
        about->trigger();
        // Exactly one run shows that triggering the command opens the box once.
        QCOMPARE(runs, 1);
        QCOMPARE(product, QStringLiteral("Ambrix"));
        QCOMPARE(versionText, QStringLiteral("version ") + version);
        QVERIFY(linkVisible);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https")); // the maker's home page
        QCOMPARE(informationShown, (QStringList{QStringLiteral("Credits"), TCreditsForm::cCreditsAddress}));
    }

    void withoutVersionTheLabelEndsAfterTheWord()
    {
        TCreditsForm form(QStringLiteral("Ambrix"), QString());
        // An empty version still leaves the word and its trailing space.
        QCOMPARE(form.VersionLabel()->text(), QStringLiteral("version "));
        QCOMPARE(form.size(), QSize(TCreditsForm::cWidth, TCreditsForm::cHeight));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!form.InfoLabel()->isVisibleTo(&form)); // a link only once the command makes it one
    }

    // The box names the build and what it runs on: the date and the versions loaded at run time,
    // all inside the picture.
    void buildFactsShown()
    {
        TCreditsForm form(QStringLiteral("Ambrix"), QStringLiteral("1.2.3"));
        const QString facts = form.BuildLabel()->text();
        // The facts must begin with a build date in the form 2024-01-31, followed by a line break.
        QVERIFY2(QRegularExpression(QStringLiteral("^Built \\d{4}-\\d{2}-\\d{2}\n")).match(facts).hasMatch(), qPrintable(facts));
        for (const QString &part : {QStringLiteral("Qt %1").arg(QLatin1String(qVersion())),
                                    QStringLiteral("Qt WebEngine "), QStringLiteral("QScintilla "),
                                    QStringLiteral("GNU libmicrohttpd "), QStringLiteral("Nettle ")})
            QVERIFY2(facts.contains(part), qPrintable(facts));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect shown = form.BuildLabel()->geometry();
        QVERIFY(form.rect().contains(shown));
        // The label's height for its current width must not exceed the height it was given;
        // otherwise the text would be cut off.
        QVERIFY2(form.BuildLabel()->heightForWidth(shown.width()) <= shown.height(), "the facts do not fit");
        QVERIFY(!shown.intersects(form.Button1()->geometry()));
    }

    void escapeAndEnterClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    }
    void escapeAndEnterClose()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        TCreditsForm form(QStringLiteral("Ambrix"), QStringLiteral("1.2.3"));
        form.open();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key(key));
        // Closing after the key press may happen on a later event, so the check is retried until
        // the form is hidden.
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), result);
    }

    // The credits page is in the program and names each library with its licence.
    void creditsPageNamesTheLibrariesAndLicences()
    {
        TCreditsForm form(QStringLiteral("Ambrix"), QString()); // registers the page
        // Building the form registers the page, so the address resolves to the resource URL.
        QCOMPARE(InformationAddressToUrl(TCreditsForm::cCreditsAddress), QUrl(QStringLiteral("qrc:/credits/CREDITS.html")));
        QFile page(TCreditsForm::cCreditsAddress);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        const QList<QPair<QString, QString>> entries{
            {QStringLiteral("Qt 6"), QStringLiteral("GNU Lesser General Public License version 3")},
            {QStringLiteral("QScintilla"), QStringLiteral("GNU General Public License version 3")},
            {QStringLiteral("GNU libmicrohttpd"), QStringLiteral("GNU Lesser General Public License version 2.1 or later")},
            {QStringLiteral("Nettle"), QStringLiteral("GNU Lesser General Public License version 3 or later")},
        };
        for (const auto &[name, licence] : entries) {
            // Each library is found by the text of its link, which opens in a new window.
            const qsizetype at = html.indexOf(QStringLiteral("target=\"_blank\">") + name + QStringLiteral("</a>"));
            QVERIFY2(at >= 0, qPrintable(name));
            // The licence must appear between the library's link and the next rule, so one entry's
            // licence cannot satisfy the check for another.
            const qsizetype next = html.indexOf(QStringLiteral("<hr>"), at);
            QVERIFY2(html.mid(at, next - at).contains(licence), qPrintable(name));
        }
        QVERIFY(html.contains(QStringLiteral("All Rights Reserved.")));
        QVERIFY(html.contains(QStringLiteral("All trademarks are property of their respective owners.")));
    }
};

QTEST_MAIN(tst_creditsForm)
#include "tst_creditsForm.moc"
