// The rename sheet on files in a sandbox: which items it opens on, what it shows (the body
// selected, a hidden extension grey), what OK does on disk (exact names: a change of letter case
// renames), the names it refuses while staying open, the extension warning's texts E0 to E5,
// and a screenshot (build/screens/rename_sheet.png).
#include "panels/WinFileNameEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "model/TavraFile.h"
#include "panels/FNameEditor.h"
#include "style/TavraStyleGraphics.h"
#include "style/ThemeSandbox.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"

namespace {

// An item whose display name is a translation of its name.
class TranslatedFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    QString DisplayName() override { return QStringLiteral("写真"); }
};

class WinFileNameEditTest : public ::testing::Test {
protected:
    WinFileNameEditTest() {
        window.resize(500, 300);
        window.show();
    }

    // The sheet FNameEditor opened on the window for the sandbox file; null when none.
    WinFileNameEdit* Open(const QString& name, const QString& header = QString()) {
        FNameEditor::OpenEditor(&window, TavraFile::New(box.Item(name)), header);
        return window.findChild<WinFileNameEdit*>();
    }
    // Lets a closed sheet go.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QStringList Names() const { return QDir(box.Path(QString())).entryList(QDir::Files | QDir::Hidden); }

    Sandbox box;
    QWidget window;
    MessageRecorder messages;
};

TEST_F(WinFileNameEditTest, OpensOnlyOnAVisibleUnlockedItemWhoseDisplayNameFits) {
    box.MakeFile(QStringLiteral(".profile"));
    FolderItem locked = box.MakeFile(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(locked.SetLocked(true));
    box.MakeFile(QStringLiteral("photo.jpg"));

    EXPECT_EQ(Open(QStringLiteral("missing.jpg")), nullptr);
    EXPECT_EQ(Open(QStringLiteral(".profile")), nullptr);
    EXPECT_EQ(Open(QStringLiteral("locked.jpg")), nullptr);
    FNameEditor::OpenEditor(&window, std::make_shared<TranslatedFile>(box.Item(QStringLiteral("photo.jpg"))), QString());
    EXPECT_EQ(window.findChild<WinFileNameEdit*>(), nullptr);
    FNameEditor::OpenEditor(nullptr, TavraFile::New(box.Item(QStringLiteral("photo.jpg"))), QString());
    FNameEditor::OpenEditor(&window, nullptr, QString());
    EXPECT_EQ(window.findChild<WinFileNameEdit*>(), nullptr);

    // A hidden extension leaves the display name the start of the name: that item opens.
    ASSERT_TRUE(box.Item(QStringLiteral("photo.jpg")).SetExtensionVisible(false));
    EXPECT_NE(Open(QStringLiteral("photo.jpg")), nullptr);
    locked.SetLocked(false);
}

TEST_F(WinFileNameEditTest, ShowsTheNameWithItsBodySelectedAndAHiddenExtensionGrey) {
    box.MakeFile(QStringLiteral("photo.jpg"));
    WinFileNameEdit* sheet = Open(QStringLiteral("photo.jpg"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->size(), QSize(360, 117));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("名前を編集")) << "named after the command, not untitled";
    EXPECT_EQ(sheet->STHead()->text(), QStringLiteral("photo.jpgの新しい名前："));
    EXPECT_EQ(sheet->EFName()->text(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(sheet->EFName()->selectionStart(), 0);
    EXPECT_EQ(sheet->EFName()->selectedText(), QStringLiteral("photo"));
    EXPECT_EQ(sheet->GreyRange().second, 0) << "the extension is shown: nothing grey";
    EXPECT_TRUE(sheet->PBOK()->isDefault());
    sheet->PushButton2_Action();
    Settle();

    struct Case {
        const char* name;
        const char* header;
        const char* head;
        const char* selected;
        int greyStart;
        int greyLength;
    };
    const Case cases[] = {
        {"photo.jpg", "", "photoの新しい名前：", "photo", 6, 3},
        {"archive.tar.gz", "", "archive.tarの新しい名前：", "archive.tar", 12, 2},
        {"README", "新規ピックアップの名前：", "新規ピックアップの名前：", "README", 0, 0},
        {".profile", "", ".profileの新しい名前：", ".profile", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        FolderItem item = box.MakeFile(name);
        ASSERT_TRUE(item.SetExtensionVisible(false));
        // SetFile itself: a dot name is refused by the door, not by the sheet.
        QPointer<WinFileNameEdit> edit = new WinFileNameEdit(&window);
        edit->SetFile(&window, TavraFile::New(item), QString::fromUtf8(c.header));
        EXPECT_EQ(edit->STHead()->text(), QString::fromUtf8(c.head));
        EXPECT_EQ(edit->EFName()->text(), name);
        EXPECT_EQ(edit->EFName()->selectedText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(edit->GreyRange(), qMakePair(c.greyStart, c.greyLength));
        edit->PushButton2_Action();
        Settle();
        EXPECT_TRUE(edit.isNull());
    }
}

TEST_F(WinFileNameEditTest, SetFileClosesTheSheetWithoutParentOrFile) {
    QPointer<WinFileNameEdit> a = new WinFileNameEdit(&window);
    a->SetFile(&window, TavraFile::New(box.Item(QStringLiteral("gone.jpg"))), QString());
    QPointer<WinFileNameEdit> b = new WinFileNameEdit(&window);
    b->SetFile(nullptr, TavraFile::New(box.MakeFile(QStringLiteral("here.jpg"))), QString());
    QPointer<WinFileNameEdit> c = new WinFileNameEdit(&window);
    c->SetFile(&window, nullptr, QString());
    Settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(c.isNull());
}

TEST_F(WinFileNameEditTest, ReturnRenamesOnDiskAndClosesTheSheet) {
    struct Case {
        const char* from;
        const char* to;
    };
    // The names compare exactly: a change of letter case alone is a rename.
    const Case cases[] = {{"photo.jpg", "sunset.jpg"}, {"photo.JPG", "photo.jpg"}, {"Photo.jpg", "photo.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        box.MakeFile(QString::fromUtf8(c.from), "jpeg bytes");
        QPointer<WinFileNameEdit> sheet = Open(QString::fromUtf8(c.from));
        ASSERT_FALSE(sheet.isNull());
        sheet->EFName()->setText(QString::fromUtf8(c.to));
        QTest::keyClick(sheet->EFName(), Qt::Key_Return);
        Settle();
        EXPECT_TRUE(sheet.isNull()) << "the sheet closes after a rename";
        EXPECT_EQ(Names(), QStringList{QString::fromUtf8(c.to)});
        EXPECT_EQ(box.Read(QString::fromUtf8(c.to)), QByteArray("jpeg bytes"));
        EXPECT_TRUE(messages.Requests().empty());
        QFile::remove(box.Path(QString::fromUtf8(c.to)));
    }
}

TEST_F(WinFileNameEditTest, NamesThatCannotBeStoredAreRefusedAndTheSheetStaysOpen) {
    box.MakeFile(QStringLiteral("photo.jpg"));
    struct Case {
        QString name;
        QString why;
    };
    const Case cases[] = {
        {QStringLiteral("a/b.jpg"), QStringLiteral("/（スラッシュ）")},
        {QStringLiteral("photo/"), QStringLiteral("/（スラッシュ）")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b.jpg"), QStringLiteral("ヌル文字")},
        {QStringLiteral(".hidden.jpg"), QStringLiteral(".（ドット）")},
    };
    WinFileNameEdit* sheet = Open(QStringLiteral("photo.jpg"));
    ASSERT_NE(sheet, nullptr);
    QPointer<WinFileNameEdit> guard = sheet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        messages.asked.clear();
        sheet->EFName()->setText(c.name);
        sheet->PBOK()->click();
        Settle();
        ASSERT_FALSE(guard.isNull());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->EFName()->text(), c.name) << "the text stays as typed";
        ASSERT_EQ(messages.Requests().size(), 1u) << "one clear message, no extension warning first";
        EXPECT_TRUE(messages.Requests()[0].explanation.contains(c.why));
        EXPECT_EQ(Names(), QStringList{QStringLiteral("photo.jpg")});
    }
}

TEST_F(WinFileNameEditTest, OkOnAFileGoneMeanwhileOrAnUnchangedNameClosesWithoutRenaming) {
    box.MakeFile(QStringLiteral("photo.jpg"));
    QPointer<WinFileNameEdit> same = Open(QStringLiteral("photo.jpg"));
    ASSERT_FALSE(same.isNull());
    same->PBOK()->click();
    Settle();
    EXPECT_TRUE(same.isNull());

    QPointer<WinFileNameEdit> gone = Open(QStringLiteral("photo.jpg"));
    ASSERT_FALSE(gone.isNull());
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("photo.jpg"))));
    gone->EFName()->setText(QStringLiteral("other.jpg"));
    gone->PBOK()->click();
    Settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(WinFileNameEditTest, CancelAndEscapeKeepTheName) {
    box.MakeFile(QStringLiteral("photo.jpg"));
    for (bool escape : {false, true}) {
        QPointer<WinFileNameEdit> sheet = Open(QStringLiteral("photo.jpg"));
        ASSERT_FALSE(sheet.isNull());
        sheet->EFName()->setText(QStringLiteral("other.jpg"));
        if (escape)
            QTest::keyClick(sheet->EFName(), Qt::Key_Escape);
        else
            sheet->PushButton2()->click();
        Settle();
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(Names(), QStringList{QStringLiteral("photo.jpg")});
    }
}

// The extension warning: which message and explanation (E0 to E5) for which change, "キャンセル"
// keeping the sheet open with nothing renamed; names that fit the format warn of nothing.
TEST_F(WinFileNameEditTest, ExtensionWarningTexts) {
    const QString e0 = QStringLiteral("新しい拡張子はこの画像の形式(JPEG)に対応するものとして認識されません。");
    const QString e1 = QStringLiteral("このファイルには「ファイルタイプ」情報が設定されていないため");
    const QString e2 = QStringLiteral("このまま確定すると画像ファイルをメールや");
    const QString e3 = QStringLiteral("このフアイルには「ファイルタイプ」情報が設定されていないため");
    struct Case {
        const char* from;
        const char* type;  // the file's Mac type attribute, "" for none
        const char* to;
        const char* message;  // "" for no warning
        QString explanationStart;
    };
    const Case cases[] = {
        // E4: a picture of a known type given another picture's extension.
        {"photo.jpg", "JPEG", "photo.png", "拡張子を「jpg」から「png」に変更しようとしています。",
         QStringLiteral("この画像ファイルは「JPEG」形式です。この拡張子を変更しても、画像を「PNGf」形式に")},
        // E0: a known type given an extension of no picture format.
        {"photo.jpg", "JPEG", "photo.txt", "拡張子を「jpg」から「txt」に変更しようとしています。", e0},
        // E5: no type of its own; the extension decides the file type.
        {"photo.jpg", "", "photo.png", "拡張子を「jpg」から「png」に変更しようとしています。",
         QStringLiteral("このファイルの拡張子を変更しても、画像を「PNGf」形式に変更する事はできません。") +
             QStringLiteral("画像形式の変更には「ファイル」メニューの「保存/変換」を使用します。") + QChar(13) +
             QStringLiteral("ファイルの正しい形式が元々「JPEG」ではなく「PNGf」であると分かっている場合以外この変更を行うべきではありません。")},
        {"notes", "", "notes.png", "このファイルに拡張子「png」を付加しようとしています。",
         QStringLiteral("このファイルの拡張子を変更しても、画像を「PNGf」形式に")},
        // E1: neither a type nor a picture extension.
        {"notes.txt", "", "notes.text", "拡張子を「txt」から「text」に変更しようとしています。", e1},
        // E2 and E3: the extension removed, with and without a known type.
        {"photo.jpg", "JPEG", "photo", "このファイルの拡張子「jpg」を削除しようとしています。", e2},
        {"photo.jpg", "", "photo", "このファイルの拡張子「jpg」を削除しようとしています。", e3},
        // No warning: the new extension fits the format, or only its case changes.
        {"photo.jpg", "JPEG", "photo.jpeg", "", QString()},
        {"photo.JPG", "", "sunset.jpg", "", QString()},
        {"notes.TXT", "", "notes.txt", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const QString from = QString::fromUtf8(c.from);
        FolderItem item = box.MakeFile(from);
        if (*c.type && !item.SetMacType(QString::fromLatin1(c.type))) GTEST_SKIP() << "no user attributes here";
        messages.asked.clear();
        messages.answer = QStringLiteral("キャンセル");
        QPointer<WinFileNameEdit> sheet = Open(from);
        ASSERT_FALSE(sheet.isNull());
        sheet->EFName()->setText(QString::fromUtf8(c.to));
        EXPECT_EQ(sheet->CheckExtension(false), *c.message != 0);
        EXPECT_TRUE(messages.Requests().empty()) << "without asking nothing is shown";
        sheet->PBOK()->click();
        Settle();
        if (*c.message) {
            ASSERT_EQ(messages.Requests().size(), 1u);
            const MessageRequest& r = messages.Requests()[0];
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
            EXPECT_TRUE(r.explanation.startsWith(c.explanationStart)) << r.explanation.toStdString();
            EXPECT_EQ(r.action, QStringLiteral("キャンセル"));
            EXPECT_EQ(r.cancel, QStringLiteral("変更"));
            EXPECT_EQ(r.icon, 2);
            ASSERT_FALSE(sheet.isNull()) << "キャンセル keeps the sheet open";
            EXPECT_EQ(Names(), QStringList{from});
            // "変更" goes on with the new name.
            messages.answer = QStringLiteral("変更");
            sheet->PBOK()->click();
            Settle();
        } else {
            EXPECT_TRUE(messages.Requests().empty());
        }
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(Names(), QStringList{QString::fromUtf8(c.to)});
        QFile::remove(box.Path(QString::fromUtf8(c.to)));
    }
}

TEST_F(WinFileNameEditTest, ScreenshotOnPhotoJpg) {
    StandardTheme theme;
    TavraStyleGraphics::InstallAsCellDrawers();
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(70, 130, 180));
    FolderItem item = box.MakeFile(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(picture.save(item.NativePath(), "JPEG"));
    ASSERT_TRUE(item.SetExtensionVisible(false));
    // The thumbnail as the grid's loading task would have left it, so the cell shows the picture.
    const TavraFilePtr photo = TavraFile::New(item);
    ASSERT_NE(photo->Preview(false), nullptr);
    FNameEditor::OpenEditor(&window, photo, QString());
    WinFileNameEdit* sheet = window.findChild<WinFileNameEdit*>();
    ASSERT_NE(sheet, nullptr);
    const QImage cell = sheet->Canvas1()->pixmap().toImage();
    ASSERT_FALSE(cell.isNull()) << "the item's cell is shown";
    int pictureDots = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QColor dot = cell.pixelColor(x, y);
            pictureDots += std::abs(dot.red() - 70) < 8 && std::abs(dot.green() - 130) < 8 && std::abs(dot.blue() - 180) < 8;
        }
    EXPECT_GT(pictureDots, 500) << "the cell shows the picture, not the kind's icon";
    // The sheet as it hangs from the top of its window.
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&shot);
        const QPoint at((shot.width() - sheet->width()) / 2, 0);
        painter.drawImage(at, sheet->grab().toImage());
        // The sheet's edge, which the window manager would draw as its shadow.
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(QRect(at, sheet->size()).adjusted(-1, -1, 0, 0));
    }
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(shot.save(screens + QStringLiteral("/rename_sheet.png")));

    // The grey extension: right of "photo." the field has no pixel darker than the grey text.
    const QImage field = sheet->EFName()->grab().toImage();
    const QFontMetrics metrics(sheet->EFName()->font());
    const int from = metrics.horizontalAdvance(QStringLiteral("photo.")) + 4;
    const int to = std::min<int>(field.width() - 4, metrics.horizontalAdvance(QStringLiteral("photo.jpg")) + 2);
    int darkest = 255;
    int darkestBody = 255;
    for (int y = 3; y < field.height() - 3; ++y) {
        for (int x = from; x < to; ++x) darkest = std::min(darkest, qGray(field.pixel(x, y)));
        for (int x = 3; x < from - 8; ++x) darkestBody = std::min(darkestBody, qGray(field.pixel(x, y)));
    }
    EXPECT_LT(darkestBody, 80) << "the body is black";
    EXPECT_GE(darkest, 100) << "the extension is grey";
    EXPECT_LT(darkest, 200) << "the extension is drawn";
    sheet->PushButton2_Action();
}

}  // namespace
