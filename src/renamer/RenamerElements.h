#pragma once
// The words of the rename rule language: ten sources that make an operand for a file, nine
// selectors that narrow its selection and eight actions that change the selected text. Each
// element is made without arguments; its option is set by the parser. Threads: main thread.
#include "framework/Runtime.h"
#include <memory>

#include "renamer/RenamerOperand.h"

class RenamerSource : public RenamerElement, public RuntimeCounted<RenamerSource> {
public:
    Kind ElementKind() const override { return Kind::Source; }
    // A new operand holding the source's text for the file, all of it selected; never null.
    std::unique_ptr<RenamerOperand> GetSourceOf(const RenamerFile& file);

protected:
    virtual RenamerText Event_Request(const RenamerFile& file, const RenamerText& option) = 0;
};

class RenamerSelector : public RenamerElement, public RuntimeCounted<RenamerSelector> {
public:
    Kind ElementKind() const override { return Kind::Selector; }
    // Changes the operand's selection; a null operand is reported as a warning.
    void MakeSelectionOf(RenamerOperand* operand);

protected:
    // Runs only with an operand that has at least one range.
    virtual void Event_Request(RenamerOperand& operand, const RenamerText& option) = 0;
};

class RenamerAction : public RenamerElement, public RuntimeCounted<RenamerAction> {
public:
    Kind ElementKind() const override { return Kind::Action; }
    void RunActionFor(RenamerOperand* operand);

protected:
    virtual void Event_Request(RenamerOperand& operand, const RenamerText& option) = 0;
};

#define TAVRA_RENAMER_SOURCE(Name)                                                       \
    class Name : public RenamerSource {                                                  \
    protected:                                                                           \
        RenamerText Event_Request(const RenamerFile& file, const RenamerText& option) override; \
    };
TAVRA_RENAMER_SOURCE(RenamerSource_CrDate)
TAVRA_RENAMER_SOURCE(RenamerSource_ModDate)
TAVRA_RENAMER_SOURCE(RenamerSource_DispName)
TAVRA_RENAMER_SOURCE(RenamerSource_FileSize)
TAVRA_RENAMER_SOURCE(RenamerSource_MacCreator)
TAVRA_RENAMER_SOURCE(RenamerSource_MacType)
TAVRA_RENAMER_SOURCE(RenamerSource_Name)
TAVRA_RENAMER_SOURCE(RenamerSource_Text)
#undef TAVRA_RENAMER_SOURCE

class RenamerSource_Extension : public RenamerSource, public RuntimeCounted<RenamerSource_Extension> {
public:
    // The rule editor's description of the extension word: none.
    static QString Description() { return QString(); }

protected:
    RenamerText Event_Request(const RenamerFile& file, const RenamerText& option) override;
};

// Counts on from its start value, once per request; the counter is 64-bit so that it never wraps.
class RenamerSource_Number : public RenamerSource, public RuntimeCounted<RenamerSource_Number> {
public:
    // The number the next request hands out; -1 before the first.
    int64_t Num = -1;
    void Reset();

protected:
    RenamerText Event_Request(const RenamerFile& file, const RenamerText& option) override;
};

#define TAVRA_RENAMER_STEP(Base, Name)                                                   \
    class Name : public Base {                                                           \
    protected:                                                                           \
        void Event_Request(RenamerOperand& operand, const RenamerText& option) override; \
    };
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_After)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_Brfore)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_First)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_Last)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_Left)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_Match)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_Number)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_Right)
TAVRA_RENAMER_STEP(RenamerSelector, RenamerSelector_UnMatch)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Delete)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Fix)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Format)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Get)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Lowercase)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Replace)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_ToSingleByte)
TAVRA_RENAMER_STEP(RenamerAction, RenamerAction_Uppercae)
#undef TAVRA_RENAMER_STEP

namespace RenamerNumbers {
// The leading number of a text as the framework reads it, 0 when there is none.
double LeadingNumber(const RenamerText& text);
// The digits of `digits` (ASCII, no sign) padded with leading zeros to at least `places`.
RenamerText Padded(const RenamerText& digits, int64_t places);
// The longest digit count written: longer would make no usable name and bounds rules that ask
// for millions of places.
constexpr int64_t kMaxPlaces = 255;
}  // namespace RenamerNumbers
