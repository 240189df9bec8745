#include "Editing/tvPageOverlay.h"

#include "editor/tvSchemeScanner.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QEvent>

namespace {
constexpr int cMargin = 40; // lines painted above and below the view
// Used when Scintilla reports fewer lines on screen, so the painted window never drops below this
// many lines plus the two margins.
constexpr int cMinimumView = 60;
constexpr long cValueFlag = 1; // SC_INDICFLAG_VALUEFORE

// Packs the colour as Scintilla's indicator value: the value bit, red in the low byte, green next,
// blue above. For example, RGB(255, 128, 0) gives SC_INDICVALUEBIT | 0x0080FF.
long indicatorValue(const QColor &c)
{
    return QsciScintillaBase::SC_INDICVALUEBIT | long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

// Drops trailing CR and LF, so "a\r\n" scans as "a" and span offsets stay inside the visible text.
QString lineWithoutBreak(QsciScintilla *editor, int line)
{
    QString text = editor->text(line);
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))))
        text.chop(1);
    return text;
}
} // namespace

// Being a child of the lexer ties the overlay's lifetime to it, and the object name is what Of()
// searches for.
TPageOverlay::TPageOverlay(QsciLexer *lexer, TColours colours)
    : QObject(lexer), m_lexer(lexer), m_colours(std::move(colours)), m_packer(TRangePacker::ForPhpHtmlPage())
{
    setObjectName(QStringLiteral("PageOverlay"));
    m_timer.setSingleShot(true);
    // A zero interval fires once control returns to the event loop, so several Schedule calls in
    // one burst give one Refresh.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TPageOverlay::Refresh);
}

TPageOverlay::~TPageOverlay()
{
    // m_editor is a QPointer, so indicators are removed only while the editor still exists.
    if (m_editor)
        Clear();
}

QsciScintilla *TPageOverlay::Editor() const { return m_editor; }

TPageOverlay *TPageOverlay::Of(const QsciLexer *lexer)
{
    return lexer ? lexer->findChild<TPageOverlay *>(QStringLiteral("PageOverlay"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void TPageOverlay::EnsureAttached()
{
    QsciScintilla *editor = m_lexer ? m_lexer->editor() : nullptr;
    // The lexer may still name an editor that has since been given another lexer; then the overlay
    // detaches.
    if (editor && editor->lexer() != m_lexer)
        editor = nullptr;
    AttachTo(editor);
}

void TPageOverlay::AttachTo(QsciScintilla *editor)
{
    if (editor == m_editor)
        return;
    if (m_editor) {
        // The old editor's indicators and hooks go first, and the cached states belong to its
        // document, so they are dropped too.
        Clear();
        disconnect(m_modified);
        disconnect(m_updated);
        m_editor->viewport()->removeEventFilter(this);
    }
    m_editor = editor;
    m_states.clear();
    if (!editor)
        return;
    for (int indicator : {cMarkerBackIndicator, cTextColorIndicator}) {
        // With the value flag set, each indicator takes its colour from the value of each filled
        // range rather than a fixed indicator colour.
        editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFLAGS, indicator, cValueFlag);
    }
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, cTextColorIndicator,
                          long(QsciScintillaBase::INDIC_TEXTFORE));
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, cMarkerBackIndicator,
                          long(QsciScintillaBase::INDIC_STRAIGHTBOX));
    // The marker box is fully opaque and drawn under the text, so it acts as a background behind
    // the recoloured marker text.
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, cMarkerBackIndicator, 255);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, cMarkerBackIndicator, 255);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, cMarkerBackIndicator, 1);
    m_modified = connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                         [this](int position, int type, const char *, int, int, int, int, int, int, int) {
                             OnModified(position, type);
                         });
    // Only scrolling brings new lines into view; drawing the marks itself reports changed content.
    m_updated = connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & QsciScintillaBase::SC_UPDATE_V_SCROLL)
            Schedule();
    });
    // m_paintedFirst and m_paintedLast may still hold the old editor's window; setting m_dirty
    // forces the first Refresh to paint anyway.
    m_dirty = true;
    editor->viewport()->installEventFilter(this); // a taller window shows more lines
    Schedule();
}

bool TPageOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_editor && watched == m_editor->viewport())
        Schedule();
    return QObject::eventFilter(watched, event);
}

void TPageOverlay::OnModified(int position, int type)
{
    // Style-only and other notifications leave the text unchanged, so they keep the cached states.
    if (!(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
        return;
    const int line = int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    if (m_states.size() > line + 1)
        m_states.resize(line + 1);
    m_dirty = true;
    Schedule();
}

void TPageOverlay::Schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void TPageOverlay::Invalidate()
{
    m_states.clear();
    m_dirty = true;
    Schedule();
}

void TPageOverlay::ExtendStates(int upToLine)
{
    // Entry 0 is the default state at the start of the document.
    if (m_states.isEmpty())
        m_states.append(PackSchemeLineState(m_packer, TSchemeLineState{}));
    const int lines = m_editor->lines();
    // At most one entry past the last line is built: with 10 lines, a request for 12 stops at
    // index 10, leaving 11 entries.
    upToLine = qMin(upToLine, lines);
    while (m_states.size() <= upToLine) {
        // Each step scans the line whose start state is the last entry and appends the state at
        // the start of the next line.
        const int line = int(m_states.size()) - 1;
        const TSchemeLineState start = UnpackSchemeLineState(m_packer, m_states.last());
        m_states.append(PackSchemeLineState(m_packer, ScanSchemeLine(lineWithoutBreak(m_editor, line), start, nullptr)));
    }
}

int TPageOverlay::LineOutsideSections(int line)
{
    if (!m_editor || line <= 0)
        return 0;
    ExtendStates(line);
    for (int l = qMin(line, int(m_states.size()) - 1); l > 0; --l) {
        if (UnpackSchemeLineState(m_packer, m_states.at(l)).Scheme == msNone)
            return l;
    }
    return 0;
}

void TPageOverlay::Refresh()
{
    // Refresh may be called directly, so a pending timer shot is dropped to avoid painting twice.
    m_timer.stop();
    if (!m_editor || m_editor->lexer() != m_lexer) {
        AttachTo(nullptr);
        return;
    }
    // The first visible display line is mapped to a document line, so folded lines above do not
    // shift the window.
    const int firstVisible = int(m_editor->SendScintilla(
        QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, m_editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)));
    const int onScreen = qMax(int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)), cMinimumView);
    const int first = qMax(0, firstVisible - cMargin);
    const int last = qMin(m_editor->lines() - 1, firstVisible + onScreen + cMargin);
    if (!m_dirty && first >= m_paintedFirst && last <= m_paintedLast)
        return;
    // Makes the states cover every line Paint looks up.
    ExtendStates(last + 1);
    Paint(first, last);
    m_dirty = false;
    m_paintedFirst = first;
    m_paintedLast = last;
}

void TPageOverlay::Clear()
{
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (int indicator : {cMarkerBackIndicator, cTextColorIndicator}) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
    }
}

void TPageOverlay::Paint(int firstLine, int lastLine)
{
    if (lastLine < firstLine)
        return;
    const long from = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, firstLine);
    const long to = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, lastLine);
    for (int indicator : {cMarkerBackIndicator, cTextColorIndicator}) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        // Clearing the range first removes marks of spans that no longer exist after an edit.
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, from, to - from);
    }
    auto fill = [this](int indicator, long position, long length, const QColor &colour) {
        // An invalid colour from a callback leaves that span uncoloured.
        if (!colour.isValid() || length <= 0)
            return;
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, indicatorValue(colour));
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, position, length);
    };
    QVector<TSchemeSpan> spans;
    for (int line = firstLine; line <= lastLine; ++line) {
        const QString text = lineWithoutBreak(m_editor, line);
        spans.clear();
        ScanSchemeLine(text, UnpackSchemeLineState(m_packer, m_states.value(line)), &spans);
        const long lineStart = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        for (const TSchemeSpan &span : spans) {
            // Span offsets count UTF-16 characters while Scintilla positions are taken as UTF-8
            // bytes here: in "é{", span start 1 becomes byte offset 2.
            const long start = lineStart + long(text.left(span.Start).toUtf8().size());
            const long length = long(text.mid(span.Start, span.Length).toUtf8().size());
            // A marker gets both a background box and a text colour; other spans only recolour
            // text, and default tokens keep the lexer's colour.
            if (span.Kind == TSchemeSpan::Marker) {
                fill(cMarkerBackIndicator, start, length, m_colours.MarkerBack(span.Scheme));
                fill(cTextColorIndicator, start, length, m_colours.MarkerFore(span.Scheme));
            } else if (span.Token != ctDefault) {
                fill(cTextColorIndicator, start, length, m_colours.CssToken(span.Token));
            }
        }
    }
}
