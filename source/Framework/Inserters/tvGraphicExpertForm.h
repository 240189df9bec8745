#pragma once

#include "Widgets/tvDialogForm.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class TEditorForm;
struct TImageSpec;

// "Insert Image": an img element for a picture file, with the picture's size read from the file.
class TGraphicExpertForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TGraphicExpertForm(TEditorForm *document, QWidget *parent = nullptr);

    QLineEdit *FileNameEdit;
    QLineEdit *AltText;
    QComboBox *AlignEdit;
    QSpinBox *BorderEdit;
    QSpinBox *HeightEdit;
    QSpinBox *WidthEdit;
    QSpinBox *HSpaceEdit;
    QSpinBox *VSpaceEdit;
    QLabel *Preview;

    static const QString &PictureFilter();

    TImageSpec Spec() const;
    void FileNameEditChange();
    void DoInsertImage();

private:
    QString documentFolder() const; // empty for a document without a local folder
    void browse();

    QPointer<TEditorForm> m_document;
    bool m_settingName = false;
};
