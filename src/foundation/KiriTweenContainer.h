#pragma once
// A repeating timer that owns a set of tweens, advances all of them on every tick, switches
// itself off after the tick on which no tween runs any more (StopAfterFinishAll) and runs
// OnUpdate after every tick so that the owner can repaint. Made switched off; Start runs it.
//
// The container owns its tweens (shared with whoever asked TweenFor); tweens hold their targets
// weakly. Main thread only.
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class KiriCallback;
class KiriTween;

class KiriTweenContainer : public QObject {
    Q_OBJECT
public:
    explicit KiriTweenContainer(int32_t periodMilliseconds, QObject* parent = nullptr);
    ~KiriTweenContainer() override;

    int32_t Count() const;
    // Adding a tween already in the set changes nothing; null is ignored.
    void Add(const std::shared_ptr<KiriTween>& tween);
    void Remove(const std::shared_ptr<KiriTween>& tween);
    // Advances every tween; answers whether any is still running.
    bool Update();
    // The tween of the set for this target and property name (letter case ignored), else a new
    // one with the default duration and curve, added to the set. A null target finds a tween of
    // that name whose target has gone. Raises NilObjectException (null target, nothing found) or
    // KeyNotFoundException (no such property); the set is then unchanged.
    std::shared_ptr<KiriTween> TweenFor(QObject* target, const QString& propertyName);
    // Switches to repeating mode with the period and logs "Start"; nothing when already running.
    void Start(int32_t periodMilliseconds);
    // Switches the timer off and logs "Stop", every time.
    void Stop();
    void SetAllDuration(int32_t milliseconds);
    void SetAllTweenType(int32_t type);

    // The timer's action: advance, stop when nothing runs (StopAfterFinishAll), then OnUpdate
    // (its errors are swallowed). Public so that tests can tick by hand.
    void Tick();

    bool IsRunning() const { return m_timer.isActive(); }
    int32_t Period() const { return m_timer.interval(); }

    bool RemovedFinished = false;
    bool StopAfterFinishAll = true;
    int32_t DefaultDuration = 500;
    int32_t DefaultTweenType = 0;
    std::shared_ptr<KiriCallback> OnUpdate;

protected:
    // The set, in insertion order; identity decides membership.
    std::vector<std::shared_ptr<KiriTween>> TwDic;

private:
    QTimer m_timer;
};
