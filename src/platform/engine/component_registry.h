#pragma once

#include "platform/engine/component.h"
#include "platform/engine/settings.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ControlBinder;

// A public operation of a component type that a control of a scene may invoke through a scene
// binding (the menu's buttons call SceneChanger.LoadScene, SettingsManager.ShowSettings, ...).
struct Operation
{
    bool isStatic = false;       // needs no instance: bound through its type, on no object
    bool takesArgument = false;  // a text set in the scene (the scene name of LoadScene)
    // Runs it on `target` (null for a static one) with the scene's argument.
    std::function<void(Component* target, Player& player, const std::string& argument)> run;
    // Whether it can run in this app (a web shop with no host cannot open); a control bound to one
    // that cannot is hidden. Null: always.
    std::function<bool(Player& player)> available;
};

// Makes components by type name for scene files, and knows the operations each type offers.
class ComponentRegistry
{
public:
    // Makes a component from its scene settings; on bad settings it adds problems and returns null.
    using Factory = std::function<std::unique_ptr<Component>(const Json& settings,
                                                             std::vector<SettingsReader::Problem>& problems)>;

    // Registers T under `type`. A component with scene settings derives from its settings struct and
    // names it `using Settings = ...;`, with GARDEN_SETTINGS beside the struct; the scene's values
    // fill that base. A component without it accepts no settings.
    template <class T>
    void Register(const std::string& type)
    {
        RegisterFactory(type, [](const Json& settings, std::vector<SettingsReader::Problem>& problems) {
            SettingsReader reader(settings);
            auto component = std::make_unique<T>();
            if constexpr (requires { typename T::Settings; }) {
                ReadSettings(reader, static_cast<typename T::Settings&>(*component));
            }
            reader.RejectUnknown();
            if (!reader.problems().empty()) {
                problems = reader.problems();
                return std::unique_ptr<Component>();
            }
            return std::unique_ptr<Component>(std::move(component));
        });
    }

    void RegisterFactory(const std::string& type, Factory factory) { _factories[type] = std::move(factory); }

    bool Has(const std::string& type) const { return _factories.count(type) > 0; }

    std::unique_ptr<Component> Create(const std::string& type, const Json& settings,
                                      std::vector<SettingsReader::Problem>& problems) const
    {
        return _factories.at(type)(settings, problems);
    }

    // Registers the operation `name` of the component type `type` (T registered under it).
    template <class T>
    void RegisterOperation(const std::string& type, const std::string& name, void (T::*method)(),
                           std::function<bool(Player&)> available = nullptr)
    {
        RegisterOperation(type, name,
                          Operation{false, false,
                                    [method](Component* target, Player&, const std::string&) {
                                        (static_cast<T*>(target)->*method)();
                                    },
                                    std::move(available)});
    }
    template <class T>
    void RegisterOperation(const std::string& type, const std::string& name,
                           void (T::*method)(const std::string&))
    {
        RegisterOperation(type, name,
                          Operation{false, true,
                                    [method](Component* target, Player&, const std::string& argument) {
                                        (static_cast<T*>(target)->*method)(argument);
                                    },
                                    nullptr});
    }
    // A static operation, with the player it runs in and the scene's text.
    void RegisterStaticOperation(const std::string& type, const std::string& name,
                                 void (*function)(Player&, const std::string&))
    {
        RegisterOperation(type, name,
                          Operation{true, true,
                                    [function](Component*, Player& player, const std::string& argument) {
                                        function(player, argument);
                                    },
                                    nullptr});
    }
    void RegisterOperation(const std::string& type, const std::string& name, Operation operation)
    {
        _operations[type][name] = std::move(operation);
    }

    // The operation, or null. Valid as long as the registry.
    const Operation* FindOperation(const std::string& type, const std::string& name) const
    {
        auto of = _operations.find(type);
        if (of == _operations.end()) {
            return nullptr;
        }
        auto it = of->second.find(name);
        return it == of->second.end() ? nullptr : &it->second;
    }
    // The names of the operations of `type`, sorted.
    std::vector<std::string> OperationsOf(const std::string& type) const
    {
        std::vector<std::string> names;
        if (auto of = _operations.find(type); of != _operations.end()) {
            for (const auto& [name, operation] : of->second) {
                names.push_back(name);
            }
        }
        return names;
    }

    // The UI's side of scene bindings (see scene_file.h); none without a UI.
    void SetControlBinder(std::shared_ptr<const ControlBinder> binder) { _binder = std::move(binder); }
    const ControlBinder* controlBinder() const { return _binder.get(); }

    // The component type that a scene object's "document" becomes, with the setting "source".
    static constexpr const char* kDocumentType = "UIDocument";

private:
    std::map<std::string, Factory> _factories;
    std::map<std::string, std::map<std::string, Operation>> _operations;
    std::shared_ptr<const ControlBinder> _binder;
};

}  // namespace engine
