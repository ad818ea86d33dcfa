/*
 * Starts from every name's pieces as a full dictionary and prunes it greedily. A Chooser links
 * names and words both ways, so that taking a word out turns the names that contain it literal,
 * which may leave further words without a user. Pruning for size and cutting off words that begin
 * too far into the section alternate until the cut finds nothing, because each can open work for
 * the other. Only then is the result read, and given up whole if it does not beat all names
 * literal. The piece makers come before this and never look at costs.
 */
#include "dictionary_choice.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace nrv::data_writer {
namespace {

// A name that must stay literal keeps both lists empty and is never active. Once a name is
// inactive nothing makes it active again.
struct Name {
    std::vector<int> words;     // in order, repeats kept
    std::vector<int> distinct;  // sorted
    std::int64_t saving = 0;    // units a word list saves against the literal
    bool active = false;        // stored as a word list with the words alive now
};

// An alive word has at least one active user; remove() marks it dead as soon as the count reaches
// zero.
struct Word {
    std::u16string text;
    std::int64_t cost = 0;   // units of its entry: the count and the text
    std::vector<int> names;  // the names that contain it
    int users = 0;           // of those, the active ones
    bool alive = false;
};

// Between calls each word of an active name is alive, since removing a word deactivates the names
// that contain it. Words only die and names only turn literal, so the pruning must end.
class Chooser {
  public:
    // pieces must have one element per name. It is taken by value because the constructor clears
    // the lists that save nothing.
    Chooser(const std::vector<std::u16string>& names, Pieces pieces);

    void drop_unprofitable();
    bool drop_unreachable(std::size_t first_word_unit, std::size_t max_first_unit);
    DictionaryChoice result() const;

  private:
    std::int64_t removal_gain(int word);
    void remove(int word, std::vector<int>& deactivated, std::vector<int>& died);
    std::vector<int> layout_order() const;

    std::vector<Name> names_;
    std::vector<Word> words_;
    std::vector<int> scratch_;  // per word, zero between uses
};

Chooser::Chooser(const std::vector<std::u16string>& names, Pieces pieces) : names_(names.size()) {
    std::map<std::u16string, int> ids;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!pieces[i]) continue;
        // A list takes one unit per piece where the literal takes one per character: "medium skin
        // tone" has 16 units and 3 words, so it saves 13. A one-letter name saves 0 and stays
        // literal.
        const auto saving = static_cast<std::int64_t>(names[i].size() - pieces[i]->size());
        if (saving <= 0) {
            pieces[i].reset();
            continue;
        }
        names_[i].saving = saving;
        // The 0 is a placeholder: the real ids are given below, once the map holds every text in
        // sorted order.
        for (const std::u16string& word : *pieces[i]) ids.emplace(word, 0);
    }
    // Ids in the order of the words' text, so that ties break the same way
    // whatever order the names came in.
    for (auto& [text, id] : ids) {
        id = static_cast<int>(words_.size());
        Word word;
        word.text = text;
        word.cost = 1 + static_cast<std::int64_t>(text.size());
        word.alive = true;
        words_.push_back(std::move(word));
    }
    scratch_.assign(words_.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!pieces[i]) continue;
        Name& name = names_[i];
        for (const std::u16string& word : *pieces[i]) name.words.push_back(ids.at(word));
        name.distinct = name.words;
        std::sort(name.distinct.begin(), name.distinct.end());
        name.distinct.erase(std::unique(name.distinct.begin(), name.distinct.end()),
                            name.distinct.end());
        name.active = true;
        // Going through the distinct words counts a name once as a user of a word it repeats,
        // which the comparison of users in removal_gain relies on.
        for (int w : name.distinct) {
            words_[w].names.push_back(static_cast<int>(i));
            ++words_[w].users;
        }
    }
}

// The units the file shrinks by when the word goes, together with every
// word that nothing else would use then; negative when it grows.
std::int64_t Chooser::removal_gain(int word) {
    // For a lone name "red fox", saving 7 - 2 = 5, removing "red" gains its cost 4, loses the 5,
    // and gains 4 more for "fox", which nothing else uses: 3 in all, so it pays.
    std::int64_t gain = words_[word].cost;
    std::vector<int> touched;
    for (int n : words_[word].names) {
        if (!names_[n].active) continue;
        gain -= names_[n].saving;
        for (int other : names_[n].distinct) {
            // scratch_ counts how many of the names about to turn literal contain the other word;
            // touched lists each such word once, so that only those entries need resetting.
            if (other != word && scratch_[other]++ == 0) touched.push_back(other);
        }
    }
    for (int other : touched) {
        // Equal counts mean that all active users of the other word turn literal with this one, so
        // its entry goes too.
        if (words_[other].users == scratch_[other]) gain += words_[other].cost;
        scratch_[other] = 0;
    }
    return gain;
}

// Both vectors must come in empty; the second loop takes everything in deactivated as this call's
// work. User counts are lowered for all names before any word is tested for zero.
void Chooser::remove(int word, std::vector<int>& deactivated, std::vector<int>& died) {
    for (int n : words_[word].names) {
        if (!names_[n].active) continue;
        names_[n].active = false;
        deactivated.push_back(n);
        for (int w : names_[n].distinct) --words_[w].users;
    }
    for (int n : deactivated) {
        for (int w : names_[n].distinct) {
            if (words_[w].alive && words_[w].users == 0) {
                words_[w].alive = false;
                died.push_back(w);
            }
        }
    }
    // Reached with the word still alive only if no active name contained it, as the loop above
    // then never met it.
    if (words_[word].alive) {
        words_[word].alive = false;
        died.push_back(word);
    }
}

void Chooser::drop_unprofitable() {
    // Ordered by the gain of removal, largest first, then by id.
    std::set<std::pair<std::int64_t, int>> order;
    // The key under which each word now stands in order; it is needed to find the old entry when
    // the gain changes. Gains are negated, so a gain of 3 is stored as -3 and comes first.
    std::vector<std::int64_t> key(words_.size(), 0);
    for (std::size_t w = 0; w < words_.size(); ++w) {
        if (!words_[w].alive) continue;
        key[w] = -removal_gain(static_cast<int>(w));
        order.emplace(key[w], static_cast<int>(w));
    }
    // A word whose removal gains exactly 0 stays. Each round kills at least the chosen word, so
    // the loop ends.
    while (!order.empty() && order.begin()->first < 0) {
        const int word = order.begin()->second;
        std::vector<int> deactivated;
        std::vector<int> died;
        remove(word, deactivated, died);
        for (int w : died) order.erase({key[w], w});

        // Gains change for the words that share an active name with a word
        // whose users changed.
        std::set<int> affected;
        // A surviving word of a deactivated name still has an active user, so this walk reaches
        // the word itself as well as its neighbours.
        for (int n : deactivated) {
            for (int w : names_[n].distinct) {
                for (int m : words_[w].names) {
                    if (!names_[m].active) continue;
                    affected.insert(names_[m].distinct.begin(), names_[m].distinct.end());
                }
            }
        }
        for (int w : affected) {
            if (!words_[w].alive) continue;
            // The old entry must go before key[w] is overwritten, or it would remain in the set
            // under a key nobody knows.
            order.erase({key[w], w});
            key[w] = -removal_gain(w);
            order.emplace(key[w], w);
        }
    }
}

// The most used words first, so that the ones a limit cuts off serve the
// fewest names.
std::vector<int> Chooser::layout_order() const {
    std::vector<int> order;
    for (std::size_t w = 0; w < words_.size(); ++w) {
        if (words_[w].alive) order.push_back(static_cast<int>(w));
    }
    // The sort is stable and the input is in id order, so words with equal users stay in the order
    // of their text.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return words_[a].users > words_[b].users; });
    return order;
}

// Only the start of an entry is limited, not its end. With a first unit of 10, a limit of 15 and
// three words of cost 4, the starts are 10, 14 and 18, and the third is dropped. Returns whether
// anything was cut, which tells the caller to go round again.
bool Chooser::drop_unreachable(std::size_t first_word_unit, std::size_t max_first_unit) {
    std::vector<int> unreachable;
    std::size_t unit = first_word_unit;
    for (int w : layout_order()) {
        if (unit > max_first_unit) {
            unreachable.push_back(w);
        } else {
            unit += static_cast<std::size_t>(words_[w].cost);
        }
    }
    for (int w : unreachable) {
        std::vector<int> deactivated;
        std::vector<int> died;
        // Removing an earlier word of the list may already have killed this one.
        if (words_[w].alive) remove(w, deactivated, died);
    }
    return !unreachable.empty();
}

DictionaryChoice Chooser::result() const {
    DictionaryChoice choice;
    choice.as_word_list.assign(names_.size(), false);
    std::int64_t balance = 0;  // units the dictionary costs beyond what it saves
    for (const Word& word : words_) {
        if (word.alive) balance += word.cost;
    }
    for (const Name& name : names_) {
        if (name.active) balance -= name.saving;
    }
    // No single removal helping does not prove that the whole dictionary pays, so the total is
    // checked here. A balance of 0, as with no words left, also gives all names literal.
    if (balance >= 0) return choice;

    for (int w : layout_order()) choice.words.push_back(words_[w].text);
    for (std::size_t i = 0; i < names_.size(); ++i) choice.as_word_list[i] = names_[i].active;
    return choice;
}

}  // namespace

std::optional<std::vector<std::u16string>> split_words(const std::u16string& name) {
    std::vector<std::u16string> words;
    std::size_t begin = 0;
    while (true) {
        const std::size_t blank = name.find(u' ', begin);
        const std::size_t end = blank == std::u16string::npos ? name.size() : blank;
        // An empty piece covers every refused case: the empty name, a blank at either end and two
        // blanks in a row. After a trailing blank, begin equals the size, and find still accepts
        // that.
        if (end == begin) return std::nullopt;
        words.push_back(name.substr(begin, end - begin));
        if (blank == std::u16string::npos) return words;
        begin = blank + 1;
    }
}

Pieces WordPieces(const std::vector<std::u16string>& names) {
    Pieces pieces(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) pieces[i] = split_words(names[i]);
    return pieces;
}

// Each round joins at least one pair and so shortens some list, which makes the loop end. With
// least_pairs at 0 or 1, every name ends up as a single piece.
Pieces PhrasePieces(const std::vector<std::u16string>& names, std::size_t least_pairs) {
    // Each piece by an id; a pair of neighbouring pieces by both ids.
    std::map<std::u16string, std::uint32_t> ids;
    std::vector<std::u16string> texts;
    // Equal texts share one id however they were joined: "a b" with "c" and "a" with "b c" give
    // the same piece.
    const auto id_of = [&](const std::u16string& text) {
        const auto [at, added] = ids.emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(text);
        return at->second;
    };
    std::vector<std::optional<std::vector<std::uint32_t>>> lists(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<std::vector<std::u16string>> words = split_words(names[i]);
        if (!words) continue;
        lists[i].emplace();
        for (const std::u16string& word : *words) lists[i]->push_back(id_of(word));
    }
    const auto key = [](std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; };
    while (true) {
        // The pair met most often, ties to the one whose texts sort first.
        std::unordered_map<std::uint64_t, std::size_t> counts;
        for (const auto& list : lists) {
            if (!list) continue;
            for (std::size_t k = 1; k < list->size(); ++k)
                ++counts[key((*list)[k - 1], (*list)[k])];
        }
        std::uint64_t best = 0;
        std::size_t best_count = 0;
        const auto sorts_before = [&](std::uint64_t p, std::uint64_t q) {
            const std::u16string& p_first = texts[p >> 32];
            const std::u16string& q_first = texts[q >> 32];
            if (p_first != q_first) return p_first < q_first;
            return texts[p & 0xFFFFFFFF] < texts[q & 0xFFFFFFFF];
        };
        for (const auto& [pair, count] : counts) {
            if (count < best_count || count < least_pairs) continue;
            // The tie rule makes the winner independent of the hash map's order. best is not read
            // before it is set, because the first count that passes is greater than 0.
            if (count > best_count || sorts_before(pair, best)) {
                best = pair;
                best_count = count;
            }
        }
        if (best_count == 0) break;
        const auto first = static_cast<std::uint32_t>(best >> 32);
        const auto second = static_cast<std::uint32_t>(best & 0xFFFFFFFF);
        const std::uint32_t joined = id_of(texts[first] + u' ' + texts[second]);
        for (auto& list : lists) {
            if (!list) continue;
            std::vector<std::uint32_t> merged;
            for (std::size_t k = 0; k < list->size(); ++k) {
                // Pairs are joined from the left without overlap: a list x x x counts the pair
                // twice but becomes one joined piece followed by x.
                if (k + 1 < list->size() && (*list)[k] == first && (*list)[k + 1] == second) {
                    merged.push_back(joined);
                    ++k;
                } else {
                    merged.push_back((*list)[k]);
                }
            }
            *list = std::move(merged);
        }
    }
    Pieces pieces(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!lists[i]) continue;
        pieces[i].emplace();
        for (std::uint32_t id : *lists[i]) pieces[i]->push_back(texts[id]);
    }
    return pieces;
}

DictionaryChoice ChooseDictionary(const std::vector<std::u16string>& names,
                                  std::size_t first_word_unit, std::size_t max_first_unit) {
    return ChooseDictionaryOfPieces(names, WordPieces(names), first_word_unit, max_first_unit);
}

DictionaryChoice ChooseDictionaryOfPieces(const std::vector<std::u16string>& names,
                                          const Pieces& pieces, std::size_t first_word_unit,
                                          std::size_t max_first_unit) {
    Chooser chooser(names, pieces);
    // This runs again after each cut, since names turned literal by a cut can leave other words no
    // longer worth their cost.
    chooser.drop_unprofitable();
    while (chooser.drop_unreachable(first_word_unit, max_first_unit)) chooser.drop_unprofitable();
    // The last cut removed nothing, so the order in which result() lays out the words is the one
    // whose starts were just checked.
    return chooser.result();
}

}  // namespace nrv::data_writer
