#pragma once
// The whole-process start-up benchmark's hook. With ORBELLE_FIRST_PAINT_FD
// naming a descriptor open for writing, the program opens the polar sky plot
// as soon as its start project is open, writes "painted\n" to the descriptor
// once the plot has painted its data, and closes. Without the variable it
// does nothing.

#include <memory>

class VSkyvaneDecoratedFrame;

class VFirstPaintProbe {
public:
    // Null unless the variable names a descriptor.
    static std::unique_ptr<VFirstPaintProbe> FromEnvironment(VSkyvaneDecoratedFrame& frame);
    virtual ~VFirstPaintProbe() = default;
};
