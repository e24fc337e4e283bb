/*
 * Keeps a picture's edit history in a fixed row of slots, with one index for the current state and
 * another for the state that matches the file. An edit opens a slot with Save, which repeats the
 * current picture, and then puts its result there with ChangePicture; Undo and Redo only move the
 * index. These four compare the caller's key with the stored one before touching a slot, and Lock
 * and UnLock set and clear that key. Log rows and replaced handles are held in locals that outlive
 * the mutex guard.
 */
#include "picturewindow/StackablePicture.h"

#include <QString>

#include <algorithm>
#include <random>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Hook.h"
#include "tasks/CPicture.h"

namespace {
const QString kStackSender = QStringLiteral("StackablePicture");

Hook<StackablePicture::RandomSource> g_random;
std::mutex g_drawMutex;

// The default engine is one static shared by all stacks, so the draw mutex guards its state. Lock
// calls this with its stack's mutex held: an installed source must not call back into that stack.
double NextRandom() {
    const StackablePicture::RandomSource source = g_random.Get();
    // One draw at a time, from the installed source or the engine.
    std::lock_guard lock(g_drawMutex);
    if (source) return source();
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// Log rows are written after the stack's mutex is released: the log may hand work to the main
// thread, which may be waiting for this stack.
struct Pending {
    QString log;
    bool refused = false;
    ~Pending() {
        if (refused) ErrMng::LogError(kStackSender, QStringLiteral("このリソースは現在ロックされています"));
        if (!log.isEmpty()) LogMng::AddToLog(kStackSender, log);
    }
};
}  // namespace

StackablePicture::RandomSource StackablePicture::SetRandomSource(RandomSource source) {
    return g_random.Set(std::move(source));
}

StackablePicture::StackablePicture(const PicturePtr& firstPicture, int32_t undoCount) {
    // An undoCount of 2 gives 3 slots, and -5 gives 1, so slot 0 exists whatever the count and the
    // index 0 is valid from the start.
    m_slots.resize(size_t(std::max(undoCount, 0)) + 1);
    m_slots[0] = std::make_unique<CPicture>(firstPicture);
}

// Defined here because the header only declares CPicture, and unique_ptr needs the complete type
// to delete it.
StackablePicture::~StackablePicture() = default;

// Only compares; the caller sets the refusal flag, since the row may not be written under the
// mutex. Key 0 passes on a free stack because the stored key is 0 then.
bool StackablePicture::acceptKey(int32_t key) const { return key == m_accessKey; }

void StackablePicture::moveOff(CPicture* state) {
    // The state stays in memory while the budget has room and is written out first when the
    // registry needs memory: an undo then finds it at once, and a picture that is never needed
    // again is never written.
    if (state) state->Release();
}

void StackablePicture::Save(int32_t key) {
    // Must be declared before the lock: locals go in reverse order, so the mutex is released first
    // and the destructor logs afterwards.
    Pending pending;
    std::lock_guard lock(m_mutex);
    if (!acceptKey(key)) {
        pending.refused = true;
        return;
    }
    CPicture* current = m_slots[size_t(m_crIndex)].get();
    if (!current) return;
    // Fetched before the state is moved off, and before any slot changes, so a failed read leaves
    // the history as it was.
    const PicturePtr picture = current->Picture(true);
    if (!picture) return;
    current->SetReloadable(false);
    moveOff(current);
    auto next = std::make_unique<CPicture>(picture);
    const int32_t last = int32_t(m_slots.size()) - 1;
    // With three slots, saving at index 0 of A, B, C gives A, A, empty and index 1. Saving at
    // index 2 gives B, C, C, and the index stays 2.
    if (m_crIndex < last) {
        ++m_crIndex;
        m_slots[size_t(m_crIndex)] = std::move(next);
        // A new line of edits: the states after it belonged to the abandoned line.
        for (size_t i = size_t(m_crIndex) + 1; i < m_slots.size(); ++i) m_slots[i].reset();
        // The index has already moved: after a save from 0 to 1, a clean mark at 1 or 2 is gone
        // while one at 0 stays.
        if (m_cleanIndex >= m_crIndex) m_cleanIndex = -1;
    } else {
        m_slots.erase(m_slots.begin());
        m_slots.push_back(std::move(next));
        // The oldest state went: a clean one among the rest moved down with them.
        if (m_cleanIndex >= 0) --m_cleanIndex;
    }
}

PicturePtr StackablePicture::Picture() {
    std::lock_guard lock(m_mutex);
    CPicture* current = m_slots[size_t(m_crIndex)].get();
    return current ? current->Picture(true) : nullptr;
}

void StackablePicture::Undo(int32_t key) {
    Pending pending;
    std::lock_guard lock(m_mutex);
    if (!acceptKey(key)) {
        pending.refused = true;
        return;
    }
    if (m_crIndex == 0) return;
    // The slot keeps its handle, which is what Redo returns to; a later Save empties it.
    moveOff(m_slots[size_t(m_crIndex)].get());
    --m_crIndex;
}

void StackablePicture::Redo(int32_t key) {
    Pending pending;
    std::lock_guard lock(m_mutex);
    if (!acceptKey(key)) {
        pending.refused = true;
        return;
    }
    const size_t next = size_t(m_crIndex) + 1;
    // Slots past the newest state are empty, so both the end of the row and an empty slot mean
    // there is nothing to redo.
    if (next >= m_slots.size() || !m_slots[next]) return;
    moveOff(m_slots[size_t(m_crIndex)].get());
    ++m_crIndex;
}

bool StackablePicture::EnableUndo() const {
    std::lock_guard lock(m_mutex);
    return m_crIndex != 0;
}

bool StackablePicture::EnableRedo() const {
    std::lock_guard lock(m_mutex);
    const size_t next = size_t(m_crIndex) + 1;
    return next < m_slots.size() && m_slots[next] != nullptr;
}

void StackablePicture::ChangePicture(int32_t key, const PicturePtr& picture) {
    Pending pending;
    std::unique_ptr<CPicture> dropped;  // freed after the mutex
    std::lock_guard lock(m_mutex);
    if (!acceptKey(key)) {
        pending.refused = true;
        return;
    }
    if (!picture) return;
    // Only the current slot changes; states after it stay available to Redo.
    dropped = std::exchange(m_slots[size_t(m_crIndex)], std::make_unique<CPicture>(picture));
    if (m_cleanIndex == m_crIndex) m_cleanIndex = -1;
}

void StackablePicture::Release() {
    std::lock_guard lock(m_mutex);
    moveOff(m_slots[size_t(m_crIndex)].get());
}

int32_t StackablePicture::Width() const {
    std::lock_guard lock(m_mutex);
    const CPicture* current = m_slots[size_t(m_crIndex)].get();
    return current ? current->Width() : 0;
}

int32_t StackablePicture::Height() const {
    std::lock_guard lock(m_mutex);
    const CPicture* current = m_slots[size_t(m_crIndex)].get();
    return current ? current->Height() : 0;
}

int32_t StackablePicture::Lock() {
    Pending pending;
    std::lock_guard lock(m_mutex);
    if (m_accessKey != 0) {
        pending.log = QStringLiteral("ロック失敗（既にロックされています）：") + QString::number(m_accessKey);
        return 0;
    }
    // The clamp keeps the key in range: 0.0 gives 1, never the 0 that means free, and a source
    // answering 1.0 gives 10000 instead of 10001.
    const double r = std::clamp(NextRandom(), 0.0, 0.9999999999);
    m_accessKey = int32_t(r * 10000.0) + 1;
    // An edit chain starts from the current state: it must stay until the chain has its copy.
    for (const auto& slot : m_slots)
        if (slot) slot->SetReloadable(false);
    pending.log = QStringLiteral("ロックします：") + QString::number(m_accessKey);
    return m_accessKey;
}

void StackablePicture::UnLock(int32_t key) {
    Pending pending;
    std::lock_guard lock(m_mutex);
    // A key that does not match leaves the present holder's lock in place, without a log row.
    if (key != m_accessKey) return;
    pending.log = QStringLiteral("ロック解除：") + QString::number(key);
    m_accessKey = 0;
}

bool StackablePicture::IsLocked() const {
    std::lock_guard lock(m_mutex);
    return m_accessKey != 0;
}

void StackablePicture::MarkReloadable() {
    std::lock_guard lock(m_mutex);
    // A single state at index 0 is required, redo states included: after an undo back to 0 the
    // later slots are still filled, and the mark is not set.
    if (m_accessKey != 0 || m_crIndex != 0) return;
    for (size_t i = 1; i < m_slots.size(); ++i)
        if (m_slots[i]) return;
    if (m_slots[0]) m_slots[0]->SetReloadable(true);
}

bool StackablePicture::CurrentDropped() const {
    std::lock_guard lock(m_mutex);
    const CPicture* current = m_slots[size_t(m_crIndex)].get();
    return current && current->Dropped();
}

void StackablePicture::RestoreDropped(const PicturePtr& picture) {
    std::unique_ptr<CPicture> dropped;  // freed after the mutex
    std::lock_guard lock(m_mutex);
    CPicture* current = m_slots[size_t(m_crIndex)].get();
    if (!picture || !current || !current->Dropped()) return;
    // Read from the old handle before it is replaced, so the new one can carry the mark on. While
    // a key is out it is not carried, as an edit is starting from this state.
    const bool reloadable = current->IsReloadable() && m_accessKey == 0;
    dropped = std::exchange(m_slots[size_t(m_crIndex)], std::make_unique<CPicture>(picture));
    if (reloadable) m_slots[size_t(m_crIndex)]->SetReloadable(true);
}

void StackablePicture::MarkClean() {
    std::lock_guard lock(m_mutex);
    // Only the index is stored, so Save and ChangePicture must adjust it whenever slots shift or
    // are replaced.
    m_cleanIndex = m_slots[size_t(m_crIndex)] ? m_crIndex : -1;
}

bool StackablePicture::IsAtClean() const {
    std::lock_guard lock(m_mutex);
    return m_cleanIndex >= 0 && m_cleanIndex == m_crIndex;
}

int32_t StackablePicture::CurrentIndex() const {
    std::lock_guard lock(m_mutex);
    return m_crIndex;
}

int32_t StackablePicture::SlotCount() const {
    std::lock_guard lock(m_mutex);
    return int32_t(m_slots.size());
}

bool StackablePicture::HasStateAt(int32_t index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && size_t(index) < m_slots.size() && m_slots[size_t(index)] != nullptr;
}

int32_t StackablePicture::StateIDAt(int32_t index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || size_t(index) >= m_slots.size() || !m_slots[size_t(index)]) return -1;
    // Each handle has its own ID, so a changed answer for the current slot shows a caller that a
    // Save or ChangePicture took effect.
    return m_slots[size_t(index)]->ID();
}
