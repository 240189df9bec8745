/*
 * Builds two identical bands of controls, one for the header and one for the footer, and moves
 * print settings between them and the configuration. Each band has three alignment edits, a macro
 * menu button beside each edit, four check boxes and two colour buttons. LoadPage reads the stored
 * print settings into the controls, and StoreInto copies the controls back into a settings record.
 * StorePage saves that record itself only when no print options page has been set through
 * SetStoredBy. An event filter on every edit enables just the macro button next to the edit that
 * takes the focus, so a macro can only be inserted where the user is typing.
 */
#include "Options/tvHeaderFooterPage.h"

#include "Options/tvOptionColorButton.h"
#include "Options/tvPrintOptionsPage.h"
#include "export/THeaderFooter.h"
#include "settings/tvConfiguration.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Indexed by alignment: 0 left, 1 center, 2 right. The same index picks a band's edit and button,
// and FillTexts and StoredTexts cast it to and from the item alignment.
const char *const cAlignNames[3] = {"Left", "Center", "Right"};
}

THeaderFooterPage::THeaderFooterPage(QWidget *parent) : TOptionsPage(parent)
{
    setObjectName(QStringLiteral("HeaderFooterPage"));
    SetModified(); // stored on every apply (by the print options page)
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CreateBand(m_header, QStringLiteral("Header"), QStringLiteral("Header")));
    layout->addWidget(CreateBand(m_footer, QStringLiteral("Footer"), QStringLiteral("Footer")));
    layout->addStretch();
}

void THeaderFooterPage::SetStoredBy(TPrintOptionsPage *page) { m_storedBy = page; }

const QList<QPair<QString, QString>> &THeaderFooterPage::Macros()
{
    static const QList<QPair<QString, QString>> macros = {
        {QStringLiteral("Title"), QStringLiteral("$TITLE$")},
        {QStringLiteral("Page Number"), QStringLiteral("$PAGENUM$")},
        {QStringLiteral("Total Page Count"), QStringLiteral("$PAGECOUNT$")},
        {QStringLiteral("Date"), QStringLiteral("$DATE$")},
        {QStringLiteral("Time"), QStringLiteral("$TIME$")},
    };
    return macros;
}

QWidget *THeaderFooterPage::CreateBand(TBand &band, const QString &caption, const QString &prefix)
{
    auto *group = new QGroupBox(caption, this);
    auto *grid = new QGridLayout(group);
    // Each pass builds one grid row of label, edit and macro button, and row a belongs to
    // alignment a.
    for (int a = 0; a < 3; ++a) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(prefix + QLatin1String(cAlignNames[a]));
        // The page filters the edit's events so that eventFilter sees when the edit gains the
        // focus.
        edit->installEventFilter(this);
        auto *button = new QToolButton(group);
        button->setObjectName(prefix + QLatin1String(cAlignNames[a]) + QStringLiteral("Macro"));
        button->setText(QStringLiteral("..."));
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        for (const auto &macro : Macros()) {
            // The macro text is copied into the lambda so each action inserts its own macro at the
            // edit's cursor; choosing "Date", for example, inserts $DATE$.
            const QString text = macro.second;
            QAction *action = menu->addAction(macro.first);
            connect(action, &QAction::triggered, edit, [edit, text] { edit->insert(text); });
        }
        button->setMenu(menu);
        // The button stays disabled until its edit gets the focus, which is when
        // EnableMacroButtonOf turns it on.
        button->setEnabled(false);
        band.Edits[a] = edit;
        band.MacroButtons[a] = button;
        const QString label = a == 1 ? QStringLiteral("Center") : QLatin1String(cAlignNames[a]);
        grid->addWidget(new QLabel(label, group), a, 0);
        grid->addWidget(edit, a, 1);
        grid->addWidget(button, a, 2);
    }
    // The check boxes fill rows 3 and 4, below the three text rows, and their object names take
    // the band prefix, such as "HeaderLine".
    auto addBox = [&](const char *text, const char *name, int row, int column) {
        auto *box = new QCheckBox(QString::fromLatin1(text), group);
        box->setObjectName(prefix + QLatin1String(name));
        grid->addWidget(box, row, column);
        return box;
    };
    band.Line = addBox("&Line", "Line", 3, 0);
    band.Box = addBox("&Box", "Box", 3, 1);
    band.Shadow = addBox("&Shadow", "Shadow", 4, 0);
    band.Mirror = addBox("&Mirror Position", "Mirror", 4, 1);
    band.LineColor = new TOptionColorButton(group);
    band.LineColor->setObjectName(prefix + QStringLiteral("LineColor"));
    band.ShadowColor = new TOptionColorButton(group);
    band.ShadowColor->setObjectName(prefix + QStringLiteral("ShadowColor"));
    grid->addWidget(new QLabel(QStringLiteral("Line Color"), group), 5, 0);
    grid->addWidget(band.LineColor, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Shadow Color"), group), 6, 0);
    grid->addWidget(band.ShadowColor, 6, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

void THeaderFooterPage::FillTexts(TBand &band, const QString &stored)
{
    // Parsed items are grouped by alignment, and several items with the same alignment are joined
    // by one space in a single edit. For example, two left items "A" and "B" show as "A B", and
    // StoredTexts then writes them back as one item.
    QStringList texts[3];
    for (const THeaderFooterItem &item : THeaderFooter::Parse(stored))
        texts[int(item.Align)].append(item.Text);
    for (int a = 0; a < 3; ++a)
        band.Edits[a]->setText(texts[a].join(QLatin1Char(' ')));
}

QString THeaderFooterPage::StoredTexts(const TBand &band)
{
    // Empty edits give no item, so a band that has only a centre text stores one item.
    QList<THeaderFooterItem> items;
    for (int a = 0; a < 3; ++a) {
        const QString text = band.Edits[a]->text();
        if (!text.isEmpty())
            items.append({text, THeaderFooterItem::Alignment(a)});
    }
    return THeaderFooter::Store(items);
}

void THeaderFooterPage::LoadPage()
{
    TPrintSettings s;
    // The whole print settings record is read, but only its header and footer fields are used
    // here.
    GetConfiguration().LoadPrintSettings(s);
    FillTexts(m_header, s.HeaderString);
    FillTexts(m_footer, s.FooterString);
    m_header.Line->setChecked(s.HeaderLine);
    m_header.Box->setChecked(s.HeaderBox);
    m_header.Shadow->setChecked(s.HeaderShadow);
    m_header.Mirror->setChecked(s.HeaderMirrorPosition);
    m_header.LineColor->SetColor(s.HeaderLineColor);
    m_header.ShadowColor->SetColor(s.HeaderShadedColor);
    m_footer.Line->setChecked(s.FooterLine);
    m_footer.Box->setChecked(s.FooterBox);
    m_footer.Shadow->setChecked(s.FooterShadow);
    m_footer.Mirror->setChecked(s.FooterMirrorPosition);
    m_footer.LineColor->SetColor(s.FooterLineColor);
    m_footer.ShadowColor->SetColor(s.FooterShadedColor);
    // At first only the header's left macro button is enabled, as if that edit had the focus.
    EnableMacroButtonOf(m_header.Edits[0]);
}

void THeaderFooterPage::StoreInto(TPrintSettings &s) const
{
    s.HeaderString = StoredTexts(m_header);
    s.HeaderLine = m_header.Line->isChecked();
    s.HeaderBox = m_header.Box->isChecked();
    s.HeaderShadow = m_header.Shadow->isChecked();
    s.HeaderMirrorPosition = m_header.Mirror->isChecked();
    s.HeaderLineColor = m_header.LineColor->Color();
    s.HeaderShadedColor = m_header.ShadowColor->Color();
    s.FooterString = StoredTexts(m_footer);
    s.FooterLine = m_footer.Line->isChecked();
    s.FooterBox = m_footer.Box->isChecked();
    s.FooterShadow = m_footer.Shadow->isChecked();
    s.FooterMirrorPosition = m_footer.Mirror->isChecked();
    s.FooterLineColor = m_footer.LineColor->Color();
    s.FooterShadedColor = m_footer.ShadowColor->Color();
}

TResult<void> THeaderFooterPage::StorePage()
{
    // The print options page calls StoreInto itself and saves the record, so returning success
    // here keeps the same record from being saved a second time.
    if (m_storedBy)
        return {};
    TPrintSettings s;
    // Loading first keeps every print setting this page does not edit as it is stored.
    GetConfiguration().LoadPrintSettings(s);
    StoreInto(s);
    return GetConfiguration().SavePrintSettings(s);
}

void THeaderFooterPage::EnableMacroButtonOf(QLineEdit *edit)
{
    // All six edits are compared, so exactly one button is enabled when edit belongs to the page;
    // a null or foreign edit disables all six.
    for (TBand *band : {&m_header, &m_footer}) {
        for (int a = 0; a < 3; ++a)
            band->MacroButtons[a]->setEnabled(band->Edits[a] == edit);
    }
}

bool THeaderFooterPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-in events are acted on, and every event is still passed on to the base class.
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            EnableMacroButtonOf(edit);
    }
    return TOptionsPage::eventFilter(watched, event);
}
