#pragma once

#include "Shell/tvCustomMainForm.h"

// The product's main window: names the product and its commands on top of the framework window.
class TMainForm : public TCustomMainForm
{
    Q_OBJECT
public:
    explicit TMainForm(TServices &services, QWidget *parent = nullptr);
};
