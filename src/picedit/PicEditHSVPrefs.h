#pragma once
// The colour dialog's answer dictionary "ChangeColorHSV" in the editing settings store:
// "EditFunctionName", "AnsExchangeType" ("HSV" or "RGB"), the slider positions "H" (−50 to 50,
// hundredths of a hue turn), "S" and "V" (0 to 200, percent), "R", "G" and "B" (−255 to 255), all
// Int32, and "UserSelectedOK". The store comes from a file, so reading never trusts it: a missing
// key, or a value of a kind that cannot stand for it, gives the key's neutral value (the middle of
// its slider; "HSV" for the type).
//
// Any thread; keeps nothing.
#include <QString>

#include <cstdint>

#include "framework/Dictionary.h"

namespace PicEditHSVPrefs {
inline constexpr const char* FunctionName = "ChangeColorHSV";

// The slider ranges and neutral values of the two types.
inline constexpr int32_t HueMin = -50, HueMax = 50, HueNeutral = 0;
inline constexpr int32_t FactorMin = 0, FactorMax = 200, FactorNeutral = 100;
inline constexpr int32_t OffsetMin = -255, OffsetMax = 255, OffsetNeutral = 0;

// Whether the type text names the HSV or the RGB type (letter case ignored, as the framework
// compares texts).
bool IsHSV(const QString& type);
bool IsRGB(const QString& type);

// What the dialog opens with: the type ("HSV", or "RGB" for any other stored text, as the popup
// can show only the two) and the three slider values of that type, each within its slider's range.
struct Values {
    QString type = QStringLiteral("HSV");
    int32_t first = HueNeutral;
    int32_t second = FactorNeutral;
    int32_t third = FactorNeutral;
};
// The values of a stored answer; a null dictionary gives the neutral ones.
Values FromDict(const DictionaryPtr& dict);
// A value of the answer as the dialog and the preview read it: the stored number with its
// fraction dropped, limited to Int32; the neutral value for a missing key or one of another kind.
int32_t Number(const DictionaryPtr& dict, const char* key, int32_t neutral);
// The type text of an answer; "HSV" when it holds none.
QString Type(const DictionaryPtr& dict);
// The answer as the dialog first makes it: "H" 0, "S" 100, "V" 100, "R" 0, "G" 0, "B" 0,
// "AnsExchangeType" "HSV", "UserSelectedOK" false, "EditFunctionName" "ChangeColorHSV".
DictionaryPtr NewDict();
// Puts the neutral value under every key of NewDict that is missing or of a kind that cannot stand
// for it, so a damaged stored answer is whole again; other keys stay as they are.
void Repair(Dictionary& dict);
}  // namespace PicEditHSVPrefs
