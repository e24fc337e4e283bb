#pragma once
// The slide-show player "タヴラスライドショー": one at a time, reached through Instance().
//
// SetSlidePreferences applies the settings dictionary, SetSlideWithTavraFolder makes one slide of
// every file of the folder but folders and programs ("APPL", .desktop files, and executables that
// are ELF binaries or "#!" scripts: the execute bit alone, as FAT cards carry it, is no program), and
// StartSlide shows the first slide that opens, full screen on the primary screen or in a window,
// arms the slide timer and starts the music. StartSlideWithFiles does both for a list of files
// without holding up the main thread: a worker checks the files in order only until one opens,
// and the show starts with it (ShowStarted); the rest are then checked on the pool's threads and
// listed a part per turn of the event loop. Once all are listed (ShowPrepared) the show has the
// same slides, rows, index and status as the two calls would have given it. Moving on from the
// last slide listed while the rest is still being listed waits for the next one rather than
// ending the show. Slides move on by the slide timer (automatic) or by
// keys: left arrow back, Return pause or resume, Escape ends, any other key forward. A click ends
// the show. The menu's "閉じる" (Ctrl+W, "FileClose") ends the show and its "タヴラを終了" (Ctrl+Q)
// quits: the player window carries those items' keys, its menu bar being hidden. Between slides runs the slide's transition (SlideEffectMaker). The next slide is
// composed ahead on a worker at the show's size (SlidePrefetch).
//
// FinishSlide(status) runs once: it writes the picks into the pickup "スライドのピックアップ",
// opens it, logs "スライドショーはスターテス<n>で終了しました。" under "WinSV" and closes the window
// and its palette. Status 0 normal end, 1 no slide opens, 2 cancelled, 3 an error.
// Main thread only.
#include "framework/Runtime.h"
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "commands/MenuHandlerOwner.h"
#include "framework/Color.h"
#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "foundation/FadingWindow.h"
#include "platform/QTEffectSequence.h"
#include "slideshow/SlideData.h"
#include "slideshow/SlideEffectMaker.h"
#include "slideshow/SlidePrefetch.h"
#include "slideshow/SlideTimer.h"

class TavraFile;
class TavraFolder;
using TavraFilePtr = std::shared_ptr<TavraFile>;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class WinSlideView : public FadingWindow,
                     public SlideEffectTarget,
                     public MenuHandlerOwner,
                     public RuntimeCounted<WinSlideView> {
    Q_OBJECT
public:
    // The open player, else a new hidden one.
    static WinSlideView* Instance();
    // The open player or null.
    static WinSlideView* Existing();

    WinSlideView();
    ~WinSlideView() override;

    void SetSlidePreferences(const DictionaryPtr& dict);
    // True when no slide was added.
    bool SetSlideWithTavraFolder(const TavraFolderPtr& folder);
    void StartSlide();
    // SetSlideWithTavraFolder and StartSlide for these files, in this order, prepared on workers;
    // no show when no slide was added. ShowPrepared follows in every case but a player closed or
    // destroyed first (the workers are then told to stop and their answers dropped). An empty
    // list, or a call while a start is being prepared, does nothing.
    void StartSlideWithFiles(std::vector<FolderItem> files);
    // The same for a folder's files: their file items too are asked for on the workers.
    void StartSlideWithFolderFiles(std::vector<TavraFilePtr> files);
    // Whether StartSlideWithFiles is still preparing or listing the slides.
    bool IsPreparing() const { return m_preparing; }
    void SlideGoNext();
    void SlideGoBack();
    void SlideStop_Start();
    // True when the slide gave no picture.
    bool SlideGoAtIndex(int32_t index);
    void SelectItem(const FolderItem& file);
    Color PrGetColor() const { return SlideBackColor; }
    QTEffectSequencePtr MakeQTEffectObj(const QImage& a, const QImage& b, int32_t code, int32_t frames);
    void FinishSlide(int32_t status);
    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    void EnableMenuItems() override;
    // "FileClose": ends the show (status 0); answers false (the command is not reported handled).
    bool _FileClose_Action();

    // What tests and the palette read.
    SlideData& SData() { return m_data; }
    SlideTimer& TimerSlideCont() { return m_timer; }
    SlideEffectMaker* SEffMaker() const { return m_effMaker; }
    const QImage& DisplayPic() const { return m_display; }
    bool IsAuto() const { return Auto; }
    bool IsFinished() const { return SlideShowFinished; }
    double WaitSeconds() const { return WaitSec; }
    const std::vector<FolderItem>& Picks() const { return PrSelectionList; }
    const QString& MusicFile() const { return m_bgmFile; }
    bool InWindow() const { return SlideInWindow; }
    // The size slides are composed at.
    QSize ShowSize() const;

    void ShowEffectFrame(const QTEffectSequencePtr& sequence) override;

signals:
    // StartSlideWithFiles's first slide is shown; the files after it are not checked yet.
    void ShowStarted();
    // The start prepared by StartSlideWithFiles has run (the show started, ended at once with
    // status 1, or was not started because no slide was added).
    void ShowPrepared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void Event_Close() override;

private:
    struct ShowFile;
    struct Preparation;
    void StartWith(std::vector<ShowFile> files);
    // The show's size, with the window placed for it (full screen on the primary screen).
    QSize PlaceForShow();
    // The rest of the start once the first slide that opens is known (a null picture: none opens).
    void BeginShow(const QImage& first);
    void TakePreparation(Preparation prepared);
    // The files after the first slide, checked on the pool's threads, then listed by ListRest.
    void CheckRest(std::vector<ShowFile> files);
    void TakeRest(std::vector<SlideObjPtr> slides, QStringList rows, const QString& failure);
    // Lists the next part of the rest (slides and pop-up rows together, so row i stays slide i)
    // and asks for another turn while some are left.
    void ListRest();
    // Ends StartSlideWithFiles's start; tell: ShowPrepared follows (not for a player closed first).
    void EndPreparation(bool tell = true);
    void AddMenuHandlers();
    void TimerSlideCont_Action();
    void StopEffect();
    void PrefetchAround(int32_t index);
    QImage OpenPrepared(int32_t index, const SlideObj& slide, QSize size);
    int32_t WrappedIndex(int32_t index) const;

    MenuHandlerTable m_handlers;
    SlideTimer m_timer;
    SlideData m_data;
    SlidePrefetch m_prefetch;
    QPointer<SlideEffectMaker> m_effMaker;
    QTEffectSequencePtr m_showing;  // the transition being painted
    QImage m_display;
    // The wipe each random-coded slide drew when it was opened ahead (its map made on the worker).
    std::map<int32_t, int32_t> m_resolvedCode;

    double WaitSec = 0;
    bool Auto = false;
    bool DoLoop = false;
    QString m_bgmFile;
    std::vector<FolderItem> PrSelectionList;
    bool SlideShowFinished = false;
    bool m_finishing = false;
    bool m_started = false;
    bool m_preparing = false;
    // The rest of StartSlideWithFiles's slides are still being checked or listed.
    bool m_listing = false;
    // Moves on from the last slide listed, made while m_listing; made once the next is listed.
    int m_nextWaiting = 0;
    std::vector<SlideObjPtr> m_rest;  // checked, not listed yet
    QStringList m_restRows;
    size_t m_restListed = 0;
    // Tells the worker of StartSlideWithFiles to stop.
    std::shared_ptr<std::atomic<bool>> m_prepareCancel;
    Color SlideBackColor;
    bool SlideInWindow = false;
    double EffLen = 0;
    int32_t EffID = 0;
};
