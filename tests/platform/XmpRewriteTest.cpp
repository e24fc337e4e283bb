// Rewriting a photo's XMP packet for the picture written anew: the TIFF Orientation becomes 1 and
// the sizes the new ones, in either spelling and under any prefix bound to the namespaces; every
// other property stays as it was, and a packet that is no UTF-8 text is refused.
#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

#include "platform/exif/XmpRewrite.h"

namespace {

// Wraps the given parts in a complete packet with a single description. The namespaces and
// attributes go into its opening tag and the elements into its body, so a property can be tried in
// either spelling. The three bytes after begin are the UTF-8 byte order mark.
QByteArray XmpPacket(const QByteArray& namespaces, const QByteArray& attributes, const QByteArray& elements) {
    return QByteArray("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" ") +
           namespaces + " " + attributes + ">" + elements +
           "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// The address is what identifies a namespace; the prefix in front of it is a free choice of the
// packet.
const QByteArray kTiff = "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
const QByteArray kExif = "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"";
const QByteArray kXmp = "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"";

TEST(XmpRewriteTest, TheOrientationAndTheSizesBecomeTheNewPicturesInEverySpelling) {
    struct Case {
        const char* what;
        QByteArray packet;
        std::vector<QByteArray> present;  // in the rewritten packet
        std::vector<QByteArray> absent;   // no longer in it
    };
    // The old picture is 4000 by 3000 and the new one 300 by 400. Several values are there to
    // stay: the title 8 equals the old orientation but is another property, and the prefix o is
    // not bound to the TIFF namespace, so its Orientation keeps the 3. Single quotes must remain
    // single quotes.
    const std::vector<Case> cases = {
        {"attributes", XmpPacket(kTiff + " " + kExif + " " + kXmp,
                                 "tiff:Orientation=\"6\" tiff:ImageWidth=\"4000\" tiff:ImageLength=\"3000\" "
                                 "exif:PixelXDimension='4000' exif:PixelYDimension='3000' xmp:Rating=\"5\"",
                                 ""),
         {"tiff:Orientation=\"1\"", "tiff:ImageWidth=\"300\"", "tiff:ImageLength=\"400\"",
          "exif:PixelXDimension='300'", "exif:PixelYDimension='400'", "xmp:Rating=\"5\""},
         {"\"6\"", "4000", "3000"}},
        {"elements", XmpPacket(kTiff + " " + kExif, "",
                               "<tiff:Orientation>8</tiff:Orientation><exif:PixelXDimension>4000"
                               "</exif:PixelXDimension><exif:PixelYDimension>3000</exif:PixelYDimension>"
                               "<dc:title>8</dc:title>"),
         {"<tiff:Orientation>1</tiff:Orientation>", "<exif:PixelXDimension>300</exif:PixelXDimension>",
          "<exif:PixelYDimension>400</exif:PixelYDimension>", "<dc:title>8</dc:title>"},
         {">8</tiff", "4000", "3000"}},
        {"another prefix bound to the namespace",
         XmpPacket("xmlns:t=\"http://ns.adobe.com/tiff/1.0/\"", "t:Orientation=\"3\" o:Orientation=\"3\"", ""),
         {"t:Orientation=\"1\"", "o:Orientation=\"3\""},
         {"t:Orientation=\"3\""}},
        {"no orientation: the packet as it was", XmpPacket(kXmp, "xmp:Rating=\"2\"", "<dc:title>x</dc:title>"),
         {"xmp:Rating=\"2\"", "<dc:title>x</dc:title>"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first number goes to ImageWidth and PixelXDimension, the second to ImageLength and
        // PixelYDimension.
        const QByteArray rewritten = XmpRewrite::ForNewPicture(c.packet, 300, 400);
        // An empty result means that the packet was refused, so looking for texts in it would tell
        // nothing more.
        ASSERT_FALSE(rewritten.isEmpty());
        for (const QByteArray& text : c.present) EXPECT_TRUE(rewritten.contains(text)) << text.constData();
        for (const QByteArray& text : c.absent) EXPECT_FALSE(rewritten.contains(text)) << text.constData();
        // Nothing but the values changed: the packet keeps its frame and its other text.
        EXPECT_TRUE(rewritten.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\""));
        EXPECT_TRUE(rewritten.endsWith("<?xpacket end=\"w\"?>"));
    }
    const QByteArray unchanged = XmpPacket(kXmp, "xmp:Rating=\"2\"", "");
    // With neither an orientation nor a size to replace, the packet comes back byte for byte, and
    // the new size is not added to it.
    EXPECT_EQ(XmpRewrite::ForNewPicture(unchanged, 1, 1), unchanged);
}

TEST(XmpRewriteTest, APacketThatIsNoUtf8TextOrEmptyIsRefused) {
    EXPECT_TRUE(XmpRewrite::ForNewPicture(QByteArray(), 10, 10).isEmpty());
    // The bytes FF and FE never occur in UTF-8. The orientation beside them could be replaced, but
    // the whole packet is refused, not handed back partly rewritten.
    EXPECT_TRUE(XmpRewrite::ForNewPicture(XmpPacket(kTiff, "tiff:Orientation=\"6\" a=\"\xFF\xFE\"", ""), 10, 10).isEmpty());
}

}  // namespace
