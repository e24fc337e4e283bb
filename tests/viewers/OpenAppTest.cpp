// Opening with other applications from a sandboxed freedesktop world (three .desktop files and a
// mimeapps.list): the applications of a file, the sub-menu, its items, the prompt, and what a
// fake launcher receives.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

#include "model/FList.h"
#include "platform/DesktopApplications.h"
#include "platform/DesktopLaunch.h"
#include "support/DesktopAppsSandbox.h"
#include "support/MessageRecorder.h"
#include "viewers/OpenApp.h"
#include "viewers/OpenAppMenuItem.h"

namespace {

// Stands in for starting programs while it lives: each command is recorded instead of run, and the
// caller is told whatever answer holds. The installed function captures this, so the object has to
// stay where it was built until its destructor puts the earlier launcher back.
class FakeAppLauncher {
public:
    FakeAppLauncher() {
        m_previous = DesktopLaunch::SetLauncher([this](const DesktopLaunch::Command& command) {
            commands.push_back(command);
            return answer;
        });
    }
    ~FakeAppLauncher() { DesktopLaunch::SetLauncher(std::move(m_previous)); }
    std::vector<DesktopLaunch::Command> commands;
    // Read at each launch, not when the launcher is installed, so a test can switch between
    // successful and failed starts midway.
    bool answer = true;

private:
    DesktopLaunch::Launcher m_previous;
};

// Replaces the application prompt for one scope. The earlier chooser is put back at the end, so a
// later test doesn't call a function whose captured locals are gone.
class ScopedChooser {
public:
    explicit ScopedChooser(OpenApp::Chooser chooser) { m_previous = OpenApp::SetChooser(std::move(chooser)); }
    ~ScopedChooser() { OpenApp::SetChooser(std::move(m_previous)); }

private:
    OpenApp::Chooser m_previous;
};

// Gives every test the same three applications registered for PNG, two real pictures and a text
// file that none of them is registered for.
class OpenAppTest : public ::testing::Test, public DesktopAppsSandbox {
protected:
    void SetUp() override {
        // In the associations' order: editor2 (the default), then editor and gimp by desktop ID.
        WriteApp(QStringLiteral("editor.desktop"), "Editor", "エディタ", "image/png;", "editor --edit %F");
        WriteApp(QStringLiteral("editor2.desktop"), "Another", "エディタ", "image/png;", "editor2 %u");
        WriteApp(QStringLiteral("gimp.desktop"), "Gimp", "", "image/png;", "gimp %f");
        // Making editor2 the default puts it ahead of editor, against the order of their IDs. The
        // two share a Japanese name, so this order is what shows how ties are sorted.
        MakeFile(QStringLiteral("config/mimeapps.list"), "[Default Applications]\nimage/png=editor2.desktop;\n");
        Settle();
        png = picture(QStringLiteral("files/p.png"));
        // The name holds a space, a semicolon and $(), which a shell would split or expand, so it
        // shows whether the path travels as one untouched argument.
        odd = picture(QStringLiteral("files/a b;$(x).png"));
        text = MakeFile(QStringLiteral("files/notes.txt"), "plain words\n");
    }
    // Writes a real 2x2 PNG. The folder is made first because QImage::save doesn't create missing
    // directories.
    FolderItem picture(const QString& relative) {
        MakeFolder(QStringLiteral("files"));
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(Path(relative), "PNG"));
        return Item(relative);
    }
    // Only builds the path and needs no file there, so the tests also use it for an entry that
    // doesn't exist.
    FolderItem app(const char* id) const { return FolderItem(AppPath(QString::fromLatin1(id))); }
    static QStringList captions(const QMenu& menu) {
        QStringList texts;
        for (const QAction* a : menu.actions()) texts << a->text();
        return texts;
    }

    FolderItem png, odd, text;
};

}  // namespace

TEST_F(OpenAppTest, AppsSortedByJapaneseNameWithTheDuplicateKept) {
    const std::vector<FolderItem> apps = OpenApp::AppsForFolderItem(png);
    // Gimp has no Japanese name and sorts by its plain one, ahead of the two エディタ. Those tie and
    // keep the association order, editor2 before editor.
    ASSERT_EQ(apps, (std::vector<FolderItem>{app("gimp.desktop"), app("editor2.desktop"), app("editor.desktop")}));
    QStringList names;
    for (const FolderItem& a : apps) names << OpenApp::AppDisplayName(a);
    EXPECT_EQ(names, (QStringList{"Gimp", "エディタ", "エディタ"}));
    EXPECT_TRUE(OpenApp::AppsForFolderItem(text).empty());
    EXPECT_TRUE(OpenApp::AppsForFolderItem(FolderItem()).empty());
    EXPECT_TRUE(OpenApp::AppsForFolderItem(Item(QStringLiteral("files/gone.png"))).empty());
}

TEST_F(OpenAppTest, IsOpenableComparesPathsExactly) {
    EXPECT_TRUE(OpenApp::IsOpenable(png, app("gimp.desktop")));
    // Another letter case names another file on Linux, even when that file exists too.
    WriteApp(QStringLiteral("GIMP.desktop"), "Gimp", "", "text/x-other;");
    EXPECT_FALSE(OpenApp::IsOpenable(png, app("GIMP.desktop")));
    // A path that merely begins with a registered application's path must not match.
    EXPECT_FALSE(OpenApp::IsOpenable(png, FolderItem(AppPath(QStringLiteral("gimp.desktop")) + QStringLiteral(".bak"))));
    EXPECT_FALSE(OpenApp::IsOpenable(text, app("gimp.desktop")));
    EXPECT_FALSE(OpenApp::IsOpenable(FolderItem(), app("gimp.desktop")));
    EXPECT_FALSE(OpenApp::IsOpenable(png, FolderItem()));
}

TEST_F(OpenAppTest, MenuHoldsOneItemPerApplicationOfTheFirstFile) {
    QMenu menu;
    QAction kept(QStringLiteral("kept"));
    // The action lives on the stack without a parent, so the clearing fill below has to take it
    // off the menu without deleting it.
    menu.addAction(&kept);
    // Without clearing, the new items follow what is there.
    OpenApp::SetAppOpenMenuItem(&menu, {png, text}, false);
    EXPECT_EQ(captions(menu), (QStringList{"kept", "Gimp", "エディタ", "エディタ"}));

    OpenApp::SetAppOpenMenuItem(&menu, {png, text}, true);
    ASSERT_EQ(captions(menu), (QStringList{"Gimp", "エディタ", "エディタ"}));
    std::vector<OpenAppMenuItem*> items;
    // The cast gives null for an action of another type, hence the null check in the loop before
    // anything is read from an item.
    for (QAction* a : menu.actions()) items.push_back(qobject_cast<OpenAppMenuItem*>(a));
    for (OpenAppMenuItem* item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(*item->Files(), (std::vector<FolderItem>{png, text}));
        // Compares the pointers, not the lists, so equal copies would fail here.
        EXPECT_EQ(item->Files(), items[0]->Files()) << "one array shared by the fill";
    }
    // Two captions are identical, so only the application's item tells which entry stands second.
    EXPECT_EQ(items[1]->AppFolderItem(), app("editor2.desktop"));

    // A text file first: no application, no item.
    OpenApp::SetAppOpenMenuItem(&menu, {text, png}, true);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(OpenAppTest, EmptyArrayLeavesNoChildrenAndAsksNothing) {
    QMenu menu;
    OpenApp::SetAppOpenMenuItem(&menu, {png}, true);
    ASSERT_EQ(menu.actions().size(), 3);
    // Counted after the fill, which may look applications up itself. From here neither an empty
    // file list nor a null menu may cause another lookup, though the empty list still clears the
    // three items.
    const uint64_t asked = DesktopApplications::LookupCount();
    OpenApp::SetAppOpenMenuItem(&menu, {}, true);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(DesktopApplications::LookupCount(), asked);
    OpenApp::SetAppOpenMenuItem(nullptr, {png}, true);
    EXPECT_EQ(DesktopApplications::LookupCount(), asked);
}

TEST_F(OpenAppTest, AppNotFoundStaysDisabled) {
    FakeAppLauncher launcher;
    const auto files = std::make_shared<const std::vector<FolderItem>>(std::vector<FolderItem>{png});
    OpenAppMenuItem missing(app("gone.desktop"), files);
    EXPECT_EQ(missing.text(), QStringLiteral("App Not Found."));
    EXPECT_TRUE(missing.AppFolderItem().IsNull());
    // An item built for a missing application drops the files it was given, whereas one that loses
    // its application later keeps them and only empties its caption.
    EXPECT_TRUE(missing.Files()->empty());
    missing.Event_EnableMenu();
    EXPECT_FALSE(missing.isEnabled());
    EXPECT_FALSE(missing.Event_Action());
    // Qt doesn't emit triggered for a disabled action, so this covers the menu's route and the
    // direct call above covers the handler itself.
    missing.trigger();
    EXPECT_TRUE(launcher.commands.empty());

    // The application set later, then dropped again.
    OpenAppMenuItem item(app("gimp.desktop"), files);
    item.SetAppFolderItem(app("editor.desktop"));
    EXPECT_EQ(item.AppFolderItem(), app("editor.desktop"));
    EXPECT_EQ(item.text(), QStringLiteral("エディタ"));
    item.SetAppFolderItem(app("gone.desktop"));
    EXPECT_TRUE(item.AppFolderItem().IsNull());
    EXPECT_TRUE(item.text().isEmpty());
    EXPECT_EQ(item.Files()->size(), 1u);
    item.Event_EnableMenu();
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(OpenAppTest, PickedItemHandsTheOddNameAsOneAbsoluteArgument) {
    FakeAppLauncher launcher;
    MessageRecorder messages;
    QMenu menu;
    // The text file is passed over without a word: gimp is not registered for it.
    OpenApp::SetAppOpenMenuItem(&menu, {odd, text, png}, true);
    ASSERT_EQ(menu.actions().size(), 3);
    menu.actions()[0]->trigger();  // Gimp: "gimp %f"
    menu.actions()[1]->trigger();  // エディタ of editor2: "editor2 %u"
    // Two picks times two pictures: %f and %u each take a single file, so every picture gets its
    // own launch, with gimp's at 0 and 1 and editor2's at 2 and 3.
    ASSERT_EQ(launcher.commands.size(), 4u);
    EXPECT_EQ(launcher.commands[0].program, QStringLiteral("gimp"));
    EXPECT_EQ(launcher.commands[0].arguments, QStringList{odd.AbsolutePath()});
    EXPECT_TRUE(launcher.commands[0].arguments[0].startsWith(QLatin1Char('/')));
    EXPECT_EQ(launcher.commands[1].arguments, QStringList{png.AbsolutePath()});
    EXPECT_EQ(launcher.commands[2].program, QStringLiteral("editor2"));
    ASSERT_EQ(launcher.commands[2].arguments.size(), 1);
    // %u may pass a URL, so the argument is turned back into a local path before comparing, and
    // any percent-encoding of the odd name doesn't matter.
    EXPECT_EQ(QUrl(launcher.commands[2].arguments[0]).toLocalFile(), odd.AbsolutePath());
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(OpenAppTest, FailedStartsAndAGoneEntryAreTold) {
    FakeAppLauncher launcher;
    MessageRecorder messages;
    launcher.answer = false;
    // The result counts files opened, here none. The first failure doesn't stop the second file
    // from being tried, so two commands are recorded.
    EXPECT_EQ(OpenApp::OpenFilesWithApp({png, odd}, app("gimp.desktop")), 0);
    EXPECT_EQ(launcher.commands.size(), 2u);
    ASSERT_EQ(messages.asked.size(), 1u) << "one message for the opening, not one per file";
    EXPECT_EQ(messages.asked[0].message, QStringLiteral("「Gimp」でファイルを開けませんでした。"));
    EXPECT_TRUE(messages.asked[0].explanation.contains(png.AbsolutePath()));

    launcher.answer = true;
    launcher.commands.clear();
    QMenu menu;
    OpenApp::SetAppOpenMenuItem(&menu, {png}, true);
    // Removed after the fill, so the item was built for a valid application and finds the entry
    // gone only when picked.
    ASSERT_TRUE(Remove(QStringLiteral("system/applications/gimp.desktop")));
    // Still returns true although nothing starts; the failure shows only in the message.
    EXPECT_TRUE(qobject_cast<OpenAppMenuItem*>(menu.actions()[0])->Event_Action());
    EXPECT_TRUE(launcher.commands.empty());
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_TRUE(messages.asked[1].explanation.contains(QStringLiteral("登録ファイルが見つかりません")));
}

TEST_F(OpenAppTest, PromptOpensWhatIsChosenAndNothingWhenCancelled) {
    FakeAppLauncher launcher;
    int shown = 0;
    FolderItem answer;
    std::vector<FolderItem> offered;
    // Captures the locals by reference, so setting answer later changes the next reply. A null
    // answer, as at the start, means the prompt was cancelled.
    ScopedChooser chooser([&](const std::vector<FolderItem>& apps, QWidget*) {
        ++shown;
        offered = apps;
        return answer;
    });
    // An empty list returns false before the chooser is called, while a cancelled prompt below
    // returns true.
    EXPECT_FALSE(OpenApp::OpenFileWithPrompt(FList(), nullptr));
    EXPECT_EQ(shown, 0);

    FList list(png);
    list.AddFile(text);
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(list, nullptr));  // cancelled
    EXPECT_EQ(shown, 1);
    // The offer comes from the first file, the picture; the text file alone would offer nothing.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_TRUE(launcher.commands.empty());

    answer = app("editor.desktop");
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(list, nullptr));
    ASSERT_EQ(launcher.commands.size(), 1u);  // the text file passed over
    // The fixed option of "editor --edit %F" stays in front, and the path takes the place of %F.
    EXPECT_EQ(launcher.commands[0].arguments, (QStringList{"--edit", png.AbsolutePath()}));
}
