// Printing through Qt Print Support with the dialogs answered by hooks and the printer writing
// PDF, read back with pdfinfo and pdftoppm: the folder's contact sheet, the page setup, the
// "印刷設定" window's pages, failures, pickups and its minimum-resolution field.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "commands/PrinterGraphics.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/CellImageTemplate.h"
#include "model/FList.h"
#include "model/FileCellTestSupport.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "output/OutputTestSupport.h"
#include "output/WinTavraPrinting.h"
#include "output/tavraPrintingMng.h"
#include "style/ImageTemplate.h"
#include "style/StandardPrintFrame.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/MetadataPhoto.h"
#include "support/ScopedEnv.h"
#include "support/ToolRun.h"
#include "viewers/ViewersTestSupport.h"

namespace {
using outputtest::Encoded;
using outputtest::PdfPages;
using outputtest::Solid;

// One page rendered by pdftoppm at the resolution, as a plain pixel map (its PNG compression took
// seconds a page).
QImage PdfPage(const QString& path, int page, int dpi, const QString& prefix) {
    const ToolResult rendered =
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                             QString::number(page), QStringLiteral("-l"), QString::number(page),
                                             QStringLiteral("-singlefile"), path, prefix});
    if (rendered.exitCode != 0) return QImage();
    return QImage(prefix + QStringLiteral(".ppm"));
}

// The page size of a PDF file in points as pdfinfo gives it; empty when it cannot be read.
QSizeF PdfPageSize(const QString& path) {
    const ToolResult info = RunTool(QStringLiteral("pdfinfo"), {path}, 30000);
    if (info.exitCode != 0) return QSizeF();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                                          .match(QString::fromUtf8(info.output));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

bool Near(QColor a, QColor b);

// The pictures a PDF file holds as pdfimages lists them (soft masks left out): pixels and the
// resolution they print at.
struct PdfPicture {
    int width = 0;
    int height = 0;
    int xPpi = 0;
    int yPpi = 0;
};
// With type "smask", the soft masks instead.
std::vector<PdfPicture> PdfPictures(const QString& path, const QString& type = QStringLiteral("image")) {
    const ToolResult listed = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, 30000);
    std::vector<PdfPicture> pictures;
    if (listed.exitCode != 0) return pictures;
    const QStringList lines = QString::fromUtf8(listed.output).split(QLatin1Char('\n'));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 14 || f[2] != type) continue;
        pictures.push_back({f[3].toInt(), f[4].toInt(), f[12].toInt(), f[13].toInt()});
    }
    return pictures;
}

// The bounding box of the pixels near the colour within the area.
QRect ColourBox(const QImage& page, const QRect& area, QColor colour) {
    QRect box;
    for (int y = area.top(); y <= area.bottom() && y < page.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < page.width(); ++x)
            if (Near(page.pixelColor(x, y), colour)) box |= QRect(x, y, 1, 1);
    return box;
}

// Left half red, right half blue.
QImage RedBlueHalves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 50 && std::abs(a.green() - b.green()) < 50 && std::abs(a.blue() - b.blue()) < 50;
}

std::vector<QPointer<WinTavraPrinting>> OpenWindows() {
    std::vector<QPointer<WinTavraPrinting>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* printing = qobject_cast<WinTavraPrinting*>(w); printing && printing->isVisible())
            windows.emplace_back(printing);
    return windows;
}

// A pickup opens in a folder viewer: the registry's viewers (OpenFolders) tell which.
struct PrintingTest : ::testing::Test, ViewerSandbox {
    ScopedEnv env;
    ScopedRecordingWindows viewerWindows{ScopedRecordingWindows::Updaters::Quiet};
    tavraPrintingMng::Hooks previousHooks;
    bool confirmSetup = true;
    bool confirmPrint = true;
    int setupAsked = 0;
    int printAsked = 0;
    QString pdf;
    int fromPage = 0;
    int toPage = 0;
    QSizeF pagePoints{595, 842};

    void SetUp() override {
        env.Set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        pdf = Path(QStringLiteral("out.pdf"));
        tavraPrintingMng::Hooks hooks;
        hooks.PageSetup = [this](QPrinter& printer) {
            ++setupAsked;
            if (confirmSetup) Shape(printer);
            return confirmSetup;
        };
        hooks.PrintDialog = [this](QPrinter& printer) {
            ++printAsked;
            if (!confirmPrint) return false;
            Shape(printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setFromTo(fromPage, toPage);
            return true;
        };
        previousHooks = tavraPrintingMng::SetHooks(hooks);
    }
    void TearDown() override {
        for (auto& w : OpenWindows()) delete w.data();
        CloseAll();
        tavraPrintingMng::SetHooks(previousHooks);
        tavraPrintingMng::ReleasePrinterSetup();
    }
    void Shape(QPrinter& printer) const {
        printer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    // Picture files pics/NN.png of the colour; broken ones hold no picture.
    FList Pictures(int count, QColor colour = Qt::red, int side = 300) {
        FList list;
        for (int i = 0; i < count; ++i)
            list.AddFile(MakeFile(QStringLiteral("pics/%1.png").arg(i, 2, 10, QLatin1Char('0')),
                                  Encoded(Solid(side, side, colour), "PNG")));
        return list;
    }
    // A folder of `count` small blue pictures (named NN.png, or by `name`) whose cells show at
    // icon size 24.
    TavraFolderPtr BlueFolder(const QString& folderName, int count, const std::function<QString(int)>& name = {}) {
        for (int i = 0; i < count; ++i)
            MakeFile(folderName + QLatin1Char('/') + (name ? name(i) : QStringLiteral("%1.png").arg(i, 2, 10, QLatin1Char('0'))),
                     Encoded(Solid(20, 20, Qt::blue), "PNG"));
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(Item(folderName));
        folder->GetContentsAtNum(1)->FileView()->ImgSize = 24;
        return folder;
    }
    // Prints a folder of two w x h pictures (red left half, blue right) as a contact sheet at the
    // icon size to `pdf`, and answers the pictures the PDF holds (and the folder printed, in `made`).
    std::vector<PdfPicture> PrintTwoPictureSheet(const QString& folderName, int w, int h, int32_t imgSize,
                                                 TavraFolderPtr* made = nullptr) {
        for (int i = 0; i < 2; ++i)
            MakeFile(folderName + QStringLiteral("/%1.jpg").arg(i), Encoded(RedBlueHalves(w, h), "JPEG", 95));
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(Item(folderName));
        folder->GetContentsAtNum(1)->FileView()->ImgSize = imgSize;
        pdf = Path(folderName + QStringLiteral(".pdf"));
        tavraPrintingMng::PrintTavraFolder(folder);
        tavraPrintingMng::FinishSheets();
        if (made) *made = folder;
        return PdfPictures(pdf);
    }
    // The window the call opened (none: nullptr); others may be open already.
    WinTavraPrinting* OpenWindow(const FList& list) {
        const auto before = OpenWindows();
        tavraPrintingMng::PrintImgFiles(list);
        for (const auto& w : OpenWindows())
            if (std::find(before.begin(), before.end(), w) == before.end()) return w.data();
        return nullptr;
    }
};

// ---- The folder's contact sheet.

TEST_F(PrintingTest, AContactSheetFillsItsPagesAndNoMore) {
    TavraFileView probe;
    probe.ImgSize = 24;
    const int32_t minW = probe.MinWidth(), minH = probe.MinHeight();
    // A page of exactly 3 x 3 cells of icon size 24.
    pagePoints = QSizeF(3 * minW + 1, 3 * minH + 1);
    const struct {
        const char* name;
        int items;
        int32_t shownImgSize;
        int from, to;
        int pages;  // 0: no job at all
    } cases[] = {
        {"five items at nine a page", 5, 24, 0, 0, 1},
        {"exactly two pages", 18, 24, 0, 0, 2},
        {"a third page begun", 19, 24, 0, 0, 3},
        {"a first page past the end", 5, 24, 3, 3, 0},
        {"the second page only", 19, 24, 2, 2, 1},
        {"icon size 16 prints at 24", 10, 16, 0, 0, 2},
        {"an undrawn cell prints at 24", 10, 0, 0, 0, 2},
    };
    int run = 0;
    for (const auto& c : cases) {
        const QString folderName = QStringLiteral("sheet%1").arg(run++);
        for (int i = 0; i < c.items; ++i)
            MakeFile(folderName + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0')),
                     Encoded(Solid(20, 20, Qt::blue), "PNG"));
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(Item(folderName));
        ASSERT_EQ(folder->Count(), c.items);
        folder->GetContentsAtNum(1)->FileView()->ImgSize = c.shownImgSize;
        pdf = Path(folderName + QStringLiteral(".pdf"));
        fromPage = c.from;
        toPage = c.to;
        tavraPrintingMng::PrintTavraFolder(folder);
        // The sheet prints from the event loop after the call.
        EXPECT_EQ(tavraPrintingMng::PrintingSheets(), c.pages == 0 ? 0 : 1) << c.name;
        tavraPrintingMng::FinishSheets();
        EXPECT_EQ(tavraPrintingMng::PrintingSheets(), 0) << c.name;
        if (c.pages == 0) {
            EXPECT_FALSE(QFile::exists(pdf)) << c.name << ": no job is sent";
            continue;
        }
        EXPECT_EQ(PdfPages(pdf), c.pages) << c.name;
        if (c.from == 0 && c.shownImgSize == 24) {
            // The first page's cells hold the blue pictures, row by row; the cells past the
            // folder's end stay blank.
            const QImage page = PdfPage(pdf, 1, 72, Path(folderName + QStringLiteral("-page")));
            ASSERT_FALSE(page.isNull()) << c.name;
            for (int cell = 0; cell < 9; ++cell) {
                const QRect r(cell % 3 * minW, cell / 3 * minH, minW, minH);
                bool blue = false;
                for (int y = r.top(); y <= r.bottom() && !blue; ++y)
                    for (int x = r.left(); x <= r.right() && !blue; ++x)
                        blue = Near(page.pixelColor(std::min(x, page.width() - 1), std::min(y, page.height() - 1)),
                                    Qt::blue);
                EXPECT_EQ(blue, cell < c.items) << c.name << " cell " << cell;
            }
        }
        if (run == 1 && !outputtest::ScreensDir().isEmpty())
            PdfPage(pdf, 1, 150, outputtest::ScreensDir() + QStringLiteral("/contact-sheet"));
    }
    // A folder of nothing asks nothing.
    printAsked = 0;
    MakeFolder(QStringLiteral("empty"));
    tavraPrintingMng::PrintTavraFolder(TavraFolderMng::NewTavraFolder(Item(QStringLiteral("empty"))));
    tavraPrintingMng::PrintTavraFolder(nullptr);
    EXPECT_EQ(printAsked, 0);
}

TEST_F(PrintingTest, ASheetDrawnOnSeveralThreadsKeepsItsPagesInOrder) {
    // Pages of 3 x 3 cells of icon size 24, each cell named for its place in the folder in
    // letters (the text a PDF reader finds in the names): the pages go to the drawing threads in
    // turn, each thread starting new documents as it goes, and are joined into one file in sheet
    // order.
    TavraFileView probe;
    probe.ImgSize = 24;
    pagePoints = QSizeF(3 * probe.MinWidth() + 1, 3 * probe.MinHeight() + 1);
    constexpr int kItems = 130;
    auto name = [](int i) { return QStringLiteral("k%1%2.png").arg(QChar(u'a' + i / 26), QChar(u'a' + i % 26)); };
    const TavraFolderPtr folder = BlueFolder(QStringLiteral("order"), kItems, name);
    ASSERT_EQ(folder->Count(), kItems);
    const struct {
        const char* name;
        int from, to;
        int firstCell, pages;
    } cases[] = {
        {"the whole folder", 0, 0, 0, 15},
        {"pages 2 to 5", 2, 5, 9, 4},
        {"the last page alone", 15, 15, 126, 1},
    };
    int run = 0;
    for (const auto& c : cases) {
        pdf = Path(QStringLiteral("order%1.pdf").arg(run++));
        fromPage = c.from;
        toPage = c.to;
        tavraPrintingMng::PrintTavraFolder(folder);
        tavraPrintingMng::FinishSheets();
        ASSERT_EQ(PdfPages(pdf), c.pages) << c.name;
        for (int page = 1; page <= c.pages; ++page) {
            const ToolResult text = RunTool(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), pdf, QStringLiteral("-")},
                                            30000);
            ASSERT_EQ(text.exitCode, 0) << c.name;
            const QString words = QString::fromUtf8(text.output);
            const int first = c.firstCell + 9 * (page - 1);
            for (int i = 0; i < kItems; ++i) {
                const bool here = i >= first && i < first + 9;
                EXPECT_EQ(words.contains(name(i)), here)
                    << c.name << ": page " << page << ", cell " << i;
            }
        }
        // Nothing is left beside the file.
        const QStringList beside = QDir(Path(QString())).entryList({QStringLiteral("*order*")}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside.size(), run) << beside.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(PrintingTest, ASheetWithoutRoomForItsPageDocumentsIsDrawnOnThePrinterItself) {
    // The drawing threads' documents go to the temporary folder; where none can be made the
    // sheet still prints, every page.
    TavraFileView probe;
    probe.ImgSize = 24;
    pagePoints = QSizeF(3 * probe.MinWidth() + 1, 3 * probe.MinHeight() + 1);  // nine a page
    const TavraFolderPtr folder = BlueFolder(QStringLiteral("noroom"), 30);
    // A file where the temporary folder should be: nothing can be made in it.
    MakeFile(QStringLiteral("not-a-folder"), QByteArray("x"));
    env.Set("TMPDIR", Path(QStringLiteral("not-a-folder")));
    pdf = Path(QStringLiteral("noroom.pdf"));
    tavraPrintingMng::PrintTavraFolder(folder);
    tavraPrintingMng::FinishSheets();
    EXPECT_EQ(tavraPrintingMng::PrintingSheets(), 0);
    EXPECT_EQ(PdfPages(pdf), 4);
}

TEST_F(PrintingTest, ASheetThatCannotBeWrittenEndsAndLeavesTheFileAsItWas) {
    const TavraFolderPtr folder = BlueFolder(QStringLiteral("unwritten"), 12);
    // Into a folder that does not exist: the job ends and writes nothing.
    pdf = Path(QStringLiteral("no-such-folder/sheet.pdf"));
    tavraPrintingMng::PrintTavraFolder(folder);
    tavraPrintingMng::FinishSheets();
    EXPECT_EQ(tavraPrintingMng::PrintingSheets(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no-such-folder"))));
    // Over a file where a folder stands in the way of the name: the folder stays as it was.
    MakeFile(QStringLiteral("taken/keep.txt"), QByteArray("kept"));
    pdf = Path(QStringLiteral("taken"));
    tavraPrintingMng::PrintTavraFolder(folder);
    tavraPrintingMng::FinishSheets();
    EXPECT_EQ(tavraPrintingMng::PrintingSheets(), 0);
    EXPECT_TRUE(QFileInfo(pdf).isDir());
    EXPECT_EQ(QDir(pdf).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(PrintingTest, AContactSheetCellHoldsItsPictureAtTheSheetsResolution) {
    // Two cells of icon size 128 side by side; each picture's left half red, its right half blue.
    TavraFileView probe;
    probe.ImgSize = 128;
    const int32_t minW = probe.MinWidth(), minH = probe.MinHeight();
    pagePoints = QSizeF(2 * minW + 1, minH + 1);
    const struct {
        const char* name;
        int w, h;
        QSize shown;  // the picture's points within its square
    } cases[] = {
        {"landscape", 1600, 1200, {128, 96}},
        {"portrait", 900, 1200, {96, 128}},
    };
    int run = 0;
    for (const auto& c : cases) {
        // Each cell's picture is its preview fitted to the pixels of the 128-point image area at
        // 288 dpi, no larger (the white of the square is the paper's), and opaque: no soft mask.
        const QString folderName = QStringLiteral("cells%1").arg(run++);
        const std::vector<PdfPicture> pictures = PrintTwoPictureSheet(folderName, c.w, c.h, 128);
        ASSERT_EQ(pictures.size(), 2u) << c.name;
        for (const PdfPicture& p : pictures) {
            EXPECT_EQ(QSize(p.width, p.height), c.shown * 288 / 72) << c.name;
            EXPECT_NEAR(p.xPpi, 288, 2) << c.name;
            EXPECT_NEAR(p.yPpi, 288, 2) << c.name;
        }
        EXPECT_TRUE(PdfPictures(pdf, QStringLiteral("smask")).empty()) << c.name;
        // Drawn whole in its own cell, red left of blue.
        const QImage page = PdfPage(pdf, 1, 72, Path(folderName + QStringLiteral("-page")));
        ASSERT_FALSE(page.isNull()) << c.name;
        for (int cell = 0; cell < 2; ++cell) {
            const QRect area(cell * minW, 0, minW, minH);
            const QRect red = ColourBox(page, area, Qt::red);
            const QRect blue = ColourBox(page, area, Qt::blue);
            ASSERT_FALSE(red.isEmpty() || blue.isEmpty()) << c.name << " cell " << cell;
            const QRect picture = red | blue;
            EXPECT_NEAR(picture.width(), c.shown.width(), 2) << c.name << " cell " << cell;
            EXPECT_NEAR(picture.height(), c.shown.height(), 2) << c.name << " cell " << cell;
            EXPECT_LE(red.right(), blue.left()) << c.name << " cell " << cell;
        }
    }
}

TEST_F(PrintingTest, AFramedContactSheetCellHoldsItsFramedSquareAtTheSheetsResolution) {
    // Cells framed as the standard theme frames pickups, two to a page; each picture's left half
    // red, its right half blue.
    const auto frame = StandardPrintFrame();
    ASSERT_TRUE(frame->IsInited());
    ScopedCellStyles styles;
    styles.Styles.insert(kPanel, FramedStyle(frame));
    const struct {
        const char* name;
        int32_t imgSize;
    } cases[] = {{"icon size 128", 128}, {"icon size 64", 64}};
    int run = 0;
    for (const auto& c : cases) {
        TavraFileView probe;
        probe.ImgSize = c.imgSize;
        ASSERT_TRUE(probe.FramesImage()) << c.name;
        const int32_t minW = probe.MinWidth(), minH = probe.MinHeight();
        pagePoints = QSizeF(2 * minW + 1, minH + 1);
        // Each cell sends its whole framed square at the pixels of the image area at 288 dpi, as
        // an unframed cell sends its picture, and opaque: no soft mask.
        const QString folderName = QStringLiteral("framed%1").arg(run++);
        TavraFolderPtr folder;
        const std::vector<PdfPicture> pictures = PrintTwoPictureSheet(folderName, 1600, 1200, c.imgSize, &folder);
        ASSERT_EQ(pictures.size(), 2u) << c.name;
        for (const PdfPicture& p : pictures) {
            EXPECT_EQ(QSize(p.width, p.height), QSize(c.imgSize, c.imgSize) * 288 / 72) << c.name;
            EXPECT_NEAR(p.xPpi, 288, 2) << c.name;
            EXPECT_NEAR(p.yPpi, 288, 2) << c.name;
        }
        EXPECT_TRUE(PdfPictures(pdf, QStringLiteral("smask")).empty()) << c.name;

        // The page looks as the cells drawn on a picture one pixel a point (the framed square of
        // the screen), over the image areas (above the names, whose type the two draw apart).
        const QImage page = PdfPage(pdf, 1, 72, Path(folderName + QStringLiteral("-page")));
        ASSERT_FALSE(page.isNull()) << c.name;
        const PicturePtr drawn = Picture::New(page.width(), page.height());
        TavraFileView view;
        view.ImgSize = c.imgSize;
        for (int i = 0; i < 2; ++i) {
            const TavraFilePtr item = folder->GetContentsAtNum(i + 1);
            view.PlotContent(drawn->Graphics(), view.ContentOf(*item, item->Preview(4 * c.imgSize, 4 * c.imgSize, true), 4 * c.imgSize),
                             i * minW, 0, minW, minH);
        }
        int64_t total = 0, pixels = 0;
        int off = 0;
        for (int cell = 0; cell < 2; ++cell)
            for (int y = 0; y < c.imgSize + 2; ++y)
                for (int x = cell * minW; x < (cell + 1) * minW && x < page.width(); ++x) {
                    const QRgb p = page.pixel(x, y), q = drawn->Image().pixel(x, y);
                    const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                            std::abs(qBlue(p) - qBlue(q))});
                    total += d;
                    off += d > 40 ? 1 : 0;
                    ++pixels;
                }
        // The JPEG and the two scalers part only at sharp edges (the halves' border, the frame's
        // outline); a square a point out of place, or another picture, is far beyond it.
        // (Measured: a mean of 2 to 3.5 and 1 to 3 % of the pixels; one point to the side, 7.5 to
        // 13 and 5 to 10 %.)
        EXPECT_LT(double(total) / double(pixels), 5.0) << c.name << ": mean difference";
        EXPECT_LT(off, pixels / 25) << c.name << ": pixels beyond the noise, of " << pixels;
        // Red left of blue inside the frame.
        const QRect red = ColourBox(page, QRect(0, 0, minW, c.imgSize + 2), Qt::red);
        const QRect blue = ColourBox(page, QRect(0, 0, minW, c.imgSize + 2), Qt::blue);
        ASSERT_FALSE(red.isEmpty() || blue.isEmpty()) << c.name;
        EXPECT_LE(red.right(), blue.left()) << c.name;
    }
}

TEST_F(PrintingTest, AContactSheetPrintsAsItsCellsDrawnWithTheirWhiteSquarePreviews) {
    // The sheet sends each picture without the white of its square preview; the page must be the
    // one the cells give when drawn with the square previews themselves.
    const struct {
        const char* name;
        int w, h;
    } pictures[] = {
        {"landscape 4:3", 1600, 1200}, {"landscape 3:2", 1500, 1000}, {"portrait 3:4", 900, 1200},
        {"tall", 400, 1000},           {"square", 800, 800},          {"small, enlarged", 30, 17},
    };
    TavraFileView probe;
    probe.ImgSize = 128;
    pagePoints = QSizeF(3 * probe.MinWidth() + 1, 2 * probe.MinHeight() + 1);
    int n = 0;
    for (const auto& p : pictures)
        MakeFile(QStringLiteral("same/%1.jpg").arg(n++), Encoded(Washed(p.w, p.h), "JPEG", 95));
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(Item(QStringLiteral("same")));
    ASSERT_EQ(folder->Count(), n);
    folder->GetContentsAtNum(1)->FileView()->ImgSize = 128;
    pdf = Path(QStringLiteral("sheet.pdf"));
    tavraPrintingMng::PrintTavraFolder(folder);
    tavraPrintingMng::FinishSheets();
    ASSERT_EQ(PdfPages(pdf), 1);

    // The same cells drawn by hand on the same page, each with its white square preview.
    const QString sheetPdf = pdf;
    pdf = Path(QStringLiteral("squares.pdf"));
    {
        std::unique_ptr<PrinterGraphics> g = tavraPrintingMng::GetPrinter();
        ASSERT_TRUE(g);
        TavraFileView view;
        view.ImgSize = 128;
        const tavraPrintingMng::SheetGrid grid =
            tavraPrintingMng::ContactSheetGrid(pagePoints.width(), pagePoints.height(), view.MinWidth(), view.MinHeight());
        ASSERT_EQ(grid.columns * grid.rows, n);
        for (int i = 0; i < n; ++i) {
            const TavraFilePtr item = folder->GetContentsAtNum(i + 1);
            const PicturePtr square = item->Preview(512, 512, true);
            ASSERT_TRUE(square && square->Width() == 512 && square->Height() == 512) << pictures[i].name;
            view.PlotContent(g->G(), view.ContentOf(*item, square, 512), grid.cellWidth * (i % grid.columns),
                             grid.cellHeight * (i / grid.columns), grid.cellWidth, grid.cellHeight);
        }
    }
    const QImage sheet = PdfPage(sheetPdf, 1, 288, Path(QStringLiteral("sheet-page")));
    const QImage squares = PdfPage(pdf, 1, 288, Path(QStringLiteral("squares-page")));
    ASSERT_FALSE(sheet.isNull() || squares.isNull());
    ASSERT_EQ(sheet.size(), squares.size());
    // Point by point (4 x 4 pixels at 288 dpi), within the JPEG noise at the pictures' edges:
    // a picture, a white square or a name plate one point out of place is far beyond it.
    int worst = 0, noisy = 0, points = 0;
    for (int y = 0; y + 4 <= sheet.height(); y += 4)
        for (int x = 0; x + 4 <= sheet.width(); x += 4) {
            int a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    const QRgb p = sheet.pixel(x + dx, y + dy), q = squares.pixel(x + dx, y + dy);
                    a[0] += qRed(p), a[1] += qGreen(p), a[2] += qBlue(p);
                    b[0] += qRed(q), b[1] += qGreen(q), b[2] += qBlue(q);
                }
            const int d = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) / 16;
            worst = std::max(worst, d);
            noisy += d > 16 ? 1 : 0;
            ++points;
        }
    EXPECT_LE(worst, 110) << "the largest difference of a point";
    EXPECT_LT(noisy, points / 100) << "points beyond the noise, of " << points;
    // The sheet sends no more pixels than the pictures show.
    const std::vector<PdfPicture> sent = PdfPictures(sheetPdf);
    ASSERT_EQ(int(sent.size()), n);
    for (int i = 0; i < n; ++i) {
        const QSize fitted = QSize(pictures[i].w, pictures[i].h).scaled(512, 512, Qt::KeepAspectRatio);
        EXPECT_NEAR(sent[i].width, fitted.width(), 1) << pictures[i].name;
        EXPECT_NEAR(sent[i].height, fitted.height(), 1) << pictures[i].name;
    }
}

TEST_F(PrintingTest, APictureReachesThePrinterWithItsColoursAndOnlyAMaskedOneWithASoftMask) {
    // A 400 x 300 picture, left half red and right half blue, drawn at 100 x 75 points.
    const struct {
        const char* name;
        int maskGrey;  // -1: no mask
        QColor left, right;
    } cases[] = {
        {"opaque", -1, Qt::red, Qt::blue},
        {"opaque with an all-black mask", 0, Qt::red, Qt::blue},
        {"half transparent over the white page", 128, QColor(255, 128, 128), QColor(128, 128, 255)},
    };
    int run = 0;
    for (const auto& c : cases) {
        pagePoints = QSizeF(200, 150);
        tavraPrintingMng::ReleasePrinterSetup();
        pdf = Path(QStringLiteral("handed%1.pdf").arg(run++));
        const PicturePtr picture = Picture::FromQImage(RedBlueHalves(400, 300));
        ASSERT_TRUE(picture) << c.name;
        if (c.maskGrey >= 0) {
            Graphics& m = picture->Mask(true)->Graphics();
            m.SetForeColor(RGB(c.maskGrey, c.maskGrey, c.maskGrey));
            m.FillRect(0, 0, 400, 300);
        }
        {
            std::unique_ptr<PrinterGraphics> g = tavraPrintingMng::GetPrinter();
            ASSERT_TRUE(g) << c.name;
            g->G().DrawPicture(*picture, 0, 0, 100, 75, 0, 0, 400, 300);
        }
        const std::vector<PdfPicture> pictures = PdfPictures(pdf);
        ASSERT_EQ(pictures.size(), 1u) << c.name;
        EXPECT_EQ(QSize(pictures[0].width, pictures[0].height), QSize(400, 300)) << c.name;
        EXPECT_NEAR(pictures[0].xPpi, 288, 2) << c.name;
        EXPECT_EQ(PdfPictures(pdf, QStringLiteral("smask")).size(), c.maskGrey > 0 ? 1u : 0u) << c.name;
        const QImage page = PdfPage(pdf, 1, 72, Path(QStringLiteral("handed-page")));
        ASSERT_FALSE(page.isNull()) << c.name;
        EXPECT_TRUE(Near(page.pixelColor(25, 37), c.left)) << c.name << ": " << page.pixelColor(25, 37).name().toStdString();
        EXPECT_TRUE(Near(page.pixelColor(75, 37), c.right)) << c.name << ": " << page.pixelColor(75, 37).name().toStdString();
        EXPECT_TRUE(Near(page.pixelColor(150, 110), Qt::white)) << c.name << ": outside the picture";
    }
}

TEST_F(PrintingTest, APrintingSheetKeepsItsPrinterWhenThePageSetupChanges) {
    const TavraFolderPtr folder = BlueFolder(QStringLiteral("setup"), 30);
    pdf = Path(QStringLiteral("sheet.pdf"));
    tavraPrintingMng::PrintTavraFolder(folder);
    ASSERT_EQ(tavraPrintingMng::PrintingSheets(), 1);
    // A new page setup and a picture printed while the sheet is still printing.
    pagePoints = QSizeF(200, 300);
    ASSERT_TRUE(tavraPrintingMng::OpenPrinterSetup());
    const QString sheetPdf = pdf;
    pdf = Path(QStringLiteral("other.pdf"));
    {
        std::unique_ptr<PrinterGraphics> other = tavraPrintingMng::GetPrinter();
        ASSERT_TRUE(other);
        other->Painter().fillRect(QRectF(0, 0, 10, 10), Qt::red);
    }
    tavraPrintingMng::FinishSheets();
    EXPECT_EQ(PdfPageSize(sheetPdf), QSizeF(595, 842)) << "the sheet prints on the setup it started with";
    EXPECT_GE(PdfPages(sheetPdf), 1);
    EXPECT_EQ(PdfPageSize(pdf), QSizeF(200, 300)) << "the new setup is the program's";
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST(ContactSheetGridTest, CellsShareThePageAndACellTooLargeGivesNoGrid) {
    const struct {
        double w, h;
        int32_t minW, minH;
        tavraPrintingMng::SheetGrid grid;
    } cases[] = {
        {400, 300, 130, 30, {3, 10, 133, 30}},
        {100, 300, 130, 30, {0, 0, 0, 0}},
        {400, 20, 130, 30, {0, 0, 0, 0}},
        {260, 61, 130, 30, {2, 2, 130, 30}},
    };
    for (const auto& c : cases) {
        const auto g = tavraPrintingMng::ContactSheetGrid(c.w, c.h, c.minW, c.minH);
        EXPECT_EQ(g.columns, c.grid.columns) << c.w << "x" << c.h;
        EXPECT_EQ(g.rows, c.grid.rows) << c.w << "x" << c.h;
        EXPECT_EQ(g.cellWidth, c.grid.cellWidth) << c.w << "x" << c.h;
        EXPECT_EQ(g.cellHeight, c.grid.cellHeight) << c.w << "x" << c.h;
    }
}

// ---- The page setup.

TEST_F(PrintingTest, CancellingThePageSetupDropsItAndOpensNoWindow) {
    EXPECT_TRUE(tavraPrintingMng::OpenPrinterSetup());
    EXPECT_NE(tavraPrintingMng::GetPrinterSetup(), nullptr);
    EXPECT_EQ(setupAsked, 1) << "a kept page setup is not asked again";
    confirmSetup = false;
    EXPECT_FALSE(tavraPrintingMng::OpenPrinterSetup());
    setupAsked = 0;
    EXPECT_EQ(tavraPrintingMng::GetPrinterSetup(), nullptr);
    EXPECT_EQ(setupAsked, 1) << "dropped: asked again";
    EXPECT_EQ(OpenWindow(Pictures(1)), nullptr) << "a cancelled page setup opens no window";
    EXPECT_EQ(setupAsked, 2);
    tavraPrintingMng::PrintImgFiles(FList());
    EXPECT_EQ(setupAsked, 2) << "an empty list asks nothing";
    // The print dialog never makes the page setup.
    confirmPrint = false;
    EXPECT_EQ(tavraPrintingMng::GetPrinter(), nullptr);
    EXPECT_EQ(printAsked, 1);
    EXPECT_EQ(setupAsked, 2);
}

// ---- The "印刷設定" window.

TEST_F(PrintingTest, TheLayoutsAndRepetitionGiveTheirSheets) {
    const struct {
        const char* name;
        int pictures;
        int row;
        bool repeat;
        int pages;
    } cases[] = {
        {"ten at 9画像/枚(3*3)", 10, 4, false, 2},
        {"nine at 9画像/枚(3*3)", 9, 4, false, 1},
        {"three at 2画像/枚(1*2)", 3, 1, false, 2},
        {"two repeated at 9画像/枚(3*3)", 2, 4, true, 2},
        {"one a sheet", 3, 0, false, 3},
    };
    int run = 0;
    for (const auto& c : cases) {
        WinTavraPrinting* w = OpenWindow(Pictures(c.pictures, Qt::red));
        ASSERT_NE(w, nullptr) << c.name;
        w->PopupMenu1()->setCurrentIndex(c.row);
        w->CheckBox4()->setChecked(c.repeat);
        w->CheckBox4_Action();
        pdf = Path(QStringLiteral("sheets%1.pdf").arg(run++));
        QPointer<WinTavraPrinting> alive(w);
        w->PushButton1_Action();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << c.name << ": printing closes the window";
        EXPECT_EQ(PdfPages(pdf), c.pages) << c.name;
        if (c.repeat) {
            const QImage page = PdfPage(pdf, 1, 36, Path(QStringLiteral("repeat")));
            ASSERT_FALSE(page.isNull());
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    EXPECT_TRUE(Near(page.pixelColor(page.width() * (2 * column + 1) / 6, page.height() * (2 * row + 1) / 6),
                                     Qt::red))
                        << c.name << " cell " << row << "," << column;
        }
    }
}

TEST_F(PrintingTest, APictureIsHandedAtItsPrintedSizeAtMost600DpiAndTurnedClockwise) {
    // One a sheet on a page without margins; the picture's left half red, its right half blue.
    const struct {
        const char* name;
        int w, h;
        const char* format;
        QSizeF page;  // points
        bool turn, fill;
        QSize handed;  // pixels the PDF holds
        int ppi;
        QPointF redAt, blueAt;  // page fractions
    } cases[] = {
        {"a large JPEG fits at 600 dpi", 4000, 2000, "JPEG", {144, 144}, false, false, {1200, 600}, 600,
         {0.25, 0.5}, {0.75, 0.5}},
        {"a landscape picture turned on a portrait page", 4000, 2000, "JPEG", {144, 288}, true, false, {1200, 2400},
         600, {0.5, 0.25}, {0.5, 0.75}},
        {"not turned without the box", 4000, 2000, "JPEG", {144, 288}, false, false, {1200, 600}, 600, {0.25, 0.5},
         {0.75, 0.5}},
        {"filled without margins: the middle square", 4000, 2000, "JPEG", {144, 144}, false, true, {1200, 1200}, 600,
         {0.25, 0.5}, {0.75, 0.5}},
        {"a small picture at its own pixels", 300, 150, "PNG", {144, 144}, false, false, {300, 150}, 150, {0.25, 0.5},
         {0.75, 0.5}},
    };
    int run = 0;
    for (const auto& c : cases) {
        pagePoints = c.page;
        tavraPrintingMng::ReleasePrinterSetup();
        FList list;
        list.AddFile(MakeFile(QStringLiteral("sized%1.%2").arg(run).arg(QString::fromLatin1(c.format).toLower()),
                              Encoded(RedBlueHalves(c.w, c.h), c.format, 95)));
        WinTavraPrinting* w = OpenWindow(list);
        ASSERT_NE(w, nullptr) << c.name;
        w->CheckBox1()->setChecked(c.turn);
        w->CheckBox1_Action();
        w->CheckBox2()->setChecked(c.fill);
        w->CheckBox2_Action();
        pdf = Path(QStringLiteral("sized%1.pdf").arg(run++));
        EXPECT_EQ(w->Print(), 0) << c.name;
        delete w;
        const std::vector<PdfPicture> pictures = PdfPictures(pdf);
        ASSERT_EQ(pictures.size(), 1u) << c.name;
        // Within the rounding of a point (8 pixels at 600 dpi).
        EXPECT_NEAR(pictures[0].width, c.handed.width(), 9) << c.name;
        EXPECT_NEAR(pictures[0].height, c.handed.height(), 9) << c.name;
        EXPECT_NEAR(pictures[0].xPpi, c.ppi, 3) << c.name;
        EXPECT_NEAR(pictures[0].yPpi, c.ppi, 3) << c.name;
        const QImage page = PdfPage(pdf, 1, 72, Path(QStringLiteral("sized-page")));
        ASSERT_FALSE(page.isNull()) << c.name;
        const auto at = [&](QPointF f) { return page.pixelColor(int(f.x() * page.width()), int(f.y() * page.height())); };
        EXPECT_TRUE(Near(at(c.redAt), Qt::red)) << c.name;
        EXPECT_TRUE(Near(at(c.blueAt), Qt::blue)) << c.name;
    }
}

// An Adobe RGB photo printed to PDF shows its colours: the page's picture is sRGB.
TEST_F(PrintingTest, AnAdobeRgbPhotoPrintsWithItsColoursInSrgb) {
    using namespace metadataphoto;
    pagePoints = QSizeF(144, 144);
    tavraPrintingMng::ReleasePrinterSetup();
    FList list;
    list.AddFile(MakeFile(QStringLiteral("adobe.jpg"), Photo(400, 300)));
    WinTavraPrinting* w = OpenWindow(list);
    ASSERT_NE(w, nullptr);
    pdf = Path(QStringLiteral("adobe.pdf"));
    EXPECT_EQ(w->Print(), 0);
    delete w;
    const QImage page = PdfPage(pdf, 1, 72, Path(QStringLiteral("adobe-page")));
    ASSERT_FALSE(page.isNull());
    EXPECT_LE(Distance(page.pixel(page.width() / 2, page.height() / 2), SrgbColour()), 4);
}

// A contact sheet of an Adobe RGB photo shows its colours: the cells' pictures (framed or not)
// are sRGB, as the picture print's.
TEST_F(PrintingTest, AContactSheetOfAnAdobeRgbPhotoShowsItsColoursInSrgb) {
    using namespace metadataphoto;
    ASSERT_GT(Distance(SrgbColour(), Colour().rgb()), 12) << "the two must tell apart";
    const auto frame = StandardPrintFrame();
    ASSERT_TRUE(frame->IsInited());
    for (const bool framed : {false, true}) {
        ScopedCellStyles styles;
        if (framed) styles.Styles.insert(kPanel, FramedStyle(frame));
        const QString folderName = framed ? QStringLiteral("adobeframed") : QStringLiteral("adobeplain");
        MakeFile(folderName + QStringLiteral("/adobe.jpg"), Photo(400, 300));
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(Item(folderName));
        const auto view = folder->GetContentsAtNum(1)->FileView();
        view->ImgSize = 128;
        ASSERT_EQ(view->FramesImage(), framed);
        pagePoints = QSizeF(view->MinWidth() + 1, view->MinHeight() + 1);
        pdf = Path(folderName + QStringLiteral(".pdf"));
        tavraPrintingMng::PrintTavraFolder(folder);
        tavraPrintingMng::FinishSheets();
        const QImage page = PdfPage(pdf, 1, 72, Path(folderName + QStringLiteral("-page")));
        ASSERT_FALSE(page.isNull()) << folderName.toStdString();
        int srgb = 0, raw = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y);
                if (Distance(pixel, SrgbColour()) <= 4) ++srgb;
                if (Distance(pixel, Colour().rgb()) <= 4) ++raw;
            }
        // The photo fills about 96 x 72 points of its cell (turned upright by its orientation).
        EXPECT_GT(srgb, 64 * 48) << folderName.toStdString();
        EXPECT_EQ(raw, 0) << folderName.toStdString();
    }
}

TEST_F(PrintingTest, FailedPicturesAreReportedAndPickedUp) {
    MessageRecorder answers;
    answers.answer = QStringLiteral("ピックアップ");
    for (int run = 1; run <= 2; ++run) {
        FList list;
        list.AddFile(MakeFile(QStringLiteral("run%1/a.png").arg(run), Encoded(Solid(100, 100, Qt::red), "PNG")));
        const QByteArray jpeg = Encoded(Solid(400, 400, Qt::green), "JPEG");
        list.AddFile(MakeFile(QStringLiteral("run%1/b.jpg").arg(run), jpeg.left(jpeg.size() / 2)));  // truncated
        list.AddFile(MakeFile(QStringLiteral("run%1/c.png").arg(run), Encoded(Solid(100, 100, Qt::blue), "PNG")));
        WinTavraPrinting* w = OpenWindow(list);
        ASSERT_NE(w, nullptr);
        w->PopupMenu1()->setCurrentIndex(2);
        pdf = Path(QStringLiteral("failed%1.pdf").arg(run));
        EXPECT_EQ(w->Print(), 0);
        EXPECT_EQ(PdfPages(pdf), 1) << "the first and the third share the sheet";
        ASSERT_EQ(answers.CountHolding(QStringLiteral("一部のファイルの印刷に失敗しました")), run);
        EXPECT_TRUE(answers.asked.back().explanation.contains(QStringLiteral("内、1項目は開く事ができませんでした")));
        const std::vector<FolderItem> opened = OpenFolders();
        ASSERT_EQ(opened.size(), size_t(run));
        EXPECT_EQ(opened.back().Name(), run == 1 ? QStringLiteral("印刷に失敗した項目.pickup")
                                                 : QStringLiteral("印刷に失敗した項目_2.pickup"));
        QFile pickup(opened.back().NativePath());
        ASSERT_TRUE(pickup.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pickup.readAll().contains(QStringLiteral("run%1/b.jpg").arg(run).toUtf8()));
    }
}

TEST_F(PrintingTest, AllFailedIsReportedWithoutAPickupAndAllGoneWithoutADialog) {
    MessageRecorder answers;
    answers.answer = QStringLiteral("ピックアップ");
    FList broken;
    broken.AddFile(MakeFile(QStringLiteral("bad/x.jpg"), "not a picture"));
    broken.AddFile(MakeFile(QStringLiteral("bad/y.png"), "neither"));
    WinTavraPrinting* w = OpenWindow(broken);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Print(), 0);
    EXPECT_EQ(answers.CountHolding(QStringLiteral("印刷に失敗しました")), 1);
    EXPECT_TRUE(answers.asked.back().cancel.isEmpty()) << "no pickup offered";
    EXPECT_TRUE(OpenFolders().empty());

    const FList gone = Pictures(2);
    WinTavraPrinting* w2 = OpenWindow(gone);
    ASSERT_NE(w2, nullptr);
    for (const FolderItem& f : gone.GetFiles()) QFile::remove(f.NativePath());
    printAsked = 0;
    QPointer<WinTavraPrinting> alive(w2);
    w2->PushButton1_Action();
    EXPECT_EQ(answers.CountHolding(QStringLiteral("ファイルが見つかりません")), 1);
    EXPECT_EQ(printAsked, 0) << "no print dialog";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << "the window closes";
}

TEST_F(PrintingTest, ALongPrintKeepsTheEventLoopTurningWithAProgressWindow) {
    // 200 pictures at 4 a sheet: while the job is drawn, a timer of the main thread fires, the
    // progress window shows and the printing window refuses to close.
    WinTavraPrinting* w = OpenWindow(Pictures(200, Qt::red, 40));
    ASSERT_NE(w, nullptr);
    w->PopupMenu1()->setCurrentIndex(2);
    bool printing = false;
    int firedWhilePrinting = 0;
    int progressSeen = 0;
    int closeRefused = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!printing) return;
        ++firedWhilePrinting;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(top) && top->objectName() == QStringLiteral("WinPrintProgress") &&
                top->isVisible())
                ++progressSeen;
        if (!w->close()) ++closeRefused;
    });
    timer.start();
    pdf = Path(QStringLiteral("long.pdf"));
    printing = true;
    EXPECT_EQ(w->Print(), 0);
    printing = false;
    timer.stop();
    EXPECT_GT(firedWhilePrinting, 0) << "the main thread handled events during the print";
    EXPECT_GT(progressSeen, 0) << "a progress window showed";
    EXPECT_EQ(closeRefused, firedWhilePrinting) << "the window stays while its job is drawn";
    EXPECT_EQ(PdfPages(pdf), 50);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->objectName() == QStringLiteral("WinPrintProgress") && top->isVisible());
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(PrintingTest, ACancelledPrintDialogKeepsTheWindowAndItsSettings) {
    WinTavraPrinting* w = OpenWindow(Pictures(2));
    ASSERT_NE(w, nullptr);
    w->PopupMenu1()->setCurrentIndex(3);
    confirmPrint = false;
    QPointer<WinTavraPrinting> alive(w);
    w->PushButton1_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(alive->isVisible());
    EXPECT_EQ(alive->XCount(), 2);
    EXPECT_EQ(alive->YCount(), 3);
    EXPECT_FALSE(QFile::exists(pdf));
    // Several windows at once, each with its own list.
    WinTavraPrinting* other = OpenWindow(Pictures(1));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, w);
    EXPECT_EQ(OpenWindows().size(), 2u);
}

TEST_F(PrintingTest, TheCheckBoxesShowTheirWholeLabels) {
    WinTavraPrinting* w = OpenWindow(Pictures(1));
    ASSERT_NE(w, nullptr);
    for (QCheckBox* box : {w->CheckBox1(), w->CheckBox2(), w->CheckBox3(), w->CheckBox4()}) {
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_GE(box->width(), box->sizeHint().width());
        EXPECT_LE(box->geometry().right(), w->width() - 1) << "inside the window";
    }
}

TEST_F(PrintingTest, TheMinimumResolutionFieldReadsTheLeadingNumber) {
    WinTavraPrinting* w = OpenWindow(Pictures(1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MinResolution(), 72);
    const QColor black(0, 0, 0), red(255, 48, 0);
    const struct {
        const char* text;
        QColor colour;
        int32_t minimum;
        const char* shownAfter;
    } cases[] = {
        {"abc", red, 1, "1dpi"}, {"1", black, 1, "1dpi"}, {"1dpi", black, 1, "1dpi"},
        {"300dpi", black, 300, "300dpi"}, {"0", red, 1, "1dpi"}, {"-5", red, 1, "1dpi"}, {"150.7", black, 150, "150dpi"},
    };
    for (const auto& c : cases) {
        w->EFMinRes()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(w->EFMinRes()->palette().color(QPalette::Text), c.colour) << c.text;
        EXPECT_EQ(w->MinResolution(), c.minimum) << c.text;
        w->EFMinRes_LostFocus();
        EXPECT_EQ(w->EFMinRes()->text(), QString::fromUtf8(c.shownAfter)) << c.text;
        // The corrected text is a valid number: no longer shown in red.
        EXPECT_EQ(w->EFMinRes()->palette().color(QPalette::Text), black) << c.text;
    }
    // Off prints with 1 whatever the field says; on takes the field again.
    w->EFMinRes()->setText(QStringLiteral("200dpi"));
    w->CheckBox3()->setChecked(false);
    w->CheckBox3_Action();
    EXPECT_EQ(w->MinResolution(), 1);
    EXPECT_TRUE(w->STInfo()->isHidden());
    w->EFMinRes()->setText(QStringLiteral("250"));
    EXPECT_EQ(w->MinResolution(), 1) << "the field does not reach the print while the box is off";
    w->EFMinRes_LostFocus();
    EXPECT_EQ(w->EFMinRes()->text(), QStringLiteral("250dpi"));
    w->CheckBox3()->setChecked(true);
    w->CheckBox3_Action();
    EXPECT_EQ(w->MinResolution(), 250);
    EXPECT_FALSE(w->STInfo()->isHidden());
}

TEST_F(PrintingTest, ThePreviewIsACheckerboardSheetWithTheFirstSheetsPictures) {
    WinTavraPrinting* w = OpenWindow(Pictures(5, Qt::blue, 200));
    ASSERT_NE(w, nullptr);
    w->PopupMenu1()->setCurrentIndex(2);
    const PicturePtr sheet = w->PagePreviewImg();
    ASSERT_TRUE(sheet);
    const QRect r = w->PreviewRect();
    EXPECT_TRUE(w->Canvas1()->rect().contains(r));
    EXPECT_EQ(w->KeptPreviews(), 4u) << "the first sheet's entries only";
    w->move(0, 0);
    outputtest::ScreenShot(QStringLiteral("print-window.png"));
    const QImage& img = sheet->Image();
    // The four cells hold blue pictures.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_TRUE(Near(img.pixelColor(img.width() * (2 * column + 1) / 4, img.height() * (2 * row + 1) / 4),
                             Qt::blue));
    // The blank sheet: grey squares where (x / 20 + y / 20) is even, white between.
    const PicturePtr blank = WinTavraPrinting::NewPreviewPicture(60, 45);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->Image().pixelColor(5, 5), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(blank->Image().pixelColor(25, 5), QColor(255, 255, 255));
    EXPECT_EQ(blank->Image().pixelColor(25, 25), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(blank->Image().pixelColor(45, 25), QColor(255, 255, 255));
    // A larger window gives a larger sheet, still inside the canvas.
    const int before = sheet->Width();
    w->resize(800, 700);
    ASSERT_TRUE(w->PagePreviewImg());
    EXPECT_GT(w->PagePreviewImg()->Width(), before);
    EXPECT_TRUE(w->Canvas1()->rect().contains(w->PreviewRect()));
    EXPECT_EQ(w->KeptPreviews(), 4u) << "kept previews are used again";
}

}  // namespace
