/*
 * Runs the in-app browser's window: GTK widgets around one WebKit view, with events sent to the
 * app through `_report`. The first Show calls Build; each Show then stores the page, applies its
 * options and starts the load, and from there WebKit's signals drive the static handlers. Those
 * report the page as loaded, try it again through ReloadWhenAllowed, or put up ShowProblem's page.
 * `_failedLoad` ties a failure to the finish signal that follows it, and `_shows` lets a delayed
 * reload notice that a newer page has come.
 */
#include "garden-browser/browser_window.h"

#include "garden-browser/bar_style.h"
#include "garden-browser/site_trust.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace browser {
namespace {

namespace event = devices::browser_event;

constexpr const char* kAppTitle = "Garden Guide";
// The '=' belongs to the name, so the value starts right behind a match.
constexpr std::string_view kTokenParameter = "mo_jwt_token=";
// How often a host's certificate, trusted for the site, is allowed and its page loaded again
// before the page is taken as not loadable.
constexpr int kMostAllowings = 3;
// How often a page's load that GIO cancelled is tried again.
constexpr int kMostCancelledLoads = 3;

// What a page shows, for tests: its title and text, and when it is the PDF viewer the document it
// loaded (waiting for it up to 20 s).
constexpr const char* kProbe = R"JS(
const app = window.PDFViewerApplication;
let pdf = null;
if (app) {
    const end = Date.now() + 20000;
    while (!(app.pdfDocument && app.pagesCount > 0) && Date.now() < end) {
        await new Promise(done => setTimeout(done, 100));
    }
    pdf = {pages: app.pagesCount || 0, url: String(app.url || ''), error: !app.pdfDocument};
}
const text = document.body ? document.body.innerText : '';
return JSON.stringify({title: document.title, text: text.slice(0, 4000), pdf});
)JS";

// The value of the address's token parameter, or nothing.
std::string TokenOf(const std::string& url)
{
    const size_t query = url.find('?');
    for (size_t at = url.find(kTokenParameter, query); query != std::string::npos && at != std::string::npos;
         at = url.find(kTokenParameter, at + 1)) {
        const char before = url[at - 1];
        if (before == '?' || before == '&') {
            const size_t start = at + kTokenParameter.size();
            // Without a '&' or '#' behind it the value runs to the end of the address: the count
            // then comes from npos and substr cuts it to what is there.
            return url.substr(start, url.find_first_of("&#", start) - start);
        }
    }
    return {};
}

std::string Escaped(const std::string& text)
{
    std::string html;
    for (char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

// These two errors mean that a load gave way, not that the page failed: a newer load took its
// place, or a policy decision such as OnDecidePolicy's ignore stopped it.
bool IsCancel(const GError* error)
{
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

// Root-window box of a widget, for a test that clicks it.
engine::Json ScreenBox(GtkWidget* widget)
{
    // The position is the toplevel's origin on the screen plus the widget's offset within it:
    // origin (100, 50) and offset (8, 4) give (108, 54). The toplevel must have its GDK window by
    // now, which holds inside a draw.
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(widget)), &originX, &originY);
    return {{"x", originX + x}, {"y", originY + y}, {"width", box.width}, {"height", box.height}};
}

}  // namespace

// Makes no GTK object yet: Build needs the data folder, which comes with the first page.
BrowserWindow::BrowserWindow(std::function<void(const engine::Json&)> report, std::function<void()> closed)
    : _report(std::move(report)), _closed(std::move(closed))
{}

BrowserWindow::~BrowserWindow()
{
    // The window goes first, and the view with it, while the context and data manager the view
    // uses are still held here. Destroying it this way sends no delete-event, so Close does not
    // run. Each pointer is still null if no page was ever shown.
    if (_window) {
        gtk_widget_destroy(_window);
    }
    if (_style) {
        g_object_unref(_style);
    }
    if (_context) {
        g_object_unref(_context);
    }
    if (_data) {
        g_object_unref(_data);
    }
}

void BrowserWindow::Build(const std::string& folder)
{
    // Without a folder the website data stays in memory and is gone when the program ends.
    if (folder.empty()) {
        _data = webkit_website_data_manager_new_ephemeral();
    } else {
        // Cookies of a signed-in visitor live here: only this user may read them.
        g_mkdir_with_parents(folder.c_str(), 0700);
        const std::string data = (std::filesystem::path(folder) / "data").string();
        const std::string cache = (std::filesystem::path(folder) / "cache").string();
        _data = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                cache.c_str(), nullptr);
    }
    _context = webkit_web_context_new_with_website_data_manager(_data);
    // The data manager's folders do not make the cookies last; they need a file of their own, set
    // before the view makes its first request.
    if (!folder.empty()) {
        const std::string cookies = (std::filesystem::path(folder) / "cookies.sqlite").string();
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(_context),
                                                     cookies.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    // A kiosk keeps no files: a download is dropped.
    g_signal_connect(_context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                     }),
                     nullptr);

    _window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_signal_connect(_window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, BrowserWindow* self) {
                         self->Close();
                         // TRUE keeps GTK from destroying the window by default, so the widget
                         // pointers stay valid until the destructor.
                         return TRUE;
                     }),
                     this);
    g_signal_connect(_window, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, BrowserWindow* self) {
                         if (key->keyval != GDK_KEY_Escape) {
                             // FALSE passes the key on, so typing still reaches the page. The
                             // casts give both returns one type, which the lambda needs to deduce
                             // its own.
                             return gboolean(FALSE);
                         }
                         self->Close();
                         return gboolean(TRUE);
                     }),
                     this);
    g_signal_connect(_window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, BrowserWindow* self) {
                         // The first draw is the sign that the window is really on the screen.
                         // Later draws come here too, and ReportShown ignores them.
                         self->ReportShown();
                         return FALSE;
                     }),
                     this);

    _content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The names set here and below are the selectors that BarStyle writes its rules for; renaming
    // one here alone silently loses its style.
    gtk_widget_set_name(_content, "garden-page");
    gtk_container_add(GTK_CONTAINER(_window), _content);

    _bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(_bar, "garden-bar");
    _back = gtk_button_new_with_label("");
    gtk_widget_set_name(_back, "garden-back");
    g_signal_connect(_back, "clicked", G_CALLBACK(+[](GtkButton*, BrowserWindow* self) { self->Close(); }),
                     this);
    _history = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_name(_history, "garden-history");
    _historyBack = gtk_button_new_with_label("\u25C0");
    _historyForward = gtk_button_new_with_label("\u25B6");
    gtk_container_add(GTK_CONTAINER(_history), _historyBack);
    gtk_container_add(GTK_CONTAINER(_history), _historyForward);
    _title = gtk_label_new("");
    gtk_widget_set_name(_title, "garden-title");
    // Without this a long title would widen the bar's smallest size, and the window with it.
    gtk_label_set_ellipsize(GTK_LABEL(_title), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(_bar), _back, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(_bar), _history, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(_bar), _title, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(_content), _bar, FALSE, FALSE, 0);

    _loading = gtk_progress_bar_new();
    gtk_widget_set_name(_loading, "garden-loading");
    gtk_box_pack_start(GTK_BOX(_content), _loading, FALSE, FALSE, 0);

    _view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(_context));
    gtk_box_pack_start(GTK_BOX(_content), GTK_WIDGET(_view), TRUE, TRUE, 0);
    // Connected only here because the handlers get the view itself as their data, and it did not
    // exist when the buttons were made.
    g_signal_connect(_historyBack, "clicked",
                     G_CALLBACK(+[](GtkButton*, WebKitWebView* view) { webkit_web_view_go_back(view); }),
                     _view);
    g_signal_connect(_historyForward, "clicked",
                     G_CALLBACK(+[](GtkButton*, WebKitWebView* view) { webkit_web_view_go_forward(view); }),
                     _view);
    g_signal_connect(_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(_view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
    g_signal_connect(_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(_view, "notify::title",
                     G_CALLBACK(+[](GObject*, GParamSpec*, BrowserWindow* self) { self->UpdateTitle(); }),
                     this);
    // WebKit moves the progress through this property; whether the bar can be seen is decided in
    // Apply and OnLoadChanged.
    g_signal_connect(
        _view, "notify::estimated-load-progress", G_CALLBACK(+[](GObject*, GParamSpec*, BrowserWindow* self) {
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(self->_loading),
                                          webkit_web_view_get_estimated_load_progress(self->_view));
        }),
        this);

    _style = gtk_css_provider_new();
    // The provider is added to the screen once, still empty. Apply fills it anew for each page, so
    // it must not be added again.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(_window), GTK_STYLE_PROVIDER(_style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Shows the content but not the window, which stays hidden until Show. Apply then hides the
    // parts that the options leave out, so it has to run after this.
    gtk_widget_show_all(_content);
}

void BrowserWindow::Show(const devices::OpenPage& page)
{
    if (!_window) {
        Build(page.dataFolder);
    }
    // The page and its token must be in place before Apply, whose UpdateTitle reads both. Raising
    // `_shows` makes a reload still pending for the former page drop itself. `_allowings` is not
    // reset: it counts for as long as the window lives.
    _page = page;
    ++_shows;
    _cancelledLoads = 0;
    _token = TokenOf(page.url);
    Apply(page.options);
    Place(page.options);
    gtk_widget_show(_window);
    gtk_window_present(GTK_WINDOW(_window));
    webkit_web_view_load_uri(_view, page.url.c_str());
}

void BrowserWindow::Apply(const devices::BrowserOptions& options)
{
    std::vector<std::string> problems;
    const std::string css = BarStyle(options, problems);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "garden-browser: option left at its default: %s\n", problem.c_str());
    }
    // Loading replaces the provider's whole content, so no colour or size of the former page
    // remains.
    gtk_css_provider_load_from_data(_style, css.c_str(), -1, nullptr);

    gtk_button_set_label(GTK_BUTTON(_back), options.backButtonText.c_str());
    gtk_widget_set_visible(_back, !options.backButtonText.empty());
    gtk_widget_set_visible(_history, !options.hideHistoryButtons);
    gtk_widget_set_visible(_bar, !options.hideTopBar);
    // The bar starts hidden and appears with the load's start, unless hideSpinner is set.
    gtk_widget_set_visible(_loading, false);

    // GTK's margins start at 0, so a negative inset counts as none.
    gtk_widget_set_margin_top(_content, std::max(0, options.insets.top));
    gtk_widget_set_margin_start(_content, std::max(0, options.insets.left));
    gtk_widget_set_margin_end(_content, std::max(0, options.insets.right));
    gtk_widget_set_margin_bottom(_content, std::max(0, options.insets.bottom));

    // The view paints its own background, which the style sheet does not reach, so the colour is
    // set here a second time. White stays when it is unset or bad; BarStyle has already named a
    // bad one. gdk_rgba_parse also reads the rgba() form that CssColor makes from eight digits.
    GdkRGBA background = {1, 1, 1, 1};
    if (options.backgroundColor) {
        if (auto color = CssColor(*options.backgroundColor)) {
            gdk_rgba_parse(&background, color->c_str());
        }
    }
    webkit_web_view_set_background_color(_view, &background);
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(_view),
                                                options.webContentsDebugging);
    UpdateTitle();
}

void BrowserWindow::Place(const devices::BrowserOptions& options)
{
    // Used when the display has no monitor to ask; the window is then 1024 x 576.
    GdkRectangle area = {0, 0, 1280, 720};
    GdkDisplay* display = gtk_widget_get_display(_window);
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display)
                                  ? gdk_display_get_primary_monitor(display)
                                  : gdk_display_get_monitor(display, 0)) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    // Multiplying before dividing keeps the whole-number arithmetic from rounding 8 / 10 down to
    // 0.
    int width = area.width * 8 / 10, height = area.height * 8 / 10;
    // Portrait wins when both locks are set. On a work area of 1920 x 1080 it gives a height of
    // 1026 and a width of 1026 * 9 / 16 = 577, while landscape gives 1824 x 1026. std::min keeps
    // the derived side within the area.
    if (options.portraitLock) {
        // A phone's shape, as tall as the screen allows.
        height = area.height * 95 / 100;
        width = std::min(area.width, height * 9 / 16);
    } else if (options.landscapeLock) {
        width = area.width * 95 / 100;
        height = std::min(area.height, width * 9 / 16);
    }
    gtk_window_resize(GTK_WINDOW(_window), width, height);
    gtk_window_set_position(GTK_WINDOW(_window), GTK_WIN_POS_CENTER);
}

void BrowserWindow::UpdateTitle()
{
    if (!_window) {
        return;
    }
    // The first text that is not empty wins: the title option, then the address if urlAsTitle is
    // set, then the page's own title. If none is left the label stays blank, but the window itself
    // is called kAppTitle.
    const devices::BrowserOptions& options = _page.options;
    std::string title = options.title;
    if (title.empty() && options.urlAsTitle) {
        // The view has no address before its first load, so the requested one stands in.
        const char* uri = webkit_web_view_get_uri(_view);
        title = devices::WithoutToken(uri ? uri : _page.url);
    }
    if (title.empty() && webkit_web_view_get_title(_view)) {
        title = webkit_web_view_get_title(_view);
    }
    // Masked last, whatever the source, because a page's title may repeat its address with the
    // token.
    title = Masked(title);
    gtk_label_set_text(GTK_LABEL(_title), title.c_str());
    gtk_window_set_title(GTK_WINDOW(_window), title.empty() ? kAppTitle : title.c_str());
}

std::string BrowserWindow::Masked(const std::string& text) const
{
    std::string masked = text;
    // An empty token would match at every position, so a page without one skips the search.
    for (size_t at = _token.empty() ? std::string::npos : masked.find(_token); at != std::string::npos;
         at = masked.find(_token, at)) {
        masked.replace(at, _token.size(), "<token>");
    }
    return masked;
}

void BrowserWindow::Close()
{
    // The back button, Escape and the window manager can each ask for this, even again while the
    // program is ending. The flag keeps the event and `_closed` to one time.
    if (_closing) {
        return;
    }
    _closing = true;
    // Hidden, not destroyed: this runs inside a signal handler of one of the window's own widgets.
    // The event goes out before `_closed`, which may end the program.
    gtk_widget_hide(_window);
    _report({{"event", event::kClosed}});
    _closed();
}

void BrowserWindow::ClearData()
{
    if (!_data) {
        _report({{"event", event::kCleared}});
        return;
    }
    // The timespan 0 means data of any age. The clearing runs in the background, so the event is
    // sent from the callback, with an "error" entry if it failed.
    webkit_website_data_manager_clear(
        _data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        +[](GObject* data, GAsyncResult* result, gpointer self) {
            GError* error = nullptr;
            const bool cleared =
                webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(data), result, &error);
            engine::Json report = {{"event", event::kCleared}};
            if (!cleared) {
                report["error"] = error->message;
                g_error_free(error);
            }
            static_cast<BrowserWindow*>(self)->_report(report);
        },
        this);
}

// Tells the app that the page is unreachable and puts an explanation in its place for the visitor.
// The app gets the address without its token and the reason masked.
void BrowserWindow::ShowProblem(const std::string& url, const std::string& headline,
                                const std::string& reason)
{
    _failedLoad = true;
    std::string host;
    int port = 0;
    HostAndPort(url, host, port);
    _report(
        {{"event", event::kUnreachable}, {"url", devices::WithoutToken(url)}, {"reason", Masked(reason)}});
    // Doubled braces are fmt's way to write the single ones CSS needs. The reason is masked before
    // it is escaped: a token holding a quote would no longer match afterwards, and the "<token>"
    // put in its place must itself be escaped or the page would take it for a tag.
    const std::string html = fmt::format(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page not available</title>"
        "<meta name=\"viewport\" content=\"width=device-width\"><style>"
        "body{{font-family:sans-serif;margin:0;display:flex;align-items:center;justify-content:center;"
        "min-height:90vh;color:#222;background:#f4f1ea}}main{{max-width:30em;padding:2em;text-align:center}}"
        "h1{{font-size:1.6em}}p{{font-size:1.1em;line-height:1.5}}.why{{color:#666;font-size:.9em}}"
        "</style></head><body><main><h1>{}</h1><p>The page on <b>{}</b> cannot be shown right now. "
        "Please try again later, or ask at the garden's entrance.</p><p>Use the back button or "
        "Escape to return to the guide.</p><p class=\"why\">{}</p></main></body></html>",
        Escaped(headline), Escaped(host), Escaped(Masked(reason)));
    // Passing the failed address keeps it as the view's own, rather than a blank one.
    webkit_web_view_load_alternate_html(_view, html.c_str(), url.c_str(), nullptr);
}

void BrowserWindow::ReportShown()
{
    // Sent once in the window's life, so a second page brings no second event.
    if (_shownReported) {
        return;
    }
    _shownReported = true;
    engine::Json report = {{"event", event::kShown}};
    if (_page.probe) {
        report["window"] = ScreenBox(_content);
        // gtk_widget_get_visible looks only at the widget's own flag, so a button inside a hidden
        // bar would still count as visible; hence both are asked.
        if (gtk_widget_get_visible(_back) && gtk_widget_get_visible(_bar)) {
            report["back"] = ScreenBox(_back);
        }
    }
    _report(report);
}

// A probe under way: the window lives until the program ends, so it outlasts every probe.
struct BrowserWindow::Probe
{
    BrowserWindow* window;
    // The loaded event as ReportLoaded made it, held back until OnProbed has added what the page
    // shows.
    engine::Json report;
};

void BrowserWindow::ReportLoaded()
{
    const char* uri = webkit_web_view_get_uri(_view);
    const char* title = webkit_web_view_get_title(_view);
    engine::Json report = {{"event", event::kLoaded},
                           {"url", devices::WithoutToken(uri ? uri : "")},
                           {"title", Masked(title ? title : "")}};
    // Without a probe the event goes out at once. With one it waits for the script, which can take
    // 20 seconds on a PDF that does not open.
    if (!_page.probe) {
        _report(report);
        return;
    }
    // The script runs as the body of an async function, which is why it may use await and return
    // at its top level. The Probe made here belongs to OnProbed, which frees it.
    webkit_web_view_call_async_javascript_function(_view, kProbe, -1, nullptr, nullptr, nullptr, nullptr,
                                                   OnProbed, new Probe{this, std::move(report)});
}

void BrowserWindow::OnProbed(GObject* view, GAsyncResult* result, gpointer data)
{
    // Takes over the Probe from ReportLoaded, so every way out frees it.
    std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
    engine::Json* report = &probe->report;
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        (*report)["probeError"] = error->message;
        g_error_free(error);
    } else {
        char* text = jsc_value_to_string(value);
        // With exceptions switched off, text that is no JSON gives a discarded value. It is no
        // object, so the event then goes out without the extra entries.
        engine::Json shown = engine::Json::parse(text ? text : "", nullptr, false);
        g_free(text);
        g_object_unref(value);
        if (shown.is_object()) {
            (*report)["text"] = probe->window->Masked(shown.value("text", ""));
            (*report)["pdf"] = shown.value("pdf", engine::Json());
            (*report)["title"] = probe->window->Masked(shown.value("title", ""));
        }
    }
    // Sent whether or not the script worked, so a probe that fails does not cost the app its
    // loaded event.
    probe->window->_report(*report);
}

void BrowserWindow::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, BrowserWindow* self)
{
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            // A new load starts with a clean slate; a failure mark left from the last one would
            // suppress its loaded event.
            self->_failedLoad = false;
            gtk_widget_set_visible(self->_loading, !self->_page.options.hideSpinner);
            break;
        case WEBKIT_LOAD_FINISHED:
            gtk_widget_set_visible(self->_loading, false);
            // WebKit sends the finished signal after a failed load too. The flag keeps that one
            // from being reported as loaded.
            if (!self->_failedLoad) {
                self->ReportLoaded();
            }
            break;
        default:
            break;
    }
}

gboolean BrowserWindow::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                     BrowserWindow* self)
{
    // Nothing is shown for a load that gave way: a problem page here would replace the newer load,
    // or the page whose link was refused.
    if (IsCancel(error)) {
        return FALSE;
    }
    // Under load, WebKit has been seen to give up a page's load as "cancelled" by GIO with nothing
    // loading in its place (a newer load cancels with WebKit's own error): it is loaded again, a
    // few times a page.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) &&
        self->_cancelledLoads < kMostCancelledLoads) {
        ++self->_cancelledLoads;
        // Marked as failed so that the finish of this attempt is not reported. TRUE keeps WebKit
        // from showing its own error page before the reload.
        self->_failedLoad = true;
        self->ReloadWhenAllowed(uri);
        return TRUE;
    }
    self->ShowProblem(uri, "The garden's site cannot be reached", error->message);
    return TRUE;
}

gboolean BrowserWindow::OnTlsErrors(WebKitWebView*, const char* uri, GTlsCertificate* certificate,
                                    GTlsCertificateFlags, BrowserWindow* self)
{
    std::string why;
    std::string host;
    int port = 0;
    // The order matters: AllowedAgain uses up one of the host's tries, so it is asked only once
    // the address has been split and the certificate found good.
    if (HostAndPort(uri, host, port) && TrustedForSite(certificate, uri, self->_page.site, why) &&
        self->AllowedAgain(uri)) {
        // The site's own authority vouches for it: WebKit accepts this certificate for this host
        // from now on, and the page loads again. Allowed again if a load still refuses it.
        webkit_web_context_allow_tls_certificate_for_host(self->_context, certificate, host.c_str());
        // The same steps as for a cancelled load: the finish that follows must not count as
        // loaded, and the reload comes later.
        self->_failedLoad = true;
        self->ReloadWhenAllowed(uri);
        return TRUE;
    }
    // Covers a refusal that left no reason, so that the visitor and the app still get one.
    if (why.empty()) {
        why = "the certificate is not trusted";
    }
    self->ShowProblem(uri, "This page's certificate is not trusted", why);
    // TRUE ends the matter here; otherwise WebKit would go on to emit load-failed and OnLoadFailed
    // would show a second problem.
    return TRUE;
}

// WebKit hands the allowed certificate to its network process on one channel, and the web page's
// loads reach that process on another; a load sent at once could overtake the certificate there
// and fail again. An answer from the network process on the first channel comes after it has
// taken everything sent before on that channel.
void BrowserWindow::ReloadWhenAllowed(const std::string& uri)
{
    struct Reload
    {
        BrowserWindow* window;  // lives until the program ends
        std::string uri;
        // The value of `_shows` when the reload was asked for; a different one on arrival means
        // that Show has run since.
        int shows;
    };
    webkit_website_data_manager_fetch(
        _data, WEBKIT_WEBSITE_DATA_COOKIES, nullptr,
        +[](GObject* data, GAsyncResult* result, gpointer pending) {
            std::unique_ptr<Reload> reload(static_cast<Reload*>(pending));
            // Only the arrival of the answer counts. The list is fetched just to be freed, and an
            // error is passed over, so the reload goes ahead either way.
            GList* found =
                webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(data), result, nullptr);
            g_list_free_full(
                found,
                +[](gpointer item) { webkit_website_data_unref(static_cast<WebKitWebsiteData*>(item)); });
            // A page shown meanwhile stays.
            if (reload->shows == reload->window->_shows) {
                webkit_web_view_load_uri(reload->window->_view, reload->uri.c_str());
            }
        },
        new Reload{this, uri, _shows});
}

bool BrowserWindow::AllowedAgain(const std::string& uri)
{
    std::string host;
    int port = 0;
    // A host not seen before starts at 0, as the map creates its entry on the spot. The first
    // three calls for it return true and the fourth false, which ends a loop of allowing and
    // failing. The limit goes by host, so pages on the same host share it.
    if (!HostAndPort(uri, host, port) || _allowings[host] >= kMostAllowings) {
        return false;
    }
    ++_allowings[host];
    return true;
}

gboolean BrowserWindow::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, BrowserWindow* self)
{
    // A response decision is another class than the navigation decision the cast below expects, so
    // it has to leave first. FALSE leaves the choice to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    // A request without an address becomes an empty text, which is neither https nor inner and so
    // is refused.
    const std::string uri = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
    const bool https = devices::IsHttpsAddress(uri);
    // Pages' own documents (the PDF viewer's blobs, blank frames) are no addresses.
    const bool inner =
        uri.rfind("about:", 0) == 0 || uri.rfind("blob:", 0) == 0 || uri.rfind("data:", 0) == 0;
    // An https link for a new window loads in this view, an http one is dropped and reported, and
    // an inner one is dropped without a report. In the view itself, https and inner addresses go
    // through by the FALSE below, and others are refused.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // One window: a link meant for a new one opens here.
        webkit_policy_decision_ignore(decision);
        if (https) {
            webkit_web_view_load_uri(view, uri.c_str());
        }
    } else if (!https && !inner) {
        webkit_policy_decision_ignore(decision);
    } else {
        return FALSE;
    }
    // Reached from both branches above, so this one test reports a refused address wherever it was
    // meant to open.
    if (!https && !inner) {
        self->_report({{"event", event::kRefused}, {"url", devices::WithoutToken(uri)}});
    }
    return TRUE;
}

}  // namespace browser
