#pragma once
// The "Window" context: the program's windows front to back (WindowOrder), one of them the
// target of the window functions. MacWindowPtr is a stable 32-bit number a window gets on the
// first ask, never a native handle. Without a target the getters answer 0, False, "" or black
// and the setters and actions do nothing. Every member runs on the main thread.
#include "framework/Runtime.h"
#include "scripting/TavraScriptGlobalContext.h"

#include <QPointer>
#include <QWidget>

class TSWindowContext : public TavraScriptGlobalContext, public RuntimeCounted<TSWindowContext> {
public:
    // Targets the frontmost window (made on the main thread by the runner or its caller).
    TSWindowContext();
    QString ClassName() const override { return QStringLiteral("TSWindowContext"); }
    const ZuHostClass& HostClass() const override { return Table(); }
    static const ZuHostClass& Table();

    QWidget* Target() const { return m_target.data(); }
    void Window_SelectAtIndex(int32_t index);
    void Window_SelectByMacWindowPtr(int32_t number);
    void Close();
    int32_t Window_Count() const;
    // The window's number, given on the first ask.
    static int32_t MacWindowPtrOf(QWidget* window);

private:
    QPointer<QWidget> m_target;
};
