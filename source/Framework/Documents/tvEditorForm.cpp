#include "Documents/tvEditorForm.h"

#include "Editing/tvEditorBehaviour.h"
#include "Errors/tvExceptionForm.h"
#include "Widgets/tvMessages.h"
#include "text/TSafeFileWriter.h"
#include "text/TTextFileReader.h"
#include "util/TFileIdentity.h"
#include "util/TStringUtils.h"
#include "gui/DesktopLook.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString cReloadQuestion = QStringLiteral("Reload the file and lose changes ?");

} // namespace

TEditorForm::TEditorForm(IDocumentHost *host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    Q_ASSERT(host);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Editor = new QsciScintilla(this);
    layout->addWidget(Editor);
    SetUpEditor();
    ApplyEditorSettings();
    RefreshCaption();
}

TEditorForm::~TEditorForm() = default;

TResult<TEditorForm *> TEditorForm::CreateFromFile(IDocumentHost *host, const QString &fileName, int line,
                                                   QWidget *parent)
{
    // The whole file is examined before the window exists; only a read error in the second
    // pass (the file failing under us) can come later, and then the window is destroyed again.
    TTextFileReader reader;
    if (TResult<void> opened = reader.Open(fileName); !opened)
        return TFailure(opened.error());
    auto *form = new TEditorForm(host, parent);
    form->SetFileName(fileName);
    form->Editor->setWrapMode(host->DocumentSettings().WordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    if (TResult<void> filled = form->FillFromReader(reader); !filled) {
        form->m_closing = true; // no close notifications for a window that never opened
        delete form;
        return TFailure(filled.error());
    }
    form->SetHighlighterFor(fileName);
    form->m_fileTime = form->DiskFileTime();
    form->GotoLineAndMark(0, line);
    form->UpdateStatusBar();
    return form;
}

void TEditorForm::SetUpEditor()
{
    // The editor keeps LF breaks inside; the document's format is applied when writing.
    Editor->setUtf8(true);
    Editor->setEolMode(QsciScintilla::EolUnix);
    Editor->setEolVisibility(false);
    Editor->setFont(FixedWidthFont(QStringLiteral("Courier New"), 10));
    Editor->setIndentationsUseTabs(true);
    Editor->setMarginsFont(FixedWidthFont(QStringLiteral("Courier New"), 9));
    Editor->setMarginLineNumbers(0, true);
    Editor->setMarginWidth(0, QStringLiteral("00000"));
    Editor->setMarginWidth(1, 0);

    // Line colours are background markers; the higher number wins, so a bookmark shows over
    // the marked line. They draw no glyphs.
    Editor->markerDefine(QsciScintilla::Background, cMarkedLineMarker);
    Editor->markerDefine(QsciScintilla::Background, cBookmarkMarker);

    if (m_host->EditorContextMenu()) {
        Editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Editor, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &pos) {
                    if (QMenu *m = m_host->EditorContextMenu())
                        m->popup(Editor->mapToGlobal(pos));
                });
    }

    connect(Editor, &QsciScintilla::modificationChanged, this, &TEditorForm::OnModificationChanged);
    connect(Editor, &QsciScintilla::textChanged, this, &TEditorForm::OnTextChanged);
    connect(Editor, &QsciScintilla::cursorPositionChanged, this, &TEditorForm::OnCursorPositionChanged);
    connect(Editor, &QsciScintilla::selectionChanged, this, &TEditorForm::OnSelectionChanged);
    connect(Editor, &QsciScintilla::linesChanged, this, &TEditorForm::UpdateGutterWidth);
    Editor->installEventFilter(this);
    Editor->viewport()->installEventFilter(this);
    // The editor's own handlers (TEditorBehaviour) come after the window's filter and so see each
    // key before the typing aids do; the settings reach them through ApplyToEditor. A reached
    // undo limit changes the Undo command without a text change.
    connect(&TEditorBehaviour::Of(Editor), &TEditorBehaviour::undoLimitChanged, this,
            [this] { ReportChange(TDocumentChange::dcText); });
}

void TEditorForm::ApplyEditorSettings()
{
    const TDocumentSettings settings = m_host->DocumentSettings();
    Editor->setTabWidth(settings.TabWidth);
    Editor->setMatchedBraceForegroundColor(settings.MatchedLineFG);
    Editor->setMatchedBraceBackgroundColor(settings.MatchedLineBG);
    // Brackets are matched only with a highlighter, which tells brackets from other characters.
    Editor->setProperty("matchBrackets", settings.MatchBrackets);
    Editor->setBraceMatching(settings.MatchBrackets && Editor->lexer() ? QsciScintilla::StrictBraceMatch
                                                                      : QsciScintilla::NoBraceMatch);
    ApplyEditorConfigIndentation();
    RefreshLineColours();
}

void TEditorForm::RefreshLineColours()
{
    const TDocumentSettings settings = m_host->DocumentSettings();
    m_matchedLineBG = settings.MatchedLineBG;
    m_matchedLineFG = settings.MatchedLineFG;
    Editor->setMarkerBackgroundColor(m_matchedLineBG, cMarkedLineMarker);
    Editor->setMarkerForegroundColor(m_matchedLineFG, cMarkedLineMarker);
    Editor->setMarkerBackgroundColor(settings.BookmarkBG, cBookmarkMarker);
    Editor->setMarkerForegroundColor(settings.BookmarkFG, cBookmarkMarker);
}

void TEditorForm::UpdateGutterWidth()
{
    // Line numbers switched off leave no gutter, whatever the text does.
    if (!Editor->marginLineNumbers(0) || Editor->marginWidth(0) == 0)
        return;
    const int digits = int(QString::number(Editor->lines()).size());
    Editor->setMarginWidth(0, QString(qMax(digits, 4) + 1, QLatin1Char('0')));
}

// ---- state -------------------------------------------------------------------------------

bool TEditorForm::IsModified() const { return m_forcedModified || Editor->isModified(); }
bool TEditorForm::HasSelection() const { return Editor->hasSelectedText(); }
bool TEditorForm::CanUndo() const { return TEditorBehaviour::CanUndo(Editor); }
bool TEditorForm::CanRedo() const { return Editor->isRedoAvailable(); }

void TEditorForm::ReportChange(TDocumentChanges changes)
{
    if (m_host && !m_closing)
        m_host->DocumentChanged(this, changes);
}

QString TEditorForm::BaseCaption() const
{
    if (IsLocal())
        return m_fileName;
    IRemoteDocumentStore *store = m_host->RemoteStore();
    const QString host = store ? store->HostName(m_accountGuid) : QStringLiteral("ftp");
    return QStringLiteral("{%1}%2").arg(host, m_remoteName);
}

void TEditorForm::RefreshCaption()
{
    // Built from the name each time rather than stripping "*", which a file name may contain.
    const QString base = BaseCaption();
    setWindowTitle(base.isEmpty() ? base : base + (IsModified() ? QStringLiteral("*") : QString()));
}

void TEditorForm::SetForcedModified(bool modified)
{
    if (m_forcedModified == modified)
        return;
    const bool before = IsModified();
    m_forcedModified = modified;
    if (before != IsModified()) {
        RefreshCaption();
        ReportChange(TDocumentChange::dcModified | TDocumentChange::dcText);
    }
}

void TEditorForm::OnModificationChanged(bool)
{
    RefreshCaption();
    ReportChange(TDocumentChange::dcModified);
}

void TEditorForm::OnTextChanged()
{
    ++m_editGeneration;
    ReportChange(TDocumentChange::dcText);
}

void TEditorForm::OnCursorPositionChanged()
{
    if (m_aidLine >= 0) {
        int line = 0;
        int index = 0;
        Editor->getCursorPosition(&line, &index);
        if (line != m_aidLine)
            ForgetTypingAids(); // what the aids put is ordinary text once the caret has left
    }
    ReportChange(TDocumentChange::dcCaret);
}

void TEditorForm::OnSelectionChanged()
{
    const bool has = HasSelection();
    if (has != m_hadSelection) {
        m_hadSelection = has;
        ReportChange(TDocumentChange::dcSelection);
    }
}

void TEditorForm::CheckInsertMode()
{
    if (Editor->overwriteMode() != m_overwrite) {
        m_overwrite = Editor->overwriteMode();
        ReportChange(TDocumentChange::dcInsertMode);
    }
}

QString TEditorForm::FormatName(int format)
{
    switch (format) {
    case lfUnix: return QStringLiteral("Unix (LF)");
    case lfMac: return QStringLiteral("Mac (CR)");
    case lfUnicode: return QStringLiteral("Unicode (LS)");
    default: return QStringLiteral("Win (CR+LF)");
    }
}

QString TEditorForm::EncodingName(int encoding)
{
    switch (encoding) {
    case teUtf16LE: return QStringLiteral("UTF16 - LE");
    case teUtf16BE: return QStringLiteral("UTF16 - BE");
    case teAnsi: return QStringLiteral("ANSI");
    default: return QStringLiteral("UTF8");
    }
}

QString TEditorForm::CodePageName() const
{
    switch (m_encoding) {
    case teUtf16LE: return QStringLiteral("UTF-16LE");
    case teUtf16BE: return QStringLiteral("UTF-16BE");
    case teAnsi: return m_codePage.Name();
    default: return QStringLiteral("UTF-8");
    }
}

QString TEditorForm::SyntaxName() const
{
    const QsciLexer *lexer = Editor->lexer();
    if (!lexer)
        return QStringLiteral("--");
    // The combined multi-language highlighter is named after its parts joined by "_".
    if (lexer->objectName().contains(QLatin1Char('_')))
        return QString(lexer->objectName()).replace(QLatin1Char('_'), QLatin1Char('+'));
    return QString::fromLatin1(lexer->language());
}

TDocumentStatusTexts TEditorForm::StatusTexts() const
{
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    TDocumentStatusTexts texts;
    texts.Position = QString::asprintf("%6d:%3d", line + 1, index + 1);
    texts.Format = FormatName(m_lineFormat);
    texts.Encoding = EncodingName(m_encoding);
    texts.CodePage = CodePageName();
    texts.EditMode = Editor->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert");
    texts.Modified = IsModified() ? QStringLiteral("Modified") : QString();
    texts.Syntax = SyntaxName();
    if (!m_editorConfigError.isEmpty()) {
        texts.EditorConfig = m_editorConfigError;
        texts.EditorConfigFailed = true;
    }
    else if (m_editorConfig.Applies())
        texts.EditorConfig = m_editorConfig.Summary;
    return texts;
}

void TEditorForm::UpdateStatusBar() { ReportChange(TDocumentChange::dcAll); }

// ---- names -------------------------------------------------------------------------------

void TEditorForm::SetFileName(const QString &name)
{
    m_fileName = name;
    ReadEditorConfig();
    RefreshCaption();
    ReportChange(TDocumentChange::dcCaption);
}

void TEditorForm::SetRemoteName(const QString &path)
{
    m_remoteName = path;
    m_fileName = TStringUtils::ExtractFileNameEx(path);
    RefreshCaption();
    ReportChange(TDocumentChange::dcCaption);
}

void TEditorForm::SetAccount(const QUuid &guid)
{
    m_accountGuid = guid;
    RefreshCaption();
    ReportChange(TDocumentChange::dcCaption);
}

void TEditorForm::SetHighlighterFor(const QString &fileName)
{
    QsciLexer *old = Editor->lexer();
    Editor->setLexer(fileName.isEmpty() ? nullptr : m_host->CreateHighlighter(fileName, this, Editor->text(0).trimmed()));
    if (old && old->parent() == this)
        old->deleteLater();
    ApplyEditorSettings(); // bracket matching depends on having a highlighter
}

// ---- loading -----------------------------------------------------------------------------

void TEditorForm::BeginFill(qsizetype sizeHint)
{
    // Straight into the control as UTF-8, never as UTF-16. Without an undo record (the undo
    // history of a 100 MB file would be another copy of it) and with modification events off:
    // the control turns every reported insertion into a UTF-16 copy for accessibility clients,
    // which would double the memory of a large load. EndFill reports the state instead.
    m_savedEventMask = Editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    Editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    Editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    Editor->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    // Room for the whole text at once: growing while appending would copy it again.
    Editor->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(sizeHint + 1));
}

void TEditorForm::AppendFill(const char *data, qsizetype size)
{
    Editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(size), data);
}

void TEditorForm::EndFill()
{
    Editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    Editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_savedEventMask));
    Editor->setModified(false);
    ++m_editGeneration;
    UpdateGutterWidth();
}

void TEditorForm::SetEditorUtf8(const QByteArray &utf8Text)
{
    BeginFill(utf8Text.size());
    AppendFill(utf8Text.constData(), utf8Text.size());
    EndFill();
}

QByteArray TEditorForm::EditorUtf8() const
{
    // The control's own buffer, not a copy: valid only until the next edit, so callers use it
    // at once (a save of a large file then needs no second copy of the text).
    const long length = Editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
    const auto *data = reinterpret_cast<const char *>(
        Editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return QByteArray::fromRawData(data, length);
}

TResult<void> TEditorForm::FillFromReader(TTextFileReader &reader)
{
    BeginFill(reader.SizeHint());
    TResult<void> read = reader.ReadTo([this](const char *data, qsizetype size) { AppendFill(data, size); });
    EndFill();
    TakeFormat(reader.Format());
    return read;
}

void TEditorForm::TakeFormat(TTextFormat format)
{
    // The file as it was: what an unchanged text is written back with.
    m_loadedFormat = format.LineFormat;
    m_loadedBreaks = format.LineBreaks;
    m_textAsLoaded = true;
    const TDocumentSettings settings = m_host->DocumentSettings();
    TTextFileCodec::ApplyLoadDefaults(format, settings.DefaultEncoding, settings.DefaultLineEndings);
    m_encoding = format.Encoding;
    m_withBom = format.WithBom;
    m_codePage = format.CodePage;
    m_lineFormat = format.LineFormat;
    m_forcedModified = false;
    ReadEditorConfig(); // over the file's own format
    RefreshCaption();
    ReportChange(TDocumentChange::dcText | TDocumentChange::dcModified | TDocumentChange::dcFormat);
}

TResult<void> TEditorForm::LoadFromFile(const QString &fileName)
{
    TTextFileReader reader;
    if (TResult<void> opened = reader.Open(fileName); !opened)
        return opened;
    return FillFromReader(reader);
}

TResult<void> TEditorForm::LoadDocument(const QString &fileName, int line)
{
    TTextFileReader reader;
    if (TResult<void> opened = reader.Open(fileName); !opened)
        return opened;
    Editor->setWrapMode(m_host->DocumentSettings().WordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    SetHighlighterFor(QString());
    TResult<void> filled = FillFromReader(reader);
    SetHighlighterFor(fileName);
    GotoLineAndMark(0, line);
    UpdateStatusBar();
    return filled;
}

TResult<void> TEditorForm::Reload()
{
    TTextFileReader reader;
    if (TResult<void> opened = reader.Open(m_fileName); !opened)
        return opened;
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    const int top = Editor->firstVisibleLine();
    TResult<void> filled = FillFromReader(reader);
    Editor->setFirstVisibleLine(top);
    Editor->setCursorPosition(qMin(line, Editor->lines() - 1), 0);
    if (m_markedLine > 0 && m_markedLine <= Editor->lines())
        Editor->markerAdd(m_markedLine - 1, cMarkedLineMarker);
    m_fileTime = DiskFileTime();
    UpdateStatusBar();
    return filled;
}

void TEditorForm::TakeRecoveredText(const QByteArray &utf8Text, const TTextFormat &format)
{
    Editor->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    Editor->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    Editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(utf8Text.size()),
                          utf8Text.constData());
    Editor->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    m_encoding = format.Encoding;
    m_withBom = format.WithBom;
    m_codePage = format.CodePage;
    m_lineFormat = format.LineFormat;
    m_textAsLoaded = false; // every line gets the format's break
    // The same text as on disk is still the user's unsaved work when its format differs, and a
    // restored document is always one to save or throw away.
    m_forcedModified = true;
    RefreshCaption();
    ReportChange(TDocumentChange::dcText | TDocumentChange::dcModified | TDocumentChange::dcFormat);
}

bool TEditorForm::ReloadWithPrompt()
{
    if (!IsLocal()) {
        if (AskYesNo(cReloadQuestion))
            ReloadRemote();
        return true;
    }
    if (!QFileInfo(m_fileName).isFile())
        return false;
    if (!AskYesNo(cReloadQuestion))
        return false;
    if (const TResult<void> reloaded = Reload(); !reloaded) {
        ReportError(reloaded.error());
        return false;
    }
    return true;
}

void TEditorForm::ReloadRemote()
{
    IRemoteDocumentStore *store = m_host->RemoteStore();
    if (!store) {
        ShowError(QStringLiteral("No FTP service is available to download %1.").arg(m_remoteName));
        return;
    }
    QPointer<TEditorForm> self(this);
    store->DownloadRemoteFile(m_accountGuid, m_remoteName,
                              [self](const TResult<QByteArray> &bytes) {
                                  if (!self)
                                      return;
                                  if (!bytes) {
                                      if (bytes.error() != IRemoteDocumentStore::CancelledText())
                                          ShowError(bytes.error());
                                      return;
                                  }
                                  // Decoded as a local file is, and saved back the same way.
                                  TDecodedText text = TTextFileCodec::Decode(bytes.value());
                                  self->SetEditorUtf8(text.Utf8);
                                  text.Utf8.clear();
                                  self->TakeFormat(std::move(text));
                                  self->UpdateStatusBar();
                              });
}

// ---- identity and disk state -------------------------------------------------------------

bool TEditorForm::IsSameDocument(const QString &name, const QString &remote, const QUuid &guid)
{
    if (guid != m_accountGuid)
        return false;
    // A remote document is its server path; the local name is only the downloaded copy's.
    const bool same = IsLocal() ? TFileIdentity::SameLocalFile(name, m_fileName)
                                      && TFileIdentity::SameRemotePath(remote, m_remoteName)
                                : TFileIdentity::SameRemotePath(remote, m_remoteName);
    if (!same)
        return false;
    if (IsModified() && AskYesNo(cReloadQuestion)) {
        if (!IsLocal())
            ReloadRemote();
        else if (const TResult<void> reloaded = Reload(); !reloaded)
            ReportError(reloaded.error());
    }
    m_host->ActivateDocument(this);
    return true;
}

QDateTime TEditorForm::DiskFileTime() const
{
    const QFileInfo info(m_fileName);
    return info.isFile() ? info.lastModified() : QDateTime();
}

bool TEditorForm::FileChangedOnDisk() const
{
    if (!IsLocal() || !m_fileTime.isValid())
        return false;
    const QDateTime disk = DiskFileTime();
    return disk.isValid() && qAbs(disk.msecsTo(m_fileTime)) >= 1;
}

// ---- encoding and line format ------------------------------------------------------------

void TEditorForm::SetEncoding(int encoding)
{
    if (encoding == m_encoding || encoding < teUtf8 || encoding > teAnsi)
        return;
    if (m_encoding == teAnsi)
        m_withBom = true;
    m_encoding = encoding;
    SetForcedModified(true);
    UpdateStatusBar();
}

void TEditorForm::SetWithBom(bool withBom)
{
    m_withBom = withBom;
    ReportChange(TDocumentChange::dcFormat);
}

void TEditorForm::SetLineFormat(int format)
{
    if (format == m_lineFormat || format < lfWindows || format > lfMac)
        return;
    m_lineFormat = format;
    m_textAsLoaded = false; // every line gets the new break
    SetForcedModified(true);
    UpdateStatusBar();
}

// ---- close -------------------------------------------------------------------------------

bool TEditorForm::CloseQuery()
{
    if (!IsModified() || m_closeConfirmed)
        return true;
    const QString name = IsLocal() ? m_fileName : m_remoteName;
    switch (AskYesNoCancel(QStringLiteral("Save changes to %1 ?").arg(name))) {
    case TMessageAnswer::No:
        return true;
    case TMessageAnswer::Yes:
        if (IsLocal())
            return Save(false); // a failed or cancelled save keeps the text open
        // The window closes itself once the upload has succeeded; until then it stays.
        m_closeAfterUpload = true;
        SaveRemote();
        return false;
    default:
        return false;
    }
}

void TEditorForm::closeEvent(QCloseEvent *event)
{
    if (m_closing || CloseQuery()) {
        if (!m_closing) {
            m_host->DocumentClosing(this);
            m_closing = true;
        }
        event->accept();
    } else {
        event->ignore();
    }
}

QString TEditorForm::RunCopyName(const QString &path)
{
    static const QString mark = QStringLiteral("~tmp~");
    const QString name = TStringUtils::ExtractFileNameEx(path);
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return folder + name + mark;
    return folder + name.left(dot) + mark + name.mid(dot);
}
