// The transitions: every catalogue wipe and the cross-fade start on picture A and end on picture
// B, reveal more of B as the frames go on, and the catalogue's codes, families and random codes
// hold together. A sheet of every wipe half-way is written for looking at.
#include <QDir>
#include <QSaveFile>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

#include "framework/Exceptions.h"
#include "platform/QTEffectSequence.h"
#include "platform/TransitionCatalogue.h"

namespace {

// The frames are compared with these pictures by QImage's ==, which also compares the pixel
// format, so both sides must have the same one.
QImage TransitionSolid(int w, int h, QColor c) {
    QImage i(w, h, QImage::Format_ARGB32_Premultiplied);
    i.fill(c);
    return i;
}

// How much of B (white over black A) a frame shows: the mean red level, 0..255.
double TransitionRevealed(const QImage& frame) {
    // Black over the whole frame gives 0, white gives 255, and a frame half covered by white gives
    // 127.5.
    double sum = 0;
    for (int y = 0; y < frame.height(); ++y) {
        // Each pixel is read as a 32-bit QRgb, so the frame must be in a 32-bit ARGB format.
        const auto* p = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) sum += qRed(p[x]);
    }
    return sum / (double(frame.width()) * frame.height());
}

// The cross-fade has a getter of its own. Other codes go through GetQTSMPTEEffect, which raises
// for a code the catalogue does not know.
QTEffectPtr TransitionEffectFor(int32_t code) {
    return code == TransitionCatalogue::kCrossFade ? GetQTCrossFadeEffect() : GetQTSMPTEEffect(code);
}

// The 133 wipes and the cross-fade make 134 codes, which the sweeps and the sheet below run
// through.
std::vector<int32_t> EveryTransition() {
    std::vector<int32_t> codes = TransitionCatalogue::AllCodes();
    codes.push_back(TransitionCatalogue::kCrossFade);
    return codes;
}

}  // namespace

TEST(TransitionCatalogueTest, FourFamiliesOfThirtyTwoGroupsHoldEachOfTheir133CodesOnce) {
    const auto& families = TransitionCatalogue::Families();
    ASSERT_EQ(families.size(), 4u);
    size_t groups = 0;
    std::set<int32_t> seen;
    for (size_t f = 0; f < families.size(); ++f) {
        // The random codes follow the order of the families: 501 for index 0 up to 504 for index
        // 3.
        EXPECT_EQ(families[f].randomCode, int32_t(501 + f));
        groups += families[f].groups.size();
        for (const auto& g : families[f].groups) {
            EXPECT_TRUE(g.label.endsWith(QLatin1Char(':'))) << g.label.toStdString();
            for (const auto& v : g.variants) {
                // insert reports false for a code already in the set, so a repeat is caught across
                // groups and families as well as within one variant list.
                EXPECT_TRUE(seen.insert(v.code).second) << "twice: " << v.code;
                EXPECT_EQ(TransitionCatalogue::FamilyOfCode(v.code), int(f));
            }
        }
    }
    EXPECT_EQ(groups, 32u);
    EXPECT_EQ(seen.size(), 133u);
    EXPECT_EQ(TransitionCatalogue::AllCodes().size(), 133u);
}

TEST(QTEffectSequenceTest, EveryEffectStartsOnAAndEndsOnBAndAFramePastTheLastDrawsTheLast) {
    const QImage a = TransitionSolid(64, 48, QColor(20, 40, 60));
    const QImage b = TransitionSolid(64, 48, QColor(200, 180, 160));
    for (int32_t code : EveryTransition()) {
        QTEffectSequence seq(TransitionEffectFor(code), a, b, 1000);
        seq.SetFrame(0);
        EXPECT_EQ(seq.Image(), a) << code;
        seq.SetFrame(1000);
        EXPECT_EQ(seq.Image(), b) << code;
        seq.SetFrame(2000);
        EXPECT_EQ(seq.Image(), b) << code;
        // Going back from frame 2000 to 500 also checks that a frame does not depend on those
        // drawn before it.
        seq.SetFrame(500);
        const double mid = TransitionRevealed(seq.Image());
        // The red level is 20 in A and 200 in B, so a mean strictly between them means that both
        // pictures show; an even mix gives 110.
        EXPECT_GT(mid, 20.0) << code;
        EXPECT_LT(mid, 200.0) << code;
    }
}

TEST(QTEffectSequenceTest, TheRevealedAreaGrowsOverElevenFramesForEveryEffect) {
    const QImage a = TransitionSolid(80, 60, Qt::black);
    const QImage b = TransitionSolid(80, 60, Qt::white);
    for (int32_t code : EveryTransition()) {
        QTEffectSequence seq(TransitionEffectFor(code), a, b, 1000);
        // Starting below 0 lets the all-black frame 0 pass the first comparison.
        double last = -1;
        for (int i = 0; i <= 10; ++i) {
            seq.SetFrame(i * 100);
            const double now = TransitionRevealed(seq.Image());
            EXPECT_GE(now, last) << "code " << code << " frame " << i * 100;
            // Frame 0 is wholly A and rightly shows no white; the last frame has the stricter
            // check after the loop.
            if (i > 0 && i < 10) {
                EXPECT_GT(now, 0.0) << "code " << code << " shows nothing at frame " << i * 100;
            }
            last = now;
        }
        EXPECT_DOUBLE_EQ(last, 255.0) << code;
    }
}

TEST(QTEffectSequenceTest, AWipeEdgeIsAntialiased) {
    QTEffectSequence seq(GetQTSMPTEEffect(1), TransitionSolid(400, 100, Qt::black), TransitionSolid(400, 100, Qt::white), 1000);
    // 503 thousandths of 400 pixels is 201.2, so an edge moving evenly across the width falls
    // inside a pixel. Frame 500 would put it exactly on a pixel boundary, at 200, with nothing to
    // blend.
    seq.SetFrame(503);
    const QImage& f = seq.Image();
    int between = 0;
    for (int x = 0; x < f.width(); ++x) {
        const int r = qRed(f.pixel(x, 50));
        between += r > 0 && r < 255;
    }
    // A hard edge would give no intermediate pixel, and a wide blur more than four.
    EXPECT_GE(between, 1);
    EXPECT_LE(between, 4);
}

TEST(QTEffectSequenceTest, CodesOutsideTheCatalogueRaise) {
    // The random codes 409 and 501 to 504 are left out because they are accepted; 408, 410, 500
    // and 505 are their direct neighbours.
    for (int32_t code : {-1, 0, 9, 20, 126, 132, 200, 354, 408, 410, 500, 505, 999, 1001}) {
        EXPECT_THROW(GetQTSMPTEEffect(code), RuntimeException) << code;
        EXPECT_THROW(QTEffectSequence::PrepareWipe(code, QSize(10, 10)), RuntimeException) << code;
    }
}

TEST(QTEffectSequenceTest, RandomCodesPickAWipeOfTheCatalogueOrOfTheirFamily) {
    struct Case {
        int32_t code;
        int family;  // -1: any
    };
    for (const Case c : {Case{409, -1}, Case{501, 0}, Case{502, 1}, Case{503, 2}, Case{504, 3}}) {
        std::set<int32_t> picked;
        for (int i = 0; i < 200; ++i) {
            const QTEffectPtr e = GetQTSMPTEEffect(c.code);
            // The effect carries the wipe that was drawn, not the random code asked for.
            ASSERT_TRUE(TransitionCatalogue::IsWipeCode(e->code)) << c.code;
            if (c.family >= 0) {
                EXPECT_EQ(TransitionCatalogue::FamilyOfCode(e->code), c.family) << e->code;
            }
            picked.insert(e->code);
        }
        EXPECT_GT(picked.size(), 5u) << "random code " << c.code << " keeps picking the same wipes";
    }
    // With the pick given, the choice is fixed: for 409 it is an index into AllCodes, tried here
    // for all 133 positions.
    for (uint32_t pick = 0; pick < 133; ++pick)
        EXPECT_EQ(TransitionCatalogue::ResolveRandom(409, pick), TransitionCatalogue::AllCodes()[pick]);
}

TEST(QTEffectSequenceTest, ASheetOfEveryWipeHalfWayIsWritten) {
    const int cell = 120, cols = 12;
    const auto codes = EveryTransition();
    // Rounds up so that a partly filled last row gets its space: 134 codes in 12 columns need 12
    // rows.
    const int rows = int((codes.size() + cols - 1) / cols);
    // A row is 104 pixels high, 90 for the picture's cell and 14 for its label, which makes the
    // sheet 1440 by 1248.
    QImage sheet(cols * cell, rows * (cell * 3 / 4 + 14), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(60, 60, 60));
    QImage a(cell - 4, cell * 3 / 4 - 4, QImage::Format_ARGB32_Premultiplied);
    a.fill(QColor(30, 60, 160));
    QImage b(a.size(), QImage::Format_ARGB32_Premultiplied);
    b.fill(QColor(240, 200, 60));
    QPainter p(&sheet);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::white);
    for (size_t i = 0; i < codes.size(); ++i) {
        QTEffectSequence seq(TransitionEffectFor(codes[i]), a, b, 1000);
        seq.SetFrame(500);
        // Code index 13 lands in column 1 of row 1, at x 122 and y 106. The 2 pixels are the
        // margin that the 116 by 86 pictures leave.
        const int x = int(i % cols) * cell + 2, y = int(i / cols) * (cell * 3 / 4 + 14) + 2;
        p.drawImage(x, y + 12, seq.Image());
        // The y given to drawText is the baseline, so the label sits just above the picture, which
        // starts 2 pixels lower.
        p.drawText(x, y + 10, QString::number(codes[i]));
    }
    p.end();
    const QString path = QStringLiteral(TAVRA_SCREENS_DIR "/transitions.png");
    // QSaveFile does not create missing folders, so the folder has to exist before open.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    // Written whole under a temporary name and renamed: a second run of the suite writing the
    // same sheet meanwhile never leaves a half-written file for either to read back.
    QSaveFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_TRUE(sheet.save(&out, "PNG"));
    // The file appears under its real name only at commit, so reading it back has to come after.
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(QImage(path).size(), sheet.size());
}
