/*
 * Maps the 3-D library's error codes to their message texts. The exception classes call n3dText
 * while they are being constructed, when the thrower gave no message of its own, and pass the
 * result on to NCException.
 */
#include "classlib/graphics/3d/n3dexcept.h"

#include <algorithm>
#include <iterator>

namespace {

// The text is a string literal and lives as long as the program, so callers may keep the pointer
// and must not free it.
struct Entry {
    int code;
    const char* text;
};

// The hundreds digit tells the class concerned, from 190xx for the view to 194xx for the file.
// Order does not matter to the search, but a repeated code would only ever give its first text.
constexpr Entry kTexts[] = {
    {19000, "N3DView: Overwriting an existing pointer."},
    {19100, "N3DScene: Error creating a new scene."},
    {19101, "N3DScene: Error creating a new model."},
    {19102, "N3DScene: Error creating a new model group."},
    {19103, "N3DScene: Error creating a new file object."},
    {19104, "N3DScene: Error creating a new Z-Buffer."},
    {19105, "N3DScene: Pointer is NULL."},
    {19106, "N3DScene: Modelgroup is NULL."},
    {19107, "N3DScene: Error loading model."},
    {19108, "N3DScene: Error retrieving modelgroup."},
    {19200, "N3DModel: General model error."},
    {19201, "N3DModel: Error creating a new N3DModel."},
    {19202, "N3DModel: Error creating a new array."},
    {19203, "N3DModel: Error creating a new point array."},
    {19204, "N3DModel: Error creating a new 3D point array."},
    {19205, "N3DModel: Error creating a new line."},
    {19206, "N3DModel: Error creating a new face."},
    {19207, "N3DModel: Error creating bounding model."},
    {19300, "N3DModelGroup: Error creating a new model group."},
    {19301, "N3DModelGroup: Assigning memory to non-NULL pointer."},
    {19302, "N3DModelGroup: Last pointer in list NULL."},
    {19400, "N3DFile: Error opening file."},
    {19401, "N3DFile: Error creating a new N3DModel object."},
    {19402, "N3DFile: Error creating a new string."},
    {19403, "N3DFile: Error creating a new N3DModelGroup object."},
    {19404, "N3DFile: Unable to create a new N3DFile object."},
    {19405, "N3DFile: File already open."},
    {19406, "N3DFile: Assignment operation to a non-NULL pointer."},
    {19407, "N3DFile: File does not exist."},
    {19408, "N3DFile: Using a NULL buffer in a read operation."},
    {19409, "N3DFile: Using a NULL buffer in a write operation."},
    {19410, "N3DFile: Bad seek location."},
    {19411, "N3DFile: Generic read error."},
    {19412, "N3DFile: Unable to create a new array."},
    {19413, "N3DFile: NULL path given."},
};

}  // namespace

const char* n3dText(int code) {
    // Compares row by row: 19407 stops at the missing-file text, while 19109 has no row, runs to
    // the end and gives null.
    auto it = std::find_if(std::begin(kTexts), std::end(kTexts), [code](const Entry& e) { return e.code == code; });
    return it == std::end(kTexts) ? nullptr : it->text;
}
