// The opened picture: construction, name and edited mark, what it tells its tab, dropping and
// reading back its picture, strip binding, saves that succeed and fail, and edit chains on its
// worker while the main thread undoes and its strip's drawer draws the tab.
// (The tab picture, its cache and hit tests: PVTTabDrawerTest.cpp.)
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "controls/ImgViewerStatus.h"
#include "model/ProjectPictures.h"
#include "picedit/PicEditTask.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/PVTTabDrawer.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "support/ExifJpeg.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/SaveAsScript.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "picturewindow/PVTTestFiles.h"
#include "support/QtWaits.h"
#include "support/ScopedReset.h"

namespace {

class PVTItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
    }
    void TearDown() override {
        CPicMng::InitCPicMngAt(FolderItem());
    }
    // Waits until the item's queue has run everything and its completions reached this thread.
    static void Drain(const PVTItemPtr& item) {
        QTRY_VERIFY_WITH_TIMEOUT(!item->Manager()->IsRunning(), 10000);
        QCoreApplication::processEvents();
    }
    static QColor ColourAt(const PVTItemPtr& item) {
        const PicturePtr p = item->PictureStack() ? item->PictureStack()->Picture() : nullptr;
        return p ? p->Image().pixelColor(0, 0) : QColor();
    }

    Sandbox box;
    MessageRecorder messages;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

TEST_F(PVTItemTest, ConstructionFromFilePictureOrNothing) {
    PVTPref::SetMaxUndoCount(4);
    const FolderItem file = MakePictureFile(box, "a.png", 40, 20);
    const FolderItem text = box.MakeFile("b.png", "not a picture");
    struct Case {
        const char* what;
        FolderItem file;
        PicturePtr picture;
        bool initted;
        QString name;
    };
    const std::vector<Case> cases = {
        {"readable file", file, nullptr, true, QStringLiteral("a.png")},
        {"unreadable file", text, nullptr, false, QStringLiteral("b.png")},
        {"picture alone", FolderItem(), MakePicture(10, 10, Qt::blue), true, QStringLiteral("名称未設定")},
        {"nothing", FolderItem(), nullptr, false, QStringLiteral("名称未設定")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = std::make_shared<PVTItem>(c.file, c.picture);
        PVTTabDrawer drawer;
        EXPECT_EQ(item->IsItemInitted(), c.initted);
        EXPECT_EQ(item->PictureStack() != nullptr, c.initted);
        EXPECT_EQ(drawer.Icon(item) != nullptr, c.initted);
        EXPECT_EQ(item->Name(), c.name);
        EXPECT_EQ(item->Left, -150);
        EXPECT_FALSE(item->IsEditted());
        EXPECT_TRUE(item->ItemInfo().isEmpty());
        ASSERT_TRUE(item->ViewerStatus);
        EXPECT_EQ(*item->ViewerStatus, ImgViewerStatus());
        if (c.initted) {
            EXPECT_EQ(item->PictureStack()->SlotCount(), 5);
            EXPECT_EQ(drawer.Icon(item)->Width(), 32);
            EXPECT_EQ(drawer.Icon(item)->Height(), 32);
        }
    }
    const auto fromFile = std::make_shared<PVTItem>(file, nullptr);
    EXPECT_EQ(fromFile->ImgFileType(), QStringLiteral("PNGf"));
}

TEST_F(PVTItemTest, TheEditedMarkIsSetByEditsAndShownAsAStar) {
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "photo.png"), nullptr);
    EXPECT_EQ(item->Name(), QStringLiteral("photo.png"));
    item->SetIsEditted(false);
    EXPECT_FALSE(item->IsEditted());
    const uint64_t before = item->EditGeneration();
    item->SetIsEditted(true);
    EXPECT_EQ(item->Name(), QStringLiteral("photo.png*"));
    EXPECT_GT(item->EditGeneration(), before);
    item->SetIsEditted(false);  // only saves clear it
    EXPECT_TRUE(item->IsEditted());
    // The put-back step's mark belongs to an edit already counted.
    const uint64_t counted = item->EditGeneration();
    item->MarkEditedByChain();
    EXPECT_EQ(item->EditGeneration(), counted);
}

TEST_F(PVTItemTest, TheTabRebuildRedrawsTheStripAndTitlesItsWindowWhenShown) {
    struct Window : PVTWindow {
        void ShowWindow() override {}
        bool CloseWindow() override { return true; }
        void SetWindowTitle(const QString& t) override { title = t; }
        QString WindowTitle() const override { return title; }
        PVTStrip* Strip() override { return nullptr; }
        QString title;
    };
    struct Strip : PVTStrip {
        PVTWindow* StripWindow() override { return &window; }
        void AddItem(const PVTItemPtr&) override {}
        void SelectAtIndex(int32_t) override {}
        int32_t SelectionIndex() const override { return selection; }
        void Redraw() override { ++redraws; }
        void RedrawContents() override {}
        Window window;
        int redraws = 0;
        int32_t selection = -1;
    };
    Strip a, b;
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "t.png"), nullptr);
    item->UpdateTabImg();  // in no strip: nothing to tell
    // What the tab shows: a new text moves the tab's revision, a rebuild the icon's too.
    const uint64_t tabRevision = item->TabRevision();
    const uint64_t iconRevision = item->IconRevision();
    item->SetItemInfo(QString());  // the same text
    EXPECT_EQ(item->TabRevision(), tabRevision);
    item->SetItemInfo(QStringLiteral("4 x 4"));
    EXPECT_GT(item->TabRevision(), tabRevision);
    EXPECT_EQ(item->IconRevision(), iconRevision);
    const uint64_t texted = item->TabRevision();
    item->UpdateTabImg();
    EXPECT_GT(item->TabRevision(), texted);
    EXPECT_GT(item->IconRevision(), iconRevision);
    item->SetItemInfo(QString());

    EXPECT_FALSE(item->LockToPanel(&a));
    EXPECT_TRUE(item->LockToPanel(&b));
    EXPECT_EQ(item->Panel(), &a);
    item->ReleaseFromPanel(&b);
    EXPECT_EQ(item->Panel(), &a);

    PVTDB::InitPVTDB();
    PVTDB::AddItem(item);
    item->SetIsEditted(true);  // the name takes its "*": the strip redraws
    EXPECT_EQ(a.redraws, 1);
    item->SetItemInfo(QStringLiteral("8 x 6"));
    item->UpdateTabImg();  // a tab in the background: its strip redraws, the window keeps its title
    EXPECT_EQ(a.redraws, 2);
    EXPECT_EQ(a.window.title, QString());
    a.selection = 0;
    item->UpdateTabImg();
    EXPECT_EQ(a.redraws, 3);
    EXPECT_EQ(a.window.title, QStringLiteral("t.png*@8 x 6"));
    PVTDB::PVTDB_RemoveItem(item);
    PVTDB::ReleasePVTDB();
    item->ReleaseFromPanel(&a);
    EXPECT_EQ(item->Panel(), nullptr);
}

TEST_F(PVTItemTest, ALeftTabGivesUpAnUneditedPictureAndReadsItAgainOffTheMainThread) {
    PVTPref::SetMaxUndoCount(2);
    const FolderItem file = MakePictureFile(box, "r.png");
    const auto item = std::make_shared<PVTItem>(file, nullptr);
    item->ReleaseImg();
    EXPECT_EQ(item->PictureStack(), nullptr);

    // The main thread does not decode: the file is read on the item's queue.
    EXPECT_EQ(item->Picture(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(item->PictureStack() != nullptr, 10000);
    EXPECT_EQ(item->PictureStack()->SlotCount(), 6);
    EXPECT_FALSE(item->PictureStack()->EnableUndo());
    ASSERT_TRUE(item->Picture());
    EXPECT_EQ(item->Picture()->Width(), 8);

    // An edited item keeps its history.
    item->PictureStack()->Save();
    item->SetIsEditted(true);
    item->ReleaseImg();
    ASSERT_TRUE(item->PictureStack());
    EXPECT_TRUE(item->PictureStack()->EnableUndo());

    // A dropped picture whose file has gone gives nothing, and nothing is queued for it.
    const auto gone = std::make_shared<PVTItem>(MakePictureFile(box, "g.png"), nullptr);
    gone->ReleaseImg();
    ASSERT_TRUE(QFile::remove(box.Path("g.png")));
    EXPECT_EQ(gone->Picture(), nullptr);
    Drain(gone);
    EXPECT_EQ(gone->PictureStack(), nullptr);
}

TEST_F(PVTItemTest, AnOverwriteSaveClearsTheMarkOnlyOnceTheFileIsWritten) {
    const FolderItem file = MakePictureFile(box, "s.png", 8, 6, QColor(200, 40, 40));
    const auto item = std::make_shared<PVTItem>(file, nullptr);
    item->PictureStack()->Save();
    item->PictureStack()->ChangePicture(MakePicture(8, 6, QColor(0, 0, 255)));
    item->SetIsEditted(true);

    ASSERT_TRUE(item->SavePicture(nullptr));
    EXPECT_TRUE(item->IsEditted());  // posted, not yet written
    Drain(item);
    EXPECT_FALSE(item->IsEditted());
    EXPECT_EQ(QImage(box.Path("s.png")).pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_TRUE(messages.Requests().empty());

    // An edit made while the save is on its way is not in the file: the mark stays.
    item->PictureStack()->Save();
    item->PictureStack()->ChangePicture(MakePicture(8, 6, QColor(0, 255, 0)));
    ASSERT_TRUE(item->SavePicture(nullptr));
    item->SetIsEditted(true);  // the window's undo right after the save command
    Drain(item);
    EXPECT_TRUE(item->IsEditted());
}

TEST_F(PVTItemTest, OverwritesThatCannotBeDoneAreRefusedAndKeepTheMark) {
    struct Case {
        const char* name;
        // Runs after the item was opened on the file.
        std::function<void(const QString& path)> spoil;
        QString explanationHolds;
    };
    const std::vector<Case> cases = {
        {"locked.png", [](const QString& path) { ::chmod(QFile::encodeName(path).constData(), 0444); },
         QStringLiteral("ロックされているか")},
        {"missing.png", [](const QString& path) { QFile::remove(path); }, QStringLiteral("見つからない")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = std::make_shared<PVTItem>(MakePictureFile(box, QString::fromLatin1(c.name)), nullptr);
        c.spoil(box.Path(QString::fromLatin1(c.name)));
        item->SetIsEditted(true);
        messages.asked.clear();
        EXPECT_FALSE(item->SavePicture(nullptr));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("上書き保存ができません"));
        EXPECT_TRUE(messages.Requests()[0].explanation.contains(c.explanationHolds));
        EXPECT_EQ(messages.Requests()[0].icon, 3);
        EXPECT_TRUE(item->IsEditted());
        EXPECT_TRUE(item->Name().endsWith(QLatin1Char('*')));
        EXPECT_FALSE(item->Manager()->IsRunning());
    }
    // Made from a picture alone: no file to overwrite.
    const auto loose = std::make_shared<PVTItem>(FolderItem(), MakePicture(4, 4, Qt::red));
    messages.asked.clear();
    EXPECT_FALSE(loose->SavePicture(nullptr));
    EXPECT_EQ(messages.Requests().size(), 1u);

    // A file of a type nothing writes ("PICT"; its picture read by its contents): refused before
    // anything is posted, in Japanese, the file as it was.
    const FolderItem pict = MakePictureFile(box, "old.pict");
    const QByteArray before = box.Read("old.pict");
    const auto old = std::make_shared<PVTItem>(pict, nullptr);
    old->SetIsEditted(true);
    messages.asked.clear();
    EXPECT_FALSE(old->SavePicture(nullptr));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("画像を保存できません"));
    EXPECT_TRUE(messages.Requests()[0].explanation.startsWith(QStringLiteral("PICT形式の画像ファイルを生成する事ができません。")));
    EXPECT_FALSE(old->Manager()->IsRunning());
    EXPECT_TRUE(old->IsEditted());
    EXPECT_EQ(box.Read("old.pict"), before);
}

TEST_F(PVTItemTest, SaveAsTakesTheNewFileOnlyAfterSuccess) {
    const FolderItem file = MakePictureFile(box, "orig.png");
    const auto item = std::make_shared<PVTItem>(file, nullptr);
    item->SetIsEditted(true);

    // Into a folder that does not exist: the save step asks for another place from its worker;
    // cancelled, nothing is written and nothing changes (the user cancelled: no message).
    {
        SaveAsScript cancel;
        item->SavePictureAs(box.Item("nofolder/copy.png"));
        EXPECT_EQ(item->FolderItem().NativePath(), file.NativePath());
        Drain(item);
        ASSERT_EQ(cancel.Requests().size(), 1u);
        EXPECT_EQ(cancel.Requests()[0].suggestedName, QStringLiteral("copy.png"));
    }
    EXPECT_EQ(item->FolderItem().NativePath(), file.NativePath());
    EXPECT_TRUE(item->IsEditted());
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_FALSE(QFile::exists(box.Path("nofolder")));

    // A type nothing here writes: refused at once with the type named, nothing posted.
    messages.asked.clear();
    item->SavePictureAs(box.Item("copy.pict"));
    EXPECT_FALSE(item->Manager()->IsRunning());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("画像を保存できません"));
    EXPECT_TRUE(messages.Requests()[0].explanation.startsWith(QStringLiteral("PICT形式の画像ファイルを生成する事ができません。")));
    EXPECT_EQ(item->FolderItem().NativePath(), file.NativePath());
    EXPECT_FALSE(QFile::exists(box.Path("copy.pict")));

    messages.asked.clear();
    const FolderItem copy = box.Item("copy.png");
    item->SavePictureAs(copy);
    EXPECT_EQ(item->FolderItem().NativePath(), file.NativePath());
    Drain(item);
    EXPECT_EQ(item->FolderItem().NativePath(), copy.NativePath());
    EXPECT_FALSE(item->IsEditted());
    EXPECT_EQ(item->Name(), QStringLiteral("copy.png"));
    EXPECT_TRUE(QFile::exists(box.Path("copy.png")));
    EXPECT_TRUE(messages.Requests().empty());

    // A place the dialog gives instead of an unusable one is where the picture goes, and the
    // item takes that file.
    {
        SaveAsScript choose({box.Item("chosen.png")});
        item->SavePictureAs(box.Item("nofolder/other.png"));
        Drain(item);
        ASSERT_EQ(choose.Requests().size(), 1u);
    }
    EXPECT_EQ(item->FolderItem().NativePath(), box.Item("chosen.png").NativePath());
    EXPECT_TRUE(QFile::exists(box.Path("chosen.png")));
    EXPECT_TRUE(messages.Requests().empty());
}

// An overwrite save through picedit's save road writes the file only when the picture differs
// from what the file holds: an unedited picture (opened whole or in two stages, turned upright
// by its Exif) or an edit undone leaves the photo byte for byte, Exif and time included, and the
// save counts as done (the mark clears); a real edit is written.
TEST_F(PVTItemTest, AnOverwriteOfAnUnchangedPictureLeavesThePhotoAsItWas) {
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) photo.setPixel(x, y, x < 32 ? qRgb(220, 40, 40) : qRgb(40, 40, 220));
    const QByteArray original = exifjpeg::Jpeg(photo, "TavraCam", 6);
    constexpr int64_t kOldNs = 1'000'000'000LL * 1'000'000'000LL;
    const auto modifiedNs = [this](const QString& name) {
        struct stat st {};
        EXPECT_EQ(::stat(box.PathBytes(name).constData(), &st), 0);
        return int64_t(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
    };
    const auto edit = [](const PVTItemPtr& item) {
        item->PictureStack()->Save();
        item->PictureStack()->ChangePicture(MakePicture(48, 64, QColor(0, 200, 0)));
        item->SetIsEditted(true);
    };
    struct Case {
        const char* name;
        std::function<PVTItemPtr(const FolderItem& file)> open;
        bool written;
    };
    const std::vector<Case> cases = {
        {"whole.jpg", [](const FolderItem& file) { return std::make_shared<PVTItem>(file, nullptr); }, false},
        {"stages.jpg",
         [](const FolderItem& file) {
             const PVTItemPtr item =
                 PVTItem::MakeWithReduced(file, PVT_TOpenImgOnDef::DecodeReduced(file, QSize(720, 580)));
             Drain(item);  // the full picture is in: the stack is the source's decode
             return item;
         },
         false},
        {"undone.jpg",
         [&](const FolderItem& file) {
             const auto item = std::make_shared<PVTItem>(file, nullptr);
             edit(item);
             item->PictureStack()->Undo();
             return item;
         },
         false},
        {"edited.jpg",
         [&](const FolderItem& file) {
             const auto item = std::make_shared<PVTItem>(file, nullptr);
             edit(item);
             return item;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const FolderItem file = box.MakeFile(name, original, kOldNs);
        const PVTItemPtr item = c.open(file);
        ASSERT_TRUE(item && item->PictureStack());
        EXPECT_EQ(item->PictureStack()->Picture()->Width(), 48) << "upright";
        item->SetIsEditted(true);  // asked to save, as "保存" on closing an edited tab asks
        messages.asked.clear();
        ASSERT_TRUE(item->SavePicture(nullptr));
        Drain(item);
        EXPECT_FALSE(item->IsEditted());
        EXPECT_TRUE(messages.Requests().empty());
        EXPECT_EQ(item->FolderItem().NativePath(), file.NativePath());
        if (c.written) {
            EXPECT_NE(box.Read(name), original);
            EXPECT_NE(modifiedNs(name), kOldNs);
            const QImage written(box.Path(name));
            EXPECT_EQ(written.size(), QSize(48, 64));
            EXPECT_GT(written.pixelColor(24, 32).green(), 150);
        } else {
            EXPECT_EQ(box.Read(name), original) << "byte for byte, Exif included";
            EXPECT_EQ(modifiedNs(name), kOldNs);
        }
    }
}

// ---- Threads: chains on the item's worker while the main thread undoes, redoes, draws its
// tab and reads its picture (run under the thread sanitizer in CI).
// Paints one pixel of the copy it is handed, in a colour of its own.
class ThreadTestBrush : public PicEditTask {
public:
    explicit ThreadTestBrush(int shade) : m_shade(shade) { SetTaskName(QStringLiteral("塗る")); }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        if (!input) return nullptr;
        input->Image().setPixelColor(0, 0, QColor(m_shade, 0, 0));
        return input;
    }

private:
    const int m_shade;
};

TEST(PVTItemThreadTest, ChainsOnTheWorkerWhileTheMainThreadUndoesAndDraws) {
    Sandbox box;
    CPicMng::InitCPicMngAt(box.Root());
    PVTPref::ResetPVTPref();
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "busy.png", 64, 48), nullptr);
    ASSERT_TRUE(item->IsItemInitted());
    const StackablePicturePtr stack = item->PictureStack();
    PVTTabDrawer drawer;

    constexpr int kEdits = 24;
    for (int i = 0; i < kEdits; ++i) {
        item->PostPicEditTask(std::make_shared<ThreadTestBrush>(i + 1));
        // While chains run: keyless undo and redo (refused while a key is out), the menu's
        // questions, the tab and the picture, as the window does.
        stack->Undo();
        stack->Redo();
        (void)stack->EnableUndo();
        (void)stack->EnableRedo();
        (void)drawer.Draw(item, i % 2 == 0);
        item->SetItemInfo(QStringLiteral("処理中：%1%").arg(i));
        item->UpdateTabImg();
        if (const PicturePtr p = item->Picture()) {
            EXPECT_EQ(p->Width(), 64);
        }
        item->ReleaseImg();
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!item->Manager()->IsRunning(), 20000);
    QCoreApplication::processEvents();

    EXPECT_FALSE(stack->IsLocked());
    EXPECT_TRUE(item->IsEditted());
    EXPECT_EQ(item->PictureStack(), stack);  // an edited item keeps its history
    EXPECT_GE(stack->CurrentIndex(), 1);
    EXPECT_LE(stack->CurrentIndex(), 3);
    const PicturePtr last = item->Picture();
    ASSERT_TRUE(last);
    EXPECT_GT(last->Image().pixelColor(0, 0).red(), 0);
    // A free stack after the chains: the window's keyless undo works again.
    const int index = stack->CurrentIndex();
    stack->Undo();
    EXPECT_EQ(stack->CurrentIndex(), index - 1);
    CPicMng::InitCPicMngAt(FolderItem());
}

}  // namespace
