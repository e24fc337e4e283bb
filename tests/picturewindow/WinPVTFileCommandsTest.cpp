// The picture window's file commands through a real window: the save dialog's folder and
// suggested name and the save under the chosen name, a transparent picture saved with its
// transparency, closing an edited only tab with "キャンセル" (asked once), closing while a save
// is on its way (asked only about what it does not hold), the favourites on a fresh profile (made when missing, a file listed
// once), the file information toggle, and printing one landscape picture turned on a portrait
// PDF page, read back.
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#if __has_include(<QtPdf/QPdfDocument>)
#include <QtPdf/QPdfDocument>
#define TAVRA_TEST_READS_PDF 1
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WinPVTFixture.h"
#include "model/ModelRegistry.h"
#include "model/TavraFile.h"
#include "model/TavraPickUpFolder.h"
#include "picturewindow/WinPVTCommands.h"
#include "picturewindow/WinPVTFileDialogs.h"
#include "picturewindow/WinPVTMenus.h"
#include "settings/SpFolders.h"
#include "support/MessageRecorder.h"
#include "support/UserSettingsTest.h"
#include "commands/FileInfoService.h"
#include "commands/OutputService.h"
#include "support/PdfPrinterGraphics.h"
#include "support/QuietServices.h"

namespace {

// Scripts the save dialog and the print dialog: records what the save dialog was given and
// answers with `chosen` (null: cancel); the print dialog answers `print` with a printer writing
// `pdf`.
class FileScriptedDialogs {
public:
    FileScriptedDialogs() : m_printing(std::make_shared<Printing>(*this)) {
        WinPVTFileDialogs::Provider provider;
        provider.SaveAs = [this](QWidget*, const FolderItem& folder, const QString& name) {
            ++saveAsked;
            askedFolder = folder;
            suggested = name;
            return chosen;
        };
        m_previous = WinPVTFileDialogs::SetProvider(provider);
    }
    ~FileScriptedDialogs() { WinPVTFileDialogs::SetProvider(m_previous); }

    FolderItem chosen;
    bool print = true;
    QString pdf;
    int saveAsked = 0;
    int printAsked = 0;
    FolderItem askedFolder;
    QString suggested;

private:
    struct Printing : QuietOutput {
        explicit Printing(FileScriptedDialogs& d) : d(d) {}
        std::unique_ptr<PrinterGraphics> GetPrinter(QWidget*) override {
            ++d.printAsked;
            if (!d.print) return nullptr;
            return std::make_unique<PdfPrinterGraphics>(d.pdf);
        }
        FileScriptedDialogs& d;
    };
    WinPVTFileDialogs::Provider m_previous;
    std::shared_ptr<Printing> m_printing;
    OutputService::Scoped m_printingScope{m_printing};
};

class WinPVTFileCommandsTest : public WinPVTFixture {
protected:
    FileScriptedDialogs dialogs;
};

// ---- Save as.

struct FileSuggestionCase {
    const char* name;
    const char* fileName;
    std::vector<const char*> present;
    const char* suggested;
};

class WinPVTSaveAsSuggestionTest : public WinPVTFileCommandsTest,
                                   public ::testing::WithParamInterface<FileSuggestionCase> {};

TEST_P(WinPVTSaveAsSuggestionTest, TheDialogOpensBesideTheFileOnAFreeName) {
    const FileSuggestionCase c = GetParam();
    for (const char* name : c.present) box.MakeFile(QStringLiteral("pics/") + QString::fromUtf8(name), "x");
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, QImage(4, 3, QImage::Format_ARGB32), QStringLiteral("pics/") + QString::fromUtf8(c.fileName));
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeveAs_Action(w)) << "a cancelled dialog answers true";
    EXPECT_EQ(dialogs.saveAsked, 1);
    EXPECT_EQ(dialogs.askedFolder, box.Item(QStringLiteral("pics")));
    EXPECT_EQ(dialogs.suggested, QString::fromUtf8(c.suggested));
    EXPECT_EQ(item->FolderItem(), box.Item(QStringLiteral("pics/") + QString::fromUtf8(c.fileName)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, WinPVTSaveAsSuggestionTest,
    ::testing::Values(FileSuggestionCase{"Photo", "photo.jpg", {}, "photo_2.jpg"},
                      FileSuggestionCase{"PhotoTwoTaken", "photo.jpg", {"photo_2.jpg"}, "photo_3.jpg"},
                      FileSuggestionCase{"NoExtension", "README", {}, "README_2"},
                      FileSuggestionCase{"Japanese", "写真.png", {}, "写真_2.png"}),
    [](const ::testing::TestParamInfo<FileSuggestionCase>& info) { return std::string(info.param.name); });

TEST_F(WinPVTFileCommandsTest, SaveAsWritesTheChosenFileWhichTheNextSaveWrites) {
    WinPVT& w = NewWindow();
    QImage red(6, 4, QImage::Format_ARGB32);
    red.fill(QColor(220, 10, 10));
    const PVTItemPtr item = AddImage(w, red, QStringLiteral("photo.png"));
    const QByteArray originalBytes = [&] {
        QFile f(box.Path(QStringLiteral("photo.png")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    dialogs.chosen = box.Item(QStringLiteral("copy.png"));
    EXPECT_FALSE(WinPVTCommands::_FileSaveSeveAs_Action(w));
    Drain(item);
    EXPECT_EQ(item->FolderItem(), box.Item(QStringLiteral("copy.png")));
    QImageReader reader(box.Path(QStringLiteral("copy.png")));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), QSize(6, 4));

    // Then a flip and a save: the chosen file changes, the first file stays as it was.
    ASSERT_FALSE(WinPVTCommands::_MPicTurnR_Action(w));
    Drain(item);
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeve_Action(w));
    Drain(item);
    EXPECT_FALSE(item->IsEditted());
    EXPECT_EQ(QImageReader(box.Path(QStringLiteral("copy.png"))).size(), QSize(4, 6));
    QFile first(box.Path(QStringLiteral("photo.png")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), originalBytes);
}

// GIF is written through Magick++: save as GIF writes a GIF frame of the picture, and the tab,
// now of the GIF, is offered the save and writes the next edit over it.
TEST_F(WinPVTFileCommandsTest, SaveAsGifWritesItsFrameAndTheTabSavesOverItAfterwards) {
    WinPVT& w = NewWindow();
    QImage red(6, 4, QImage::Format_ARGB32);
    red.fill(QColor(220, 10, 10));
    const PVTItemPtr item = AddImage(w, red, QStringLiteral("photo.png"));
    dialogs.chosen = box.Item(QStringLiteral("anim.gif"));
    MessageRecorder answers;
    EXPECT_FALSE(WinPVTCommands::_FileSaveSeveAs_Action(w));
    Drain(item);
    EXPECT_TRUE(answers.asked.empty());
    ASSERT_EQ(item->FolderItem(), box.Item(QStringLiteral("anim.gif")));
    {
        QImageReader reader(box.Path(QStringLiteral("anim.gif")));
        EXPECT_EQ(reader.format(), QByteArray("gif"));
        const QImage frame = reader.read();
        ASSERT_EQ(frame.size(), QSize(6, 4));
        const QColor c = frame.pixelColor(3, 2);
        EXPECT_GT(c.red(), 180);
        EXPECT_LT(c.green(), 60);
    }
    EXPECT_TRUE(WinPVTMenus::IsSaveableType(item->FolderItem()));
    EXPECT_TRUE(WinPVTMenus::IsSaveable(item->FolderItem()));

    ASSERT_FALSE(WinPVTCommands::_MPicTurnR_Action(w));
    Drain(item);
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeve_Action(w));
    Drain(item);
    EXPECT_FALSE(item->IsEditted());
    EXPECT_TRUE(answers.asked.empty());
    QImageReader again(box.Path(QStringLiteral("anim.gif")));
    EXPECT_EQ(again.format(), QByteArray("gif"));
    EXPECT_EQ(again.read().size(), QSize(4, 6));
}

// The chosen name's type decides what is written, under that name; a type nothing writes is
// refused with a message and writes nothing (no file of the opened picture's type under a
// changed name).
TEST_F(WinPVTFileCommandsTest, SaveAsWritesTheChosenNamesTypeUnderThatName) {
    struct Case {
        const char* chosen;
        const char* format;  // what Qt's reader finds in the written file; null: nothing written
    };
    const Case cases[] = {
        {"o6.webp", "webp"}, {"O7.WEBP", "webp"}, {"o8.jpg", "jpeg"}, {"o9.tif", "tiff"},
        {"o10.bmp", "bmp"},  {"o11.png", "png"},  {"o12.pict", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        WinPVT& w = NewWindow();
        QImage red(6, 4, QImage::Format_ARGB32);
        red.fill(QColor(220, 10, 10));
        const PVTItemPtr item = AddImage(w, red);
        const FolderItem opened = item->FolderItem();
        const QString chosen = QString::fromLatin1(c.chosen);
        const QString body = chosen.left(chosen.lastIndexOf(QLatin1Char('.')));
        dialogs.chosen = box.Item(chosen);
        MessageRecorder answers;
        EXPECT_FALSE(WinPVTCommands::_FileSaveSeveAs_Action(w));
        Drain(item);
        if (!c.format) {
            EXPECT_EQ(answers.CountHolding(QStringLiteral("画像を保存できません")), 1);
            EXPECT_FALSE(box.Item(chosen).Exists());
            EXPECT_FALSE(box.Item(body + QStringLiteral(".png")).Exists());
            EXPECT_EQ(item->FolderItem(), opened);
            continue;
        }
        EXPECT_TRUE(answers.asked.empty());
        EXPECT_EQ(item->FolderItem(), box.Item(chosen));
        QImageReader reader(box.Path(chosen));
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.size(), QSize(6, 4));
        if (std::string(c.format) != "png") EXPECT_FALSE(box.Item(body + QStringLiteral(".png")).Exists());
    }
}

// A transparent picture opened from its file, flipped and saved under another name keeps its
// transparency in every format that holds it.
struct AlphaSaveCase {
    const char* name;
    const char* fileName;
};

class WinPVTAlphaSaveTest : public WinPVTFileCommandsTest, public ::testing::WithParamInterface<AlphaSaveCase> {};

TEST_P(WinPVTAlphaSaveTest, TransparencySurvivesOpeningEditingAndSaving) {
    const AlphaSaveCase c = GetParam();
    // Clear top half, a half-transparent green bottom half.
    QImage image(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image.setPixel(x, y, y < 2 ? qRgba(0, 0, 0, 0) : qRgba(0, 255, 0, 128));
    ASSERT_TRUE(image.save(box.Path(QStringLiteral("alpha.png")), "PNG"));
    WinPVT& w = NewWindow();
    const PVTItemPtr item = PVTDB::NewPVTItem(box.Item(QStringLiteral("alpha.png")), nullptr);
    ASSERT_TRUE(item);
    items.push_back(item);
    w.Panel1()->AddItem(item);
    Drain(item);
    ASSERT_FALSE(WinPVTCommands::_MPicRefV_Action(w));
    Drain(item);
    dialogs.chosen = box.Item(QString::fromLatin1(c.fileName));
    EXPECT_FALSE(WinPVTCommands::_FileSaveSeveAs_Action(w));
    Drain(item);
    ASSERT_FALSE(item->IsEditted());

    const QImage saved = QImageReader(box.Path(QString::fromLatin1(c.fileName))).read();
    ASSERT_EQ(saved.size(), QSize(6, 4)) << c.name;
    EXPECT_TRUE(saved.hasAlphaChannel()) << c.name;
    // Half the pixels clear, half a half-transparent full green (whichever way it was flipped).
    const QImage argb = saved.convertToFormat(QImage::Format_ARGB32);
    int clear = 0, half = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) == 0) ++clear;
            if (std::abs(qAlpha(p) - 128) <= 1 && qGreen(p) == 255 && qRed(p) == 0) ++half;
        }
    EXPECT_EQ(clear, 12) << c.name;
    EXPECT_EQ(half, 12) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Formats, WinPVTAlphaSaveTest,
                         ::testing::Values(AlphaSaveCase{"Png", "o1.png"}, AlphaSaveCase{"Tiff", "o1.tiff"}),
                         [](const ::testing::TestParamInfo<AlphaSaveCase>& info) { return std::string(info.param.name); });

TEST_F(WinPVTFileCommandsTest, WithoutATabNoDialogIsShown) {
    WinPVT& w = NewWindow();
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeveAs_Action(w));
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeve_Action(w));
    EXPECT_TRUE(WinPVTCommands::_FilePrintPic_Action(w));
    EXPECT_TRUE(WinPVTCommands::_FileAddtoFavorite_Action(w));
    EXPECT_EQ(dialogs.saveAsked, 0);
    EXPECT_EQ(dialogs.printAsked, 0);
}

// ---- Closing the only, edited tab.

TEST_F(WinPVTFileCommandsTest, ClosingTheOnlyEditedTabWithCancelAsksOnceAndKeepsTheWindow) {
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, QImage(3, 3, QImage::Format_ARGB32));
    ASSERT_FALSE(WinPVTCommands::_MPicRefV_Action(w));
    Drain(item);
    ASSERT_TRUE(item->IsEditted());
    MessageRecorder answers;
    answers.answer = QStringLiteral("キャンセル");
    EXPECT_FALSE(WinPVTCommands::_FileClose_Action(w));
    Settle();
    EXPECT_EQ(answers.CountHolding(QStringLiteral("は編集されています")), 1);
    ASSERT_FALSE(windows.front().isNull()) << "the window stays";
    EXPECT_EQ(w.Panel1()->Count(), 1);
}

// Closing while a save is still on its way: edits the save holds are not asked about (the save
// runs on and writes them); an edit made after the save was posted still is.
struct PendingSaveCloseCase {
    const char* name;
    bool editAfterSave;
    int asked;
};

class WinPVTPendingSaveCloseTest : public WinPVTFileCommandsTest,
                                   public ::testing::WithParamInterface<PendingSaveCloseCase> {};

TEST_P(WinPVTPendingSaveCloseTest, OnlyEditsNoSaveHoldsAreAskedAbout) {
    const PendingSaveCloseCase c = GetParam();
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, QImage(6, 4, QImage::Format_ARGB32), QStringLiteral("photo.png"));
    const std::shared_ptr<tasktest::Gate> gate = HoldQueue(item);
    ASSERT_FALSE(WinPVTCommands::_MPicTurnR_Action(w));
    EXPECT_TRUE(WinPVTCommands::_FileSaveSeve_Action(w));
    if (c.editAfterSave) ASSERT_FALSE(WinPVTCommands::_MPicRefV_Action(w));
    EXPECT_TRUE(item->IsEditted()) << "the save has not run yet";
    MessageRecorder answers;
    answers.answer = QStringLiteral("保存しない");
    EXPECT_FALSE(WinPVTCommands::_FileClose_Action(w));
    Settle();
    EXPECT_EQ(answers.CountHolding(QStringLiteral("は編集されています")), c.asked) << c.name;
    EXPECT_EQ(PVTDB::FindOpenItem(box.Item(QStringLiteral("photo.png"))), nullptr) << c.name << ": the tab closed";
    gate->Open();
    Drain(item);
    // The save posted before the close wrote the turned picture.
    EXPECT_EQ(QImageReader(box.Path(QStringLiteral("photo.png"))).size(), QSize(4, 6)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WinPVTPendingSaveCloseTest,
                         ::testing::Values(PendingSaveCloseCase{"EverythingBeingSaved", false, 0},
                                           PendingSaveCloseCase{"AnEditAfterTheSave", true, 1}),
                         [](const ::testing::TestParamInfo<PendingSaveCloseCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Favourites.

class WinPVTFavoritesTest : public WinPVTFileCommandsTest {
protected:
    void SetUp() override {
        WinPVTFileCommandsTest::SetUp();
        user.Enter(box.Root().NativePath());
        ModelRegistry::RegisterArchiveClasses();
        ModelRegistry::InstallFolderFactory();
    }
    void TearDown() override {
        user.Leave();
        WinPVTFileCommandsTest::TearDown();
    }
    FolderItem PickupFile() const { return FolderItem(user.SettingsPath(QStringLiteral("お気に入り.pickup"))); }
    // The paths the favourites pickup lists.
    static std::vector<QByteArray> Listed() {
        std::vector<QByteArray> paths;
        const std::shared_ptr<TavraPickUpFolder> fav = SpFolders::Favorite();
        for (int32_t i = 1; fav && i <= fav->Count(); ++i)
            if (const TavraFilePtr f = fav->GetContentsAtNum(i)) paths.push_back(f->GetFolderItem().NativePathBytes());
        return paths;
    }
    TestUser user;
};

TEST_F(WinPVTFavoritesTest, AFreshProfileGetsItsFavouritesFileAndAFileIsListedOnce) {
    ASSERT_FALSE(PickupFile().Exists());
    WinPVT& w = NewWindow();
    const PVTItemPtr item = AddImage(w, QImage(3, 3, QImage::Format_ARGB32), QStringLiteral("fav.png"));
    MessageRecorder answers;
    EXPECT_FALSE(WinPVTCommands::_FileAddtoFavorite_Action(w));
    EXPECT_TRUE(PickupFile().Exists());
    EXPECT_EQ(Listed(), std::vector<QByteArray>{item->FolderItem().NativePathBytes()});
    EXPECT_FALSE(WinPVTCommands::_FileAddtoFavorite_Action(w));
    EXPECT_EQ(Listed().size(), 1u) << "a file already listed is skipped";
    EXPECT_TRUE(answers.Requests().empty());

    // The favourites file removed meanwhile is made again.
    ASSERT_TRUE(QFile::remove(PickupFile().NativePath()));
    EXPECT_FALSE(WinPVTCommands::_FileAddtoFavorite_Action(w));
    EXPECT_TRUE(PickupFile().Exists());
    EXPECT_EQ(Listed(), std::vector<QByteArray>{item->FolderItem().NativePathBytes()});
}

TEST_F(WinPVTFavoritesTest, AMissingPictureFileIsToldAndNotListed) {
    WinPVT& w = NewWindow();
    AddImage(w, QImage(3, 3, QImage::Format_ARGB32), QStringLiteral("gone.png"));
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("gone.png"))));
    MessageRecorder answers;
    EXPECT_TRUE(WinPVTCommands::_FileAddtoFavorite_Action(w));
    EXPECT_EQ(answers.CountHolding(QStringLiteral("ファイルが見つかりません")), 1);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(WinPVTFavoritesTest, TheFileInformationCommandTogglesTheSharedChoice) {
    WinPVT& w = NewWindow();
    const bool before = FileInfoService::Current()->IsVisible();
    EXPECT_FALSE(WinPVTCommands::_FileInfo_Action(w));
    EXPECT_EQ(FileInfoService::Current()->IsVisible(), !before);
    EXPECT_FALSE(WinPVTCommands::_FileInfo_Action(w));
    EXPECT_EQ(FileInfoService::Current()->IsVisible(), before);
}

// ---- Printing.

TEST_F(WinPVTFileCommandsTest, ALandscapePictureIsPrintedTurnedOnOnePortraitPage) {
    WinPVT& w = NewWindow();
    // Left half red, right half blue.
    QImage landscape(600, 300, QImage::Format_ARGB32);
    landscape.fill(QColor(255, 0, 0));
    for (int y = 0; y < 300; ++y)
        for (int x = 300; x < 600; ++x) landscape.setPixel(x, y, qRgb(0, 0, 255));
    AddImage(w, landscape);

    dialogs.print = false;
    dialogs.pdf = box.Path(QStringLiteral("cancelled.pdf"));
    EXPECT_TRUE(WinPVTCommands::_FilePrintPic_Action(w));
    EXPECT_FALSE(QFile::exists(dialogs.pdf)) << "a cancelled print dialog prints nothing";

    dialogs.print = true;
    dialogs.pdf = box.Path(QStringLiteral("page.pdf"));
    EXPECT_TRUE(WinPVTCommands::_FilePrintPic_Action(w));
    ASSERT_TRUE(QFile::exists(dialogs.pdf));
#ifdef TAVRA_TEST_READS_PDF
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(dialogs.pdf), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QSizeF points = pdf.pagePointSize(0);
    EXPECT_GT(points.height(), points.width()) << "a portrait page";
    const QImage rendered = pdf.render(0, QSize(210, 297));
    ASSERT_FALSE(rendered.isNull());
    // The renderer leaves the paper transparent: lay it on white.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(0, 0, rendered);
    }
    // The picture's extent on the page and the colours at its top and bottom.
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200) ink |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width() * 3 / 2) << "the landscape picture stands upright on the page";
    const QColor top = page.pixelColor(ink.center().x(), ink.top() + ink.height() / 4);
    const QColor bottom = page.pixelColor(ink.center().x(), ink.bottom() - ink.height() / 4);
    EXPECT_GT(top.red(), 200) << "turned clockwise: the left half is on top";
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
#else
    // Without Qt PDF: the file holds one page whose media box is portrait.
    QFile file(dialogs.pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/"), 1);
#endif
}

// A picture whose file has an Adobe RGB profile prints with its colours: the page's picture is
// sRGB.
TEST_F(WinPVTFileCommandsTest, AnAdobeRgbPictureIsPrintedInSrgb) {
#ifdef TAVRA_TEST_READS_PDF
    WinPVT& w = NewWindow();
    const QColor colour(60, 170, 70);
    QImage image(300, 400, QImage::Format_ARGB32);
    image.fill(colour);
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    AddImage(w, image, QStringLiteral("adobe.png"));
    const QColor srgb = image.convertedToColorSpace(QColorSpace(QColorSpace::SRgb)).pixelColor(0, 0);
    ASSERT_GT(std::abs(srgb.red() - colour.red()) + std::abs(srgb.green() - colour.green()), 20);
    dialogs.print = true;
    dialogs.pdf = box.Path(QStringLiteral("adobe.pdf"));
    EXPECT_TRUE(WinPVTCommands::_FilePrintPic_Action(w));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(dialogs.pdf), QPdfDocument::Error::None);
    const QImage page = pdf.render(0, QSize(210, 297));
    ASSERT_FALSE(page.isNull());
    const QColor middle = page.pixelColor(105, 148);
    EXPECT_LE(std::abs(middle.red() - srgb.red()), 4) << middle.name().toStdString();
    EXPECT_LE(std::abs(middle.green() - srgb.green()), 4) << middle.name().toStdString();
    EXPECT_LE(std::abs(middle.blue() - srgb.blue()), 4) << middle.name().toStdString();
#else
    GTEST_SKIP() << "needs Qt PDF to read the page";
#endif
}

}  // namespace
