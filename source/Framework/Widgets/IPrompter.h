#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

// Every question the program puts to the user in a window of its own goes through one prompter:
// message boxes, modal dialogs, the colour, font, folder and file dialogs and the one-line input
// box. The desktop prompter shows the real windows; tests install one that answers instead of a
// person (tests/support/gui/TestPrompter.h).

enum class TMessageKind { Warning, Error, Information, Question };
enum class TMessageAnswer { Ok, Yes, No, Cancel };

// A question for a file dialog.
struct TFileQuestion
{
    QWidget *Parent = nullptr;
    QString Caption;        // empty: the dialog's own
    QString Path;           // the folder to start in, or a proposed file (its folder and name)
    QString Filter;         // name filters separated by ";;", empty: all files
    QString SelectedFilter; // the one of them shown first; empty: the first
    QString DefaultSuffix;  // saving: added to a name typed without one
    bool ConfirmOverwrite = true; // saving: ask before an existing file is chosen
    bool ResolveSymlinks = true;
    bool Multiple = false;  // opening: several files at once
    int Kind = 0;           // which of its file questions a window asks, in the window's own numbering
};

class IPrompter
{
public:
    virtual ~IPrompter() = default;

    // A message box. Ok for the three boxes with only OK; a question answers Yes or No, and Cancel
    // too when withCancel (closing a question box without a button counts as Cancel, or No without
    // a Cancel button).
    virtual TMessageAnswer Message(TMessageKind kind, const QString &text, const QString &title, bool withCancel) = 0;
    // Shows a dialog modally; returns its result (QDialog::Accepted, Rejected or the dialog's own).
    virtual int RunDialog(QDialog &dialog) = 0;
    // The colour dialog; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor(QWidget *parent, const QColor &initial) = 0;
    // The font dialog (only fixed-pitch fonts listed when fixedPitchOnly); nothing when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget *parent, const QFont &initial, const QString &caption,
                                            bool fixedPitchOnly) = 0;
    // An existing folder; empty when cancelled.
    virtual QString ChooseFolder(QWidget *parent, const QString &caption, const QString &folder) = 0;
    // A file name to save to; empty when cancelled.
    virtual QString SaveFileName(const TFileQuestion &question) = 0;
    // Existing files to open (at most one unless question.Multiple); empty when cancelled.
    virtual QStringList OpenFileNames(const TFileQuestion &question) = 0;
    // The one-line input box: false when cancelled, else true with the answer in value (which
    // comes in as the proposed text).
    virtual bool AskText(QWidget *parent, const QString &title, const QString &prompt, QString &value) = 0;
};

// The real dialogs of the desktop.
class TDesktopPrompter : public IPrompter
{
public:
    TMessageAnswer Message(TMessageKind kind, const QString &text, const QString &title, bool withCancel) override;
    int RunDialog(QDialog &dialog) override;
    std::optional<QColor> ChooseColor(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> ChooseFont(QWidget *parent, const QFont &initial, const QString &caption,
                                    bool fixedPitchOnly) override;
    QString ChooseFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    QString SaveFileName(const TFileQuestion &question) override;
    QStringList OpenFileNames(const TFileQuestion &question) override;
    bool AskText(QWidget *parent, const QString &title, const QString &prompt, QString &value) override;
};

// The prompter the program asks: the desktop one unless another is installed.
IPrompter &Prompter();
// Installs a prompter (not owned; it must stay alive until replaced). Null: the desktop one again.
void SetPrompter(IPrompter *prompter);
