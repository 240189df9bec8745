/*
 * Tests the information dialog: its fixed size and layout, how InformationAddressToUrl picks a URL
 * scheme from an address, and that ShowInformation shows a file's page, sends the browser to
 * about:blank on OK and deletes the dialog. The modal case queues a zero-delay timer before the
 * blocking call, so the timer's lambda runs inside the dialog's own event loop and has to end that
 * dialog for ShowInformation to return.
 */
#include "../tests/support/TestEnv.h"
#include "Widgets/tvInformationForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

class TestInformationForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void layout()
    {
        TInformationForm form;
        QCOMPARE(form.size(), QSize(458, 356));
        // The browser must end above cBrowserHeight and the OK button must start at or below it,
        // so the two never overlap.
        QVERIFY(form.browser()->geometry().bottom() < TInformationForm::cBrowserHeight);
        QVERIFY(form.okButton()->geometry().top() >= TInformationForm::cBrowserHeight);
        QCOMPARE(form.okButton()->text(), QStringLiteral("OK"));
    }

    void addressForms_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("scheme");
        // Each row pairs an address form with the scheme expected back: a web address keeps http,
        // a path starting ":/" becomes qrc, and about:blank stays about.
        QTest::newRow("web address") << QStringLiteral("http://127.0.0.1/x.html") << QStringLiteral("http");
        QTest::newRow("resource") << QStringLiteral(":/help/about.html") << QStringLiteral("qrc");
        QTest::newRow("blank") << QStringLiteral("about:blank") << QStringLiteral("about");
    }
    void addressForms()
    {
        QFETCH(QString, address);
        QFETCH(QString, scheme);
        QCOMPARE(InformationAddressToUrl(address).scheme(), scheme);
    }

    void showsFileThenEmptiesAndReleases()
    {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("info.html"));
        QVERIFY(TestEnv::writeFile(page, "<html><head><title>Licence terms</title></head><body>text</body></html>"));

        // The timer only records what the dialog shows and always closes it; the checks follow.
        QPointer<TInformationForm> seen;
        QString caption, pageTitle;
        QUrl urlWhenFinished;
        bool okPressed = false;
        // Runs once the modal loop of ShowInformation processes events; any other modal dialog
        // found there is rejected so the test cannot hang.
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TInformationForm *>(QApplication::activeModalWidget());
            if (!seen) {
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            caption = seen->windowTitle();
            // Polls up to 15 seconds for the page's title element to load; a timeout only warns,
            // and the title comparison below then fails.
            if (!QTest::qWaitFor([&] { return seen->browser()->title() == QLatin1String("Licence terms"); }, 15000))
                qWarning("the page did not load in time");
            pageTitle = seen->browser()->title();
            // A direct connection records the URL synchronously while finished is emitted, before
            // the dialog is deleted.
            connect(seen.data(), &QDialog::finished, seen.data(), [&] { urlWhenFinished = seen->browser()->url(); },
                    Qt::DirectConnection);
            seen->okButton()->click();
            okPressed = true;
        });
        ShowInformation(QStringLiteral("Licence"), page);
        QVERIFY(okPressed);
        QCOMPARE(caption, QStringLiteral("Licence"));
        QCOMPARE(pageTitle, QStringLiteral("Licence terms"));
        // After OK the browser is sent to about:blank before the window goes.
        QCOMPARE(urlWhenFinished, QUrl(QStringLiteral("about:blank")));
        // The QPointer becomes null only when the dialog object is destroyed, so this proves
        // ShowInformation released it rather than just hiding it.
        QVERIFY(seen.isNull());
    }
};

int main(int argc, char *argv[])
{
    // The embedded browser needs shared GL contexts, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestInformationForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_informationForm.moc"
