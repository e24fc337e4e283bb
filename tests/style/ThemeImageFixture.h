#pragma once
// Pattern and template folders in a temporary folder, with pictures written as letter grids: each
// letter is one pixel of a colour of the palette below (K black, W white, R red, G green, B blue,
// Y yellow, C cyan, M magenta, O orange, P purple, N navy, T teal). Rendered pictures read back
// the same way, so golden pixels are written as rows of letters; "~" in an expected row matches
// any pixel (a scaled blend), "?" in a read row is a colour outside the palette.
#include <QImage>
#include <QStringList>

#include <string>
#include <vector>

#include "framework/Picture.h"
#include "support/Sandbox.h"

class ThemeImageFixture : public ::testing::Test, public Sandbox {
public:
    using Rows = std::vector<std::string>;

    static QRgb ColourOf(char letter) {
        for (const auto& [l, rgb] : palette())
            if (l == letter) return rgb;
        ADD_FAILURE() << "no colour for letter " << letter;
        return qRgb(0, 0, 0);
    }
    static char LetterOf(QRgb pixel) {
        for (const auto& [l, rgb] : palette())
            if ((pixel & 0xFFFFFFu) == (rgb & 0xFFFFFFu)) return l;
        return '?';
    }

    static QImage ImageOf(const Rows& rows) {
        QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, ColourOf(rows[size_t(y)][size_t(x)]));
        return image;
    }
    static QImage Solid(int width, int height, char letter) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(ColourOf(letter));
        return image;
    }

    FolderItem WritePicture(const QString& relative, const QImage& image) const {
        const FolderItem file = MakeFile(relative);
        EXPECT_TRUE(image.save(Path(relative), "PNG")) << relative.toStdString();
        return file;
    }
    FolderItem WritePicture(const QString& relative, const Rows& rows) const {
        return WritePicture(relative, ImageOf(rows));
    }

    // A ".ppref" document: name, version and "key=[value]" settings.
    FolderItem WriteDocument(const QString& relative, const QString& documentName, int version,
                             const QStringList& settings) const {
        QByteArray text = "!Format=[PlanePrefs]\n!DocumentName=[" + documentName.toUtf8() +
                          "]\n!DocumentVersion=[" + QByteArray::number(version) + "]\n% test\n% test\n% test\n";
        for (const QString& setting : settings) text += setting.toUtf8() + '\n';
        return MakeFile(relative, text);
    }

    static Rows RowsOf(const QImage& image) {
        Rows rows;
        for (int y = 0; y < image.height(); ++y) {
            std::string row;
            for (int x = 0; x < image.width(); ++x) row += LetterOf(image.pixel(x, y));
            rows.push_back(row);
        }
        return rows;
    }
    static Rows RowsOf(const Picture& picture) { return RowsOf(picture.Image()); }

    static ::testing::AssertionResult Matches(const Rows& actual, const Rows& expected) {
        bool same = actual.size() == expected.size();
        for (size_t y = 0; same && y < actual.size(); ++y) {
            same = actual[y].size() == expected[y].size();
            for (size_t x = 0; same && x < actual[y].size(); ++x)
                same = expected[y][x] == '~' || expected[y][x] == actual[y][x];
        }
        if (same) return ::testing::AssertionSuccess();
        auto join = [](const Rows& rows) {
            std::string text;
            for (const std::string& row : rows) text += "\n  " + row;
            return text;
        };
        return ::testing::AssertionFailure() << "rendered:" << join(actual) << "\nexpected:" << join(expected);
    }

private:
    static const std::vector<std::pair<char, QRgb>>& palette() {
        static const std::vector<std::pair<char, QRgb>> colours = {
            {'K', qRgb(0, 0, 0)},     {'W', qRgb(255, 255, 255)}, {'R', qRgb(255, 0, 0)},   {'G', qRgb(0, 255, 0)},
            {'B', qRgb(0, 0, 255)},   {'Y', qRgb(255, 255, 0)},   {'C', qRgb(0, 255, 255)}, {'M', qRgb(255, 0, 255)},
            {'O', qRgb(255, 128, 0)}, {'P', qRgb(128, 0, 128)},   {'N', qRgb(0, 0, 128)},   {'T', qRgb(0, 128, 128)}};
        return colours;
    }
};
