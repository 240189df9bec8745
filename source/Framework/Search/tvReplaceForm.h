#pragma once

#include "Search/tvSearchForm.h"

// "Replace Text": the find dialog with the replacement text, its history and its insert.
class TReplaceForm : public TSearchForm
{
    Q_OBJECT
public:
    explicit TReplaceForm(TConfiguration &config, QWidget *parent = nullptr);

    void Load(const QString &selectedTextOrWord) override;
    QComboBox *ReplaceText() const { return m_replaceText; }
    QToolButton *ReplaceInsertButton() const { return m_replaceInsert; }

protected:
    // An empty replacement is not stored: the previous one stays in force.
    void StoreExtra() override;

private:
    QComboBox *m_replaceText = nullptr;
    QToolButton *m_replaceInsert = nullptr;
};
