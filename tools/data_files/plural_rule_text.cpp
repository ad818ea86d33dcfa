/*
 * Compiles the text of a plural rule into a flat list of conditions on whole counts, and writes
 * such a list back as text. A Reader hands out tokens, read_relation gathers them into a Relation,
 * and CompilePluralRule multiplies the relations out into alternatives of single ranges. A flag on
 * the last condition of an alternative marks where "or" falls, and PluralRuleText reads the same
 * flag to put it back. Bad text ends in a DataFileError from Reader::fail.
 */
#include "plural_rule_text.h"

#include <cctype>
#include <cstdint>

#include "data_file_writer.h"

namespace nrv::data_writer {
namespace {

using plural_rule::Condition;

struct Range {
    std::uint64_t low;
    std::uint64_t high;
};

// One relation: an operand, a modulus (0 for none), = or !=, and ranges.
struct Relation {
    char operand;
    std::uint64_t modulus;
    bool negated;
    std::vector<Range> ranges;
};

// Reads the rule's tokens: words, numbers, and the marks % = != .. ,
class Reader {
  public:
    // Without an '@', find gives npos and substr keeps the whole text. The reader holds only a
    // view, so the text must outlive it.
    explicit Reader(std::string_view text) : text_(text.substr(0, text.find('@'))) {}

    bool at_end() {
        skip_blanks();
        return at_ == text_.size();
    }
    bool take(std::string_view token) {
        skip_blanks();
        if (text_.substr(at_, token.size()) != token) return false;
        // A word is taken whole: "or" is not the start of another word.
        const std::size_t next = at_ + token.size();
        if (std::isalpha(static_cast<unsigned char>(token.back())) && next < text_.size() &&
            std::isalpha(static_cast<unsigned char>(text_[next]))) {
            return false;
        }
        at_ = next;
        return true;
    }
    std::uint64_t number() {
        skip_blanks();
        std::uint64_t value = 0;
        const std::size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
            // Checked at each digit, so the 64-bit value cannot overflow and the casts to 32 bits
            // in condition_of lose nothing.
            if (value > UINT32_MAX) fail("a number of at most 4294967295");
        }
        if (at_ == start) fail("a number");
        return value;
    }
    char operand() {
        skip_blanks();
        if (at_ < text_.size() &&
            std::string_view("nifvtwce").find(text_[at_]) != std::string_view::npos) {
            return text_[at_++];
        }
        fail("an operand (n, i, f, t, v, w, c or e)");
    }
    // Being noreturn, it lets operand() end without a value. The column counts from 1 and is where
    // the reader stands, after the blanks and tokens already taken.
    [[noreturn]] void fail(const std::string& expected) const {
        throw DataFileError("plural rule \"" + std::string(text_) + "\": expected " + expected +
                            " at column " + std::to_string(at_ + 1));
    }

  private:
    void skip_blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

Relation read_relation(Reader& in) {
    Relation r{in.operand(), 0, false, {}};
    if (in.take("%") || in.take("mod")) {
        r.modulus = in.number();
        if (r.modulus == 0) in.fail("a modulus above 0");
    }
    if (in.take("!=")) {
        r.negated = true;
    } else if (!in.take("=")) {
        in.fail("= or !=");
    }
    do {
        Range range{in.number(), 0};
        // A single number is a range of itself: "5" becomes 5..5.
        range.high = in.take("..") ? in.number() : range.low;
        if (range.high < range.low) in.fail("a range that ends at or after its start");
        r.ranges.push_back(range);
    } while (in.take(","));
    return r;
}

bool meets(const Relation& r, std::uint64_t value) {
    if (r.modulus != 0) value %= r.modulus;
    bool inside = false;
    for (const Range& range : r.ranges)
        inside = inside || (value >= range.low && value <= range.high);
    // Negation applies to the list as a whole: with != 1,3 the value 3 fails and 2 passes.
    return inside != r.negated;
}

Condition condition_of(const Relation& r, const Range& range, bool negated) {
    return {static_cast<std::uint32_t>(r.modulus), static_cast<std::uint32_t>(range.low),
            static_cast<std::uint32_t>(range.high),
            negated ? plural_rule::kNegated : std::uint8_t{0}};
}

}  // namespace

std::optional<plural_rule::Category> PluralCategoryNamed(std::string_view name) {
    for (int c = 0; c < plural_rule::kCategories; ++c) {
        if (name == plural_rule::kCategoryNames[c]) return static_cast<plural_rule::Category>(c);
    }
    return std::nullopt;
}

std::vector<Condition> CompilePluralRule(std::string_view text) {
    Reader in(text);
    std::vector<std::vector<Condition>> rule;
    // Blank text, or samples alone, gives no conditions and is not an error.
    if (in.at_end()) return {};
    do {
        // The alternatives of one and-condition: a relation with several
        // ranges holds in any of them, so each alternative so far goes on
        // with each range in turn.
        std::vector<std::vector<Condition>> alternatives(1);
        do {
            const Relation r = read_relation(in);
            if (r.operand != 'n' && r.operand != 'i') {
                // Of a whole count, the operand is 0: the relation holds or not.
                if (!meets(r, 0)) alternatives.clear();
                continue;
            }
            // Being outside several ranges means being outside each one, so they all join the same
            // alternative: "i != 1,3" becomes "i != 1 and i != 3".
            if (r.negated) {
                for (auto& alternative : alternatives) {
                    for (const Range& range : r.ranges)
                        alternative.push_back(condition_of(r, range, true));
                }
                continue;
            }
            // For "i % 10 = 2,3 and i % 100 = 12,13" the first relation gives two alternatives and
            // the second makes four: 2 with 12, 2 with 13, 3 with 12 and 3 with 13.
            std::vector<std::vector<Condition>> grown;
            for (const auto& alternative : alternatives) {
                for (const Range& range : r.ranges) {
                    grown.push_back(alternative);
                    grown.back().push_back(condition_of(r, range, false));
                }
            }
            alternatives = std::move(grown);
        } while (in.take("and"));
        for (auto& alternative : alternatives) rule.push_back(std::move(alternative));
    } while (in.take("or"));
    if (!in.at_end()) in.fail("'and', 'or' or the end of the rule");

    std::vector<Condition> conditions;
    for (auto& alternative : rule) {
        // Every whole count meets an alternative of no relation on i.
        if (alternative.empty()) alternative.push_back({1, 0, 0, 0});
        // The flag needs a condition to sit on, which is why an empty alternative was given i % 1
        // = 0 above.
        alternative.back().flags |= plural_rule::kEndsAlternative;
        conditions.insert(conditions.end(), alternative.begin(), alternative.end());
    }
    return conditions;
}

std::string PluralRuleText(const std::vector<Condition>& conditions) {
    std::string text;
    bool first_of_alternative = true;
    for (const Condition& c : conditions) {
        if (!text.empty()) text += first_of_alternative ? " or " : " and ";
        text += "i";
        // A modulus of 0 is left out of the text: modulus 10 with 2 to 4 gives "i % 10 = 2..4",
        // modulus 0 gives "i = 2..4".
        if (c.modulus != 0) text += " % " + std::to_string(c.modulus);
        text += (c.flags & plural_rule::kNegated) != 0 ? " != " : " = ";
        text += std::to_string(c.low);
        if (c.high != c.low) text += ".." + std::to_string(c.high);
        first_of_alternative = (c.flags & plural_rule::kEndsAlternative) != 0;
    }
    return text;
}

}  // namespace nrv::data_writer
