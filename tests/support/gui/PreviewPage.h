#pragma once

#include <QString>

class ICommandHost;
class TRunCommands;

// The preview pane as a test drives it.
namespace PreviewPage {

// The text of the page the pane shows (its body's inner text); empty when the page does not answer.
QString Text(TRunCommands &commands);
// Presses F9 as the main window offers it and waits for the page. False when the command is not
// on F9 or is disabled, or the page did not load; otherwise *text is the page's text.
bool PressF9(ICommandHost &form, TRunCommands &commands, QString *text);

} // namespace PreviewPage
