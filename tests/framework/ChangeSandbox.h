#pragma once
// The sandbox for tests that change the file system through FolderItem; it puts the real rename
// back after every test.
#include "framework/FolderItemSeam.h"
#include "framework/Hook.h"
#include "support/Sandbox.h"

inline QString U(const char* text) { return QString::fromUtf8(text); }

class ChangeSandbox : public ::testing::Test, public Sandbox {
protected:
    // Whatever a test installs goes when it ends.
    ScopedHook<&FolderItemSeam::SetRename> m_rename;
};
