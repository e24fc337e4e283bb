// The slide show's music over Qt Multimedia, in the on-demand part "slidemusic".
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>

#include "slideshow/SlideMusic.h"

namespace {

// Load errors and invalid media both end in the one callback given to Play, so a single bad file
// may call it more than once.
class SlideMusicPlayer final : public SlideMusic {
public:
    SlideMusicPlayer() {
        m_player.setAudioOutput(&m_audio);
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player, [this](QMediaPlayer::Error error, const QString&) {
            if (error != QMediaPlayer::NoError) Unplayable();
        });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) Unplayable();
        });
    }

    // The callback is dropped before the stop, so nothing the player reports while being torn down
    // reaches the caller.
    ~SlideMusicPlayer() override {
        m_unplayable = nullptr;
        m_player.stop();
    }

    void Play(const QString& path, std::function<void()> unplayable) override {
        // Stored before the source is set, since setting it may already report a failure.
        m_unplayable = std::move(unplayable);
        m_player.setLoops(QMediaPlayer::Infinite);
        m_player.setSource(QUrl::fromLocalFile(path));
        m_player.play();
    }

    void Stop() override { m_player.stop(); }

    // Resuming is a plain play, so false also starts a player that was stopped rather than paused.
    void SetPaused(bool paused) override {
        if (paused) m_player.pause();
        else m_player.play();
    }
    bool Paused() const override { return m_player.playbackState() == QMediaPlayer::PausedState; }

    void Step(int direction) override {
        const qint64 length = m_player.duration();
        qint64 at = m_player.position() + (direction < 0 ? -kStepMs : kStepMs);
        // Wraps at both ends; the length is added because % keeps a negative sign. With a length
        // of 60000, -2000 becomes 58000 and 61000 becomes 1000. While the length is unknown (0)
        // nothing wraps and only the lower bound below holds.
        if (length > 0) at = ((at % length) + length) % length;
        m_player.setPosition(std::max<qint64>(0, at));
    }

    void SetVolume(float volume) override { m_audio.setVolume(std::clamp(volume, 0.0f, 1.0f)); }
    float Volume() const override { return m_audio.volume(); }

    QObject* Player() const override { return const_cast<QMediaPlayer*>(&m_player); }

private:
    void Unplayable() {
        // Empty until the first Play.
        if (m_unplayable) m_unplayable();
    }

    // The output first: the player, made after it, goes before it and never outlives what it plays into.
    QAudioOutput m_audio;
    QMediaPlayer m_player;
    std::function<void()> m_unplayable;
};

}  // namespace

// The part's entry: a new player, the caller's to delete.
extern "C" __attribute__((visibility("default"))) SlideMusic* TavraSlideMusicNew() { return new SlideMusicPlayer; }
