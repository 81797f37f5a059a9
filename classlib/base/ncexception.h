#pragma once
// The class library's exception family. Every module of the library throws its
// own subclass so that a handler can catch one module's failures; all of them
// carry the code, the raising source file and line and that file's compile
// date and time, and are copied by value.

#include <cstdint>
#include <string>

#include "classlib/base/orbexception.h"

class NCException : public OrbelleException {
public:
    static constexpr int kMessageSize = 100;
    static constexpr int kSourceSize = 1024;
    static constexpr int kStampSize = 256;

    NCException(const char* source, int line, int code);
    NCException(int code, const char* source, int line, const char* date, const char* time,
                const char* message = nullptr);
    virtual ~NCException() = default;

    // Texts longer than their fields are cut, never written past them.
    void Set(int code, const char* source, int line, const char* date, const char* time,
             const char* message);

    int32_t Code() const { return code_; }
    int32_t Line() const { return line_; }
    const char* Source() const { return source_; }
    const char* CompileDate() const { return date_; }
    const char* CompileTime() const { return time_; }
    const char* Message() const { return message_; }
    // The message where one was given, else "error <code> raised in <source>
    // line <line>".
    std::string Describe() const override;

private:
    char message_[kMessageSize];
    int32_t line_;
    int32_t code_;
    char source_[kSourceSize];
    char date_[kStampSize];
    char time_[kStampSize];
};

// Raised by the list templates with the source name "NCList".
class NCListError : public NCException {
public:
    enum : int { kNullElement = 2, kIndexBeyondCount = 3, kNoElement = 4, kUnsupported = 5 };
    NCListError(const char* source, int line, int code) : NCException(source, line, code) {}
};

// Throws `Type` with the raising file, line and compile stamp. Targets of the
// class library build with the project root stripped from __FILE__, so the
// recorded source reads "classlib/bufstr/ncstring.cpp".
#define NC_THROW(Type, code) throw Type((code), __FILE__, __LINE__, __DATE__, __TIME__)
#define NC_THROW_MSG(Type, code, message) \
    throw Type((code), __FILE__, __LINE__, __DATE__, __TIME__, (message))
