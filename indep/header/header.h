#pragma once
// The 128-byte header at the start of every binary file the suite writes:
// title (60), 0x1A, maker tag "VELMORA", file type 1..36, revision, zeros.

#include <cstdint>
#include <iosfwd>

class VFileHeader {
public:
    static constexpr int kSize = 128;
    static constexpr int kTitleSize = 60;
    static constexpr uint8_t kEndOfFile = 0x1A;
    static constexpr uint8_t kLastType = 36;
    static constexpr uint8_t kShortFileType = 255;
    static constexpr const char* kMakerTag = "VELMORA";

    // A null title takes the type's default title.
    explicit VFileHeader(unsigned char type = 0, const char* title = nullptr);

    void SetTitle(const char* title);
    const char* GetTitle() const { return title_; }
    // Also replaces the title by the type's default title.
    void SetType(unsigned char type);
    unsigned char GetType() const { return type_; }
    void SetRevision(unsigned char major, unsigned char minor);
    void GetRevision(unsigned char& major, unsigned char& minor) const;
    bool IsValid(unsigned char expectedType) const;
    bool IsRevision(unsigned char major) const { return major_ == major; }
    // An 8-bit check of the fields; a header of type 0 is an assertion.
    int GetChecksum() const;
    // The state of the stream after the last read or write of the header.
    bool IsStreamGood() const { return streamGood_; }

    friend std::istream& operator>>(std::istream& in, VFileHeader& header);
    friend std::ostream& operator<<(std::ostream& out, const VFileHeader& header);

private:
    char title_[kTitleSize + 1] = {};
    uint8_t endOfFile_ = kEndOfFile;
    char makerTag_[8] = {};
    uint8_t type_ = 0;
    uint8_t major_ = 2;
    uint8_t minor_ = 1;
    mutable bool streamGood_ = true;
};

// The default title of a file type; "" outside 1..36.
const char* lpszDefaultHeaderTitle(unsigned char type);
