// The custom filter window: its first opening, the kernel's size and sum from the cells, the
// weight box, the amount, Apply and Cancel with the stored settings, restoring and loading
// filters, Clear, saving files (bytes, type and creator, a failed save) and refusing a bad file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include "PicEditSettingsSandbox.h"
#include "PictureFilterSupport.h"
#include "framework/Hook.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/WinFilterCustom.h"
#include "support/MessageRecorder.h"

namespace {

using namespace FilterTestSupport;

// Fixture for the window's tests. It stands in for the file dialog: each press of Load or Save
// lands in chooserCalls and gets back whatever chosen holds at that moment, so a test sets chosen
// just before the click.
class WinFilterCustomTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:
    WinFilterCustomTest() {
        // The setter hands back the chooser it replaces, which is kept for the destructor. The
        // lambda captures this, so it must not stay installed once the fixture is gone.
        m_previousChooser = WinFilterCustom::SetFileChooserForTesting(
            [this](bool save, const FolderItem& folder, const QString& suggested) {
                chooserCalls.push_back({save, folder, suggested});
                return chosen;
            });
    }
    ~WinFilterCustomTest() override { WinFilterCustom::SetFileChooserForTesting(m_previousChooser); }

    // Reads the dictionary anew at each call. A missing dictionary also gives an empty string, so
    // an empty result alone does not prove that the window stored anything.
    static QString Stored(const char* key) {
        const DictionaryPtr dict = PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom"));
        return dict ? dict->Lookup(Variant(key), Variant()).StringValue() : QString();
    }
    // False both when the stored answer is false and when there is no dictionary or no such key.
    static bool StoredOK() {
        const DictionaryPtr dict = PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom"));
        return dict && dict->Lookup(Variant("UserSelectedOK"), Variant(false)).BooleanValue();
    }
    // The 25 cells in index order, row by row: 12 is the centre, and 6, 7, 8, 11, 12, 13, 16, 17,
    // 18 are the inner 3 by 3.
    static QStringList Cells(const WinFilterCustom& w) {
        QStringList cells;
        for (int i = 0; i < 25; ++i) cells << w.EFCell(i)->text();
        return cells;
    }
    // Writes the cells one after the other, so the window passes through half-filled states and
    // its sum is right only after the last one. A list shorter than 25 empties the remaining
    // cells, since value() gives an empty string past the end.
    static void SetCells(WinFilterCustom& w, const QStringList& cells) {
        for (int i = 0; i < 25; ++i) w.EFCell(i)->setText(cells.value(i));
    }
    // Applies a window showing these cells and weight (the box off when a weight is given).
    void ApplyFilter(const QStringList& cells, const QString& weight = QString()) {
        WinFilterCustom w;
        SetCells(w, cells);
        // The weight goes in after the cells, because a cell change puts the sum over it. Without
        // a weight, the sum of the cells is what gets applied.
        if (!weight.isEmpty()) {
            w.CheckBox1()->setChecked(false);
            w.EFWeight()->setText(weight);
        }
        w.PushButton1()->click();
    }

    struct ChooserCall {
        bool save;
        FolderItem folder;
        QString suggested;
    };
    // Grows with each click and is not emptied within a test, so a check for one call belongs
    // after the first click.
    std::vector<ChooserCall> chooserCalls;
    // A default FolderItem, as here at the start, plays the part of a cancelled dialog.
    FolderItem chosen;

private:
    WinFilterCustom::FileChooser m_previousChooser;
};

// 25 null strings. QString compares null and empty as equal, so this matches emptied cells of
// either kind.
QStringList Empty25() { return QStringList(25, QString()); }

TEST_F(WinFilterCustomTest, TheFirstOpeningStoresItsDictionaryAndShowsTheIdentity) {
    // Nothing may be stored before the first window opens, or the checks below would not show that
    // the opening itself wrote the dictionary.
    EXPECT_FALSE(PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom")));
    WinFilterCustom w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("カスタムフィルタ"));
    EXPECT_EQ(w.size(), QSize(503, 347));
    const DictionaryPtr stored = PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Lookup(Variant("EditFunctionName"), Variant()).StringValue(), QStringLiteral("FilterCustom"));
    // The fallback here is true, and "x" for the text below: the opposite of what is expected, so
    // a missing key fails the test instead of passing by its default.
    EXPECT_FALSE(stored->Lookup(Variant("UserSelectedOK"), Variant(true)).BooleanValue());
    EXPECT_TRUE(stored->Lookup(Variant("FilterString"), Variant(QStringLiteral("x"))).StringValue().isEmpty());
    QStringList identity = Empty25();
    identity[12] = QStringLiteral("1");
    EXPECT_EQ(Cells(w), identity);
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("1"));
    EXPECT_FALSE(w.EFWeight()->isEnabled());
    EXPECT_TRUE(w.CheckBox1()->isChecked());
    EXPECT_EQ(w.PopMode()->currentIndex(), 0);
    EXPECT_EQ(w.PopMode()->count(), 5);
    EXPECT_EQ(w.PopMode()->itemText(4), QStringLiteral("差の絶対値"));
    EXPECT_EQ(w.SlAlpher()->value(), 100);
    const auto filter = w.CreateFilter();
    ASSERT_TRUE(filter);
    // The text holds the kernel size, the weight, the cells row by row, the mode and the amount
    // with three decimals, with a comma after each. Here that is 3, 1, nine cells with 1 in the
    // middle, mode 0 and 0.000.
    EXPECT_EQ(filter->Archive(), QStringLiteral("3,1,0,0,0,0,1,0,0,0,0,0,0.000,"));

    // Cancel, then open again: the empty text leaves the layout's values, and the window works.
    w.PushButton2()->click();
    EXPECT_FALSE(StoredOK());
    WinFilterCustom again;
    EXPECT_EQ(Cells(again), identity);
    again.SetPreviewSource(Noise(300, 200, 1));
    EXPECT_TRUE(again.GetPreviewOfresult());
    again.PushButton1()->click();
    EXPECT_TRUE(StoredOK());
    EXPECT_EQ(Stored("FilterString"), QStringLiteral("3,1,0,0,0,0,1,0,0,0,0,0,0.000,"));
}

// One window serves all the cases, so each must begin by wiping what the last one left behind.
TEST_F(WinFilterCustomTest, TheCellsGiveTheKernelSizeAndTheirSum) {
    WinFilterCustom w;
    // A filled cell outside the inner nine makes the size 5, otherwise it is 3. The sum loses its
    // fraction after each addition: 0 + 1.5 is cut to 1, then 1 - 0.5 = 0.5 is cut to 0. Adding
    // first and cutting once would give 1. A null filter leaves out the check of the text.
    const struct {
        const char* what;
        std::vector<std::pair<int, const char*>> cells;
        bool boxOn;
        const char* weight;
        const char* filter;
    } cases[] = {
        {"inner only", {{6, "1"}, {12, "2"}, {18, "-1"}}, true, "2", "3,2,1,0,0,0,2,0,0,0,-1,0,0.000,"},
        {"an outer cell", {{0, "1"}, {12, "1"}}, true, "2", "5,2,1,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0.000,"},
        {"centre and 2 in cell 0", {{0, "2"}, {12, "1"}}, true, "3", nullptr},
        {"the same with the box off", {{0, "2"}, {12, "1"}}, false, "3", nullptr},
        {"fractions dropped", {{12, "1.9"}}, true, "1", "3,1,0,0,0,0,1,0,0,0,0,0,0.000,"},
        {"fraction after each addition", {{0, "1.5"}, {1, "-0.5"}}, true, "0",
         "5,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.000,"},
        {"text counts as 0", {{12, "abc"}, {7, "3x"}}, true, "3", "3,3,0,3,0,0,0,0,0,0,0,0,0.000,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetCells(w, Empty25());
        w.CheckBox1()->setChecked(c.boxOn);
        // 16 is not the expected weight of any case, so a sum that failed to replace it would
        // show.
        w.EFWeight()->setText(QStringLiteral("16"));
        QStringList cells = Empty25();
        for (const auto& [index, text] : c.cells) cells[index] = QString::fromUtf8(text);
        SetCells(w, cells);
        EXPECT_EQ(w.EFWeight()->text(), QString::fromLatin1(c.weight)) << "the sum replaces the weight, box or not";
        EXPECT_EQ(w.EFWeight()->isEnabled(), !c.boxOn);
        if (c.filter) {
            EXPECT_EQ(w.CreateFilter()->Archive(), QString::fromLatin1(c.filter));
        }
    }
}

// Follows one window through a chain of changes, each step building on the state before it, so the
// order of the blocks matters.
TEST_F(WinFilterCustomTest, TheWeightBoxModeAndAmountReachTheFilterAndThePreview) {
    WinFilterCustom w;
    w.SetPreviewSource(Noise(400, 300, 2));
    const PicturePtr first = w.GetPreviewOfresult();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 120);

    // Toggling the box changes neither the weight nor the preview.
    w.CheckBox1()->setChecked(false);
    EXPECT_TRUE(w.EFWeight()->isEnabled());
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("1"));
    // This compares the picture pointers, not the pixels: the same pointer means that no new
    // preview was made.
    EXPECT_EQ(w.GetPreviewOfresult(), first);
    // A typed weight while the field is editable makes a new preview.
    w.EFWeight()->setText(QStringLiteral("16"));
    EXPECT_NE(w.GetPreviewOfresult(), first);
    EXPECT_EQ(w.CreateFilter()->Weight, 16.0);
    // The cell left of the centre gets 1, so the sum is 1 + 1 = 2, and it overwrites the typed 16
    // even though the box is off.
    w.EFCell(11)->setText(QStringLiteral("1"));
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("2")) << "a later cell change puts the sum back";
    w.CheckBox1()->setChecked(true);
    EXPECT_FALSE(w.EFWeight()->isEnabled());

    // The amount runs against the slider, as (100 - slider) / 100: 75 gives 0.25 and 1 gives 0.99.
    const struct {
        int slider;
        double amount;
    } amounts[] = {{100, 0.0}, {75, 0.25}, {1, 0.99}};
    for (const auto& a : amounts) {
        const PicturePtr before = w.GetPreviewOfresult();
        w.SlAlpher()->setValue(a.slider);
        EXPECT_DOUBLE_EQ(w.CreateFilter()->Alpher, a.amount) << a.slider;
        // The slider already stands at 100, and setting a QSlider to the value it has sends no
        // change signal, so no new preview is expected for that entry.
        if (a.slider != 100) {
            EXPECT_NE(w.GetPreviewOfresult(), before);
        }
    }
    w.PopMode()->setCurrentIndex(3);
    EXPECT_EQ(w.CreateFilter()->PaintMode, 3);

    // The preview is the filter on the crop from the middle of the picture.
    const PicturePtr source = w.ParamPreviewPic();
    ASSERT_TRUE(source);
    EXPECT_EQ(w.GetPreviewOfresult()->Image(), Reference(source->Image(), *w.CreateFilter()));
}

TEST_F(WinFilterCustomTest, ApplyStoresTheFilterAndAnswersACopy) {
    PicturePtr preview;
    // Ask runs the window through this hook instead of waiting for a user. The lambda makes its
    // changes and presses Apply, and only then does Ask return with its answer.
    ScopedHook<&WinFilterCustom::SetModalRunnerForTesting> scoped([&](WinFilterCustom& w) {
        w.EFCell(7)->setText(QStringLiteral("-1"));
        w.EFCell(17)->setText(QStringLiteral("1"));
        w.PopMode()->setCurrentIndex(4);
        w.SlAlpher()->setValue(80);
        w.PushButton1()->click();
    });
    const WinFilterCustom::Answer answer = WinFilterCustom::Ask(Noise(90, 90, 3));
    ASSERT_TRUE(answer.settings);
    // Cells 7 and 17 are the second and eighth of the inner nine. With the centre's 1 the sum is
    // -1 + 1 + 1 = 1, and slider 80 gives 0.200.
    const QString text = QStringLiteral("3,1,0,-1,0,0,1,0,0,1,0,4,0.200,");
    EXPECT_EQ(Stored("FilterString"), text);
    EXPECT_TRUE(StoredOK());
    EXPECT_EQ(answer.settings->Lookup(Variant("FilterString"), Variant()).StringValue(), text);
    EXPECT_NE(answer.settings, PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom"))) << "a separate copy";
    EXPECT_TRUE(answer.preview);

    // The next opening restores it and sets the answer back to false.
    WinFilterCustom w;
    // Opening a window resets the flag but keeps the filter, so the stored answer has to be read
    // before another window opens, as is done above.
    EXPECT_FALSE(StoredOK());
    EXPECT_EQ(w.CreateFilter()->Archive(), text);
    EXPECT_EQ(w.SlAlpher()->value(), 80);
}

// The eight -1 cells and the 8 add up to 0, so this weight of 1 can only come from the stored
// text. Filling the cells on opening must not leave the sum in its place.
TEST_F(WinFilterCustomTest, AZeroSumKernelWithWeightOneReopensAsItWasApplied) {
    QStringList edge = Empty25();
    for (int i : {6, 7, 8, 11, 13, 16, 17, 18}) edge[i] = QStringLiteral("-1");
    edge[12] = QStringLiteral("8");
    ApplyFilter(edge, QStringLiteral("1"));
    EXPECT_EQ(Stored("FilterString"), QStringLiteral("3,1,-1,-1,-1,-1,8,-1,-1,-1,-1,0,0.000,"));
    WinFilterCustom w;
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("1"));
    // The box was off when the filter was applied, but the text has no place for its state. For a
    // sum of 0 with weight 1 the window comes up with the box on.
    EXPECT_TRUE(w.CheckBox1()->isChecked());
    EXPECT_FALSE(w.EFWeight()->isEnabled());
    EXPECT_EQ(Cells(w), edge);
    // The opening fills many fields by itself, and it must have left its setting state by the time
    // the constructor returns.
    EXPECT_FALSE(w.IsNowSetting());
}

// Goes through each slider step because the way back from text to slider is open to rounding. In
// doubles 0.29 * 100 is just under 29, so cutting it to 28 would bring slider 71 back as 72.
TEST_F(WinFilterCustomTest, EveryAmountTheWindowWritesComesBack) {
    for (int slider = 1; slider <= 100; ++slider) {
        {
            // The inner block ends the first window before the next one opens, so the value can
            // only travel through the stored settings.
            WinFilterCustom w;
            w.SlAlpher()->setValue(slider);
            w.PushButton1()->click();
        }
        WinFilterCustom again;
        ASSERT_EQ(again.SlAlpher()->value(), slider);
    }
}

TEST_F(WinFilterCustomTest, LoadingFillsTheCellsAndStaysThroughCancel) {
    // Cells 0, 4, 12 and 24 hold 1, which adds up to 4, while the weight is 2. As the two differ,
    // the box must come up off and the 2 must survive the filling of the cells. Mode 1 and amount
    // 0.500 give index 1 and slider 50.
    const FolderItem five = MakeFile(QStringLiteral("five.txt"),
                                     "5,2,1,0,0,0,1,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,1,1,0.500,");
    // The text goes on after the amount. What follows must neither spoil the load nor reach the
    // stored text, which is checked below.
    const FolderItem three = MakeFile(QStringLiteral("three.txt"), "3,16,1,2,1,2,4,2,1,2,1,0,0.000,\nrest");
    WinFilterCustom w;
    w.SetPreviewSource(Noise(200, 200, 4));
    chosen = five;
    PicturePtr before = w.GetPreviewOfresult();
    w.PushButton4()->click();
    ASSERT_EQ(chooserCalls.size(), 1u);
    EXPECT_FALSE(chooserCalls[0].save);
    EXPECT_EQ(chooserCalls[0].folder.AbsolutePath(), OverlayPath(QStringLiteral("Filter")));
    EXPECT_TRUE(QDir(OverlayPath(QStringLiteral("Filter"))).exists()) << "made for the dialog";
    QStringList expected(25, QStringLiteral("0"));
    expected[0] = expected[4] = expected[12] = expected[24] = QStringLiteral("1");
    EXPECT_EQ(Cells(w), expected) << "all 25, zeros as 0";
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("2"));
    EXPECT_FALSE(w.CheckBox1()->isChecked());
    EXPECT_EQ(w.PopMode()->currentIndex(), 1);
    EXPECT_EQ(w.SlAlpher()->value(), 50);
    EXPECT_NE(w.GetPreviewOfresult(), before);

    chosen = three;
    w.PushButton4()->click();
    // Loading a 3 by 3 after a 5 by 5 must empty the 16 outer cells. A leftover 0 from the first
    // file would show here, as an empty cell and "0" differ.
    QStringList inner = Empty25();
    const char* values[] = {"1", "2", "1", "2", "4", "2", "1", "2", "1"};
    int v = 0;
    for (int i : {6, 7, 8, 11, 12, 13, 16, 17, 18}) inner[i] = QString::fromLatin1(values[v++]);
    EXPECT_EQ(Cells(w), inner) << "the outer ring emptied";
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("16"));
    // Loading writes the setting at once, with Apply not yet pressed. That is why the filter
    // outlives the Cancel that follows.
    EXPECT_EQ(Stored("FilterString"), QStringLiteral("3,16,1,2,1,2,4,2,1,2,1,0,0.000,"));
    w.PushButton2()->click();
    EXPECT_FALSE(StoredOK());

    WinFilterCustom next;
    EXPECT_EQ(Cells(next), inner) << "the loaded filter stays through Cancel";

    // No file chosen: nothing changes.
    chosen = FolderItem();
    next.PushButton4()->click();
    EXPECT_EQ(Cells(next), inner);
}

// Checks the rule twice: directly through IsLoadableFilterFile, then through the rows that the
// real dialog lists.
TEST_F(WinFilterCustomTest, TheLoadDialogListsFilterFilesAndFoldersOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto make = [&](const QString& name, const QString& type) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("3,1,0,0,0,0,1,0,0,0,0,0,0.000,");
        f.close();
        FolderItem item(dir.filePath(name));
        // An empty type is left unset, so those files are judged by their name alone.
        if (!type.isEmpty()) EXPECT_TRUE(item.SetMacType(type));
        return item;
    };
    const struct {
        const char* name;
        const char* type;
        bool listed;
    } cases[] = {
        {"NewFilter", "TvFl", true},   // what the window saves
        {"Sharpen.txt", "", true},     // a Filter menu file by its name
        {"Soft", "TEXT", true},        // a Filter menu file by its type
        {"photo.jpg", "", false},
        {"notes", "", false},
        {"other", "JPEG", false},
    };
    // The folder is expected in the list from the start, though IsLoadableFilterFile answers false
    // for it: the dialog has to let folders through apart from that rule, or nobody could walk
    // into them.
    std::set<QString> expected{QStringLiteral("sub")};
    for (const auto& c : cases) {
        const FolderItem item = make(QString::fromLatin1(c.name), QString::fromLatin1(c.type));
        EXPECT_EQ(WinFilterCustom::IsLoadableFilterFile(item), c.listed) << c.name;
        if (c.listed) expected.insert(QString::fromLatin1(c.name));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(WinFilterCustom::IsLoadableFilterFile(FolderItem(dir.filePath(QStringLiteral("sub")))));

    // The dialog gets no parent, so the unique_ptr owns it and deletes it at the end of the test.
    std::unique_ptr<QFileDialog> dialog(WinFilterCustom::NewLoadDialog(nullptr, FolderItem(dir.path())));
    dialog->show();
    QAbstractProxyModel* proxy = dialog->proxyModel();
    ASSERT_TRUE(proxy);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    ASSERT_TRUE(files);
    // Reads the rows through the proxy, which is where the filtering shows. The root is mapped
    // anew at each call, because the model changes while it loads.
    const auto listed = [&] {
        std::set<QString> names;
        const QModelIndex root = proxy->mapFromSource(files->index(dir.path()));
        for (int i = 0; i < proxy->rowCount(root); ++i) names.insert(proxy->index(i, 0, root).data().toString());
        return names;
    };
    // QFileSystemModel reads folders in the background, so the rows arrive some time after show().
    // This keeps handling events and asks again, for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(listed() == expected, 5000);
    EXPECT_EQ(listed(), expected);
}

TEST_F(WinFilterCustomTest, ABadFileIsReportedAndChangesNothing) {
    // A centre of 2 is stored first. With the plain identity in place, a bad load that wrongly
    // reset the window would go unnoticed.
    ApplyFilter([] {
        QStringList cells = Empty25();
        cells[12] = QStringLiteral("2");
        return cells;
    }());
    const QString stored = Stored("FilterString");
    WinFilterCustom w;
    const QStringList cells = Cells(w);
    // Text that is no filter, an empty file, and a well laid out text whose size is 4, where the
    // window's own filters have 3 or 5.
    for (const QByteArray& contents : {QByteArray("not a filter"), QByteArray(), QByteArray("4,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0.000,")}) {
        // A new recorder for each file, so the count of one message holds for that file alone.
        MessageRecorder messages;
        chosen = MakeFile(QStringLiteral("bad.txt"), contents);
        w.PushButton4()->click();
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].message.contains(QStringLiteral("bad.txt")));
        EXPECT_EQ(Stored("FilterString"), stored);
        EXPECT_EQ(Cells(w), cells);
    }
    MessageRecorder messages;
    // The path is never created, so this covers a file that cannot be read at all, as opposed to
    // one with bad contents.
    chosen = FolderItem(Path(QStringLiteral("missing.txt")));
    w.PushButton4()->click();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(Stored("FilterString"), stored);
}

TEST_F(WinFilterCustomTest, ClearLeavesTheCentreAndKeepsModeAmountAndBox) {
    WinFilterCustom w;
    w.SetPreviewSource(Noise(150, 150, 5));
    // All 25 cells are filled and sum to 325, so both the cells and the weight have to change when
    // Clear is pressed.
    SetCells(w, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18",
                             "19", "20", "21", "22", "23", "24", "25"}));
    // Mode, amount and box are all moved off their opening values of 0, 100 and on. Otherwise a
    // Clear that reset them would still pass.
    w.PopMode()->setCurrentIndex(2);
    w.SlAlpher()->setValue(40);
    w.CheckBox1()->setChecked(false);
    // Taken after the last change and just before the click, so a different picture afterwards can
    // only come from Clear.
    const PicturePtr before = w.GetPreviewOfresult();
    w.PushButton5()->click();
    QStringList identity = Empty25();
    identity[12] = QStringLiteral("1");
    EXPECT_EQ(Cells(w), identity);
    EXPECT_EQ(w.EFWeight()->text(), QStringLiteral("1"));
    EXPECT_EQ(w.PopMode()->currentIndex(), 2);
    EXPECT_EQ(w.SlAlpher()->value(), 40);
    EXPECT_FALSE(w.CheckBox1()->isChecked());
    EXPECT_FALSE(w.IsNowSetting());
    EXPECT_NE(w.GetPreviewOfresult(), before) << "one new preview";
}

TEST_F(WinFilterCustomTest, SavingWritesTheTextWithTypeAndCreator) {
    WinFilterCustom w;
    // The cell right of the centre makes the sum 1 + 1 = 2, which is the weight in the saved
    // bytes.
    w.EFCell(13)->setText(QStringLiteral("1"));
    const FolderItem file = FolderItem(OverlayPath(QStringLiteral("Filter/NewFilter")));
    chosen = file;
    w.PushButton3()->click();
    ASSERT_EQ(chooserCalls.size(), 1u);
    EXPECT_TRUE(chooserCalls[0].save);
    EXPECT_EQ(chooserCalls[0].suggested, QStringLiteral("NewFilter"));
    EXPECT_EQ(ReadFile(file.AbsolutePath()), QByteArray("3,2,0,0,0,0,1,1,0,0,0,0,0.000,"));
    EXPECT_EQ(file.MacType(), QStringLiteral("TvFl"));
    EXPECT_EQ(file.MacCreator(), QStringLiteral("tVra"));
    // The opening stored an empty text, and it must still be empty: unlike loading, saving leaves
    // the stored filter alone.
    EXPECT_TRUE(Stored("FilterString").isEmpty()) << "saving changes no setting";

    // Saved over: the new text replaces the old one whole.
    w.EFCell(13)->setText(QString());
    w.PushButton3()->click();
    EXPECT_EQ(ReadFile(file.AbsolutePath()), QByteArray("3,1,0,0,0,0,1,0,0,0,0,0,0.000,"));
}

TEST_F(WinFilterCustomTest, AFailedSaveIsReportedAndTheOldItemStays) {
    WinFilterCustom w;
    // Two targets that cannot be written: one whose parent folders do not exist, and one where a
    // folder already has the name.
    const struct {
        const char* what;
        FolderItem target;
    } cases[] = {
        {"no folder", FolderItem(Path(QStringLiteral("nowhere/at/all.txt")))},
        {"a folder of the name", MakeFolder(QStringLiteral("taken.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder messages;
        chosen = c.target;
        w.PushButton3()->click();
        EXPECT_EQ(messages.Requests().size(), 1u);
    }
    // The failed save must not have removed or replaced the folder that stood in its way.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("taken.txt"))).isDir());
    MessageRecorder none;
    chosen = FolderItem();
    w.PushButton3()->click();
    EXPECT_TRUE(none.Requests().empty()) << "a cancelled dialog says nothing";
}

TEST_F(WinFilterCustomTest, ADamagedStoredTextLeavesTheLayoutAndTheWindowWorks) {
    // The damaged text must be in place before the window is made, since the constructor is what
    // reads it.
    DictionaryPtr dict = PicEditPrefCenter::CreateDict(QStringLiteral("FilterCustom"));
    // It starts out well, with size 3 and weight 9, and breaks off after that. Taking over the
    // good part would leave a 9 behind, which the text applied below would show in place of the 1.
    dict->SetValue(Variant("FilterString"), Variant(QStringLiteral("3,9,oops")));
    PicEditPrefCenter::SetDict(QStringLiteral("FilterCustom"), dict);
    WinFilterCustom w;
    EXPECT_FALSE(w.IsNowSetting());
    QStringList identity = Empty25();
    identity[12] = QStringLiteral("1");
    EXPECT_EQ(Cells(w), identity);
    w.PushButton1()->click();
    EXPECT_EQ(Stored("FilterString"), QStringLiteral("3,1,0,0,0,0,1,0,0,0,0,0,0.000,"));

    // Without "FilterString" at all.
    PicEditPrefCenter::SetDict(QStringLiteral("FilterCustom"), PicEditPrefCenter::CreateDict(QStringLiteral("FilterCustom")));
    WinFilterCustom bare;
    EXPECT_TRUE(bare.CreateFilter());
}

// Grabbed for a look by eye: build/screens/picedit_filter_custom_edge.png, an edge kernel on a
// picture of soft shapes.
TEST_F(WinFilterCustomTest, ScreenGrabWithAnEdgeKernel) {
    PicturePtr picture = Picture::New(400, 300);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // window uses the picture.
        QPainter painter(&picture->Image());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(0, 0, 400, 300, QColor(40, 90, 160));
        painter.setBrush(QColor(240, 200, 60));
        painter.drawEllipse(QPoint(200, 150), 45, 45);
        painter.setBrush(QColor(220, 60, 60));
        painter.drawRect(150, 120, 40, 70);
    }
    WinFilterCustom w;
    w.SetPreviewSource(picture);
    QStringList edge = Empty25();
    for (int i : {6, 7, 8, 11, 13, 16, 17, 18}) edge[i] = QStringLiteral("-1");
    edge[12] = QStringLiteral("8");
    // No weight is typed here, so the window keeps the sum of the cells, 8 - 8 = 0, as the weight.
    SetCells(w, edge);
    w.show();
    // QImage::save does not create folders, so the target folder has to exist first.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/picedit_filter_custom_edge.png")));
}

}  // namespace
