#pragma once

#include "Options/tvOptionsPage.h"
#include "settings/TPrintSettings.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QToolButton;
class TOptionColorButton;
class TPrintOptionsPage;

// "Headers / Footers": the texts, frames and colours of the printed page header and footer. The
// print options page stores them together with its own settings; this page stores itself only
// when it is shown without that page.
class THeaderFooterPage : public TOptionsPage
{
    Q_OBJECT
public:
    explicit THeaderFooterPage(QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;

    void SetStoredBy(TPrintOptionsPage *page);
    // Header and footer as the controls hold them: the items are made anew, one on line 1 for
    // each non-empty edit.
    void StoreInto(TPrintSettings &settings) const;

    // The macro buttons' menu text and what it inserts.
    static const QList<QPair<QString, QString>> &Macros();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TBand
    {
        QLineEdit *Edits[3] = {};
        QToolButton *MacroButtons[3] = {};
        QCheckBox *Line = nullptr;
        QCheckBox *Box = nullptr;
        QCheckBox *Shadow = nullptr;
        QCheckBox *Mirror = nullptr;
        TOptionColorButton *LineColor = nullptr;
        TOptionColorButton *ShadowColor = nullptr;
    };
    QWidget *CreateBand(TBand &band, const QString &caption, const QString &prefix);
    void EnableMacroButtonOf(QLineEdit *edit);
    static void FillTexts(TBand &band, const QString &stored);
    static QString StoredTexts(const TBand &band);

    TBand m_header;
    TBand m_footer;
    QPointer<TPrintOptionsPage> m_storedBy;
};
