#pragma once

#include "Widgets/IPrompter.h"

#include <QDialog>
#include <QList>
#include <QMetaObject>

#include <functional>
#include <utility>

// The prompter of a test: installed while it lives (the one before is back after it), it answers
// each kind of question through the callback the test set. A question without a callback shows no
// window (a modal window would wait in an offscreen test until the time-out): it is recorded and
// answered as cancelled - Cancel for a question box with Cancel, No for one without, OK for the
// other boxes, Rejected for a dialog, nothing for colour, font, folder, files and text.
class TTestPrompter : public IPrompter
{
public:
    enum class TKind { Message, Dialog, Color, Font, Folder, SaveFile, OpenFiles, Text };
    struct TPrompt
    {
        TKind Kind;
        QString Text;  // the message, the dialog's class name, or the caption of the other questions
        bool Answered; // false: no callback, the cancel answer was given
    };

    TTestPrompter();
    ~TTestPrompter() override;
    TTestPrompter(const TTestPrompter &) = delete;
    TTestPrompter &operator=(const TTestPrompter &) = delete;

    std::function<TMessageAnswer(TMessageKind kind, const QString &text, const QString &title, bool withCancel)>
        OnMessage;
    std::function<int(QDialog &dialog)> OnDialog; // after the dialogs of OnDialogOf
    std::function<std::optional<QColor>(const QColor &initial)> OnColor;
    std::function<std::optional<QFont>(const QFont &initial, const QString &caption)> OnFont;
    std::function<QString(const QString &caption, const QString &folder)> OnFolder;
    std::function<QString(const TFileQuestion &question)> OnSaveFileName;
    std::function<QStringList(const TFileQuestion &question)> OnOpenFileNames;
    std::function<bool(const QString &title, const QString &prompt, QString &value)> OnText;

    // Dialogs of class TForm (or one derived from it) go to answer, not to OnDialog; an empty
    // function takes the class off again.
    template <typename TForm>
    void OnDialogOf(std::function<int(TForm &)> answer)
    {
        setDialogAnswer(&TForm::staticMetaObject,
                        answer ? std::function<int(QDialog &)>([answer](QDialog &dialog) {
                            return answer(static_cast<TForm &>(dialog));
                        })
                               : std::function<int(QDialog &)>());
    }

    // Every question asked, in order.
    const QList<TPrompt> &Prompts() const { return m_prompts; }
    // The texts of the questions that got the cancel answer because no callback was set.
    QStringList Unanswered() const;
    void ClearPrompts() { m_prompts.clear(); }

    TMessageAnswer Message(TMessageKind kind, const QString &text, const QString &title, bool withCancel) override;
    int RunDialog(QDialog &dialog) override;
    std::optional<QColor> ChooseColor(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> ChooseFont(QWidget *parent, const QFont &initial, const QString &caption,
                                    bool fixedPitchOnly) override;
    QString ChooseFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    QString SaveFileName(const TFileQuestion &question) override;
    QStringList OpenFileNames(const TFileQuestion &question) override;
    bool AskText(QWidget *parent, const QString &title, const QString &prompt, QString &value) override;

private:
    void setDialogAnswer(const QMetaObject *type, std::function<int(QDialog &)> answer);
    void record(TKind kind, const QString &text, bool answered);

    IPrompter *m_previous;
    QList<std::pair<const QMetaObject *, std::function<int(QDialog &)>>> m_dialogAnswers;
    QList<TPrompt> m_prompts;
};
