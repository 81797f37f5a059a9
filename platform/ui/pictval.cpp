/*
 * Checks a text against a picture in two stages. Parser turns the picture once into a tree of
 * nodes, and Matcher then follows every reading of the text through that tree, noting what each
 * reading that uses up the text would accept next. TPicture::Match draws its verdict from those
 * notes and, when filling, appends a certain literal and matches again. The validator maps the
 * verdicts to two questions: may this text still be typed, and is it finished.
 */
#include "platform/ui/pictval.h"

#include <cctype>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/ui/filtval.h"
#include "platform/ui/messagebox.h"

namespace owl {

struct TPicture::Node {
    // The order counts: Consumes takes the kinds up to Literal as those that read one character,
    // so a new kind must go on the proper side of it.
    enum Kind { Digit, Letter, LetterUpper, Any, AnyUpper, Literal, Group, Optional, Repeat } kind = Group;
    char ch = 0;
    int count = 0;  // Repeat: times, 0 for any number
    // Group and Optional: alternatives, each a sequence; Repeat: one sequence of one node.
    std::vector<std::vector<Node>> alts;

    bool Consumes() const { return kind <= Literal; }
};

namespace {

using Node = TPicture::Node;
using Seq = std::vector<Node>;

// Recursive descent over the picture: Alternatives and Item call each other for nested brackets
// and share Pos, so an inner call leaves it just past its closing character. The text is held by
// reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : Text(text) {}

    // Alternatives up to the closing character (0 at the end of the text).
    std::vector<Seq> Alternatives(char close) {
        // Starting with one empty sequence means an empty branch is legal and reads nothing:
        // "{a,}" gives the sequences "a" and "".
        std::vector<Seq> alts(1);
        for (;;) {
            if (Pos == Text.size()) {
                if (close)
                    throw std::invalid_argument("picture: missing '" + std::string(1, close) + "'");
                return alts;
            }
            const char c = Text[Pos];
            if (c == close) {
                ++Pos;
                return alts;
            }
            if (c == ',') {
                ++Pos;
                alts.emplace_back();
                continue;
            }
            if (c == ']' || c == '}')
                throw std::invalid_argument("picture: unexpected '" + std::string(1, c) + "'");
            alts.back().push_back(Item());
        }
    }

private:
    Node Item() {
        Node n;
        const char c = Text[Pos++];
        switch (c) {
        case '#': n.kind = Node::Digit; break;
        case '?': n.kind = Node::Letter; break;
        case '&': n.kind = Node::LetterUpper; break;
        case '@': n.kind = Node::Any; break;
        case '!': n.kind = Node::AnyUpper; break;
        case ';':
            if (Pos == Text.size())
                throw std::invalid_argument("picture: ';' at the end");
            n.kind = Node::Literal;
            n.ch = Text[Pos++];
            break;
        case '[':
            n.kind = Node::Optional;
            n.alts = Alternatives(']');
            break;
        case '{':
            n.kind = Node::Group;
            n.alts = Alternatives('}');
            break;
        case '*': {
            n.kind = Node::Repeat;
            // Digits after '*' belong to the count, so a digit to be repeated needs ';': "*3;5"
            // stands for 555.
            while (Pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Pos])))
                n.count = n.count * 10 + (Text[Pos++] - '0');
            if (Pos == Text.size() || Text[Pos] == ',' || Text[Pos] == ']' || Text[Pos] == '}')
                throw std::invalid_argument("picture: '*' repeats nothing");
            n.alts.push_back(Seq{Item()});
            break;
        }
        default:
            n.kind = Node::Literal;
            n.ch = c;
            break;
        }
        return n;
    }

    const std::string& Text;
    std::size_t Pos = 0;
};

// What may come after the text: a character class of the picture, or its end.
struct Next {
    const Node* node = nullptr;  // null: the picture may end here
};

// Walks every way the picture can read the text. A path that reads the whole
// text reports what it expects next; the first such path's case changes are kept.
class Matcher {
public:
    // Works in continuation style: each step calls k with the position it reached, once for every
    // way it can get there, and simply returns when it fails. Returning is therefore also how the
    // search goes back to try the next way.
    Matcher(const std::string& input) : In(input) {}

    using K = std::function<void(std::size_t)>;

    void Seq(const ::owl::Seq& s, std::size_t i, std::size_t pos, const K& k) {
        if (i == s.size()) {
            k(pos);
            return;
        }
        // Capturing by reference is sound because the continuation is called only while this call
        // is still on the stack.
        One(s[i], pos, [&, i](std::size_t p) { Seq(s, i + 1, p, k); });
    }

    void One(const Node& n, std::size_t pos, const K& k) {
        if (n.Consumes()) {
            // The text ran out before this node, so the path counts as a success so far and the
            // node is noted as what may be typed next.
            if (pos == In.size()) {
                Reached(&n);
                return;
            }
            if (!Accepts(n, In[pos]))
                return;
            // Upper holds the positions to capitalize on the current path only; the pop after k
            // takes this one back before another path is tried.
            const bool upper = n.kind == Node::LetterUpper || n.kind == Node::AnyUpper;
            if (upper)
                Upper.push_back(pos);
            k(pos + 1);
            if (upper)
                Upper.pop_back();
            return;
        }
        switch (n.kind) {
        case Node::Optional:
            for (const auto& alt : n.alts)
                Seq(alt, 0, pos, k);
            // Leaving the item out is tried after its alternatives, so a reading that uses it is
            // met first and its case changes win.
            k(pos);
            return;
        case Node::Group:
            for (const auto& alt : n.alts)
                Seq(alt, 0, pos, k);
            return;
        case Node::Repeat:
            Repeat(n, n.count, pos, k);
            return;
        default:
            return;
        }
    }

    // left: the repetitions still owed; 0 for "any number" when count is 0.
    void Repeat(const Node& n, int left, std::size_t pos, const K& k) {
        const auto& body = n.alts.front();
        // With "*#" and the text "12", rounds reach 1 and then 2, where the body notes that a
        // digit may follow; k(2) then notes that the picture may also end. The later k(1) and k(0)
        // leave text unread and add nothing.
        if (n.count == 0) {
            Seq(body, 0, pos, [&, pos](std::size_t p) {
                if (p > pos)  // a round that reads nothing would never end
                    Repeat(n, 0, p, k);
            });
            k(pos);
            return;
        }
        if (left == 0) {
            k(pos);
            return;
        }
        Seq(body, 0, pos, [&, left](std::size_t p) { Repeat(n, left - 1, p, k); });
    }

    // The whole text is read; next is what the picture wants now (null: its end).
    void Reached(const Node* next) {
        // Further paths still add their ends, but only the first one's capitals are kept, so the
        // result depends on the order of the alternatives.
        Ends.push_back({next});
        if (!FirstUpper)
            FirstUpper = Upper;
    }

    static bool Accepts(const Node& n, char c) {
        const auto u = static_cast<unsigned char>(c);
        switch (n.kind) {
        case Node::Digit: return std::isdigit(u) != 0;
        case Node::Letter:
        case Node::LetterUpper: return std::isalpha(u) != 0;
        case Node::Any:
        case Node::AnyUpper: return true;
        case Node::Literal: return std::tolower(u) == std::tolower(static_cast<unsigned char>(n.ch));
        default: return false;
        }
    }

    const std::string& In;
    std::vector<Next> Ends;
    std::vector<std::size_t> Upper;
    std::optional<std::vector<std::size_t>> FirstUpper;
};

}  // namespace

TPicture::TPicture(const std::string& picture) : Source(picture), Root(std::make_unique<Node>()) {
    Parser parser(picture);
    Root->kind = Node::Group;
    // Closing character 0 makes the end of the text the proper end, so a stray ']' or '}' is
    // refused.
    Root->alts = parser.Alternatives(0);
}

TPicture::~TPicture() = default;
TPicture::TPicture(TPicture&&) noexcept = default;
TPicture& TPicture::operator=(TPicture&&) noexcept = default;

TPicResult TPicture::Match(std::string& input, bool autoFill) const {
    if (input.empty())
        return prEmpty;
    // Guards against a picture that keeps asking for literals (none of the
    // program's does): a text never grows past this by filling.
    const std::size_t fillLimit = input.size() + Source.size() + 1;
    // Each turn matches the whole text anew and appends at most one literal. For the picture
    // "##-##" and the text "12", the first turn adds '-', the second finds that a digit is wanted
    // and returns prIncomplete with "12-".
    for (;;) {
        Matcher m(input);
        m.One(*Root, 0, [&m](std::size_t pos) {
            // A path that finishes the picture with text left over is dropped, so "123" does not
            // match "##".
            if (pos == m.In.size())
                m.Reached(nullptr);
        });
        // No path used up the text, so nothing typed after it could help; the input keeps its case
        // in this turn.
        if (m.Ends.empty())
            return prError;
        if (m.FirstUpper)
            for (std::size_t pos : *m.FirstUpper)
                input[pos] = static_cast<char>(std::toupper(static_cast<unsigned char>(input[pos])));
        bool canEnd = false;
        const Node* literal = nullptr;
        // Stays true only while the ends agree on one literal, case aside. With "{red,green}" the
        // text "r" is filled up to "red"; with "{ab,ac}" the text "a" is left alone, as b and c
        // are both possible.
        bool oneLiteral = true;
        for (const Next& next : m.Ends) {
            if (!next.node) {
                canEnd = true;
                continue;
            }
            if (next.node->kind != Node::Literal ||
                (literal && std::tolower(static_cast<unsigned char>(literal->ch)) !=
                                std::tolower(static_cast<unsigned char>(next.node->ch))))
                oneLiteral = false;
            literal = next.node;
        }
        // Being able to end outranks filling: for "a[b]" the text "a" is complete and no b is
        // added.
        if (canEnd)
            return prComplete;
        if (!autoFill || !oneLiteral || !literal || input.size() >= fillLimit)
            return prIncomplete;
        input.push_back(literal->ch);
    }
}

TPXPictureValidator::TPXPictureValidator(const std::string& picture, bool autoFill) : Pic(picture) {
    Options = voOnAppend;
    if (autoFill)
        Options |= voFill;
}

void TPXPictureValidator::Error(TWindow* owner) {
    MessageBox(owner, "Input does not conform to picture:\n\"" + Pic.Text() + "\"", ValidatorCaption(owner),
               MB_ICONWARNING | MB_OK);
}

bool TPXPictureValidator::IsValidInput(std::string& input, bool suppressFill) {
    const bool autoFill = HasOption(voFill) && !suppressFill;
    // An incomplete text passes, since it is judged while it may still grow; IsValid is the strict
    // test.
    return Pic.Text().empty() || Pic.Match(input, autoFill) != prError;
}

bool TPXPictureValidator::IsValid(const std::string& input) {
    // Match may capitalize letters, so it works on a copy and the caller's text stays as it is.
    std::string copy = input;
    const TPicResult r = Pic.Match(copy, false);
    return r == prComplete || r == prEmpty;
}

}  // namespace owl
