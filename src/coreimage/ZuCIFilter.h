#pragma once
// One filter of the engine chosen by its Core Image name ("CIGaussianBlur") with a display name
// shown to the user ("ZuCoreImage.ZuCIFilter"; base of the 21 filter classes and the composites).
// Every parameter set through a mirrored SetValueForKey reaches the engine's filter at once and is
// recorded in the parameter dictionary Settings, signed "class:" + the object's run-time class
// name; that dictionary is the archive, from which an equal filter of the same class is rebuilt.
// Raw values (RawValue: an image, a transform, an absolute vector) reach the engine only.
//
// Points: a PointVector keeps Core Image's meaning (units of the input, y up); a relative one is a
// fraction of the current input's extent and is measured again at every output.
//
// Ownership: shared (ZuCIFilterPtr); the dictionary holds the PointVector objects it was given.
// Threads: one thread at a time (the main thread while a dialog sets it, a worker while a step
// renders); outputs are images any thread may render.
// Failure: InitWithFilterName raises ZuCoreImage::UnknownFilterException for a name the engine
// lacks, leaving the filter and the dictionary as they were but FilterName; a setter with a
// non-empty key, an input or an output without an engine filter raises NilObjectException.
#include <QByteArray>
#include <QString>

#include <memory>

#include "coreimage/ZuCIValue.h"
#include "framework/Color.h"
#include "framework/Dictionary.h"
#include "framework/Object.h"
#include "framework/Picture.h"
#include "settings/Archivable.h"

class PointVector;

namespace ZuCoreImage {
class EngineFilter;
}

// A value handed to the engine's filter as it is, not recorded in Settings.
struct RawValue {
    explicit RawValue(ZuCoreImage::Value v) : value(std::move(v)) {}
    ZuCoreImage::Value value;
};

class ZuCIFilter : public Object, public Archivable {
public:
    ZuCIFilter();
    ~ZuCIFilter() override;

    QString ClassName() const override { return QStringLiteral("ZuCoreImage.ZuCIFilter"); }
    QByteArray Archive() override;
    void InitWithArchive(const QByteArray& archive) override;

    // The output rendered into a new picture of its extent's size; null for no output, an empty
    // extent or any failure (silently).
    PicturePtr GetOutputPicture();
    void InitWithFilterName(const QString& name, const QString& displayName);

    virtual void SetValueForKey(double value, const QString& key);
    virtual void SetValueForKey(Color value, const QString& key);
    virtual void SetValueForKey(const QString& value, const QString& key);
    virtual void SetValueForKey(const RawValue& value, const QString& key);
    virtual void SetValueForKey(const std::shared_ptr<PointVector>& point, const QString& key);

    // Null leaves the input as it was.
    void SetInputPicture(const PicturePtr& picture);
    // NilObjectException for null.
    virtual void SetInputCIImage(const ZuCoreImage::ZuCIImagePtr& image);
    // Re-sends the relative points, then answers the output (null when there is none).
    virtual ZuCoreImage::ZuCIImagePtr GetOutputCIImage();
    // Draws the output over the picture at its own Core Image position moved by (x, y) (y up);
    // nothing for no output or an extent below 1 by 1.
    void PlotOutputAtPoint(const PicturePtr& target, int x, int y);

    QString DisplayName;

    // ---- Reading back (tests, the fuzz target, the dialogs).
    const QString& FilterName() const { return m_filterName; }
    const DictionaryPtr& Settings() const { return m_settings; }
    // The engine filter's current input under the key; null without one.
    const ZuCoreImage::Value* EngineValue(const QString& key) const;
    // The filters this one renders through (1 for a plain filter; the members of a composite).
    virtual int LeafCount() const { return 1; }
    // Whether a settled preview renders this filter at full size (EngineFilter::NeedsFullResolution;
    // a composite when any member does).
    virtual bool NeedsFullResolution() const;

protected:
    ZuCoreImage::Vector2 PointVectorToCIVector(const PointVector& point) const;
    void UpdatePointVector();
    // Signs Settings anew with the run-time class's name; constructors of subclasses call it
    // (a constructor cannot reach its subclass's ClassName).
    void Sign();
    void RequireFilter() const;

    QString m_filterName;
    std::shared_ptr<ZuCoreImage::EngineFilter> m_filter;
    ZuCoreImage::ZuCIImagePtr m_input;
    DictionaryPtr m_settings;

    friend class ZuCICustom;
};

using ZuCIFilterPtr = std::shared_ptr<ZuCIFilter>;

// Draws an engine image over a picture with its lower-left corner at (x, y) of the picture's
// Core Image space (y up), scaled to its extent; used by the filters and the chain renderer.
void DrawCIImage(const ZuCoreImage::ZuCIImage& image, Picture& target, double x, double y);
// The engine image of a picture: its colours with its mask as alpha, premultiplied. Every road
// into the engine takes a picture through it, so a transparent picture is filtered with its alpha.
ZuCoreImage::ZuCIImagePtr CIImageOfPicture(const Picture& picture);
// Puts an engine image in place of a picture's pixels, placed as DrawCIImage places it: inside its
// place the picture becomes the image, its alpha going into the picture's mask (a mask is made
// when the image is not opaque there); outside it the picture stays as it was. Every road out of
// the engine into a result or a preview goes through it, so both keep the same alpha.
void PlaceCIImage(const ZuCoreImage::ZuCIImage& image, Picture& target, double x, double y);
