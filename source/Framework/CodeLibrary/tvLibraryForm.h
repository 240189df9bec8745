#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TEditorForm;

// "Code Library": the Perl functions, HTML elements, CSS properties and JavaScript objects of the
// shipped data files as a tree; double-clicking an entry writes it into the active document.
class TLibraryForm : public QWidget
{
    Q_OBJECT
public:
    using TDocumentProvider = std::function<TEditorForm *()>;

    TLibraryForm(const QString &dataFolder, TDocumentProvider activeDocument, QWidget *parent = nullptr);

    QLineEdit *EdtPattern;
    QComboBox *CmbxLibrary;
    QTreeWidget *LibraryTree;
    QLabel *HintLabel;

    static constexpr int cInsertTextRole = Qt::UserRole + 1;
    static constexpr int cHintRole = Qt::UserRole + 2;

    void CmbxLibraryChange();
    void EdtPatternChange();
    void LibraryTreeDblClick();
    // The entry's text into the document, caret placed for typing on; false when nothing was written.
    bool InsertItem(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHint(QTreeWidgetItem *item);

    QString m_dataFolder;
    TDocumentProvider m_activeDocument;
};
