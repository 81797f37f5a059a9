#pragma once
// A set of satellite slots 1..61: GPS 1-32, a second group 33-37, GLONASS
// 38-61, kept as three bit fields (9 bytes in files: 4 + 1 + 4).

#include <cstdint>
#include <iosfwd>

class VSatelliteSet {
public:
    VSatelliteSet() = default;

    // Slot 0 and slots above 61 are assertions.
    void Add(uint8_t slot);
    void Remove(uint8_t slot);
    bool Contains(uint8_t slot) const;

    uint32_t GetGPSBits() const { return gps_; }
    uint8_t GetSecondGroupBits() const { return second_; }
    uint32_t GetGlonassBits() const { return glonass_; }

    friend bool operator==(const VSatelliteSet&, const VSatelliteSet&) = default;

    friend std::ostream& operator<<(std::ostream& out, const VSatelliteSet& set);
    friend std::istream& operator>>(std::istream& in, VSatelliteSet& set);

    static constexpr int kBinarySize = 9;
    static constexpr uint8_t kLastSlot = 61;

private:
    // The field holding a slot, and the slot's bit in it.
    struct Place {
        int field;  // 0 GPS, 1 second group, 2 GLONASS
        uint32_t bit;
    };
    static Place Locate(uint8_t slot);
    uint32_t Field(int field) const;
    void SetField(int field, uint32_t bits);

    uint32_t gps_ = 0;
    uint8_t second_ = 0;
    uint32_t glonass_ = 0;
};
