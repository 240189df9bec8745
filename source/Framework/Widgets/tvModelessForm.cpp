/*
 * A stay-on-top tool window base: it is centred on its first show only and fades while inactive,
 * with both the show and the activation-change handlers setting the opacity.
 */
#include "tvModelessForm.h"

#include "tvDialogForm.h"

#include <QEvent>

TModelessForm::TModelessForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    ApplyFormLook(this);
    resize(cWidth, cHeight);
}

void TModelessForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) { // later shows keep where the user moved it
        CenterOnScreen(this);
        m_placed = true;
    }
    // The opacity is set at show time as well, since a window shown without focus gets no
    // activation change first.
    setWindowOpacity(isActiveWindow() ? 1.0 : cInactiveOpacity);
}

void TModelessForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // 175 / 255 is about 0.69, so an inactive window stays readable.
    if (event->type() == QEvent::ActivationChange)
        setWindowOpacity(isActiveWindow() ? 1.0 : cInactiveOpacity);
}
