#pragma once

#include "base/TResult.h"
#include "settings/TSettingKeys.h"

#include <QByteArray>
#include <QColor>
#include <QFlags>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;
class QObject;
class QsciLexer;
class TEditorForm;

// What changed in a document, so that the host refreshes only the matching commands and
// status-bar items. The host reads the new state back from the document (StatusTexts(),
// HasSelection(), IsModified(), CanUndo(), CanRedo(), Caption()).
enum class TDocumentChange {
    dcSelection = 0x01,  // selection appeared or vanished: copy/cut/append/indent commands
    dcCaret = 0x02,      // caret moved: sbPosition
    dcInsertMode = 0x04, // insert/overwrite toggled: sbEditMode
    dcModified = 0x08,   // modified flag: sbModified, Save/Reload, caption "*", tab caption
    dcText = 0x10,       // any edit: Undo/Redo/Save/Reload
    dcCaption = 0x20,    // caption or file name changed (rename, Save As, remote name): tab caption
    dcFormat = 0x40,     // encoding, BOM, line format or highlighter changed: sbFormat/sbEncoding/sbSyntax
    dcAll = 0x7F,
};
Q_DECLARE_FLAGS(TDocumentChanges, TDocumentChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDocumentChanges)

// Plain values a document reads from the settings each time it needs them, so that the
// document does not depend on the settings objects themselves.
struct TDocumentSettings
{
    // Backups
    bool BackupLocalFiles = false;             // boBackupLocalFiles: back up on every save
    bool UseBackupDirectory = false;           // boUseBackupDirectory
    std::optional<QString> LocalBackupPath;    // Settings::LocalBackupPath; nullopt = key absent
    // Defaults after loading; 0 = keep what was detected, n > 0 = value n - 1
    int DefaultLineEndings = 0;                // cApplication/cLineEndings
    int DefaultEncoding = 0;                   // cApplication/cEncoding
    QString DateTimeFormat = Settings::DateTimeFormat.Default(); // also when the stored one is empty
    // Editor options
    bool UndoAfterSave = false;                // eoUndoAfterSave
    bool WordWrap = false;                     // the Word Wrap command's check mark
    bool CloseDoubleQuote = false;             // eoCloseDoubleQuote
    bool CloseSingleQuote = false;             // eoCloseSingleQuote
    bool CloseParentheses = false;             // eoCloseParentheses
    bool CloseSquareBracket = false;           // eoCloseSquareBracket
    bool CloseBrace = false;                   // eoCloseBrace
    bool MatchBrackets = true;                 // eoMatchBrackets
    int TabWidth = 4;
    // Editor colours
    QColor MatchedLineBG = QColor(0xFF, 0xFF, 0x80);   // ecMatchedLineBG
    QColor MatchedLineFG = QColor(Qt::black);          // ecMatchedLineFG
    QColor BookmarkBG = QColor(0x80, 0xC0, 0xFF);      // ecBookmarkBG
    QColor BookmarkFG = QColor(Qt::black);             // ecBookmarkFG
};

// The document side of remote (FTP) files. Implemented by the FTP service; the host returns
// null from RemoteStore() until one exists, and remote saves then fail without losing the text.
class IRemoteDocumentStore
{
public:
    virtual ~IRemoteDocumentStore() = default;
    using TDone = std::function<void(const TResult<void> &result)>;
    using TDownloaded = std::function<void(const TResult<QByteArray> &bytes)>;

    // A transfer the user cancelled fails with this text; the document shows no error for it.
    static QString CancelledText() { return QStringLiteral("Cancelled"); }

    // Host name of an account for captions ("Host" of the account, "ftp" when absent).
    virtual QString HostName(const QUuid &account) const = 0;
    // Starts an upload and returns at once; done runs once on the GUI thread. A failure keeps
    // the document modified. The caller may be destroyed before done runs.
    virtual void UploadRemoteFile(const QUuid &account, const QString &remoteName, const QByteArray &bytes,
                                  TDone done) = 0;
    // Starts a download into memory; done runs once on the GUI thread.
    virtual void DownloadRemoteFile(const QUuid &account, const QString &remoteName, TDownloaded done) = 0;
};

// What a document window needs from the main window. Every call happens on the GUI thread.
class IDocumentHost
{
public:
    virtual ~IDocumentHost() = default;

    // The document's state changed; refresh the matching commands, status items and tab.
    virtual void DocumentChanged(TEditorForm *document, TDocumentChanges changes) = 0;
    // The document passed its close query and is about to be destroyed: update the document
    // count, add an existing local file to the recent list, remove the tab, detach services.
    virtual void DocumentClosing(TEditorForm *document) = 0;
    // Bring the document's window to the front and make it the active document.
    virtual void ActivateDocument(TEditorForm *document) = 0;

    // Current settings as plain values (read on every use, never cached by the document).
    virtual TDocumentSettings DocumentSettings() const = 0;
    // Register a file to be deleted when the program ends (temporary run copies).
    virtual void AddTemporaryFile(const QString &path) = 0;

    // The save dialog (overwrite prompt, default extension "php", the file-type filters).
    // folder empty = start in the project's local path. Returns the chosen full path, or empty.
    virtual QString AskSaveFileName(const QString &folder, const QString &fileName) = 0;

    // A new highlighter for the file name, parented to parent, or null for plain text.
    // The highlighter for a file: by its name, for a name without extension also by its first
    // line ("#!/usr/bin/perl").
    virtual QsciLexer *CreateHighlighter(const QString &fileName, QObject *parent, const QString &firstLine) = 0;
    // The editor context menu shared by all documents, or null.
    virtual QMenu *EditorContextMenu() = 0;

    // The remote file service, or null while none exists.
    virtual IRemoteDocumentStore *RemoteStore() = 0;
};
