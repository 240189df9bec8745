/*
 * Tests TEditorConfiguration, which reads editor switches, numeric options, colours, font and key
 * bindings from settings.dat and keystrokes.dat in a user folder. Anything missing or unreadable
 * falls back to a default. Setters change memory only until SaveEditorSettings writes the Editor
 * section, whereas SetKeystrokes writes its file at once and emits KeystrokesChanged. Each test
 * works in its own emptied folder under an isolated user configuration, so no result depends on an
 * earlier test.
 */
#include "TestEnv.h"
#include "editor/tvEditorConfiguration.h"
#include "ini/TIniFileEx.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TEditorState)

class TestEditorConfiguration : public QObject
{
    Q_OBJECT
private:
    // The base folder is set in initTestCase. Every folder from freshFolder ends in a slash, so
    // file names can be appended directly.
    QString m_userFolder;

    QString freshFolder(const QString &name)
    {
        const QString folder = m_userFolder + name + QLatin1Char('/');
        // Removing and recreating the folder clears files left behind by an earlier run.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void initTestCase()
    {
        // isolateUserConfig keeps the tests away from the real user settings.
        m_userFolder = TestEnv::isolateUserConfig() + QStringLiteral("/Tolvane/Ambrix/");
        QVERIFY(QDir().mkpath(m_userFolder));
    }

    void switchDefaults_data()
    {
        QTest::addColumn<TEditorState>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("on");
        // Entries must follow TEditorState order, since row i is checked as TEditorState(i); each
        // name is also the ini key.
        const QList<QPair<const char *, bool>> table = {
            {"eoAltSetsColumnMode", true}, {"eoAutoIndent", true}, {"eoAutoSizeMaxScrollWidth", false},
            {"eoCloseBrace", true}, {"eoCloseDoubleQuote", true}, {"eoCloseParentheses", true},
            {"eoCloseSingleQuote", true}, {"eoCloseSquareBracket", true}, {"eoDragDropEditing", true},
            {"eoDropFiles", true}, {"eoEnhanceEndKey", true}, {"eoEnhanceHomeKey", true}, {"eoGroupUndo", true},
            {"eoHalfPageScroll", true}, {"eoKeepCaretX", false}, {"eoLineNumbers", true}, {"eoMatchBrackets", true},
            {"eoRightMouseMovesCursor", true}, {"eoScrollByOneLess", true}, {"eoScrollHintFollows", true},
            {"eoScrollPastEof", true}, {"eoScrollPastEol", true}, {"eoShowScrollHint", true},
            {"eoShowSpecialChars", false}, {"eoSmartTabDelete", true}, {"eoSmartTabs", true}, {"eoTabIndent", true},
            {"eoTabsToSpaces", true}, {"eoTrimTrailingSpaces", true}, {"eoUndoAfterSave", true}, {"eoWordWrap", false}};
        // Fails if a state is added to the enum but not to this table.
        QCOMPARE(int(table.size()), cEditorStateCount);
        for (int i = 0; i < table.size(); ++i)
            QTest::newRow(table.at(i).first) << TEditorState(i) << QString::fromLatin1(table.at(i).first) << table.at(i).second;
    }

    void switchDefaults()
    {
        QFETCH(TEditorState, state);
        QFETCH(QString, name);
        QFETCH(bool, on);
        QCOMPARE(TEditorConfiguration::StateName(state), name);
        const TEditorConfiguration config(freshFolder(QStringLiteral("defaults")));
        QCOMPARE(config.State(state), on);
    }

    void defaultsWithoutSettingsFiles()
    {
        const QString folder = freshFolder(QStringLiteral("plain"));
        const TEditorConfiguration config(folder);
        QCOMPARE(config.Option(eoTabWidth), 4);
        QCOMPARE(config.Option(eoExtraLineSpacing), 0);
        QCOMPARE(config.Option(eoMaximumUndo), 1024);
        QCOMPARE(config.Option(eoRightEdge), 80);
        // Selection colours follow the system palette rather than fixed RGB values, and the active
        // line has no colour by default.
        QCOMPARE(config.Color(ecSelectionBG), SystemColor(scHighlight));
        QCOMPARE(config.Color(ecSelectionFG), SystemColor(scHighlightText));
        QCOMPARE(config.Color(ecBookmarkBG), RGBColor(0, 0, 0xFF));
        QCOMPARE(config.Color(ecBookmarkFG), SystemColor(scWindow));
        QCOMPARE(config.Color(ecMatchedLineBG), RGBColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(config.Color(ecMatchedLineFG), SystemColor(scWindow));
        QCOMPARE(config.Color(ecActiveLineBG), cNoColor);
        QCOMPARE(config.EditorFont().Name, QStringLiteral("Courier New"));
        QCOMPARE(config.EditorFont().Size, 11);
        QVERIFY(!config.Keystrokes().has_value());
        // Reading alone never creates files.
        QVERIFY(!QFile::exists(folder + QStringLiteral("settings.dat")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("keystrokes.dat")));

        // The predicate tells which font families exist. Consolas is chosen when present and
        // Courier New otherwise, at size 11 either way.
        const TEditorConfiguration withConsolas(folder, [](const QString &family) { return family == QLatin1String("Consolas"); });
        QCOMPARE(withConsolas.EditorFont().Name, QStringLiteral("Consolas"));
        QCOMPARE(withConsolas.EditorFont().Size, 11);
    }

    void saveAndLoad()
    {
        const QString folder = freshFolder(QStringLiteral("saved"));
        {
            TEditorConfiguration config(folder);
            config.SetState(eoWordWrap, true);
            config.SetState(eoLineNumbers, false);
            config.SetOption(eoTabWidth, 8);
            config.SetOption(eoRightEdge, 120);
            config.SetColor(ecActiveLineBG, RGBColor(1, 2, 3));
            config.SetColor(ecSelectionBG, SystemColor(scBtnFace));
            TFontInfo font = config.EditorFont();
            font.Name = QStringLiteral("DejaVu Sans Mono");
            font.Size = 13;
            font.Bold = true;
            config.SetEditorFont(font);
            // Changes live in memory until saved.
            QVERIFY(!QFile::exists(config.SettingsFileName()));
            QVERIFY(config.SaveEditorSettings());
        }
        TIniFileEx ini(folder + QStringLiteral("settings.dat"));
        QCOMPARE(ini.ReadString(QStringLiteral("Editor"), QStringLiteral("eoWordWrap"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("Editor"), QStringLiteral("eoTabWidth"), QString()), QStringLiteral("8"));
        // The font is stored as one comma-separated value that starts with name and size.
        QVERIFY(ini.ReadString(QStringLiteral("Editor"), QStringLiteral("TFont"), QString()).startsWith(QStringLiteral("DejaVu Sans Mono,13,")));
        // There is one key per state, option and colour, plus the TFont key.
        QCOMPARE(ini.ReadSection(QStringLiteral("Editor")).size(), cEditorStateCount + cEditorOptionCount + cEditorColorCount + 1);

        const TEditorConfiguration loaded(folder);
        QVERIFY(loaded.State(eoWordWrap));
        QVERIFY(!loaded.State(eoLineNumbers));
        // States never changed are saved with their defaults and read back unchanged.
        QVERIFY(loaded.State(eoAutoIndent));
        QCOMPARE(loaded.Option(eoTabWidth), 8);
        QCOMPARE(loaded.Option(eoRightEdge), 120);
        QCOMPARE(loaded.Color(ecActiveLineBG), RGBColor(1, 2, 3));
        // System colours are stored as such and survive the round trip.
        QCOMPARE(loaded.Color(ecSelectionBG), SystemColor(scBtnFace));
        QCOMPARE(loaded.EditorFont().Name, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(loaded.EditorFont().Size, 13);
        QVERIFY(loaded.EditorFont().Bold);
    }

    void malformedValuesGiveDefaults()
    {
        const QString folder = freshFolder(QStringLiteral("malformed"));
        {
            TIniFileEx ini(folder + QStringLiteral("settings.dat"));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("eoTabWidth"), QStringLiteral("wide")));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("eoRightEdge"), QStringLiteral("0x64")));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("eoWordWrap"), QStringLiteral("yes")));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("eoAutoIndent"), QStringLiteral("0")));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("ecBookmarkBG"), QStringLiteral("clNothing")));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("ecBookmarkFG"), QStringLiteral("clRed")));
            QVERIFY(ini.WriteString(QStringLiteral("Editor"), QStringLiteral("TFont"), QStringLiteral("Mono,10,0,100,00000000")));
        }
        const TEditorConfiguration config(folder);
        // Each bad value falls back on its own: "wide" gives the default tab width 4, while "0x64"
        // is read as hexadecimal 100.
        QCOMPARE(config.Option(eoTabWidth), 4);
        QCOMPARE(config.Option(eoRightEdge), 100);
        // "yes" does not turn a switch on, and "0" turns off a switch that defaults to on.
        QVERIFY(!config.State(eoWordWrap));
        QVERIFY(!config.State(eoAutoIndent));
        // An unknown colour name gives the default, while a named colour such as clRed is
        // understood.
        QCOMPARE(config.Color(ecBookmarkBG), RGBColor(0, 0, 0xFF));
        QCOMPARE(config.Color(ecBookmarkFG), RGBColor(0xFF, 0, 0));
        // A font value that cannot be used gives the whole default font.
        QCOMPARE(config.EditorFont(), TEditorConfiguration::DefaultFont({}));
    }

    void keyBindings()
    {
        const QString folder = freshFolder(QStringLiteral("keys"));
        TEditorConfiguration config(folder);
        // The spy counts KeystrokesChanged emissions caused by SetKeystrokes.
        QSignalSpy changed(&config, &TEditorConfiguration::KeystrokesChanged);
        TKeystroke undo;
        undo.Key = 0x5A;
        undo.Shift = TKeystroke::ssCtrl;
        undo.Command = 2176;
        QVERIFY(config.SetKeystrokes({undo}));
        // One successful SetKeystrokes emits exactly once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(config.Keystrokes().has_value());
        // One binding gives a 12-byte file, written without any separate save call.
        QCOMPARE(QFile(config.KeystrokesFileName()).size(), 12);

        const TEditorConfiguration reloaded(folder);
        // The bindings read back compare equal, field by field and in order.
        QCOMPARE(reloaded.Keystrokes(), std::optional<QVector<TKeystroke>>(QVector<TKeystroke>{undo}));

        // A count of 0 means an editor without key bindings, not the defaults.
        QVERIFY(config.SetKeystrokes({}));
        const TEditorConfiguration none(folder);
        QVERIFY(none.Keystrokes().has_value());
        QVERIFY(none.Keystrokes()->isEmpty());

        // A damaged file falls back to the control's bindings.
        QFile damaged(config.KeystrokesFileName());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\x09\x00\x00\x00", 4);
        damaged.close();
        TEditorConfiguration fallback(folder);
        QVERIFY(!fallback.Keystrokes().has_value());
    }
};

QTEST_GUILESS_MAIN(TestEditorConfiguration)
#include "tst_tvEditorConfiguration.moc"
