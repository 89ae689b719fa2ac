#pragma once

#include "platform/devices/browser_request.h"
#include "platform/engine/json_file.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

namespace browser {

// The in-app browser's window: a top bar (back button, history buttons, title) over a WebKit
// view, in the colours, sizes and margins of each page's options. The back button, Escape and
// the window manager's close end it. Lives until the program ends; GTK's main thread only.
class BrowserWindow
{
public:
    // `report` gets each event for the app (see devices::browser_event); `closed` runs once, when
    // the visitor closed the window.
    BrowserWindow(std::function<void(const engine::Json&)> report, std::function<void()> closed);
    ~BrowserWindow();
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    // Shows `page` with its options; the first page makes the window and its website data folder.
    void Show(const devices::OpenPage& page);
    // Forgets the website data (cookies, cache) and reports kCleared when done.
    void ClearData();

private:
    void Build(const std::string& dataFolder);
    void Apply(const devices::BrowserOptions& options);
    void Place(const devices::BrowserOptions& options);
    void Close();
    void UpdateTitle();
    void ShowProblem(const std::string& url, const std::string& headline, const std::string& reason);
    void ReportShown();
    void ReportLoaded();
    std::string Masked(const std::string& text) const;

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, BrowserWindow* self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                 BrowserWindow* self);
    static gboolean OnTlsErrors(WebKitWebView* view, const char* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, BrowserWindow* self);
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, BrowserWindow* self);
    struct Probe;
    static void OnProbed(GObject* view, GAsyncResult* result, gpointer probe);
    // Loads `uri` again once WebKit's network process has taken the certificates allowed so far.
    void ReloadWhenAllowed(const std::string& uri);
    // Counts one more allowing for `uri`'s host; false when it has had its share.
    bool AllowedAgain(const std::string& uri);

    std::function<void(const engine::Json&)> _report;
    std::function<void()> _closed;
    devices::OpenPage _page;
    std::string _token;                     // of the page's address, never shown
    std::map<std::string, int> _allowings;  // a host's certificate allowed this often
    int _shows = 0;                         // pages shown so far
    int _cancelledLoads = 0;                // of the page shown, loaded again since
    bool _failedLoad = false;
    bool _shownReported = false;
    bool _closing = false;

    WebKitWebsiteDataManager* _data = nullptr;
    WebKitWebContext* _context = nullptr;
    GtkCssProvider* _style = nullptr;
    GtkWidget* _window = nullptr;
    GtkWidget* _bar = nullptr;
    GtkWidget* _back = nullptr;
    GtkWidget* _history = nullptr;
    GtkWidget* _historyBack = nullptr;
    GtkWidget* _historyForward = nullptr;
    GtkWidget* _title = nullptr;
    GtkWidget* _loading = nullptr;
    GtkWidget* _content = nullptr;
    WebKitWebView* _view = nullptr;
};

}  // namespace browser
