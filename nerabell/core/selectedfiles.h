#pragma once
// The list of selected file paths through which a device model hands the
// files of an upload to its protocol dialog: the model adds the paths, the
// dialog reads them back in order, the model clears the list. Exported as
// hlc_AddFileToList, hlc_GetSelectedFile and hlc_ClearSelectedFiles.

namespace nerabell {

inline constexpr unsigned kMaxSelectedPath = 259;

// Appends a copy of `path` (narrow, at most kMaxSelectedPath bytes); 1 on
// success, 0 for a null or longer path.
int AddSelectedFile(const char* path);
// Copies the path under the read cursor with its terminating zero into
// `buffer` and moves the cursor on: 1. 0, with nothing changed, when the
// cursor is past the last path or the path and its zero do not fit. A path
// added once every path was read is not read.
int GetSelectedFile(char* buffer, unsigned size);
void ClearSelectedFiles();

}  // namespace nerabell
