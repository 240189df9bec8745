#pragma once

#include "Documents/IDocumentHost.h"
#include "base/TResult.h"
#include "editor/tvEditorConfigFile.h"
#include "text/TTextFileCodec.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>
#include <QWidget>

class QsciScintilla;
class TTextFileReader;
class QCloseEvent;

// Texts of the six status-bar items for one document.
struct TDocumentStatusTexts
{
    QString Position; // "%6d:%3d", 1-based line and column
    QString Format;   // "Win (CR+LF)", "Unix (LF)", "Mac (CR)", "Unicode (LS)"
    QString Encoding; // "UTF8", "UTF16 - LE", "UTF16 - BE", "ANSI"
    QString CodePage; // the encoding panel's tool tip: "UTF-8", "UTF-16LE", "UTF-16BE", or ANSI's code page
    QString EditMode; // "Insert" or "Overwrite"
    QString Modified; // "Modified" or empty
    QString Syntax;   // highlighter name, "--" without one
    QString EditorConfig; // the EditorConfig properties in force (or why they could not be read); empty: none
    bool EditorConfigFailed = false;
};

// One open text file: the widget of an MDI sub-window, holding the editor control `Editor`.
// A document is local when AccountGuid() is null, remote otherwise. It reports every state
// change to its host and never keeps a failed load or save as if it had succeeded.
class TEditorForm : public QWidget
{
    Q_OBJECT

public:
    explicit TEditorForm(IDocumentHost *host, QWidget *parent = nullptr);
    ~TEditorForm() override;

    // Reads and decodes fileName first and creates the window only when that worked, so a file
    // that cannot be read leaves no window behind. The new document is named fileName, records
    // the file's time in FileTime and has the caret on line (0 = start). For a new untitled
    // document the host then calls SetFileName(untitled name) and SetFileTime(QDateTime()).
    static TResult<TEditorForm *> CreateFromFile(IDocumentHost *host, const QString &fileName, int line,
                                                 QWidget *parent = nullptr);

    QsciScintilla *Editor = nullptr; // owned (child widget)
    static constexpr int cMarkedLineMarker = 1; // editor marker numbers; the higher one's colour wins
    static constexpr int cBookmarkMarker = 2;

    // Fields
    int MarkedLine() const { return m_markedLine; }
    const QString &FileName() const { return m_fileName; }
    const QString &RemoteName() const { return m_remoteName; }
    int RequestMethod() const { return m_requestMethod; } // 0 GET, 1 POST
    void SetRequestMethod(int method) { m_requestMethod = method; }
    QStringList &Parameters() { return m_parameters; }    // name=value lines
    const QUuid &AccountGuid() const { return m_accountGuid; }
    int Encoding() const { return m_encoding; }
    bool WithBom() const { return m_withBom; }
    // What ANSI means for this document: the system code page, or the legacy one for a file that
    // was not valid in the system code page.
    const TCodePage &CodePage() const { return m_codePage; }
    QString CodePageName() const; // of the current encoding
    const QString &StartDirectory() const { return m_startDirectory; }
    const QString &Switches() const { return m_switches; }
    const QString &ScriptArguments() const { return m_scriptArguments; }
    QDateTime FileTime() const { return m_fileTime; }     // invalid = none recorded
    void SetFileTime(const QDateTime &time) { m_fileTime = time; }
    QColor MatchedLineBG() const { return m_matchedLineBG; }
    QColor MatchedLineFG() const { return m_matchedLineFG; }

    bool IsLocal() const { return m_accountGuid.isNull(); }
    bool IsModified() const;
    bool HasSelection() const;
    bool CanUndo() const;
    bool CanRedo() const;
    QString Caption() const { return windowTitle(); }

    // Loading. A file that cannot be opened leaves the document unchanged; a read error later on
    // leaves what was read.
    TResult<void> LoadDocument(const QString &fileName, int line);
    TResult<void> LoadFromFile(const QString &fileName);

    void SetFileName(const QString &name);
    void SetRemoteName(const QString &path);
    void SetAccount(const QUuid &guid);

    // Saving. A false result means nothing was saved (cancelled or failed, the error already
    // shown) and the document is still modified.
    bool Save(bool forceBackup);
    bool SaveAs();
    bool SaveCopy();
    TResult<void> SaveToFile(const QString &name) const;
    // The bytes SaveToFile writes, and the bytes a server gets (the document's encoding, mark and
    // code page, LF line breaks). While the text is still the one loaded, both are the loaded
    // bytes exactly. Fails, naming the character and its line, when the code page cannot hold the
    // text.
    TResult<QByteArray> FileBytes() const;
    TResult<QByteArray> RemoteBytes() const;
    // Added to the message of such a refusal.
    static QString KeepItHint();
    // Hands the text to the remote store; the document stays modified until the upload succeeds.
    void SaveRemote();
    TResult<void> MakeBackup();
    void MarkSaved();
    // The backup file name for fileName in folder (folder ends with "/").
    static QString BackupFileName(const QString &folder, const QString &fileName);

    // A text kept by the recovery journal takes the place of the document's, as one edit that
    // Undo takes back; the document is modified afterwards and saves with the given format.
    void TakeRecoveredText(const QByteArray &utf8Text, const TTextFormat &format);

    bool ReloadWithPrompt();
    TResult<void> Reload();
    void ReloadRemote();

    bool IsSameDocument(const QString &name, const QString &remote, const QUuid &guid);
    bool FileChangedOnDisk() const;
    QDateTime DiskFileTime() const;

    // The file the interpreter or preview must use; empty with the error shown when a copy fails.
    QString PrepareRunFile(const QString &folder);
    // path with "~tmp~" before the last "." of the file name (appended when it has none).
    static QString RunCopyName(const QString &path);
    void GotoLineAndMark(int column, int line);
    void ClearMarkedLine();

    void SetEncoding(int encoding);
    void SetWithBom(bool withBom);
    void SetLineFormat(int format);
    int LineFormat() const { return m_lineFormat; }

    // Replaces lines [firstLine, firstLine + lineCount) (0-based, with their breaks) by text as one
    // undo step. lineMap gives for each replaced line the line of text that takes its place (-1:
    // none); bookmarks, the marked line and the caret move with their lines, and go (the caret to
    // the nearest line before) where their line has none.
    void ReplaceLines(int firstLine, int lineCount, const QString &text, const QVector<int> &lineMap);

    // EditorConfig: the properties that match the file, read again when the name changes; they
    // set indentation and tab width over the editor settings, and line breaks, encoding, trailing
    // blanks and the final line break of what a save of an edited text writes.
    const TEditorConfigSettings &EditorConfig() const { return m_editorConfig; }
    // Reads the .editorconfig files for the document's name and applies what they say. A file
    // that cannot be read is reported in the status texts and leaves the editor settings.
    void ReadEditorConfig();
    // The indentation part again, after the editor settings were applied to the control.
    void ApplyEditorConfigIndentation();

    void ToggleBookmark();
    void NextBookmark();
    void PreviousBookmark();
    void RemoveBookmarks();
    QList<int> BookmarkLines() const; // 0-based editor lines holding a bookmark, ascending
    void SetBookmarks(const QList<int> &lines); // adds bookmarks (lines past the end are passed over)

    void ToggleComment();
    void CutAppend();
    void CopyAppend();
    void Indent();
    void Unindent();
    void InsertDateTime();
    void InsertText(const QString &text);
    QString SelectedTextOrWord() const;

    void SetSwitches(const QString &text) { m_switches = text; }
    void SetScriptArguments(const QString &text) { m_scriptArguments = text; }
    void SetStartDirectory(const QString &text) { m_startDirectory = text; }
    QString BuildQueryString() const;
    QByteArray BuildPostData() const;

    void ApplyEditorSettings();
    QString SyntaxName() const;
    TDocumentStatusTexts StatusTexts() const;
    void UpdateStatusBar();

    // Close query: true when the document may close (asks to save a modified document).
    bool CloseQuery();
    // After a Yes for a remote document: the upload runs and the window closes itself once it
    // has succeeded.
    bool ClosingAfterUpload() const { return m_closeAfterUpload; }
    // The answer already given while the main window closes: the next close query lets the
    // document go without asking again (until the close is given up).
    void ConfirmClose(bool confirmed) { m_closeConfirmed = confirmed; }
    bool CloseConfirmed() const { return m_closeConfirmed; }

    static QString FormatName(int format);
    static QString EncodingName(int encoding);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUpEditor();
    void UpdateGutterWidth();
    TResult<void> FillFromReader(TTextFileReader &reader);
    void TakeFormat(TTextFormat format);
    TTextFormat SaveFormat(bool remote) const;
    bool WriteTo(const QString &name) const;
    void BeginFill(qsizetype sizeHint);
    void AppendFill(const char *data, qsizetype size);
    void EndFill();
    void SetEditorUtf8(const QByteArray &utf8Text);
    void SetForcedModified(bool modified);
    QString BaseCaption() const;
    QByteArray EditorUtf8() const;
    void ReportChange(TDocumentChanges changes);
    void RefreshCaption();
    void SetHighlighterFor(const QString &fileName);
    void RefreshLineColours();
    bool HandleTypedCharacter(QChar ch);
    bool HandleBackspace();
    void ForgetTypingAids();
    void OnModificationChanged(bool modified);
    void OnTextChanged();
    void OnCursorPositionChanged();
    void OnSelectionChanged();
    void CheckInsertMode();
    void GotoBookmarkLine(int line);
    void ApplyEditorConfigBeforeSave();
    void GotoBookmarkFromCaret(int step);

    IDocumentHost *m_host; // not owned; outlives every document

    QColor m_matchedLineBG;
    QColor m_matchedLineFG;
    int m_markedLine = 0;
    QString m_fileName;
    QString m_remoteName;
    int m_requestMethod = 0;
    QStringList m_parameters;
    QUuid m_accountGuid;
    int m_encoding = 0;
    bool m_withBom = true;
    TCodePage m_codePage = TCodePage::System();
    QString m_startDirectory;
    QString m_switches = QStringLiteral("-w ");
    QString m_scriptArguments;
    QDateTime m_fileTime;

    int m_lineFormat = 0;
    // The line breaks of the loaded file, kept so that a text saved without an edit is written
    // back byte for byte (a file's mixed breaks included). Valid while m_textAsLoaded holds and
    // the editor is at its save point.
    int m_loadedFormat = lfWindows;
    QByteArray m_loadedBreaks;
    bool m_textAsLoaded = false;
    QMap<int, int> m_bookmarkColumns; // marker handle -> column
    bool m_overwrite = false;
    bool m_hadSelection = false;
    quint64 m_editGeneration = 0; // bumped on every edit; a finished upload checks it
    // The editor control only knows edits; encoding and line-format changes modify the
    // document without touching the text.
    bool m_forcedModified = false;
    bool m_closeAfterUpload = false; // close once the pending upload has succeeded
    bool m_closeConfirmed = false;
    // One upload at a time: a later one could finish first and then be overwritten by the older
    // text. A save asked for meanwhile runs, with the text of that moment, once the upload ends.
    bool m_uploadRunning = false;
    bool m_uploadAgain = false;
    bool m_closing = false;
    long m_savedEventMask = 0;
    // The typing aids: the line holding closing characters they put (-1 none), and the brace
    // block made last, which Backspace takes back while nothing else happened.
    struct TBraceBlock
    {
        long Start = 0;
        long Length = 0;
        long Caret = -1;
        quint64 Generation = 0;
    };
    int m_aidLine = -1;
    TBraceBlock m_braceBlock;
    TEditorConfigSettings m_editorConfig;
    QString m_editorConfigError;
};
