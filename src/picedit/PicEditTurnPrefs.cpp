/*
 * Moves the rotation settings between the stored dictionary and the window. FromDict checks the
 * kind of each value it reads, AngleOfText turns an angle text into whole degrees, and StoreAnswer
 * writes the confirmed values back under the same keys. A text of 450.7 thus becomes 90, is stored
 * as an Int32 and is read back as "90".
 */
#include "picedit/PicEditTurnPrefs.h"

#include <cmath>

#include "framework/Format.h"
#include "framework/Variant.h"

namespace PicEditTurnPrefs {

Values FromDict(const DictionaryPtr& dict) {
    Values values;
    if (!dict) return values;
    const Variant r = dict->Lookup(Variant("R"), Variant());
    switch (r.VarType()) {
    case Variant::TypeInt32:
    case Variant::TypeInt64:
        values.angleText = Str(r.Int64Value());
        break;
    case Variant::TypeSingle:
    case Variant::TypeDouble:
        values.angleText = Str(r.DoubleValue());
        break;
    case Variant::TypeString:
        // Taken as it stands, number or not; AngleOfText makes 0 of a text without a number.
        values.angleText = r.StringValue();
        break;
    default:
        break;  // missing, or nothing that stands for an angle
    }
    const Variant resize = dict->Lookup(Variant("Resize"), Variant());
    // A stored text such as "true" is neither kind and leaves the default.
    if (resize.VarType() == Variant::TypeBoolean || resize.IsNumeric()) values.resize = resize.BooleanValue();
    const Variant back = dict->Lookup(Variant("BackC"), Variant());
    if (back.VarType() == Variant::TypeColor) values.backColor = back.ColorValue();
    return values;
}

DictionaryPtr NewDict() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant("R"), Variant(0.0));
    dict->SetValue(Variant("Resize"), Variant(false));
    dict->SetValue(Variant("BackC"), Variant(Color(0, 0, 0, 0)));
    dict->SetValue(Variant("UserSelectedOK"), Variant(false));
    dict->SetValue(Variant("EditFunctionName"), Variant(QString::fromLatin1(FunctionName)));
    return dict;
}

// The answer lies within −359 to 359: 4294967296, itself too large for Int32, leaves 256.
int32_t AngleOfText(const QString& text) {
    const double value = Val(text);
    // Converting an infinity or NaN to Int32 would be undefined behaviour.
    if (!std::isfinite(value)) return 0;
    // In double precision: the remainder of a whole number by 360 is exact, and a number beyond
    // the Int32 range cannot overflow the conversion.
    return int32_t(std::fmod(std::trunc(value), 360.0));
}

void StoreAnswer(Dictionary& dict, int32_t angle, bool resize, Color backColor) {
    dict.SetValue(Variant("R"), Variant(angle));
    dict.SetValue(Variant("Resize"), Variant(resize));
    dict.SetValue(Variant("BackC"), Variant(backColor));
    dict.SetValue(Variant("UserSelectedOK"), Variant(true));
}

}  // namespace PicEditTurnPrefs
