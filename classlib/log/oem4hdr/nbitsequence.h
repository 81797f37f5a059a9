#pragma once
// Reporters of status bits: a message when a bit changes, not every time it
// is seen. NSelfTstOem4 is the bank for the receiver status word of the
// OEM4 log header.

#include "classlib/log/ndata.h"

// The text is not copied: reporters are built for every decoded log, and
// their texts are string literals.
struct SEQUENCE_DATA {
    int severity = 0;
    const char* text = "";
};

class NBitSequence {
public:
    enum Kind { kNone = 0, kTwoTexts = 1, kThreeTexts = 2, kFourTexts = 3 };

    // Unset with no texts in use, as after Reset (a bank of reporters is
    // built for every decoder).
    NBitSequence() = default;

    // Back to unset with no texts in use; the texts themselves stay until the
    // next Setup.
    void Reset();
    // The texts are kept by address: string literals or static tables.
    void Setup(int severity1, const char* text1, int severity2, const char* text2);
    void Setup(int severity1, const char* text1, int severity2, const char* text2, int severity3,
               const char* text3);
    void Setup(int severity1, const char* text1, int severity2, const char* text2, int severity3,
               const char* text3, int severity4, const char* text4);

    // Steps the state with bit (0 or 1) and adds at most one message.
    void Update(nDataMsg& msg, int bit);

    int State() const { return state_; }
    int GetKind() const { return kind_; }

private:
    int previousBit_ = 0;
    int pending_ = 0;
    int state_ = -1;
    int kind_ = kNone;
    SEQUENCE_DATA text_[4];
};

class NSelfTstOem4 {
public:
    static constexpr int kReporters = 31;
    static constexpr int kClockModelBit = 22;

    NSelfTstOem4();

    // Bits 0-27 feed reporters 0-27, bits 29-31 reporters 28-30; bit 28 has
    // no reporter.
    void Update(nDataMsg& msg, unsigned int word);

    unsigned int GetStatusWord() const { return statusWord_; }
    NBitSequence& Reporter(int index) { return reporters_[index]; }

private:
    NBitSequence reporters_[kReporters];
    unsigned int statusWord_ = 0;
};
