/*
 * Decides which names fit a pattern list and turns a filter string into file types that can be
 * searched. MatchesPatterns splits its list and hands each piece to Matches, while ParseFileTypes
 * builds the vector that FindFileType looks through. The functions share no state; their results
 * depend on the arguments alone.
 */
#include "nerabell/ui/panefilter.h"


namespace nerabell {

namespace {

// Folds ASCII letters alone; other letters must match exactly.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Iterative wildcard match with one back-tracking point for the last "*".
bool Matches(std::u16string_view name, std::u16string_view pattern)
{
    size_t n = 0, p = 0;
    size_t starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            // Lets the last "*" take one more character and retries from there. For "aab" against
            // "*ab", the second "a" fails against "b", so the star takes the first "a" and the
            // rest matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesPatterns(std::u16string_view name, std::u16string_view patterns)
{
    std::u16string dotted(name);
    // The added dot lets "*.*" match "README" too, and "*." pick out names without a dot.
    if (dotted.find(u'.') == std::u16string::npos)
        dotted += u'.';
    size_t start = 0;
    for (;;) {
        size_t end = patterns.find(u';', start);
        // An empty piece, as after the last ";" in "*.txt;", matches nothing, because the dotted
        // name is never empty.
        if (Matches(dotted, patterns.substr(start, end == std::u16string_view::npos ? end : end - start)))
            return true;
        if (end == std::u16string_view::npos)
            return false;
        start = end + 1;
    }
}

std::optional<std::string> FilterRefusal(std::string_view filter)
{
    if (filter.size() <= kMaxFilterChars)
        return std::nullopt;
    return "The file types are " + std::to_string(filter.size()) + " characters long; at most " +
           std::to_string(kMaxFilterChars) + " are accepted. Type a shorter pattern.";
}

std::vector<FileType> ParseFileTypes(std::string_view filter)
{
    std::vector<FileType> types;
    size_t at = 0;
    while (at < filter.size()) {
        size_t bar = filter.find('|', at);
        if (bar == std::string_view::npos)
            break;
        size_t end = filter.find('|', bar + 1);
        // A last pattern without a closing "|" runs to the end of the filter and still makes a
        // pair.
        std::string_view pattern = filter.substr(bar + 1, end == std::string_view::npos ? end : end - bar - 1);
        types.push_back({std::string(filter.substr(at, bar - at)), std::string(pattern)});
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return types;
}

int FindFileType(const std::vector<FileType>& types, std::string_view pattern)
{
    if (pattern.empty())
        return types.empty() ? -1 : 0;
    // Unlike the name matching above, this comparison is case-sensitive; of equal patterns the
    // first wins.
    pattern = pattern.substr(0, pattern.find('|')).substr(0, kComparedPatternChars);
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].pattern == pattern)
            return static_cast<int>(i);
    return -1;
}

}  // namespace nerabell
