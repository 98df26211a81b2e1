// A private certificate authority and the server certificates it issues, as PEM text.
// The local server makes its own CA into the data directory and the client trusts only that
// CA through its configuration, so certificate checks stay on everywhere.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PemCertificate {
  std::string certificatePem;
  std::string privateKeyPem;  // unencrypted PKCS#8; keep it in a 0600 file
};

struct CertificateSubject {
  std::string commonName;
  int validDays = 825;
  std::vector<std::string> ipAddresses;  // server certificates: subject alternative names
  std::vector<std::string> dnsNames;
};

// A self-signed CA (P-256 key, SHA-256 signature). Nothing when OpenSSL fails.
std::optional<PemCertificate> CreateCertificateAuthority(const CertificateSubject& subject);
// A server certificate signed by ca, for TLS server authentication at the given names.
std::optional<PemCertificate> IssueServerCertificate(const PemCertificate& ca, const CertificateSubject& subject);

}  // namespace engine
