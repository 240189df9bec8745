#include "TestEnv.h"
#include "Editing/tvEditorSettingsApply.h"
#include "editor/tvEditorConfiguration.h"

#include <Qsci/qsciscintilla.h>

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using TProbe = std::function<bool(QsciScintilla &)>;

long send(QsciScintilla &e, unsigned int message) { return e.SendScintilla(message); }

// What the control reports for each switch that it has a setting for.
const QHash<int, TProbe> &probes()
{
    static const QHash<int, TProbe> table = {
        {eoAutoIndent, [](QsciScintilla &e) { return e.autoIndent(); }},
        {eoAutoSizeMaxScrollWidth,
         [](QsciScintilla &e) { return send(e, QsciScintillaBase::SCI_GETSCROLLWIDTHTRACKING) != 0; }},
        {eoKeepCaretX,
         [](QsciScintilla &e) { return send(e, QsciScintillaBase::SCI_GETCARETSTICKY) == QsciScintillaBase::SC_CARETSTICKY_ON; }},
        {eoLineNumbers, [](QsciScintilla &e) { return e.marginLineNumbers(0) && e.marginWidth(0) > 0; }},
        {eoScrollPastEof, [](QsciScintilla &e) { return send(e, QsciScintillaBase::SCI_GETENDATLASTLINE) == 0; }},
        {eoScrollPastEol,
         [](QsciScintilla &e) {
             return send(e, QsciScintillaBase::SCI_GETVIRTUALSPACEOPTIONS)
                 == (QsciScintillaBase::SCVS_USERACCESSIBLE | QsciScintillaBase::SCVS_RECTANGULARSELECTION);
         }},
        {eoShowSpecialChars,
         [](QsciScintilla &e) { return e.whitespaceVisibility() == QsciScintilla::WsVisible && e.eolVisibility(); }},
        {eoSmartTabDelete, [](QsciScintilla &e) { return e.backspaceUnindents(); }},
        {eoTabIndent, [](QsciScintilla &e) { return e.tabIndents(); }},
        {eoTabsToSpaces, [](QsciScintilla &e) { return !e.indentationsUseTabs(); }},
        {eoWordWrap, [](QsciScintilla &e) { return e.wrapMode() == QsciScintilla::WrapWord; }},
    };
    return table;
}

} // namespace

class tst_editorSettingsApply : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QVERIFY(m_dir.isValid());
    }

    void switches_data()
    {
        QTest::addColumn<int>("state");
        for (auto it = probes().constBegin(); it != probes().constEnd(); ++it)
            QTest::newRow(qPrintable(TEditorConfiguration::StateName(TEditorState(it.key())))) << it.key();
    }
    void switches()
    {
        QFETCH(int, state);
        TEditorConfiguration config(m_dir.path());
        QsciScintilla editor;
        const TProbe &probe = probes().value(state);
        for (bool on : {true, false, true}) {
            config.SetState(TEditorState(state), on);
            ApplyToEditor(config, &editor);
            QCOMPARE(probe(editor), on);
        }
    }

    void defaultsGiveTheDocumentedEditor()
    {
        TEditorConfiguration config(m_dir.path());
        QsciScintilla editor;
        ApplyToEditor(config, &editor);
        QVERIFY(editor.marginLineNumbers(0));
        QVERIFY(editor.autoIndent());
        QVERIFY(!editor.indentationsUseTabs());
        QCOMPARE(editor.tabWidth(), 4);
        QCOMPARE(editor.edgeColumn(), 80);
        QCOMPARE(editor.edgeMode(), QsciScintilla::EdgeLine);
        QCOMPARE(editor.wrapMode(), QsciScintilla::WrapNone);
        QVERIFY(!editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE)); // clNone: no active line
    }

    void numbersAndFont()
    {
        TEditorConfiguration config(m_dir.path());
        config.SetOption(eoTabWidth, 7);
        config.SetOption(eoRightEdge, 100);
        config.SetOption(eoExtraLineSpacing, 3);
        config.SetColor(ecActiveLineBG, RGBColor(0xEE, 0xEE, 0xFF));
        TFontInfo font;
        font.Name = QStringLiteral("DejaVu Sans Mono");
        font.Size = 13;
        config.SetEditorFont(font);
        QsciScintilla editor;
        ApplyToEditor(config, &editor);
        QCOMPARE(editor.tabWidth(), 7);
        QCOMPARE(editor.edgeColumn(), 100);
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETEXTRAASCENT)
                     + editor.SendScintilla(QsciScintillaBase::SCI_GETEXTRADESCENT),
                 3L);
        QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE));
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK), long(RGBColor(0xEE, 0xEE, 0xFF)));
        QCOMPARE(editor.font().family(), font.Name);
        QCOMPARE(editor.font().pointSize(), 13);
    }

    void homeKey_data()
    {
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<int>("column");
        QTest::newRow("first non-blank") << true << 4;
        QTest::newRow("line start") << false << 0;
    }
    void homeKey()
    {
        QFETCH(bool, enhanced);
        QFETCH(int, column);
        TEditorConfiguration config(m_dir.path());
        config.SetState(eoEnhanceHomeKey, enhanced);
        QsciScintilla editor;
        ApplyToEditor(config, &editor);
        editor.setText(QStringLiteral("    word"));
        editor.setCursorPosition(0, 8);
        QTest::keyClick(&editor, Qt::Key_Home);
        int line = 0, index = 0;
        editor.getCursorPosition(&line, &index);
        QCOMPARE(index, column);
    }

    void keyBindings_data()
    {
        QTest::addColumn<bool>("useFile");
        QTest::addColumn<QVector<TKeystroke>>("bindings");
        QTest::addColumn<bool>("ctrlASelects");
        QTest::addColumn<bool>("ctrlKSelects");
        const TKeystroke ctrlK{0x4B, TKeystroke::ssCtrl, 0, 0, uint16_t(QsciScintillaBase::SCI_SELECTALL)};
        QTest::newRow("defaults") << false << QVector<TKeystroke>{} << true << false;
        QTest::newRow("no bindings") << true << QVector<TKeystroke>{} << false << false;
        QTest::newRow("select all moved to Ctrl+K") << true << QVector<TKeystroke>{ctrlK} << false << true;
    }
    void keyBindings()
    {
        QFETCH(bool, useFile);
        QFETCH(QVector<TKeystroke>, bindings);
        QFETCH(bool, ctrlASelects);
        QFETCH(bool, ctrlKSelects);
        QTemporaryDir dir;
        TEditorConfiguration config(dir.path());
        if (useFile)
            QVERIFY(config.SetKeystrokes(bindings));
        QsciScintilla editor;
        // start from other bindings, so that applying the settings must replace them
        ApplyKeystrokes(&editor, useFile ? std::nullopt : std::optional<QVector<TKeystroke>>(QVector<TKeystroke>{}));
        ApplyToEditor(config, &editor);
        auto selectsAll = [&](Qt::Key key) {
            editor.setText(QStringLiteral("abc"));
            editor.setCursorPosition(0, 0);
            QTest::keyClick(&editor, key, Qt::ControlModifier);
            return editor.selectedText() == QStringLiteral("abc");
        };
        QCOMPARE(selectsAll(Qt::Key_A), ctrlASelects);
        QCOMPARE(selectsAll(Qt::Key_K), ctrlKSelects);
    }

    void defaultKeystrokesRoundTrip()
    {
        const QVector<TKeystroke> defaults = DefaultKeystrokes();
        QVERIFY(std::any_of(defaults.begin(), defaults.end(), [](const TKeystroke &k) {
            return k.Command == QsciScintillaBase::SCI_SELECTALL && k.Key == 0x41 && k.Shift == TKeystroke::ssCtrl;
        }));
        QsciScintilla editor;
        ApplyKeystrokes(&editor, defaults);
        editor.setText(QStringLiteral("xyz"));
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor.selectedText(), QStringLiteral("xyz"));
    }
};

QTEST_MAIN(tst_editorSettingsApply)
#include "tst_editorSettingsApply.moc"
