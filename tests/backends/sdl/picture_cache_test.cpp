#include "backends/sdl/picture_cache.h"

#include "platform/engine/log.h"
#include "sdl_fixture.h"

#include <SDL_image.h>

#include <fstream>

using namespace backends::sdl;

namespace {

struct PictureCacheTest : SdlFixture
{
    std::unique_ptr<HeadlessScreen> screen;

    void SetUp() override
    {
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(64, 64).value());
        std::filesystem::create_directories(folder / "photos");
        SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ABGR8888));
        SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, 200, 30, 30));
        ASSERT_EQ(IMG_SavePNG(image.get(), (folder / "photos/rose.png").c_str()), 0);
        ASSERT_EQ(IMG_SaveJPG(image.get(), (folder / "photos/fern.jpg").c_str(), 90), 0);
        std::filesystem::create_directories(folder / "garden/photos/thumbs");
        ASSERT_EQ(IMG_SaveJPG(image.get(), (folder / "garden/photos/thumbs/lily.jpg").c_str(), 90), 0);
        std::ofstream(folder / "photos/broken.png") << "not a picture";
    }
};

TEST_F(PictureCacheTest, FindsPngAndJpegInEitherFolderWithOrWithoutExtensionOnce)
{
    PictureCache cache(screen->renderer(), PictureCache::AssetFolders(folder.string()));
    for (const char* path :
         {"photos/rose", "photos/rose.png", "photos/fern", "photos/fern.jpg", "thumbs/lily"}) {
        const Picture* picture = cache.Get(path);
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_EQ(picture->width, 40);
        EXPECT_EQ(picture->height, 30);
        EXPECT_EQ(picture, cache.Get(path)) << path;
    }
}

TEST_F(PictureCacheTest, MissingOrBrokenPictureIsOneWarningAndNothing)
{
    engine::CaptureLog log;
    PictureCache cache(screen->renderer(), {folder.string()});
    EXPECT_EQ(cache.Get("photos/tulip"), nullptr);
    EXPECT_EQ(cache.Get("photos/tulip"), nullptr);
    EXPECT_EQ(cache.Get("photos/broken"), nullptr);
    EXPECT_EQ(cache.Get("photos/broken"), nullptr);
    EXPECT_EQ(cache.Get(""), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Missing picture \"photos/tulip\""), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("Cannot read picture"), 1) << log.Dump();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 3) << log.Dump();
}

}  // namespace
