#pragma once
// Stands in for the folder window as the owner of tab bars: on a bar's TabTearoff it moves the
// tab (its title and thumbnail stand for the page) into the destination bar at the insertion
// index, or into a bar of a new window; the source loses the tab, or closes its window when the
// tab was its last.
#include <QObject>
#include <QWidget>

#include <memory>
#include <vector>

#include "TabBarFixture.h"

class TabTearoffOwner : public QObject {
public:
    void Own(KiriTabBar& bar) {
        connect(&bar, TearoffSignal(), this,
                [this, src = &bar](KiriTabItem* tab, int32_t index, KiriTabBar* destination, int32_t insertAt) {
                    move(*src, tab, index, destination, insertAt);
                });
    }
    // The windows opened for tabs torn off into no bar.
    std::vector<std::unique_ptr<TabBarWindow<>>> NewWindows;

private:
    void move(KiriTabBar& source, KiriTabItem* tab, int32_t index, KiriTabBar* destination, int32_t insertAt) {
        const QString title = tab->Title;
        const PicturePtr thumbnail = tab->Thumbnail;
        KiriTabItem* landed = nullptr;
        if (destination) {
            destination->InsertNewTab(true, insertAt);
            landed = destination->CrTab();
        } else {
            NewWindows.push_back(std::make_unique<TabBarWindow<>>(400, 23, true));
            Own(NewWindows.back()->bar());
            landed = NewWindows.back()->bar().CrTab();
        }
        landed->Title = title;
        landed->Thumbnail = thumbnail;
        if (source.TabCount() < 2) {
            source.window()->close();
        } else {
            source.RemoveTab(index);
            source.Paint();
        }
        if (destination) destination->Paint();
    }
};
