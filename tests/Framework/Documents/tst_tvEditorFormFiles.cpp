/*
 * Tests TEditorForm's file handling on real files in a fresh temporary folder: refused opens,
 * byte-exact round trips across encodings and line breaks, backups, failed writes, Save As and
 * Save A Copy, run copies, close prompts, remote upload and download through TTestRemoteStore, and
 * reloading. Each test gets a reset TDocumentTestHost and its own QTemporaryDir from init, so
 * files and settings never carry over between tests or rows. Open wraps CreateFromFile, hands the
 * form's ownership to the test and returns null after logging the error on failure. Failed writes
 * are forced with RLIMIT_FSIZE while SIGXFSZ is ignored, and message boxes are answered and
 * recorded by a TMessageRecorder that lives as long as the test.
 */
#include "gui/TestServices.h"
#include "DocumentTestHost.h"

#include "TestEnv.h"
#include "text/TCodePage.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_tvEditorFormFiles : public QObject
{
    Q_OBJECT

private:
    // Turns a failed CreateFromFile into a null pointer after logging its error, so callers can
    // QVERIFY the result; on success the test owns the form.
    std::unique_ptr<TEditorForm> Open(const QString &path, int line = 0)
    {
        const TResult<TEditorForm *> form = TEditorForm::CreateFromFile(&m_host, path, line);
        if (!form) {
            qWarning("%s", qPrintable(form.error()));
            return nullptr;
        }
        return std::unique_ptr<TEditorForm>(form.value());
    }
    // Writes the bytes under the test's temporary folder; the name may include subfolders, as
    // backupOnSave and remoteSave use. Any failure stops the whole run with qFatal.
    QString MakeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        if (!TestEnv::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The editor's own buffer: QsciScintilla::text() would drop a leading U+FEFF.
    static QString EditorText(TEditorForm &form)
    {
        // SCI_GETTEXTLENGTH counts bytes and SCI_GETCHARACTERPOINTER gives the start of the
        // buffer, so the view spans the whole text, which is then decoded as UTF-8.
        const long length = form.Editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
        const auto *data = reinterpret_cast<const char *>(form.Editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return TCodePage::Utf8ToString(QByteArrayView(data, length));
    }
    // Key presses carrying the characters, as a keyboard sends them.
    static void Type(QWidget *widget, const QString &text)
    {
        // Sends a press and a release for each character with Key_unknown, so the editor takes the
        // character from the event text rather than from a key code.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    TDocumentTestHost m_host;
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        TestServices::Get();
        // What every current desktop has: ANSI is UTF-8, legacy files are windows-1252.
        QVERIFY(TCodePage::System().IsUtf8());
        QCOMPARE(TCodePage::Legacy().Name(), QStringLiteral("windows-1252"));
    }
    void init()
    {
        m_host = TDocumentTestHost();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void unreadableFileLeavesNoWindow_data();
    void unreadableFileLeavesNoWindow();
    void failedLoadKeepsDocument();
    void loadAndSaveKeepsBytes();
    void fileRoundTrip_data();
    void fileRoundTrip();
    void encodingSwitches();
    void backupNames_data();
    void backupNames();
    void backupOnSave_data();
    void backupOnSave();
    void backupFolderCannotBeCreated();
    void writeErrorKeepsModified();
    void saveKeepsModeAndFollowsLink();
    void saveAsAndCopy();
    void prepareRunFile_data();
    void prepareRunFile();
    void closeQuery_data();
    void closeQuery();
    void remoteSave_data();
    void remoteSave();
    void isSameDocument_data();
    void isSameDocument();
    void changedOnDisk();
    void reloadWithPrompt_data();
    void reloadWithPrompt();
};

void tst_tvEditorFormFiles::unreadableFileLeavesNoWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("no-permission") << "no-permission";
}

void tst_tvEditorFormFiles::unreadableFileLeavesNoWindow()
{
    QFETCH(QString, kind);
    QString path = m_dir->filePath(QStringLiteral("x.pl"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("no-permission")) {
        if (::geteuid() == 0)
            QSKIP("the super-user reads any file");
        MakeFile(QStringLiteral("x.pl"), "secret");
        // Write-only for the owner: the file exists but cannot be opened for reading.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    QMdiArea area;
    // Created with an MDI area, to show that a refused file leaves no child form and no sub-window
    // behind in it.
    const TResult<TEditorForm *> form = TEditorForm::CreateFromFile(&m_host, path, 0, &area);
    QVERIFY(!form);
    QVERIFY(form.error().contains(path));
    QVERIFY(area.findChildren<TEditorForm *>().isEmpty());
    QVERIFY(area.subWindowList().isEmpty());
    // Nor is the host told of any change.
    QCOMPARE(m_host.changes, TDocumentChanges());
}

void tst_tvEditorFormFiles::failedLoadKeepsDocument()
{
    auto form = Open(MakeFile(QStringLiteral("a.pl"), "keep me\n"));
    QVERIFY(form);
    // Loading a missing file into an open form fails with that name in the error, while the old
    // text and the unmodified state stay.
    const TResult<void> loaded = form->LoadDocument(m_dir->filePath(QStringLiteral("gone.pl")), 0);
    QVERIFY(!loaded);
    QVERIFY(loaded.error().contains(QStringLiteral("gone.pl")));
    QCOMPARE(form->Editor->text(), QStringLiteral("keep me\n"));
    QVERIFY(!form->IsModified());
}

void tst_tvEditorFormFiles::loadAndSaveKeepsBytes()
{
    // Mixed breaks load as CR LF and are written back as CR LF throughout; one final break stays.
    const QString path = MakeFile(QStringLiteral("m.pl"), "\xEF\xBB\xBF" "caf\xC3\xA9\r\nb\nc\r\n");
    auto form = Open(path);
    QVERIFY(form);
    QCOMPARE(form->Encoding(), int(teUtf8));
    QVERIFY(form->WithBom());
    // The lone LF between the CR LF breaks does not stop the file from being taken as Windows.
    QCOMPARE(form->LineFormat(), int(lfWindows));
    QCOMPARE(form->StatusTexts().Format, QStringLiteral("Win (CR+LF)"));
    QVERIFY(!form->IsModified());
    QVERIFY(!form->CanUndo());
    // append adds "d" with no break after it, so the saved file ends without a final break.
    form->Editor->append(QStringLiteral("d"));
    QVERIFY(form->IsModified());
    QVERIFY(form->Caption().endsWith(QLatin1Char('*')));
    QVERIFY(form->Save(false));
    QVERIFY(!form->IsModified());
    QCOMPARE(form->Caption(), path);
    // The BOM and the UTF-8 bytes come back as loaded, and the lone LF after b is now written as
    // CR LF.
    QCOMPARE(ReadFileBytes(path), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\nb\r\nc\r\nd"));
    QVERIFY(!form->CanUndo()); // undo after save is off

    // Only CR: shown as Mac and kept.
    const QString mac = MakeFile(QStringLiteral("mac.txt"), "a\rb\r");
    auto macForm = Open(mac);
    QCOMPARE(macForm->StatusTexts().Format, QStringLiteral("Mac (CR)"));
    // Changing the line format alone marks the document modified; saving then writes each break as
    // LF, the final one included.
    macForm->SetLineFormat(lfUnix);
    QVERIFY(macForm->IsModified());
    QVERIFY(macForm->Save(false));
    QCOMPARE(ReadFileBytes(mac), QByteArray("a\nb\n"));
}

// One row per kind of file: what loading finds, that saving without an edit gives the file's
// bytes back, and what typing "é€中" at the start and saving writes.
void tst_tvEditorFormFiles::fileRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("encoding"); // the encoding panel
    QTest::addColumn<QString>("codePage"); // its tool tip
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("typed"); // the file after typing and saving; empty: refused

    const QByteArray u8("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"); // é€中
    // In the UTF-16 rows le or be is what typing puts after the byte-order mark, ahead of the
    // file's own bytes.
    const QByteArray le("\xE9\0\xAC\x20\x2D\x4E", 6);
    const QByteArray be("\0\xE9\x20\xAC\x4E\x2D", 6);
    const QByteArray bomU8("\xEF\xBB\xBF");
    const QString win = QStringLiteral("Win (CR+LF)"), unix = QStringLiteral("Unix (LF)");

    // Plain ASCII loads as ANSI, which is UTF-8 on this system, so typed non-ASCII is saved as
    // UTF-8 with no BOM added.
    QTest::newRow("ascii") << QByteArray("print 1;\nexit;\n") << "ANSI" << "UTF-8" << unix
                           << "print 1;\nexit;\n" << u8 + "print 1;\nexit;\n";
    // UTF-8 without a BOM shows UTF8 in the panel, unlike plain ASCII, yet both save the typed
    // text the same way.
    QTest::newRow("utf8-no-bom") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\n") << "UTF8" << "UTF-8" << unix
                                 << "Gr\u00FC\u00DFe\n" << u8 + "Gr\xC3\xBC\xC3\x9F" "e\n";
    // The BOM stays at the front on save and the typed bytes go after it; the CR LF break is kept.
    QTest::newRow("utf8-bom") << bomU8 + "Gr\xC3\xBC\xC3\x9F" "e\r\n" << "UTF8" << "UTF-8" << win
                              << "Gr\u00FC\u00DFe\n" << bomU8 + u8 + "Gr\xC3\xBC\xC3\x9F" "e\r\n";
    const QByteArray a20000(20000, 'a');
    // The first multi-byte sequence lies beyond the first 16 KB, after 20000 'a's, and the file
    // must still decode as UTF-8.
    QTest::newRow("utf8-first-past-16k") << a20000 + "\xE2\x80\x9D\n" << "ANSI" << "UTF-8" << unix
                                         << QString::fromLatin1(a20000) + QStringLiteral("\u201D\n")
                                         << u8 + a20000 + "\xE2\x80\x9D\n";
    // A second FF FE after the byte-order mark is content: it loads as a leading U+FEFF that
    // EditorText can see and is written back after the typed text.
    QTest::newRow("utf16le-leading-feff") << QByteArray("\xFF\xFE\xFF\xFEx\0\r\0\n\0", 10) << "UTF16 - LE" << "UTF-16LE"
                                          << win << QStringLiteral("\uFEFFx\n") << QByteArray("\xFF\xFE", 2) + le
                                                                      + QByteArray("\xFF\xFEx\0\r\0\n\0", 8);
    QTest::newRow("utf16be") << QByteArray("\xFE\xFF\0a\0\n", 6) << "UTF16 - BE" << "UTF-16BE" << unix << "a\n"
                             << QByteArray("\xFE\xFF", 2) + be + QByteArray("\0a\0\n", 4);
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    // Every high byte must load as one character and save back unchanged; the typed 中 cannot be
    // held by windows-1252, so the save is refused and typed is empty.
    QTest::newRow("legacy-1252-every-high-byte")
        << QByteArray("p ") + high + "\r\n" << "ANSI" << "windows-1252" << win
        << QStringLiteral("p \u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                          "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178"
                          "\u00A0\u00A1\u00A2\u00A3\u00A4\u00A5\u00A6\u00A7\u00A8\u00A9\u00AA\u00AB\u00AC\u00AD\u00AE\u00AF"
                          "\u00B0\u00B1\u00B2\u00B3\u00B4\u00B5\u00B6\u00B7\u00B8\u00B9\u00BA\u00BB\u00BC\u00BD\u00BE\u00BF"
                          "\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
                          "\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D7\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE\u00DF"
                          "\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF"
                          "\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F7\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE\u00FF\n")
        << QByteArray();
    // CR LF, LF and a lone CR all load as LF; the file counts as Windows and every break is saved
    // as CR LF.
    QTest::newRow("mixed-breaks") << QByteArray("a\r\nb\nc\rd\r\n") << "ANSI" << "UTF-8" << win << "a\nb\nc\nd\n"
                                  << u8 + "a\r\nb\r\nc\r\nd\r\n";
    // No break is added at the end on save.
    QTest::newRow("no-final-break") << QByteArray("x\ny") << "ANSI" << "UTF-8" << unix << "x\ny" << u8 + "x\ny";
}

void tst_tvEditorFormFiles::fileRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, encoding);
    QFETCH(QString, codePage);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QByteArray, typed);
    // Records the refusal box; in rows that save, it must stay empty.
    TMessageRecorder boxes;
    const QString path = MakeFile(QStringLiteral("f.pl"), file);
    auto form = Open(path);
    QVERIFY(form);
    const TDocumentStatusTexts status = form->StatusTexts();
    QCOMPARE(status.Encoding, encoding);
    QCOMPARE(status.CodePage, codePage);
    QCOMPARE(status.Format, format);
    QCOMPARE(EditorText(*form), text);

    // Saved without an edit (Save A Copy): byte for byte.
    m_host.saveAnswer = m_dir->filePath(QStringLiteral("copy.pl"));
    // SaveCopy writes the current text to the dialog's answer with no edit in between, so any byte
    // the load changed would show up here.
    QVERIFY(form->SaveCopy());
    QCOMPARE(ReadFileBytes(m_host.saveAnswer), file);

    form->Editor->setCursorPosition(0, 0);
    // Typed at 0,0: in the UTF-16 row this goes before the loaded U+FEFF, which is why le comes
    // before the second FF FE in the expected bytes.
    Type(form->Editor, QStringLiteral("\u00E9\u20AC\u4E2D"));
    QVERIFY(form->IsModified());
    // Save reports false exactly in the rows that expect a refusal.
    QCOMPARE(form->Save(false), !typed.isEmpty());
    if (typed.isEmpty()) {
        // Refused, in words naming the character and its line; the file keeps its bytes.
        QCOMPARE(boxes.texts, QStringList{path + QStringLiteral(" was not saved. The code page windows-1252 cannot "
                                                                "hold the character \"\u4E2D\" (U+4E2D) on line 1. "
                                                                "Choose UTF8 under File Encoding to keep it.")});
        QCOMPARE(ReadFileBytes(path), file);
        QVERIFY(form->IsModified());
    } else {
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(ReadFileBytes(path), typed);
    }
}

void tst_tvEditorFormFiles::encodingSwitches()
{
    const QString path = MakeFile(QStringLiteral("u.txt"), QByteArray("\xFF\xFE" "a\0\xE9\0\r\0\n\0", 10));
    auto form = Open(path);
    QCOMPARE(form->Encoding(), int(teUtf16LE));
    QVERIFY(form->WithBom());
    QCOMPARE(form->StatusTexts().Encoding, QStringLiteral("UTF16 - LE"));
    // Marked unmodified first, so the IsModified check after SetEncoding sees only what the switch
    // did.
    form->Editor->setModified(false);
    QCOMPARE(form->StatusTexts().CodePage, QStringLiteral("UTF-16LE"));
    form->SetEncoding(teAnsi);
    QVERIFY(form->IsModified());
    // ANSI of a document that came as UTF-16 is the system code page, UTF-8.
    QCOMPARE(form->StatusTexts().Encoding, QStringLiteral("ANSI"));
    QCOMPARE(form->StatusTexts().CodePage, QStringLiteral("UTF-8"));
    // Saved under ANSI as UTF-8 with no BOM, keeping the CR LF break.
    QVERIFY(form->Save(false));
    QCOMPARE(ReadFileBytes(path), QByteArray("a\xC3\xA9\r\n"));
    // Switching to UTF8 turns the BOM back on, and the next save puts it first.
    form->SetEncoding(teUtf8);
    QVERIFY(form->WithBom());
    QVERIFY(form->Save(false));
    QCOMPARE(ReadFileBytes(path), QByteArray("\xEF\xBB\xBF" "a\xC3\xA9\r\n"));
    // Toggling the mark alone does not modify the document.
    form->SetWithBom(false);
    QVERIFY(!form->IsModified());

    // The load defaults from the settings do not modify the document.
    m_host.settings.DefaultEncoding = 4;
    m_host.settings.DefaultLineEndings = 2;
    auto forced = Open(path);
    QCOMPARE(forced->Encoding(), int(teAnsi));
    QCOMPARE(forced->LineFormat(), int(lfUnix));
    QVERIFY(!forced->IsModified());
    // Defaults put back, so the legacy file below loads without them.
    m_host.settings = TDocumentSettings();

    // A legacy file's ANSI stays its code page: switched to UTF-8 and back, a character the
    // code page cannot hold is refused with its line, and the file keeps its bytes.
    TMessageRecorder boxes;
    const QString legacyPath = MakeFile(QStringLiteral("legacy.txt"), "caf\xE9\nline two\n");
    auto legacy = Open(legacyPath);
    QCOMPARE(legacy->StatusTexts().CodePage, QStringLiteral("windows-1252"));
    // Switching a windows-1252 file to UTF8 re-encodes the whole file on save, é included, and
    // adds a BOM.
    legacy->SetEncoding(teUtf8);
    legacy->Editor->setCursorPosition(1, 4);
    Type(legacy->Editor, QStringLiteral("\u4E2D"));
    QVERIFY(legacy->Save(false));
    QCOMPARE(ReadFileBytes(legacyPath), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\nline\xE4\xB8\xAD two\n"));
    // Back to ANSI, which for this document is still windows-1252, not the system's UTF-8.
    legacy->SetEncoding(teAnsi);
    QCOMPARE(legacy->StatusTexts().CodePage, QStringLiteral("windows-1252"));
    QVERIFY(!legacy->Save(false));
    QCOMPARE(boxes.texts, QStringList{legacyPath + QStringLiteral(" was not saved. The code page windows-1252 cannot hold "
                                                                  "the character \"\u4E2D\" (U+4E2D) on line 2. "
                                                                  "Choose UTF8 under File Encoding to keep it.")});
    QVERIFY(legacy->IsModified());
    QCOMPARE(ReadFileBytes(legacyPath), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\nline\xE4\xB8\xAD two\n"));
}

void tst_tvEditorFormFiles::backupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("backup");
    // The backup goes in the given folder with a '~' after the first dot of the name: page.tar.pl
    // becomes page.~tar.pl.
    QTest::newRow("two-dots") << "/w/page.tar.pl" << "/b/page.~tar.pl";
    // A name without a dot gets ".~" in front, the same result as for a name whose first dot leads
    // it, as .htaccess shows.
    QTest::newRow("no-dot") << "/w/README" << "/b/.~README";
    QTest::newRow("plain") << "/w/script.pl" << "/b/script.~pl";
    QTest::newRow("leading-dot") << "/w/.htaccess" << "/b/.~htaccess";
}

void tst_tvEditorFormFiles::backupNames()
{
    QFETCH(QString, name);
    QFETCH(QString, backup);
    QCOMPARE(TEditorForm::BackupFileName(QStringLiteral("/b/"), name), backup);
}

void tst_tvEditorFormFiles::backupOnSave_data()
{
    QTest::addColumn<bool>("useBackupDirectory");
    QTest::addColumn<bool>("backupOption");
    QTest::addColumn<bool>("force");
    QTest::newRow("option-beside-file") << false << true << false;
    QTest::newRow("forced-beside-file") << false << false << true;
    QTest::newRow("option-backup-folder") << true << true << false;
    QTest::newRow("no-backup") << false << false << false;
}

void tst_tvEditorFormFiles::backupOnSave()
{
    QFETCH(bool, useBackupDirectory);
    QFETCH(bool, backupOption);
    QFETCH(bool, force);
    // Three nested folders that do not exist yet; a save that backs up there must create them.
    const QString backupFolder = m_dir->filePath(QStringLiteral("backups/deep/er"));
    m_host.settings.BackupLocalFiles = backupOption;
    m_host.settings.UseBackupDirectory = useBackupDirectory;
    m_host.settings.LocalBackupPath = backupFolder;
    // In a subfolder, so a backup beside the file and one in the backup folder end up in different
    // places.
    const QString path = MakeFile(QStringLiteral("work/page.tar.pl"), "v1\n");
    const QString backup = (useBackupDirectory ? backupFolder : m_dir->filePath(QStringLiteral("work")))
                           + QStringLiteral("/page.~tar.pl");
    auto form = Open(path);
    form->Editor->setText(QStringLiteral("v2\n"));
    // force makes a backup even with the option off, as the forced row shows.
    QVERIFY(form->Save(force));
    form->Editor->setText(QStringLiteral("v3\n"));
    QVERIFY(form->Save(force));
    QCOMPARE(ReadFileBytes(path), QByteArray("v3\n"));
    // Neither the option nor force: no backup is made.
    if (!backupOption && !force) {
        QVERIFY(!QFileInfo::exists(backup));
        return;
    }
    // One backup, holding the version before the second save.
    QCOMPARE(ReadFileBytes(backup), QByteArray("v2\n"));
    // Only one backup file matches: the second save replaced the first instead of adding another.
    QCOMPARE(QDir(QFileInfo(backup).absolutePath()).entryList(QStringList{QStringLiteral("*~*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("page.~tar.pl")});
}

void tst_tvEditorFormFiles::backupFolderCannotBeCreated()
{
    TMessageRecorder boxes;
    m_host.settings.BackupLocalFiles = true;
    m_host.settings.UseBackupDirectory = true;
    m_host.settings.LocalBackupPath = QString(); // present but empty
    const QString path = MakeFile(QStringLiteral("a.pl"), "old\n");
    auto form = Open(path);
    form->Editor->setText(QStringLiteral("new\n"));
    // The save is refused before the file is touched: one box, the old bytes on disk, and the
    // document still modified.
    QVERIFY(!form->Save(false));
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Unable to create directory")});
    QCOMPARE(ReadFileBytes(path), QByteArray("old\n"));
    QVERIFY(form->IsModified());
}

void tst_tvEditorFormFiles::writeErrorKeepsModified()
{
    TMessageRecorder boxes;
    const QString path = MakeFile(QStringLiteral("big.pl"), "small\n");
    auto form = Open(path);
    // 20000 bytes, far above the 4096-byte limit set below, while the original file is small.
    form->Editor->setText(QString(20000, QLatin1Char('x')));
    // A file-size limit makes the write fail half-way for any user, root included.
    struct rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would end the process; with it ignored, the
    // write fails with an error instead.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = form->Save(false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QVERIFY(form->IsModified());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.first().contains(QStringLiteral("big.pl")));
    QCOMPARE(ReadFileBytes(path), QByteArray("small\n"));
    // Only big.pl is left in the folder: the failed save leaves no other file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.pl")});
}

void tst_tvEditorFormFiles::saveKeepsModeAndFollowsLink()
{
    const QString real = MakeFile(QStringLiteral("cgi-bin/real/form.cgi"), "#!/usr/bin/perl\nprint 1;\n");
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString link = m_dir->filePath(QStringLiteral("cgi-bin/form.cgi"));
    // A relative link, resolved from the link's own folder, cgi-bin.
    QCOMPARE(::symlink("real/form.cgi", QFile::encodeName(link).constData()), 0);
    auto form = Open(link);
    form->Editor->append(QStringLiteral("print 2;\n"));
    QVERIFY(form->Save(false));
    // Saving through the link writes the real file and leaves the link a link, and the real file
    // keeps mode 0755.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadFileBytes(real), QByteArray("#!/usr/bin/perl\nprint 1;\nprint 2;\n"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0755);
}

void tst_tvEditorFormFiles::saveAsAndCopy()
{
    const QString path = MakeFile(QStringLiteral("s.pl"), "one\n");
    auto form = Open(path);
    form->Editor->append(QStringLiteral("two\n"));

    // Save a copy: the document keeps its name and stays modified.
    const QString copy = m_dir->filePath(QStringLiteral("copy.pl"));
    m_host.saveAnswer = copy;
    QVERIFY(form->SaveCopy());
    // The dialog offers the document's folder and a name with a date-time stamp before the
    // extension: "s-", eight digits, "-", six digits.
    const QString offered = m_host.saveDialogs.last();
    QVERIFY2(QRegularExpression(QStringLiteral("^.*\\|s-\\d{8}-\\d{6}\\.pl$")).match(offered).hasMatch(), qPrintable(offered));
    QVERIFY(offered.startsWith(m_dir->path() + QLatin1Char('|')));
    QCOMPARE(ReadFileBytes(copy), QByteArray("one\ntwo\n"));
    QCOMPARE(form->FileName(), path);
    QVERIFY(form->IsModified());

    // Cancelled Save As changes nothing.
    m_host.saveAnswer.clear();
    QVERIFY(!form->SaveAs());
    QCOMPARE(form->FileName(), path);
    QVERIFY(form->IsModified());

    const QString other = m_dir->filePath(QStringLiteral("other.txt"));
    m_host.saveAnswer = other;
    // Changes cleared so that the dcCaption flag checked below can only come from SaveAs.
    m_host.changes = {};
    QVERIFY(form->SaveAs());
    QCOMPARE(form->FileName(), other);
    QCOMPARE(form->Caption(), other);
    QVERIFY(!form->IsModified());
    QCOMPARE(form->SyntaxName(), QStringLiteral("--")); // .txt has no highlighter
    QVERIFY(m_host.changes.testFlag(TDocumentChange::dcCaption));
    QCOMPARE(ReadFileBytes(other), QByteArray("one\ntwo\n"));
    // The old file keeps the bytes from before the edit.
    QCOMPARE(ReadFileBytes(path), QByteArray("one\n"));
}

void tst_tvEditorFormFiles::prepareRunFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // relative to the temporary folder; empty = the file itself
    QTest::newRow("saved") << "saved" << "script.pl" << "";
    // A modified document is run from a copy beside the file, with "~tmp~" put before the last
    // extension.
    QTest::newRow("modified") << "modified" << "script.pl" << "script~tmp~.pl";
    QTest::newRow("modified-two-dots") << "modified" << "a.b.pl" << "a.b~tmp~.pl";
    // With no dot, "~tmp~" is appended to the name.
    QTest::newRow("modified-no-dot") << "modified" << "runme" << "runme~tmp~";
    // An untitled document has no folder of its own, so the copy goes into the root folder passed
    // in.
    QTest::newRow("untitled") << "untitled" << "Untitled0.pl" << "root/Untitled0~tmp~.pl";
}

void tst_tvEditorFormFiles::prepareRunFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("root")));
    const QString path = MakeFile(name, "print 1;\n");
    auto form = Open(path);
    if (kind == QLatin1String("untitled")) {
        form->SetFileName(name.section(QLatin1Char('/'), -1)); // a name, no file behind it
        QFile::remove(path);
    }
    if (kind != QLatin1String("saved"))
        form->Editor->append(QStringLiteral("print 2;\n"));
    // The root is passed with a trailing '/', and the untitled copy is expected directly inside
    // it.
    const QString run = form->PrepareRunFile(m_dir->filePath(QStringLiteral("root")) + QLatin1Char('/'));
    if (expected.isEmpty()) {
        // A saved document runs from its own file and registers no temporary file.
        QCOMPARE(run, path);
        QVERIFY(m_host.temporaryFiles.isEmpty());
        return;
    }
    QCOMPARE(run, m_dir->filePath(expected));
    QCOMPARE(ReadFileBytes(run), QByteArray("print 1;\nprint 2;\n"));
    // The copy is handed to the host as a temporary file; the document keeps its name and stays
    // modified.
    QCOMPARE(m_host.temporaryFiles, QStringList{run});
    QVERIFY(form->IsModified());
    QCOMPARE(form->FileName(), kind == QLatin1String("untitled") ? name : path);
}

void tst_tvEditorFormFiles::closeQuery_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("failWrite");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    // An answer of -1 queues nothing, as no question is expected for an unmodified document.
    QTest::newRow("unmodified-no-question") << false << -1 << false << true << QByteArray("v1\n");
    QTest::newRow("cancel") << true << int(TMessageAnswer::Cancel) << false << false << QByteArray("v1\n");
    QTest::newRow("no") << true << int(TMessageAnswer::No) << false << true << QByteArray("v1\n");
    QTest::newRow("yes") << true << int(TMessageAnswer::Yes) << false << true << QByteArray("v2\n");
    // A Yes whose save fails keeps the window open, the document modified and the old bytes on
    // disk.
    QTest::newRow("yes-but-write-fails") << true << int(TMessageAnswer::Yes) << true << false << QByteArray("v1\n");
}

void tst_tvEditorFormFiles::closeQuery()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, failWrite);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    TMessageRecorder boxes;
    if (answer >= 0)
        boxes.answers.append(TMessageAnswer(answer));
    const QString path = MakeFile(QStringLiteral("c.pl"), "v1\n");

    QMdiArea area;
    const TResult<TEditorForm *> created = TEditorForm::CreateFromFile(&m_host, path, 0);
    QVERIFY2(created.ok(), qPrintable(created.error()));
    TEditorForm *form = created.value();
    // The form goes into a real MDI sub-window that deletes itself on close, so the QPointer guard
    // tells whether the close went through.
    QMdiSubWindow *sub = area.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> guard(sub);
    area.show();
    if (modified)
        form->Editor->setText(QStringLiteral("v2\n"));

    // The handler is swapped in every row and the limit lowered only in the failing row; both are
    // restored right after the close.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (failWrite) {
        struct rlimit none = old;
        none.rlim_cur = 0; // nothing may be written at all
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    sub->close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // Runs the deferred deletes, so a closed sub-window is gone before guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (answer >= 0) {
        QCOMPARE(boxes.texts.first(), QStringLiteral("Save changes to %1 ?").arg(path));
    } else {
        QVERIFY(boxes.texts.isEmpty());
    }
    QCOMPARE(guard.isNull(), closed);
    QCOMPARE(m_host.closing.size(), closed ? 1 : 0);
    QCOMPARE(ReadFileBytes(path), onDisk);
    if (!closed)
        QVERIFY(form->IsModified());
}

void tst_tvEditorFormFiles::remoteSave_data()
{
    QTest::addColumn<bool>("haveStore");
    QTest::addColumn<bool>("succeed");
    QTest::newRow("upload-ok") << true << true;
    QTest::newRow("upload-fails") << true << false;
    QTest::newRow("no-ftp-service") << false << false;
}

void tst_tvEditorFormFiles::remoteSave()
{
    QFETCH(bool, haveStore);
    QFETCH(bool, succeed);
    TMessageRecorder boxes;
    TTestRemoteStore store;
    store.succeed = succeed;
    if (haveStore)
        m_host.store = &store;
    const QString local = MakeFile(QStringLiteral("dl/index.pl"), "a\r\nb\r\n");
    auto form = Open(local);
    const QUuid account = QUuid::createUuid();
    form->SetAccount(account);
    form->SetRemoteName(QStringLiteral("/www/cgi-bin/index.pl"));
    // With a remote name set, FileName becomes its last part, index.pl.
    QCOMPARE(form->FileName(), QStringLiteral("index.pl"));
    // The caption shows the store's host name in braces, or "ftp" when the host has no store.
    QCOMPARE(form->Caption(), haveStore ? QStringLiteral("{ftp.example.test}/www/cgi-bin/index.pl")
                                        : QStringLiteral("{ftp}/www/cgi-bin/index.pl"));
    form->Editor->append(QStringLiteral("caf\u00E9\n"));
    // Save returns true in every row, even with no store or a failing upload; the outcome arrives
    // later through the store's callback or a box, hence the QTRY checks.
    QVERIFY(form->Save(false));
    if (succeed) {
        QTRY_VERIFY(!form->IsModified());
        // The upload has LF breaks and UTF-8 bytes, unlike the local file's CR LF.
        QCOMPARE(store.uploaded, QByteArray("a\nb\ncaf\xC3\xA9\n"));
        QCOMPARE(store.uploadedName, QStringLiteral("/www/cgi-bin/index.pl"));
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QTRY_COMPARE(boxes.texts.size(), 1); // the failure is shown once
        QVERIFY(form->IsModified());
        QVERIFY(form->Caption().endsWith(QLatin1Char('*')));
    }
}

void tst_tvEditorFormFiles::isSameDocument_data()
{
    QTest::addColumn<QString>("askName");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("textAfter");
    // Linux tells names apart by case: SAME.PL is another file.
    QTest::newRow("other-case") << "SAME.PL" << false << -1 << false << "disk\n";
    QTest::newRow("other-name") << "other.pl" << false << -1 << false << "disk\n";
    // A path through ".." names the same file once resolved.
    QTest::newRow("dot-dot-path") << "sub/../same.pl" << false << -1 << true << "disk\n";
    // A symbolic link to same.pl counts as the same document.
    QTest::newRow("symbolic-link") << "link.pl" << false << -1 << true << "disk\n";
    // A modified document asks before reloading: No keeps the edits, while Yes in the next row
    // reloads the disk text; both count as the same document.
    QTest::newRow("modified-no") << "same.pl" << true << int(TMessageAnswer::No) << true << "edited\n";
    QTest::newRow("modified-yes") << "same.pl" << true << int(TMessageAnswer::Yes) << true << "disk\n";
}

void tst_tvEditorFormFiles::isSameDocument()
{
    QFETCH(QString, askName);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, same);
    QFETCH(QString, textAfter);
    TMessageRecorder boxes;
    if (answer >= 0)
        boxes.answers.append(TMessageAnswer(answer));
    const QString path = MakeFile(QStringLiteral("same.pl"), "disk\n");
    MakeFile(QStringLiteral("SAME.PL"), "upper\n");
    QVERIFY(QFile::link(path, m_dir->filePath(QStringLiteral("link.pl"))));
    auto form = Open(path);
    if (modified)
        form->Editor->setText(QStringLiteral("edited\n"));
    // A match activates the form through the host; a different file does not.
    QCOMPARE(form->IsSameDocument(m_dir->filePath(askName), QString(), QUuid()), same);
    QCOMPARE(form->Editor->text(), textAfter);
    QCOMPARE(m_host.activated.size(), same ? 1 : 0);
    QCOMPARE(boxes.texts.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0)
        QCOMPARE(boxes.texts.first(), QStringLiteral("Reload the file and lose changes ?"));
    // A remote document is never the same as a local file of the same name.
    QVERIFY(!form->IsSameDocument(path, QString(), QUuid::createUuid()));
}

void tst_tvEditorFormFiles::changedOnDisk()
{
    const QString path = MakeFile(QStringLiteral("t.pl"), "one\n");
    auto form = Open(path);
    QVERIFY(form->FileTime().isValid());
    QVERIFY(!form->FileChangedOnDisk());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Moving the modification time 5 seconds past the one the form recorded is enough for
    // FileChangedOnDisk, without any change of content.
    QVERIFY(f.setFileTime(form->FileTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    QVERIFY(form->FileChangedOnDisk());
    QVERIFY(TestEnv::writeFile(path, "two\n"));
    // Reload reads the new content and takes the new time, so the check turns false again.
    QVERIFY(form->Reload());
    QCOMPARE(form->Editor->text(), QStringLiteral("two\n"));
    QVERIFY(!form->FileChangedOnDisk());
}

void tst_tvEditorFormFiles::reloadWithPrompt_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("local-yes") << false << int(TMessageAnswer::Yes) << "disk\n";
    QTest::newRow("local-no") << false << int(TMessageAnswer::No) << "edited\n";
    // Downloaded bytes are decoded as a file is: UTF-16 LE here.
    QTest::newRow("remote-yes") << true << int(TMessageAnswer::Yes) << "server \u00E9\n";
    QTest::newRow("remote-no") << true << int(TMessageAnswer::No) << "edited\n";
}

void tst_tvEditorFormFiles::reloadWithPrompt()
{
    QFETCH(bool, remote);
    QFETCH(int, answer);
    QFETCH(QString, textAfter);
    TMessageRecorder boxes;
    boxes.answers.append(TMessageAnswer(answer));
    TTestRemoteStore store;
    // The served bytes are UTF-16 LE with a BOM, which the remote-yes row expects to become
    // "server é\n" with CR LF turned into LF.
    store.download = QByteArray("\xFF\xFEs\0e\0r\0v\0e\0r\0 \0\xE9\0\r\0\n\0", 20);
    m_host.store = &store;
    const QString path = MakeFile(QStringLiteral("r.pl"), "disk\n");
    auto form = Open(path);
    if (remote) {
        form->SetAccount(QUuid::createUuid());
        form->SetRemoteName(QStringLiteral("/www/r.pl"));
    }
    form->Editor->setText(QStringLiteral("edited\n"));
    // One prompt in every row; for a remote document the reload finishes only when the download
    // callback runs, hence QTRY.
    form->ReloadWithPrompt();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Reload the file and lose changes ?")});
    QTRY_COMPARE(form->Editor->text(), textAfter);
    QCOMPARE(form->IsModified(), answer == int(TMessageAnswer::No));
    // A reloaded remote document takes the encoding of the server's bytes and is saved back in it.
    const bool reloadedRemote = remote && answer == int(TMessageAnswer::Yes);
    // A reloaded remote document takes UTF-16 LE from the served bytes; otherwise the encoding
    // stays ANSI, as the ASCII file loaded.
    QCOMPARE(form->Encoding(), reloadedRemote ? int(teUtf16LE) : int(teAnsi));
    if (reloadedRemote)
        QCOMPARE(form->RemoteBytes().value(), store.download);
}

QTEST_MAIN(tst_tvEditorFormFiles)
#include "tst_tvEditorFormFiles.moc"
