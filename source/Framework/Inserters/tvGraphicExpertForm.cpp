/*
 * Dialog that builds an img element for an editor document. Picking or typing a picture file shows
 * a preview and fills in the picture's size and alternate text, and OK inserts the HTML made from
 * Spec() into the document. All loading goes through the file field's textChanged signal. When the
 * document has a local folder, the name is rewritten relative to that folder. The document is held
 * in a QPointer, so if it closes while the dialog is open, insertion does nothing.
 */
#include "tvGraphicExpertForm.h"

#include "Documents/tvEditorForm.h"
#include "editor/tvHtmlInserters.h"
#include "settings/tvConfiguration.h"
#include "Widgets/IPrompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Spin boxes for sizes and spacing, each limited to 0–65535 and starting at 0.
QSpinBox *spin(const char *name)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 65535);
    return box;
}

} // namespace

const QString &TGraphicExpertForm::PictureFilter()
{
    static const QString filter =
        QStringLiteral("All Web Graphics (*.jpg *.jpeg *.jpe *.jfif *.gif *.png *.bmp *.tiff *.tif)");
    return filter;
}

TGraphicExpertForm::TGraphicExpertForm(TEditorForm *document, QWidget *parent)
    : TDialogForm(parent)
    , m_document(document)
{
    setWindowTitle(QStringLiteral("Insert Image"));
    FileNameEdit = new QLineEdit;
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    auto *browseButton = new QToolButton;
    browseButton->setObjectName(QStringLiteral("BrowseButton"));
    browseButton->setText(QStringLiteral("..."));
    AltText = new QLineEdit;
    AltText->setObjectName(QStringLiteral("AltText"));
    AlignEdit = new QComboBox;
    AlignEdit->setObjectName(QStringLiteral("AlignEdit"));
    AlignEdit->addItems({QString(), QStringLiteral("bottom"), QStringLiteral("left"), QStringLiteral("middle"),
                         QStringLiteral("right"), QStringLiteral("top")});
    BorderEdit = spin("BorderEdit");
    HeightEdit = spin("HeightEdit");
    WidthEdit = spin("WidthEdit");
    HSpaceEdit = spin("HSpaceEdit");
    VSpaceEdit = spin("VSpaceEdit");
    Preview = new QLabel;
    Preview->setObjectName(QStringLiteral("Preview"));
    auto *scroll = new QScrollArea;
    scroll->setWidget(Preview);
    // Not resizable, so the label keeps the picture's own size and a large picture scrolls instead
    // of being squeezed.
    scroll->setWidgetResizable(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileNameEdit, 1);
    fileRow->addWidget(browseButton);
    auto *fields = new QFormLayout;
    auto add = [fields](const QString &caption, QWidget *field, QLayout *row = nullptr) {
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        if (row)
            fields->addRow(label, row);
        else
            fields->addRow(label, field);
    };
    add(QStringLiteral("&Image Source"), FileNameEdit, fileRow);
    add(QStringLiteral("&Alternate Text"), AltText);
    add(QStringLiteral("&Alignment"), AlignEdit);
    add(QStringLiteral("&Border Size"), BorderEdit);
    add(QStringLiteral("&Height"), HeightEdit);
    add(QStringLiteral("&Width"), WidthEdit);
    add(QStringLiteral("&Horizontal Spacing"), HSpaceEdit);
    add(QStringLiteral("&Vertical Spacing"), VSpaceEdit);

    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    // Insertion runs before accept(), so the text is already in the document when the modal call
    // returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        DoInsertImage();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *body = new QHBoxLayout;
    body->addLayout(fields);
    body->addWidget(scroll, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    connect(FileNameEdit, &QLineEdit::textChanged, this, &TGraphicExpertForm::FileNameEditChange);
    connect(browseButton, &QToolButton::clicked, this, &TGraphicExpertForm::browse);
}

// Returns the folder of a local document whose file name is absolute. A relative or empty file
// name, or a document that is not local, gives an empty string, which turns off both relative
// lookup and rewriting.
QString TGraphicExpertForm::documentFolder() const
{
    if (!m_document || !m_document->IsLocal())
        return QString();
    const QFileInfo info(m_document->FileName());
    return info.isAbsolute() ? info.absolutePath() : QString();
}

void TGraphicExpertForm::browse()
{
    TFileQuestion question;
    question.Parent = this;
    question.Path = documentFolder();
    question.Filter = PictureFilter();
    // Only the first chosen file is used. value(0) gives an empty string when the dialog is
    // cancelled, and then the field is left as it was.
    const QString name = Prompter().OpenFileNames(question).value(0);
    if (!name.isEmpty())
        FileNameEdit->setText(QDir::toNativeSeparators(name));
}

void TGraphicExpertForm::FileNameEditChange()
{
    // This flag is set while the method writes the relative name back, so the textChanged signal
    // from that write does not load the picture again.
    if (m_settingName)
        return;
    QString name = FileNameEdit->text().trimmed();
    // Strips one pair of surrounding quotes and turns backslashes into slashes, so "C:\pics\a.png"
    // with its quotes becomes C:/pics/a.png. The size check keeps a lone quote character from
    // counting as a pair.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return;
    // A name the user typed relative to the page is looked up beside the page.
    const QString folder = documentFolder();
    QFileInfo info(name);
    // Example: with the page in /site and img/a.png typed, the file read is /site/img/a.png. An
    // absolute name is used as given.
    if (info.isRelative() && !folder.isEmpty())
        info.setFile(QDir(folder), name);
    // Anything that cannot be read as a picture leaves the preview and the fields as they were.
    QImageReader reader(info.absoluteFilePath());
    const QImage image = reader.read();
    if (image.isNull())
        return;
    Preview->setPixmap(QPixmap::fromImage(image));
    Preview->resize(image.size());
    if (!folder.isEmpty()) {
        const QString relative = QDir(folder).relativeFilePath(info.absoluteFilePath());
        // The comparison uses the raw field text, so a name typed with backslashes, such as
        // img\a.png, is rewritten to img/a.png even though it names the same file.
        if (relative != FileNameEdit->text()) {
            m_settingName = true;
            FileNameEdit->setText(relative);
            m_settingName = false;
        }
    }
    // Each readable picture overwrites height, width and alternate text, replacing any earlier
    // edits to them.
    HeightEdit->setValue(image.height());
    WidthEdit->setValue(image.width());
    AltText->setText(info.fileName());
}

TImageSpec TGraphicExpertForm::Spec() const
{
    TImageSpec spec;
    spec.Source = FileNameEdit->text();
    spec.AltText = AltText->text();
    spec.Width = WidthEdit->value();
    spec.Height = HeightEdit->value();
    spec.Border = BorderEdit->value();
    spec.HSpace = HSpaceEdit->value();
    spec.VSpace = VSpaceEdit->value();
    spec.Alignment = AlignEdit->currentText();
    // Every TagCase value other than 1 asks for lower-case tags.
    spec.LowerCaseTags = GetConfiguration().TagCase != 1;
    return spec;
}

void TGraphicExpertForm::DoInsertImage()
{
    if (m_document)
        m_document->InsertText(BuildImageHtml(Spec()));
}
