// The start-up's restore of the saved folder viewers. The front window (the last saved one: the
// window that a restore in saved order leaves in front) is built and shown first, inside the
// start-up; the others wait until it was first exposed, so that it paints before them, and then
// come one per turn of the event loop, in their saved order. Each takes its saved place in the
// registry (before the front viewer, so the next save keeps the order) and is shown behind the
// window in front at that moment, so the front window stays in front.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "platform/WindowOrder.h"
#include "settings/DictionaryServices.h"
#include "viewers/FolderViewerMngState.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerStatusTable.h"

namespace FolderViewerMng {
namespace {

// How long the others wait for the front window's first exposure before they come anyway (a
// window system that never exposes it, such as a minimised start).
constexpr int kExposeWaitMs = 300;

void RestoreFailed() {
    ErrMng::LogError(QStringLiteral("ViewerMng(Folder)"), QStringLiteral("保存された一覧ビューアの復元に失敗しました"));
}

// Whether the window system stacks this program's windows (an offscreen or minimal one has no
// stacking and warns at each raise).
bool CanStack() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// One saved entry as its archive; false for a damaged one (logged). A value that is no text gives
// a null archive, which restores a viewer on its defaults.
bool DecodeEntry(const Variant& value, DictionaryPtr& archive) {
    archive.reset();
    if (value.VarType() != Variant::TypeString) return true;
    try {
        archive = DictionaryServices::Dictionary_InitDictWithArchive(ViewerStatusTable::ArchiveBytes(value.StringValue()));
        return true;
    } catch (const RuntimeException&) {
        RestoreFailed();
        return false;
    }
}

// A new viewer on the archive; null (closed, logged) when its window cannot show it. With
// behind, the window is shown without taking the activation and the window in front before it
// is put back in front.
ViewerPtr RestoreOne(const DictionaryPtr& archive, bool behind) {
    const ViewerPtr viewer = ViewerInterface::New();
    QPointer<QWidget> front;
    bool frontActive = false;
    ViewerBaseWindow* window = viewer->ViewerWindow();
    if (behind) {
        if (WindowOrder::WindowCount() > 0) front = WindowOrder::Window(0);
        frontActive = front && front->isActiveWindow();
        if (window) window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    }
    const bool restored = viewer->SetArchiveViewer(archive);
    if (behind && window && !viewer->IsClosed()) window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (!restored) {
        viewer->Close();
        RestoreFailed();
        return nullptr;
    }
    if (front && front != window && front->isVisible()) {
        if (CanStack()) front->raise();
        if (frontActive) front->activateWindow();
        WindowOrder::BringToFront(front);
    }
    return viewer;
}

// Sees the front window's first exposure.
class ExposeGate : public QObject {
public:
    std::function<void()> exposed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed() && exposed) exposed();
        }
        return false;
    }
};

class PendingRestore;
std::shared_ptr<PendingRestore>& PendingSlot();

class PendingRestore : public std::enable_shared_from_this<PendingRestore> {
public:
    std::vector<DictionaryPtr> archives;  // the entries before the front one, in saved order
    std::weak_ptr<ViewerInterface> front;

    // Waits for the front window's first exposure (or the wait's end), then restores the rest.
    void Arm() {
        const ViewerPtr viewer = front.lock();
        QWidget* window = viewer ? viewer->ViewerWindow() : nullptr;
        QWindow* handle = window && window->isVisible() ? window->windowHandle() : nullptr;
        if (!handle || handle->isExposed()) {
            PostStart();
            return;
        }
        m_gate = std::make_unique<ExposeGate>();
        m_gate->exposed = [weak = weak_from_this()] {
            if (const std::shared_ptr<PendingRestore> self = weak.lock()) self->PostStart();
        };
        m_gateWindow = handle;
        handle->installEventFilter(m_gate.get());
        QTimer::singleShot(kExposeWaitMs, QCoreApplication::instance(), [weak = weak_from_this()] {
            if (const std::shared_ptr<PendingRestore> self = weak.lock()) self->PostStart();
        });
    }

    // Restores the next entry; false when none is left.
    bool Step() {
        if (m_next >= archives.size()) return false;
        const DictionaryPtr archive = std::move(archives[m_next++]);
        try {
            if (const ViewerPtr viewer = RestoreOne(archive, true)) Place(viewer);
        } catch (...) {
            // A window that fails to build leaves the others to come.
            RestoreFailed();
        }
        return m_next < archives.size();
    }

    ~PendingRestore() { Ungate(); }

private:
    // Posted, so that the exposure's paint ends before the next window is built.
    void PostStart() {
        if (m_started) return;
        m_started = true;
        Ungate();
        PostStep();
    }
    void PostStep() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = weak_from_this()] {
                const std::shared_ptr<PendingRestore> self = weak.lock();
                if (!self) return;
                if (self->Step())
                    self->PostStep();
                else if (PendingSlot() == self)
                    PendingSlot().reset();
            },
            Qt::QueuedConnection);
    }
    // Registered at the end by its making: moved in front of the front viewer.
    void Place(const ViewerPtr& viewer) {
        const ViewerPtr frontViewer = front.lock();
        if (!frontViewer) return;
        std::vector<ViewerPtr>& list = Detail::ViewerList();
        const auto at = std::find(list.begin(), list.end(), viewer);
        if (at == list.end()) return;
        list.erase(at);
        const auto before = std::find(list.begin(), list.end(), frontViewer);
        list.insert(before, viewer);
    }
    void Ungate() {
        if (m_gateWindow && m_gate) m_gateWindow->removeEventFilter(m_gate.get());
        m_gateWindow = nullptr;
    }

    size_t m_next = 0;
    bool m_started = false;
    std::unique_ptr<ExposeGate> m_gate;
    QPointer<QWindow> m_gateWindow;
};

std::shared_ptr<PendingRestore>& PendingSlot() {
    static std::shared_ptr<PendingRestore> pending;
    return pending;
}

}  // namespace

namespace Detail {
void RestoreSavedViewers(const DictionaryPtr& saved) {
    DropPendingRestore();
    std::vector<DictionaryPtr> archives;
    std::vector<bool> usable;
    for (int32_t i = 0; i < saved->Count(); ++i) {
        DictionaryPtr archive;
        usable.push_back(DecodeEntry(saved->ValueAt(i), archive));
        archives.push_back(std::move(archive));
    }
    // The front viewer: the last entry that restores; entries after it failed.
    ViewerPtr front;
    size_t rest = archives.size();
    while (rest > 0 && !front) {
        --rest;
        if (usable[rest]) front = RestoreOne(archives[rest], false);
    }
    auto pending = std::make_shared<PendingRestore>();
    for (size_t i = 0; i < rest; ++i)
        if (usable[i]) pending->archives.push_back(std::move(archives[i]));
    if (pending->archives.empty()) return;
    pending->front = front;
    PendingSlot() = pending;
    pending->Arm();
}

void DropPendingRestore() { PendingSlot().reset(); }
}  // namespace Detail

bool IsRestoringSavedViewers() { return PendingSlot() != nullptr; }

void FinishRestoringSavedViewers() {
    // Taken out first: the restore must not be resumed by a posted step meanwhile.
    const std::shared_ptr<PendingRestore> pending = std::exchange(PendingSlot(), nullptr);
    if (!pending) return;
    while (pending->Step()) {
    }
}

}  // namespace FolderViewerMng
