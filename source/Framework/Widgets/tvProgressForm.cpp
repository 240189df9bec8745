/*
 * A frameless progress window that centres over a visible main window or else on the screen. An
 * optional cancel button runs its handler once, and SetText pushes the text to the screen while
 * the caller's work keeps the thread busy.
 */
#include "tvProgressForm.h"

#include "tvDialogForm.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

namespace {

// This returns the first visible QMainWindow among the top-level widgets, or null when none is
// shown.
QWidget *mainWindow()
{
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
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    ApplyFormLook(this);
    // Closing the window deletes it, so callers must not keep using the pointer after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(cClientWidth, cClientHeight);
    m_text->setGeometry(14, 12, 280, 18);
    m_bar->setGeometry(14, 44, 280, 24);
    m_bar->setTextVisible(false);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // The button spans x 214 to 294; with it shown, the text narrows to 196 so that it ends at
    // 210, before the button.
    m_cancel->setGeometry(214, 8, 80, 26);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Once only: the work ends on its own time, and a second click must not stop the next job.
        const std::function<void()> handler = std::exchange(m_onCancel, {});
        m_cancel->setEnabled(false);
        if (handler)
            handler();
    });
}

void TProgressForm::SetCancelHandler(std::function<void()> handler)
{
    m_onCancel = std::move(handler);
    const bool on = bool(m_onCancel);
    m_cancel->setVisible(on);
    m_cancel->setEnabled(on);
    // An empty handler restores the full 280-pixel text width.
    m_text->setGeometry(14, 12, on ? 196 : 280, 18);
}

void TProgressForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is centred over the main window's frame, so it covers the window that started the
    // work.
    if (QWidget *main = mainWindow()) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
        move(frame.topLeft());
    } else {
        CenterOnScreen(this);
    }
}

void TProgressForm::SetText(const QString &text)
{
    m_text->setText(text);
    m_text->repaint();
    // Events are processed so the new text appears during long work; user input is excluded, so no
    // clicks or keys are handled inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
