/*
 * Loads a style from a chosen folder and paints samples of it, each canvas showing one package
 * name or, for the tab canvas, several. Opening a style changes the style manager and the name
 * label, while the samples are painted only when Paint is pressed. PaintForPkg draws each sample
 * and keeps its drawers in SGDic, one for each package name.
 */
#include <QLabel>

#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "framework/Graphics.h"
#include "style/TavraStyleGraphics.h"
#include "style/TavraStyleMng.h"

QPointer<WinDebugSandBox_Style> WinDebugSandBox_Style::s_instance;

WinDebugSandBox_Style* WinDebugSandBox_Style::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_Style; });
}

WinDebugSandBox_Style::WinDebugSandBox_Style() {
    DevTools::SetUpWindow(this, QStringLiteral("Test for TavraStyle"), 377, 466, true);
    m_open = new QPushButton(QStringLiteral("Select"), this);
    m_open->setGeometry(20, 14, 80, 20);
    // Each label stands 19 above its canvas, as 73 is to 92.
    const struct {
        int left, top, width, height;
        const char* label;
        int labelLeft, labelTop;
    } views[6] = {
        {32, 92, 147, 62, "app", 32, 73},     {199, 92, 147, 62, "tool", 199, 73},
        {32, 185, 314, 62, "tab", 32, 166},   {32, 278, 147, 62, "dir", 32, 259},
        {199, 278, 147, 155, "panel", 199, 259}, {32, 371, 147, 62, "preview", 32, 352},
    };
    for (int i = 0; i < 6; ++i) {
        m_views[i] = new DevCanvas(this);
        m_views[i]->setGeometry(views[i].left, views[i].top, views[i].width, views[i].height);
        auto* label = new QLabel(QString::fromLatin1(views[i].label), this);
        label->setGeometry(views[i].labelLeft, views[i].labelTop, 76, 20);
        if (i == 0) {
            m_styleName = new QLabel(QStringLiteral("(none)"), this);
            m_styleName->setGeometry(111, 17, 158, 20);
        }
    }
    m_paint = new QPushButton(QStringLiteral("Paint"), this);
    m_paint->setGeometry(266, 41, 80, 20);
    connect(m_open, &QPushButton::clicked, this, &WinDebugSandBox_Style::PBOpenStyle_Action);
    connect(m_paint, &QPushButton::clicked, this, &WinDebugSandBox_Style::PBPaint_Action);
}

void WinDebugSandBox_Style::PBOpenStyle_Action() {
    const FolderItem folder = DevTools::ChooseFolder(this);
    if (folder.IsNull()) return;
    // The user picks a folder, and it counts as a style only if it holds a file of this name.
    const FolderItem file = folder.Child(QStringLiteral("style.ppref"));
    if (file.IsNull() || !file.Exists()) {
        DevTools::MsgBox(QStringLiteral("style.pprefが見つかりません"));
        return;
    }
    // The message appears only when LoadStyle returns true; the label is refreshed either way,
    // from the name the manager then holds.
    if (TavraStyleMng::LoadStyle(file)) DevTools::MsgBox(QStringLiteral("スタイルが変更されました"));
    const QString name = TavraStyleMng::GetStyleName();
    m_styleName->setText(name.isEmpty() ? QStringLiteral("(none)") : name);
}

void WinDebugSandBox_Style::PBPaint_Action() {
    // The samples go into each canvas's backing, so a repaint shows them again.
    const auto whole = [this](DevCanvas* canvas, const QString& package) {
        canvas->Draw([&](Graphics& g) { PaintForPkg(package, g, g.Width(), g.Height()); });
    };
    // PaintForPkg draws from 0, 0 with the size it is handed, so the same code serves a whole
    // canvas and a clipped part of one.
    const auto part = [this](DevCanvas* canvas, int x, int y, int w, int h, const QString& package) {
        canvas->DrawClipped(x, y, w, h, [&](Graphics& g, int cw, int ch) { PaintForPkg(package, g, cw, ch); });
    };
    DevCanvas* tab = ViewTab();
    const int W = tab->width(), H = tab->height();
    whole(ViewApp(), QStringLiteral("app"));
    whole(ViewTool(), QStringLiteral("app.folderView.tool"));
    // The tab background must come first, since PaintForPkg clears its area and would wipe out the
    // tabs. At the design height of 62 the tabs span 39 to 59 and the bar 59 to 62, so the tabs
    // stand on the bar.
    whole(tab, QStringLiteral("app.folderView.tab"));
    part(tab, 20, H - 23, 120, 20, QStringLiteral("app.folderView.tab.active"));
    part(tab, 141, H - 23, 120, 20, QStringLiteral("app.folderView.tab.inactive"));
    part(tab, 20, H - 3, W, 3, QStringLiteral("app.folderView.tab.bar"));
    whole(ViewDir(), QStringLiteral("app.folderView.dirList"));
    whole(ViewPreview(), QStringLiteral("app.folderView.preview"));
    whole(ViewPanel(), QStringLiteral("app.folderView.panel"));
}

void WinDebugSandBox_Style::PaintForPkg(const QString& package, Graphics& g, int w, int h) {
    // This is a reference into the map: a new name first gets an empty entry, and the next line
    // fills that same entry for later paints.
    std::shared_ptr<TavraStyleGraphics>& drawer = SGDic[package];
    if (!drawer) drawer = std::make_shared<TavraStyleGraphics>(package);
    g.ClearRect(0, 0, w, h);
    // Fill, border, line and text go on in this order, each over the one before.
    drawer->FillRect(g, 0, 0, w, h);
    drawer->DrawRect(g, 0, 0, w, h);
    drawer->DrawLine(g, 0, 0, w, h);
    drawer->DrawString(g, package, 10, 20, w - 20, true);
}
