/*
 * Shows one check box for each code-insight option and a slider for the completion delay. It loads
 * them from the configuration and stores them back in one update batch. The slider counts whole
 * steps of cDelayStep between cMinDelay and cMaxDelay, and Delay turns a position back into a
 * delay. When the editor module exists, its delay is both the one shown and the one updated on
 * store.
 */
#include "Options/tvCodeInsightPage.h"

#include "Editing/tvEditorModule.h"
#include "settings/TConstNames.h"
#include "settings/tvConfiguration.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

TCodeInsightPage::TCodeInsightPage(QWidget *parent)
    : TOptionsPage(parent)
{
    setObjectName(QStringLiteral("CodeInsightPage"));
    // Captions are indexed like TCodeInsightOption and Switches. The loop reads captions[i] for
    // every switch, so the array needs at least as many entries as Switches.
    const char *const captions[] = {"Enable Code Completion", "Enable Parameter Hints",
                                    "Display Description If Available", "Enable HTML Code Completion",
                                    "Enable CSS Code Completion"};
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < int(Switches.size()); ++i) {
        auto *check = new QCheckBox(QString::fromLatin1(captions[i]));
        check->setObjectName(CodeInsightOptionName(TCodeInsightOption(i)));
        Switches[size_t(i)] = check;
        layout->addWidget(check);
    }

    tbCompletionDelay = new QSlider(Qt::Horizontal);
    tbCompletionDelay->setObjectName(QStringLiteral("tbCompletionDelay"));
    // The slider works in whole steps: its ends are the minimum and maximum delay divided by
    // cDelayStep, and the arrow and page keys each move one step.
    tbCompletionDelay->setRange(cMinDelay / cDelayStep, cMaxDelay / cDelayStep);
    tbCompletionDelay->setSingleStep(1);
    tbCompletionDelay->setPageStep(1);
    tbCompletionDelay->setTickPosition(QSlider::TicksBelow);
    tbCompletionDelay->setTickInterval(1);

    auto *delayGroup = new QGroupBox(QStringLiteral("Delay"));
    auto *delayLayout = new QGridLayout(delayGroup);
    delayLayout->addWidget(tbCompletionDelay, 0, 0, 1, 2);
    delayLayout->addWidget(new QLabel(QStringLiteral("0.1 sec")), 1, 0, Qt::AlignLeft);
    delayLayout->addWidget(new QLabel(QStringLiteral("1.5 sec")), 1, 1, Qt::AlignRight);
    layout->addWidget(delayGroup);
    layout->addStretch(1);
}

// Position times step gives the delay. With a step of 100, position 3 gives 300.
int TCodeInsightPage::Delay() const { return tbCompletionDelay->value() * cDelayStep; }

void TCodeInsightPage::LoadPage()
{
    const TConfiguration &c = GetConfiguration();
    for (int i = 0; i < int(Switches.size()); ++i)
        Switches[size_t(i)]->setChecked(c.HasCodeInsightOption(TCodeInsightOption(i)));
    // The editor services hold the delay in force; before they exist the stored one counts.
    const int delay = EditorModuleExists() ? GetEditorModule().CompletionDelay()
                                           : c.Read(Settings::CompletionDelay);
    // The delay is clamped before dividing, so an out-of-range value lands at an end of the
    // slider. A value between steps is rounded down by the integer division.
    tbCompletionDelay->setValue(qBound(cMinDelay, delay, cMaxDelay) / cDelayStep);
}

TResult<void> TCodeInsightPage::StorePage()
{
    TConfiguration &c = GetConfiguration();
    TIniFileEx::TUpdateGuard batch(c.SettingsFile());
    QList<const TSettingKey *> switches;
    for (int i = 0; i < int(Switches.size()); ++i) {
        c.SetCodeInsightOption(TCodeInsightOption(i), Switches[size_t(i)]->isChecked());
        switches.append(&Settings::CodeInsightOptions[size_t(i)]);
    }
    c.SaveNow(switches);
    // Delay() is always a whole number of steps, so a stored value between steps is replaced by
    // the step below it.
    c.Write(Settings::CompletionDelay, Delay());
    const TResult<void> stored = batch.Commit();
    // Completion and parameter hints share the delay.
    if (EditorModuleExists())
        GetEditorModule().SetCompletionDelay(Delay());
    return stored;
}
