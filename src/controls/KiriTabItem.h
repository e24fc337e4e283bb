#pragma once
// One tab of a KiriTabBar. Not a widget: the bar owns the item (as its QObject child), places it
// (Left, Width, Height, IsSelected), animates PhysicalLeft through a tween found by that property
// name, routes the mouse to it and asks it to draw itself into the bar's picture.
//
// Drawing: PaintAt renders the item into a picture of its own size (frame and fill cached per
// state and size, close box, icon and title drawn anew) and copies it to the target; an item
// less than 1 pixel wide or high draws nothing. Each step first asks its Event_Paint... hook:
// true means the hook drew that part. The item holds its bar weakly: once the bar is gone,
// presses and releases do nothing. Make items with New<T>(bar), which raises Open once the item
// is fully made. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "foundation/Coodinates.h"
#include "framework/Color.h"
#include "framework/Picture.h"

class Graphics;
class KiriTabBar;

class KiriTabItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(int PhysicalLeft MEMBER PhysicalLeft)
public:
    // Area codes of AreaAt.
    enum Area { AreaOutside = 0, AreaWhole = 1, AreaClose = 2, AreaIconCode = 3, AreaTitleCode = 4 };

    explicit KiriTabItem(KiriTabBar* bar);
    ~KiriTabItem() override;

    // Makes an item of class T for the bar and raises its Open (Event_Open) once it is complete.
    template <class T>
    static T* New(KiriTabBar* bar) {
        T* item = new T(bar);
        static_cast<KiriTabItem*>(item)->raiseOpen();
        return item;
    }

    // The bar while it lives, else nullptr.
    virtual KiriTabBar* Parent() const;
    PicturePtr Icon() const { return _Icon; }
    void SetIcon(const PicturePtr& icon) { _Icon = icon; }

    virtual int32_t AreaAt(int32_t x, int32_t y);
    virtual Coodinates::sRect AreaItem();
    virtual Coodinates::sRect AreaCloseBox();
    virtual Coodinates::sRect AreaIcon();
    virtual Coodinates::sRect AreaTitle();

    virtual void MouseEnter(int32_t x, int32_t y);
    virtual void MouseMove(int32_t x, int32_t y);
    virtual void MouseExit(int32_t x, int32_t y);
    // True when the press is on the close box.
    virtual bool MouseDown(int32_t x, int32_t y);
    virtual void MouseUp(int32_t x, int32_t y);

    // Draws at (PhysicalLeft, 0) while Visible.
    virtual void Paint(Graphics& g);
    // Draws with the top-left corner at (x, y), visible or not.
    virtual void PaintAt(Graphics& g, int32_t x, int32_t y);

    QString Title = QStringLiteral("NewTab");
    PicturePtr _Icon;
    int32_t Width = 120;
    int32_t Left = 0;
    int32_t TextSize = 12;
    Color BorderColor = Color::FromUInt32(0xAAAAAA);
    Color FillColor = Color::FromUInt32(0xF0F0F0);
    Color SelectedFillColor = Color::FromUInt32(0xFFFFFF);
    Color TextColor = Color::FromUInt32(0x333333);
    bool IsSelected = false;
    bool IsCloseBoxFocused = false;
    int32_t Height = 20;
    int32_t IconSize = 16;
    bool HasCloseBox = true;
    int PhysicalLeft = 0;
    bool Visible = true;
    PicturePtr Thumbnail;

    // How many times a background cache was (re)built; tells that the frame is not redrawn per paint.
    int32_t BackgroundBuilds() const { return m_backgroundBuilds; }

signals:
    void Open();
    void Removed();

protected:
    // The handlers of the item's own drawing steps; true when the part has been drawn.
    virtual bool Event_PaintBackground(Graphics& g);
    virtual bool Event_PaintTitle(Graphics& g, const Coodinates::sRect& area);
    virtual bool Event_PaintIcon(Graphics& g, const Coodinates::sRect& area);
    virtual bool Event_PaintCloseBox(Graphics& g, const Coodinates::sRect& area);
    // Runs once the item is made; the default raises Open. Overrides end by calling their base.
    virtual void Event_Open();

    virtual void PaintBackground(Graphics& g);
    virtual void PaintCloseBox(Graphics& g, const Coodinates::sRect& area);
    virtual void PaintIcon(Graphics& g, const Coodinates::sRect& area);
    virtual void PaintTitle(Graphics& g, const Coodinates::sRect& area);

private:
    void raiseOpen();

    QPointer<KiriTabBar> _Parent;
    PicturePtr ImgAct;
    PicturePtr ImgInact;
    // The item picture, kept between paints while the size stays.
    PicturePtr m_itemImg;
    Coodinates::sPoint ClickPoint;
    int32_t m_backgroundBuilds = 0;
};
