#pragma once

#include "Options/tvOptionsPage.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// The file extensions the program is the desktop's default application for.
class TAssociationsPage : public TOptionsPage
{
public:
    static constexpr int cMaxExtensionLength = 32;

    explicit TAssociationsPage(QWidget *parent = nullptr);

    void LoadPage() override;
    TResult<void> StorePage() override;

    void DoAddExtension();
    void DoRemoveExtension();
    // ".ext" entries as listed.
    QStringList Extensions() const;

    QListWidget *RegisteredFileList = nullptr;
    QLineEdit *RegExtEdit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
};
