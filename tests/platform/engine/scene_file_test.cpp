#include "platform/engine/scene_file.h"
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct TunedSettings
{
    float speed = 1;
    int count = 0;
    std::string label;
};
GARDEN_SETTINGS(TunedSettings, speed, count, label)

struct TagSettings
{
    std::string tag;
};
GARDEN_SETTINGS(TagSettings, tag)

struct Tagged : Component, TagSettings
{
    using Settings = TagSettings;
};

struct Tuned : Component, TunedSettings
{
    using Settings = TunedSettings;
};

struct Plain : Component
{
};

class SceneFileTest : public ::testing::Test
{
protected:
    SceneFileTest()
    {
        registry.Register<Tuned>("Tuned");
        registry.Register<Plain>("Plain");
    }
    Result<std::vector<PreparedObject>> Prepare(const std::string& text)
    {
        auto file = JsonFile::Parse("scenes/test.json", text);
        if (!file) {
            return file.error();
        }
        return PrepareScene(file.value(), registry);
    }
    ComponentRegistry registry;
};

TEST_F(SceneFileTest, SettingsFillTheComponentAndDefaultsStay)
{
    auto scene = Prepare(R"({"objects": [{"name": "o", "components": [
        {"type": "Tuned", "settings": {"speed": 2.5, "label": "x"}}, {"type": "Plain", "enabled": false}]}]})");
    ASSERT_TRUE(scene.ok()) << scene.error().ToString();
    auto& components = scene.value()[0].components;
    auto* tuned = dynamic_cast<Tuned*>(components[0].get());
    ASSERT_NE(tuned, nullptr);
    EXPECT_FLOAT_EQ(tuned->speed, 2.5f);
    EXPECT_EQ(tuned->count, 0);
    EXPECT_EQ(tuned->label, "x");
    EXPECT_FALSE(components[1]->enabled());
}

TEST_F(SceneFileTest, ErrorsNameFileLineAndColumn)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* where;
        const char* message;  // a part of the message
    } cases[] = {
        {"malformed JSON", "{\"objects\": [\n  {\"name\": \"o\",,}\n]}", "scenes/test.json:2:16",
         "malformed JSON"},
        {"no objects", "{}", "scenes/test.json:1:1", "needs an array 'objects'"},
        {"unknown type", "{\"objects\": [{\"name\": \"o\",\n \"components\": [{\"type\": \"Nope\"}]}]}",
         "scenes/test.json:2:26", "unknown component type 'Nope'"},
        {"wrong setting type",
         "{\"objects\": [{\"name\": \"o\", \"components\": [\n {\"type\": \"Tuned\", \"settings\": "
         "{\"count\": \"many\"}}]}]}",
         "scenes/test.json:2:42", "bad value for setting 'count'"},
        {"unknown setting",
         "{\"objects\": [{\"name\": \"o\", \"components\": [\n {\"type\": \"Tuned\", \"settings\": "
         "{\"sped\": 1}}]}]}",
         "scenes/test.json:2:41", "unknown setting 'sped'"},
        {"settings on a component without any",
         "{\"objects\": [{\"name\": \"o\", \"components\": [{\"type\": \"Plain\", \"settings\": {\"a\": "
         "1}}]}]}",
         "scenes/test.json:1:79", "unknown setting 'a'"},
        {"missing name", "{\"objects\": [\n  {\"components\": []}]}", "scenes/test.json:2:3",
         "missing key 'name'"},
        {"enabled not a boolean",
         "{\"objects\": [{\"name\": \"o\", \"components\": [{\"type\": \"Plain\", \"enabled\": 1}]}]}",
         "scenes/test.json:1:72", "'enabled' must be true or false"},
        {"unknown object key", "{\"objects\": [{\"name\": \"o\", \"component\": []}]}",
         "scenes/test.json:1:41", "unknown key 'component'"},
        {"unknown setting with pointer characters",
         "{\"objects\": [{\"name\": \"o\", \"components\": [{\"type\": \"Plain\", \"settings\": {\"~\": "
         "1, \"a/~x\": 2}}]}]}",
         "scenes/test.json:1:90", "unknown setting 'a/~x'"},
        {"unknown key with pointer characters", "{\"objects\": [{\"name\": \"o\", \"~2/\": []}]}",
         "scenes/test.json:1:35", "unknown key '~2/'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = Prepare(c.text);
        ASSERT_FALSE(scene.ok());
        EXPECT_EQ(scene.error().where, c.where) << scene.error().ToString();
        EXPECT_NE(scene.error().message.find(c.message), std::string::npos) << scene.error().message;
    }
}

TEST(SceneLoading, BadSceneLoadsNothingAndKeepsTheOldOne)
{
    Player player(PlayerOptions{GARDEN_TEST_DATA_DIR});
    player.registry().Register<Tagged>("Recorder");
    player.registry().Register<Tagged>("Single");
    ASSERT_TRUE(player.LoadScene("singletons").ok());
    size_t before = player.objects().size();
    auto bad = player.LoadScene("half_bad");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().where.find("half_bad.json:4:"), std::string::npos) << bad.error().ToString();
    EXPECT_EQ(player.objects().size(), before);
    EXPECT_EQ(player.sceneName(), "singletons");

    auto missing = player.LoadScene("nowhere");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().ToString().find("nowhere.json"), std::string::npos);
}

TEST(JsonFileTest, WhereLocatesNestedValues)
{
    auto file = JsonFile::Parse("f.json", "{\n  \"a\": [1,\n    {\"b\": \"x\"}],\n  \"c\": 2\n}");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->Where("/a/1/b"), "f.json:3:11");
    EXPECT_EQ(file->Where("/c"), "f.json:4:8");
    EXPECT_EQ(file->Where("/a/7"), "f.json:2:8") << "a missing element points at its array";
}

}  // namespace
