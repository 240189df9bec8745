#pragma once

#include "base/TResult.h"
#include "text/TTextFileCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

// What one recovery journal holds: which document it is, how the document is saved, where its
// caret was and its whole text. A journal is written for every modified document a few seconds
// after a change, so that a crash, a kill or a power cut costs no more than those seconds.
struct TJournalDocument
{
    enum TKind { jkLocal, jkRemote, jkUntitled };
    TKind Kind = jkLocal;
    QString FileName;   // local: the full path; untitled: its name ("Untitled0.pl"); remote: the name on the server
    QUuid Account;      // remote: the FTP account
    QString RemotePath; // remote: the path on the server
    QString Host;       // remote: the server's name, for showing
    int Encoding = teUtf8;
    bool WithBom = false;
    QString CodePage;   // what ANSI means for the text; empty: the system code page
    int LineFormat = lfWindows;
    int CaretLine = 0;  // 0-based
    int CaretIndex = 0; // 0-based, in characters
    int FirstVisibleLine = 0;
    QDateTime DiskTime; // local: the file's time when it was last read or saved; invalid otherwise
    QDateTime Written;  // when the journal was written
    QByteArray Text;    // the editor's text: UTF-8 with LF breaks

    // The name shown to the user: the path, "{account}remote path" or the untitled name.
    QString DisplayName() const;
    bool SameDocument(const TJournalDocument &other) const;
    // The form the text had in its document (a code page unknown here falls back to the system's).
    TTextFormat Format() const;
};

// The file format: a first line naming the format, "Key: value" lines (values percent-encoded),
// an empty line, then the text's bytes exactly. "Length" guards against a truncated file.
class TRecoveryJournal
{
public:
    TRecoveryJournal() = delete;

    static inline const QByteArray cMagic = QByteArrayLiteral("Ambrix recovery journal 1");
    static inline const QString cSuffix = QStringLiteral(".journal");

    // textLength < 0: the document's own text's.
    static QByteArray EncodeHeader(const TJournalDocument &document, qint64 textLength = -1);
    // The header alone (text empty) when withText is false: enough for the list at start.
    static TResult<TJournalDocument> Decode(const QByteArray &bytes, bool withText = true);

    // Replaces the journal file atomically (temporary file in the same folder, flushed, renamed);
    // readable by the owner only.
    static TResult<void> Write(const QString &path, const TJournalDocument &document);
    // The same with the text given in pieces, in order (document.Text is not written).
    static TResult<void> Write(const QString &path, const TJournalDocument &document, const QList<QByteArray> &pieces);
    static TResult<TJournalDocument> Read(const QString &path, bool withText = true);
};
