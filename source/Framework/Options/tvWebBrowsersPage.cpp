/*
 * Shows one path edit with a browse button for each of the five browser slots. Each text change
 * checks whether the dequoted path names an existing file. If it does not, the edit gets a red
 * background and a dynamic property that IsMarkedInvalid reads. LoadPage fills the edits from the
 * configuration. StorePage writes each trimmed text back, saves the five browser keys as one group
 * and then asks the host's run commands to refresh their browser actions.
 */
#include "Options/tvWebBrowsersPage.h"

#include "Running/tvRunCommands.h"
#include "Host/ICommandHost.h"
#include "settings/TBrowserDiscovery.h"
#include "settings/tvConfiguration.h"
#include "Widgets/IPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Both markMissing, which sets it, and IsMarkedInvalid, which reads it, use this property name.
const char *const cInvalidProperty = "ambrixInvalid";

} // namespace

// Programs on this system carry no extension, so the dialogs list every file.
QString TWebBrowsersPage::FileFilter() { return QStringLiteral("Application (*)"); }

TWebBrowsersPage::TWebBrowsersPage(ICommandHost *mainForm, QWidget *parent)
    : TOptionsPage(parent)
    , m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("WebBrowsersPage"));
    const char *const captions[cSlotCount] = {"Internet Explorer:", "Firefox:", "Chrome:", "Opera:", "Safari:"};
    const char *const names[cSlotCount] = {"edInternetExplorer", "edFirefox", "edChrome", "edOpera", "edSafari"};
    auto *layout = new QFormLayout(this);
    for (int slot = 0; slot < cSlotCount; ++slot) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(names[slot]));
        // Edits, captions and names all use the slot index, so Edits[2] is the Chrome row.
        Edits[size_t(slot)] = edit;
        auto *browse = new QToolButton;
        browse->setText(QStringLiteral("..."));
        connect(browse, &QToolButton::clicked, this, [this, edit] {
            TFileQuestion question;
            question.Parent = this;
            question.Path = edit->text();
            question.Filter = FileFilter();
            // Only the first chosen name counts; a cancelled dialog yields an empty string and
            // leaves the edit unchanged.
            const QString chosen = Prompter().OpenFileNames(question).value(0);
            if (!chosen.isEmpty())
                edit->setText(QDir::toNativeSeparators(chosen));
        });
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { markMissing(edit); });
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        layout->addRow(QString::fromLatin1(captions[slot]), row);
    }
}

bool TWebBrowsersPage::IsMarkedInvalid(const QLineEdit *edit) { return edit->property(cInvalidProperty).toBool(); }

void TWebBrowsersPage::markMissing(QLineEdit *edit)
{
    // Such a path is not taken on Apply; the colour says so beforehand.
    const QString path = DequoteCommand(edit->text().trimmed());
    // An empty edit is never marked, so a slot can be cleared without turning it red.
    const bool invalid = !path.isEmpty() && !QFileInfo(path).isFile();
    edit->setProperty(cInvalidProperty, invalid);
    // The palette is rebuilt from the parent's on every check, so a path that becomes valid drops
    // the red again.
    QPalette palette = edit->parentWidget() ? edit->parentWidget()->palette() : QApplication::palette();
    if (invalid)
        palette.setColor(QPalette::Base, Qt::red);
    edit->setPalette(palette);
}

void TWebBrowsersPage::LoadPage()
{
    const TConfiguration &c = GetConfiguration();
    for (int slot = 0; slot < cSlotCount; ++slot)
        Edits[size_t(slot)]->setText(c.WebBrowser(slot));
}

TResult<void> TWebBrowsersPage::StorePage()
{
    TConfiguration &c = GetConfiguration();
    QList<const TSettingKey *> group;
    for (int slot = 0; slot < cSlotCount; ++slot) {
        // A path to a missing file leaves the slot as it was.
        c.SetWebBrowser(slot, Edits[size_t(slot)]->text().trimmed());
        group.append(&Settings::WebBrowsers[size_t(slot)]);
    }
    // The five keys are saved together, and the browser actions are refreshed whether or not
    // saving succeeded; the save's result is what the page reports.
    const TResult<void> stored = c.SaveNow(group);
    if (m_mainForm)
        if (TRunCommands *commands = m_mainForm->Part<TRunCommands>())
            commands->UpdateBrowserActions();
    return stored;
}
