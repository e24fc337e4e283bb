#pragma once
// A volumes provider over a temporary folder tree, for tests of code that asks for volumes,
// special folders or trash folders:
//   <base>/boot                      the root volume "Boot"
//   <base>/boot/home/user            Home, with Desktop, Pictures, Documents, .local/share/Trash
//   <base>/boot/tmp                  Temporary
//   <base>/card                      a second, removable volume "CARD"
// Both volumes lie on the same real file system, so they share its device number; VolumeOf
// then tells them apart by the longest mount point. ScopedFakeVolumes puts one in for its
// lifetime. The tree is removed with the object. Reads() counts the reads of the volume list,
// as the real provider reads the mount table on each.
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include "framework/Volumes.h"

class FakeVolumes final : public VolumesProvider {
public:
    FakeVolumes() {
        const QString base = m_dir.path();
        for (const char* path : {"boot/home/user/Desktop", "boot/home/user/Pictures", "boot/home/user/Documents",
                                 "boot/home/user/.local/share", "boot/tmp", "card"})
            QDir(base).mkpath(QString::fromLatin1(path));
        m_volumes.push_back(volume(QStringLiteral("boot"), QStringLiteral("Boot"), false));
        m_volumes.push_back(volume(QStringLiteral("card"), QStringLiteral("CARD"), true));
    }

    bool IsValid() const { return m_dir.isValid(); }
    FolderItem Base() const { return FolderItem(m_dir.path()); }
    FolderItem BootVolume() const { return Base().Child(QStringLiteral("boot")); }
    FolderItem SecondVolume() const { return Base().Child(QStringLiteral("card")); }

    // Tests may add, drop or change volumes before the provider is put in.
    std::vector<VolumeInfo>& EditVolumes() { return m_volumes; }

    std::vector<VolumeInfo> Volumes() const override {
        m_reads.fetch_add(1, std::memory_order_relaxed);
        return m_volumes;
    }
    int Reads() const { return m_reads.load(std::memory_order_relaxed); }
    FolderItem Home() const override {
        return BootVolume().Child(QStringLiteral("home")).Child(QStringLiteral("user"));
    }
    FolderItem Desktop() const override { return Home().Child(QStringLiteral("Desktop")); }
    FolderItem Pictures() const override { return Home().Child(QStringLiteral("Pictures")); }
    FolderItem Documents() const override { return Home().Child(QStringLiteral("Documents")); }
    FolderItem HomeTrash() const override {
        return Home().Child(QStringLiteral(".local")).Child(QStringLiteral("share")).Child(QStringLiteral("Trash"));
    }
    FolderItem Temporary() const override { return BootVolume().Child(QStringLiteral("tmp")); }

private:
    VolumeInfo volume(const QString& folder, const QString& name, bool removable) const {
        VolumeInfo v;
        v.root = Base().Child(folder);
        v.name = name;
        if (const auto info = v.root.Info()) v.device = info->device;
        v.removable = removable;
        return v;
    }

    QTemporaryDir m_dir;
    std::vector<VolumeInfo> m_volumes;
    mutable std::atomic<int> m_reads{0};
};

// Puts a FakeVolumes in for the scope and the previous provider back at its end.
class ScopedFakeVolumes {
public:
    ScopedFakeVolumes() : m_fake(std::make_shared<FakeVolumes>()), m_previous(Volumes::SetProvider(m_fake)) {}
    ~ScopedFakeVolumes() { Volumes::SetProvider(m_previous); }
    ScopedFakeVolumes(const ScopedFakeVolumes&) = delete;
    ScopedFakeVolumes& operator=(const ScopedFakeVolumes&) = delete;

    FakeVolumes& Fake() { return *m_fake; }
    FakeVolumes* operator->() { return m_fake.get(); }

private:
    std::shared_ptr<FakeVolumes> m_fake;
    std::shared_ptr<const VolumesProvider> m_previous;
};
