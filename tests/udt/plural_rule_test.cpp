// CLDR's plural rules compiled for whole counts: each language's categories
// at the counts where they change, the rules' syntax and its faults, and the
// written form that compiles to the same conditions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "plural_rule_text.h"
#include "udt/plural_rule.h"

namespace nrv::data_writer {
namespace {

using plural_rule::Category;

// The category of count under rules given in the order of the categories.
Category category_of(const std::map<Category, std::string>& rules, std::uint64_t count) {
    // The rules are tried in the map's order, by the value of Category, and the first that holds
    // decides. A rule that compiled to no conditions must not hold for any count, or it would hide
    // the rules after it.
    for (const auto& [category, text] : rules) {
        const std::vector<plural_rule::Condition> c = CompilePluralRule(text);
        if (plural_rule::Holds(c.data(), c.size(), count)) return category;
    }
    // Other has no rule of its own; it is what remains when none of the given rules holds.
    return plural_rule::Other;
}

TEST(PluralRules, EachLanguageTakesItsCategoryAtEveryCount) {
    using enum plural_rule::Category;
    struct Case {
        const char* language;
        std::map<Category, std::string> rules;  // as CLDR gives them, samples and all
        std::map<std::uint64_t, Category> counts;
    };
    // The counts sit where rules meet. For Russian, 111 ends in 1 but its last two digits are 11,
    // so One is excluded and the range 11..14 makes it Many; 121 has no such exception and is One.
    // For Breton, 29 is Few through the single 9 in the list 3..4,9, while 73 ends in 3 but falls
    // in the excluded 70..79 and is left to Other.
    const Case cases[] = {
        {"English", {{One, "i = 1 and v = 0 @integer 1"}}, {{1, One}, {2, Other}, {21, Other}}},
        {"Russian",
         {{One, "v = 0 and i % 10 = 1 and i % 100 != 11 @integer 1, 21, 31"},
          {Few, "v = 0 and i % 10 = 2..4 and i % 100 != 12..14"},
          {Many, "v = 0 and i % 10 = 0 or v = 0 and i % 10 = 5..9 or v = 0 and i % 100 = 11..14"}},
         {{4, Few},
          {5, Many},
          {11, Many},
          {12, Many},
          {21, One},
          {22, Few},
          {25, Many},
          {100, Many},
          {111, Many},
          {112, Many},
          {121, One},
          {1000001, One}}},
        {"Polish",
         {{One, "i = 1 and v = 0"},
          {Few, "v = 0 and i % 10 = 2..4 and i % 100 != 12..14"},
          {Many,
           "v = 0 and i != 1 and i % 10 = 0..1 or v = 0 and i % 10 = 5..9 or v = 0 and "
           "i % 100 = 12..14"}},
         {{1, One}, {4, Few}, {5, Many}, {21, Many}, {22, Few}, {112, Many}}},
        {"Arabic",
         {{Zero, "n = 0"},
          {One, "n = 1"},
          {Two, "n = 2"},
          {Few, "n % 100 = 3..10"},
          {Many, "n % 100 = 11..99"}},
         {{2, Two},
          {3, Few},
          {10, Few},
          {11, Many},
          {99, Many},
          {100, Other},
          {101, Other},
          {103, Few}}},
        // A list of ranges is any of them; with != it is none of them.
        {"Scottish Gaelic",
         {{One, "n = 1,11"}, {Two, "n = 2,12"}, {Few, "n = 3..10,13..19"}},
         {{11, One}, {12, Two}, {13, Few}, {19, Few}, {20, Other}}},
        {"Breton",
         {{One, "n % 10 = 1 and n % 100 != 11,71,91"},
          {Few, "n % 10 = 3..4,9 and n % 100 != 10..19,70..79,90..99"},
          {Many, "n != 0 and n % 1000000 = 0"}},
         {{21, One}, {71, Other}, {23, Few}, {29, Few}, {73, Other}, {1000000, Many}}},
        // Relations on the operands of fractions hold, or not, once and for all.
        {"French",
         {{One, "i = 0,1"}, {Many, "e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5"}},
         {{1, One}, {2, Other}, {1000000, Many}, {2000000, Many}, {1000001, Other}}},
        {"a category of fractions only", {{Few, "v != 0 and f = 1"}}, {{1, Other}, {5, Other}}},
        {"mod, the older word for %", {{One, "n mod 10 = 1"}}, {{31, One}, {32, Other}}},
    };
    for (const Case& c : cases) {
        for (const auto& [count, expected] : c.counts) {
            // The category is worked out again for the message, so that a failure names the
            // category found as well as the count and the language.
            EXPECT_EQ(category_of(c.rules, count), expected)
                << c.language << ", " << count << ": "
                << plural_rule::kCategoryNames[category_of(c.rules, count)];
        }
    }
}

// Each rule is compiled, written out and compiled again. The conditions are compared rather than
// the texts, because the written form may be shorter than the rule it came from.
TEST(PluralRules, TheWrittenFormCompilesToTheSameConditions) {
    const char* rules[] = {
        "v = 0 and i % 10 = 1 and i % 100 != 11",
        "v = 0 and i % 10 = 0 or v = 0 and i % 10 = 5..9 or v = 0 and i % 100 = 11..14",
        "n % 10 = 3..4,9 and n % 100 != 10..19,70..79,90..99",
        "e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5",
        "i = 1 and v = 0",
    };
    for (const char* rule : rules) {
        const auto conditions = CompilePluralRule(rule);
        const std::string text = PluralRuleText(conditions);
        const auto again = CompilePluralRule(text);
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(again.size(), conditions.size()) << rule << " -> " << text;
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].modulus, conditions[i].modulus) << text;
            EXPECT_EQ(again[i].low, conditions[i].low) << text;
            EXPECT_EQ(again[i].high, conditions[i].high) << text;
            EXPECT_EQ(again[i].flags, conditions[i].flags) << text;
        }
        // Writing the recompiled conditions must give the same text again, so the written form is
        // stable after one pass.
        EXPECT_EQ(PluralRuleText(again), text);
    }
    // A whole count always meets v = 0, so that relation adds no condition and disappears from the
    // written form.
    EXPECT_EQ(PluralRuleText(CompilePluralRule("v = 0 and i % 10 = 1 and i % 100 != 11")),
              "i % 10 = 1 and i % 100 != 11");
    // A rule that no whole count can meet compiles to an empty list and is not an error.
    EXPECT_TRUE(CompilePluralRule("v = 1").empty()) << "no whole count meets it";
    // Samples begin at the @ and are not part of the rule. With nothing before them there is
    // nothing to compile, and this too is accepted with an empty result.
    EXPECT_TRUE(CompilePluralRule(" @integer 2~17").empty()) << "samples alone";
}

TEST(PluralRules, TextThatIsNoRuleIsRefusedNamingWhatWasExpected) {
    // Each text has a single fault, and says is the part of the message that must name it. Columns
    // count from 1: "n = " has four characters, so the missing number is expected at column 5. The
    // last text is one above 4294967295, the largest value that 32 bits hold.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"x = 1", "expected an operand"},
        {"n 1", "expected = or !="},
        {"n = ", "expected a number at column 5"},
        {"n = 5..2", "a range that ends at or after its start"},
        {"n % 0 = 1", "a modulus above 0"},
        {"n = 1 and", "expected an operand"},
        {"n = 1 nor n = 2", "'and', 'or' or the end of the rule"},
        {"n = 4294967296", "a number of at most 4294967295"},
    };
    for (const auto& c : cases) {
        try {
            CompilePluralRule(c.text);
            // Reached only when the text compiled without an exception. The failure is recorded
            // without leaving the loop, so the remaining texts are still tried.
            ADD_FAILURE() << c.text << ": compiled";
        } catch (const DataFileError& error) {
            // Only a part of the message is looked for, so the wording around it can change
            // without breaking the test.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << c.text << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace nrv::data_writer
