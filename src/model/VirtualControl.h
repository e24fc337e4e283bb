#pragma once
// VirtualControl: a drawn element inside a view that somebody else owns (a folder panel, the
// side-bar folder preview, a printed page). It is no widget: the owner sets its rectangle,
// paints it and hands it pointer input by calling its operations; the element answers through
// the hooks (protected virtual functions) a subclass supplies. A hook that is not supplied does
// nothing, and MDown then answers false.
//
// The element never reads Left and Top itself: they are the owner's, to place the element and
// to turn its own pointer coordinates into the element's. Pointer coordinates are passed on
// unchanged. Making the element raises no hook; Open and Close run only through ObjOpen and
// ObjClose.
//
// Ownership: plain object, held by whoever shows it (TavraFile holds its cell by shared_ptr).
// Threads: main thread, like every view. Failures: an exception raised in a hook reaches the
// caller of the operation unchanged; the element catches nothing.
#include <cstdint>

class Graphics;

class VirtualControl {
public:
    VirtualControl() = default;
    virtual ~VirtualControl();
    VirtualControl(const VirtualControl&) = delete;
    VirtualControl& operator=(const VirtualControl&) = delete;

    // The operations, in the order of the class's table.
    virtual bool MDown(int32_t x, int32_t y);
    virtual void MDrag(int32_t x, int32_t y);
    virtual void MUp(int32_t x, int32_t y);
    virtual void ObjOpen();
    virtual void ObjClose();
    virtual void MEnter();
    virtual void MExit();
    virtual void MMove(int32_t x, int32_t y);
    // There is no double-click hook: the owner's click recognition handles double clicks.
    virtual void MDoubleClick(int32_t x, int32_t y);
    virtual void Redraw(Graphics& g);

    // The rectangle in the owner's coordinates; all 0 on a new element.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

protected:
    // Hooks; the defaults are the "not supplied" behaviour.
    virtual bool MouseDown(int32_t x, int32_t y) { return false; }
    virtual void MouseDrag(int32_t x, int32_t y) {}
    virtual void MouseMove(int32_t x, int32_t y) {}
    virtual void MouseUp(int32_t x, int32_t y) {}
    virtual void MouseEnter() {}
    virtual void MouseExit() {}
    virtual void Open() {}
    virtual void Close() {}
    virtual void Paint(Graphics& g) {}
};
