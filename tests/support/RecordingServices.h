/*
 * Puts four fakes behind the history and search, output, slide show and renamer interfaces, so a
 * test can check what windows ask for without those features running. A call made through an
 * interface lands in a nested fake, which holds a reference to the owning RecordingServices and
 * reads or writes its public fields. The test sets the answers there before acting and reads the
 * results afterwards. Since the fakes share one list, the order of calls between different
 * services can be checked too.
 */
#pragma once
// Service implementations of the tests' own, installed while a RecordingServices lives (the
// previous ones come back after): they keep every call the windows make upward, as one text per
// call ("PrintTavraFolder:<path>", "ExportPictures:<path>,<path>", ...) in `calls`, show nothing,
// and answer what the test sets: the history's entries, the Go window's choice, the export
// dialog's confirmation. The search folders they make are folders on no item that keep their
// keyword and count the searches started. Main thread.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "commands/HistorySearchService.h"
#include "commands/OutputService.h"
#include "commands/RenamerService.h"
#include "commands/SlideShowService.h"
#include "model/TavraFolder.h"
#include "support/QuietServices.h"

class RecordingSearchFolder : public TavraFolder {
public:
    // Goes through Search, so a non-empty first keyword already counts: "cat" starts with searches
    // at 1, an empty keyword with 0.
    explicit RecordingSearchFolder(const QString& keyword) : TavraFolder(FolderItem()) { Search(keyword); }
    QString ClassName() const override { return QStringLiteral("TavraSpotlightFolder"); }
    QString DisplayName() override { return keyword; }
    // Empty text keeps the previous keyword and the count; repeating the same keyword counts
    // again.
    void Search(const QString& text) {
        if (text.isEmpty()) return;
        keyword = text;
        ++searches;
    }
    QString keyword;
    int searches = 0;
};

class RecordingServices {
public:
    QStringList calls;
    QStringList historyEntries;  // newest first
    // When unset, OpenSelector answers a default FolderItem.
    std::function<FolderItem(const QString& initialText, QWidget* parent)> goWindow;
    // The export dialog: its answer, and the parent it was shown over.
    bool confirmExport = true;
    // Set even when confirmExport is false, so a refused export still shows its parent; not owned.
    QWidget* exportParent = nullptr;

    RecordingServices()
        : m_history(std::make_shared<History>(*this)), m_output(std::make_shared<Output>(*this)),
          m_slides(std::make_shared<Slides>(*this)), m_renamer(std::make_shared<Renamer>(*this)),
          m_historyScope(m_history), m_outputScope(m_output), m_slidesScope(m_slides), m_renamerScope(m_renamer) {}

    // Joins with commas and no space; an empty list gives an empty text, so the recorded call ends
    // at its colon.
    static QString Paths(const std::vector<FolderItem>& files) {
        QStringList paths;
        for (const FolderItem& file : files) paths << file.NativePath();
        return paths.join(QLatin1Char(','));
    }
    static QString PathOf(const TavraFolderPtr& folder) { return folder ? folder->GetFolderItem().NativePath() : QString(); }

private:
    struct History : HistorySearchService {
        explicit History(RecordingServices& r) : r(r) {}
        int32_t Count() const override { return int32_t(r.historyEntries.size()); }
        // value() gives an empty string for an index out of range instead of asserting.
        QString GetPathAtIndex(int32_t i) const override { return r.historyEntries.value(i); }
        // Removing before prepending keeps each path once and moves it to the front: adding A to
        // [B, A] gives [A, B]. This changes historyEntries only, not calls.
        void Add(const FolderItem& folder) override {
            if (folder.IsNull()) return;
            r.historyEntries.removeAll(folder.NativePath());
            r.historyEntries.prepend(folder.NativePath());
        }
        // Recorded before goWindow runs, so calls made from inside that function come after this
        // one.
        FolderItem OpenSelector(const QString& text, QWidget* parent) override {
            r.calls << QStringLiteral("OpenSelector:") + text;
            return r.goWindow ? r.goWindow(text, parent) : FolderItem();
        }
        TavraFolderPtr NewSearchFolder(const QString& keyword) override {
            r.calls << QStringLiteral("NewSearchFolder:") + keyword;
            return std::make_shared<RecordingSearchFolder>(keyword);
        }
        // A null folder or one of another type gives false. An empty keyword still gives true,
        // though no search is counted; calls gets no entry.
        bool SetSearchKeyword(const TavraFolderPtr& folder, const QString& keyword) override {
            auto* search = dynamic_cast<RecordingSearchFolder*>(folder.get());
            if (!search) return false;
            search->Search(keyword);
            return true;
        }
        RecordingServices& r;
    };
    // Derives from QuietOutput for GetPrinter, which therefore still answers null.
    struct Output : QuietOutput {
        explicit Output(RecordingServices& r) : r(r) {}
        void ExportPictures(const std::vector<FolderItem>& files, QWidget* parent) override {
            r.exportParent = parent;
            if (r.confirmExport) r.calls << QStringLiteral("ExportPictures:") + Paths(files);
        }
        void CreateWebGallery(const TavraFolderPtr& folder) override {
            r.calls << QStringLiteral("CreateWebGallery:") + PathOf(folder);
        }
        void PrintTavraFolder(const TavraFolderPtr& folder) override {
            r.calls << QStringLiteral("PrintTavraFolder:") + PathOf(folder);
        }
        void PrintImgFiles(const FList& files) override { r.calls << QStringLiteral("PrintImgFiles:") + Paths(files.GetFiles()); }
        void OpenPrinterSetup() override { r.calls << QStringLiteral("OpenPrinterSetup"); }
        void ShowClipboard() override { r.calls << QStringLiteral("ShowClipboard"); }
        RecordingServices& r;
    };
    struct Slides : SlideShowService {
        explicit Slides(RecordingServices& r) : r(r) {}
        void OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) override {
            r.calls << QStringLiteral("SlideShow:") + PathOf(folder);
        }
        void OpenPrefEditor() override { r.calls << QStringLiteral("SlidePrefEditor"); }
        RecordingServices& r;
    };
    struct Renamer : RenamerService {
        explicit Renamer(RecordingServices& r) : r(r) {}
        void OpenFileListWindow(const std::vector<FolderItem>& files) override {
            r.calls << QStringLiteral("OpenFileListWindow:") + Paths(files);
        }
        RecordingServices& r;
    };

    // The fakes stand before the scopes because members are built in this order and destroyed in
    // reverse: the scopes end while the fakes and the public fields they refer to still exist.
    std::shared_ptr<History> m_history;
    std::shared_ptr<Output> m_output;
    std::shared_ptr<Slides> m_slides;
    std::shared_ptr<Renamer> m_renamer;
    HistorySearchService::Scoped m_historyScope;
    OutputService::Scoped m_outputScope;
    SlideShowService::Scoped m_slidesScope;
    RenamerService::Scoped m_renamerScope;
};
