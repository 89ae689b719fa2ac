/*
 * Shows web pages in a separate browser program, reached over a socket that serves as its standard
 * input and output, with one JSON message a line. Show starts the program if none runs and sends
 * it the page; Deliver has to be called regularly to read its events and notice its end. A process
 * id of 0 means there is no window, and the socket is open only while there is one. If the program
 * cannot be started, takes no pages or ends before showing, this and later pages go to the
 * external browser.
 */
#include "backends/linux/window_in_app_browser.h"

#include "platform/engine/log.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace backends::linux {
namespace {

namespace event = devices::browser_event;

// How long a window whose standard input closed may take to end before it is killed.
constexpr auto kGraceTime = std::chrono::seconds(2);

// A wait status is packed and cannot be printed as it is: on Linux 768 becomes "exit status 3" and
// 9 becomes "signal Killed".
std::string ExitText(int status)
{
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("signal ") + strsignal(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

}  // namespace

WindowInAppBrowser::WindowInAppBrowser(Settings settings, devices::ExternalBrowser& fallback,
                                       devices::ActionRecord& record)
    : _settings(std::move(settings)), _fallback(fallback), _record(record)
{}

WindowInAppBrowser::~WindowInAppBrowser()
{
    // Leaves no window process behind, at the price of blocking for up to the grace time.
    Stop();
}

std::filesystem::path WindowInAppBrowser::DefaultDataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base;
    // A relative XDG_CACHE_HOME is ignored. With HOME=/home/user the result is
    // /home/user/.cache/garden-guide/browser.
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "") / ".cache";
    }
    return base / "garden-guide" / "browser";
}

// PATH is not searched, and a program that passes may still fail to start; Show deals with that.
bool WindowInAppBrowser::Available(const std::string& program)
{
    return !program.empty() && access(program.c_str(), X_OK) == 0;
}

void WindowInAppBrowser::Show(const std::string& url, const devices::BrowserOptions& options)
{
    devices::RecordOpening(_record, url, options);
    // Kept for Ended, which opens this page externally if the window ends before it showed.
    _lastUrl = url;
    if (_unavailable) {
        _fallback.Open(url);
        return;
    }
    const devices::BrowserRequest request =
        devices::OpenPage{url, options, _settings.site, _settings.dataFolder.string(), _settings.probe};
    // A window that is just closing cannot take the page: a new one does.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (_pid == 0) {
            const int failed = Start();
            if (failed != 0) {
                Fallback(url, "cannot run " + _settings.program + ": " + std::strerror(failed));
                return;
            }
        }
        if (Send(request)) {
            engine::Log::Info("In-app browser: {}", devices::WithoutToken(url));
            return;
        }
        // Stop sets the process id back to 0, so the second attempt starts a new window.
        Stop();
    }
    Fallback(url, "the browser window does not take pages");
}

int WindowInAppBrowser::Start()
{
    int fds[2];
    // Close-on-exec keeps both original descriptors out of the program, while the copies made by
    // dup2 below lose the flag and survive. If the program inherited the app's end, closing it
    // here would never give it an end of input.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return errno;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string program = _settings.program;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number and does not report it through errno.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, sending to a window that has gone would fill a buffer instead of
    // failing.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        return failed;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    _pid = pid;
    _socket = fds[0];
    // Half a line or a flag left from the previous window must not count for this one.
    _received.clear();
    _shown = false;
    _closedSeen = false;
    return 0;
}

// Carries on after partial writes and gives up after about a second with a full buffer. False can
// mean that half a line went out, which is why Show ends the window before it tries again.
bool WindowInAppBrowser::Send(const devices::BrowserRequest& request)
{
    const std::string line = devices::BrowserRequestLine(request) + "\n";
    size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (sent < line.size()) {
        // MSG_NOSIGNAL: a window that has gone is an error here, not the app's end.
        const ssize_t written = send(_socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += size_t(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < end) {
            pollfd ready{_socket, POLLOUT, 0};
            poll(&ready, 1, 50);
        } else {
            return false;
        }
    }
    return true;
}

void WindowInAppBrowser::ClearCache()
{
    devices::RecordCacheClearing(_record);
    if (_pid > 0 && Send(devices::ClearData{})) {
        return;  // the window forgets its data itself and reports it
    }
    std::error_code error;
    // A folder that does not exist is no error: nothing is removed and the data counts as cleared.
    std::filesystem::remove_all(_settings.dataFolder, error);
    if (error) {
        engine::Log::Warning("In-app browser: cannot clear the website data in {}: {}",
                             _settings.dataFolder.string(), error.message());
        return;
    }
    engine::Log::Info("In-app browser: website data cleared");
}

void WindowInAppBrowser::Deliver()
{
    if (_pid == 0) {
        return;
    }
    Read();
    int status = 0;
    pid_t done = waitpid(_pid, &status, WNOHANG);
    // ECHILD means the exit status was already collected elsewhere; the window then counts as
    // ended with status 0. The second Read matters because a closed event may arrive after the
    // first one, and without it Ended would report an unexpected end.
    if (done == _pid || (done < 0 && errno == ECHILD)) {
        Read();  // what it said before it ended
        Ended(done == _pid ? status : 0);
    }
}

void WindowInAppBrowser::Read()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = recv(_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of stream and errors just stop the reading; whether the window has ended is decided
        // by waitpid in Deliver.
        if (got <= 0) {
            break;
        }
        _received.append(buffer, size_t(got));
    }
    // Only complete lines are taken. An unfinished one stays in _received until a later call
    // brings its newline.
    for (size_t end = _received.find('\n'); end != std::string::npos; end = _received.find('\n')) {
        engine::Json line = engine::Json::parse(_received.substr(0, end), nullptr, false);
        _received.erase(0, end + 1);
        // Other output of the program is dropped here, whereas an event with an unknown name is
        // still queued below.
        if (!line.is_object() || !line.contains("event") || !line["event"].is_string()) {
            continue;
        }
        const std::string name = line["event"];
        if (name == event::kShown) {
            _shown = true;
        } else if (name == event::kClosed) {
            _closedSeen = true;
        } else if (name == event::kUnreachable) {
            engine::Log::Warning("In-app browser: {} cannot be shown: {}", line.value("url", ""),
                                 line.value("reason", ""));
        } else if (name == event::kRefused) {
            engine::Log::Warning("In-app browser: refused {}: only https addresses are opened",
                                 line.value("url", ""));
        } else if (name == event::kCleared) {
            engine::Log::Info("In-app browser: website data cleared");
        }
        _events.push_back(std::move(line));
    }
}

void WindowInAppBrowser::Ended(int status)
{
    // The state is reset before Closed is raised, so a handler can call Show and get a new window.
    close(_socket);
    _socket = -1;
    _pid = 0;
    if (!_shown) {
        Fallback(_lastUrl, _settings.program + " ended before its window showed (" + ExitText(status) + ")");
        return;
    }
    // A crash or a missing closed event only adds a warning; Closed is raised all the same once
    // the window has shown.
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!_closedSeen || !clean) {
        engine::Log::Warning("In-app browser: the window ended {} ({})",
                             _closedSeen ? "with a failure" : "unexpectedly", ExitText(status));
    }
    engine::Log::Info("In-app browser: closed");
    Closed.Raise();
}

// Ends the window without raising Closed or reading its last events. The caller is blocked while
// it waits, checking every 10 ms.
void WindowInAppBrowser::Stop()
{
    if (_pid == 0) {
        return;
    }
    close(_socket);  // the end of its standard input ends the window
    _socket = -1;
    const auto end = std::chrono::steady_clock::now() + kGraceTime;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Zero means it is still running after the grace time. The blocking wait after the kill
    // collects the process, so that no zombie remains.
    if (done == 0) {
        kill(_pid, SIGKILL);
        while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    _pid = 0;
}

void WindowInAppBrowser::Fallback(const std::string& url, const std::string& why)
{
    // Nothing here sets this back, so one failure decides for the rest of the object's life.
    _unavailable = true;
    engine::Log::Warning("In-app browser: {}; pages open in the external browser", why);
    if (!url.empty()) {
        _fallback.Open(url);
    }
}

}  // namespace backends::linux
