/*
 * Stores each mail as a text file of header lines, a blank line and the body, and reads the same
 * layout back. Writing and clearing take the mutex; reading takes none and relies on unfinished
 * files having a leading dot until they are renamed. File names carry the order, so sorting them
 * puts the messages in order of time.
 */
#include "garden-site/outbox.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace site {

namespace {

std::string MailDate(int64_t now)
{
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return text;
}

// Header values never carry a line break (no header injection through an address).
std::string OneLine(std::string text)
{
    // A subject "Hi\nBcc: x" becomes "Hi Bcc: x", one header line.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

void Outbox::Send(const std::string& to, const std::string& subject, const std::string& body, int64_t now)
{
    std::lock_guard<std::mutex> lock(_lock);
    std::filesystem::create_directories(_folder);
    // Time 1000, process 42 and counter 1 give "000000001000.00000042_000001.garden-site". The
    // counter keeps two mails of one second apart and changes only under the lock.
    std::string name = fmt::format("{:012}.{:08}_{:06}.garden-site", now, getpid(), ++_counter);
    std::filesystem::path temporary = _folder / ("." + name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "Date: " << MailDate(now) << "\n"
            << "From: Anthemion Botanical Garden <no-reply@anthemiongarden.gr>\n"
            << "To: " << OneLine(to) << "\n"
            << "Subject: " << OneLine(subject) << "\n"
            << "Content-Type: text/plain; charset=UTF-8\n\n"
            << body;
        // Writes are buffered, so a full disk may show up only at the flush. The surrounding block
        // closes the stream before the rename.
        if (!out.flush()) {
            throw std::runtime_error(fmt::format("outbox: cannot write {}", temporary.string()));
        }
    }
    std::filesystem::rename(temporary, _folder / name);
}

std::vector<Mail> Outbox::Messages() const
{
    std::vector<Mail> mails;
    std::error_code error;
    // With the error_code overload a missing folder is an empty range, so there are simply no
    // messages.
    for (const auto& entry : std::filesystem::directory_iterator(_folder, error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.empty() || name[0] == '.') {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        Mail mail;
        mail.file = entry.path();
        std::string line;
        // The first empty line ends the headers, and the rest of the file is the body with its
        // line breaks. A header line without ": " becomes a key with an empty value.
        while (std::getline(in, line) && !line.empty()) {
            size_t colon = line.find(": ");
            std::string key = line.substr(0, colon),
                        value = colon == std::string::npos ? "" : line.substr(colon + 2);
            if (key == "To") {
                mail.to = value;
            } else if (key == "Subject") {
                mail.subject = value;
            } else if (key == "Date") {
                mail.date = value;
            }
        }
        std::ostringstream body;
        body << in.rdbuf();
        mail.body = body.str();
        mails.push_back(std::move(mail));
    }
    // Names begin with the time, then the process and a counter, all of fixed width.
    std::sort(mails.begin(), mails.end(), [](const Mail& a, const Mail& b) { return a.file < b.file; });
    return mails;
}

void Outbox::Clear()
{
    std::lock_guard<std::mutex> lock(_lock);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(_folder, error)) {
        // A failed removal is only recorded in `error`, and the loop goes on to the next entry.
        std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace site
