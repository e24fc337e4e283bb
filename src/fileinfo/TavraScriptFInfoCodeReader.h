#pragma once
// The compiler of the general-information template: a text of 「quoted literals」, Japanese
// keywords (ファイル名, サイズ, 改行...) and modifiers (を詳しく, の左3, 連番001から), compiled
// once into a byte form that begins "TSCR0100TEXTFINF": four-digit lengths, 4-byte tokens and a
// table of the literals as Shift-JIS bytes. TavraScriptFInfo runs that form.
//
// The constructor does all the work and never raises. A word that is no keyword, an unclosed 「,
// text glued to a literal's reference, more than 1,000 literals or a form whose lengths need more
// than four digits stop the compile: GetErrorString then names the fault and no form is made.
// One object per compile; main thread (nothing shared, so any thread would do).
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class TavraScriptFInfoCodeReader {
public:
    explicit TavraScriptFInfoCodeReader(const QString& source);

    // The fault that stopped the compile; empty after a compile that made its form.
    QString GetErrorString() const;
    // Where that fault is: the index of the character of the source at which the faulty word or
    // the unclosed 「 begins; -1 after a compile without fault or for a fault of the whole
    // template (too long).
    int GetErrorPosition() const { return PrHasErr ? PrErrPos : -1; }
    // The compiled form's bytes; empty after a fault. Without a form (the compile ended in an
    // unexpected failure) the call is logged ("TScrFInfoCR") and answers empty.
    QByteArray GetInterpretedSourceAsText() const;
    QString GetOriginalScr() const { return OrgScr; }

    static constexpr int kMaxLiterals = 1000;
    static constexpr int kMaxFieldValue = 9999;

protected:
    // The code of one word (4 or 8 bytes), empty for a word that is no keyword or modifier.
    // Modifiers with a parameter add it to ArrCom.
    QByteArray ExchangeKey(const QString& word);
    // `count` bytes of `value`, most significant first (a fixed-width writer the compile does not
    // use).
    static QByteArray ExchangeIntToStr(int32_t value, int32_t count);

    bool PrHasErr = false;
    QString PrErrMsg;
    int PrErrPos = -1;
    std::optional<QByteArray> MBEscr;
    std::vector<QByteArray> ArrCom;
    QString OrgScr;

private:
    void compile();
    void fail(const QString& message, int position = -1);
};
