#pragma once
// The common root of the layer's window classes, shared as a virtual base by
// every window. Windows are not written to streams here; the base only gives
// window code the class structure it was written against.

namespace owl {

class TStreamableBase {
public:
    virtual ~TStreamableBase() = default;

protected:
    TStreamableBase() = default;
    TStreamableBase(const TStreamableBase&) = default;
    TStreamableBase& operator=(const TStreamableBase&) = default;
};

}  // namespace owl
