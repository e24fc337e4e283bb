#pragma once
// Shared by the picture registry tests: a sandbox with its own cache root, a fake clock, the
// least budget, a system-log capture, and pictures with recognisable pixels.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/ErrorTestSupport.h"
#include "framework/Clock.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/CPicMng.h"
#include "tasks/CPicture.h"

namespace CPicTest {

// A plain (not managed) picture whose pixel (x, y) encodes x, y and the seed.
inline PicturePtr PatternPicture(int width, int height, uint32_t seed, bool withMask = false) {
    PicturePtr picture = Picture::New(width, height);
    QImage& image = picture->Image();
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | ((uint32_t(x) * 7 + uint32_t(y) * 13 + seed) & 0xFFFFFFu);
    }
    if (withMask) {
        QImage& mask = picture->Mask(true)->Image();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) mask.scanLine(y)[x] = uchar((x + 3 * y + seed) & 0xFF);
    }
    return picture;
}

inline bool SamePixels(const Picture& a, const Picture& b) {
    if (a.Image() != b.Image() || a.HasMask() != b.HasMask()) return false;
    if (!a.HasMask()) return true;
    return const_cast<Picture&>(a).Mask(false)->Image() == const_cast<Picture&>(b).Mask(false)->Image();
}

inline int CountLines(const SyslogCapture& capture, const QString& text) {
    int n = 0;
    for (const auto& [level, line] : capture.Lines()) n += line.contains(text);
    return n;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = FolderItem(dir.path() + QStringLiteral("/cache/TavraCPicFolder"));
        CPicMng::InitCPicMngAt(root);
        ASSERT_FALSE(CPicMng::CashFolder().IsNull());
        CPicMng::SetMaxMemSizeByte(CPicMng::kLeastMaxMemSize);
    }
    void TearDown() override { CPicMng::TerminateCPicMng(); }

    QStringList CacheFiles() const {
        return QDir(CPicMng::CashFolder().NativePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    FolderItem root;
    ScopedFakeClock clock{500'000'000'000};
    SyslogCapture syslog;
};

}  // namespace CPicTest
