/*
 * Reads and writes the recovery journal file: a magic line, percent-encoded "Key: value" header
 * lines up to an empty line, then the raw text bytes. EncodeHeader and the two Write overloads
 * produce it, and Write streams the pieces after the header through a QSaveFile. Read (from disk)
 * and Decode (from memory) share readHeader, and both require the bytes after the header to equal
 * the declared Length before taking the text, so a cut-off or padded file fails even when the text
 * is not wanted. TJournalDocument's helpers name, compare and give the text format of a decoded
 * journal.
 */
#include "recovery/TRecoveryJournal.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace {

// Header keys are matched exactly by readHeader and written with the same bytes by EncodeHeader;
// Kind and Length are required, and other unknown keys are skipped.
const QByteArray cKind = "Kind";
const QByteArray cFile = "File";
const QByteArray cAccount = "Account";
const QByteArray cRemotePath = "RemotePath";
const QByteArray cHost = "Host";
const QByteArray cEncoding = "Encoding";
const QByteArray cBom = "Bom";
const QByteArray cCodePage = "CodePage";
const QByteArray cLineFormat = "LineFormat";
const QByteArray cCaret = "Caret";
const QByteArray cTop = "FirstVisibleLine";
const QByteArray cDiskTime = "DiskTime";
const QByteArray cWritten = "Written";
const QByteArray cLength = "Length";

// Indexed by TJournalDocument::TKind, so the order must follow the enum: jkLocal, jkRemote,
// jkUntitled.
const char *const cKindNames[] = {"local", "remote", "untitled"};

// Everything but unreserved characters and '/', '{', '}' is percent-encoded, so a newline in a
// name cannot end a header line; e.g. "/home/a b" is written as "/home/a%20b".
QByteArray encoded(const QString &value) { return QUrl::toPercentEncoding(value, "/{}"); }
QString decoded(const QByteArray &value) { return QUrl::fromPercentEncoding(value); }

// Stored in UTC with milliseconds; an invalid time is written as an empty value, which timeFrom
// reads back as invalid.
QByteArray timeText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs).toLatin1() : QByteArray();
}

// An empty or unparsable value gives an invalid time rather than a failure, so a bad time never
// rejects a journal.
QDateTime timeFrom(const QByteArray &text)
{
    if (text.isEmpty())
        return {};
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime() : QDateTime();
}

// Reads the header from the device, leaving it at the first byte of the text.
TResult<TJournalDocument> readHeader(QIODevice &device, qint64 &length)
{
    const auto broken = [] { return TFailure(QStringLiteral("not a recovery journal")); };
    // The first line is compared after trimming, so trailing spaces or a CR do not matter; another
    // format name or version fails at once.
    if (device.readLine().trimmed() != TRecoveryJournal::cMagic)
        return broken();
    TJournalDocument document;
    // -1 marks Length as not yet seen; together with kindSeen it is checked after the loop, since
    // these two keys are required.
    length = -1;
    bool kindSeen = false;
    for (;;) {
        // Running out of input before the empty line means the header was cut off.
        if (device.atEnd())
            return broken(); // the header never ended
        QByteArray line = device.readLine();
        // Only '\n' is removed; an empty line ends the header and leaves the device at the first
        // text byte.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or starting with one, has no key.
        if (colon <= 0)
            return broken();
        // The line is split at the first colon, so a value may hold colons; spaces around the
        // value are trimmed, matching the ": " that EncodeHeader writes.
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        bool ok = true;
        if (key == cKind) {
            // Reset on each Kind line, so a later Kind replaces an earlier one and an unknown name
            // fails even after a valid one.
            kindSeen = false;
            for (int kind = 0; kind < 3; ++kind)
                if (value == cKindNames[kind]) {
                    document.Kind = TJournalDocument::TKind(kind);
                    kindSeen = true;
                }
            ok = kindSeen;
        } else if (key == cFile) {
            document.FileName = decoded(value);
        } else if (key == cAccount) {
            document.Account = QUuid::fromString(QLatin1String(value));
        } else if (key == cRemotePath) {
            document.RemotePath = decoded(value);
        } else if (key == cHost) {
            document.Host = decoded(value);
        } else if (key == cEncoding) {
            document.Encoding = value.toInt(&ok);
            // Out-of-range numbers fail like non-numbers, so a decoded Encoding stays within
            // teUtf8..teAnsi.
            ok = ok && document.Encoding >= teUtf8 && document.Encoding <= teAnsi;
        } else if (key == cBom) {
            document.WithBom = value == "1";
        } else if (key == cCodePage) {
            document.CodePage = decoded(value);
        } else if (key == cLineFormat) {
            document.LineFormat = value.toInt(&ok);
            ok = ok && document.LineFormat >= lfWindows && document.LineFormat <= lfUnicode;
        } else if (key == cCaret) {
            const QList<QByteArray> parts = value.split(',');
            bool lineOk = false;
            bool indexOk = false;
            if (parts.size() == 2) {
                document.CaretLine = parts[0].toInt(&lineOk);
                document.CaretIndex = parts[1].toInt(&indexOk);
            }
            ok = lineOk && indexOk;
        } else if (key == cTop) {
            document.FirstVisibleLine = value.toInt(&ok);
        } else if (key == cDiskTime) {
            document.DiskTime = timeFrom(value);
        } else if (key == cWritten) {
            document.Written = timeFrom(value);
        } else if (key == cLength) {
            length = value.toLongLong(&ok);
            ok = ok && length >= 0;
        } // keys of a later version are passed over
        if (!ok)
            return TFailure(QStringLiteral("the journal's %1 is unreadable").arg(QString::fromLatin1(key)));
    }
    if (!kindSeen || length < 0)
        return broken();
    return document;
}

} // namespace

QString TJournalDocument::DisplayName() const
{
    switch (Kind) {
    // The host stands in braces, or "ftp" when it is empty, e.g. "{ftp}/www/index.pl"; local and
    // untitled documents show FileName as it is.
    case jkRemote: return QStringLiteral("{%1}%2").arg(Host.isEmpty() ? QStringLiteral("ftp") : Host, RemotePath);
    default: return FileName;
    }
}

TTextFormat TJournalDocument::Format() const
{
    TTextFormat format;
    format.Encoding = Encoding;
    format.WithBom = WithBom;
    format.LineFormat = LineFormat;
    format.CodePage = TCodePage::System();
    // An empty or unknown code page name keeps the system code page.
    if (!CodePage.isEmpty())
        if (TResult<TCodePage> named = TCodePage::Named(CodePage))
            format.CodePage = named.value();
    return format;
}

bool TJournalDocument::SameDocument(const TJournalDocument &other) const
{
    if (Kind != other.Kind)
        return false;
    // Remote documents match by account and server path, ignoring Host, which is only for showing;
    // local and untitled ones match by FileName.
    if (Kind == jkRemote)
        return Account == other.Account && RemotePath == other.RemotePath;
    return FileName == other.FileName;
}

QByteArray TRecoveryJournal::EncodeHeader(const TJournalDocument &document, qint64 textLength)
{
    QByteArray header = cMagic + '\n';
    const auto add = [&header](const QByteArray &key, const QByteArray &value) {
        header += key + ": " + value + '\n';
    };
    add(cKind, cKindNames[document.Kind]);
    add(cFile, encoded(document.FileName));
    // Remote fields are written only for remote documents, while File is written for every kind.
    if (document.Kind == TJournalDocument::jkRemote) {
        add(cAccount, document.Account.toString(QUuid::WithBraces).toLatin1());
        add(cRemotePath, encoded(document.RemotePath));
        add(cHost, encoded(document.Host));
    }
    add(cEncoding, QByteArray::number(document.Encoding));
    add(cBom, document.WithBom ? "1" : "0");
    add(cCodePage, encoded(document.CodePage));
    add(cLineFormat, QByteArray::number(document.LineFormat));
    add(cCaret, QByteArray::number(document.CaretLine) + ',' + QByteArray::number(document.CaretIndex));
    add(cTop, QByteArray::number(document.FirstVisibleLine));
    add(cDiskTime, timeText(document.DiskTime));
    add(cWritten, timeText(document.Written));
    // Length counts the text that follows; Write passes the sum of its pieces, because
    // document.Text is not what it writes then.
    add(cLength, QByteArray::number(textLength < 0 ? document.Text.size() : textLength));
    header += '\n';
    return header;
}

TResult<TJournalDocument> TRecoveryJournal::Decode(const QByteArray &bytes, bool withText)
{
    // fromRawData wraps bytes without copying so that QBuffer can read the header in place; bytes
    // outlives the buffer within this call.
    QByteArray copy = QByteArray::fromRawData(bytes.constData(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    qint64 length = 0;
    TResult<TJournalDocument> document = readHeader(buffer, length);
    if (!document)
        return document;
    // Too few and too many bytes after the header both fail, e.g. Length 100 with 98 bytes left.
    if (bytes.size() - buffer.pos() != length)
        return TFailure(QStringLiteral("the journal is incomplete"));
    if (withText)
        document.value().Text = bytes.mid(buffer.pos());
    return document;
}

TResult<void> TRecoveryJournal::Write(const QString &path, const TJournalDocument &document)
{
    return Write(path, document, {document.Text});
}

TResult<void> TRecoveryJournal::Write(const QString &path, const TJournalDocument &document,
                                      const QList<QByteArray> &pieces)
{
    QSaveFile file(path);
    // Without the direct-write fallback, a folder where no temporary file can be made fails at
    // open instead of having the journal overwritten in place, so a replacement is all or nothing.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return TFailure(QStringLiteral("Unable to write the recovery journal \"%1\": %2").arg(path, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 length = 0;
    // The header carries Length, so the pieces are summed before it is encoded.
    for (const QByteArray &piece : pieces)
        length += piece.size();
    const QByteArray header = EncodeHeader(document, length);
    // Straight from the pieces: no further copy of a large text.
    constexpr qsizetype cBlock = 4 << 20;
    bool ok = file.write(header) == header.size();
    for (const QByteArray &piece : pieces)
        for (qsizetype at = 0; ok && at < piece.size(); at += cBlock) {
            const qsizetype size = qMin(cBlock, piece.size() - at);
            ok = file.write(piece.constData() + at, size) == size;
        }
    // A QSaveFile that is not committed discards its temporary file, so on failure the previous
    // journal stays as it was.
    if (!ok || !file.commit()) // commit flushes to the disk and renames
        return TFailure(QStringLiteral("Unable to write the recovery journal \"%1\": %2").arg(path, file.errorString()));
    return {};
}

TResult<TJournalDocument> TRecoveryJournal::Read(const QString &path, bool withText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TFailure(QStringLiteral("Unable to read the recovery journal \"%1\": %2").arg(path, file.errorString()));
    qint64 length = 0;
    TResult<TJournalDocument> document = readHeader(file, length);
    if (!document)
        return TFailure(QStringLiteral("\"%1\": %2").arg(path, document.error()));
    // Checked before reading, so a header-only read still rejects an incomplete journal.
    if (file.size() - file.pos() != length)
        return TFailure(QStringLiteral("\"%1\": the journal is incomplete").arg(path));
    if (withText) {
        document.value().Text = file.read(length);
        if (document.value().Text.size() != length)
            return TFailure(QStringLiteral("Unable to read the recovery journal \"%1\": %2").arg(path, file.errorString()));
    }
    return document;
}
