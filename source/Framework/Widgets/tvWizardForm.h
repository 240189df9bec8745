#pragma once

#include "tvDialogForm.h"

class QLabel;

// A dialog with a 60-pixel header across the top: a bold caption line and a comment line on a
// vertical gradient from the selection colour to the window colour, and a large symbol glyph.
// Derived dialogs put their controls into contentArea().
class TWizardForm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int cHeaderHeight = 60;

    explicit TWizardForm(QWidget *parent = nullptr);

    void setHeaderCaption(const QString &text);
    void setHeaderComment(const QString &text);
    QString headerCaption() const;
    QString headerComment() const;
    QWidget *header() const { return m_header; }
    QWidget *contentArea() const { return m_content; }

private:
    QWidget *m_header;
    QLabel *m_caption;
    QLabel *m_comment;
    QWidget *m_content;
};
