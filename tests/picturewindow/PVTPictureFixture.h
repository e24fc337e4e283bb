#pragma once
// The ground most opened-picture tests stand on: the picture registry in the test's sandbox with a
// budget, the picture-window settings at their defaults and an empty open-picture registry, all put
// back when the test ends. Fixtures derive from it and call the base SetUp/TearDown first/last.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/FolderItem.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"

class PVTPictureFixture : public ::testing::Test {
protected:
    explicit PVTPictureFixture(int64_t budget = 1024LL * 1024 * 1024) : m_budget(budget) {}
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        CPicMng::SetMaxMemSizeByte(m_budget);
        PVTPref::ResetPVTPref();
        PVTDB::InitPVTDB();
    }
    void TearDown() override {
        PVTDB::ReleasePVTDB();
        QCoreApplication::processEvents();
        PVTPref::ResetPVTPref();
        CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
        CPicMng::InitCPicMngAt(FolderItem());
    }

    Sandbox box;

private:
    int64_t m_budget;
};
