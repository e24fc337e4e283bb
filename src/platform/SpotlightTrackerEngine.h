#pragma once
// The name search through the desktop indexer, Tracker 3 (libtracker-sparql-3.0): a connection to
// the file miner's endpoint on the session bus, one prepared statement with the keyword bound as
// the value ~kw (never written into the text), answering the pictures (nfo:Image) and folders
// (nfo:Folder) whose nfo:fileName contains the keyword, letter case ignored on both sides, at most
// the request's MaxResults. Answers are read row by row as the store sends them, never waiting on
// the main thread. The first answer comes as two Changed: its first 16 rows (or what came within
// 50 ms) as soon as they are there, then the rest when the answer is complete, followed by
// Completed; afterwards the miner's change notices (a TrackerNotifier) run the statement again and
// the difference to the last answer comes as one Changed (added, removed).
//
// GLib delivers the asynchronous answers and the notices on its default main context, which Qt's
// event loop runs on the main thread (Qt's GLib event dispatcher; where another dispatcher runs,
// a timer of the engine turns the context).
// Threads: main thread only. Failure: Start answers false when no connection or statement can be
// made (logged through PlatformLog); a failed answer ends the search (Completed).
//
// The engine is built in the on-demand part "tracker" (platform/OnDemandLibrary.h), loaded at the
// first search the indexer answers; here are its making and what the rest of the program asks.
#include <QString>

#include <memory>

#include "platform/SpotlightQuery.h"

class SpotlightTrackerEngine {
public:
    // A new engine ("tracker"); null where its part cannot be loaded (logged).
    static std::unique_ptr<SpotlightEngine> Make();
    // Whether the program was built with Tracker 3.
    static bool BuiltIn();
    // The bus name of the file miner: "org.freedesktop.Tracker3.Miner.Files".
    static QString MinerName();
    // The statement's text, with the parameter ~kw and the given limit.
    static QString StatementText(int limit);
};
