// The editor switches the control has no setting for, from the settings to real keys and mouse
// clicks on a QScintilla control: the text and the caret afterwards.
#include "TestEnv.h"
#include "Editing/tvEditorBehaviour.h"
#include "Editing/tvEditorSettingsApply.h"
#include "editor/tvEditorConfiguration.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>

namespace {

using Sci = QsciScintillaBase;

// An editor with the settings applied; rows that test a switch's default leave it alone.
struct TEditor
{
    // The temporary directory is declared before the configuration because members are built in
    // declaration order, and the configuration is built from the directory's path.
    QTemporaryDir dir;
    TEditorConfiguration config{dir.path()};
    // Declared last, so the editor is destroyed first, before the configuration and its directory.
    std::unique_ptr<QsciScintilla> editor = std::make_unique<QsciScintilla>();

    // The text is set before the settings are applied, and the editor is shown and focused before
    // any test sends keys or clicks to it.
    explicit TEditor(const QString &text = QString())
    {
        editor->setUtf8(true);
        editor->setContextMenuPolicy(Qt::CustomContextMenu); // as in a document window
        editor->resize(600, 400);
        editor->setText(text);
        apply();
        editor->show();
        editor->setFocus();
    }
    // With nullopt the configuration keeps its default, but the settings are applied again anyway,
    // so a test can call this for every switch whatever its row holds.
    void set(TEditorState state, std::optional<bool> on)
    {
        if (on)
            config.SetState(state, *on);
        apply();
    }
    // Any change made on config directly, such as options or keystrokes, reaches the editor only
    // through this call.
    void apply() { ApplyToEditor(config, editor.get()); }

    void caretTo(int line, int index) { editor->setCursorPosition(line, index); }
    int line() const
    {
        int line = 0, index = 0;
        editor->getCursorPosition(&line, &index);
        return line;
    }
    int index() const
    {
        int line = 0, index = 0;
        editor->getCursorPosition(&line, &index);
        return index;
    }
    // Only '\n' is removed, so a comparison sees the line without its line feed; any '\r' would
    // remain.
    QString lineText(int line) const { return editor->text(line).remove(QLatin1Char('\n')); }
    // The middle of the character at (line, index) in viewport coordinates.
    QPoint pointOf(int line, int index) const
    {
        // The line and index are turned into a document position first, because the point messages
        // take positions. X is the character's left edge, so 2 pixels are added to land inside it.
        // Y is the line's top, so half that line's text height is added to reach its middle.
        const long pos = editor->positionFromLineIndex(line, index);
        const int x = int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int y = int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int height = int(editor->SendScintilla(Sci::SCI_TEXTHEIGHT, line));
        return QPoint(x + 2, y + height / 2);
    }
    QWidget *viewport() const { return editor->viewport(); }
};

QString lines(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("line %1").arg(i);
    return list.join(QLatin1Char('\n'));
}

// The tooltip label is found among the top-level widgets by its object name. A label that exists
// but is hidden does not count, so nullptr means no hint is on screen.
QWidget *toolTipLabel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// The declaration lets std::optional<bool> serve as a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(std::optional<bool>)

class tst_editorBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }
    // This runs after every test function, so a hint left over from one row cannot satisfy the
    // next row's toolTipLabel() checks.
    void cleanup() { QToolTip::hideText(); }

    // Tab goes under the next word of the nearest line above that holds text.
    void smartTabs_data()
    {
        QTest::addColumn<std::optional<bool>>("smart"); // nullopt: the default
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected"); // the caret's line afterwards
        const QString above = QStringLiteral("my $value = 1;\n");
        // The line above is "my $value = 1;", whose second word starts at column 3, so x moves
        // from 0 to 3.
        QTest::newRow("under the first word") << std::optional<bool>() << above + "x" << 1 << 0 << "   x";
        // With the caret at column 3, under "$value", the next word on the line above is "=" at
        // column 10.
        QTest::newRow("under the next word") << std::optional<bool>() << above + "my x" << 1 << 3 << "my        x";
        QTest::newRow("over an empty line") << std::optional<bool>() << above + "\nx" << 2 << 0 << "   x";
        // The caret at 14 is past the end of the line above, so the tab falls back to the next tab
        // stop. The expected strings show spaces up to the next multiple of four, which is 16
        // here.
        QTest::newRow("no word further right") << std::optional<bool>() << above + "my $value = 1;x" << 1 << 14
                                               << "my $value = 1;  x";
        // With the switch off, a tab from column 0 gives four spaces, the same stop rule as the
        // row above.
        QTest::newRow("off: a plain tab") << std::optional<bool>(false) << above + "x" << 1 << 0 << "    x";
    }
    void smartTabs()
    {
        QFETCH(std::optional<bool>, smart);
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, index);
        QFETCH(QString, expected);
        TEditor e(text);
        e.set(eoSmartTabs, smart);
        e.caretTo(line, index);
        QTest::keyClick(e.editor.get(), Qt::Key_Tab);
        QCOMPARE(e.lineText(line), expected);
        QCOMPARE(e.line(), line);
        // The caret ends just before x, so its index is x's column in the expected line.
        QCOMPARE(e.index(), int(expected.indexOf(QLatin1Char('x'))));
    }

    // End stops behind the text first, then at the line's end; Shift+End selects as far.
    void enhancedEnd_data()
    {
        QTest::addColumn<std::optional<bool>>("enhanced");
        QTest::addColumn<QList<int>>("stops"); // the caret's column after each End
        // "    code   " ends its text at 8 and its line at 11. With the switch on, End toggles 8,
        // 11, 8; with it off, End always goes to 11.
        QTest::newRow("default") << std::optional<bool>() << QList<int>{8, 11, 8};
        QTest::newRow("off") << std::optional<bool>(false) << QList<int>{11, 11};
    }
    void enhancedEnd()
    {
        QFETCH(std::optional<bool>, enhanced);
        QFETCH(QList<int>, stops);
        TEditor e(QStringLiteral("    code   \nnext"));
        e.set(eoEnhanceEndKey, enhanced);
        e.caretTo(0, 0);
        for (int stop : stops) {
            QTest::keyClick(e.editor.get(), Qt::Key_End);
            QCOMPARE(e.index(), stop);
        }
        e.caretTo(0, 0);
        QTest::keyClick(e.editor.get(), Qt::Key_End, Qt::ShiftModifier);
        // Shift+End selects as far as the first stop: "    code" by default, and the whole 11
        // characters when the switch is off.
        QCOMPARE(e.editor->selectedText(), QStringLiteral("    code   ").left(stops.first()));
    }

    // Page Down and Page Up move the caret and the view by the same number of lines.
    void pageKeys_data()
    {
        QTest::addColumn<std::optional<bool>>("half");
        QTest::addColumn<std::optional<bool>>("oneLess");
        QTest::addColumn<int>("divisor");  // a screen / divisor ...
        QTest::addColumn<int>("less");     // ... minus this many lines
        // For example, with 30 lines on screen the step is 30/2-1 = 14 here, 29 for a screen less
        // one, 15 for half a screen and 30 for a whole screen.
        QTest::newRow("default: half a screen less one") << std::optional<bool>() << std::optional<bool>() << 2 << 1;
        QTest::newRow("a screen less one") << std::optional<bool>(false) << std::optional<bool>() << 1 << 1;
        QTest::newRow("half a screen") << std::optional<bool>() << std::optional<bool>(false) << 2 << 0;
        QTest::newRow("a whole screen") << std::optional<bool>(false) << std::optional<bool>(false) << 1 << 0;
    }
    void pageKeys()
    {
        QFETCH(std::optional<bool>, half);
        QFETCH(std::optional<bool>, oneLess);
        QFETCH(int, divisor);
        QFETCH(int, less);
        TEditor e(lines(300));
        e.set(eoHalfPageScroll, half);
        e.set(eoScrollByOneLess, oneLess);
        // SCI_LINESONSCREEN depends on the real viewport height, so the window must be exposed
        // before it is read.
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        const int screen = int(e.editor->SendScintilla(Sci::SCI_LINESONSCREEN));
        // More than 8 lines keep the step positive in every row: the smallest case, 9/2-1, is 3.
        QVERIFY(screen > 8);
        const int step = screen / divisor - less;
        e.caretTo(3, 2);
        QTest::keyClick(e.editor.get(), Qt::Key_PageDown);
        QCOMPARE(e.line(), 3 + step);
        QCOMPARE(e.editor->firstVisibleLine(), step);
        QTest::keyClick(e.editor.get(), Qt::Key_PageDown);
        QCOMPARE(e.line(), 3 + 2 * step);
        QCOMPARE(e.editor->firstVisibleLine(), 2 * step);
        // Shift+PageUp goes back by the same step and selects the lines it passes over.
        QTest::keyClick(e.editor.get(), Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(e.line(), 3 + step);
        QCOMPARE(e.editor->firstVisibleLine(), step);
        QVERIFY(e.editor->hasSelectedText());
    }

    // Blanks typed at the end of a line go when the caret leaves it; lines passed over keep theirs.
    void trimTrailingSpaces_data()
    {
        QTest::addColumn<std::optional<bool>>("trim");
        QTest::addColumn<Qt::Key>("leave");
        QTest::addColumn<QString>("then"); // typed right after leaving
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter") << std::optional<bool>() << Qt::Key_Return << "" << "keep   \ncode\n\nnext line";
        QTest::newRow("Down") << std::optional<bool>() << Qt::Key_Down << "" << "keep   \ncode\nnext line";
        // The caret leaves "code  " at column 6 and keeps that column on "next line", so x goes in
        // after "next l" even though the trimmed line is only 4 characters long.
        QTest::newRow("Down, typing on") << std::optional<bool>() << Qt::Key_Down << "x" << "keep   \ncode\nnext lxine";
        QTest::newRow("off: Enter") << std::optional<bool>(false) << Qt::Key_Return << "" << "keep   \ncode  \n\nnext line";
        QTest::newRow("off: Down") << std::optional<bool>(false) << Qt::Key_Down << "" << "keep   \ncode  \nnext line";
    }
    void trimTrailingSpaces()
    {
        QFETCH(std::optional<bool>, trim);
        QFETCH(Qt::Key, leave);
        QFETCH(QString, then);
        QFETCH(QString, expected);
        TEditor e(QStringLiteral("keep   \n\nnext line"));
        e.set(eoTrimTrailingSpaces, trim);
        // Column 7 is the end of "keep   ", so the caret stands after the blanks that must
        // survive.
        e.caretTo(0, 7);
        QTest::keyClick(e.editor.get(), Qt::Key_Down); // passing over "keep   " leaves it alone
        QTest::keyClicks(e.editor.get(), QStringLiteral("code  "));
        QTest::keyClick(e.editor.get(), leave);
        QTest::keyClicks(e.editor.get(), then);
        // QTRY_COMPARE retries until the text matches or times out, so a trim that happens after
        // the key event has returned is still seen.
        QTRY_COMPARE(e.editor->text(), expected);
        // value_or(true) treats the default as trimming on.
        if (leave == Qt::Key_Return && trim.value_or(true)) {
            QCOMPARE(e.line(), 2);
            // One undo removes both the new line and the trim, bringing back "code  " and the
            // original line count.
            e.editor->undo(); // the line break and the trimming are one step
            QCOMPARE(e.editor->text(), QStringLiteral("keep   \ncode  \nnext line"));
        }
    }

    // With group undo a run of typing is undone at once, without it key by key.
    void groupUndo_data()
    {
        QTest::addColumn<std::optional<bool>>("group");
        QTest::addColumn<QString>("afterUndo");
        QTest::newRow("default") << std::optional<bool>() << "";
        // Without grouping, one Ctrl+Z undoes only "c", leaving "ab".
        QTest::newRow("off") << std::optional<bool>(false) << "ab";
    }
    void groupUndo()
    {
        QFETCH(std::optional<bool>, group);
        QFETCH(QString, afterUndo);
        TEditor e;
        e.set(eoGroupUndo, group);
        // The buffer is emptied so that only the typed keys are on the undo stack.
        e.editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        QTest::keyClicks(e.editor.get(), QStringLiteral("abc"));
        QTest::keyClick(e.editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.editor->text(), afterUndo);
    }

    // At most the maximum number of steps can be undone; redo brings them back.
    void maximumUndo_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("afterUndo");
        // Five single-key steps with a limit of 3 keep only c, d and e, so the eight undos stop at
        // "ab".
        QTest::newRow("3") << 3 << "ab";
        // With -1 the option is left unset, so the configuration's own default applies.
        QTest::newRow("default 1024") << -1 << "";
        QTest::newRow("0: no limit") << 0 << "";
    }
    void maximumUndo()
    {
        QFETCH(int, maximum);
        QFETCH(QString, afterUndo);
        TEditor e;
        // The option is set before set() below, because that call applies the configuration and so
        // carries the maximum to the editor too.
        if (maximum >= 0)
            e.config.SetOption(eoMaximumUndo, maximum);
        e.set(eoGroupUndo, false); // one step per key
        e.editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        QTest::keyClicks(e.editor.get(), QStringLiteral("abcde"));
        // Eight undos are more than the five steps typed, so the loop always empties the undo
        // stack.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(e.editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.editor->text(), afterUndo);
        QVERIFY(!TEditorBehaviour::CanUndo(e.editor.get()));
        QTest::keyClick(e.editor.get(), Qt::Key_Y, Qt::ControlModifier);
        // Redo restores just the next character: "ab" becomes "abc", and "" becomes "a".
        QCOMPARE(e.editor->text(), afterUndo + QStringLiteral("abcde").mid(afterUndo.size(), 1));
        QVERIFY(TEditorBehaviour::CanUndo(e.editor.get()));
        // a new step after undoing counts from where the text stands
        QTest::keyClicks(e.editor.get(), QStringLiteral("X"));
        QTest::keyClick(e.editor.get(), Qt::Key_Z, Qt::ControlModifier);
        // Undoing X returns to the text as it stood after the redo, so the new step was recorded
        // on top of it.
        QCOMPARE(e.editor->text(), afterUndo + QStringLiteral("abcde").mid(afterUndo.size(), 1));
    }

    // A right click moves the caret to where it was clicked, except into the selection.
    void rightClickMovesCaret_data()
    {
        QTest::addColumn<std::optional<bool>>("moves");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("selection");
        QTest::newRow("default") << std::optional<bool>() << false << 2 << 3 << "";
        // The click lands at (0,3), inside the selection (0,0)-(1,4), so the caret stays at the
        // selection's end (1,4) and "alpha\nbeta" stays selected.
        QTest::newRow("into the selection") << std::optional<bool>() << true << 1 << 4 << "alpha\nbeta";
        // With the switch off, the right click at (2,3) leaves the caret at (0,0).
        QTest::newRow("off") << std::optional<bool>(false) << false << 0 << 0 << "";
    }
    void rightClickMovesCaret()
    {
        QFETCH(std::optional<bool>, moves);
        QFETCH(bool, selected);
        QFETCH(int, line);
        QFETCH(int, index);
        QFETCH(QString, selection);
        TEditor e(QStringLiteral("alpha\nbeta\ngamma\n"));
        e.set(eoRightMouseMovesCursor, moves);
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        if (selected)
            e.editor->setSelection(0, 0, 1, 4);
        else
            e.caretTo(0, 0);
        QTest::mouseClick(e.viewport(), Qt::RightButton, {}, e.pointOf(selected ? 0 : 2, 3));
        QCOMPARE(e.line(), line);
        QCOMPARE(e.index(), index);
        QCOMPARE(e.editor->selectedText(), selection);
    }

    // Alt+drag selects a column, or, without the switch, lines as a plain drag does.
    void altDrag_data()
    {
        QTest::addColumn<std::optional<bool>>("column");
        QTest::addColumn<bool>("rectangle");
        QTest::addColumn<QString>("selection");
        // Alt-dragging from (0,1) to (2,3) spans columns 1 to 3 on three lines, so each line gives
        // "bc" and there are three selections.
        QTest::newRow("default: a column") << std::optional<bool>() << true << "bc";
        // A plain stream selection runs from (0,1) to (2,3): "bcde\nabcde\nabc".
        QTest::newRow("off: lines") << std::optional<bool>(false) << false << "bcde\nabcde\nabc";
    }
    void altDrag()
    {
        QFETCH(std::optional<bool>, column);
        QFETCH(bool, rectangle);
        QFETCH(QString, selection);
        TEditor e(QStringLiteral("abcde\nabcde\nabcde\n"));
        e.set(eoAltSetsColumnMode, column);
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        QTest::mousePress(e.viewport(), Qt::LeftButton, Qt::AltModifier, e.pointOf(0, 1));
        // The move is built by hand so that it carries the held left button and Alt, which a drag
        // needs.
        QMouseEvent move(QEvent::MouseMove, e.pointOf(2, 3), e.viewport()->mapToGlobal(e.pointOf(2, 3)),
                         Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(e.viewport(), &move);
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, Qt::AltModifier, e.pointOf(2, 3));
        QCOMPARE(bool(e.editor->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)), rectangle);
        // Carriage returns are dropped and only the expected length is compared, so the check does
        // not depend on how the selection's text is joined or ended.
        QCOMPARE(e.editor->selectedText().remove(QLatin1Char('\r')).left(selection.size()), selection);
        if (rectangle)
            QCOMPARE(int(e.editor->SendScintilla(Sci::SCI_GETSELECTIONS)), 3);
    }

    // A press into the selection keeps it for dragging; without drag-and-drop editing it is an
    // ordinary click that puts the caret there.
    void pressIntoSelection_data()
    {
        QTest::addColumn<std::optional<bool>>("dragging");
        QTest::addColumn<QString>("selection");
        // By default the press keeps "hello" selected, ready to be dragged.
        QTest::newRow("default") << std::optional<bool>() << "hello";
        QTest::newRow("off") << std::optional<bool>(false) << "";
    }
    void pressIntoSelection()
    {
        QFETCH(std::optional<bool>, dragging);
        QFETCH(QString, selection);
        TEditor e(QStringLiteral("hello world"));
        e.set(eoDragDropEditing, dragging);
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        e.editor->setSelection(0, 0, 0, 5);
        QTest::mousePress(e.viewport(), Qt::LeftButton, {}, e.pointOf(0, 2));
        QCOMPARE(e.editor->selectedText(), selection);
        // Whether or not a drag was possible, releasing without moving puts the caret at index 2
        // and leaves the text as it was.
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, {}, e.pointOf(0, 2));
        QCOMPARE(e.index(), 2);
        QCOMPARE(e.editor->text(), QStringLiteral("hello world"));
    }

    // Dragging the scroll bar's thumb shows the top line in a hint beside the thumb, or at the
    // bar's top when the hint does not follow.
    void scrollHint_data()
    {
        QTest::addColumn<std::optional<bool>>("show");
        QTest::addColumn<std::optional<bool>>("follows");
        QTest::newRow("default: follows the thumb") << std::optional<bool>() << std::optional<bool>();
        QTest::newRow("stays at the top") << std::optional<bool>() << std::optional<bool>(false);
        QTest::newRow("off") << std::optional<bool>(false) << std::optional<bool>();
    }
    void scrollHint()
    {
        QFETCH(std::optional<bool>, show);
        QFETCH(std::optional<bool>, follows);
        // 2000 lines give the scroll bar a range, which the wait below checks before the thumb is
        // sought.
        TEditor e(lines(2000));
        e.set(eoShowScrollHint, show);
        e.set(eoScrollHintFollows, follows);
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        QScrollBar *bar = e.editor->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        // The style needs the slider's range, value and steps to place the thumb, so the option is
        // filled from the bar by hand; grab is the thumb's middle.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QPoint grab =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, grab);
        QTRY_VERIFY(bar->isSliderDown());
        QList<int> hintY;
        // The thumb is dragged to a third and then to two thirds of the bar's height, so the two
        // targets lie height/3 apart.
        for (int y : {bar->height() / 3, 2 * bar->height() / 3}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), y), bar->mapToGlobal(QPointF(grab.x(), y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            QVERIFY(bar->value() > 0);
            // The hint shows firstVisibleLine() + 1, a line number counted from 1.
            const QString expected = TEditorBehaviour::ScrollHintText(e.editor->firstVisibleLine() + 1);
            if (show.value_or(true)) {
                QTRY_VERIFY(toolTipLabel());
                QCOMPARE(QToolTip::text(), expected);
                hintY << toolTipLabel()->geometry().center().y();
            } else {
                // Once TestEnv::runEventsPast succeeds, no tooltip label may be visible when the
                // hint is off.
                QVERIFY(TestEnv::runEventsPast());
                QVERIFY(!toolTipLabel());
            }
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grab);
        if (show.value_or(true)) {
            if (follows.value_or(true))
                QVERIFY2(hintY.at(1) - hintY.at(0) > bar->height() / 6, qPrintable(QStringLiteral("%1 %2").arg(hintY.at(0)).arg(hintY.at(1))));
            else
                QCOMPARE(hintY.at(1), hintY.at(0));
            QTRY_VERIFY(!toolTipLabel()); // gone with the release
        }
    }

    // Two keys in a row run a command bound to the pair; a second key that ends no pair does what
    // it always does.
    void twoKeyChords_data()
    {
        QTest::addColumn<Qt::Key>("second");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        // Ctrl+K then E runs SCI_DOCUMENTEND, so the caret goes to (1,3) and nothing is typed.
        QTest::newRow("chord") << Qt::Key_E << "abc\ndef" << 1 << 3;
        // X ends no pair, so it is typed as usual at (0,0), giving "xabc" with the caret after it
        // at (0,1).
        QTest::newRow("no chord") << Qt::Key_X << "xabc\ndef" << 0 << 1;
    }
    void twoKeyChords()
    {
        QFETCH(Qt::Key, second);
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, index);
        TEditor e(QStringLiteral("abc\ndef"));
        // The pair is appended to the default bindings rather than replacing them, which the
        // Ctrl+A check at the end relies on.
        QVector<TKeystroke> bindings = DefaultKeystrokes();
        // Ctrl+K, E: to the end of the text (virtual-key codes K 0x4B, E 0x45)
        bindings.append({0x4B, TKeystroke::ssCtrl, 0x45, 0, uint16_t(Sci::SCI_DOCUMENTEND)});
        QVERIFY(e.config.SetKeystrokes(bindings));
        // SetKeystrokes changes only the configuration, so it has to be applied again before any
        // key is sent.
        e.apply();
        e.caretTo(0, 0);
        QTest::keyClick(e.editor.get(), Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(e.editor.get(), second);
        QCOMPARE(e.editor->text(), text);
        QCOMPARE(e.line(), line);
        QCOMPARE(e.index(), index);
        // the bindings of single keys stay
        QTest::keyClick(e.editor.get(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A still selects everything, so the selection equals the whole text of either row.
        QCOMPARE(e.editor->selectedText(), text);
    }
};

QTEST_MAIN(tst_editorBehaviour)
#include "tst_editorBehaviour.moc"
