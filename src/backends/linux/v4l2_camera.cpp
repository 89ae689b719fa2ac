/*
 * Turns video capture devices into pictures with four bytes a pixel. devices() scans the device
 * nodes and remembers their paths and names; Open searches that list, so it finds nothing before
 * the first scan. Opening agrees on a format and maps the driver's buffers, Play queues them and
 * starts the stream, and Deliver lets each texture still in use copy a waiting frame and hand its
 * buffer back. A device that fails is closed, and its texture stays paused with the last picture.
 */
#include "backends/linux/v4l2_camera.h"

#include "platform/engine/log.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace backends::linux {
namespace {

constexpr int kDeviceCount = 64;
// A request, not a promise: the driver may grant another number, and OpenDevice maps as many as it
// reports back.
constexpr unsigned kBufferCount = 4;

// Calls go through libv4l2, where the conversion to RGB happens; a plain ioctl would bypass it. A
// call interrupted by a signal is repeated, while other failures, EAGAIN among them, reach the
// caller in errno.
int Ioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do {
        result = v4l2_ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // the bytes of a UTF-8 name can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

// One opened camera. A descriptor of -1 means closed, and playing implies an open one. After a
// loss Play does nothing, so a camera that comes back needs a new Open.
class V4l2Camera::Texture : public devices::CameraTexture
{
public:
    Texture(std::string name, const V4l2CameraSettings& settings)
        : _name(std::move(name)), _mirrored(settings.mirrored), _rotation(settings.rotation)
    {}
    ~Texture() override { Close(); }

    bool OpenDevice(const std::string& path, int width, int height, int framesPerSecond)
    {
        // O_NONBLOCK is what makes VIDIOC_DQBUF in Take answer EAGAIN at once when no frame is
        // ready.
        _fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (_fd < 0) {
            return Fail("cannot open " + path);
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = unsigned(width);
        format.fmt.pix.height = unsigned(height);
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // A driver may succeed and still change what was asked for, so the pixel format is
        // compared again and the size is read back below instead of being taken from the
        // arguments.
        if (Ioctl(_fd, VIDIOC_S_FMT, &format) == -1 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
            return Fail("cannot deliver RGB pictures");
        }
        _width = int(format.fmt.pix.width);
        _height = int(format.fmt.pix.height);
        // Rows can be padded, so the stride may exceed three bytes a pixel. When the driver
        // reports none, the rows count as packed: 640 pixels give 1920 bytes.
        _stride = int(format.fmt.pix.bytesperline ? format.fmt.pix.bytesperline : format.fmt.pix.width * 3);
        v4l2_streamparm rate{};
        rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // This is the time of one frame as a fraction of a second, 1/30 for 30 frames. The lower
        // bound of 1 keeps out a zero denominator and negative rates that would turn into huge
        // unsigned ones.
        rate.parm.capture.timeperframe = {1, unsigned(std::max(framesPerSecond, 1))};
        Ioctl(_fd, VIDIOC_S_PARM, &rate);  // a camera with a fixed rate keeps its own

        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // Buffers are requested after the format is set, since their size follows from it.
        if (Ioctl(_fd, VIDIOC_REQBUFS, &request) == -1 || request.count == 0) {
            return Fail("cannot stream");
        }
        for (unsigned i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Ioctl(_fd, VIDIOC_QUERYBUF, &buffer) == -1) {
                return Fail("cannot stream");
            }
            // The offset is the driver's token for this buffer. Each mapping is recorded at once,
            // so that a failure on a later one unmaps those made before it.
            void* start =
                v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, _fd, buffer.m.offset);
            if (start == MAP_FAILED) {
                return Fail("cannot map its buffers");
            }
            _buffers.push_back({start, buffer.length});
        }
        return true;
    }

    void Play() override
    {
        if (_playing || _fd < 0) {
            return;
        }
        // All buffers are queued at each start, because stopping the stream takes them out of the
        // driver's queues; a resumed stream would otherwise have nothing to fill.
        for (unsigned i = 0; i < _buffers.size(); ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            Ioctl(_fd, VIDIOC_QBUF, &buffer);
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(_fd, VIDIOC_STREAMON, &type) == -1) {
            Lost();
            return;
        }
        _playing = true;
    }

    // The descriptor and the mappings stay, so Play can resume without opening the device again.
    void Pause() override
    {
        if (!_playing) {
            return;
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(_fd, VIDIOC_STREAMOFF, &type);
        _playing = false;
    }

    bool isPlaying() const override { return _playing; }
    bool videoVerticallyMirrored() const override { return _mirrored; }
    int videoRotationAngle() const override { return _rotation; }

    // The newest frame there is, without waiting.
    void Take()
    {
        if (!_playing) {
            return;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(_fd, VIDIOC_DQBUF, &buffer) == -1) {
            // EAGAIN is the normal case of no frame being ready yet; other errors count as a lost
            // camera.
            if (errno != EAGAIN) {
                Lost();
            }
            return;
        }
        // The last row may come without its padding. For 640x480 with a stride of 2048 at least
        // 2048 * 479 + 1920 = 982912 bytes are needed. A shorter frame is skipped and the old
        // picture stays.
        if (buffer.index < _buffers.size() &&
            buffer.bytesused >= unsigned(_stride * (_height - 1) + _width * 3)) {
            const auto* rgb = static_cast<const std::uint8_t*>(_buffers[buffer.index].start);
            std::span<std::uint32_t> pixels = frame().Replace(_width, _height);
            for (int y = 0; y < _height; ++y) {
                const std::uint8_t* row = rgb + static_cast<size_t>(y) * _stride;
                // Written byte by byte, so memory holds red, green, blue, alpha whatever the
                // machine's byte order. Pixel 2 is read from bytes 6 to 8 of its row and written
                // to bytes 8 to 11.
                auto* out = reinterpret_cast<std::uint8_t*>(pixels.data() + static_cast<size_t>(y) * _width);
                for (int x = 0; x < _width; ++x) {
                    out[4 * x] = row[3 * x];
                    out[4 * x + 1] = row[3 * x + 1];
                    out[4 * x + 2] = row[3 * x + 2];
                    out[4 * x + 3] = 255;
                }
            }
        }
        // Skipped frames are handed back too; otherwise the driver would soon run out of buffers.
        if (Ioctl(_fd, VIDIOC_QBUF, &buffer) == -1) {
            Lost();
        }
    }

private:
    struct Buffer
    {
        void* start;
        size_t length;
    };

    bool Fail(const std::string& what)
    {
        // Logged before Close, whose calls may change errno.
        engine::Log::Warning("camera {}: {}: {}", _name, what, std::strerror(errno));
        Close();
        return false;
    }

    // Unplugged or broken: the last picture stays, paused.
    void Lost()
    {
        engine::Log::Warning("camera {}: unplugged or not answering ({}); the picture stays paused", _name,
                             std::strerror(errno));
        Close();
    }

    // May run more than once: the cleared list and the -1 leave nothing to release when the
    // destructor calls it after a loss.
    void Close()
    {
        _playing = false;
        for (const Buffer& buffer : _buffers) {
            v4l2_munmap(buffer.start, buffer.length);
        }
        _buffers.clear();
        if (_fd >= 0) {
            v4l2_close(_fd);
            _fd = -1;
        }
    }

    std::string _name;
    bool _mirrored;
    int _rotation;
    int _fd = -1;
    int _width = 0;
    int _height = 0;
    int _stride = 0;
    bool _playing = false;
    std::vector<Buffer> _buffers;
};

V4l2Camera::V4l2Camera(V4l2CameraSettings settings, devices::CameraPermission permission)
    : PermittedCamera(std::move(permission)), _settings(std::move(settings))
{}

V4l2Camera::~V4l2Camera() = default;

std::vector<V4l2Camera::Found> V4l2Camera::Scan(const V4l2CameraSettings& settings)
{
    std::vector<Found> found;
    for (int i = 0; i < kDeviceCount; ++i) {
        const std::string path = settings.devicePattern + std::to_string(i);
        std::error_code error;
        // Gaps in the numbering do not end the scan, as video0 and video2 can exist without
        // video1.
        if (!std::filesystem::exists(path, error)) {
            continue;
        }
        const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        v4l2_capability caps{};
        if (Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
            // The general capabilities cover the whole device, device_caps just this node. A
            // webcam's metadata node can thus report capture in the first but not in the second.
            const unsigned kinds =
                (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
            // Streaming is required as well, because OpenDevice works with mapped buffers only.
            if ((kinds & V4L2_CAP_VIDEO_CAPTURE) && (kinds & V4L2_CAP_STREAMING)) {
                found.push_back({path, reinterpret_cast<const char*>(caps.card)});
            }
        }
        v4l2_close(fd);
    }
    return found;
}

bool V4l2Camera::AnyDevice(const V4l2CameraSettings& settings)
{
    return !Scan(settings).empty();
}

std::vector<devices::CameraDevice> V4l2Camera::devices()
{
    _found = Scan(_settings);
    std::vector<devices::CameraDevice> list;
    for (const Found& device : _found) {
        // Configured names must match exactly, whereas "front" is found anywhere in the name in
        // any case, as in "USB Front Camera".
        const bool named = std::find(_settings.frontFacing.begin(), _settings.frontFacing.end(),
                                     device.name) != _settings.frontFacing.end();
        list.push_back({device.name, named || Lower(device.name).find("front") != std::string::npos});
    }
    return list;
}

std::shared_ptr<devices::CameraTexture> V4l2Camera::Open(const devices::CameraDevice& device, int width,
                                                         int height, int framesPerSecond)
{
    auto found =
        std::find_if(_found.begin(), _found.end(), [&](const Found& f) { return f.name == device.name; });
    if (found == _found.end()) {
        engine::Log::Warning("camera {}: not found", device.name);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(device.name, _settings);
    if (!texture->OpenDevice(found->path, width, height, framesPerSecond)) {
        return nullptr;
    }
    // Held weakly: when the caller drops its last pointer, the texture's destructor closes the
    // camera.
    _open.push_back(texture);
    return texture;
}

void V4l2Camera::Deliver()
{
    // Dropped textures are removed first, because the loop below uses lock() without a null check.
    std::erase_if(_open, [](const auto& texture) { return texture.expired(); });
    for (const auto& weak : _open) {
        weak.lock()->Take();
    }
}

}  // namespace backends::linux
