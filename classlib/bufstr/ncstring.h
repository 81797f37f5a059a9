#pragma once
// NCString: an NString that walks through its own text field by field (with
// separator characters, a parse position and a mode) and reads quoted fields
// with C escape sequences. Texts it hands out live in a result buffer of its
// own, replaced by the next such call.

#include <cstdint>
#include <memory>

#include "classlib/bufstr/nstring.h"

class NCString : public NString {
public:
    // Mode of SetSeparators: runs of separators before a field are skipped.
    static constexpr int kSkipSeparatorRuns = 1;

    NCString() = default;
    NCString(const char* text, int count = -1) : NString(text, count) {}
    NCString(const char* text, char terminator) : NString(text, terminator) {}
    NCString(const NString& other, int position = 0, int count = -1)
        : NString(other, position, count)
    {
    }
    // A copy takes the text only: separators, position and result start afresh.
    NCString(const NCString& other, int position = 0, int count = -1)
        : NString(other, position, count)
    {
    }
    NCString(int count, char c) : NString(count, c) {}
    ~NCString() override = default;

    // Each assignment replaces the text and resets the parse position and
    // the result buffer; the separators and mode stay.
    NCString& operator=(const NCString& other);
    NCString& operator=(const NString& other);
    NCString& operator=(const char* text);
    NCString& Clear();

    void SetSeparators(const char* separators, int position = 0, int mode = 0);
    int Position() const { return position_; }

    bool NextField(NCString& out, bool mustExist);
    const char* NextField(bool mustExist);
    const char* NextQuotedField(bool mustExist, bool escapes);
    bool NextQuotedField(NCString& out, bool mustExist, bool escapes);
    NCString Rest();
    const char* Mid(int position, int count);
    NCString& RemoveEnds();
    const char* Unescape();
    const char* UnescapeHex();

private:
    bool isSeparator(char c) const;
    char* newResult(size_t size);
    void resetParse();

    NString separators_;
    int32_t position_ = 0;
    int32_t mode_ = 0;
    std::unique_ptr<char[]> result_;
};

// Copies `source` to `target` (which holds strlen(source) + 1), decoding
// escapes when `escapes` is set; when `quoted`, reads one field between
// quotation marks. Returns the number of source characters consumed.
int UnquoteText(const char* source, char* target, bool quoted, bool escapes);

// Copies `source` to `target` (which holds strlen(source) + 1), decoding each
// \xHH; returns the number of characters written, not counting the NUL.
int UnescapeHexText(const char* source, char* target);
