/*
 * Builds the print settings page: a unit choice, seven margin spin boxes and six print switches.
 * LoadPage reads the stored print settings into m_copy and fills the widgets while m_filling is
 * set, so the widgets' change signals do not write back. After that, each spin edit writes
 * straight into m_copy, and a change of unit converts every margin in m_copy before showing them
 * again. StorePage reloads the stored settings and puts this page's margins and switches over
 * them. It lets the header and footer page add its fields and then saves everything in one call.
 */
#include "Options/tvPrintOptionsPage.h"

#include "Options/tvHeaderFooterPage.h"
#include "settings/tvConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The order is shared by the spin index, the Margin() array and the labels, and each name also
// serves as the spin's object name.
const char *const cMarginNames[7] = {"Top", "Bottom", "Left", "Right", "Gutter", "Header", "Footer"};

QCheckBox *addBox(QGridLayout *grid, QWidget *parent, const char *caption, const char *name, int index)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    // Boxes fill two per row, so index 5 goes to row 2, column 1.
    grid->addWidget(box, index / 2, index % 2);
    return box;
}

} // namespace

TPrintOptionsPage::TPrintOptionsPage(QWidget *parent) : TOptionsPage(parent), m_units(new QComboBox(this))
{
    setObjectName(QStringLiteral("PrintOptionsPage"));
    SetModified(); // stored on every apply

    auto *layout = new QVBoxLayout(this);
    auto *margins = new QGroupBox(QStringLiteral("Margins"), this);
    auto *marginGrid = new QGridLayout(margins);
    m_units->setObjectName(QStringLiteral("cmbxUnits"));
    m_units->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("inch")});
    marginGrid->addWidget(new QLabel(QStringLiteral("Units"), margins), 0, 0);
    marginGrid->addWidget(m_units, 0, 1);
    for (int i = 0; i < 7; ++i) {
        auto *spin = new QDoubleSpinBox(margins);
        spin->setObjectName(QString::fromLatin1(cMarginNames[i]));
        spin->setDecimals(2);
        spin->setRange(0.0, 1000.0);
        spin->setSingleStep(0.5);
        m_margins[i] = spin;
        // Row 0 holds the units, so margin i sits in row 1 + i/2, with its label in column (i%2)*2
        // and its spin box next to it; Gutter (i=4) lands in row 3, columns 0 and 1.
        marginGrid->addWidget(new QLabel(QString::fromLatin1(cMarginNames[i]), margins), 1 + i / 2, (i % 2) * 2);
        marginGrid->addWidget(spin, 1 + i / 2, (i % 2) * 2 + 1);
        // The guard matters because ShowMargins sets rounded values: without it, the two-decimal
        // display would overwrite the full-precision value in m_copy.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
            if (!m_filling)
                *Margin(i) = value;
        });
    }
    layout->addWidget(margins);

    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    auto *optionGrid = new QGridLayout(options);
    m_withSyntax = addBox(optionGrid, options, "Print with Syntax Highlight", "WithSyntax", 0);
    m_wordWrap = addBox(optionGrid, options, "Word Wrap", "WordWrap", 1);
    m_colored = addBox(optionGrid, options, "Print with Color", "Colored", 2);
    m_lineNumbers = addBox(optionGrid, options, "Print Line Numbers", "LineNumbers", 3);
    m_mirrorMargins = addBox(optionGrid, options, "Mirror Margins", "MirrorMargins", 4);
    m_numbersInMargin = addBox(optionGrid, options, "Line Numbers in Margin", "NumbersInMargin", 5);
    layout->addWidget(options);
    layout->addStretch();

    connect(m_units, &QComboBox::currentIndexChanged, this, &TPrintOptionsPage::UnitChanged);
}

void TPrintOptionsPage::SetHeaderFooterPage(THeaderFooterPage *page) { m_headerFooter = page; }

// Unit indexes follow the combo box: 0 mm, 1 cm, 2 inch; any other index counts as millimetres.
double TPrintOptionsPage::MillimetresPerUnit(int unit)
{
    switch (unit) {
    case 1:
        return 10.0;
    case 2:
        return 25.4;
    default:
        return 1.0;
    }
}

void TPrintOptionsPage::ConvertMargins(TPrintSettings &settings, int unit)
{
    // The factor is old unit over new unit; going from cm to mm gives 10/1, so 2.5 becomes 25, and
    // going from mm to inch gives 1/25.4, so 25.4 becomes 1.
    const double factor = MillimetresPerUnit(settings.MarginUnits) / MillimetresPerUnit(unit);
    for (double *value : {&settings.MarginTop, &settings.MarginBottom, &settings.MarginLeft, &settings.MarginRight,
                          &settings.MarginGutter, &settings.MarginHeader, &settings.MarginFooter})
        *value *= factor;
    settings.MarginUnits = unit;
}

// Index 0 to 6 in cMarginNames order; the pointer goes into m_copy, so writes through it change
// the page's working copy, not the spin boxes.
double *TPrintOptionsPage::Margin(int index)
{
    double *values[7] = {&m_copy.MarginTop,    &m_copy.MarginBottom, &m_copy.MarginLeft,  &m_copy.MarginRight,
                         &m_copy.MarginGutter, &m_copy.MarginHeader, &m_copy.MarginFooter};
    return values[index];
}

void TPrintOptionsPage::LoadPage()
{
    GetConfiguration().LoadPrintSettings(m_copy);
    // Clamped so that the value is a valid combo index; a stored 5 becomes 2 (inch) and -1 becomes
    // 0 (mm).
    m_copy.MarginUnits = qBound(0, m_copy.MarginUnits, 2);
    // While this is set, the setCurrentIndex below is not taken as a user's switch of units, so
    // UnitChanged does not convert the margins just loaded.
    m_filling = true;
    m_units->setCurrentIndex(m_copy.MarginUnits);
    m_withSyntax->setChecked(m_copy.WithSyntax);
    m_wordWrap->setChecked(m_copy.WordWrapped);
    m_colored->setChecked(m_copy.Colored);
    m_lineNumbers->setChecked(m_copy.WithLineNumbers);
    m_mirrorMargins->setChecked(m_copy.MarginsMirrored);
    m_numbersInMargin->setChecked(m_copy.NumbersInMargin);
    m_filling = false;
    // Called after the flag is cleared because ShowMargins sets and clears it itself.
    ShowMargins();
}

void TPrintOptionsPage::UnitChanged(int unit)
{
    // An index below zero comes from a combo box with no current item.
    if (m_filling || unit < 0)
        return;
    // The copy keeps full precision; the spin edits show it rounded.
    ConvertMargins(m_copy, unit);
    ShowMargins();
}

void TPrintOptionsPage::ShowMargins()
{
    m_filling = true;
    for (int i = 0; i < 7; ++i)
        m_margins[i]->setValue(*Margin(i));
    m_filling = false;
}

TResult<void> TPrintOptionsPage::StorePage()
{
    // Starting from the stored settings keeps the fields this page does not edit, such as the
    // header and footer strings, unless the header and footer page overwrites them below.
    TPrintSettings settings;
    GetConfiguration().LoadPrintSettings(settings);
    settings.MarginUnits = m_copy.MarginUnits;
    settings.MarginTop = m_copy.MarginTop;
    settings.MarginBottom = m_copy.MarginBottom;
    settings.MarginLeft = m_copy.MarginLeft;
    settings.MarginRight = m_copy.MarginRight;
    settings.MarginGutter = m_copy.MarginGutter;
    settings.MarginHeader = m_copy.MarginHeader;
    settings.MarginFooter = m_copy.MarginFooter;
    settings.MarginsMirrored = m_mirrorMargins->isChecked();
    settings.WithSyntax = m_withSyntax->isChecked();
    settings.WordWrapped = m_wordWrap->isChecked();
    settings.Colored = m_colored->isChecked();
    settings.WithLineNumbers = m_lineNumbers->isChecked();
    settings.NumbersInMargin = m_numbersInMargin->isChecked();
    // The QPointer is null when no page was set or the page has been destroyed; the header and
    // footer fields then keep their stored values.
    if (m_headerFooter)
        m_headerFooter->StoreInto(settings);
    // One save covers both pages' fields.
    return GetConfiguration().SavePrintSettings(settings);
}
