/*
 * Holds the slide-show settings in one shared dictionary and starts a show from a folder. The
 * settings are loaded at the first request, completed from the defaults and then kept in memory;
 * storing a dictionary completes it the same way and replaces the shared one. Starting a show puts
 * the folder's files in order, gives the player the settings and then passes it the files.
 */
#include "slideshow/SlideShowMng.h"

#include <algorithm>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "settings/AppPref.h"
#include "slideshow/WinSlidePrefe.h"
#include "slideshow/WinSlideView.h"

namespace SlideShowMng {
namespace {

const QString kSlideMarker = QStringLiteral("Class:SlideShowMng");
const QString kSlidePrefKey = QStringLiteral("Class:SlideShowMng:PrefDict");
DictionaryPtr g_slidePref;

bool IsNumberType(int32_t type) { return type == Variant::TypeInt32 || type == Variant::TypeDouble || type == Variant::TypeInt64; }

}  // namespace

// The type of each value matters as much as the value: MergeDefaults converts or replaces stored
// values to match it, so writing 4 instead of 4.0 for Interval would turn stored fractions into
// whole numbers.
DictionaryPtr DefaultPref() {
    auto d = std::make_shared<Dictionary>();
    d->SetValue(kSlideMarker, true);
    d->SetValue(QStringLiteral("Class:SlideShowMng:Var"), 3.0);
    d->SetValue(QStringLiteral("NextPic"), QStringLiteral("Auto"));
    d->SetValue(QStringLiteral("Interval"), 4.0);
    d->SetValue(QStringLiteral("EffLen"), 2.0);
    d->SetValue(QStringLiteral("Ignor"), true);
    d->SetValue(QStringLiteral("InWindow"), false);
    d->SetValue(QStringLiteral("Loop"), false);
    d->SetValue(QStringLiteral("IsBGM"), false);
    d->SetValue(QStringLiteral("BGMFile"), QString());
    d->SetValue(QStringLiteral("EffID"), int32_t(1000));
    d->SetValue(QStringLiteral("EffName"), QStringLiteral("6/-1/-1"));
    d->SetValue(QStringLiteral("BackColor"), Color::FromUInt32(0x000000));
    d->SetValue(QStringLiteral("BackColorIndex"), int32_t(0));
    d->SetValue(QStringLiteral("Position:Top"), int32_t(50));
    d->SetValue(QStringLiteral("Position:Left"), int32_t(30));
    d->SetValue(QStringLiteral("Position:Width"), int32_t(600));
    d->SetValue(QStringLiteral("Position:Height"), int32_t(400));
    return d;
}

void MergeDefaults(Dictionary& dict) {
    const DictionaryPtr defaults = DefaultPref();
    // Only the default keys are walked, so other keys in the dictionary are left as they are.
    for (int32_t i = 0; i < defaults->Count(); ++i) {
        const Variant key = defaults->Key(i);
        const Variant def = defaults->ValueAt(i);
        if (!dict.HasKey(key)) {
            dict.SetValue(key, def);
            continue;
        }
        if (key.StringValue() == kSlideMarker) continue;  // only its presence counts
        const Variant have = dict.Value(key);
        const int32_t want = def.VarType(), got = have.VarType();
        if (want == got) continue;
        if (IsNumberType(want) && IsNumberType(got)) {
            // Interval stored as the Int32 5 becomes 5.0, and EffID stored as the Double 1000.0
            // becomes the Int32 1000. A text under either key falls through to the default below.
            dict.SetValue(key, want == Variant::TypeDouble ? Variant(have.DoubleValue()) : Variant(have.Int32Value()));
            continue;
        }
        dict.SetValue(key, def);
    }
}

DictionaryPtr SlideMng_GetSlidePrefDict() {
    if (g_slidePref) return g_slidePref;
    DictionaryPtr stored = AppPref::AppPref_GetDict(kSlidePrefKey);
    if (stored && stored->HasKey(kSlideMarker)) {
        MergeDefaults(*stored);
        g_slidePref = stored;
    } else {
        // These defaults live in memory only; nothing is written to the preferences until a
        // dictionary is set.
        g_slidePref = DefaultPref();
    }
    return g_slidePref;
}

void SlideMng_SetSlidePrefDict(const DictionaryPtr& dict) {
    if (!dict || !dict->HasKey(kSlideMarker)) return;
    MergeDefaults(*dict);
    // The caller's own object becomes the shared one, not a copy, so later changes to it are seen
    // through SlideMng_GetSlidePrefDict. Whoever still holds the previous dictionary keeps the old
    // settings.
    g_slidePref = dict;
    AppPref::AppPref_SetDict(kSlidePrefKey, dict);
}

void SlideMng_ResetPref() { SlideMng_SetSlidePrefDict(DefaultPref()); }

void SlideMng_OpenPrefEditor() {
    auto* w = new WinSlidePrefe();
    w->Show();
}

std::vector<TavraFilePtr> ShowOrderFiles(const TavraFolderPtr& folder) {
    std::vector<TavraFilePtr> order;
    if (!folder) return order;
    const int32_t n = folder->Count();
    // Positions in the folder count from 1. With five items of which 3 and 5 are selected, the
    // order is 3, 4, 5, 1, 2; with no selection s stays 1 and the second loop below adds nothing.
    int32_t s = 1;
    for (int32_t i = 1; i <= n; ++i) {
        const TavraFilePtr f = folder->GetContentsAtNum(i);
        if (f && f->IsSelected()) {
            s = i;
            break;
        }
    }
    order.reserve(size_t(std::max(n, 0)));
    auto add = [&](int32_t i) {
        if (TavraFilePtr f = folder->GetContentsAtNum(i)) order.push_back(std::move(f));
    };
    for (int32_t i = s; i <= n; ++i) add(i);
    for (int32_t i = 1; i < s; ++i) add(i);
    return order;
}

std::vector<FolderItem> ShowOrder(const TavraFolderPtr& folder) {
    std::vector<FolderItem> order;
    for (const TavraFilePtr& f : ShowOrderFiles(folder)) order.push_back(f->GetFolderItem());
    return order;
}

void SlideMng_OpenSlideshowWithTavraFolder(const TavraFolderPtr& folder) {
    if (!folder) return;
    std::vector<TavraFilePtr> order = ShowOrderFiles(folder);
    // Tested before the player is asked for, so an empty folder does not bring one up.
    if (order.empty()) return;
    WinSlideView* player = WinSlideView::Instance();
    player->SetSlidePreferences(SlideMng_GetSlidePrefDict());
    // The files' items, the slide list and the first slide are made on workers: a folder of
    // thousands of files would otherwise hold the main thread for their checks and the first decode.
    player->StartSlideWithFolderFiles(std::move(order));
}

void ReleasePref() { g_slidePref.reset(); }

}  // namespace SlideShowMng
