/*
 * Builds two plain settings records from the configuration objects: one for the main window and
 * one for new documents. Callers get the values current at the time of each call.
 */
#include "tvShellOptions.h"

#include "editor/tvEditorConfiguration.h"
#include "settings/tvConfiguration.h"

namespace {

QColor toQColor(TColor color)
{
    // The colour goes through ColorToRGB before its red, green and blue parts are taken.
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

} // namespace

TShellOptions ReadShellOptions(const TConfiguration &configuration)
{
    TShellOptions options;
    options.ReloadType = configuration.ReloadType;
    options.AutoSave = configuration.HasBackupOption(boAutoSave);
    options.DoNotAutoSaveFtpFiles = configuration.HasBackupOption(boDoNotAutoSaveFtpFiles);
    options.DoNotAutoSaveUntitled = configuration.HasBackupOption(boDoNotAutoSaveUntitled);
    // Copied as read, so a 0 interval passes through unchanged.
    options.SaveIntervalMinutes = configuration.Read(Settings::SaveInterval);
    return options;
}

TDocumentSettings ReadDocumentSettings(const TConfiguration &configuration, const TEditorConfiguration &editor,
                                       bool wordWrap)
{
    TDocumentSettings settings;
    settings.BackupLocalFiles = configuration.HasBackupOption(boBackupLocalFiles);
    settings.UseBackupDirectory = configuration.HasBackupOption(boUseBackupDirectory);
    // The document tells a missing key (system temporary folder) from an empty one (an error).
    if (configuration.Contains(Settings::LocalBackupPath))
        settings.LocalBackupPath = configuration.Read(Settings::LocalBackupPath);
    settings.DefaultLineEndings = configuration.LineEndings;
    settings.DefaultEncoding = configuration.Encoding;
    // An empty format leaves the default of TDocumentSettings in place.
    if (!configuration.DateTimeFormat.isEmpty())
        settings.DateTimeFormat = configuration.DateTimeFormat;
    settings.UndoAfterSave = editor.State(eoUndoAfterSave);
    // Word wrap comes from the caller, not from either settings object.
    settings.WordWrap = wordWrap;
    settings.CloseDoubleQuote = editor.State(eoCloseDoubleQuote);
    settings.CloseSingleQuote = editor.State(eoCloseSingleQuote);
    settings.CloseParentheses = editor.State(eoCloseParentheses);
    settings.CloseSquareBracket = editor.State(eoCloseSquareBracket);
    settings.CloseBrace = editor.State(eoCloseBrace);
    settings.MatchBrackets = editor.State(eoMatchBrackets);
    settings.TabWidth = editor.Option(eoTabWidth);
    settings.MatchedLineBG = toQColor(editor.Color(ecMatchedLineBG));
    settings.MatchedLineFG = toQColor(editor.Color(ecMatchedLineFG));
    settings.BookmarkBG = toQColor(editor.Color(ecBookmarkBG));
    settings.BookmarkFG = toQColor(editor.Color(ecBookmarkFG));
    return settings;
}
