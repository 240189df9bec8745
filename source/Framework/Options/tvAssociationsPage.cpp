/*
 * Edits the list of registered file extensions. LoadPage fills the list from the configuration,
 * Add and Remove change it and mark the page modified, and StorePage hands the whole list to the
 * configuration for registration. Entries take the form of a dot followed by lowercase letters or
 * digits. Extensions reads them back in the order the list displays them.
 */
#include "Options/tvAssociationsPage.h"

#include "Errors/tvExceptionForm.h"
#include "settings/tvConfiguration.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

TAssociationsPage::TAssociationsPage(QWidget *parent)
    : TOptionsPage(parent)
{
    setObjectName(QStringLiteral("AssociationsPage"));
    RegisteredFileList = new QListWidget;
    RegisteredFileList->setObjectName(QStringLiteral("RegisteredFileList"));
    // Sorting keeps the entries alphabetical in whatever order they are added, so Extensions also
    // returns them sorted.
    RegisteredFileList->setSortingEnabled(true);

    RegExtEdit = new QLineEdit;
    RegExtEdit->setObjectName(QStringLiteral("RegExtEdit"));
    RegExtEdit->setMaxLength(cMaxExtensionLength);
    // Letters and digits only; the dot is added by Add.
    RegExtEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\p{L}\\p{N}]*")), RegExtEdit));
    // Lowers the case as the user types while keeping the caret where it was. For example, typing
    // "H" after "ht" gives "hth" with the caret still at 3. Without this, setText would move the
    // caret to the end. setText raises no textEdited, so the handler does not call itself.
    connect(RegExtEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int cursor = RegExtEdit->cursorPosition();
            RegExtEdit->setText(lower);
            RegExtEdit->setCursorPosition(cursor);
        }
    });

    btnAdd = new QPushButton(QStringLiteral("Add"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(QStringLiteral("Remove"));
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    connect(btnAdd, &QPushButton::clicked, this, &TAssociationsPage::DoAddExtension);
    connect(btnRemove, &QPushButton::clicked, this, &TAssociationsPage::DoRemoveExtension);
    // Return in the edit adds an entry just as the button does.
    connect(RegExtEdit, &QLineEdit::returnPressed, this, &TAssociationsPage::DoAddExtension);

    auto *layout = new QGridLayout(this);
    layout->addWidget(RegisteredFileList, 0, 0, 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("Extension:")), 0, 1);
    layout->addWidget(RegExtEdit, 1, 1);
    layout->addWidget(btnAdd, 2, 1);
    layout->addWidget(btnRemove, 3, 1, Qt::AlignTop);
    layout->setRowStretch(3, 1);
}

void TAssociationsPage::LoadPage()
{
    RegisteredFileList->clear();
    RegisteredFileList->addItems(GetConfiguration().GetFileTypes());
}

QStringList TAssociationsPage::Extensions() const
{
    QStringList list;
    for (int i = 0; i < RegisteredFileList->count(); ++i)
        list << RegisteredFileList->item(i)->text();
    return list;
}

void TAssociationsPage::DoAddExtension()
{
    // The page is marked modified before any check, so an empty or duplicate entry also counts as
    // a change.
    SetModified();
    const QString text = RegExtEdit->text().trimmed().toLower();
    // A lone dot names no file type.
    if (!text.isEmpty()) {
        const QString extension = QLatin1Char('.') + text;
        // The dot is added after trimming and lowering, so "PAS" becomes ".pas". An existing
        // ".pas" in any case leaves the list unchanged.
        if (!Extensions().contains(extension, Qt::CaseInsensitive))
            RegisteredFileList->addItem(extension);
    }
    // The edit is cleared and refocused whether or not an entry was added, ready for the next one.
    RegExtEdit->clear();
    RegExtEdit->setFocus();
}

void TAssociationsPage::DoRemoveExtension()
{
    SetModified();
    // Deleting the current item takes it out of the list. With no current item, the pointer is
    // null and nothing happens.
    delete RegisteredFileList->currentItem();
}

TResult<void> TAssociationsPage::StorePage()
{
    const TResult<void> registered = GetConfiguration().RegisterFileTypes(Extensions());
    if (!registered) // a file error: see ReportError
        ReportError(registered.error().isEmpty() ? QStringLiteral("The file types could not be registered.")
                                                 : registered.error());
    // Always returns success. A failure is shown to the user above instead, with a fixed message
    // when the error text is empty.
    return {}; // reported above
}
