#pragma once
// The "Graphics" context: drawing properties and functions on a current picture, pixel and
// colour-component functions, a registry of named pictures, mask focus, and a test window for
// scripts that run without a picture.
//
// The picture arrives from the runner (the chain's target picture, else one a calling graphics
// script published for its nested runs); without one the context opens the test window on a new
// 400 x 300 picture. The context draws on the picture in place.
//
// Each surface keeps its own drawing state: the context writes its eight properties into the
// surface before drawing and takes the incoming surface's on a switch. Pixels are read and
// written through cached scan-line pointers of the current and the second picture (the one-entry
// cache of named reads), refreshed after any drawing and on every switch.
// Picture names compare without regard to case; the empty name stands for "_Inital".
// Pictures the context makes count to the chain's memory cap (R7 beyond it); decodes keep to
// the program's pixel budget.
// Threads: the thread of the run; the test window and the icons are made on the main thread.
#include "framework/Picture.h"
#include "framework/Runtime.h"
#include "scripting/TavraScriptGlobalContext.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

#include "scripting/TSGraphicsTestWindow.h"

class TSGraphicsContext : public TavraScriptGlobalContext, public RuntimeCounted<TSGraphicsContext> {
public:
    TSGraphicsContext(PicturePtr picture, std::shared_ptr<ZuRunChain> chain);
    ~TSGraphicsContext() override;
    QString ClassName() const override { return QStringLiteral("TSGraphicsContext"); }
    const ZuHostClass& HostClass() const override { return Table(); }
    static const ZuHostClass& Table();

    // The drawing properties.
    Color ForeColor;
    bool Italic = false;
    int32_t PenHeight = 1;
    int32_t PenWidth = 1;
    QString TextFont;
    int32_t TextSize = 12;
    bool UnderLine = false;
    bool Bold = false;

    QString TS_RunScript(const QString& source, const QString& contextName) override;
    using TavraScriptGlobalContext::TS_RunScript;

    // The current picture (none after Graphics_ClosePicture) and its name as given.
    PicturePtr CurrentPicture() const { return m_targetP; }
    QString CurrentName() const { return m_targetName; }
    bool MaskFocus() const { return m_targetP && m_cur.gray; }
    TSGraphicsTestWindow* TestWindow() const { return m_testWindow.data(); }

    int32_t Width() const { return m_cur.w; }
    int32_t Height() const { return m_cur.h; }

    // The pixel of the current surface; black outside or without one.
    inline uint32_t PixelAt(int32_t x, int32_t y) const { return Read(m_cur, x, y); }
    inline void SetPixelAt(int32_t x, int32_t y, uint32_t rgb) { Write(m_cur, x, y, rgb); }
    uint32_t NamedPixel(const QString& name, int32_t x, int32_t y);

    bool Graphics_OpenImgFile(const QString& path, const QString& name);
    bool Graphics_NewPicture(const QString& name, int32_t width, int32_t height);
    void Graphics_OpenTestWindow();
    void Graphics_SelectPicture(const QString& name);
    void Graphics_ClosePicture();
    void Graphics_FocusMask();
    void Graphics_FocusRGB();

    // Runs a drawing call on the current surface with the properties written first; nothing
    // without a surface. The pixel caches are refreshed afterwards.
    template <class Fn>
    void Draw(Fn&& fn) {
        if (!m_targetG) return;
        SetPropToGraphics();
        fn(*m_targetG);
        RefreshSurfaces();
    }
    // These answer the pixels they read, make and draw (what the command is charged). A scaled
    // copy beyond the chain's memory room is R7.
    int64_t DrawPicture(const QString& name, int x, int y);
    int64_t DrawPicture(const QString& name, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
    int64_t DrawIcon(bool stop, int x, int y);
    // The pixels of the current surface (0 without one).
    int64_t CurrentPixels() const;

    void SetPropToGraphics();
    void SetPropFromGraphisc();

private:
    // One pixel surface: the scan lines of a picture's image (32-bit) or of a mask (8-bit grey).
    struct Surface {
        uchar* bits = nullptr;
        qsizetype bpl = 0;
        int32_t w = 0, h = 0;
        bool gray = false;
        Picture* picture = nullptr;
    };
    static void Bind(Surface& s, Picture* picture);
    static inline uint32_t Read(const Surface& s, int32_t x, int32_t y) {
        if (uint32_t(x) >= uint32_t(s.w) || uint32_t(y) >= uint32_t(s.h)) return 0;
        const uchar* line = s.bits + qsizetype(y) * s.bpl;
        if (s.gray) {
            const uint32_t g = line[x];
            return (g << 16) | (g << 8) | g;
        }
        return reinterpret_cast<const uint32_t*>(line)[x] & 0xFFFFFFu;
    }
    static inline void Write(Surface& s, int32_t x, int32_t y, uint32_t rgb) {
        if (uint32_t(x) >= uint32_t(s.w) || uint32_t(y) >= uint32_t(s.h)) return;
        uchar* line = s.bits + qsizetype(y) * s.bpl;
        if (s.gray) {
            const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            line[x] = uchar((r * 11 + g * 16 + b * 5) / 32);
            return;
        }
        reinterpret_cast<uint32_t*>(line)[x] = 0xFF000000u | rgb;
    }
    static QString Key(const QString& name);
    PicturePtr Registered(const QString& name) const;
    bool SetPictureToSecond(const QString& name);
    void MakeCurrent(const PicturePtr& picture, const QString& name, bool store);
    void RefreshSurfaces();
    // Counts a picture of that size to the chain's memory; R7 beyond the cap.
    void Charge(const PicturePtr& picture);
    void GiveBackGone();

    QHash<QString, PicturePtr> m_dicImg;
    ::Graphics* m_targetG = nullptr;
    PicturePtr m_targetP;
    QString m_targetName;
    PicturePtr m_secondP;
    QString m_secondName;
    bool m_hasSecond = false;
    Surface m_cur, m_sec;
    std::shared_ptr<ZuRunChain> m_chainRef;
    std::vector<std::pair<std::weak_ptr<Picture>, int64_t>> m_charges;
    QPointer<TSGraphicsTestWindow> m_testWindow;
    PicturePtr m_testPicture;
};
