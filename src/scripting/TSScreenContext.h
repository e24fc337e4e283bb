#pragma once
// The "Screen" context: the screens, the primary one first, one of them the target of the size
// functions (logical pixels; Depth in bits a pixel). Without a target they answer 0. Every member
// runs on the main thread.
#include "framework/Runtime.h"
#include "scripting/TavraScriptGlobalContext.h"

#include <QPointer>
#include <QScreen>
#include <vector>

class TSScreenContext : public TavraScriptGlobalContext, public RuntimeCounted<TSScreenContext> {
public:
    TSScreenContext();
    QString ClassName() const override { return QStringLiteral("TSScreenContext"); }
    const ZuHostClass& HostClass() const override { return Table(); }
    static const ZuHostClass& Table();

    // The screens, primary first.
    static std::vector<QScreen*> Screens();
    QScreen* Target() const { return m_target.data(); }
    void Screen_SelectAtIndex(int32_t index);

private:
    QPointer<QScreen> m_target;
};
