/*
 * Reads the EditorConfig properties that apply to a file through libeditorconfig, maps them to the
 * editor's own settings, and applies the save-time rules to text. Lookup chains Properties, which
 * calls the library and reports parse failures, with Map, which accepts only values it understands
 * and builds a summary of what is in force. ApplySaveRules needs only the settings that Map or
 * Lookup return.
 */
#include "editor/tvEditorConfigFile.h"

#include "text/TTextFileCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <editorconfig/editorconfig.h>

namespace {

// Owns one parser handle.
class THandle
{
public:
    // One handle is made per lookup. The destructor frees it on every return path of Properties,
    // failures included.
    THandle() : m_handle(editorconfig_handle_init()) {}
    ~THandle() { editorconfig_handle_destroy(m_handle); }
    // Copying is deleted so that a handle is never destroyed twice.
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    editorconfig_handle get() const { return m_handle; }

private:
    editorconfig_handle m_handle;
};

std::optional<int> positive(const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    // Only whole numbers above zero count: "4" gives 4, while "0", "-2", "tab" and "unset" give
    // nullopt.
    return ok && number > 0 ? std::optional<int>(number) : std::nullopt;
}

std::optional<bool> truth(const QString &value)
{
    // Matches exactly; Map trims and lower-cases values before calling this.
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool isBreak(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

} // namespace

TResult<QList<QPair<QString, QString>>> TEditorConfigFile::Properties(const QString &absoluteFilePath)
{
    QList<QPair<QString, QString>> properties;
    // A relative or empty path returns an empty list as success, so Lookup then gives settings for
    // which Applies is false.
    if (absoluteFilePath.isEmpty() || QFileInfo(absoluteFilePath).isRelative())
        return properties;
    THandle handle;
    // The library takes a C string path, so the path is cleaned and encoded in the local file-name
    // encoding first.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(absoluteFilePath));
    const int result = editorconfig_parse(path.constData(), handle.get());
    if (result != 0) {
        const char *file = editorconfig_handle_get_err_file(handle.get());
        // A positive result is taken as the line number in the faulty file, and only then is that
        // file named. Any other failure uses the library's message for the code.
        if (result > 0 && file)
            return TFailure(QStringLiteral("%1, line %2: the EditorConfig file cannot be read.")
                                .arg(QFile::decodeName(file))
                                .arg(result));
        return TFailure(QStringLiteral("EditorConfig: %1").arg(QString::fromUtf8(editorconfig_get_error_msg(result))));
    }
    const int count = editorconfig_handle_get_name_value_count(handle.get());
    for (int i = 0; i < count; ++i) {
        const char *name = nullptr;
        const char *value = nullptr;
        editorconfig_handle_get_name_value(handle.get(), i, &name, &value);
        // Pairs with a missing name or value are skipped.
        if (name && value)
            properties.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    }
    return properties;
}

TEditorConfigSettings TEditorConfigFile::Map(const QList<QPair<QString, QString>> &properties)
{
    TEditorConfigSettings s;
    bool indentIsTab = false;
    QStringList used;
    for (const auto &[name, rawValue] : properties) {
        // Values are trimmed and lower-cased, so "CRLF " and "crlf" mean the same. Names are
        // compared as given.
        const QString value = rawValue.trimmed().toLower();
        bool known = true;
        if (name == QLatin1String("indent_style")) {
            if (value == QLatin1String("tab"))
                s.UseTabs = true;
            else if (value == QLatin1String("space"))
                s.UseTabs = false;
            else
                known = false;
        } else if (name == QLatin1String("indent_size")) {
            if (value == QLatin1String("tab"))
                indentIsTab = true;
            else if ((s.IndentSize = positive(value)), !s.IndentSize)
                known = false;
        } else if (name == QLatin1String("tab_width")) {
            known = (s.TabWidth = positive(value)).has_value();
        } else if (name == QLatin1String("end_of_line")) {
            if (value == QLatin1String("lf"))
                s.LineFormat = lfUnix;
            else if (value == QLatin1String("crlf"))
                s.LineFormat = lfWindows;
            else if (value == QLatin1String("cr"))
                s.LineFormat = lfMac;
            else
                known = false;
        } else if (name == QLatin1String("charset")) {
            if (value == QLatin1String("utf-8")) {
                s.Encoding = teUtf8;
                s.WithBom = false;
            } else if (value == QLatin1String("utf-8-bom")) {
                s.Encoding = teUtf8;
                s.WithBom = true;
            } else if (value == QLatin1String("utf-16le")) {
                // Both UTF-16 charsets always imply a byte-order mark.
                s.Encoding = teUtf16LE;
                s.WithBom = true;
            } else if (value == QLatin1String("utf-16be")) {
                s.Encoding = teUtf16BE;
                s.WithBom = true;
            } else if (value == QLatin1String("latin1")) {
                s.Encoding = teAnsi;
                s.WithBom = false;
            } else {
                known = false;
            }
        } else if (name == QLatin1String("trim_trailing_whitespace")) {
            known = (s.TrimTrailing = truth(value)).has_value();
        } else if (name == QLatin1String("insert_final_newline")) {
            known = (s.FinalNewline = truth(value)).has_value();
        } else {
            known = false;
        }
        // Only accepted properties enter the summary, with their normalised value. A property set
        // later in the list overrides an earlier one.
        if (known)
            used << QStringLiteral("%1=%2").arg(name, value);
    }
    // indent_size = tab means the tab width; a tab width not given follows the indent size.
    if (indentIsTab && s.TabWidth)
        s.IndentSize = s.TabWidth;
    // Example: indent_size=4 alone gives TabWidth 4, while indent_size=tab with tab_width=8 gives
    // IndentSize 8.
    if (!s.TabWidth && s.IndentSize && !indentIsTab)
        s.TabWidth = s.IndentSize;
    // The loop already listed "indent_size=tab" when it met it. removeDuplicates below drops this
    // second copy, and repeated identical pairs also appear only once.
    if (indentIsTab)
        used << QStringLiteral("indent_size=tab");
    used.removeDuplicates();
    s.Summary = used.join(QStringLiteral(", "));
    return s;
}

TResult<TEditorConfigSettings> TEditorConfigFile::Lookup(const QString &filePath)
{
    TResult<QList<QPair<QString, QString>>> properties = Properties(filePath);
    // A parse failure is passed on with its message unchanged.
    if (!properties)
        return TFailure(properties.error());
    return Map(properties.value());
}

QString TEditorConfigFile::ApplySaveRules(const QString &text, const TEditorConfigSettings &settings,
                                          const QString &lineBreak)
{
    QString out;
    // Only an explicit true trims; false and unset both keep the text as it is.
    if (settings.TrimTrailing.value_or(false)) {
        out.reserve(text.size());
        qsizetype lineStart = 0;
        // i runs one past the end so the last line, which has no break after it, is trimmed too.
        // CR and LF each close a line, so in a CR LF pair the LF closes an empty one. Example: "a
        // \r\nb\t" becomes "a\r\nb".
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !isBreak(text.at(i)))
                continue;
            qsizetype end = i;
            while (end > lineStart && isBlank(text.at(end - 1)))
                --end;
            out += QStringView(text).mid(lineStart, end - lineStart);
            if (i < text.size())
                out += text.at(i);
            lineStart = i + 1;
        }
    } else {
        out = text;
    }
    // When insert_final_newline is unset, the end of the text is left alone.
    if (settings.FinalNewline) {
        if (*settings.FinalNewline) {
            // Empty text stays empty rather than gaining a lone break.
            if (!out.isEmpty() && !isBreak(out.back())) {
                // The break the text already uses, so that one file keeps one kind.
                const qsizetype at = out.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
                QString used = lineBreak;
                if (at >= 0)
                    used = out.mid(at, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : out.mid(at, 1);
                out += used;
            }
        } else {
            // false removes every trailing CR and LF, not just one break.
            while (!out.isEmpty() && isBreak(out.back()))
                out.chop(1);
        }
    }
    return out;
}
