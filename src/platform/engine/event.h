#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Identifies one subscription of an Event; 0 is never handed out.
using EventHandle = std::uint64_t;

// Ends with its holder (a component ends it when it is destroyed). An event drops the handlers
// tied to an ended lifetime and never calls them again, so a subscriber that forgot to
// unsubscribe (a static event outlives every scene) cannot be called after its end.
class Lifetime
{
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<const void> Watch() const { return _token; }
    void End() { _token.reset(); }
    bool ended() const { return !_token; }

private:
    std::shared_ptr<const void> _token = std::make_shared<char>(0);
};

// An owner whose handlers end with it: anything with a `lifetime()`, such as a component.
template <class T>
concept HasLifetime = requires(const T& owner)
{
    {
        owner.lifetime()
        } -> std::same_as<const Lifetime&>;
};

// A multicast callback. Handlers run in subscription order. Raising with no subscriber does
// nothing. A handler may add or remove handlers (itself included) while the event is raised:
// removed ones are not called any more, added ones are called from the next raise on.
// Main thread only.
template <class... Args>
class Event
{
public:
    using Handler = std::function<void(Args...)>;

    // `owner` tags the subscription so that RemoveAll(owner) can drop every handler of an object.
    EventHandle Add(Handler handler, const void* owner = nullptr)
    {
        return Add(std::move(handler), owner, {}, false);
    }

    // An owner with a lifetime (a component) also ends the subscription when it ends.
    template <HasLifetime T>
    EventHandle Add(Handler handler, const T* owner)
    {
        return Add(std::move(handler), owner, owner->lifetime().Watch(), true);
    }

    // Subscribes a member function of `object`; the object is the owner.
    template <class T>
    EventHandle Add(T* object, void (T::*method)(Args...))
    {
        return Add([object, method](Args... args) { (object->*method)(args...); },
                   static_cast<const T*>(object));
    }

    void Remove(EventHandle handle)
    {
        ForEachEntry([&](Entry& entry) {
            if (entry.handle == handle) {
                Drop(entry);
            }
        });
        Compact();
    }

    void RemoveAll(const void* owner)
    {
        ForEachEntry([&](Entry& entry) {
            if (entry.owner == owner) {
                Drop(entry);
            }
        });
        Compact();
    }

    void Clear()
    {
        ForEachEntry([&](Entry& entry) { Drop(entry); });
        Compact();
    }

    bool HasSubscribers() const { return SubscriberCount() > 0; }
    int SubscriberCount() const
    {
        int count = 0;
        for (const auto* list : {&_entries, &_added}) {
            for (const auto& entry : *list) {
                count += entry.live();
            }
        }
        return count;
    }

    void Raise(Args... args)
    {
        if (_entries.empty()) {
            return;
        }
        // A handler that removes itself is only marked dropped, so the running callable lives on.
        ++_raising;
        for (auto& entry : _entries) {
            if (entry.live()) {
                entry.handler(args...);
            }
        }
        --_raising;
        Compact();
    }

private:
    struct Entry
    {
        EventHandle handle;
        const void* owner;
        Handler handler;
        std::weak_ptr<const void> life;  // empty for an owner without a lifetime
        bool tied = false;

        bool live() const { return handle != 0 && !(tied && life.expired()); }
    };

    EventHandle Add(Handler handler, const void* owner, std::weak_ptr<const void> life, bool tied)
    {
        EventHandle handle = ++_lastHandle;
        // While raising, _entries must not reallocate under the running handler.
        (_raising > 0 ? _added : _entries)
            .push_back({handle, owner, std::move(handler), std::move(life), tied});
        return handle;
    }

    void Drop(Entry& entry)
    {
        entry.handle = 0;
        entry.owner = nullptr;
    }

    template <class F>
    void ForEachEntry(F&& f)
    {
        for (auto& entry : _entries) {
            f(entry);
        }
        for (auto& entry : _added) {
            f(entry);
        }
    }

    void Compact()
    {
        if (_raising > 0) {
            return;
        }
        std::erase_if(_entries, [](const Entry& e) { return !e.live(); });
        for (auto& entry : _added) {
            if (entry.live()) {
                _entries.push_back(std::move(entry));
            }
        }
        _added.clear();
    }

    std::vector<Entry> _entries;
    std::vector<Entry> _added;
    EventHandle _lastHandle = 0;
    int _raising = 0;
};

}  // namespace engine
