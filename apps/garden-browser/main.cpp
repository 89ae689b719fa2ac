// garden-browser: the in-app browser's window. The app writes one request a line on standard
// input and reads the window's events a line on standard output (devices/browser_request.h);
// the end of standard input (the app has gone) ends the program, as does closing the window.
#include "garden-browser/browser_window.h"

#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

// Fontconfig and JavaScriptCore keep blocks to the end of the process, which the sanitizer
// build's leak check would report at every exit; the program's own blocks are still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libjavascriptcoregtk-4.1.so\n";
}

namespace {

struct Program
{
    FILE* reports = nullptr;
    GMainLoop* loop = nullptr;
    GDataInputStream* requests = nullptr;
    std::unique_ptr<browser::BrowserWindow> window;
    bool showing = false;
    int status = 0;

    void Report(const engine::Json& event)
    {
        const std::string line = event.dump(-1, ' ', false, engine::Json::error_handler_t::replace) + "\n";
        if (std::fwrite(line.data(), 1, line.size(), reports) != line.size() || std::fflush(reports) != 0) {
            Quit(0);  // nobody listens any more
        }
    }

    void Quit(int code)
    {
        status = code;
        g_main_loop_quit(loop);
    }

    void Handle(const char* line)
    {
        auto request = devices::ParseBrowserRequest(line);
        if (!request) {
            std::fprintf(stderr, "garden-browser: %s\n", request.error().message.c_str());
            if (!showing) {
                Quit(2);  // the app learns from the early end that no window came
            }
            return;
        }
        if (auto* page = std::get_if<devices::OpenPage>(&request.value())) {
            showing = true;
            window->Show(*page);
        } else {
            window->ClearData();
        }
    }

    void ReadNext()
    {
        g_data_input_stream_read_line_async(
            requests, G_PRIORITY_DEFAULT, nullptr,
            +[](GObject* stream, GAsyncResult* result, gpointer data) {
                auto* self = static_cast<Program*>(data);
                gsize length = 0;
                char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result,
                                                                  &length, nullptr);
                if (!line) {
                    self->Quit(0);  // the app has gone
                    return;
                }
                self->Handle(line);
                g_free(line);
                self->ReadNext();
            },
            this);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Events go to the app on the original standard output; whatever a library prints goes to
    // standard error.
    const int reports = dup(STDOUT_FILENO);
    if (reports < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("garden-browser");
        return 1;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "garden-browser: cannot open the display\n");
        return 1;
    }
    Program program;
    program.reports = fdopen(reports, "w");
    program.loop = g_main_loop_new(nullptr, FALSE);
    program.window = std::make_unique<browser::BrowserWindow>(
        [&program](const engine::Json& event) { program.Report(event); }, [&program] { program.Quit(0); });
    GInputStream* input = g_unix_input_stream_new(STDIN_FILENO, FALSE);
    program.requests = g_data_input_stream_new(input);
    g_object_unref(input);
    program.ReadNext();
    g_main_loop_run(program.loop);

    program.window.reset();
    g_object_unref(program.requests);
    g_main_loop_unref(program.loop);
    std::fclose(program.reports);
    return program.status;
}
