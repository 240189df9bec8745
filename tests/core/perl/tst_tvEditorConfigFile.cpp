/*
 * Tests TEditorConfigFile. Lookup returns a TResult holding either the settings for an absolute
 * path or an error that names the broken file. Properties a section does not set stay unset, and
 * nearer files override parent ones property by property. ApplySaveRules rewrites text on save: it
 * trims trailing blanks and adds or removes the final line break, each only when its setting is
 * present.
 */
#include "editor/tvEditorConfigFile.h"
#include "text/TTextFileCodec.h"

#include "TestEnv.h"

#include <QTemporaryDir>
#include <QtTest>

// The .editorconfig files through libeditorconfig, and what they mean for a document.
class tst_tvEditorConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void lookupFollowsSectionsAndFolders_data();
    void lookupFollowsSectionsAndFolders();
    void brokenFileIsReported();
    void saveRules_data();
    void saveRules();
};

void tst_tvEditorConfigFile::lookupFollowsSectionsAndFolders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tabs");        // -1 unset, 0 spaces, 1 tabs
    // Indent, tab width, line format and encoding use -1 for unset.
    QTest::addColumn<int>("indent");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<int>("lineFormat");
    QTest::addColumn<int>("encoding");
    // a.pl matches [*] and [*.{pl,t}]; the tab width is not set, yet it reads as 4, the indent
    // size.
    QTest::newRow("perl-in-root") << "a.pl" << 0 << 4 << 4 << int(lfUnix) << int(teUtf8);
    // Makefile sets tabs and tab_width 8; the indent size follows as 8, and no charset gives -1.
    QTest::newRow("makefile-tabs") << "Makefile" << 1 << 8 << 8 << int(lfUnix) << -1;
    // The nearer win/.editorconfig overrides the line ending (upper-case CRLF is accepted) and the
    // indent size, while the space style and utf-8 come from the root file.
    QTest::newRow("sub-overrides-eol") << "win/b.pl" << 0 << 2 << 2 << int(lfWindows) << int(teUtf8);
    // indent_size = tab takes the tab width, so both read 3.
    QTest::newRow("indent-size-tab") << "win/c.t" << 1 << 3 << 3 << int(lfWindows) << int(teUtf16LE);
    // Only [*] matches, so only the line ending is set.
    QTest::newRow("unmatched") << "notes.txt" << -1 << -1 << -1 << int(lfUnix) << -1;
}

void tst_tvEditorConfigFile::lookupFollowsSectionsAndFolders()
{
    QFETCH(QString, file);
    QFETCH(int, tabs);
    QFETCH(int, indent);
    QFETCH(int, tabWidth);
    QFETCH(int, lineFormat);
    QFETCH(int, encoding);
    QTemporaryDir dir;
    // root = true stops the search at the temporary folder, so no .editorconfig above it can
    // change the results.
    QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral(".editorconfig")),
                               "root = true\n\n[*]\nend_of_line = lf\n\n"
                               "[*.{pl,t}]\nindent_style = space\nindent_size = 4\ncharset = utf-8\n\n"
                               "[Makefile]\nindent_style = tab\ntab_width = 8\n"));
    QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral("win/.editorconfig")),
                               "[*.pl]\nend_of_line = CRLF\nindent_size = 2\n\n"
                               "[*.t]\nend_of_line = crlf\nindent_style = tab\nindent_size = tab\ntab_width = 3\ncharset = utf-16le\n"));
    const TResult<TEditorConfigSettings> found = TEditorConfigFile::Lookup(dir.filePath(file));
    // The error text is printed if the lookup fails.
    QVERIFY2(found, qPrintable(found.error()));
    const TEditorConfigSettings &s = found.value();
    // UseTabs is an optional bool, mapped to -1, 0 or 1 to match the data column.
    QCOMPARE(s.UseTabs ? int(*s.UseTabs) : -1, tabs);
    QCOMPARE(s.IndentSize.value_or(-1), indent);
    QCOMPARE(s.TabWidth.value_or(-1), tabWidth);
    QCOMPARE(s.LineFormat.value_or(-1), lineFormat);
    QCOMPARE(s.Encoding.value_or(-1), encoding);
    // Every row has at least end_of_line set, so the settings always apply here.
    QVERIFY(s.Applies());
    QVERIFY(s.Summary.contains(QLatin1String("end_of_line=")));
    // A relative name (an untitled document) has no properties.
    QVERIFY(!TEditorConfigFile::Lookup(file).value().Applies());
}

void tst_tvEditorConfigFile::brokenFileIsReported()
{
    QTemporaryDir dir;
    // The section header is missing its closing bracket.
    QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral(".editorconfig")), "root = true\n[*.pl\nindent_size = 2\n"));
    const TResult<TEditorConfigSettings> found = TEditorConfigFile::Lookup(dir.filePath(QStringLiteral("a.pl")));
    QVERIFY(!found);
    // The error must name the .editorconfig file so the user can find it.
    QVERIFY2(found.error().contains(QLatin1String(".editorconfig")), qPrintable(found.error()));
}

void tst_tvEditorConfigFile::saveRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("trim");  // -1 unset, 0 false, 1 true
    QTest::addColumn<int>("final");
    QTest::addColumn<QString>("saved");
    // Trailing blanks and Tabs go, and a blank-only line becomes empty.
    QTest::newRow("trim-blanks-and-tabs") << "a  \nb\t\n \n" << 1 << -1 << "a\nb\n\n";
    // Only blanks before the break are removed; the CR of a CR LF stays.
    QTest::newRow("trim-keeps-crlf") << "a \r\nb \r\n" << 1 << -1 << "a\r\nb\r\n";
    // The last line is trimmed even without a final break.
    QTest::newRow("trim-last-line") << "a\nb  " << 1 << -1 << "a\nb";
    QTest::newRow("final-added") << "a\nb" << -1 << 1 << "a\nb\n";
    // The added break copies the text's own CR LF rather than the "\n" passed in.
    QTest::newRow("final-uses-text-break") << "a\r\nb" << -1 << 1 << "a\r\nb\r\n";
    // All trailing breaks are removed, not just one.
    QTest::newRow("final-removed") << "a\nb\n\n" << -1 << 0 << "a\nb";
    // A text already ending in one break is left as it is.
    QTest::newRow("final-kept") << "a\n" << -1 << 1 << "a\n";
    QTest::newRow("unset-leaves-text") << "a  \nb" << -1 << -1 << "a  \nb";
    QTest::newRow("trim-false") << "a  \n" << 0 << -1 << "a  \n";
    // An empty text gets no break added.
    QTest::newRow("empty-stays-empty") << "" << 1 << 1 << "";
}

void tst_tvEditorConfigFile::saveRules()
{
    QFETCH(QString, text);
    QFETCH(int, trim);
    QFETCH(int, final);
    QFETCH(QString, saved);
    // Both rules start unset; only rows with 0 or 1 set them.
    TEditorConfigSettings settings;
    if (trim >= 0)
        settings.TrimTrailing = trim == 1;
    if (final >= 0)
        settings.FinalNewline = final == 1;
    // The last argument is the line break to use.
    QCOMPARE(TEditorConfigFile::ApplySaveRules(text, settings, QStringLiteral("\n")), saved);
}

QTEST_GUILESS_MAIN(tst_tvEditorConfigFile)
#include "tst_tvEditorConfigFile.moc"
