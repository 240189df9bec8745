#pragma once

class TCustomMainForm;

// Each unit connects the commands of its area to their handlers through TCustomMainForm::Wire.
void RegisterFileCommands(TCustomMainForm &form);
void RegisterEditCommands(TCustomMainForm &form);
void RegisterWindowCommands(TCustomMainForm &form);
void RegisterHelpCommands(TCustomMainForm &form);
void RegisterEditorServiceCommands(TCustomMainForm &form);

class QString;
// The page the keyword search opens for a word (empty: the documentation's index page).
QString KeywordSearchTarget(const QString &word);
// The contents page of the help: index.html in the help folder.
QString HelpContentsFile();
