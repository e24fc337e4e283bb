#pragma once
// The music of a slide show: one file played from its start, looping, through Qt's multimedia
// (QMediaPlayer with QAudioOutput). The player is built in the on-demand part "slidemusic"
// (platform/OnDemandLibrary.h), loaded at the first show with music, so that a start maps none of
// Qt Multimedia's libraries. Main thread only.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

class SlideMusic {
public:
    virtual ~SlideMusic() = default;
    // Plays the file from its start, looping. `unplayable` is called on the main thread when the
    // player finds that the file cannot be played (an error, or no media it knows).
    virtual void Play(const QString& path, std::function<void()> unplayable) = 0;
    virtual void Stop() = 0;
    // The controller's parts: pause or go on, a step of kStepMs back (-1) or on (+1) within the
    // file (looping round), the volume from 0 to 1.
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;
    virtual void Step(int direction) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    static constexpr int64_t kStepMs = 5000;
    // The QMediaPlayer, for a look at its state.
    virtual QObject* Player() const = 0;

    // A new player; null where the part cannot be loaded (logged).
    static std::unique_ptr<SlideMusic> Make();
};
