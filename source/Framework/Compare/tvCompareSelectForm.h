#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the two files of a new comparison. The name boxes are filled only through their
// browse buttons, so whatever the dialog returns was picked from an open dialog.
class TCompareSelectForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCompareSelectForm(QWidget *parent = nullptr);

    // Where the browse dialogs start (folder and name); the boxes stay empty.
    void SetStartFiles(const QString &file1, const QString &file2);
    QString File1() const;
    QString File2() const;

private:
    void browse(int side);

    QLineEdit *m_file[2];
    QString m_start[2];
};
