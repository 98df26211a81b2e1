// The local server's own certificate authority and server certificate, made into the data
// directory on first start and reused afterwards, so the client can trust exactly this CA
// with certificate checks on. The private keys are kept in 0600 files.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace server {

struct TlsFiles {
  std::filesystem::path caFile;    // what clients trust
  std::filesystem::path certFile;  // the server's certificate for 127.0.0.1 and localhost
  std::filesystem::path keyFile;
};

// The CA's certificate is dataDir/"ca.pem" (what the client's settings name); the keys and
// the server's certificate live under dataDir/"tls". Creates what is missing; a server certificate that expires within 30
// days, or that the CA did not issue, is issued anew. Nothing (and why in error) on failure.
std::optional<TlsFiles> EnsureTlsFiles(const std::filesystem::path& dataDir, std::string* error);

}  // namespace server
