// The controller palette: its buttons drive the player, the pop-up jumps only under the pointer,
// its placement in the corner of the screen, parking during a full-screen show, and the music.
#include <QAudioDevice>
#include <QComboBox>
#include <cmath>
#include <QDataStream>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include "framework/Clock.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "slideshow/SlideMusic.h"
#include "support/LogRows.h"
#include "support/MessageRecorder.h"
#include "SlideshowTestSupport.h"
#include "support/QtWaits.h"
#include "support/Sanitizers.h"

namespace {

// GStreamer and the PulseAudio client run streaming threads of their own, ordered by locks the
// thread sanitizer cannot follow in those uninstrumented libraries: the music tests skip there.
#if TAVRA_TEST_TSAN
constexpr bool kMusicUnderThreadSanitizer = true;
#else
// The music tests check this with a plain if at run time, so their bodies are compiled in both
// kinds of build and only their execution differs.
constexpr bool kMusicUnderThreadSanitizer = false;
#endif

// Each test gets its own fixture object. The clock and the recorder are members, so they exist
// before SetUp and outlast TearDown, and the windows closed there still run against them.
class WinSlideContTest : public SlideSandbox {
protected:
    void SetUp() override {
        SlideSandbox::SetUp();
        recorder.answer = QStringLiteral("続行");
    }
    // Builds default preferences, a folder of red pictures and the player, and answers the player
    // with its show begun. The pictures are named from zero in the order they are added, so slide
    // index 1 is p1.png. The music keys are touched only when a path is given, and the path need
    // not exist.
    WinSlideView* Started(int pictures, bool inWindow = true, const QString& music = QString()) {
        auto d = SlideShowMng::DefaultPref();
        d->SetValue(QStringLiteral("InWindow"), inWindow);
        d->SetValue(QStringLiteral("EffID"), int32_t(0));
        d->SetValue(QStringLiteral("Interval"), 4.0);
        d->SetValue(QStringLiteral("Position:Width"), int32_t(160));
        d->SetValue(QStringLiteral("Position:Height"), int32_t(120));
        if (!music.isEmpty()) {
            d->SetValue(QStringLiteral("IsBGM"), true);
            d->SetValue(QStringLiteral("BGMFile"), music);
        }
        auto folder = TavraFolder::New();
        TvFList list;
        for (int i = 0; i < pictures; ++i)
            list.AddFile(TavraFile::New(MakePicture(QStringLiteral("files/p%1.png").arg(i), 40, 30, Qt::red)));
        folder->AddItem(list);
        WinSlideView* player = WinSlideView::Instance();
        // The preferences go in before the folder, so the show is set up with this test's window
        // mode, interval and music.
        player->SetSlidePreferences(d);
        // StartSlide is called only when handing over the folder answers false.
        if (!player->SetSlideWithTavraFolder(folder)) player->StartSlide();
        return player;
    }
    // A second of a 440 Hz tone, 8 kHz mono 16-bit PCM.
    FolderItem ToneWav() {
        // 8000 samples at 8000 a second make one second, and at two bytes each the sample data is
        // 16000 bytes long.
        QByteArray pcm;
        for (int i = 0; i < 8000; ++i) {
            const qint16 s = qint16(8000 * std::sin(2 * 3.14159265 * 440 * i / 8000.0));
            // Low byte first, as WAV wants: a sample of 0x1234 is stored as 34 12, and -2 as FE
            // FF.
            pcm.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
        }
        QByteArray wav;
        QDataStream out(&wav, QIODevice::WriteOnly);
        // QDataStream writes big-endian unless told otherwise, while the numbers of a RIFF file
        // are little-endian.
        out.setByteOrder(QDataStream::LittleEndian);
        // The tags go out raw because streaming a C string with << would put a length before it
        // and a terminating zero after it.
        out.writeRawData("RIFF", 4);
        // The size counts everything after this field: 4 bytes for WAVE, 24 for the format chunk
        // and 8 for the data chunk's header make 36, so with 16000 bytes of samples it is 16036.
        out << quint32(36 + pcm.size());
        out.writeRawData("WAVEfmt ", 8);
        // In order: chunk length 16, PCM, one channel, 8000 samples a second, 16000 bytes a second
        // (8000 x 2), 2 bytes a frame, 16 bits a sample.
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
        out.writeRawData("data", 4);
        out << quint32(pcm.size());
        out.writeRawData(pcm.constData(), int(pcm.size()));
        return MakeFile("files/tone.wav", wav);
    }

    ScopedFakeClock clock;
    MessageRecorder recorder;
};

}  // namespace

// The button actions are called directly and their effect is read from the player, so the test
// covers the link between the two windows and not the mouse handling.
TEST_F(WinSlideContTest, TheButtonsDriveThePlayer) {
    WinSlideView* player = Started(3);
    WinSlideCont* palette = WinSlideCont::Instance();
    palette->BNext_Action();
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    palette->BNext_Action();
    // The index goes 0, 1, 2 and back to 1. Had the back button done nothing, it would still be 2.
    palette->BBack_Action();
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    // The same button turns the automatic advance off and on again; the first press switching it
    // off shows that the show began automatic.
    palette->BevelButton2_Action();
    EXPECT_FALSE(player->IsAuto());
    palette->BevelButton2_Action();
    EXPECT_TRUE(player->IsAuto());
    palette->BevelButton3_Action();
    ASSERT_EQ(player->Picks().size(), 1u);
    EXPECT_EQ(player->Picks()[0].Name(), QStringLiteral("p1.png"));
}

TEST_F(WinSlideContTest, ThePickButtonWithNoSlidePicksNothing) {
    // The player is made without Started, so it exists but has been given no folder and has no
    // current slide when the pick button is pressed.
    WinSlideView* player = WinSlideView::Instance();
    LogRows log;
    WinSlideCont::Instance()->BevelButton3_Action();
    EXPECT_TRUE(player->Picks().empty());
    EXPECT_TRUE(log.Rows(QStringLiteral("WinSlideCont")).isEmpty());
}

// Enter and leave events are sent by hand, so the result does not depend on where the real pointer
// is. Each setCurrentIndex picks a different row from the one before (2, 1, 0), because a combo
// box signals no change when the index stays the same.
TEST_F(WinSlideContTest, ThePopUpJumpsOnlyWhileThePointerIsOverIt) {
    WinSlideView* player = Started(3);
    WinSlideCont* palette = WinSlideCont::Instance();
    ASSERT_EQ(palette->PopPicNameCount(), 3);
    EXPECT_EQ(palette->PopPicNameIndex(), 0);
    auto* pop = palette->findChild<QComboBox*>();
    ASSERT_NE(pop, nullptr);
    pop->setCurrentIndex(2);  // the pointer is elsewhere
    EXPECT_EQ(player->SData().NowSObjIndex(), 0);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(pop, &enter);
    pop->setCurrentIndex(1);
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pop, &leave);
    pop->setCurrentIndex(0);
    // The pop-up now shows row 0 while the player stays on slide 1: after the leave event a change
    // of row no longer moves the show.
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
}

// The hand over the palette's body, the arrow over the pop-up and over the music row; deactivated,
// it hides at once.
TEST_F(WinSlideContTest, ItsCursorsAndItHidesWhenDeactivated) {
    Started(2);
    WinSlideCont* palette = WinSlideCont::Instance();
    EXPECT_EQ(palette->cursor().shape(), Qt::OpenHandCursor);
    auto* pop = palette->findChild<QComboBox*>();
    ASSERT_NE(pop, nullptr);
    // The music row (62, 42, 127 x 15): its buttons and its note, the arrow over each.
    std::vector<QWidget*> parts{pop};
    for (const char* name : {"MPBgmPlay", "MPBgmBack", "MPBgmStep", "MPBgmNote", "MPBgmSpeaker"}) {
        auto* part = palette->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(part, nullptr) << name;
        // The rectangle covers x 62 to 188 and y 42 to 56 inclusive, and a part must lie wholly
        // inside it.
        EXPECT_TRUE(QRect(62, 42, 127, 15).contains(part->geometry())) << name;
        parts.push_back(part);
    }
    // The cursor is read from the palette, not from the part. Each part is left before the next is
    // entered, so every round starts from the open hand again.
    for (QWidget* part : parts) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(part, &enter);
        EXPECT_EQ(palette->cursor().shape(), Qt::ArrowCursor) << part->metaObject()->className();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(part, &leave);
        EXPECT_EQ(palette->cursor().shape(), Qt::OpenHandCursor) << part->metaObject()->className();
    }

    palette->ShowIntoScreen();
    ASSERT_TRUE(palette->isVisible());
    // An ActivationChange event does not say which way the change went; a widget learns that from
    // isActiveWindow(). It must be false here for the event to mean deactivation.
    ASSERT_FALSE(palette->isActiveWindow());
    QEvent deactivated(QEvent::ActivationChange);
    QCoreApplication::sendEvent(palette, &deactivated);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(palette->IsShownForFade());
}

TEST_F(WinSlideContTest, ItOpensTenPixelsInAndComesBackFlushIntoTheCorner) {
    WinSlideCont* palette = WinSlideCont::Instance();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Placed by its frame (title bar and borders), the whole window on the screen.
    const QSize frame = palette->frameGeometry().size();
    // With a 1920 x 1080 screen and a 200 x 100 frame this is (1710, 970), and the flush position
    // checked further down is (1720, 980). pos() includes the frame, so the frame size is what
    // counts.
    const QPoint tenIn(screen.width() - frame.width() - 10, screen.height() - frame.height() - 10);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->pos(), tenIn);
    palette->HideOutOfScreen();  // no full-screen show: hidden where it is
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(palette->pos(), tenIn);
    palette->ShowIntoScreen();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->pos(), QPoint(screen.width() - frame.width(), screen.height() - frame.height()));
    EXPECT_EQ(palette->frameGeometry().bottomRight(), screen.bottomRight());
}

TEST_F(WinSlideContTest, LeavingItDuringAFullScreenShowParksItBelowTheScreen) {
    WinSlideView* player = Started(2, false);
    ASSERT_TRUE(player->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Confirms that the show really fills the screen, since the palette is parked below it only in
    // that case.
    ASSERT_GE(player->width(), screen.width());
    WinSlideCont* palette = WinSlideCont::Instance();
    palette->HideOutOfScreen();
    EXPECT_FALSE(palette->isVisible());
    // Flush right but 10 pixels under the bottom edge: on a screen 1080 high the top of the
    // palette is at y 1090. Outside a full-screen show HideOutOfScreen leaves the position alone.
    EXPECT_EQ(palette->pos(), QPoint(screen.width() - palette->frameGeometry().width(), screen.height() + 10));
    // The corner zone of the player brings it back.
    QTest::mouseMove(player, QPoint(screen.width() - 5, screen.height() - 5));
    EXPECT_TRUE(palette->isVisible());
}

TEST_F(WinSlideContTest, DuringAShowItIsThePlayersTransientWindowAndACloseRequestOnlyHidesIt) {
    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "in a window" : "full screen");
        WinSlideView* player = Started(3, inWindow);
        ASSERT_TRUE(player->isVisible());
        WinSlideCont* palette = WinSlideCont::Instance();
        // A widget has no window handle until its native window is created, so this is asserted
        // before the handle is used.
        ASSERT_NE(palette->windowHandle(), nullptr);
        EXPECT_EQ(palette->windowHandle()->transientParent(), player->windowHandle());
        EXPECT_TRUE(palette->windowFlags() & Qt::Tool);
        EXPECT_TRUE(palette->windowFlags() & Qt::WindowStaysOnTopHint);
        // A close box the window manager adds: the palette stays, with its rows, until the show ends.
        palette->close();
        // Carries out any deletion that close() may have put off with deleteLater, so finding the
        // same palette afterwards proves that it was only hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(WinSlideCont::Existing(), palette);
        EXPECT_FALSE(palette->isVisible());
        EXPECT_EQ(palette->PopPicNameCount(), 3);
        palette->ShowIntoScreen();
        EXPECT_TRUE(palette->isVisible());
        EXPECT_FALSE(player->IsFinished());
        // The show is ended before the windows are closed, so the palette really goes and the next
        // pass begins with a new player and palette.
        player->FinishSlide(0);
        CloseShowWindows();
        EXPECT_EQ(WinSlideCont::Existing(), nullptr);
    }
}

TEST_F(WinSlideContTest, TheMusicRowPausesStepsAndSetsTheVolume) {
    if (kMusicUnderThreadSanitizer) GTEST_SKIP() << "GStreamer's threads are not instrumented";
    WinSlideCont* idle = WinSlideCont::Instance();
    auto* play = idle->findChild<QToolButton*>(QStringLiteral("MPBgmPlay"));
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->isEnabled()) << "no music, no controller";
    // Removes the idle palette so that the show makes its own. The play pointer belonged to the
    // old one and is looked up again below.
    CloseShowWindows();
    const FolderItem wav = ToneWav();
    Started(2, true, wav.NativePath());
    WinSlideCont* palette = WinSlideCont::Instance();
    auto* music = qobject_cast<QMediaPlayer*>(palette->MPBgm());
    ASSERT_NE(music, nullptr);
    // The player reads the file asynchronously, and until then the duration is 0. The wait also
    // keeps the remainder taken below from dividing by zero.
    QTRY_VERIFY_WITH_TIMEOUT(music->duration() > 900, 5000);
    play = palette->findChild<QToolButton*>(QStringLiteral("MPBgmPlay"));
    auto* step = palette->findChild<QToolButton*>(QStringLiteral("MPBgmStep"));
    auto* speaker = palette->findChild<QToolButton*>(QStringLiteral("MPBgmSpeaker"));
    auto* volume = palette->findChild<QSlider*>(QStringLiteral("MPBgmVolume"));
    ASSERT_TRUE(play && step && speaker && volume);
    for (QToolButton* b : {play, step, speaker}) EXPECT_TRUE(b->isEnabled());
    play->click();
    // The pause takes effect asynchronously too. Only once it has does the position stand still,
    // so that it can be compared before and after the step.
    QTRY_VERIFY_WITH_TIMEOUT(music->playbackState() == QMediaPlayer::PausedState, 5000);
    EXPECT_TRUE(palette->MusicPaused());
    // A step of five seconds on in a one-second file comes round within it.
    const qint64 before = music->position();
    step->click();
    // The position wraps at the end of the file: from 200 ms in a file of 980 ms, a step of 5000
    // gives 5200 % 980 = 300.
    EXPECT_EQ(music->position(), (before + SlideMusic::kStepMs) % music->duration());
    speaker->click();
    EXPECT_TRUE(volume->isVisible());
    volume->setValue(30);
    EXPECT_EQ(palette->MusicVolume(), 30);
    play->click();
    // Any state but paused will do, so the test does not insist that sound is actually being
    // played.
    QTRY_VERIFY_WITH_TIMEOUT(music->playbackState() != QMediaPlayer::PausedState, 5000);
    EXPECT_FALSE(palette->MusicPaused());
}

TEST_F(WinSlideContTest, ALongMusicNoteIsElidedWithTheWholeTextAsTooltip) {
    LogRows log;
    const QString name = QStringLiteral("a very long name of a music file that is not there.wav");
    Started(2, true, Path(QStringLiteral("files/") + name));
    WinSlideCont* palette = WinSlideCont::Instance();
    const QString whole = QStringLiteral("BGMが見つかりません：") + name;
    // MusicNote() keeps the full text; only the label and ShownMusicNote() carry the shortened
    // one.
    EXPECT_EQ(palette->MusicNote(), whole);
    auto* note = palette->findChild<QLabel*>(QStringLiteral("MPBgmNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->toolTip(), whole);
    EXPECT_EQ(palette->ShownMusicNote(), note->text());
    EXPECT_NE(note->text(), whole);
    EXPECT_TRUE(note->text().endsWith(QChar(0x2026))) << note->text().toStdString();
    // Measured with the label's own font, so the shortened text must fit whatever font the system
    // supplies.
    EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), note->width());
}

TEST_F(WinSlideContTest, MusicIsSetLoopingAndPlaysWhereThereIsAnAudioDevice) {
    if (kMusicUnderThreadSanitizer) GTEST_SKIP() << "GStreamer's threads are not instrumented";
    const FolderItem wav = ToneWav();
    Started(2, true, wav.NativePath());
    auto* music = qobject_cast<QMediaPlayer*>(WinSlideCont::Instance()->MPBgm());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->loops(), int(QMediaPlayer::Infinite));
    EXPECT_EQ(music->source().toLocalFile(), wav.NativePath());
    // GStreamer has read the file: its length is the second of tone written.
    QTRY_VERIFY_WITH_TIMEOUT(music->duration() > 900, 5000);
    // Together with the wait above this brackets the length between 900 and 1100 ms, leaving room
    // for rounding around the 1000 ms written.
    EXPECT_LT(music->duration(), 1100);
    EXPECT_EQ(music->error(), QMediaPlayer::NoError);
    // The skip comes after the checks on source, looping and length, so those still count on a
    // machine without audio output.
    if (QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "no audio device: read and set looping, not played";
    QTRY_VERIFY_WITH_TIMEOUT(music->playbackState() == QMediaPlayer::PlayingState, 5000);
    EXPECT_EQ(music->error(), QMediaPlayer::NoError);
}

TEST_F(WinSlideContTest, AFileThatIsNoMusicIsToldOnceAndTheShowRunsSilent) {
    if (kMusicUnderThreadSanitizer) GTEST_SKIP() << "GStreamer's threads are not instrumented";
    LogRows log;
    const FolderItem text = MakeFile("files/song.mp3", "this is not music at all");
    WinSlideView* player = Started(3, true, text.NativePath());
    WinSlideCont* palette = WinSlideCont::Instance();
    // The failure arrives asynchronously; until then the note begins with the music sign, and its
    // disappearance marks the report.
    QTRY_VERIFY_WITH_TIMEOUT(!palette->MusicNote().startsWith(QStringLiteral("♪")), 5000);
    // Leaves time for a second report to arrive, which the row count below would then show.
    QTest::qWait(300);
    EXPECT_EQ(log.Rows(QStringLiteral("WinSlideCont")).size(), 1);
    EXPECT_TRUE(palette->MusicNote().contains(QStringLiteral("song.mp3")));
    player->SlideGoNext();
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    EXPECT_FALSE(player->IsFinished());
}

TEST_F(WinSlideContTest, AMissingMusicFileIsToldOnce) {
    LogRows log;
    Started(2, true, Path("files/none.wav"));
    // There is no wait here: the row must already be in the log when Started returns, unlike the
    // report of a file that exists but cannot be decoded.
    EXPECT_EQ(log.Rows(QStringLiteral("WinSlideCont")).size(), 1);
    EXPECT_TRUE(WinSlideCont::Instance()->MusicNote().contains(QStringLiteral("none.wav")));
}
