#pragma once
// File and folder tests and path edits on NUL-terminated paths.

// mode 0: the path exists; 1 or 4: the file opens for reading; 2: for
// writing; 6: for both. Never creates the file. Other modes are assertions.
bool boFileAccess(const char* path, int mode);
// path = drive, folder and base name of source (of path itself when null) +
// extension; the result must fit pathSize bytes.
void vChangeExtension(char* path, int pathSize, const char* extension, const char* source);
// Keeps the drive and folder of path.
void vStripFileName(char* path);
// Equal without regard to case, as given or after splitting and joining.
bool boSamePath(const char* a, const char* b);
// Creates every missing folder of path. On failure errno says why: EINVAL
// for an empty or malformed path, ENAMETOOLONG for 260 characters or more,
// EEXIST when the path is a file.
bool boCreateDirectoryPath(const char* path);
