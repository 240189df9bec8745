/*
 * Extends the find dialog with a replacement box on grid row 1, with its own history and an insert
 * menu that appends "$0". Load refills the replacement history and leaves the box empty each time;
 * StoreExtra, which Find calls after storing the search state, records a non-empty replacement.
 */
#include "Search/tvReplaceForm.h"

#include "settings/tvConfiguration.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>

TReplaceForm::TReplaceForm(TConfiguration &config, QWidget *parent)
    : TSearchForm(config, QStringLiteral("Replace Text"), parent)
{
    auto *label = new QLabel(QStringLiteral("Replace with"), this);
    m_replaceText = new QComboBox(this);
    m_replaceText->setEditable(true);
    m_replaceText->setInsertPolicy(QComboBox::NoInsert);
    label->setBuddy(m_replaceText);
    m_replaceInsert = new QToolButton(this);
    m_replaceInsert->setArrowType(Qt::RightArrow);
    m_replaceInsert->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_replaceInsert);
    menu->addAction(QStringLiteral("$n Tagged Expression"), this,
                    [this] { AppendInsert(m_replaceText, QStringLiteral("$0")); });
    m_replaceInsert->setMenu(menu);
    Grid()->addWidget(label, 1, 0);
    Grid()->addWidget(m_replaceText, 1, 1);
    Grid()->addWidget(m_replaceInsert, 1, 2);
    // Enter in the editable replacement box runs Find, as it does in the search box.
    connect(m_replaceText->lineEdit(), &QLineEdit::returnPressed, FindButton(), &QPushButton::click);
    // Tab goes from the search text straight to the replacement.
    setTabOrder(SearchText(), m_replaceText);
    setTabOrder(m_replaceText, InsertButton());
}

void TReplaceForm::Load(const QString &selectedTextOrWord)
{
    TSearchForm::Load(selectedTextOrWord);
    m_replaceText->clear();
    m_replaceText->addItems(m_config.ReplaceHistory());
    // The box starts empty rather than on the newest history entry, which addItems would otherwise
    // make current.
    m_replaceText->setEditText(QString());
}

void TReplaceForm::StoreExtra()
{
    const QString text = m_replaceText->currentText();
    if (!text.isEmpty())
        m_config.AddReplaceHistory(text);
}
