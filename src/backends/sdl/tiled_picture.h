#pragma once

#include "backends/sdl/sdl_handles.h"
#include "platform/engine/result.h"
#include "platform/ui/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace backends::sdl {

// A big picture drawn at the size it shows on the screen, from the sharpest of its levels that the
// zoom needs: the picture itself, and the same picture drawn larger (whole multiples of its size),
// cut into tile files of at most the picture-size limit. A folder beside the picture holds them:
// for garden/map.png, garden/map.tiles/tiles.json names the size, the tile size and the levels,
// and each level's folder holds COLUMN_ROW.png.
//
// Drawing resamples the level once per size shown into screen tiles, which are then copied to the
// screen one to one: a pan costs copies, not scaling. Only tiles on the screen are made and drawn.
// Level tiles are read and decoded on reader threads of the picture's own when first needed; until
// the screen's are read, frames show from the sharpest level already read. While the size shown
// changes from frame to frame (a pinch), the screen tiles of a size near it are stretched to it, or
// made roughly (the nearest pixel) a few a frame, and once it rests they are resampled sharply, a few a
// frame; the tiles of the size before are stretched under those not made yet, and where they do not
// reach, the picture at half its size. Both kinds of tiles are kept while a memory bound allows, the
// least recently drawn dropped first. Needs the renderer alive; opened on any thread, then used on the
// main thread only.
class TiledPicture
{
public:
    // Tiles of the size shown on the screen, in pixels a side.
    static constexpr int kScreenTile = 256;
    // What the tiles and levels of one picture may hold at once, beyond what one frame needs, at
    // least; the bound rises to what the largest view drawn lately needs where the level changes
    // (see ViewNeed), up to kMemoryCap.
    static constexpr std::size_t kDefaultMemoryBound = 64u << 20;
    // The most the bound rises to however large the screen, a weak kiosk's share of memory (unless
    // Open is given another).
    static constexpr std::size_t kMemoryCap = 256u << 20;
    // Where the bound cannot hold the tiles of two levels under the view, how far past where a level
    // gives way to the next, sharper one a growing size still shows it, as a ratio of sizes.
    static constexpr float kLevelHold = 1.25f;
    // Frames in which a view larger than those drawn since still counts: the need falls this many
    // to twice this many frames after the screen or the zoom changed for good.
    static constexpr int kViewFrames = 600;
    // Screen tiles resampled sharply in a frame at most, unless it is drawn settled; the rest wait
    // for the frames after, drawn rough meanwhile.
    static constexpr int kSharpTilesPerFrame = 6;
    // Screen tiles made roughly in a frame at most, first where the tiles of the size before do not
    // reach; those are stretched under the rest meanwhile, and the picture at half its size under
    // what they do not cover.
    static constexpr int kRoughTilesPerFrame = 8;
    // Threads reading level tiles, and how much lower their priority is than the thread that first
    // asks for a read (the frame thread), in nice values.
    static constexpr int kReaders = 2;
    static constexpr int kReaderNiceness = 10;
    // While the size changes from frame to frame, the tiles made for a size up to this many times
    // larger or smaller are stretched to it (the nearest pixel) rather than made again.
    static constexpr float kStretch = 1.2f;

    // The levels listed in `folder`/tiles.json over `base`, the picture's own pixels (`opaque`
    // when none is see-through), kept within `memoryBound` raised to at most `memoryCap`; an error
    // naming the file for a bad list (tiles above `maxPixels` among them).
    static engine::Result<std::unique_ptr<TiledPicture>> Open(SDL_Renderer* renderer,
                                                              const std::string& folder, SurfacePtr base,
                                                              bool opaque, std::int64_t maxPixels,
                                                              std::size_t memoryBound = kDefaultMemoryBound,
                                                              std::size_t memoryCap = kMemoryCap);
    // Waits for the tile being read on each reader thread; drops the others asked for.
    ~TiledPicture();

    // Draws the picture stretched over the upright box (0,0)-(w,h) of `toScreen` in `color` (tint
    // and opacity), as far as it lies within `clip`. `settled`: as it shows once nothing moves,
    // from the level its zoom needs (waiting for the reads of its tiles) and every tile resampled
    // sharply, the same whatever was drawn before; for captures. False, drawing nothing, once its
    // screen tiles cannot be made (warned once): from then on it is to be drawn Whole().
    bool Draw(const ui::Affine& toScreen, float w, float h, SDL_Color color, const SDL_Rect& clip,
              bool settled = false);
    // The whole picture as one texture, for drawing it other than upright and stretched; made when
    // first asked for. Null when it cannot be made.
    SDL_Texture* Whole();
    // Drops what no frame drew lately beyond the memory bound; once per drawn frame.
    void EndFrame();

    // Whether drawing the last frame again would show the picture sharper: tiles it waited for
    // have been read since, or it drew rough tiles of the level its zoom needs.
    bool WantsDrawing() const;
    // Whether the last frame drew from a level other than the one its zoom needs, for want of tiles
    // not yet read.
    bool pending() const { return _pending; }
    // Which level the last frame drew from: 0 for the picture itself, then the larger levels in
    // order of size.
    int levelDrawn() const { return _levelDrawn; }
    // Screen tiles (and parts of the overview) drawn since the last EndFrame, and how many of the
    // last frame's were rough.
    int tilesDrawn() const { return _tilesDrawn; }
    int roughTiles() const { return _roughTiles; }
    // Screen tiles made (resampled) since the last EndFrame.
    int tilesMade() const { return _tilesMade; }
    // Bytes of pixels held: the picture's own (and its whole texture once made), level tiles read
    // and screen tiles made.
    std::size_t bytes() const;
    // What EndFrame keeps the picture within, as far as the last frame allows.
    std::size_t memoryBound() const;
    // Level tiles read (or failed) since the picture opened.
    int tilesRead() const { return _tilesRead; }

private:
    class Reader;
    struct Level
    {
        int scale = 1;
        int width = 0;
        int height = 0;
        std::string folder;  // empty for the picture itself
        int columns = 1;
        int rows = 1;
        std::vector<SurfacePtr> tiles;   // columns x rows, read when first needed
        std::vector<std::int64_t> used;  // the frame each tile was last needed in
        std::vector<bool> asked;         // being read
        bool broken = false;             // a tile did not read: the level is not used again
    };
    struct ScreenTile
    {
        TexturePtr texture;
        int column = 0;
        int row = 0;
        int width = 0;  // of its pixels that show
        int height = 0;
        std::int64_t used = 0;
        bool sharp = false;
    };
    // The screen size a set of screen tiles was made for.
    struct Shown
    {
        int level = -1;
        float width = 0;
        float height = 0;
        bool operator==(const Shown&) const = default;
    };
    // Where the screen tiles made for a size fall on the screen drawn at another (or the same).
    struct Layout
    {
        SDL_Rect area;  // of the size drawn
        int width = 0;  // the size the tiles were made for
        int height = 0;
        double kx = 1;  // drawn over made
        double ky = 1;
        SDL_Rect tiles;  // on the screen: columns x to w, rows y to h
        // The tiles under `rect` (in the same form) and a tile's place on the screen.
        SDL_Rect Under(const SDL_Rect& rect) const;
        SDL_Rect Target(int column, int row) const;
    };
    // A screen tile missing (or rough, to be made sharp): the tiles before show there if they `cover`
    // it (or it is rough), else the overview.
    struct Hole
    {
        int column = 0;
        int row = 0;
        SDL_Rect target;
        bool covered = false;
    };
    // Where an output pixel samples a row or column of level pixels: the two nearest.
    struct Sample
    {
        int first;
        int second;
        std::uint32_t weight;  // of the second, 0-256
    };

    TiledPicture(SDL_Renderer* renderer, std::int64_t maxPixels, std::size_t memoryBound,
                 std::size_t memoryCap);

    int LevelFor(float density) const;
    // Bytes a view of `width` x `height` screen pixels needs at most where one level gives way to
    // the next.
    std::size_t ViewNeed(int width, int height) const;
    // The level to draw the screen tiles `tiles` (columns x to w, rows y to h) of the picture shown
    // at `area` from: the one `density` needs when its tiles under them are read, else the sharpest
    // read; asks for the tiles of the one needed, and waits for them when `settled`. A growing
    // (`moving`) size may keep the coarser level it needed instead (see kLevelHold).
    int ReadyLevel(float density, const SDL_Rect& tiles, const SDL_Rect& area, const ui::Rect& box,
                   bool settled, bool moving);
    // Whether the level's tiles under those screen tiles are read, asking for those not when `ask`.
    bool Ready(int index, const SDL_Rect& tiles, const SDL_Rect& area, const ui::Rect& box, bool ask);
    // Takes the tiles the readers have read.
    void Collect();
    // Starts the screen tiles of `shown`; those before stand in for them while they are made
    // when `backdrop`.
    void Begin(const Shown& shown, bool backdrop);
    static Layout Place(const Shown& made, const SDL_Rect& area, const SDL_Rect& visible);
    // Draws the screen tiles of the size begun over `area`, making (`sharp` or rough) up to `budget`
    // of those missing (or rough, when `sharp`), first where the tiles before do not reach, and only
    // there unless `coveredToo`; false when one cannot be made.
    bool DrawTiles(const SDL_Rect& area, const SDL_Rect& visible, bool sharp, int budget, bool coveredToo);
    // Draws the overview stretched over `target` as far as it is `visible`, where the picture shows
    // at `area`.
    void DrawOverview(const SDL_Rect& area, const SDL_Rect& visible, const SDL_Rect& target);
    // The picture at half its size, its texture made when first asked for; null when it cannot be
    // made.
    SDL_Texture* Overview();
    // Keeps the largest need of a view drawn lately, which the bound follows.
    void NoteView(int width, int height);
    // Copies a screen tile's pixels to the screen in the colour and blend of the Draw under way.
    void Copy(const ScreenTile& tile, const SDL_Rect& target);
    static ScreenTile* Find(std::vector<ScreenTile>& tiles, int column, int row);
    // Makes (or makes again) a screen tile of the size begun; null when it cannot be made.
    ScreenTile* Make(ScreenTile* tile, int column, int row, int width, int height, bool sharp);
    bool Resample(Level& level, int x0, int y0, int width, int height, bool sharp, std::uint32_t* out,
                  int pitch);
    // The level's pixels of the rectangle (x0, y0)-(x1, y1), inclusive; null when a tile is missing.
    const std::uint32_t* Source(Level& level, int x0, int y0, int x1, int y1, int& pitch);
    TexturePtr TakeTexture();
    // A screen tile's texture could not be made or written: warns, and leaves the tiles for good.
    void TilesFailed();
    static void Samples(int start, int count, double step, int size, std::vector<Sample>& out);

    SDL_Renderer* _renderer;
    std::int64_t _maxPixels;
    std::size_t _memoryBound;  // asked for; raised to the need of the largest view drawn lately
    std::size_t _memoryCap;    // up to this
    SDL_Point _view{};         // the last view drawn, and its need
    std::size_t _viewNeed = 0;
    std::size_t _need = 0;        // the largest need of a view drawn since _needSince
    std::size_t _needBefore = 0;  // and in the kViewFrames before
    std::int64_t _needSince = 1;
    int _tilesRead = 0;
    int _tileSize = 0;  // of the level tiles
    bool _opaque = false;
    std::vector<Level> _levels;
    SurfacePtr _base;
    TexturePtr _whole;
    bool _wholeFailed = false;
    bool _tilesFailed = false;   // screen tiles cannot be made: drawn whole
    SurfacePtr _overviewPixels;  // until its texture is made
    TexturePtr _overview;
    SDL_Point _overviewSize{};
    Shown _shown;
    ui::Vec2 _lastSize;  // the size the last Draw showed
    SDL_Color _color{};  // of the Draw under way
    SDL_BlendMode _blend = SDL_BLENDMODE_NONE;
    std::vector<ScreenTile> _screenTiles;  // of _shown
    bool _complete = false;                // they covered the view last drawn
    Shown _backdrop;                       // stretched under screen tiles not made yet
    std::vector<ScreenTile> _backdropTiles;
    std::vector<std::pair<int, SDL_Rect>> _drawList;  // the screen tiles of a Draw and where
    std::vector<Hole> _holes;                         // where the backdrop or overview shows instead
    std::vector<TexturePtr> _spare;                   // screen tiles of a size no longer shown, to reuse
    std::vector<std::uint32_t> _gathered;             // level pixels that cross tile edges
    std::vector<Sample> _columns;  // where a screen tile's columns and rows sample the level
    std::vector<Sample> _rows;
    std::vector<std::uint32_t> _mixedRow;  // two level rows mixed
    std::vector<int> _nearest;             // the level column nearest to each column of a rough tile
    std::unique_ptr<Reader> _reader;
    std::int64_t _frame = 1;
    std::int64_t _drawnFrame = 0;  // the frame of the last Draw
    int _levelDrawn = 0;
    int _levelWanted = 0;  // by the last frame: the level drawn once its tiles are read
    bool _pending = false;
    int _tilesDrawn = 0;
    int _roughTiles = 0;
    int _tilesMade = 0;
};

}  // namespace backends::sdl
