#pragma once

#include "search/tvFileSearch.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TConfiguration;

// "Find in Files": the text to look for, where to look and how. Created for one search: it fills
// itself from the settings and the Find history, and writes the folder, the filter and the history
// back when it closes, whichever button closed it.
class TExFindForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int cClientWidth = 342;
    static constexpr int cClientHeight = 295;

    // selectedTextOrWord: the active document's selection or the word at its caret (may be empty).
    // startFolder: where the Directory box starts; empty = the folder last searched, else home.
    TExFindForm(TConfiguration &config, const QString &selectedTextOrWord, const QString &startFolder = QString(),
                QWidget *parent = nullptr);

    // The criteria as the boxes hold them now.
    TFindInFilesCriteria Criteria() const;
    // Accepted with a Find text and a Directory text: only then does a search run.
    bool HasCriteria() const;

    QComboBox *Pattern() const { return m_pattern; }
    QRadioButton *WhereButton(TFindWhere where) const;
    QCheckBox *CaseSensitive() const { return m_case; }
    QCheckBox *WholeWords() const { return m_wholeWords; }
    QCheckBox *SubDirs() const { return m_subDirs; }
    QLineEdit *Path() const { return m_path; }
    QToolButton *BrowseButton() const { return m_browse; }
    QLineEdit *Extensions() const { return m_extensions; }
    QPushButton *FindButton() const { return m_find; }
    QPushButton *CloseButton() const { return m_close; }

protected:
    void done(int result) override;

private:
    void build();
    void whereClicked();
    void browse();

    TConfiguration &m_config;
    QComboBox *m_pattern = nullptr;
    QGroupBox *m_where = nullptr;
    QButtonGroup *m_whereButtons = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_subDirs = nullptr;
    QLineEdit *m_path = nullptr;
    QToolButton *m_browse = nullptr;
    QLineEdit *m_extensions = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_close = nullptr;
    bool m_closed = false;
};
