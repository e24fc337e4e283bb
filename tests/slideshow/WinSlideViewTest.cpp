// The player on the offscreen platform and the fake clock: the slide list from a folder, the
// start and its status, moving through the slides with and without looping, transition lengths,
// the timing of automatic advance, pause and resume, every way of ending, picks into the pickup.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "framework/Clock.h"
#include "framework/Hook.h"
#include "framework/MenuItem.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraPickupMng.h"
#include "model/TvFList.h"
#include "support/LogRows.h"
#include "support/MessageRecorder.h"
#include "SlideshowTestSupport.h"
#include "support/QtWaits.h"

namespace {

// Runs the slide show player on sandbox files and reads back its slide list, the composed picture
// and the rows logged under "WinSV". A test builds its preferences with Settings, then starts the
// show either directly (SetSlideWithTavraFolder, then StartSlide) or with StartSlideWithFiles,
// which returns early and reports through ShowStarted and ShowPrepared. Player and palette are
// reached through Instance, which yields one to work with, and Existing, which can be null, so
// tests that run several shows close the windows between them. Automatic advance is tested by
// moving the fake clock and then polling the timer by hand.
class WinSlideViewTest : public SlideSandbox {
protected:
    void SetUp() override {
        SlideSandbox::SetUp();
        recorder.answer = QStringLiteral("続行");
        // Catches the pickup that an ending show hands over for opening, so its path lands in
        // opened. The previous opener is kept because the setting outlives the fixture.
        m_previousOpener = TavraPickupMng::SetFolderOpener([this](const FolderItem& item) {
            opened.push_back(item.NativePath());
            return 0;
        });
    }
    void TearDown() override {
        // The installed lambda captures this fixture, so it has to be taken out before the fixture
        // is destroyed.
        TavraPickupMng::SetFolderOpener(m_previousOpener);
        SlideSandbox::TearDown();
    }

    // Starts from the default preferences and overrides what the tests depend on; other keys keep
    // their defaults. The interval is in seconds (4 is 4000 ms on the fake clock), effLen too (2
    // becomes 120 ticks), and effect 0 runs without a transition. The 160 x 120 window is larger
    // than the 40 x 30 test pictures.
    DictionaryPtr Settings(double interval, int32_t effect, double effLen, bool loop, bool automatic = true) {
        auto d = SlideShowMng::DefaultPref();
        d->SetValue(QStringLiteral("InWindow"), true);
        d->SetValue(QStringLiteral("Position:Width"), int32_t(160));
        d->SetValue(QStringLiteral("Position:Height"), int32_t(120));
        d->SetValue(QStringLiteral("Interval"), interval);
        d->SetValue(QStringLiteral("EffID"), effect);
        d->SetValue(QStringLiteral("EffLen"), effLen);
        d->SetValue(QStringLiteral("Loop"), loop);
        d->SetValue(QStringLiteral("NextPic"), automatic ? QStringLiteral("Auto") : QStringLiteral("Manual"));
        return d;
    }
    // Keeps the order of the items, which is the order the tests expect of the slides. An empty
    // vector gives an empty folder, for which SetSlideWithTavraFolder returns true.
    TavraFolderPtr FolderOf(const std::vector<FolderItem>& items) {
        auto folder = TavraFolder::New();
        TvFList list;
        for (const FolderItem& item : items) list.AddFile(TavraFile::New(item));
        folder->AddItem(list);
        return folder;
    }
    // Writes p0.png, p1.png and so on, each in one colour so that a pixel tells which slide is
    // shown: p0 red, p1 green, p2 blue, with red again at p5. Names are the same at each call, so
    // a second call in one test yields the same paths.
    std::vector<FolderItem> Pictures(int n) {
        std::vector<FolderItem> items;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
        for (int i = 0; i < n; ++i) items.push_back(MakePicture(QStringLiteral("files/p%1.png").arg(i), 40, 30, colours[i % 5]));
        return items;
    }
    // A player set up and started on the files.
    WinSlideView* Started(const DictionaryPtr& settings, const std::vector<FolderItem>& items) {
        WinSlideView* player = WinSlideView::Instance();
        // Has to come before the files are listed: the slide objects already carry their
        // transition length when SetSlideWithTavraFolder returns.
        player->SetSlidePreferences(settings);
        // A true result means there is no slide to show, and then StartSlide is not called. The
        // caller gets the player back in either case, so tests that rely on a running show check
        // isVisible.
        if (!player->SetSlideWithTavraFolder(FolderOf(items))) player->StartSlide();
        return player;
    }
    // Closes for good what a close request leaves fading.
    static void Settle() {
        // With the quitting flag set, close does not leave the window fading. The flag is cleared
        // straight after, so that shows started later in the same test end in the ordinary way.
        FadingWindow::SetAppQuitting(true);
        if (WinSlideView* v = WinSlideView::Existing()) v->close();
        FadingWindow::SetAppQuitting(false);
        // Runs pending deleteLater calls now, without waiting for the event loop, so that Existing
        // can be checked for null right after Settle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScopedFakeClock clock;
    MessageRecorder recorder;
    LogRows log;
    // Native paths passed to the folder opener, in order of arrival. They add up over a whole
    // test, so a loop over several shows must clear them itself.
    std::vector<QString> opened;

private:
    TavraPickupMng::FolderOpener m_previousOpener;
};

// Builds the row an ending show logs: status 0 for an ordinary end, 1 when no slide could be
// opened. The text has to match the logged one character for character.
QString StatusRow(int status) {
    return QStringLiteral("スライドショーはスターテス%1で終了しました。").arg(status);
}

}  // namespace

TEST_F(WinSlideViewTest, OnlyFilesBecomeSlidesAndThePopUpHasOneRowPerSlide) {
    QDir().mkpath(Path("files/sub"));
    const FolderItem program = MakeFile("files/run", "#!/bin/sh\n");
    QFile::setPermissions(program.NativePath(), QFile::ReadOwner | QFile::ExeOwner);
    const auto pics = Pictures(2);
    const FolderItem text = MakeFile("files/notes.txt");
    const FolderItem gone = MakePicture("files/gone.png", 10, 10, Qt::black);
    QFile::remove(gone.NativePath());
    WinSlideView* player = WinSlideView::Instance();
    player->SetSlidePreferences(Settings(4, 1000, 2, false));
    // Three of the seven entries stay: p0.png, notes.txt and p1.png. The folder, the executable
    // script, the deleted file and the .desktop entry are dropped, while the text file stays
    // although it is no picture, since whether a slide opens is found out later. False means there
    // is something to start.
    EXPECT_FALSE(player->SetSlideWithTavraFolder(FolderOf({Item("files/sub"), pics[0], program, gone, text, pics[1],
                                                           MakeFile("files/a.desktop", "[Desktop Entry]\n")})));
    ASSERT_EQ(player->SData().GetSObjCount(), 3);
    ASSERT_EQ(WinSlideCont::Instance()->PopPicNameCount(), 3);
    EXPECT_EQ(player->SData().SObjList[1]->PicF.Name(), QStringLiteral("notes.txt"));
    // The value counts ticks, 60 to the second, so an EffLen of 2 gives 120.
    EXPECT_EQ(player->SData().SObjList[0]->EffectLengthMillSec, 120);
    EXPECT_TRUE(WinSlideView::Instance()->SetSlideWithTavraFolder(FolderOf({})));
}

// Marks every file executable, so only the kind of file can separate slides from programs. Each
// list goes through both ways of starting, which must agree on names and visibility.
TEST_F(WinSlideViewTest, PicturesWithTheExecuteBitAreSlidesAndProgramsAreNot) {
    // Cards and shares formatted FAT, NTFS or SMB mark every file executable.
    const auto exec = [](const FolderItem& item) {
        QFile::setPermissions(item.NativePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                                     QFile::ExeOther);
        return item;
    };
    const FolderItem red = exec(MakePicture("files/card1.jpg", 40, 30, Qt::red, "JPEG"));
    const FolderItem green = exec(MakePicture("files/card2.png", 40, 30, Qt::green));
    const FolderItem script = exec(MakeFile("files/run", "#!/bin/sh\nexit 0\n"));
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
    // as part of the escape. The explicit length of 7 covers that byte, the three letters and the
    // three bytes after them.
    const FolderItem binary = exec(MakeFile("files/tool", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0')));
    const FolderItem text = exec(MakeFile("files/notes.txt"));
    struct Case {
        const char* name;
        std::vector<FolderItem> files;
        QStringList slides;
    };
    const Case cases[] = {
        {"only executable-bit pictures", {red, green}, {"card1.jpg", "card2.png"}},
        {"with programs", {script, red, binary, text, green}, {"card1.jpg", "notes.txt", "card2.png"}},
        {"only programs", {script, binary}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool worker : {false, true}) {
            log.Clear();
            WinSlideView* player = WinSlideView::Instance();
            player->SetSlidePreferences(Settings(4, 0, 2, false));
            bool done = false;
            QStringList names;
            bool shown = false;
            // Copies what the checks need into locals. On the worker path it runs inside
            // ShowPrepared, on the direct path right after the start, so both are read at the
            // moment the show is ready.
            auto look = [&] {
                for (const SlideObjPtr& slide : player->SData().SObjList) names << slide->PicF.Name();
                shown = player->isVisible() && !player->DisplayPic().isNull();
                done = true;
            };
            if (worker) {
                // Connected before the start so the signal cannot be missed. The player is also
                // the context object, so the connection ends with it.
                QObject::connect(player, &WinSlideView::ShowPrepared, player, look);
                player->StartSlideWithFiles(c.files);
                QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
            } else {
                if (!player->SetSlideWithTavraFolder(FolderOf(c.files))) player->StartSlide();
                look();
            }
            EXPECT_EQ(names, c.slides) << worker;
            EXPECT_EQ(shown, !c.slides.isEmpty()) << worker;
            CloseShowWindows();
        }
    }
}

TEST_F(WinSlideViewTest, TheMenusCloseKeyEndsTheShowAndItsQuitKeyQuits) {
    int quits = 0;
    // Counts quit requests in place of quitting, which would end the test run.
    ScopedHook<&QuitMenuItem::SetQuitRequest> quitRequest([&] { ++quits; });
    // Switches the Quit item on whenever enabling is worked out, so Ctrl+Q has an enabled item to
    // reach.
    ScopedHook<&MenuEnabling::SetApplicationEnablingHandler> scoped([] { FileQuit()->setEnabled(true); });
    struct Case {
        const char* name;
        QKeyCombination key;
        bool ends;
        int quits;
    };
    for (const Case& c : {Case{"Ctrl+W", Qt::CTRL | Qt::Key_W, true, 0}, Case{"Ctrl+Q", Qt::CTRL | Qt::Key_Q, false, 1}}) {
        SCOPED_TRACE(c.name);
        quits = 0;
        log.Clear();
        WinSlideView* player = Started(Settings(4, 0, 2, false), Pictures(3));
        ASSERT_TRUE(player->isVisible());
        player->activateWindow();
        // Qt matches window shortcuts against the active window, so the key may be sent only once
        // the player is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(player));
        QTest::keyClick(player, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(quits, c.quits);
        if (c.ends) {
            EXPECT_TRUE(player->IsFinished());
            // Ctrl+W must leave exactly one row with status 0, the same trace as any other
            // ordinary end.
            EXPECT_EQ(log.Rows(QStringLiteral("WinSV")), QStringList{StatusRow(0)});
        } else {
            EXPECT_FALSE(player->IsFinished());
            EXPECT_EQ(player->SData().NowSObjIndex(), 0) << "the key did not move the show on";
        }
        CloseShowWindows();
    }
}

// Plays each list twice, once started at once and once through the worker, and compares the two
// outcomes field by field. The direct start serves as the reference, so a change in listing rules
// needs no new expected values here.
TEST_F(WinSlideViewTest, AStartPreparedOnAWorkerGivesTheShowAStartAtOnceGives) {
    QDir().mkpath(Path("files/sub"));
    const FolderItem program = MakeFile("files/run", "#!/bin/sh\n");
    QFile::setPermissions(program.NativePath(), QFile::ReadOwner | QFile::ExeOwner);
    const FolderItem text = MakeFile("files/notes.txt");
    // Begins with the eight-byte PNG signature and goes on with filler, so it passes for a PNG by
    // its start but cannot be decoded. It gets a place in the list and fails only when it is
    // opened.
    const FolderItem damaged = MakeFile("files/damaged.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    const FolderItem gone = MakePicture("files/gone.png", 10, 10, Qt::black);
    // Only the file goes; the FolderItem still names it, as when a file is deleted after it was
    // chosen.
    QFile::remove(gone.NativePath());
    const auto pics = Pictures(3);
    struct Case {
        const char* name;
        std::vector<FolderItem> files;
    };
    std::vector<FolderItem> many;  // more slides than a turn of the event loop lists
    // Repeats p0, p1, notes.txt: index 2 is text, 3 is p0 again, and p2 is not used. The program
    // added behind these 2600 entries checks that filtering still works at the end of a long list.
    for (int i = 0; i < 2600; ++i) many.push_back(i % 3 == 2 ? text : pics[size_t(i) % 3]);
    many.push_back(program);
    const Case cases[] = {
        {"pictures", {pics[0], pics[1], pics[2]}},
        {"the first file is gone", {gone, pics[1], pics[2]}},
        {"the first file is damaged", {damaged, pics[1], pics[2]}},
        {"the first slides do not open", {Item("files/sub"), text, damaged, gone, pics[2], program, pics[0]}},
        {"many slides", many},
        {"no slide opens", {text, damaged}},
        {"no slide", {Item("files/sub"), program, gone}},
    };
    struct Outcome {
        int slides = -1, rows = -1, index = -1;
        bool visible = false, finished = false, eol = false, preparing = false;
        QSize shown;
        QStringList logRows;
        QStringList names;
    };
    // Takes a plain copy of the state, so it can be compared after the player is gone. The palette
    // is asked for through Existing, which does not create one; no palette counts as 0 rows.
    auto outcomeOf = [&](WinSlideView* player) {
        Outcome o;
        o.slides = player->SData().GetSObjCount();
        o.rows = WinSlideCont::Existing() ? WinSlideCont::Existing()->PopPicNameCount() : 0;
        o.index = player->SData().NowSObjIndex();
        o.eol = player->SData().EOL();
        o.visible = player->isVisible();
        o.finished = player->IsFinished();
        o.preparing = player->IsPreparing();
        o.shown = player->DisplayPic().size();
        o.logRows = log.Rows(QStringLiteral("WinSV"));
        for (const SlideObjPtr& s : player->SData().SObjList) o.names << s->PicF.Name();
        return o;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        WinSlideView* player = WinSlideView::Instance();
        player->SetSlidePreferences(Settings(4, 1000, 2, false));
        if (!player->SetSlideWithTavraFolder(FolderOf(c.files))) player->StartSlide();
        const Outcome atOnce = outcomeOf(player);
        CloseShowWindows();

        log.Clear();
        // Fetched anew because CloseShowWindows has ended the first player, and the old pointer
        // must not be used again.
        player = WinSlideView::Instance();
        player->SetSlidePreferences(Settings(4, 1000, 2, false));
        Outcome prepared;
        bool done = false;
        // Takes the snapshot inside the signal. After the wait below the test reads only this copy
        // and no longer touches the player.
        QObject::connect(player, &WinSlideView::ShowPrepared, player, [&] {
            prepared = outcomeOf(player);
            done = true;
        });
        player->StartSlideWithFiles(c.files);
        // No event loop has run since the start, so the worker's answer cannot have been delivered
        // yet and the list must still be empty.
        EXPECT_TRUE(player->IsPreparing());
        EXPECT_EQ(player->SData().GetSObjCount(), 0) << "nothing is listed before the worker is done";
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);  // a show that ended at once may be gone by now
        EXPECT_FALSE(prepared.preparing);
        EXPECT_EQ(prepared.names, atOnce.names);
        EXPECT_EQ(prepared.slides, atOnce.slides);
        EXPECT_EQ(prepared.rows, atOnce.rows);
        EXPECT_EQ(prepared.index, atOnce.index);
        EXPECT_EQ(prepared.eol, atOnce.eol);
        EXPECT_EQ(prepared.visible, atOnce.visible);
        EXPECT_EQ(prepared.finished, atOnce.finished);
        EXPECT_EQ(prepared.shown, atOnce.shown);
        EXPECT_EQ(prepared.logRows, atOnce.logRows);
        CloseShowWindows();
    }
}

TEST_F(WinSlideViewTest, AStartBeingPreparedIsDroppedWithItsPlayer) {
    std::vector<FolderItem> files;
    const auto pics = Pictures(2);
    // A long list of p0 and p1 in turn, so that closing comes while there is still work to drop.
    for (int i = 0; i < 2000; ++i) files.push_back(pics[size_t(i) % 2]);
    WinSlideView* player = WinSlideView::Instance();
    player->SetSlidePreferences(Settings(4, 1000, 2, false));
    int prepared = 0;
    QObject::connect(player, &WinSlideView::ShowPrepared, player, [&] { ++prepared; });
    player->StartSlideWithFiles(files);
    ASSERT_TRUE(player->IsPreparing());
    CloseShowWindows();
    EXPECT_EQ(WinSlideView::Existing(), nullptr);
    // The worker's answer, whenever it comes, finds no player and starts nothing.
    QTest::qWait(300);
    // Besides no signal, neither player nor palette may have come back, which would happen if the
    // late answer went through Instance.
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(WinSlideView::Existing(), nullptr);
    EXPECT_EQ(WinSlideCont::Existing(), nullptr);
}

TEST_F(WinSlideViewTest, AShowStartsWithItsFirstSlideAndListsFilesCheckedAfterwards) {
    const auto pics = Pictures(3);
    const FolderItem text = MakeFile("files/notes.txt");
    WinSlideView* player = WinSlideView::Instance();
    player->SetSlidePreferences(Settings(4, 1000, 2, false));
    int listedAtStart = -1, rowsAtStart = -1;
    bool shownAtStart = false;
    // ShowStarted comes with the first slide on screen and the others still unlisted; ShowPrepared
    // follows when the list is complete. Counts are copied here because the list grows afterwards.
    QObject::connect(player, &WinSlideView::ShowStarted, player, [&] {
        listedAtStart = player->SData().GetSObjCount();
        rowsAtStart = WinSlideCont::Instance()->PopPicNameCount();
        shownAtStart = player->isVisible() && !player->DisplayPic().isNull();
        // Gone once the show has started: its check comes later and finds it missing.
        QFile::remove(pics[1].NativePath());
    });
    bool prepared = false;
    QObject::connect(player, &WinSlideView::ShowPrepared, player, [&] { prepared = true; });
    player->StartSlideWithFiles({pics[0], pics[1], pics[2], text});
    QTRY_VERIFY_WITH_TIMEOUT(prepared, 10000);
    // One slide and one palette row, although four files were passed in.
    EXPECT_EQ(listedAtStart, 1);
    EXPECT_EQ(rowsAtStart, 1);
    EXPECT_TRUE(shownAtStart);
    QStringList names;
    for (const SlideObjPtr& s : player->SData().SObjList) names << s->PicF.Name();
    // p1.png was removed during ShowStarted and is left out, while the others keep their order.
    // The extra parentheses stop the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(names, (QStringList{QStringLiteral("p0.png"), QStringLiteral("p2.png"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(WinSlideCont::Instance()->PopPicNameCount(), 3);
    EXPECT_EQ(player->SData().NowSObjIndex(), 0);
    EXPECT_FALSE(player->SData().EOL());
    EXPECT_FALSE(player->IsFinished());
    EXPECT_TRUE(log.Rows(QStringLiteral("WinSV")).isEmpty());
    // The show goes on over the slides listed later: p2 (blue) comes next.
    player->SlideGoNext();
    // Index 1 is p2.png here, since indexes count listed slides and not the files passed in.
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    const QImage shown = player->DisplayPic();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::blue));
}

// Makes the same moves in two shows: with the full list in place, and from within ShowStarted,
// when only the first slide is listed. Moves made early must be held back and lead to the same
// slide, picture and log rows in the end.
TEST_F(WinSlideViewTest, MovingOnBeforeTheRestIsListedWaitsForTheNextSlide) {
    const auto pics = Pictures(3);
    const FolderItem text = MakeFile("files/notes.txt");
    const FolderItem damaged = MakeFile("files/damaged.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    struct Case {
        const char* name;
        std::vector<FolderItem> files;
        bool loop;
        int moves;
    };
    const Case cases[] = {
        {"the next slide opens", {pics[0], pics[1], pics[2]}, false, 1},
        {"the next slide does not open", {pics[0], damaged, pics[2]}, false, 1},
        {"no later slide opens", {pics[0], text}, false, 1},
        {"past the end", {pics[0], pics[1]}, false, 2},
        {"past the end, looping", {pics[0], pics[1]}, true, 2},
    };
    struct Outcome {
        bool finished = false;
        int index = -1;
        QColor centre;
        QStringList logRows;
    };
    auto outcomeOf = [&](WinSlideView* player) {
        Outcome o;
        // A player already deleted counts as finished. Index and centre then keep their defaults,
        // so two ended shows compare equal whether or not the window still exists.
        o.finished = !player || player->IsFinished();
        if (o.finished) return o;
        o.index = player->SData().NowSObjIndex();
        const QImage shown = player->DisplayPic();
        // The centre is sampled because the picture sits in the middle of the window with black
        // around it.
        if (!shown.isNull()) o.centre = QColor(shown.pixel(shown.width() / 2, shown.height() / 2));
        return o;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Interval 0 with manual advance: nothing moves the show except the SlideGoNext calls.
        // With two files and two moves, the first move reaches p1 and the second passes the end,
        // which finishes the show or, when looping, returns to index 0.
        WinSlideView* player = Started(Settings(0, 0, 2, c.loop, false), c.files);
        for (int i = 0; i < c.moves; ++i) player->SlideGoNext();
        Outcome atOnce = outcomeOf(player);
        atOnce.logRows = log.Rows(QStringLiteral("WinSV"));
        CloseShowWindows();

        log.Clear();
        // The held-back moves can end the show and delete the player during the wait, so a raw
        // pointer could dangle; the QPointer turns null.
        QPointer<WinSlideView> prepared = WinSlideView::Instance();
        prepared->SetSlidePreferences(Settings(0, 0, 2, c.loop, false));
        int waitedAt = -1;
        bool waitedOpen = false;
        QObject::connect(prepared, &WinSlideView::ShowStarted, prepared, [&] {
            for (int i = 0; i < c.moves; ++i) prepared->SlideGoNext();
            waitedAt = prepared->SData().NowSObjIndex();
            waitedOpen = !prepared->IsFinished();
        });
        prepared->StartSlideWithFiles(c.files);
        // Either outcome ends the wait: the player is gone, or it lives on and has finished
        // listing.
        QTRY_VERIFY_WITH_TIMEOUT(!prepared || !prepared->IsPreparing(), 10000);
        EXPECT_EQ(waitedAt, 0) << "the moves wait while the rest is listed";
        EXPECT_TRUE(waitedOpen);
        Outcome later = outcomeOf(prepared);
        later.logRows = log.Rows(QStringLiteral("WinSV"));
        EXPECT_EQ(later.finished, atOnce.finished);
        EXPECT_EQ(later.index, atOnce.index);
        EXPECT_EQ(later.centre, atOnce.centre);
        EXPECT_EQ(later.logRows, atOnce.logRows);
        CloseShowWindows();
    }
}

TEST_F(WinSlideViewTest, APlayerClosedWhileItsSlidesAreListedEndsOnceAndListsNoMore) {
    const auto pics = Pictures(2);
    std::vector<FolderItem> files;
    for (int i = 0; i < 3000; ++i) files.push_back(pics[size_t(i) % 2]);
    using Close = std::function<void(WinSlideView*)>;
    const Close escape = [](WinSlideView* p) { QTest::keyClick(p, Qt::Key_Escape); };
    const std::vector<std::pair<const char*, Close>> ways = {
        {"as the first slide shows", escape},
        {"a turn of the event loop later", [escape](WinSlideView* p) {
             // Queued, so the key arrives from the event loop after the signal handler has
             // returned. With p as the context object, Qt drops the call if the player is deleted
             // first.
             QMetaObject::invokeMethod(p, [p, escape] { escape(p); }, Qt::QueuedConnection);
         }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        log.Clear();
        QPointer<WinSlideView> player = WinSlideView::Instance();
        player->SetSlidePreferences(Settings(4, 1000, 2, false));
        int started = 0, prepared = 0;
        // The init capture copies the function, because C++17 does not let a lambda capture a
        // structured binding directly.
        QObject::connect(player, &WinSlideView::ShowStarted, player, [&, close = close] {
            ++started;
            close(player);
        });
        QObject::connect(player, &WinSlideView::ShowPrepared, player, [&] { ++prepared; });
        player->StartSlideWithFiles(files);
        QTRY_VERIFY_WITH_TIMEOUT(started == 1 && (!player || player->IsFinished()), 10000);
        // Escape leaves the window fading; this closes it at once, so that the checks for null
        // below hold.
        Settle();
        QTest::qWait(200);  // a worker's late answer finds no player
        EXPECT_EQ(prepared, 0);
        // Exactly one row shows that the end was handled once, even though it came while slides
        // were still being listed.
        EXPECT_EQ(log.Rows(QStringLiteral("WinSV")), QStringList{StatusRow(0)});
        EXPECT_EQ(WinSlideView::Existing(), nullptr);
        EXPECT_EQ(WinSlideCont::Existing(), nullptr);
    }
}

TEST_F(WinSlideViewTest, TransitionLengthsComeFromEffLen) {
    // At 60 ticks to the second, 2 gives 120. A length of 0 gives 90 ticks, not none, and 0.05,
    // which would be 3 ticks, comes out as 5.
    for (auto [effLen, ticks] : std::vector<std::pair<double, int>>{{0, 90}, {2, 120}, {0.05, 5}}) {
        WinSlideView* player = WinSlideView::Instance();
        player->SetSlidePreferences(Settings(4, 1000, effLen, false));
        // No StartSlide is needed, as the length is fixed while the files are listed.
        player->SetSlideWithTavraFolder(FolderOf(Pictures(1)));
        EXPECT_EQ(player->SData().SObjList[0]->EffectLengthMillSec, ticks) << effLen;
        CloseShowWindows();
    }
}

TEST_F(WinSlideViewTest, NoSlideThatOpensEndsTheShowWithStatusOne) {
    WinSlideView* player = WinSlideView::Instance();
    player->SetSlidePreferences(Settings(4, 1000, 2, false));
    const auto pics = Pictures(2);
    ASSERT_FALSE(player->SetSlideWithTavraFolder(FolderOf(pics)));
    // Deleted between listing and starting, so the list is accepted first and the failure comes
    // from opening the slides. That gives status 1, unlike an empty list, which is reported by the
    // return value.
    for (const FolderItem& p : pics) QFile::remove(p.NativePath());
    player->StartSlide();
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(log.Rows(QStringLiteral("WinSV")), QStringList{StatusRow(1)});
}

TEST_F(WinSlideViewTest, GoingPastTheLastSlideEndsTheShowUnlessItLoops) {
    for (bool loop : {false, true}) {
        log.Clear();
        WinSlideView* player = Started(Settings(0, 0, 2, loop, false), Pictures(3));
        ASSERT_TRUE(player->isVisible());
        player->SlideGoNext();
        player->SlideGoNext();
        EXPECT_EQ(player->SData().NowSObjIndex(), 2);
        // Third move from index 2, the last of three slides: it ends the show with status 0, or
        // goes round to index 0 when looping, and the palette row follows.
        player->SlideGoNext();
        if (loop) {
            EXPECT_FALSE(player->IsFinished());
            EXPECT_EQ(player->SData().NowSObjIndex(), 0);
            EXPECT_EQ(WinSlideCont::Instance()->PopPicNameIndex(), 0);
        } else {
            EXPECT_TRUE(player->IsFinished());
            EXPECT_EQ(log.Rows(QStringLiteral("WinSV")), QStringList{StatusRow(0)});
        }
        CloseShowWindows();
    }
}

TEST_F(WinSlideViewTest, GoingBackFromTheFirstSlideShowsNothingNewAlsoWhenLooping) {
    for (bool loop : {false, true}) {
        WinSlideView* player = Started(Settings(0, 0, 2, loop, false), Pictures(3));
        const QImage before = player->DisplayPic();
        player->SlideGoBack();
        EXPECT_EQ(player->SData().NowSObjIndex(), 0);
        // The picture is compared as a whole, so even a redraw of another slide with the index
        // unchanged would be noticed.
        EXPECT_EQ(player->DisplayPic(), before);
        // The palette's row goes to -1 although the player's own index stays at 0; the two are not
        // the same value here.
        EXPECT_EQ(WinSlideCont::Instance()->PopPicNameIndex(), -1);
        EXPECT_FALSE(player->IsFinished());
        CloseShowWindows();
    }
}

TEST_F(WinSlideViewTest, ASlideStaysOneIntervalWithoutTransitionAndTwoAfterOne) {
    WinSlideView* player = Started(Settings(4, 0, 2, false), Pictures(3));
    // One millisecond short of the 4 second interval the slide must stay; the next millisecond
    // completes 4000 and moves the show on.
    clock.AdvanceMs(3999);
    player->TimerSlideCont().Poll();
    EXPECT_EQ(player->SData().NowSObjIndex(), 0);
    clock.AdvanceMs(1);
    player->TimerSlideCont().Poll();
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    CloseShowWindows();

    player = Started(Settings(4, 1000, 2, false), Pictures(3));
    // The first slide leaves after a single interval here too, because no transition led to it.
    clock.AdvanceMs(4000);
    player->TimerSlideCont().Poll();
    ASSERT_EQ(player->SData().NowSObjIndex(), 1);
    ASSERT_NE(player->SEffMaker(), nullptr);
    clock.AdvanceMs(2000);  // the transition's 120 ticks
    // Called by hand so that the transition sees the clock at its end: 120 ticks at 60 to the
    // second are 2000 ms.
    player->SEffMaker()->Event_Action();
    EXPECT_EQ(player->TimerSlideCont().Mode(), 2);
    // This poll uses up the first interval after the transition without moving. Only the second
    // one, 3999 + 1 ms, brings slide 2, so the slide stays 8000 ms from the end of its transition.
    clock.AdvanceMs(4000);
    player->TimerSlideCont().Poll();
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    clock.AdvanceMs(3999);
    player->TimerSlideCont().Poll();
    EXPECT_EQ(player->SData().NowSObjIndex(), 1);
    clock.AdvanceMs(1);
    player->TimerSlideCont().Poll();
    EXPECT_EQ(player->SData().NowSObjIndex(), 2);
}

TEST_F(WinSlideViewTest, ReturnPausesAndResumesAlsoAfterAManualStart) {
    for (bool automatic : {true, false}) {
        WinSlideView* player = Started(Settings(4, 0, 2, false, automatic), Pictures(3));
        // An automatic show is paused first, and 5000 ms, more than one interval, must pass
        // without a move. A manual show skips this, so its first Return is the one that turns
        // automatic advance on.
        if (automatic) {
            QTest::keyClick(player, Qt::Key_Return);
            EXPECT_FALSE(player->IsAuto());
            clock.AdvanceMs(5000);
            player->TimerSlideCont().Poll();
            EXPECT_EQ(player->SData().NowSObjIndex(), 0);
        }
        QTest::keyClick(player, Qt::Key_Return);
        EXPECT_TRUE(player->IsAuto());
        // The interval is counted from the Return that resumed: time spent paused does not shorten
        // it, so the move comes at 4000 ms and not at once.
        clock.AdvanceMs(3999);
        player->TimerSlideCont().Poll();
        EXPECT_EQ(player->SData().NowSObjIndex(), 0);
        clock.AdvanceMs(1);
        player->TimerSlideCont().Poll();
        EXPECT_EQ(player->SData().NowSObjIndex(), 1);
        CloseShowWindows();
    }
}

TEST_F(WinSlideViewTest, EveryWayOfEndingGivesStatusZeroOnceAndClosesThePalette) {
    using End = std::function<void(WinSlideView*)>;
    const std::vector<std::pair<const char*, End>> ways = {
        {"Escape", [](WinSlideView* p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"click", [](WinSlideView* p) { QTest::mouseClick(p, Qt::LeftButton); }},
        {"end button", [](WinSlideView*) { WinSlideCont::Instance()->BevelButton1_Action(); }},
        {"close box", [](WinSlideView* p) { p->close(); }},
        {"Escape then a click in the fade", [](WinSlideView* p) {
             // The click falls into the fade that Escape began and must not end the show a second
             // time.
             QTest::keyClick(p, Qt::Key_Escape);
             QTest::mouseClick(p, Qt::LeftButton);
         }},
    };
    for (const auto& [name, end] : ways) {
        log.Clear();
        WinSlideView* player = Started(Settings(4, 1000, 2, false), Pictures(2));
        // Picks the slide, so that the ending also has a pickup to write and open. A second pass
        // through the ending would then show both as an extra log row and as an extra path in
        // opened.
        WinSlideCont::Instance()->BevelButton3_Action();
        end(player);
        Settle();
        EXPECT_EQ(log.Rows(QStringLiteral("WinSV")), QStringList{StatusRow(0)}) << name;
        EXPECT_EQ(opened.size(), 1u) << name;
        // The list belongs to the fixture and would otherwise carry this path into the count for
        // the next way.
        opened.clear();
        EXPECT_EQ(WinSlideCont::Existing(), nullptr) << name;
        EXPECT_EQ(WinSlideView::Existing(), nullptr) << name;
    }
}

TEST_F(WinSlideViewTest, PickingTheSameSlideTwiceKeepsBothInThePickup) {
    WinSlideView* player = Started(Settings(4, 0, 2, false), Pictures(2));
    WinSlideCont::Instance()->BevelButton3_Action();
    WinSlideCont::Instance()->BevelButton3_Action();
    ASSERT_EQ(player->Picks().size(), 2u);
    // Ending the show is what writes the picks to the pickup file and passes it to the opener.
    player->FinishSlide(0);
    const FolderItem file = SpFolders::Pickups().Child(QStringLiteral("スライドのピックアップ.pickup"));
    ASSERT_TRUE(file.Exists());
    ASSERT_EQ(opened, std::vector<QString>{file.NativePath()});
    // The file holds the pick twice (a pickup read later drops the duplicate itself).
    QFile f(file.NativePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counts the path in the raw bytes of the file, in the encoding used for file names, so no
    // reader can merge the two entries beforehand.
    EXPECT_EQ(f.readAll().count(QFile::encodeName(Path("files/p0.png"))), 2);
}

TEST_F(WinSlideViewTest, LoopingWithEveryFileDeletedEnds) {
    WinSlideView* player = Started(Settings(4, 0, 2, true), Pictures(3));
    ASSERT_TRUE(player->isVisible());
    // Removed while p0 is already on screen, so the start succeeds and the failure meets the next
    // move. Looping would otherwise search for a slide that opens without end; the show has to
    // stop after finding none, with status 1.
    for (int i = 0; i < 3; ++i) QFile::remove(Path(QStringLiteral("files/p%1.png").arg(i)));
    player->SlideGoNext();
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(log.Rows(QStringLiteral("WinSV")), QStringList{StatusRow(1)});
}

TEST_F(WinSlideViewTest, AWindowedShowIsKeptOnTheScreenAndAResizeComposesTheSlideAgain) {
    auto settings = Settings(4, 0, 2, false);
    // Far left of, far below and far wider than an ordinary screen, so both position and size have
    // to be corrected for the window to fit the available area.
    settings->SetValue(QStringLiteral("Position:Left"), int32_t(-5000));
    settings->SetValue(QStringLiteral("Position:Top"), int32_t(90000));
    settings->SetValue(QStringLiteral("Position:Width"), int32_t(200000));
    WinSlideView* player = Started(settings, Pictures(1));
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(avail.contains(QRect(player->pos(), player->size()))) << player->x() << "," << player->y();
    player->resize(300, 200);
    // No event loop runs between the resize and this check, so the picture has to be composed
    // within the resize itself.
    EXPECT_EQ(player->DisplayPic().size(), QSize(300, 200));
    // 40 x 30 at most twice: 80 x 60 in the middle, sharp from the file rather than stretched.
    EXPECT_EQ(QColor(player->DisplayPic().pixel(150, 100)), QColor(Qt::red));
    // In a 300 x 200 window the 80 x 60 picture covers x from 110 to 189, so x = 100 lies just
    // outside it and must show the black ground.
    EXPECT_EQ(QColor(player->DisplayPic().pixel(100, 100)), QColor(Qt::black));
}
