#pragma once

#include "Options/tvOptionsPage.h"
#include "settings/TPrintSettings.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class THeaderFooterPage;

// "Print Options": margins in a chosen unit and the print switches. Storing this page also stores
// the headers and footers page, so that the print settings are written once and together.
class TPrintOptionsPage : public TOptionsPage
{
    Q_OBJECT
public:
    explicit TPrintOptionsPage(QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;

    void SetHeaderFooterPage(THeaderFooterPage *page);

    // Millimetres in one unit of each choice of "Units".
    static double MillimetresPerUnit(int unit);
    // The margins of the settings in another unit.
    static void ConvertMargins(TPrintSettings &settings, int unit);

private:
    void UnitChanged(int unit);
    void ShowMargins();
    void TakeMargins();
    double *Margin(int index);

    TPrintSettings m_copy;
    QComboBox *m_units;
    QDoubleSpinBox *m_margins[7];
    QCheckBox *m_withSyntax;
    QCheckBox *m_wordWrap;
    QCheckBox *m_colored;
    QCheckBox *m_lineNumbers;
    QCheckBox *m_mirrorMargins;
    QCheckBox *m_numbersInMargin;
    QPointer<THeaderFooterPage> m_headerFooter;
    bool m_filling = false;
};
