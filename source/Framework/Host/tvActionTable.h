#pragma once

#include <QStyle>

#include <span>

// When a command may be enabled.
enum TActionRule : unsigned {
    arAlways = 0,
    arDocuments = 0x01,     // enabled while at least one document is open
    arDocumentState = 0x02, // disabled with no document; while documents are open the active one decides
};

// Whether the command does anything yet.
enum class TActionAvailability {
    aaWired,   // connected to its handler
    aaPending, // its feature has not landed: shown, but never enabled
    aaAbsent,  // hidden everywhere until its feature lands
};

// One command of the main window. Texts are the program's own and used as they stand.
struct TActionInfo
{
    const char *Name;      // "acSave"; also the key in keymapping.dat
    const char *Category;  // "01-File"
    const char *Caption;   // "&" marks the access key
    const char *Hint;      // tool tip; nullptr = the caption without "&"
    const char *Shortcut;  // default shortcut in portable key-sequence text; nullptr = none
    int ImageIndex;        // index in the program's image list; -1 = none
    const char *IconName;  // freedesktop icon names, best first, blank-separated; nullptr = none
    QStyle::StandardPixmap Fallback; // bundled picture when the icon theme lacks IconName
    int Tag;
    bool Checkable;
    unsigned Rule;         // TActionRule bits
    TActionAvailability Availability;
};

std::span<const TActionInfo> ActionTable();
const TActionInfo *FindActionInfo(const char *name);

// Menus, tool bar and pop-up menus as lists of entries:
//   "acName"           a command
//   "acName|Caption"   a command shown under another caption in this menu
//   "-"                a separator
//   ">Title"           start of a sub-menu (object name = Title without "&" and blanks), "<" ends it
//   "@Reopen", "@WindowList"   lists filled by the main window
struct TMenuLayout
{
    const char *Title;
    std::span<const char *const> Entries;
};

std::span<const TMenuLayout> MainMenuTable();
std::span<const char *const> ToolBarTable();
std::span<const char *const> EditorMenuTable();
std::span<const char *const> TabMenuTable();
