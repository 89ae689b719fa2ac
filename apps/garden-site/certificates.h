#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace site {

// The site's own certificate authority and its server certificate, in PEM files of the data folder.
struct CertificateFiles
{
    std::filesystem::path caCertificate, serverCertificate, serverKey;

    static CertificateFiles In(const std::filesystem::path& dataDir);
};

// Makes a new CA (its key is used once and not kept) and a server certificate signed by it for
// `hosts` (DNS names or IP addresses), valid for `days`. Keys are written readable only by the owner.
void MakeCertificates(const CertificateFiles& files, const std::vector<std::string>& hosts, int days = 825);

}  // namespace site
