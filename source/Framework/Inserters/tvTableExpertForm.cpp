/*
 * Table Designer dialog. Spin boxes, lists and two colour buttons describe the table, an editable
 * grid holds the cell texts, and Apply inserts the HTML built from Spec() into the editor
 * document. The row and column spin boxes resize the grid through UpdateGrid, and Spec() reads the
 * sizes back from the grid itself. The document is held in a QPointer, so Apply with no document,
 * or with one that has since closed, inserts nothing.
 */
#include "tvTableExpertForm.h"

#include "Documents/tvEditorForm.h"
#include "editor/tvHtmlInserters.h"
#include "settings/tvConfiguration.h"
#include "tvColorButton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sets the range before the value, because QSpinBox starts with a 0–99 range and would clamp a
// start value outside it.
QSpinBox *spin(const char *name, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QComboBox *list(const char *name, const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

} // namespace

TTableExpertForm::TTableExpertForm(TEditorForm *document, QWidget *parent)
    : TDialogForm(parent)
    , m_document(document)
{
    setWindowTitle(QStringLiteral("Table Designer"));
    constexpr int cLarge = 65535;
    // Starts at 2×2 to match the start values of RowCount and ColCount.
    Grid = new QTableWidget(2, 2);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // Columns and rows share the grid's size between them so the cells always fill it.
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A minimum of 1 keeps at least one row and one column in the grid.
    RowCount = spin("RowCount", 1, cLarge, 2);
    ColCount = spin("ColCount", 1, cLarge, 2);
    WidthEdit = spin("WidthEdit", 0, cLarge, 0);
    HeightEdit = spin("HeightEdit", 0, cLarge, 0);
    WidthType = list("WidthType", {QStringLiteral("px"), QStringLiteral("%")});
    HeightType = list("HeightType", {QStringLiteral("px"), QStringLiteral("%")});
    CellPadding = spin("CellPadding", 0, cLarge, 0);
    CellSpacing = spin("CellSpacing", 0, cLarge, 0);
    BorderEdit = spin("BorderEdit", 0, cLarge, 0);
    // The empty first item is the starting choice here, as it is for Frame and Rules.
    Alignment = list("Alignment", {QString(), QStringLiteral("center"), QStringLiteral("left"), QStringLiteral("right")});
    BgColor = new TColorButton;
    BgColor->setObjectName(QStringLiteral("BgColor"));
    BorderColor = new TColorButton;
    BorderColor->setObjectName(QStringLiteral("BorderColor"));
    Frame = list("Frame", {QString(), QStringLiteral("above"), QStringLiteral("below"), QStringLiteral("border"),
                           QStringLiteral("box"), QStringLiteral("hsides"), QStringLiteral("lhs"), QStringLiteral("rhs"),
                           QStringLiteral("void"), QStringLiteral("vsides")});
    Rules = list("Rules", {QString(), QStringLiteral("all"), QStringLiteral("cols"), QStringLiteral("groups"),
                           QStringLiteral("none"), QStringLiteral("rows")});

    auto *fields = new QGridLayout;
    // Each call puts the label, field and optional extra in columns c, c+1 and c+2. The right-hand
    // group therefore starts at column 3, clear of the px/% lists in column 2.
    auto row = [fields](int r, int c, const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        fields->addWidget(label, r, c);
        fields->addWidget(field, r, c + 1);
        if (extra)
            fields->addWidget(extra, r, c + 2);
    };
    row(0, 0, QStringLiteral("&Rows"), RowCount);
    row(1, 0, QStringLiteral("&Columns"), ColCount);
    row(2, 0, QStringLiteral("Width"), WidthEdit, WidthType);
    row(3, 0, QStringLiteral("Height"), HeightEdit, HeightType);
    row(4, 0, QStringLiteral("Cell Padding"), CellPadding);
    row(5, 0, QStringLiteral("Cell Spacing"), CellSpacing);
    row(6, 0, QStringLiteral("Border Size"), BorderEdit);
    row(0, 3, QStringLiteral("Alignment"), Alignment);
    row(1, 3, QStringLiteral("Background Color"), BgColor);
    row(2, 3, QStringLiteral("Border Color"), BorderColor);
    row(3, 3, QStringLiteral("Frame"), Frame);
    row(4, 3, QStringLiteral("Rules"), Rules);

    auto *buttons = new QDialogButtonBox;
    QPushButton *apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("ApplyButton"));
    apply->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    // Insertion runs before accept(), so the table is in the document when the modal dialog
    // returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        DoInsertTable();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    // Shrinking either count removes the grid's trailing rows or columns, along with any text
    // typed in them.
    connect(RowCount, &QSpinBox::valueChanged, this, &TTableExpertForm::UpdateGrid);
    connect(ColCount, &QSpinBox::valueChanged, this, &TTableExpertForm::UpdateGrid);
    // Choosing % caps the value at 100, and QSpinBox clamps a larger current value at once, so 300
    // px becomes 100 %. Switching back to px restores the 65535 limit but leaves the value at 100.
    auto limit = [](QComboBox *type, QSpinBox *edit) {
        edit->setMaximum(type->currentText() == QLatin1String("%") ? 100 : cLarge);
    };
    connect(WidthType, &QComboBox::currentIndexChanged, this, [this, limit] { limit(WidthType, WidthEdit); });
    connect(HeightType, &QComboBox::currentIndexChanged, this, [this, limit] { limit(HeightType, HeightEdit); });
}

void TTableExpertForm::UpdateGrid()
{
    Grid->setRowCount(RowCount->value());
    Grid->setColumnCount(ColCount->value());
}

// Cells never typed into have no item and come out as empty strings. For example, a 2×2 grid with
// only the top-left cell set to a gives {{a, ""}, {"", ""}}.
TTableSpec TTableExpertForm::Spec() const
{
    TTableSpec spec;
    spec.Rows = Grid->rowCount();
    spec.Cols = Grid->columnCount();
    for (int r = 0; r < spec.Rows; ++r) {
        QStringList cells;
        for (int c = 0; c < spec.Cols; ++c) {
            const QTableWidgetItem *item = Grid->item(r, c);
            cells << (item ? item->text() : QString());
        }
        spec.Cells.push_back(cells);
    }
    spec.CellSpacing = CellSpacing->value();
    spec.CellPadding = CellPadding->value();
    spec.Border = BorderEdit->value();
    spec.Width = WidthEdit->value();
    spec.WidthType = WidthType->currentText();
    spec.Height = HeightEdit->value();
    spec.HeightType = HeightType->currentText();
    spec.Alignment = Alignment->currentText();
    spec.Frame = Frame->currentText();
    spec.Rules = Rules->currentText();
    // A colour button left on Automatic gives std::nullopt here.
    spec.BgColor = BgColor->Color();
    spec.BorderColor = BorderColor->Color();
    // As in the image dialog, every TagCase value other than 1 means lower-case tags.
    spec.LowerCaseTags = GetConfiguration().TagCase != 1;
    return spec;
}

void TTableExpertForm::DoInsertTable()
{
    if (!m_document)
        return;
    m_document->InsertText(BuildTableHtml(Spec()));
}
