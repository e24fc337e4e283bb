/*
 * Turns the colour dialog's stored answer into slider values that are fit to use, and makes or
 * mends such an answer. Reading goes from FromDict through Type, which picks the key set, to
 * Number, which fetches one value and falls back to its neutral; FromDict then clamps the result.
 * NewDict and Repair share one key table, so a new answer and a mended one agree on their
 * defaults.
 */
#include "picedit/PicEditHSVPrefs.h"

#include <algorithm>
#include <cmath>

#include "framework/Format.h"

namespace PicEditHSVPrefs {
namespace {

// Type codes taken from sample values, to compare with the VarType of a stored value.
const int32_t kStringType = Variant(QString()).VarType();
const int32_t kBooleanType = Variant(true).VarType();

struct NeutralKey {
    const char* key;
    int32_t neutral;
};
constexpr NeutralKey kValueKeys[] = {{"H", HueNeutral},    {"S", FactorNeutral}, {"V", FactorNeutral},
                                     {"R", OffsetNeutral}, {"G", OffsetNeutral}, {"B", OffsetNeutral}};

// A Boolean is refused by its type, and NaN and infinity by isfinite, so a number that passes can
// be converted to an integer.
bool HoldsNumber(const Variant& value) {
    if (value.IsNull() || !value.IsNumeric() || value.VarType() == kBooleanType) return false;
    return std::isfinite(value.DoubleValue());
}

}  // namespace

bool IsHSV(const QString& type) { return type.compare(QStringLiteral("HSV"), Qt::CaseInsensitive) == 0; }
bool IsRGB(const QString& type) { return type.compare(QStringLiteral("RGB"), Qt::CaseInsensitive) == 0; }

int32_t Number(const DictionaryPtr& dict, const char* key, int32_t neutral) {
    if (!dict) return neutral;
    try {
        const Variant value = dict->Lookup(Variant(key), Variant());
        if (!HoldsNumber(value)) return neutral;
        return SaturatedInt32(value.DoubleValue());
    } catch (...) {
        return neutral;
    }
}

QString Type(const DictionaryPtr& dict) {
    if (!dict) return QStringLiteral("HSV");
    const Variant value = dict->Lookup(Variant("AnsExchangeType"), Variant());
    return value.VarType() == kStringType ? value.StringValue() : QStringLiteral("HSV");
}

Values FromDict(const DictionaryPtr& dict) {
    Values values;
    if (!dict) return values;
    // Any text other than HSV, even an unknown one, takes the RGB branch, and the type is
    // rewritten in its standard spelling.
    if (IsHSV(Type(dict))) {
        values.type = QStringLiteral("HSV");
        // A stored "H" of 72.9 becomes 72 in Number and 50 here.
        values.first = std::clamp(Number(dict, "H", HueNeutral), HueMin, HueMax);
        values.second = std::clamp(Number(dict, "S", FactorNeutral), FactorMin, FactorMax);
        values.third = std::clamp(Number(dict, "V", FactorNeutral), FactorMin, FactorMax);
    } else {
        values.type = QStringLiteral("RGB");
        values.first = std::clamp(Number(dict, "R", OffsetNeutral), OffsetMin, OffsetMax);
        values.second = std::clamp(Number(dict, "G", OffsetNeutral), OffsetMin, OffsetMax);
        values.third = std::clamp(Number(dict, "B", OffsetNeutral), OffsetMin, OffsetMax);
    }
    return values;
}

DictionaryPtr NewDict() {
    DictionaryPtr dict = NewDictionary();
    for (const NeutralKey& k : kValueKeys) dict->SetValue(Variant(k.key), Variant(k.neutral));
    dict->SetValue(Variant("AnsExchangeType"), Variant(QStringLiteral("HSV")));
    dict->SetValue(Variant("UserSelectedOK"), Variant(false));
    dict->SetValue(Variant("EditFunctionName"), Variant(QString::fromLatin1(FunctionName)));
    return dict;
}

// Checks the kind of a value, not its range: an "H" of 900 stays stored, and FromDict limits it on
// reading.
void Repair(Dictionary& dict) {
    for (const NeutralKey& k : kValueKeys)
        if (!HoldsNumber(dict.Lookup(Variant(k.key), Variant()))) dict.SetValue(Variant(k.key), Variant(k.neutral));
    if (dict.Lookup(Variant("AnsExchangeType"), Variant()).VarType() != kStringType)
        dict.SetValue(Variant("AnsExchangeType"), Variant(QStringLiteral("HSV")));
    if (dict.Lookup(Variant("UserSelectedOK"), Variant()).VarType() != kBooleanType)
        dict.SetValue(Variant("UserSelectedOK"), Variant(false));
    if (dict.Lookup(Variant("EditFunctionName"), Variant()).VarType() != kStringType)
        dict.SetValue(Variant("EditFunctionName"), Variant(QString::fromLatin1(FunctionName)));
}

}  // namespace PicEditHSVPrefs
