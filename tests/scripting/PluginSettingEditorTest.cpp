// The setting-item editor driven inside its modal showing: what it loads from hand-edited
// documents, the list operations, the value cells, and what reaches the file (or does not).
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

#include <functional>

#include "PluginTestSupport.h"
#include "scripting/TSGraphicsPluginSettingEditor.h"
#include "scripting/TSGraphicsPluginTypeSelector.h"

namespace {
// Opens the setting-item editor on documents written for the test and works its controls from
// inside the modal hook, then compares the table contents and the file's bytes. Edit stores the
// test's drive, InitWithPPref loads the document and reaches the hook, and UserSelectOk tells how
// the showing ended. In the editor, buttons 1 and 2 add and remove, 3 confirms, 4 cancels, and 5
// and 6 move a row up and down. Adding opens a type sheet, which a second hook answers from
// sheetType and sheetName, so these must be set before the click.
const QString kHint = QStringLiteral("Nameは変数名として利用可能な英文字列を指定します");

// Reads the editor's own item list and not the table, so a test can tell a changed list from a
// changed display.
QStringList ItemNames(const TSGraphicsPluginSettingEditor& e) {
    QStringList out;
    for (const auto& item : e.Items()) out << item.Get(QStringLiteral("Name"));
    return out;
}

// Joins the two columns the user sees as "name=value", such as "Maximum=9". Both cells must exist
// in every row, as they are dereferenced unchecked.
QStringList ItemPropertyRows(const TSGraphicsPluginSettingEditor& e) {
    QStringList out;
    for (int r = 0; r < e.LBProp()->rowCount(); ++r) out << e.LBProp()->item(r, 0)->text() + "=" + e.LBProp()->item(r, 1)->text();
    return out;
}

// Gives the top row of the first selected range, or -1 when nothing is selected.
int SelectedItemRow(const TSGraphicsPluginSettingEditor& e) {
    const auto ranges = e.LBElem()->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}
}  // namespace

// The hooks are process-wide, so the fixture keeps the former ones and restores them; both lambdas
// capture this and must not outlive the test.
class PluginSettingEditorTest : public PluginTest {
protected:
    PluginSettingEditorTest() {
        // With no drive set the showing ends at once, with nothing confirmed.
        m_editorHook = TSGraphicsPluginSettingEditor::SetModalHookForTesting([this](TSGraphicsPluginSettingEditor& e) {
            if (driveEditor) driveEditor(e);
        });
        m_sheetHook = TSGraphicsPluginTypeSelector::SetModalHookForTesting([this](TSGraphicsPluginTypeSelector& s) {
            ++sheetsShown;
            // Null and empty differ here: a null name cancels the sheet, while an empty one is
            // typed in and confirmed.
            if (sheetName.isNull()) {
                s.PushButton2()->click();
                return;
            }
            s.PopupMenu1()->setCurrentText(sheetType);
            s.EditField1()->setText(sheetName);
            s.PushButton1()->click();
        });
    }
    ~PluginSettingEditorTest() override {
        TSGraphicsPluginSettingEditor::SetModalHookForTesting(std::move(m_editorHook));
        TSGraphicsPluginTypeSelector::SetModalHookForTesting(std::move(m_sheetHook));
    }

    // Opens the editor on the document, runs the drive inside its modal showing; answers whether
    // the author's confirmation went through.
    bool Edit(const FolderItem& doc, std::function<void(TSGraphicsPluginSettingEditor&)> drive) {
        driveEditor = std::move(drive);
        TSGraphicsPluginSettingEditor editor;
        // The modal showing happens inside this call, so the flag on the next line is final. A
        // refused document never reaches the hook and leaves the flag false.
        editor.InitWithPPref(std::make_shared<PlanePrefs>(doc));
        const bool ok = editor.UserSelectOk;
        editor.close();
        return ok;
    }

    // Writes the fields x, y and z with captions Cx, Cy, Cz and values Vx, Vy, Vz, so a property
    // row shows which item it belongs to. The plug-in name is fixed, so a further call in the same
    // test writes the same document anew.
    FolderItem ThreeFields() {
        QStringList lines;
        for (const char* n : {"x", "y", "z"}) {
            // Four lines are added per field, so the size is 0, 4 and 8 at this point and the
            // quotient gives the indexes 0, 1 and 2.
            lines << QStringLiteral("Item(%1)=[%2]").arg(lines.size() / 4).arg(QLatin1String(n));
            lines << QStringLiteral("%1.Type=[EditField]").arg(QLatin1String(n));
            // One arg call replaces both %1 marks, giving for example x.Caption=[Cx].
            lines << QStringLiteral("%1.Caption=[C%1]").arg(QLatin1String(n));
            lines << QStringLiteral("%1.Value=[V%1]").arg(QLatin1String(n));
        }
        return MakePlugin(QStringLiteral("three"), lines, QStringLiteral("s.zus"), "Print 1");
    }

    std::function<void(TSGraphicsPluginSettingEditor&)> driveEditor;
    QString sheetType = QStringLiteral("Slider");
    QString sheetName;  // null: the sheet is cancelled
    int sheetsShown = 0;

private:
    TSGraphicsPluginSettingEditor::ModalHook m_editorHook;
    TSGraphicsPluginTypeSelector::ModalHook m_sheetHook;
};

TEST_F(PluginSettingEditorTest, KeepsWhatAHandEditedDocumentHoldsAndWritesItBack) {
    // Item(2) is absent, so loading ends after b and d is never seen. The other oddities are a
    // lower-case type, a non-numeric slider value, a List on a slider, an unknown type and an
    // unknown key, each of which has its own result in the expected file.
    const FolderItem doc = MakePlugin(QStringLiteral("hand"),
                                      {"HasSetting=[False]", "ScriptFile=[s.zus]", "Custom=[kept nowhere]", "PluginInfo=[情報]",
                                       "Item(0)=[a]", "a.Type=[slider]", "a.Value=[abc]", "a.Maximum=[9]", "a.Minimum=[1]",
                                       "a.List=[p,q]", "Item(1)=[b]", "b.Type=[Gauge]", "b.Caption=[unused]", "Item(3)=[d]",
                                       "d.Type=[EditField]", "d.Caption=[D]", "d.Value=[dv]"},
                                      QStringLiteral("s.zus"), "Print 1");
    const bool ok = Edit(doc, [](TSGraphicsPluginSettingEditor& e) {
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(ItemNames(e), (QStringList{"a", "b"}));
        EXPECT_EQ(e.EFInfo()->text(), QStringLiteral("情報"));
        ASSERT_EQ(e.LBElem()->rowCount(), 2);
        EXPECT_EQ(e.LBElem()->item(1, 1)->text(), QStringLiteral("Gauge"));
        e.LBElem()->selectRow(0);
        // The missing caption is there, empty; the slider's value is kept as written.
        EXPECT_EQ(ItemPropertyRows(e), (QStringList{"Caption=", "Value=abc", "Maximum=9", "Minimum=1"}));
        EXPECT_EQ(e.STElemName()->text(), QStringLiteral("aのプロパティ"));
        e.LBElem()->selectRow(1);
        // The editor knows no properties for an unknown type, so even the caption written in the
        // document is not listed, though the heading still follows the selection.
        EXPECT_TRUE(ItemPropertyRows(e).isEmpty());
        EXPECT_EQ(e.STElemName()->text(), QStringLiteral("bのプロパティ"));
        e.PushButton3()->click();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_TRUE(ok);
    // The file is written from what the editor holds, so d, Custom, a.List and b.Caption are gone.
    // HasSetting becomes True whatever it was, an empty Script line appears although the document
    // had none, and the spelling "slider" stays as it was written.
    const QByteArray expected =
        "!Format=[PlanePrefs]\n"
        "!DocumentName=[Class:GraphicsPlugin]\n"
        "!DocumentVersion=[100]\n"
        "% Tavra3 PlanePrefs document\n"
        "% \xE3\x81\x93\xE3\x81\xAE\xE6\x9B\xB8\xE9\xA1\x9E\xE3\x81\xAF\xE5\xBF\x85\xE8\xA6\x81\xE3\x81\xAB\xE5\xBF\x9C\xE3\x81\x98"
        "\xE3\x81\xA6\xE7\xB7\xA8\xE9\x9B\x86\xE3\x81\x99\xE3\x82\x8B\xE3\x81\x93\xE3\x81\xA8\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D"
        "\xE3\x81\xBE\xE3\x81\x99\n"
        "% \xE7\xB7\xA8\xE9\x9B\x86\xE3\x81\x97\xE3\x81\x9F\xE6\x9B\xB8\xE9\xA1\x9E\xE3\x81\xAF\xE5\xBF\x85\xE3\x81\x9A\xE3\x80\x8C"
        "\xE6\xA8\x99\xE6\xBA\x96\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x80\x8D\xE3\x81\xA8\xE3\x81\x97\xE3\x81\xA6"
        "\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81\x97\xE3\x81\xA6\xE4\xB8\x8B\xE3\x81\x95\xE3\x81\x84\n"
        "Script=[]\n"
        "ScriptFile=[s.zus]\n"
        "HasSetting=[True]\n"
        "PluginInfo=[\xE6\x83\x85\xE5\xA0\xB1]\n"
        "Item(0)=[a]\n"
        "a.Type=[slider]\n"
        "a.Caption=[]\n"
        "a.Value=[abc]\n"
        "a.Maximum=[9]\n"
        "a.Minimum=[1]\n"
        "Item(1)=[b]\n"
        "b.Type=[Gauge]\n";
    EXPECT_EQ(ReadItem(doc), expected);
    // Read again, the document is still a valid plug-in: its compatibility version is its version.
    EXPECT_TRUE(GraphicsPlugin(doc).IsValid());
}

TEST_F(PluginSettingEditorTest, RefusedDocumentsShowNothing) {
    // This document has the right format but names another class, so it is refused for its
    // DocumentName.
    const FolderItem other = MakeFile(QStringLiteral("other/pluginsetting.ppref"),
                                      "!Format=[PlanePrefs]\n!DocumentName=[Class:Other]\n!DocumentVersion=[100]\n");
    // The compatibility version of 101 lies above the 100 that the editor writes as its own
    // version, so the document counts as too new.
    const FolderItem newer = MakePlugin(QStringLiteral("newer"), {"Script=[Print 1]"}, {}, {}, "!CompVersion=[101]");
    for (const FolderItem& doc : {other, newer}) {
        SCOPED_TRACE(doc.NativePath().toStdString());
        const QByteArray before = ReadItem(doc);
        // Set from inside the drive, so it stays false only if the modal showing is never reached.
        bool shown = false;
        EXPECT_FALSE(Edit(doc, [&](TSGraphicsPluginSettingEditor&) { shown = true; }));
        EXPECT_FALSE(shown);
        EXPECT_EQ(ReadItem(doc), before);
    }
}

TEST_F(PluginSettingEditorTest, ListOperationsKeepTheirEdges) {
    // One list operation: the row to select first, the click, the expected order of names, and the
    // row selected afterwards, with -1 for none.
    struct Case {
        const char* what;
        int select;  // -1: none
        std::function<void(TSGraphicsPluginSettingEditor&)> act;
        QStringList order;
        int selectedAfter;
    };
    // The selection moves with the item: up on the last row turns x, y, z into x, z, y and selects
    // row 1. At either edge nothing changes and the row stays selected. Removing clears the
    // selection rather than passing it to a neighbour.
    const Case cases[] = {
        {"up on the first row", 0, [](auto& e) { e.PushButton5()->click(); }, {"x", "y", "z"}, 0},
        {"up on the last row", 2, [](auto& e) { e.PushButton5()->click(); }, {"x", "z", "y"}, 1},
        {"down on the last row", 2, [](auto& e) { e.PushButton6()->click(); }, {"x", "y", "z"}, 2},
        {"down on the first row", 0, [](auto& e) { e.PushButton6()->click(); }, {"y", "x", "z"}, 1},
        {"remove the middle row", 1, [](auto& e) { e.PushButton2()->click(); }, {"x", "z"}, -1},
        {"remove the last row", 2, [](auto& e) { e.PushButton2()->click(); }, {"x", "y"}, -1},
        {"remove with no selection", -1, [](auto& e) { e.PushButton2()->click(); }, {"x", "y", "z"}, -1},
        {"up with no selection", -1, [](auto& e) { e.PushButton5()->click(); }, {"x", "y", "z"}, -1},
        {"down with no selection", -1, [](auto& e) { e.PushButton6()->click(); }, {"x", "y", "z"}, -1},
    };
    // One document serves all the cases, because each showing ends in a cancel and the file is
    // never written.
    const FolderItem doc = ThreeFields();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit(doc, [&](TSGraphicsPluginSettingEditor& e) {
            if (c.select >= 0) e.LBElem()->selectRow(c.select);
            c.act(e);
            EXPECT_EQ(ItemNames(e), c.order);
            EXPECT_EQ(SelectedItemRow(e), c.selectedAfter);
            if (c.selectedAfter >= 0) {
                // The moved item's properties are shown again.
                const QString moved = c.order[c.selectedAfter];
                // The letter ties the rows to the moved item: for up on the last row, order[1] is
                // z, so Caption=Cz and Value=Vz must show.
                EXPECT_EQ(ItemPropertyRows(e), (QStringList{"Caption=C" + moved, "Value=V" + moved}));
            } else {
                // Without a selection there is no item to describe, so the property table must be
                // empty after a removal too.
                EXPECT_EQ(e.LBProp()->rowCount(), 0);
            }
            e.PushButton4()->click();
        });
    }
}

TEST_F(PluginSettingEditorTest, AddingTakesTheSheetsAnswersAndRefusesNamesTheFileCannotCarry) {
    // One answer to the type sheet and what it should bring: the property rows of the added item,
    // or none, and whether the naming hint appears.
    struct Case {
        const char* type;
        const char* name;  // nullptr: the sheet is cancelled
        QStringList props;  // empty: nothing added
        bool refused;
    };
    // The accepted rows pin down the default properties of each type; the pop-up's default value
    // is one of its own list rows. A refused name could not stand as a script variable or as a key
    // in the file: it holds a space, an equals sign or a bracket, starts with a digit, is a
    // keyword, is not ASCII, or is IsPreviewRun, which the parameter script declares itself.
    // Cancelling and an empty name add nothing and give no hint.
    const Case cases[] = {
        {"Slider", "Level", {"Caption=キャプション", "Value=0", "Maximum=100", "Minimum=0"}, false},
        {"EditField", "Label_2", {"Caption=キャプション", "Value=default text"}, false},
        {"PopupMenu", "Mode", {"Caption=キャプション", "Value=Row1", "List=Row1,Row2,Row3"}, false},
        {"ColorWell", "Tint", {"Caption=キャプション", "Value=RGB(0,0,0)"}, false},
        {"FileSelector", "Path", {"Caption=キャプション", "Value=File Path"}, false},
        {"Slider", nullptr, {}, false},
        {"Slider", "", {}, false},
        {"Slider", "two words", {}, true},
        {"Slider", "a=b", {}, true},
        {"Slider", "a[b", {}, true},
        {"Slider", "1st", {}, true},
        {"Slider", "Dim", {}, true},
        {"Slider", "IsPreviewRun", {}, true},
        {"Slider", "名前", {}, true},
    };
    const FolderItem doc = ThreeFields();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(cancelled)");
        sheetType = QString::fromLatin1(c.type);
        sheetName = c.name ? QString::fromUtf8(c.name) : QString();
        // The recorder gathers messages over all the cases, so each case compares against its own
        // starting count.
        const int hintsBefore = messages.CountHolding(kHint);
        Edit(doc, [&](TSGraphicsPluginSettingEditor& e) {
            // Row 1 is selected first, so both outcomes can be seen: an addition clears the
            // selection and its two property rows, anything else leaves them.
            e.LBElem()->selectRow(1);
            e.PushButton1()->click();
            // An added item leaves no row selected; nothing added changes nothing.
            const bool added = !c.props.isEmpty();
            EXPECT_EQ(SelectedItemRow(e), added ? -1 : 1);
            EXPECT_EQ(e.LBProp()->rowCount(), added ? 0 : 2);
            // The heading keeps the last item shown.
            EXPECT_EQ(e.STElemName()->text(), QStringLiteral("yのプロパティ"));
            if (c.props.isEmpty()) {
                EXPECT_EQ(ItemNames(e), (QStringList{"x", "y", "z"}));
            } else {
                ASSERT_EQ(ItemNames(e), (QStringList{"x", "y", "z", QString::fromUtf8(c.name)}));
                // The new item goes to the end of the list, after the three existing fields, and
                // has to be selected before its properties show.
                e.LBElem()->selectRow(3);
                EXPECT_EQ(ItemPropertyRows(e), c.props);
                EXPECT_EQ(e.LBElem()->item(3, 1)->text(), QString::fromLatin1(c.type));
            }
            e.PushButton4()->click();
        });
        EXPECT_EQ(messages.CountHolding(kHint), hintsBefore + (c.refused ? 1 : 0));
    }
}

TEST_F(PluginSettingEditorTest, AnOpenValueCellIsNotLostOnConfirming) {
    const FolderItem doc = ThreeFields();
    EXPECT_TRUE(Edit(doc, [](TSGraphicsPluginSettingEditor& e) {
        e.LBElem()->selectRow(2);
        // Row 1 is Value and column 1 holds its text, which is Vz for the selected item.
        QTableWidgetItem* cell = e.LBProp()->item(1, 1);
        ASSERT_NE(cell, nullptr);
        e.LBProp()->editItem(cell);
        // Opening the cell puts a line edit inside the table; the keys go to that field, as a
        // user's typing would.
        auto* field = e.LBProp()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // With the old text selected, typing replaces Vz instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("typed"));
        // Nothing committed the cell: the item has the text all the same.
        EXPECT_EQ(e.Items()[2].Get(QStringLiteral("Value")), QStringLiteral("typed"));
        // Confirming while the cell is still open is the point of the test: the typed text must be
        // in the file although the cell was never left.
        e.PushButton3()->click();
    }));
    // The line feeds on both sides tie the match to a whole line.
    EXPECT_TRUE(ReadItem(doc).contains("\nz.Value=[typed]\n"));
}

TEST_F(PluginSettingEditorTest, CancelLeavesTheFileAsItWas) {
    const FolderItem doc = ThreeFields();
    const QByteArray before = ReadItem(doc);
    // A name for the sheet, so that the add button really adds an item that the cancel then has to
    // drop.
    sheetName = QStringLiteral("Extra");
    EXPECT_FALSE(Edit(doc, [](TSGraphicsPluginSettingEditor& e) {
        e.PushButton1()->click();
        e.LBElem()->selectRow(0);
        e.PushButton6()->click();
        e.LBElem()->selectRow(0);
        // Calls the cell handler directly for row 0, the caption, as though the user had typed
        // there.
        e.LBProp_CellTextChange(0, 1, QStringLiteral("changed"));
        e.EFInfo()->setText(QStringLiteral("info"));
        e.PushButton4()->click();
        EXPECT_FALSE(e.isVisible());
    }));
    EXPECT_EQ(ReadItem(doc), before);
}

TEST_F(PluginSettingEditorTest, AFailedWriteIsToldAndTheEditorStays) {
    // One way to make the write fail: prepare changes the file before the editor opens, and act
    // changes the editor's contents before confirming.
    struct Case {
        const char* what;
        std::function<void(const FolderItem& doc)> prepare;
        std::function<void(TSGraphicsPluginSettingEditor&)> act;
    };
    // The mode 0444 forbids writing but still lets the editor load the document. A value with a
    // line end cannot stand in a document that keeps one key and value per line, so that write
    // fails because of its content.
    const Case cases[] = {
        {"read-only document", [](const FolderItem& doc) { ::chmod(doc.NativePathBytes().constData(), 0444); },
         [](TSGraphicsPluginSettingEditor&) {}},
        {"a value with a line end", [](const FolderItem&) {},
         [](TSGraphicsPluginSettingEditor& e) {
             e.LBElem()->selectRow(0);
             e.LBProp_CellTextChange(1, 1, QStringLiteral("two\nlines"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The document is written afresh for each case, which works because the mode is set back
        // to 0644 at the end of the pass.
        const FolderItem doc = ThreeFields();
        c.prepare(doc);
        // Taken after prepare, so the comparison covers just the editor's own attempt to write.
        const QByteArray before = ReadItem(doc);
        const int alerts = messages.CountHolding(QStringLiteral("設定ファイルに書き込めませんでした"));
        bool stayed = false;
        const bool ok = Edit(doc, [&](TSGraphicsPluginSettingEditor& e) {
            c.act(e);
            e.PushButton3()->click();
            // Read right after the failed confirmation and before the cancel, which closes the
            // window and would hide whether it had stayed open.
            stayed = e.isVisible() && !e.UserSelectOk;
            e.PushButton4()->click();
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(messages.CountHolding(QStringLiteral("ファイルを保存できません")) > 0, true);
        // The editor's own alert comes exactly once per failed confirmation, counted from the
        // number before this case.
        EXPECT_EQ(messages.CountHolding(QStringLiteral("設定ファイルに書き込めませんでした")), alerts + 1);
        EXPECT_EQ(ReadItem(doc), before);
        ::chmod(doc.NativePathBytes().constData(), 0644);
    }
}
