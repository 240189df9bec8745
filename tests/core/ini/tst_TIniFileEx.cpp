/*
 * Exercises the INI file class against real files in a temporary folder: lenient parsing of
 * damaged content, typed reads, writes that keep every untouched line and byte, atomic replacement
 * that keeps file modes and symbolic links, and failures that are reported. Several objects on one
 * path must each notice the others' changes, and grouped updates must reach disk only once the
 * outermost group ends. Font, colour and GUID values are checked both as text forms and through
 * the file. Each test starts from the default settings.dat or a named file in the shared folder,
 * and cleanup empties the folder of files afterwards.
 */
#include "../tests/support/TestEnv.h"
#include "ini/TIniFileEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the byte
// comparison instead of aborting the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Masks with 07777 so only the permission, setuid, setgid and sticky bits are compared; -1 means
// stat failed.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestIniFileEx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every test file lives in the one temporary folder, which is removed along with its contents
    // when the test object is destroyed.
    QString path(const QString &name = QStringLiteral("settings.dat")) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Runs before any test so that nothing in the tests reads or writes the real user
        // configuration; the folder must exist before tests build paths in it.
        TestEnv::isolateUserConfig();
        QVERIFY(m_dir.isValid());
    }

    // Files, hidden ones included, are removed so that content or leftover temporary files from
    // one test cannot affect the next. Folders are not removed here, so tests that create one
    // remove it themselves.
    void cleanup()
    {
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(f));
    }

    // Files with broken content: reads never fail and fall back to the default where a value is unusable.
    void tolerantReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<default>" when the default must come back

        // Only "[General]" opens a section. "[General" lacks its bracket, "=novalue" comes before
        // any section, "  junk  " has no equals sign, and ";Port=99" is a comment, so Port reads
        // as 81.
        const QByteArray garbage = "this is no ini line\n[General\n=novalue\n[General]\n  junk  \nPort=81\n;Port=99\n";
        QTest::newRow("garbage lines around a good key") << garbage << "General" << "Port" << "81";
        QTest::newRow("section without closing bracket is no section") << garbage << "General " << "junk" << "<default>";
        QTest::newRow("key before any section is invisible") << QByteArray("Port=1\n[A]\nX=2\n") << "A" << "Port" << "<default>";
        QTest::newRow("duplicate key: first wins") << QByteArray("[A]\nK=first\nK=second\n") << "A" << "K" << "first";
        // "[a]" names the same section as "[A]" because names ignore case, and the first
        // occurrence of the section is the one that counts.
        QTest::newRow("duplicate section: first wins") << QByteArray("[A]\nK=1\n[B]\n[a]\nK=2\n") << "A" << "K" << "1";
        QTest::newRow("missing trailing newline") << QByteArray("[A]\nK=last") << "A" << "K" << "last";
        QTest::newRow("names ignore case") << QByteArray("[HttpServer]\ncPORT=8081\n") << "httpserver" << "cport" << "8081";
        QTest::newRow("blanks around name and value") << QByteArray("[ A ]\n  K  =  v w  \n") << "A" << "K" << "v w";
        QTest::newRow("CR LF file") << QByteArray("[A]\r\nK=crlf\r\n") << "A" << "K" << "crlf";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[A]\nK=bom\n") << "A" << "K" << "bom";
        QTest::newRow("value with equals sign") << QByteArray("[A]\nK=a=b\n") << "A" << "K" << "a=b";
        QTest::newRow("non-UTF-8 bytes elsewhere") << QByteArray("[A]\nX=\xFF\xFE\x80\nK=ok\n") << "A" << "K" << "ok";
        QTest::newRow("UTF-8 value") << QByteArray("[A]\nK=Gr\xC3\xBC\xC3\x9F" "e\n") << "A" << "K" << QString::fromUtf8("Grüße");
        QTest::newRow("empty file") << QByteArray() << "A" << "K" << "<default>";
        // The explicit length of 10 keeps the two NUL bytes and everything after them; without it
        // the literal would end at the first NUL.
        QTest::newRow("NUL bytes") << QByteArray("[A]\nK=\0\0x\n", 10) << "A" << "Z" << "<default>";
    }

    void tolerantReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QVERIFY(TestEnv::writeFile(path(), content));
        const TIniFileEx ini(path());
        const QString def = QStringLiteral("<default>");
        QCOMPARE(ini.ReadString(section, key, def), expected);
        // ValueExists must agree with whether the default came back; this relies on no row storing
        // the literal default text.
        QCOMPARE(ini.ValueExists(section, key), expected != def);
    }

    // K holds bytes that are not valid UTF-8 yet still counts as present. Neither value parses, so
    // the typed reads return their defaults (7 and true).
    void nonUtf8ValueReadsWithoutCrash()
    {
        QVERIFY(TestEnv::writeFile(path(), QByteArray("[A]\nK=\xFF\xFE\nN=\x80\x81\n")));
        const TIniFileEx ini(path());
        QVERIFY(ini.ValueExists(QStringLiteral("A"), QStringLiteral("K")));
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("N"), 7), 7);
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("K"), true), true);
    }

    // Integers are read as 32-bit values: hex is accepted with 0x, 0X or $, and a minus sign may
    // precede hex. ReadBool is false only for a value that parses to 0 and returns its default
    // when the text does not parse.
    void typedReads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asInteger"); // default 42
        QTest::addColumn<bool>("asBool");   // default true
        QTest::newRow("decimal") << "123" << 123 << true;
        QTest::newRow("negative") << "-5" << -5 << true;
        QTest::newRow("zero is false") << "0" << 0 << false;
        QTest::newRow("hex 0x") << "0x1F" << 31 << true;
        QTest::newRow("hex 0X") << "0X10" << 16 << true;
        // 0xFFFFFFFF fills all 32 bits and so reads as -1; negating that gives 1 for "-$FFFFFFFF".
        QTest::newRow("hex all bits") << "0xFFFFFFFF" << -1 << true;
        QTest::newRow("text gives default") << "yes" << 42 << true;
        QTest::newRow("empty gives default") << "" << 42 << true;
        QTest::newRow("trailing junk gives default") << "12ab" << 42 << true;
        QTest::newRow("too big gives default") << "99999999999" << 42 << true;
        QTest::newRow("bare 0x gives default") << "0x" << 42 << true;
        QTest::newRow("negated hex") << "-0x10" << -16 << true;
        QTest::newRow("negated hex all bits") << "-$FFFFFFFF" << 1 << true;
        // 0x80000000 is the smallest int, and negating it would overflow, so both negated forms
        // fall back to the default while the plain form is accepted.
        QTest::newRow("negated smallest gives default") << "-0x80000000" << 42 << true;
        QTest::newRow("negated smallest, $ form") << "-$80000000" << 42 << true;
        QTest::newRow("smallest itself") << "0x80000000" << int(-2147483647 - 1) << true;
    }

    void typedReads()
    {
        QFETCH(QString, stored);
        QFETCH(int, asInteger);
        QFETCH(bool, asBool);
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), stored));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 42), asInteger);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true), asBool);
    }

    // Items containing a space or a comma are written in double quotes and plain items are written
    // bare; reading splits the list on commas outside quotes and returns the items unchanged. A
    // missing key returns the given default list.
    void commaLists()
    {
        TIniFileEx ini(path());
        const QStringList items{QStringLiteral("index.html"), QStringLiteral("my page.htm"), QStringLiteral("a,b")};
        QVERIFY(ini.WriteCommaList(QStringLiteral("S"), QStringLiteral("L"), items));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("L"), QString()),
                 QStringLiteral("index.html,\"my page.htm\",\"a,b\""));
        QCOMPARE(ini.ReadCommaList(QStringLiteral("S"), QStringLiteral("L"), {}), items);
        QCOMPARE(ini.ReadCommaList(QStringLiteral("S"), QStringLiteral("Missing"), items), items);
    }

    void floatsRoundTrip_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("margin") << 1.5;
        QTest::newRow("small") << 0.1;
        QTest::newRow("negative") << -2.25;
        QTest::newRow("large") << 1e20;
        QTest::newRow("tiny") << 1.5e-7;
        QTest::newRow("whole") << 25.0;
    }

    // The exact comparison requires the written text to keep full double precision. The absence of
    // a comma requires a point as the decimal separator whatever the locale.
    void floatsRoundTrip()
    {
        QFETCH(double, value);
        TIniFileEx ini(path());
        QVERIFY(ini.WriteFloat(QStringLiteral("Print"), QStringLiteral("M"), value));
        QCOMPARE(ini.ReadFloat(QStringLiteral("Print"), QStringLiteral("M"), -1.0), value);
        QVERIFY(!ini.ReadString(QStringLiteral("Print"), QStringLiteral("M"), QString()).contains(QLatin1Char(',')));
    }

    // An empty value, text, nan and a missing key (D) all give the default.
    void unreadableFloatGivesDefault()
    {
        QVERIFY(TestEnv::writeFile(path(), "[P]\nA=\nB=abc\nC=nan\n"));
        const TIniFileEx ini(path());
        for (const char *key : {"A", "B", "C", "D"})
            QCOMPARE(ini.ReadFloat(QStringLiteral("P"), QLatin1String(key), 2.5), 2.5);
    }

    // Existing keys are found regardless of case and keep their own spelling ("A=10"). A new key
    // goes after the last key line of its section, not after the blank line or comment. A new
    // section is appended after one blank line, and comments, blank lines and unparsable lines
    // stay as they were.
    void writeKeepsUntouchedLines()
    {
        const QByteArray before = "; my comment\n[First]\nA=1\n\n; inside\nB=2\n[Second]\nC=3\ngarbage line\n";
        QVERIFY(TestEnv::writeFile(path(), before));
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("first"), QStringLiteral("a"), QStringLiteral("10")));
        QVERIFY(ini.WriteString(QStringLiteral("First"), QStringLiteral("New"), QStringLiteral("x")));
        QVERIFY(ini.WriteString(QStringLiteral("Third"), QStringLiteral("D"), QStringLiteral("4")));
        QCOMPARE(readAll(path()),
                 QByteArray("; my comment\n[First]\nA=10\n\n; inside\nB=2\nNew=x\n[Second]\nC=3\ngarbage line\n"
                            "\n[Third]\nD=4\n"));
    }

    // A rewrite keeps the byte order mark and the CR LF line ends of the original file.
    void writeKeepsCrLfAndBom()
    {
        QVERIFY(TestEnv::writeFile(path(), "\xEF\xBB\xBF[A]\r\nK=1\r\n"));
        TIniFileEx ini(path());
        QVERIFY(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 2));
        QCOMPARE(readAll(path()), QByteArray("\xEF\xBB\xBF[A]\r\nK=2\r\n"));
    }

    // Lines that were not changed are copied byte for byte even when they are not valid UTF-8;
    // only the new value is encoded, as UTF-8.
    void writeKeepsForeignBytes()
    {
        QVERIFY(TestEnv::writeFile(path(), "[A]\nRaw=\xFF\xFE\n"));
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("A"), QStringLiteral("K"), QString::fromUtf8("ü")));
        QCOMPARE(readAll(path()), QByteArray("[A]\nRaw=\xFF\xFE\nK=\xC3\xBC\n"));
    }

    // The write replaces the first K and drops the later duplicates, including the one in the
    // repeated section "[a]"; otherwise a later read after deleting could reveal "2" or "3".
    void duplicatesAreRemovedTogether()
    {
        QVERIFY(TestEnv::writeFile(path(), "[A]\nK=1\nK=2\n[B]\nX=1\n[a]\nK=3\n"));
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("new")));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()), QStringLiteral("new"));
        // Deleting must not uncover an older duplicate.
        QVERIFY(ini.DeleteKey(QStringLiteral("A"), QStringLiteral("K")));
        QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("K")));
        // Erasing A also removes the duplicate "[a]" section, which leaves only B.
        QVERIFY(ini.EraseSection(QStringLiteral("A")));
        QVERIFY(!ini.SectionExists(QStringLiteral("A")));
        QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("B")});
    }

    void sectionsAndKeysInFileOrder()
    {
        // Names come back in file order and spelled as they first appear. "B=3" repeats "b", and
        // "[zeta]" repeats "Zeta", so neither adds anything; c lies in the ignored duplicate
        // section.
        QVERIFY(TestEnv::writeFile(path(), "[Zeta]\nb=1\na=2\nB=3\n[Alpha]\n[zeta]\nc=4\n"));
        const TIniFileEx ini(path());
        QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
        QCOMPARE(ini.ReadSection(QStringLiteral("ZETA")), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("Zeta")), (QStringList{QStringLiteral("b=1"), QStringLiteral("a=2")}));
        QVERIFY(ini.ReadSection(QStringLiteral("Missing")).isEmpty());
    }

    // A value containing CR or LF must not break into further lines; otherwise "[B]" would become
    // a real section in the file.
    void lineBreaksInValuesStayOnOneLine()
    {
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("one\r\n[B]\nX=1")));
        QVERIFY(!ini.SectionExists(QStringLiteral("B")));
        QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("A")});
    }

    // Reading and erasing on a missing file succeed without creating it. The first real write
    // creates it, and a true bool is stored as "1".
    void missingFileReadsDefaultsAndIsCreatedByFirstWrite()
    {
        TIniFileEx ini(path());
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("K"), 5), 5);
        QVERIFY(!QFileInfo::exists(path()));
        QVERIFY(ini.EraseSection(QStringLiteral("A")));
        QVERIFY(!QFileInfo::exists(path()));
        QVERIFY(ini.WriteBool(QStringLiteral("A"), QStringLiteral("K"), true));
        QCOMPARE(readAll(path()), QByteArray("[A]\nK=1\n"));
    }

    // Twenty separate writes replace the file each time. Afterwards its mode must still be 0640
    // and no temporary file may remain, hidden and system entries included.
    void atomicWriteLeavesNoTemporaryFilesAndKeepsMode()
    {
        QVERIFY(TestEnv::writeFile(path(), "[A]\nK=1\n"));
        QVERIFY(::chmod(QFile::encodeName(path()).constData(), 0640) == 0);
        TIniFileEx ini(path());
        for (int i = 0; i < 20; ++i)
            QVERIFY(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K%1").arg(i), i));
        QCOMPARE(modeOf(path()), 0640);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("settings.dat")});
    }

    void createModeForNewFiles()
    {
        // The second constructor argument is the mode given to a file the object creates.
        TIniFileEx ini(path(QStringLiteral("accounts.dat")), 0600);
        QVERIFY(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        QCOMPARE(modeOf(path(QStringLiteral("accounts.dat"))), 0600);
        // An existing file keeps its own bits even with another create mode.
        TIniFileEx other(path(QStringLiteral("accounts.dat")), 0644);
        QVERIFY(other.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("w")));
        QCOMPARE(modeOf(path(QStringLiteral("accounts.dat"))), 0600);
    }

    // The write goes through the link to its target, and the link itself stays a symbolic link
    // instead of being replaced by a regular file.
    void writeThroughSymbolicLink()
    {
        const QString real = path(QStringLiteral("real.dat"));
        QVERIFY(TestEnv::writeFile(real, "[A]\nK=1\n"));
        QVERIFY(QFile::link(real, path(QStringLiteral("link.dat"))));
        TIniFileEx ini(path(QStringLiteral("link.dat")));
        QVERIFY(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 2));
        QVERIFY(QFileInfo(path(QStringLiteral("link.dat"))).isSymLink());
        QCOMPARE(readAll(real), QByteArray("[A]\nK=2\n"));
    }

    // A folder named blocked.dat means the replacing rename fails after the temporary file has
    // been written.
    void failedWriteIsReportedAndLeavesNothing()
    {
        // A folder where the file should be: the temporary file can be written, the rename cannot.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.dat")));
        TIniFileEx ini(path(QStringLiteral("blocked.dat")));
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("K"), 3), 3);
        // The error text must name the file, and UpdateFile must report the same error. The value
        // must not stay in memory after the failure, and the temporary file must be gone.
        const TResult<void> written = ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 2);
        QVERIFY(!written);
        QVERIFY(written.error().contains(QStringLiteral("blocked.dat")));
        QCOMPARE(ini.UpdateFile().error(), written.error());
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("K"), 3), 3);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("blocked.dat")});
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("blocked.dat")));

        // A folder that does not exist: nothing can be created.
        TIniFileEx nowhere(m_dir.filePath(QStringLiteral("no/such/folder/x.dat")));
        const TResult<void> notWritten = nowhere.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v"));
        QVERIFY(!notWritten);
        QVERIFY(!notWritten.error().isEmpty());
    }

    // K and L always hold one digit, so each rewrite leaves the file the same size, usually within
    // the same timestamp. Each read must still see the other object's latest write.
    void objectsOnOneFileSeeEachOther()
    {
        TIniFileEx a(path());
        TIniFileEx b(path());
        QCOMPARE(b.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -1), -1);
        for (int i = 0; i < 50; ++i) {
            // Same size each time, written within the same clock tick: only a real re-check notices.
            QVERIFY(a.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), i % 10));
            QCOMPARE(b.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -1), i % 10);
            QVERIFY(b.WriteInteger(QStringLiteral("S"), QStringLiteral("L"), i % 10));
            QCOMPARE(a.ReadInteger(QStringLiteral("S"), QStringLiteral("L"), -1), i % 10);
        }
        // A change made behind the objects' backs (another program) is seen as well.
        QVERIFY(TestEnv::writeFile(path(), "[S]\nK=77\n"));
        QCOMPARE(a.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -1), 77);
        QVERIFY(!a.ValueExists(QStringLiteral("S"), QStringLiteral("L")));
    }

    // The guard opens an outer group and BeginUpdate nests a second one. Writes inside are visible
    // to this object at once but go to disk only when the outermost group ends.
    void groupedWritesReachTheFileOnce()
    {
        QVERIFY(TestEnv::writeFile(path(), "[A]\nK=0\n"));
        TIniFileEx ini(path());
        TIniFileEx other(path());
        {
            TIniFileEx::TUpdateGuard outer(ini);
            ini.BeginUpdate();
            QVERIFY(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 1));
            QVERIFY(ini.WriteString(QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("y")));
            // Deleting K and writing it again leaves it inside the still existing [A] section, so
            // the final file shows K=2 in its old place.
            QVERIFY(ini.DeleteKey(QStringLiteral("A"), QStringLiteral("K")));
            QVERIFY(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 2));
            QVERIFY(ini.EndUpdate()); // still inside the outer group
            QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("K"), -1), 2);
            QCOMPARE(readAll(path()), QByteArray("[A]\nK=0\n"));
            QCOMPARE(other.ReadInteger(QStringLiteral("A"), QStringLiteral("K"), -1), 0);
        }
        // The guard's destructor wrote the file once, with the final content; the other object
        // then reads the new value from disk.
        QCOMPARE(readAll(path()), QByteArray("[A]\nK=2\n\n[B]\nX=y\n"));
        QCOMPARE(other.ReadString(QStringLiteral("B"), QStringLiteral("X"), QString()), QStringLiteral("y"));
        // EndUpdate with no open group does nothing and reports success.
        QVERIFY(ini.EndUpdate()); // unbalanced: harmless
    }

    // When the grouped write fails, EndUpdate reports it and the pending change is dropped by
    // reading the file state again, so K is gone.
    void failedGroupedWriteRereadsTheFile()
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("dir.dat")));
        TIniFileEx ini(path(QStringLiteral("dir.dat")));
        ini.BeginUpdate();
        QVERIFY(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 1));
        QVERIFY(!ini.EndUpdate());
        QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("K")));
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("dir.dat")));
    }

    // The font text is Name,Size,Charset,Styles,Colour. Styles must be exactly four characters for
    // bold, italic, underline and strike-out. The colour is hex that must fit in 32 bits.
    void fontValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("styles"); // BIUS
        QTest::addColumn<uint>("color");
        const QString invalid = QStringLiteral("Invalid string to font conversion");
        QTest::newRow("bold black") << "Courier New,10,0,1000,00000000" << true << QString() << "Courier New" << 10 << 0 << "1000" << 0u;
        QTest::newRow("all styles, system colour") << "Verdana,8,1,1111,FF000008" << true << QString() << "Verdana" << 8 << 1 << "1111" << 0xFF000008u;
        // Any character other than '1' leaves a style off, so "2x1 " sets only underline.
        QTest::newRow("only 1 sets a style") << "Arial,12,0,2x1 ,000000FF" << true << QString() << "Arial" << 12 << 0 << "0010" << 0xFFu;
        QTest::newRow("lower-case hex colour") << "Arial,12,0,0000,00ff00aa" << true << QString() << "Arial" << 12 << 0 << "0000" << 0x00FF00AAu;
        QTest::newRow("three style digits") << "Courier New,10,0,100,00000000" << false << invalid << "" << 0 << 0 << "" << 0u;
        QTest::newRow("five style digits") << "Courier New,10,0,10000,00000000" << false << invalid << "" << 0 << 0 << "" << 0u;
        QTest::newRow("no comma") << "Courier New" << false << invalid << "" << 0 << 0 << "" << 0u;
        QTest::newRow("missing colour") << "Courier New,10,0,1000" << false << invalid << "" << 0 << 0 << "" << 0u;
        QTest::newRow("colour not hex") << "Courier New,10,0,1000,0000000G" << false << invalid << "" << 0 << 0 << "" << 0u;
        QTest::newRow("empty colour") << "Courier New,10,0,1000," << false << invalid << "" << 0 << 0 << "" << 0u;
        QTest::newRow("colour too large") << "Courier New,10,0,1000,1FFFFFFFF" << false << invalid << "" << 0 << 0 << "" << 0u;
        // Size and charset errors quote the offending text. The smallest int negated
        // ("-0x80000000") fails the same way.
        QTest::newRow("size not a number") << "Courier New,ten,0,1000,00000000" << false << "'ten' is not a valid integer value" << "" << 0 << 0 << "" << 0u;
        QTest::newRow("charset not a number") << "Courier New,10,x,1000,00000000" << false << "'x' is not a valid integer value" << "" << 0 << 0 << "" << 0u;
        QTest::newRow("size negates the smallest") << "Courier New,-0x80000000,0,1000,00000000" << false << "'-0x80000000' is not a valid integer value" << "" << 0 << 0 << "" << 0u;
        QTest::newRow("empty") << "" << false << invalid << "" << 0 << 0 << "" << 0u;
    }

    // Each valid row's name differs from "Original", so a successful ReadFont always changes the
    // font. A failed parse must leave every field as it was.
    void fontValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        TFontInfo original;
        original.Name = QStringLiteral("Original");
        original.Size = 33;
        original.Italic = true;
        original.Color = 0x123456;

        const TResult<TFontInfo> result = TIniFileEx::StringToFont(text);
        QCOMPARE(result.ok(), ok);
        if (!ok) {
            QCOMPARE(result.error(), message);
        } else {
            const TFontInfo &parsed = result.value();
            QFETCH(QString, name);
            QFETCH(int, size);
            QFETCH(int, charset);
            QFETCH(QString, styles);
            QFETCH(uint, color);
            QCOMPARE(parsed.Name, name);
            QCOMPARE(parsed.Size, size);
            QCOMPARE(parsed.Charset, charset);
            QCOMPARE(parsed.Bold, styles[0] == QLatin1Char('1'));
            QCOMPARE(parsed.Italic, styles[1] == QLatin1Char('1'));
            QCOMPARE(parsed.Underline, styles[2] == QLatin1Char('1'));
            QCOMPARE(parsed.StrikeOut, styles[3] == QLatin1Char('1'));
            QCOMPARE(uint(parsed.Color), color);
        }

        // ReadFont: the stored text either replaces the font or leaves it exactly as it was.
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("Font"), text));
        TFontInfo viaFile = original;
        ini.ReadFont(QStringLiteral("Editor"), QStringLiteral("Font"), viaFile);
        QCOMPARE(viaFile == original, !ok);
    }

    void fontRoundTrip()
    {
        TFontInfo font;
        // "%1" in the name must come back literally. The style digits give underline only, so they
        // read "0010".
        font.Name = QStringLiteral("DejaVu Sans Mono %1");
        font.Size = 11;
        font.Charset = 204;
        font.Underline = true;
        font.Color = 0x00ABCDEF;
        QCOMPARE(TIniFileEx::FontToString(font), QStringLiteral("DejaVu Sans Mono %1,11,204,0010,00ABCDEF"));
        TIniFileEx ini(path());
        QVERIFY(ini.WriteFont(QStringLiteral("Editor"), QStringLiteral("Font"), font));
        TFontInfo back;
        ini.ReadFont(QStringLiteral("Editor"), QStringLiteral("Font"), back);
        QCOMPARE(back, font);
        TFontInfo untouched;
        // A missing key leaves the passed font unchanged.
        ini.ReadFont(QStringLiteral("Editor"), QStringLiteral("Missing"), untouched);
        QCOMPARE(untouched, TFontInfo());
    }

    void colorValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<uint>("expected"); // default 0x00123456
        QTest::newRow("name") << "clRed" << 0x0000FFu;
        QTest::newRow("name any case") << "CLWINDOW" << 0xFF000005u;
        QTest::newRow("dollar hex") << "$00C08000" << 0x00C08000u;
        QTest::newRow("decimal") << "255" << 255u;
        // -16777201 read as 32 bits is 0xFF00000F, the button face system colour.
        QTest::newRow("negative decimal system colour") << "-16777201" << 0xFF00000Fu;
        QTest::newRow("unknown name") << "clNoSuchColour" << 0x00123456u;
        QTest::newRow("garbage") << "$XYZ" << 0x00123456u;
        // Unknown names, bad hex and the negated smallest int all give the default 0x00123456.
        QTest::newRow("negated smallest gives default") << "-$80000000" << 0x00123456u;
    }

    void colorValues()
    {
        QFETCH(QString, stored);
        QFETCH(uint, expected);
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("C"), QStringLiteral("K"), stored));
        QCOMPARE(uint(ini.ReadColor(QStringLiteral("C"), QStringLiteral("K"), 0x00123456)), expected);
    }

    // WriteColor stores the colour's name when it has one, system colours included, and otherwise
    // $ with eight hex digits. A missing key returns the default unchanged.
    void colorWriteUsesNamesOrHex()
    {
        TIniFileEx ini(path());
        QVERIFY(ini.WriteColor(QStringLiteral("C"), QStringLiteral("A"), 0x0000FF));
        QVERIFY(ini.WriteColor(QStringLiteral("C"), QStringLiteral("B"), SystemColor(scBtnFace)));
        QVERIFY(ini.WriteColor(QStringLiteral("C"), QStringLiteral("D"), 0x00ABCDEF));
        QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("A"), QString()), QStringLiteral("clRed"));
        QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("B"), QString()), QStringLiteral("clBtnFace"));
        QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("D"), QString()), QStringLiteral("$00ABCDEF"));
        QCOMPARE(ini.ReadColor(QStringLiteral("C"), QStringLiteral("Missing"), SystemColor(scWindow)), SystemColor(scWindow));
    }

    void guidValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString null = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        QTest::newRow("upper") << "{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}" << "{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}";
        // Lower-case digits are accepted, and GUIDToString prints them in upper case.
        QTest::newRow("lower accepted") << "{812d6da1-ad2b-4b66-a6a7-9c29785221ae}" << "{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}";
        // Text that is present but malformed gives the null GUID, not the default. The default
        // comes back only for a missing key.
        QTest::newRow("no braces is null") << "812D6DA1-AD2B-4B66-A6A7-9C29785221AE" << null;
        QTest::newRow("bad digit is null") << "{812D6DA1-AD2B-4B66-A6A7-9C29785221AZ}" << null;
        QTest::newRow("dash misplaced is null") << "{812D6DA1AD2B--4B66-A6A7-9C29785221AE}" << null;
        QTest::newRow("empty is null") << "" << null;
    }

    void guidValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TIniFileEx ini(path());
        QVERIFY(ini.WriteString(QStringLiteral("G"), QStringLiteral("K"), stored));
        const QUuid def = QUuid::createUuid();
        QCOMPARE(GUIDToString(ini.ReadGUID(QStringLiteral("G"), QStringLiteral("K"), def)), expected);
        QCOMPARE(ini.ReadGUID(QStringLiteral("G"), QStringLiteral("Missing"), def), def);
        // The written form is 36 characters plus two braces, in upper case, and StringToGUID turns
        // it back into the same GUID.
        QVERIFY(ini.WriteGUID(QStringLiteral("G"), QStringLiteral("W"), def));
        const QString written = ini.ReadString(QStringLiteral("G"), QStringLiteral("W"), QString());
        QCOMPARE(written.size(), 38);
        QCOMPARE(written, written.toUpper());
        QCOMPARE(StringToGUID(written), std::optional<QUuid>(def));
    }
};

QTEST_GUILESS_MAIN(TestIniFileEx)
#include "tst_TIniFileEx.moc"
