#pragma once

#include "Options/tvOptionsPage.h"

#include <array>

class QCheckBox;
class QSlider;

// The code-insight switches and the delay before completion lists and parameter hints appear.
class TCodeInsightPage : public TOptionsPage
{
public:
    static constexpr int cMinDelay = 100;
    static constexpr int cMaxDelay = 1500;
    static constexpr int cDelayStep = 100;

    explicit TCodeInsightPage(QWidget *parent = nullptr);

    void LoadPage() override;
    TResult<void> StorePage() override;

    // By TCodeInsightOption.
    std::array<QCheckBox *, 5> Switches{};
    // In steps of cDelayStep milliseconds.
    QSlider *tbCompletionDelay = nullptr;
    int Delay() const; // milliseconds
};
