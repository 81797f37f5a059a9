#pragma once
// Bounded copying, trimming, padding and shortening of NUL-terminated texts in
// caller buffers. Null pointers and bad sizes are assertions.

// Copies at most size bytes of src and always terminates dst.
char* lpszStrCopyN(char* dst, const char* src, int size);
// Trailing blanks go; the first character always stays.
char* lpszTrimRightBlanks(char* s);
char* lpszTrimLeftBlanks(char* s);
// The same for blanks and tabs.
char* lpszTrimRightWhite(char* s);
char* lpszTrimLeftWhite(char* s);
// Pads s with blanks to width characters; the buffer holds bufferSize bytes.
char* lpszPadRight(char* s, unsigned width, unsigned bufferSize);
// A path cut to maxLen characters for display, keeping the drive, the file
// name and the end of the folder: "C:\...\name\file.txt".
char* lpszShortenPath(const char* path, int maxLen, char* out, int outSize);
bool boIsValidString(const char* s);
int iStrCmp(const char* a, const char* b);
// Ignores the case of ASCII letters.
int iStrCmpI(const char* a, const char* b);
