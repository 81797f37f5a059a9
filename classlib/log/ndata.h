#pragma once
// Base of every receiver-log decoder: the decode status, the diagnostic list
// of one decode, the field reports, the "set" value holder and the exception
// family of the log library.

#include <string>
#include <utility>

#include "classlib/base/orbexception.h"
#include "classlib/log/nformat.h"

// Exceptions of the log library: a formatted message, thrown by value.
class nExcept : public OrbelleException {
public:
    nExcept() = default;
    explicit nExcept(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    std::string Describe() const override { return message_; }

protected:
    std::string message_;
};

#define N_DECLARE_EXCEPT(Name, Base)                                                 \
    class Name : public Base {                                                      \
    public:                                                                         \
        Name() = default;                                                           \
        explicit Name(const char* format, ...) __attribute__((format(printf, 2, 3))) \
        {                                                                           \
            va_list args;                                                           \
            va_start(args, format);                                                 \
            message_ = nFormatV(format, args);                                      \
            va_end(args);                                                           \
        }                                                                           \
    }

N_DECLARE_EXCEPT(nInitializeExcept, nExcept);
N_DECLARE_EXCEPT(nSearchExcept, nExcept);
N_DECLARE_EXCEPT(nTimeExcept, nExcept);
N_DECLARE_EXCEPT(nTrStatExcept, nExcept);
N_DECLARE_EXCEPT(nTrStatSetExcept, nTrStatExcept);
N_DECLARE_EXCEPT(nPositionTypeExcept, nExcept);
N_DECLARE_EXCEPT(nRtkStatusExcept, nExcept);

// A time setter's refusal: the message and the numeric code of the setter.
class nTimeSetExcept : public nTimeExcept {
public:
    nTimeSetExcept(int code, std::string message) : code_(code) { message_ = std::move(message); }
    int Code() const { return code_; }

private:
    int code_;
};

// Length of a framed message as the scanner delivered it: the header's total
// length for a binary log (OEM3-style: int32 at offset 8; OEM4-style: body
// length at offset 8 plus header and CRC), the text length for an ASCII line.
// Decoders check the counts a message announces against it.
int nMessageLength(const unsigned char* raw);

// Diagnostics of one decode, in order of arrival.
class nDataMsg {
public:
    struct Node {
        int severity;
        std::string text;
        Node* next;
    };

    nDataMsg() = default;
    nDataMsg(const nDataMsg&) = delete;
    nDataMsg& operator=(const nDataMsg&) = delete;
    virtual ~nDataMsg() { Clear(); }

    void Add(int severity, const std::string& text);
    void Clear();
    int Count() const { return count_; }
    int HighestSeverity() const { return highest_; }
    const Node* First() const { return first_; }

private:
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
    int highest_ = 0;
};

// Decode status values.
enum {
    N_NOT_DECODED = -1,
    N_DECODED = 0,
    N_BOUND_EXCEEDED = 1,
    N_INVALID_FIELD = -3,
    N_NOT_ENOUGH_FIELDS = -5,
    N_ERROR_CAUGHT = -6,
};

class nData {
public:
    nData() = default;
    virtual ~nData() = default;

    // Decodes one framed message (binary when its first byte is 0xAA, else a
    // NUL-terminated ASCII line). The result's meaning is each decoder's own.
    virtual int Decode(nDataMsg& msg, const unsigned char* raw) = 0;

    // Decode with every exception caught and reported (status -6, result 0),
    // so that one bad message never ends the reading of a file.
    int DecodeGuarded(nDataMsg& msg, const unsigned char* raw);

    // Runs part of a decode the same way: whatever it raises becomes an
    // error report (status -6).
    template <class Body>
    void RunGuarded(nDataMsg& msg, Body&& body)
    {
        try {
            body();
        } catch (...) {
            ReportCaught(msg);
        }
    }

    int GetStatus() const { return status_; }
    void SetStatus(int status) { status_ = status; }
    int BoundChecksEnabled() const { return boundChecks_; }

    void InvalidField(nDataMsg& msg, int field, const char* name, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void BoundExceeded(nDataMsg& msg, int field, const char* name, double excess);
    void LimitExceeded(nDataMsg& msg, int field, const char* name, double value, double limit);
    void NotEnoughFields(nDataMsg& msg);
    void ReportError(nDataMsg& msg, const char* text);
    // A count of records from a log, clamped to the `held` records a decoder
    // keeps; a count outside 0..held is reported as an invalid field.
    int HeldCount(nDataMsg& msg, int count, int held, int field, const char* name);

private:
    // Reports the exception being handled; only inside a catch block.
    void ReportCaught(nDataMsg& msg);

    int status_ = N_NOT_DECODED;
    int boundChecks_ = 1;
};

// A value that remembers whether it was ever set; reading it unset raises
// nInitializeExcept "data not set".
template <class T>
class NInitialize {
public:
    NInitialize() = default;

    void Set(const T& v)
    {
        value_ = v;
        set_ = true;
    }
    void Clear() { set_ = false; }
    bool IsSet() const { return set_; }
    const T& Get() const
    {
        if (!set_)
            throw nInitializeExcept("data not set");
        return value_;
    }
    operator const T&() const { return Get(); }

private:
    T value_{};
    bool set_ = false;
};
