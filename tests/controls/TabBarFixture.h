#pragma once
// Tab bars in top-level windows for the control tests: a window of a chosen size holding one
// opened bar at (0, 0), and the picture helpers the pixel tests use.
#include <QDir>
#include <QImage>
#include <QWidget>

#include <memory>

#include "controls/KiriTabBar.h"
#include "controls/KiriTabItem.h"
#include "framework/Picture.h"

// A window holding a bar of type Bar, opened (one tab, the add-tab item); shown on request.
template <class Bar = KiriTabBar>
class TabBarWindow {
public:
    explicit TabBarWindow(int width = 573, int height = 23, bool show = false) : Window(std::make_unique<QWidget>()) {
        Window->resize(width, height + 40);
        BarPtr = new Bar(Window.get());
        BarPtr->setGeometry(0, 0, width, height);
        BarPtr->Event_Open();
        if (show) Show();
    }
    void Show(const QPoint& at = QPoint(100, 100)) {
        Window->move(at);
        Window->show();
    }
    Bar& bar() { return *BarPtr; }
    // Adds tabs until the bar holds count, then lays out, ends the slides and draws.
    void Fill(int count) {
        while (BarPtr->TabCount() < count) BarPtr->InsertNewTab(false, -1);
        BarPtr->Paint();
        BarPtr->SettleTabs();
    }
    QImage Shown() const { return BarPtr->LastPicture() ? BarPtr->LastPicture()->Image() : QImage(); }

    std::unique_ptr<QWidget> Window;
    Bar* BarPtr = nullptr;
};

// The bar's TabTearoff signal (an operation of the same name exists).
inline auto TearoffSignal() { return qOverload<KiriTabItem*, int32_t, KiriTabBar*, int32_t>(&KiriTabBar::TabTearoff); }

inline QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

inline void SaveControlScreen(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    image.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + name);
}
