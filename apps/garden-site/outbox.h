#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace site {

struct Mail
{
    std::filesystem::path file;
    std::string to, subject, date, body;
};

// The site's "sent" mail: one text file per message in a folder, like a maildir's new/. The site
// sends nothing over the network; the operator reads the messages with `garden-site outbox`.
class Outbox
{
public:
    explicit Outbox(std::filesystem::path folder) : _folder(std::move(folder)) {}

    // Written under a temporary name and renamed, so a reader never sees half a message.
    void Send(const std::string& to, const std::string& subject, const std::string& body, int64_t now);
    // Oldest first; a file that is no message is skipped.
    std::vector<Mail> Messages() const;
    void Clear();

private:
    std::filesystem::path _folder;
    std::mutex _lock;
    int64_t _counter = 0;
};

}  // namespace site
