/*
 * Combines class and struct definitions with a main that names Local again inside sizeof, without
 * defining it there.
 */
#include "lib/shapes.h"

/* struct NotInBlock
   { }; */
class TShape::Extent2 {
};

struct Local{int a;};

int main() { return sizeof(struct Local); }
