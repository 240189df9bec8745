/*
 * Thin wrappers that pass a message kind, text and title to the prompter's Message call and
 * convert its answer for the callers.
 */
#include "tvMessages.h"

void ShowWarning(const QString &text, const QString &title)
{
    Prompter().Message(TMessageKind::Warning, text, title, false);
}
void ShowError(const QString &text, const QString &title) { Prompter().Message(TMessageKind::Error, text, title, false); }
void ShowInformationBox(const QString &text, const QString &title)
{
    Prompter().Message(TMessageKind::Information, text, title, false);
}
bool AskYesNo(const QString &text, const QString &title)
{
    // Only an explicit Yes returns true; every other answer counts as false.
    return Prompter().Message(TMessageKind::Question, text, title, false) == TMessageAnswer::Yes;
}
TMessageAnswer AskYesNoCancel(const QString &text, const QString &title)
{
    // This is the only call that passes true as the last argument, and it returns the answer
    // unchanged.
    return Prompter().Message(TMessageKind::Question, text, title, true);
}
