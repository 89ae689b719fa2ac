/*
 * Checks when a server certificate is accepted for the garden site. The fixture makes two separate
 * sets of certificate files for localhost and loads the server certificate of the first. The tests
 * pair that one certificate with different addresses and TrustedSite values through Trusted, which
 * leaves the reason for a refusal in why.
 */
#include "garden-browser/site_trust.h"

#include "garden-site/certificates.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace browser;

class SiteTrustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* files : {&site, &other}) {
            std::filesystem::create_directories(files == &site ? temp / "site" : temp / "other");
        }
        site::MakeCertificates(site, {"localhost"});
        // Both sets name localhost, so a refusal under the other set's CA comes from the issuer
        // and not from the host name.
        site::MakeCertificates(other, {"localhost"});
        GError* error = nullptr;
        certificate = g_tls_certificate_new_from_file(site.serverCertificate.c_str(), &error);
        ASSERT_NE(certificate, nullptr) << error->message;
    }
    void TearDown() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, with certificate
        // null.
        if (certificate) {
            g_object_unref(certificate);
        }
    }

    bool Trusted(const std::string& url, const devices::TrustedSite& garden)
    {
        // Keeps the reason of an earlier call from satisfying the check of the next.
        why.clear();
        return TrustedForSite(certificate, url, garden, why);
    }

    // Declared first because the initialisers of site and other use it, and members are
    // initialised in declaration order.
    TempDir temp;
    site::CertificateFiles site = site::CertificateFiles::In(temp / "site");
    site::CertificateFiles other = site::CertificateFiles::In(temp / "other");
    GTlsCertificate* certificate = nullptr;
    std::string why;
};

TEST_F(SiteTrustTest, SiteCertificateIsTrustedOnTheSiteHostAndPort)
{
    const devices::TrustedSite garden{"localhost:8443", site.caCertificate.string()};
    EXPECT_TRUE(Trusted("https://localhost:8443/mtours/?mo_jwt_token=x", garden)) << why;
    EXPECT_TRUE(Trusted("https://LOCALHOST:8443/", garden)) << why;
    // With no port on either side the two still match.
    EXPECT_TRUE(Trusted("https://localhost/", {"localhost", site.caCertificate.string()})) << why;
}

TEST_F(SiteTrustTest, AnythingElseIsRefusedWithItsReason)
{
    const std::string ca = site.caCertificate.string();
    // A site given as localhost:8443 matches neither port 9443 nor an address without a port. An
    // empty CA path counts as no site at all, while a path to a missing file is a read error.
    const struct
    {
        std::string url;
        devices::TrustedSite garden;
        std::string reason;
    } cases[] = {
        {"https://localhost:9443/", {"localhost:8443", ca}, "not on the garden site"},
        {"https://localhost/", {"localhost:8443", ca}, "not on the garden site"},
        {"https://shop.example/", {"localhost:8443", ca}, "not on the garden site"},
        // The site's certificate names localhost only.
        {"https://garden.example/", {"garden.example", ca}, "not the site's"},
        {"https://localhost:8443/", {"localhost:8443", other.caCertificate.string()}, "not the site's"},
        {"https://localhost:8443/", {"localhost:8443", (temp / "missing.pem").string()}, "cannot read"},
        {"https://localhost:8443/", {"localhost:8443", ""}, "no garden site"},
        {"https://localhost:8443/", {"", ca}, "no garden site"},
        {"not an address", {"localhost:8443", ca}, "not on the garden site"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Trusted(c.url, c.garden)) << c.url;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.url << ": " << why;
    }
}

}  // namespace
