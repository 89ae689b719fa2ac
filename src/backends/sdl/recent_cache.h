#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace backends::sdl {

// Values made from a text and two numbers (a font size and a width, say), kept while frames
// keep asking for them. A hit costs one hash of the text and no allocation.
template <class Value>
class RecentCache
{
public:
    // The value for the key, made by `make()` when it is not cached. The reference stays valid
    // until the next EndFrame.
    template <class Make>
    Value& Get(std::string_view text, int a, int b, Make&& make)
    {
        auto it = _entries.find(KeyView{text, a, b});
        if (it == _entries.end()) {
            it = _entries.emplace(Key{std::string(text), a, b}, Entry{make(), 0}).first;
        }
        it->second.lastUsed = _frame;
        return it->second.value;
    }

    // Drops the values no frame asked for in the last `keepFrames` frames; call once per frame.
    void EndFrame(int64_t keepFrames = 120)
    {
        ++_frame;
        if (_frame % 60 == 0) {
            std::erase_if(_entries,
                          [&](const auto& entry) { return _frame - entry.second.lastUsed > keepFrames; });
        }
    }

    size_t size() const { return _entries.size(); }

private:
    struct Key
    {
        std::string text;
        int a;
        int b;
    };
    struct KeyView
    {
        std::string_view text;
        int a;
        int b;
    };
    static KeyView View(const Key& key) { return {key.text, key.a, key.b}; }
    static KeyView View(const KeyView& key) { return key; }
    struct Hash
    {
        using is_transparent = void;
        template <class K>
        size_t operator()(const K& key) const
        {
            KeyView view = View(key);
            size_t hash = std::hash<std::string_view>()(view.text);
            hash ^= size_t(view.a) * 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
            hash ^= size_t(view.b) * 0xc2b2ae3d27d4eb4full + (hash << 6) + (hash >> 2);
            return hash;
        }
    };
    struct Equal
    {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& left, const B& right) const
        {
            KeyView x = View(left);
            KeyView y = View(right);
            return x.a == y.a && x.b == y.b && x.text == y.text;
        }
    };
    struct Entry
    {
        Value value;
        int64_t lastUsed;
    };

    std::unordered_map<Key, Entry, Hash, Equal> _entries;
    int64_t _frame = 0;
};

}  // namespace backends::sdl
