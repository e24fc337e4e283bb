#include "platform/StandardIconStyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QPixmap>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/IconTheme.h"

namespace {

struct IconFiles {
    QStyle::StandardPixmap icon;
    const char* closed;  // the stem of the files of the icon's off state
    const char* open;    // of its on state, or null
    std::initializer_list<int> sizes;  // the sizes in the files' names
    const char* themed;  // the icon theme's name for it, as Qt's common style asks for it, or null
};

// The files Qt's common style gives each icon, where no icon theme is in use.
const IconFiles kIconFiles[] = {
    {QStyle::SP_DirIcon, "dirclosed", "diropen", {16, 32, 128}, "folder"},
    {QStyle::SP_DirHomeIcon, "dirclosed", "diropen", {16, 32, 128}, "user-home"},
    {QStyle::SP_DirClosedIcon, "dirclosed", nullptr, {16}, "folder"},
    {QStyle::SP_DirOpenIcon, "diropen", nullptr, {16}, "folder-open"},
    {QStyle::SP_DirLinkIcon, "dirlink", nullptr, {16}, nullptr},
    {QStyle::SP_FileIcon, "file", nullptr, {16, 32, 128}, "text-x-generic"},
    {QStyle::SP_FileLinkIcon, "filelink", nullptr, {16, 32, 128}, nullptr},
    {QStyle::SP_DriveHDIcon, "harddrive", nullptr, {16}, "drive-harddisk"},
    {QStyle::SP_DriveNetIcon, "networkdrive", nullptr, {16}, nullptr},
    {QStyle::SP_ComputerIcon, "computer", nullptr, {16}, "computer"},
    {QStyle::SP_DesktopIcon, "desktop", nullptr, {16}, "user-desktop"},
    {QStyle::SP_TrashIcon, "trash", nullptr, {16, 32, 128}, "user-trash"},
    {QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h", nullptr, {8, 16, 32}, nullptr},
    {QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v", nullptr, {5, 10, 20}, nullptr},
};

const IconFiles* FilesOf(QStyle::StandardPixmap icon) {
    for (const IconFiles& files : kIconFiles)
        if (files.icon == icon) return &files;
    return nullptr;
}

QString FileName(const char* stem, int size) {
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(stem)).arg(size);
}

// One of Qt's PNG files, read by the built-in reader alone: no plug-in is asked. Any thread.
QImage ReadPngImage(const QString& file) {
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The pictures read ahead, by file, and the files the style has read itself or taken from here.
struct ReadAheadStore {
    std::mutex lock;
    QHash<QString, QImage> images;
    QSet<QString> taken;
};

ReadAheadStore& Store() {
    static ReadAheadStore store;
    return store;
}

QPixmap ReadPng(const char* stem, int size) {
    const QString file = FileName(stem, size);
    QImage image;
    {
        ReadAheadStore& store = Store();
        const std::lock_guard<std::mutex> hold(store.lock);
        store.taken.insert(file);
        image = store.images.take(file);
    }
    if (image.isNull()) image = ReadPngImage(file);
    return QPixmap::fromImage(std::move(image));
}

QIcon ReadIcon(const IconFiles& files) {
    QIcon icon;
    for (const int size : files.sizes) {
        if (const QPixmap closed = ReadPng(files.closed, size); !closed.isNull()) icon.addPixmap(closed, QIcon::Normal, QIcon::Off);
        if (!files.open) continue;
        if (const QPixmap open = ReadPng(files.open, size); !open.isNull()) icon.addPixmap(open, QIcon::Normal, QIcon::On);
    }
    return icon;
}

// The extension arrows of menu and tool bars.
bool IsBarArrow(QStyle::StandardPixmap icon) {
    return icon == QStyle::SP_ToolBarHorizontalExtensionButton || icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

// An icon the platform's style gives from its icon theme, asked for at its first use: the theme's
// index, its files and the image plug-ins they need are read then, not when the icon is made.
// Copies share the answer.
class IconAtFirstUse : public QIconEngine {
public:
    using Resolve = std::function<QIcon()>;
    explicit IconAtFirstUse(Resolve resolve) : m_state(std::make_shared<State>()) { m_state->resolve = std::move(resolve); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    // Not known before the first use; the platform's standard icons are never empty.
    bool isNull() override { return m_state->resolved && m_state->icon.isNull(); }
    QString key() const override { return QStringLiteral("IconAtFirstUse"); }
    QIconEngine* clone() const override { return new IconAtFirstUse(*this); }

private:
    struct State {
        Resolve resolve;
        QIcon icon;
        bool resolved = false;
    };
    std::shared_ptr<State> m_state;

    const QIcon& Icon() {
        if (!std::exchange(m_state->resolved, true)) m_state->icon = std::exchange(m_state->resolve, {})();
        return m_state->icon;
    }
};

}  // namespace

StandardIconStyle::StandardIconStyle(const QString& baseKey)
    : QProxyStyle(baseKey.isEmpty() ? nullptr : QStyleFactory::create(baseKey)) {}

bool StandardIconStyle::ReadsItself(StandardPixmap icon) { return FilesOf(icon) != nullptr; }

void StandardIconStyle::ReadAhead() {
    ReadAheadStore& store = Store();
    for (const StandardPixmap icon : {SP_DirIcon, SP_ToolBarHorizontalExtensionButton}) {
        const IconFiles* files = FilesOf(icon);
        for (const int size : files->sizes)
            for (const char* stem : {files->closed, files->open}) {
                if (!stem) continue;
                const QString file = FileName(stem, size);
                {
                    const std::lock_guard<std::mutex> hold(store.lock);
                    if (store.taken.contains(file) || store.images.contains(file)) continue;
                }
                QImage image = ReadPngImage(file);
                const std::lock_guard<std::mutex> hold(store.lock);
                if (!image.isNull() && !store.taken.contains(file)) store.images.insert(file, std::move(image));
            }
    }
}

int StandardIconStyle::ReadAheadWaiting() {
    ReadAheadStore& store = Store();
    const std::lock_guard<std::mutex> hold(store.lock);
    return int(store.images.size());
}

QPixmap StandardIconStyle::standardPixmap(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    IconTheme::Wait();
    return QProxyStyle::standardPixmap(icon, option, widget);
}

QIcon StandardIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // The extension arrows of menu and tool bars show only when a bar overflows, yet every menu
    // bar asks for its arrow when it is made (a window's first frame): while the icon theme is
    // still read ahead, the arrow is answered at its first use, and the bar's making goes on
    // beside that reading instead of waiting for its end.
    if (IsBarArrow(icon) && IconTheme::ReadingAhead()) {
        const Qt::LayoutDirection direction =
            option ? option->direction : (QGuiApplication::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        return QIcon(new IconAtFirstUse([style = QPointer<const StandardIconStyle>(this), icon, direction] {
            QStyleOption asked;
            asked.direction = direction;
            return style ? style->iconNow(icon, &asked, nullptr) : QIcon();
        }));
    }
    return iconNow(icon, option, widget);
}

QIcon StandardIconStyle::iconNow(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // The platform's style asks the icon theme too.
    IconTheme::Wait();
    const IconFiles* files = FilesOf(icon);
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    if (!files || rightToLeft) return QProxyStyle::standardIcon(icon, option, widget);
    if (!IconTheme::Name().isEmpty()) {
        // The arrows, as above: the theme's index is read at its first question.
        if (IsBarArrow(icon))
            return QIcon(new IconAtFirstUse([style = QPointer<const StandardIconStyle>(this), icon] {
                return style ? style->QProxyStyle::standardIcon(icon) : QIcon();
            }));
        // The theme's icon of the name the platform's style asks for; a theme without one gives
        // Qt's own pictures, read here without asking every image plug-in.
        if (!files->themed) return QProxyStyle::standardIcon(icon, option, widget);
        if (QIcon themed = IconTheme::FromTheme(QLatin1String(files->themed)); !themed.isNull()) return themed;
    }
    auto found = m_icons.constFind(int(icon));
    if (found == m_icons.constEnd()) {
        QIcon read = ReadIcon(*files);
        // A file Qt no longer ships: Qt's own answer, whatever it reads.
        if (read.isNull()) return QProxyStyle::standardIcon(icon, option, widget);
        found = m_icons.insert(int(icon), read);
    }
    return found.value();
}

void StandardIconStyle::ResetReadAheadForTesting() {
    ReadAheadStore& store = Store();
    const std::lock_guard<std::mutex> hold(store.lock);
    store.images.clear();
    store.taken.clear();
}
