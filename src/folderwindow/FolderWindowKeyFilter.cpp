/*
 * Holds each key against one record of the last key and its time, written after the handler
 * returned.
 */
#include "folderwindow/FolderWindowKeyFilter.h"

#include "framework/Clock.h"

namespace {
// The last key passed on and when, in microseconds (whatever the name says).
QString g_keyFilterLastKey;
double g_keyFilterLastTimeMs = 0;
}  // namespace

bool FolderWindowKeyFilter::Pass(const QString& key, const std::function<void()>& send) {
    if (key.compare(g_keyFilterLastKey, Qt::CaseInsensitive) == 0 &&
        Microseconds() - g_keyFilterLastTimeMs < kRepeatGapUs)
        return false;
    // An empty send still counts as passed and is recorded. A Pass called from within send is
    // compared with the older record.
    if (send) send();
    g_keyFilterLastKey = key;
    g_keyFilterLastTimeMs = Microseconds();
    return true;
}

QString FolderWindowKeyFilter::LastKey() { return g_keyFilterLastKey; }

double FolderWindowKeyFilter::LastTimeMs() { return g_keyFilterLastTimeMs; }

void FolderWindowKeyFilter::Reset() {
    g_keyFilterLastKey.clear();
    g_keyFilterLastTimeMs = 0;
}
