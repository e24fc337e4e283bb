// Printing reaches Qt Print Support only through the on-demand part "print". Without the part each
// printing call tells the user once that printing is not available and does nothing else (no
// dialog, no window, no job, no file touched), the loader says why once, and printing works again
// once the part is back. With it, the printers the part makes and copies keep their setup, its
// dialogs answer as the user did, and a print to a PDF file goes through it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "commands/PrinterGraphics.h"
#include "model/FList.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "output/OutputTestSupport.h"
#include "output/PrintSupport.h"
#include "output/WinTavraPrinting.h"
#include "output/tavraPrintingMng.h"
#include "platform/OnDemandLibrary.h"
#include "platform/PlatformLog.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/ScopedEnv.h"
#include "support/ScopedReset.h"

namespace {

const QString kNotAvailable = QStringLiteral("印刷は利用できません");

// While it lives, printing goes through a part that is not there, and the platform's error rows
// are recorded. Each one names a part of its own ("no-such-print-1", ...): the loader tries a
// name once per process, and tells its failure then.
class MissingPrintPart {
public:
    MissingPrintPart() : m_name(NextName()), m_previousPart(PrintSupport::SetPart(m_name.constData())) {
        m_previousLogger = PlatformLog::SetErrorLogger([this](const QString& sender, const QString& message) {
            rows << sender + QStringLiteral(": ") + message;
        });
    }
    ~MissingPrintPart() {
        PlatformLog::SetErrorLogger(m_previousLogger);
        PrintSupport::SetPart(m_previousPart);
    }
    MissingPrintPart(const MissingPrintPart&) = delete;
    MissingPrintPart& operator=(const MissingPrintPart&) = delete;

    QStringList rows;
    // The file the loader looked for.
    QString FileName() const { return QStringLiteral("libtavra-") + QString::fromLatin1(m_name) + QStringLiteral(".so"); }

private:
    static QByteArray NextName() {
        static int made = 0;
        return "no-such-print-" + QByteArray::number(++made);
    }

    const QByteArray m_name;
    const char* m_previousPart;
    PlatformLog::ErrorLogger m_previousLogger;
};

int VisiblePrintingWindows() {
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WinTavraPrinting*>(w) && w->isVisible()) ++windows;
    return windows;
}

// Every file under the folder with its contents, by relative path.
std::map<QString, QByteArray> FilesUnder(const QString& folder) {
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    const std::function<void(const QString&)> walk = [&](const QString& path) {
        const QDir dir(path);
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                files[root.relativeFilePath(info.filePath()) + QLatin1Char('/')] = QByteArray();
                walk(info.filePath());
                continue;
            }
            QFile file(info.filePath());
            files[root.relativeFilePath(info.filePath())] = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
        }
    };
    walk(folder);
    return files;
}

struct PrintSupportPartTest : ::testing::Test, Sandbox {
    ScopedEnv env;
    tavraPrintingMng::Hooks previousHooks;
    int setupAsked = 0;
    int printAsked = 0;
    QString pdf;

    void SetUp() override {
        env.Set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        pdf = Path(QStringLiteral("out.pdf"));
        tavraPrintingMng::Hooks hooks;
        hooks.PageSetup = [this](QPrinter& printer) {
            ++setupAsked;
            Shape(printer);
            return true;
        };
        hooks.PrintDialog = [this](QPrinter& printer) {
            ++printAsked;
            Shape(printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setFromTo(0, 0);
            return true;
        };
        previousHooks = tavraPrintingMng::SetHooks(hooks);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<WinTavraPrinting*>(w)) delete w;
        tavraPrintingMng::SetHooks(previousHooks);
    }
    static void Shape(QPrinter& printer) {
        printer.setPageSize(QPageSize(QSizeF(400, 300), QPageSize::Point));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    // A folder of `count` small blue pictures whose cells show at icon size 24.
    TavraFolderPtr BlueFolder(const QString& folderName, int count) {
        for (int i = 0; i < count; ++i)
            MakeFile(folderName + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0')),
                     outputtest::Encoded(outputtest::Solid(20, 20, Qt::blue), "PNG"));
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(Item(folderName));
        folder->GetContentsAtNum(1)->FileView()->ImgSize = 24;
        return folder;
    }
    // No page setup is left from before: each test starts without a printer.
    ScopedReset<&tavraPrintingMng::ReleasePrinterSetup> freshSetup;
};

TEST_F(PrintSupportPartTest, WithoutThePartEachPrintingCallTellsOnceAndDoesNothingElse) {
    // A file where the print would go, and the pictures it would print: none may change.
    MakeFile(QStringLiteral("out.pdf"), QByteArray("a file the print must not touch"));
    const TavraFolderPtr folder = BlueFolder(QStringLiteral("pics"), 3);
    FList pictures;
    for (int i = 0; i < 3; ++i) pictures.AddFile(Item(QStringLiteral("pics/%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    MakeFolder(QStringLiteral("empty"));
    const TavraFolderPtr emptyFolder = TavraFolderMng::NewTavraFolder(Item(QStringLiteral("empty")));
    const std::map<QString, QByteArray> before = FilesUnder(Path(QString()));
    QWidget parent;

    MessageRecorder messages;
    MissingPrintPart missing;
    const struct {
        const char* name;
        std::function<bool()> call;  // true: the call gave the neutral result
        int told;                    // message boxes the call shows
    } cases[] = {
        {"printing a folder", [&] { tavraPrintingMng::PrintTavraFolder(folder); return tavraPrintingMng::PrintingSheets() == 0; }, 1},
        {"printing pictures", [&] { tavraPrintingMng::PrintImgFiles(pictures); return VisiblePrintingWindows() == 0; }, 1},
        {"the page setup", [] { return !tavraPrintingMng::OpenPrinterSetup(); }, 1},
        {"the page setup asked for", [] { return tavraPrintingMng::GetPrinterSetup() == nullptr; }, 1},
        {"the print dialog", [] { return tavraPrintingMng::GetPrinter() == nullptr; }, 1},
        {"the print dialog over a window", [&] { return tavraPrintingMng::GetPrinter(&parent) == nullptr; }, 1},
        {"the page setup again", [] { return !tavraPrintingMng::OpenPrinterSetup(); }, 1},
        // Nothing to print asks nothing, with the part or without it.
        {"an empty folder", [&] { tavraPrintingMng::PrintTavraFolder(emptyFolder); return tavraPrintingMng::PrintingSheets() == 0; }, 0},
        {"no folder", [] { tavraPrintingMng::PrintTavraFolder(nullptr); return tavraPrintingMng::PrintingSheets() == 0; }, 0},
        {"an empty list", [] { tavraPrintingMng::PrintImgFiles(FList()); return VisiblePrintingWindows() == 0; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.asked.clear();
        EXPECT_TRUE(c.call());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(int(messages.asked.size()), c.told);
        if (c.told > 0) {
            EXPECT_EQ(messages.asked[0].message, kNotAvailable);
            EXPECT_TRUE(messages.asked[0].explanation.contains(QStringLiteral("libtavra-print.so")))
                << messages.asked[0].explanation.toStdString();
            EXPECT_EQ(messages.asked[0].buttons, QStringList{QStringLiteral("OK")});
        }
        EXPECT_EQ(setupAsked, 0) << "no page setup is asked";
        EXPECT_EQ(printAsked, 0) << "no print dialog is asked";
        EXPECT_EQ(tavraPrintingMng::PrintingSheets(), 0);
        EXPECT_EQ(VisiblePrintingWindows(), 0);
    }
    tavraPrintingMng::FinishSheets();
    EXPECT_EQ(FilesUnder(Path(QString())), before) << "no file is made or changed";
    // The loader says why once, however often it was asked.
    ASSERT_EQ(missing.rows.size(), 1) << missing.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(missing.rows[0].startsWith(QStringLiteral("OnDemandLibrary: ") + missing.FileName() + QLatin1Char(':')))
        << missing.rows[0].toStdString();
    // The printing pieces answer their neutral values without the part.
    EXPECT_FALSE(PrintSupport::Available());
    EXPECT_FALSE(PrintSupport::NewPrinter());
}

TEST_F(PrintSupportPartTest, OnceThePartIsBackAPrintToPdfGoesThroughIt) {
    const TavraFolderPtr folder = BlueFolder(QStringLiteral("sheet"), 5);
    MessageRecorder messages;
    {
        MissingPrintPart missing;
        tavraPrintingMng::PrintTavraFolder(folder);
        ASSERT_EQ(messages.CountHolding(kNotAvailable), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));

    // The contact sheet, then a page drawn on the print dialog's printer, each to its PDF file.
    messages.asked.clear();
    tavraPrintingMng::PrintTavraFolder(folder);
    EXPECT_EQ(printAsked, 1);
    EXPECT_EQ(tavraPrintingMng::PrintingSheets(), 1);
    tavraPrintingMng::FinishSheets();
    EXPECT_EQ(outputtest::PdfPages(pdf), 1);
    EXPECT_TRUE(OnDemandLibrary::Loaded(PrintSupportPart::kName));

    pdf = Path(QStringLiteral("page.pdf"));
    {
        std::unique_ptr<PrinterGraphics> g = tavraPrintingMng::GetPrinter();
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->IsPaged());
        EXPECT_NEAR(g->Width(), 400, 0.5);
        EXPECT_NEAR(g->Height(), 300, 0.5);
        g->Painter().fillRect(QRectF(0, 0, 100, 100), Qt::red);
        g->NextPage();
        g->Painter().fillRect(QRectF(0, 0, 100, 100), Qt::blue);
    }
    EXPECT_EQ(outputtest::PdfPages(pdf), 2);
    // The page setup made there is the one the "印刷設定" window reads.
    ASSERT_TRUE(tavraPrintingMng::OpenPrinterSetup());
    EXPECT_EQ(setupAsked, 1);
    QPrinter* setup = tavraPrintingMng::GetPrinterSetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(PrintSupport::PaintablePage(*setup), QRectF(0, 0, 400, 300));
    EXPECT_EQ(messages.asked.size(), 0u) << "nothing is told while the part is there";
}

TEST_F(PrintSupportPartTest, APrinterCopiedInThePartKeepsItsSetup) {
    ASSERT_TRUE(PrintSupport::Available());
    const PrintSupport::PrinterPtr fresh = PrintSupport::NewPrinter();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->resolution(), QPrinter(QPrinter::HighResolution).resolution()) << "high resolution";

    // Every setting the copy carries, each away from a new printer's.
    const QString target = Path(QStringLiteral("job.pdf"));
    const PrintSupport::PrinterPtr from = PrintSupport::NewPrinter();
    ASSERT_TRUE(from);
    PrintSupport::SetPdfFile(*from, target);
    from->setResolution(300);
    from->setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 20, 30, 40),
                                    QPageLayout::Point));
    from->setColorMode(QPrinter::GrayScale);
    from->setCopyCount(3);
    from->setCollateCopies(!fresh->collateCopies());
    from->setFullPage(true);
    from->setPageOrder(QPrinter::LastPageFirst);
    from->setDocName(QStringLiteral("連絡シート"));
    from->setCreator(QStringLiteral("Tavra test"));
    from->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    from->setPrintRange(QPrinter::PageRange);
    from->setFromTo(3, 7);
    ASSERT_EQ(from->outputFormat(), QPrinter::PdfFormat);
    ASSERT_NE(from->resolution(), fresh->resolution());
    ASSERT_NE(from->pageLayout().pageSize().id(), fresh->pageLayout().pageSize().id());

    const PrintSupport::PrinterPtr copy = PrintSupport::CopyOfPrinter(*from);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), from.get());
    EXPECT_EQ(copy->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(PrintSupport::PdfFile(*copy), target);
    EXPECT_EQ(copy->resolution(), 300);
    EXPECT_TRUE(copy->pageLayout().isEquivalentTo(from->pageLayout()));
    EXPECT_EQ(copy->colorMode(), from->colorMode());
    EXPECT_EQ(copy->copyCount(), from->copyCount());
    EXPECT_EQ(copy->collateCopies(), from->collateCopies());
    EXPECT_EQ(copy->fullPage(), true);
    EXPECT_EQ(copy->pageOrder(), QPrinter::LastPageFirst);
    EXPECT_EQ(copy->docName(), QStringLiteral("連絡シート"));
    EXPECT_EQ(copy->creator(), QStringLiteral("Tavra test"));
    EXPECT_EQ(copy->pdfVersion(), QPagedPaintDevice::PdfVersion_A1b);
    EXPECT_EQ(copy->printRange(), QPrinter::PageRange);
    const PrintSupport::PageRange pages = PrintSupport::Pages(*copy);
    EXPECT_EQ(pages.first, 3);
    EXPECT_EQ(pages.last, 7);
    EXPECT_EQ(PrintSupport::PaintablePage(*copy), copy->pageRect(QPrinter::Point));
    EXPECT_EQ(PrintSupport::PaintablePage(*copy), from->pageRect(QPrinter::Point));

    // The copy goes its own way: pointed at another file, the first keeps its own.
    const QString other = Path(QStringLiteral("part.pdf"));
    PrintSupport::SetPdfFile(*copy, other);
    EXPECT_EQ(PrintSupport::PdfFile(*copy), other);
    EXPECT_EQ(PrintSupport::PdfFile(*from), target);
    // A printer without a file writes none.
    const PrintSupport::PrinterPtr unset = PrintSupport::NewPrinter();
    ASSERT_TRUE(unset);
    unset->setOutputFileName(QString());
    EXPECT_EQ(PrintSupport::PdfFile(*unset), QString());
    unset->setOutputFormat(QPrinter::PdfFormat);
    EXPECT_EQ(PrintSupport::PdfFile(*unset), QString());
}

TEST_F(PrintSupportPartTest, ThePartsDialogsAnswerAsTheUserDid) {
    // The dialogs run their own event loops: a timer inside them plays the user.
    const struct {
        const char* name;
        bool pageSetup;
        bool accept;
        QPrinter::PrintRange range;  // the printer's before the dialog
        bool confirmed;
        int first, last;  // the page range after the dialog
    } cases[] = {
        {"print dialog confirmed for every page", false, true, QPrinter::AllPages, true, 0, 0},
        {"print dialog confirmed for pages 2 to 4", false, true, QPrinter::PageRange, true, 2, 4},
        {"print dialog cancelled", false, false, QPrinter::AllPages, false, 2, 4},
        {"page setup confirmed", true, true, QPrinter::AllPages, true, 2, 4},
        {"page setup cancelled", true, false, QPrinter::AllPages, false, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintSupport::PrinterPtr printer = PrintSupport::NewPrinter();
        ASSERT_TRUE(printer);
        PrintSupport::SetPdfFile(*printer, Path(QStringLiteral("dialog.pdf")));
        printer->setPrintRange(c.range);
        printer->setFromTo(2, 4);
        bool seen = false;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = c.pageSetup ? static_cast<QDialog*>(qobject_cast<QPageSetupDialog*>(modal))
                                       : static_cast<QDialog*>(qobject_cast<QPrintDialog*>(modal));
            if (!dialog) return;
            user.stop();
            seen = true;
            c.accept ? dialog->accept() : dialog->reject();
        });
        user.start();
        const bool confirmed = c.pageSetup ? PrintSupport::ExecPageSetupDialog(*printer, nullptr)
                                           : PrintSupport::ExecPrintDialog(*printer, nullptr, true);
        user.stop();
        EXPECT_TRUE(seen) << "the dialog was shown";
        EXPECT_EQ(confirmed, c.confirmed);
        const PrintSupport::PageRange pages = PrintSupport::Pages(*printer);
        EXPECT_EQ(pages.first, c.first);
        EXPECT_EQ(pages.last, c.last);
    }
}

}  // namespace
