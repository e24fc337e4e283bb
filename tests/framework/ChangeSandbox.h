#pragma once
// The sandbox for tests that change the file system through FolderItem; it puts the real rename
// back after every test.
#include "framework/FolderItemSeam.h"
#include "support/Sandbox.h"

inline QString U(const char* text) { return QString::fromUtf8(text); }

class ChangeSandbox : public ::testing::Test, public Sandbox {
protected:
    void TearDown() override { FolderItemSeam::SetRename({}); }
};
