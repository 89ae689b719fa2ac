#include "platform/engine/json_file.h"

#include "platform/engine/hex_digit.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace engine {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The code unit of "\uXXXX" at `at` (the backslash), or -1.
long CodeUnitAt(std::string_view raw, size_t at)
{
    if (at + 6 > raw.size() || raw[at] != '\\' || raw[at + 1] != 'u') {
        return -1;
    }
    long unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = engine::HexDigit(raw[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text of a JSON string's contents (between its quotes) with its escapes decoded.
std::string DecodeString(std::string_view raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char e = raw[i + 1];
        if (e != 'u') {
            const char* from = "nrtbf";
            const char* to = "\n\r\t\b\f";
            const char* known = std::char_traits<char>::find(from, 5, e);
            out += known ? to[known - from] : e;
            ++i;
            continue;
        }
        long unit = CodeUnitAt(raw, i);
        if (unit < 0) {
            out += raw[i];
            continue;
        }
        i += 5;
        if (unit >= 0xD800 && unit < 0xDC00) {
            const long low = CodeUnitAt(raw, i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
        }
        AppendUtf8(out, static_cast<unsigned long>(unit));
    }
    return out;
}

// The reference tokens of a pointer, unescaped.
std::vector<std::string> TokensOf(const Json::json_pointer& pointer)
{
    std::vector<std::string> tokens;
    const std::string text = pointer.to_string();
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('/', at + 1), text.size());
        std::string token;
        for (size_t i = at + 1; i < end; ++i) {
            if (text[i] == '~' && i + 1 < end && (text[i + 1] == '0' || text[i + 1] == '1')) {
                token += text[++i] == '0' ? '~' : '/';
            } else {
                token += text[i];
            }
        }
        tokens.push_back(std::move(token));
        at = end;
    }
    return tokens;
}

// Every value of a JSON text with where it starts, read in one pass without recursion; the
// children of each array or object are kept in order, so a pointer is followed in steps.
// Safe on any text: what is no JSON gives some values, never a crash. Keeps offsets only, so it
// serves every copy of the same text.
class ValueIndex
{
public:
    explicit ValueIndex(std::string_view text) : _text(text)
    {
        Read();
        LinkChildren();
        _text = {};
    }

    size_t OffsetOf(std::string_view text, const Json::json_pointer& pointer) const
    {
        if (_values.empty()) {
            return std::min(text.find_first_not_of(" \n\r\t"), text.size());
        }
        std::uint32_t at = 0;
        for (const std::string& token : TokensOf(pointer)) {
            const auto child = Child(text, at, token);
            if (!child) {
                break;
            }
            at = *child;
        }
        return _values[at].offset;
    }

private:
    static constexpr std::uint32_t kNone = ~0u;

    struct Value
    {
        size_t offset;
        size_t keyOffset;  // a member's key, raw, between its quotes
        std::uint32_t keySize;
        std::uint32_t parent;
        char kind;  // the value's first character
    };

    void SkipSpace()
    {
        while (_pos < _text.size() && IsSpace(_text[_pos])) {
            ++_pos;
        }
    }

    // The raw contents of the string at the cursor, which moves past it.
    std::string_view ReadString()
    {
        const size_t start = ++_pos;
        while (_pos < _text.size() && _text[_pos] != '"') {
            _pos += _text[_pos] == '\\' ? 2 : 1;
        }
        _pos = std::min(_pos, _text.size());
        const std::string_view raw = _text.substr(start, _pos - start);
        _pos = std::min(_pos + 1, _text.size());
        return raw;
    }

    bool InObject(const std::vector<std::uint32_t>& open) const
    {
        return !open.empty() && _values[open.back()].kind == '{';
    }

    void Read()
    {
        if (_text.substr(0, 3) == "\xEF\xBB\xBF") {
            _pos = 3;  // a UTF-8 byte order mark, which the parser skips too
        }
        std::vector<std::uint32_t> open;  // the arrays and objects the cursor is in
        bool expectKey = false;
        std::string_view key = _text.substr(0, 0);  // empty, but in the text
        while (true) {
            SkipSpace();
            if (_pos >= _text.size() || _values.size() >= kNone - 1) {
                return;
            }
            const char c = _text[_pos];
            if (c == '}' || c == ']') {
                if (!open.empty()) {
                    open.pop_back();
                }
                expectKey = false;
                ++_pos;
            } else if (c == ',') {
                expectKey = InObject(open);
                ++_pos;
            } else if (expectKey) {
                if (c == '"') {
                    key = ReadString();
                    SkipSpace();
                    _pos += _pos < _text.size() && _text[_pos] == ':' ? 1 : 0;
                    expectKey = false;
                } else {
                    ++_pos;
                }
            } else {
                const auto index = static_cast<std::uint32_t>(_values.size());
                _values.push_back({_pos, static_cast<size_t>(key.data() - _text.data()),
                                   static_cast<std::uint32_t>(key.size()), open.empty() ? kNone : open.back(),
                                   c});
                key = _text.substr(0, 0);
                if (c == '{' || c == '[') {
                    open.push_back(index);
                    expectKey = c == '{';
                    ++_pos;
                } else if (c == '"') {
                    ReadString();
                } else {
                    do {
                        ++_pos;
                    } while (_pos < _text.size() && !IsSpace(_text[_pos]) &&
                             std::string_view(",:[]{}\"").find(_text[_pos]) == std::string_view::npos);
                }
            }
        }
    }

    // Children of value i are _children[_firstChild[i]] .. _children[_firstChild[i + 1] - 1].
    void LinkChildren()
    {
        _firstChild.assign(_values.size() + 1, 0);
        for (const Value& value : _values) {
            if (value.parent != kNone) {
                ++_firstChild[value.parent + 1];
            }
        }
        for (size_t i = 1; i < _firstChild.size(); ++i) {
            _firstChild[i] += _firstChild[i - 1];
        }
        _children.resize(_firstChild.back());
        std::vector<std::uint32_t> filled(_firstChild.begin(), _firstChild.end() - 1);
        for (std::uint32_t i = 0; i < _values.size(); ++i) {
            if (_values[i].parent != kNone) {
                _children[filled[_values[i].parent]++] = i;
            }
        }
    }

    // The child of an array by index or of an object by key (the last of equal keys, as the parser
    // keeps it).
    std::optional<std::uint32_t> Child(std::string_view text, std::uint32_t parent,
                                       const std::string& token) const
    {
        const std::uint32_t* first = _children.data() + _firstChild[parent];
        const std::uint32_t* last = _children.data() + _firstChild[parent + 1];
        if (_values[parent].kind == '[') {
            size_t index = 0;
            const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
            if (error != std::errc() || end != token.data() + token.size() || token.empty() ||
                index >= static_cast<size_t>(last - first)) {
                return std::nullopt;
            }
            return first[index];
        }
        for (const std::uint32_t* child = last; child != first; --child) {
            const Value& member = _values[child[-1]];
            const std::string_view key = text.substr(member.keyOffset, member.keySize);
            if (key.find('\\') == std::string_view::npos ? key == token : DecodeString(key) == token) {
                return child[-1];
            }
        }
        return std::nullopt;
    }

    std::string_view _text;  // while reading
    size_t _pos = 0;
    std::vector<Value> _values;  // in the order of the text
    std::vector<std::uint32_t> _firstChild;
    std::vector<std::uint32_t> _children;
};

// Offset of the bracket that opens nesting level `depth` (from 1), in text whose start a JSON parser
// has read that far.
size_t OffsetOfDepth(std::string_view text, int depth)
{
    int level = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
        } else if (c == '[' || c == '{') {
            if (++level == depth) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

// Builds the value as nlohmann's own parser does, but keeps where the first failure happened
// instead of throwing, and stops at nesting deeper than kMaxJsonDepth.
class Reader : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    explicit Reader(Json& root) : json_sax_dom_parser(root, false) {}

    bool start_object(std::size_t size) { return Deeper() && json_sax_dom_parser::start_object(size); }
    bool start_array(std::size_t size) { return Deeper() && json_sax_dom_parser::start_array(size); }
    bool end_object()
    {
        --_depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array()
    {
        --_depth;
        return json_sax_dom_parser::end_array();
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        // nlohmann places a syntax error after the offending byte, a number too big after the number.
        const bool number = std::is_same_v<Exception, nlohmann::detail::out_of_range>;
        const size_t back = number ? token.size() : 1;
        _failure = Failure{position >= back ? position - back : 0, Clean(error.what(), token)};
        return false;
    }

    struct Failure
    {
        size_t offset;
        std::string message;
    };
    // Set when the text was refused; without one, a false parse means the nesting was too deep.
    const std::optional<Failure>& failure() const { return _failure; }

private:
    bool Deeper() { return ++_depth <= kMaxJsonDepth; }

    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ... - invalid
    // literal; last read: 'TOKEN'; expected ..." and "[json.exception.out_of_range.406] number
    // overflow parsing 'TOKEN'" -> the readable part without the token: that is the file's own text
    // (a password's characters in a secrets file), and the position already says where.
    static std::string Clean(std::string message, const std::string& token)
    {
        if (auto close = message.find("] "); close != std::string::npos) {
            message = message.substr(close + 2);
        }
        if (message.rfind("parse error", 0) == 0) {
            if (auto colon = message.find(": "); colon != std::string::npos) {
                message = message.substr(colon + 2);
            }
        }
        for (const std::string& quoted : {"; last read: '" + token + "'", " parsing '" + token + "'"}) {
            if (auto at = message.rfind(quoted); at != std::string::npos) {
                message.erase(at, quoted.size());
            }
        }
        return message;
    }

    int _depth = 0;
    std::optional<Failure> _failure;
};

}  // namespace

struct JsonText::Locator
{
    explicit Locator(std::string_view text) : values(text), lines(text) {}

    ValueIndex values;
    LineIndex lines;
};

TextPosition PositionOfOffset(std::string_view text, size_t offset)
{
    return LineIndex(text.substr(0, std::min(offset, text.size()))).At(offset);
}

LineIndex::LineIndex(std::string_view text) : _starts{0}, _size(text.size())
{
    for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        _starts.push_back(i + 1);
    }
}

TextPosition LineIndex::At(size_t offset) const
{
    offset = std::min(offset, _size);
    const auto line = std::upper_bound(_starts.begin(), _starts.end(), offset) - 1;
    return {static_cast<int>(line - _starts.begin()) + 1, static_cast<int>(offset - *line) + 1};
}

size_t OffsetOfPointer(std::string_view text, const Json::json_pointer& pointer)
{
    return ValueIndex(text).OffsetOf(text, pointer);
}

namespace {

// Reads the whole file through `room(kept, size)`, which gives a place for `size` bytes that keeps
// the first `kept` bytes; the number of bytes read. A regular file is read in one piece into a
// place sized once; anything else (a pipe) in blocks.
template <class Room>
Result<size_t> ReadWholeFile(const std::string& path, Room room)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in) {
        return Error{"cannot open file", path};
    }
    struct stat info = {};
    const bool regular = fstat(fileno(in.get()), &info) == 0 && S_ISREG(info.st_mode);
    size_t size = 0;
    for (size_t block = regular ? static_cast<size_t>(info.st_size) + 1 : 65536;; block = size) {
        char* bytes = room(size, size + block);
        const size_t read = std::fread(bytes + size, 1, block, in.get());
        size += read;
        if (read < block) {
            break;
        }
    }
    if (std::ferror(in.get())) {
        return Error{"cannot read file", path};
    }
    return size;
}

}  // namespace

Result<std::string> ReadTextFile(const std::string& path, size_t spare)
{
    std::string text;
    const auto size = ReadWholeFile(path, [&](size_t, size_t room) {
        text.resize(room + spare);
        return text.data();
    });
    if (!size) {
        return size.error();
    }
    text.resize(size.value());  // keeps the capacity, and with it the spare bytes
    return text;
}

Result<std::string_view> FileBuffer::Read(const std::string& path, size_t spare)
{
    const auto size = ReadWholeFile(path, [&](size_t kept, size_t room) { return Room(kept, room + spare); });
    if (!size) {
        return size.error();
    }
    std::fill_n(_bytes.get() + size.value(), spare, '\0');
    return std::string_view(_bytes.get(), size.value());
}

char* FileBuffer::Room(size_t kept, size_t size)
{
    if (size > _capacity) {
        auto bigger = std::make_unique_for_overwrite<char[]>(size);
        std::copy_n(_bytes.get(), kept, bigger.get());
        _bytes = std::move(bigger);
        _capacity = size;
    }
    return _bytes.get();
}

Result<JsonFile> JsonFile::Read(const std::string& path)
{
    auto text = ReadTextFile(path);
    if (!text) {
        return text.error();
    }
    return Parse(path, std::move(text).value());
}

Result<JsonFile> JsonFile::Parse(std::string path, std::string text)
{
    JsonFile file(JsonText(std::move(path), std::move(text)));
    Reader reader(file._json);
    if (Json::sax_parse(file.text(), &reader)) {
        return file;
    }
    const auto failure = reader.failure().value_or(
        Reader::Failure{OffsetOfDepth(file.text(), kMaxJsonDepth + 1),
                        "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"});
    const auto at = PositionOfOffset(file.text(), failure.offset);
    return Error{"malformed JSON: " + failure.message,
                 file.path() + ":" + std::to_string(at.line) + ":" + std::to_string(at.column)};
}

const JsonText::Locator& JsonText::locator() const
{
    if (!_locator) {
        _locator = std::make_shared<const Locator>(_text);
    }
    return *_locator;
}

size_t JsonText::OffsetOf(const Json::json_pointer& pointer) const
{
    return locator().values.OffsetOf(_text, pointer);
}

std::string JsonText::Where(const Json::json_pointer& pointer) const
{
    const auto at = locator().lines.At(OffsetOf(pointer));
    return _path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

}  // namespace engine
