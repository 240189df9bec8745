#include "tvSearchResults.h"

#include <QStringDecoder>

namespace {

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}

} // namespace

TSearchResult::TDisplay TSearchResult::Display() const
{
    qsizetype start = 0;
    while (start < Line.size() && (Line[start] == ' ' || Line[start] == '\t'))
        ++start;
    // A match that begins among the dropped blanks is highlighted from the first character shown;
    // EPos may point one past the line when a match took the line's end.
    const qsizetype size = Line.size();
    const qsizetype from = qBound(start, qsizetype(SPos) - 1, size);
    const qsizetype to = qBound(from, qsizetype(EPos), size);
    const bool utf8 = isValidUtf8(Line);
    auto decode = [utf8](QByteArrayView bytes) {
        return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    };
    TDisplay display;
    display.Before = decode(QByteArrayView(Line).sliced(start, from - start));
    display.Match = decode(QByteArrayView(Line).sliced(from, to - from));
    display.After = decode(QByteArrayView(Line).sliced(to));
    return display;
}
