#pragma once

#include <QString>

class TEditorForm;

enum class TSaveAsTemplateResult {
    tsSaved,
    tsCancelled,   // the name was not given
    tsInvalidName, // refused with "%s is not a valid filename"
    tsNotReplaced, // the template exists and the user kept it
    tsFailed,      // the file could not be written (error shown)
};

// Save As Template: writes the document's text, in its own encoding and line breaks, as a new
// template. The document keeps its name and modified state.
class TSaveAsTemplate
{
public:
    static TSaveAsTemplateResult Execute(const TEditorForm &document, const QString &templateFolder);

    // Whether name can be a template's file name (none of \ / : * ? " < > |, and not "." or "..").
    static bool IsValidName(const QString &name);
    // folder + name, with ".php" when name has no extension.
    static QString TemplatePath(const QString &folder, const QString &name);

private:
    static bool AskName(QString &name);
};
