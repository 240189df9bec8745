/*
 * Keeps the highlighter settings (attribute values for each highlighter kind, the scheme markers
 * of the multi-language page, the file masks, the SQL dialect and an optional font). It builds
 * lexers with those settings applied and keeps weak pointers to them, so that every change can be
 * pushed again through ReapplyAll. It also follows one editor at a time through event filters on
 * the editor and its viewport. Key presses, key releases and mouse clicks there drive the
 * completion list, the parameter hint (a Scintilla call tip), end-tag insertion and
 * auto-correction, and two single-shot timers delay the list and the hint. ShowCompletion records
 * where the typed word starts, its text and its language; RefilterCompletion and Complete rely on
 * that state, so it must come before them.
 */
#include "Editing/tvEditorModule.h"

#include "Editing/tvCompletionPopup.h"
#include "Editing/tvEditorSettingsApply.h"
#include "Editing/tvHighlighters.h"
#include "Editing/tvPageOverlay.h"
#include "Editing/tvScintillaText.h"
#include "Editing/tvTypingAidMarks.h"
#include "Widgets/IPrompter.h"
#include "editor/tvEditorRules.h"
#include "editor/tvSchemeScanner.h"
#include "editor/tvTypingAids.h"
#include "ini/TIniFileEx.h"
#include "perl/tvPerlModules.h"
#include "run/tvSyntaxCheck.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"
#include "util/TCurrentInstance.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>

namespace {

// Typed while the list is open, one of these characters may complete the selected item (see
// CompleteWithEndCharacter). Otherwise it closes the list and is typed as usual.
const QString cEndOfTokenChars = QStringLiteral(" (>%/=;");

// Editor positions here are moved by the UTF-8 byte length of the text: each insertion and caret
// offset below goes through this conversion rather than through QString lengths.
QByteArray utf8(const QString &text) { return text.toUtf8(); }

} // namespace

TEditorModule::TEditorModule(TConfiguration &configuration, QObject *parent) : QObject(parent), m_configuration(configuration)
{
    // Single-shot, and start() restarts a running timer, so each qualifying key pushes the list or
    // the hint back by the full delay.
    m_completionTimer.setSingleShot(true);
    m_parameterTimer.setSingleShot(true);
    connect(&m_completionTimer, &QTimer::timeout, this, &TEditorModule::ExecuteCompletion);
    connect(&m_parameterTimer, &QTimer::timeout, this, &TEditorModule::ExecuteParameterHint);

    // Only attributes with a built-in value get one; the others stay absent, and ApplySettingsTo
    // then resets them to the lexer's own style.
    for (const THighlighterEntry &entry : m_table.Entries()) {
        for (const THighlighterAttribute &a : HighlighterAttributes(entry.Kind)) {
            if (a.BuiltIn)
                m_values[int(entry.Kind)].insert(a.StorageName, *a.BuiltIn);
        }
    }
    for (int s = 0; s < int(m_markers.size()); ++s)
        m_markers[s] = BuiltInSchemeMarker(s);
    // A CSS lexer that is set on no editor and serves CssTokenColor. It must exist before
    // LoadHighlighterSettings, because ReapplyAll applies settings to it without a null check.
    m_cssPrototype = NewLexer(THighlighterKind::CSS, 0, this);

    LoadAutoCorrectSettings();
    LoadHighlighterSettings();
    UpdateFileFilters();
    m_providers = std::make_unique<TCodeInsightProviders>(DataFolder());
    // Negative delays are clamped to 0 by SetCompletionDelay.
    SetCompletionDelay(m_configuration.Read(Settings::CompletionDelay));
}

TEditorModule::~TEditorModule()
{
    // Removes both event filters and cancels any call tip, so the editor no longer calls into this
    // object once it is gone.
    SetEditor(nullptr);
}

// ---- highlighters ----

QsciLexer *TEditorModule::CreateHighlighter(THighlighterKind kind, QObject *parent)
{
    QsciLexer *lexer = NewLexer(kind, m_sqlDialect, parent);
    // NewLexer may give no lexer for a kind; the null is passed on, and SetHighlighter then sets
    // no lexer on the editor.
    if (!lexer)
        return nullptr;
    // The built-in colours are made for white paper: a highlighted text keeps it under a dark
    // desktop palette too, instead of coloured tokens on white patches over dark paper.
    lexer->setDefaultPaper(QColor(Qt::white));
    lexer->setDefaultColor(QColor(Qt::black));
    // Styles 0 to 127 are scanned; a style with an empty description is taken as unused by this
    // lexer and left alone. Each used style gets its built-in paper and colour set explicitly, on
    // top of the white and black defaults above.
    for (int style = 0; style <= 127; ++style)
        if (!lexer->description(style).isEmpty()) {
            lexer->setPaper(lexer->defaultPaper(style), style);
            lexer->setColor(lexer->defaultColor(style), style);
        }
    ApplySettingsTo(lexer, kind);
    // QPointer turns null once its lexer is deleted; pruning here keeps the list from growing with
    // every lexer made.
    m_lexers.removeIf([](const QPointer<QsciLexer> &p) { return p.isNull(); });
    m_lexers.append(lexer);
    // CSS in <style> blocks and style="..." attributes is coloured on PHP pages and on plain HTML
    // pages alike; only the PHP page marks where its sections start and end.
    if (kind == THighlighterKind::MultiLanguage || kind == THighlighterKind::HTML) {
        // The CSS token colours come from m_cssPrototype, so CSS inside a page follows the CSS
        // highlighter's settings.
        TPageOverlay::TColours colours;
        colours.CssToken = [this](int token) { return CssTokenColor(token); };
        if (kind == THighlighterKind::MultiLanguage) {
            colours.MarkerBack = [this](int scheme) { return ToQColor(m_markers[scheme].Background); };
            colours.MarkerFore = [this](int scheme) { return ToQColor(m_markers[scheme].Foreground); };
        } else {
            // A plain HTML page has no section marks, so both marker colours are an invalid
            // QColor.
            colours.MarkerBack = colours.MarkerFore = [](int) { return QColor(); };
        }
        // The overlay is given the lexer; Of(lexer) finds it again later.
        auto *overlay = new TPageOverlay(lexer, std::move(colours));
        // The caller sets the lexer on its editor right after this call.
        QTimer::singleShot(0, overlay, &TPageOverlay::EnsureAttached);
    }
    return lexer;
}

QsciLexer *TEditorModule::CreateHighlighterFor(const QString &fileName, QObject *parent, const QString &firstLine)
{
    return CreateHighlighter(m_table.FindHighlighter(fileName, firstLine), parent);
}

void TEditorModule::SetHighlighter(QsciScintilla *editor, THighlighterKind kind)
{
    // The old overlay is detached before the lexer is swapped and the new one attached after, so
    // at most one overlay marks this editor at any time.
    QsciLexer *old = editor->lexer();
    // Never a child of the editor itself: the page overlay clears its marks from the editor when
    // its lexer goes, which must not happen while the editor is half destroyed.
    QsciLexer *lexer = CreateHighlighter(kind, editor->parent() ? editor->parent() : static_cast<QObject *>(this));
    // Must happen before setLexer, while the old lexer is still the editor's.
    if (TPageOverlay *overlay = TPageOverlay::Of(old))
        overlay->AttachTo(nullptr);
    // A null lexer leaves the editor without highlighting, and brace matching is then switched off
    // below.
    editor->setLexer(lexer);
    // Brackets are matched only with a highlighter ("matchBrackets": the editor option).
    editor->setBraceMatching(lexer && editor->property("matchBrackets").toBool() ? QsciScintilla::StrictBraceMatch
                                                                                : QsciScintilla::NoBraceMatch);
    // CreateHighlighter already queued an EnsureAttached for the next event-loop turn; attaching
    // here takes effect at once.
    if (TPageOverlay *overlay = TPageOverlay::Of(lexer))
        overlay->AttachTo(editor);
    // Only a lexer whose kind KindOfLexer recognises is deleted, and only later, so nothing that
    // still uses it in the current event finds it gone.
    if (old && KindOfLexer(old) != THighlighterKind::None)
        old->deleteLater();
}

THighlighterKind TEditorModule::HighlighterOf(const QsciScintilla *editor)
{
    // A null editor counts as having no highlighter.
    return editor ? KindOfLexer(editor->lexer()) : THighlighterKind::None;
}

void TEditorModule::SetHighlighterFont(const QFont &font)
{
    // Once a font is set it is applied to every lexer, the existing ones through ReapplyAll and
    // new ones through ApplySettingsTo.
    m_font = font;
    ReapplyAll();
}

void TEditorModule::ApplySettingsTo(QsciLexer *lexer, THighlighterKind kind) const
{
    // The attribute list and the kind whose values are read may differ: on a multi-language page
    // the embedded-script attributes take the JavaScript values.
    auto apply = [&](const QVector<THighlighterAttribute> &attributes, THighlighterKind valuesOf) {
        // value() gives an empty hash for a kind with no values, and then every attribute of the
        // list is reset.
        const QHash<QString, THighlighterAttributeValue> values = m_values.value(int(valuesOf));
        for (const THighlighterAttribute &a : attributes) {
            const auto it = values.constFind(a.StorageName);
            // An attribute without a value shows the lexer's own style, also after a value it
            // had was taken back.
            if (it != values.constEnd())
                ApplyAttribute(lexer, a.Styles, *it);
            else
                ResetAttribute(lexer, a.Styles);
        }
    };
    // A multi-language page has no attribute values of its own (LoadHighlighterSettings reads only
    // markers for it). It combines the HTML, JavaScript and PHP values, and a PHP lexer combines
    // HTML and PHP.
    switch (kind) {
    case THighlighterKind::MultiLanguage:
        apply(HighlighterAttributes(THighlighterKind::HTML), THighlighterKind::HTML);
        apply(EmbeddedScriptAttributes(), THighlighterKind::JavaScript);
        apply(HighlighterAttributes(THighlighterKind::PHP), THighlighterKind::PHP);
        break;
    case THighlighterKind::PHP:
        apply(HighlighterAttributes(THighlighterKind::HTML), THighlighterKind::HTML);
        apply(HighlighterAttributes(THighlighterKind::PHP), THighlighterKind::PHP);
        break;
    // The dialect is set on the lexer before its attributes are applied.
    case THighlighterKind::SQL:
        ::SetSqlDialect(lexer, m_sqlDialect);
        apply(HighlighterAttributes(kind), kind);
        break;
    default:
        apply(HighlighterAttributes(kind), kind);
        break;
    }
    if (m_font)
        ApplyFontToLexer(lexer, *m_font);
}

void TEditorModule::ReapplyAll()
{
    // The prototype gets the CSS settings first, so page overlays that are invalidated below read
    // the new CSS colours.
    ApplySettingsTo(m_cssPrototype, THighlighterKind::CSS);
    m_lexers.removeIf([](const QPointer<QsciLexer> &p) { return p.isNull(); });
    for (const QPointer<QsciLexer> &lexer : std::as_const(m_lexers)) {
        const THighlighterKind kind = KindOfLexer(lexer);
        ApplySettingsTo(lexer, kind);
        // Every living lexer gets the settings. Only a lexer that is still its editor's current
        // one also gets its keywords pushed and its overlay redrawn.
        QsciScintilla *editor = lexer->editor();
        if (!editor || editor->lexer() != lexer)
            continue;
        if (kind == THighlighterKind::SQL) {
            // Keyword lists are handed to the control only when a lexer is set.
            for (int set = 1; set <= 9; ++set) {
                // Keyword sets 1 to 9 of the lexer go to Scintilla's 0-based sets 0 to 8. The
                // COLOURISE call from 0 to -1 then restyles the whole document with them.
                if (const char *words = lexer->keywords(set))
                    editor->SendScintilla(QsciScintillaBase::SCI_SETKEYWORDS, set - 1, words);
            }
            editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        }
        if (TPageOverlay *overlay = TPageOverlay::Of(lexer))
            overlay->Invalidate();
    }
}

void TEditorModule::LoadHighlighterSettings()
{
    TConfiguration &config = m_configuration;
    TIniFileEx &ini = config.SettingsFile();
    // Out-of-range dialects are clamped: 12 becomes 8 and -1 becomes 0.
    m_sqlDialect = qBound(0, config.SqlDialect, 8);
    m_table.LoadMasks(ini);
    for (const THighlighterEntry &entry : m_table.Entries()) {
        // The multi-language entry stores the scheme markers under the scheme names instead of
        // attribute values.
        if (entry.Kind == THighlighterKind::MultiLanguage) {
            for (int s = 0; s < int(m_markers.size()); ++s)
                DecodeHighlighterAttribute(ini.ReadString(entry.Name, SchemeName(s), QString()), m_markers[s]);
            continue;
        }
        QHash<QString, THighlighterAttributeValue> &values = m_values[int(entry.Kind)];
        for (const THighlighterAttribute &a : HighlighterAttributes(entry.Kind)) {
            // The value held so far (built-in or earlier) goes into the decoder. It is replaced
            // only when decoding succeeds, so a missing or unreadable entry keeps it.
            THighlighterAttributeValue value = values.value(a.StorageName);
            if (DecodeHighlighterAttribute(ini.ReadString(entry.Name, a.StorageName, QString()), value))
                values.insert(a.StorageName, value);
        }
    }
    ReapplyAll();
    UpdateFileFilters(); // the masks may have changed
}

TResult<void> TEditorModule::SaveHighlighterSettings() const
{
    TIniFileEx &ini = m_configuration.SettingsFile();
    // The guard spans every write below, and its Commit gives the result the caller receives.
    TIniFileEx::TUpdateGuard oneWrite(ini);
    for (const THighlighterEntry &entry : m_table.Entries()) {
        if (entry.Kind == THighlighterKind::MultiLanguage) {
            for (int s = 0; s < int(m_markers.size()); ++s)
                ini.WriteString(entry.Name, SchemeName(s), EncodeHighlighterAttribute(m_markers[s]));
            continue;
        }
        Settings::HighlighterMasks(entry.Name).Write(ini, entry.Masks);
        const QHash<QString, THighlighterAttributeValue> values = m_values.value(int(entry.Kind));
        for (const THighlighterAttribute &a : HighlighterAttributes(entry.Kind)) {
            const auto it = values.constFind(a.StorageName);
            // An attribute without a value writes nothing.
            if (it != values.constEnd())
                ini.WriteString(entry.Name, a.StorageName, EncodeHighlighterAttribute(*it));
        }
    }
    return oneWrite.Commit();
}

void TEditorModule::SetAttributeValue(THighlighterKind kind, const QString &storageName,
                                      const THighlighterAttributeValue &value)
{
    // Takes effect on every lexer at once through ReapplyAll.
    m_values[int(kind)].insert(storageName, value);
    ReapplyAll();
}

void TEditorModule::SetSchemeMarker(int scheme, const THighlighterAttributeValue &value)
{
    // A scheme index out of range is ignored.
    if (scheme < 0 || scheme >= int(m_markers.size()))
        return;
    m_markers[scheme] = value;
    ReapplyAll();
}

void TEditorModule::SetHighlighterMasks(THighlighterKind kind, const QString &masks)
{
    // Only the table changes here: the file filter is not rebuilt, unlike in SetPerlMasks and
    // LoadHighlighterSettings.
    m_table.SetMasks(kind, masks);
}

TEditorModule::THighlighterState TEditorModule::HighlighterState() const
{
    // A copy of the values, the markers and the masks of each kind, which RestoreHighlighterState
    // writes back.
    THighlighterState state;
    state.Values = m_values;
    state.Markers = m_markers;
    for (const THighlighterEntry &entry : m_table.Entries())
        state.Masks.insert(int(entry.Kind), entry.Masks);
    return state;
}

void TEditorModule::RestoreHighlighterState(const THighlighterState &state)
{
    m_values = state.Values;
    m_markers = state.Markers;
    // Masks are restored kind by kind; a kind missing from the state keeps its current masks.
    for (auto it = state.Masks.constBegin(); it != state.Masks.constEnd(); ++it)
        m_table.SetMasks(THighlighterKind(it.key()), it.value());
    ReapplyAll();
}

THighlighterAttributeValue TEditorModule::AttributeValue(THighlighterKind kind, const QString &storageName) const
{
    // An unknown kind or storage name gives a default-constructed value.
    return m_values.value(int(kind)).value(storageName);
}

QColor TEditorModule::CssTokenColor(int token) const { return m_cssPrototype->color(token); }

void TEditorModule::SetSqlDialect(int dialect)
{
    m_sqlDialect = qBound(0, dialect, 8);
    ReapplyAll();
}

void TEditorModule::SetPerlMasks(const QString &masks)
{
    m_table.SetMasks(THighlighterKind::Perl, masks);
    UpdateFileFilters();
}

void TEditorModule::UpdateFileFilters()
{
    m_fileFilter = m_table.FileFilter();
    // Emitted on every call, whether the filter changed or not.
    emit FileFiltersChanged(m_fileFilter);
}

void TEditorModule::LoadAutoCorrectSettings()
{
    m_autoCorrection.LoadSettings(m_configuration.SettingsFile());
    // The user file is read after the settings from the ini file, and only when it exists.
    const QString file = UserFolder() + QStringLiteral("autocorrect.dat");
    if (QFile::exists(file))
        m_autoCorrection.LoadFromFile(file);
}

// ---- the attached editor ----

void TEditorModule::SetEditor(QsciScintilla *editor)
{
    // The same editor again changes nothing, so filters are never installed twice.
    if (editor == m_editor)
        return;
    // The list, both timers and the old editor's call tip end before the switch, so nothing
    // computed for the old editor fires on the new one.
    CloseCompletion();
    m_completionTimer.stop();
    m_parameterTimer.stop();
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_editor->viewport()->removeEventFilter(this);
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
    }
    m_editor = editor;
    if (!editor)
        return;
    editor->installEventFilter(this);
    // The editor gets the keys and focus events, its viewport the mouse events.
    editor->viewport()->installEventFilter(this);
    if (TPageOverlay *overlay = TPageOverlay::Of(editor->lexer()))
        overlay->AttachTo(editor);
}

QsciScintilla *TEditorModule::Editor() const { return m_editor; }

TEditorLanguage TEditorModule::LanguageAtCaret() const { return m_editor ? LanguageAtCaret(m_editor) : elNone; }

TEditorLanguage TEditorModule::LanguageAtCaret(QsciScintilla *editor)
{
    const THighlighterKind kind = HighlighterOf(editor);
    if (kind == THighlighterKind::None)
        return elNone;
    // On a page the sections in front of the caret decide; they are read from the last line that
    // starts outside every section instead of from the top of a long page.
    int first = 0;
    if (kind == THighlighterKind::MultiLanguage) {
        TPageOverlay *overlay = TPageOverlay::Of(editor->lexer());
        if (overlay && overlay->Editor() == editor) {
            int line = 0;
            int column = 0;
            ScintillaText::LineColumnOf(editor, ScintillaText::CaretPosition(editor), line, column);
            first = overlay->LineOutsideSections(line);
        }
    }
    const TScintillaTextAccess text(editor, first);
    TStyleLanguageAccessor styleLanguage;
    if (kind == THighlighterKind::MultiLanguage) {
        styleLanguage = [editor, first](int line, int column) {
            const long pos = ScintillaText::PositionOf(editor, line + first, column);
            // At the document start there is no character before the caret, so HTML is assumed.
            if (pos <= 0)
                return elHtml;
            // The character before pos is styled first, so SCI_GETSTYLEAT reads a current style.
            ScintillaText::EnsureStyled(editor, pos);
            const int style = int(editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos - 1));
            return LanguageOfHtmlLexerStyle(style);
        };
    }
    return ::LanguageAtCaret(kind, text, styleLanguage);
}

bool TEditorModule::eventFilter(QObject *watched, QEvent *event)
{
    // Only a key press can be consumed, by the result of HandleKeyPress; every other event is
    // passed on to the base class.
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return HandleKeyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyRelease)
            HandleKeyRelease(static_cast<QKeyEvent *>(event));
        else if (event->type() == QEvent::FocusOut
                 && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            // Focus lost to a popup keeps the list and timers; any other loss of focus stops them
            // and closes the list.
            m_completionTimer.stop();
            m_parameterTimer.stop();
            CloseCompletion();
        }
    } else if (m_editor && watched == m_editor->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            CloseCompletion();
            // The word before the caret is corrected on the press, before the click moves the
            // caret elsewhere.
            if (m_autoCorrection.Enabled && m_autoCorrection.MouseDown)
                AutoCorrectBeforeCaret();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // On release the caret may have moved, so it is treated like an arrow key.
            HandleArrowLike();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TEditorModule::HandleKeyPress(QKeyEvent *event)
{
    const int key = event->key();
    // Only Shift, Ctrl and Alt count, so a keypad or meta flag does not spoil the comparisons
    // below.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // While the list is open its navigation keys are consumed here and never reach the editor.
    if (IsCompletionVisible()) {
        switch (key) {
        case Qt::Key_Up:
            m_popup->MoveSelection(-1);
            return true;
        case Qt::Key_Down:
            m_popup->MoveSelection(1);
            return true;
        case Qt::Key_PageUp:
            m_popup->MoveSelection(-m_popup->PageRows());
            return true;
        case Qt::Key_PageDown:
            m_popup->MoveSelection(m_popup->PageRows());
            return true;
        case Qt::Key_Home:
            m_popup->MoveSelection(-m_popup->Count());
            return true;
        case Qt::Key_End:
            m_popup->MoveSelection(m_popup->Count());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            CompleteSelected();
            return true;
        case Qt::Key_Escape:
            CloseCompletion();
            return true;
        default:
            // When CompleteWithEndCharacter returns false, the character falls through and is
            // typed, going through the steps below.
            if (event->text().size() == 1 && cEndOfTokenChars.contains(event->text().at(0))
                && CompleteWithEndCharacter(event->text().at(0)))
                return true;
            break;
        }
    }
    // Ctrl+Space opens the list at once and Ctrl+Shift+Space the hint, both without waiting for
    // the delay.
    if (key == Qt::Key_Space && mods == Qt::ControlModifier) {
        ExecuteCompletion();
        return true;
    }
    if (key == Qt::Key_Space && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        ExecuteParameterHint();
        return true;
    }
    const QString text = event->text();
    // Only a single typed character without Ctrl or Alt reaches the typing aids; returning false
    // lets the editor insert it.
    if (text.size() != 1 || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar ch = text.at(0);
    // InsertEndTag may swallow the '>' and insert its own text instead.
    if (ch == QLatin1Char('>') && InsertEndTag())
        return true;
    // The filter runs before the editor inserts the key, so the word is corrected before the
    // word-end character follows it.
    if (m_autoCorrection.Enabled && TAutoCorrection::IsWordEnd(ch))
        AutoCorrectBeforeCaret();
    // '<' and '&' start the completion delay and '(' the hint delay; the character is still typed,
    // before either timer fires.
    if (ch == QLatin1Char('<') || ch == QLatin1Char('&'))
        m_completionTimer.start();
    else if (ch == QLatin1Char('('))
        m_parameterTimer.start();
    return false;
}

void TEditorModule::HandleKeyRelease(QKeyEvent *event)
{
    // Auto-repeated releases are skipped, so a held key is acted on once, at its real release.
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const TScintillaTextAccess text(m_editor);
        // In Perl, a space typed where TPerlModules::WantsModuleName accepts the text left of the
        // caret starts the module-name list.
        if (event->key() == Qt::Key_Space && m_perlModules && LanguageAtCaret() == elPerl
            && TPerlModules::WantsModuleName(text.LineText(text.CaretLine()).left(text.CaretColumn()))) {
            m_completionTimer.start();
            break;
        }
        // m_completionShown is carried into the decision and takes back its result, from one key
        // release to the next.
        const TKeyUpDecision d =
            CompletionTriggerOnKeyUp(TTriggerKey::TabEnterBlank, LanguageAtCaret(), text, m_completionShown);
        m_completionShown = d.CompletionShown;
        if (d.Action == TTriggerAction::StartCompletionTimer)
            m_completionTimer.start();
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With the list open the arrows move its selection on the press, so the caret did not
        // move.
        if (!IsCompletionVisible())
            HandleArrowLike();
        break;
    default:
        // While a hint is shown it follows the typing: the parameter the caret is in after a
        // comma, the call around it after a nested call's ")", none once the call is closed.
        if ((!event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
            && IsParameterHintVisible())
            ExecuteParameterHint();
        break;
    }
    // Any key release re-filters an open list against the word now before the caret.
    if (IsCompletionVisible())
        RefilterCompletion();
}

void TEditorModule::HandleArrowLike()
{
    // Only Perl follows the caret with a hint, and only a Perl highlighter gives Perl: skip the
    // language test (a scan of the page in front of the caret) everywhere else.
    if (HighlighterOf(m_editor) != THighlighterKind::Perl)
        return;
    // The language and the text are read only for a Perl highlighter, after the check above.
    const TScintillaTextAccess text(m_editor);
    const TKeyUpDecision d = CompletionTriggerOnKeyUp(TTriggerKey::Arrow, LanguageAtCaret(), text, m_completionShown);
    if (d.Action != TTriggerAction::StartParameterTimer)
        return;
    // A hint already showing is updated at once; otherwise it waits for the delay.
    if (IsParameterHintVisible())
        ExecuteParameterHint(); // a hint on show follows the caret at once
    else
        m_parameterTimer.start();
}

bool TEditorModule::InsertEndTag()
{
    const TScintillaTextAccess text(m_editor);
    // When Swallow is false, nothing is inserted and the '>' is typed by the editor.
    const TEndTagInsertion insertion =
        EndTagForGreaterThan(text, LanguageAtCaret(), &m_providers->Html(), m_closeEmptyElements);
    if (!insertion.Swallow)
        return false;
    const long pos = ScintillaText::CaretPosition(m_editor);
    const QByteArray bytes = utf8(insertion.Text);
    // The insertion and the caret move form one undo action, so one undo takes back the whole end
    // tag.
    m_editor->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, pos, bytes.constData());
    const QByteArray tail = utf8(insertion.Text.right(insertion.CaretBack));
    // The caret goes CaretBack characters before the end of the inserted text, counted in UTF-8
    // bytes. With a Text of "></p>" and a CaretBack of 4, it lands at pos + 5 - 4, just after the
    // ">".
    ScintillaText::SetCaretPosition(m_editor, pos + bytes.size() - (insertion.CaretBack > 0 ? tail.size() : 0));
    m_editor->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    return true;
}

void TEditorModule::AutoCorrectBeforeCaret()
{
    const TScintillaTextAccess text(m_editor);
    const int line = text.CaretLine();
    const std::optional<TAutoCorrection::TReplacement> r =
        m_autoCorrection.CorrectBeforeCaret(text.LineText(line), text.CaretColumn());
    if (!r)
        return;
    // Start and Length are indices into the line text; PositionOf turns them into editor
    // positions.
    const long start = ScintillaText::PositionOf(m_editor, line, r->Start);
    const long end = ScintillaText::PositionOf(m_editor, line, r->Start + r->Length);
    const QByteArray bytes = utf8(r->Text);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, end);
    m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                            bytes.constData());
    // The caret ends after the replacement text.
    ScintillaText::SetCaretPosition(m_editor, start + bytes.size());
}

// ---- completion ----

void TEditorModule::SetCompletionDelay(int milliseconds)
{
    // Both timers share one delay, with negative values clamped to 0.
    m_completionTimer.setInterval(qMax(0, milliseconds));
    m_parameterTimer.setInterval(qMax(0, milliseconds));
}

QString TEditorModule::CurrentInput(long *startPosition) const
{
    const TScintillaTextAccess text(m_editor);
    const int line = text.CaretLine();
    const int column = text.CaretColumn();
    const QString lineText = text.LineText(line);
    // Goes back from the caret over letters, digits, '-' and '_', plus ':' only during module-name
    // completion, then takes one '<' or '&' in front. In the line "  <di" with the caret at column
    // 5, start stops at 3 and then moves to 2, so the input is "<di".
    int start = column;
    while (start > 0) {
        const QChar c = lineText.at(start - 1);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
              || (m_moduleCompletion && c == QLatin1Char(':'))))
            break;
        --start;
    }
    if (start > 0 && (lineText.at(start - 1) == QLatin1Char('<') || lineText.at(start - 1) == QLatin1Char('&')))
        --start;
    if (startPosition)
        *startPosition = ScintillaText::PositionOf(m_editor, line, start);
    return lineText.mid(start, column - start);
}

void TEditorModule::ExecuteCompletion()
{
    m_completionTimer.stop();
    if (!m_editor)
        return;
    const TEditorLanguage language = LanguageAtCaret();
    // Both module flags are cleared before a new list, so CurrentInput below does not count ':' as
    // part of the word.
    m_moduleCompletion = false;
    m_moduleListAwaited = false;
    // For Perl the module names are tried first; when they do not apply, the language's normal
    // completion follows.
    if (language == elPerl && ExecuteModuleCompletion())
        return;
    const TScintillaTextAccess text(m_editor);
    long start = 0;
    const QString input = CurrentInput(&start);
    const TCompletionResult result =
        m_providers->Complete(language, m_configuration.CodeInsightOptions, text, input);
    ShowCompletion(result, start, input, language);
}

void TEditorModule::SetPerlModuleIndex(TPerlModuleIndex *index)
{
    m_perlModules = index;
    if (!index)
        return;
    // The first request starts the listing; the list opens when it is done, if the caret still
    // waits for a module name.
    connect(index, &TPerlModuleIndex::ModulesListed, this, [this] {
        // Reopens the list once the listing is done, but only if a request is still waiting and
        // the editor has focus.
        if (m_moduleListAwaited && m_editor && m_editor->hasFocus())
            ExecuteCompletion();
    });
}

// After "use ", "require " or "no ": the installed module names, "::" being part of the name.
bool TEditorModule::ExecuteModuleCompletion()
{
    // Returning false lets ExecuteCompletion go on with the normal list.
    if (!m_perlModules || !m_configuration.HasCodeInsightOption(cioCodeInsightEnabled))
        return false;
    const TScintillaTextAccess text(m_editor);
    const int line = text.CaretLine();
    const int column = text.CaretColumn();
    QString prefix;
    if (!TPerlModules::WantsModuleName(text.LineText(line).left(column), &prefix))
        return false;
    // Without an interpreter resolved from the CGI settings there is nothing to list modules with.
    const QString perl = TSyntaxCheck::ResolveInterpreter(m_configuration.Cgi);
    if (perl.isEmpty())
        return false;
    const QStringList modules = m_perlModules->Modules(perl);
    // No names yet: the request counts as handled, the list stays closed, and m_moduleListAwaited
    // remembers whether a listing is still running, for the ModulesListed handler.
    if (modules.isEmpty()) {
        m_moduleListAwaited = m_perlModules->IsListing();
        CloseCompletion();
        return true;
    }
    TCompletionResult result;
    result.MayOpen = true;
    result.CaseSensitive = true;
    result.InsertList = modules;
    // The shown items carry an image tag; InsertList keeps the plain names, index for index.
    for (const QString &name : modules)
        result.ItemList << QStringLiteral("\\image{%1} %2").arg(int(iiPerlFunction)).arg(name);
    m_moduleCompletion = true;
    // The list starts where the prefix starts: a prefix of "File::Sp" with the caret at column 12
    // gives column 4.
    ShowCompletion(result, ScintillaText::PositionOf(m_editor, line, column - int(prefix.size())), prefix, elPerl);
    return true;
}

void TEditorModule::ShowCompletion(const TCompletionResult &result, long start, const QString &input,
                                   TEditorLanguage language)
{
    // Records only whether the provider allowed a list, even if the filter below finds nothing;
    // CompletionTriggerOnKeyUp reads it back.
    m_completionShown = result.MayOpen;
    if (!result.MayOpen) {
        CloseCompletion();
        return;
    }
    if (!m_popup) {
        // Made once, on first use; a double click completes like Enter.
        m_popup = std::make_unique<TCompletionPopup>();
        connect(m_popup->List(), &QListWidget::itemDoubleClicked, this, [this] { CompleteSelected(); });
    }
    m_popup->SetItems(result.ItemList, result.InsertList, result.CaseSensitive);
    m_completionStart = start;
    m_completionLanguage = language;
    m_completionInput = input;
    // A list that the typed input filters down to nothing is never shown.
    if (m_popup->Filter(input) == 0) {
        CloseCompletion();
        return;
    }
    // The popup is placed under the line at the word start: x of start, and the top of that line
    // plus its height, mapped from the viewport to the screen.
    const int x = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, start));
    const int line = int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int y = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start))
                + int(m_editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    m_popup->move(m_editor->viewport()->mapToGlobal(QPoint(x, y)));
    m_popup->show();
}

bool TEditorModule::IsCompletionVisible() const { return m_popup && m_popup->isVisible(); }

void TEditorModule::CloseCompletion()
{
    if (m_popup)
        m_popup->hide();
}

// After a key: the list follows the typed text; keys that leave the text alone (the ones that
// move the selection) leave the list as it is.
void TEditorModule::RefilterCompletion()
{
    long start = 0;
    const QString input = CurrentInput(&start);
    // A changed word start (the caret left the word, or a non-word character was typed) or a caret
    // before the start closes the list. For example, a space typed after "<di" moves the start to
    // the caret.
    if (start != m_completionStart || ScintillaText::CaretPosition(m_editor) < m_completionStart) {
        CloseCompletion();
        return;
    }
    // Keys that left the input unchanged leave the filter as it was.
    if (input == m_completionInput)
        return;
    m_completionInput = input;
    if (m_popup->Filter(input) == 0)
        CloseCompletion();
}

// An end-of-token character completes the selected item only where it agrees with it: when it is
// the item's next character ("href" then "=" gives href="", the character is not typed twice), or
// when the typed text already is the whole item. Otherwise the list closes and the character is
// typed, so that a partly typed word is never replaced by a different one.
bool TEditorModule::CompleteWithEndCharacter(QChar typed)
{
    const QString insert = m_popup->CurrentInsertText();
    const QString input = CurrentInput(nullptr);
    // Both the prefix test and the whole-item test ignore case.
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    // With the item href="" and the input "href", a typed '=' matches the fifth character: the
    // item is completed and the key consumed. With the input "hre", the next character is 'f', so
    // the list closes and '=' is typed.
    if (!insert.isEmpty() && insert.size() > input.size() && insert.startsWith(input, cs)
        && insert.at(input.size()) == typed) {
        CompleteSelected();
        return true;
    }
    // When the whole item is already typed it is completed, and false still lets the character be
    // typed after it.
    if (!insert.isEmpty() && insert.compare(input, cs) == 0)
        CompleteSelected();
    else
        CloseCompletion();
    return false;
}

bool TEditorModule::CompleteSelected()
{
    // Returns true whenever the list was open, even when the item has no text to insert.
    if (!IsCompletionVisible())
        return false;
    const QString insert = m_popup->CurrentInsertText();
    CloseCompletion();
    if (!insert.isEmpty())
        Complete(insert);
    return true;
}

void TEditorModule::Complete(const QString &insertText)
{
    QString text = insertText;
    // For a colour placeholder a colour dialog opens starting at white; when it is cancelled,
    // ApplyColorChoice gets no colour.
    if (HasColorPlaceholder(text)) {
        const std::optional<QColor> chosen = Prompter().ChooseColor(m_editor, Qt::white);
        text = ApplyColorChoice(text, chosen ? std::optional<TColor>(FromQColor(*chosen)) : std::nullopt);
    }
    const long caret = ScintillaText::CaretPosition(m_editor);
    const QByteArray bytes = utf8(text);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, m_completionStart);
    // From the recorded word start up to the caret. qMax makes the range empty when the caret lies
    // before the start, so the text is then just inserted.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, qMax(caret, m_completionStart));
    m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                            bytes.constData());
    // The caret first goes after the inserted text, in bytes.
    ScintillaText::SetCaretPosition(m_editor, m_completionStart + bytes.size());
    const TAfterCompletion after = AfterCodeCompletion(m_completionLanguage, text);
    // CaretIndex counts characters of the text and is turned into bytes. For href="" with a
    // CaretIndex of 6, the caret lands between the quotes, 6 bytes after the start.
    if (after.CaretIndex >= 0) {
        const long inside = m_completionStart + utf8(text.left(after.CaretIndex)).size();
        ScintillaText::SetCaretPosition(m_editor, inside);
        // The closing quote or bracket after the caret is the completion's: typing it steps over.
        if (after.CaretIndex < text.size() && IsClosingCharacter(text.at(after.CaretIndex)))
            TypingAidMarks::Mark(m_editor, inside);
    }
    // AfterCodeCompletion may ask for a new list after the delay.
    if (after.RestartCompletionTimer)
        m_completionTimer.start();
}

void TEditorModule::ExecuteParameterHint()
{
    m_parameterTimer.stop();
    if (!m_editor)
        return;
    const TScintillaTextAccess text(m_editor);
    const TParameterHint hint = m_providers->ParameterHint(m_configuration.CodeInsightOptions, text);
    // When no hint applies, any call tip that is showing is cancelled.
    if (!hint.MayOpen) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
        return;
    }
    QString plain;
    int start = 0;
    int end = 0;
    // plain receives the hint text; start and end receive the character range of the current
    // parameter, and start below 0 means there is none.
    ParameterHintText(hint.Item, hint.ParameterIndex, plain, start, end);
    // Under the call's "(", where it stays while the parameters are typed; a hint already shown
    // for the same call only moves its emphasis.
    const long at = hint.OpenLine >= 0 ? ScintillaText::PositionOf(m_editor, hint.OpenLine, hint.OpenColumn)
                                       : ScintillaText::CaretPosition(m_editor);
    // The call tip is shown again only when none is showing, or its text or position changed;
    // otherwise only the highlight below moves.
    if (!IsParameterHintVisible() || plain != m_hintText || at != m_hintPosition) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, at, utf8(plain).constData());
        m_hintText = plain;
        m_hintPosition = at;
    }
    if (start >= 0) {
        // Character offsets become byte offsets for the highlight: in an ASCII hint "f(int a, int
        // b)" with start 9 and end 14, bytes 9 to 14 are highlighted.
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPSETHLT, utf8(plain.left(start)).size(),
                                utf8(plain.left(end)).size());
        m_hintEmphasis = plain.mid(start, end - start);
    } else {
        m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPSETHLT, 0L, 0L);
        m_hintEmphasis.clear();
    }
}

QString TEditorModule::ParameterHintEmphasis() const
{
    // The emphasis is reported only while the hint is still showing.
    return IsParameterHintVisible() ? m_hintEmphasis : QString();
}

bool TEditorModule::IsParameterHintVisible() const
{
    // Without an editor there is no hint.
    return m_editor && m_editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0;
}

// ---- the program's module ----

TEditorModule &GetEditorModule()
{
    // qFatal stops the program when no module is registered; EditorModuleExists lets callers test
    // for one first.
    TEditorModule *module = TCurrentInstance<TEditorModule>::Current();
    if (!module)
        qFatal("GetEditorModule: no editor services; the application's services make them");
    return *module;
}

bool EditorModuleExists() { return TCurrentInstance<TEditorModule>::Current() != nullptr; }
