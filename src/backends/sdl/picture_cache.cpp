/*
 * Turns resource paths into pictures ready to draw, decoding each file's header first so that an
 * oversized one costs only a few bytes of reading. HandleOf is the one door into the cache: on a
 * new path it calls Load, which takes over a decode begun by Prefetch or makes its own with
 * Decode. Decode makes no whole texture and shares no result until it returns; Load makes the
 * texture, or keeps the tiles instead. Failures are stored too, as entries without a texture or
 * tiles. CheckPictureFile runs the same header and decode steps outside the cache.
 */
#include "backends/sdl/picture_cache.h"

#include "backends/sdl/tiled_picture.h"
#include "platform/engine/log.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace backends::sdl {
namespace {

// A surface can be see-through in three ways: an alpha channel in its format, a colour key, or a
// palette entry whose alpha is below 255. One such palette entry is enough, even if no pixel uses
// it.
bool IsOpaque(SDL_Surface& surface)
{
    if (SDL_ISPIXELFORMAT_ALPHA(surface.format->format) || SDL_HasColorKey(&surface)) {
        return false;
    }
    if (const SDL_Palette* palette = surface.format->palette) {
        for (int i = 0; i < palette->ncolors; ++i) {
            if (palette->colors[i].a != 255) {
                return false;
            }
        }
    }
    return true;
}

// Big-endian numbers of a header.
std::uint32_t Big32(const unsigned char* bytes)
{
    // Each byte is widened before its shift: 0x89 << 24 would not fit a signed int. Bytes 00 00 09
    // 60 give 9 * 256 + 96 = 2400.
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           bytes[3];
}
int Big16(const unsigned char* bytes)
{
    return bytes[0] << 8 | bytes[1];
}

// The size in the first frame header (SOF) of a JPEG, walking its segments from after the start
// marker; none when the scan or the end comes first, or the file ends.
std::optional<std::pair<int, int>> JpegSize(std::istream& in)
{
    while (true) {
        int byte = in.get();
        // Skips to the next 0xFF. At the end of the file get() keeps returning EOF, so the marker
        // read below is EOF too and the walk ends.
        while (byte != EOF && byte != 0xFF) {
            byte = in.get();
        }
        int marker = in.get();
        // A marker may be preceded by any number of 0xFF fill bytes; the first other byte is its
        // code.
        while (marker == 0xFF) {
            marker = in.get();
        }
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) {
            return std::nullopt;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            continue;  // markers without a segment
        }
        unsigned char length[2];
        // The length counts its own two bytes, so less than 2 is malformed and would move the walk
        // backwards.
        if (!in.read(reinterpret_cast<char*>(length), 2) || Big16(length) < 2) {
            return std::nullopt;
        }
        // C4, C8 and CC lie in the range of the frame headers but are not frames; reading a size
        // from them would give nonsense.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            unsigned char sof[5];  // precision, height, width
            if (!in.read(reinterpret_cast<char*>(sof), 5)) {
                return std::nullopt;
            }
            // The file stores height before width; the pair is width first.
            return std::pair{Big16(sof + 3), Big16(sof + 1)};
        }
        // Two bytes of the segment are already read: a length of 16 leaves 14 to skip.
        in.seekg(Big16(length) - 2, std::ios::cur);
    }
}

// Whether a JPEG file ends with its end marker (a little padding after it is allowed).
bool HasJpegEnd(const std::string& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 32);
    std::array<char, 32> bytes{};
    in.seekg(size - tail);
    in.read(bytes.data(), tail);
    // Searches backwards for the pair FF D9 in the last 32 bytes, or in the whole file when it is
    // shorter. Stopping at i = 1 keeps bytes[i - 1] inside the array.
    for (std::streamoff i = tail - 1; i > 0; --i) {
        if (static_cast<unsigned char>(bytes[i - 1]) == 0xFF &&
            static_cast<unsigned char>(bytes[i]) == 0xD9) {
            return true;
        }
    }
    return false;
}

const char* TypeName(PictureHeader::Format format)
{
    return format == PictureHeader::Format::Png ? "PNG" : "JPG";
}

std::string TooBig(const PictureHeader& header, std::int64_t maxPixels)
{
    return fmt::format("{} x {} pixels is more than the {} a picture may have (setting \"maxPicturePixels\")",
                       header.width, header.height, maxPixels);
}

// Decodes a file whose header was read, as the kind the header says.
SurfacePtr DecodeFile(const std::string& file, const PictureHeader& header)
{
    // The 1 hands the opened file to SDL_image, which closes it whether or not the decode
    // succeeds.
    return SurfacePtr(IMG_LoadTyped_RW(SDL_RWFromFile(file.c_str(), "rb"), 1, TypeName(header.format)));
}

}  // namespace

// Null when SDL cannot make the texture; SDL_GetError then tells why, and the caller must check.
TexturePtr WholeTexture(SDL_Renderer* renderer, SDL_Surface& surface)
{
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer, &surface));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
    return texture;
}

SDL_Texture* Picture::Whole() const
{
    // A tiled picture has no texture of its own, so the request goes to its tiles' owner.
    return tiled ? tiled->Whole() : texture.get();
}

engine::Result<PictureHeader> ReadPictureHeader(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return engine::Error{"cannot open the picture", file};
    }
    // 24 bytes reach just past a PNG's size: 8 of signature, 4 of chunk length, 4 of "IHDR", then
    // 4 each of width and height.
    unsigned char start[24] = {};
    in.read(reinterpret_cast<char*>(start), sizeof start);
    const std::streamsize read = in.gcount();
    std::optional<PictureHeader> header;
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (read >= 8 && std::memcmp(start, kPng, 8) == 0) {
        if (read < 24 || std::memcmp(start + 12, "IHDR", 4) != 0) {
            return engine::Error{"a PNG picture cut short before its size", file};
        }
        const std::uint32_t width = Big32(start + 16), height = Big32(start + 20);
        // The sizes are unsigned in the file but int in PictureHeader; a larger value would turn
        // negative in the cast below.
        if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
            return engine::Error{"a PNG picture with a size beyond any picture", file};
        }
        header = PictureHeader{PictureHeader::Format::Png, int(width), int(height)};
    } else if (read >= 2 && start[0] == 0xFF && start[1] == 0xD8) {
        // A file shorter than 24 bytes has left the stream failed, and the seek would do nothing
        // without this. The walk then starts right after the two-byte start marker.
        in.clear();
        in.seekg(2);
        const auto size = JpegSize(in);
        if (!size) {
            return engine::Error{"a JPEG picture cut short before its size", file};
        }
        header = PictureHeader{PictureHeader::Format::Jpeg, size->first, size->second};
    } else {
        return engine::Error{read == 0 ? "an empty file, not a picture" : "not a PNG or JPEG picture", file};
    }
    if (header->width <= 0 || header->height <= 0) {
        return engine::Error{"a picture of no pixels", file};
    }
    return *header;
}

std::optional<std::string> CheckPictureFile(const std::string& file, std::int64_t maxPixels)
{
    const auto header = ReadPictureHeader(file);
    if (!header) {
        return header.error().message;
    }
    // Exactly maxPixels is still allowed: with a limit of 16777216, 4096 x 4096 passes and 4097 x
    // 4096 does not.
    if (header->pixels() > maxPixels) {
        return TooBig(header.value(), maxPixels);
    }
    if (!DecodeFile(file, header.value())) {
        return fmt::format("the picture does not decode: {}", IMG_GetError());
    }
    // Checked apart from the decode, which can succeed on a JPEG whose data stops early.
    if (header->format == PictureHeader::Format::Jpeg && !HasJpegEnd(file)) {
        return "a JPEG picture cut short: it shows grey where its data is missing";
    }
    return std::nullopt;
}

const Picture* PictureCache::Get(std::string_view path)
{
    return Get(HandleOf(path));
}

// Loads on the first request only; a miss gets an entry and a handle as well, so its file is not
// looked for again. The pointers kept in _byHandle and _tiled rely on std::map leaving its entries
// in place and on no entry being erased.
std::uint32_t PictureCache::HandleOf(std::string_view path)
{
    auto it = _pictures.find(path);
    if (it == _pictures.end()) {
        it = _pictures.emplace(std::string(path), Load(std::string(path))).first;
        _byHandle.push_back(&it->second);
        // Taken after the push, so the first picture gets handle 1 and sits at index 0; 0 stays
        // free for "no cache".
        it->second.handle = static_cast<std::uint32_t>(_byHandle.size());
        if (it->second.tiled) {
            _tiled.push_back(it->second.tiled.get());
        }
    }
    return it->second.handle;
}

void PictureCache::EndFrame()
{
    for (TiledPicture* tiled : _tiled) {
        tiled->EndFrame();
    }
}

bool PictureCache::Pending() const
{
    return std::any_of(_tiled.begin(), _tiled.end(),
                       [](const TiledPicture* tiled) { return tiled->WantsDrawing(); });
}

std::vector<std::string> PictureCache::AssetFolders(const std::string& assetsRoot)
{
    return {assetsRoot, (std::filesystem::path(assetsRoot) / "garden/photos").string()};
}

std::string PictureCache::FileOf(std::string_view path) const
{
    namespace fs = std::filesystem;
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    for (const std::string& folder : _folders) {
        // Within a folder the exact name is tried before the extensions, and all of them before
        // the next folder. The error argument makes a failed lookup count as "no file" instead of
        // throwing.
        fs::path base = fs::path(folder) / fs::path(path);
        if (fs::is_regular_file(base, error)) {
            return base.string();
        }
        for (const char* extension : {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"}) {
            fs::path candidate = base;
            // Appends to the name rather than replacing an ending: "rose.small" becomes
            // "rose.small.png".
            candidate += extension;
            if (fs::is_regular_file(candidate, error)) {
                return candidate.string();
            }
        }
    }
    return {};
}

void PictureCache::Prefetch(std::string_view path)
{
    if (path.empty() || _pictures.count(path) || _decoding.count(path)) {
        return;
    }
    const std::string file = FileOf(path);
    if (file.empty()) {
        return;
    }
    const auto header = ReadPictureHeader(file);
    if (!header || header->pixels() > _maxPixels) {
        return;
    }
    // SDL_image's decoders may run on any thread; its error text is the thread's own.
    auto decode = std::make_shared<std::packaged_task<Decoded()>>(
        [this, file, header = header.value()] { return Decode(file, header); });
    // Taken before the task is posted. The task sits behind a shared pointer because a
    // packaged_task cannot be copied, which a lambda holding it by value would inherit.
    std::future<Decoded> decoded = decode->get_future();
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    if (!_decoders.Post([decode, dropped] {
            if (!dropped->load()) {
                (*decode)();
            }
        })) {
        // Nothing has been entered in _decoding yet, so a later Load decodes the picture itself.
        return;
    }
    _decoding.emplace(std::string(path), Decoding{file, std::move(decoded), ++_prefetches, dropped});
    // The 25th waiting prefetch pushes out the one with the lowest order, which cannot be the one
    // just added. The flag is set before the erase, while the entry still exists.
    if (_decoding.size() > kPrefetchesKept) {
        const auto oldest =
            std::min_element(_decoding.begin(), _decoding.end(),
                             [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        oldest->second.dropped->store(true);
        _decoding.erase(oldest);  // a decode under way ends unseen; Get decodes the picture if asked
    }
}

// The picture's pixels and, when a tiles folder is beside it, its levels (the list read, the pixels
// converted for them): all on a worker thread when prefetched, so no frame waits for them.
PictureCache::Decoded PictureCache::Decode(const std::string& file, const PictureHeader& header) const
{
    Decoded decoded;
    decoded.surface = DecodeFile(file, header);
    // Copied here, on the decoding thread, because SDL keeps its error text per thread and Load
    // may run on another.
    decoded.error = decoded.surface ? "" : IMG_GetError();
    if (_decodeObserver) {
        _decodeObserver(file);
    }
    if (!decoded.surface) {
        return decoded;
    }
    decoded.opaque = IsOpaque(*decoded.surface);
    std::filesystem::path tiles = file;
    // "photos/map.png" looks for the folder "photos/map.tiles".
    tiles.replace_extension(".tiles");
    if (std::error_code error; std::filesystem::is_directory(tiles, error)) {
        // The tiles get a converted copy; the decoded surface stays, since Load takes the size
        // from it and falls back to it when the tiles do not open.
        SurfacePtr pixels(SDL_ConvertSurfaceFormat(decoded.surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        auto tiled =
            TiledPicture::Open(_renderer, tiles.string(), std::move(pixels), decoded.opaque, _maxPixels);
        if (tiled) {
            decoded.tiled = std::move(tiled.value());
        } else {
            decoded.tilesError = tiled.error().ToString();
        }
    }
    return decoded;
}

Picture PictureCache::Load(const std::string& path)
{
    Picture picture;
    std::string file;
    Decoded decoded;
    // A prefetched picture's file was found, and its header read, by Prefetch.
    if (auto prefetched = _decoding.find(path); prefetched != _decoding.end()) {
        file = std::move(prefetched->second.file);
        // Waits if the worker has not finished. The result can be taken only once, so the entry
        // goes right after.
        decoded = prefetched->second.decoded.get();
        _decoding.erase(prefetched);
    } else {
        file = FileOf(path);
        if (file.empty()) {
            engine::Log::Warning("Missing picture \"{}\"", path);
            return picture;
        }
        // The header first, so that a picture too big for the screen's memory is never decoded.
        const auto header = ReadPictureHeader(file);
        if (!header) {
            engine::Log::Warning("Cannot read picture \"{}\": {}", file, header.error().message);
            return picture;
        }
        if (header->pixels() > _maxPixels) {
            engine::Log::Warning("Picture \"{}\" not shown: {}", file, TooBig(header.value(), _maxPixels));
            return picture;
        }
        decoded = Decode(file, header.value());
    }
    SurfacePtr surface = std::move(decoded.surface);
    if (!surface) {
        engine::Log::Warning("Cannot read picture \"{}\": {}", file, decoded.error);
        return picture;
    }
    picture.opaque = decoded.opaque;
    picture.width = surface->w;
    picture.height = surface->h;
    // A picture with tiles is drawn from them; its whole texture is made only if ever needed.
    if (decoded.tiled) {
        picture.tiled = std::move(decoded.tiled);
        return picture;
    }
    if (!decoded.tilesError.empty()) {
        engine::Log::Warning("Picture \"{}\" drawn without its tiles: {}", file, decoded.tilesError);
    }
    picture.texture = WholeTexture(_renderer, *surface);
    if (!picture.texture) {
        engine::Log::Warning("Cannot read picture \"{}\": {}", file, SDL_GetError());
        // An empty picture, not the one filled so far, so that a failed entry carries no size.
        return {};
    }
    return picture;
}

}  // namespace backends::sdl
