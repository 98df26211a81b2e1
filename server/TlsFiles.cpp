/*
 * Makes sure a local certificate authority and a server certificate signed by it exist on disk,
 * and returns their paths. EnsureTlsFiles reuses what it finds: first the CA pair, then the server
 * pair if its certificate has time left and verifies against that CA. Whatever fails these checks
 * is created anew and written over the old files. The order matters, since a new CA makes the
 * existing server certificate unusable.
 */
#include "server/TlsFiles.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>
#include <system_error>

#include "engine/FileIo.h"
#include "engine/crypto/Certificates.h"

namespace server {

namespace {

namespace fs = std::filesystem;

constexpr int kCaDays = 3650;
constexpr int kServerDays = 825;
// With 825 days of validity, a server certificate is replaced by the first call made after about
// 795 days.
constexpr long kRenewBeforeSeconds = 30L * 24 * 3600;

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr ParseCertificate(const std::string& pem) {
  // The BIO reads pem's own memory without copying it, so pem must live until the parse is done.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  if (!bio) return nullptr;
  return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// A missing, unreadable or empty file gives the same nothing, which leads the caller to create it.
std::optional<std::string> ReadText(const fs::path& path) {
  auto result = engine::ReadWholeFile(path);
  if (!result.Ok() || result.data.empty()) return std::nullopt;
  return result.data;
}

// The certificate still serves for a while and was signed by the CA's key.
bool ServerCertificateUsable(const std::string& certPem, const std::string& caPem) {
  X509Ptr cert = ParseCertificate(certPem);
  X509Ptr ca = ParseCertificate(caPem);
  if (!cert || !ca) return false;
  std::time_t renewAt = std::time(nullptr) + kRenewBeforeSeconds;
  // X509_cmp_time gives 0 on an error, so an unreadable date also counts as due for renewal.
  if (X509_cmp_time(X509_get0_notAfter(cert.get()), &renewAt) <= 0) return false;
  // Borrowed from the CA certificate, so it is not freed here.
  EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
  return caKey && X509_verify(cert.get(), caKey) == 1;
}

}  // namespace

std::optional<TlsFiles> EnsureTlsFiles(const fs::path& dataDir, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<TlsFiles> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  fs::path dir = dataDir / "tls";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
  // Both private keys live in this directory, hence owner access only; ca.pem lies outside it, in
  // dataDir.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);

  TlsFiles files{dataDir / "ca.pem", dir / "server.pem", dir / "server-key.pem"};
  fs::path caKeyFile = dir / "ca-key.pem";

  std::optional<engine::PemCertificate> ca;
  auto caCert = ReadText(files.caFile);
  auto caKey = ReadText(caKeyFile);
  // Both halves are needed: the certificate alone could not sign a new server certificate.
  if (caCert && caKey && ParseCertificate(*caCert)) {
    ca = engine::PemCertificate{*caCert, *caKey};
  } else {
    ca = engine::CreateCertificateAuthority({"Vorlakin local server CA", kCaDays, {}, {}});
    if (!ca) return fail("cannot create the certificate authority");
    if (!engine::WriteFileAtomic(caKeyFile, ca->privateKeyPem, 0600) ||
        !engine::WriteFileAtomic(files.caFile, ca->certificatePem, 0644))
      return fail("cannot write the certificate authority into " + dir.string());
  }

  auto cert = ReadText(files.certFile);
  auto key = ReadText(files.keyFile);
  if (cert && key && ServerCertificateUsable(*cert, ca->certificatePem)) return files;

  auto issued = engine::IssueServerCertificate(*ca, {"127.0.0.1", kServerDays, {"127.0.0.1"}, {"localhost"}});
  if (!issued) return fail("cannot issue the server certificate (is ca-key.pem the CA's key?)");
  if (!engine::WriteFileAtomic(files.keyFile, issued->privateKeyPem, 0600) ||
      !engine::WriteFileAtomic(files.certFile, issued->certificatePem, 0644))
    return fail("cannot write the server certificate into " + dir.string());
  return files;
}

}  // namespace server
