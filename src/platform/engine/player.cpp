/*
 * Runs a scene of components frame by frame. Tick turns clock readings into a delta and Step
 * spends it in a fixed order: input and device hooks, Start, fixed updates, updates, tasks,
 * delayed calls, destroys, a requested scene load, then layout and render hooks. A component gets
 * Awake and OnEnable as soon as it is added, while Start waits for the next RunStarts. Objects own
 * their components and the player's other lists hold bare pointers to them, which is why destroys
 * and scene loads asked for during a frame wait until its callbacks are done.
 */
#include "platform/engine/player.h"

#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

std::string TypeName(const Component& component)
{
    int status = 0;
    const char* mangled = typeid(component).name();
    // The result is a malloc'd buffer, or null on failure, when the mangled name is used instead.
    // It is copied into a string before the free, which accepts null.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Runs one callback of a component; an exception is logged and stops there.
template <class F>
void Guarded(Component& component, const char* callback, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{}.{} failed: {}", TypeName(component), callback, e.what());
    } catch (...) {
        Log::Error("{}.{} failed with an unknown exception", TypeName(component), callback);
    }
}

// Slack for time comparisons. A running sum of doubles can end just short of its target: ten
// additions of 0.1 give 0.9999999999999999, which must still count as 1.0.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

// ---- Component ----

const Time& Component::time() const
{
    return _player->time();
}

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // Before Awake, or once a destroy is requested, only the flag changes. Awaken reads it after
    // Awake, and DestroyNow gives the last OnDisable.
    if (!_awake || _destroyRequested) {
        return;
    }
    if (enabled) {
        _player->CallEnable(this);
    } else {
        _player->CallDisable(this);
    }
}

void Component::Destroy()
{
    _player->Destroy(this);
}
TaskHandle Component::StartTask(Task task)
{
    return _player->StartTask(this, std::move(task));
}
void Component::StopTask(TaskHandle handle)
{
    _player->StopTask(handle);
}
void Component::StopAllTasks()
{
    _player->StopTasksOf(this);
}

void Component::ScheduleCall(const MethodKey& key, float delay, std::function<void()> call)
{
    _player->ScheduleCall(this, key, delay, std::move(call));
}
void Component::CancelCalls(const MethodKey& key, bool all)
{
    _player->CancelCalls(this, key, all);
}
bool Component::HasCall(const MethodKey& key) const
{
    return _player->HasCall(this, key);
}

// ---- GameObject ----

Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    Component* added = component.get();
    // Owner and player are set before Awaken, because Awake and OnEnable run inside this call and
    // may already start tasks or schedule calls through them.
    added->_object = this;
    added->_player = _player;
    _components.push_back(std::move(component));
    _player->_components.push_back(added);
    _player->Awaken(added);
    return added;
}

// ---- Tasks ----

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle finished) noexcept
{
    auto& promise = finished.promise();
    // A task awaited by another hands control straight back to the one that awaits it. Only a root
    // task has `run` set, by StartTask, so only its end marks the whole run as finished; the no-op
    // handle then returns control to Resume.
    if (promise.continuation) {
        return promise.continuation;
    }
    if (promise.run) {
        promise.run->finished = true;
    }
    return std::noop_coroutine();
}

void detail::BeginWait(TaskRun& run, std::coroutine_handle<> leaf, WaitKind kind, double amount,
                       std::function<bool()> done)
{
    const Time& time = run.player->time();
    // The coroutine that is actually suspended, possibly deep inside nested tasks. Resume
    // continues this one and not the root.
    run.leaf = leaf;
    run.wait = kind;
    run.done = std::move(done);
    // The frame in which the wait began. WaitIsOver asks for a later one, so even a wait of 0
    // seconds lasts until the next frame.
    run.frame = time.frameCount;
    switch (kind) {
        case WaitKind::ScaledSeconds:
            // Stored as a point in time: a wait of 0.5 begun at 2.0 is over at 2.5. This one
            // follows the scaled clock and stands still while timeScale is 0, unlike RealSeconds
            // below.
            run.until = time.time + amount;
            break;
        case WaitKind::RealSeconds:
            run.until = time.unscaledTime + amount;
            break;
        default:
            run.until = 0;
            break;
    }
}

TaskHandle Player::StartTask(Component* owner, Task task)
{
    auto run = std::make_unique<TaskRun>();
    run->id = ++_lastTaskId;
    run->owner = owner;
    run->player = this;
    run->root = task.Release();
    // An empty task is not queued and gives the handle 0.
    if (!run->root) {
        return 0;
    }
    run->root.promise().run = run.get();
    run->leaf = run->root;
    TaskRun* started = run.get();
    // Listed before its first resume, so that StopTasksOf finds it if the task stops its owner's
    // tasks while running. The run lives on the heap, so `started` stays valid when the list
    // grows.
    _tasks.push_back(std::move(run));
    // The task runs up to its first wait inside this call, not at the next task step.
    Resume(*started);
    return started->id;
}

void Player::Resume(TaskRun& run)
{
    // A task may start another one, which nests this call; the outer task is put back afterwards.
    // While _runningTask is set, stopping only marks runs, so no coroutine frame is destroyed
    // while it executes.
    TaskRun* outer = _runningTask;
    _runningTask = &run;
    // Cleared before resuming, as the coroutine sets its next wait through BeginWait. A run left
    // at None is not resumed by RunTasks.
    run.wait = WaitKind::None;
    run.leaf.resume();
    _runningTask = outer;
    // The exception is kept in the root's promise and reported here, so it does not reach the code
    // that started or resumed the task.
    if (run.finished && run.root.promise().exception) {
        try {
            std::rethrow_exception(run.root.promise().exception);
        } catch (const std::exception& e) {
            Log::Error("Task of {} failed: {}", TypeName(*run.owner), e.what());
        } catch (...) {
            Log::Error("Task of {} failed with an unknown exception", TypeName(*run.owner));
        }
        run.root.promise().exception = nullptr;
    }
}

bool Player::WaitIsOver(const TaskRun& run) const
{
    switch (run.wait) {
        case WaitKind::None:
            return false;
        case WaitKind::ScaledSeconds:
            return run.frame < _time.frameCount && _time.time + kTimeEpsilon >= run.until;
        case WaitKind::RealSeconds:
            return run.frame < _time.frameCount && _time.unscaledTime + kTimeEpsilon >= run.until;
        case WaitKind::NextFrame:
            return run.frame < _time.frameCount;
        case WaitKind::Until:
            // Has no frame check, unlike the other waits: a condition wait begun in Update can end
            // in the task step of the same frame.
            return run.done && run.done();
    }
    return false;
}

void Player::StopTask(TaskHandle handle)
{
    for (auto& run : _tasks) {
        // A handle that is unknown or already finished matches nothing, so stopping twice does no
        // harm.
        if (run->id == handle && !run->finished) {
            run->stopped = true;
            run->finished = true;
        }
    }
    // A task that stops itself is destroyed once it has suspended, in the next task step.
    if (!_runningTask) {
        DropFinishedTasks();
    }
}

void Player::StopTasksOf(Component* owner)
{
    for (auto& run : _tasks) {
        if (run->owner == owner) {
            run->stopped = true;
            run->finished = true;
        }
    }
    if (!_runningTask) {
        DropFinishedTasks();
    }
}

size_t Player::taskCount() const
{
    // Stopped and finished runs can stay in the list until the next sweep, so its size would count
    // too many.
    return std::count_if(_tasks.begin(), _tasks.end(), [](const auto& run) { return !run->finished; });
}

void Player::RunTasks()
{
    // Tasks started during this step have already run to their first wait, so they are first
    // checked in the next frame. Indexes are used because such a start can reallocate the list.
    const size_t count = _tasks.size();
    bool anyFinished = false;
    for (size_t i = 0; i < count; ++i) {
        TaskRun& run = *_tasks[i];
        if (!run.finished && !run.owner->IsDestroyed() && WaitIsOver(run)) {
            Resume(run);
        }
        anyFinished |= run.finished;
    }
    // A task started during the step may have finished at once, and the loop did not look at it,
    // so growth of the list also calls for a sweep.
    if (anyFinished || _tasks.size() > count) {
        DropFinishedTasks();
    }
}

void Player::DropFinishedTasks()
{
    // TaskRun owns the coroutine frame through `root`; destroying it ends the task.
    std::erase_if(_tasks, [](const auto& run) { return run->finished; });
}

// ---- Delayed calls ----

void Player::ScheduleCall(Component* owner, const MethodKey& key, float delay, std::function<void()> call)
{
    // Due in scaled time, with a negative delay taken as 0: at time 10 a delay of 2.5 is due at
    // 12.5.
    DelayedCall entry{owner, key, _time.time + std::max(0.0f, delay), std::move(call)};
    (_runningCalls ? _newCalls : _calls).push_back(std::move(entry));
}

void Player::CancelCalls(Component* owner, const MethodKey& key, bool all)
{
    for (auto* list : {&_calls, &_newCalls}) {
        for (auto& call : *list) {
            if (call.owner == owner && (all || call.key == key)) {
                // Only marked, as this may be called from within a running delayed call.
                // RunDelayedCalls removes the entry later.
                call.cancelled = true;
            }
        }
    }
}

bool Player::HasCall(const Component* owner, const MethodKey& key) const
{
    for (const auto* list : {&_calls, &_newCalls}) {
        for (const auto& call : *list) {
            if (call.owner == owner && call.key == key && !call.cancelled) {
                return true;
            }
        }
    }
    return false;
}

void Player::RunDelayedCalls()
{
    _runningCalls = true;
    // Due calls run in the order they were scheduled, not in the order of their due times.
    for (auto& call : _calls) {
        if (call.cancelled || call.due > _time.time + kTimeEpsilon) {
            continue;
        }
        // Marked before it runs, so HasCall answers false inside the call unless it has been
        // scheduled again.
        call.cancelled = true;  // consumed
        if (!call.owner->IsDestroyed()) {
            Guarded(*call.owner, "delayed call", call.call);
        }
    }
    _runningCalls = false;
    std::erase_if(_calls, [](const DelayedCall& call) { return call.cancelled; });
    // Calls scheduled during the walk join the main list now; those cancelled in the meantime are
    // left out.
    for (auto& call : _newCalls) {
        if (!call.cancelled) {
            _calls.push_back(std::move(call));
        }
    }
    _newCalls.clear();
}

// ---- Player ----

Player::Player(PlayerOptions options, Clock* clock) : _options(std::move(options)), _clock(clock)
{
    // A clock passed in is not owned and has to outlive the player; with none given, the player
    // makes its own.
    if (!_clock) {
        _ownClock = std::make_unique<SteadyClock>();
        _clock = _ownClock.get();
    }
}

Player::~Player()
{
    UnloadAll();
}

std::string AssetPathUnder(const std::string& root, const std::string& relative)
{
    // Normal form, so a message names the file as an operator would write it.
    return (std::filesystem::path(root) / relative).lexically_normal().string();
}

void Player::AddFrameHook(FramePhase phase, std::function<void()> hook)
{
    _hooks.emplace_back(phase, std::move(hook));
}

void Player::RunHooks(FramePhase phase)
{
    // Hooks of one phase run in the order they were added.
    for (auto& [at, hook] : _hooks) {
        if (at == phase) {
            hook();
        }
    }
}

GameObject* Player::CreateObject(const std::string& name)
{
    _objects.push_back(std::make_unique<GameObject>(*this, name));
    return _objects.back().get();
}

void Player::Awaken(Component* component)
{
    component->_awake = true;
    // Queued before Awake runs, so a component that adds others in its Awake still gets its Start
    // before them.
    _unstarted.push_back(component);
    Guarded(*component, "Awake", [&] { component->Awake(); });
    // Awake may have disabled or destroyed the component, in which case OnEnable is left out. An
    // Awake that threw does not prevent it.
    if (component->_enabled && !component->_destroyRequested) {
        CallEnable(component);
    }
}

void Player::CallEnable(Component* component)
{
    // _enabledCalled keeps OnEnable and OnDisable in strict alternation. If Awake itself calls
    // SetEnabled(false) and then SetEnabled(true), OnEnable has already run and the call from
    // Awaken does nothing.
    if (component->_enabledCalled) {
        return;
    }
    component->_enabledCalled = true;
    Guarded(*component, "OnEnable", [&] { component->OnEnable(); });
}

void Player::CallDisable(Component* component)
{
    if (!component->_enabledCalled) {
        return;
    }
    component->_enabledCalled = false;
    Guarded(*component, "OnDisable", [&] { component->OnDisable(); });
}

void Player::Destroy(Component* component)
{
    // The flag lets a component into the queue once, however often its destroy is requested. It
    // stays allocated until the queue is worked off.
    if (!component || component->_destroyRequested) {
        return;
    }
    component->_destroyRequested = true;
    _pendingDestroys.push_back(component);
}

void Player::Destroy(GameObject* object)
{
    if (!object || object->_destroyRequested) {
        return;
    }
    object->_destroyRequested = true;
    _objectDestroyPending = true;
    for (auto& component : object->_components) {
        Destroy(component.get());
    }
}

void Player::DestroyNow(Component* component)
{
    // OnDisable comes first and only if OnEnable ran. Tasks and calls are ended last, so those
    // started in OnDestroy go too.
    CallDisable(component);
    Guarded(*component, "OnDestroy", [&] { component->OnDestroy(); });
    component->_lifetime.End();
    StopTasksOf(component);
    CancelCalls(component, {}, true);
}

void Player::RunDestroys()
{
    // Destroy callbacks may ask for more destroys; take them until none is left.
    while (!_pendingDestroys.empty()) {
        auto batch = std::move(_pendingDestroys);
        _pendingDestroys.clear();
        for (Component* component : batch) {
            DestroyNow(component);
        }
        std::erase_if(_components, [](Component* c) { return c->_destroyRequested; });
        std::erase_if(_unstarted, [](Component* c) { return c->_destroyRequested; });
        for (auto& object : _objects) {
            std::erase_if(object->_components, [](const auto& c) { return c->_destroyRequested; });
        }
    }
    if (_objectDestroyPending) {
        _objectDestroyPending = false;
        std::erase_if(_objects, [](const auto& object) { return object->_destroyRequested; });
    }
}

void Player::UnloadAll()
{
    auto components = _components;
    // All are marked before the first callback, so each OnDestroy sees the whole scene as
    // destroyed, and a Destroy it asks for on one of them is ignored.
    for (Component* component : components) {
        component->_destroyRequested = true;
    }
    for (Component* component : components) {
        DestroyNow(component);
    }
    _pendingDestroys.clear();
    _unstarted.clear();
    _components.clear();
    _tasks.clear();
    _calls.clear();
    _newCalls.clear();
    _objects.clear();
}

Result<void> Player::LoadScene(const std::string& name)
{
    // During a frame the request is only noted and success returned; a later failure is logged by
    // Step. With several requests in a frame the last one wins.
    if (_inFrame) {
        _pendingScene = name;
        return {};
    }
    return LoadSceneNow(name);
}

Result<void> Player::LoadSceneNow(const std::string& name)
{
    auto file = JsonFile::Read(AssetPath("scenes/" + name + ".json"));
    if (!file) {
        return file.error(); // callers name the scene; the error names its file
    }
    // Reading and preparing come before UnloadAll, so a scene that fails to load leaves the
    // current one running.
    auto prepared = PrepareScene(file.value(), _registry);
    if (!prepared) {
        return prepared.error();
    }
    UnloadAll();
    _sceneName = name;
    size_t first = _components.size();
    std::vector<GameObject*> madeObjects;
    std::vector<std::vector<Component*>> components;  // of each object, as prepared
    for (auto& object : prepared.value()) {
        GameObject* made = CreateObject(object.name);
        madeObjects.push_back(made);
        components.emplace_back();
        // Bare pointers are recorded before the next loop moves the ownership away.
        // ConnectBindings looks up targets in this table by object and component index.
        for (auto& component : object.components) {
            components.back().push_back(component.get());
        }
        for (auto& component : object.components) {
            component->_object = made;
            component->_player = this;
            _components.push_back(component.get());
            made->_components.push_back(std::move(component));
        }
    }
    // Everything exists before the first Awake, so Awake may find any component of the scene.
    bool wasInFrame = std::exchange(_inFrame, true);
    for (size_t i = first; i < _components.size(); ++i) {
        Awaken(_components[i]);
    }
    // Connected after the Awake calls, so an `available` check sees components that are already
    // awake.
    ConnectBindings(prepared.value(), madeObjects, components);
    _inFrame = wasInFrame;
    Log::Info("Scene loaded: {}", name);
    return {};
}

void Player::ConnectBindings(const std::vector<PreparedObject>& prepared,
                             const std::vector<GameObject*>& objects,
                             const std::vector<std::vector<Component*>>& components)
{
    for (size_t i = 0; i < prepared.size(); ++i) {
        for (const PreparedBinding& binding : prepared[i].bindings) {
            const Operation* operation = binding.operation;
            Component* target =
                operation->isStatic ? nullptr : components[binding.targetObject][binding.targetComponent];
            std::weak_ptr<const void> life =
                target ? target->lifetime().Watch() : std::weak_ptr<const void>();
            // A press after the target's end (or while it is being destroyed) does nothing.
            auto press = [this, operation, target, life, argument = binding.argument] {
                // `target` is tested first because a static operation has none and its empty
                // weak_ptr counts as expired. `life` comes before IsDestroyed, as the target's
                // memory may be gone.
                if (target && (life.expired() || target->IsDestroyed())) {
                    return;
                }
                operation->run(target, *this, argument);
            };
            // Asked once, at load; an operation without such a check is always shown.
            const bool shown = !operation->available || operation->available(*this);
            _registry.controlBinder()->Connect(*objects[i], binding.control, std::move(press), shown);
        }
    }
}

void Player::RunStarts()
{
    // Only components that have not started are kept in _unstarted; a disabled one waits there.
    // The two lists trade places, so neither allocates once it has grown.
    _startingNow.clear();
    std::swap(_startingNow, _unstarted);
    for (Component* c : _startingNow) {
        if (c->_destroyRequested) {
            continue;
        }
        if (c->IsActive()) {
            // Set before the callback, so a Start that throws is not repeated in the next frame.
            c->_started = true;
            Guarded(*c, "Start", [&] { c->Start(); });
        } else {
            _unstarted.push_back(c);
        }
    }
    _startingNow.clear();
}

void Player::RunFixedUpdates()
{
    // FixedUpdate sees the fixed step as deltaTime; the frame's own value is put back at the end.
    const float frameDelta = _time.deltaTime;
    _fixedAccumulator += _time.deltaTime;
    _time.deltaTime = _time.fixedDeltaTime;
    // Spends the saved-up time in whole steps and carries the rest over: with a step of 0.02, a
    // delta of 0.05 gives two steps and leaves 0.01. The step has to be above 0, or the loop would
    // not end.
    while (_fixedAccumulator + kTimeEpsilon >= _time.fixedDeltaTime) {
        _fixedAccumulator -= _time.fixedDeltaTime;
        _time.fixedTime += _time.fixedDeltaTime;
        const size_t count = _components.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = _components[i];
            if (c->_started && c->IsActive()) {
                Guarded(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
            }
        }
    }
    _time.deltaTime = frameDelta;
}

void Player::RunUpdates()
{
    // Updates may add components, which can reallocate the list, so it is walked by index up to
    // its size at the start.
    const size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c->_started && c->IsActive()) {
            Guarded(*c, "Update", [&] { c->Update(); });
        }
    }
}

void Player::Step(double unscaledDelta)
{
    // A clock that went backwards counts as no time passed.
    unscaledDelta = std::max(0.0, unscaledDelta);
    _inFrame = true;
    ++_time.frameCount;
    _time.unscaledDeltaTime = static_cast<float>(unscaledDelta);
    _time.unscaledTime += unscaledDelta;
    // The cap limits how many fixed steps a long pause can cause. With a maximum of 0.1 and a
    // scale of 0.5, a frame of 2 seconds moves `time` by 0.05 but unscaledTime by the full 2.
    _time.deltaTime =
        static_cast<float>(std::min<double>(unscaledDelta, _time.maximumDeltaTime) * _time.timeScale);
    _time.time += _time.deltaTime;

    RunHooks(FramePhase::Input);
    Mark(FramePart::Input);
    RunHooks(FramePhase::Devices);
    Mark(FramePart::Devices);
    RunStarts();
    RunFixedUpdates();
    RunUpdates();
    Mark(FramePart::Update);
    RunTasks();
    RunDelayedCalls();
    RunDestroys();
    // From here on LoadScene loads at once, also when a layout or render hook calls it.
    _inFrame = false;
    if (!_pendingScene.empty()) {
        // Taken out before loading, so a LoadScene made in an Awake of the new scene is a fresh
        // request, served at the end of the next Step.
        std::string name = std::exchange(_pendingScene, {});
        if (auto loaded = LoadSceneNow(name); !loaded) {
            Log::Error("LoadScene failed: {}", loaded.error().ToString());
        }
    }
    Mark(FramePart::Tasks);
    RunHooks(FramePhase::Layout);
    Mark(FramePart::Layout);
    RunHooks(FramePhase::Render);
}

void Player::Tick()
{
    double now = _clock->Seconds();
    // A negative last reading means there was no tick yet, so the first frame has a delta of 0 and
    // not the clock's whole value.
    double delta = _lastClockSeconds < 0 ? 0 : now - _lastClockSeconds;
    _lastClockSeconds = now;
    Step(delta);
}

}  // namespace engine
