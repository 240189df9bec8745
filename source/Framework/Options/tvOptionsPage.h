#pragma once

#include "base/TResult.h"

#include <QWidget>

#include <array>
#include <functional>

class ICommandHost;

// One page of the options dialog. LoadPage fills the controls from the settings when the dialog
// opens; StorePage puts them in force and writes them back on Apply (for a page stored only when
// modified, the dialog asks IsModified first) and fails with what could not be written, which the
// dialog shows; RevertPage undoes what the page changed live while the dialog was
// open (command shortcuts, highlighter colours) when the dialog is cancelled.
class TOptionsPage : public QWidget
{
public:
    explicit TOptionsPage(QWidget *parent = nullptr) : QWidget(parent) {}

    virtual void LoadPage() = 0;
    virtual TResult<void> StorePage() = 0;
    virtual void RevertPage() {}

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

private:
    bool m_modified = false;
};

// The dialog's fourteen page slots, by page index; index 4 holds no page.
inline constexpr int cOptionsPageCount = 14;
using TOptionsPages = std::array<TOptionsPage *, cOptionsPageCount>;

// What a page may need from the program around the dialog.
struct TOptionsPageContext
{
    ICommandHost *MainForm = nullptr; // null when the dialog is shown without a main window
    QWidget *Parent = nullptr;           // parent of the page widgets
    // Whether the page with this index belongs to the dialog's mode; pages that do not are not made.
    std::function<bool(int index)> Wanted;
};
