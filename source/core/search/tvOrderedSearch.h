#pragma once

#include "TSearcher.h"

#include <QString>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Searches files on several threads and hands each file's outcome back on the calling thread in
// the order the files were added, so that a run on many cores reports exactly what a run on one
// reports, in the same order. Each worker has its own searcher, set up by prepare.
//
// The calling thread adds files (from a folder walk) and, while it adds and at the end, delivers
// the outcomes that are ready. Deliver returning false ends the run: files not yet delivered are
// dropped, and the workers stop after their current file. An error thrown while a worker searches
// is thrown again on the calling thread when that file's turn to be delivered comes.
template <class Outcome>
class TOrderedSearch
{
public:
    using Prepare = std::function<void(TSearcher &searcher)>;
    using Search = std::function<Outcome(TSearcher &searcher, const QString &path)>; // on a worker
    using Deliver = std::function<bool(const QString &path, Outcome &&outcome)>;      // calling thread

    // jobs < 1 counts as 1: one worker thread beside the calling thread.
    TOrderedSearch(int jobs, Prepare prepare, Search search, Deliver deliver)
        : m_search(std::move(search))
        , m_deliver(std::move(deliver))
    {
        const int workers = std::max(1, jobs);
        m_workers.reserve(size_t(workers));
        for (int i = 0; i < workers; ++i)
            m_workers.emplace_back([this, prepare] { work(prepare); });
    }

    ~TOrderedSearch()
    {
        Stop();
        for (std::thread &worker : m_workers)
            worker.join();
    }

    TOrderedSearch(const TOrderedSearch &) = delete;
    TOrderedSearch &operator=(const TOrderedSearch &) = delete;

    // Queues a file and delivers what is ready; false once the run has ended.
    bool Add(const QString &path)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return false;
            m_slots.push_back(Slot{path, std::nullopt, nullptr, false});
        }
        m_workReady.notify_one();
        return deliverReady(false);
    }

    // Waits for the files added and delivers them; false when the run ended early.
    bool Finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_noMoreFiles = true;
        }
        m_workReady.notify_all();
        return deliverReady(true);
    }

    // Ends the run from any thread: nothing more is delivered.
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_workReady.notify_all();
        m_slotDone.notify_all();
    }

private:
    struct Slot
    {
        QString path;
        std::optional<Outcome> outcome;
        std::exception_ptr error;
        bool done;
    };

    void work(const Prepare &prepare)
    {
        TSearcher searcher;
        bool prepared = false;
        std::exception_ptr prepareError;
        try {
            prepare(searcher);
            prepared = true;
        } catch (...) {
            prepareError = std::current_exception();
        }
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_workReady.wait(lock, [this] { return m_stopped || m_next < m_first + m_slots.size() || m_noMoreFiles; });
            if (m_stopped || m_next >= m_first + m_slots.size())
                return;
            const size_t index = m_next++;
            const QString path = m_slots[index - m_first].path;
            lock.unlock();
            std::optional<Outcome> outcome;
            std::exception_ptr error = prepareError;
            if (prepared) {
                try {
                    outcome.emplace(m_search(searcher, path));
                } catch (...) {
                    error = std::current_exception();
                }
            }
            lock.lock();
            if (m_stopped)
                return;
            // The slot is still there: only delivered slots leave the front.
            Slot &slot = m_slots[index - m_first];
            slot.outcome = std::move(outcome);
            slot.error = error;
            slot.done = true;
            if (index == m_first)
                m_slotDone.notify_all();
        }
    }

    // Delivers finished files from the front; with wait, until every file added is delivered.
    bool deliverReady(bool wait)
    {
        for (;;) {
            Slot slot;
            {
                std::unique_lock lock(m_mutex);
                if (wait)
                    m_slotDone.wait(lock, [this] { return m_stopped || m_slots.empty() || m_slots.front().done; });
                if (m_stopped)
                    return false;
                if (m_slots.empty() || !m_slots.front().done)
                    return true;
                slot = std::move(m_slots.front());
                m_slots.pop_front();
                ++m_first;
            }
            if (slot.error) {
                Stop();
                std::rethrow_exception(slot.error);
            }
            if (!m_deliver(slot.path, std::move(*slot.outcome))) {
                Stop();
                return false;
            }
        }
    }

    Search m_search;
    Deliver m_deliver;
    std::vector<std::thread> m_workers;

    std::mutex m_mutex;
    std::condition_variable m_workReady; // a file was added, the files ended, or the run stopped
    std::condition_variable m_slotDone;  // the front file is done, or the run stopped
    std::deque<Slot> m_slots;            // added and not yet delivered, in order
    size_t m_first = 0;                  // index of m_slots.front() among all files added
    size_t m_next = 0;                   // index of the next file for a worker
    bool m_noMoreFiles = false;
    bool m_stopped = false;
};
