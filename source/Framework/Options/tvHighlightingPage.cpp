/*
 * Edits the highlighter settings held by the editor module. A combo box lists the highlighters,
 * and the element list shows the chosen highlighter's attributes or, for the multi-language
 * highlighter, its five scheme markers; the check boxes and colour buttons show and change the
 * selected element. Edits go straight into the module, and m_changed and the page's modified flag
 * record them, while m_loaded keeps the state taken at load or store for RevertPage to put back.
 * m_filling is set while code fills the controls, so the signals this fires do not write back into
 * the module. A read-only preview shows sample text with a fresh lexer, and a caret move or click
 * there selects the element styled under the caret.
 */
#include "Options/tvHighlightingPage.h"

#include "Editing/tvHighlighters.h"
#include "Options/tvOptionColorButton.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int cKindRole = Qt::UserRole + 1;

// Multi-language entries show their name with underscores turned into plus signs, so "A_B" shows
// as "A+B". Every other kind asks a temporary lexer made for that kind for its language name, and
// the lexer is freed on return.
QString displayName(const THighlighterEntry &entry)
{
    if (entry.Kind == THighlighterKind::MultiLanguage)
        return QString(entry.Name).replace(QLatin1Char('_'), QLatin1Char('+'));
    std::unique_ptr<QsciLexer> lexer(NewLexer(entry.Kind, 0, nullptr));
    return QString::fromLatin1(lexer->language());
}

} // namespace

THighlightingPage::THighlightingPage(QWidget *parent)
    : TOptionsPage(parent), m_schemeBox(new QComboBox(this)), m_extensionEdit(new QLineEdit(this)),
      m_elementList(new QListWidget(this)), m_bold(new QCheckBox(QStringLiteral("Bold"), this)),
      m_italic(new QCheckBox(QStringLiteral("Italic"), this)),
      m_underline(new QCheckBox(QStringLiteral("Underline"), this)),
      m_strikeOut(new QCheckBox(QStringLiteral("Strike Out"), this)), m_background(new TOptionColorButton(this)),
      m_foreground(new TOptionColorButton(this)), m_editor(new QsciScintilla(this))
{
    setObjectName(QStringLiteral("HighlightingPage"));
    m_schemeBox->setObjectName(QStringLiteral("SchemeBox"));
    m_extensionEdit->setObjectName(QStringLiteral("ExtensionEdit"));
    m_elementList->setObjectName(QStringLiteral("ElementList"));
    m_bold->setObjectName(QStringLiteral("Bold"));
    m_italic->setObjectName(QStringLiteral("Italic"));
    m_underline->setObjectName(QStringLiteral("Underline"));
    m_strikeOut->setObjectName(QStringLiteral("StrikeOut"));
    m_background->setObjectName(QStringLiteral("BackgroundColor"));
    m_foreground->setObjectName(QStringLiteral("ForegroundColor"));
    m_editor->setObjectName(QStringLiteral("Editor"));
    // The validator accepts only strings without whitespace, so a typed space is refused.
    m_extensionEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\s]*")), m_extensionEdit));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(m_schemeBox, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Extension(s)"), this), 0, 1);
    top->addWidget(m_extensionEdit, 0, 2);
    top->setColumnStretch(2, 1);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_elementList, 1);
    auto *attributes = new QVBoxLayout;
    auto *style = new QGroupBox(this);
    auto *styleLayout = new QVBoxLayout(style);
    for (QCheckBox *box : {m_bold, m_italic, m_underline, m_strikeOut})
        styleLayout->addWidget(box);
    attributes->addWidget(style);
    auto *colours = new QGridLayout;
    colours->addWidget(new QLabel(QStringLiteral("Background Color"), this), 0, 0);
    colours->addWidget(m_background, 0, 1);
    colours->addWidget(new QLabel(QStringLiteral("Foreground Color"), this), 1, 0);
    colours->addWidget(m_foreground, 1, 1);
    attributes->addLayout(colours);
    attributes->addStretch();
    middle->addLayout(attributes);
    layout->addLayout(middle, 1);

    m_editor->setReadOnly(true);
    m_editor->setMinimumHeight(120);
    layout->addWidget(m_editor, 1);

    // Every control signal goes through a handler that checks m_filling, so filling the controls
    // from code never counts as an edit.
    connect(m_schemeBox, &QComboBox::currentIndexChanged, this, &THighlightingPage::SelectHighlighter);
    connect(m_elementList, &QListWidget::currentRowChanged, this, &THighlightingPage::SelectElement);
    for (QCheckBox *box : {m_bold, m_italic, m_underline, m_strikeOut})
        connect(box, &QCheckBox::toggled, this, &THighlightingPage::ElementChanged);
    connect(m_background, &TOptionColorButton::ColorChanged, this, &THighlightingPage::ElementChanged);
    connect(m_foreground, &TOptionColorButton::ColorChanged, this, &THighlightingPage::ElementChanged);
    connect(m_extensionEdit, &QLineEdit::textEdited, this, &THighlightingPage::MasksEdited);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, &THighlightingPage::SelectElementAtCaret);
    // The caret signal waits for the next repaint; a click answers at once.
    m_editor->viewport()->installEventFilter(this);
}

void THighlightingPage::LoadPage()
{
    TEditorModule &module = GetEditorModule();
    // Snapshot of the highlighters before any edit, which RevertPage restores.
    m_loaded = module.HighlighterState();
    m_changed = false;
    SetModified(false);
    // Adding the first item would fire SelectHighlighter while the list is still being filled, and
    // m_filling blocks that.
    m_filling = true;
    m_schemeBox->clear();
    for (const THighlighterEntry &entry : module.Highlighters().Entries())
        m_schemeBox->addItem(displayName(entry), int(entry.Kind));
    m_filling = false;
    // After filling, index 0 is already current, so setting 0 alone would emit nothing. Going
    // through -1 forces currentIndexChanged, and SelectHighlighter ignores the -1 and runs for
    // entry 0.
    m_schemeBox->setCurrentIndex(-1);
    m_schemeBox->setCurrentIndex(0);
}

TResult<void> THighlightingPage::StorePage()
{
    // The module is saved first, and its state then becomes the new revert point, whether or not
    // the save succeeded.
    const TResult<void> stored = GetEditorModule().SaveHighlighterSettings();
    m_loaded = GetEditorModule().HighlighterState();
    m_changed = false;
    return stored;
}

void THighlightingPage::RevertPage()
{
    // Nothing has been edited since load or store, so the module already matches the settings.
    if (!m_changed)
        return;
    TEditorModule &module = GetEditorModule();
    // The copy undoes changes to attributes the settings file has no key for; the file then wins.
    module.RestoreHighlighterState(m_loaded);
    module.LoadHighlighterSettings();
    m_changed = false;
}

THighlighterKind THighlightingPage::CurrentKind() const
{
    const QVariant kind = m_schemeBox->currentData();
    // With no current item the data is invalid, which gives None.
    return kind.isValid() ? THighlighterKind(kind.toInt()) : THighlighterKind::None;
}

void THighlightingPage::SelectHighlighter(int index)
{
    if (m_filling || index < 0)
        return;
    TEditorModule &module = GetEditorModule();
    const THighlighterKind kind = CurrentKind();
    // Refilling the masks, the list and the preview fires signals, and m_filling keeps them from
    // writing into the module.
    m_filling = true;
    m_extensionEdit->setText(module.Highlighters().Masks(kind));
    // The multi-language highlighter's masks are fixed.
    m_extensionEdit->setReadOnly(kind == THighlighterKind::MultiLanguage);
    m_elementList->clear();
    if (kind == THighlighterKind::MultiLanguage) {
        // Row s stands for scheme s, and CurrentValue and ElementChanged use the row as the scheme
        // number.
        for (int s = 0; s < 5; ++s)
            m_elementList->addItem(SchemeName(s));
    } else {
        // Rows follow the order of HighlighterAttributes, and SelectElementAtCaret relies on row i
        // matching attribute i.
        for (const THighlighterAttribute &a : HighlighterAttributes(kind))
            m_elementList->addItem(a.StorageName);
    }

    // The old lexer is detached from the editor first and deleted only after the new one is in
    // place, so the editor never holds a deleted lexer.
    QsciLexer *old = m_previewLexer;
    m_editor->setLexer(nullptr);
    if (kind == THighlighterKind::MultiLanguage) {
        m_previewLexer = nullptr;
        m_editor->clear();
    } else {
        // The page is the lexer's parent, and the QPointer clears itself if the lexer is destroyed
        // elsewhere.
        m_previewLexer = module.CreateHighlighter(kind, this);
        m_editor->setLexer(m_previewLexer);
        m_editor->setText(SampleText(kind));
    }
    delete old;
    m_filling = false;
    // This goes through -1 again for the same reason as in LoadPage, so SelectElement always runs
    // for row 0.
    m_elementList->setCurrentRow(-1);
    m_elementList->setCurrentRow(0);
}

THighlighterAttributeValue THighlightingPage::CurrentValue() const
{
    const int row = m_elementList->currentRow();
    const THighlighterKind kind = CurrentKind();
    if (row < 0)
        return {};
    // For the multi-language highlighter the row is the scheme number.
    if (kind == THighlighterKind::MultiLanguage)
        return GetEditorModule().SchemeMarker(row);
    // Attributes are looked up by the storage name shown in the row.
    return GetEditorModule().AttributeValue(kind, m_elementList->item(row)->text());
}

void THighlightingPage::SelectElement(int row)
{
    if (m_filling || row < 0)
        return;
    const THighlighterAttributeValue value = CurrentValue();
    // Setting the controls fires toggled and ColorChanged, and m_filling keeps ElementChanged from
    // writing the same value back.
    m_filling = true;
    m_bold->setChecked(value.Bold);
    m_italic->setChecked(value.Italic);
    m_underline->setChecked(value.Underline);
    m_strikeOut->setChecked(value.StrikeOut);
    m_background->SetColor(value.Background, SystemColor(scWindow));
    m_foreground->SetColor(value.Foreground, SystemColor(scWindowText));
    m_filling = false;
}

void THighlightingPage::ElementChanged()
{
    const int row = m_elementList->currentRow();
    if (m_filling || row < 0)
        return;
    // Starting from the stored value keeps any fields the controls do not show; only the six shown
    // ones are overwritten.
    THighlighterAttributeValue value = CurrentValue();
    value.Bold = m_bold->isChecked();
    value.Italic = m_italic->isChecked();
    value.Underline = m_underline->isChecked();
    value.StrikeOut = m_strikeOut->isChecked();
    value.Background = m_background->Color();
    value.Foreground = m_foreground->Color();
    TEditorModule &module = GetEditorModule();
    if (CurrentKind() == THighlighterKind::MultiLanguage)
        module.SetSchemeMarker(row, value);
    else
        module.SetAttributeValue(CurrentKind(), m_elementList->item(row)->text(), value);
    // Both flags are set, so RevertPage will restore the snapshot and the dialog knows there is
    // something to store.
    m_changed = true;
    SetModified();
}

void THighlightingPage::MasksEdited(const QString &masks)
{
    const THighlighterKind kind = CurrentKind();
    // The multi-language masks are fixed and the edit is read-only for it, so nothing is written.
    if (m_filling || kind == THighlighterKind::MultiLanguage)
        return;
    GetEditorModule().SetHighlighterMasks(kind, masks);
    m_changed = true;
    SetModified();
}

void THighlightingPage::SelectElementAtCaret()
{
    const THighlighterKind kind = CurrentKind();
    // Without a lexer the preview has no styles to map.
    if (m_filling || kind == THighlighterKind::MultiLanguage || !m_previewLexer)
        return;
    const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // The style number under the caret is looked for in each attribute's style list. The first
    // attribute that lists it is selected, and a style that no attribute lists leaves the
    // selection unchanged.
    const int style = int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
    const QVector<THighlighterAttribute> attributes = HighlighterAttributes(kind);
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes.at(i).Styles.contains(style)) {
            m_elementList->setCurrentRow(i);
            return;
        }
    }
}

bool THighlightingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The release comes after the press has moved the caret, so the style under the new position
    // is read at once.
    if (watched == m_editor->viewport() && event->type() == QEvent::MouseButtonRelease)
        SelectElementAtCaret(); // the press has moved the caret
    return TOptionsPage::eventFilter(watched, event);
}

QString THighlightingPage::SampleText(THighlighterKind kind)
{
    // Each kind with a case gets its own sample. MultiLanguage and None get an empty string, and
    // SelectHighlighter clears the preview for the multi-language kind without asking for a
    // sample.
    switch (kind) {
    case THighlighterKind::PHP:
        return QStringLiteral("<?php\n// Greets the visitor\n$name = \"World\";\necho 'Hello ' . $name . 42;\n?>\n");
    case THighlighterKind::HTML:
        return QStringLiteral("<!-- Page -->\n<html>\n<body class=\"main\">\n<p>Text &amp; more</p>\n"
                              "<blink>old</blink>\n</body>\n</html>\n");
    case THighlighterKind::XML:
        return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE list>\n<!-- Items -->\n"
                              "<list kind=\"short\">\n  <item><![CDATA[a < b]]></item>\n</list>\n");
    case THighlighterKind::SQL:
        return QStringLiteral("-- Customers by town\nSELECT name, COUNT(*) FROM customers\n"
                              "WHERE town = 'Leeds' AND age > 21\nGROUP BY name;\n");
    case THighlighterKind::JavaScript:
        return QStringLiteral("// Counts to ten\nfunction count(limit) {\n  var text = \"n=\";\n"
                              "  for (var i = 0; i < 10; i++) text += i;\n  return text;\n}\n");
    case THighlighterKind::CSS:
        return QStringLiteral("/* Page style */\n@media screen {\n  body.main #top {\n    color: red;\n"
                              "    margin: 10px;\n    font-family: \"Verdana\";\n  }\n}\n");
    case THighlighterKind::Perl:
        return QStringLiteral("#!/usr/bin/perl\n# Prints a greeting\nuse strict;\nmy $name = \"World\";\n"
                              "my @list = (1, 2, 3);\nprint 'Hello ', $name, \"\\n\" if @list > 2;\n");
    case THighlighterKind::Python:
        return QStringLiteral("# Prints a greeting\ndef greet(name):\n    return \"Hello \" + name * 2\n\n"
                              "print(greet('World'))\n");
    case THighlighterKind::Ruby:
        return QStringLiteral("# Prints a greeting\ndef greet(name)\n  \"Hello \" + name * 2\nend\n\n"
                              "puts greet('World')\n");
    case THighlighterKind::Java:
        return QStringLiteral("// Prints a greeting\npublic class Hello {\n  public static void main(String[] args) {\n"
                              "    System.out.println(\"Hello \" + 42);\n  }\n}\n");
    case THighlighterKind::YAML:
        return QStringLiteral("# Settings\n---\nname: World\ncount: 42\nbase: &base\n  size: 1\n");
    case THighlighterKind::MultiLanguage:
    case THighlighterKind::None:
        break;
    }
    return QString();
}
