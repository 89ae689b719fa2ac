/*
 * Makes a throwaway certificate authority and a server certificate signed by it, and writes them
 * as PEM files. MakeCertificates drives the steps: a key, a certificate with names and dates, its
 * extensions, and the signature last. Failures that go through Check become exceptions, and the
 * key and certificate handles free themselves on the way out. Files are written only after both
 * certificates are signed, so an error before that leaves the old files in place.
 */
#include "garden-site/certificates.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/rand.h>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace site {

namespace {

// The OpenSSL free function is a template argument, so the deleter holds no state and works with a
// default-constructed unique_ptr deleter.
template <class T, void (*Free)(T*)>
struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void Check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(fmt::format("certificates: {} failed", what));
    }
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

// Builds an extension from OpenSSL's configuration syntax. The context supplies both certificates,
// since values such as "hash" and "keyid" are computed from them; the subject's public key must be
// set by then.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "certificate extension");
    // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends it
    // at the end.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns a certificate that still lacks issuer, extensions and signature; the caller adds them in
// that order.
Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName, int days)
{
    Certificate certificate(X509_new());
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clears the top bit, so that the serial encodes as a positive number of at most 16 bytes: a
    // first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Valid from an hour ago, so that a client whose clock is a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), static_cast<long>(days) * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Anthemion Botanical Garden"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

std::string SubjectAltNames(const std::vector<std::string>& hosts)
{
    std::string names;
    for (const std::string& host : hosts) {
        unsigned char address[16];
        bool ip =
            inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
        names += fmt::format("{}{}:{}", names.empty() ? "" : ",", ip ? "IP" : "DNS", host);
    }
    return names;
}

template <class Writer>
void WritePem(const std::filesystem::path& path, mode_t mode, Writer write)
{
    // The mode applies only when open creates the file, so the old one goes first; O_EXCL then
    // refuses a file that has appeared in between.
    std::filesystem::remove(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "w");
    Check(file != nullptr, fmt::format("writing {}", path.string()).c_str());
    bool ok = write(file) == 1;
    // fclose stands first in the condition so that it runs even after a failed write, and its own
    // failure counts too.
    ok = fclose(file) == 0 && ok;
    Check(ok, fmt::format("writing {}", path.string()).c_str());
}

}  // namespace

CertificateFiles CertificateFiles::In(const std::filesystem::path& dataDir)
{
    return {dataDir / "ca.pem", dataDir / "server.pem", dataDir / "server-key.pem"};
}

void MakeCertificates(const CertificateFiles& files, const std::vector<std::string>& hosts, int days)
{
    Key caKey = NewKey();
    Certificate ca = NewCertificate(caKey.get(), "Anthemion Garden Site CA", days);
    // Issuer equals subject: the CA signs itself.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // A path length of 0 lets this CA sign server certificates but no further CAs.
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must come before the server's authority key identifier, which copies this value from the CA.
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // The signature covers names, dates and extensions, so nothing may be changed after it.
    Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signing the CA");

    Key serverKey = NewKey();
    Certificate server = NewCertificate(serverKey.get(), hosts.empty() ? "localhost" : hosts.front(), days);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, SubjectAltNames(hosts));
    Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "signing the server certificate");

    WritePem(files.caCertificate, 0644, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    WritePem(files.serverCertificate, 0644, [&](FILE* f) { return PEM_write_X509(f, server.get()); });
    // With no cipher given, the key is written without a passphrase, hence the owner-only mode.
    WritePem(files.serverKey, 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

}  // namespace site
