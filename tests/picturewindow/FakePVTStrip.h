#pragma once
// Plain stand-ins of a picture window and its tab strip for the registry and edit-chain tests.
// A fake window registers its strip when made (as the real window's strip does when it opens);
// closing it, when it agrees to close, takes the strip's items out of the registry (last tab
// first), releases them and unregisters the strip. FakePVTWindows installs itself as the window
// factory while it lives and keeps every window it made (closed ones too) until it goes.
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/PVTWindowFactory.h"

class FakePVTWindow;

class FakePVTStrip : public PVTStrip {
public:
    explicit FakePVTStrip(FakePVTWindow* window) : m_window(window) {}

    PVTWindow* StripWindow() override;
    void AddItem(const PVTItemPtr& item) override {
        if (!item || item->LockToPanel(this)) return;
        SelectAtIndex(Count() - 1);
    }
    void SelectAtIndex(int32_t index) override { m_selection = index >= 0 && index < Count() ? index : -1; }
    int32_t SelectionIndex() const override { return m_selection; }
    void Redraw() override { ++RedrawCount; }
    void RedrawContents() override { ++RedrawContentsCount; }

    // Takes the strip's items out of the registry, last tab first, and lets them go.
    void CloseStrip() {
        for (int32_t i = Count() - 1; i >= 0; --i) {
            const PVTItemPtr item = GetItemAtIndex(i);
            PVTDB::PVTDB_RemoveItem(item);
            item->ReleaseFromPanel(this);
        }
        PVTDB::PVTDB_UnRegistPanelSelf(this);
        m_selection = -1;
    }

    std::atomic<int> RedrawCount{0};
    std::atomic<int> RedrawContentsCount{0};

private:
    FakePVTWindow* m_window;
    int32_t m_selection = -1;
};

class FakePVTWindow : public PVTWindow {
public:
    FakePVTWindow() : m_strip(this) { PVTDB::PVTDB_RegistPanelSelf(&m_strip); }
    ~FakePVTWindow() override {
        if (!Closed) m_strip.CloseStrip();
    }

    void ShowWindow() override { ++ShowCount; }
    bool CloseWindow() override {
        ++CloseAsked;
        if (RefuseClose) return false;
        m_strip.CloseStrip();
        Closed = true;
        return true;
    }
    void SetWindowTitle(const QString& title) override { m_title = title; }
    QString WindowTitle() const override { return m_title; }
    PVTStrip* Strip() override { return &m_strip; }
    FakePVTStrip& FakeStrip() { return m_strip; }

    bool RefuseClose = false;
    bool Closed = false;
    int ShowCount = 0;
    int CloseAsked = 0;

private:
    FakePVTStrip m_strip;
    QString m_title;
};

inline PVTWindow* FakePVTStrip::StripWindow() { return m_window; }

class FakePVTWindows {
public:
    FakePVTWindows() {
        m_previous = PVTWindowFactory::Install([this]() -> PVTWindow* {
            m_windows.push_back(std::make_unique<FakePVTWindow>());
            return m_windows.back().get();
        });
    }
    ~FakePVTWindows() {
        PVTWindowFactory::Install(std::move(m_previous));
        m_windows.clear();
    }
    FakePVTWindows(const FakePVTWindows&) = delete;
    FakePVTWindows& operator=(const FakePVTWindows&) = delete;

    FakePVTWindow* Make() { return static_cast<FakePVTWindow*>(PVTWindowFactory::MakeWindow()); }
    int Count() const { return int(m_windows.size()); }
    FakePVTWindow* At(int i) const { return m_windows.at(size_t(i)).get(); }

private:
    PVTWindowFactory::Maker m_previous;
    std::vector<std::unique_ptr<FakePVTWindow>> m_windows;
};
