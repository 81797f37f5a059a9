/*
 * Declares small types in many forms: a forward declaration, a scoped enum, a template, a nested
 * struct, and derived types with an export macro or `final`.
 */
#pragma once
// class NotInComment { };

class Canvas;

enum class Colour { Red, Green };

template <class T, typename U = int>
class TPair {
    T first;
};

class LIB_EXPORT TShape : public TPair<int> {
public:
    struct Extent {
        int w, h;
    };
    virtual ~TShape();
};

struct TCircle final : TShape {
    // This text looks like the start of a class but declares nothing.
    const char* text = "class InString {";
};
