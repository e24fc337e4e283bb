// The type sheet answered through real keys and clicks while its window-modal loop runs.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ScriptingTestSupport.h"
#include "scripting/TSGraphicsPluginTypeSelector.h"

namespace {
// Answers the type sheet as a user would and checks the type and name it reports. An action is
// queued first, then the sheet's modal call blocks and its event loop runs that action; the
// answers are read once the call returns. Leaving by Escape or PushButton2 gives two empty
// strings, whatever was chosen or typed before.
struct SheetCase {
    const char* what;
    std::function<void(TSGraphicsPluginTypeSelector&)> act;
    QString type;
    QString name;
};

void TypeName(TSGraphicsPluginTypeSelector& s, const QString& text) { QTest::keyClicks(s.EditField1(), text); }
// The text has to match an entry exactly; Qt keeps the old choice in a non-editable box if none
// matches.
void ChooseKind(TSGraphicsPluginTypeSelector& s, const QString& kind) { s.PopupMenu1()->setCurrentText(kind); }
}  // namespace

class PluginTypeSelectorTest : public ScriptingTest {};

TEST_F(PluginTypeSelectorTest, AnswersFollowTheButtonThatLeftTheSheet) {
    // The first case leaves everything untouched, so it also fixes the default: type Slider with
    // an empty name. The name with blanks, "=" and "[" shows that the sheet neither trims nor
    // rejects what is typed.
    const SheetCase cases[] = {
        {"Return at once", [](auto& s) { QTest::keyClick(s.EditField1(), Qt::Key_Return); }, "Slider", ""},
        {"Escape after typing",
         [](auto& s) {
             ChooseKind(s, QStringLiteral("ColorWell"));
             TypeName(s, QStringLiteral("Tint"));
             QTest::keyClick(s.EditField1(), Qt::Key_Escape);
         },
         "", ""},
        {"cancel button after typing",
         [](auto& s) {
             TypeName(s, QStringLiteral("Level"));
             s.PushButton2()->click();
         },
         "", ""},
        {"a name with blanks comes back unchanged",
         [](auto& s) {
             ChooseKind(s, QStringLiteral("PopupMenu"));
             TypeName(s, QStringLiteral(" my name=[1 "));
             QTest::keyClick(s.EditField1(), Qt::Key_Return);
         },
         "PopupMenu", " my name=[1 "},
        {"create button",
         [](auto& s) {
             ChooseKind(s, QStringLiteral("FileSelector"));
             TypeName(s, QStringLiteral("Path2"));
             s.PushButton1()->click();
         },
         "FileSelector", "Path2"},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        TSGraphicsPluginTypeSelector sheet(&owner);
        // Has to be queued before ShowModalWithin, which does not return until the sheet is left.
        QTimer::singleShot(0, &sheet, [&] { c.act(sheet); });
        // Should the act leave the sheet shown, the loop ends here and the answers tell.
        QTimer::singleShot(5000, &sheet, [&] { sheet.hide(); });
        sheet.ShowModalWithin(&owner);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.AnsType(), c.type);
        EXPECT_EQ(sheet.AnsName(), c.name);
        sheet.close();
    }
}

// The order is compared too, because the first entry is what an untouched sheet answers.
TEST_F(PluginTypeSelectorTest, OffersTheFiveKindsWithSliderFirst) {
    TSGraphicsPluginTypeSelector sheet;
    QStringList kinds;
    for (int i = 0; i < sheet.PopupMenu1()->count(); ++i) kinds << sheet.PopupMenu1()->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"Slider", "EditField", "PopupMenu", "ColorWell", "FileSelector"}));
    EXPECT_EQ(sheet.PopupMenu1()->currentIndex(), 0);
    EXPECT_TRUE(sheet.PushButton1()->isDefault());
    EXPECT_EQ(sheet.size(), QSize(323, 159));
}
