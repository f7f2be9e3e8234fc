// Few pairs are compared directly. Many go through one trie of the needles: walked from the
// start of a text for @Begins, from its end (over the reversed needles) for @Ends, and as an
// Aho-Corasick automaton for @Contains, so every text is read once and the search stops at
// the first match.
#include "text_match.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "seeded_hash.h"

namespace notescore::formula {
namespace {

// Below this many pairs the direct comparison costs less than building a trie.
constexpr std::size_t kDirectPairs = 64;

bool PairMatches(const std::string& text, const std::string& needle, Match match) {
    if (needle.size() > text.size()) {
        return false;
    }
    switch (match) {
        case Match::Contains: return text.find(needle) != std::string::npos;
        case Match::Begins: return text.compare(0, needle.size(), needle) == 0;
        case Match::Ends: return text.compare(text.size() - needle.size(), needle.size(), needle) == 0;
    }
    return false;
}

class NeedleTrie {
public:
    NeedleTrie(const std::vector<std::string>& needles, bool reversed) {
        std::size_t bytes = 0;
        for (const std::string& needle : needles) {
            bytes += needle.size();
        }
        nodes_.reserve(bytes + 1);
        edges_.reserve(bytes);
        nodes_.emplace_back();
        for (const std::string& needle : needles) {
            uint32_t node = 0;
            for (std::size_t i = 0; i < needle.size(); ++i) {
                node =
                    ChildOrNew(node, static_cast<unsigned char>(reversed ? needle[needle.size() - 1 - i] : needle[i]));
            }
            nodes_[node].ends = true;
        }
    }

    // Whether a needle is a prefix of the bytes [first, last) read in the given direction.
    bool AnyPrefix(const char* text, std::size_t size, bool backwards) const {
        uint32_t node = 0;
        for (std::size_t i = 0;; ++i) {
            if (nodes_[node].ends) {
                return true;
            }
            if (i == size) {
                return false;
            }
            node = Child(node, static_cast<unsigned char>(backwards ? text[size - 1 - i] : text[i]));
            if (node == kNone) {
                return false;
            }
        }
    }

    // Turns the trie into an automaton that finds a needle anywhere in a text.
    void LinkFailures() {
        std::deque<uint32_t> queue;
        for (uint32_t child = nodes_[0].firstChild; child != kNone; child = nodes_[child].nextSibling) {
            nodes_[child].fail = 0;
            queue.push_back(child);
        }
        while (!queue.empty()) {
            uint32_t node = queue.front();
            queue.pop_front();
            for (uint32_t child = nodes_[node].firstChild; child != kNone; child = nodes_[child].nextSibling) {
                unsigned char byte = nodes_[child].byte;
                uint32_t fail = nodes_[node].fail;
                uint32_t next = Child(fail, byte);
                while (next == kNone && fail != 0) {
                    fail = nodes_[fail].fail;
                    next = Child(fail, byte);
                }
                nodes_[child].fail = next == kNone ? 0 : next;
                // A needle that ends where a shorter one does is found through it.
                nodes_[child].ends = nodes_[child].ends || nodes_[nodes_[child].fail].ends;
                queue.push_back(child);
            }
        }
    }

    bool ContainsAny(const std::string& text) const {
        uint32_t node = 0;
        if (nodes_[0].ends) {
            return true;
        }
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            uint32_t next = Child(node, byte);
            while (next == kNone && node != 0) {
                node = nodes_[node].fail;
                next = Child(node, byte);
            }
            node = next == kNone ? 0 : next;
            if (nodes_[node].ends) {
                return true;
            }
        }
        return false;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Node {
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        uint32_t fail = 0;
        unsigned char byte = 0;
        bool ends = false;
    };

    static uint64_t Key(uint32_t node, unsigned char byte) { return (static_cast<uint64_t>(node) << 8) | byte; }

    uint32_t Child(uint32_t node, unsigned char byte) const {
        auto it = edges_.find(Key(node, byte));
        return it == edges_.end() ? kNone : it->second;
    }

    uint32_t ChildOrNew(uint32_t node, unsigned char byte) {
        auto [it, added] = edges_.emplace(Key(node, byte), static_cast<uint32_t>(nodes_.size()));
        const uint32_t child = it->second;
        if (added) {
            Node made;
            made.byte = byte;
            made.nextSibling = nodes_[node].firstChild;
            nodes_[node].firstChild = child;
            nodes_.push_back(made);
            detail::RehashIfCrowded(edges_, Key(node, byte));
        }
        return child;
    }

    std::vector<Node> nodes_;
    // (node, byte) -> child. The needles choose the pairs: the hash turns keyed when they crowd it.
    std::unordered_map<uint64_t, uint32_t, detail::GuardedHash<std::hash<uint64_t>, detail::SeededIntegerHash>> edges_;
};

}  // namespace

bool AnyTextMatches(const std::vector<std::string>& texts, const std::vector<std::string>& needles, Match match) {
    if (texts.empty() || needles.empty()) {
        return false;
    }
    if (texts.size() * needles.size() <= kDirectPairs) {
        for (const std::string& text : texts) {
            for (const std::string& needle : needles) {
                if (PairMatches(text, needle, match)) {
                    return true;
                }
            }
        }
        return false;
    }
    NeedleTrie trie(needles, match == Match::Ends);
    if (match == Match::Contains) {
        trie.LinkFailures();
    }
    for (const std::string& text : texts) {
        bool hit = match == Match::Contains ? trie.ContainsAny(text)
                                            : trie.AnyPrefix(text.data(), text.size(), match == Match::Ends);
        if (hit) {
            return true;
        }
    }
    return false;
}

}  // namespace notescore::formula
