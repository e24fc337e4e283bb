/*
 * Runs several filters as one: each member's output image becomes the next one's input, and the
 * last output is the result. Members are held both in m_filters, for rendering, and in m_settings
 * under numbered keys, for the archive; AppendFilter keeps the two in step. Values go to one
 * member by its index. Append members before setting the input, since appending alone does not
 * link a new member into the chain.
 */
#include "coreimage/ZuCICustom.h"

#include "coreimage/PointVector.h"
#include "coreimage/ZuCIEngine.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"

using namespace ZuCoreImage;

namespace {
// Numbers run from 0 without gaps: three members give Filters.0, Filters.1 and Filters.2, and
// reading stops at the first absent number.
QString MemberKey(size_t index) { return QStringLiteral("Filters.") + QString::number(index); }
}  // namespace

ZuCICustom::ZuCICustom() : ZuCICustom(QString()) {}

ZuCICustom::ZuCICustom(const QString& displayName) {
    Sign();
    DisplayName = displayName;
}

ZuCIFilter& ZuCICustom::Member(int index) {
    if (index < 0 || size_t(index) >= m_filters.size())
        throw OutOfBoundsException(QStringLiteral("ZuCICustom: no member %1").arg(index));
    return *m_filters[size_t(index)];
}

// The forms without an index address member 0, so on an empty composite they raise
// OutOfBoundsException.
void ZuCICustom::SetValueForKey(double v, const QString& k) { SetValueForKey(v, k, 0); }
void ZuCICustom::SetValueForKey(Color v, const QString& k) { SetValueForKey(v, k, 0); }
void ZuCICustom::SetValueForKey(const QString& v, const QString& k) { SetValueForKey(v, k, 0); }
void ZuCICustom::SetValueForKey(const RawValue& v, const QString& k) { SetValueForKey(v, k, 0); }
void ZuCICustom::SetValueForKey(const std::shared_ptr<PointVector>& v, const QString& k) { SetValueForKey(v, k, 0); }
void ZuCICustom::SetValueForKey(double v, const QString& k, int i) { Member(i).SetValueForKey(v, k); }
void ZuCICustom::SetValueForKey(Color v, const QString& k, int i) { Member(i).SetValueForKey(v, k); }
void ZuCICustom::SetValueForKey(const QString& v, const QString& k, int i) { Member(i).SetValueForKey(v, k); }
void ZuCICustom::SetValueForKey(const RawValue& v, const QString& k, int i) { Member(i).SetValueForKey(v, k); }
void ZuCICustom::SetValueForKey(const std::shared_ptr<PointVector>& v, const QString& k, int i) {
    Member(i).SetValueForKey(v, k);
}

void ZuCICustom::SetInputCIImage(const ZuCIImagePtr& image) {
    if (!image) throw NilObjectException(QStringLiteral("ZuCICustom: no input image"));
    if (!m_filters.empty()) SetValueForKey(RawValue(image), QStringLiteral("inputImage"), 0);
    m_input = image;
    UpdateFilterChain();
}

void ZuCICustom::UpdateFilterChain() {
    if (!m_input || m_filters.empty()) return;
    m_filters[0]->SetInputCIImage(m_input);
    // Front to back: member i - 1 must have its new input before its output is asked for.
    for (size_t i = 1; i < m_filters.size(); ++i) m_filters[i]->SetInputCIImage(m_filters[i - 1]->GetOutputCIImage());
}

ZuCIImagePtr ZuCICustom::GetOutputCIImage() {
    if (m_filters.empty()) return nullptr;
    return m_filters.back()->GetOutputCIImage();
}

void ZuCICustom::InitWithFilterName(const QString& name) { AppendWithFilterName(name); }

void ZuCICustom::AppendWithFilterName(const QString& name) {
    auto member = std::make_shared<ZuCIFilter>();
    member->InitWithFilterName(name, name);
    AppendFilter(member);
}

void ZuCICustom::AppendFilter(const ZuCIFilterPtr& member) {
    if (!member) return;
    if (!m_filter) m_filter = member->m_filter;
    m_filters.push_back(member);
    m_settings->SetValue(MemberKey(m_filters.size() - 1), member);
}

int ZuCICustom::LeafCount() const {
    int n = 0;
    for (const auto& f : m_filters) n += f->LeafCount();
    return n;
}

bool ZuCICustom::NeedsFullResolution() const {
    for (const auto& f : m_filters)
        if (f->NeedsFullResolution()) return true;
    return false;
}

QByteArray ZuCICustom::Archive() { return DictionaryServices::Dictionary_Description(m_settings); }

void ZuCICustom::InitWithArchive(const QByteArray& archive) {
    DictionaryPtr d;
    try {
        d = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    } catch (const RuntimeException&) {
        // An archive that raises here leaves the present members and settings as they were.
        return;
    }
    if (!d || !DictionaryServices::CheckSignedDict(d, *this)) return;
    // The archive's members replace those the constructor made.
    for (size_t i = 0; i < m_filters.size(); ++i) m_settings->Remove(MemberKey(i));
    m_filters.clear();
    // Cleared so that AppendFilter takes m_filter from the restored members instead of keeping the
    // constructor's.
    m_filter.reset();
    int leaves = 0;
    for (size_t n = 0; d->HasKey(MemberKey(n)); ++n) {
        const auto member = d->Value(MemberKey(n)).ObjectAs<ZuCIFilter>();
        if (!member) continue;
        // A member whose own archive gave no filter would raise at every render: left out.
        if (member->LeafCount() < 1 || (!member->m_filter && !dynamic_cast<ZuCICustom*>(member.get()))) {
            ErrMng::LogError(QStringLiteral("ZuCICustom"), QStringLiteral("Filters.%1 holds no filter").arg(n));
            continue;
        }
        // Counts leaves, so a nested composite weighs as much as its contents. A total equal to
        // kMaxFilters still passes; past it, later members are dropped even if they would fit.
        if (leaves + member->LeafCount() > kMaxFilters) {
            ErrMng::LogError(QStringLiteral("ZuCICustom"), QStringLiteral("More than %1 filters; the rest are dropped").arg(kMaxFilters));
            break;
        }
        leaves += member->LeafCount();
        // Numbers by what was accepted: if Filters.1 was skipped, the member read from Filters.2
        // is stored as Filters.1.
        AppendFilter(member);
    }
}

ZuCustomCIHSVAdjust::ZuCustomCIHSVAdjust() : ZuCICustom(QStringLiteral("色の調整")) {
    // Virtual calls made during the base constructor resolve to ZuCICustom, so Sign runs again
    // once the object is a ZuCustomCIHSVAdjust.
    Sign();
    AppendWithFilterName(QStringLiteral("CIHueAdjust"));
    AppendWithFilterName(QStringLiteral("CIColorControls"));
}

// The indexes follow the constructor's order of appending: 0 is CIHueAdjust, 1 is CIColorControls.
void ZuCustomCIHSVAdjust::InputHue(double angle) { SetValueForKey(angle, QStringLiteral("inputAngle"), 0); }
void ZuCustomCIHSVAdjust::InputSat(double saturation) { SetValueForKey(saturation, QStringLiteral("inputSaturation"), 1); }
void ZuCustomCIHSVAdjust::InputVal(double brightness) { SetValueForKey(brightness, QStringLiteral("inputBrightness"), 1); }
