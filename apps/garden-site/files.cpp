// Files of the site: the style sheet, Debian's pdf.js viewer and the garden's PDF documents.
#include "garden-site/rest.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <sstream>

namespace site {

namespace {

// Keys carry the dot and are matched by exact case. Browsers refuse module scripts without a
// JavaScript type, so ".mjs" needs its entry.
const std::map<std::string, const char*> kTypes = {
    {".html", "text/html; charset=UTF-8"},
    {".css", "text/css"},
    {".js", "application/javascript"},
    {".mjs", "application/javascript"},
    {".map", "application/json"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".gif", "image/gif"},
    {".properties", "text/plain; charset=UTF-8"},
    {".ftl", "text/plain; charset=UTF-8"},
    {".bcmap", "application/octet-stream"},
    {".pfb", "application/octet-stream"},
    {".ttf", "font/ttf"},
};

// A site path below a folder as a relative path, or nothing when it could leave the folder: every
// segment must be a plain name (no "..", ".", empty segment, backslash or NUL).
std::optional<std::filesystem::path> SafeRelative(const std::string& path)
{
    // Splitting at '/' shows a leading or doubled slash as an empty segment: "/a" and "a//b" are
    // both refused. Since no segment holds a slash, the path built here stays relative.
    std::filesystem::path relative;
    std::istringstream segments(path);
    std::string segment;
    bool any = false;
    while (std::getline(segments, segment, '/')) {
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos ||
            segment.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        relative /= segment;
        any = true;
    }
    // A trailing slash gives no last empty segment in getline, so it is tested here. An empty path
    // leaves `any` false, which also keeps back() from being called on an empty string.
    if (!any || path.back() == '/') {
        return std::nullopt;
    }
    return relative;
}

void SendNotFound(httplib::Response& response)
{
    response.status = 404;  // the error handler writes the page
}

// Returns false without touching the response, so the caller can still turn it into a 404. The
// headers are set only after the file has been read.
bool SendFile(const std::filesystem::path& file, httplib::Response& response, const char* cache)
{
    // The error_code overload makes a missing or unreachable file a plain false instead of an
    // exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    auto type = kTypes.find(file.extension().string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // This catches a file that did not open. An empty file sets the fail bit on `content`, not on
    // `in`, so it is still sent, with an empty body.
    if (!in) {
        return false;
    }
    response.set_header("Cache-Control", cache);
    response.set_content(content.str(), type == kTypes.end() ? "application/octet-stream" : type->second);
    return true;
}

// The PDF of a site path such as "/data/quillo/terms.pdf", when the site has it.
std::optional<std::filesystem::path> DocumentFile(Site& site, const std::string& sitePath)
{
    const std::string prefix = "/data/quillo/";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (sitePath.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> relative = SafeRelative(sitePath.substr(prefix.size()));
    if (!relative || relative->extension() != ".pdf") {
        return std::nullopt;
    }
    // "/data/quillo/terms.pdf" loses its prefix and becomes "quillo/terms.pdf" below filesDir. The
    // extension test before it is by exact case, so "terms.PDF" gives nothing.
    std::filesystem::path file = site.options().filesDir / "quillo" / *relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

void Document(Site& site, const httplib::Request& request, httplib::Response& response)
{
    std::optional<std::filesystem::path> file = DocumentFile(site, request.path);
    // The file can disappear between the lookup and the read, so the result of SendFile counts
    // too.
    if (!file || !SendFile(*file, response, "public, max-age=3600")) {
        SendNotFound(response);
    }
}

void Viewer(Site& site, const httplib::Request& request, httplib::Response& response)
{
    // Group 1 of the route's pattern is the part after "/pdfjs/": "/pdfjs/web/viewer.html" gives
    // "web/viewer.html", the form the comparison below relies on.
    std::optional<std::filesystem::path> relative = SafeRelative(request.matches[1]);
    if (!relative) {
        SendNotFound(response);
        return;
    }
    // The viewer page itself shows only the site's own documents.
    if (*relative == "web/viewer.html" && request.has_param("file") &&
        !DocumentFile(site, request.get_param_value("file"))) {
        SendNotFound(response);
        return;
    }
    if (!SendFile(site.options().pdfjsDir / *relative, response, "public, max-age=86400")) {
        SendNotFound(response);
    }
}

void Asset(Site& site, const httplib::Request& request, httplib::Response& response)
{
    std::optional<std::filesystem::path> relative = SafeRelative(request.matches[1]);
    if (!relative ||
        !SendFile(site.options().filesDir / "assets" / *relative, response, "public, max-age=3600")) {
        SendNotFound(response);
    }
}

}  // namespace

// The handlers keep a reference to `site`, so it must outlive them. The document route has no
// group because its handler works on the whole path; the other two handlers read group 1 and need
// the parentheses in their patterns.
void AddFileRoutes(Routes& routes, Site& site)
{
    routes.Add("GET", "/data/quillo/.*",
               [&site](const httplib::Request& request, httplib::Response& response) {
                   Document(site, request, response);
               });
    routes.Add("GET", "/pdfjs/(.*)", [&site](const httplib::Request& request, httplib::Response& response) {
        Viewer(site, request, response);
    });
    routes.Add("GET", "/assets/(.*)", [&site](const httplib::Request& request, httplib::Response& response) {
        Asset(site, request, response);
    });
}

}  // namespace site
