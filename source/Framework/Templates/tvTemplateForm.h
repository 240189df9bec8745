#pragma once

#include "Widgets/tvDialogForm.h"

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The template chooser behind File > New: every file of the template folder, by caption. Choosing
// one hands its path to the opener, which makes a new untitled document from it.
class TTemplateForm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int cWidth = 420;
    static constexpr int cHeight = 435;
    static constexpr int cPathRole = Qt::UserRole; // an item's template path

    using TOpener = std::function<void(const QString &templatePath)>;

    // A missing folder leaves the list empty.
    TTemplateForm(const QString &folder, TOpener opener, QWidget *parent = nullptr);

    QListWidget *List() const { return m_list; }
    QPushButton *OpenButton() const { return m_openButton; }
    QPushButton *CloseButton() const { return m_closeButton; }

    // The caption a template file is listed under: its name without the last extension.
    static QString CaptionOf(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillList(const QString &folder);
    // Opens the selected template and closes; false (and nothing done) without a selection.
    bool OpenSelected();

    TOpener m_opener;
    QListWidget *m_list;
    QPushButton *m_openButton;
    QPushButton *m_closeButton;
};
