#pragma once
// A rename rule parsed from its text: a chain of sources, selectors and actions, with the Get
// and Fix steps the language implies between them, run once per file to give the file's new
// name. The parse is one pass over the characters and never fails by raising: an unusable text
// leaves CompileErr set. A statement keeps state between runs (the sequence numbers, each
// element's last error), so it runs for one file at a time, on the main thread.
#include "framework/Runtime.h"
#include <QString>

#include <memory>
#include <vector>

#include "renamer/RenamerElements.h"

class RenamerStatement : public RuntimeCounted<RenamerStatement> {
public:
    explicit RenamerStatement(const QString& text);

    // The last error found while parsing; null when the text parsed cleanly.
    RenamerErrorPtr CompileErr;

    // Appends the element, preceded by the implicit Get, Fix or empty text its place calls for.
    void Append(std::unique_ptr<RenamerElement> element);
    // The new name for the file; each element's error of this run goes to the receiver, when given.
    QString Execute(const RenamerFile& file, RenamerErrorReportable* receiver);

    // The chain (tests): the elements in run order, implicit ones included.
    const std::vector<std::unique_ptr<RenamerElement>>& Elements() const { return Elems; }

    // A new element for the word of the element string ("word" or "word:option"); null when the
    // word is not one of the language's.
    static std::unique_ptr<RenamerElement> ElementForWord(const RenamerText& word);

protected:
    void InitWithString(const QString& text);

private:
    std::unique_ptr<RenamerElement> PrGetElementByElemString(const RenamerText& elementString);

    RenamerElement* LastElem = nullptr;
    std::vector<std::unique_ptr<RenamerElement>> Elems;
};
