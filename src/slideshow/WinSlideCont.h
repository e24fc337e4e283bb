#pragma once
// The controller palette "コントローラ" of a running show: back, forward, end, stop or resume, pick
// ("PickUp"), the slides' names (PopPicName) and the music bar (MPBgm). A tool window kept on top.
// Its cursor is the hand over its body and the arrow over the pop-up and the music row.
// It opens 10 pixels in from the bottom-right corner of the primary screen; ShowIntoScreen puts
// it flush into that corner; when the pointer leaves it, it hides, parked below the screen during
// a full-screen show. Where windows cannot be placed (Wayland) it stays shown where it is.
//
// Placement counts the window frame, so the whole palette is on the screen. During a show it is
// the player's transient window (a tool window kept above it, also above a full-screen player),
// raised whenever it comes back. While the show runs a close request (a close box the window
// manager adds) only hides it: it closes with the player.
//
// Music: SlideMusic (Qt's media player, loaded at the first show with music), looping. The
// "ＢＧＭ：" row is its controller: pause or play, a step back, a step on, the file's name (or
// what went wrong, elided to the row with the whole text as its tooltip) and the speaker, whose
// click opens the volume slider. A missing or unplayable file is told once in that row and
// logged under "WinSlideCont"; the show goes on silent.
// Main thread only; reached through Instance().
#include "framework/Runtime.h"
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "foundation/FadingWindow.h"

class QComboBox;
class QLabel;
class SlideMusic;
class QSlider;
class QToolButton;

class WinSlideCont : public FadingWindow, public RuntimeCounted<WinSlideCont> {
    Q_OBJECT
public:
    static WinSlideCont* Instance();
    static WinSlideCont* Existing();

    WinSlideCont();
    ~WinSlideCont() override;

    void PopPicName_AddRow(const QString& name);
    void PopPicName_AddRows(const QStringList& names);
    void PopPicName_SetListIndex(int index);
    int PopPicNameCount() const;
    int PopPicNameIndex() const;
    void PopPicName_MouseEnter();
    void PopPicName_MouseExit();
    void MPBgm_MouseEnter();
    void MPBgm_MouseExit();
    // Deactivated, the palette hides at once, without a fade.
    void Event_Deactivate();

    void BBack_Action();
    void BNext_Action();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();

    void PlayMusic(const QString& path);
    void StopMusic();
    // The music controller's parts (idle without music).
    void MPBgm_PlayPause();
    void MPBgm_Step(int direction);
    void MPBgm_SetVolume(int percent);
    bool MusicPaused() const;
    int MusicVolume() const;  // percent; 100 without music
    // The note as shown (elided to the row); MusicNote is the whole text.
    QString ShownMusicNote() const;
    // Makes the palette the running player's transient window and raises it.
    void KeepAbovePlayer();
    // The music's player (a QMediaPlayer) once a show has played music; null before.
    QObject* MPBgm() const;
    QString MusicNote() const;

    void ShowIntoScreen();
    void HideOutOfScreen();
    // Whether this display lets the program place windows (not on Wayland).
    static bool CanPlaceWindows();

protected:
    void Event_Open() override;
    // Refuses (and hides) while a show runs: the palette closes with its player.
    bool Event_CancelClose() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PopPicName_Change(int index);
    void TellMusic(const QString& text);
    void SetNote(const QString& text);
    void UpdateMusicControls();
    // Its frame flush with the primary screen's bottom-right corner, `margin` pixels in.
    void PlaceInCorner(int margin);

    QToolButton* m_back = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_end = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_pick = nullptr;
    QComboBox* m_pop = nullptr;
    QLabel* m_bgmNote = nullptr;
    QToolButton* m_bgmPlay = nullptr;
    QToolButton* m_bgmBack = nullptr;
    QToolButton* m_bgmStep = nullptr;
    QToolButton* m_bgmSpeaker = nullptr;
    QWidget* m_volumePopup = nullptr;
    QSlider* m_volume = nullptr;
    QString m_note;
    // The margin of the last corner placement, kept while the frame is learnt; -1 once moved away.
    int m_cornerMargin = -1;
    // The player the palette was last mapped above (its transient parent on the screen).
    QPointer<QWidget> m_mappedAbove;
    std::unique_ptr<SlideMusic> m_music;
    bool UserAction = false;
    bool m_settingRow = false;
    bool m_told = false;
    QPoint MDownPoint;
};
