// The compare window on two files: loads both sides, then times Compare until the coloured view
// is built and painted, while a 1 ms timer measures the longest time the event loop did not
// answer (the longest stall). Prints "load_ms=... compare_ms=... stall_ms=... load_stall_ms=...".
//   bench_compare FILE1 FILE2
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "Compare/tvCompareMainForm.h"
#include "Compare/tvCompareSelectForm.h"
#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Gaps between the ticks of a 1 ms timer: the longest is the longest stall of the event loop.
class TStallMeter : public QObject
{
public:
    TStallMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
    }
    void Start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 Stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_compare FILE1 FILE2\n");
        return 2;
    }
    TestEnv::isolateUserConfig();
    TestServices::Get();
    TTestPrompter prompter;
    prompter.OnDialogOf<TCompareSelectForm>([](TCompareSelectForm &) { return int(QDialog::Rejected); });

    auto *form = new TCompareMainForm;
    form->resize(1200, 800);
    form->show();
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();

    TStallMeter meter;
    QElapsedTimer clock;
    // Loading is a call of its own on the window thread: it stalls for as long as it takes.
    clock.start();
    meter.Start();
    bool loaded = false;
    QTimer::singleShot(0, form, [&] {
        loaded = form->LoadSide(0, QString::fromLocal8Bit(argv[1])) && form->LoadSide(1, QString::fromLocal8Bit(argv[2]));
        QTimer::singleShot(0, &settle, &QEventLoop::quit);
    });
    settle.exec();
    const qint64 loadMs = clock.elapsed();
    const qint64 loadStall = meter.Stop();
    if (!loaded) {
        std::fprintf(stderr, "bench_compare: cannot load the files\n");
        return 2;
    }

    bool ok = false;
    QObject::connect(form, &TCompareMainForm::CompareFinished, &settle, [&](bool result) {
        ok = result;
        form->repaint(); // the coloured rows on screen
        settle.quit();
    });
    clock.restart();
    meter.Start();
    QTimer::singleShot(0, form, [form] { form->ExecCompare(); });
    settle.exec();
    const qint64 compareMs = clock.elapsed();
    const qint64 stall = meter.Stop();
    std::printf("load_ms=%lld compare_ms=%lld stall_ms=%lld load_stall_ms=%lld changes=%d ok=%d\n",
                static_cast<long long>(loadMs), static_cast<long long>(compareMs), static_cast<long long>(stall),
                static_cast<long long>(loadStall), form->ChangeCount(), ok ? 1 : 0);
    delete form;
    TestServices::End();
    return ok ? 0 : 1;
}
