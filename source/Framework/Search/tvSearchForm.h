#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class TConfiguration;

// "Find Text": the search text with its history and regular-expression inserts, the options and
// the direction. Opening fills it from the stored search state; "Find" writes the state back.
class TSearchForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSearchForm(TConfiguration &config, QWidget *parent = nullptr);

    // Sets the boxes from the stored options and the history. A non-empty text (the selection or
    // the word at the caret) goes into the history at once and into the search box.
    virtual void Load(const QString &selectedTextOrWord);

    QComboBox *SearchText() const { return m_searchText; }
    QCheckBox *CaseSensitive() const { return m_case; }
    QCheckBox *WholeWords() const { return m_wholeWords; }
    QCheckBox *FromCaret() const { return m_fromCaret; }
    QCheckBox *SelectedOnly() const { return m_selectedOnly; }
    QCheckBox *RegularExpressions() const { return m_regex; }
    QRadioButton *Up() const { return m_up; }
    QRadioButton *Down() const { return m_down; }
    QPushButton *FindButton() const { return m_find; }
    QToolButton *InsertButton() const { return m_insert; }

    // The regular-expression inserts of the search box: (menu caption, text appended).
    static const QList<QPair<QString, QString>> &SearchInserts();

signals:
    void helpRequested();

protected:
    TSearchForm(TConfiguration &config, const QString &caption, QWidget *parent);
    // Called by "Find" after the search state has been stored; the replace form adds its own.
    virtual void StoreExtra() {}
    void AppendInsert(QComboBox *box, const QString &text);
    class QGridLayout *Grid() const { return m_grid; }

    TConfiguration &m_config;

private:
    void build();
    void findClicked();

    QGridLayout *m_grid = nullptr;
    QComboBox *m_searchText = nullptr;
    QToolButton *m_insert = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_fromCaret = nullptr;
    QCheckBox *m_selectedOnly = nullptr;
    QCheckBox *m_regex = nullptr;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QPushButton *m_find = nullptr;
};
