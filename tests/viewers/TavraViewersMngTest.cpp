// Opening items by kind: the result codes of one item and the order of effects for several.
#include <QApplication>

#include <memory>
#include <vector>

#include "framework/Hook.h"
#include "model/TavraFolder.h"
#include "settings/PlanePrefsViewer.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"
#include "viewers/OpenApp.h"
#include "viewers/TavraViewersMng.h"
#include "OpenImgJournal.h"
#include "ViewersTestSupport.h"

namespace {

// Adds 1 for each top-level widget that casts to PlanePrefsViewer and 0 for the others. Qt lists
// hidden top-level widgets too, so a viewer counts whether or not it is on screen.
int CountSettingsViewers() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += dynamic_cast<PlanePrefsViewer*>(w) != nullptr;
    return n;
}

void CloseSettingsViewers() {
    // The list is a copy taken before the loop starts, so deleting a widget here does not disturb
    // the iteration.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<PlanePrefsViewer*>(w)) delete w;
}

// What the prompt was handed, and the other effects seen at the moment it was called.
struct PromptCall {
    std::vector<FolderItem> files;
    // These three counts are taken inside the prompt call, not after the open returns, so they
    // prove what was already done when the user would be asked. In the mixed test they read 2
    // viewers, 1 picture task and 1 settings viewer.
    int viewers = 0;
    size_t pictureTasks = 0;
    int settingsViewers = 0;
};

class TavraViewersMngTest : public ::testing::Test {
protected:
    TavraViewersMngTest() {
        m_manager = TaskMng::Create(1, 5);
        // The call hands back the manager that was installed before; the destructor needs it to
        // put things back.
        m_previousManager = SetAppBackGround(m_manager);
        journal.Clear();
        // The prompt captures this fixture, so it must be taken out again before the members it
        // writes to are destroyed.
        TavraViewersMng::SetOpenWithPrompt([this](const FList& files, QWidget* parent) {
            EXPECT_EQ(parent, nullptr);
            calls.push_back({files.GetFiles(), FolderViewerMng::ViewerMng_CountViewer(), journal.Tasks().size(),
                             CountSettingsViewers()});
            return promptAnswer;
        });
    }
    ~TavraViewersMngTest() override {
        // Comes first, so that nothing in the rest of the teardown can reach the prompt of a dying
        // fixture.
        TavraViewersMng::SetOpenWithPrompt(nullptr);
        CloseSettingsViewers();
        ViewerSandbox::CloseAll();
        // An opening task posted by the test may still run: let it end before its files go.
        m_manager->CancelAllTask();
        EXPECT_TRUE(m_manager->WaitUntilThreadsEnded(20000));
        // Put back only after the wait above, so the test's manager stays the installed one while
        // its threads finish.
        SetAppBackGround(m_previousManager);
        journal.Clear();
    }

    OpenImgJournal journal;
    ViewerXdgSandbox box;
    std::vector<PromptCall> calls;
    // Read at every prompt call, so a test can change the answer between two opens.
    bool promptAnswer = true;

private:
    std::shared_ptr<TaskMng> m_manager;
    std::shared_ptr<TaskMng> m_previousManager;
};

// The codes checked here: 2 for an empty item, 1000 for a folder, 0 for a picture, a settings file
// or an accepted prompt, and 100 for a refused prompt.
TEST_F(TavraViewersMngTest, OneItemAnswersTheCodeOfItsKind) {
    ScopedRecordingWindows windows;
    const FolderItem folder = box.MakeFolder(QStringLiteral("A"));
    const FolderItem picture = box.MakeFile(QStringLiteral("p.jpg"), "x");
    const FolderItem text = box.MakeFile(QStringLiteral("t.txt"), "x");
    // The extension is in capitals here and in small letters in the test with several items, so
    // both spellings are covered.
    const FolderItem settings = box.MakeFile(QStringLiteral("s.PPREF"), "!Format=[PlanePrefs]\n");

    EXPECT_EQ(TavraViewersMng::OpenFolderItem(FolderItem()), 2);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);

    EXPECT_EQ(TavraViewersMng::OpenFolderItem(folder), 1000);
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->GetFolderItem(), folder);

    // The file holds just "x", so opening it as a picture cannot depend on its contents being a
    // readable image.
    EXPECT_EQ(TavraViewersMng::OpenFolderItem(picture), 0);
    const auto tasks = journal.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0], std::vector<FolderItem>{picture});

    EXPECT_EQ(TavraViewersMng::OpenFolderItem(settings), 0);
    EXPECT_EQ(CountSettingsViewers(), 1);

    EXPECT_EQ(TavraViewersMng::OpenFolderItem(text), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].files, std::vector<FolderItem>{text});
    // The same file now gives 100 instead of 0; the second entry in calls shows that the prompt
    // was still asked.
    promptAnswer = false;
    EXPECT_EQ(TavraViewersMng::OpenFolderItem(text), 100);
    EXPECT_EQ(calls.size(), 2u);

    // Nothing else was opened along the way.
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(journal.Tasks().size(), 1u);
    EXPECT_EQ(CountSettingsViewers(), 1);
}

TEST_F(TavraViewersMngTest, EveryPictureTypeOpensInAPictureWindowWithoutTheChooser) {
    // One name is all capitals, so the match on the extension must ignore case.
    const char* const names[] = {"w.webp", "W2.WEBP", "p.jpg", "p.png", "p.tif", "p.bmp", "p.psd", "p.gif", "p.tga"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The journal keeps adding up, so without this the size check of 1 would fail from the
        // second name on.
        journal.Clear();
        const FolderItem picture = box.MakeFile(QString::fromLatin1(name), "x");
        EXPECT_EQ(TavraViewersMng::OpenFolderItem(picture), 0);
        const auto tasks = journal.Tasks();
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0], std::vector<FolderItem>{picture});
    }
    journal.Clear();
    // The loop above has already made this file, so looking up its item is enough.
    const FolderItem webp = box.Item(QStringLiteral("w.webp"));
    const FolderItem text = box.MakeFile(QStringLiteral("t.txt"), "x");
    EXPECT_EQ(TavraViewersMng::OpenFolderItems({webp, text}), 0);
    const auto tasks = journal.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0], std::vector<FolderItem>{webp});
    // Only the text file asks for an application.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].files, std::vector<FolderItem>{text});
}

TEST_F(TavraViewersMngTest, TheApplicationChooserServesByDefaultAndACancelStillAnswersTrue) {
    // Removes the fixture's recording prompt, so that the built-in one answers and reaches the
    // chooser hook below.
    TavraViewersMng::SetOpenWithPrompt(nullptr);
    int chooserShown = 0;
    ScopedHook<&OpenApp::SetChooser> scoped([&](const std::vector<FolderItem>&, QWidget*) {
        ++chooserShown;
        // An empty item stands for a cancelled chooser; the open still answers 0, because the
        // chooser was shown.
        return FolderItem();
    });
    EXPECT_EQ(TavraViewersMng::OpenFolderItem(box.MakeFile(QStringLiteral("t.txt"), "x")), 0);
    EXPECT_EQ(chooserShown, 1);
    // A missing file makes an empty list, which the prompt refuses without asking.
    EXPECT_EQ(TavraViewersMng::OpenFolderItem(box.Item(QStringLiteral("gone.txt"))), 100);
    EXPECT_EQ(chooserShown, 1);
}

TEST_F(TavraViewersMngTest, SeveralItemsOpenSettingsThenFoldersThenOnePictureTaskThenOnePrompt) {
    const FolderItem a = box.MakeFolder(QStringLiteral("A"));
    const FolderItem p = box.MakeFile(QStringLiteral("p.jpg"), "x");
    const FolderItem q = box.MakeFile(QStringLiteral("q.png"), "x");
    const FolderItem t = box.MakeFile(QStringLiteral("t.txt"), "x");
    const FolderItem s = box.MakeFile(QStringLiteral("s.ppref"), "!Format=[PlanePrefs]\n");
    const FolderItem b = box.MakeFolder(QStringLiteral("B"));
    const FolderItem gone = box.Item(QStringLiteral("gone.txt"));

    // The settings viewer must be open by the time the first folder window is made.
    std::vector<int> settingsAtWindow;
    // Each window made notes how many settings viewers exist at that moment. The factory refers to
    // a local vector, so the earlier factory is put back before the checks, any of which may leave
    // the test early.
    auto previous = ViewerWindowFactory::Install([&settingsAtWindow] {
        settingsAtWindow.push_back(CountSettingsViewers());
        return new RecordingViewerWindow();
    });
    // The kinds are mixed on purpose: s comes after a, p and t in the list, yet its viewer must
    // open first. The missing file is skipped and does not change the answer of 0.
    EXPECT_EQ(TavraViewersMng::OpenFolderItems({a, p, gone, t, s, q, b}), 0);
    ViewerWindowFactory::Install(std::move(previous));

    // Two entries for the two folder windows, each made with the one settings viewer already open.
    EXPECT_EQ(settingsAtWindow, (std::vector<int>{1, 1}));
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->GetFolderItem(), a);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(1)->Folder()->GetFolderItem(), b);
    const auto tasks = journal.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    // Both pictures share a single task and keep their order from the list, although t and s stood
    // between them.
    EXPECT_EQ(tasks[0], (std::vector<FolderItem>{p, q}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].files, std::vector<FolderItem>{t});
    EXPECT_EQ(calls[0].viewers, 2);
    EXPECT_EQ(calls[0].pictureTasks, 1u);
    EXPECT_EQ(calls[0].settingsViewers, 1);
}

TEST_F(TavraViewersMngTest, SeveralItemsAnswerTwoForNoneAndOneForAPromptThatSaysNo) {
    ScopedRecordingWindows windows;
    EXPECT_EQ(TavraViewersMng::OpenFolderItems({}), 2);
    // A list that holds nothing to open still answers 0; the 2 above is for a list with no entries
    // at all.
    EXPECT_EQ(TavraViewersMng::OpenFolderItems({box.Item(QStringLiteral("gone")), FolderItem()}), 0);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(journal.Tasks().empty());
    EXPECT_TRUE(calls.empty());

    promptAnswer = false;
    // A refused prompt gives 1 for a list, where the call for a single item gives 100.
    EXPECT_EQ(TavraViewersMng::OpenFolderItems({box.MakeFile(QStringLiteral("t.txt"), "x")}), 1);
    // The prompt would still say no, but a picture never reaches it, so the answer is 0.
    EXPECT_EQ(TavraViewersMng::OpenFolderItems({box.MakeFile(QStringLiteral("p.jpg"), "x")}), 0);
}

}  // namespace
