#pragma once

#include "platform/engine/event.h"
#include "platform/engine/task.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Player;
struct Time;

// Identifies a member function for delayed calls, so that CancelInvoke can find it again.
using MethodKey = std::array<unsigned char, 32>;

template <class M>
MethodKey KeyOfMethod(M method)
{
    static_assert(sizeof(M) <= sizeof(MethodKey));
    MethodKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
}

// A behaviour attached to a game object. The player calls, in this order:
//   Awake      once, when the object is made (all components of a loaded scene are made first);
//   OnEnable   right after Awake when enabled, and whenever it is enabled again;
//   Start      once, before its first Update, only while enabled;
//   FixedUpdate each physics step and Update each frame, while enabled and started;
//   OnDisable  when disabled, and before destruction when enabled;
//   OnDestroy  once, at the end of the frame in which Destroy was asked.
// After Destroy() nothing of the component runs any more but OnDisable/OnDestroy; after OnDestroy
// no event calls a handler it subscribed with itself as the owner.
// All calls happen on the main thread; a callback must not let an exception escape (the player
// logs and swallows it).
class Component
{
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awake and not being destroyed: its callbacks run.
    bool IsActive() const { return _enabled && _awake && !_destroyRequested; }
    // Destroy() was asked; the component is gone at the end of the frame.
    bool IsDestroyed() const { return _destroyRequested; }
    bool started() const { return _started; }
    // Ends when the component is destroyed, after OnDestroy: events drop its handlers then.
    const Lifetime& lifetime() const { return _lifetime; }

    GameObject& gameObject() const { return *_object; }
    Player& player() const { return *_player; }
    const Time& time() const;

    // A component of type T on the same object, or null.
    template <class T>
    T* GetComponent() const;
    // The first live component of type T in the loaded scenes, or null (defined in player.h).
    template <class T>
    T* FindObjectOfType() const;

    // Destroys this component at the end of the frame.
    void Destroy();

    // Starts `task` on this component: its first step runs now. It ends with the component.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();

    // Calls `method` on this component after `delay` seconds of scaled time.
    template <class T>
    void Invoke(void (T::*method)(), float delay)
    {
        auto* self = static_cast<T*>(this);
        ScheduleCall(KeyOfMethod(method), delay, [self, method] { (self->*method)(); });
    }
    template <class T, class A, class V>
    void Invoke(void (T::*method)(A), float delay, V&& argument)
    {
        auto* self = static_cast<T*>(this);
        ScheduleCall(
            KeyOfMethod(method), delay,
            [self, method, arg = std::decay_t<A>(std::forward<V>(argument))] { (self->*method)(arg); });
    }
    // Cancels the pending delayed calls of `method` on this component, or all of them.
    template <class M>
    void CancelInvoke(M method)
    {
        CancelCalls(KeyOfMethod(method), false);
    }
    void CancelInvoke() { CancelCalls({}, true); }
    template <class M>
    bool IsInvoking(M method) const
    {
        return HasCall(KeyOfMethod(method));
    }

private:
    friend class Player;
    friend class GameObject;

    void ScheduleCall(const MethodKey& key, float delay, std::function<void()> call);
    void CancelCalls(const MethodKey& key, bool all);
    bool HasCall(const MethodKey& key) const;

    GameObject* _object = nullptr;
    Player* _player = nullptr;
    bool _enabled = true;  // the requested state; callbacks run only once awake
    bool _awake = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _started = false;
    bool _destroyRequested = false;
    Lifetime _lifetime;
};

// A named object of a scene holding its components. Owned by the player; valid until its scene is
// unloaded or it is destroyed (end of the frame of the request).
class GameObject
{
public:
    GameObject(Player& player, std::string name) : _player(&player), _name(std::move(name)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return _name; }
    Player& player() const { return *_player; }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // The first live component of type T on this object, or null.
    template <class T>
    T* GetComponent() const
    {
        for (const auto& component : _components) {
            if (auto* found = dynamic_cast<T*>(component.get()); found && !component->IsDestroyed()) {
                return found;
            }
        }
        return nullptr;
    }

    // Adds a component made elsewhere (a test, a component at run time): it is awoken, and enabled
    // when its enabled flag is set, at once.
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T, class... Args>
    T* AddComponent(Args&&... args)
    {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    bool IsDestroyed() const { return _destroyRequested; }

private:
    friend class Player;

    Player* _player;
    std::string _name;
    std::vector<std::unique_ptr<Component>> _components;
    bool _destroyRequested = false;
};

// The one-per-scene rule of singleton components. In Awake: `if (!ClaimSingleton(_instance, this))`
// another live one holds the slot and the newcomer should destroy itself. In OnDestroy:
// ReleaseSingleton(_instance, this), so that the next scene's one can take over.
template <class T>
bool ClaimSingleton(T*& instance, T* self)
{
    if (instance && instance != self && !instance->IsDestroyed()) {
        return false;
    }
    instance = self;
    return true;
}

template <class T>
void ReleaseSingleton(T*& instance, const T* self)
{
    if (instance == self) {
        instance = nullptr;
    }
}

template <class T>
T* Component::GetComponent() const
{
    return _object->GetComponent<T>();
}

}  // namespace engine
