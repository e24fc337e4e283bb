#pragma once
// The query of a search folder: a SpotlightQuery that keeps the arrays of the last change it
// passed on (ItemLastAdd, ItemLastChanged, ItemLastRemove) and calls the folder back through
// OnChange and OnComplete. A change that adds and removes nothing is logged and dropped. Logs under
// "TavraSpotlightQuery".
//
// The callbacks hold their folder weakly: once the folder is gone they run nothing. A failure
// inside a callback stays with it (logged).
// Threads: main thread only.
#include <cstdint>
#include <functional>

#include "platform/SpotlightQuery.h"

class TavraSpotlightQuery : public SpotlightQuery {
    Q_OBJECT
public:
    explicit TavraSpotlightQuery(QObject* parent = nullptr);

    const SpotlightItems& ItemLastAdd() const { return LastAdd; }
    const SpotlightItems& ItemLastChanged() const { return LastChange; }
    const SpotlightItems& ItemLastRemove() const { return LastRemove; }
    // Grows by one with each change passed on: the folder merges each change once.
    uint64_t LastChangeNumber() const { return ChangeNumber; }

    // Logs "Stop:" + Query, then stops the engine.
    void Stop() override;

    std::function<void()> OnChange;
    std::function<void()> OnComplete;

    // The event handlers (public so that a test can hand an event to the query itself).
    void Changed(const SpotlightItems& added, const SpotlightItems& changed, const SpotlightItems& removed) override;
    void Completed() override;

private:
    SpotlightItems LastAdd;
    SpotlightItems LastChange;
    SpotlightItems LastRemove;
    uint64_t ChangeNumber = 0;
};
