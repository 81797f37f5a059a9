#pragma once
// The encoding name of a document's XML declaration, checked before the XML
// parser sees it: the parser hands the name to ICU, which overruns a stack
// buffer on a long name of characters beyond ASCII.

#include <string>
#include <string_view>

namespace kestrova {

// False when an encoding attribute of the file's XML declaration (any of
// them) holds no XML encoding name (a letter, then letters, digits, '.', '_'
// or '-', at most 40), or when the file starts as EBCDIC; true otherwise,
// also for a file without a declaration or one that cannot be read (the
// parser reports those).
bool XmlEncodingNameIsSound(const std::string& path);
// The same for a document given as its bytes (the first kilobyte is enough).
bool XmlEncodingNameOfTextIsSound(std::string_view bytes);

}  // namespace kestrova
