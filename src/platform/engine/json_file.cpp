#include "platform/engine/json_file.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// A minimal scanner over JSON text that can skip values and walk into objects and arrays.
// It only runs on text that nlohmann::json has already accepted.
class JsonScanner
{
public:
    explicit JsonScanner(std::string_view text) : _text(text) {}

    size_t pos() const { return _pos; }

    void SkipSpace()
    {
        while (_pos < _text.size() &&
               (_text[_pos] == ' ' || _text[_pos] == '\n' || _text[_pos] == '\r' || _text[_pos] == '\t')) {
            ++_pos;
        }
    }

    char Peek()
    {
        SkipSpace();
        return _pos < _text.size() ? _text[_pos] : '\0';
    }

    std::string ReadString()
    {
        std::string out;
        ++_pos;  // opening quote
        while (_pos < _text.size() && _text[_pos] != '"') {
            if (_text[_pos] == '\\' && _pos + 1 < _text.size()) {
                out += DecodeEscape();
                continue;
            }
            out += _text[_pos++];
        }
        ++_pos;  // closing quote
        return out;
    }

    void SkipValue()
    {
        char c = Peek();
        if (c == '"') {
            ReadString();
        } else if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            ++_pos;
            while (Peek() != close && _pos < _text.size()) {
                if (c == '{') {
                    ReadString();
                    Peek();
                    ++_pos;  // ':'
                }
                SkipMember();
            }
            ++_pos;
        } else {
            while (_pos < _text.size() &&
                   std::string_view(",}] \n\r\t").find(_text[_pos]) == std::string_view::npos) {
                ++_pos;
            }
        }
    }

    // Skips the value at the cursor and the comma after it, if any.
    void SkipMember()
    {
        SkipValue();
        if (Peek() == ',') {
            ++_pos;
        }
    }

    // Moves to the value of `key` in the object at the cursor; false (cursor unchanged) if absent.
    bool EnterKey(const std::string& key)
    {
        size_t start = _pos;
        if (Peek() != '{') {
            return false;
        }
        ++_pos;
        while (Peek() == '"') {
            std::string name = ReadString();
            Peek();
            ++_pos;  // ':'
            if (name == key) {
                Peek();
                return true;
            }
            SkipMember();
        }
        _pos = start;
        return false;
    }

    // Moves to element `index` of the array at the cursor; false (cursor unchanged) if absent.
    bool EnterIndex(size_t index)
    {
        size_t start = _pos;
        if (Peek() != '[') {
            return false;
        }
        ++_pos;
        for (size_t i = 0; Peek() != ']' && _pos < _text.size(); ++i) {
            if (i == index) {
                return true;
            }
            SkipMember();
        }
        _pos = start;
        return false;
    }

private:
    std::string DecodeEscape()
    {
        char e = _text[_pos + 1];
        _pos += 2;
        switch (e) {
            case 'n':
                return "\n";
            case 't':
                return "\t";
            case 'r':
                return "\r";
            case 'b':
                return "\b";
            case 'f':
                return "\f";
            case 'u': {
                // Keys that need \u escapes are rare; keep the raw form so it still compares unequal
                // rather than guessing an encoding.
                std::string raw = "\\u" + std::string(_text.substr(_pos, 4));
                _pos += 4;
                return raw;
            }
            default:
                return std::string(1, e);
        }
    }

    std::string_view _text;
    size_t _pos = 0;
};

bool IsIndex(const std::string& token)
{
    return !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

TextPosition PositionOfOffset(std::string_view text, size_t offset)
{
    TextPosition position;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

size_t OffsetOfPointer(std::string_view text, const Json::json_pointer& pointer)
{
    JsonScanner scanner(text);
    scanner.SkipSpace();
    std::vector<std::string> tokens;
    for (auto p = pointer; !p.empty(); p = p.parent_pointer()) {
        tokens.insert(tokens.begin(), p.back());
    }
    for (const auto& token : tokens) {
        bool entered = scanner.Peek() == '[' && IsIndex(token) ? scanner.EnterIndex(std::stoul(token))
                                                               : scanner.EnterKey(token);
        if (!entered) {
            break;
        }
    }
    scanner.SkipSpace();
    return scanner.pos();
}

Result<JsonFile> JsonFile::Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Error{"cannot open file", path};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(path, text.str());
}

Result<JsonFile> JsonFile::Parse(std::string path, std::string text)
{
    JsonFile file;
    file._path = std::move(path);
    file._text = std::move(text);
    try {
        file._json = Json::parse(file._text);
    } catch (const Json::parse_error& e) {
        // nlohmann reports the byte after the offending one; point at the offending byte.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        auto at = PositionOfOffset(file._text, offset);
        std::string message = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
        if (auto colon = message.find(": "); colon != std::string::npos) {
            message = message.substr(colon + 2);
        }
        return Error{"malformed JSON: " + message,
                     file._path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column)};
    }
    return file;
}

std::string JsonFile::Where(const Json::json_pointer& pointer) const
{
    auto at = PositionOfOffset(_text, OffsetOfPointer(_text, pointer));
    return _path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

}  // namespace engine
