#include "backends/sdl/tiled_picture.h"

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/worker_threads.h"
#include "platform/engine/json_file.h"
#include "platform/engine/log.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace backends::sdl {
namespace {

constexpr std::size_t kPixelBytes = 4;

}  // namespace

// Samples of `count` output pixels from `start`, each output pixel `step` source pixels wide,
// within `size` source pixels; a pixel that falls on one source pixel samples it alone.
void TiledPicture::Samples(int start, int count, double step, int size, std::vector<Sample>& out)
{
    out.clear();
    for (int i = 0; i < count; ++i) {
        const double at = std::clamp((start + i + 0.5) * step - 0.5, 0.0, double(size - 1));
        const int first = int(at);
        const auto weight = std::uint32_t(std::lround((at - first) * 256));
        const int second = weight == 0 ? first : std::min(first + 1, size - 1);
        out.push_back({first, second, weight});
    }
}

namespace {

// a + (b - a) w / 256 for each of the four 8-bit channels.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t keep = 256 - w;
    const std::uint32_t rb = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * keep + ((b >> 8) & 0xFF00FF) * w) & 0xFF00FF00;
    return rb | ag;
}

SurfacePtr ToArgb(SurfacePtr surface)
{
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        return surface;
    }
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

const std::uint32_t* Pixels(const SDL_Surface& surface, int x, int y)
{
    return static_cast<const std::uint32_t*>(surface.pixels) + std::ptrdiff_t(y) * (surface.pitch / 4) + x;
}

// The picture at half its size, each pixel the mean of the four (at the far edges, the nearest) it
// stands for; null when it cannot be made.
SurfacePtr HalfSize(const SDL_Surface& picture)
{
    const int width = (picture.w + 1) / 2;
    const int height = (picture.h + 1) / 2;
    SurfacePtr half(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!half) {
        return half;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* upper = Pixels(picture, 0, 2 * y);
        const std::uint32_t* lower = Pixels(picture, 0, std::min(2 * y + 1, picture.h - 1));
        auto* line = static_cast<std::uint32_t*>(half->pixels) + std::ptrdiff_t(y) * (half->pitch / 4);
        for (int x = 0; x < width; ++x) {
            const int left = 2 * x;
            const int right = std::min(left + 1, picture.w - 1);
            line[x] = Mix(Mix(upper[left], upper[right], 128), Mix(lower[left], lower[right], 128), 128);
        }
    }
    return half;
}

bool PlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

// Reads level tiles on threads of its own, the latest asked for first: what the last frame needs.
class TiledPicture::Reader
{
public:
    struct Job
    {
        int level = 0;
        std::size_t tile = 0;
        std::int64_t frame = 0;  // when it was asked for
        std::string file;
        int width = 0;  // what the tile must measure
        int height = 0;
    };
    struct Read
    {
        int level = 0;
        std::size_t tile = 0;
        std::int64_t frame = 0;
        SurfacePtr surface;
        std::string error;  // why there is no surface
    };

    void Ask(Job job)
    {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        if (!_threads.Post([this] { ReadLatest(); })) {
            // No thread could start, so nothing else reads the jobs: read here.
            Job here = std::move(_jobs.back());
            _jobs.pop_back();
            Finish(Perform(here));
        }
    }
    // Drops the jobs not started yet that `stale` picks, handing each to `dropped`.
    template <class Stale, class Dropped>
    void Drop(Stale stale, Dropped dropped)
    {
        std::lock_guard lock(_mutex);
        std::erase_if(_jobs, [&](const Job& job) {
            if (!stale(job)) {
                return false;
            }
            dropped(job);
            return true;
        });
    }
    // Whether reads finished since the last Take.
    bool finished() const { return _finished.load(std::memory_order_acquire); }
    // Swaps the finished reads into `reads` (emptied first).
    void Take(std::vector<Read>& reads)
    {
        reads.clear();
        std::lock_guard lock(_mutex);
        std::swap(reads, _done);
        _finished.store(false, std::memory_order_release);
    }
    // Until a read finishes, unless none is asked for.
    void AwaitRead()
    {
        std::unique_lock lock(_mutex);
        _finishedOne.wait(lock, [&] { return !_done.empty() || (_jobs.empty() && _busy == 0); });
    }

private:
    // One read on a reader thread: the latest job asked for, unless every job was dropped.
    void ReadLatest()
    {
        std::unique_lock lock(_mutex);
        if (_jobs.empty()) {
            return;
        }
        Job job = std::move(_jobs.back());
        _jobs.pop_back();
        ++_busy;
        lock.unlock();
        Read read = Perform(job);
        lock.lock();
        --_busy;
        _done.push_back(std::move(read));
        _finished.store(true, std::memory_order_release);
        _finishedOne.notify_all();
    }
    void Finish(Read read)
    {
        std::lock_guard lock(_mutex);
        _done.push_back(std::move(read));
        _finished.store(true, std::memory_order_release);
    }
    // SDL_image's decoders may run on any thread; its error text is the thread's own.
    static Read Perform(const Job& job)
    {
        Read read{job.level, job.tile, job.frame, nullptr, {}};
        const auto header = ReadPictureHeader(job.file);
        if (!header) {
            read.error = header.error().ToString();
        } else if (header->width != job.width || header->height != job.height) {
            read.error = fmt::format("{} is {} x {} pixels, not {} x {}", job.file, header->width,
                                     header->height, job.width, job.height);
        } else if (!(read.surface = ToArgb(SurfacePtr(IMG_Load(job.file.c_str()))))) {
            read.error = fmt::format("{} does not decode: {}", job.file, IMG_GetError());
        }
        return read;
    }

    std::mutex _mutex;
    std::condition_variable _finishedOne;  // a read finished
    std::vector<Job> _jobs;
    std::vector<Read> _done;
    int _busy = 0;  // jobs being read
    std::atomic<bool> _finished{false};
    // Below the frame thread's priority: the frame must not wait for tiles. Last, so that a reader
    // going drops the reads not started and waits for the others before anything they use goes.
    WorkerThreads _threads{kReaders, kReaderNiceness};
};

engine::Result<std::unique_ptr<TiledPicture>> TiledPicture::Open(SDL_Renderer* renderer,
                                                                 const std::string& folder, SurfacePtr base,
                                                                 bool opaque, std::int64_t maxPixels,
                                                                 std::size_t memoryBound,
                                                                 std::size_t memoryCap)
{
    const std::string listFile = (std::filesystem::path(folder) / "tiles.json").string();
    auto list = engine::JsonFile::Read(listFile);
    if (!list) {
        return list.error();
    }
    const engine::Json& json = list.value().json();
    auto bad = [&](const char* pointer, std::string message) {
        return list.value().ErrorAt(engine::Json::json_pointer(pointer), std::move(message));
    };
    auto integer = [&](const engine::Json& value) {
        return value.is_number_integer() ? value.get<std::int64_t>() : -1;
    };
    if (!json.is_object()) {
        return bad("", "the tile list is not an object");
    }
    base = ToArgb(std::move(base));
    if (!base) {
        return engine::Error{fmt::format("cannot convert the picture: {}", SDL_GetError()), listFile};
    }
    if (integer(json.value("width", engine::Json())) != base->w ||
        integer(json.value("height", engine::Json())) != base->h) {
        return bad("",
                   fmt::format("\"width\" and \"height\" are not the picture's {} x {}", base->w, base->h));
    }
    const std::int64_t tile = integer(json.value("tile", engine::Json()));
    if (tile <= 0 || tile * tile > maxPixels) {
        return bad("/tile", fmt::format("\"tile\" must be a size of 1 to {} pixels a side",
                                        std::int64_t(std::sqrt(double(maxPixels)))));
    }
    const engine::Json levels = json.value("levels", engine::Json());
    if (!levels.is_array()) {
        return bad("", "\"levels\" must be a list");
    }
    std::unique_ptr<TiledPicture> picture(new TiledPicture(renderer, maxPixels, memoryBound, memoryCap));
    picture->_tileSize = int(tile);
    picture->_opaque = opaque;
    picture->_base = std::move(base);
    // Made here, on the thread that opens the picture (a worker when prefetched), not in a frame.
    picture->_overviewPixels = HalfSize(*picture->_base);
    if (picture->_overviewPixels) {
        picture->_overviewSize = {picture->_overviewPixels->w, picture->_overviewPixels->h};
    }
    Level own;  // the picture itself
    own.width = picture->_base->w;
    own.height = picture->_base->h;
    picture->_levels.push_back(std::move(own));
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string at = fmt::format("/levels/{}", i);
        const engine::Json& entry = levels[i];
        const std::int64_t scale = entry.is_object() ? integer(entry.value("scale", engine::Json())) : -1;
        const engine::Json name = entry.is_object() ? entry.value("folder", engine::Json()) : engine::Json();
        if (scale <= picture->_levels.back().scale || scale > 64) {
            return bad(at.c_str(), "a level's \"scale\" must be a whole number above the level before it");
        }
        if (!name.is_string() || !PlainName(name.get<std::string>())) {
            return bad(at.c_str(), "a level's \"folder\" must be the name of a folder beside the list");
        }
        Level level;
        level.scale = int(scale);
        level.width = picture->_base->w * level.scale;
        level.height = picture->_base->h * level.scale;
        level.folder = (std::filesystem::path(folder) / name.get<std::string>()).string();
        level.columns = (level.width + picture->_tileSize - 1) / picture->_tileSize;
        level.rows = (level.height + picture->_tileSize - 1) / picture->_tileSize;
        level.tiles.resize(size_t(level.columns) * size_t(level.rows));
        level.used.resize(level.tiles.size());
        level.asked.resize(level.tiles.size());
        picture->_levels.push_back(std::move(level));
    }
    return picture;
}

TiledPicture::TiledPicture(SDL_Renderer* renderer, std::int64_t maxPixels, std::size_t memoryBound,
                           std::size_t memoryCap)
    : _renderer(renderer),
      _maxPixels(maxPixels),
      _memoryBound(memoryBound),
      _memoryCap(memoryCap),
      _reader(std::make_unique<Reader>())
{}

TiledPicture::~TiledPicture() = default;

int TiledPicture::LevelFor(float density) const
{
    // The level nearest to the density shown, on a scale of ratios.
    int best = 0;
    for (int i = 1; i < int(_levels.size()); ++i) {
        if (!_levels[size_t(i)].broken &&
            std::abs(std::log(density / float(_levels[size_t(i)].scale))) <
                std::abs(std::log(density / float(_levels[size_t(best)].scale)))) {
            best = i;
        }
    }
    return best;
}

// Near a level change frames draw from both levels (the one needed and, until its tiles are read,
// the one before), and a pinch back and forth needs both again and again: a bound below that
// drops tiles only to read them again and shows the lower level meanwhile. So the bound holds,
// where the level changes, the level tiles under the view at both levels, two views of screen
// tiles (those made and those stretched under them) and the picture's own pixels (and its overview).
std::size_t TiledPicture::ViewNeed(int width, int height) const
{
    // The most tiles of `tile` pixels a span of `pixels` covers, wherever it starts.
    auto span = [](int pixels, int tile, int count) {
        return std::min(count, (pixels + tile - 2) / tile + 1);
    };
    std::size_t levelTiles = 0;
    for (size_t i = 1; i < _levels.size(); ++i) {
        // Level i takes over from the one below at the density between their scales.
        const double density = std::sqrt(double(_levels[i - 1].scale) * _levels[i].scale);
        std::size_t both = 0;
        for (size_t at : {i - 1, i}) {
            const Level& level = _levels[at];
            if (!level.folder.empty()) {
                // One level pixel more each way: a sharp resample mixes the next one in.
                auto pixels = [&](int shown) { return int(std::ceil(shown * level.scale / density)) + 1; };
                both += std::size_t(span(pixels(width), _tileSize, level.columns)) *
                        std::size_t(span(pixels(height), _tileSize, level.rows));
            }
        }
        levelTiles = std::max(levelTiles, both);
    }
    const std::size_t screenTiles =
        2 * std::size_t(span(width, kScreenTile, INT_MAX)) * std::size_t(span(height, kScreenTile, INT_MAX));
    const std::size_t pixels = std::size_t(_base->w) * std::size_t(_base->h) +
                               std::size_t(_overviewSize.x) * std::size_t(_overviewSize.y) +
                               levelTiles * std::size_t(_tileSize) * std::size_t(_tileSize) +
                               screenTiles * std::size_t(kScreenTile) * kScreenTile;
    return pixels * kPixelBytes;
}

bool TiledPicture::Draw(const ui::Affine& toScreen, float w, float h, SDL_Color color, const SDL_Rect& clip,
                        bool settled)
{
    if (_tilesFailed) {
        return false;
    }
    Collect();
    // The size shown, apart from where: a pan keeps the screen tiles made.
    const ui::Vec2 corner = toScreen.Apply({0, 0});
    const ui::Rect box{corner.x, corner.y, w * toScreen.a, h * toScreen.d};
    if (box.width <= 0 || box.height <= 0 || color.a == 0) {
        return true;
    }
    const SDL_Rect area{int(std::lround(box.x)), int(std::lround(box.y)),
                        std::max(1, int(std::lround(box.width))), std::max(1, int(std::lround(box.height)))};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&area, &clip, &visible)) {
        return true;
    }
    NoteView(visible.w, visible.h);
    // The screen tiles on the screen.
    const SDL_Rect tiles{(visible.x - area.x) / kScreenTile, (visible.y - area.y) / kScreenTile,
                         (visible.x + visible.w - 1 - area.x) / kScreenTile,
                         (visible.y + visible.h - 1 - area.y) / kScreenTile};
    const ui::Vec2 size{box.width, box.height};
    const bool moving = size != _lastSize;
    _lastSize = size;
    const Shown shown{ReadyLevel(box.width / float(_base->w), tiles, area, box, settled, moving), box.width,
                      box.height};
    _levelDrawn = shown.level;
    _drawnFrame = _frame;
    _roughTiles = 0;
    _color = color;
    _blend = color.a == 255 && _opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    // Once the size rests, tiles are resampled sharply (but not from a level about to give way to the
    // one needed). Until then the tiles made for a size near it are stretched to it; a size far from
    // that, or a sharper level read, starts tiles of its own.
    const bool sharpen = settled || (!moving && !_pending);
    const float stretch = shown.width / _shown.width;
    const bool near = shown.level == _shown.level && stretch < kStretch && stretch > 1 / kStretch;
    if (shown != _shown && (sharpen || !near)) {
        Begin(shown, !settled);
    }
    // A few tiles are made a frame, the tiles before stretched under those not made yet. Resting
    // while a sharper level is read, only where nothing else would show but the overview: the rest
    // are made again from that level soon.
    return DrawTiles(area, visible, sharpen,
                     settled  ? INT_MAX
                     : moving ? kRoughTilesPerFrame
                              : kSharpTilesPerFrame,
                     sharpen || moving);
}

void TiledPicture::NoteView(int width, int height)
{
    if (width != _view.x || height != _view.y) {
        _view = {width, height};
        _viewNeed = ViewNeed(width, height);
    }
    _need = std::max(_need, _viewNeed);
}

std::size_t TiledPicture::memoryBound() const
{
    return std::max(_memoryBound, std::min(std::max(_need, _needBefore), _memoryCap));
}

void TiledPicture::Begin(const Shown& shown, bool backdrop)
{
    auto release = [&](std::vector<ScreenTile>& tiles) {
        for (ScreenTile& tile : tiles) {
            _spare.push_back(std::move(tile.texture));
        }
        tiles.clear();
    };
    // The tiles shown last stand in for those of the new size while they are made, if they covered
    // the view; else those that stood in for them go on doing so.
    if (backdrop && _complete && !_screenTiles.empty()) {
        release(_backdropTiles);
        std::swap(_backdropTiles, _screenTiles);
        _backdrop = _shown;
    } else {
        release(_screenTiles);
        if (!backdrop) {
            release(_backdropTiles);
        }
    }
    _shown = shown;
    _complete = false;
}

TiledPicture::Layout TiledPicture::Place(const Shown& made, const SDL_Rect& area, const SDL_Rect& visible)
{
    Layout layout;
    layout.area = area;
    layout.width = std::max(1, int(std::lround(made.width)));
    layout.height = std::max(1, int(std::lround(made.height)));
    layout.kx = double(area.w) / layout.width;
    layout.ky = double(area.h) / layout.height;
    layout.tiles = layout.Under(visible);
    return layout;
}

SDL_Rect TiledPicture::Layout::Under(const SDL_Rect& rect) const
{
    auto first = [](int from, double k) { return std::max(0, int(from / k) / kScreenTile); };
    auto last = [](int to, double k, int made) { return std::min(int(to / k), made - 1) / kScreenTile; };
    return {first(rect.x - area.x, kx), first(rect.y - area.y, ky),
            last(rect.x + rect.w - 1 - area.x, kx, width), last(rect.y + rect.h - 1 - area.y, ky, height)};
}

SDL_Rect TiledPicture::Layout::Target(int column, int row) const
{
    // Where the tile's edges fall on the screen: next to each other, with no gap between.
    auto edge = [](int origin, int at, double k) { return origin + int(std::lround(at * k)); };
    const int x0 = edge(area.x, column * kScreenTile, kx);
    const int y0 = edge(area.y, row * kScreenTile, ky);
    return {x0, y0, edge(area.x, std::min(width, (column + 1) * kScreenTile), kx) - x0,
            edge(area.y, std::min(height, (row + 1) * kScreenTile), ky) - y0};
}

bool TiledPicture::DrawTiles(const SDL_Rect& area, const SDL_Rect& visible, bool sharp, int budget,
                             bool coveredToo)
{
    const Layout set = Place(_shown, area, visible);
    const bool stretched = set.width != area.w || set.height != area.h;
    std::optional<Layout> backdrop;
    if (!_backdropTiles.empty()) {
        backdrop = Place(_backdrop, area, visible);
    }
    // Whether the tiles before cover `target`, drawn stretched.
    auto covered = [&](const SDL_Rect& target) {
        if (!backdrop) {
            return false;
        }
        SDL_Rect shows;  // the tiles before were made for what showed, not beyond
        if (!SDL_IntersectRect(&target, &visible, &shows)) {
            return true;
        }
        const SDL_Rect under = backdrop->Under(shows);
        for (int row = under.y; row <= under.h; ++row) {
            for (int column = under.x; column <= under.w; ++column) {
                if (!Find(_backdropTiles, column, row)) {
                    return false;
                }
            }
        }
        return true;
    };
    _drawList.clear();
    _holes.clear();  // the tiles to make, then those not made
    for (int row = set.tiles.y; row <= set.tiles.h; ++row) {
        for (int column = set.tiles.x; column <= set.tiles.w; ++column) {
            const SDL_Rect target = set.Target(column, row);
            ScreenTile* tile = Find(_screenTiles, column, row);
            if (!tile || (sharp && !tile->sharp)) {
                _holes.push_back({column, row, target, tile || covered(target)});
            } else {
                tile->used = _frame;
                _drawList.push_back({int(tile - _screenTiles.data()), target});
            }
        }
    }
    // Made first where nothing else would show but the overview.
    std::stable_partition(_holes.begin(), _holes.end(), [](const Hole& hole) { return !hole.covered; });
    std::size_t kept = 0;
    for (Hole& hole : _holes) {
        ScreenTile* tile = Find(_screenTiles, hole.column, hole.row);
        if (budget > 0 && (coveredToo || !hole.covered)) {
            --budget;
            const int remade = tile ? int(tile - _screenTiles.data()) : -1;
            tile = Make(tile, hole.column, hole.row,
                        std::min(kScreenTile, set.width - hole.column * kScreenTile),
                        std::min(kScreenTile, set.height - hole.row * kScreenTile), sharp);
            if (_tilesFailed) {
                return false;  // nothing copied yet: the picture is drawn whole instead
            }
            // A new tile of a size stretched may reach level tiles not read: the overview shows there.
            // A tile made again that failed is gone, and those listed after it moved down one.
            if (!tile && remade >= 0) {
                for (auto& drawn : _drawList) {
                    drawn.first -= drawn.first > remade;
                }
                hole.covered = covered(hole.target);
            }
        }
        if (tile) {
            tile->used = _frame;
            _drawList.push_back({int(tile - _screenTiles.data()), hole.target});
        } else {
            _holes[kept++] = hole;
        }
    }
    _holes.resize(kept);
    for (const Hole& hole : _holes) {
        if (!hole.covered) {
            DrawOverview(area, visible, hole.target);
        }
    }
    if (!_holes.empty() && backdrop) {
        for (int row = backdrop->tiles.y; row <= backdrop->tiles.h; ++row) {
            for (int column = backdrop->tiles.x; column <= backdrop->tiles.w; ++column) {
                const SDL_Rect target = backdrop->Target(column, row);
                ScreenTile* tile = Find(_backdropTiles, column, row);
                if (tile && std::any_of(_holes.begin(), _holes.end(), [&](const Hole& hole) {
                        return SDL_HasIntersection(&hole.target, &target);
                    })) {
                    tile->used = _frame;
                    Copy(*tile, target);
                    ++_roughTiles;
                }
            }
        }
    }
    for (const auto& [index, target] : _drawList) {
        const ScreenTile& tile = _screenTiles[size_t(index)];
        Copy(tile, target);
        _roughTiles += stretched || !tile.sharp;  // stretched: sharpened once the size rests
    }
    _complete = _holes.empty();
    if (_complete && !_backdropTiles.empty()) {
        for (ScreenTile& tile : _backdropTiles) {
            _spare.push_back(std::move(tile.texture));
        }
        _backdropTiles.clear();
    }
    return true;
}

void TiledPicture::DrawOverview(const SDL_Rect& area, const SDL_Rect& visible, const SDL_Rect& target)
{
    SDL_Texture* overview = Overview();
    SDL_Rect shows;  // within the screen: SDL stretches a copy reaching beyond it into a surface first
    if (!overview || !SDL_IntersectRect(&target, &visible, &shows)) {
        return;
    }
    // The overview pixels under it, to the nearest.
    auto edge = [](int at, int origin, int shown, int size) {
        return std::clamp(int(std::lround(double(at - origin) * size / shown)), 0, size);
    };
    const int x0 = edge(shows.x, area.x, area.w, _overviewSize.x);
    const int y0 = edge(shows.y, area.y, area.h, _overviewSize.y);
    const SDL_Rect source{x0, y0, std::max(1, edge(shows.x + shows.w, area.x, area.w, _overviewSize.x) - x0),
                          std::max(1, edge(shows.y + shows.h, area.y, area.h, _overviewSize.y) - y0)};
    SDL_SetTextureBlendMode(overview, _blend);
    SDL_SetTextureColorMod(overview, _color.r, _color.g, _color.b);
    SDL_SetTextureAlphaMod(overview, _color.a);
    SDL_RenderCopy(_renderer, overview, &source, &shows);
    ++_tilesDrawn;
    ++_roughTiles;
}

SDL_Texture* TiledPicture::Overview()
{
    if (!_overview && _overviewPixels) {
        _overview = WholeTexture(_renderer, *_overviewPixels);
        if (!_overview) {
            engine::Log::Warning("Cannot draw a tiled picture: {}", SDL_GetError());
            _overviewSize = {};
        } else {
            SDL_SetTextureScaleMode(_overview.get(), SDL_ScaleModeNearest);  // only while tiles are made
        }
        _overviewPixels.reset();  // the texture holds them
    }
    return _overview.get();
}

void TiledPicture::Copy(const ScreenTile& tile, const SDL_Rect& target)
{
    SDL_Texture* texture = tile.texture.get();
    SDL_SetTextureBlendMode(texture, _blend);
    SDL_SetTextureColorMod(texture, _color.r, _color.g, _color.b);
    SDL_SetTextureAlphaMod(texture, _color.a);
    const SDL_Rect source{0, 0, tile.width, tile.height};
    SDL_RenderCopy(_renderer, texture, &source, &target);
    ++_tilesDrawn;
}

int TiledPicture::ReadyLevel(float density, const SDL_Rect& tiles, const SDL_Rect& area, const ui::Rect& box,
                             bool settled, bool moving)
{
    int want = LevelFor(density);
    // Where the memory holds the tiles of one level under the view but not of two, a size growing
    // past where the level it needed gives way keeps that level a while: reading the next would drop
    // this one, to be read again when the size moves back. (Shrinking, the coarser level needs fewer
    // tiles than the one before.) Once the size rests, the level it needs shows.
    if (!settled && moving && _levelWanted < want && _viewNeed > memoryBound() &&
        !_levels[size_t(_levelWanted)].broken && LevelFor(density / kLevelHold) <= _levelWanted) {
        want = _levelWanted;
    }
    if (settled) {
        // A tile that does not read leaves its level out: the next nearest is waited for.
        while (!Ready(want, tiles, area, box, true)) {
            _reader->AwaitRead();
            Collect();
            want = LevelFor(density);
        }
        _pending = false;
        _levelWanted = want;
        return want;
    }
    int ready = 0;
    if (Ready(want, tiles, area, box, true)) {
        ready = want;
    } else {
        // The sharpest level read: above the one needed, else below it.
        for (int index = int(_levels.size()) - 1; index > 0 && ready == 0; --index) {
            if (index != want && !_levels[size_t(index)].broken && Ready(index, tiles, area, box, false)) {
                ready = index;
            }
        }
    }
    _pending = ready != want;
    _levelWanted = want;
    return ready;
}

bool TiledPicture::Ready(int index, const SDL_Rect& tiles, const SDL_Rect& area, const ui::Rect& box,
                         bool ask)
{
    Level& level = _levels[size_t(index)];
    if (level.folder.empty()) {
        return true;
    }
    // The level pixels the screen tiles sample, as Resample finds them.
    auto range = [&](int first, int last, int shown, float size, int levelSize) {
        std::vector<Sample>& samples = _columns;
        const int start = first * kScreenTile;
        const int end = std::min((last + 1) * kScreenTile, shown);
        Samples(start, 1, double(levelSize) / double(size), levelSize, samples);
        const int from = samples.front().first;
        Samples(end - 1, 1, double(levelSize) / double(size), levelSize, samples);
        return std::pair{from / _tileSize, samples.front().second / _tileSize};
    };
    const auto [column0, column1] = range(tiles.x, tiles.w, area.w, box.width, level.width);
    const auto [row0, row1] = range(tiles.y, tiles.h, area.h, box.height, level.height);
    bool ready = true;
    for (int row = row0; row <= row1; ++row) {
        for (int column = column0; column <= column1; ++column) {
            const size_t tile = size_t(row) * size_t(level.columns) + size_t(column);
            if (level.tiles[tile]) {
                level.used[tile] = _frame;
                continue;
            }
            ready = false;
            if (!ask) {
                continue;
            }
            level.used[tile] = _frame;  // still needed: kept asked for
            if (!level.asked[tile]) {
                level.asked[tile] = true;
                _reader->Ask(
                    {index, tile, _frame,
                     (std::filesystem::path(level.folder) / fmt::format("{}_{}.png", column, row)).string(),
                     std::min(_tileSize, level.width - column * _tileSize),
                     std::min(_tileSize, level.height - row * _tileSize)});
            }
        }
    }
    return ready;
}

void TiledPicture::Collect()
{
    if (!_reader->finished()) {
        return;
    }
    std::vector<Reader::Read> reads;
    _reader->Take(reads);
    for (Reader::Read& read : reads) {
        ++_tilesRead;
        Level& level = _levels[size_t(read.level)];
        level.asked[read.tile] = false;
        if (level.broken) {
            continue;
        }
        if (!read.surface) {
            engine::Log::Warning("Tiles of \"{}\" not used: {}", level.folder, read.error);
            level.broken = true;
            continue;
        }
        level.tiles[read.tile] = std::move(read.surface);
        level.used[read.tile] = std::max(level.used[read.tile], read.frame);
    }
}

bool TiledPicture::WantsDrawing() const
{
    return _drawnFrame + 1 >= _frame && (_pending ? _reader->finished() : _roughTiles > 0);
}

TiledPicture::ScreenTile* TiledPicture::Find(std::vector<ScreenTile>& tiles, int column, int row)
{
    auto found = std::find_if(tiles.begin(), tiles.end(), [&](const ScreenTile& tile) {
        return tile.column == column && tile.row == row;
    });
    return found != tiles.end() ? &*found : nullptr;
}

TiledPicture::ScreenTile* TiledPicture::Make(ScreenTile* tile, int column, int row, int width, int height,
                                             bool sharp)
{
    TexturePtr texture = tile ? std::move(tile->texture) : TakeTexture();
    auto fail = [&] {
        if (texture) {
            _spare.push_back(std::move(texture));
        }
        if (tile) {
            _screenTiles.erase(_screenTiles.begin() + (tile - _screenTiles.data()));
        }
        return nullptr;
    };
    if (!texture) {
        return fail();
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) {
        fail();
        TilesFailed();
        return nullptr;
    }
    Level& level = _levels[size_t(_shown.level)];
    const bool made = Resample(level, column * kScreenTile, row * kScreenTile, width, height, sharp,
                               static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture.get());
    if (!made) {
        return fail();
    }
    ++_tilesMade;
    if (!tile) {
        _screenTiles.push_back({nullptr, column, row, width, height, _frame, sharp});
        tile = &_screenTiles.back();
    }
    tile->texture = std::move(texture);
    tile->sharp = sharp;
    return tile;
}

void TiledPicture::TilesFailed()
{
    engine::Log::Warning("Cannot make the screen tiles of a tiled picture, drawn whole from now on: {}",
                         SDL_GetError());
    _tilesFailed = true;
    // What they held is of no more use.
    for (auto* tiles : {&_screenTiles, &_backdropTiles}) {
        tiles->clear();
    }
    _spare.clear();
}

TexturePtr TiledPicture::TakeTexture()
{
    if (!_spare.empty()) {
        TexturePtr texture = std::move(_spare.back());
        _spare.pop_back();
        return texture;
    }
    TexturePtr texture(SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         kScreenTile, kScreenTile));
    if (!texture) {
        TilesFailed();
        return texture;
    }
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);  // stretched only while the size moves
    return texture;
}

bool TiledPicture::Resample(Level& level, int x0, int y0, int width, int height, bool sharp,
                            std::uint32_t* out, int pitch)
{
    // Output pixel x shows level pixel (x + 0.5) step - 0.5: sharp, the two nearest mixed; rough,
    // the nearest.
    Samples(x0, width, double(level.width) / double(_shown.width), level.width, _columns);
    Samples(y0, height, double(level.height) / double(_shown.height), level.height, _rows);
    const int sx0 = _columns.front().first;
    const int sy0 = _rows.front().first;
    int sourcePitch = 0;
    const std::uint32_t* source =
        Source(level, sx0, sy0, _columns.back().second, _rows.back().second, sourcePitch);
    if (!source) {
        return false;
    }
    for (Sample& c : _columns) {
        c.first -= sx0;
        c.second -= sx0;
    }
    if (!sharp) {
        _nearest.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const Sample& c = _columns[size_t(x)];
            _nearest[size_t(x)] = c.weight < 128 ? c.first : c.second;
        }
        int previous = -1;  // the level row the line above shows
        for (int y = 0; y < height; ++y) {
            const Sample& r = _rows[size_t(y)];
            const int nearest = r.weight < 128 ? r.first : r.second;
            std::uint32_t* line = out + std::ptrdiff_t(y) * pitch;
            if (nearest == previous) {
                std::memcpy(line, line - pitch, size_t(width) * kPixelBytes);
                continue;
            }
            const std::uint32_t* from = source + std::ptrdiff_t(nearest - sy0) * sourcePitch;
            for (int x = 0; x < width; ++x) {
                line[x] = from[_nearest[size_t(x)]];
            }
            previous = nearest;
        }
        return true;
    }
    // Each output row mixes its two level rows once over the columns it needs, then across.
    const int span = _columns.back().second + 1;
    _mixedRow.resize(size_t(span));
    const Sample* mixed = nullptr;  // the rows _mixedRow holds
    for (int y = 0; y < height; ++y) {
        const Sample& r = _rows[size_t(y)];
        if (!mixed || mixed->first != r.first || mixed->second != r.second || mixed->weight != r.weight) {
            const std::uint32_t* upper = source + std::ptrdiff_t(r.first - sy0) * sourcePitch;
            const std::uint32_t* lower = source + std::ptrdiff_t(r.second - sy0) * sourcePitch;
            for (int x = 0; x < span; ++x) {
                _mixedRow[size_t(x)] = r.weight == 0 ? upper[x] : Mix(upper[x], lower[x], r.weight);
            }
            mixed = &r;
        }
        std::uint32_t* line = out + std::ptrdiff_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const Sample& c = _columns[size_t(x)];
            line[x] = Mix(_mixedRow[size_t(c.first)], _mixedRow[size_t(c.second)], c.weight);
        }
    }
    return true;
}

const std::uint32_t* TiledPicture::Source(Level& level, int x0, int y0, int x1, int y1, int& pitch)
{
    if (level.folder.empty()) {
        pitch = _base->pitch / 4;
        return Pixels(*_base, x0, y0);
    }
    const int size = _tileSize;
    auto tileAt = [&](int column, int row) {
        return level.tiles[size_t(row) * size_t(level.columns) + size_t(column)].get();
    };
    if (x0 / size == x1 / size && y0 / size == y1 / size) {
        const SDL_Surface* tile = tileAt(x0 / size, y0 / size);
        if (!tile) {
            return nullptr;
        }
        pitch = tile->pitch / 4;
        return Pixels(*tile, x0 % size, y0 % size);
    }
    // The rectangle crosses tile edges: its pixels are gathered in one place.
    const int width = x1 - x0 + 1;
    const int height = y1 - y0 + 1;
    _gathered.resize(size_t(width) * size_t(height));
    for (int row = y0 / size; row <= y1 / size; ++row) {
        for (int column = x0 / size; column <= x1 / size; ++column) {
            const SDL_Surface* tile = tileAt(column, row);
            if (!tile) {
                return nullptr;
            }
            const int left = std::max(x0, column * size);
            const int right = std::min(x1, column * size + tile->w - 1);
            const int top = std::max(y0, row * size);
            const int bottom = std::min(y1, row * size + tile->h - 1);
            for (int y = top; y <= bottom; ++y) {
                std::memcpy(&_gathered[size_t(y - y0) * size_t(width) + size_t(left - x0)],
                            Pixels(*tile, left - column * size, y - row * size),
                            size_t(right - left + 1) * kPixelBytes);
            }
        }
    }
    pitch = width;
    return _gathered.data();
}

SDL_Texture* TiledPicture::Whole()
{
    if (!_whole && !_wholeFailed) {
        _whole = WholeTexture(_renderer, *_base);
        _wholeFailed = !_whole;  // not tried again every frame
        if (_wholeFailed) {
            engine::Log::Warning("Cannot draw a tiled picture: {}", SDL_GetError());
        }
    }
    return _whole.get();
}

std::size_t TiledPicture::bytes() const
{
    auto pixels = [](const SurfacePtr& surface) {
        return surface ? std::size_t(surface->w) * std::size_t(surface->h) : 0;
    };
    std::size_t count = pixels(_base) * (_whole ? 2 : 1) + std::size_t(_overviewSize.x) * _overviewSize.y;
    for (const Level& level : _levels) {
        for (const SurfacePtr& tile : level.tiles) {
            count += pixels(tile);
        }
    }
    count += (_screenTiles.size() + _backdropTiles.size() + _spare.size()) * std::size_t(kScreenTile) *
             kScreenTile;
    return count * kPixelBytes;
}

void TiledPicture::EndFrame()
{
    const std::int64_t drawn = _frame++;
    _tilesDrawn = 0;
    _tilesMade = 0;
    // Reads the frame no longer needs (the view moved on) would keep those it needs waiting.
    _reader->Drop([&](const Reader::Job& job) { return _levels[size_t(job.level)].used[job.tile] < drawn; },
                  [&](const Reader::Job& job) { _levels[size_t(job.level)].asked[job.tile] = false; });
    const std::size_t bound = memoryBound();
    // A view drawn lately counts for kViewFrames to twice that.
    if (_frame - _needSince >= kViewFrames) {
        _needBefore = std::exchange(_need, 0);
        _needSince = _frame;
    }
    if (bytes() <= bound) {
        return;
    }
    _spare.clear();
    // The least recently drawn go first; nothing the last frame drew goes.
    while (bytes() > bound) {
        std::int64_t oldest = drawn;
        std::vector<ScreenTile>* screenTiles = nullptr;
        std::size_t screenTile = 0;
        SurfacePtr* levelTile = nullptr;
        for (std::vector<ScreenTile>* tiles : {&_screenTiles, &_backdropTiles}) {
            for (std::size_t i = 0; i < tiles->size(); ++i) {
                if ((*tiles)[i].used < oldest) {
                    oldest = (*tiles)[i].used;
                    screenTiles = tiles;
                    screenTile = i;
                }
            }
        }
        for (Level& level : _levels) {
            for (size_t i = 0; i < level.tiles.size(); ++i) {
                if (level.tiles[i] && level.used[i] < oldest) {
                    oldest = level.used[i];
                    levelTile = &level.tiles[i];
                }
            }
        }
        if (levelTile) {
            levelTile->reset();
        } else if (screenTiles) {
            screenTiles->erase(screenTiles->begin() + std::ptrdiff_t(screenTile));
        } else {
            return;
        }
    }
}

}  // namespace backends::sdl
