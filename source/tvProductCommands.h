#pragma once

// The captions the product gives framework commands: applied by the main window and used by the
// build to write the keyboard-shortcut help page, so that both show the same names.
struct TProductCaption
{
    const char *Action;
    const char *Caption;
};

inline constexpr TProductCaption cProductCaptions[] = {
    {"acKeywordSearch", "Perl Documentation"},
};

inline constexpr const char *cProductName = "Ambrix";
