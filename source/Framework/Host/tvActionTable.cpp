/*
 * Holds the main window's command definitions and the layouts of its menu bar, tool bar and two
 * pop-up menus as constant tables, and hands them out through read-only spans. Each layout is a
 * list of strings that name commands in the command table. That makes the command table the one
 * place that sets captions, shortcuts, icons and enabling rules wherever a command appears.
 * FindActionInfo joins the two: a layout entry's name is looked up there by its exact text. The
 * tables are static and never change, so every returned span and pointer stays valid for the whole
 * run.
 */
#include "tvActionTable.h"

#include <cstring>

namespace {

// Single-letter aliases keep each table row on one line. D, S and A are plain unsigned values, so
// they go straight into the unsigned Rule field. No row combines them, so every row carries
// exactly one rule. For example, acSave uses S while acSaveAs uses D: Save depends on the active
// document, while Save As needs only some open document.
constexpr unsigned D = arDocuments;
constexpr unsigned S = arDocumentState;
constexpr unsigned A = arAlways;
// W, P and X alias the availability states for the last column of each row; acCodeExplorer is the
// only row marked P.
constexpr auto W = TActionAvailability::aaWired;
constexpr auto P = TActionAvailability::aaPending;
constexpr auto X = TActionAvailability::aaAbsent;
// SP_CustomBase is not one of Qt's built-in standard pictures, so rows use NoPix where they give
// no fallback picture. A row can still name a theme icon alongside NoPix, as acPrint and
// acPrintPreview do.
constexpr auto NoPix = QStyle::SP_CustomBase;

// clang-format off
const TActionInfo cActions[] = {
    // Name, Category, Caption, Hint, Shortcut, Image, Icons (best first), Fallback, Tag, Checkable, Rule, Availability
    {"acNewFile", "01-File", "&New", nullptr, "Ctrl+N", 0, "document-new", QStyle::SP_FileIcon, 0, false, A, W},
    {"acOpenFile", "01-File", "&Open", nullptr, "Ctrl+O", 1, "document-open", QStyle::SP_DialogOpenButton, 0, false, A, W},
    {"acReload", "01-File", "Reload", nullptr, nullptr, -1, "view-refresh", QStyle::SP_BrowserReload, 0, false, D, W},
    {"acSave", "01-File", "&Save", nullptr, "Ctrl+S", 3, "document-save", QStyle::SP_DialogSaveButton, 0, false, S, W},
    {"acSaveAs", "01-File", "Save &As", nullptr, nullptr, -1, "document-save-as", NoPix, 0, false, D, W},
    {"acSaveCopy", "01-File", "Save A Copy / Backup", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acSaveAsTemplate", "01-File", "Save As Template", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acSaveAll", "01-File", "Save All", nullptr, "Ctrl+Shift+S", 4, "document-save-all", QStyle::SP_DriveFDIcon, 0, false, D, W},
    {"acOpenRemote", "01-File", "Open From F&TP...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},
    {"acSaveAsRemote", "01-File", "Save As To &FTP...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acClose", "01-File", "&Close", nullptr, "Ctrl+W", 2, "document-close window-close", QStyle::SP_DialogCloseButton, 0, false, D, W},
    {"acCloseAll", "01-File", "Close All", nullptr, "Ctrl+Shift+W", -1, nullptr, NoPix, 0, false, D, W},
    {"acCloseOther", "01-File", "Close &Other Files", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acFormatWin", "01-File", "Windows (CR+LF)", nullptr, nullptr, -1, nullptr, NoPix, 0, true, D, W},
    {"acFormatUnix", "01-File", "Unix (LF)", nullptr, nullptr, -1, nullptr, NoPix, 1, true, D, W},
    {"acFormatMac", "01-File", "Macintosh (CR)", nullptr, nullptr, -1, nullptr, NoPix, 2, true, D, W},
    {"acEncodeAnsi", "01-File", "ANSI", nullptr, nullptr, -1, nullptr, NoPix, 3, true, D, W},
    {"acEncodeUtf8", "01-File", "UTF8", nullptr, nullptr, -1, nullptr, NoPix, 0, true, D, W},
    {"acEncodeUtf16le", "01-File", "UTF16 Little Endian", nullptr, nullptr, -1, nullptr, NoPix, 1, true, D, W},
    {"acEncodeUtf16be", "01-File", "UTF16 Big Endian", nullptr, nullptr, -1, nullptr, NoPix, 2, true, D, W},
    {"acEncodeWithBOM", "01-File", "With BOM", nullptr, nullptr, -1, nullptr, NoPix, 0, true, D, W},
    {"acExport", "01-File", "Export", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acPrint", "01-File", "&Print", nullptr, "Ctrl+P", 6, "document-print", NoPix, 0, false, D, W},
    {"acPrintPreview", "01-File", "Print Preview", nullptr, nullptr, 5, "document-print-preview", NoPix, 0, false, D, W},
    {"acPageSetup", "01-File", "Page Setup...", nullptr, nullptr, -1, "document-page-setup", NoPix, 0, false, A, W},
    {"acOpenFileAtCursor", "01-File", "Open File At Cursor", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},
    {"acExit", "01-File", "&Exit", nullptr, nullptr, -1, "application-exit", NoPix, 0, false, A, W},

    {"acUndo", "02-Edit", "&Undo", nullptr, "Ctrl+Z", 10, "edit-undo", QStyle::SP_ArrowBack, 0, false, S, W},
    {"acRedo", "02-Edit", "&Redo", nullptr, "Ctrl+Shift+Z", 11, "edit-redo", QStyle::SP_ArrowForward, 0, false, S, W},
    {"acCut", "02-Edit", "&Cut", nullptr, "Shift+Del", 7, "edit-cut", NoPix, 0, false, S, W},
    {"acCopy", "02-Edit", "C&opy", nullptr, "Ctrl+Ins", 8, "edit-copy", NoPix, 0, false, S, W},
    {"acPaste", "02-Edit", "&Paste", nullptr, "Shift+Ins", 9, "edit-paste", NoPix, 0, false, D, W},
    {"acCutAppend", "02-Edit", "Cut && &Append", nullptr, nullptr, -1, nullptr, NoPix, 0, false, S, W},
    {"acCopyAppend", "02-Edit", "Copy && Append", nullptr, nullptr, -1, nullptr, NoPix, 0, false, S, W},
    {"acSelectAll", "02-Edit", "&Select All", nullptr, "Ctrl+A", -1, "edit-select-all", NoPix, 0, false, D, W},
    {"acIndent", "02-Edit", "&Indent", nullptr, "Ctrl+Shift+I", 23, "format-indent-more", NoPix, 0, false, S, W},
    {"acOutdent", "02-Edit", "U&nindent", nullptr, "Ctrl+Shift+U", 24, "format-indent-less", NoPix, 0, false, S, W},
    {"acToggleCommentLines", "02-Edit", "Comment / Uncomment Line(s)", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acConvertTagCase", "02-Edit", "Convert &Tag Case", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acWordWrap", "02-Edit", "Word Wrap", nullptr, nullptr, -1, "format-justify-fill", NoPix, 0, true, D, W},

    {"acFind", "03-Search", "&Find", nullptr, "Ctrl+F", 19, "edit-find", NoPix, 0, false, D, W},
    {"acFindNext", "03-Search", "Find &Next", nullptr, "F3", 21, "go-down-search", NoPix, 0, false, D, W},
    {"acFindPrevious", "03-Search", "Find &Previous", nullptr, "Ctrl+F3", 22, "go-up-search", NoPix, 0, false, D, W},
    {"acReplace", "03-Search", "&Replace", nullptr, "Ctrl+R", 20, "edit-find-replace", NoPix, 0, false, D, W},
    {"acExFind", "03-Search", "Find in Files...", nullptr, nullptr, 48, "system-search", NoPix, 0, false, A, W},

    {"acGoto", "04-Navigate", "&Goto Line/Column", nullptr, "Ctrl+G", 50, "go-jump", NoPix, 0, false, D, W},
    {"acToggleBookmark", "04-Navigate", "Toggle Bookmark", nullptr, "Ctrl+F2", -1, "bookmark-new", NoPix, 0, false, D, W},
    {"acNextBookmark", "04-Navigate", "Next Bookmark", nullptr, "F2", -1, nullptr, NoPix, 0, false, D, W},
    {"acPreviousBookmark", "04-Navigate", "Previous Bookmark", nullptr, "Alt+F2", -1, nullptr, NoPix, 0, false, D, W},
    {"acRemoveBookmarks", "04-Navigate", "Remove Bookmarks", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},

    {"acProjectExplorer", "05-View", "Project Explorer", nullptr, "Ctrl+Alt+P", 31, "folder-documents folder", QStyle::SP_DirHomeIcon, 0, false, A, W},
    {"acFileExplorer", "05-View", "File Explorer", nullptr, "Ctrl+Alt+I", 32, "system-file-manager", QStyle::SP_DirIcon, 0, false, A, W},
    {"acFtpExplorer", "05-View", "FTP Explorer", nullptr, "Ctrl+Alt+F", 18, "folder-remote network-server", QStyle::SP_DriveNetIcon, 0, false, A, W},
    {"acCodeExplorer", "05-View", "Code Explorer", nullptr, nullptr, 45, nullptr, NoPix, 0, false, A, P},
    {"acCodeLibrary", "05-View", "Code Library", nullptr, "Ctrl+Alt+B", 33, "accessories-dictionary", QStyle::SP_FileDialogDetailedView, 3, false, A, W},
    {"acViewOutput", "05-View", "Output", nullptr, nullptr, 38, "utilities-terminal", NoPix, 0, false, A, W},
    {"acSearchResults", "05-View", "Search Results...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},
    {"acServerLogs", "05-View", "HTTP Server Logs", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},
    {"acViewPerlDoc", "05-View", "Documentation (perldoc)", nullptr, nullptr, -1, "help-browser", NoPix, 0, false, A, W},
    {"acChangeSyntax", "05-View", "Syntax Highlighting...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acFullScreen", "05-View", "Full &Screen", nullptr, nullptr, 13, "view-fullscreen", QStyle::SP_TitleBarMaxButton, 0, true, A, W},

    {"acInsertColor", "06-Insert", "&Color...", nullptr, "Ctrl+Alt+R", 40, "color-picker", NoPix, 0, false, D, W},
    {"acInsertDate", "06-Insert", "Date/Time", nullptr, nullptr, -1, "x-office-calendar", NoPix, 0, false, D, W},
    {"acInsertGraphics", "06-Insert", "Image...", nullptr, nullptr, -1, "insert-image", NoPix, 0, false, D, W},
    {"acInsertEntity", "06-Insert", "&Special Character", nullptr, nullptr, 41, "insert-text", NoPix, 0, false, D, W},
    {"acInsertTable", "06-Insert", "Table", nullptr, nullptr, 46, "insert-table", NoPix, 0, false, D, W},

    {"acProjectOptions", "07-Project", "Project Options...", nullptr, "Ctrl+Shift+F11", 47, "document-properties", NoPix, 0, false, A, W},
    {"acNewProject", "07-Project", "New Project...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},
    {"acOpenProject", "07-Project", "Open Project...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},

    {"acInternalPreview", "08-Run", "Run in &Internal Browser", nullptr, "F9", 17, "media-playback-start", QStyle::SP_MediaPlay, 0, false, D, W},
    {"acPreviewDefault", "08-Run", "System Default Browser", "Run in External Browser", "Shift+F9", 49, "internet-web-browser web-browser applications-internet", NoPix, 0, false, D, W},
    {"acPreviewInternetExplorer", "08-Run", "Internet Explorer", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acPreviewFirefox", "08-Run", "Firefox", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acPreviewChrome", "08-Run", "Chrome", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acPreviewOpera", "08-Run", "Opera", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acPreviewSafari", "08-Run", "Safari", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acConfigureBrowsers", "08-Run", "Configure Browsers...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},
    {"acRunConsole", "08-Run", "Run in &Console", nullptr, "F8", 29, "utilities-terminal", NoPix, 0, false, D, W},
    {"acSyntaxCheck", "08-Run", "&Syntax Check", nullptr, nullptr, 27, "tools-check-spelling", NoPix, 0, false, D, W},
    {"acScriptParameters", "08-Run", "Script Parameters...", nullptr, nullptr, 34, "text-x-script", NoPix, 0, false, D, W},
    {"acTidy", "08-Run", "&Tidy Perl Code", "Reformat the document or the selection with perltidy", "F7", -1, "format-justify-left", NoPix, 0, false, D, W},
    {"acCritic", "08-Run", "Perl &Critic", "Check the document with perlcritic", "Shift+F7", -1, "dialog-warning", NoPix, 0, false, D, W},
    {"acStopPerlTool", "08-Run", "Stop Perl Tool", "End a running perltidy, perlcritic or perldoc", nullptr, -1, "process-stop", NoPix, 0, false, A, W},

    {"acEnvironmentOptions", "09-Tools", "&Environment Options...", nullptr, nullptr, 25, "preferences-desktop", NoPix, 0, false, A, W},
    {"acApplicationOptions", "09-Tools", "&Application Options...", nullptr, nullptr, 26, "preferences-system", NoPix, 0, false, A, W},
    {"acFtpAccounts", "09-Tools", "FTP &Accounts...", nullptr, nullptr, 44, "system-users", NoPix, 0, false, A, W},
    {"acCompareFile", "09-Tools", "Compare Files...", nullptr, nullptr, -1, nullptr, NoPix, 0, false, A, W},

    {"acWndNext", "10-Window", "&Next Window", nullptr, nullptr, 43, "go-next", QStyle::SP_ArrowRight, 0, false, D, W},
    {"acWndPrevious", "10-Window", "&Previous Window", nullptr, nullptr, 42, "go-previous", QStyle::SP_ArrowLeft, 0, false, D, W},
    {"acWndCascade", "10-Window", "&Cascade", nullptr, nullptr, 14, "window-cascade", NoPix, 0, false, D, W},
    {"acWndTileHorz", "10-Window", "Tile &Horizontally", nullptr, nullptr, 15, "window-tile-horizontal", NoPix, 0, false, D, W},
    {"acWndTileVert", "10-Window", "Tile &Vertically", nullptr, nullptr, 16, "window-tile-vertical", NoPix, 0, false, D, W},
    {"acWndArrange", "10-Window", "&Arrange Icons", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},
    {"acWndMinimizeAll", "10-Window", "&Minimize All", nullptr, nullptr, -1, nullptr, NoPix, 0, false, D, W},

    {"acHelpTopics", "11-Help", "&Help Topics", nullptr, "Shift+F1", 12, "help-contents", QStyle::SP_DialogHelpButton, 0, false, A, W},
    {"acKeywordSearch", "11-Help", "Keyword Search", nullptr, "F1", 28, "help-contextual help-browser help-faq", NoPix, 0, false, A, W},
    {"acHomePage", "11-Help", "&Tolvane Software", nullptr, nullptr, 30, "go-home", NoPix, 0, false, A, W},
    {"acCustomerSupport", "11-Help", "Technical &Support", nullptr, nullptr, -1, "mail-send", NoPix, 0, false, A, W},
    {"acCredits", "11-Help", "&About %s...", nullptr, nullptr, 35, "help-about", QStyle::SP_MessageBoxInformation, 0, false, A,W},
};

// Every '>' opens a sub-menu that the next '<' closes; this list has two of them, File Format and
// File Encoding. The encoding sub-menu keeps the four encodings and With BOM apart with
// separators. acNewProject and acOpenProject also appear in the Project menu, and a repeated name
// still resolves to the same single row in cActions.
const char *const cFileMenu[] = {
    "acNewFile", "acNewProject", "-", "acOpenFile", "acOpenProject", "@Reopen", "acReload", "-",
    "acSave", "acSaveAs", "acSaveCopy", "acSaveAsTemplate", "acSaveAll", "-", "acOpenRemote", "acSaveAsRemote", "-",
    "acClose", "acCloseAll", "-",
    ">File Format", "acFormatWin", "acFormatUnix", "acFormatMac", "<",
    ">File Encoding", "acEncodeAnsi", "-", "acEncodeUtf8", "acEncodeUtf16le", "acEncodeUtf16be", "-", "acEncodeWithBOM", "<",
    "-", "acExport", "-", "acPrint", "acPrintPreview", "acPageSetup", "-", "acExit"};
// This menu mixes both enabling rules. Undo, Redo, Cut, Copy, the two append commands, Indent and
// Outdent use S. Paste, Select All, the comment and tag-case commands and Word Wrap use D.
const char *const cEditMenu[] = {
    "acUndo", "acRedo", "-", "acCut", "acCopy", "acPaste", "acCutAppend", "acCopyAppend", "acSelectAll", "-",
    "acIndent", "acOutdent", "-", "acToggleCommentLines", "acConvertTagCase", "-", "acWordWrap"};
// acExFind is the only search command with rule A, so unlike the four before it, it does not
// depend on an open document.
const char *const cSearchMenu[] = {"acFind", "acFindNext", "acFindPrevious", "acReplace", "-", "acExFind"};
const char *const cNavigateMenu[] = {
    "acGoto", "-", "acToggleBookmark", "acNextBookmark", "acPreviousBookmark", "acRemoveBookmarks"};
// acCodeExplorer, the pending command, is not in this menu but is on the tool bar below.
const char *const cViewMenu[] = {
    "acProjectExplorer", "acFileExplorer", "acFtpExplorer", "acCodeLibrary", "-",
    "acViewOutput", "acSearchResults", "acServerLogs", "acViewPerlDoc", "-", "acChangeSyntax", "acFullScreen"};
const char *const cInsertMenu[] = {"acInsertColor", "acInsertDate", "acInsertGraphics", "acInsertEntity", "acInsertTable"};
const char *const cProjectMenu[] = {"acNewProject", "acOpenProject", "-", "acProjectOptions"};
// acPreviewDefault heads the sub-menu and also sits on the tool bar. It is one of only four rows
// with their own Hint; the others are the last three entries of this menu.
const char *const cRunMenu[] = {
    ">Run in External Browser", "acPreviewDefault", "-", "acPreviewInternetExplorer", "acPreviewFirefox",
    "acPreviewChrome", "acPreviewOpera", "acPreviewSafari", "-", "acConfigureBrowsers", "<",
    "acInternalPreview", "-", "acRunConsole", "-", "acScriptParameters", "acSyntaxCheck", "-",
    "acTidy", "acCritic", "acStopPerlTool"};
const char *const cToolsMenu[] = {"acEnvironmentOptions", "acApplicationOptions", "acFtpAccounts", "-", "acCompareFile"};
// @WindowList comes last, so the list the main window fills in follows the fixed commands and the
// final separator.
const char *const cWindowMenu[] = {
    "acWndNext", "acWndPrevious", "-", "acWndCascade", "acWndTileHorz", "acWndTileVert", "acWndMinimizeAll",
    "acWndArrange", "-", "@WindowList"};
// acCredits's caption holds a %s placeholder rather than finished text.
const char *const cHelpMenu[] = {
    "acHelpTopics", "-", "acKeywordSearch", "-", "acHomePage", "acCustomerSupport", "-", "acCredits"};

// Each entry pairs a menu-bar title with one list. The spans are formed from the arrays
// themselves, so adding a string to a list needs no count kept in step. MainMenuTable returns the
// menus in this order.
const TMenuLayout cMenus[] = {
    {"&File", cFileMenu}, {"&Edit", cEditMenu}, {"&Search", cSearchMenu}, {"&Navigate", cNavigateMenu},
    {"&View", cViewMenu}, {"&Insert", cInsertMenu}, {"&Project", cProjectMenu}, {"&Run", cRunMenu},
    {"&Tools", cToolsMenu}, {"&Window", cWindowMenu}, {"&Help", cHelpMenu},
};

// The tool bar uses only plain names and '-' separators, with no sub-menus, '@' lists or '|'
// captions. Every name here has a row in cActions.
const char *const cToolBar[] = {
    "acNewFile", "acOpenFile", "-", "acClose", "-", "acSave", "acSaveAll", "-", "acUndo", "acRedo", "-",
    "acCut", "acCopy", "acPaste", "-", "acFind", "acReplace", "acExFind", "-",
    "acInternalPreview", "acRunConsole", "acPreviewDefault", "acSyntaxCheck", "-", "acProjectOptions", "-",
    "acEnvironmentOptions", "acApplicationOptions", "acFtpAccounts", "-",
    "acProjectExplorer", "acFileExplorer", "acFtpExplorer", "acCodeExplorer", "acCodeLibrary", "-",
    "acFullScreen", "-", "acHelpTopics"};

// A '|' entry gives a command a caption for this menu only: acFind shows as '&Find...' here, while
// its table caption is '&Find'. Only the part before '|' can be looked up. FindActionInfo compares
// whole strings, so it returns nullptr for 'acFind|&Find...'.
const char *const cEditorMenu[] = {
    "acKeywordSearch|&Topic Search", "acOpenFileAtCursor", "-",
    "acCut", "acCopy", "acPaste", "acCutAppend", "acCopyAppend", "acSelectAll", "-", "acIndent", "acOutdent", "-",
    "acFind|&Find...", "acReplace|&Replace...", "-",
    "acReload", "acSave", "acSaveAs|Save &As...", "acPrintPreview", "acPrint|&Print...", "-", "acClose"};

// Pop-up for a document tab. It reuses the editor menu's '|' captions for Save As and Print.
const char *const cTabMenu[] = {
    "acClose", "acCloseOther", "acCloseAll", "-", "acSaveAs|Save &As...", "acSave", "-", "acReload", "acPrint|&Print..."};
// clang-format on

} // namespace

// Rows come back in table order. Their two-digit category prefixes, 01 to 11, make plain string
// order match that order. In captions '&&' shows a literal ampersand, while a single '&' marks the
// access key. The checkable rows are the three line-ending formats, the four encodings, With BOM,
// Word Wrap and Full Screen. Tag values differ within each group: 0 to 2 for the line endings and
// 0 to 3 for the encodings.
std::span<const TActionInfo> ActionTable() { return cActions; }

// Scans every row linearly with strcmp and returns a pointer into the static table, or nullptr
// when no row matches. The match is case-sensitive, so 'acsave' finds nothing. name must be a
// non-null C string, because it goes to strcmp unchecked. If two rows ever shared a name, the
// first would always win.
const TActionInfo *FindActionInfo(const char *name)
{
    for (const TActionInfo &info : cActions)
        if (std::strcmp(info.Name, name) == 0)
            return &info;
    return nullptr;
}

// These accessors only wrap the static arrays, and each span's size is the array's element count,
// for example 11 for the main menus.
std::span<const TMenuLayout> MainMenuTable() { return cMenus; }
std::span<const char *const> ToolBarTable() { return cToolBar; }
std::span<const char *const> EditorMenuTable() { return cEditorMenu; }
std::span<const char *const> TabMenuTable() { return cTabMenu; }
