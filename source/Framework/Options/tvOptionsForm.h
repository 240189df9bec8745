#pragma once

#include "Options/tvOptionsPage.h"
#include "Widgets/tvDialogForm.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ICommandHost;

// Which pages the dialog shows.
enum TOptionsMode {
    omAll = 0,      // every page (the Tools menu)
    omPrint = 1,    // only the print pages (page setup)
    omBrowsers = 3, // only the web-browser page
};

// "Options": the pages of the mode in a tree on the left, the selected node's page on the right
// under a header with the node's caption. Pages are filled from the settings when the dialog is
// made; Apply stores them, Cancel undoes what pages changed live (shortcuts, highlighter colours).
class TOptionsForm : public TDialogForm
{
    Q_OBJECT
public:
    // Makes the pages of the mode, builds the tree and loads every page. mainForm may be null
    // (then the pages that act on the main window have nothing to act on).
    TOptionsForm(int mode, ICommandHost *mainForm, QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // Creates the dialog for the mode, shows it modally through the prompter and releases it.
    static int ShowOptions(int mode, ICommandHost *mainForm);

    // Whether the page with this index belongs to the mode, and whether it is stored on every
    // Apply rather than only after it was edited.
    static bool PageInMode(int index, int mode);
    static bool PageStoredAlways(int index);

    int Mode() const { return m_mode; }
    TOptionsPage *Page(int index) const;
    QString HeaderCaption() const;
    // The page shown for the current node (nullptr when the node has none).
    TOptionsPage *CurrentPage() const;

    // Stores the modified pages in index order, refreshes what depends on them, closes with OK.
    void DoApply();
    // Undoes the live changes of the pages; also run when the dialog closes in any other way.
    void DoCancel();

    void reject() override;

    QTreeWidget *SectionTree = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void CreatePages();
    void BuildTree();
    void LoadPages();
    void SectionTreeChange(QTreeWidgetItem *current);
    void ApplyEditorSettings();

    int m_mode;
    ICommandHost *m_mainForm; // not owned
    TOptionsPages m_pages{};     // owned by m_stack
    QStackedWidget *m_stack = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_header = nullptr;
    bool m_applied = false;
    bool m_reverted = false;
};
