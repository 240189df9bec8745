/*
 * Shows the reload behaviour, the new-document defaults and the date/time pattern as combo boxes
 * and a line edit. LoadPage reads them from the configuration and StorePage writes them back. The
 * selected index of each combo box is itself the stored value, so the item order in the
 * constructor must match the meaning of the stored numbers. Typing a pattern refreshes a read-only
 * sample formatted with the current time.
 */
#include "Options/tvApplicationSettingsPage.h"

#include "settings/tvConfiguration.h"
#include "text/TDateTimeFormat.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Creates the combo box without a parent. It is reparented when its layout is installed on the
// page.
QComboBox *makeCombo(const char *name, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

// Clamps a stored index into the item range, so an out-of-range setting still selects an item.
// With three items, 5 selects index 2 and -1 selects index 0.
void selectIndex(QComboBox *combo, int index) { combo->setCurrentIndex(qBound(0, index, combo->count() - 1)); }

} // namespace

TApplicationSettingsPage::TApplicationSettingsPage(QWidget *parent)
    : TOptionsPage(parent)
{
    setObjectName(QStringLiteral("ApplicationSettingsPage"));
    CmbxReloadType = makeCombo("CmbxReloadType", {QStringLiteral("Prompt For Reload"), QStringLiteral("Always Reload"),
                                                  QStringLiteral("Ignore")});
    CmbxLineEnding = makeCombo("CmbxLineEnding", {QStringLiteral("Auto Detect"), QStringLiteral("Windows (CR+LF)"),
                                                  QStringLiteral("Unix/Linux (LF)"), QStringLiteral("Macintosh (CR)")});
    CmbxEncoding = makeCombo("CmbxEncoding", {QStringLiteral("Auto Detect"), QStringLiteral("UTF8"),
                                              QStringLiteral("UTF16 - LE"), QStringLiteral("UTF16 - BE"),
                                              QStringLiteral("ANSI")});
    // The dialect items come from the configuration, so the stored SqlDialect index follows the
    // order of that list.
    CmbxSQLDialect = makeCombo("CmbxSQLDialect", TConfiguration::FillSqlDialects());
    CmbxTagCase = makeCombo("CmbxTagCase", {QStringLiteral("lowercase"), QStringLiteral("UPPERCASE")});

    edDateTime = new QLineEdit;
    edDateTime->setObjectName(QStringLiteral("edDateTime"));
    edSampleDateTime = new QLineEdit;
    edSampleDateTime->setObjectName(QStringLiteral("edSampleDateTime"));
    // The sample is output only. With no focus policy it cannot be clicked or tabbed into.
    edSampleDateTime->setReadOnly(true);
    edSampleDateTime->setFocusPolicy(Qt::NoFocus);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("When Files Are Modified by External Process"), CmbxReloadType);
    form->addRow(QStringLiteral("Default Line Ending Format"), CmbxLineEnding);
    form->addRow(QStringLiteral("Default File Encoding"), CmbxEncoding);
    form->addRow(QStringLiteral("Default SQL Dialect"), CmbxSQLDialect);
    form->addRow(QStringLiteral("Default HTML Tag Case"), CmbxTagCase);

    auto *dateGroup = new QGroupBox(QStringLiteral("Date / Time Format"));
    auto *dateLayout = new QHBoxLayout(dateGroup);
    dateLayout->addWidget(edDateTime, 1);
    dateLayout->addWidget(edSampleDateTime, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(dateGroup);
    layout->addStretch(1);

    // Every change to the pattern reformats the sample at once.
    connect(edDateTime, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
}

void TApplicationSettingsPage::UpdateSample()
{
    // The sample uses the time at the moment it is computed and is not refreshed while the page
    // stays open.
    edSampleDateTime->setText(FormatDateTimePattern(edDateTime->text(), QDateTime::currentDateTime()));
}

void TApplicationSettingsPage::LoadPage()
{
    const TConfiguration &c = GetConfiguration();
    selectIndex(CmbxReloadType, c.ReloadType);
    selectIndex(CmbxLineEnding, c.LineEndings);
    selectIndex(CmbxEncoding, c.Encoding);
    selectIndex(CmbxSQLDialect, c.SqlDialect);
    selectIndex(CmbxTagCase, c.TagCase);
    edDateTime->setText(c.DateTimeFormat);
    // Called directly so the sample is recomputed with the current time on every load, whatever
    // the edit's signals did.
    UpdateSample();
}

TResult<void> TApplicationSettingsPage::StorePage()
{
    TConfiguration &c = GetConfiguration();
    // Indexes are stored unchanged, mirroring selectIndex in LoadPage.
    c.ReloadType = CmbxReloadType->currentIndex();
    c.LineEndings = CmbxLineEnding->currentIndex();
    c.Encoding = CmbxEncoding->currentIndex();
    // Applied to the SQL highlighter the next time the highlighter settings are loaded.
    c.SqlDialect = CmbxSQLDialect->currentIndex();
    c.TagCase = CmbxTagCase->currentIndex();
    c.DateTimeFormat = edDateTime->text();

    // The whole group is saved at exit as well; writing it now keeps it across a crash.
    return c.SaveNow({&Settings::DateTimeFormat, &Settings::Encoding, &Settings::LineEndings, &Settings::ReloadType,
                      &Settings::SqlDialect, &Settings::TagCase});
}
