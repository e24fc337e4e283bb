#include "foundation/ZuExWinMng.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cmath>
#include <optional>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/WindowTransparentAnimater.h"

namespace {
const QString kZuExWinSender = QStringLiteral("ZuExWindow");

struct Entry {
    QPointer<QWidget> window;
    std::shared_ptr<WindowTransparentAnimater> animator;
};

// Absent until the first registration.
std::optional<std::vector<Entry>>& Registry() {
    static std::optional<std::vector<Entry>> registry;
    return registry;
}

// Entries whose window has been destroyed can never be deregistered by window; drop them.
// The dropped animators go only after the registry is consistent again.
std::vector<Entry> TakeDeadEntries(std::vector<Entry>& entries) {
    std::vector<Entry> dead;
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->window) {
            dead.push_back(std::move(*it));
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return dead;
}

std::vector<Entry>::iterator FindEntry(std::vector<Entry>& entries, QWidget* window) {
    return std::find_if(entries.begin(), entries.end(), [window](const Entry& e) { return e.window.data() == window; });
}

// The window's system handle for messages: its native id, or its address while it has none.
quint64 WindowHandle(QWidget* window) {
    const WId id = window->internalWinId();
    return id ? quint64(id) : quint64(quintptr(window));
}
}  // namespace

namespace ZuExWinMng {

void AppearWindow(QWidget* window) {
    if (!window) return;
    SetWindowAlpha(window, 0);
    window->show();
    // The registry keeps the fade alive.
    WindowTransparentAnimater::Create(window, 0, 1, 1, false);
}

void DisappearWindow(QWidget* window) {
    if (!window) return;
    WindowTransparentAnimater::Create(window, 1, 0, 1, true);
}

void SetWindowAlpha(QWidget* window, float alpha) {
    if (!window || std::isnan(alpha)) return;
    window->setWindowOpacity(qreal(alpha));
}

void On_WindowTransparentAnimator_Open(const std::shared_ptr<WindowTransparentAnimater>& animator, QWidget* window) {
    if (!animator || !window) return;
    auto& registry = Registry();
    if (!registry) {
        registry.emplace();
        static bool finaliserAdded = false;
        if (!finaliserAdded) {
            qAddPostRoutine(&ZuExWinMng::Finalize);
            finaliserAdded = true;
        }
    }
    std::vector<Entry> dropped = TakeDeadEntries(*registry);
    const auto it = FindEntry(*registry, window);
    if (it != registry->end()) {
        dropped.push_back({it->window, it->animator});
        it->animator = animator;
    } else {
        registry->push_back({QPointer<QWidget>(window), animator});
    }
}

void On_WindowTransparentAnimator_Close(const std::shared_ptr<WindowTransparentAnimater>& animator, QWidget* window) {
    auto& registry = Registry();
    if (!registry) {
        ErrMng::LogError(kZuExWinSender, QStringLiteral("@On_WindowTransAnimator_Close -- "
                                                 "_Open呼び出しがない状態で_Closeが呼び出されました。不正な処理です"));
        return;
    }
    std::vector<Entry> dropped = TakeDeadEntries(*registry);
    if (!animator || !window) return;
    const auto it = FindEntry(*registry, window);
    if (it == registry->end()) {
        ErrMng::LogError(kZuExWinSender, QStringLiteral("@On_WindowTransAnimator_Close -- 未登録のウインドウ(ID=") +
                                      QString::number(WindowHandle(window)) +
                                      QStringLiteral(")の_Closeが要求されました。"));
        return;
    }
    // An older fade ending after a newer one took the window over leaves the newer one alone.
    if (it->animator != animator) return;
    dropped.push_back(std::move(*it));
    registry->erase(it);
}

std::shared_ptr<WindowTransparentAnimater> RegisteredAnimator(QWidget* window) {
    auto& registry = Registry();
    if (!registry || !window) return nullptr;
    const auto it = FindEntry(*registry, window);
    return it != registry->end() ? it->animator : nullptr;
}

int RegisteredCount() {
    const auto& registry = Registry();
    if (!registry) return 0;
    return int(std::count_if(registry->begin(), registry->end(), [](const Entry& e) { return !e.window.isNull(); }));
}

void Finalize() {
    auto& registry = Registry();
    // Take the entries out first: the animators go while the registry is already empty.
    std::optional<std::vector<Entry>> old;
    old.swap(registry);
}

}  // namespace ZuExWinMng
