// Framing one picture after another on the same thread: the layer the template places pictures
// in is kept per thread and size, and must come back white each time. Each case is compared with
// the same picture framed on a new thread, which has no kept layer.
#include "style/ImageTemplate.h"

#include <QPainter>

#include <functional>
#include <thread>

#include "framework/Graphics.h"
#include "style/ThemeImageFixture.h"
#include "support/ImageCompare.h"

namespace {

using Rows = ThemeImageFixture::Rows;

class ImageTemplateLayerTest : public ThemeImageFixture {
protected:
    // A yellow frame whose picture window keeps a 1-pixel border; opaque outline.
    FolderItem MakeTemplate(const QString& folder, int clopMethod) {
        Rows window(16, "W" + std::string(14, 'K') + "W");
        window.front() = window.back() = std::string(16, 'W');
        WritePicture(folder + QStringLiteral("/frame.png"), Solid(16, 16, 'Y'));
        WritePicture(folder + QStringLiteral("/frameMask.png"), Solid(16, 16, 'K'));
        WritePicture(folder + QStringLiteral("/pictureMask.png"), ImageOf(window));
        return WriteDocument(folder + QStringLiteral("/template.ppref"), QStringLiteral("Class:ImageTemplate"), 101,
                             {QStringLiteral("ImgFrameRGB=[frame.png]"), QStringLiteral("ImgFrameMask=[frameMask.png]"),
                              QStringLiteral("ImgPictureMask=[pictureMask.png]"),
                              QStringLiteral("ClopMethod=[%1]").arg(clopMethod)});
    }
    static PicturePtr PictureOf(const QImage& image) { return Picture::FromQImage(image); }
    // A picture with a transparent half, so the layer's white shows through it.
    static PicturePtr HalfMasked(int width, int height, char letter) {
        const PicturePtr p = PictureOf(Solid(width, height, letter));
        p->Mask(true)->Image().fill(uchar(0));
        QPainter(&p->Mask(false)->Image()).fillRect(0, 0, width / 2, height, QColor(255, 255, 255));
        return p;
    }
};

// One way of framing: what it leaves in a cyan 70 x 70 target, the target's mask included.
using Framing = std::function<QImage(ImageTemplate&, const PicturePtr&, int32_t size)>;

QImage TargetImage(const PicturePtr& target) {
    QImage out = target->Image().copy();
    if (const PicturePtr mask = target->Mask(false)) {
        // The mask levels in the blue channel of a second band below, so one comparison shows both.
        QImage both(out.width(), out.height() * 2, QImage::Format_ARGB32);
        QPainter p(&both);
        p.drawImage(0, 0, out);
        p.drawImage(0, out.height(), mask->Image().convertToFormat(QImage::Format_ARGB32));
        p.end();
        return both;
    }
    return out;
}

const std::vector<std::pair<const char*, Framing>>& Framings() {
    static const std::vector<std::pair<const char*, Framing>> all = {
        {"CreateImg",
         [](ImageTemplate& t, const PicturePtr& p, int32_t size) {
             const PicturePtr made = t.CreateImg(p, size);
             return made ? TargetImage(made) : QImage();
         }},
        {"DrawImgInto",
         [](ImageTemplate& t, const PicturePtr& p, int32_t size) {
             const PicturePtr target = Picture::FromQImage(ThemeImageFixture::Solid(70, 70, 'C'));
             t.DrawImgInto(p, target, 3, 2, size);
             return TargetImage(target);
         }},
        {"PlotImgInto",
         [](ImageTemplate& t, const PicturePtr& p, int32_t size) {
             const PicturePtr target = Picture::FromQImage(ThemeImageFixture::Solid(70, 70, 'C'));
             t.PlotImgInto(p, target->Graphics(), 3, 2, size);
             return TargetImage(target);
         }},
        {"PlotImgInto a painter",
         [](ImageTemplate& t, const PicturePtr& p, int32_t size) {
             QImage surface = ThemeImageFixture::Solid(70, 70, 'C');
             QPainter painter(&surface);
             Graphics g(painter, surface.width(), surface.height());
             t.PlotImgInto(p, g, 3, 2, size);
             painter.end();
             return surface;
         }},
    };
    return all;
}

TEST_F(ImageTemplateLayerTest, PictureAfterAnotherFramesAsOnAFreshThread) {
    // Each earlier picture covers the whole layer in a colour that must not show in the next one.
    const PicturePtr cover = PictureOf(Solid(64, 64, 'B'));
    const struct {
        const char* name;
        PicturePtr picture;
        int32_t size;
    } pictures[] = {
        {"wide", PictureOf(Solid(200, 100, 'R')), 64},
        {"tall", PictureOf(Solid(30, 90, 'G')), 48},
        {"half transparent", HalfMasked(40, 40, 'M'), 64},
        {"small", PictureOf(Solid(5, 9, 'O')), 20},
    };
    for (const int clop : {-1, 0, 1, 2}) {
        ImageTemplate frame(MakeTemplate(QStringLiteral("t%1").arg(clop + 1), clop));
        ASSERT_TRUE(frame.IsInited());
        for (const auto& [way, draw] : Framings()) {
            for (const auto& c : pictures) {
                SCOPED_TRACE(std::string(way) + ", " + c.name + ", method " + std::to_string(clop));
                QImage fresh;
                std::thread([&, &draw = draw] { fresh = draw(frame, c.picture, c.size); }).join();
                ASSERT_FALSE(fresh.isNull());
                // Twice after a cover at that size, and once after another size came between.
                (void)draw(frame, cover, c.size);
                EXPECT_EQ(FirstPixelDifference(fresh, draw(frame, c.picture, c.size)), "");
                EXPECT_EQ(FirstPixelDifference(fresh, draw(frame, c.picture, c.size)), "");
                (void)draw(frame, cover, c.size + 8);
                (void)draw(frame, cover, c.size);
                EXPECT_EQ(FirstPixelDifference(fresh, draw(frame, c.picture, c.size)), "");
            }
        }
    }
}

TEST_F(ImageTemplateLayerTest, TwoTemplatesInTurnKeepTheirOwnFrames) {
    // The kept layers belong to the thread, not to a template: two templates at one size take turns.
    ImageTemplate fit(MakeTemplate(QStringLiteral("fit"), 0));
    ImageTemplate blank(MakeTemplate(QStringLiteral("blank"), -1));
    const PicturePtr red = PictureOf(Solid(64, 32, 'R'));
    QImage fitFresh, blankFresh;
    std::thread([&] {
        fitFresh = fit.CreateImg(red, 32)->Image().copy();
        blankFresh = blank.CreateImg(red, 32)->Image().copy();
    }).join();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(FirstPixelDifference(fitFresh, fit.CreateImg(red, 32)->Image()), "") << round;
        EXPECT_EQ(FirstPixelDifference(blankFresh, blank.CreateImg(red, 32)->Image()), "") << round;
    }
    // The blank layer shows no red at all, the fitted one does.
    const Rows blankRows = RowsOf(blankFresh);
    const Rows fitRows = RowsOf(fitFresh);
    EXPECT_EQ(blankRows[16].find('R'), std::string::npos);
    EXPECT_NE(fitRows[16].find('R'), std::string::npos);
}

}  // namespace
