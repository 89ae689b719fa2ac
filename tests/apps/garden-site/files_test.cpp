/*
 * Checks which files the site hands out, and that the shipped documents are complete. The first
 * tests run a site on a small folder tree written by the fixture, asking for PDFs and the PDF
 * viewer and then for paths that must be refused. The last test needs no site: it reads the asset
 * folder directly and follows the sign lists to their PDFs.
 */
#include "site_fixture.h"

#include <fstream>

namespace site::test {
namespace {

class FilesTest : public SiteTest
{
protected:
    // A small documents folder of the test's own, next to a file that must stay out of reach.
    void Adjust(SiteOptions& options) override
    {
        std::filesystem::create_directories(dir / "files/quillo/signs/pdf");
        std::filesystem::create_directories(dir / "files/assets");
        std::ofstream(dir / "files/quillo/terms.pdf") << "%PDF-1.4 terms";
        std::ofstream(dir / "files/quillo/signs/pdf/water-garden.pdf") << "%PDF-1.4 water";
        std::ofstream(dir / "files/quillo/notes.txt") << "not a document";
        // Lies one level above the served quillo folder, so a path with ".." would really reach
        // it; a refusal then can't be explained by a missing file.
        std::ofstream(dir / "files/secret.pdf") << "%PDF-1.4 secret";
        options.filesDir = dir / "files";
    }
};

TEST_F(FilesTest, DocumentsAndTheViewerAreServed)
{
    Answer terms = client->Get("/data/quillo/terms.pdf");
    EXPECT_EQ(terms.status, 200);
    EXPECT_EQ(terms.headers["content-type"], "application/pdf");
    EXPECT_EQ(terms.body, "%PDF-1.4 terms");
    EXPECT_EQ(client->Get("/data/quillo/signs/pdf/water-garden.pdf").body, "%PDF-1.4 water");

    Answer viewer = client->Get("/pdfjs/web/viewer.html?file=/data/quillo/signs/pdf/water-garden.pdf");
    EXPECT_EQ(viewer.status, 200);
    EXPECT_NE(viewer.body.find("viewer.js"), std::string::npos);
    EXPECT_EQ(client->Get("/pdfjs/build/pdf.js").status, 200);
    EXPECT_EQ(client->Get("/pdfjs/web/locale/locale.properties").status, 200) << "through Debian's links";
}

TEST_F(FilesTest, NothingOutsideTheDocumentFolderIsServed)
{
    // The list mixes plain and percent-encoded parent steps, a doubled slash, a wrong file type
    // and missing files. The viewer's file parameter is checked too: the page itself is refused if
    // it names a document that can't be served.
    for (const char* path : {
             "/data/quillo/../secret.pdf",
             "/data/quillo/%2e%2e/secret.pdf",
             "/data/quillo/..%2fsecret.pdf",
             "/data/quillo/signs/pdf/../../../site/site.db",
             "/data/quillo//etc/passwd",
             "/data/quillo/notes.txt",
             "/data/quillo/missing.pdf",
             "/pdfjs/../../../../etc/passwd",
             "/pdfjs/web/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
             "/pdfjs/web/viewer.html?file=/data/quillo/../secret.pdf",
             "/pdfjs/web/viewer.html?file=https://elsewhere.example/x.pdf",
             "/pdfjs/web/viewer.html?file=/data/quillo/missing.pdf",
             "/assets/../quillo/terms.pdf",
         }) {
        Answer answer = client->Get(path);
        EXPECT_TRUE(answer.status == 404 || answer.status == 400) << path << " gave " << answer.status;
        // The body is checked as well as the status: "%PDF" would show a leaked document and
        // "root:" the system's password file.
        EXPECT_EQ(answer.body.find("%PDF"), std::string::npos) << path;
        EXPECT_EQ(answer.body.find("root:"), std::string::npos) << path;
    }
}

// The shipped documents: terms, privacy and one PDF per QR sign of the garden.
TEST(SiteDocuments, EverySignHasItsPdf)
{
    std::filesystem::path files = std::filesystem::path(GARDEN_ASSETS_DIR) / "site/quillo";
    EXPECT_TRUE(std::filesystem::is_regular_file(files / "terms.pdf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(files / "privacy.pdf"));
    for (const char* signs : {"qrsigns.json", "qrsigns_new25.json"}) {
        std::ifstream in(std::filesystem::path(GARDEN_ASSETS_DIR) / "garden" / signs);
        nlohmann::json json = nlohmann::json::parse(in);
        for (const auto& sign : json["signs"]) {
            std::filesystem::path pdf = files / "signs/pdf" / sign["pdf"].get<std::string>();
            std::ifstream file(pdf, std::ios::binary);
            // A missing or short file leaves zero bytes in the buffer, so the comparison below
            // fails for it without a separate check that the file exists.
            std::string head(5, '\0');
            file.read(head.data(), 5);
            EXPECT_EQ(head, "%PDF-") << pdf;
        }
    }
}

}  // namespace
}  // namespace site::test
