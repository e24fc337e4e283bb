// The plug-in menu item: what it binds to, its caption, when it shows and is on, and the fresh
// plug-in object each command gets from it.
#include "PluginTestSupport.h"

#include "commands/PicturePluginMenu.h"
#include "scripting/GraphicsPluginSteps.h"

namespace {

// Checks how a plug-in menu item turns a folder or settings document into a caption, a visible and
// enabled state, and a plug-in object. The fixture installs a maker that builds a real
// GraphicsPlugin from the bound document, and puts the former maker back afterwards. Tests bind
// with SetPluginFile, let Event_EnableMenu settle visibility and enabling, and then ask
// GetPluginObj for the object.
class PluginMenuItemTest : public PluginTest {
protected:
    PluginMenuItemTest() {
        m_maker = PicturePluginMenu::SetPluginMaker(
            [](const FolderItem& doc) -> GraphicsPluginObjectPtr { return std::make_shared<GraphicsPlugin>(doc); });
    }
    ~PluginMenuItemTest() override { PicturePluginMenu::SetPluginMaker(std::move(m_maker)); }

private:
    PicturePluginMenu::PluginMaker m_maker;
};

// A subclass that turns itself on, as a window's enabling does.
class OnItem : public PicturePluginMenu {
protected:
    // Enables without looking at the binding, so when an unbound item still ends up disabled, that
    // is the doing of Event_EnableMenu.
    void EnableMenu() override { setEnabled(true); }
};

TEST_F(PluginMenuItemTest, BindingAndCaptions) {
    const FolderItem doc = MakePlugin(QStringLiteral("セピア"), {"Script=[Print 1]"});
    const FolderItem other = MakePlugin(QStringLiteral("Other"), {"Script=[Print 2]"});
    MakeFile(QStringLiteral("Loose/readme.txt"), "x");
    // A folder binds to the settings document inside it, and the caption is the folder's name in
    // both bound rows. The loose file shows that caption and binding are separate: it takes
    // "Loose" from its parent folder but binds nothing.
    const struct {
        const char* what;
        FolderItem item;
        QString caption;
        FolderItem bound;
    } cases[] = {
        {"the folder", doc.Parent(), QStringLiteral("セピア"), doc},
        {"the document", other, QStringLiteral("Other"), other},
        {"a plain file: caption only", Item(QStringLiteral("Loose/readme.txt")), QStringLiteral("Loose"), FolderItem()},
        {"a missing item: nothing", Item(QStringLiteral("gone")), QStringLiteral("(Plugin)"), FolderItem()},
        {"none: nothing", FolderItem(), QStringLiteral("(Plugin)"), FolderItem()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnItem item;
        // The placeholder makes an untouched caption visible: a missing or null item must leave it
        // as it is.
        item.setText(QStringLiteral("(Plugin)"));
        item.SetPluginFile(c.item);
        EXPECT_EQ(item.text(), c.caption);
        EXPECT_EQ(item.PluginFile(), c.bound);
        // Visibility and enabling are settled by this call, so both are read after it.
        item.Event_EnableMenu();
        EXPECT_EQ(item.isVisible(), !c.bound.IsNull());
        EXPECT_EQ(item.isEnabled(), !c.bound.IsNull()) << "never on without a plug-in file";
        EXPECT_EQ(bool(item.GetPluginObj()), !c.bound.IsNull());
    }
    PicturePluginMenu plain;
    plain.SetPluginFile(doc.Parent());
    plain.Event_EnableMenu();
    EXPECT_FALSE(plain.isEnabled()) << "on only when a subclass turns it on";
    EXPECT_TRUE(plain.isVisible());
    PicturePluginMenu bound;
    bound.SetPluginFile(doc);
    // The second call changes the caption but not the binding, so afterwards the two come from
    // different files.
    bound.SetPluginFile(Item(QStringLiteral("Loose/readme.txt")));
    EXPECT_EQ(bound.PluginFile(), doc) << "a file not ending .ppref keeps the earlier binding";
    EXPECT_EQ(bound.text(), QStringLiteral("Loose"));
}

TEST_F(PluginMenuItemTest, EveryCommandGetsAFreshObject) {
    const FolderItem doc = MakePlugin(QStringLiteral("fresh"), {"Script=[Print 1]"});
    PicturePluginMenu item;
    item.SetPluginFile(doc.Parent());
    const GraphicsPluginObjectPtr first = item.GetPluginObj(), second = item.GetPluginObj();
    ASSERT_TRUE(first && second);
    // Compares the pointers, so two commands never share one object's state.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::dynamic_pointer_cast<GraphicsPlugin>(first)->Source(), QStringLiteral("Print 1"));
    // Rewrites the same document without binding again; the new source can only come from a read
    // made during GetPluginObj.
    MakePlugin(QStringLiteral("fresh"), {"Script=[Print 2]"});
    EXPECT_EQ(std::dynamic_pointer_cast<GraphicsPlugin>(item.GetPluginObj())->Source(), QStringLiteral("Print 2"))
        << "read afresh from disk";
    // The item keeps its binding and caption when the document goes; the loss first shows when
    // GetPluginObj returns null.
    QFile::remove(doc.NativePath());
    item.Event_EnableMenu();
    EXPECT_TRUE(item.isVisible()) << "a deleted settings file keeps the item";
    EXPECT_EQ(item.text(), QStringLiteral("fresh"));
    EXPECT_FALSE(item.GetPluginObj());
}

TEST_F(PluginMenuItemTest, ThirtyItemsAreReadFromTheDocument) {
    QStringList lines = {"ScriptFile=[script.zus]", "HasSetting=[True]"};
    // Each pass adds four lines, so the document gets 120 setting lines after the two head lines,
    // with item names I0 to I29.
    for (int i = 0; i < 30; ++i) {
        const QString n = QStringLiteral("I%1").arg(i);
        lines << QStringLiteral("Item(%1)=[%2]").arg(i).arg(n) << n + QStringLiteral(".Type=[Slider]")
              << n + QStringLiteral(".Caption=[c]") << n + QStringLiteral(".Value=[5]");
    }
    const FolderItem doc = MakePlugin(QStringLiteral("thirty"), lines, QStringLiteral("script.zus"), "Print 1");
    PicturePluginMenu item;
    item.SetPluginFile(doc);
    const auto plugin = std::dynamic_pointer_cast<GraphicsPlugin>(item.GetPluginObj());
    // An invalid plug-in stops the test here, before its items are counted.
    ASSERT_TRUE(plugin && plugin->IsValid());
    EXPECT_EQ(plugin->SettingItems().size(), 30u);
}

}  // namespace
