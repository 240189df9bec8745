/*
 * Checks TSafeFileWriter::Write, which replaces a file's content with given bytes, and
 * ResolveTarget, which follows a symbolic link to the file it names. The tests cover creating and
 * replacing a file, keeping permission bits, and writing through a relative link. They also cover
 * failures from a read-only folder, a file-size limit and a folder as the target. Each failure
 * must leave the old content in place and no extra name in the folder, which Entries detects
 * because it lists hidden names too.
 */
#include "text/TSafeFileWriter.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker no test expects, so the comparison fails with a
    // readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Names in the folder other than the expected ones: a leftover temporary file shows here.
QStringList Entries(const QString &folder)
{
    // Sorting by name keeps the comparison independent of directory order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class tst_TSafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void createsAndReplaces();
    void keepsPermissions_data();
    void keepsPermissions();
    void replacesSymlinkTarget();
    void readOnlyFolderLeavesTarget();
    void failedWriteLeavesTarget();
    void refusesFolderTarget();
};

void tst_TSafeFileWriter::createsAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.pl"));
    TResult<void> r = TSafeFileWriter::Write(path, "first");
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(ReadAll(path), QByteArray("first"));
    r = TSafeFileWriter::Write(path, "second, longer");
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(ReadAll(path), QByteArray("second, longer"));
    // An empty write must succeed and truncate the file to zero bytes, not keep the previous
    // content.
    r = TSafeFileWriter::Write(path, QByteArray());
    QVERIFY(r.ok());
    QCOMPARE(QFileInfo(path).size(), 0);
    // After three writes, only the target remains in the folder.
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("new.pl")});
}

void tst_TSafeFileWriter::keepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("cgi-script-0755") << 0755;
    QTest::newRow("private-0600") << 0600;
    QTest::newRow("group-write-0664") << 0664;
    // Even a file its owner may not write is replaced, and it stays read-only afterwards.
    QTest::newRow("read-only-0444") << 0444;
}

void tst_TSafeFileWriter::keepsPermissions()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.cgi"));
    QVERIFY(TestEnv::writeFile(path, "old"));
    // chmod sets the exact mode, whatever the umask applied at creation.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    const TResult<void> r = TSafeFileWriter::Write(path, "#!/usr/bin/perl\n");
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(ReadAll(path), QByteArray("#!/usr/bin/perl\n"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    QCOMPARE(int(st.st_mode & 07777), mode);
}

void tst_TSafeFileWriter::replacesSymlinkTarget()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/page.html"));
    QVERIFY(TestEnv::writeFile(target, "old"));
    // A relative link, as users make them.
    const QString link = dir.filePath(QStringLiteral("page.html"));
    QCOMPARE(::symlink("real/page.html", QFile::encodeName(link).constData()), 0);
    // canonicalFilePath also resolves any link in the temporary folder's own path, so both sides
    // name the real file the same way.
    QCOMPARE(TSafeFileWriter::ResolveTarget(link), QFileInfo(target).canonicalFilePath());

    const TResult<void> r = TSafeFileWriter::Write(link, "new");
    QVERIFY2(r.ok(), qPrintable(r.error()));
    // The link must still be a link, so replacing it with a regular file would fail here.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadAll(target), QByteArray("new"));
    QCOMPARE(ReadAll(link), QByteArray("new"));
}

void tst_TSafeFileWriter::readOnlyFolderLeavesTarget()
{
    // The super-user can create files in a read-only folder, so the write would not fail.
    if (::geteuid() == 0)
        QSKIP("folder permissions do not stop the super-user; failedWriteLeavesTarget covers the path");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.pl"));
    QVERIFY(TestEnv::writeFile(path, "precious"));
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const TResult<void> r = TSafeFileWriter::Write(path, "replacement");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    QVERIFY(!r.ok());
    // The error message must name the file.
    QVERIFY(r.error().contains(QStringLiteral("keep.pl")));
    QCOMPARE(ReadAll(path), QByteArray("precious"));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("keep.pl")});
}

void tst_TSafeFileWriter::failedWriteLeavesTarget()
{
    // A file-size limit makes the write itself fail half-way, for any user.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.pl"));
    QVERIFY(TestEnv::writeFile(path, "precious"));
    struct rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with an error instead.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 4096 bytes is far below the 100000 written, so the write stops partway.
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TResult<void> r = TSafeFileWriter::Write(path, QByteArray(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!r.ok());
    QVERIFY(!r.error().isEmpty());
    QCOMPARE(ReadAll(path), QByteArray("precious"));
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("keep.pl")});
}

void tst_TSafeFileWriter::refusesFolderTarget()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // A folder as target is refused, and it stays a folder with nothing created next to it.
    const TResult<void> r = TSafeFileWriter::Write(dir.filePath(QStringLiteral("sub")), "x");
    QVERIFY(!r.ok());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("sub")});
}

QTEST_GUILESS_MAIN(tst_TSafeFileWriter)
#include "tst_TSafeFileWriter.moc"
