// The authoring commands in a temporary user library: new plug-ins from the template, what a
// cancelled editor leaves, folders and files in the way, and opening plug-ins to edit.
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include <functional>

#include "PluginTestSupport.h"
#include "picedit/PicEditMng.h"
#include "scripting/TSGraphicsPluginMng.h"
#include "scripting/TSGraphicsPluginSettingEditor.h"
#include "support/FakeVolumes.h"
#include "support/ScopedEnv.h"
#include "support/QuietServices.h"

namespace {
// The first test compares both template files with these constants byte for byte, so a changed
// line order, an added key or a missing last newline in a template fails it.
const QByteArray kTemplateDocument =
    "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n!CompVersion=[100]\n\n"
    "HasSetting=[True]\nScriptFile=[script.zus]\n";
// "DrawString "新規プラグインを…してください",10,30,180" in UTF-8, one line.
const QByteArray kTemplateScript = QStringLiteral(
                                       "DrawString \"新規プラグインを作成しました。スクリプトを編集ボタンを押してプラグインの処理を実装"
                                       "してください\",10,30,180\n")
                                       .toUtf8();

// Counts the menu rebuilds asked of the editing menus below the authoring commands.
class CountingMenus : public QuietPicEditMenus {
public:
    void UpdateMenus() override { ++rebuilds; }
    int rebuilds = 0;
};
}  // namespace

class PluginAuthoringTest : public PluginTest {
protected:
    PluginAuthoringTest() {
        // Points the user data folder into the fake home volume, so that the plug-in library is
        // looked up and created there.
        m_env.Set("XDG_DATA_HOME", m_volumes->Home().Child(QStringLiteral(".local")).Child(QStringLiteral("share")).NativePath());
        // The setter hands back the chooser it replaces, which is kept for the destructor. A null
        // chosen stands for a cancelled dialog.
        m_chooser = TSGraphicsPluginMng::SetFileChooserForTesting([this](bool save, const FolderItem& folder, const QString& text) {
            asked.push_back({save, folder, text});
            return chosen;
        });
        // editorDrive looks at the editor first, then the hook presses PushButton3 to confirm or
        // PushButton4 to cancel. The visibility check lets a drive close the editor itself without
        // a second press following.
        m_editorHook = TSGraphicsPluginSettingEditor::SetModalHookForTesting([this](TSGraphicsPluginSettingEditor& e) {
            ++editorsShown;
            if (editorDrive) editorDrive(e);
            if (e.isVisible()) (confirm ? e.PushButton3() : e.PushButton4())->click();
        });
    }
    // Both hooks capture this fixture, so the earlier ones go back before its members are
    // destroyed.
    ~PluginAuthoringTest() override {
        TSGraphicsPluginMng::SetFileChooserForTesting(std::move(m_chooser));
        TSGraphicsPluginSettingEditor::SetModalHookForTesting(std::move(m_editorHook));
    }

    FolderItem Library() const { return TSGraphicsPluginMng::PluginLibraryFolder(); }
    FolderItem HomeTrashFiles() const { return m_volumes->HomeTrash().Child(QStringLiteral("files")); }
    // Makes the parent folders first, so a test can write into a plug-in folder, or a library,
    // that does not exist yet. An existing file is replaced. The answer is the bytes passed in,
    // not what reached the disk.
    static QByteArray Write(const FolderItem& file, const QByteArray& bytes) {
        QDir().mkpath(file.Parent().NativePath());
        QFile f(file.NativePath());
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return bytes;
    }

    struct Ask {
        bool save;
        FolderItem folder;
        QString text;
    };
    std::vector<Ask> asked;
    // Null until a test sets it, which the commands take as a cancelled dialog.
    FolderItem chosen;
    // False cancels the editor, so a test that expects a finished plug-in has to set it.
    bool confirm = false;
    int editorsShown = 0;
    std::function<void(TSGraphicsPluginSettingEditor&)> editorDrive;

private:
    // Declared before m_env, so the volumes exist when the constructor body asks for their path
    // and are destroyed only after the environment is restored. It is mutable because the const
    // HomeTrashFiles goes through it.
    mutable ScopedFakeVolumes m_volumes;
    ScopedEnv m_env;
    TSGraphicsPluginMng::FileChooser m_chooser;
    TSGraphicsPluginSettingEditor::ModalHook m_editorHook;
};

TEST_F(PluginAuthoringTest, ANewPluginStartsFromTheTemplateAndGoesWhenItsEditorIsCancelled) {
    chosen = Library().Child(QStringLiteral("Sepia"));
    QByteArray document, script;
    // The files have to be read while the editor is open: cancelling removes the folder, and
    // nothing would be left to compare afterwards.
    editorDrive = [&](TSGraphicsPluginSettingEditor&) {
        document = ReadItem(chosen.Child(QStringLiteral("pluginsetting.ppref")));
        script = ReadItem(chosen.Child(QStringLiteral("script.zus")));
    };
    // The test keeps its own share of the menus, so the count can still be read after the command.
    auto counting = std::make_shared<CountingMenus>();
    PluginAuthoringMenus menus(counting);
    menus.CreateNewPlugin();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].folder, Library());
    EXPECT_EQ(asked[0].text, QStringLiteral("新規プラグイン"));
    // The library folder is the user's overlay's, made on the way.
    EXPECT_TRUE(Library().Directory());
    EXPECT_TRUE(Library().NativePath().contains(QStringLiteral("/.local/share/tavra/")));
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(document, kTemplateDocument);
    EXPECT_EQ(script, kTemplateScript);
    EXPECT_FALSE(chosen.Exists());
    EXPECT_EQ(windowsShown, 0);
    // The menus are rebuilt once even though the plug-in was cancelled.
    EXPECT_EQ(counting->rebuilds, 1);
    for (const FolderItem& item : PicEditMng::LibraryItems(QStringLiteral("GraphicsPlugin"))) EXPECT_NE(item.Name(), QStringLiteral("Sepia"));
}

TEST_F(PluginAuthoringTest, AConfirmedNewPluginOpensItsSettingsWindow) {
    chosen = Library().Child(QStringLiteral("Frame"));
    confirm = true;
    QString title;
    QSet<QRgb> previewColours;
    // Runs on the live settings window, so what is checked later is copied out here.
    drive = [&](TSGraphicsPluginWindow& w) {
        title = w.windowTitle();
        // The sample picture (the about picture) was drawn into the preview.
        if (w.Preview)
            for (int y = 0; y < w.Preview->Height(); y += 5)
                for (int x = 0; x < w.Preview->Width(); x += 5) previewColours.insert(w.Preview->Image().pixel(x, y));
        // The template declares no items, so the window opens with an empty list but still offers
        // the button for editing the script.
        EXPECT_TRUE(w.ItemNameList.isEmpty());
        EXPECT_TRUE(w.PBEdit()->isVisibleTo(&w));
    };
    auto counting = std::make_shared<CountingMenus>();
    PluginAuthoringMenus(counting).CreateNewPlugin();
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(title, QStringLiteral("Frame"));
    // Every fifth pixel is sampled in both directions. A blank or one-colour preview would give a
    // single entry in the set, so more than ten colours shows that a picture was drawn.
    EXPECT_GT(previewColours.size(), 10);
    const QByteArray written = ReadItem(chosen.Child(QStringLiteral("pluginsetting.ppref")));
    // The template carries this line, so its absence shows that confirming wrote the document anew
    // instead of leaving the copied file.
    EXPECT_FALSE(written.contains("!CompVersion"));
    // Pins the order of the properties and the end of the file, not just their values.
    EXPECT_TRUE(written.endsWith("Script=[]\nScriptFile=[script.zus]\nHasSetting=[True]\nPluginInfo=[]\n"));
    EXPECT_EQ(ReadItem(chosen.Child(QStringLiteral("script.zus"))), kTemplateScript);
    EXPECT_EQ(counting->rebuilds, 1);
    bool listed = false;
    for (const FolderItem& item : PicEditMng::LibraryItems(QStringLiteral("GraphicsPlugin"))) listed |= item.Name() == QStringLiteral("Frame");
    EXPECT_TRUE(listed);
}

TEST_F(PluginAuthoringTest, WhatIsInTheWayOfANewPlugin) {
    struct Case {
        const char* what;
        // Puts the obstacle at the very path the chooser will answer with.
        std::function<void(const FolderItem& at)> make;
        bool editorRuns;
    };
    const Case cases[] = {
        {"an earlier plug-in folder goes to the Trash",
         [](const FolderItem& at) { Write(at.Child(QStringLiteral("keep.txt")), "old work"); }, true},
        {"a file stops everything", [](const FolderItem& at) { Write(at, "a file"); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own name, InTheWay1 and then InTheWay2, so the folder trashed by the
        // first case cannot be mistaken for something the second one trashed.
        chosen = Library().Child(QStringLiteral("InTheWay%1").arg(++n));
        c.make(chosen);
        // The counter runs on across the cases, so each one looks only at its own difference.
        const int before = editorsShown;
        PluginAuthoringMenus(std::make_shared<CountingMenus>()).CreateNewPlugin();
        EXPECT_EQ(editorsShown - before, c.editorRuns ? 1 : 0);
        if (c.editorRuns) {
            // The cancelled new plug-in is gone too; the old folder waits in the Trash.
            EXPECT_FALSE(chosen.Exists());
            EXPECT_EQ(ReadItem(HomeTrashFiles().Child(chosen.Name()).Child(QStringLiteral("keep.txt"))), "old work");
        } else {
            // A plain file is neither overwritten nor moved to the Trash, and the command stops
            // before the editor.
            EXPECT_EQ(ReadItem(chosen), "a file");
            EXPECT_FALSE(HomeTrashFiles().Child(chosen.Name()).Exists());
        }
    }
}

TEST_F(PluginAuthoringTest, ACancelledSaveDialogMakesNothing) {
    chosen = FolderItem();
    // The number of entries is compared with the one before, so the test needs no assumption about
    // what the library already holds.
    const auto before = Library().Children();
    PluginAuthoringMenus(std::make_shared<CountingMenus>()).CreateNewPlugin();
    EXPECT_EQ(editorsShown, 0);
    EXPECT_EQ(Library().Children().size(), before.size());
}

TEST_F(PluginAuthoringTest, OpeningRefusesWhatIsNoPlugin) {
    const FolderItem foreign = MakeFile(QStringLiteral("other/pluginsetting.ppref"),
                                        "!Format=[PlanePrefs]\n!DocumentName=[Class:Other]\n!DocumentVersion=[100]\n");
    // The document names gone.zus, but no script is passed to MakePlugin, unlike in the edit test
    // below, so the reference leads nowhere.
    const FolderItem noScript = MakePlugin(QStringLiteral("noscript"), {"ScriptFile=[gone.zus]", "HasSetting=[True]"});
    // Three refusals: a document of another class, a plug-in whose script is missing, and a
    // cancelled dialog.
    for (const FolderItem& file : {foreign, noScript, FolderItem()}) {
        SCOPED_TRACE(file.NativePath().toStdString());
        chosen = file;
        const QByteArray before = file.IsNull() ? QByteArray() : ReadItem(file);
        PluginAuthoringMenus(std::make_shared<CountingMenus>()).OpenPlugInToEdit();
        EXPECT_FALSE(asked.back().save);
        EXPECT_EQ(asked.back().text, QStringLiteral("編集するプラグインの設定ファイル(pluginsetting.ppref)を選択してください"));
        // Both counters are compared with zero in every round, so one window opened by an earlier
        // case fails the later ones too.
        EXPECT_EQ(editorsShown, 0);
        EXPECT_EQ(windowsShown, 0);
        if (!file.IsNull()) {
            EXPECT_EQ(ReadItem(file), before);
        }
    }
}

TEST_F(PluginAuthoringTest, AConfirmedEditBringsTheSettingsBack) {
    const FolderItem doc = MakePlugin(QStringLiteral("off"), {"HasSetting=[False]", "ScriptFile=[s.zus]", "Item(0)=[lv]",
                                                              "lv.Type=[Slider]", "lv.Caption=[L]", "lv.Value=[3]"},
                                      QStringLiteral("s.zus"), "Print lv");
    // Cancelled: the document is left as it was and no settings window opens.
    const QByteArray before = ReadItem(doc);
    // Passes the document directly instead of going through the menu command, so the chooser is
    // never asked, as the last check confirms. confirm is still false here, so the editor is
    // cancelled.
    TSGraphicsPluginMng::OpenPlugInToEdit(doc);
    EXPECT_EQ(ReadItem(doc), before);
    EXPECT_EQ(windowsShown, 0);
    confirm = true;
    QStringList items;
    drive = [&](TSGraphicsPluginWindow& w) { items = w.ItemNameList; };
    TSGraphicsPluginMng::OpenPlugInToEdit(doc);
    // The document started with HasSetting=[False]; confirming the editor turns it to True, and
    // the settings window then opens with the item the document already had.
    EXPECT_TRUE(ReadItem(doc).contains("\nHasSetting=[True]\n"));
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(items, QStringList{QStringLiteral("lv")});
    EXPECT_TRUE(asked.empty());
}
