#include "model/ProjectPictures.h"

#include <QImage>

#include <mutex>
#include <utility>

#include "framework/FolderItem.h"
#include "framework/ParallelJobs.h"
#include "imaging/Imaging.h"
#include "settings/SpFolders.h"

namespace {

struct ProjectPicRow {
    const char* name;
    const char* file;
    ProjectPicture mask;
};

#define TAVRA_PROJECT_PICTURE_ROW(name, file, mask) {#name, file, ProjectPicture::mask},
const ProjectPicRow kProjectPicRows[] = {TAVRA_PROJECT_PICTURES(TAVRA_PROJECT_PICTURE_ROW)};
#undef TAVRA_PROJECT_PICTURE_ROW
constexpr int kProjectPicCount = int(ProjectPicture::Count);
static_assert(sizeof kProjectPicRows / sizeof kProjectPicRows[0] == size_t(kProjectPicCount));

bool ProjectPicInTable(ProjectPicture which) { return int(which) >= 0 && int(which) < kProjectPicCount; }

std::mutex g_projectPicMutex;
PicturePtr g_projectPicKept[kProjectPicCount];
QString g_projectPicFolder;  // set by tests; empty: the resources folder

// The folder that holds the shipped library (resources/ or share/tavra); null when there is none.
FolderItem ProjectPicFolder() {
    if (!g_projectPicFolder.isEmpty()) return FolderItem(g_projectPicFolder);
    const FolderItem library = SpFolders::ShippedLibraryFolder();
    return library.IsNull() ? FolderItem() : library.Parent();
}

PicturePtr ProjectPicFromFile(const FolderItem& folder, ProjectPicture which) {
    if (folder.IsNull()) return nullptr;
    const FolderItem file = folder.Child(QString::fromLatin1(kProjectPicRows[int(which)].file));
    if (file.IsNull() || !file.Exists() || file.Directory()) return nullptr;
    // The project's pictures are small: anything beyond 4096 x 4096 is refused unread.
    Imaging::Request request;
    request.pixels = Imaging::Pixels::Straight;
    request.pooled = false;
    const Imaging::Decoded decoded = Imaging::Full(file, request, DecodeLimits{4096LL * 4096, nullptr});
    if (decoded.status != Imaging::Status::Ok || decoded.header.stored.width() > 4096 ||
        decoded.header.stored.height() > 4096)
        return nullptr;
    return Picture::FromQImage(decoded.image);
}

// ReadAhead's job on the program's pool; main thread only. Waited for at the process's end, before
// the kept pictures go.
struct ProjectPicReader {
    ParallelJobs::Group job;
};

ProjectPicReader& ProjectPicReadAhead() {
    static ProjectPicReader reader;
    return reader;
}

}  // namespace

namespace ProjectPictures {

void ReadAhead(std::vector<ProjectPicture> pictures) {
    WaitForReadAhead();
    if (pictures.empty()) return;
    // The folder found here first: what it reads of the application is read on this thread.
    (void)ProjectPicFolder();
    ProjectPicReadAhead().job.Start([pictures = std::move(pictures)] {
        // A picture that cannot be read is tried again, and reported if at all, by its first use.
        try {
            for (const ProjectPicture which : pictures) (void)Get(which);
        } catch (...) {
        }
    });
}

void WaitForReadAhead() {
    ProjectPicReadAhead().job.Wait();
}

PicturePtr Get(ProjectPicture which) {
    if (!ProjectPicInTable(which)) return nullptr;
    FolderItem folder;
    {
        std::lock_guard lock(g_projectPicMutex);
        if (const PicturePtr& kept = g_projectPicKept[int(which)]) return kept;
        folder = ProjectPicFolder();
    }
    // Read and masked without the lock: a first use waits for no other picture's reading (the
    // read-ahead's, on a thread that may not be running just then). A picture read twice at once
    // is kept once, the first one kept; a masked picture is kept once masked.
    const PicturePtr loaded = ProjectPicFromFile(folder, which);
    if (!loaded) return nullptr;
    const ProjectPicture mask = kProjectPicRows[int(which)].mask;
    if (ProjectPicInTable(mask)) {
        if (const PicturePtr maskPicture = Get(mask)) loaded->ApplyMask(*maskPicture);
    }
    std::lock_guard lock(g_projectPicMutex);
    PicturePtr& slot = g_projectPicKept[int(which)];
    if (!slot) slot = loaded;
    return slot;
}

QString FileName(ProjectPicture which) {
    return ProjectPicInTable(which) ? QString::fromLatin1(kProjectPicRows[int(which)].file) : QString();
}

QString Name(ProjectPicture which) {
    return ProjectPicInTable(which) ? QString::fromLatin1(kProjectPicRows[int(which)].name) : QString();
}

ProjectPicture MaskOf(ProjectPicture which) {
    return ProjectPicInTable(which) ? kProjectPicRows[int(which)].mask : ProjectPicture::None;
}

void SetResourcesFolderForTesting(const QString& path) {
    WaitForReadAhead();
    std::lock_guard lock(g_projectPicMutex);
    g_projectPicFolder = path;
}

#define TAVRA_PROJECT_PICTURE_DEFINE(name, file, mask) \
    PicturePtr name() { return Get(ProjectPicture::name); }
TAVRA_PROJECT_PICTURES(TAVRA_PROJECT_PICTURE_DEFINE)
#undef TAVRA_PROJECT_PICTURE_DEFINE

}  // namespace ProjectPictures
