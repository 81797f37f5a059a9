#pragma once
// The fields of an ASCII group log as the download reads them: everything
// before the first double quote is dropped (echo, answers, the log header),
// the log ends at its line end, and fields end at commas. An empty field is
// a field, so one missing value never shifts the fields behind it.

#include <optional>
#include <string>
#include <string_view>

namespace halvork {

class ReplyFields {
public:
    explicit ReplyFields(std::string_view reply);

    // The next field; nullopt when the log has no more.
    std::optional<std::string> Next();
    // Skips `count` fields, without caring whether they are there.
    void SkipFields(int count);
    // Whether any text follows the last field taken.
    bool MoreText() const { return at_ < text_.size(); }

private:
    std::string text_;
    size_t at_ = 0;
    bool done_ = false;
};

// Every double quote taken out.
std::string RemoveQuotes(std::string_view field);
// The longest leading decimal number or integer of a field (0 when none).
double NumberField(std::string_view field);
long IntegerField(std::string_view field);
// Hexadecimal digits up to the first other character (0 when none).
unsigned long HexField(std::string_view field);

}  // namespace halvork
