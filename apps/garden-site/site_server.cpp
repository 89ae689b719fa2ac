/*
 * Runs the site's routes on an HTTPS server and adds what applies to all requests: limits, error
 * pages, log lines and seeded faults. A request passes the pre-routing handler, which notes its
 * start and draws a fault, then its route, the error handler for a failing status, the
 * post-routing handler and last the logger. These steps share a per-thread mark, which the logger
 * clears. The server has to be bound before it runs; Start() does both on a thread of its own,
 * while Bind() and Run() let the caller block.
 */
#include "garden-site/site_server.h"

#include "garden-site/certificates.h"
#include "garden-site/http_util.h"
#include "garden-site/rest.h"

#include <fmt/format.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace site {

namespace {

using Clock = std::chrono::steady_clock;

// What the request on this worker thread started with; handlers of one request share a thread.
struct RequestMark
{
    Clock::time_point start;
    Fault fault = Fault::None;
    // Set by the pre-routing handler; while it is false there is no start time, and the log shows
    // "-" as the duration.
    bool active = false;
};
// One per worker thread, so requests handled at the same time do not see each other's start or
// fault.
thread_local RequestMark mark;

// Query parameters whose values are never written to the log.
bool IsSecretParam(const std::string& name)
{
    for (const char* secret : {"token", "password", "pass", "code", "key", "secret", "jwt"}) {
        // Matches anywhere in the name, so "reset_key" and "access_token" count as well.
        if (name.find(secret) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The path and the query as sent, with the values of secret parameters left out.
std::string LoggedTarget(const httplib::Request& request)
{
    size_t question = request.target.find('?');
    if (question == std::string::npos) {
        return request.target;
    }
    std::string target = request.target.substr(0, question);
    char separator = '?';
    size_t start = question + 1;
    // Copies the query pair by pair: "/a?x=1&token=ab" becomes "/a?x=1&token=<secret>". The <=
    // allows one last empty pair, so a trailing '&' shows in the log as it was sent.
    while (start <= request.target.size()) {
        // Without a further '&', find gives npos, and min turns that into the end of the text.
        size_t end = std::min(request.target.find('&', start), request.target.size());
        std::string pair = request.target.substr(start, end - start);
        size_t equals = pair.find('=');
        if (equals != std::string::npos && IsSecretParam(pair.substr(0, equals))) {
            pair = pair.substr(0, equals) + "=<secret>";
        }
        target += separator + pair;
        separator = '&';
        start = end + 1;
    }
    return target;
}

const char* StatusText(int status)
{
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 416:
            return "Range Not Satisfiable";
        case 429:
            return "Too Many Requests";
        default:
            return status >= 500 ? "Server Error" : "Error";
    }
}

// Shuts the socket beneath TLS, so the client sees the connection break without a proper TLS
// close. The descriptor stays open for httplib to close. A request without a connection has no
// ssl, and nothing happens.
void DropConnection(const httplib::Request& request)
{
    if (request.ssl) {
        shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);
    }
}

bool IsApiPath(const std::string& path)
{
    // rfind with position 0 tests only the start of the path, while "/api/v1/" may stand anywhere
    // in it.
    return path.rfind("/wp-json", 0) == 0 || path.rfind("/wp-admin/", 0) == 0 ||
           path.find("/api/v1/") != std::string::npos;
}

// The body of an error answer that no handler wrote (no route, too large, a bad request line).
void FillError(const httplib::Request& request, httplib::Response& response)
{
    // Kept so that the status httplib chose can be put back at the end, after the body has been
    // written.
    int status = response.status;
    if (IsApiPath(request.path)) {
        if (status == 404) {
            SendWpError(response, 404, "rest_no_route",
                        "No route was found matching the URL and request method.");
        } else if (status == 413) {
            SendWpError(response, 413, "rest_request_too_large",
                        "The request is larger than the site accepts.");
        } else {
            SendWpError(response, status, "rest_bad_request", StatusText(status));
        }
    } else {
        SendHtml(response, status,
                 fmt::format(
                     "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>{0} {1}</title>"
                     "<link rel=\"stylesheet\" href=\"/assets/site.css\"></head><body><main class=\"page\">"
                     "<h1>{0} {1}</h1><p><a href=\"/\">Back to the garden</a></p></main></body></html>",
                     status, StatusText(status)));
    }
    response.status = status;
}

}  // namespace

SiteServer::SiteServer(Site& site) : _site(site)
{
    CertificateFiles files = CertificateFiles::In(site.options().dataDir);
    // The callback yields true only if each step returns 1; the last one checks that the key
    // belongs to the certificate loaded before it. Any failure leaves the server invalid, which is
    // tested right after.
    _server = std::make_unique<httplib::SSLServer>([files](SSL_CTX& context) {
        return SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) == 1 &&
               SSL_CTX_use_certificate_chain_file(&context, files.serverCertificate.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&context, files.serverKey.c_str(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_check_private_key(&context) == 1;
    });
    if (!_server->is_valid()) {
        throw std::runtime_error(
            fmt::format("{}: the site's certificate or key cannot be read", site.options().dataDir.string()));
    }
    Configure();
}

// Stop() has to come first, because the thread ends only when Run() returns. The thread is
// joinable only after Start(); with Bind() and Run() there is none to wait for.
SiteServer::~SiteServer()
{
    Stop();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void SiteServer::Configure()
{
    httplib::SSLServer& server = *_server;
    // At least two threads, so --workers 1 still gives 2.
    int workers = std::max(2, _site.options().workers);
    server.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    server.set_payload_max_length(_site.options().maxBodyBytes);
    // Headers and body go out in two writes; without this the body waits for the client's delayed ACK.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    // A kept-alive connection holds its worker thread even while idle, so this wait of five
    // seconds bounds how long a silent client occupies one.
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(10);
    server.set_write_timeout(10);

    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        mark = {Clock::now(), Fault::None, true};
        Faults* faults = _site.faults();
        if (!faults) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // With faults configured, the latency applies to every request that gets here, whichever
        // fault is drawn next.
        std::this_thread::sleep_for(std::chrono::milliseconds(faults->plan().latencyMs));
        mark.fault = faults->Next();
        switch (mark.fault) {
            // Handled skips the routes, so neither this fault nor a drop runs the request's own
            // handler.
            case Fault::Error:
                SendWpError(response, 500, "internal_server_error",
                            "There has been a critical error on this website.");
                return httplib::Server::HandlerResponse::Handled;
            case Fault::Drop:
                DropConnection(request);
                response.status = 500;
                return httplib::Server::HandlerResponse::Handled;
            // A stall only delays: after the sleep the request goes on to its route and gets a
            // normal answer.
            case Fault::Stall:
                std::this_thread::sleep_for(std::chrono::seconds(faults->plan().stallSeconds));
                break;
            // Truncate and Malformed need a finished body, so they stay in the mark until the
            // post-routing handler and the logger.
            default:
                break;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& request, httplib::Response& response) {
            // httplib calls this for any status of 400 or more, including answers a route wrote
            // itself. Those have a body and must not be replaced.
            if (response.body.empty()) {
                FillError(request, response);
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [this](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            // The exception can only be read by throwing it again. Its text goes to the log, while
            // the client gets a general message.
            std::string what = "unknown error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            _site.Log(fmt::format("garden-site: error in {} {}: {}", request.method, request.path, what));
            SendWpError(response, 500, "internal_server_error",
                        "There has been a critical error on this website.");
        });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        if (mark.fault == Fault::Truncate) {
            // The length header is already set here, so an answer of 100 bytes still promises 100
            // but sends 50.
            response.body.resize(response.body.size() / 2);
        } else if (mark.fault == Fault::Malformed) {
            // Same length, so the promised size still holds.
            std::fill(response.body.begin() + static_cast<long>(response.body.size() / 2),
                      response.body.end(), '#');
        }
    });
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // The logger runs after the response was written. Closing the connection now shows the
        // client a cut answer at once instead of leaving it waiting for the other half.
        if (mark.fault == Fault::Truncate) {
            DropConnection(request);
        }
        std::string took =
            mark.active
                ? fmt::format("{:.1f} ms",
                              std::chrono::duration<double, std::milli>(Clock::now() - mark.start).count())
                : "-";
        // A request refused before it was read has no address, method or path yet.
        auto known = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
        _site.Log(fmt::format("{}Z {} {} {} {} {}", IsoTime(_site.Now()), known(request.remote_addr),
                              known(request.method), known(LoggedTarget(request)), response.status, took));
        // Cleared so that a later request on this thread, if refused before pre-routing, does not
        // log this one's duration or repeat its fault.
        mark = {};
    });

    SiteRoutes(_site).Install(server);
}

int SiteServer::Bind()
{
    int port = _site.port();
    // Port 0 lets the system choose, and the chosen port replaces the 0 in the variable; a result
    // of 0 or less counts as failure.
    bool bound = port == 0 ? (port = _server->bind_to_any_port(_site.options().bindAddress)) > 0
                           : _server->bind_to_port(_site.options().bindAddress, port);
    if (!bound) {
        throw std::runtime_error(fmt::format("cannot listen on {}:{} (in use, or not allowed)",
                                             _site.options().bindAddress, port));
    }
    // Stores the real port, so that links built by BaseUrl() lead to this server.
    _site.SetPort(port);
    return port;
}

// Blocks until the server stops, and needs a successful Bind() before it.
void SiteServer::Run()
{
    _server->listen_after_bind();
}

// Binds on the calling thread, so a port in use throws to the caller and not inside the new
// thread.
int SiteServer::Start()
{
    int port = Bind();
    _thread = std::thread([this] { Run(); });
    // Stop() only reaches a server that is listening.
    while (!_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port;
}

// Meant to be called from another thread than the one blocked in Run(), as the signal waiter and
// the destructor do.
void SiteServer::Stop()
{
    _server->stop();
}

}  // namespace site
