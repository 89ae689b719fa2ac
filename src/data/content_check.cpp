/*
 * Checks a content folder and gathers the problems as findings instead of stopping at the first.
 * Reading the garden file calls back for each image it asks about, which also collects the picture
 * files found; these are checked next, and the two sign files last.
 */
#include "data/content_check.h"

#include "data/data_manager.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace garden {
namespace {

namespace fs = std::filesystem;

// The picture formats the app's image resources come in.
constexpr const char* kImageExtensions[] = {".png", ".jpg"};

std::string FileNameOf(const std::string& resourcePath)
{
    return fs::path(resourcePath).filename().string();
}

// The file at `path` exists; otherwise an error names the setting that refers to it.
bool Present(const std::string& path, const char* setting, DataFindings& findings)
{
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        return true;
    }
    findings.push_back({engine::LogLevel::Error,
                        engine::Error{std::string("missing file (DataManager's ") + setting + ")", path}});
    return false;
}

}  // namespace

std::size_t ContentCheck::Count(engine::LogLevel level) const
{
    return std::count_if(findings.begin(), findings.end(),
                         [level](const DataFinding& finding) { return finding.level == level; });
}

std::string GardenFileName()
{
    // The names come from default-constructed settings with their folders cut off, so the check
    // follows those defaults when they change.
    return FileNameOf(DataManagerSettings{}.gardenDataJson);
}
std::string SignFileName()
{
    return FileNameOf(DataManagerSettings{}.qrsignDataJson);
}
std::string SecondSignFileName()
{
    return FileNameOf(DataManagerSettings{}.qrsignDataJson2);
}

ContentCheck CheckContentFolder(const std::string& dir, const std::string& imagesDir,
                                const PictureCheck& checkPicture)
{
    ContentCheck check;
    auto& findings = check.findings;

    // Being a set, it has a picture shared by several places checked only once.
    std::set<std::string> pictures;  // the files found, in name order
    const ImageExists imageExists = [&](const std::string& resource) {
        // Counts requests, found or not: asking twice for one picture adds 2 here but one file to
        // the set.
        ++check.images;
        std::error_code error;
        // Resources are named without an extension. The first match wins, so with both a .png and
        // a .jpg only the .png is checked.
        for (const char* extension : kImageExtensions) {
            const std::string file = (fs::path(imagesDir) / (resource + extension)).string();
            if (fs::is_regular_file(file, error)) {
                pictures.insert(file);
                return true;
            }
        }
        return false;
    };
    const std::string gardenPath = (fs::path(dir) / GardenFileName()).string();
    // A missing garden file leaves the counts at 0, and the sign files are still checked.
    if (Present(gardenPath, "gardenDataJson", findings)) {
        const GardenData garden = ReadGardenFile(gardenPath, findings, imageExists);
        check.categories = garden.categories.size();
        for (const auto& category : garden.categories) {
            check.pois += category.pois.size();
        }
    }
    for (const std::string& file : pictures) {
        // Without a checker the pictures only have to exist; a returned text is the problem found.
        if (auto problem = checkPicture ? checkPicture(file) : std::nullopt) {
            findings.push_back({engine::LogLevel::Error, engine::Error{*problem, file}});
        }
    }

    // Shared by both reads, so the codes of the first sign file are known while the second is
    // read.
    SeenQRCodes seen;
    const std::pair<std::string, const char*> signFiles[] = {{SignFileName(), "qrsignDataJson"},
                                                             {SecondSignFileName(), "qrsignDataJson2"}};
    for (const auto& [name, setting] : signFiles) {
        const std::string path = (fs::path(dir) / name).string();
        if (Present(path, setting, findings)) {
            check.signs += ReadSignFile(path, findings, &seen).signs.size();
        }
    }
    return check;
}

}  // namespace garden
