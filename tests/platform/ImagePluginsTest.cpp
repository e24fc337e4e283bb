// Qt's image plug-ins loaded ahead on a helper thread: pictures read and the list of formats asked
// for on the main thread while it loads get the answers they get once it has, and the loading
// starts only when asked. Each test runs in a process of its own (ctest).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/ImagePlugins.h"

namespace {

bool AnyImagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// A small picture in a format only a plug-in reads (GIF, else ICO), with that format's name.
QByteArray PluginEncoded(QByteArray* format) {
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(20, 140, 220));
    for (const QByteArray& candidate : {QByteArray("gif"), QByteArray("ico")}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (QImageWriter(&buffer, candidate).write(image)) {
            *format = candidate;
            return buffer.data();
        }
    }
    return {};
}

TEST(ImagePluginsTest, AskedWhileLoadingAnswersAsWhenLoaded) {
    if (AnyImagePluginLoaded()) GTEST_SKIP() << "image plug-ins were loaded before this test";
    ImagePlugins plugins;
    EXPECT_FALSE(plugins.Loaded());
    EXPECT_FALSE(AnyImagePluginLoaded()) << "nothing loads before it is asked to";
    plugins.LoadInBackground();
    plugins.LoadInBackground();  // once
    // Asked at once, beside the helper thread: the full list and a picture only a plug-in reads.
    const QList<QByteArray> during = QImageReader::supportedImageFormats();
    QByteArray format;
    const QByteArray encoded = PluginEncoded(&format);
    ASSERT_FALSE(encoded.isEmpty()) << "no plug-in writes GIF or ICO here";
    QBuffer device;
    device.setData(encoded);
    const QImage read = QImageReader(&device).read();  // no format given: found from the content
    plugins.Wait();
    EXPECT_TRUE(plugins.Loaded());
    EXPECT_TRUE(AnyImagePluginLoaded());
    EXPECT_EQ(during, QImageReader::supportedImageFormats());
    EXPECT_TRUE(during.contains(format));
    EXPECT_EQ(read.size(), QSize(7, 5));
}

}  // namespace
