#pragma once

#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/worker_threads.h"
#include "platform/engine/result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backends::sdl {

class TiledPicture;

struct Picture
{
    TexturePtr texture;  // none for a picture with tiles
    int width = 0;
    int height = 0;
    bool opaque = false;  // no pixel is see-through
    // Its number in the cache that loaded it, 1 up; 0 for a picture of no cache.
    std::uint32_t handle = 0;
    // Sharper levels of a big picture (see TiledPicture), when it has them.
    std::shared_ptr<TiledPicture> tiled;

    // The texture of the whole picture (of a tiled one made when first asked for).
    SDL_Texture* Whole() const;
};

// Pictures with more pixels than this are refused before they are decoded: 4096 x 4096 pixels
// take 64 MB as a texture, and a garden's map (2400 x 2030) fits well within.
constexpr std::int64_t kDefaultMaxPicturePixels = 4096LL * 4096;

// A texture of the surface's pixels, blended and scaled smoothly.
TexturePtr WholeTexture(SDL_Renderer* renderer, SDL_Surface& surface);

// What a picture file's header says, read without decoding it.
struct PictureHeader
{
    enum class Format
    {
        Png,
        Jpeg
    };
    Format format;
    int width = 0;
    int height = 0;

    std::int64_t pixels() const { return std::int64_t(width) * height; }
};

// The header of a PNG or JPEG file; an error for a file of another kind, one cut short before its
// size, or one of no pixels.
engine::Result<PictureHeader> ReadPictureHeader(const std::string& file);

// What the app would refuse or show broken in a picture file, decoding it (pictures of up to
// `maxPixels` only): a bad header, too many pixels, data that does not decode, a JPEG cut short.
// Nothing for a sound picture. Needs SdlLibraries alive.
std::optional<std::string> CheckPictureFile(const std::string& file, std::int64_t maxPixels);

// Pictures by resource path, each loaded once. A resource path names a PNG or JPEG file under
// one of the picture folders, with or without its extension ("thumbs/rose_thumb" finds
// thumbs/rose_thumb.jpg); the first folder that has it wins. A picture of more than `maxPixels`
// is not decoded. A picture FILE.png with a folder FILE.tiles beside it gets that folder's levels
// (see TiledPicture). Needs the renderer and SdlLibraries alive; main thread only.
class PictureCache
{
public:
    PictureCache(SDL_Renderer* renderer, std::vector<std::string> folders,
                 std::int64_t maxPixels = kDefaultMaxPicturePixels)
        : _renderer(renderer), _folders(std::move(folders)), _maxPixels(maxPixels)
    {}
    // The app's picture folders: the assets folder itself, then the garden's photos.
    static std::vector<std::string> AssetFolders(const std::string& assetsRoot);

    // The picture, or null when there is none at that path or it is refused: the first miss of a
    // path is one warning, later ones are silent. Valid while the cache lives.
    const Picture* Get(std::string_view path);
    // The picture of a handle this cache gave (Picture::handle, also of a path without a picture),
    // without a lookup by path; null for none.
    const Picture* Get(std::uint32_t handle) const
    {
        const Picture* picture = handle > 0 && handle <= _byHandle.size() ? _byHandle[handle - 1] : nullptr;
        return picture && (picture->texture || picture->tiled) ? picture : nullptr;
    }
    // The handle of the path's entry (made when new), with or without a picture.
    std::uint32_t HandleOf(std::string_view path);
    // Starts decoding the picture at `path` on one of the cache's worker threads, so that its
    // first Get finds it decoded (or waits for the rest); nothing when it is loaded or being
    // decoded already. A path that names no readable picture of allowed size is left to Get,
    // which reports it, and so is every path when no worker thread can start.
    void Prefetch(std::string_view path);
    // Lets the tiled pictures drop what no frame drew lately; once per drawn frame.
    void EndFrame();
    // Whether a tiled picture the last frame drew would show sharper drawn again (see
    // TiledPicture::WantsDrawing).
    bool Pending() const;
    // Told the file each time a picture file is decoded, on the thread that decoded it (tests
    // count decodes by it). Set before the first Prefetch or Get.
    using DecodeObserver = std::function<void(const std::string& file)>;
    void SetDecodeObserver(DecodeObserver observer) { _decodeObserver = std::move(observer); }

private:
    // The file a resource path names, or empty when none exists.
    std::string FileOf(std::string_view path) const;
    Picture Load(const std::string& path);

    // A picture decoded (on a worker thread when prefetched), or why it did not decode.
    struct Decoded
    {
        SurfacePtr surface;
        std::string error;
        bool opaque = false;
        // Its levels, when it has a tiles folder, or why they are not used.
        std::unique_ptr<TiledPicture> tiled;
        std::string tilesError;
    };
    Decoded Decode(const std::string& file, const PictureHeader& header) const;

    SDL_Renderer* _renderer;
    std::vector<std::string> _folders;
    std::int64_t _maxPixels;
    std::map<std::string, Picture, std::less<>> _pictures;  // a miss is kept as an empty picture
    std::vector<const Picture*> _byHandle;                  // the entries of _pictures, by handle - 1
    std::vector<TiledPicture*> _tiled;
    DecodeObserver _decodeObserver;
    // A prefetched picture being decoded, with the file Prefetch found for it.
    struct Decoding
    {
        std::string file;
        std::future<Decoded> decoded;
        std::uint64_t order = 0;                     // the how-manieth prefetch it was
        std::shared_ptr<std::atomic<bool>> dropped;  // a decode dropped before it started is not made
    };
    // Prefetched pictures being decoded, until their Load takes them. A prefetch is a guess (a
    // drawer's photos may never be viewed), so only the latest are kept: a full photo decoded
    // takes megabytes.
    static constexpr std::size_t kPrefetchesKept = 24;
    std::map<std::string, Decoding, std::less<>> _decoding;
    std::uint64_t _prefetches = 0;
    // Two decoders beside the frame, like the tiles' readers. Last, so that a cache going drops
    // the decodes not started and waits for the others before anything they use goes.
    static constexpr int kDecoders = 2;
    static constexpr int kDecoderNiceness = 10;
    WorkerThreads _decoders{kDecoders, kDecoderNiceness};
};

}  // namespace backends::sdl
