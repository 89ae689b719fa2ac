/*
 * Checks how the picture cache finds files, decodes them, decodes ahead of need and refuses bad
 * ones, and how single files are checked outside it. Real PNG and JPEG files are written to a
 * temporary folder, and a cache on a headless screen's renderer is asked for them by path. What
 * can't be seen from the pictures is read from two side channels: the captured log, for the number
 * of warnings, and a decode observer, for which thread decoded what. The observers run on the
 * cache's own threads too, so they share their state by shared_ptr and guard it with a mutex or
 * atomics.
 */
#include "backends/sdl/picture_cache.h"

#include "platform/engine/log.h"
#include "sdl_fixture.h"

#include <SDL_image.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace backends::sdl;

namespace {

// Adds a screen and a small set of pictures to SdlFixture. The caches are locals of the test
// bodies, so they are gone before the screen whose renderer they were given.
struct PictureCacheTest : SdlFixture
{
    std::unique_ptr<HeadlessScreen> screen;

    void SetUp() override
    {
        // The base comes first: it starts SDL_image, which the saves below use, and its folder is
        // where they write.
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(64, 64).value());
        std::filesystem::create_directories(folder / "photos");
        SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ABGR8888));
        // One flat colour is enough, as the tests look at the size, the opaque flag and the object
        // returned, not at single pixels.
        SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, 200, 30, 30));
        ASSERT_EQ(IMG_SavePNG(image.get(), (folder / "photos/rose.png").c_str()), 0);
        ASSERT_EQ(IMG_SaveJPG(image.get(), (folder / "photos/fern.jpg").c_str(), 90), 0);
        // This one is asked for as "thumbs/lily", so it is found only if the search also looks
        // under garden/photos.
        std::filesystem::create_directories(folder / "garden/photos/thumbs");
        ASSERT_EQ(IMG_SaveJPG(image.get(), (folder / "garden/photos/thumbs/lily.jpg").c_str(), 90), 0);
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // cache looks. The name says PNG but the content does not, which makes this the unreadable
        // case.
        std::ofstream(folder / "photos/broken.png") << "not a picture";
    }
};

// The last check in the loop is the "once" of the name: a second Get for the same path must return
// the very same object, not an equal one.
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
    // Declared before the cache, so it outlives it and also hears what the cache logs while it
    // goes.
    engine::CaptureLog log;
    PictureCache cache(screen->renderer(), {folder.string()});
    EXPECT_EQ(cache.Get("photos/tulip"), nullptr);
    // A failure is remembered as a success is: the second request gives nullptr again but adds no
    // warning, as the counts below show.
    EXPECT_EQ(cache.Get("photos/tulip"), nullptr);
    EXPECT_EQ(cache.Get("photos/broken"), nullptr);
    EXPECT_EQ(cache.Get("photos/broken"), nullptr);
    EXPECT_EQ(cache.Get(""), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Missing picture \"photos/tulip\""), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("Cannot read picture"), 1) << log.Dump();
    // One warning for tulip and one for broken leave one more, which the empty path accounts for.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 3) << log.Dump();
}

// The decodes a cache made: each file and the thread it was decoded on. Shared, so that a decode
// that came after the test would still find it.
struct Decodes
{
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> made;

    // Call it before the first Prefetch or Get, or early decodes go unnoted. The observer holds
    // its own shared_ptr, so the list lives as long as either the cache's observer or the test
    // needs it.
    static std::shared_ptr<Decodes> Watch(PictureCache& cache)
    {
        auto decodes = std::make_shared<Decodes>();
        cache.SetDecodeObserver([decodes](const std::string& file) {
            std::lock_guard lock(decodes->mutex);
            // The thread id is taken inside the observer, so it names the thread that runs the
            // decode. Only the file name is kept, which lets tests ask for "rose.png" without the
            // temporary folder.
            decodes->made.emplace_back(std::filesystem::path(file).filename().string(),
                                       std::this_thread::get_id());
        });
        return decodes;
    }
    // How many times the file was decoded, and how many of those on the calling thread.
    std::pair<int, int> Of(const std::string& name)
    {
        std::lock_guard lock(mutex);
        int all = 0, here = 0;
        for (const auto& [file, thread] : made) {
            // Each comparison adds 0 or 1. A file decoded once by a worker and once by the caller
            // gives {2, 1}.
            all += file == name;
            here += file == name && thread == std::this_thread::get_id();
        }
        return {all, here};
    }
};

// A prefetched picture is decoded once, on another thread, and then found as if it had not been:
// the same size and pixels, and the same single warning for a path that names no readable picture.
TEST_F(PictureCacheTest, PrefetchedPicturesAreFoundAsOthersAre)
{
    // The yardstick: it is never told to prefetch, so its pictures are what a plain Get gives.
    PictureCache plain(screen->renderer(), {folder.string()});
    engine::CaptureLog log;
    PictureCache cache(screen->renderer(), {folder.string()});
    auto decodes = Decodes::Watch(cache);
    for (const char* path : {"photos/rose", "photos/fern", "photos/tulip", "photos/broken", ""}) {
        cache.Prefetch(path);
        // The second request must not start a second decode, which the counts of exactly one below
        // would show.
        cache.Prefetch(path);
    }
    for (const char* path : {"photos/rose", "photos/fern"}) {
        const Picture* picture = cache.Get(path);
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_EQ(picture->width, 40);
        EXPECT_EQ(picture->height, 30);
        EXPECT_EQ(picture->opaque, plain.Get(path)->opaque) << path;
        cache.Prefetch(path);  // loaded: nothing to do
        // Prefetching a loaded picture must not replace it, or pointers handed out earlier would
        // no longer match.
        EXPECT_EQ(cache.Get(path), picture);
    }
    EXPECT_EQ(cache.Get("photos/tulip"), nullptr);
    EXPECT_EQ(cache.Get("photos/broken"), nullptr);
    using Count = std::pair<int, int>;
    EXPECT_EQ(decodes->Of("rose.png"), (Count{1, 0})) << "once, and not on the caller's thread";
    EXPECT_EQ(decodes->Of("fern.jpg"), (Count{1, 0}));
    // Zero decodes still come with one "Cannot read picture" warning, so the refusal is reported
    // although no decode was tried.
    EXPECT_EQ(decodes->Of("broken.png"), (Count{0, 0})) << "refused by its header";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Missing picture \"photos/tulip\""), 1) << log.Dump();
    EXPECT_EQ(log.CountContaining("Cannot read picture"), 1) << log.Dump();
    // Two here and not three: the empty path was only prefetched, never asked for, and prefetching
    // it adds no warning.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 2) << log.Dump();

    // A fresh cache, because the one above already holds the rose and would have nothing to
    // decode.
    PictureCache unprefetched(screen->renderer(), {folder.string()});
    auto direct = Decodes::Watch(unprefetched);
    ASSERT_NE(unprefetched.Get("photos/rose"), nullptr);
    EXPECT_EQ(direct->Of("rose.png"), (Count{1, 1})) << "a picture not prefetched decodes when asked for";
}

// A drawer's worth of thumbnails prefetched at once is decoded by the cache's two workers, below
// the caller's priority, not by a thread each at the frame's priority.
TEST_F(PictureCacheTest, ManyPrefetchesShareTwoWorkersBelowTheCallersPriority)
{
    // Well above two, so that a thread for each picture would show, yet below the 24 prefetches
    // that the next test finds kept, so none is dropped here.
    constexpr int kPictures = 12;
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ABGR8888));
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_EQ(IMG_SavePNG(image.get(), (folder / fmt::format("photos/thumb{}.png", i)).c_str()), 0);
    }
    struct Worker
    {
        std::thread::id id;
        int nice;
    };
    // The mutex travels with the list it guards, and both the observer and the test hold them.
    auto workers = std::make_shared<std::pair<std::mutex, std::vector<Worker>>>();
    PictureCache cache(screen->renderer(), {folder.string()});
    cache.SetDecodeObserver([workers](const std::string&) {
        std::lock_guard lock(workers->first);
        // On Linux a nice value belongs to a thread, and getpriority takes a thread id here. It
        // has to be read inside the observer, as that is what runs on the worker.
        workers->second.push_back({std::this_thread::get_id(), getpriority(PRIO_PROCESS, id_t(gettid()))});
    });
    for (int i = 0; i < kPictures; ++i) {
        cache.Prefetch(fmt::format("photos/thumb{}", i));
    }
    // Once every Get has returned, every picture has been decoded, so the list is complete when it
    // is read below.
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_NE(cache.Get(fmt::format("photos/thumb{}", i)), nullptr) << i;
    }
    // Declared after the cache, so it is released before the cache goes and can't hold up a worker
    // that is in the observer.
    std::lock_guard lock(workers->first);
    // Twelve entries for twelve pictures: the Gets added no decode of their own to those of the
    // workers.
    ASSERT_EQ(workers->second.size(), size_t(kPictures));
    std::vector<std::thread::id> threads;
    const int callerNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    for (const Worker& worker : workers->second) {
        EXPECT_NE(worker.id, std::this_thread::get_id());
        // Ten steps nicer than the caller, held at 19, the highest nice value on Linux. A caller
        // at 0 gives 10, and a caller at 15 gives 19 and not 25.
        EXPECT_EQ(worker.nice, std::min(callerNice + 10, 19));
        if (std::find(threads.begin(), threads.end(), worker.id) == threads.end()) {
            threads.push_back(worker.id);
        }
    }
    // At most two rather than exactly two, since one worker may get through the whole queue before
    // the other gets a turn.
    EXPECT_LE(threads.size(), 2u);
}

// Prefetches are guesses (a drawer's photos may never be viewed): only the latest are kept, so
// opening drawer after drawer does not pile up decoded photos. An older one is decoded when asked.
TEST_F(PictureCacheTest, OnlyTheLatestPrefetchesAreKept)
{
    constexpr int kPictures = 30;
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ABGR8888));
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_EQ(IMG_SavePNG(image.get(), (folder / fmt::format("photos/photo{}.png", i)).c_str()), 0);
    }
    PictureCache cache(screen->renderer(), {folder.string()});
    auto decodes = Decodes::Watch(cache);
    for (int i = 0; i < kPictures; ++i) {
        cache.Prefetch(fmt::format("photos/photo{}", i));
    }
    // Newest first, so the 24 kept pictures, photo29 down to photo6, are asked for before the six
    // dropped ones, photo5 down to photo0.
    for (int i = kPictures - 1; i >= 0; --i) {
        ASSERT_NE(cache.Get(fmt::format("photos/photo{}", i)), nullptr) << i;
    }
    constexpr int kKept = 24;
    for (int i = 0; i < kPictures; ++i) {
        const auto [all, here] = decodes->Of(fmt::format("photo{}.png", i));
        // With 30 pictures and 24 kept the border is at 6: photo6 is the oldest kept and photo5
        // the newest dropped.
        if (i >= kPictures - kKept) {
            EXPECT_EQ(all, 1) << i;
            EXPECT_EQ(here, 0) << i << ": kept, so decoded beside the caller";
        } else {
            EXPECT_EQ(here, 1) << i << ": dropped, so decoded when asked for";
            // A worker may have decoded the picture before it was dropped, so one decode there and
            // one on the caller make two. More would mean repeated work.
            EXPECT_LE(all, 2) << i;
        }
    }
}

// A cache that goes with pictures still being decoded waits for them, and drops those its workers
// had not started: when it is gone every decode has ended, and none comes later.
TEST_F(PictureCacheTest, ACacheGoesSafelyWithPicturesBeingDecoded)
{
    // A third readable picture, so that one is left waiting while the two workers are busy with
    // the others.
    std::filesystem::copy_file(folder / "photos/rose.png", folder / "photos/tulip.png");
    // Shared with the observer by value, so a decode that came after the cache would still count
    // in live memory, and the last check would see it.
    auto entered = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::atomic<int>>(0);
    {
        PictureCache cache(screen->renderer(), {folder.string()});
        cache.SetDecodeObserver([entered, ended](const std::string&) {
            // Counted before the sleep, and ended after it, so the difference between the two is
            // the number of decodes in progress.
            ++*entered;
            // Long enough that the cache goes while both workers are in a decode.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++*ended;
        });
        for (const char* path : {"photos/rose", "photos/fern", "photos/tulip"}) {
            cache.Prefetch(path);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for both workers to be busy rather than for a fixed time. The deadline turns a
        // worker that never starts into a failure and not a hang.
        while (entered->load() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(entered->load(), 2) << "both workers in a decode";
    }
    // The cache went at the brace above. Both decodes have ended by now only because its
    // destructor waited for them.
    EXPECT_EQ(ended->load(), 2);
    // Twice as long as the observer sleeps, to give a third decode that was wrongly left running
    // time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(entered->load(), 2) << "the third decode was dropped, not run after the cache went";
}

// The first `bytes` bytes of a file, as another file.
void WriteCut(const std::filesystem::path& from, const std::filesystem::path& to, size_t bytes)
{
    std::ifstream in(from, std::ios::binary);
    // Binary mode on both streams keeps the bytes as they are. The braces matter too: with round
    // brackets this could be read as a function declaration.
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream(to, std::ios::binary) << data.substr(0, std::min(bytes, data.size()));
}

// A PNG signature and header that promise a picture of width x height, and no picture data.
void WritePngHeader(const std::filesystem::path& to, std::uint32_t width, std::uint32_t height)
{
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end. It counts 8 bytes of signature, 4 of chunk length and 4 of chunk type.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (std::uint32_t value : {width, height}) {
        // PNG stores its numbers with the high byte first: 20000 is 0x4E20 and is written as 00 00
        // 4E 20.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // Five bytes complete the 13 of the header chunk after the 8 of the two sizes. The other seven
    // stand where the checksum and the next chunk would begin.
    bytes += std::string("\x08\x06\0\0\0garbage", 12);
    std::ofstream(to, std::ios::binary) << bytes;
}

TEST_F(PictureCacheTest, APictureBeyondThePixelLimitIsRefusedFromItsHeaderWithOneWarning)
{
    // That is 400,000,000 pixels against a limit of 16,777,216, in a file of a few dozen bytes.
    WritePngHeader(folder / "photos/vast.png", 20000, 20000);
    engine::CaptureLog log;
    PictureCache cache(screen->renderer(), {folder.string()});
    EXPECT_EQ(cache.Get("photos/vast"), nullptr);
    EXPECT_EQ(cache.Get("photos/vast"), nullptr);
    EXPECT_EQ(log.CountContaining("20000 x 20000 pixels is more than the 16777216 a picture may have "
                                  "(setting \"maxPicturePixels\")"),
              1)
        << log.Dump();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << log.Dump();

    // The picture has 1200 pixels. A limit of 1199 refuses it and one of 1200 admits it, so the
    // limit itself is still allowed.
    PictureCache strict(screen->renderer(), {folder.string()}, 40 * 30 - 1);
    EXPECT_EQ(strict.Get("photos/rose"), nullptr);
    PictureCache exact(screen->renderer(), {folder.string()}, 40 * 30);
    EXPECT_NE(exact.Get("photos/rose"), nullptr);
}

TEST_F(PictureCacheTest, TheDefaultLimitAdmitsTheGardenMap)
{
    PictureCache cache(screen->renderer(), PictureCache::AssetFolders(GARDEN_ASSETS_DIR));
    const Picture* map = cache.Get("garden/map");
    ASSERT_NE(map, nullptr);
    // Widened before multiplying, so that a large map can't overflow int. The lower bound makes
    // sure the map is big enough for the default limit to matter.
    EXPECT_GT(std::int64_t(map->width) * map->height, 4'000'000);
}

TEST_F(PictureCacheTest, PictureFilesAreCheckedAsTheAppWouldShowThem)
{
    const auto photos = folder / "photos";
    // A picture big enough that its cut still has its scan's start, so that it decodes with grey.
    SurfacePtr stripes(SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_ABGR8888));
    for (int x = 0; x < 400; x += 7) {
        const SDL_Rect stripe{x, 0, 3, 300};
        SDL_FillRect(stripes.get(), &stripe, SDL_MapRGB(stripes->format, x % 255, 90, 200));
    }
    ASSERT_EQ(IMG_SaveJPG(stripes.get(), (photos / "stripes.jpg").c_str(), 90), 0);
    // Two thirds keeps the header and the start of the scan. Since such a file still decodes, the
    // check has to notice the missing end by itself.
    WriteCut(photos / "stripes.jpg", photos / "fern_cut.jpg",
             std::filesystem::file_size(photos / "stripes.jpg") * 2 / 3);
    WriteCut(photos / "fern.jpg", photos / "fern_head.jpg", 12);
    // Half the file still has the whole header, so the size reads well and the fault only shows
    // when the picture is decoded.
    WriteCut(photos / "rose.png", photos / "rose_cut.png",
             std::filesystem::file_size(photos / "rose.png") / 2);
    // In a PNG the width is in bytes 16 to 19 and the height in bytes 20 to 23, so a cut at 20
    // leaves a width without a height.
    WriteCut(photos / "rose.png", photos / "rose_head.png", 20);
    std::ofstream(photos / "empty.jpg").flush();
    WritePngHeader(photos / "vast.png", 20000, 20000);
    WritePngHeader(photos / "none.png", 0, 10);
    // Each file with a part of the message it must give, or nullptr where no problem may be found.
    const std::pair<const char*, const char*> cases[] = {
        {"rose.png", nullptr},
        {"fern.jpg", nullptr},
        {"stripes.jpg", nullptr},
        {"fern_cut.jpg", "a JPEG picture cut short"},
        {"fern_head.jpg", "a JPEG picture cut short before its size"},
        {"rose_cut.png", "the picture does not decode"},
        {"rose_head.png", "a PNG picture cut short before its size"},
        {"empty.jpg", "an empty file, not a picture"},
        {"broken.png", "not a PNG or JPEG picture"},
        {"vast.png", "20000 x 20000 pixels is more than the 16777216"},
        {"none.png", "a picture of no pixels"},
    };
    for (const auto& [name, problem] : cases) {
        const auto found = CheckPictureFile((photos / name).string(), kDefaultMaxPicturePixels);
        if (!problem) {
            // The message after the check is built only when it fails, and then there is a text to
            // dereference.
            EXPECT_EQ(found, std::nullopt) << name << ": " << *found;
        } else {
            ASSERT_TRUE(found) << name;
            EXPECT_NE(found->find(problem), std::string::npos) << name << ": " << *found;
        }
    }
    const auto header = ReadPictureHeader((photos / "fern.jpg").string());
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->format, PictureHeader::Format::Jpeg);
    EXPECT_EQ(header->width, 40);
    EXPECT_EQ(header->height, 30);
}

}  // namespace
