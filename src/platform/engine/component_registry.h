#pragma once

#include "platform/engine/component.h"
#include "platform/engine/settings.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Makes components by type name for scene files.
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

    // The component type that a scene object's "document" becomes, with the setting "source".
    static constexpr const char* kDocumentType = "UIDocument";

private:
    std::map<std::string, Factory> _factories;
};

}  // namespace engine
