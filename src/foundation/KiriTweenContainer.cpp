/*
 * Drives a set of tweens from one repeating timer. Each timeout runs Tick, which calls Update to
 * advance the set, stops the timer if nothing runs any more and then executes OnUpdate. TweenFor
 * only creates or finds a tween; the caller still has to start the tween, and the timer through
 * Start.
 */
#include "foundation/KiriTweenContainer.h"

#include <algorithm>

#include "foundation/KiriCallback.h"
#include "foundation/KiriTween.h"
#include "foundation/LogMng.h"

namespace {
const QString kTweenContainerSender = QStringLiteral("KiriTWC");
}

KiriTweenContainer::KiriTweenContainer(int32_t periodMilliseconds, QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(false);
    m_timer.setInterval(periodMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &KiriTweenContainer::Tick);
}

KiriTweenContainer::~KiriTweenContainer() = default;

int32_t KiriTweenContainer::Count() const { return int32_t(TwDic.size()); }

void KiriTweenContainer::Add(const std::shared_ptr<KiriTween>& tween) {
    if (!tween) return;
    // Membership goes by pointer, so two separate tweens for the same property can both be in the
    // set.
    if (std::find(TwDic.begin(), TwDic.end(), tween) == TwDic.end()) TwDic.push_back(tween);
}

void KiriTweenContainer::Remove(const std::shared_ptr<KiriTween>& tween) {
    const auto it = std::find(TwDic.begin(), TwDic.end(), tween);
    if (it != TwDic.end()) TwDic.erase(it);
}

bool KiriTweenContainer::Update() {
    // A snapshot, so removing finished tweens (or a property write that reaches back into the
    // container) cannot disturb the walk.
    const std::vector<std::shared_ptr<KiriTween>> snapshot = TwDic;
    bool anyRunning = false;
    for (const auto& tween : snapshot) {
        // A tween removed during this walk is still advanced once more, and one added during it
        // waits for the next Update.
        const bool running = tween->UpdateValue();
        if (running) anyRunning = true;
        // A tween that was never started also answers false, so with RemovedFinished set it leaves
        // the set on the first Update.
        if (!running && RemovedFinished) Remove(tween);
    }
    return anyRunning;
}

std::shared_ptr<KiriTween> KiriTweenContainer::TweenFor(QObject* target, const QString& propertyName) {
    for (const auto& tween : TwDic) {
        if (tween->GetTarget() == target &&
            tween->GetPropName().compare(propertyName, Qt::CaseInsensitive) == 0) {
            return tween;
        }
    }
    // The constructor raises before Add is reached, which is why a failed lookup leaves the set
    // unchanged.
    auto tween = std::make_shared<KiriTween>(target, propertyName);
    tween->DurationMiliSec = DefaultDuration;
    tween->TweenType = DefaultTweenType;
    Add(tween);
    return tween;
}

void KiriTweenContainer::Start(int32_t periodMilliseconds) {
    // While the timer is active the new period is ignored; call Stop first to change it.
    if (m_timer.isActive()) return;
    m_timer.setInterval(periodMilliseconds);
    m_timer.start();
    LogMng::AddToLog(kTweenContainerSender, QStringLiteral("Start"));
}

void KiriTweenContainer::Stop() {
    m_timer.stop();
    LogMng::AddToLog(kTweenContainerSender, QStringLiteral("Stop"));
}

void KiriTweenContainer::SetAllDuration(int32_t milliseconds) {
    // Running tweens are affected at once, since the rate is worked out anew on each update: 250
    // ms into a 500 ms tween is 0.5, but after a change to 1000 ms it is 0.25.
    for (const auto& tween : TwDic) tween->DurationMiliSec = milliseconds;
}

void KiriTweenContainer::SetAllTweenType(int32_t type) {
    for (const auto& tween : TwDic) tween->TweenType = type;
}

void KiriTweenContainer::Tick() {
    const bool anyRunning = Update();
    // Stopping comes before OnUpdate, so the callback still runs for the final values and may call
    // Start again without being switched off afterwards.
    if (StopAfterFinishAll && !anyRunning) Stop();
    // Held locally: the owner may replace OnUpdate from inside the callback.
    if (const std::shared_ptr<KiriCallback> callback = OnUpdate) callback->Execute(false);
}
