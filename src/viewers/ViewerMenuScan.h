#pragma once
// What the menu pass needs to know of a folder viewer's selection, found in one pass that stops
// as soon as every answer is known: whether some selected item that exists is an alias (asked
// only when wanted), whether any item is a picture by the loose test, and whether any is one of
// the pictures the batch edits take (FileTypeMng::ImageKind::WrittenBack: the batch's own rule,
// GraphicsExporter::WritesBackOver, GIF too, never PDF or PICT).
//
// Items that do not resolve aliases are looked at by their recorded path: the type test needs
// their name and type attribute (read once for both tests and remembered by the item, see
// TavraFile::ImageKindOf), not another stat; the alias test
// takes the kind the item's listing saw, and stats only items seen as links or never seen. Such
// an item counts as a picture only when its original is there (a dangling link opens as
// nothing), which costs its picture-named links a look at their chain.
// Large selections are split in interleaved blocks over the program's thread pool
// (ParallelJobs); the jobs only read the items (TavraFile guards its own state) and all end
// before the answer.
// Threads: any one caller at a time; the file type table must be built (FileTypeMng::Init).
#include <cstdint>

class TvFList;

struct ViewerMenuScan {
    bool AliasSelected = false;
    bool AnyPicture = false;
    bool EditablePicture = false;

    // Scans the selection; with wantAlias false AliasSelected stays false and no item seen as a
    // plain file or folder is stat-ed.
    static ViewerMenuScan Run(const TvFList& selection, bool wantAlias);
    // Selections at least this long are split, in blocks of kParallelBlock items: job w of n
    // takes blocks w, w + n, w + 2n...
    static constexpr int32_t kParallelFrom = 4096;
    static constexpr int32_t kParallelBlock = 256;
};
