#pragma once

#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/frame_stats.h"
#include "platform/engine/result.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

struct PreparedObject;

// Points in a frame where the platform layers (input, UI layout, rendering) hook in.
enum class FramePhase
{
    Input,    // before anything else of the frame
    Devices,  // after input, before Start and Update: device backends deliver what they received
    Layout,   // after the end-of-frame destroys and scene loads
    Render    // last
};

struct PlayerOptions
{
    std::string assetsRoot = "assets";  // scenes are read from assetsRoot/scenes/NAME.json
};

// `relative` under the assets folder `root`, in normal form (no "assets/../").
std::string AssetPathUnder(const std::string& root, const std::string& relative);

// The frame loop, the loaded scene's objects, time, tasks and delayed calls.
//
// One frame (Step): input hooks; device hooks; Start of components that have not started; physics steps
// (FixedUpdate) from an accumulator of scaled time, fixed 0.02 s; Update; tasks whose wait is
// over and due delayed calls; end-of-frame destroys and a requested scene load; layout and
// render hooks. Main thread only.
class Player
{
public:
    explicit Player(PlayerOptions options = {}, Clock* clock = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    ComponentRegistry& registry() { return _registry; }
    const PlayerOptions& options() const { return _options; }
    // assetsRoot/relative (see AssetPathUnder).
    std::string AssetPath(const std::string& relative) const
    {
        return AssetPathUnder(_options.assetsRoot, relative);
    }

    // Loads assets/scenes/NAME.json in single mode: every loaded object is destroyed, then the
    // scene's objects are made. Outside a frame this happens at once and a bad scene is returned as
    // an error (nothing of it loaded, the old scene kept). Inside a frame (a component's callback)
    // it happens at the end of the frame; an error is then logged.
    Result<void> LoadScene(const std::string& name);
    // The name of the loaded scene, empty before the first load.
    const std::string& sceneName() const { return _sceneName; }

    // A new empty object of the loaded scene (tests, objects made at run time).
    GameObject* CreateObject(const std::string& name);
    void Destroy(Component* component);
    void Destroy(GameObject* object);

    // One frame of `unscaledDelta` real seconds.
    void Step(double unscaledDelta);
    // One frame of the time the clock moved since the last one.
    void Tick();
    bool InFrame() const { return _inFrame; }

    // The screen in pixels (the window's drawable size, or the phone's screen).
    int screenWidth() const { return _screenWidth; }
    int screenHeight() const { return _screenHeight; }
    void SetScreenSize(int width, int height)
    {
        _screenWidth = width;
        _screenHeight = height;
    }

    const Time& time() const { return _time; }
    void SetTimeScale(float scale) { _time.timeScale = scale < 0 ? 0 : scale; }

    // Registers a hook run every frame at `phase`, in registration order.
    void AddFrameHook(FramePhase phase, std::function<void()> hook);
    // Times each part of Step into `stats` (not owned) while it is in a frame; nullptr: untimed.
    void SetFrameStats(FrameStats* stats) { _stats = stats; }

    // Platform services (devices, the UI panel, the configuration) reachable by components: not
    // owned. A service provided as `const T` is found as `const T`, read-only.
    template <class T>
    void Provide(T* service)
    {
        _services[std::type_index(typeid(T))] = const_cast<void*>(static_cast<const void*>(service));
    }
    template <class T>
    T* Find() const
    {
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second);
    }

    template <class T>
    T* FindObjectOfType() const
    {
        for (Component* component : _components) {
            if (auto* found = dynamic_cast<T*>(component); found && !component->IsDestroyed()) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const
    {
        std::vector<T*> all;
        for (Component* component : _components) {
            if (auto* found = dynamic_cast<T*>(component); found && !component->IsDestroyed()) {
                all.push_back(found);
            }
        }
        return all;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    size_t taskCount() const;

private:
    friend class Component;
    friend class GameObject;
    friend void detail::BeginWait(TaskRun&, std::coroutine_handle<>, WaitKind, double, std::function<bool()>);

    struct DelayedCall
    {
        Component* owner;
        MethodKey key;
        double due;
        std::function<void()> call;
        bool cancelled = false;
    };

    Result<void> LoadSceneNow(const std::string& name);
    void ConnectBindings(const std::vector<PreparedObject>& prepared, const std::vector<GameObject*>& objects,
                         const std::vector<std::vector<Component*>>& components);
    void UnloadAll();
    void Awaken(Component* component);
    void CallEnable(Component* component);
    void CallDisable(Component* component);
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunTasks();
    void DropFinishedTasks();
    void RunDelayedCalls();
    void RunDestroys();
    void RunHooks(FramePhase phase);
    void Mark(FramePart part)
    {
        if (_stats) {
            _stats->Mark(part);
        }
    }
    void DestroyNow(Component* component);
    void ForgetComponent(Component* component);

    TaskHandle StartTask(Component* owner, Task task);
    void StopTask(TaskHandle handle);
    void StopTasksOf(Component* owner);
    void Resume(TaskRun& run);
    bool WaitIsOver(const TaskRun& run) const;
    void ScheduleCall(Component* owner, const MethodKey& key, float delay, std::function<void()> call);
    void CancelCalls(Component* owner, const MethodKey& key, bool all);
    bool HasCall(const Component* owner, const MethodKey& key) const;

    PlayerOptions _options;
    Clock* _clock;
    std::unique_ptr<Clock> _ownClock;
    double _lastClockSeconds = -1;
    ComponentRegistry _registry;
    Time _time;
    double _fixedAccumulator = 0;
    int _screenWidth = 1080;
    int _screenHeight = 1920;
    bool _inFrame = false;
    std::string _sceneName;
    std::string _pendingScene;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;  // every live component, in creation order
    std::vector<Component*> _pendingDestroys;
    std::vector<Component*> _unstarted;  // awake, Start not yet called
    std::vector<Component*> _startingNow;
    bool _objectDestroyPending = false;

    std::vector<std::unique_ptr<TaskRun>> _tasks;
    TaskHandle _lastTaskId = 0;
    TaskRun* _runningTask = nullptr;

    std::vector<DelayedCall> _calls;
    std::vector<DelayedCall> _newCalls;  // scheduled while the delayed calls run
    bool _runningCalls = false;

    std::vector<std::pair<FramePhase, std::function<void()>>> _hooks;
    std::unordered_map<std::type_index, void*> _services;
    FrameStats* _stats = nullptr;
};

template <class T>
T* Component::FindObjectOfType() const
{
    return _player->FindObjectOfType<T>();
}

}  // namespace engine
