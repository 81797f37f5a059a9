#pragma once
// Colours, pens, brushes and fonts as plain descriptions; a device context
// turns them into its platform objects when they are selected.

#include <cstdint>
#include <string>

namespace owl {

class TColor {
public:
    constexpr TColor() = default;
    constexpr TColor(uint8_t r, uint8_t g, uint8_t b) : Value(r | (g << 8) | (b << 16)) {}
    constexpr explicit TColor(uint32_t colorRef) : Value(colorRef & 0xFFFFFF) {}
    constexpr uint8_t Red() const { return Value & 0xFF; }
    constexpr uint8_t Green() const { return (Value >> 8) & 0xFF; }
    constexpr uint8_t Blue() const { return (Value >> 16) & 0xFF; }
    constexpr uint32_t GetValue() const { return Value; }
    friend constexpr bool operator==(TColor, TColor) = default;

    static const TColor Black, White, LtGray, Gray, LtRed, LtGreen, LtBlue, LtYellow;

private:
    uint32_t Value = 0;
};

inline constexpr TColor TColor::Black{0, 0, 0};
inline constexpr TColor TColor::White{255, 255, 255};
inline constexpr TColor TColor::LtGray{192, 192, 192};
inline constexpr TColor TColor::Gray{128, 128, 128};
inline constexpr TColor TColor::LtRed{255, 0, 0};
inline constexpr TColor TColor::LtGreen{0, 255, 0};
inline constexpr TColor TColor::LtBlue{0, 0, 255};
inline constexpr TColor TColor::LtYellow{255, 255, 0};

enum { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };

struct TPen {
    TColor Color;
    int Width = 1;
    int Style = PS_SOLID;
    TPen(TColor color = TColor::Black, int width = 1, int style = PS_SOLID)
        : Color(color), Width(width), Style(style) {}
};

struct TBrush {
    TColor Color;
    bool Hollow = false;
    TBrush(TColor color = TColor::White) : Color(color) {}
    static TBrush Null() {
        TBrush b;
        b.Hollow = true;
        return b;
    }
};

// A font by face and character height in logical units (negative: the
// character height without internal leading, as the platform's LOGFONT).
struct TFont {
    std::string Face;
    int Height = 0;
    int Weight = 400;
    bool Italic = false;
    TFont(const std::string& face = "DejaVu Sans", int height = -12, int weight = 400, bool italic = false)
        : Face(face), Height(height), Weight(weight), Italic(italic) {}
    bool operator==(const TFont&) const = default;
};

}  // namespace owl
