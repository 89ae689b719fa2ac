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
// screen one to one: a pan costs copies, not scaling. Only tiles on the screen are made and drawn;
// level tiles are read when first needed. Both are kept while a memory bound allows, the least
// recently drawn dropped first. Needs the renderer alive; main thread only.
class TiledPicture
{
public:
    // Tiles of the size shown on the screen, in pixels a side.
    static constexpr int kScreenTile = 256;
    // What the tiles and levels of one picture may hold at once, beyond what one frame needs.
    static constexpr std::size_t kDefaultMemoryBound = 64u << 20;

    // The levels listed in `folder`/tiles.json over `base`, the picture's own pixels (`opaque`
    // when none is see-through); an error
    // naming the file for a bad list (tiles above `maxPixels` among them).
    static engine::Result<std::unique_ptr<TiledPicture>> Open(SDL_Renderer* renderer,
                                                              const std::string& folder, SurfacePtr base,
                                                              bool opaque, std::int64_t maxPixels,
                                                              std::size_t memoryBound = kDefaultMemoryBound);
    ~TiledPicture();

    // Draws the picture stretched over the upright box (0,0)-(w,h) of `toScreen` in `color` (tint
    // and opacity), as far as it lies within `clip`.
    void Draw(const ui::Affine& toScreen, float w, float h, SDL_Color color, const SDL_Rect& clip);
    // The whole picture as one texture, for drawing it other than upright and stretched; made when
    // first asked for. Null when it cannot be made.
    SDL_Texture* Whole();
    // Drops what no frame drew lately beyond the memory bound; once per drawn frame.
    void EndFrame();

    // At most this many level tiles are read in a frame (0: no limit); until the screen's are read,
    // it shows from the sharpest level whose tiles are read. A window sets it so that a zoom
    // needing a new level does not stop the frames while the tiles are read.
    void SetReadBudget(int tilesPerFrame) { _readBudget = tilesPerFrame; }
    // Whether the last frame drew from a level below the one its zoom needs, for want of tiles
    // not yet read: a later frame draws it sharper.
    bool pending() const { return _pending; }
    // Which level the last frame drew from: 0 for the picture itself, then the larger levels in
    // order of size.
    int levelDrawn() const { return _levelDrawn; }
    // Screen tiles drawn since the last EndFrame.
    int tilesDrawn() const { return _tilesDrawn; }
    // Bytes of pixels held: the picture's own (and its whole texture once made), level tiles read
    // and screen tiles made.
    std::size_t bytes() const;

private:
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
        bool broken = false;             // a tile did not read: the level is not used again
    };
    struct ScreenTile
    {
        TexturePtr texture;
        int column = 0;
        int row = 0;
        std::int64_t used = 0;
    };
    // The screen size a set of screen tiles was made for.
    struct Shown
    {
        int level = -1;
        float width = 0;
        float height = 0;
        bool operator==(const Shown&) const = default;
    };

    TiledPicture(SDL_Renderer* renderer, std::int64_t maxPixels, std::size_t memoryBound)
        : _renderer(renderer), _maxPixels(maxPixels), _memoryBound(memoryBound)
    {}

    int LevelFor(float density) const;
    // The sharpest level up to `want` whose tiles under the screen tiles `tiles` (columns x to w,
    // rows y to h) of the picture shown at `area` are read, reading those of `want` as the budget
    // allows.
    int ReadyLevel(int want, const SDL_Rect& tiles, const SDL_Rect& area, const ui::Rect& box);
    const ScreenTile* Tile(int column, int row, int width, int height);
    bool Resample(Level& level, int x0, int y0, int width, int height, std::uint32_t* out, int pitch);
    // The level's pixels of the rectangle (x0, y0)-(x1, y1), inclusive; null when a tile is missing.
    const std::uint32_t* Source(Level& level, int x0, int y0, int x1, int y1, int& pitch);
    SDL_Surface* LevelTile(Level& level, int column, int row);
    TexturePtr TakeTexture();

    SDL_Renderer* _renderer;
    std::int64_t _maxPixels;
    std::size_t _memoryBound;
    int _tileSize = 0;  // of the level tiles
    bool _opaque = false;
    std::vector<Level> _levels;
    SurfacePtr _base;
    TexturePtr _whole;
    Shown _shown;
    std::vector<ScreenTile> _screenTiles;  // of _shown
    std::vector<TexturePtr> _spare;        // screen tiles of a size no longer shown, to reuse
    std::vector<std::uint32_t> _gathered;  // level pixels that cross tile edges
    // Where an output pixel samples a row or column of level pixels: the two nearest.
    struct Sample
    {
        int first;
        int second;
        std::uint32_t weight;  // of the second, 0-256
    };
    static void Samples(int start, int count, double step, int size, std::vector<Sample>& out);
    std::vector<Sample> _columns;  // where a screen tile's columns and rows sample the level
    std::vector<Sample> _rows;
    std::vector<std::uint32_t> _mixedRow;  // two level rows mixed
    std::int64_t _frame = 1;
    int _levelDrawn = 0;
    int _readBudget = 0;
    int _readThisFrame = 0;
    bool _pending = false;
    int _tilesDrawn = 0;
};

}  // namespace backends::sdl
