#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the two files of a new comparison: typed into the name boxes or picked with their
// browse buttons. Compare closes it only when both name existing files; otherwise it says which
// file is missing and stays.
class TCompareSelectForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCompareSelectForm(QWidget *parent = nullptr);

    // Where the browse dialogs start (folder and name); the boxes stay empty.
    void SetStartFiles(const QString &file1, const QString &file2);
    QString File1() const;
    QString File2() const;
    QLineEdit *FileEdit(int side) const { return m_file[side]; }
    QPushButton *CompareButton() const { return m_compare; }

    void accept() override;

private:
    void browse(int side);

    QLineEdit *m_file[2];
    QPushButton *m_compare = nullptr;
    QString m_start[2];
};
