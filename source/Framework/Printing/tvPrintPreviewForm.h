#pragma once

#include "settings/TPrintSettings.h"

#include <QHash>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QToolBar;

// The print preview (unit tvPrintPreviewForm): the pages of one editor's text as the page painter
// prints them, with page navigation, scaling (also by mouse: the left button zooms in, another
// button zooms out) and "Page: n / count". It is shown inside the main window in place of the
// documents; its owner closes it when Close is chosen.
class TPrintPreviewForm : public QWidget
{
    Q_OBJECT
public:
    TPrintPreviewForm(QsciScintilla *editor, const QString &title, QWidget *parent = nullptr);

    QPrintPreviewWidget *PreviewPanel() const { return m_previewPanel; }
    QLabel *InfoLabel() const { return m_infoLabel; }
    QAction *Action(const QString &name) const { return m_actions.value(name); }
    QPrinter &Printer() { return m_printer; }
    int PageCount() const;
    int CurrentPage() const;
    // The scale in percent (computed while the whole page or the page width is shown).
    int Scale() const;
    // Reads the print settings again and pages the text anew (after Page Setup).
    void RefreshPreview();
    QsciScintilla *Editor() const { return m_editor; }

signals:
    void closeRequested();
    void printRequested();
    void pageSetupRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *AddAction(const QString &name, const QString &text, const QString &keys, QToolBar *bar);
    void SetScale(int percent);
    void GoToPage(int page);
    void UpdatePageStatus();

    QPointer<QsciScintilla> m_editor;
    QString m_title;
    TPrintSettings m_settings;
    QPrinter m_printer;
    QPrintPreviewWidget *m_previewPanel;
    QLabel *m_infoLabel;
    QHash<QString, QAction *> m_actions;
};
