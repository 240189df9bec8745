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
        QVERIFY(form.browser()->geometry().bottom() < TInformationForm::cBrowserHeight);
        QVERIFY(form.okButton()->geometry().top() >= TInformationForm::cBrowserHeight);
        QCOMPARE(form.okButton()->text(), QStringLiteral("OK"));
    }

    void addressForms_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("scheme");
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
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Licence terms</title></head><body>text</body></html>");
        file.close();

        QPointer<TInformationForm> seen;
        QString caption, pageTitle;
        bool okPressed = false;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TInformationForm *>(QApplication::activeModalWidget());
            QVERIFY(seen);
            caption = seen->windowTitle();
            QTRY_COMPARE_WITH_TIMEOUT(seen->browser()->title(), QStringLiteral("Licence terms"), 15000);
            pageTitle = seen->browser()->title();
            // After OK the browser is sent to about:blank before the window goes.
            connect(seen.data(), &QDialog::finished, seen.data(),
                    [&] { QCOMPARE(seen->browser()->url(), QUrl(QStringLiteral("about:blank"))); }, Qt::DirectConnection);
            seen->okButton()->click();
            okPressed = true;
        });
        ShowInformation(QStringLiteral("Licence"), page);
        QVERIFY(okPressed);
        QCOMPARE(caption, QStringLiteral("Licence"));
        QCOMPARE(pageTitle, QStringLiteral("Licence terms"));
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
