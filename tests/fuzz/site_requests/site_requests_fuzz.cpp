// Requests to the garden site, routed as the server routes them: every answer has a status, the
// API's answers are JSON, nothing outside the documents is served and no handler throws.
//
// An input is a request as text: "METHOD TARGET", header lines, a blank line and the body. In it
// {ADMIN} stands for the administrator's application password authorization and {AMELIA} for the
// booking API key, so seeds reach the code behind the checks.
#include "garden-site/rest.h"
#include "garden-site/site_crypto.h"
#include "garden-site/site_setup.h"

#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

// A complete site in a scratch folder. The report from InitSite keeps the generated login,
// password and key that ReadRequest puts into requests.
struct FuzzSite
{
    std::filesystem::path dir;
    site::InitReport report;
    std::unique_ptr<site::Site> site;
    std::unique_ptr<site::Routes> routes;

    FuzzSite()
    {
        site::InitCrypto();
        dir = std::filesystem::temp_directory_path() / ("garden_fuzz_site_" + std::to_string(getpid()));
        // The process id keeps parallel runs apart, but ids are reused and a crashed run never
        // reaches the destructor, so an old folder may still be there.
        std::filesystem::remove_all(dir);
        report = site::InitSite({dir, "localhost", 8443, true, std::nullopt}, 1798000000);
        site::SiteOptions options;
        options.dataDir = dir;
        options.rateLimit = 0;
        // The clock stands still at the moment given to InitSite, so an input's result does not
        // depend on when it is run.
        options.clock = [] { return int64_t(1798000000); };
        options.log = [](const std::string&) {};
        site = std::make_unique<site::Site>(options);
        routes = std::make_unique<site::Routes>(site::SiteRoutes(*site));
    }
    ~FuzzSite()
    {
        // The routes were built from *site, so they go first, and the folder is removed only after
        // the site is gone.
        routes.reset();
        site.reset();
        std::filesystem::remove_all(dir);
    }
};

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern
    // cannot loop forever. The pattern must not be empty, as it would then match without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

httplib::Request ReadRequest(std::string text, const FuzzSite& fuzz)
{
    // Placeholders are filled in before the text is split, so they work in the target, the headers
    // and the body alike.
    Replace(text, "{ADMIN}",
            "Basic " + site::Base64(fuzz.report.admin.login + ":" + fuzz.report.appPassword));
    Replace(text, "{AMELIA}", fuzz.report.ameliaKey);
    httplib::Request request;
    size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    size_t space = line.find(' ');
    request.method = line.substr(0, space);
    // "GET /a?b=1" gives the method GET, the path /a and the parameter b = 1. A line without a
    // space is all method, with "/" as its target.
    request.target = space == std::string::npos ? "/" : line.substr(space + 1);
    size_t question = request.target.find('?');
    // The query is cut off before decoding, so an encoded %3F stays part of the path. The false
    // leaves a plus sign as it is.
    request.path = httplib::detail::decode_url(request.target.substr(0, question), false);
    if (question != std::string::npos) {
        httplib::detail::parse_query_text(request.target.substr(question + 1), request.params);
    }
    size_t at = end == std::string::npos ? text.size() : end + 1;
    while (at < text.size()) {
        // Without a further newline, find returns npos and the minimum turns it into the end of
        // the text. Then at ends up one past the size, which is why the body is cut out only when
        // at is still inside.
        size_t next = std::min(text.find('\n', at), text.size());
        std::string header = text.substr(at, next - at);
        at = next + 1;
        if (header.empty()) {
            break;
        }
        size_t colon = header.find(':');
        if (colon != std::string::npos) {
            request.headers.emplace(header.substr(0, colon),
                                    httplib::detail::trim_copy(header.substr(colon + 1)));
        }
    }
    request.body = at < text.size() ? text.substr(at) : "";
    // Form fields join the query's parameters in the same collection, so a handler finds both in
    // one place.
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        httplib::detail::parse_query_text(request.body, request.params);
    }
    request.remote_addr = "127.0.0.1";
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and kept for the whole process, so what one request changes in the
    // site is still there for the next.
    static FuzzSite fuzz;
    httplib::Request request = ReadRequest(fuzz::Text(data, size), fuzz);
    httplib::Response response;
    if (!fuzz.routes->Dispatch(request, response)) {
        return 0;
    }
    // httplib leaves the status at -1 until someone sets it; a handler that set none has answered
    // 200.
    int status = response.status == -1 ? 200 : response.status;
    fuzz::Expect(status >= 200 && status < 600, "every answer has a status");
    if (response.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
        fuzz::Expect(!nlohmann::json::parse(response.body, nullptr, false).is_discarded(),
                     "JSON answers parse");
    }
    bool api =
        request.path.rfind("/wp-json", 0) == 0 || request.path.find("/api/v1/mo-jwt") != std::string::npos;
    // A 404 is exempt from the JSON rule; any other status under these paths must carry the JSON
    // content type.
    fuzz::Expect(
        !api || status == 404 || response.get_header_value("Content-Type").rfind("application/json", 0) == 0,
        "the REST API answers JSON");
    // Only successful answers are examined, by the first bytes of the body and not by the declared
    // type, so another file served from this path would be noticed.
    if (status == 200 && request.path.rfind("/data/quillo/", 0) == 0) {
        fuzz::Expect(response.body.rfind("%PDF-", 0) == 0, "only the site's PDF documents are served");
    }
    return 0;
}
