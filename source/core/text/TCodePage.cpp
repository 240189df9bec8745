/*
 * Implements TCodePage on top of iconv, sorting each named code page into one of three kinds and
 * caching the result. Build probes a page one byte at a time. If no single byte is a lead byte or
 * yields no output, the page becomes 8-bit: it gets a 256-entry table to UTF-8 and a hash back,
 * and undefined bytes are filled so every byte round-trips. Any other page opens a fresh iconv
 * converter for each Decode and Encode. Named keeps the immutable TData per upper-case name in one
 * registry behind one mutex, which also holds the system override, the locale page and the legacy
 * page.
 */
#include "text/TCodePage.h"

#include "text/TTextFileCodec.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

// Shared read-only once Build returns; kind picks the path every Decode, Encode and IsExactText
// call takes.
struct TCodePage::TData
{
    enum TKind { kUtf8, kEightBit, kIconv };
    QString name;
    TKind kind = kUtf8;
    // True by default, so the UTF-8 kind keeps it; Build clears it when bytes 00-7F are not
    // exactly ASCII both ways, which turns off the ASCII shortcuts in Decode and Encode.
    bool keepsAscii = true;
    // 8-bit code pages: the character of every byte (as UTF-8) and the way back.
    std::array<QByteArray, 256> utf8Of;
    // Reverse of utf8Of for the 8-bit kind: each code point maps to exactly one byte, the lowest
    // byte that round-trips to it, or the filled-in byte of an undefined one.
    QHash<char32_t, uchar> byteOf;
};

namespace {

const QByteArray cUtf8Name = QByteArrayLiteral("UTF-8");
const QByteArray cReplacement = QByteArrayLiteral("\xEF\xBF\xBD"); // U+FFFD

// One conversion descriptor for one call: iconv state is not shareable between threads.
class Converter
{
public:
    // iconv_open returns (iconv_t)-1 when it knows no such conversion; valid() tests for that and
    // the destructor closes only a real descriptor.
    Converter(const QByteArray &to, const QByteArray &from) : m_cd(iconv_open(to.constData(), from.constData())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // iconv with null input and output returns the descriptor to its initial shift state; Build
    // needs this before each probe so that one byte's state cannot leak into the next.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // stIncomplete is iconv's EINVAL (input ends inside a multi-byte sequence); stInvalid covers
    // EILSEQ and any other error.
    enum TStop { stDone, stInvalid, stIncomplete };
    // Converts from the start of input until the end or the first byte sequence that cannot be
    // converted; *consumed tells how far it got.
    TStop run(QByteArrayView input, QByteArray &out, qsizetype *consumed)
    {
        char *in = const_cast<char *>(input.data());
        size_t inLeft = size_t(input.size());
        char buffer[4096];
        TStop stop = stDone;
        for (;;) {
            char *o = buffer;
            size_t oLeft = sizeof buffer;
            // Once the input is used up, one more call flushes what a stateful converter holds back.
            const bool flush = inLeft == 0;
            const size_t r = flush ? iconv(m_cd, nullptr, nullptr, &o, &oLeft) : iconv(m_cd, &in, &inLeft, &o, &oLeft);
            out.append(buffer, qsizetype(sizeof buffer - oLeft));
            if (r != size_t(-1)) {
                if (flush)
                    break;
                continue;
            }
            // E2BIG only means the 4 KiB buffer filled; what was written is already appended, so
            // the loop calls again with a fresh buffer.
            if (errno == E2BIG)
                continue;
            // On a stop, inLeft still counts the offending sequence, so *consumed is the offset
            // where that sequence starts.
            stop = errno == EINVAL ? stIncomplete : stInvalid;
            break;
        }
        *consumed = input.size() - qsizetype(inLeft);
        return stop;
    }

private:
    iconv_t m_cd;
};

// Uses only the lead byte, without checking continuation bytes: E2 gives 3, and a stray
// continuation byte (80-BF) gives 1.
int Utf8Length(uchar lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of the well-formed UTF-8 sequence at p (n bytes available), or -1.
char32_t NextCodePoint(const uchar *p, qsizetype n, int *length)
{
    const int len = Utf8Length(p[0]);
    *length = len;
    if (len > n || !TTextFileCodec::IsWellFormedUtf8(reinterpret_cast<const char *>(p), len))
        return char32_t(-1);
    if (len == 1)
        return p[0];
    // The mask 0x7F >> len keeps the payload bits of the lead byte. For C3 A9: len 2 keeps 0x1F,
    // so 0xC3 & 0x1F = 3, and then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = p[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
}

// Encodes without checking its input; Build passes only decoded code points, byte values and
// values from 0xF700 up, all below 0x110000.
QByteArray Utf8OfCodePoint(char32_t cp)
{
    QByteArray out;
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6))).append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12))).append(char(0x80 | ((cp >> 6) & 0x3F))).append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18))).append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F))).append(char(0x80 | (cp & 0x3F)));
    }
    return out;
}

// Returns null when iconv cannot convert between the name and UTF-8 in either direction; Named
// then reports the name as unknown.
std::shared_ptr<TCodePage::TData> Build(const QString &name)
{
    auto data = std::make_shared<TCodePage::TData>();
    data->name = name;
    const QByteArray iconvName = name.toLatin1();
    Converter decoder(cUtf8Name, iconvName);
    Converter encoder(iconvName, cUtf8Name);
    if (!decoder.valid() || !encoder.valid())
        return nullptr;

    // An 8-bit code page when every byte alone is either a character or undefined.
    std::array<char32_t, 256> chars {};
    std::array<bool, 256> defined {};
    bool eightBit = true;
    for (int b = 0; b < 256 && eightBit; ++b) {
        const char byte = char(b);
        QByteArray out;
        qsizetype consumed = 0;
        decoder.reset();
        // A single byte that is incomplete, or that produces nothing, marks a lead or shift byte,
        // and such a page is left entirely to iconv.
        const auto stop = decoder.run(QByteArrayView(&byte, 1), out, &consumed);
        if (stop == Converter::stIncomplete || (stop == Converter::stDone && out.isEmpty())) {
            eightBit = false; // a lead byte, or a shift sequence
            break;
        }
        if (stop == Converter::stInvalid)
            continue;
        int length = 0;
        const char32_t cp = NextCodePoint(reinterpret_cast<const uchar *>(out.constData()), out.size(), &length);
        if (cp == char32_t(-1) || length != out.size())
            continue; // more than one character: not kept as one
        // Only a character that comes back as the same byte, and only the first byte that has it.
        QByteArray back;
        encoder.reset();
        // The character must encode back to this very byte, and only once. A byte whose character
        // belongs to another byte stays undefined and is filled below, so decoding and then
        // encoding keeps every byte.
        if (encoder.run(out, back, &consumed) != Converter::stDone || back != QByteArray(1, byte)
            || data->byteOf.contains(cp))
            continue;
        chars[b] = cp;
        defined[b] = true;
        data->byteOf.insert(cp, uchar(b));
    }

    // For a multi-byte page, keepsAscii is true only when the run 01-7F decodes to itself and
    // encodes back unchanged, tested as a whole in each direction.
    if (!eightBit) {
        data->kind = TCodePage::TData::kIconv;
        QByteArray ascii;
        for (int c = 1; c < 0x80; ++c)
            ascii.append(char(c));
        QByteArray out;
        QByteArray back;
        qsizetype consumed = 0;
        decoder.reset();
        encoder.reset();
        const bool decodes = decoder.run(ascii, out, &consumed) == Converter::stDone && out == ascii;
        const bool encodes = encoder.run(ascii, back, &consumed) == Converter::stDone && back == ascii;
        data->keepsAscii = decodes && encodes;
        return data;
    }

    // Undefined bytes stand for the character of the same value (C1 controls for 80-9F) or,
    // when the code page already uses that one, for a private-use character.
    data->kind = TCodePage::TData::kEightBit;
    for (int b = 0; b < 256; ++b) {
        if (!defined[b]) {
            char32_t cp = char32_t(b);
            if (data->byteOf.contains(cp))
                cp = 0xF700 + char32_t(b);
            chars[b] = cp;
            data->byteOf.insert(cp, uchar(b));
        }
        data->utf8Of[b] = Utf8OfCodePoint(chars[b]);
    }
    // Any byte below 0x80 mapped elsewhere, or filled with another value, clears keepsAscii.
    for (int b = 0; b < 0x80; ++b)
        if (chars[b] != char32_t(b))
            data->keepsAscii = false;
    return data;
}

// Both spellings, in any case and with surrounding blanks, lead to the one shared UTF-8 instance,
// so UTF-8 never goes through Build or the registry.
bool IsUtf8Name(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    return n == QLatin1String("UTF-8") || n == QLatin1String("UTF8");
}

// Every field is read and written only under lock. systemOverride stays empty unless
// SetSystemOverride named a page; locale and legacy are filled on first use.
struct TRegistry
{
    QMutex lock;
    QHash<QString, std::shared_ptr<const TCodePage::TData>> built; // by upper-case name
    std::optional<TCodePage> systemOverride;
    std::optional<TCodePage> locale;
    std::optional<TCodePage> legacy;
};

TRegistry &Registry()
{
    static TRegistry *registry = new TRegistry; // never destroyed: used until the very end
    return *registry;
}

const QString cDefaultLegacy = QStringLiteral("windows-1252");

// Falls back to UTF-8 when the name cannot be built, so the accessors below always return a code
// page.
TCodePage MustExist(const QString &name)
{
    TResult<TCodePage> page = TCodePage::Named(name);
    return page ? page.value() : TCodePage::Utf8();
}

} // namespace

TCodePage::TCodePage() : TCodePage(Utf8()) {}

QString TCodePage::Utf8ToString(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

TCodePage TCodePage::Utf8()
{
    // Built once by static initialization and shared by every UTF-8 TCodePage, so their copies
    // compare equal by pointer.
    static const std::shared_ptr<const TData> utf8 = [] {
        auto data = std::make_shared<TData>();
        data->name = QStringLiteral("UTF-8");
        data->kind = TData::kUtf8;
        return data;
    }();
    return TCodePage(utf8);
}

TResult<TCodePage> TCodePage::Named(const QString &name)
{
    if (IsUtf8Name(name))
        return Utf8();
    const QString key = name.trimmed().toUpper();
    // A blank name fails here instead of being passed to iconv.
    if (key.isEmpty())
        return TFailure(QStringLiteral("Unknown code page \"%1\"").arg(name));
    TRegistry &registry = Registry();
    {
        QMutexLocker lock(&registry.lock);
        if (auto found = registry.built.constFind(key); found != registry.built.constEnd())
            return TCodePage(found.value());
    }
    // Build runs without the lock. Two threads may both build the same name; each gets back the
    // data it inserted, and the later insert replaces the cache entry.
    std::shared_ptr<const TData> data = Build(name.trimmed());
    if (!data)
        return TFailure(QStringLiteral("Unknown code page \"%1\"").arg(name));
    QMutexLocker lock(&registry.lock);
    return TCodePage(*registry.built.insert(key, data));
}

QString TCodePage::Name() const { return d->name; }
bool TCodePage::IsUtf8() const { return d->kind == TData::kUtf8; }
bool TCodePage::IsEightBit() const { return d->kind == TData::kEightBit; }
bool TCodePage::KeepsAscii() const { return d->keepsAscii; }

bool TCodePage::operator==(const TCodePage &other) const
{
    // Pointer equality, or names equal when case is ignored; two different spellings of one page
    // compare unequal.
    return d == other.d || d->name.compare(other.d->name, Qt::CaseInsensitive) == 0;
}

// The 8-bit kind is always exact because every byte has a character. The iconv kind must decode
// with no stop and re-encode to the identical bytes; ASCII-only input passes at once when the page
// keeps ASCII.
bool TCodePage::IsExactText(QByteArrayView bytes) const
{
    switch (d->kind) {
    case TData::kUtf8:
        return TTextFileCodec::IsWellFormedUtf8(bytes.data(), bytes.size());
    case TData::kEightBit:
        return true;
    case TData::kIconv: {
        if (d->keepsAscii && TTextFileCodec::IsAscii(bytes.data(), bytes.size()))
            return true;
        Converter decoder(cUtf8Name, d->name.toLatin1());
        QByteArray text;
        qsizetype consumed = 0;
        if (decoder.run(bytes, text, &consumed) != Converter::stDone)
            return false;
        const std::optional<QByteArray> back = Encode(text);
        return back && *back == bytes;
    }
    }
    return false;
}

QByteArray TCodePage::Decode(QByteArrayView bytes) const
{
    // The ASCII shortcut holds for every kind with keepsAscii, including UTF-8, and skips both
    // table lookup and iconv.
    if (d->keepsAscii && TTextFileCodec::IsAscii(bytes.data(), bytes.size()))
        return bytes.toByteArray();
    switch (d->kind) {
    case TData::kUtf8:
        if (TTextFileCodec::IsWellFormedUtf8(bytes.data(), bytes.size()))
            return bytes.toByteArray();
        // Malformed UTF-8 is decoded by QStringDecoder, which puts U+FFFD for bad sequences.
        return Utf8ToString(bytes).toUtf8();
    case TData::kEightBit: {
        QByteArray out;
        out.reserve(bytes.size() + bytes.size() / 2);
        for (const char c : bytes)
            out.append(d->utf8Of[uchar(c)]);
        return out;
    }
    case TData::kIconv: {
        Converter decoder(cUtf8Name, d->name.toLatin1());
        QByteArray out;
        out.reserve(bytes.size() * 2);
        // Each stop costs one byte. The part decoded so far is kept, the bad byte becomes U+FFFD,
        // and decoding resumes after it from a reset state. For example, 'A', bad byte, 'B' stops
        // at consumed 1, then gives 'A', EF BF BD, 'B'. A truncated sequence at the end is
        // replaced one byte at a time.
        while (!bytes.isEmpty()) {
            qsizetype consumed = 0;
            const auto stop = decoder.run(bytes, out, &consumed);
            bytes = bytes.sliced(consumed);
            if (stop == Converter::stDone)
                break;
            out.append(cReplacement); // what is no text: one byte at a time
            bytes = bytes.sliced(1);
            decoder.reset();
        }
        return out;
    }
    }
    return QByteArray();
}

std::optional<QByteArray> TCodePage::Encode(QByteArrayView utf8, qsizetype *failedAt) const
{
    // Shortcut for ASCII input in any page that keeps ASCII, UTF-8 included.
    const bool ascii = TTextFileCodec::IsAscii(utf8.data(), utf8.size());
    if (ascii && d->keepsAscii)
        return utf8.toByteArray();
    switch (d->kind) {
    case TData::kUtf8:
        break;
    case TData::kEightBit: {
        QByteArray out;
        out.reserve(utf8.size());
        const auto *p = reinterpret_cast<const uchar *>(utf8.data());
        const qsizetype n = utf8.size();
        for (qsizetype i = 0; i < n;) {
            // ASCII bytes are copied directly only when the page keeps ASCII; otherwise they too
            // are looked up in byteOf.
            if (p[i] < 0x80 && d->keepsAscii) {
                out.append(char(p[i++]));
                continue;
            }
            int length = 0;
            const char32_t cp = NextCodePoint(p + i, n - i, &length);
            const auto found = d->byteOf.constFind(cp);
            // A malformed sequence (cp is -1) and a character the page lacks both stop the
            // encoding, with failedAt at the start of that sequence.
            if (cp == char32_t(-1) || found == d->byteOf.constEnd()) {
                if (failedAt)
                    *failedAt = i;
                return std::nullopt;
            }
            out.append(char(found.value()));
            i += length;
        }
        return out;
    }
    case TData::kIconv: {
        Converter encoder(d->name.toLatin1(), cUtf8Name);
        QByteArray out;
        qsizetype consumed = 0;
        // failedAt is where iconv stopped, which is the start of the character it could not
        // convert or the truncated one.
        if (encoder.run(utf8, out, &consumed) != Converter::stDone) {
            if (failedAt)
                *failedAt = consumed;
            return std::nullopt;
        }
        return out;
    }
    }
    // UTF-8 holds every character; only a malformed input fails.
    if (!TTextFileCodec::IsWellFormedUtf8(utf8.data(), utf8.size())) {
        if (failedAt) {
            const auto *p = reinterpret_cast<const uchar *>(utf8.data());
            qsizetype i = 0;
            int length = 0;
            // Steps over well-formed sequences until the first malformed one, whose offset becomes
            // failedAt.
            while (i < utf8.size() && NextCodePoint(p + i, utf8.size() - i, &length) != char32_t(-1))
                i += length;
            *failedAt = i;
        }
        return std::nullopt;
    }
    return utf8.toByteArray();
}

// Encodes as much as works, writes the prefix before the failure, writes the replacement, skips
// the bad character by its lead byte's length, and retries on the rest. Example: for a page
// lacking €, 'a€b' fails at 1, then gives 'a', '?', skips E2 82 AC, then 'b'.
QByteArray TCodePage::EncodeLossy(const QString &text, char replacement) const
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    QByteArrayView rest(utf8);
    for (;;) {
        qsizetype failedAt = 0;
        const std::optional<QByteArray> part = Encode(rest, &failedAt);
        if (part) {
            out.append(*part);
            return out;
        }
        // The part before the character, then the replacement in its place.
        out.append(Encode(rest.first(failedAt)).value_or(QByteArray()));
        out.append(replacement);
        rest = rest.sliced(qMin<qsizetype>(rest.size(), failedAt + Utf8Length(uchar(rest[failedAt]))));
    }
}

TCodePage TCodePage::ForLocaleCodeSet(const QByteArray &codeSet)
{
    const QByteArray upper = codeSet.trimmed().toUpper();
    // ASCII spellings, among them the C locale's ANSI_X3.4-1968 and POSIX's 646, all map to UTF-8.
    if (upper.isEmpty() || upper == "ANSI_X3.4-1968" || upper == "ASCII" || upper == "US-ASCII" || upper == "646")
        return Utf8();
    TResult<TCodePage> page = Named(QString::fromLatin1(codeSet.trimmed()));
    return page ? page.value() : Utf8();
}

// Override first, then the cached locale page. The first call reads nl_langinfo outside the lock;
// if two threads race, the first value stored wins.
TCodePage TCodePage::System()
{
    TRegistry &registry = Registry();
    {
        QMutexLocker lock(&registry.lock);
        if (registry.systemOverride)
            return *registry.systemOverride;
        if (registry.locale)
            return *registry.locale;
    }
    // Read once: the locale is set when the application object is created, before any file is read.
    const TCodePage locale = ForLocaleCodeSet(QByteArray(nl_langinfo(CODESET)));
    QMutexLocker lock(&registry.lock);
    if (!registry.locale)
        registry.locale = locale;
    // An override set while the locale was being read still takes precedence.
    return registry.systemOverride ? *registry.systemOverride : *registry.locale;
}

// Filled on first call as in System(); SetLegacy may replace it at any time.
TCodePage TCodePage::Legacy()
{
    TRegistry &registry = Registry();
    {
        QMutexLocker lock(&registry.lock);
        if (registry.legacy)
            return *registry.legacy;
    }
    const TCodePage page = MustExist(cDefaultLegacy);
    QMutexLocker lock(&registry.lock);
    if (!registry.legacy)
        registry.legacy = page;
    return *registry.legacy;
}

// Not cached here; without an override, each call goes through Named, which serves windows-1252
// from the registry after the first build. SetLegacy has no effect on it.
TCodePage TCodePage::Secrets()
{
    {
        TRegistry &registry = Registry();
        QMutexLocker lock(&registry.lock);
        if (registry.systemOverride)
            return *registry.systemOverride;
    }
    return MustExist(cDefaultLegacy);
}

// A blank name clears the override. The lookup happens before locking, so an unknown name returns
// before the old override is touched.
TResult<void> TCodePage::SetSystemOverride(const QString &name)
{
    std::optional<TCodePage> page;
    if (!name.trimmed().isEmpty()) {
        TResult<TCodePage> named = Named(name);
        if (!named)
            return TFailure(named.error());
        page = named.value();
    }
    TRegistry &registry = Registry();
    QMutexLocker lock(&registry.lock);
    registry.systemOverride = page;
    return {};
}

// Only the 8-bit kind is accepted, so the legacy page gives every byte a character; UTF-8 and
// multi-byte names are rejected.
TResult<void> TCodePage::SetLegacy(const QString &name)
{
    TResult<TCodePage> page = Named(name);
    if (!page)
        return TFailure(page.error());
    if (!page->IsEightBit())
        return TFailure(QStringLiteral("%1 is no 8-bit code page").arg(name));
    TRegistry &registry = Registry();
    QMutexLocker lock(&registry.lock);
    registry.legacy = page.value();
    return {};
}
