/*
 * Tests the helpers that decide how a file is previewed. GetPreviewUrl builds the browser URL from
 * a TPreviewUrlInput, and SplitLocalUrl splits a local server URL into host and base path.
 * PreviewPlaceFor picks the folder a file is served from and flags files outside the document
 * root. IsTooWideToServe refuses folders at or above the home folder. The URL tests are pure
 * string work, while the place and width tests build real folders and a symbolic link in a
 * temporary folder so that canonical paths are compared.
 */
#include "run/tvPreviewUrl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_tvPreviewUrl : public QObject
{
    Q_OBJECT

private slots:
    void previewUrl_data();
    void previewUrl();
    void splitLocalUrl_data();
    void splitLocalUrl();
    void previewPlace_data();
    void previewPlace();
    void tooWideToServe_data();
    void tooWideToServe();
};

void tst_tvPreviewUrl::previewUrl_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("localUrl");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("remoteUrl");
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<QString>("remoteName");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    QTest::newRow("internal-get") << false << int(pskInternal) << "http://127.0.0.1" << 8080 << "/site/"
                                  << "/site/cgi/test.pl" << "" << "" << "" << "" << 0 << "?a=1"
                                  << "http://127.0.0.1:8080/cgi/test.pl?a=1";
    QTest::newRow("internal-run-copy") << false << int(pskInternal) << "http://127.0.0.1" << 8080 << "/site/"
                                       << "/site/cgi/test~tmp~.pl" << "" << "" << "" << "" << 0 << "?a=1"
                                       << "http://127.0.0.1:8080/cgi/test~tmp~.pl?a=1";
    // A port inside LocalUrl gives way to Port (81 becomes 8085), while its path /dev stays as the
    // base in front of the file's path.
    QTest::newRow("internal-port-and-path") << false << int(pskInternal) << "http://127.0.0.1:81/dev" << 8085
                                            << "/site/" << "/site/x/index.pl" << "" << "" << "" << "" << 0 << ""
                                            << "http://127.0.0.1:8085/dev/x/index.pl";
    // RequestMethod 1 leaves the query out, while 0 appends it. A root without a trailing slash
    // and a LocalUrl ending in one still give a single slash between the parts.
    QTest::newRow("internal-post-no-query") << false << int(pskInternal) << "http://localhost/" << 9000 << "/site"
                                            << "/site/t.pl" << "" << "" << "" << "" << 1 << "a=1&b=2"
                                            << "http://localhost:9000/t.pl";
    QTest::newRow("internal-no-scheme") << false << int(pskInternal) << "127.0.0.1" << 8080 << "/site/"
                                        << "/site/a b.html" << "" << "" << "" << "" << 0 << ""
                                        << "http://127.0.0.1:8080/a b.html";
    // External server: LocalUrl and Port play no part, and ServerUrl is the base instead.
    QTest::newRow("external") << false << int(pskExternal) << "http://ignored" << 8080 << "/var/www/"
                              << "/var/www/cgi-bin/t.pl" << "http://127.0.0.1:80/" << "" << "" << "" << 0 << "?q=x"
                              << "http://127.0.0.1:80/cgi-bin/t.pl?q=x";
    // Backslashes in ServerUrl become slashes, and its trailing separator merges with the file
    // path's leading one.
    QTest::newRow("external-backslashes") << false << int(pskExternal) << "" << 0 << "/var/www/"
                                          << "/var/www/t.pl" << "http://host\\base\\" << "" << "" << "" << 0 << ""
                                          << "http://host/base/t.pl";
    // No server: the result is a file URL of the local path, with the GET query still appended.
    QTest::newRow("none") << false << int(pskNone) << "" << 8080 << "/site/" << "/site/page.html" << "" << ""
                          << "" << "" << 0 << "?a=1" << "file:///site/page.html?a=1";
    // Remote document: the local fields are ignored, and RemoteName's path below RemotePath is
    // appended to RemoteUrl whatever the server kind.
    QTest::newRow("remote") << true << int(pskInternal) << "" << 8080 << "/site/" << "/ignored"
                            << "" << "http://www.example.org" << "/public_html/" << "/public_html/x/index.pl" << 0
                            << "" << "http://www.example.org/x/index.pl";
    // RemotePath is matched against RemoteName without regard to case, and RemoteUrl's trailing
    // slash does not double.
    QTest::newRow("remote-path-case") << true << int(pskNone) << "" << 8080 << "" << "" << ""
                                      << "http://www.example.org/" << "/Public_HTML/" << "/public_html/cgi/a.pl" << 0
                                      << "?x=1" << "http://www.example.org/cgi/a.pl?x=1";
    // POST drops the query for remote documents as well.
    QTest::newRow("remote-post") << true << int(pskExternal) << "" << 8080 << "" << "" << ""
                                 << "http://www.example.org" << "/public_html/" << "/public_html/a.pl" << 1
                                 << "a=1" << "http://www.example.org/a.pl";
}

void tst_tvPreviewUrl::previewUrl()
{
    TPreviewUrlInput input;
    QFETCH(bool, remote);
    QFETCH(int, kind);
    QFETCH(QString, localUrl);
    QFETCH(int, port);
    QFETCH(QString, root);
    QFETCH(QString, file);
    QFETCH(QString, serverUrl);
    QFETCH(QString, remoteUrl);
    QFETCH(QString, remotePath);
    QFETCH(QString, remoteName);
    QFETCH(int, method);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    input.RemoteDocument = remote;
    input.ServerKind = TProjectServerKind(kind);
    input.LocalUrl = localUrl;
    input.Port = port;
    input.DocumentRoot = root;
    input.PreviewFile = file;
    input.ServerUrl = serverUrl;
    input.RemoteUrl = remoteUrl;
    input.RemotePath = remotePath;
    input.RemoteName = remoteName;
    input.RequestMethod = method;
    input.QueryString = query;
    QCOMPARE(GetPreviewUrl(input), expected);
}

void tst_tvPreviewUrl::splitLocalUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "http://127.0.0.1" << "127.0.0.1" << "";
    QTest::newRow("port-and-path") << "http://127.0.0.1:81/dev" << "127.0.0.1" << "/dev";
    // Only the colon right after the host starts a port; a later colon belongs to the base path.
    QTest::newRow("path-with-colon") << "http://h/a:b" << "h" << "/a:b";
}

void tst_tvPreviewUrl::splitLocalUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, base);
    QString h, b;
    SplitLocalUrl(url, &h, &b);
    QCOMPARE(h, host);
    QCOMPARE(b, base);
}

void tst_tvPreviewUrl::previewPlace_data()
{
    QTest::addColumn<QString>("root");   // under the scratch folder; "" = no root
    QTest::addColumn<QString>("file");   // under the scratch folder
    QTest::addColumn<QString>("served"); // the root the preview is served from, under the real scratch folder
    QTest::addColumn<QString>("path");   // the file as a path under it
    QTest::addColumn<bool>("outside");
    QTest::newRow("inside") << "site" << "site/cgi/a.pl" << "site/" << "cgi/a.pl" << false;
    QTest::newRow("root with slash") << "site/" << "site/a.pl" << "site/" << "a.pl" << false;
    // A file outside the root is served from its own folder and flagged Outside.
    QTest::newRow("outside") << "site" << "other/b.pl" << "other/" << "b.pl" << true;
    // A folder whose name only starts like the root's is not inside it.
    QTest::newRow("same prefix") << "site" << "site2/c.pl" << "site2/" << "c.pl" << true;
    // The file path is normalised before the containment test, so a .. that leads out of site
    // counts as outside.
    QTest::newRow("dot dot out of the root") << "site" << "site/../other/b.pl" << "other/" << "b.pl" << true;
    // The root is resolved through the link before comparing, and the served root is the link's
    // target rather than the link.
    QTest::newRow("root through a link") << "link-to-site" << "site/cgi/a.pl" << "site/" << "cgi/a.pl" << false;
    // Without a root, every file is outside and served from its own folder.
    QTest::newRow("no root") << "" << "other/b.pl" << "other/" << "b.pl" << true;
}

void tst_tvPreviewUrl::previewPlace()
{
    QFETCH(QString, root);
    QFETCH(QString, file);
    QFETCH(QString, served);
    QFETCH(QString, path);
    QFETCH(bool, outside);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Using the canonical path keeps a link in the temporary folder's own path from making
    // expected and resolved paths differ.
    const QString base = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    for (const char *name : {"site/cgi/a.pl", "site/a.pl", "other/b.pl", "site2/c.pl"}) {
        const QString target = base + QLatin1String(name);
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile out(target);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    // The link is made for every row, though only the root-through-a-link row uses it.
    QVERIFY(QFile::link(base + QStringLiteral("site"), base + QStringLiteral("link-to-site")));

    const TPreviewPlace place = PreviewPlaceFor(root.isEmpty() ? QString() : base + root, base + file);
    QCOMPARE(place.Root, base + served);
    // The file is checked relative to the served root, so each row's path is what remains after
    // that root.
    QCOMPARE(QDir(place.Root).relativeFilePath(place.File), path);
    QCOMPARE(place.Outside, outside);
}

void tst_tvPreviewUrl::tooWideToServe_data()
{
    QTest::addColumn<QString>("folder"); // under the scratch folder, whose "home" is the home folder
    QTest::addColumn<bool>("tooWide");
    QTest::newRow("a folder in the home folder") << "home/site" << false;
    QTest::newRow("the home folder") << "home" << true;
    QTest::newRow("the home folder with a slash") << "home/" << true;
    // An empty folder name means the scratch folder itself, which contains the home folder, so it
    // is too wide.
    QTest::newRow("above the home folder") << "" << true;
    // home2 only shares a name prefix with home and is not above it.
    QTest::newRow("beside the home folder") << "home2" << false;
    // A link to the home folder resolves to it and is refused the same way.
    QTest::newRow("a link to the home folder") << "link-to-home" << true;
}

void tst_tvPreviewUrl::tooWideToServe()
{
    QFETCH(QString, folder);
    QFETCH(bool, tooWide);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(base + QStringLiteral("home/site")));
    QVERIFY(QDir().mkpath(base + QStringLiteral("home2")));
    QVERIFY(QFile::link(base + QStringLiteral("home"), base + QStringLiteral("link-to-home")));
    // The second argument names the home folder the given folder is measured against.
    QCOMPARE(IsTooWideToServe(base + folder, base + QStringLiteral("home")), tooWide);
    // The filesystem root is refused even when no home folder is passed.
    QVERIFY(IsTooWideToServe(QStringLiteral("/")));
}

QTEST_GUILESS_MAIN(tst_tvPreviewUrl)
#include "tst_tvPreviewUrl.moc"
