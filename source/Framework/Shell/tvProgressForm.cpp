/*
 * Provides one shared progress window that deletes itself on close. GetProgressForm creates it on
 * demand and keeps a guarded pointer that empties when the window closes. SetProgressText writes
 * its text line, and each show centres it over the visible main window or, failing that, the
 * screen.
 */
#include "tvProgressForm.h"

#include "tvDialogForm.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>

namespace {

QPointer<TProgressForm> g_progressForm; // the form owns itself (WA_DeleteOnClose)

QWidget *mainWindow()
{
    // The first visible QMainWindow among the top-level widgets wins; hidden ones are skipped.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

TProgressForm::TProgressForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_text(new QLabel(QStringLiteral("::"), this))
    , m_bar(new QProgressBar(this))
{
    ApplyFormLook(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(cClientWidth, cClientHeight);
    m_text->setGeometry(14, 12, 280, 18);
    m_bar->setGeometry(14, 44, 280, 24);
    m_bar->setTextVisible(false);
}

void TProgressForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWidget *main = mainWindow()) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
        move(frame.topLeft());
    } else {
        CenterOnScreen(this);
    }
}

TProgressForm *GetProgressForm()
{
    if (!g_progressForm)
        g_progressForm = new TProgressForm;
    return g_progressForm;
}

void SetProgressText(const QString &text)
{
    TProgressForm *form = GetProgressForm();
    form->textLine()->setText(text);
    form->textLine()->repaint();
    // Only non-input events run, so the new text shows during a long task without handling the
    // user's clicks or keys.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
