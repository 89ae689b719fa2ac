#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Identifies one subscription of an Event; 0 is never handed out.
using EventHandle = std::uint64_t;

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
        EventHandle handle = ++_lastHandle;
        // While raising, _entries must not reallocate under the running handler.
        (_raising > 0 ? _added : _entries).push_back({handle, owner, std::move(handler)});
        return handle;
    }

    // Subscribes a member function of `object`; the object is the owner.
    template <class T>
    EventHandle Add(T* object, void (T::*method)(Args...))
    {
        return Add([object, method](Args... args) { (object->*method)(args...); }, object);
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
                count += entry.handle != 0;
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
            if (entry.handle != 0) {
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
    };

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
        std::erase_if(_entries, [](const Entry& e) { return e.handle == 0; });
        for (auto& entry : _added) {
            if (entry.handle != 0) {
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
