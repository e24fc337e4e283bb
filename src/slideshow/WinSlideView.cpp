/*
 * Runs a slide show in one window: files become SlideObj entries in m_data, their pictures are
 * composed at the window's size, and paintEvent draws the current one or a transition frame.
 * Preferences must be set before files are given, because effect, length and colour are copied
 * into each slide as it is listed. StartSlide searches on the calling thread, while StartWith
 * checks and composes on pool threads whose results return to the main thread as queued calls.
 * Keys and the timer lead to SlideGoAtIndex, and FinishSlide ends the show, cancels the workers
 * and closes the window.
 */
#include "slideshow/WinSlideView.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QStringList>
#include <QThreadPool>
#include <QWindow>

#include <algorithm>

#include "commands/MenuAccessors.h"
#include "controls/KeyText.h"
#include "framework/MenuItem.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "framework/InputState.h"
#include "framework/ParallelJobs.h"
#include "framework/TsanAnnotations.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraPickupMng.h"
#include "platform/OSLib.h"
#include "platform/TransitionCatalogue.h"
#include "settings/SpFolders.h"
#include "slideshow/WinSlideCont.h"

namespace {

// A QPointer, because the window deletes itself when closed: the pointer then reads null and the
// next Instance call makes a new window.
QPointer<WinSlideView> g_slidePlayer;
const QString kViewSender = QStringLiteral("WinSlideView");
const QString kViewCR = QStringLiteral("\r");

// A RuntimeException carries its text as a QString; for other exceptions what() is read as UTF-8.
QString ViewMessageOf(const std::exception& e) {
    if (const auto* rt = dynamic_cast<const RuntimeException*>(&e)) return rt->Message();
    return QString::fromUtf8(e.what());
}

// Programs: the Mac's "APPL" type, desktop entries, and executable files that are programs (an
// ELF binary or a "#!" script). The execute bit alone makes no program: cards and shares formatted
// FAT, NTFS or SMB give it to every file, pictures included.
bool IsProgramFile(const FolderItem& item) {
    if (item.MacType() == QLatin1String("APPL")) return true;
    const QFileInfo info(item.NativePath());
    // Asked before the execute bit, since a desktop entry counts as a program without it.
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) return true;
    // Files without the execute bit are settled here, so their contents are never read.
    if (!info.isExecutable()) return false;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Four bytes are enough for both signatures. A shorter file gives a shorter head that matches
    // neither, or only the two-byte "#!".
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f" "ELF") || head.startsWith("#!");
}

// Whether a file of the folder becomes a slide: files only, no programs (the existence check is
// the slide list's own).
bool IsSlideCandidate(const FolderItem& item) { return !item.IsNull() && !item.Directory() && !IsProgramFile(item); }

QRect ViewPrimaryScreen() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

WinSlideView* WinSlideView::Instance() {
    if (!g_slidePlayer) g_slidePlayer = new WinSlideView();
    return g_slidePlayer;
}

// Null when no player exists; unlike Instance it never creates one.
WinSlideView* WinSlideView::Existing() { return g_slidePlayer; }

// Sets up a hidden window and its callbacks. WA_OpaquePaintEvent tells Qt not to clear the
// background, so paintEvent has to cover every pixel itself.
WinSlideView::WinSlideView() : FadingWindow(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("タヴラスライドショー"));
    resize(543, 371);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // Without tracking, move events arrive only while a button is held, and a press already ends
    // the show, so the palette could not be called up with the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_timer.Action = [this] { TimerSlideCont_Action(); };
    // m_data gets its pictures through this callback, so every move to a slide first looks for one
    // composed ahead.
    m_data.Opener = [this](int32_t index, const SlideObj& slide, QSize size) { return OpenPrepared(index, slide, size); };
    AddMenuHandlers();
}

void WinSlideView::AddMenuHandlers() {
    m_handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    // The show hides the menu bar: the window itself carries the keys of the items a show answers
    // to, the menu's own items, so that a key runs the command the menu would run.
    try {
        for (QAction* item : {static_cast<QAction*>(FileClose()), static_cast<QAction*>(FileQuit())})
            if (item) addAction(item);
    } catch (const std::exception& e) {
        // A failure here costs only the shortcuts; the window is still usable, so it is logged and
        // not raised.
        ErrMng::LogError(kViewSender, QStringLiteral("AddMenuHandlers") + kViewCR + ViewMessageOf(e));
    }
}

void WinSlideView::EnableMenuItems() {
    if (MenuItem* item = FileClose()) item->setEnabled(true);
}

bool WinSlideView::_FileClose_Action() {
    FinishSlide(0);
    return false;
}

WinSlideView::~WinSlideView() {
    // Workers share ownership of the flag, so they can still read it after the window is gone.
    if (m_prepareCancel) m_prepareCancel->store(true, std::memory_order_relaxed);
    StopEffect();
    // The QPointer is cleared only later, in the base class destructor. Clearing it here keeps
    // Existing and Instance from returning a half-destroyed window.
    if (g_slidePlayer == this) g_slidePlayer = nullptr;
}

QSize WinSlideView::ShowSize() const { return size(); }

// Reads the settings into the window's fields. A dictionary without the class key is ignored and
// the fields keep their values; a missing single key throws, which ends the show with status 3.
void WinSlideView::SetSlidePreferences(const DictionaryPtr& dict) {
    if (!dict || !dict->HasKey(QStringLiteral("Class:SlideShowMng"))) return;
    try {
        auto need = [&](const char* key) {
            const QString k = QString::fromUtf8(key);
            if (!dict->HasKey(k)) throw KeyNotFoundException(k);
            return dict->Value(k);
        };
        // Any text other than "Auto", in whatever case, means a manual show.
        Auto = need("NextPic").StringValue().compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0;
        DoLoop = need("Loop").BooleanValue();
        if (need("IsBGM").BooleanValue()) {
            const QString path = need("BGMFile").StringValue();
            if (!path.isEmpty()) m_bgmFile = path;
        }
        SlideInWindow = need("InWindow").BooleanValue();
        // The window frame, kept on the available screen.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const int top = need("Position:Top").Int32Value();
        const int left = need("Position:Left").Int32Value();
        // The inner max keeps the upper bound at 64 or more, because std::clamp is undefined when
        // its bounds are reversed. A stored width of 3000 on a 1920 wide area becomes 1920.
        const int w = std::clamp(need("Position:Width").Int32Value(), 64, std::max(64, avail.width()));
        const int h = std::clamp(need("Position:Height").Int32Value(), 64, std::max(64, avail.height()));
        // QRect::right is left + width - 1, hence the + 1. On an area from 0 to 1919 a window 543
        // wide can start at 1377 at most; a window wider than the area starts at its left edge.
        move(std::clamp(left, avail.left(), std::max(avail.left(), avail.right() + 1 - w)),
             std::clamp(top, avail.top(), std::max(avail.top(), avail.bottom() + 1 - h)));
        resize(w, h);
        WaitSec = need("Interval").DoubleValue();
        EffLen = need("EffLen").DoubleValue();
        EffID = need("EffID").Int32Value();
        SlideBackColor = need("BackColor").ColorValue();
    } catch (const std::exception& e) {
        ErrMng::Error(QStringLiteral("SetSlidePreferences") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
    }
}

// Lists the folder's files as slides on the calling thread. Returns true when nothing was added,
// which covers an empty folder and a failure, and false once at least one slide is in the list.
bool WinSlideView::SetSlideWithTavraFolder(const TavraFolderPtr& folder) {
    if (!folder || folder->Count() == 0) return true;
    try {
        // An EffLen of 2.5 gives 150 ticks; 0 stands for 90, the same as 1.5 would give.
        const int32_t ticks = EffLen == 0 ? 90 : int32_t(EffLen * 60);
        PrSelectionList.clear();
        bool none = true;
        QStringList rows;  // handed to the pop-up at once: a row at a time costs a model change each
        const int32_t n = folder->Count();
        // The folder counts its contents from 1, unlike the slide list, which starts at 0.
        for (int32_t i = 1; i <= n; ++i) {
            const TavraFilePtr f = folder->GetContentsAtNum(i);
            if (!f) continue;
            const FolderItem item = f->GetFolderItem();
            if (!IsSlideCandidate(item)) continue;
            // One pop-up row per slide added, so that row i is slide i.
            if (!m_data.AddSlideObj(item, EffID, ticks, PrGetColor())) {
                none = false;
                rows << item.Name();
            }
        }
        if (!rows.isEmpty()) WinSlideCont::Instance()->PopPicName_AddRows(rows);
        return none;
    } catch (const std::exception& e) {
        ErrMng::Error(QStringLiteral("SetSlideWithFolder") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
        return true;
    }
}

// Fixes the size the slides are composed for, before the window is shown. In a window that is its
// present size; otherwise the window is laid over the primary screen first.
QSize WinSlideView::PlaceForShow() {
    if (SlideInWindow) return size();
    const QRect screen = ViewPrimaryScreen();
    // windowHandle is null until the native window exists, and setScreen needs it.
    if (windowHandle() == nullptr) create();
    if (QScreen* s = QGuiApplication::primaryScreen()) windowHandle()->setScreen(s);
    setGeometry(screen);
    return screen.size();
}

// Starts a show from slides already listed, for instance by SetSlideWithTavraFolder. Slides that
// do not open are skipped: if 0 and 1 fail, the loop stops with slide 2 as the current one. If
// none opens, BeginShow receives a null picture and ends the show.
void WinSlideView::StartSlide() {
    try {
        const QSize show = PlaceForShow();
        // From here on resizeEvent composes the slide again and brings up the palette.
        m_started = true;
        QImage pic = m_data.OpenSObjListPicAtIndex(0, show.width(), show.height());
        while (pic.isNull() && !m_data.EOL())
            pic = m_data.OpenSObjListPicAtIndex(m_data.NowSObjIndex() + 1, show.width(), show.height());
        BeginShow(pic);
    } catch (const std::exception& e) {
        ErrMng::Error(QStringLiteral("WinSlideView:StartSlideWithInterval") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
    }
}

// The common start of both ways into a show. The current index of m_data must already stand on the
// slide that pic shows, because prefetching starts from it.
void WinSlideView::BeginShow(const QImage& pic) {
    if (!pic.isNull()) m_display = pic;
    // Seconds to milliseconds: 3.5 becomes 3500.
    m_timer.SetPeriod(int32_t(WaitSec * 1000));
    m_timer.SetMode(Auto ? 1 : 0);
    if (!m_bgmFile.isEmpty()) WinSlideCont::Instance()->PlayMusic(m_bgmFile);
    WinSlideCont::Instance()->PopPicName_SetListIndex(0);
    if (!pic.isNull()) {
        if (SlideInWindow) Show();
        else {
            Show();
            showFullScreen();
        }
        // The palette stays above the player, also above a full-screen one.
        if (WinSlideCont* palette = WinSlideCont::Existing()) palette->KeepAbovePlayer();
        PrefetchAround(m_data.NowSObjIndex());
        update();
    } else {
        // Status 1: no slide of the list could be opened.
        FinishSlide(1);
    }
}

// A file of StartSlideWithFiles's list: a folder's file, whose item is asked for on the worker
// (aliases followed: a look at the disk), or a file item.
struct WinSlideView::ShowFile {
    // Null for a plain file item; Item then returns the stored one.
    TavraFilePtr file;
    FolderItem item;
    FolderItem Item() const { return file ? file->GetFolderItem() : item; }
};

// What the worker of StartSlideWithFiles hands back: the slides it listed up to the first of the
// whole list that opens, their pop-up rows, that slide's index and picture (index -1: none opens)
// and the files it did not reach.
struct WinSlideView::Preparation {
    std::vector<SlideObjPtr> slides;
    QStringList rows;
    // Counts from the start of the whole slide list, so with three slides listed earlier the first
    // new one is 3.
    int32_t first = -1;
    QImage picture;
    std::vector<ShowFile> rest;
    QString failure;  // what the worker raised; the show then ends with status 3
};

namespace {

// The slide a file of StartSlideWithFiles's list becomes, or null (the checks of
// SetSlideWithTavraFolder and of the slide list: several system calls a file).
SlideObjPtr CheckedSlide(const FolderItem& item, int32_t effect, int32_t ticks, Color back) {
    if (!IsSlideCandidate(item)) return nullptr;
    auto slide = std::make_shared<SlideObj>(item, effect, ticks, back);
    return slide->PicF.IsNull() ? nullptr : slide;  // gone
}

// Slides and rows listed per turn of the event loop: a QComboBox row costs a few microseconds,
// so a part stays a few milliseconds even on a loaded machine.
constexpr size_t kRowsPerTurn = 1000;
// Files a pool thread checks at a time, and the pool threads that help this worker: the checks
// wait on the file system more than they compute, and the show's first paints want the cores.
constexpr int kFilesPerPart = 128;
constexpr int kCheckHelpers = 2;

}  // namespace

void WinSlideView::StartSlideWithFiles(std::vector<FolderItem> files) {
    std::vector<ShowFile> list;
    list.reserve(files.size());
    for (FolderItem& item : files) list.push_back(ShowFile{nullptr, std::move(item)});
    StartWith(std::move(list));
}

// Null entries are dropped here, as Item would otherwise fall back to an empty item. The files'
// own items are not asked for yet; that happens on the worker.
void WinSlideView::StartSlideWithFolderFiles(std::vector<TavraFilePtr> files) {
    std::vector<ShowFile> list;
    list.reserve(files.size());
    for (TavraFilePtr& file : files)
        if (file) list.push_back(ShowFile{std::move(file), FolderItem()});
    StartWith(std::move(list));
}

// Finds the first slide that opens on a pool thread, so the window stays responsive, and passes
// the result to TakePreparation. A call during a running preparation, or with no files, does
// nothing and emits no signal.
void WinSlideView::StartWith(std::vector<ShowFile> files) {
    try {
        if (m_preparing || files.empty()) return;
        const QSize show = PlaceForShow();
        const int32_t ticks = EffLen == 0 ? 90 : int32_t(EffLen * 60);
        PrSelectionList.clear();
        // The slides already listed come first in the show: the worker tries them first too.
        std::vector<std::pair<FolderItem, Color>> earlier;
        // Copies, because the worker must not read SObjList while the main thread may change it.
        for (const SlideObjPtr& slide : m_data.SObjList) earlier.emplace_back(slide->PicF, slide->BackColor);
        m_preparing = true;
        // A new flag for each preparation: once set it stays set, so a late result of a cancelled
        // run can never be taken for the present one.
        m_prepareCancel = std::make_shared<std::atomic<bool>>(false);
        // Followed only in the queued call on the main thread, where the window is also deleted;
        // the worker merely carries it along.
        const QPointer<WinSlideView> self(this);
        // Everything the worker needs is captured by value here, so that it reads no field of the
        // window.
        auto work = [self, files = std::move(files), earlier = std::move(earlier), cancel = m_prepareCancel, show,
                     effect = EffID, ticks, back = PrGetColor(), budget = OSLib::PixelBudget()]() mutable {
            Preparation prepared;
            try {
                auto compose = [&](const FolderItem& file, Color colour) {
                    return SlideData::ComposeSlide(file, colour, show.width(), show.height(), budget, cancel.get());
                };
                // The first slide that opens, tried in order as StartSlide tries them; the files are
                // checked only as far as that slide (and at least one slide of the list: without
                // one there is no show).
                for (size_t i = 0; i < earlier.size() && prepared.first < 0; ++i) {
                    // A cancelled worker leaves without handing anything back; the window that set
                    // the flag is already ending.
                    if (cancel->load(std::memory_order_relaxed)) return;
                    QImage picture = compose(earlier[i].first, earlier[i].second);
                    if (!picture.isNull()) {
                        prepared.first = int32_t(i);
                        prepared.picture = std::move(picture);
                    }
                }
                size_t walked = 0;
                // Example without earlier slides: a program, a broken picture, a good one and 97
                // more files. The program is dropped, the broken picture becomes slide 0 and the
                // good one slide 1, so first is 0 + 2 - 1 = 1, walked is 3 and 97 files go to
                // rest.
                for (; walked < files.size() && (prepared.first < 0 || prepared.slides.empty()); ++walked) {
                    if (cancel->load(std::memory_order_relaxed)) return;
                    const SlideObjPtr slide = CheckedSlide(files[walked].Item(), effect, ticks, back);
                    if (!slide) continue;
                    prepared.slides.push_back(slide);
                    prepared.rows << slide->PicF.Name();
                    // An earlier slide already opened, so this one is listed without composing its
                    // picture.
                    if (prepared.first >= 0) continue;
                    QImage picture = compose(slide->PicF, slide->BackColor);
                    if (!picture.isNull()) {
                        prepared.first = int32_t(earlier.size() + prepared.slides.size() - 1);
                        prepared.picture = std::move(picture);
                    }
                }
                prepared.rest.assign(std::make_move_iterator(files.begin() + std::ptrdiff_t(walked)),
                                     std::make_move_iterator(files.end()));
            } catch (const std::exception& e) {
                // Throws away what was collected so far, so that a failure never arrives together
                // with half a list.
                prepared = Preparation();
                prepared.failure = ViewMessageOf(e);
            }
            if (cancel->load(std::memory_order_relaxed)) return;
            // Marked for the thread sanitizer: Qt's pool and event queue hand over under locks it
            // cannot see.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                TsanAnnotations::HandOver([self, cancel, prepared = std::move(prepared)]() mutable {
                    // Asked again on the main thread, since the show may have ended or the window
                    // gone while the call was queued. The call is posted to the application object
                    // because the window could be deleted while the worker posts.
                    if (!self || cancel->load(std::memory_order_relaxed)) return;
                    self->TakePreparation(std::move(prepared));
                }),
                Qt::QueuedConnection);
        };
        QThreadPool::globalInstance()->start(TsanAnnotations::HandOver(std::move(work)));
    } catch (const std::exception& e) {
        m_preparing = false;
        ErrMng::Error(QStringLiteral("WinSlideView:StartSlideWithInterval") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
    }
}

// Main thread half of StartWith: appends the slides found, makes the first that opens the current
// one and begins the show. The unchecked files go on to CheckRest; m_preparing stays set until
// EndPreparation, so no second start can come in between.
void WinSlideView::TakePreparation(Preparation prepared) {
    try {
        // Thrown to share the error path below, which reports it and ends the show with status 3.
        if (!prepared.failure.isEmpty()) throw RuntimeException(prepared.failure);
        if (!SlideShowFinished && !prepared.slides.empty()) {
            m_data.SObjList.insert(m_data.SObjList.end(), prepared.slides.begin(), prepared.slides.end());
            // One pop-up row per slide added, so that row i is slide i.
            WinSlideCont::Instance()->PopPicName_AddRows(prepared.rows);
            m_started = true;
            // Where StartSlide's search for the first slide that opens stops.
            m_data.GetSObjAtIndex(prepared.first >= 0 ? prepared.first : m_data.GetSObjCount() - 1);
            // Without a slide that opens the worker has walked every file: the show ends here.
            const bool more = prepared.first >= 0 && !prepared.rest.empty();
            // Set before the show begins, so that a move past the last listed slide waits for more
            // slides and does not end the show.
            m_listing = more;
            BeginShow(prepared.picture);
            if (more) {
                // A slot connected to ShowStarted may delete the window, so no member is touched
                // until the pointer has been tested.
                const QPointer<WinSlideView> self(this);
                emit ShowStarted();
                if (!self) return;
                if (SlideShowFinished) {
                    EndPreparation(false);  // closed as it started
                    return;
                }
                CheckRest(std::move(prepared.rest));
                return;
            }
        }
    } catch (const std::exception& e) {
        ErrMng::Error(QStringLiteral("WinSlideView:StartSlideWithInterval") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
    }
    // Reached when nothing is left to check, when no slide was found and after a failure; each of
    // these is announced with ShowPrepared.
    EndPreparation();
}

// Checks the remaining files on pool threads while the show already runs, and hands the slides
// over in one piece to TakeRest. Pictures are not composed here, only listed.
void WinSlideView::CheckRest(std::vector<ShowFile> files) {
    const QPointer<WinSlideView> self(this);
    const int32_t ticks = EffLen == 0 ? 90 : int32_t(EffLen * 60);
    auto work = [self, files = std::move(files), cancel = m_prepareCancel, effect = EffID, ticks, back = PrGetColor()] {
        std::vector<SlideObjPtr> slides;
        QStringList rows;
        QString failure;
        try {
            // Rounds up: 300 files give 427 / 128 = 3 parts, of 128, 128 and 44 files.
            const int parts = int((files.size() + kFilesPerPart - 1) / kFilesPerPart);
            // One result list per part: threads never write to the same one, so no lock is needed,
            // and joining them by part number keeps the order of the files.
            std::vector<std::vector<SlideObjPtr>> found(static_cast<size_t>(parts));
            ParallelJobs::RunShared(parts, kCheckHelpers, [&](int part) {
                // After a cancel the remaining parts end at once; their gaps do not matter, as the
                // whole result is dropped below.
                if (cancel->load(std::memory_order_relaxed)) return;
                const size_t from = size_t(part) * kFilesPerPart;
                const size_t to = std::min(files.size(), from + kFilesPerPart);
                for (size_t i = from; i < to; ++i)
                    if (SlideObjPtr slide = CheckedSlide(files[i].Item(), effect, ticks, back))
                        found[size_t(part)].push_back(std::move(slide));
            });
            for (std::vector<SlideObjPtr>& part : found)
                for (SlideObjPtr& slide : part) {
                    // The name is taken before the slide is moved away. Rows and slides grow
                    // together, so both have the same index.
                    rows << slide->PicF.Name();
                    slides.push_back(std::move(slide));
                }
        } catch (const std::exception& e) {
            slides.clear();
            rows.clear();
            failure = ViewMessageOf(e);
        }
        if (cancel->load(std::memory_order_relaxed)) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            TsanAnnotations::HandOver([self, cancel, slides = std::move(slides), rows = std::move(rows), failure]() mutable {
                if (!self || cancel->load(std::memory_order_relaxed)) return;
                self->TakeRest(std::move(slides), std::move(rows), failure);
            }),
            Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start(TsanAnnotations::HandOver(std::move(work)));
}

void WinSlideView::TakeRest(std::vector<SlideObjPtr> slides, QStringList rows, const QString& failure) {
    try {
        if (!failure.isEmpty()) throw RuntimeException(failure);
        m_rest = std::move(slides);
        m_restRows = std::move(rows);
        m_restListed = 0;
        ListRest();
    } catch (const std::exception& e) {
        m_listing = false;
        ErrMng::Error(QStringLiteral("WinSlideView:StartSlideWithInterval") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
        EndPreparation();
    }
}

// Appends the checked slides in portions, one per turn of the event loop, so that keys, timer and
// paints run in between. 2500 slides take three turns: 1000, 1000 and 500.
void WinSlideView::ListRest() {
    if (SlideShowFinished) {
        EndPreparation(false);  // closed while listing
        return;
    }
    try {
        const size_t to = std::min(m_rest.size(), m_restListed + kRowsPerTurn);
        const int32_t count = m_data.GetSObjCount();
        // At the last slide listed the end mark was set; it moves with the list.
        const bool atLast = m_data.NowSObjIndex() == count - 1;
        if (to > m_restListed) {
            m_data.SObjList.insert(m_data.SObjList.end(), m_rest.begin() + std::ptrdiff_t(m_restListed),
                                   m_rest.begin() + std::ptrdiff_t(to));
            WinSlideCont::Instance()->PopPicName_AddRows(m_restRows.mid(qsizetype(m_restListed), qsizetype(to - m_restListed)));
            m_restListed = to;
            if (atLast) {
                // Selects the same slide again, only so that m_data works out its end mark against
                // the longer list.
                m_data.GetSObjAtIndex(count - 1);
                // Until now the slide after this one was missing, so nothing, or slide 0 when
                // looping, was opened ahead.
                PrefetchAround(count - 1);
            }
        }
        const bool done = m_restListed >= m_rest.size();
        // Must come before the loop below: with m_listing still set, SlideGoNext at the end of the
        // list would count the move as waiting again, and the loop would never finish.
        if (done) m_listing = false;
        // Makes up for moves asked for while the next slide was not listed. Before the last
        // portion they run only as far as slides exist; after it they all run, so that a surplus
        // move can end the show or wrap round.
        while (m_nextWaiting > 0 && !SlideShowFinished && (done || m_data.NowSObjIndex() + 1 < m_data.GetSObjCount())) {
            // Counted down before the call, because SlideGoNext may raise the count again when it
            // runs into the listed end.
            --m_nextWaiting;
            SlideGoNext();
        }
        if (SlideShowFinished) {
            EndPreparation(false);  // a move on ended the show
            return;
        }
        if (!done) {
            // Queued with the window as context, so Qt drops the call if the window is destroyed
            // first.
            QMetaObject::invokeMethod(this, [this] { ListRest(); }, Qt::QueuedConnection);
            return;
        }
    } catch (const std::exception& e) {
        m_listing = false;
        ErrMng::Error(QStringLiteral("WinSlideView:StartSlideWithInterval") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
    }
    EndPreparation();
}

// Returns the listing state to idle. Callers pass false when the show has already ended, and
// ShowPrepared is then not emitted.
void WinSlideView::EndPreparation(bool tell) {
    m_preparing = false;
    m_listing = false;
    m_nextWaiting = 0;
    m_rest.clear();
    m_restRows.clear();
    m_restListed = 0;
    m_prepareCancel.reset();
    // Last, with all fields already reset: a slot may start another preparation or delete the
    // window.
    if (tell) emit ShowPrepared();
}

// With five slides and looping, 5 becomes 0, but -1 stays -1: stepping back from the first slide
// does not wrap to the last.
int32_t WinSlideView::WrappedIndex(int32_t index) const {
    const int32_t n = m_data.GetSObjCount();
    return (DoLoop && n > 0) ? index % n : index;  // C++'s remainder takes the sign of the index
}

// Called by m_data for each picture it opens. If none was prepared for this index and size, the
// slide is composed here, and the caller waits for it.
QImage WinSlideView::OpenPrepared(int32_t index, const SlideObj& slide, QSize size) {
    QImage picture;
    if (m_prefetch.Take(index, size, picture)) return picture;
    return SlideData::ComposeSlide(slide.PicF, slide.BackColor, size.width(), size.height(), OSLib::PixelBudget());
}

// Has the next slide composed in the background and lets go of those that are neither current nor
// next. Only the forward direction is prepared.
void WinSlideView::PrefetchAround(int32_t index) {
    const int32_t n = m_data.GetSObjCount();
    if (n == 0) return;
    int32_t next = index + 1;
    // After the last slide comes slide 0 when looping, otherwise nothing, marked by -1.
    if (next >= n) next = DoLoop ? 0 : -1;
    m_prefetch.KeepOnly(index, next);
    if (next < 0) return;
    const SlideObjPtr slide = n > next ? m_data.SObjList[size_t(next)] : nullptr;
    if (!slide || slide->PicF.IsNull()) return;
    int32_t code = slide->EffectID;
    // A random effect is drawn only when the slide is not yet held. Later calls for the same slide
    // reuse the stored code, so the transition shown is the one prepared.
    if (!m_prefetch.Has(next)) {
        code = TransitionCatalogue::ResolveRandom(code, QRandomGenerator::global()->generate());
        if (code != slide->EffectID) m_resolvedCode[next] = code;
    } else if (auto it = m_resolvedCode.find(next); it != m_resolvedCode.end()) {
        code = it->second;
    }
    m_prefetch.Request(next, slide->PicF, slide->BackColor, ShowSize(), code);
}

// Ends a running transition at once. m_display already holds the new slide by then, so the next
// paint shows it whole.
void WinSlideView::StopEffect() {
    if (m_effMaker) {
        m_effMaker->Stop();
        m_effMaker->SetMode(0);
        // Deletion is put off to the event loop, so that a call of the maker still on the stack
        // can return.
        m_effMaker->deleteLater();
    }
    m_effMaker = nullptr;
    m_showing.reset();
}

// Moves to a slide, with its transition if it has one. Returns true only when the picture does not
// open, which tells the callers to try the following one; an exception or a failed effect returns
// false and so stops their search.
bool WinSlideView::SlideGoAtIndex(int32_t index) {
    try {
        StopEffect();
        index = WrappedIndex(index);
        WinSlideCont::Instance()->PopPicName_SetListIndex(index);
        const QSize show = ShowSize();
        const QImage pic = m_data.OpenSObjListPicAtIndex(index, show.width(), show.height());
        // The index has moved although nothing is shown, so the caller's next step goes on from
        // here.
        if (pic.isNull()) return true;
        const SlideObjPtr slide = m_data.GetSObjAtIndex(m_data.NowSObjIndex());
        int32_t code = slide ? slide->EffectID : 0;
        if (auto it = m_resolvedCode.find(m_data.NowSObjIndex()); it != m_resolvedCode.end()) {
            code = it->second;  // a random code, picked when the slide was opened ahead
            // Used once, so that a looping show draws a new random effect on the next round.
            m_resolvedCode.erase(it);
        }
        // Code 0 means no transition, and without a picture on show there is nothing to start one
        // from: the slide is replaced directly.
        if (code == 0 || m_display.isNull()) {
            m_display = pic;
            update();
            if (WaitSec != 0) m_timer.SetMode(1);
        } else {
            const QTEffectSequencePtr seq = MakeQTEffectObj(m_display, pic, code, 1000);
            // MakeQTEffectObj has already ended the show; false keeps the caller from trying
            // further slides.
            if (!seq) return false;
            // During a transition the wait is not started here: the timer is handed to the maker
            // instead, or null when there is no wait.
            m_effMaker = new SlideEffectMaker(this, seq, 1000, slide->EffectLengthMillSec,
                                              WaitSec != 0 ? &m_timer : nullptr, this);
            m_showing = seq;
            // Set only after the sequence has taken the old picture. While m_showing is set,
            // paintEvent draws the sequence and not this one.
            m_display = pic;
        }
        PrefetchAround(m_data.NowSObjIndex());
        return false;
    } catch (const std::exception&) {
        ErrMng::LogError(kViewSender, QStringLiteral("SlideAtIndex"));
        return false;
    }
}

// Builds the transition between two pictures. On failure it reports the error, ends the show with
// status 3 and returns null.
QTEffectSequencePtr WinSlideView::MakeQTEffectObj(const QImage& a, const QImage& b, int32_t code, int32_t frames) {
    try {
        const QTEffectPtr effect = code == TransitionCatalogue::kCrossFade ? GetQTCrossFadeEffect() : GetQTSMPTEEffect(code);
        return std::make_shared<QTEffectSequence>(effect, a, b, frames);
    } catch (const std::exception& e) {
        ErrMng::Error(QStringLiteral("MakeQTEffectObj.") + kViewCR + ViewMessageOf(e) + kViewCR +
                      QStringLiteral("メモリ不足が疑われます。可能であればメモリの割り当てを増やしてみて下さい。") + kViewCR +
                      QStringLiteral("*一旦終了されることを強く推薦します。*"));
        FinishSlide(3);
        return nullptr;
    }
}

void WinSlideView::SlideGoNext() {
    try {
        // On the last slide listed so far the move is only counted; ListRest carries it out once
        // more slides are there.
        if (m_listing && m_data.NowSObjIndex() + 1 >= m_data.GetSObjCount()) {
            ++m_nextWaiting;  // the next slide is not listed yet
            return;
        }
        if (m_data.EOL() && !DoLoop) {
            FinishSlide(0);
            return;
        }
        // Each slide is tried once: with looping and no slide that opens, the show ends.
        const int32_t n = m_data.GetSObjCount();
        bool failed = true;
        // Example with three slides, looping, from slide 2: slide 0 is tried first and, if it does
        // not open, slide 1. After three failures every slide has had its turn, the current one
        // included.
        for (int32_t tries = 0; tries < std::max(n, 1); ++tries) {
            failed = SlideGoAtIndex(m_data.NowSObjIndex() + 1);
            // The key state is read directly because this loop handles no events: while it skips
            // many slides that do not open, a key press would not reach keyPressEvent.
            if (InputState::Current().IsKeyDown(Qt::Key_Escape)) {
                FinishSlide(2);
                return;
            }
            if (!failed || SlideShowFinished) break;
            if (m_listing && m_data.NowSObjIndex() + 1 >= m_data.GetSObjCount()) {
                ++m_nextWaiting;
                return;
            }
            if (m_data.EOL() && !DoLoop) break;
        }
        if (SlideShowFinished) return;
        // When looping, no slide opened at all, which is status 1. Otherwise the slides after the
        // current one simply ran out, a normal end.
        if (failed) FinishSlide(DoLoop ? 1 : 0);
    } catch (const std::exception& e) {
        ErrMng::LogError(kViewSender, QStringLiteral("SlideNext") + kViewCR + ViewMessageOf(e));
    }
}

// Steps back over slides that do not open until one does or the start of the list is reached.
// Unlike SlideGoNext it does not end the show when it finds none.
void WinSlideView::SlideGoBack() {
    try {
        bool failed = true;
        do {
            failed = SlideGoAtIndex(m_data.NowSObjIndex() - 1);
        } while (failed && !m_data.SOL() && !SlideShowFinished);
    } catch (const std::exception&) {
        ErrMng::LogError(kViewSender, QStringLiteral("SlideBack"));
    }
}

// Switches between automatic and manual. Stopping leaves the timer alone, as its action checks
// Auto; starting needs a wait above 0 and begins a new one.
void WinSlideView::SlideStop_Start() {
    try {
        if (Auto) {
            Auto = false;
        } else if (WaitSec > 0) {
            Auto = true;
            m_timer.SetMode(1);
        }
    } catch (const std::exception& e) {
        ErrMng::Error(QStringLiteral("SlideStop/Start") + kViewCR + ViewMessageOf(e));
        FinishSlide(3);
    }
}

void WinSlideView::TimerSlideCont_Action() {
    try {
        // A firing in mode 2 moves nothing: it only switches to mode 1, and the next firing goes
        // on to the next slide.
        if (m_timer.Mode() == 2) {
            m_timer.SetMode(1);
            return;
        }
        // The timer can also run in a manual show, since SlideGoAtIndex starts it whenever there
        // is a wait; this check keeps the slide where it is.
        if (Auto) SlideGoNext();
    } catch (const std::exception&) {
        ErrMng::LogError(kViewSender, QStringLiteral("TimerSlideCont:Action"));
    }
}

// Only remembers the file; FinishSlide puts the collected files into the pickup folder when the
// show ends.
void WinSlideView::SelectItem(const FolderItem& file) {
    if (file.IsNull()) return;
    PrSelectionList.push_back(file);
}

// The single way out of a show. Status 0 is a normal end or the user's wish, 1 means that no slide
// opens, 2 is Escape held during the search for the next slide, and 3 is an error.
void WinSlideView::FinishSlide(int32_t status) {
    // Never reset, so one window ends only once, even when closing or an error leads back here.
    if (m_finishing) return;
    m_finishing = true;
    if (m_prepareCancel) m_prepareCancel->store(true, std::memory_order_relaxed);
    try {
        if (!PrSelectionList.empty()) {
            const FolderItem folder = SpFolders::Pickups();
            if (!folder.IsNull() && folder.Exists()) {
                const FolderItem file = folder.Child(QStringLiteral("スライドのピックアップ") + QStringLiteral(".pickup"));
                if (TavraPickUpFolderPtr pickup = TavraPickUpFolder::ForFile(file)) {
                    pickup->MoveFInto(PrSelectionList);
                    TavraPickupMng::OpenWithFolderOpener(file);
                }
            }
        }
        LogMng::AddToLog(QStringLiteral("WinSV"), QStringLiteral("スライドショーはスターテス") + QString::number(status) +
                                                      QStringLiteral("で終了しました。"));
        StopEffect();
        m_timer.SetMode(0);
        m_display = QImage();
        if (WinSlideCont* palette = WinSlideCont::Existing()) palette->StopMusic();
        // Set before close, so that Event_Close does not start another ending. Qt deletes the
        // closed window later, from the event loop, so callers can still read this field after
        // FinishSlide returns.
        SlideShowFinished = true;
        close();
    } catch (const std::exception& e) {
        ErrMng::LogError(kViewSender, QStringLiteral("FinishSlide") + kViewCR + ViewMessageOf(e));
        SlideShowFinished = true;
        // Even when the pickups or the log fail, the window still closes.
        close();
    }
}

void WinSlideView::Event_Close() {
    // Covers a close that did not come through FinishSlide, such as the window's close box.
    if (!SlideShowFinished) FinishSlide(0);
    if (WinSlideCont* palette = WinSlideCont::Existing()) palette->close();
}

void WinSlideView::ShowEffectFrame(const QTEffectSequencePtr& sequence) {
    // Shares ownership, so the frame stays valid until it is painted even if the maker lets go of
    // the sequence.
    m_showing = sequence;
    update();
}

void WinSlideView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage* shown = nullptr;
    // A transition frame goes before the slide, because m_display is already the new slide while
    // the transition runs.
    if (m_showing) shown = &m_showing->Image();
    else if (!m_display.isNull()) shown = &m_display;
    // A slide covers the window: the background is filled only around a picture of another size.
    if (!shown || shown->width() < width() || shown->height() < height())
        p.fillRect(rect(), QColor(SlideBackColor.Red, SlideBackColor.Green, SlideBackColor.Blue));
    if (shown) {
        // Slides are composed opaque (their background colour under the picture): copied, not
        // blended, which makes a full-screen paint a copy of its rows.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), *shown);
    }
    if (m_showing && (!m_effMaker || !m_effMaker->HoldsSequence())) m_showing.reset();  // its last frame is the new slide
}

void WinSlideView::keyPressEvent(QKeyEvent* event) {
    const QString key = FrameworkKeyText(*event);
    // A key without text is ignored and does not move the show on.
    if (key.isEmpty()) return;
    switch (key.at(0).unicode()) {
    case FrameworkKeyCode::Left: SlideGoBack(); break;
    case FrameworkKeyCode::Return: SlideStop_Start(); break;
    case FrameworkKeyCode::Escape: FinishSlide(0); break;
    default: SlideGoNext(); break;
    }
}

void WinSlideView::mousePressEvent(QMouseEvent*) { FinishSlide(0); }

void WinSlideView::mouseMoveEvent(QMouseEvent* event) {
    const QRect screen = ViewPrimaryScreen();
    WinSlideCont* palette = WinSlideCont::Existing();
    if (!palette) return;
    const QPoint at = event->position().toPoint();
    // The lower right corner brings up the palette: full screen on 1920 x 1080 with a palette 300
    // wide, that is x above 1620 and y above 1050.
    if (screen.height() - at.y() < 30 && screen.width() - palette->width() < at.x()) palette->ShowIntoScreen();
}

void WinSlideView::resizeEvent(QResizeEvent* event) {
    FadingWindow::resizeEvent(event);
    // The slide is composed again at the new size, from its file.
    if (m_started && !m_display.isNull() && !SlideShowFinished) {
        // A running transition consists of pictures of the old size, so it is dropped and the new
        // slide shown directly.
        StopEffect();
        const QImage pic = m_data.OpenSObjListPicAtIndex(m_data.NowSObjIndex(), width(), height());
        // If the file can no longer be opened the old picture stays, and paintEvent fills the
        // space around it.
        if (!pic.isNull()) m_display = pic;
        update();
    }
    if (m_started && !SlideShowFinished) WinSlideCont::Instance()->ShowIntoScreen();
}
