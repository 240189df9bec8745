/*
 * Tests TSearcher, a line-by-line byte search over a file read in chunks of a settable buffer
 * size. A pattern is compiled with SetPattern and a file chosen with SetFileName. Execute then
 * calls the SetOnFound callback once per hit, passing the line number, the line (folded when case
 * is ignored) and 1-based inclusive start and end columns. Fixture runs one search and gathers
 * hits as strings, while modelSearch is a separate plain implementation that the randomized test
 * compares against. The cases cover line breaks, case folding, whole words, long lines, binary
 * refusal, pattern limits and errors, the compiled code and the pattern language.
 */
#include "TestEnv.h"
#include "search/TSearcher.h"

#include "TestResult.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <random>

namespace {

// Outcome of one Fixture::search. ok is false when compiling or searching failed, with the message
// in error; hits reported before a failure stay in matches.
struct Run
{
    bool ok = true;
    QString error;
    QStringList matches; // "LINE:SPOS-EPOS:TEXT"
};

// The text is read as Latin-1, so each byte becomes one character and non-ASCII bytes survive the
// comparison unchanged.
QString hit(int line, int s, int e, const QByteArray &text)
{
    return QStringLiteral("%1:%2-%3:").arg(line).arg(s).arg(e) + QString::fromLatin1(text);
}

// Owns the temporary folder that every searched file is written into; the folder goes away with
// the fixture.
class Fixture
{
public:
    QString write(const QByteArray &content, const QString &name = QStringLiteral("file.txt"))
    {
        const QString path = m_dir.filePath(name);
        // qFatal stops the whole run, since no result would mean anything without the file.
        if (!TestEnv::writeFile(path, content))
            qFatal("cannot write the test file");
        return path;
    }

    // Each call uses a fresh TSearcher, so no state carries over. The default buffer of 30000
    // bytes is what the binary-file boundaries below are measured against.
    Run search(const QByteArray &content, const QByteArray &pattern, TSearchOptions options, int bufSize = 30000)
    {
        TSearcher s;
        s.SetBufSize(bufSize);
        s.SetOptions(options);
        Run run;
        // Hits are appended in callback order, which the expected lists take to be line order and
        // then column order.
        s.SetOnFound([&](TSearcher &, int lineNo, QByteArrayView line, int sPos, int ePos) {
            run.matches << hit(lineNo, sPos, ePos, line.toByteArray());
        });
        // A compile error returns at once, without writing or searching a file.
        if (const TResult<void> compiled = s.SetPattern(pattern); !compiled) {
            run.ok = false;
            run.error = compiled.error();
            return run;
        }
        // SetFileName can fail too, and Execute runs only after it succeeds; either error ends up
        // in run.error.
        TResult<void> searched = s.SetFileName(write(content));
        if (searched)
            searched = s.Execute();
        if (!searched) {
            run.ok = false;
            run.error = searched.error();
        }
        return run;
    }

private:
    QTemporaryDir m_dir;
};

// Independent model of the line rules for the randomized check: LF, CR LF and lone CR end a
// line; every occurrence is reported, overlapping ones included.
QStringList modelSearch(const QByteArray &content, QByteArray pattern, bool caseSensitive, bool wholeWord)
{
    // Only ASCII capitals are folded, by adding 32; every other byte is left as it is, matching
    // what the searcher is expected to do.
    auto fold = [&](QByteArray t) {
        if (!caseSensitive)
            for (char &c : t)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
        return t;
    };
    pattern = fold(pattern);
    QStringList out;
    int lineNo = 0;
    int i = 0;
    while (i < content.size()) {
        int j = i;
        // The line runs up to the next CR or LF and excludes the terminator.
        while (j < content.size() && content[j] != '\n' && content[j] != '\r')
            ++j;
        ++lineNo;
        const QByteArray line = fold(content.mid(i, j - i));
        // Every start position is tried, so overlapping hits all appear: "aa" in "aaaa" starts at
        // 0, 1 and 2.
        for (int s = 0; s + pattern.size() <= line.size(); ++s) {
            if (line.mid(s, pattern.size()) != pattern)
                continue;
            const int e = s + int(pattern.size());
            // A letter, as TSearcher::IsLetter defines it, directly before or after rejects the
            // hit; digits and underscore do not.
            if (wholeWord && ((s > 0 && TSearcher::IsLetter(uchar(line[s - 1])))
                              || (e < line.size() && TSearcher::IsLetter(uchar(line[e])))))
                continue;
            // Columns are 1-based and inclusive: a 3-byte hit at index 0 is reported as 1-3.
            out << hit(lineNo, s + 1, e, line);
        }
        // A CR directly followed by LF counts as one terminator, so the LF does not open an empty
        // line, while a lone CR ends a line by itself.
        if (j < content.size() && content[j] == '\r' && j + 1 < content.size() && content[j + 1] == '\n')
            ++j;
        // A file ending in a terminator ends the loop here, so no empty last line is counted.
        i = j + 1;
    }
    return out;
}

} // namespace

class TestSearchEngine : public QObject
{
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<uint>("options");
        QTest::addColumn<QStringList>("expected");
        // All four kinds of ending split the text into the same three lines, so the same two hits
        // are expected each time.
        const QStringList threeLines = {hit(1, 1, 3, "foo"), hit(3, 3, 5, "a foo")};
        QTest::newRow("LF") << QByteArray("foo\nbar\na foo\n") << QByteArray("foo") << 0u << threeLines;
        QTest::newRow("CR LF") << QByteArray("foo\r\nbar\r\na foo\r\n") << QByteArray("foo") << 0u << threeLines;
        QTest::newRow("lone CR") << QByteArray("foo\rbar\ra foo\r") << QByteArray("foo") << 0u << threeLines;
        QTest::newRow("mixed") << QByteArray("foo\r\nbar\ra foo\n") << QByteArray("foo") << 0u << threeLines;
        QTest::newRow("no final terminator") << QByteArray("x\ny\nlast foo") << QByteArray("foo") << 0u
                                             << QStringList{hit(3, 6, 8, "last foo")};
        QTest::newRow("one line without terminator") << QByteArray("foo") << QByteArray("foo") << 0u
                                                     << QStringList{hit(1, 1, 3, "foo")};
        QTest::newRow("empty lines are counted") << QByteArray("\n\n\r\n\rfoo\n") << QByteArray("foo") << 0u
                                                 << QStringList{hit(5, 1, 3, "foo")};
        QTest::newRow("overlapping") << QByteArray("aaaa\n") << QByteArray("aa") << 0u
                                     << QStringList{hit(1, 1, 2, "aaaa"), hit(1, 2, 3, "aaaa"), hit(1, 3, 4, "aaaa")};
        QTest::newRow("several per line, in column order") << QByteArray("ab ab\nab\n") << QByteArray("ab") << 0u
            << QStringList{hit(1, 1, 2, "ab ab"), hit(1, 4, 5, "ab ab"), hit(2, 1, 2, "ab")};
        // An empty pattern reports nothing rather than matching everywhere.
        QTest::newRow("empty pattern") << QByteArray("foo\n\n") << QByteArray() << 0u << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QByteArray("foo") << 0u << QStringList{};
        QTest::newRow("NUL ends the line and skips the rest of its chunk")
            << QByteArray("x\nab foo\0 foo\nfoo\n", 17) << QByteArray("foo") << 0u << QStringList{hit(2, 4, 6, "ab foo")};
        // A hit never spans a line break.
        QTest::newRow("pattern does not span lines") << QByteArray("fo\no\n") << QByteArray("foo") << 0u << QStringList{};

        // Case folding: ASCII only, the reported line is folded when case is ignored.
        QTest::newRow("ignore case, capitals find small and mixed") << QByteArray("hello\nHeLLo World\n")
            << QByteArray("HELLO") << 0u << QStringList{hit(1, 1, 5, "hello"), hit(2, 1, 5, "hello world")};
        // With soCaseSensitive, only the exact spelling matches, and the line is reported
        // unchanged.
        QTest::newRow("case sensitive") << QByteArray("hello\nHeLLo\nHELLO\n") << QByteArray("HELLO")
            << uint(soCaseSensitive) << QStringList{hit(3, 1, 5, "HELLO")};
        // Only ASCII is folded, so a non-ASCII capital does not find its small form in either
        // encoding.
        QTest::newRow("ignore case, non-ASCII capital in UTF-8") << QByteArray("\xC3\xA4rger\n")
            << QByteArray("\xC3\x84rger") << 0u << QStringList{};
        QTest::newRow("ignore case, non-ASCII capital in windows-1252") << QByteArray("\xE4rger\n")
            << QByteArray("\xC4RGER") << 0u << QStringList{};
        // The reported line has its ASCII letters lowered and other bytes kept. Columns count
        // bytes, so FOO lands at 8-10 after two 2-byte sequences.
        QTest::newRow("ignore case, non-ASCII bytes kept in the line") << QByteArray("Gr\xC3\x9C\xC3\x9F Foo\n")
            << QByteArray("FOO") << 0u << QStringList{hit(1, 8, 10, QByteArray("gr\xC3\x9C\xC3\x9F foo"))};

        // Whole words: only letters (ASCII and windows-1252) glue a match to its neighbours.
        const uint ww = soWholeWord;
        QTest::newRow("word in the middle") << QByteArray("a foo b\n") << QByteArray("foo") << ww << QStringList{hit(1, 3, 5, "a foo b")};
        // Digits and underscore are not letters, so they do not glue a hit to a word.
        QTest::newRow("digit after") << QByteArray("foo1\n") << QByteArray("foo") << ww << QStringList{hit(1, 1, 3, "foo1")};
        QTest::newRow("underscore before") << QByteArray("x_foo\n") << QByteArray("foo") << ww << QStringList{hit(1, 3, 5, "x_foo")};
        QTest::newRow("start and end of line") << QByteArray("foo\nend foo\n") << QByteArray("foo") << ww
                                               << QStringList{hit(1, 1, 3, "foo"), hit(2, 5, 7, "end foo")};
        QTest::newRow("letter before") << QByteArray("afoo\n") << QByteArray("foo") << ww << QStringList{};
        QTest::newRow("letter after") << QByteArray("food\n") << QByteArray("foo") << ww << QStringList{};
        // "oo" inside "foo" has a letter before it and is rejected.
        QTest::newRow("inside a word") << QByteArray("foo\n") << QByteArray("oo") << ww << QStringList{};
        QTest::newRow("windows-1252 letter before") << QByteArray("\xE9" "foo\n") << QByteArray("foo") << ww << QStringList{};
        // A high byte that is not a letter leaves the hit standing; it takes one column, which
        // puts foo at 2-4.
        QTest::newRow("windows-1252 non-letter before") << QByteArray("\xD7" "foo\n") << QByteArray("foo") << ww
                                                        << QStringList{hit(1, 2, 4, "\xD7" "foo")};
        // The CR of CR LF is neither a letter nor part of the reported line, so it bounds the word
        // like the line end does.
        QTest::newRow("CR LF is a boundary") << QByteArray("x foo\r\n") << QByteArray("foo") << ww
                                             << QStringList{hit(1, 3, 5, "x foo")};
    }
    void lines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, pattern);
        QFETCH(uint, options);
        QFETCH(QStringList, expected);
        Fixture fx;
        const Run run = fx.search(content, pattern, options);
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.matches, expected);
        // The same through the pattern language (no special characters in these patterns).
        const Run viaRegex = fx.search(content, pattern, options | soRegEx);
        QCOMPARE(viaRegex.matches, expected);
    }

    void longLines_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("1022") << 1022;
        QTest::newRow("1023") << 1023;
        QTest::newRow("1024") << 1024;
        QTest::newRow("5000") << 5000;
        QTest::newRow("29000") << 29000;
    }
    void longLines()
    {
        // A long line is searched to its end and does not end the search of its file.
        QFETCH(int, length);
        // Worked for 1024: 1018 x plus "Foo" and "FOO" make a 1024-byte line, with hits at 1-3 and
        // 1022-1024.
        QByteArray longLine(length - 6, 'x');
        longLine.prepend("Foo");
        longLine.append("FOO");
        const QByteArray content = "foo first\n" + longLine + "\nlater foo\n";
        // The long line is expected in folded form, since case is ignored.
        QByteArray folded = longLine.toLower();
        const QStringList expected = {hit(1, 1, 3, "foo first"), hit(2, 1, 3, folded), hit(2, length - 2, length, folded),
                                      hit(3, 7, 9, "later foo")};
        Fixture fx;
        // The literal scan and the compiled-pattern path must both report the same four hits.
        for (const uint options : {0u, uint(soRegEx)}) {
            const Run run = fx.search(content, "foo", options);
            QVERIFY2(run.ok, qPrintable(run.error));
            QCOMPARE(run.matches, expected);
        }
        // A lone CR file takes the general line reader.
        QByteArray crContent = content;
        crContent.replace('\n', '\r');
        QCOMPARE(fx.search(crContent, "foo", 0).matches, expected);
    }

    void binaryTest_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("expected");
        const QByteArray tail = "foo";
        // With the 30000-byte buffer, 29998 bytes without LF are still text and 29999 are refused
        // as binary. An LF as byte 29999 keeps the file text.
        QTest::newRow("29998 bytes without LF are text") << (QByteArray(29995, 'x') + tail) << true
            << QStringList{hit(1, 29996, 29998, QByteArray(29995, 'x') + tail)};
        QTest::newRow("29999 bytes without LF are binary") << (QByteArray(29996, 'x') + tail) << false << QStringList{};
        QTest::newRow("LF as the 29999th byte") << (QByteArray(29998, 'x') + "\nfoo") << true
            << QStringList{hit(2, 1, 3, "foo")};
        // The first chunk holds line feeds and reports foo; the later run of 40000 bytes without
        // LF ends the search with the binary error, but the earlier hit is kept.
        QTest::newRow("binary second chunk keeps the matches of the first")
            << (QByteArray("foo\n") + QByteArray(29990, 'y') + "\n" + QByteArray(40000, 'z') + "\nfoo\n") << false
            << QStringList{hit(1, 1, 3, "foo")};
        QTest::newRow("many chunks of text") << (QByteArray("foo\n") + QByteArray(100000, 'a').replace(QByteArray(100, 'a'), QByteArray(99, 'a') + "\n") + "end foo")
            << true << QStringList{hit(1, 1, 3, "foo"), hit(1002, 5, 7, "end foo")};
    }
    void binaryTest()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, ok);
        QFETCH(QStringList, expected);
        Fixture fx;
        const Run run = fx.search(content, "foo", 0);
        QCOMPARE(run.ok, ok);
        // A refused file gives exactly this message.
        if (!ok)
            QCOMPARE(run.error, QStringLiteral("Unable to search in binary files"));
        QCOMPARE(run.matches, expected);
    }

    void patternErrors_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<uint>("options");
        QTest::addColumn<QString>("error");
        // Boundaries: 255 literal bytes compile, 256 to 500 give "Buffer overrun!", and more than
        // 500 give the length error, which is checked first.
        QTest::newRow("255 literal characters") << QByteArray(255, 'a') << 0u << QString();
        QTest::newRow("256 literal characters") << QByteArray(256, 'a') << 0u << QStringLiteral("Buffer overrun!");
        QTest::newRow("500 literal characters") << QByteArray(500, 'a') << 0u << QStringLiteral("Buffer overrun!");
        QTest::newRow("501 characters") << QByteArray(501, 'a') << 0u << QStringLiteral("Pattern Too Long. (> 500 characters)");
        // Positions in messages are 1-based: the class opening at index 2 of "ab[cd" is reported
        // at 3.
        QTest::newRow("unterminated class") << QByteArray("[a") << uint(soRegEx) << QStringLiteral("Class at 1 did not terminate properly");
        QTest::newRow("unterminated class later") << QByteArray("ab[cd") << uint(soRegEx) << QStringLiteral("Class at 3 did not terminate properly");
        // A colon must be followed by a class letter; q is not one, so the error names the colon's
        // position 3.
        QTest::newRow("bad class letter") << QByteArray("ab:q") << uint(soRegEx)
            << QStringLiteral("Character immediately following: at 3 is not a valid search criteria");
        QTest::newRow("trailing backslash") << QByteArray("abc\\") << uint(soRegEx)
            << QStringLiteral("Escape character (\"\\\") without a following character does not make sense");
        // Without soRegEx, brackets and backslash are ordinary bytes and compile without error.
        QTest::newRow("specials are literal without the option") << QByteArray("[a\\") << 0u << QString();
        // 500 dots compile although 256 literal bytes overrun, so the overrun is not a plain
        // length limit.
        QTest::newRow("many single-byte elements fit") << QByteArray(500, '.') << uint(soRegEx) << QString();
    }
    void patternErrors()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(uint, options);
        QFETCH(QString, error);
        TSearcher s;
        s.SetOptions(options);
        const TResult<void> compiled = s.SetPattern(pattern);
        QCOMPARE(compiled.ok(), error.isEmpty());
        QCOMPARE(compiled.error(), error);
        TSearcher t; // the text form gives the same answers for ASCII patterns
        t.SetOptions(options);
        // fromLatin1 turns each byte into one character, so both forms see the same pattern.
        const TResult<void> compiledText = t.SetPattern(QString::fromLatin1(pattern));
        QCOMPARE(compiledText.ok(), error.isEmpty());
        QCOMPARE(compiledText.error(), error);
    }

    void textPatternLimitCountsCharacters()
    {
        TSearcher s;
        // The text form's 500 limit counts characters: 300 two-byte characters overrun while still
        // below 500, and 501 hit the length limit.
        QVERIFY(s.SetPattern(QString(127, QChar(0x416)))); // 254 UTF-8 bytes
        const TResult<void> overrun = s.SetPattern(QString(300, QChar(0x416)));
        QVERIFY(!overrun);
        QCOMPARE(overrun.error(), QStringLiteral("Buffer overrun!"));
        const TResult<void> tooLong = s.SetPattern(QString(501, QChar(0x416)));
        QVERIFY(!tooLong);
        QCOMPARE(tooLong.error(), QStringLiteral("Pattern Too Long. (> 500 characters)"));
    }

    void failedPatternMatchesNothing()
    {
        Fixture fx;
        TSearcher s;
        int reports = 0;
        s.SetOnFound([&](TSearcher &, int, QByteArrayView, int, int) { ++reports; });
        // A failed SetPattern does not leave the earlier pattern in force; the search afterwards
        // succeeds but reports nothing.
        QVERIFY(s.SetPattern(QByteArray("foo")));
        QVERIFY(!s.SetPattern(QByteArray(256, 'f')));
        QVERIFY(s.SetFileName(fx.write("foo\n")));
        QVERIFY(s.Execute());
        QCOMPARE(reports, 0);
    }

    void compiledCode_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<uint>("options");
        QTest::addColumn<QByteArray>("code");
        // CompiledPattern exposes the compiled bytes; explicit sizes keep every byte of each
        // expected code, NULs included.
        QTest::newRow("literal, case ignored") << QByteArray("Ab") << 0u << QByteArray("\x01" "a" "\x01" "b" "\x0F", 6);
        QTest::newRow("literal, case kept") << QByteArray("Ab") << uint(soCaseSensitive) << QByteArray("\x01" "A" "\x01" "b" "\x0F", 6);
        QTest::newRow("specials literal without the option") << QByteArray("$.") << 0u << QByteArray("\x01$\x01.\x0F", 6);
        QTest::newRow("range") << QByteArray("[a-z]") << uint(soRegEx) << QByteArray("\x0E" "az" "\x0F", 5);
        // Class bounds are folded when case is ignored, so [A-Z] compiles exactly like [a-z].
        QTest::newRow("range bounds folded") << QByteArray("[A-Z]") << uint(soRegEx) << QByteArray("\x0E" "az" "\x0F", 5);
        QTest::newRow("set") << QByteArray("[abc]") << uint(soRegEx) << QByteArray("\x05" "abc" "\x0F", 6);
        QTest::newRow("negated set keeps the circumflex") << QByteArray("[^abc]") << uint(soRegEx) << QByteArray("\x06^abc\x0F", 7);
        QTest::newRow("dash at the edges is a member") << QByteArray("[-a-]") << uint(soRegEx) << QByteArray("\x05-a-\x0F", 6);
        QTest::newRow("elements") << QByteArray("a.$^:d:A:n: \\$:") << uint(soRegEx)
            << QByteArray("\x01" "a" "\x04\x03\x02\x0B\x0A\x0C\x0D\x01$\x01:\x0F", 15);
    }
    void compiledCode()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(uint, options);
        QFETCH(QByteArray, code);
        TSearcher s;
        s.SetOptions(options);
        VERIFY_RESULT(s.SetPattern(pattern));
        QCOMPARE(s.CompiledPattern(), code);
    }

    void patternLanguage_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("any character") << QByteArray("a.c") << QByteArray("abc") << QStringList{hit(1, 1, 3, "abc")};
        QTest::newRow("any character needs one") << QByteArray("a.c") << QByteArray("ac") << QStringList{};
        QTest::newRow("range then literal") << QByteArray("[a-c]x") << QByteArray("bx dx") << QStringList{hit(1, 1, 2, "bx dx")};
        // The circumflex stays among the set's members, so a line holding only "^" does not match.
        QTest::newRow("negated set, lone circumflex") << QByteArray("[^abc]") << QByteArray("^") << QStringList{};
        // A negated set also matches at the line end, and that end takes a column: "x" at column 4
        // is reported as 4-5.
        QTest::newRow("negated set accepts the end of line") << QByteArray("x[^abc]") << QByteArray("xa x")
            << QStringList{hit(1, 4, 5, "xa x")};
        // "$" matches the line end and counts as a column: "abc$" in "xabc" gives 2-5.
        QTest::newRow("end of line") << QByteArray("abc$") << QByteArray("xabc") << QStringList{hit(1, 2, 5, "xabc")};
        QTest::newRow("end of line, not before text") << QByteArray("abc$") << QByteArray("abcx") << QStringList{};
        // An asterisk has no special meaning and matches itself.
        QTest::newRow("asterisk is ordinary") << QByteArray("a*") << QByteArray("aa a* ab") << QStringList{hit(1, 4, 5, "aa a* ab")};
        QTest::newRow("digit class") << QByteArray("x:d") << QByteArray("xa x5") << QStringList{hit(1, 4, 5, "xa x5")};
        QTest::newRow("letter class, windows-1252") << QByteArray("=:a") << QByteArray("=1 =\xE9") << QStringList{hit(1, 4, 5, "=1 =\xE9")};
        QTest::newRow("letter or digit") << QByteArray(":n:n") << QByteArray("-a1-") << QStringList{hit(1, 2, 3, "-a1-")};
        // In "a a\ta" the hits are 3-4 (a then tab) and 5-6 (a then the line end); the a followed
        // by a space at column 1 is not reported.
        QTest::newRow("low character takes tab and end, not space") << QByteArray("a: ") << QByteArray("a a\ta")
            << QStringList{hit(1, 3, 4, "a a\ta"), hit(1, 5, 6, "a a\ta")};
        QTest::newRow("escaped special") << QByteArray("\\.x") << QByteArray("ax .x") << QStringList{hit(1, 4, 5, "ax .x")};
        // A colon with nothing after it is a literal colon.
        QTest::newRow("colon at the end is literal") << QByteArray("a:") << QByteArray("b: a:") << QStringList{hit(1, 4, 5, "b: a:")};
        // "^" matches a blank among the leading blanks and takes its column: "  foo" gives 2-5. It
        // matches neither the bare line start nor a blank after text, so "foo foo" yields nothing.
        QTest::newRow("blank element after leading blanks") << QByteArray("^foo") << QByteArray("  foo") << QStringList{hit(1, 2, 5, "  foo")};
        QTest::newRow("blank element never at the line start") << QByteArray("^foo") << QByteArray("foo foo") << QStringList{};
        // Case is ignored inside classes too, and the line is reported folded.
        QTest::newRow("case ignored in classes") << QByteArray("[A-C]X") << QByteArray("BX") << QStringList{hit(1, 1, 2, "bx")};
    }
    void patternLanguage()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, expected);
        Fixture fx;
        const Run run = fx.search(line + "\n", pattern, soRegEx);
        QVERIFY2(run.ok, qPrintable(run.error));
        QCOMPARE(run.matches, expected);
    }

    void isLetter_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("letter");
        // Rows are named by the byte's hex value; besides the ASCII letters, the listed high bytes
        // must count as letters, and those in the second list must not.
        for (int c : std::initializer_list<int>{'a', 'z', 'A', 'Z', 0x83, 0x8A, 0x9F, 0xAA, 0xB5, 0xC0, 0xD6, 0xDF, 0xF8, 0xFF})
            QTest::addRow("0x%02X", c) << c << true;
        for (int c : std::initializer_list<int>{'0', '9', '_', '@', '[', '`', '{', 0, 0x80, 0xA9, 0xD7, 0xF7, 0x99})
            QTest::addRow("0x%02X", c) << c << false;
    }
    void isLetter()
    {
        QFETCH(int, byte);
        QFETCH(bool, letter);
        QCOMPARE(TSearcher::IsLetter(uchar(byte)), letter);
    }

    void fileAfterFileResetsLineCount()
    {
        Fixture fx;
        TSearcher s;
        QStringList seen;
        // The callback can ask its sender for the file currently being searched.
        s.SetOnFound([&](TSearcher &sender, int lineNo, QByteArrayView, int, int) {
            seen << QFileInfo(sender.FileName()).fileName() + QLatin1Char(':') + QString::number(lineNo);
        });
        QVERIFY(s.SetPattern(QStringLiteral("foo")));
        const QString a = fx.write("x\nx\nfoo\n", QStringLiteral("a.txt"));
        const QString b = fx.write("foo\n", QStringLiteral("b.txt"));
        // After Execute, LineNo holds the last line read, 3 here; the next file starts counting
        // from 1 again.
        QVERIFY(s.SetFileName(a) && s.Execute());
        QCOMPARE(s.LineNo(), 3);
        QVERIFY(s.SetFileName(b) && s.Execute());
        QCOMPARE(seen, (QStringList{QStringLiteral("a.txt:3"), QStringLiteral("b.txt:1")}));
        // A missing file is refused by SetFileName, and the message names that file.
        const TResult<void> missing = s.SetFileName(fx.write("", QStringLiteral("c.txt")) + QStringLiteral(".missing"));
        QVERIFY(!missing);
        QVERIFY(missing.error().contains(QStringLiteral("c.txt.missing")));
    }

    void bufSizeFixedAfterFirstRead()
    {
        Fixture fx;
        TSearcher s;
        s.SetBufSize(100);
        QVERIFY(s.SetPattern(QStringLiteral("x")));
        QVERIFY(s.SetFileName(fx.write(QByteArray(50, 'a'))) && s.Execute());
        // Once a file has been read, the buffer size no longer changes, so BufSize stays 100.
        s.SetBufSize(30000);
        QCOMPARE(s.BufSize(), 100);
        QVERIFY(s.SetFileName(fx.write(QByteArray(200, 'a'))));
        QVERIFY(!s.Execute()); // 99 bytes without a line feed
    }

    void randomTextsAgreeWithLineModel()
    {
        // Small chunks force many chunk boundaries; CRs and CR LFs switch between line readers.
        std::mt19937 rng(4242);
        // LF, a and b appear twice each to weight the draw, and the one high byte exercises the
        // letter test for whole words.
        const char alphabet[] = {'a', 'b', 'A', 'B', ' ', '_', '\xE9', '\n', '\n', '\r', 'a', 'b'};
        Fixture fx;
        for (int round = 0; round < 600; ++round) {
            QByteArray content;
            const int size = int(rng() % 600);
            int sinceLf = 0;
            // Chunk sizes of 24 to 63 bytes put many chunk boundaries inside short texts.
            const int bufSize = 24 + int(rng() % 40);
            for (int i = 0; i < size; ++i) {
                char c = alphabet[rng() % sizeof alphabet];
                // Forcing an LF within every bufSize - 4 bytes keeps any full chunk from being
                // refused as binary.
                if (sinceLf >= bufSize - 4)
                    c = '\n'; // keep every full chunk holding a line feed
                if (round % 3 == 0 && c == '\r')
                    c = 'a'; // a third of the texts take the LF-only road
                if (c == '\r' && round % 3 == 1)
                    content.append('\r'), c = '\n'; // CR LF texts
                content.append(c);
                sinceLf = c == '\n' ? 0 : sinceLf + 1;
            }
            QByteArray pattern;
            const int plen = 1 + int(rng() % 3);
            for (int i = 0; i < plen; ++i)
                pattern.append("abAB_"[rng() % 5]);
            const bool caseSensitive = rng() % 2;
            const bool wholeWord = rng() % 2;
            const TSearchOptions options = (caseSensitive ? unsigned(soCaseSensitive) : 0u) | (wholeWord ? unsigned(soWholeWord) : 0u);
            const Run run = fx.search(content, pattern, options, bufSize);
            QVERIFY2(run.ok, qPrintable(run.error));
            // The searcher must list exactly the model's hits, and the compiled-pattern path must
            // list the same.
            QCOMPARE(run.matches, modelSearch(content, pattern, caseSensitive, wholeWord));
            QCOMPARE(fx.search(content, pattern, options | soRegEx, bufSize).matches, run.matches);
        }
    }
    // Results show the user's own text: RawLine keeps the capitals the folded Line drops, for the
    // literal scan and for compiled patterns alike, with the same columns.
    void rawLineIsNeverFolded_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<uint>("options");
        QTest::newRow("literal, case ignored") << QByteArray("HELLO") << 0u;
        QTest::newRow("pattern, case ignored") << QByteArray("h[a-z]llo") << uint(soRegEx);
        QTest::newRow("literal, case kept") << QByteArray("HeLLo") << uint(soCaseSensitive);
    }

    void rawLineIsNeverFolded()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(uint, options);
        Fixture fixture;
        TSearcher s;
        s.SetOptions(TSearchOptions(options));
        QVERIFY(s.SetPattern(pattern));
        QStringList raw;
        s.SetOnFound([&](TSearcher &sender, int lineNo, QByteArrayView line, int sPos, int ePos) {
            // RawLine has the same length as the folded line, so the reported columns apply to
            // both.
            QCOMPARE(sender.RawLine().size(), line.size());
            raw << hit(lineNo, sPos, ePos, sender.RawLine().toByteArray());
        });
        // The CR LF breaks also check that RawLine leaves out the terminator.
        QVERIFY(s.SetFileName(fixture.write("x\r\nSay HeLLo World\r\n")));
        QVERIFY(s.Execute());
        QCOMPARE(raw, QStringList{hit(2, 5, 9, "Say HeLLo World")});
    }

};

QTEST_GUILESS_MAIN(TestSearchEngine)
#include "tst_TSearcher.moc"
