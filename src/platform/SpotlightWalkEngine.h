#pragma once
// Our own name search where the desktop indexer is not running: a walk of the home folder (or the
// request's root) through the framework's listing, a job on the program's pool per folder, a few
// at a time. It stays on the root's file system, enters no hidden folder and no symbolic link,
// enters each folder once (a bind mount that loops is left at its second sight), skips folders it
// cannot read, and reports the folders and pictures whose name contains the keyword, letter case
// ignored and every character taken literally. Hidden items are not reported.
//
// Results go to the main thread in batches (one queued call drains what the jobs found since
// the last one), then Completed once when the walk has ended, also when it stopped at the
// request's MaxResults. Stop ends the walk: the jobs not begun are dropped, the ones under way
// waited for, and nothing more is delivered.
//
// Threads: Start and Stop on the main thread; the sink runs there. The walk's jobs touch only the
// shared state below.
#include <memory>

#include "framework/ParallelJobs.h"
#include "platform/SpotlightQuery.h"

class SpotlightWalkEngine : public SpotlightEngine {
public:
    SpotlightWalkEngine();
    ~SpotlightWalkEngine() override;
    bool Start(const SpotlightRequest& request, Sink sink) override;
    void Stop() override;
    QString Name() const override { return QStringLiteral("walk"); }

    // How many folders the walk lists at a time (at least 1).
    static int ThreadCount();

    struct State;

private:
    std::shared_ptr<State> m_state;
    ParallelJobs::Group m_jobs;  // the walk's jobs; the last member, so it goes first
};
