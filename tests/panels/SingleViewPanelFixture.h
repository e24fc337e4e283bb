#pragma once
// The single-picture panel's test fixture: a real viewer whose window records its redraws (the
// test plays the window: after each viewer change it hands the page's first number and folder to
// the panel and redraws it), a folder of one-colour pictures, and a panel whose loads the test
// can hold at a gate and whose size prompt it answers.
#include "model/TavraFolder.h"
#include "panels/TavraSingleViewPanel.h"

#include <QImage>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "viewers/ViewersTestSupport.h"

inline QRgb singleColourOf(int n) { return qRgb(20 + n * 9, 200 - n * 7, 90 + (n * 37) % 150); }

// A load whose picture is one colour per step. On the worker it waits while the gate is shut, so
// that the test decides when it ends; the test also runs replaced ones itself, at once.
class SingleGatedLoad : public Task {
public:
    SingleGatedLoad(int n, std::shared_ptr<std::atomic<bool>> gateOpen) : number(n), m_gate(std::move(gateOpen)) {}
    const int number;
    std::atomic<bool> ranOffMain{false};

protected:
    Variant RunTask(const Variant&) override {
        ranOffMain = QThread::currentThread() != qApp->thread();
        for (int i = 0; ranOffMain && i < 1000 && !m_gate->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PicturePtr p = Picture::New(90, 60);
        p->Image().fill(singleColourOf(number));
        return Variant(p);
    }

private:
    // Shared with the test: a load still on the worker when its test ends reads a live gate.
    std::shared_ptr<std::atomic<bool>> m_gate;
};

class SingleViewProbe : public TavraSingleViewPanel {
public:
    using TavraSingleViewPanel::InputValue;
    using TavraSingleViewPanel::MouseDown;

    void OnImageLoaded() override {
        callbacksOnMain.push_back(QThread::currentThread() == qApp->thread());
        if (loadedCalls) ++*loadedCalls;
        TavraSingleViewPanel::OnImageLoaded();
    }

    bool gated = false;
    // The gate the loads wait at, shared with them so that it outlives the panel and the test.
    std::shared_ptr<std::atomic<bool>> gate = std::make_shared<std::atomic<bool>>(false);
    // Counted outside the panel, so that a deleted panel's calls would still show.
    int* loadedCalls = nullptr;
    std::vector<std::shared_ptr<SingleGatedLoad>> gatedLoads;
    std::vector<bool> callbacksOnMain;
    QString answer;
    QStringList asked;

protected:
    TaskPtr NewLoader(const FolderItem& file) override {
        if (!gated) return TavraSingleViewPanel::NewLoader(file);
        gatedLoads.push_back(std::make_shared<SingleGatedLoad>(int(gatedLoads.size()) + 1, gate));
        return gatedLoads.back();
    }
    QString AskUserValue(const QString& defaultText, const QString& label) override {
        asked << defaultText + QLatin1Char('|') + label;
        return answer;
    }
};

class TavraSingleViewPanelTest : public ::testing::Test {
protected:
    // "pics" with the pictures p01.png ... and the extra entries ("name/" a folder, else a text file).
    void Open(int count, const QStringList& extra = {}) {
        box.MakeFolder(QStringLiteral("pics"));
        for (int i = 1; i <= count; ++i) {
            QImage image(160, 100, QImage::Format_RGB32);
            image.fill(singleColourOf(i));
            EXPECT_TRUE(image.save(box.Path(QStringLiteral("pics/p%1.png").arg(i, 2, 10, QLatin1Char('0')))));
        }
        for (const QString& name : extra) {
            if (name.endsWith(QLatin1Char('/')))
                box.MakeFolder(QStringLiteral("pics/") + name.chopped(1));
            else
                box.MakeFile(QStringLiteral("pics/") + name, "text");
        }
        viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
        window = ScopedRecordingWindows::Of(viewer);
        // One column, one row: the viewer scrolls the page to the item stepped to.
        window->viewCount = Coodinates::sSize{1, 1};
        panel.SetViewerSelfInterface(viewer);
        panel.resize(480, 320);
    }
    ~TavraSingleViewPanelTest() override {
        *panel.gate = true;
        // Loads already on the worker end before the panel and the viewer go.
        for (const std::shared_ptr<SingleGatedLoad>& load : panel.gatedLoads) {
            if (load->ranOffMain.load()) {
                EXPECT_TRUE(QTest::qWaitFor([&load] { return load->IsFinished(); }, 5000));
            }
        }
        panel.SetViewerSelfInterface(nullptr);
        if (viewer) viewer->Close();
    }
    // What the window does on each page update.
    void Follow() {
        panel.SetFirstNum(viewer->Status()->GetStatus()->FirstIndex + 1);
        if (panel.CrFolder() != viewer->Folder()) panel.SetFolder(viewer->Folder());
        window->viewRange = panel.ViewRange();
        panel.Redraw();
    }
    void ShowItem(int32_t n, const std::vector<int32_t>& selected) {
        viewer->Folder()->SelectNone();
        for (const int32_t s : selected) viewer->Folder()->SetSelect(s, true);
        viewer->Status()->GetStatus()->FirstIndex = n - 1;
        Follow();
    }
    std::vector<int32_t> Selected() { return viewer->Folder()->SelectionIndex(); }
    // The number of the entry of that name in the viewer's folder; 0 when it is not listed.
    int32_t NumberOf(const QString& name) {
        const TavraFolderPtr folder = viewer->Folder();
        for (int32_t i = 1; i <= folder->Count(); ++i)
            if (const TavraFilePtr f = folder->GetContentsAtNum(i); f && f->GetFolderItem().Name() == name) return i;
        return 0;
    }
    bool WaitShown(int64_t shown) {
        return QTest::qWaitFor([&] { return panel.LoadsShown() >= shown; }, 5000);
    }
    KiriImgViewButtonPtr Button(const QString& caption) {
        for (const KiriImgViewButtonPtr& b : panel.ToolButtons().Buttons)
            if (b->Caption() == caption) return b;
        return nullptr;
    }
    // The panel's paint pass, which also places the buttons.
    QImage Shown() {
        QImage image(panel.size(), QImage::Format_RGB32);
        panel.render(&image);
        return image;
    }
    QRgb CentreOfPicture() {
        const PicturePtr p = panel.Image();
        return p ? p->Image().pixel(p->Width() / 2, p->Height() / 2) & 0xFFFFFF : 0;
    }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows{ScopedRecordingWindows::Updaters::Quiet};
    ViewerInterfacePtr viewer;
    RecordingViewerWindow* window = nullptr;
    SingleViewProbe panel;
};
