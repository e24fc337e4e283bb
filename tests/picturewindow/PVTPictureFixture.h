#pragma once
// The ground most opened-picture tests stand on: the picture registry in the test's sandbox with a
// budget, the picture-window settings at their defaults and an empty open-picture registry, all put
// back when the test ends. Fixtures derive from it and call the base SetUp/TearDown first/last.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "framework/FolderItem.h"
#include "framework/Variant.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "support/QtWaits.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"
#include "support/ScopedReset.h"

class PVTPictureFixture : public ::testing::Test {
protected:
    explicit PVTPictureFixture(int64_t budget = 1024LL * 1024 * 1024) : m_budget(budget) {}
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        CPicMng::SetMaxMemSizeByte(m_budget);
        PVTDB::InitPVTDB();
    }
    void TearDown() override {
        PVTDB::ReleasePVTDB();
        QCoreApplication::processEvents();
        CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
        CPicMng::InitCPicMngAt(FolderItem());
    }

    // Waits until the item's queue has run everything (with `andSource`, until its picture source
    // has no decode under way either) and their callbacks reached this thread.
    static void Drain(const PVTItemPtr& item, bool andSource = false) {
        QTRY_VERIFY_WITH_TIMEOUT(!item->Manager()->IsRunning() && (!andSource || !item->IsPictureLoading()), 10000);
        QCoreApplication::processEvents();
    }
    // A gated task holds the item's one worker: what is posted after it waits until the gate opens.
    static std::shared_ptr<tasktest::Gate> HoldQueue(const PVTItemPtr& item) {
        auto gate = std::make_shared<tasktest::Gate>();
        auto entered = std::make_shared<tasktest::Gate>();
        item->Post(tasktest::MakeGatedTask(QStringLiteral("hold"), gate, nullptr, Variant(), entered));
        EXPECT_TRUE(entered->Wait());
        return gate;
    }

    Sandbox box;

private:
    int64_t m_budget;
    ScopedReset<&PVTPref::ResetPVTPref> m_freshPrefs;
};
