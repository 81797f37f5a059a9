#pragma once
// Every setting is read and written through a configuration manager: a
// handle on one named section of a settings store, with typed reads that
// take a default. Nothing is cached, so a value one window writes is seen by
// the next read anywhere. Callers hold the manager in a VXPointer.

#include <memory>
#include <string>

#include "indep/except/vxbase.h"
#include "win/owlext/config/profile.h"

// A configuration manager could not be made.
class VXManager : public VXBase {
public:
    explicit VXManager(const std::string& text) : VXBase(text) {}
};

class VConfigManagerAbstract {
public:
    enum : int { kProfile = 0 };

    // Kind 0: a manager over the INI file at filePath; other kinds: nullptr.
    // The caller owns the result.
    static VConfigManagerAbstract* Create(int kind, const char* section, const char* filePath);

    virtual ~VConfigManagerAbstract() = default;
    virtual void SetSection(const char* section) = 0;
    // The key's text into buffer (at most size - 1 characters and a NUL; ""
    // when missing). True when the text read is not empty.
    virtual bool GetString(const char* key, char* buffer, unsigned size) = 0;
    virtual bool WriteString(const char* key, const char* text) = 0;
    // *value = the key's number (leading-digit rule) or defaultValue when the
    // key is missing; true. A null value is an assertion failure.
    virtual bool GetInt(const char* key, int* value, int defaultValue) = 0;
    virtual bool WriteInt(const char* key, int value) = 0;
    // Over GetInt: any non-zero number is true. Flags are written with WriteInt.
    virtual bool GetBool(const char* key, bool* value, bool defaultValue);
};

class VConfigManagerProfile : public VConfigManagerAbstract {
public:
    VConfigManagerProfile(const char* section, const char* filePath);

    void SetSection(const char* section) override;
    bool GetString(const char* key, char* buffer, unsigned size) override;
    bool WriteString(const char* key, const char* text) override;
    bool GetInt(const char* key, int* value, int defaultValue) override;
    bool WriteInt(const char* key, int value) override;
    bool GetBool(const char* key, bool* value, bool defaultValue) override;

private:
    VProfile& Profile();

    std::unique_ptr<VProfile> profile_;
    std::string filePath_;
};
