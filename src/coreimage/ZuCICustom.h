#pragma once
// A composite filter ("ZuCICustom"): an ordered chain of member filters under one display name
// that stands wherever one filter is expected. Its input goes to the first member, each member
// feeds the next, its output is the last member's; plain setters reach member 0, indexed setters
// the member of that index. Settings holds the signature and one entry per member, "Filters." +
// its index in decimal, whose archive is the member's own.
//
// Restoring replaces the members the constructor made with those of the archive (in index order
// from 0, stopping at the first missing index, skipping values that are no filter and members
// whose own archive gave no filter), so a copy
// holds as many members as its original. At most 16 filters are rendered through one composite
// (members of nested composites counted): further members of an archive are dropped and logged.
//
// Threads and failures as ZuCIFilter; an index outside the members raises OutOfBoundsException.
#include <vector>

#include "coreimage/ZuCIFilter.h"

class ZuCICustom : public ZuCIFilter {
public:
    static constexpr int kMaxFilters = 16;

    ZuCICustom();
    explicit ZuCICustom(const QString& displayName);

    QString ClassName() const override { return QStringLiteral("ZuCICustom"); }
    QByteArray Archive() override;
    void InitWithArchive(const QByteArray& archive) override;

    using ZuCIFilter::SetValueForKey;
    void SetValueForKey(double value, const QString& key) override;
    void SetValueForKey(Color value, const QString& key) override;
    void SetValueForKey(const QString& value, const QString& key) override;
    void SetValueForKey(const RawValue& value, const QString& key) override;
    void SetValueForKey(const std::shared_ptr<PointVector>& point, const QString& key) override;
    void SetValueForKey(double value, const QString& key, int index);
    void SetValueForKey(Color value, const QString& key, int index);
    void SetValueForKey(const QString& value, const QString& key, int index);
    void SetValueForKey(const RawValue& value, const QString& key, int index);
    void SetValueForKey(const std::shared_ptr<PointVector>& point, const QString& key, int index);

    // Without members the input is only kept.
    void SetInputCIImage(const ZuCoreImage::ZuCIImagePtr& image) override;
    // The last member's output; null without members. Does not re-link the chain.
    ZuCoreImage::ZuCIImagePtr GetOutputCIImage() override;

    // On a composite, naming an engine filter appends a member made by that name.
    void InitWithFilterName(const QString& name);
    void AppendWithFilterName(const QString& name);

    const std::vector<ZuCIFilterPtr>& Filters() const { return m_filters; }
    int LeafCount() const override;
    bool NeedsFullResolution() const override;

protected:
    void AppendFilter(const ZuCIFilterPtr& member);
    void UpdateFilterChain();
    ZuCIFilter& Member(int index);

    std::vector<ZuCIFilterPtr> m_filters;
};

// The colour adjustment "色の調整": CIHueAdjust, then CIColorControls.
class ZuCustomCIHSVAdjust : public ZuCICustom {
public:
    ZuCustomCIHSVAdjust();
    QString ClassName() const override { return QStringLiteral("ZuCustomCIHSVAdjust"); }
    void InputHue(double angle);
    void InputSat(double saturation);
    void InputVal(double brightness);
};
