#pragma once
// The rotation window's settings dictionary "TurnPictureWithRadian" in the editing settings
// store: "R" (the angle in whole degrees, Int32; a Double 0.0 only as first made), "Resize",
// "BackC", "UserSelectedOK" and "EditFunctionName". The store comes from a file, so reading
// never trusts it: a missing key, or a value of a kind that cannot stand for it, keeps the
// window's own default.
//
// Any thread; keeps nothing.
#include <QString>

#include <cstdint>

#include "framework/Color.h"
#include "framework/Dictionary.h"

namespace PicEditTurnPrefs {
inline constexpr const char* FunctionName = "TurnPictureWithRadian";

// What the window shows when it opens.
struct Values {
    QString angleText = QStringLiteral("0.0");  // the angle field's text
    bool resize = false;                        // grow the canvas
    Color backColor = Color(0, 0, 0, 0);        // uncovered pixels
};

// The values of a stored dictionary: "R" as the framework writes the number (45 for the Int32 45,
// 0 for the Double 0.0); each key that is missing or unusable keeps the default. A null
// dictionary gives the defaults.
Values FromDict(const DictionaryPtr& dict);
// The dictionary as the window first makes it: "R" 0.0 (Double), "Resize" false, "BackC" black,
// "UserSelectedOK" false, "EditFunctionName" "TurnPictureWithRadian".
DictionaryPtr NewDict();
// The angle of a text: the number the text begins with (framework Val), its fraction dropped,
// then the remainder of its division by 360 with the number's sign (370 → 10, −30 → −30,
// 720 → 0). A text that holds no number, or no finite one, gives 0.
int32_t AngleOfText(const QString& text);
// The confirmed answer, in this order: "R", "Resize", "BackC", "UserSelectedOK" = true.
void StoreAnswer(Dictionary& dict, int32_t angle, bool resize, Color backColor);
}  // namespace PicEditTurnPrefs
